// The cross-tab windows, the formula dictionary, the step debugger view and the
// formula-engine window: what they show (against sqlite3 for the pivot), the recent
// functions, the composed formula, the window geometry, and the windows drawn headless.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "entorno_prueba.hpp"
#include "sqlite_prueba.hpp"
#include "tabro_core/numeros.hpp"
#include "ui/analisis.hpp"
#include "velto_ui_common/arnes.hpp"

#include <imgui_internal.h>

namespace tabro_ui::prueba {
namespace {


using tabro::AgregacionCruceTabla;
using tabro::ValorCelda;

// Builds the smallest table a cross-tab can use: text in column 0 to group by and numbers in
// column 1 to aggregate. Repeated names are kept as separate rows, which is what gives a group
// more than one value.
TablaDatos grupos_y_valores(const std::vector<std::pair<std::string, double>>& filas) {
    TablaDatos t;
    t.nombre_archivo = "g.csv";
    t.encabezados = {"grupo", "valor"};
    for (const auto& [g, v] : filas) t.filas.push_back({ValorCelda::texto(g), ValorCelda::numero(v)});
    t.normalizar();
    return t;
}

class HerramientasAnalisis : public EntornoHoja {
protected:
    AppHoja& con_tabla(TablaDatos t) {
        AppHoja& a = crear();
        a.tabla_activa = std::move(t);
        // Assigning the table does not refresh anything by itself, so the derived views are marked
        // and rebuilt here before a test opens its windows.
        a.marcar_vistas_sucias();
        a.actualizar_vistas_derivadas();
        return a;
    }
};

TEST_F(HerramientasAnalisis, PromedioGeneralNoEsLaMediaDeMedias) {
    // The general average is taken over the rows: (1 + 2 + 3 + 4) / 4 = 2.50. Averaging the group
    // means instead would give (1 + 3) / 2 = 2.00, so these uneven groups tell the two apart.
    AppHoja& a = con_tabla(grupos_y_valores({{"A", 1}, {"B", 2}, {"B", 3}, {"B", 4}}));
    a.seleccion.columna_seleccionada = 0;
    a.abrir_ventana_cruce(false);
    VentanaCruce& v = a.cruces.ventanas_cruce.at(0);
    EXPECT_EQ(v.columna_valor, 1u);
    v.agregacion = AgregacionCruceTabla::Promedio;
    // Changing a window's settings does not recompute it. The window must be flagged as out of
    // date, and the next refresh of the derived views then replaces its result.
    v.desactualizada = true;
    a.actualizar_vistas_derivadas();
    ASSERT_TRUE(v.resultado);
    EXPECT_EQ(linea_resumen_cruce(*v.resultado), "2 grupos • Total general (Promedio): 2.50");
    EXPECT_EQ(titulo_valor_cruce(*v.resultado), "Promedio (valor)");
    // Each row is group, count and value, with the highest value first, so B comes before A
    // although A appears first in the table.
    EXPECT_EQ(filas_tabla_cruce(*v.resultado),
              (std::vector<std::array<std::string, 3>>{{"B", "3", "3.00"}, {"A", "1", "1.00"}}));
}

TEST_F(HerramientasAnalisis, VeinteGruposDibujanQuinceBarras) {
    std::vector<std::pair<std::string, double>> filas;
    // The values run from 0 to 6 and repeat, so the bar limit falls inside a tie. Values 6 to 2
    // take 2 + 3 + 3 + 3 + 3 = 14 groups, and the fifteenth bar is the first of g1, g15 and g8,
    // which all hold 1.
    for (int g = 0; g < 20; ++g) filas.push_back({"g" + std::to_string(g), static_cast<double>(g % 7)});
    AppHoja& a = con_tabla(grupos_y_valores(filas));
    a.abrir_ventana_cruce(false);
    const tabro::ResultadoCruce& r = *a.cruces.ventanas_cruce.at(0).resultado;
    ASSERT_EQ(r.filas.size(), 20u);
    const BarrasGrafica b = barras_cruce(r);
    ASSERT_EQ(b.alturas.size(), 15u);
    // The bars are the leading rows of the result in the same order; the result itself keeps all
    // 20 groups.
    for (std::size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(b.nombres[i], r.filas[i].vudiv);
        EXPECT_EQ(b.alturas[i], r.filas[i].valor);
    }
    // Equal values keep the byte order of their names: g0, g14 and g7 hold 0 and come last.
    EXPECT_EQ(r.filas[17].vudiv, "g0");
    EXPECT_EQ(r.filas[18].vudiv, "g14");
    EXPECT_EQ(r.filas[19].vudiv, "g7");
}

TEST_F(HerramientasAnalisis, SoloSeleccionSinCeldasYResumen) {
    AppHoja& a = con_tabla(grupos_y_valores({{"A", 1}, {"B", 2}}));
    a.abrir_ventana_cruce(false);
    VentanaCruce& v = a.cruces.ventanas_cruce.at(0);
    // No cells are selected, so the restriction leaves no rows. That still has to produce a
    // result, with zero groups and a zero total, rather than leave the window without one.
    v.solo_seleccion = true;
    v.desactualizada = true;
    a.actualizar_vistas_derivadas();
    ASSERT_TRUE(v.resultado);
    EXPECT_EQ(linea_resumen_cruce(*v.resultado), "0 grupos • Total general (Suma): 0.00");
    EXPECT_TRUE(barras_cruce(*v.resultado).alturas.empty());

    // The summary is filled in by hand, so only its wording is tested. The average belongs to the
    // two numeric cells, 3.0 / 2 = 1.50; the empty one is counted but not averaged.
    tabro::ResumenSeleccion r;
    r.celdas = 3;
    r.numericas = 2;
    r.vacias = 1;
    r.suma = 3.0;
    r.promedio = 1.5;
    r.minimo = 1.0;
    r.maximo = 2.0;
    EXPECT_EQ(lineas_resumen_seleccion(r),
              (std::vector<std::string>{"Celdas seleccionadas: 3", "Numéricas: 2 | Vacías: 1", "Suma: 3.00",
                                        "Promedio: 1.50", "Mínimo: 1.00 | Máximo: 2.00"}));
}

// The pivot table's rows, as drawn, equal sqlite3's GROUP BY over the same CSV, in order.
TEST_F(HerramientasAnalisis, TablaCruzadaIgualQueGroupBy) {
    if (!hay_sqlite()) GTEST_SKIP() << "sqlite3 no instalado";
    // The fixed seed gives the same rows on each run, so a mismatch with sqlite3 can be
    // reproduced.
    std::mt19937 azar(7);
    std::ostringstream csv;
    csv << "grupo,valor\n";
    for (int i = 0; i < 600; ++i) {
        csv << "G" << (azar() % 37) << ',';
        // Whole amounts: sums are exact, so both sides round the same double.
        if (i % 11 != 5) csv << static_cast<long>(azar() % 100000) - 20000;
        csv << '\n';
    }
    const fs::path ruta = raiz / "grupos.csv";
    escribir_archivo(ruta, csv.str());
    AppHoja& a = crear();
    a.abrir_archivo(ruta);
    // The file is opened by a background job; the table can be used for a cross-tab once that job
    // has ended.
    esperar_trabajo(a);
    a.seleccion.columna_seleccionada = 0;
    a.abrir_ventana_cruce(false);
    VentanaCruce& v = a.cruces.ventanas_cruce.at(0);
    ASSERT_EQ(v.columna_valor, 1u);
    // A group whose amounts are all empty must show 0. In SQL total() already returns 0.0 for it,
    // while avg() and max() return NULL and need coalesce.
    const std::pair<AgregacionCruceTabla, const char*> casos[] = {
        {AgregacionCruceTabla::Suma, "total(x)"},
        {AgregacionCruceTabla::Promedio, "coalesce(avg(x), 0)"},
        {AgregacionCruceTabla::Maximo, "coalesce(max(x), 0)"},
    };
    for (const auto& [agregacion, expresion] : casos) {
        v.agregacion = agregacion;
        v.desactualizada = true;
        a.actualizar_vistas_derivadas();
        ASSERT_TRUE(v.resultado);
        // The import stores text, and an empty field arrives as an empty string. NULLIF turns it
        // into NULL before the cast, since otherwise it would become 0 and be counted. The cast
        // also makes max compare numbers instead of text. Sorting uses the unrounded value and
        // then the name, the same tie rule as the window.
        const std::string sql = ".import --csv " + ruta.string() + " d\n" +
                                "SELECT g, count(x), printf('%.2f', " + expresion +
                                ") FROM (SELECT grupo AS g, CAST(NULLIF(valor, '') AS REAL) AS x FROM d) GROUP BY g "
                                "ORDER BY " + expresion + " DESC, g;\n";
        std::vector<std::array<std::string, 3>> suyas;
        for (const auto& f : ejecutar_sqlite(raiz, sql)) {
            ASSERT_EQ(f.size(), 3u);
            // A tiny negative average such as -0.001 can be printed by sqlite3 as -0.00, while the
            // window's rows show 0.00; the sign is dropped here so that both sides agree.
            suyas.push_back({f[0], f[1], f[2] == "-0.00" ? "0.00" : f[2]});
        }
        EXPECT_EQ(filas_tabla_cruce(*v.resultado), suyas) << tabro::nombre_visible(agregacion);
    }
}

// A table this large is grouped by a background job; a window changed while it runs
// drops the job's result and is computed again.
TEST_F(HerramientasAnalisis, CruceGrandeEnSegundoPlano) {
    TablaDatos t;
    t.encabezados = {"grupo", "valor"};
    // The row count sits exactly on the threshold, so this also checks that the limit itself goes
    // to the background. With 1.0 in each row the total equals the number of rows.
    for (std::size_t i = 0; i < kFilasCruceTablaEnSegundoPlano; ++i)
        t.filas.push_back({ValorCelda::texto(i % 2 == 0 ? "par" : "impar"), ValorCelda::numero(1.0)});
    t.normalizar();
    AppHoja& a = con_tabla(std::move(t));
    a.abrir_ventana_cruce(false);
    ASSERT_TRUE(a.trabajo);
    EXPECT_FALSE(a.cruces.ventanas_cruce.at(0).resultado);
    esperar_trabajo(a);
    ASSERT_TRUE(a.cruces.ventanas_cruce.at(0).resultado);
    EXPECT_EQ(linea_resumen_cruce(*a.cruces.ventanas_cruce[0].resultado), "2 grupos • Total general (Suma): 200000.00");

    a.cruces.ventanas_cruce[0].agregacion = AgregacionCruceTabla::Promedio;
    a.cruces.ventanas_cruce[0].desactualizada = true;
    a.actualizar_vistas_derivadas();
    ASSERT_TRUE(a.trabajo);
    a.cruces.ventanas_cruce[0].agregacion = AgregacionCruceTabla::Conteo;
    a.cruces.ventanas_cruce[0].desactualizada = true;
    esperar_trabajo(a);
    // The discarded average leaves the earlier sum on display instead of an empty window. Waiting
    // for the job does not start another one: the window is still out of date, and the next
    // refresh launches the count.
    EXPECT_EQ(a.cruces.ventanas_cruce[0].resultado->agregacion, AgregacionCruceTabla::Suma);
    a.actualizar_vistas_derivadas();
    esperar_trabajo(a);
    EXPECT_EQ(a.cruces.ventanas_cruce[0].resultado->agregacion, AgregacionCruceTabla::Conteo);
}

TEST_F(HerramientasAnalisis, VentanasDeCruceDibujadasYCerradas) {
    AppHoja& a = con_tabla(grupos_y_valores({{"A", 1}, {"B", 2}}));
    a.abrir_ventana_cruce(false);
    a.abrir_ventana_cruce(false);
    a.abrir_ventana_cruce(false);
    a.cruces.ventanas_cruce[1].modo = 1;
    a.cruces.ventanas_cruce[2].modo = 2;
    velto::ArnesImGui arnes;
    arnes.cuadro([&] { mostrar_ventanas_cruce(a, kPaleta); });
    ASSERT_EQ(a.cruces.ventanas_cruce.size(), 3u);
    // Closing only clears the flag; the window leaves the list when the windows are next drawn.
    // The distinct modes show that the middle one was removed and that the others kept their
    // order.
    a.cruces.ventanas_cruce[1].abierta = false;
    arnes.cuadro([&] { mostrar_ventanas_cruce(a, kPaleta); });
    ASSERT_EQ(a.cruces.ventanas_cruce.size(), 2u);
    EXPECT_EQ(a.cruces.ventanas_cruce[0].modo, 0);
    EXPECT_EQ(a.cruces.ventanas_cruce[1].modo, 2);
}

TEST(VentanasFlotantes, Geometria) {
    struct Caso {
        ImVec2 area;
        ImVec2 minimo, maximo;
        ImVec2 tam, pos;
    };
    // Windows are centred in the area: (1000 - 600) / 2 = 200 and (700 - 460) / 2 = 120. In the
    // small area centring would give 10 and 20, but the position does not go below 16 and 24, so
    // the title bar stays within reach.
    const Caso casos[] = {
        {{1000, 700}, kMinMotorFormulas, kMaxMotorFormulas, {600, 460}, {200, 120}},
        {{800, 600}, kMinMotorFormulas, kMaxMotorFormulas, {600, 460}, {100, 70}},
        {{420, 360}, kMinMotorFormulas, kMaxMotorFormulas, {400, 320}, {16, 24}},
        {{1280, 800}, kMinVentanaCruce, kMaxVentanaCruce, {540, 420}, {370, 190}},
    };
    for (const Caso& c : casos) {
        const GeometriaFlotante g = geometria_flotante(ImVec2(0, 0), c.area, c.minimo, c.maximo);
        EXPECT_EQ(g.tam_defecto.x, c.tam.x) << c.area.x;
        EXPECT_EQ(g.tam_defecto.y, c.tam.y) << c.area.x;
        EXPECT_EQ(g.pos_defecto.x, c.pos.x) << c.area.x;
        EXPECT_EQ(g.pos_defecto.y, c.pos.y) << c.area.x;
        // ImGui needs a size range whose upper end is not below its lower one, even when the area
        // is smaller than the minimum size.
        EXPECT_GE(g.tam_maximo.x, g.tam_minimo.x);
    }
    const GeometriaFlotante d = geometria_diccionario(ImVec2(0, 0), ImVec2(1280, 800));
    EXPECT_EQ(d.tam_defecto.x, 920.0f);
    EXPECT_EQ(d.tam_defecto.y, 620.0f);
    // The widest the dictionary can be is the area less 32 pixels: 1280 - 32 = 1248.
    EXPECT_EQ(d.tam_maximo.x, 1248.0f);
}

TEST_F(HerramientasAnalisis, FuncionesRecientesYDesalojo) {
    AppHoja& a = crear();
    const tabro::EntradaCatalogo* promedio = tabro::buscar_funcion_catalogo("PROMEDIO");
    ASSERT_TRUE(promedio);
    SolicitudesDiccionario s;
    // The card only builds a request; the function is recorded as recent and the view switches to
    // the debugger when the request is applied.
    s.tarjeta = solicitud_tarjeta(a, *promedio, AccionTarjetaFuncion::DepurarEjemplo);
    a.aplicar_solicitudes_diccionario(s);
    EXPECT_EQ(a.config->funciones_recientes.front(), "PROMEDIO");
    EXPECT_TRUE(a.herramientas_formula.diccionario_en_depurador);
    // Saved at once.
    EXPECT_NE(leer_archivo(ruta_config()).find("PROMEDIO"), std::string::npos);
    a.herramientas_formula.diccionario_categoria = 9;
    ASSERT_FALSE(funciones_listadas(a).empty());
    EXPECT_EQ(funciones_listadas(a).front()->nombre, "PROMEDIO");

    // Twelve more distinct functions push PROMEDIO out.
    std::size_t usadas = 0;
    for (const tabro::EntradaCatalogo& e : tabro::CATALOGO_FUNCIONES) {
        // PROMEDIO is skipped because using it again would make it recent. It is already in the
        // list, so twelve other names make thirteen, and the oldest one has to leave.
        if (e.nombre == "PROMEDIO") continue;
        a.registrar_funcion_usada(e.nombre);
        if (++usadas == 12) break;
    }
    EXPECT_EQ(a.config->funciones_recientes.size(), 12u);
    EXPECT_EQ(std::count(a.config->funciones_recientes.begin(), a.config->funciones_recientes.end(), "PROMEDIO"), 0);
    // Reading the file back shows that the evictions were saved as well, in the same order as in
    // memory.
    const auto guardada = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(guardada);
    EXPECT_EQ(guardada->funciones_recientes, a.config->funciones_recientes);
}

TEST_F(HerramientasAnalisis, ListasDelDiccionario) {
    AppHoja& a = crear();
    auto nombres = [&] {
        std::vector<std::string> r;
        for (const tabro::EntradaCatalogo* e : funciones_listadas(a)) r.emplace_back(e->nombre);
        return r;
    };
    // With no function used yet, the recent category offers six starting suggestions instead of an
    // empty list, and the search text filters those too.
    a.herramientas_formula.diccionario_categoria = 9;
    EXPECT_EQ(nombres(), (std::vector<std::string>{"SUMA", "SI", "REDONDEAR", "BUSCARX", "SUMA_SI", "DIAS_ENTRE"}));
    a.herramientas_formula.diccionario_busqueda = "zzz";
    EXPECT_TRUE(nombres().empty());
    a.herramientas_formula.diccionario_categoria = 8;
    a.herramientas_formula.diccionario_busqueda = "";
    EXPECT_EQ(nombres().size(), 7u);
    a.herramientas_formula.diccionario_busqueda = "CONTAR";
    EXPECT_EQ(nombres(), (std::vector<std::string>{"CONTAR", "CONTAR_SI"}));
    a.herramientas_formula.diccionario_categoria = 7;
    a.herramientas_formula.diccionario_busqueda = "";
    EXPECT_EQ(nombres().size(), tabro::CATALOGO_FUNCIONES.size());
    // The English alias is searched in the full list, not in the AutoSum set.
    a.herramientas_formula.diccionario_busqueda = "avg";
    EXPECT_NE(std::find(nombres().begin(), nombres().end(), "PROMEDIO"), nombres().end());
    a.herramientas_formula.diccionario_categoria = 8;
    EXPECT_TRUE(nombres().empty());
}

TEST(FormulaCompuesta, OpcionalesFueraObligatoriosPorNombre) {
    const tabro::EntradaCatalogo& redondear = *tabro::buscar_funcion_catalogo("REDONDEAR");
    const tabro::EntradaCatalogo& buscarx = *tabro::buscar_funcion_catalogo("BUSCARX");
    struct Caso {
        const tabro::EntradaCatalogo* entrada;
        std::vector<std::string> argumentos;
        bool ingles;
        std::string formula;
    };
    // When nothing is filled in, the result is a complete example such as REDONDEAR([Columna], 2).
    // Once one argument is given, the blank required ones appear by name and the blank optional
    // ones are left out. So an empty first argument and a 3 give REDONDEAR(numero, 3). Arguments
    // are trimmed, and English changes the function's name but not the argument names.
    const Caso casos[] = {
        {&redondear, {"", ""}, false, "REDONDEAR([Columna], 2)"},
        {&redondear, {" [Precio] ", ""}, false, "REDONDEAR([Precio])"},
        {&redondear, {"", "3"}, false, "REDONDEAR(numero, 3)"},
        {&redondear, {"", ""}, true, "ROUND([Columna], 2)"},
        {&redondear, {"[x]", "1"}, true, "ROUND([x], 1)"},
        {&buscarx, {"[SKU]", "", "", "", ""}, false, "BUSCARX([SKU], tabla, col_clave, col_retorno)"},
        {&buscarx, {"[SKU]", "\"Cat\"", "", "", "0"}, true, "XLOOKUP([SKU], \"Cat\", col_clave, col_retorno, 0)"},
    };
    for (const Caso& c : casos) EXPECT_EQ(formula_compuesta(*c.entrada, c.argumentos, c.ingles), c.formula) << c.formula;
}

TEST_F(HerramientasAnalisis, DiccionarioDibujadoEnAmbosIdiomas) {
    AppHoja& a = con_tabla(grupos_y_valores({{"A", 1}}));
    a.herramientas_formula.ventana_diccionario_abierta = true;
    velto::ArnesImGui arnes(ImVec2(1000, 700));
    for (const velto::Idioma idioma : {velto::Idioma::Espanol, velto::Idioma::Ingles}) {
        a.config->idioma = idioma;
        for (const bool depurador : {false, true}) {
            a.herramientas_formula.diccionario_en_depurador = depurador;
            arnes.cuadro([&] { mostrar_ventana_diccionario(a, kPaleta); });
            // The second frame draws the window with the sizes ImGui measured in the first, when
            // it had just appeared.
            arnes.cuadro([&] { mostrar_ventana_diccionario(a, kPaleta); });
        }
    }
    // A name the catalogue does not know is replaced by the first listed one.
    a.herramientas_formula.diccionario_en_depurador = false;
    a.herramientas_formula.funcion_diccionario = "";
    a.herramientas_formula.argumentos_asistente = {"x"};
    // Drawing returns requests, and the chosen function changes only when they are applied. The
    // argument list must be resized with it, as the single x left here does not fit the new
    // function.
    arnes.cuadro([&] { a.aplicar_solicitudes_diccionario(mostrar_ventana_diccionario(a, kPaleta)); });
    EXPECT_EQ(a.herramientas_formula.funcion_diccionario, tabro::CATALOGO_FUNCIONES.front().nombre);
    EXPECT_EQ(a.herramientas_formula.argumentos_asistente.size(), tabro::CATALOGO_FUNCIONES.front().argumentos.size());
    // The floating window opens at the dictionary's default size.
    ImGuiWindow* w = ImGui::FindWindowByName("Diccionario de Fórmulas y Depurador Paso a Paso###diccionario");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Size.x, 920.0f);
}

TEST_F(HerramientasAnalisis, DepuradorConErrorDeSintaxis) {
    AppHoja& a = con_tabla(grupos_y_valores({{"A", 1}, {"B", 2}}));
    // The parenthesis is never closed, so nothing can be evaluated: the trace is one step that
    // carries the error. This reference is read only before the next formula is sent, which
    // replaces the state.
    a.enviar_formula_a_depurador("=SUMA([valor] +");
    ASSERT_TRUE(a.herramientas_formula.estado_depurador);
    const tabro::ResultadoDepuracion& r = *a.herramientas_formula.estado_depurador;
    ASSERT_EQ(r.pasos.size(), 1u);
    EXPECT_EQ(r.pasos[0].numero, 1u);
    EXPECT_TRUE(texto_desenlace_depuracion(r).starts_with("Error detectado: ")) << texto_desenlace_depuracion(r);
    EXPECT_EQ(texto_desenlace_depuracion(r), "Error detectado: " + r.resultado.error());
    EXPECT_EQ(boton_salto_depuracion(r), "Ir al paso del error");
    EXPECT_TRUE(linea_historial_depuracion(r.pasos[0]).starts_with("1. ")) << linea_historial_depuracion(r.pasos[0]);

    a.enviar_formula_a_depurador("=SI([valor] > 1, [valor] * 10, 0)");
    const tabro::ResultadoDepuracion& ok = *a.herramientas_formula.estado_depurador;
    EXPECT_EQ(boton_salto_depuracion(ok), "Ir al resultado final");
    ASSERT_FALSE(ok.pasos.empty());
    // The debugger opens on the last step, whose value is the final result.
    EXPECT_EQ(a.herramientas_formula.paso_depurador, ok.pasos.size() - 1);
    EXPECT_EQ(texto_desenlace_depuracion(ok), "Resultado final: " + ok.pasos.back().resultado->a_texto());
    // Deep steps are indented as deep as level 5.
    tabro::PasoDepuracion hondo = ok.pasos.back();
    hondo.nivel = 9;
    EXPECT_TRUE(linea_historial_depuracion(hondo).starts_with(std::string(10, ' ') + std::to_string(hondo.numero)));
    velto::ArnesImGui arnes;
    a.herramientas_formula.ventana_diccionario_abierta = true;
    arnes.cuadro([&] { mostrar_ventana_diccionario(a, kPaleta); });
}

TEST_F(HerramientasAnalisis, MotorDeFormulasSinTablaYPlantillas) {
    AppHoja& a = crear();
    a.herramientas_formula.ventana_motor_formulas_abierta = true;
    velto::ArnesImGui arnes(ImVec2(1000, 700));
    arnes.cuadro([&] { mostrar_ventana_motor_formulas(a, kPaleta); });
    ImGuiWindow* w = ImGui::FindWindowByName("Motor de Fórmulas y Columnas Calculadas###motor");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Size.x, 600.0f);
    EXPECT_EQ(w->Size.y, 460.0f);
    // Without a table the evaluation still stores a result, an error the window can show, and
    // applying the column reports through the status text instead.
    a.evaluar_formula_ventana();
    ASSERT_TRUE(a.herramientas_formula.resultado_ventana_formula);
    EXPECT_EQ(a.herramientas_formula.resultado_ventana_formula->error(), "No hay tabla activa para evaluar.");
    a.aplicar_columna_calculada();
    EXPECT_EQ(a.mensaje_estado, "Carga o crea una tabla antes de aplicar fórmulas.");
    EXPECT_EQ(kPlantillaBuscarx, R"(BUSCARX([Clave], "Tabla", "ClaveDer", "Retorno", ""))");
    // The automation card draws without a table too.
    bool aplicar = true;
    arnes.cuadro_en_ventana(
        [&] { aplicar = mostrar_editor_columna_calculada(a, 320.0f, kPaleta, {}, false).aplicar_columna; });
    EXPECT_FALSE(aplicar);
}

}  // namespace
}  // namespace tabro_ui::prueba
