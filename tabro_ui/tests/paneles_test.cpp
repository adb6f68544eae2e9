// The automation tab, its recipe builder and the multi-table window driven headless through
// the frame: buttons are pressed by their toolkit ids, the requests are carried out by the
// host, and the joins the window shows are judged by sqlite3.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "sqlite_prueba.hpp"
#include "tablas_prueba.hpp"
#include "ui/automatizacion.hpp"
#include "ui/multitabla.hpp"
#include "velto_ui_common/teclas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace tabro_ui::prueba {
namespace {


using tabro::PasoReceta;
using tabro::TipoUnion;

// Drives the automation tab and the multi-table window through the application's full update, and
// checks the recipe steps, joins and messages that result. Two ways of pressing are used: pulsar
// activates a widget by its id, while punto_de and clic find it on screen and click with the
// pointer, which shows whether a disabled button stays still. Requests raised while drawing are
// carried out in later frames, so the helpers draw extra frames before a test reads the result.
// Functions that build steps, texts or sizes are called directly, mostly from tables of cases, and
// join results are compared row by row with sqlite3.
class Paneles : public EntornoHojaEnPantalla {
protected:
    // A tall area, so long panels have room: a widget scrolled out of view could not be found by
    // punto_de.
    AppHoja& abrir() {
        return abrir_en(ImVec2(1400.0f, 1800.0f));
    }

    // One complete frame of the application, including the host's handling of requests raised
    // while drawing.
    void cuadro(AppHoja& a) {
        arnes->cuadro([&] { a.actualizar(arnes->ventana); });
    }

    // The id of `etiqueta` in the window named `ventana` (or whose name holds it), under the
    // pushed ids.
    static std::optional<ImGuiID> id_de(std::string_view ventana, std::initializer_list<Tramo> tramos,
                                        const char* etiqueta) {
        const ImGuiWindow* w = ventana_llamada(ventana);
        if (w == nullptr) return std::nullopt;
        // The pushed ids must be given in the order the panel pushes them, because each is hashed
        // into the next; a wrong order gives an id that matches no widget.
        return id_en(w, etiqueta, tramos);
    }

    // Presses the widget as a click would: the toolkit activates it in the next frame,
    // whose requests the host carries out; one more frame takes a dialog's answer.
    void pulsar(AppHoja& a, std::string_view ventana, std::initializer_list<Tramo> tramos, const char* etiqueta) {
        // Draws first, so that a window opened by the test's last change exists when its id is
        // looked up.
        cuadro(a);
        const std::optional<ImGuiID> id = id_de(ventana, tramos, etiqueta);
        // A failed assertion leaves just this helper; the test that called it goes on.
        ASSERT_TRUE(id) << etiqueta;
        arnes->cuadro([&] {
            a.actualizar(arnes->ventana);
            // Called after the update, inside the same frame: the toolkit keeps the id and
            // activates the widget when the next frame draws it.
            ImGui::ActivateItem(*id);
        });
        cuadro(a);
        cuadro(a);
    }

    // Where the widget is, found by moving the pointer down two lines of the window (its
    // left edge and its middle) until the widget reports itself hovered: disabled widgets
    // are not hovered, so the search runs with the widget enabled.
    std::optional<ImVec2> punto_de(AppHoja& a, std::string_view ventana, std::initializer_list<Tramo> tramos,
                                   const char* etiqueta) {
        cuadro(a);
        const std::optional<ImGuiID> id = id_de(ventana, tramos, etiqueta);
        if (!id) return std::nullopt;
        // The window pointer needs no check here, since id_de has just found the same window and
        // no frame was drawn in between.
        const Barrido dos_lineas{40.0f, 2.0f, ventana_llamada(ventana)->Size.x * 0.5f, 3.0f};
        return Clicador(*arnes, [&] { a.actualizar(arnes->ventana); }, dos_lineas).buscar(ventana, *id);
    }

    // A real pointer click, so it follows the hover and disabled rules that a press by id does not
    // go through in the same way.
    void clic(AppHoja& a, ImVec2 punto) {
        arnes->clic(punto, [&] { a.actualizar(arnes->ventana); });
        cuadro(a);
    }

