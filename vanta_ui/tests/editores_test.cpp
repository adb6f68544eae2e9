// The data-plan editor and the auto-dashboard wizard: the plan's rules, the presets, the
// exclusions, the type cards and the role lists as tables of cases; the windows' geometry and
// buttons in headless frames; a large table's plan and generation through the job slot.
#include <imgui.h>
#include <imgui_internal.h>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "ui/asistente.hpp"
#include "ui/editor_plan.hpp"
#include "velto_ui_common/arnes.hpp"

namespace vanta_ui::prueba {
namespace {

using O = vanta::OperacionColumnaCalculada;

// Builds an untyped table named "t": the given headers over filas empty rows, each column left as
// Automatico. Tests that need content fill single cells afterwards, so an untouched cell stays
// empty.
tabro::TablaDatos tabla_de(std::vector<std::string> encabezados, std::size_t filas = 3) {
    return tabro::TablaDatos::con_filas_vacias("t", std::move(encabezados), filas, tabro::TipoColumna::Automatico, "$");
}

// Checks the keyword search for a column. A keyword may be part of a header and its case is
// ignored; no match and an empty header list both give nullopt.
TEST(EditorPlan, ColumnasPorPalabrasClave) {
    // The order here is the priority. With the headers "Total" and "Venta neta", "venta" is tried
    // before "total", so the second column is found although the first one matches too.
    constexpr std::array<std::string_view, 4> venta = {"venta", "ingreso", "importe", "total"};
    struct Caso {
        std::vector<std::string> encabezados;
        std::optional<std::string> esperada;
    };
    const std::vector<Caso> casos = {
        {cols({"Total", "Venta neta"}), "Venta neta"},       // the keyword order wins over the column order
        {cols({"INGRESO Bruto", "Otro"}), "INGRESO Bruto"},  // returned as written
        {cols({"Cliente", "Fecha"}), std::nullopt},
        {{}, std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(buscar_columna_por_claves(c.encabezados, venta), c.esperada);
}

// Follows the presets from the headers that make them available to the plan that stores them. The
// order of the insertions matters, because later checks read columnas_calculadas by position.
TEST(EditorPlan, PresetsYColumnasCalculadas) {
    const std::vector<std::string> todas = cols({"Venta", "Costo", "Precio Unitario", "Cantidad"});
    // These four headers hold both pairs the presets need: sale with cost gives the two margins,
    // unit price with quantity gives the amount.
    const std::vector<PresetCalculada> p = presets_calculadas(todas);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].etiqueta, "+ Margen ($ = Venta - Costo)");
    EXPECT_EQ(p[1].etiqueta, "+ Margen (%)");
    EXPECT_EQ(p[2].etiqueta, "+ Importe (Precio × Cant.)");
    EXPECT_EQ(p[2].operacion, (O{O::Multiplicacion{"Precio Unitario", "Cantidad"}}));
    // One half of each pair is not enough: a sale without a cost and a quantity without a price
    // offer nothing.
    EXPECT_TRUE(presets_calculadas(cols({"Venta", "Cantidad"})).empty());
    // "Unidades" serves as the quantity here, so the amount preset appears alone.
    EXPECT_EQ(presets_calculadas(cols({"Precio", "Unidades"})).size(), 1u);

    vanta::PlanDatosVanta plan;
    // The percentage margin goes in first, so it takes position 0 and the margin in money,
    // inserted next, takes position 1.
    insertar_columna_calculada(plan, p[1].nombre, p[1].operacion);
    ASSERT_EQ(plan.columnas_calculadas.size(), 1u);
    EXPECT_EQ(texto_columna_calculada(plan.columnas_calculadas[0]),
              "• Margen (%) = ([Venta] - [Costo]) / [Venta] * 100");
    // The preset twice: one column.
    insertar_columna_calculada(plan, p[0].nombre, p[0].operacion);
    insertar_columna_calculada(plan, p[0].nombre, p[0].operacion);
    ASSERT_EQ(plan.columnas_calculadas.size(), 2u);
    // A name typed in another case replaces the operation and keeps the stored name.
    insertar_columna_calculada(plan, "margen ($)", operacion_por_indice(3, "Venta", "Cantidad"));
    // The count stays at 2 because "margen ($)" matches the stored "Margen ($)". Index 3 then
    // turns its subtraction into a division.
    ASSERT_EQ(plan.columnas_calculadas.size(), 2u);
    EXPECT_EQ(plan.columnas_calculadas[1].nombre, "Margen ($)");
    EXPECT_EQ(plan.columnas_calculadas[1].operacion, (O{O::Division{"Venta", "Cantidad"}}));
    // Only ASCII letters compare without case.
    insertar_columna_calculada(plan, "MÁRGEN", operacion_por_indice(0, "a", "b"));
    // "Á" and "á" lie outside ASCII and count as different letters, so both names are added: 2
    // columns before, 4 after.
    insertar_columna_calculada(plan, "márgen", operacion_por_indice(0, "a", "b"));
    EXPECT_EQ(plan.columnas_calculadas.size(), 4u);

    // The index is the contract between the editor's stored choice and the operation built from
    // it: reordering the operations without this table would change what an index means.
    const std::vector<std::pair<unsigned, O>> operaciones = {
        {0, O{O::Resta{"A", "B"}}},          {1, O{O::MargenPorcentaje{"A", "B"}}},
        {2, O{O::Multiplicacion{"A", "B"}}}, {3, O{O::Division{"A", "B"}}},
        {4, O{O::Suma{"A", "B"}}},
    };
    for (const auto& [i, esperada] : operaciones) EXPECT_EQ(operacion_por_indice(i, "A", "B"), esperada) << i;
}

// Runs one plan and one editor state through a chain of additions, so each step starts from what
// the previous ones left. The last part applies the remaining rule to a real table.
TEST(EditorPlan, Exclusiones) {
    vanta::PlanDatosVanta plan;
    EstadoEditorPlan estado;
    struct Paso {
        std::string columna, valores;
        // The expected return value: false when the column is empty or when no value is left after
        // trimming.
        bool agrega;
        // The text left in the input: cleared once the values are stored, kept as typed when the
        // addition is refused so the user can correct it.
        std::string texto_queda;
        std::string lista;  // the listed rule of column Estado after the step
    };
    // The first step trims the values and drops the blank one, yet keeps "Cancelado" and
    // "cancelado" apart, since values compare with case. The fourth adds "Nulo" to the same rule
    // and merges the repeated "Prueba"; the values are listed sorted, with capitals first. The
    // fifth opens a rule for another column and leaves the listed one alone.
    const std::vector<Paso> pasos = {
        {"Estado", "Cancelado, Prueba, , cancelado", true, "", "• Excluir en 'Estado': Cancelado, Prueba, cancelado"},
        {"Estado", " , ,", false, " , ,", "• Excluir en 'Estado': Cancelado, Prueba, cancelado"},
        {"", "Nulo", false, "Nulo", "• Excluir en 'Estado': Cancelado, Prueba, cancelado"},
        {"Estado", "Prueba, Nulo", true, "", "• Excluir en 'Estado': Cancelado, Nulo, Prueba, cancelado"},
        {"Región", "(Vacío)", true, "", "• Excluir en 'Estado': Cancelado, Nulo, Prueba, cancelado"},
    };
    for (const Paso& p : pasos) {
        estado.columna_exclusion = p.columna;
        estado.valores_exclusion = p.valores;
        EXPECT_EQ(agregar_exclusion(plan, estado), p.agrega) << p.valores;
        EXPECT_EQ(estado.valores_exclusion, p.texto_queda);
        EXPECT_EQ(estado.columna_exclusion, p.columna);
        // Stops the test before position 0 is read from an empty list.
        ASSERT_FALSE(plan.exclusiones_categoria.empty());
        EXPECT_EQ(texto_regla_exclusion(plan.exclusiones_categoria[0]), p.lista);
    }
    // Four accepted or refused additions for 'Estado' and the blank column leave one rule, and
    // 'Región' adds the second: a column's values gather in a single rule.
    ASSERT_EQ(plan.exclusiones_categoria.size(), 2u);
    EXPECT_EQ(plan.exclusiones_categoria[0].valores_excluidos.size(), 4u);
    // "(Vacío)" drops the rows whose cell is empty or blank: their category key.
    tabro::TablaDatos t = tabla_de(cols({"Región", "Venta"}), 3);
    // The three rows cover the cases: row 0 has a value, row 1 holds spaces and row 2 is left
    // empty.
    t.establecer_celda(0, 0, "Norte");
    t.establecer_celda(1, 0, "   ");
    // Drops the 'Estado' rule, so the row count below depends on the "(Vacío)" rule alone: of
    // three rows, the one with "Norte" remains.
    plan.exclusiones_categoria.erase(plan.exclusiones_categoria.begin());
    EXPECT_EQ(vanta::aplicar_plan_datos(t, plan).filas.size(), 1u);
}

// Checks how the editor fills fields that are still empty, that it leaves chosen ones alone, and
// how it words the column count and the column labels.
TEST(EditorPlan, CamposPorDefectoYTitulo) {
    struct Caso {
        std::vector<std::string> encabezados;
        std::string a, b, exclusion;
    };
    // Operands are looked up by keyword first, wherever the column stands. Without a match they
    // fall back on position: "Fecha" and "Ruta" become the first and second operand. The exclusion
    // column is the first header, and an empty table leaves all three fields blank.
    const std::vector<Caso> casos = {
        {cols({"Fecha", "Costo total", "Venta"}), "Venta", "Costo total", "Fecha"},
        {cols({"Fecha", "Ruta"}), "Fecha", "Ruta", "Fecha"},
        {cols({"Solo"}), "Solo", "Solo", "Solo"},  // one column: both operands
        {{}, "", "", ""},
    };
    for (const Caso& c : casos) {
        EstadoEditorPlan e;
        completar_campos_editor(e, c.encabezados);
        EXPECT_EQ(e.operando_a, c.a);
        EXPECT_EQ(e.operando_b, c.b);
        EXPECT_EQ(e.columna_exclusion, c.exclusion);
        EXPECT_EQ(e.nombre_calculada, "Margen ($)");
    }
    // What the user chose stays.
    EstadoEditorPlan e{.nombre_calculada = "x",
                       .operando_a = "Ruta",
                       .operando_b = "Ruta",
                       .columna_exclusion = "Ruta",
                       .valores_exclusion = "",
                       .operacion_calculada = 0};
    // The headers offer "Venta" and "Costo", which would win by keyword in an empty field, but
    // both operands keep "Ruta", even though they are the same column.
    completar_campos_editor(e, cols({"Venta", "Costo", "Ruta"}));
    EXPECT_EQ(e.operando_a, "Ruta");
    EXPECT_EQ(e.operando_b, "Ruta");

    vanta::PlanDatosVanta plan;
    const std::vector<std::string> demo = tabla_demo().encabezados;
    EXPECT_EQ(titulo_columnas_plan(plan, demo), "1. Columnas a usar (7 de 7 incluidas)");
    plan.columnas_excluidas = {demo.begin(), demo.end()};
    // An excluded name that the table lacks must not enter the count. Subtracting the size of the
    // set would give 7 - 8; counting over the headers gives 0 of 7.
    plan.columnas_excluidas.insert("No existe");
    EXPECT_EQ(titulo_columnas_plan(plan, demo), "1. Columnas a usar (0 de 7 incluidas)");
    EXPECT_EQ(etiqueta_columna_plan(tabla_demo(), 5), "Venta (Moneda)");
    EXPECT_EQ(etiqueta_columna_plan(tabla_demo(), 1), "Ruta (Automático)");
}

// Checks the wizard's pure layout and text functions, which need no window: the floating geometry,
// the card widths, the order of the cards and the navigation of each step.
TEST(Asistente, GeometriaYTarjetas) {
    struct Caso {
        ImVec2 pantalla, minimo, tope, tam, maximo;
    };
    // The margins take 32 points from the width and 48 from the height. At 640 x 480 that leaves
    // 608 x 432, used whole; at 1280 x 800 the cap decides the size, while the maximum is 1248 x
    // 752. At 500 x 400 only 468 x 352 would remain, so the minimum wins, for the maximum as well.
    const std::vector<Caso> casos = {
        {{1280, 800}, kMinimoAsistente, kTopeAsistente, {740, 540}, {1248, 752}},
        {{500, 400}, kMinimoAsistente, kTopeAsistente, {520, 380}, {520, 380}},
        {{640, 480}, kMinimoAsistente, kTopeAsistente, {608, 432}, {608, 432}},
        {{1280, 800}, kMinimoPlan, kTopePlan, {700, 500}, {1248, 752}},
        {{500, 400}, kMinimoPlan, kTopePlan, {520, 360}, {520, 360}},
    };
    for (const Caso& c : casos) {
        const GeometriaFlotante g = geometria_flotante(ImVec2(0, 0), c.pantalla, c.minimo, c.tope);
        EXPECT_EQ(g.tam.x, c.tam.x);
        EXPECT_EQ(g.tam.y, c.tam.y);
        EXPECT_EQ(g.maximo.x, c.maximo.x);
        EXPECT_EQ(g.maximo.y, c.maximo.y);
        // The margin holds even when the window is larger than the room it has: 520 points centred
        // on 500 would start at -10, and the position is raised to 16.
        EXPECT_GE(g.pos.x, 16.0f);
        EXPECT_GE(g.pos.y, 24.0f);
    }
    const GeometriaFlotante centrada =
        geometria_flotante(ImVec2(0, 0), ImVec2(1280, 800), kMinimoAsistente, kTopeAsistente);
    // Centred: (1280 - 740) / 2 = 270 and (800 - 540) / 2 = 130.
    EXPECT_EQ(centrada.pos.x, 270.0f);
    EXPECT_EQ(centrada.pos.y, 130.0f);

    // The width is held between 220 and 345, so a width of zero still gives a usable card; 600
    // falls between the two limits.
    const std::vector<std::pair<float, float>> anchos = {{1000, 345}, {300, 220}, {600, 282}, {0, 220}};
    for (const auto& [disponible, ancho] : anchos) EXPECT_EQ(ancho_tarjeta_tipo(disponible), ancho);
    // Two cards a row with their margins, borders and the gap fit the width they are given:
    // the wizard's 740-point window leaves 724, where the cards would run 14 points past it.
    const std::vector<std::pair<float, float>> en_fila = {{1000, 345}, {724, 333.8f}, {600, 271.8f}, {300, 220}};
    for (const auto& [disponible, ancho] : en_fila) {
        EXPECT_FLOAT_EQ(ancho_tarjeta_tipo_en_fila(disponible), ancho) << disponible;
        // At the 220 floor two cards need 2 * 243.2 + 10 = 496.4 points, which 300 cannot hold, so
        // the fit is checked just above the floor. The 0.01 absorbs float rounding.
        if (ancho > 220.0f) {
            EXPECT_LE(2.0f * (ancho + 23.2f) + 10.0f, disponible + 0.01f) << disponible;
        }
    }

    // Cards 1, 2, 3, 4, 5, 0 with the titles the status line reports.
    std::vector<int> orden;
    for (const TextoTipoAnalisis& t : kTarjetasTipoAnalisis) {
        orden.push_back(static_cast<int>(t.tipo));
        EXPECT_EQ(t.titulo, vanta::etiqueta_enfoque(t.tipo));
    }
    EXPECT_EQ(orden, (std::vector<int>{1, 2, 3, 4, 5, 0}));
    const velto::ColorRgba relleno = relleno_tarjeta_elegida(kAcentoVanta);
    EXPECT_EQ((std::array<int, 4>{relleno.r, relleno.g, relleno.b, relleno.a}), (std::array<int, 4>{9, 24, 38, 41}));

    // Steps count from 0. The first has nothing to go back to, and on the last the advance button
    // generates instead of moving on.
    const std::vector<std::tuple<unsigned, bool, std::string>> pasos = {
        {0, false, "Siguiente ->"}, {1, true, "Siguiente ->"}, {2, true, "Generar Dashboard Personalizado"}};
    for (const auto& [paso, anterior, avance] : pasos) {
        EXPECT_EQ(navegacion_asistente(paso).anterior, anterior);
        EXPECT_EQ(navegacion_asistente(paso).avance, avance);
    }
}

// Checks that choosing a card detects the roles again without touching the data plan, then checks
// which columns the role lists offer for a given plan.
TEST(Asistente, TipoDeAnalisisYListaDeRoles) {
    const tabro::TablaDatos demo = tabla_demo();
    vanta::RolesAutoDashboard roles =
        vanta::RolesAutoDashboard::detectar(demo, vanta::EnfoqueAutoDashboard::VentasYRutas);
    roles.plan_datos.columnas_excluidas = {"Unidades"};
    // Kept before the entity is overwritten, so the test can tell a fresh detection from a
    // leftover choice.
    const auto detectados = roles.entidad;
    roles.entidad = "Costo";                                                       // the user's choice, lost on a click
    elegir_tipo_analisis(roles, demo, vanta::EnfoqueAutoDashboard::VentasYRutas);  // the chosen card again
    EXPECT_EQ(roles.entidad, detectados);
    EXPECT_EQ(roles.plan_datos.columnas_excluidas, (std::set<std::string>{"Unidades"}));
    // A different card changes the focus and the options that depend on it, here turning
    // incluir_baja_rotacion off, while the exclusions carry over.
    elegir_tipo_analisis(roles, demo, vanta::EnfoqueAutoDashboard::MarketingYClientes);
    EXPECT_EQ(roles.enfoque, vanta::EnfoqueAutoDashboard::MarketingYClientes);
    EXPECT_FALSE(roles.incluir_baja_rotacion);
    EXPECT_EQ(roles.plan_datos.columnas_excluidas, (std::set<std::string>{"Unidades"}));

    struct Caso {
        vanta::PlanDatosVanta plan;
        std::vector<std::string> esperada;
    };
    vanta::PlanDatosVanta margen;
    margen.columnas_excluidas = {"Unidades", "Marca"};
    insertar_columna_calculada(margen, "Margen ($)", operacion_por_indice(0, "Venta", "Costo"));
    insertar_columna_calculada(margen, "Venta", operacion_por_indice(4, "Venta", "Costo"));  // a header: once
    insertar_columna_calculada(margen, "  ", operacion_por_indice(4, "Venta", "Costo"));     // blank: never
    vanta::PlanDatosVanta excluida_y_calculada;
    excluida_y_calculada.columnas_excluidas = {"Costo"};
    // Excluding the header "Costo" and computing a column of the same name leaves the computed one
    // available, so the name is still offered.
    insertar_columna_calculada(excluida_y_calculada, "Costo", operacion_por_indice(0, "Venta", "Costo"));
    // The list holds the headers that are not excluded, in table order, followed by computed names
    // not yet present. In the second case 7 headers less 2 give 5, and "Margen ($)" makes 6. In
    // the third, "Costo" returns at the end, which is also its place in the table.
    const std::vector<Caso> casos = {
        {{}, demo.encabezados},
        {margen, cols({"Fecha", "Ruta", "Producto", "Venta", "Costo", "Margen ($)"})},
        {excluida_y_calculada, cols({"Fecha", "Ruta", "Marca", "Producto", "Unidades", "Venta", "Costo"})},
    };
    for (const Caso& c : casos) EXPECT_EQ(lista_roles_asistente(demo, c.plan), c.esperada);
}

// The windows drawn alone in headless frames over the application state.
class VentanasEditor : public EntornoVanta {
protected:
    // The two floating windows as the frame draws them, each with its requests applied.
    void dibujar() {
        // The window function returns its requests and the application applies them once it has
        // finished drawing, so the state does not change under a half-drawn window. The plan's
        // flag is read after that, so a change the wizard makes to it counts in the same frame.
        if (app->mostrar_asistente) app->aplicar_solicitudes_asistente(ventana_asistente(*app, paleta));
        if (app->mostrar_plan_datos) app->aplicar_solicitudes_plan_datos(ventana_plan_datos(*app, paleta));
    }
    AppTablero& con_demo() {
        AppTablero& a = crear();
        a.splash.activo = false;
        a.cargar_dataset_demo();
        return a;
    }
    // Clicks a button placed directly in the named window. The frame drawn first makes the window
    // exist, since its ID is needed to work out the button's; false means that the window was not
    // found or the click did not succeed.
    bool pulsar(std::string_view ventana, const char* etiqueta) {
        clicador.cuadro();
        ImGuiWindow* w = velto::prueba::ventana_llamada(ventana);
        if (w == nullptr) return false;
        return clicador.pulsar(ventana, velto::prueba::id_en(w, etiqueta));
    }
    velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    // Smaller than the windows' minimum width on purpose: the tests see the 520-point windows on a
    // 500-point display. It is declared before the clicker, which is built from it, because
    // members are initialised in order of declaration.
    velto::ArnesImGui arnes{ImVec2(500.0f, 400.0f)};
    velto::prueba::Clicador clicador{arnes, [this] { dibujar(); },
                                     velto::prueba::Barrido{.x0 = 6.0f, .y0 = 4.0f, .paso_x = 14.0f, .paso_y = 8.0f}};
};

TEST_F(VentanasEditor, AsistenteAbreASuTamanoYCancelarNoGenera) {
    AppTablero& a = con_demo();
    a.dashboard.plan_datos.columnas_excluidas = {"Marca"};
    // A full copy, compared after the cancel to show that nothing in the dashboard moved. The
    // wizard edits the plan inside roles_asistente, apart from the dashboard's own.
    const vanta::DashboardVanta antes = a.dashboard;
    a.abrir_asistente();
    a.paso_asistente = 1;
    a.roles_asistente.plan_datos.columnas_excluidas.insert("Unidades");  // edited in step 2
    clicador.cuadro();
    ImGuiWindow* w = velto::prueba::ventana_llamada("vanta_asistente");
    ASSERT_NE(w, nullptr);
    // 500 x 400 less the margins is 468 x 352, under the minimum, so the window opens at 520 x
    // 380.
    EXPECT_EQ(w->Size.x, 520.0f);
    EXPECT_EQ(w->Size.y, 380.0f);
    ASSERT_TRUE(pulsar("vanta_asistente", "Cancelar"));
    EXPECT_FALSE(a.mostrar_asistente);
    EXPECT_EQ(a.dashboard, antes);
}

// A click on the chosen card detects the roles again and keeps the plan of step 2.
TEST_F(VentanasEditor, ClicEnLaTarjetaElegida) {
    AppTablero& a = con_demo();
    a.abrir_asistente();
    // Copied right after opening, while the roles are still as detected; the changes below must be
    // undone by the click, except the plan.
    const vanta::RolesAutoDashboard detectados = a.roles_asistente;
    a.roles_asistente.metrica = "Unidades";
    a.roles_asistente.incluir_histograma = false;
    a.roles_asistente.plan_datos.columnas_excluidas = {"Marca"};
    clicador.cuadro();
    ImGuiWindow* paso = velto::prueba::ventana_llamada("asistente_paso");
    ASSERT_NE(paso, nullptr);
    // The cards share one label and differ by the number pushed before it, so the ID is built from
    // the child window with that number in its path.
    ASSERT_TRUE(clicador.pulsar("asistente_paso", velto::prueba::id_en(paso, "##tarjeta_tipo", {0})));
    EXPECT_EQ(a.roles_asistente.enfoque, vanta::EnfoqueAutoDashboard::VentasYRutas);
    EXPECT_EQ(a.roles_asistente.metrica, detectados.metrica);
    EXPECT_TRUE(a.roles_asistente.incluir_histograma);
    EXPECT_EQ(a.roles_asistente.plan_datos.columnas_excluidas, (std::set<std::string>{"Marca"}));
    EXPECT_TRUE(a.mostrar_asistente);
}

TEST_F(VentanasEditor, RestablecerTodoYAplicar) {
    AppTablero& a = con_demo();
    a.dashboard.plan_datos.columnas_excluidas = {"Marca", "Ruta"};
    a.mostrar_plan_datos = true;
    ASSERT_TRUE(pulsar("vanta_plan_datos", "Restablecer todo"));
    EXPECT_TRUE(a.mostrar_plan_datos);  // stays open
    // The whole plan is cleared, not just the two exclusions: the message below counts the 7
    // headers and no computed column.
    EXPECT_TRUE(a.dashboard.plan_datos.es_neutro());
    EXPECT_TRUE(a.cambios_sin_guardar);
    EXPECT_EQ(a.mensaje_estado, "Plan de Datos aplicado (7 columnas, 18 filas activas).");

    a.dashboard.plan_datos.columnas_excluidas = {"Marca"};
    // The argument false applies the plan as it stands, where true resets it. The demo table is
    // small enough to finish within the call, so the message can be read at once: 7 columns less
    // 1.
    a.aplicar_plan_ventana(false);
    EXPECT_EQ(a.mensaje_estado, "Plan de Datos aplicado (6 columnas, 18 filas activas).");
    // No table: the window closes itself.
    a.tabla_cargada.reset();
    a.tabla_efectiva.reset();
    clicador.cuadro();
    EXPECT_FALSE(a.mostrar_plan_datos);
}

TEST_F(VentanasEditor, GenerarDesdeElAsistente) {
    AppTablero& a = con_demo();
    a.abrir_asistente();
    insertar_columna_calculada(a.roles_asistente.plan_datos, "Margen ($)", operacion_por_indice(0, "Venta", "Costo"));
    // The demo's plan already holds the margins: the preset replaces, the list offers it once.
    EXPECT_EQ(std::ranges::count(lista_roles_asistente(*a.tabla_cargada, a.roles_asistente.plan_datos), "Margen ($)"),
              1);
    a.generar_desde_asistente();
    EXPECT_FALSE(a.mostrar_asistente);
    // The number of pages is taken from the result, so the check covers the wording and not a
    // fixed layout.
    EXPECT_EQ(a.mensaje_estado, "Dashboard personalizado (Ventas y Rutas Comerciales) generado con " +
                                    std::to_string(a.dashboard.paginas.size()) + " páginas.");
    EXPECT_GT(a.dashboard.paginas.size(), 0u);
    // The computed column reaches the effective table, which shows that the wizard's plan was
    // applied to the data and not just used for the role lists.
    EXPECT_TRUE(a.tabla_efectiva->indice_columna("Margen ($)"));
}

// Above the frame's row budget the plan and the generation run as jobs under the overlay.
TEST_F(VentanasEditor, TablaGrandeEnTrabajo) {
    AppTablero& a = crear();
    a.splash.activo = false;
    // One row over the budget is the smallest table that takes the job path. Most cells stay
    // empty, as the test is about scheduling and not about values.
    tabro::TablaDatos t = tabla_de(cols({"Ruta", "Venta", "Costo"}), kFilasEnCuadro + 1);
    for (std::size_t f = 0; f < 4; ++f) t.establecer_celda(f, 1, "10");
    a.instalar_tabla(std::move(t), false);
    insertar_columna_calculada(a.dashboard.plan_datos, "Margen ($)", operacion_por_indice(0, "Venta", "Costo"));
    a.aplicar_plan_ventana(false);
    // Asserted before the job is read below, which would otherwise go through an empty slot.
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Aplicando Plan de Datos");
    a.aplicar_plan_ventana(true);  // refused while the job runs
    // Had the reset been accepted, the plan would be neutral; the computed margin is still there,
    // so the refused call left no trace.
    EXPECT_FALSE(a.dashboard.plan_datos.es_neutro());
    // The result is installed when the job ends, so the final message must be read after this
    // wait: 3 headers plus the margin make 4 columns, and without exclusions the blank rows count
    // as active.
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado,
              "Plan de Datos aplicado (4 columnas, " + std::to_string(kFilasEnCuadro + 1) + " filas activas).");

