// The slicer panel's operations on the window state: adding slicers, the typed bounds, the
// column summaries and their caches, "Limpiar todo", and the panel's own buttons drawn
// headless; lists and active-row counts judged by sqlite3.
#include <imgui.h>
#include <imgui_internal.h>

#include <random>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "sqlite_prueba.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace vanta_ui::prueba {
namespace {

using velto::prueba::Clicador;
using velto::prueba::Tramo;
using velto::prueba::id_en;
using velto::prueba::ventana_llamada;
using vanta::SlicerDashboard;
using vanta::TipoSlicer;

// Each test builds a window state over a small table, puts slicers on a page and compares the
// filtered rows, lists, ranges and flags with expected values. con_tabla comes first and gives
// pages without slicers. agregar then adds slicers through the window's own operation, and ultimo
// reaches the newest one so that a test can set its filter. filtradas comes last, since it forces
// the rows to be filtered again and counts what remains. The panel test sends clicks through drawn
// frames instead, and the last test takes its expected values from sqlite3.
class VantaSlicers : public EntornoVanta {
protected:
    // The window with `t` installed as its data and the executive dashboard's first page
    // emptied of slicers.
    AppTablero& con_tabla(tabro::TablaDatos t) {
        AppTablero& a = crear();
        a.instalar_tabla(std::move(t), false);
        // Every page is emptied, not just the first, so a row count or an index into slicers
        // depends only on what the test itself adds.
        for (vanta::PaginaDashboard& p : a.dashboard.paginas) p.slicers.clear();
        a.recalcular_vista();
        return a;
    }
    // Seven rows picked for their edge cases: "Norte" twice, "Sur" and "sur" differing only in
    // case, one empty and one blank zone. Monto holds five numbers (10, 1500, 20, -5, 7), one text
    // and one empty cell.
    static tabro::TablaDatos zonas() {
        return ::prueba::tabla_de_textos("z", {"Zona", "Monto"},
                                         {{"Norte", "10"},
                                          {"Sur", "1500"},
                                          {"", "20"},
                                          {"Norte", "abc"},
                                          {"Este", ""},
                                          {"  ", "-5"},
                                          {"sur", "7"}});
    }
    // The active rows after the slicers of the active page changed.
    std::size_t filtradas(AppTablero& a) {
        // Tests often write into the slicers directly, which raises no flag, so the request to
        // filter again is made by hand here.
        a.refiltrar = true;
        a.recalcular_vista();
        // The row count is read only after this wait, so that it belongs to the finished
        // recalculation.
        a.esperar_recalculo();
        return a.filas_activas.size();
    }
    // Needs an active page with at least one slicer. The reference points into the page's list, so
    // take it again after adding or removing slicers.
    vanta::SlicerDashboard& ultimo(AppTablero& a) { return a.dashboard.paginas[*a.indice_pagina_activa()].slicers.back(); }
    // agregar_slicer takes the column and kind from the window state, not from arguments, so both
    // are set first. They keep their values after the call.
    void agregar(AppTablero& a, const std::string& columna, unsigned tipo) {
        a.columna_nuevo_slicer = columna;
        a.tipo_nuevo_slicer = tipo;
        a.agregar_slicer();
    }
};

TEST(LeerNumeroRango, SoloNumerosFinitosSinComas) {
    struct Caso {
        const char* texto;
        std::optional<double> numero;
    };
    // An empty optional means the text is rejected. Commas are dropped wherever they stand and are
    // never a decimal mark, so "1,5" reads as 15. The whole remaining text must be a finite
    // decimal number: "12abc" fails for its tail, "1e400" for overflowing a double, and " , "
    // because nothing is left.
    const Caso casos[] = {
        {"1,500", 1500.0}, {"1,5", 15.0},      {" 12.25 ", 12.25}, {"-3", -3.0},    {"1,000,000.5", 1000000.5},
        {"1e3", 1000.0},   {"palabra", {}},    {"inf", {}},        {"-INFINITY", {}}, {"nan", {}},
        {"0x10", {}},      {"1e400", {}},      {"", {}},           {" , ", {}},     {"12abc", {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(leer_numero_rango(c.texto), c.numero) << c.texto;
}

TEST_F(VantaSlicers, AgregarSlicerPorTipoConIdsSeguidos) {
    AppTablero& a = con_tabla(zonas());
    EXPECT_EQ(a.columna_nuevo_slicer, "Zona");  // the first column of the new table
    // Lowered so that the check after the blank column shows the refused add did not raise it.
    a.cambios_sin_guardar = false;
    agregar(a, "   ", 0);  // a blank column adds nothing
    EXPECT_TRUE(a.dashboard.paginas[0].slicers.empty());
    EXPECT_FALSE(a.cambios_sin_guardar);

    // Ids follow this counter whatever the kind of slicer: if it stands at 3, the five adds below
    // give sl-3 to sl-7.
    const std::uint64_t n = a.dashboard.siguiente_secuencia;
    agregar(a, "Zona", 0);
    agregar(a, "Zona", 0);
    agregar(a, "Monto", 1);
    agregar(a, "Zona", 2);
    agregar(a, "Zona", 7);  // any other kind is a category slicer
    const auto& s = a.dashboard.paginas[0].slicers;
    ASSERT_EQ(s.size(), 5u);
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].id, "sl-" + std::to_string(n + i));
        EXPECT_TRUE(s[i].activo);
        // A new slicer starts without a restriction, so adding one does not hide rows until
        // something is chosen.
        EXPECT_FALSE(s[i].tipo.tiene_filtro());
    }
    EXPECT_EQ(s[2].titulo, "Monto");
    EXPECT_TRUE(std::holds_alternative<TipoSlicer::Categorias>(s[1].tipo.variante));
    EXPECT_TRUE(std::holds_alternative<TipoSlicer::RangoNumerico>(s[2].tipo.variante));
    EXPECT_TRUE(std::holds_alternative<TipoSlicer::TextoContiene>(s[3].tipo.variante));
    EXPECT_TRUE(std::holds_alternative<TipoSlicer::Categorias>(s[4].tipo.variante));
    EXPECT_TRUE(a.cambios_sin_guardar && a.refiltrar && a.recalcular);
    EXPECT_EQ(a.columna_nuevo_slicer, "Zona");
    // The unknown kind stays in the field as it was given; only the slicer built from it falls
    // back to categories.
    EXPECT_EQ(a.tipo_nuevo_slicer, 7u);

    // Past the last page the slicer goes to the last page, and the index is corrected.
    a.agregar_pagina();
    a.dashboard.pagina_activa = 9;
    agregar(a, "Zona", 0);
    EXPECT_EQ(a.dashboard.pagina_activa, a.dashboard.paginas.size() - 1);
    EXPECT_EQ(a.dashboard.paginas.back().slicers.size(), 1u);
}

TEST_F(VantaSlicers, ListasRangosYLoQueFiltran) {
    AppTablero& a = con_tabla(zonas());
    using Lista = std::vector<std::pair<std::string, std::uint64_t>>;
    // "(Vacío)" gathers the empty and the blank cells; equal counts in byte order.
    EXPECT_EQ(a.categorias_columna("Zona"), (Lista{{"(Vacío)", 2}, {"Norte", 2}, {"Este", 1}, {"Sur", 1}, {"sur", 1}}));
    EXPECT_TRUE(a.categorias_columna("No existe").empty());
    // Text and empty cells are left out of the range, so "abc" and "" do not disturb the bounds -5
    // and 1500. A column with no number at all has no range.
    EXPECT_EQ(a.rango_columna("Monto"), (std::pair{-5.0, 1500.0}));
    EXPECT_FALSE(a.rango_columna("Zona"));

    struct Caso {
        const char* que;
        TipoSlicer tipo;
        std::size_t filas;
    };
    // Expected counts over the seven rows of zonas. "Norte" plus "Sur" gives 2 + 1, because the
    // match is case sensitive and "sur" stays out. The bounds 7 to 20 keep 10, 20 and 7. A lone
    // minimum of -1000 admits all five numbers, yet drops "abc" and the empty cell. The text
    // search trims its query and ignores case, so " NOR " finds both "Norte" rows.
    const Caso casos[] = {
        {"nothing ticked", {TipoSlicer::Categorias{"Zona", {}}}, 7},
        {"one value", {TipoSlicer::Categorias{"Zona", {"Norte"}}}, 2},
        {"two values widen", {TipoSlicer::Categorias{"Zona", {"Norte", "Sur"}}}, 3},
        {"(Vacío)", {TipoSlicer::Categorias{"Zona", {"(Vacío)"}}}, 2},
        {"only a minimum drops text and empty", {TipoSlicer::RangoNumerico{"Monto", -1000.0, {}}}, 5},
        {"minimum above maximum", {TipoSlicer::RangoNumerico{"Monto", 100.0, 10.0}}, 0},
        {"both bounds inclusive", {TipoSlicer::RangoNumerico{"Monto", 7.0, 20.0}}, 3},
        {"text in lower case", {TipoSlicer::TextoContiene{"Zona", " NOR "}}, 2},
        {"a vanished column filters nothing", {TipoSlicer::Categorias{"Región", {"Norte"}}}, 7},
    };
    for (const Caso& c : casos) {
        // The list is replaced rather than extended, so the cases do not narrow one another.
        a.dashboard.paginas[0].slicers = {SlicerDashboard{"sl-1", "t", true, c.tipo}};
        EXPECT_EQ(filtradas(a), c.filas) << c.que;
    }
    // Unticked, the selection stays but filters nothing.
    a.dashboard.paginas[0].slicers = {SlicerDashboard{"sl-1", "t", false, {TipoSlicer::Categorias{"Zona", {"Norte"}}}}};
    EXPECT_EQ(filtradas(a), 7u);
}

TEST_F(VantaSlicers, LosCachesSeVacianCuandoCambiaLaTabla) {
    AppTablero& a = con_tabla(zonas());
    (void)a.categorias_columna("Zona");
    (void)a.rango_columna("Monto");
    // A later edit of the table does not reach the cache by itself...
    a.tabla_efectiva->filas.clear();
    EXPECT_EQ(a.categorias_columna("Zona").size(), 5u);
    // ...the effective table rebuilt does.
    a.dashboard.plan_datos.columnas_excluidas = {"Zona"};
    a.aplicar_plan_datos();
    // Looked at before the next lookups, which could fill the caches again.
    EXPECT_TRUE(a.cache_categorias.empty() && a.cache_rangos.empty());
    EXPECT_TRUE(a.categorias_columna("Zona").empty());
    EXPECT_FALSE(a.rango_columna("Zona"));
    a.invalidar_calculos();
    EXPECT_TRUE(a.cache_categorias.empty() && a.cache_rangos.empty());
}

TEST_F(VantaSlicers, MasDeOchentaValoresListaOchenta) {
    std::vector<std::vector<std::string>> filas;
    // Values v100 to v180 appear twice each, except v140, which appears once: 81 distinct values,
    // one more than the list holds.
    for (int v = 0; v < 81; ++v)
        for (int k = 0; k <= (v == 40 ? 0 : 1); ++k) filas.push_back({"v" + std::to_string(100 + v)});
    AppTablero& a = con_tabla(::prueba::tabla_de_textos("t", {"C"}, filas));
    const auto& lista = a.categorias_columna("C");
    ASSERT_EQ(lista.size(), 80u);
    // All the listed values tie at 2, so byte order puts v100 first. v140 would fall mid-list by
    // name; its absence shows that the cut is made after sorting by count.
    EXPECT_EQ(lista.front(), (std::pair<std::string, std::uint64_t>{"v100", 2}));
    EXPECT_TRUE(std::ranges::none_of(lista, [](const auto& p) { return p.first == "v140"; }));  // the one seen once
}

TEST_F(VantaSlicers, LimpiarTodoSoloLaPaginaActivaYSinMarca) {
    AppTablero& a = con_tabla(zonas());
    agregar(a, "Zona", 0);
    std::get<TipoSlicer::Categorias>(ultimo(a).tipo.variante).seleccionadas = {"Norte"};
    a.agregar_pagina();
    agregar(a, "Monto", 1);
    std::get<TipoSlicer::RangoNumerico>(ultimo(a).tipo.variante).min = 3.0;
    // Clearing must also reach an unticked slicer. tiene_filtro is asked of the slicer's kind,
    // which does not know about activo, so a bound left behind would show.
    ultimo(a).activo = false;
    agregar(a, "Zona", 2);
    std::get<TipoSlicer::TextoContiene>(ultimo(a).tipo.variante).consulta = "x";
    // The typed bound texts are kept apart from the slicers, by slicer id. Clearing empties the
    // whole map, including ids that belong to no slicer on the page.
    a.textos_rango = {{"sl-9", {"1", "2"}}, {"otro", {"", ""}}};
    a.cambios_sin_guardar = false;
    // Both flags were raised by the adds above, so they are lowered here for the final check to
    // prove that clearing raises them.
    a.refiltrar = a.recalcular = false;
    a.dashboard.pagina_activa = 40;  // past the end: the last page
    a.limpiar_slicers();
    EXPECT_EQ(a.dashboard.pagina_activa, a.dashboard.paginas.size() - 1);
    ASSERT_EQ(a.dashboard.paginas.back().slicers.size(), 2u);
    for (const SlicerDashboard& s : a.dashboard.paginas.back().slicers) EXPECT_FALSE(s.tipo.tiene_filtro()) << s.id;
    EXPECT_TRUE(a.dashboard.paginas[0].slicers[0].tipo.tiene_filtro());
    EXPECT_TRUE(a.textos_rango.empty());
    EXPECT_FALSE(a.cambios_sin_guardar);
    EXPECT_TRUE(a.refiltrar && a.recalcular);
}

// The panel drawn alone: "Todo" shows only while a slicer restricts something, and "Todo"
// and "X" mark the dashboard changed, unlike "Limpiar todo".
TEST_F(VantaSlicers, PanelTodoYQuitar) {
    AppTablero& a = con_tabla(zonas());
    agregar(a, "Zona", 0);
    agregar(a, "Zona", 2);
    std::get<TipoSlicer::TextoContiene>(ultimo(a).tipo.variante).consulta = "   ";
    // The ids are copied as strings because the "X" pressed later removes a slicer from the list
    // they come from.
    const std::string id0 = a.dashboard.paginas[0].slicers[0].id;
    const std::string id1 = a.dashboard.paginas[0].slicers[1].id;
    velto::ArnesImGui arnes(ImVec2(300.0f, 700.0f));
    // Draws one frame of the panel. The panel returns its requests, and they are applied to the
    // window state once it has finished drawing.
    auto dibujar = [&] {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(280.0f, 700.0f));
        ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoDecoration);
        const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
        a.aplicar_solicitudes_segmentadores(panel_lateral_filtros(a, paleta));
        ImGui::End();
    };
    Clicador clicador(arnes, dibujar);
    // Draws a frame first so that the list window exists and matches the current slicers. The
    // button's id is built from that window and the slicer's id, which tells apart the same label
    // on different cards.
    auto id_en_tarjeta = [&](const std::string& slicer, const char* boton) {
        clicador.cuadro();
        return id_en(ventana_llamada("Panel/##lista_slicers"), boton, {Tramo(slicer.c_str())});
    };
    auto hay = [&](const std::string& slicer, const char* boton) {
        return clicador.buscar("Panel/##lista_slicers", id_en_tarjeta(slicer, boton)).has_value();
    };
    EXPECT_TRUE(hay(id0, "X"));
    EXPECT_FALSE(hay(id0, "Todo"));  // nothing ticked
    EXPECT_FALSE(hay(id1, "Todo"));  // a query of spaces only

    // Ticking a value through the panel narrows the page.
    a.cambios_sin_guardar = false;
    // Tramo(1) is the second row of the category list: "(Vacío)" and "Norte" both count 2, and "("
    // sorts before "N", so row 1 is "Norte".
    ASSERT_TRUE(clicador.pulsar("Panel/##lista_slicers",
                                id_en(ventana_llamada("/##cats_" + id0 + "_"), "##cat", {Tramo(1)})));
    EXPECT_EQ(std::get<TipoSlicer::Categorias>(a.dashboard.paginas[0].slicers[0].tipo.variante).seleccionadas,
              (std::set<std::string>{"Norte"}));
    EXPECT_TRUE(a.cambios_sin_guardar);
    EXPECT_EQ(filtradas(a), 2u);

    a.cambios_sin_guardar = false;
    ASSERT_TRUE(clicador.pulsar("Panel/##lista_slicers", id_en_tarjeta(id0, "Todo")));
    EXPECT_FALSE(a.dashboard.paginas[0].slicers[0].tipo.tiene_filtro());
    EXPECT_TRUE(a.cambios_sin_guardar);
    a.cambios_sin_guardar = false;
    ASSERT_TRUE(clicador.pulsar("Panel/##lista_slicers", id_en_tarjeta(id1, "X")));
    ASSERT_EQ(a.dashboard.paginas[0].slicers.size(), 1u);
    EXPECT_EQ(a.dashboard.paginas[0].slicers[0].id, id0);
    EXPECT_TRUE(a.cambios_sin_guardar && a.refiltrar);
}