    void pulsar_receta(AppHoja& a, const char* etiqueta) {
        // The builder's widgets sit under one pushed id; the rest of the tab, reached by
        // pulsar_automatizacion, has none.
        pulsar(a, "##pestana_automatizacion", {"constructor_pasos"}, etiqueta);
    }
    void pulsar_automatizacion(AppHoja& a, const char* etiqueta) {
        pulsar(a, "##pestana_automatizacion", {}, etiqueta);
    }
    void pulsar_cruce(AppHoja& a, const char* etiqueta) {
        pulsar(a, "##secciones_multitabla", {"constructor_cruce"}, etiqueta);
    }

};

// The third row repeats the first, the last is blank, and "ana" is found in the two that begin
// with it. Five rows thus become four without duplicates, three without blanks and two after a
// filter for "ana".
tabro::TablaDatos con_repetidas() {
    return tabla_de_textos(
        "datos.csv", {"id", "nombre", "precio"},
        {{"1", "ana", "10"}, {"2", "luis", "20"}, {"1", "ana", "10"}, {"3", "ana maria", "5"}, {"", "", ""}});
}

// A recipe built with the builder's buttons is saved, loaded back and run; undo brings the
// table back.
TEST_F(Paneles, RecetaDelConstructorSeGuardaCargaYEjecuta) {
    AppHoja& a = abrir();
    a.tabla_activa = con_repetidas();
    a.pestana_activa = tabro::PestanaActiva::Automatizacion;
    // The text, the name and the formula carry blanks around them; the steps expected below have
    // them trimmed.
    a.recetas.receta_texto_filtro = "  ana ";
    // The filter keeps a column index while the step stores the header, so index 1 must become
    // "nombre".
    a.recetas.receta_columna_filtro = 1;
    a.herramientas_formula.nombre_columna_calculada = " Doble ";
    a.herramientas_formula.formula_columna_calculada = " [precio] * 2 ";
    pulsar_receta(a, "+ Quitar duplicados");
    pulsar_receta(a, "+ Quitar filas vacías");
    pulsar_receta(a, "+ Filtro contiene");
    pulsar_receta(a, "+ Paso de columna calculada actual");
    // In the order of the presses: each button appends at the end.
    const std::vector<PasoReceta> pasos = {
        {PasoReceta::EliminarDuplicados{}},
        {PasoReceta::EliminarFilasVacias{}},
        {PasoReceta::FiltrarContiene{"nombre", "ana"}},
        {PasoReceta::AgregarColumnaCalculada{"Doble", "[precio] * 2", tabro::TipoColumna::Numero}},
    };
    ASSERT_EQ(a.recetas.receta_en_edicion.pasos, pasos);

    a.recetas.receta_en_edicion.nombre = "Limpieza ERP";
    // The answer has no extension, and the file is expected with ".vrcp" added. It is queued
    // before the press because the last frame drawn by pulsar already takes it.
    dialogos->respuestas.push_back(raiz / "recetas" / "limpieza");
    fs::create_directories(raiz / "recetas");
    pulsar_receta(a, "Guardar .vrcp...");
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].tipo, velto::TipoDialogo::Guardar);
    // The proposed name is the recipe's name plus the extension.
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "Limpieza ERP.vrcp");
    ASSERT_EQ(dialogos->peticiones[0].filtros.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].filtros[0].nombre, "Receta Velto Tabro");
    EXPECT_EQ(dialogos->peticiones[0].filtros[0].extensiones, std::vector<std::string>{"vrcp"});
    const fs::path guardada = raiz / "recetas" / "limpieza.vrcp";
    ASSERT_TRUE(fs::exists(guardada)) << a.mensaje_estado;
    EXPECT_EQ(a.mensaje_estado, "Receta 'limpieza.vrcp' guardada.");

    // Replaced by a new recipe, so the name and steps checked afterwards can come only from the
    // file.
    a.recetas.receta_en_edicion = tabro::RecetaVrcp::nueva();
    dialogos->respuestas.push_back(guardada);
    pulsar_receta(a, "Cargar .vrcp...");
    EXPECT_EQ(dialogos->peticiones.back().tipo, velto::TipoDialogo::Abrir);
    EXPECT_EQ(a.recetas.receta_en_edicion.nombre, "Limpieza ERP");
    ASSERT_EQ(a.recetas.receta_en_edicion.pasos, pasos);
    EXPECT_EQ(a.mensaje_estado, "Receta 'Limpieza ERP' cargada (4 pasos).");

    const tabro::TablaDatos antes = *a.tabla_activa;
    pulsar_receta(a, "Ejecutar receta sobre tabla activa");
    // The counts are those of the whole run: 5 rows at the start, then 4, 3 and 2, with the
    // calculated column leaving the number of rows alone.
    EXPECT_EQ(a.mensaje_estado, "Receta 'Limpieza ERP' ejecutada: 4 pasos (5 -> 2 filas).");
    ASSERT_EQ(a.tabla_activa->filas.size(), 2u);
    EXPECT_EQ(a.tabla_activa->encabezados.back(), "Doble");
    // The second surviving row is "ana maria" with price 5, so the new column at index 3 holds 5 *
    // 2 = 10.
    EXPECT_EQ(a.tabla_activa->celda(1, 3).a_texto(), "10");
    // One log entry for each of the four steps.
    EXPECT_EQ(a.recetas.registro_receta.size(), 4u);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    a.deshacer();
    // A single undo goes back over the whole run, not just over its last step.
    EXPECT_EQ(*a.tabla_activa, antes);
}

// A run that fails at a later step keeps the table, names what failed, and records no
// undo step; the log of the previous run stays.
TEST_F(Paneles, EjecucionQueFallaDejaLaTablaYNombraElPaso) {
    AppHoja& a = abrir();
    a.tabla_activa = con_repetidas();
    a.pestana_activa = tabro::PestanaActiva::Automatizacion;
    // The first step would work and the second joins a table that was not linked, so the failure
    // comes after some work has been done.
    a.recetas.receta_en_edicion.pasos = {{PasoReceta::EliminarDuplicados{}},
                                 {PasoReceta::UnirTabla{"Catalogo", "id", "sku", TipoUnion::Izquierda, false, ""}}};
    const tabro::TablaDatos antes = *a.tabla_activa;
    pulsar_receta(a, "Ejecutar receta sobre tabla activa");
    // Steps are numbered from 1 in the message, so index 1 is "paso 2".
    const std::string paso = "Error al ejecutar receta: paso 2 (" + a.recetas.receta_en_edicion.pasos[1].describir() + "): ";
    EXPECT_TRUE(a.mensaje_estado.starts_with(paso)) << a.mensaje_estado;
    EXPECT_NE(a.mensaje_estado.find("'Catalogo'"), std::string::npos) << a.mensaje_estado;
    // The first step by itself would have removed the repeated row. Equality shows that its result
    // was thrown away with the failure.
    EXPECT_EQ(*a.tabla_activa, antes);
    EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
    EXPECT_TRUE(a.recetas.registro_receta.empty());
}

// Buttons that must not act: the run without steps or table, the cleaning group without a
// table, the filter action while the filter holds only blanks.
TEST_F(Paneles, BotonesDeshabilitados) {
    // en_constructor selects the id path used to find the button, and actua says whether a click
    // on it should have an effect.
    struct Caso {
        const char* nombre;
        bool con_tabla;
        std::string filtro;
        bool con_paso;
        const char* boton;
        bool en_constructor;
        bool actua;
    };
    const Caso casos[] = {
        {"sin pasos", true, "", false, "Ejecutar receta sobre tabla activa", true, false},
        {"sin tabla", false, "", true, "Ejecutar receta sobre tabla activa", true, false},
        {"con tabla y paso", true, "", true, "Ejecutar receta sobre tabla activa", true, true},
        {"limpieza sin tabla", false, "", false, "Eliminar duplicados", false, false},
        {"limpieza con tabla", true, "", false, "Eliminar duplicados", false, true},
        {"filtro en blanco", true, "   ", false, "Aplicar filtro actual permanentemente", false, false},
        {"filtro", true, "ana", false, "Aplicar filtro actual permanentemente", false, true},
    };
    AppHoja& a = abrir();
    a.pestana_activa = tabro::PestanaActiva::Automatizacion;
    // Sets the complete state for a case, so nothing is carried over from the one before. The
    // views are marked stale because the table and the filter they show have been replaced.
    auto preparar = [&](bool tabla, const std::string& filtro, bool paso) {
        a.tabla_activa.reset();
        if (tabla) a.tabla_activa = con_repetidas();
        a.filtro_texto = filtro;
        a.recetas.receta_en_edicion.pasos.clear();
        if (paso) a.recetas.receta_en_edicion.pasos = {{PasoReceta::EliminarDuplicados{}}};
        a.marcar_vistas_sucias();
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The button is located in a state where it is enabled, then the case's own state is set.
        // The point found is reused, which relies on the button keeping its place between the two.
        preparar(true, "ana", true);
        const auto punto = c.en_constructor ? punto_de(a, "##pestana_automatizacion", {"constructor_pasos"}, c.boton)
                                            : punto_de(a, "##pestana_automatizacion", {}, c.boton);
        ASSERT_TRUE(punto);
        preparar(c.con_tabla, c.filtro, c.con_paso);
        // One frame with the new state, so the button is enabled or disabled accordingly before
        // the click.
        cuadro(a);
        a.mensaje_estado = "sin cambios";
        clic(a, *punto);
        // Any change of the marker text counts as having acted; the wording itself does not matter
        // here.
        EXPECT_EQ(a.mensaje_estado != "sin cambios", c.actua) << a.mensaje_estado;
    }
}