    a.abrir_asistente();
    a.generar_desde_asistente();
    ASSERT_TRUE(a.trabajo);
    // The wizard closes as soon as the job starts, not when it ends.
    EXPECT_FALSE(a.mostrar_asistente);
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Dashboard personalizado (Ventas y Rutas Comerciales) generado con "))
        << a.mensaje_estado;
    EXPECT_TRUE(a.cambios_sin_guardar);
}

}  // namespace
}  // namespace vanta_ui::prueba

namespace vanta_ui::prueba {
namespace {

// The same two windows on a 1280 x 800 display, where the plan window reaches 700 x 500 instead of
// its minimum, leaving more of the rule list in view for the click.
class VentanaPlanGrande : public EntornoVanta {
protected:
    // The two floating windows as the frame draws them, each with its requests applied.
    void dibujar() {
        if (app->mostrar_asistente) app->aplicar_solicitudes_asistente(ventana_asistente(*app, paleta));
        if (app->mostrar_plan_datos) app->aplicar_solicitudes_plan_datos(ventana_plan_datos(*app, paleta));
    }
    velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
    velto::prueba::Clicador clicador{arnes, [this] { dibujar(); },
                                     velto::prueba::Barrido{.x0 = 6.0f, .y0 = 4.0f, .paso_x = 14.0f, .paso_y = 8.0f}};
};

// "Quitar" of a rule removes that rule alone, after the list is drawn; the columns stay.
TEST_F(VentanaPlanGrande, QuitarUnaRegla) {
    AppTablero& a = crear();
    a.splash.activo = false;
    a.cargar_dataset_demo();
    // Clears the plan that comes with the demo, so the counts at the end refer to the rules and
    // the column added here.
    a.dashboard.plan_datos = {};
    a.dashboard.plan_datos.exclusiones_categoria = {{"Ruta", {"Ruta Sur"}}, {"Marca", {}}};
    insertar_columna_calculada(a.dashboard.plan_datos, "Margen ($)", operacion_por_indice(0, "Venta", "Costo"));
    a.mostrar_plan_datos = true;
    clicador.cuadro();
    ImGuiWindow* cuerpo = velto::prueba::ventana_llamada("plan_cuerpo");
    ASSERT_NE(cuerpo, nullptr);
    // The path names the dialog, the rule list and the rule's position, which tells this "Quitar"
    // from others with the same label. Position 0 is the "Ruta" rule.
    ASSERT_TRUE(clicador.pulsar("plan_cuerpo", velto::prueba::id_en(cuerpo, "Quitar", {"modal_plan", "reglas", 0})));
    // Removing a rule shifts those after it: "Marca" moves from position 1 to 0, which is why the
    // removal waits until the list has been drawn. The size is asserted before that position is
    // read.
    ASSERT_EQ(a.dashboard.plan_datos.exclusiones_categoria.size(), 1u);
    EXPECT_EQ(a.dashboard.plan_datos.exclusiones_categoria[0].columna, "Marca");  // unlisted, kept
    EXPECT_EQ(a.dashboard.plan_datos.columnas_calculadas.size(), 1u);
    EXPECT_TRUE(a.mostrar_plan_datos);
}

}  // namespace
}  // namespace vanta_ui::prueba