// The category list and the active rows of category and range slicers equal sqlite3's
// GROUP BY and COUNT over the same rows.
TEST_F(VantaSlicers, ListasYFilasActivasComoSqlite) {
    if (!::prueba::hay_sqlite()) GTEST_SKIP() << "sqlite3 is not installed";
    // A fixed seed gives the same table on each run, so a mismatch can be reproduced.
    std::mt19937 rng(56);
    std::vector<tabro::Fila> filas;
    for (int i = 0; i < 3000; ++i) {
        // 120 values, skewed so that counts differ and tie, a few empty and blank cells.
        const unsigned v = rng() % 11 == 0 ? 999 : (rng() % 120) * (rng() % 3) / 2;
        tabro::ValorCelda zona = v == 999 ? tabro::ValorCelda::texto(rng() % 2 ? "" : "  ")
                                          : tabro::ValorCelda::texto("Zona " + std::to_string(v));
        // Amounts are quarters from 0 to 249.75, which a double holds exactly, so comparisons at
        // bounds such as 150.5 cannot differ through rounding.
        tabro::ValorCelda monto = rng() % 13 == 0 ? tabro::ValorCelda::texto("n/d")
                                                  : tabro::ValorCelda::numero(static_cast<double>(rng() % 1000) / 4.0);
        filas.push_back({std::move(zona), std::move(monto)});
    }
    AppTablero& a = con_tabla(::prueba::tabla("t", {"Zona", "Monto"}, std::move(filas)));
    ::prueba::escribir_para_sqlite(*a.tabla_efectiva, 0, raiz / "t.csv");
    // The query mirrors the panel's rules: cells are trimmed, blank ones become "(Vacío)", and a
    // non-numeric amount becomes NULL, which fails both range conditions. Ties are ordered by
    // sqlite's default byte comparison, as in the list.
    const auto sql = ::prueba::ejecutar_sqlite(raiz, R"(.import t.csv t
CREATE TABLE u AS SELECT CASE WHEN trim(c0) = '' THEN '(Vacío)' ELSE trim(c0) END AS c,
  CASE WHEN c1 GLOB '*[0-9]*' AND c1 NOT GLOB '*[a-z]*' THEN CAST(c1 AS REAL) END AS m FROM t;
SELECT c, count(*) FROM u GROUP BY c ORDER BY 2 DESC, c LIMIT 80;
SELECT '#', count(*) FROM u WHERE c IN ('Zona 3', 'Zona 10', '(Vacío)') AND m BETWEEN 20 AND 150.5;
SELECT '#', count(*) FROM u WHERE m >= 100;
)");
    // Rows 0 to 79 are the category list, row 80 is the count for categories and range together,
    // and row 81 the count for the minimum alone.
    ASSERT_EQ(sql.size(), 82u);
    const auto& lista = a.categorias_columna("Zona");
    ASSERT_EQ(lista.size(), 80u);
    for (std::size_t i = 0; i < 80; ++i) {
        EXPECT_EQ(lista[i].first, sql[i][0]) << i;
        EXPECT_EQ(std::to_string(lista[i].second), sql[i][1]) << i;
    }
    agregar(a, "Zona", 0);
    std::get<TipoSlicer::Categorias>(ultimo(a).tipo.variante).seleccionadas = {"Zona 3", "Zona 10", "(Vacío)"};
    agregar(a, "Monto", 1);
    auto& r = std::get<TipoSlicer::RangoNumerico>(ultimo(a).tipo.variante);
    r.min = leer_numero_rango("20");
    r.max = leer_numero_rango("150.5");
    EXPECT_EQ(std::to_string(filtradas(a)), sql[80][1]);
    // Clearing leaves both slicers in place, so r still names the range slicer, now without its
    // maximum, and the category slicer no longer restricts. "1,00" then reads as 100, the bound of
    // the last query.
    a.limpiar_slicers();
    r.min = leer_numero_rango("1,00");
    EXPECT_EQ(std::to_string(filtradas(a)), sql[81][1]);
}

}  // namespace
}  // namespace vanta_ui::prueba