// Enter in the link edit links like the button; leaving the edit otherwise does not. The
// same name twice is one entry; removing one marks the document as changed.
TEST_F(Paneles, VincularRecetasConEnterYBoton) {
    AppHoja& a = abrir();
    a.pestana_activa = tabro::PestanaActiva::Automatizacion;
    const auto edit = punto_de(a, "##pestana_automatizacion", {}, "##receta_a_vincular");
    ASSERT_TRUE(edit);
    // Set before the click that gives focus: while an edit is active the toolkit works on its own
    // copy of the text, and a change made from outside then would not be picked up.
    a.recetas.texto_receta_vincular = "  limpieza.vrcp ";
    clic(a, *edit);
    arnes->pulsar_tecla(velto::kTeclaEnter, [&] { a.actualizar(arnes->ventana); });
    cuadro(a);
    // The name is linked without its blanks, and the edit is emptied for the next one.
    EXPECT_EQ(a.documento.recetas_vinculadas, std::vector<std::string>{"limpieza.vrcp"});
    EXPECT_EQ(a.mensaje_estado, "Receta 'limpieza.vrcp' vinculada al proyecto.");
    EXPECT_EQ(a.recetas.texto_receta_vincular, "");

    // Leaving the edit by a click elsewhere links nothing.
    a.recetas.texto_receta_vincular = "otra.vrcp";
    clic(a, *edit);
    // A point 300 pixels below the edit, which takes the focus away without Enter.
    clic(a, ImVec2(edit->x, edit->y + 300.0f));
    EXPECT_EQ(a.documento.recetas_vinculadas.size(), 1u);
    EXPECT_EQ(a.recetas.texto_receta_vincular, "otra.vrcp");

    // The same name with a trailing blank, so it is a duplicate only after trimming. It adds no
    // entry and no message, but the edit is still emptied.
    a.recetas.texto_receta_vincular = "limpieza.vrcp ";
    a.mensaje_estado.clear();
    pulsar_automatizacion(a, "Vincular");
    EXPECT_EQ(a.documento.recetas_vinculadas.size(), 1u);
    EXPECT_EQ(a.mensaje_estado, "");
    EXPECT_EQ(a.recetas.texto_receta_vincular, "");

    a.documento.cambios_sin_guardar = false;
    // The entry's index is the pushed id, which tells the "Quitar" buttons of different entries
    // apart.
    pulsar(a, "##pestana_automatizacion", {0}, "Quitar");
    EXPECT_TRUE(a.documento.recetas_vinculadas.empty());
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    EXPECT_EQ(a.mensaje_estado, "Receta 'limpieza.vrcp' desvinculada del proyecto.");
}

TEST_F(Paneles, PasosDelConstructor) {
    // No frames are needed: the functions read the application's state and return a step, or
    // nothing when that state cannot make one.
    AppHoja& a = crear();
    a.tabla_activa = tabla_de_textos("p.csv", {"sku", "cant"}, {});
    a.cruces.tablas_enlazadas = {{"Catalogo", std::nullopt, tabla_de_textos("c.csv", {"codigo", "precio"}, {})},
                          {"Precios", std::nullopt, tabla_de_textos("x.csv", {"id", "valor", "ref"}, {})}};
    const std::vector<std::string> columnas = a.tabla_activa->encabezados;

    a.herramientas_formula.formula_columna_calculada = "   ";
    // A formula of blanks makes no step.
    EXPECT_FALSE(paso_columna_calculada(a));

    a.cruces.indice_tabla_derecha = 1;
    a.cruces.columna_izquierda_cruce = 0;
    // Index 2 of the second linked table is "ref". The step stores names rather than indexes, so
    // it can be run later on other tables.
    a.cruces.columna_derecha_cruce = 2;
    a.cruces.tipo_union_cruce = TipoUnion::Completa;
    a.cruces.solo_primera_coincidencia = true;
    a.cruces.prefijo_derecha = "P_";
    EXPECT_EQ(paso_unir_tabla(a),
              (PasoReceta{PasoReceta::UnirTabla{"Precios", "sku", "ref", TipoUnion::Completa, true, "P_"}}));
    EXPECT_EQ(paso_anexar_tabla(a), PasoReceta{PasoReceta::AnexarTabla{"Precios"}});
    // That table has columns 0 to 2, so 3 names none and there is no join step. In the same way,
    // table index 2 lies past the two linked tables.
    a.cruces.columna_derecha_cruce = 3;
    EXPECT_FALSE(paso_unir_tabla(a));
    a.cruces.indice_tabla_derecha = 2;
    EXPECT_FALSE(paso_anexar_tabla(a));

    // Each case gives both the step and the text of the column list. In the last one, a blank
    // filter makes no step but the list still shows the chosen column.
    struct Caso {
        std::optional<std::size_t> columna;
        std::string texto;
        std::optional<PasoReceta> paso;
        std::string combo;
    };
    const Caso casos[] = {
        {std::nullopt, " norte ", PasoReceta{PasoReceta::FiltrarContiene{std::nullopt, "norte"}}, "Toda la fila"},
        {1, "x", PasoReceta{PasoReceta::FiltrarContiene{"cant", "x"}}, "cant"},
        // A column left past the headers by a change of table: the whole row.
        {5, "x", PasoReceta{PasoReceta::FiltrarContiene{std::nullopt, "x"}}, "Toda la fila"},
        {0, "  ", std::nullopt, "sku"},
    };
    for (const Caso& c : casos) {
        a.recetas.receta_columna_filtro = c.columna;
        a.recetas.receta_texto_filtro = c.texto;
        EXPECT_EQ(paso_filtro_contiene(a, columnas), c.paso) << c.texto;
        EXPECT_EQ(texto_columna_filtro(c.columna, columnas), c.combo);
    }
}

