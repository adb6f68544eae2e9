// Automatic dashboards: classification, role detection, both generators, and the saved
// documents of a new dashboard and of an executive dashboard against reviewed files.
#include "velto_vanta_core/auto_dashboard.hpp"
#include "velto_vanta_core/export_html.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/texto.hpp"

#include "carpeta_temporal.hpp"
#include "celdas_prueba.hpp"
#include "tablas_prueba.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <string>

namespace vanta {
namespace {

using tabro::TablaDatos;
using tabro::TipoColumna;
using prueba::N;
using prueba::X;

// Gives the card titles in page order, so one comparison checks which cards exist, how many and in
// what order.
std::vector<std::string> titulos(const PaginaDashboard& p) {
    std::vector<std::string> r;
    for (const auto& w : p.widgets) r.push_back(w.titulo);
    return r;
}

// Column i cycles through distintos[i] texts over `filas` rows.
TablaDatos categorias(std::vector<std::size_t> distintos, std::size_t filas = 12) {
    std::vector<std::string> cab;
    for (std::size_t i = 0; i < distintos.size(); ++i) cab.push_back("c" + std::to_string(i));
    std::vector<tabro::Fila> fs;
    for (std::size_t f = 0; f < filas; ++f) {
        tabro::Fila fila;
        // With n = 3 the rows read v0, v1, v2, v0 and so on. Each count must be at least 1, and no
        // more than the number of rows for all its texts to appear.
        for (std::size_t n : distintos) fila.push_back(X("v" + std::to_string(f % n)));
        fs.push_back(fila);
    }
    return prueba::tabla("t.csv", cab, fs);
}

// Sales by product, route and month, with a cost.
TablaDatos ventas() {
    // The 24 rows hold each of the 12 product and route pairs twice. The cost is below the sale in
    // every row, 60 against 100 in the first, and the units run from 1 to 5, never zero.
    std::vector<tabro::Fila> fs;
    const char* productos[] = {"Agua", "Jugo", "Leche", "Pan"};
    const char* rutas[] = {"Norte", "Sur", "Centro"};
    for (int i = 0; i < 24; ++i)
        fs.push_back({X(productos[i % 4]), X(rutas[i % 3]), X("2024-0" + std::to_string(1 + i % 6) + "-01"),
                      N(100 + i * 7), N(60 + i * 3), N(i % 5 + 1)});
    return prueba::tabla("ventas.csv", {"Producto", "Ruta", "Fecha", "Ventas", "Costo", "Unidades"}, fs,
                         {TipoColumna::Texto, TipoColumna::Texto, TipoColumna::Fecha, TipoColumna::Moneda,
                          TipoColumna::Moneda, TipoColumna::Numero});
}

TEST(Clasificacion, OrdenYClases) {
    // Columns are ordered by how far their distinct count is from 8. The counts 8, 3, 12 and 6 are
    // 0, 5, 4 and 2 away, which gives columns 0, 3, 2, 1.
    EXPECT_EQ(clasificar_columnas(categorias({8, 3, 12, 6})).categoricas, (std::vector<std::size_t>{0, 3, 2, 1}));
    // Counts of 10 and 6 are both 2 away from 8, and the smaller count goes first.
    EXPECT_EQ(clasificar_columnas(categorias({10, 6})).categoricas, (std::vector<std::size_t>{1, 0}));
    // Identifier-like and single-valued numeric columns come after every measure.
    const TablaDatos t = prueba::tabla(
        "", {"ID Cliente", "Folio x", "Importe", "codigo", "Uno"},
        {{N(1), N(10), N(5), N(7), N(3)}, {N(2), N(11), N(6), N(8), N(3)}},
        {TipoColumna::Numero, TipoColumna::Numero, TipoColumna::Numero, TipoColumna::Moneda, TipoColumna::Numero});
    const ClasificacionColumnas k = clasificar_columnas(t);
    // Importe and codigo are the measures. The two identifier-like columns and Uno, which holds a
    // single value, follow them, and each group keeps table order.
    EXPECT_EQ(k.numericas, (std::vector<std::size_t>{2, 3, 0, 1, 4}));
    EXPECT_TRUE(k.categoricas.empty());
}

// The classification by a plain full count of the first 2500 rows: every distinct text in a
// set (numbers by their shortest text, texts only while the set holds fewer than 120).
ClasificacionColumnas clasificar_por_conteo(const TablaDatos& t) {
    std::vector<std::size_t> medidas, otras, fechas;
    std::vector<std::pair<std::size_t, std::size_t>> candidatas;  // column, distinct values
    for (std::size_t c = 0; c < t.encabezados.size(); ++c) {
        std::set<std::string> distintos;
        std::size_t numeros = 0, textos = 0;
        for (std::size_t f = 0; f < std::min<std::size_t>(t.filas.size(), 2500); ++f) {
            // A short row adds nothing to the columns it lacks.
            if (c >= t.filas[f].size()) continue;
            const tabro::ValorCelda& v = t.filas[f][c];
            // NaN and infinities are left out of both the distinct values and the number count.
            if (v.es_numero() && std::isfinite(v.como_numero())) {
                char buf[32];
                // Adding 0.0 turns negative zero into plain zero, so both are written "0". Numbers
                // and texts share the set, so the number 5 and the text "5" are one distinct
                // value.
                distintos.emplace(buf, std::to_chars(buf, buf + sizeof buf, v.como_numero() + 0.0).ptr);
                ++numeros;
            } else if (v.es_texto() && !tabro::recortar(v.como_texto()).empty()) {
                ++textos;
                // The cap holds back texts only, and textos goes on counting. It cannot change the
                // result, because a set of 120 is already past the limit of 50 for a category.
                if (distintos.size() < 120) distintos.emplace(tabro::recortar(v.como_texto()));
            } else if (v.es_booleano()) {
                // Truth values count as texts and share their entry with a cell that spells out
                // the same word.
                distintos.insert(v.como_booleano() ? "true" : "false");
                ++textos;
            }
        }
        const TipoColumna tipo = t.tipo_columna(c);
        const std::size_t d = distintos.size();
        const std::string h = tabro::a_minusculas(tabro::recortar(t.encabezados[c]));
        // A plain prefix test, so a header such as "Idioma" is treated as an identifier too.
        const bool id = h.starts_with("id") || h.find("folio") != std::string::npos;
        if (tipo == TipoColumna::Fecha) fechas.push_back(c);
        // Money and percentage columns are measures whatever their header or number of distinct
        // values. The date test above stands apart from this chain, so a date column made mostly
        // of numbers is listed as numeric as well.
        if (tipo == TipoColumna::Moneda || tipo == TipoColumna::Porcentaje) {
            medidas.push_back(c);
        } else if (tipo == TipoColumna::Numero || (numeros > 0 && textos <= numeros)) {
            (d >= 2 && !id ? medidas : otras).push_back(c);
        }
        // With as many texts as numbers, a column can be both numeric and categorical. One with
        // fewer than two distinct values is no category.
        if (tipo != TipoColumna::Fecha && d >= 2 && d <= 50 && textos >= numeros) candidatas.emplace_back(c, d);
    }
    // The two branches keep the unsigned subtraction from wrapping: 3 gives 5 and 12 gives 4.
    const auto lejania = [](std::size_t n) { return n > 8 ? n - 8 : 8 - n; };
    // Compares distance first and then the count itself. Columns equal in both keep table order
    // through the stable sort.
    std::stable_sort(candidatas.begin(), candidatas.end(), [&](const auto& a, const auto& b) {
        return std::pair(lejania(a.second), a.second) < std::pair(lejania(b.second), b.second);
    });
    ClasificacionColumnas r;
    r.numericas = medidas;
    r.numericas.insert(r.numericas.end(), otras.begin(), otras.end());
    for (const auto& [c, d] : candidatas) r.categoricas.push_back(c);
    r.fechas = fechas;
    return r;
}

// Random tables of mixed cells (numbers and texts that read alike, blanks, truth values, NaN,
// negative zero, short rows) around the limits of 50 and 120 distinct values and of 2500 rows.
TEST(Clasificacion, IgualQueElConteoCompleto) {
    // A fixed seed and a plain modulus give the same tables with every standard library, which the
    // library's distributions do not promise. Adding or moving a draw changes all the tables after
    // it.
    std::mt19937_64 azar(20240601);
    const auto hasta = [&](std::size_t n) { return static_cast<std::size_t>(azar() % n); };
    for (int caso = 0; caso < 150; ++caso) {
        const std::size_t columnas = 1 + hasta(6);
        // Three cases in four have 0 to 299 rows, empty tables included. The rest have 2400 to
        // 2699, on both sides of the 2500 rows that are read.
        const std::size_t filas = hasta(4) ? hasta(300) : 2400 + hasta(300);
        std::vector<std::string> cab;
        std::vector<TipoColumna> tipos;
        std::vector<std::size_t> valores, forma;
        for (std::size_t c = 0; c < columnas; ++c) {
            cab.push_back(hasta(6) ? "c" + std::to_string(c) : "ID " + std::to_string(c));
            tipos.push_back(tabro::kTiposColumna[hasta(std::size(tabro::kTiposColumna))]);
            // Half the columns draw from at most 12 values and half from up to 160, which reaches
            // past both the 50 and the 120 limits.
            valores.push_back(1 + hasta(hasta(2) ? 12 : 160));
            forma.push_back(hasta(6));
        }
        std::vector<tabro::Fila> fs;
        for (std::size_t f = 0; f < filas; ++f) {
            tabro::Fila fila;
            // About one row in 25 is cut to a random width, possibly to no cells at all.
            const std::size_t ancho = hasta(25) ? columnas : hasta(columnas + 1);
            for (std::size_t c = 0; c < ancho; ++c) {
                const std::size_t v = hasta(valores[c]);
                // Shapes 0 to 4 fill a column with one kind of cell, while shape 5 picks a kind
                // anew for each cell.
                switch (forma[c] == 5 ? hasta(5) : forma[c]) {
                    case 0: fila.push_back(N(static_cast<double>(v) - 3)); break;
                    // Writes the same integers as case 0 as text, sometimes after a space, so a
                    // mixed column holds numbers and texts that must count as one value. One cell
                    // in seven is blank.
                    case 1: fila.push_back(X(hasta(7) ? std::string(hasta(2), ' ') + std::to_string(int(v) - 3) : " ")); break;
                    case 2: fila.push_back(X("un texto largo número " + std::to_string(v))); break;
                    case 3: fila.push_back(hasta(2) ? prueba::B(v % 2) : X(v % 2 ? "true" : "false")); break;
                    default:
                        // One cell in four is empty. Of the others, one in nine is NaN or negative
                        // zero and the rest are tenths.
                        fila.push_back(hasta(4) == 0   ? tabro::ValorCelda{}
                                       : hasta(9) == 0 ? N(v % 2 ? std::nan("") : -0.0)
                                                       : N(static_cast<double>(v) / 10));
                }
            }
            fs.push_back(std::move(fila));
        }
        const TablaDatos t = prueba::tabla("", cab, fs, tipos);
        // Stops at the first table that differs and prints its case number, enough to find it
        // again with the fixed seed.
        ASSERT_EQ(clasificar_columnas(t), clasificar_por_conteo(t)) << caso;
    }
}

TEST(Roles, DeteccionPorPalabras) {
    const TablaDatos t = prueba::tabla("", {"Total", "Ventas"}, {{N(1), N(2)}, {N(3), N(4)}},
                                       {TipoColumna::Numero, TipoColumna::Numero});
    // The metric is Ventas although Total is the earlier column, so position alone does not
    // decide.
    EXPECT_EQ(RolesAutoDashboard::detectar(t, EnfoqueAutoDashboard::AnalisisGeneral).metrica, "Ventas");
    // A single header that speaks of both sales and cost serves as the metric only. Without a
    // separate cost column there is no margin to work out.
    const TablaDatos u = prueba::tabla("", {"Venta y Costo"}, {{N(1)}, {N(3)}}, {TipoColumna::Numero});
    const RolesAutoDashboard r = RolesAutoDashboard::detectar(u, EnfoqueAutoDashboard::AnalisisGeneral);
    EXPECT_EQ(r.metrica, "Venta y Costo");
    EXPECT_FALSE(r.costo);
    EXPECT_FALSE(r.calcular_margen);
    const RolesAutoDashboard v = RolesAutoDashboard::detectar(ventas(), EnfoqueAutoDashboard::VentasYRutas);
    EXPECT_EQ(v.entidad, "Producto");
    EXPECT_EQ(v.segmento, "Ruta");
    EXPECT_EQ(v.fecha, "Fecha");
    EXPECT_EQ(v.metrica, "Ventas");
    EXPECT_EQ(v.costo, "Costo");
    EXPECT_TRUE(v.calcular_margen);
    EXPECT_FALSE(v.incluir_baja_rotacion);
    // The same table under another focus gives another metric, so the focus takes part in the
    // choice and not just the headers.
    EXPECT_EQ(RolesAutoDashboard::detectar(ventas(), EnfoqueAutoDashboard::InventarioYBajaRotacion).metrica, "Unidades");
}

TEST(AutoDashboard, EjecutivoDeTablasPequenas) {
    // A table with no columns still gives a named dashboard with one empty page.
    DashboardVanta d = generar_auto_dashboard_ejecutivo(TablaDatos{});
    EXPECT_EQ(d.nombre, "Tablero Ejecutivo");
    ASSERT_EQ(d.paginas.size(), 1u);
    EXPECT_EQ(d.paginas[0].id, "pag-2");
    EXPECT_EQ(d.paginas[0].nombre, "Resumen Ejecutivo");
    EXPECT_TRUE(d.paginas[0].widgets.empty());
    EXPECT_TRUE(d.paginas[0].slicers.empty());

    // One numeric column and a blank table name: no category, no date and nothing to compare
    // against.
    const TablaDatos n = prueba::tabla("  ", {"Monto"}, {{N(1)}, {N(2)}, {N(5)}}, {TipoColumna::Numero});
    d = generar_auto_dashboard_ejecutivo(n);
    ASSERT_EQ(d.paginas.size(), 2u);
    EXPECT_EQ(titulos(d.paginas[0]),
              (std::vector<std::string>{"Total de Registros", "Total Monto", "Promedio Monto", "Evolución de Monto"}));
    const auto& ev = d.paginas[0].widgets[3];
    EXPECT_EQ(ev.ancho_columnas, 3);
    // With no X column set, the trend card numbers its points by row.
    EXPECT_FALSE(std::get<TipoWidget::LineaTendencia>(ev.tipo.variante).col_x);
    ASSERT_EQ(d.paginas[0].slicers.size(), 1u);
    EXPECT_EQ(d.paginas[0].slicers[0].titulo, "Rango Monto");
    ASSERT_EQ(d.paginas[1].widgets.size(), 1u);
    EXPECT_EQ(d.paginas[1].widgets[0].titulo, "Tendencia de Monto");
    EXPECT_EQ(d.paginas[1].widgets[0].ancho_columnas, 2);
    // Pages, cards and slicers share one running number. The first page is 2, its four cards are 3
    // to 6, its slicer is 7, and so the second page is 8.
    EXPECT_EQ(d.paginas[1].id, "pag-8");
}

TEST(AutoDashboard, PersonalizadoConMargenes) {
    const TablaDatos t = ventas();
    // The sales table has both a metric and a cost, so the roles ask for a margin and the plan
    // gains an amount column and a percentage column.
    RolesAutoDashboard r = RolesAutoDashboard::detectar(t, EnfoqueAutoDashboard::RentabilidadYMargenes);
    DashboardVanta d = generar_auto_dashboard_personalizado(t, r);
    EXPECT_EQ(d.nombre, "Rentabilidad y Márgenes — ventas.csv");
    ASSERT_EQ(d.plan_datos.columnas_calculadas.size(), 2u);
    EXPECT_EQ(d.plan_datos.columnas_calculadas[0].nombre, "Margen ($)");
    EXPECT_EQ(d.plan_datos.columnas_calculadas[1].nombre, "Margen (%)");
    EXPECT_EQ(titulos(d.paginas[0])[1], "Total Margen ($)");
    EXPECT_EQ(titulos(d.paginas[0])[2], "Margen Promedio (%)");
    ASSERT_EQ(d.paginas.size(), 3u);
    EXPECT_EQ(d.paginas[1].nombre, "Rentabilidad y Segmentos");
    // Run again with the plan it made, under another letter case: no second margin.
    r.plan_datos = d.plan_datos;
    // The returned plan already holds both margin columns. Renaming one to capitals shows that the
    // lookup ignores case, since an exact comparison would add a third column.
    r.plan_datos.columnas_calculadas[0].nombre = "MARGEN ($)";
    d = generar_auto_dashboard_personalizado(t, r);
    EXPECT_EQ(d.plan_datos.columnas_calculadas.size(), 2u);
}

TEST(AutoDashboard, SinSegundaPaginaCuandoSegmentoEsLaEntidad) {
    const TablaDatos t = ventas();
    // The detected roles are a starting point. The margin is switched off and the segment made
    // equal to the entity, which leaves nothing to put on the segment page.
    RolesAutoDashboard r = RolesAutoDashboard::detectar(t, EnfoqueAutoDashboard::MarketingYClientes);
    r.calcular_margen = false;
    r.segmento = "Producto";
    r.entidad = "Producto";
    DashboardVanta d = generar_auto_dashboard_personalizado(t, r);
    ASSERT_EQ(d.paginas.size(), 2u);
    EXPECT_EQ(d.paginas[0].nombre, "Resumen y Pareto 80/20");
    EXPECT_EQ(d.paginas[1].nombre, "Tiempo y Distribución");
    // Low rotation alone: the first card of page 2 spans two columns.
    r.incluir_baja_rotacion = true;
    d = generar_auto_dashboard_personalizado(t, r);
    // Low rotation brings the middle page back with that card alone on it.
    ASSERT_EQ(d.paginas.size(), 3u);
    ASSERT_EQ(d.paginas[1].widgets.size(), 1u);
    EXPECT_EQ(d.paginas[1].widgets[0].ancho_columnas, 2);
}

// The low-rotation card spans two columns when it comes first, third or fifth on page 2.
TEST(AutoDashboard, BajaRotacionSegunSuPosicion) {
    const TablaDatos t = ventas();
    RolesAutoDashboard r = RolesAutoDashboard::detectar(t, EnfoqueAutoDashboard::AnalisisGeneral);
    r.calcular_margen = false;
    // The margin is switched off but a column of that name is already in the plan, and the
    // dashboard still gets its card by route.
    r.plan_datos.columnas_calculadas.push_back(
        {"Margen ($)", OperacionColumnaCalculada{OperacionColumnaCalculada::Resta{"Ventas", "Costo"}}});
    const DashboardVanta d = generar_auto_dashboard_personalizado(t, r);
    ASSERT_EQ(d.paginas.size(), 3u);
    EXPECT_EQ(titulos(d.paginas[1]), (std::vector<std::string>{"Matriz Ruta × Producto", "Producto por Ruta",
                                                               "Margen ($) por Ruta", "Baja Rotación — Menores Producto"}));
    // The card comes fourth here, so it fills the second half of a row and stays one column wide.
    EXPECT_EQ(d.paginas[1].widgets[3].ancho_columnas, 1);
    EXPECT_EQ(d.paginas[1].nombre, "Por Segmento y Baja Rotación");
    // Ids in the order things are made: page, cards, slicers.
    EXPECT_EQ(d.paginas[0].id, "pag-2");
    // After page 2 come seven cards, 3 to 9, then three slicers, 10 to 12, which makes the next
    // page 13. Making things in another order changes these ids.
    EXPECT_EQ(d.paginas[0].widgets[0].id, "w-3");
    EXPECT_EQ(d.paginas[0].slicers[0].id, "sl-10");
    EXPECT_EQ(d.paginas[0].slicers[0].titulo, "Ruta");
    EXPECT_EQ(d.paginas[0].slicers[1].titulo, "Producto");
    EXPECT_EQ(d.paginas[0].slicers[2].titulo, "Rango Ventas");
    EXPECT_EQ(d.paginas[1].id, "pag-13");
}

// n sales rows repeating every 60: 4 products, 3 routes, 20 lots, 6 months, a cost.
TablaDatos ventas_uniformes(std::size_t n) {
    const char* productos[] = {"Agua", "Jugo", "Leche", "Pan"};
    const char* rutas[] = {"Norte", "Sur", "Centro"};
    std::vector<tabro::Fila> fs;
    for (std::size_t i = 0; i < n; ++i) {
        // The cycles of 4, 3, 20, 6 and 5 all close after 60 rows. A row depends only on its
        // index, so a shorter table is exactly the start of a longer one. Units run from 0 to 4,
        // so one row in five holds a zero.
        const std::size_t k = i % 60;
        fs.push_back({X(productos[k % 4]), X(rutas[k % 3]), X("L" + std::to_string(k % 20)),
                      X("2024-0" + std::to_string(1 + k % 6) + "-01"), N(100.0 + 7.0 * k), N(60.0 + 3.0 * k),
                      N(static_cast<double>(k % 5))});
    }
    return prueba::tabla("uniformes.csv", {"Producto", "Ruta", "Lote", "Fecha", "Ventas", "Costo", "Unidades"}, fs,
                         {TipoColumna::Texto, TipoColumna::Texto, TipoColumna::Texto, TipoColumna::Fecha,
                          TipoColumna::Moneda, TipoColumna::Moneda, TipoColumna::Numero});
}

// The generators read the start of a table only: a long table whose rows are spread evenly
// gives the dashboards of its first rows, under plans that keep every row, two rows of three,
// and one row of twenty (the plan then reads its first rows only up to a bound).
TEST(AutoDashboard, TablaLargaComoSuMuestra) {
    // The long table is 1000 full cycles. The sample matches its first 2500 rows, which are 41
    // cycles and 40 rows more.
    const TablaDatos larga = ventas_uniformes(60'000);
    const TablaDatos muestra = ventas_uniformes(2500);
    EXPECT_EQ(generar_auto_dashboard_ejecutivo(larga), generar_auto_dashboard_ejecutivo(muestra));
    // Excludes every lot from number quedan up to 19: sin_lotes(1) keeps only L0, three rows in
    // each cycle of 60.
    const auto sin_lotes = [](std::size_t quedan) {
        ReglaExclusionCategoria r{"Lote", {}};
        for (std::size_t i = quedan; i < 20; ++i) r.valores_excluidos.insert("L" + std::to_string(i));
        return r;
    };
    const std::vector<ReglaExclusionCategoria> exclusiones[] = {
        {}, {{"Ruta", {"Norte"}}}, {sin_lotes(1)}, {sin_lotes(1), {"Producto", {"Pan"}}}};
    for (const EnfoqueAutoDashboard enfoque : {EnfoqueAutoDashboard::VentasYRutas, EnfoqueAutoDashboard::MarketingYClientes})
        for (const auto& excluir : exclusiones) {
            RolesAutoDashboard r = RolesAutoDashboard::detectar(larga, enfoque);
            // The detected roles must agree as well; otherwise the dashboards compared below would
            // start from different roles.
            EXPECT_EQ(r, RolesAutoDashboard::detectar(muestra, enfoque));
            r.plan_datos.exclusiones_categoria = excluir;
            r.plan_datos.descartar_ceros_en = "Unidades";
            const DashboardVanta d = generar_auto_dashboard_personalizado(larga, r);
            // On failure this prints the number of exclusion rules, which tells some of the plans
            // apart.
            EXPECT_EQ(d, generar_auto_dashboard_personalizado(muestra, r)) << excluir.size();
            EXPECT_EQ(d.paginas.size(), 3u);
        }
}

// The saved documents, reviewed by hand once and kept under tests/data.
TEST(AutoDashboard, DocumentosRevisados) {
    // The build must define VELTO_TEST_DATA as the folder that holds the reviewed files.
    const std::filesystem::path datos = VELTO_TEST_DATA;
    const std::pair<std::string, DashboardVanta> casos[] = {
        {"nuevo.vdsh", DashboardVanta::nuevo()},
        {"ejecutivo.vdsh", generar_auto_dashboard_ejecutivo(ventas())},
    };
    for (const auto& [archivo, d] : casos) {
        auto esperado = tabro::leer_archivo(datos / archivo);
        // Ends the test when a file cannot be read, before the next line takes its contents.
        ASSERT_TRUE(esperado) << archivo;
        // The whole text is compared, so a change in ids, key order or spacing fails here even if
        // the dashboard means the same. An intended change needs the stored file replaced and
        // reviewed again.
        EXPECT_EQ(*d.a_texto_json(), *esperado) << archivo;
    }
    // The executive dashboard's page over its table, reviewed in a browser once.
    auto pagina = tabro::leer_archivo(datos / "ejecutivo.html");
    ASSERT_TRUE(pagina);
    // ventas() is called twice and builds the same table each time, so the page is drawn over the
    // data its dashboard was made from.
    EXPECT_EQ(exportar_dashboard_html(generar_auto_dashboard_ejecutivo(ventas()), ventas(), {}), *pagina);
}

}  // namespace
}  // namespace vanta
