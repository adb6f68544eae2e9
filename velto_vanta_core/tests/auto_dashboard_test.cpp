// Automatic dashboards: classification, role detection, both generators, and the saved
// documents of a new dashboard and of an executive dashboard against reviewed files.
#include "velto_vanta_core/auto_dashboard.hpp"
#include "velto_vanta_core/export_html.hpp"

#include "tabro_core/archivo.hpp"

#include "carpeta_temporal.hpp"
#include "celdas_prueba.hpp"
#include "tablas_prueba.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vanta {
namespace {

using tabro::TablaDatos;
using tabro::TipoColumna;
using prueba::N;
using prueba::X;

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
        for (std::size_t n : distintos) fila.push_back(X("v" + std::to_string(f % n)));
        fs.push_back(fila);
    }
    return prueba::tabla("t.csv", cab, fs);
}

// Sales by product, route and month, with a cost.
TablaDatos ventas() {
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
    EXPECT_EQ(clasificar_columnas(categorias({8, 3, 12, 6})).categoricas, (std::vector<std::size_t>{0, 3, 2, 1}));
    EXPECT_EQ(clasificar_columnas(categorias({10, 6})).categoricas, (std::vector<std::size_t>{1, 0}));
    // Identifier-like and single-valued numeric columns come after every measure.
    const TablaDatos t = prueba::tabla(
        "", {"ID Cliente", "Folio x", "Importe", "codigo", "Uno"},
        {{N(1), N(10), N(5), N(7), N(3)}, {N(2), N(11), N(6), N(8), N(3)}},
        {TipoColumna::Numero, TipoColumna::Numero, TipoColumna::Numero, TipoColumna::Moneda, TipoColumna::Numero});
    const ClasificacionColumnas k = clasificar_columnas(t);
    EXPECT_EQ(k.numericas, (std::vector<std::size_t>{2, 3, 0, 1, 4}));
    EXPECT_TRUE(k.categoricas.empty());
}

TEST(Roles, DeteccionPorPalabras) {
    const TablaDatos t = prueba::tabla("", {"Total", "Ventas"}, {{N(1), N(2)}, {N(3), N(4)}},
                                       {TipoColumna::Numero, TipoColumna::Numero});
    EXPECT_EQ(RolesAutoDashboard::detectar(t, EnfoqueAutoDashboard::AnalisisGeneral).metrica, "Ventas");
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
    EXPECT_EQ(RolesAutoDashboard::detectar(ventas(), EnfoqueAutoDashboard::InventarioYBajaRotacion).metrica, "Unidades");
}

TEST(AutoDashboard, EjecutivoDeTablasPequenas) {
    DashboardVanta d = generar_auto_dashboard_ejecutivo(TablaDatos{});
    EXPECT_EQ(d.nombre, "Tablero Ejecutivo");
    ASSERT_EQ(d.paginas.size(), 1u);
    EXPECT_EQ(d.paginas[0].id, "pag-2");
    EXPECT_EQ(d.paginas[0].nombre, "Resumen Ejecutivo");
    EXPECT_TRUE(d.paginas[0].widgets.empty());
    EXPECT_TRUE(d.paginas[0].slicers.empty());

    const TablaDatos n = prueba::tabla("  ", {"Monto"}, {{N(1)}, {N(2)}, {N(5)}}, {TipoColumna::Numero});
    d = generar_auto_dashboard_ejecutivo(n);
    ASSERT_EQ(d.paginas.size(), 2u);
    EXPECT_EQ(titulos(d.paginas[0]),
              (std::vector<std::string>{"Total de Registros", "Total Monto", "Promedio Monto", "Evolución de Monto"}));
    const auto& ev = d.paginas[0].widgets[3];
    EXPECT_EQ(ev.ancho_columnas, 3);
    EXPECT_FALSE(std::get<TipoWidget::LineaTendencia>(ev.tipo.variante).col_x);
    ASSERT_EQ(d.paginas[0].slicers.size(), 1u);
    EXPECT_EQ(d.paginas[0].slicers[0].titulo, "Rango Monto");
    ASSERT_EQ(d.paginas[1].widgets.size(), 1u);
    EXPECT_EQ(d.paginas[1].widgets[0].titulo, "Tendencia de Monto");
    EXPECT_EQ(d.paginas[1].widgets[0].ancho_columnas, 2);
    EXPECT_EQ(d.paginas[1].id, "pag-8");
}