// The join builder's buttons for the second linked table name it, and removing the last
// step empties the list.
TEST_F(Paneles, UnirYAnexarNombranLaTablaDerecha) {
    AppHoja& a = abrir();
    a.tabla_activa = tabla_de_textos("p.csv", {"sku"}, {{"1"}});
    a.cruces.tablas_enlazadas = {{"Catalogo", std::nullopt, tabla_de_textos("c.csv", {"sku"}, {})},
                          {"Precios", std::nullopt, tabla_de_textos("x.csv", {"sku", "precio"}, {})}};
    // The second table, so a button that used the first one regardless would be caught by the name
    // in the step.
    a.cruces.indice_tabla_derecha = 1;
    a.pestana_activa = tabro::PestanaActiva::Automatizacion;
    pulsar_receta(a, "##unir");
    pulsar_receta(a, "##anexar");
    ASSERT_EQ(a.recetas.receta_en_edicion.pasos.size(), 2u);
    EXPECT_EQ(a.recetas.receta_en_edicion.pasos[1], PasoReceta{PasoReceta::AnexarTabla{"Precios"}});
    // Removed from the end: if step 0 went first, the other would take index 0 and the id built
    // with 1 would match nothing.
    pulsar(a, "##pestana_automatizacion", {"constructor_pasos", 1}, "Quitar");
    pulsar(a, "##pestana_automatizacion", {"constructor_pasos", 0}, "Quitar");
    EXPECT_TRUE(a.recetas.receta_en_edicion.pasos.empty());
}

// Every join kind the panel offers, with and without the first-match option, set as the
// panel sets it and shown by the window: the rows sqlite3 gives, and the card's counters.
TEST_F(Paneles, CadaTipoDelPanelIgualQueSqlite) {
    if (!hay_sqlite()) GTEST_SKIP() << "sqlite3 no instalado";
    AppHoja& a = abrir();
    a.abrir_archivo(kDatosUnion / "ventas.csv");
    // Loading is a background job, and the linking that follows needs the main table in place.
    esperar_trabajo(a);
    a.enlazar_tabla_archivo(kDatosUnion / "catalogo.csv");
    esperar_trabajo(a);
    ASSERT_EQ(a.cruces.tablas_enlazadas.size(), 1u);
    // Linking a table opens the window by itself.
    ASSERT_TRUE(a.cruces.ventana_multitabla_abierta);
    a.cruces.multitabla_pantalla_completa = true;
    // References into the application's tables. They stay valid because from here on only the join
    // settings change, not the tables or the list that holds them.
    const tabro::TablaDatos& izq = *a.tabla_activa;
    const tabro::TablaDatos& der = a.cruces.tablas_enlazadas[0].tabla;
    const std::size_t kiz = 1, kder = 0;
    // The queries read a row number "fila", a key "kt" and the cells as "c0", "c1" and so on from
    // each written file.
    escribir_para_sqlite(izq, kiz, raiz / "l.csv");
    escribir_para_sqlite(der, kder, raiz / "r.csv");

    // For the first-match option: the right row joined is the lowest "fila" with the same key. An
    // empty left key finds nothing in any of the three conditions.
    const std::string primera = "r.fila = (SELECT min(r2.fila) FROM r r2 WHERE r2.kt = l.kt AND l.kt <> '')";
    const std::string igual = "r.kt = l.kt AND l.kt <> ''";
    const std::string existe = "EXISTS (SELECT 1 FROM r r2 WHERE r2.kt = l.kt AND l.kt <> '')";
    // Builds the part after FROM for a join kind, with p choosing between first match and every
    // match.
    auto desde = [&](TipoUnion t, bool p) -> std::string {
        const std::string on = p ? primera : igual;
        switch (t) {
            case TipoUnion::Izquierda:
                return "l LEFT JOIN r ON " + on;
            case TipoUnion::Interna:
                return "l JOIN r ON " + on;
            case TipoUnion::Derecha:
                return "l RIGHT JOIN r ON " + on;
            case TipoUnion::Completa:
                return "l FULL JOIN r ON " + on;
            case TipoUnion::AntiIzquierda:
                // The anti and semi joins return left rows alone. Joining ON 0 matches nothing, so
                // the right columns can still be selected and come out empty, while the WHERE
                // decides which left rows remain.
                return "l LEFT JOIN r ON 0 WHERE NOT " + existe;
            case TipoUnion::SemiIzquierda:
                return "l LEFT JOIN r ON 0 WHERE " + existe;
        }
        return {};
    };
    struct Consulta {
        TipoUnion tipo;
        bool primera;
    };
    // A query's position in this list is also its number in the output, which is how rows are
    // sorted back to their query. The kinds come from the panel's own list, so one added there is
    // tested too, once desde knows how to write it.
    std::vector<Consulta> consultas;
    for (const TipoUnionPanel& t : kTiposUnionPanel) {
        for (const bool p : {false, true}) consultas.push_back({t.tipo, p});
    }
    std::ostringstream sql;
    // Both imports and all the queries go into one script, so sqlite3 runs once.
    sql << ".import --csv " << (raiz / "l.csv").string() << " l\n.import --csv " << (raiz / "r.csv").string() << " r\n";
    for (std::size_t q = 0; q < consultas.size(); ++q) {
        tabro::OpcionesUnion o;
        o.columna_izquierda = kiz;
        o.columna_derecha = kder;
        o.tipo_union = consultas[q].tipo;
        // The second value tells where a row comes from: 1 for the left alone, 2 for the right
        // alone, 3 for both. It is used later to count matches.
        sql << "SELECT " << q << ", (l.fila IS NOT NULL) + 2 * (r.fila IS NOT NULL)";
        for (std::size_t k = 0; k < izq.columnas(); ++k) sql << ", l.c" << k;
        // The application's own choice of right columns is used for the query too, so sqlite3
        // judges the rows and values, not which columns are brought.
        const auto traidas = tabro::columnas_derecha_a_traer(der, o);
        ASSERT_TRUE(traidas);
        for (const std::size_t k : *traidas) sql << ", r.c" << k;
        // Left rows first in their order, then right rows without a partner. The casts are needed
        // because imported values are text, where "10" would sort before "2".
        sql << " FROM " << desde(consultas[q].tipo, consultas[q].primera)
            << " ORDER BY l.fila IS NULL, CAST(l.fila AS INTEGER), CAST(r.fila AS INTEGER);\n";
    }
    std::vector<std::vector<std::vector<std::string>>> por_consulta(consultas.size());
    for (const auto& s : ejecutar_sqlite(raiz, sql.str())) {
        ASSERT_GE(s.size(), 2u) << s.at(0);
        // The first value is the query number and chooses the group; rows keep the order in which
        // sqlite3 gave them.
        por_consulta.at(std::stoul(s[0])).push_back(s);
    }

    a.cruces.columna_izquierda_cruce = kiz;
    a.cruces.columna_derecha_cruce = kder;
    for (std::size_t q = 0; q < consultas.size(); ++q) {
        const Consulta& c = consultas[q];
        const std::string caso = std::string(tipo_union_panel(c.tipo).etiqueta) + (c.primera ? " 1:1" : "");
        SCOPED_TRACE(caso);
        a.cruces.tipo_union_cruce = c.tipo;
        a.cruces.solo_primera_coincidencia = c.primera;
        // Changing the fields does not recompute the join; this call tells the application that
        // the settings are different.
        a.cruce_cambiado();
        cuadro(a);
        // With tables this small the result must come from the frame itself, not from a job.
        ASSERT_FALSE(a.trabajo);
        ASSERT_TRUE(a.cruces.resultado_cruce) << a.cruces.error_cruce.value_or("");
        const tabro::TablaDatos& t = a.cruces.resultado_cruce->tabla;
        const auto& suyas = por_consulta[q];
        // Must hold before rows are compared by index.
        ASSERT_EQ(t.filas.size(), suyas.size());
        std::size_t emparejadas = 0, solo_izq = 0, solo_der = 0;
        for (std::size_t i = 0; i < suyas.size(); ++i) {
            std::vector<std::string> nuestra;
            for (std::size_t k = 0; k < t.columnas(); ++k) nuestra.push_back(t.celda(i, k).a_texto());
            // The query number and origin mark are skipped. Rows are compared in place, so a right
            // set of rows in another order fails as well.
            EXPECT_EQ(std::vector<std::string>(suyas[i].begin() + 2, suyas[i].end()), nuestra) << "fila " << i;
            emparejadas += suyas[i][1] == "3";
            solo_izq += suyas[i][1] == "1";
            solo_der += suyas[i][1] == "2";
        }
        const std::vector<std::string> contadores = textos_contadores_cruce(*a.cruces.resultado_cruce);
        ASSERT_GE(contadores.size(), 4u);
        // Columns are counted from sqlite's first row, less the two leading values. An empty
        // result has no row to count, so the table's own number is used.
        EXPECT_EQ(contadores[0], "Resultado: " + std::to_string(suyas.size()) + " filas x " +
                                     std::to_string(suyas.empty() ? t.columnas() : suyas[0].size() - 2) + " cols");
        // Semi and anti joins are left out because their queries match nothing on purpose: every
        // row would be marked 1, whatever the application counts.
        if (c.tipo != TipoUnion::SemiIzquierda && c.tipo != TipoUnion::AntiIzquierda) {
            EXPECT_EQ(contadores[1], "Emparejadas: " + std::to_string(emparejadas));
            EXPECT_EQ(contadores[2], "Solo izq: " + std::to_string(solo_izq));
            EXPECT_EQ(contadores[3], "Solo der: " + std::to_string(solo_der));
        }
    }
}

// A change of a join setting over large tables goes to a background job: the frame goes on
// and the result arrives when the job ends.
TEST_F(Paneles, CambioDeAjusteConTablasGrandesVaASegundoPlano) {
    AppHoja& a = abrir();
    preparar_cruce_grande(a);
    cuadro(a);
    // The first computation is already large enough to become a job; waiting for it leaves a
    // finished result for the next change to replace.
    ASSERT_TRUE(a.trabajo);
    esperar_trabajo(a);
    ASSERT_TRUE(a.cruces.resultado_cruce);
    a.cruces.tipo_union_cruce = TipoUnion::Interna;
    a.cruce_cambiado();
    EXPECT_TRUE(a.trabajo);
    // The old result goes as soon as the setting changes, so the window cannot show it under
    // settings it does not belong to.
    EXPECT_FALSE(a.cruces.resultado_cruce);
    cuadro(a);
    esperar_trabajo(a);
    ASSERT_TRUE(a.cruces.resultado_cruce) << a.cruces.error_cruce.value_or("");
    // The inner join of the prepared tables keeps one row for every ten of
    // kFilasCruceEnSegundoPlano.
    EXPECT_EQ(a.cruces.resultado_cruce->tabla.filas.size(), kFilasCruceEnSegundoPlano / 10);
}

TEST_F(Paneles, ContadoresYNotaDeLaVistaPrevia) {
    // The counters not set here stay at zero, and the first text shows no note about empty keys.
    tabro::ResultadoUnion r;
    r.tabla = tabla_de_textos("r.csv", {"a", "b"}, {{"1", "2"}});
    r.emparejadas = 1;
    EXPECT_EQ(textos_contadores_cruce(r), (std::vector<std::string>{"Resultado: 1 filas x 2 cols", "Emparejadas: 1",
                                                                    "Solo izq: 0", "Solo der: 0"}));
    // One side with empty keys is enough for the extra text, which then gives both sides.
    r.claves_vacias_derecha = 2;
    EXPECT_EQ(textos_contadores_cruce(r).back(), "Claves vacías: 0 izq / 2 der");
    EXPECT_EQ(nota_vista_previa_cruce(50), "");
    // Fifty rows fit in the preview without a note; the fifty-first is the first one that makes it
    // appear.
    EXPECT_EQ(nota_vista_previa_cruce(51), "Mostrando primeras 50 de 51 filas resultantes.");
}