TEST(AutoDashboard, PersonalizadoConMargenes) {
    const TablaDatos t = ventas();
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
    r.plan_datos.columnas_calculadas[0].nombre = "MARGEN ($)";
    d = generar_auto_dashboard_personalizado(t, r);
    EXPECT_EQ(d.plan_datos.columnas_calculadas.size(), 2u);
}

TEST(AutoDashboard, SinSegundaPaginaCuandoSegmentoEsLaEntidad) {
    const TablaDatos t = ventas();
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
    ASSERT_EQ(d.paginas.size(), 3u);
    ASSERT_EQ(d.paginas[1].widgets.size(), 1u);
    EXPECT_EQ(d.paginas[1].widgets[0].ancho_columnas, 2);
}

// The low-rotation card spans two columns when it comes first, third or fifth on page 2.
TEST(AutoDashboard, BajaRotacionSegunSuPosicion) {
    const TablaDatos t = ventas();
    RolesAutoDashboard r = RolesAutoDashboard::detectar(t, EnfoqueAutoDashboard::AnalisisGeneral);
    r.calcular_margen = false;
    r.plan_datos.columnas_calculadas.push_back(
        {"Margen ($)", OperacionColumnaCalculada{OperacionColumnaCalculada::Resta{"Ventas", "Costo"}}});
    const DashboardVanta d = generar_auto_dashboard_personalizado(t, r);
    ASSERT_EQ(d.paginas.size(), 3u);
    EXPECT_EQ(titulos(d.paginas[1]), (std::vector<std::string>{"Matriz Ruta × Producto", "Producto por Ruta",
                                                               "Margen ($) por Ruta", "Baja Rotación — Menores Producto"}));
    EXPECT_EQ(d.paginas[1].widgets[3].ancho_columnas, 1);
    EXPECT_EQ(d.paginas[1].nombre, "Por Segmento y Baja Rotación");
    // Ids in the order things are made: page, cards, slicers.
    EXPECT_EQ(d.paginas[0].id, "pag-2");
    EXPECT_EQ(d.paginas[0].widgets[0].id, "w-3");
    EXPECT_EQ(d.paginas[0].slicers[0].id, "sl-10");
    EXPECT_EQ(d.paginas[0].slicers[0].titulo, "Ruta");
    EXPECT_EQ(d.paginas[0].slicers[1].titulo, "Producto");
    EXPECT_EQ(d.paginas[0].slicers[2].titulo, "Rango Ventas");
    EXPECT_EQ(d.paginas[1].id, "pag-13");
}

// The saved documents, reviewed by hand once and kept under tests/data.
TEST(AutoDashboard, DocumentosRevisados) {
    const std::filesystem::path datos = VELTO_TEST_DATA;
    const std::pair<std::string, DashboardVanta> casos[] = {
        {"nuevo.vdsh", DashboardVanta::nuevo()},
        {"ejecutivo.vdsh", generar_auto_dashboard_ejecutivo(ventas())},
    };
    for (const auto& [archivo, d] : casos) {
        auto esperado = tabro::leer_archivo(datos / archivo);
        ASSERT_TRUE(esperado) << archivo;
        EXPECT_EQ(*d.a_texto_json(), *esperado) << archivo;
    }
    // The executive dashboard's page over its table, reviewed in a browser once.
    auto pagina = tabro::leer_archivo(datos / "ejecutivo.html");
    ASSERT_TRUE(pagina);
    EXPECT_EQ(exportar_dashboard_html(generar_auto_dashboard_ejecutivo(ventas()), ventas(), {}), *pagina);
}

}  // namespace
}  // namespace vanta