// A result of 300 columns is previewed whole: every column has its width and the window
// draws it without the toolkit's table limit.
TEST_F(Paneles, VistaPreviaDeTrescientasColumnas) {
    AppHoja& a = abrir();
    std::vector<std::string> encabezados = {"k"};
    std::vector<std::string> fila = {"1"};
    // "k" plus 299 more makes 300 columns in the right table.
    for (int c = 1; c < 300; ++c) {
        encabezados.push_back("Columna_" + std::to_string(c));
        fila.push_back(std::to_string(c * 1.5));
    }
    a.tabla_activa = tabla_de_textos("p.csv", {"k"}, {{"1"}, {"2"}});
    a.cruces.tablas_enlazadas = {{"ancha", std::nullopt, tabla_de_textos("a.csv", encabezados, {fila})}};
    a.cruces.ventana_multitabla_abierta = true;
    // Set by hand because the tables were assigned directly, without a link action that would ask
    // for the join.
    a.cruces.cruce_desactualizado = true;
    cuadro(a);
    cuadro(a);
    ASSERT_TRUE(a.cruces.resultado_cruce);
    // The left table gives 1 column and the right one 299, since its key is not brought a second
    // time: 300 in all.
    EXPECT_EQ(a.cruces.resultado_cruce->tabla.columnas(), 300u);
    const VistaPreviaCruce v = vista_previa_cruce(a.cruces.resultado_cruce->tabla);
    const std::vector<float> anchos = anchos_vista_previa_cruce(v, 13.0f);
    ASSERT_EQ(anchos.size(), 300u);
    for (const float w : anchos) {
        // Each width is held between 80 and 260, whatever the length of the header or the values.
        EXPECT_GE(w, 80.0f);
        EXPECT_LE(w, 260.0f);
    }
}

// The preview kept between frames follows every change of the result, also one that keeps
// its size.
TEST_F(Paneles, VistaPreviaSigueAlResultado) {
    AppHoja& a = abrir();
    tabro::TablaDatos t = tabla_de_textos("r.csv", {"a", "b"}, {{"1", "x"}, {"2", "y"}});
    // The changes pile up on the same table, so their order matters: the currency symbol can show
    // because the step before made the first column a currency one. The first four keep the number
    // of rows and columns, which a check of size alone would miss.
    const std::vector<std::pair<const char*, std::function<void(tabro::TablaDatos&)>>> cambios = {
        {"celda", [](tabro::TablaDatos& r) { r.establecer_celda(1, 1, "z"); }},
        {"encabezado", [](tabro::TablaDatos& r) { r.encabezados[0] = "A"; }},
        {"tipo", [](tabro::TablaDatos& r) { r.tipos_columnas = {tabro::TipoColumna::Moneda}; }},
        {"moneda", [](tabro::TablaDatos& r) { r.simbolo_moneda = "€"; }},
        {"fila", [](tabro::TablaDatos& r) { r.filas.pop_back(); }},
    };
    for (const auto& [nombre, cambiar] : cambios) {
        SCOPED_TRACE(nombre);
        // Fills the kept preview with the table as it is before the change; otherwise the next
        // call would have nothing stale to get wrong.
        arnes->cuadro([&] { (void)vista_previa_cruce_con_anchos(a.cruces.vista_previa_guardada, t); });
        cambiar(t);
        // Built from scratch after the change, as the reference for the kept one.
        const VistaPreviaCruce esperada = vista_previa_cruce(t);
        arnes->cuadro([&] {
            const VistaPreviaCruce& v = vista_previa_cruce_con_anchos(a.cruces.vista_previa_guardada, t).vista;
            EXPECT_EQ(v.encabezados, esperada.encabezados);
            // Inside a lambda this assertion leaves just the lambda, but that is enough to protect
            // the indexing below.
            ASSERT_EQ(v.filas.size(), esperada.filas.size());
            for (std::size_t i = 0; i < v.filas.size(); ++i) EXPECT_EQ(v.filas[i].celdas, esperada.filas[i].celdas);
        });
    }
}

TEST_F(Paneles, GeometriaDeLaVentana) {
    struct Caso {
        ImVec2 area;
        bool completa;
        ImVec2 pos, tam, tam_max;
    };
    // At 1280 x 800 the window is centred: (1280 - 820) / 2 = 230 and (800 - 580) / 2 = 110, with
    // a maximum 32 and 48 smaller than the area. At 600 x 420 the height left is 420 - 48 = 372,
    // raised to the minimum of 380, and the top stays at 24 instead of the centred 20. At 400 x
    // 300 the minimum 520 x 380 wins even though it does not fit. Full screen leaves 8 on each
    // side.
    const Caso casos[] = {
        {{1280, 800}, false, {230, 110}, {820, 580}, {1248, 752}},
        {{600, 420}, false, {16, 24}, {568, 380}, {568, 380}},
        {{400, 300}, false, {16, 24}, {520, 380}, {520, 380}},
        {{1280, 800}, true, {8, 8}, {1264, 784}, {1264, 784}},
    };
    for (const Caso& c : casos) {
        const GeometriaVentana g = geometria_ventana_multitabla(ImVec2(0, 0), c.area, c.completa);
        EXPECT_EQ(g.pos.x, c.pos.x);
        EXPECT_EQ(g.pos.y, c.pos.y);
        EXPECT_EQ(g.tam.x, c.tam.x);
        EXPECT_EQ(g.tam.y, c.tam.y);
        EXPECT_EQ(g.tam_max.x, c.tam_max.x);
        EXPECT_EQ(g.tam_max.y, c.tam_max.y);
        // Only the full-screen window is fixed; the floating one can be moved and resized.
        EXPECT_EQ(g.fija, c.completa);
    }
}

TEST_F(Paneles, CasillasDeColumnasDerechas) {
    AppHoja& a = crear();
    a.cruces.columna_derecha_cruce = 1;
    a.cruces.incluir_clave_derecha = false;
    // The first value is whether the box is ticked, the second whether it is locked. Nothing has
    // been chosen yet, and an empty choice means every column, so column 0 is ticked.
    EXPECT_EQ(estado_casilla_columna(a, 0), (EstadoCasillaColumna{true, false}));
    // The key is unticked and locked while it is not to be included, because the left table
    // already brings its value.
    EXPECT_EQ(estado_casilla_columna(a, 1), (EstadoCasillaColumna{false, true}));
    a.cruces.incluir_clave_derecha = true;
    EXPECT_EQ(estado_casilla_columna(a, 1), (EstadoCasillaColumna{true, false}));

    std::set<std::size_t> elegidas;
    // Unticking from the empty set first spells out "every column" as 0 to 3 and then removes 2,
    // leaving three.
    cambiar_casilla_columna(elegidas, 4, 2, false);
    EXPECT_EQ(elegidas, (std::set<std::size_t>{0, 1, 3}));
    EXPECT_EQ(titulo_columnas_incorporar("cat", elegidas), "Columnas a incorporar de \"cat\" (3 selec.)");
    cambiar_casilla_columna(elegidas, 4, 2, true);
    cambiar_casilla_columna(elegidas, 4, 0, false);
    EXPECT_EQ(elegidas, (std::set<std::size_t>{1, 2, 3}));
    a.cruces.columnas_derecha_cruce = elegidas;
    a.cruces.incluir_clave_derecha = false;
    EXPECT_EQ(estado_casilla_columna(a, 0), (EstadoCasillaColumna{false, false}));
    // Column 1 is in the chosen set, yet the rule for the key comes first.
    EXPECT_EQ(estado_casilla_columna(a, 1), (EstadoCasillaColumna{false, true}));
    EXPECT_EQ(titulo_columnas_incorporar("cat", {}), "Columnas a incorporar de \"cat\" (todas)");
}

TEST_F(Paneles, PlantillasDeBusqueda) {
    // The value column is the first one that is not the key: "precio" for key 0, "cod" for key 2.
    // With a single column the key serves as both, and where a table or its columns are absent
    // fixed names fill the formula.
    struct Caso {
        const char* nombre;
        bool con_principal;
        std::vector<std::string> derecha;  // none: no linked table
        std::size_t clave_derecha;
        std::string buscarx;
        std::string suma;
    };
    const Caso casos[] = {
        {"sin tablas",
         false,
         {},
         0,
         "BUSCARX([SKU], \"Catalogo\", \"SKU\", \"Precio\", \"\")",
         "SUMA_EN([SKU], \"Catalogo\", \"SKU\", \"Precio\")"},
        {"clave 0",
         true,
         {"cod", "precio", "stock"},
         0,
         "BUSCARX([sku], \"Lista\", \"cod\", \"precio\", \"\")",
         "SUMA_EN([sku], \"Lista\", \"cod\", \"precio\")"},
        {"clave 2",
         true,
         {"cod", "precio", "stock"},
         2,
         "BUSCARX([sku], \"Lista\", \"stock\", \"cod\", \"\")",
         "SUMA_EN([sku], \"Lista\", \"stock\", \"cod\")"},
        {"una columna",
         true,
         {"cod"},
         0,
         "BUSCARX([sku], \"Lista\", \"cod\", \"cod\", \"\")",
         "SUMA_EN([sku], \"Lista\", \"cod\", \"cod\")"},
        {"sin columnas",
         true,
         {"-"},
         0,
         "BUSCARX([sku], \"Lista\", \"SKU\", \"Valor\", \"\")",
         "SUMA_EN([sku], \"Lista\", \"SKU\", \"Valor\")"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppHoja& a = crear();
        if (c.con_principal) a.tabla_activa = tabla_de_textos("p.csv", {"sku"}, {});
        if (!c.derecha.empty()) {
            std::vector<std::string> cols = c.derecha;
            // "-" marks a linked table without columns, since an empty list already means no
            // linked table.
            if (cols == std::vector<std::string>{"-"}) cols.clear();
            a.cruces.tablas_enlazadas = {{"Lista", std::nullopt, tabla_de_textos("l.csv", cols, {})}};
        }
        a.cruces.columna_derecha_cruce = c.clave_derecha;
        const auto p = plantillas_busqueda(a);
        EXPECT_STREQ(p[0].funcion, "BUSCARX");
        EXPECT_EQ(p[0].formula, c.buscarx);
        // Positions 0 and 4 are checked in every case; the other templates are checked once below,
        // on an application without tables.
        EXPECT_EQ(p[4].formula, c.suma);
    }
    AppHoja& a = crear();
    EXPECT_EQ(plantillas_busqueda(a)[1].formula, "BUSCARV([SKU], \"Catalogo\", \"Precio\", \"\")");
    EXPECT_EQ(plantillas_busqueda(a)[2].formula, "EXISTE_EN([SKU], \"Catalogo\", \"SKU\")");
    EXPECT_EQ(plantillas_busqueda(a)[3].formula, "CONTAR_EN([SKU], \"Catalogo\", \"SKU\")");
    EXPECT_EQ(plantillas_busqueda(a)[5].formula, "PROMEDIO_EN([SKU], \"Catalogo\", \"SKU\", \"Precio\")");
}

// The window's buttons through the frame: a template into the formula editor, the join
// step into the recipe, the deferred row actions, and a saved relation removed.
TEST_F(Paneles, BotonesDeLaVentana) {
    AppHoja& a = abrir();
    a.tabla_activa = tabla_de_textos("p.csv", {"sku", "cant"}, {{"a", "1"}});
    // The first table has no file behind it and the second has a path, which changes the text
    // given for its origin.
    a.cruces.tablas_enlazadas = {{"Lista", std::nullopt, tabla_de_textos("l.csv", {"sku", "precio"}, {{"a", "5"}})},
                          {"Otra", std::string("/datos/otra.csv"), tabla_de_textos("o.csv", {"sku"}, {{"b"}})}};
    a.cruces.ventana_multitabla_abierta = true;
    a.cruces.multitabla_pantalla_completa = true;
    a.herramientas_formula.formula_columna_calculada = "=vieja";

    // The template replaces the old formula completely and opens the editor's window, so the user
    // sees where it went.
    pulsar(a, "##secciones_multitabla", {"plantillas_busqueda"}, "SUMA_EN");
    EXPECT_EQ(a.herramientas_formula.formula_columna_calculada, "SUMA_EN([sku], \"Lista\", \"sku\", \"precio\")");
    EXPECT_TRUE(a.herramientas_formula.ventana_motor_formulas_abierta);
    EXPECT_EQ(a.mensaje_estado, "Plantilla SUMA_EN cargada en el editor de fórmulas.");

    pulsar_cruce(a, "Agregar paso a Receta");
    ASSERT_EQ(a.recetas.receta_en_edicion.pasos.size(), 1u);
    // The settings were not touched, so this also shows their defaults: first column on both
    // sides, left join, several matches and the prefix "Der_".
    EXPECT_EQ(a.recetas.receta_en_edicion.pasos[0],
              (PasoReceta{PasoReceta::UnirTabla{"Lista", "sku", "sku", TipoUnion::Izquierda, false, "Der_"}}));
    EXPECT_EQ(a.mensaje_estado, "Paso UnirTabla con 'Lista' añadido a la receta.");

    // The row's index, pushed after the section's name, picks the second linked table although the
    // first is the join's right table.
    pulsar(a, "##secciones_multitabla", {"tablas_enlazadas", 1}, "+ Paso Anexar");
    EXPECT_EQ(a.recetas.receta_en_edicion.pasos.back(), PasoReceta{PasoReceta::AnexarTabla{"Otra"}});
    EXPECT_EQ(a.mensaje_estado, "Paso AnexarTabla('Otra') agregado a la receta.");

    pulsar(a, "##secciones_multitabla", {"tablas_enlazadas", 1}, "Anexar filas");
    // The main table's one row plus the one from "Otra".
    EXPECT_EQ(a.tabla_activa->filas.size(), 2u);

    pulsar_cruce(a, "Guardar relación");
    ASSERT_EQ(a.cruces.relaciones.size(), 1u);
    EXPECT_EQ(texto_relacion(1, a.cruces.relaciones[0]), "1: [sku] -> \"Lista\".[sku] (Izquierda (LEFT JOIN))");
    // Cleared first, because saving the relation may have set it and only the removal should be
    // seen here.
    a.documento.cambios_sin_guardar = false;
    a.mensaje_estado = "antes";
    pulsar(a, "##secciones_multitabla", {"relaciones_guardadas", 0}, "Quitar");
    EXPECT_TRUE(a.cruces.relaciones.empty());
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    // Removing a relation marks the document as changed but leaves the status text alone.
    EXPECT_EQ(a.mensaje_estado, "antes");

    // The right table removed while it was the last: the first becomes the right table.
    a.cruces.indice_tabla_derecha = 1;
    pulsar(a, "##secciones_multitabla", {"tablas_enlazadas", 1}, "Quitar");
    ASSERT_EQ(a.cruces.tablas_enlazadas.size(), 1u);
    EXPECT_EQ(a.cruces.indice_tabla_derecha, 0u);

    // "Usar en Join" starts the right table over: first key column, every column.
    a.cruces.columna_derecha_cruce = 1;
    // Leftovers that would make no sense for another table, set to see that they are cleared; the
    // empty set means every column.
    a.cruces.columnas_derecha_cruce = {1};
    pulsar(a, "##secciones_multitabla", {"tablas_enlazadas", 0}, "Usar en Join");
    EXPECT_EQ(a.cruces.columna_derecha_cruce, 0u);
    EXPECT_TRUE(a.cruces.columnas_derecha_cruce.empty());

    // Without a main table the rows offer no append or swap; the templates still work.
    a.tabla_activa.reset();
    // Counted before the press, since earlier presses have already left steps in the recipe.
    const std::size_t pasos = a.recetas.receta_en_edicion.pasos.size();
    // The id is worked out by hashing, so it exists even when the button is not drawn. The press
    // then finds no widget, and the recipe must stay as it was.
    pulsar(a, "##secciones_multitabla", {"tablas_enlazadas", 0}, "+ Paso Anexar");
    EXPECT_EQ(a.recetas.receta_en_edicion.pasos.size(), pasos);
    EXPECT_EQ(texto_origen_tabla_enlazada(a.cruces.tablas_enlazadas[0]), "Instantánea en memoria");
    pulsar(a, "##secciones_multitabla", {"plantillas_busqueda"}, "BUSCARX");
    // The left key falls back to "SKU" without a main table, while the right names still come from
    // the linked one.
    EXPECT_EQ(a.herramientas_formula.formula_columna_calculada, "BUSCARX([SKU], \"Lista\", \"sku\", \"precio\", \"\")");

    // The toggle between full screen and floating names what it turns the window into.
    pulsar(a, "ventana_multitabla", {}, "Ventana flotante");
    EXPECT_FALSE(a.cruces.multitabla_pantalla_completa);
    pulsar(a, "ventana_multitabla", {}, "Pantalla completa");
    EXPECT_TRUE(a.cruces.multitabla_pantalla_completa);
}

TEST_F(Paneles, HojasParaEnlazar) {
    AppHoja& a = crear();
    a.documento.hojas_excel = {"Hoja1"};
    a.documento.hoja_excel_actual = "Hoja1";
    // The sheet already open is not offered for linking with itself, so a workbook with one sheet
    // offers none.
    EXPECT_TRUE(hojas_para_enlazar(a).empty());
    a.documento.hojas_excel = {"Ventas", "Clientes", "Precios"};
    a.documento.hoja_excel_actual = "Clientes";
    // The others keep the workbook's order.
    EXPECT_EQ(hojas_para_enlazar(a), (std::vector<std::string>{"Ventas", "Precios"}));
}

// A program window made smaller brings the floating window back inside it.
TEST_F(Paneles, LaVentanaFlotanteVuelveDentroAlEncoger) {
    AppHoja& a = abrir();
    a.cruces.ventana_multitabla_abierta = true;
    cuadro(a);
    cuadro(a);
    const ImGuiWindow* w = ImGui::FindWindowByName("Cruces Multi-Tabla y Enlazado de Datos###ventana_multitabla");
    // The pointer is kept over the following frames; the toolkit updates the same window record,
    // so it shows the new position and size.
    ASSERT_NE(w, nullptr);
    // The window must first reach below 520, or the smaller height set next would prove nothing.
    EXPECT_GT(w->Pos.y + w->Size.y, 520.0f);
    ImGui::GetIO().DisplaySize = ImVec2(820.0f, 520.0f);
    // Two frames after the change, so a correction made in the first is settled when the edges are
    // read.
    cuadro(a);
    cuadro(a);
    EXPECT_GE(w->Pos.x, 0.0f);
    EXPECT_GE(w->Pos.y, 0.0f);
    // The position and the size together must fit: moving the window alone would not do if it were
    // larger than the new area.
    EXPECT_LE(w->Pos.x + w->Size.x, 820.0f);
    EXPECT_LE(w->Pos.y + w->Size.y, 520.0f);
}

}  // namespace
}  // namespace tabro_ui::prueba
