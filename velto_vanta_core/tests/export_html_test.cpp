// The HTML page of a dashboard: structure, chips, layouts, colours and card bodies, with
// hostile texts and numbers; the page judged by Python's html.parser and xmllint.
#include "velto_vanta_core/export_html.hpp"

#include "carpeta_temporal.hpp"
#include "html_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "celdas_prueba.hpp"
#include "tablas_prueba.hpp"
#include "tableros_prueba.hpp"

#include "tabro_core/archivo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>

namespace vanta {
namespace {

using tabro::TablaDatos;
using tabro::ValorCelda;
using prueba::N;
using prueba::X;
using D = DatosWidget;
using W = TipoWidget;


bool contiene(const std::string& h, std::string_view parte) { return h.find(parte) != std::string::npos; }
std::size_t cuantas(const std::string& h, std::string_view parte) {
    std::size_t n = 0;
    for (std::size_t p = h.find(parte); p != std::string::npos; p = h.find(parte, p + 1)) ++n;
    return n;
}

const ColoresCuerpo kColores{{0x38, 0x98, 0xEC}, {0xED, 0xF2, 0xF7}, {0x8B, 0x9B, 0xAF}, {0x2D, 0x38, 0x46}};

std::string cuerpo(const DatosWidget& d) {
    std::string h;
    html_cuerpo_widget(h, d, kColores);
    return h;
}

TEST(ExportHtml, Chips) {
    using S = TipoSlicer;
    struct Caso {
        SlicerDashboard s;
        std::optional<std::string> chip;
    };
    const Caso casos[] = {
        {slicer({S::RangoNumerico{"Ventas", {}, 50.0}}), "Ventas: -∞ .. 50.00"},
        {slicer({S::RangoNumerico{"V", 1234.5, {}}}), "V: 1234.50 .. +∞"},
        {slicer({S::RangoNumerico{"V", -std::numeric_limits<double>::infinity(), std::nan("")}}), "V: -∞ .. —"},
        {slicer({S::RangoNumerico{"V", {}, {}}}), std::nullopt},
        {slicer({S::Categorias{"Zona", {"e", "c", "a", "d", "b"}}}), "Zona: a, b, c +2"},
        {slicer({S::Categorias{"Zona", {"b", "a"}}}), "Zona: a, b"},
        {slicer({S::Categorias{"Zona", {}}}), std::nullopt},
        {slicer({S::Categorias{"Zona", {"a"}}}, false), std::nullopt},
        {slicer({S::TextoContiene{"Cliente", " ana "}}), "Cliente contiene \" ana \""},
        {slicer({S::TextoContiene{"Cliente", "  "}}), std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(etiqueta_chip_slicer(c.s), c.chip);
    std::vector<SlicerDashboard> todos;
    for (const Caso& c : casos) todos.push_back(c.s);
    EXPECT_EQ(chips_filtros_pagina(todos).size(), 6U);
}

TEST(ExportHtml, TruncarEtiqueta) {
    EXPECT_EQ(truncar_etiqueta("Bajío", 5), "Bajío");
    EXPECT_EQ(truncar_etiqueta("Categoría larguísima", 8), "Categ...");
    EXPECT_EQ(truncar_etiqueta("ñññññññññ", 8), "ñññññ...");
}

TEST(ExportHtml, CuerposDeWidgets) {
    // KPI: without goal only the value and detail; progress 1.5 fills the bar and reads 150.0 %.
    D::TarjetaKpi kpi{1.5, {}, "<$1>", "d", {}};
    std::string h = cuerpo({kpi});
    EXPECT_TRUE(contiene(h, "&lt;$1&gt;"));
    EXPECT_FALSE(contiene(h, "barra-meta"));
    kpi.meta_objetivo = 1;
    kpi.progreso = 1.5F;
    h = cuerpo({kpi});
    EXPECT_TRUE(contiene(h, "width: 100.0%;"));
    EXPECT_TRUE(contiene(h, "Meta: 1.00 (150.0%)"));
    kpi.progreso = 20.0F;
    EXPECT_TRUE(contiene(cuerpo({kpi}), "(999.9%)"));
    kpi.progreso = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(contiene(cuerpo({kpi}), "(999.9%)"));

    // Bars: one row of 0 draws width 2.0 in an SVG 60 high; three rows 96; a goal above
    // every value scales to it and draws the green line at 482.0.
    D::BarrasCategoria b;
    b.filas = {{"a<b", 0, 1, 0}};
    h = cuerpo({b});
    EXPECT_TRUE(contiene(h, "viewBox=\"0 0 560 60\""));
    EXPECT_TRUE(contiene(h, "width=\"2.0\""));
    EXPECT_TRUE(contiene(h, "a&lt;b"));
    b.filas = {{"a", 10, 1, 0}, {"b", 5, 1, 0}, {"Una categoría de nombre larguísimo", 1, 1, 0}};
    b.meta_referencia = 20;
    h = cuerpo({b});
    EXPECT_TRUE(contiene(h, "viewBox=\"0 0 560 96\""));
    EXPECT_TRUE(contiene(h, "x1=\"482.0\""));
    EXPECT_TRUE(contiene(h, "stroke=\"#28B472\""));
    EXPECT_TRUE(contiene(h, "Una categoría de n..."));

    // Pareto of 12 bars labels the even ones; non-vital bars take the border colour.
    D::Pareto p;
    for (int i = 0; i < 12; ++i) p.filas.push_back({"c" + std::to_string(i), 10.0 - i * 0.5, 5, 50, i < 3});
    h = cuerpo({p});
    EXPECT_EQ(cuantas(h, "font-size=\"9.5\""), 6U);
    EXPECT_TRUE(contiene(h, ">c10<"));
    EXPECT_FALSE(contiene(h, ">c11<"));
    EXPECT_EQ(cuantas(h, "fill=\"#2D3846\""), 9U);

    // Doughnut: one segment is a ring; a 60 % slice takes the large arc; 100 % of several is
    // drawn as 99.99 %.
    D::DonaComposicion d{{{"a", 10, 100, kPaletaSeries[0]}}, 10};
    EXPECT_TRUE(contiene(cuerpo({d}), "stroke-width=\"32\""));
    d = {{{"a", 6, 60, kPaletaSeries[0]}, {"b", 4, 40, kPaletaSeries[1]}}, 10};
    h = cuerpo({d});
    EXPECT_TRUE(contiene(h, "A 78 78 0 1 1"));
    EXPECT_TRUE(contiene(h, "A 78 78 0 0 1"));
    EXPECT_TRUE(contiene(h, "60.0%"));

    // Time line: cumulative plots never draw the average; one bucket draws no average.
    D::LineaTiempo lt;
    lt.puntos = {{"2024-01", 1, 1, 1}, {"2024-02", 2, 3, 1}};
    lt.mostrar_promedio = true;
    lt.promedio = 1.5;
    EXPECT_TRUE(contiene(cuerpo({lt}), "stroke-dasharray=\"4 3\" stroke-width=\"1.8\""));
    EXPECT_TRUE(contiene(cuerpo({lt}), "Eje X: Día (2024-01 -&gt; 2024-02)"));
    lt.mostrar_acumulado = true;
    EXPECT_FALSE(contiene(cuerpo({lt}), "stroke-width=\"1.8\""));
    lt.mostrar_acumulado = false;
    lt.puntos.pop_back();
    EXPECT_FALSE(contiene(cuerpo({lt}), "stroke-width=\"1.8\""));

    // Scatter of 2,000 points writes 500 circles; no correlation reads N/D.
    D::Dispersion s;
    for (int i = 0; i < 2000; ++i) s.puntos.emplace_back(i, i % 7);
    h = cuerpo({s});
    EXPECT_EQ(cuantas(h, "<circle"), 500U);
    EXPECT_TRUE(contiene(h, "r = N/D"));

    // Matrix without a maximum writes "—"; pivot with total 0 shows value × 100 %.
    D::MatrizCruce m;
    m.columnas = {"Una columna muy larga"};
    m.filas = {{"f", {3}, {}, std::pair<std::string, double>{"Una columna muy larga", 3}, 3}};
    m.maximo = 3;
    m.mostrar_resumen_extremos = true;
    h = cuerpo({m});
    EXPECT_TRUE(contiene(h, "<td>—</td>"));
    EXPECT_TRUE(contiene(h, "Una columna..."));
    EXPECT_TRUE(contiene(h, "rgba(56,152,236,0.38)"));
    D::TablaPivot tp{"Zona", "Suma de V", {{"a", 2, 0.5}}, 0};
    EXPECT_TRUE(contiene(cuerpo({tp}), ">50.0%<"));

    EXPECT_EQ(cuerpo({D::SinDatos{"Sin <datos>"}}), "<p class=\"w-sub\">Sin &lt;datos&gt;</p>\n");
    EXPECT_EQ(cuerpo({D::Error{"x & y"}}), "<p class=\"w-sub\">x &amp; y</p>\n");

    // Numbers that are not finite never reach the page as nan or inf.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    std::string todo;
    D::BarrasCategoria bn;
    bn.filas = {{"a", kInf, 1, kNaN}, {"b", kNaN, 1, 0}};
    bn.promedio = kNaN;
    bn.mostrar_linea_promedio = true;
    bn.meta_referencia = kInf;
    html_cuerpo_widget(todo, {bn}, kColores);
    html_cuerpo_widget(todo, {D::Pareto{{{"a", kInf, kNaN, kNaN, true}}, kInf, 1}}, kColores);
    html_cuerpo_widget(todo, {D::DonaComposicion{{{"a", kInf, kNaN, kColorOtros}, {"b", 1, 0, kColorOtros}}, kInf}}, kColores);
    html_cuerpo_widget(todo, {D::Dispersion{kNaN, {{kInf, 1}, {0, kNaN}}, "x", "y", 2}}, kColores);
    html_cuerpo_widget(todo, {D::Histograma{{{"a", 0, 1, 3, kNaN}}, "v", 3, kNaN, kInf, kNaN, true}}, kColores);
    html_cuerpo_widget(todo, {D::TablaPivot{"f", "v", {{"a", 1, kInf}}, kNaN}}, kColores);
    html_cuerpo_widget(todo, {D::TarjetaKpi{kInf, kNaN, "x", "y", std::numeric_limits<float>::quiet_NaN()}}, kColores);
    std::string minusculas = todo;
    std::transform(minusculas.begin(), minusculas.end(), minusculas.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_FALSE(contiene(minusculas, "nan")) << todo;
    EXPECT_FALSE(contiene(minusculas, "inf")) << todo;
}

// A dashboard over a table with every card kind, hostile texts, both layouts and a plan.
struct Ejemplo {
    DashboardVanta d = DashboardVanta::nuevo();
    TablaDatos t;
    Ejemplo() {
        std::vector<tabro::Fila> filas;
        const char* zonas[] = {"Norte", "Sur <b>", "Este & Oeste", "\"Centro\"", "O'Higgins"};
        for (int i = 0; i < 60; ++i) {
            filas.push_back({X(zonas[i % 5]), X(i % 2 ? "A" : "B"), N(i * 10.5 - 40), N(i % 13),
                             X("2024-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10))});
        }
        t = prueba::tabla("ventas <2024>.csv", {"Zona", "Canal", "Ventas", "Unidades", "Fecha"}, filas);
        d.nombre = "  Ventas <script>alert(1)</script> & más  ";
        PaginaDashboard& p = d.paginas[0];
        p.nombre = "Resumen </section>";
        const auto agregar = [&](PaginaDashboard& pag, W tipo, std::string titulo) {
            WidgetDashboard w = WidgetDashboard::nuevo(d.nuevo_id("w"), std::move(titulo), "sub <i>",
                                                       ColorAcentoWidget::Coral, std::move(tipo));
            pag.widgets.push_back(std::move(w));
        };
        W::TarjetaKpi kpi;
        kpi.modo = {ModoKpi::ColumnaAgregada{"Ventas", AgregacionKpi::Suma}};
        kpi.meta_objetivo = 1000;
        agregar(p, {kpi}, "KPI <1>");
        W::BarrasCategoria barras;
        barras.col_categoria = "Zona";
        barras.col_valor = "Ventas";
        barras.agregacion = AgregacionCruce::Suma;
        barras.top_n = 10;
        barras.mostrar_linea_promedio = true;
        agregar(p, {barras}, "Barras");
        agregar(p, {W::Pareto{"Zona", "Unidades", AgregacionCruce::Suma, 3}}, "Pareto");
        agregar(p, {W::DonaComposicion{"Zona", "Unidades", AgregacionCruce::Suma, 3}}, "Dona");
        agregar(p, {W::LineaTendencia{"Unidades", "Ventas", true, 3, 20}}, "Tendencia");
        agregar(p, {W::LineaTiempo{"Fecha", "Ventas", AgregacionCruce::Suma, GranularidadTiempo::Mes, true, false}}, "Tiempo");
        agregar(p, {W::Histograma{"Ventas", 5, true}}, "Histograma");
        agregar(p, {W::BarrasSegmentadas{"Zona", "Canal", "Ventas", AgregacionCruce::Suma, 5, 5, true, true}}, "Segmentadas");
        agregar(p, {W::MatrizCruce{"Zona", "Canal", "Ventas", AgregacionCruce::Suma, 5, 5, true}}, "Matriz");
        agregar(p, {W::Dispersion{"Unidades", "Ventas", 0}}, "Dispersión");
        agregar(p, {W::TablaPivot{"Zona", "Ventas", AgregacionCruce::Suma, 10}}, "Pivot");
        agregar(p, {W::Histograma{"No existe"}}, "Error");
        p.slicers.push_back(slicer({TipoSlicer::Categorias{"Zona", {"Norte", "Sur <b>", "Este & Oeste", "\"Centro\""}}}));

        PaginaDashboard libre = PaginaDashboard::predeterminada();
        libre.id = d.nuevo_id("pag");
        libre.nombre = "Libre";
        libre.modo_lienzo = ModoLienzo::Libre;
        W::TablaPivot canales;
        canales.col_fila = "Canal";
        agregar(libre, {canales}, "Canales");
        libre.widgets.back().pos_x = -30;
        libre.widgets.back().pos_y = 10;
        libre.widgets.back().ancho_libre_px = 120;
        libre.widgets.back().altura_px = 80;
        libre.slicers.push_back(slicer({TipoSlicer::RangoNumerico{"Ventas", {}, -1000.0}}));
        d.paginas.push_back(std::move(libre));
        d.plan_datos.columnas_calculadas.push_back(
            {"Doble", {OperacionColumnaCalculada::Suma{"Ventas", "Ventas"}}});
    }
};

// The texts of the picture's <text> elements at a height, with their x, in order.
std::vector<std::pair<double, std::string>> textos_en(const std::string& h, std::string_view y) {
    std::vector<std::pair<double, std::string>> r;
    const std::regex e("<text x=\"([0-9.]+)\" y=\"" + std::string(y) + "\"[^>]*>([^<]*)</text>");
    for (std::sregex_iterator it(h.begin(), h.end(), e), fin; it != fin; ++it)
        r.emplace_back(std::stod((*it)[1]), (*it)[2]);
    return r;
}

// DejaVu Sans, the widest sans face Chromium draws the page in here, draws no character of
// these labels wider than 0.66 of its size, and a dot 0.32.
double ancho_maximo(std::string_view t, double tam) {
    double ems = 0;
    for (const char ch : t) ems += ch == '.' ? 0.32 : 0.66;
    return ems * tam;
}

// Labels too many for their bars are thinned and shortened so none runs into the next, and
// a caption too long for its line takes two, each inside the picture.
TEST(ExportHtml, EtiquetasYPiesDentroDelDibujo) {
    struct Caso {
        std::string nombre;
        int barras;
        std::string prefijo;
    };
    for (const Caso& c : std::vector<Caso>{{"40 códigos", 40, "P0"}, {"200 nombres", 200, "Producto "},
                                           {"10 nombres", 10, "Prod "}}) {
        SCOPED_TRACE(c.nombre);
        D::Pareto p;
        for (int i = 0; i < c.barras; ++i)
            p.filas.push_back({c.prefijo + std::to_string(10 + i), 100.0 - i * 0.1, 1, 50, i < 5});
        const auto etiquetas = textos_en(cuerpo({p}), "198.0");
        ASSERT_FALSE(etiquetas.empty());
        if (c.barras > 10) {
            EXPECT_LT(etiquetas.size(), static_cast<std::size_t>(c.barras) / 2);
        } else {
            EXPECT_EQ(etiquetas.size(), static_cast<std::size_t>(c.barras));
        }
        for (std::size_t i = 0; i + 1 < etiquetas.size(); ++i) {
            const auto& [x0, t0] = etiquetas[i];
            const auto& [x1, t1] = etiquetas[i + 1];
            EXPECT_GE(x1 - x0, (ancho_maximo(t0, 9.5) + ancho_maximo(t1, 9.5)) / 2) << t0 << " " << t1;
            EXPECT_LE(tabro::contar_caracteres(t0), 8u) << t0;
        }
    }

    // A week time line of a year: its caption in two lines, both inside the 560 wide picture.
    D::LineaTiempo lt;
    for (int s = 1; s <= 52; ++s)
        lt.puntos.push_back({"Sem 2024-" + std::string(s < 5 ? "01-0" : "02-1") + std::to_string(s % 10), 17690.51 + s * 3370,
                             0, 1});
    lt.etiqueta_valor = "Suma de Importe";
    lt.granularidad = GranularidadTiempo::Semana;
    std::string h = cuerpo({lt});
    EXPECT_TRUE(textos_en(h, "200.0").empty());
    auto lineas = textos_en(h, "193.0");
    const auto segunda = textos_en(h, "206.0");
    lineas.insert(lineas.end(), segunda.begin(), segunda.end());
    ASSERT_EQ(lineas.size(), 2u);
    EXPECT_EQ(lineas[0].second, "Eje X: Semana (Sem 2024-01-01 -&gt; Sem 2024-02-12)");
    EXPECT_EQ(lineas[1].second, "Eje Y: Suma de Importe (21,060.51 .. 192,930.51)");
    for (const auto& [x, t] : lineas) EXPECT_LE(x + ancho_maximo(t, 10.5), 560.0) << t;
    // A caption of any length is shortened, the axis's range kept whole.
    lt.etiqueta_valor = std::string(5000, 'x');
    h = cuerpo({lt});
    const auto larga = textos_en(h, "206.0");
    ASSERT_EQ(larga.size(), 1u);
    EXPECT_TRUE(larga[0].second.ends_with("... (21,060.51 .. 192,930.51)")) << larga[0].second;
    EXPECT_LT(tabro::contar_caracteres(larga[0].second), 90u);
}

TEST(ExportHtml, PaginaCompleta) {
    const Ejemplo e;
    const std::string h = exportar_dashboard_html(e.d, e.t, {});
    EXPECT_TRUE(h.starts_with("<!DOCTYPE html>\n<html lang=\"es\">\n"));
    EXPECT_TRUE(contiene(h, "<title>Ventas &lt;script&gt;alert(1)&lt;/script&gt; &amp; más</title>"));
    EXPECT_TRUE(contiene(h, "<h1>Ventas &lt;script&gt;alert(1)&lt;/script&gt; &amp; más</h1>"));
    EXPECT_FALSE(contiene(h, "<script"));
    EXPECT_FALSE(contiene(h, "http"));
    EXPECT_FALSE(contiene(h, "url("));
    // Counts after the plan: one calculated column added.
    EXPECT_TRUE(contiene(h, "Origen: ventas &lt;2024&gt;.csv &bull; 60 filas &bull; 6 columnas"));
    EXPECT_TRUE(contiene(h, "48 / 60 filas activas"));
    EXPECT_TRUE(contiene(h, "0 / 60 filas activas"));
    EXPECT_TRUE(contiene(h, "<span class=\"chip\">Zona: &quot;Centro&quot;, Este &amp; Oeste, Norte +1</span>"));
    EXPECT_TRUE(contiene(h, "<span class=\"chip\">Ventas: -∞ .. -1000.00</span>"));
    EXPECT_TRUE(contiene(h, "<span>Resumen &lt;/section&gt;</span>"));
    EXPECT_TRUE(contiene(h, "<div class=\"grid-3\">"));
    EXPECT_EQ(cuantas(h, "<article class=\"widget span-1\" style=\"border-top: 3px solid #E0647A;\">"), 12U);
    EXPECT_TRUE(contiene(h, "<p class=\"w-sub\">Columna &#39;No existe&#39; no encontrada.</p>"));
    EXPECT_TRUE(contiene(h, "<p class=\"w-sub\">sub &lt;i&gt;</p>"));
    EXPECT_TRUE(contiene(h, "<span class=\"w-tipo\">Matriz de Calor 2D</span>"));
    EXPECT_TRUE(contiene(h, "style=\"min-width: 984px; min-height: 384px;\""));
    EXPECT_TRUE(contiene(h, "style=\"left: 0px; top: 10px; width: 200px; height: 110px; border-top: 3px solid #E0647A;\""));
    EXPECT_TRUE(contiene(h, "<p class=\"w-sub\">Ninguna fila coincide con los filtros activos.</p>"));
    EXPECT_TRUE(contiene(h, ":root { --bg: #0D1117; --card: #161C24; --elev: #1F2732; --border: #2D3846; --text: #EDF2F7; "
                            "--muted: #8B9BAF; --vanta: #3898EC; }"));
    EXPECT_TRUE(h.ends_with("Generado sin conexión por Velto Vanta &bull; Suite Velto</footer>\n  </div>\n</body>\n</html>\n"));

    // Every colour is a literal #RRGGBB or the heat colour; no number is nan or inf.
    const std::regex color(R"((fill|stroke|background|color)(=\"|: ?|:)(#[0-9A-F]{6}|none|rgba\(56,152,236,[0-9.]+\)|var\(--))");
    std::string sin_colores = std::regex_replace(h, color, "");
    EXPECT_FALSE(std::regex_search(sin_colores, std::regex(R"((fill|stroke)=\"[^\"])"))) << sin_colores.substr(0, 400);
    std::string minusculas = h;
    std::transform(minusculas.begin(), minusculas.end(), minusculas.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_FALSE(std::regex_search(minusculas, std::regex(R"([^a-z](nan|inf)[^a-z])")));

    prueba::CarpetaPrueba carpeta("vanta_html");
    const auto ruta = carpeta / "dashboard.html";
    ASSERT_TRUE(guardar_dashboard_html(ruta, e.d, e.t, {}).has_value());
    EXPECT_EQ(prueba::leer_archivo(ruta), h);
    EXPECT_TRUE(prueba::html_equilibrado(carpeta, ruta));
    EXPECT_EQ(prueba::errores_xmllint(ruta, "header|section|footer|article|svg|rect|text|line|polyline|path|circle"), "");
}

// The page as Chromium draws it, in both layouts and a dark and a light theme: the canvas
// takes the theme's background, the cards draw something, and nothing spills out of a card
// into the margin at the right of the page (a wide cross matrix sits in the last column).
// VELTO_GUARDAR_CAPTURAS names a folder that keeps the screenshots.
TEST(ExportHtml, CapturasDeChromium) {
    if (!prueba::hay_programa("/usr/bin/chromium") || !prueba::hay_programa("convert"))
        GTEST_SKIP() << "chromium o imagemagick no están instalados";
    Ejemplo e;
    e.d.paginas.resize(1);
    e.d.plan_datos = {};
    PaginaDashboard& p = e.d.paginas[0];
    p.nombre = "Resumen";
    while (p.widgets.size() % 3 != 2) p.widgets.push_back(p.widgets.front());
    p.widgets.push_back(WidgetDashboard::nuevo("w-ancha", "Zona por fecha", "", ColorAcentoWidget::Verde,
                                               {W::MatrizCruce{"Zona", "Fecha", "Ventas", AgregacionCruce::Suma, 5, 6, true}}));
    prueba::CarpetaPrueba carpeta("vanta_capturas");
    struct Caso {
        const char* nombre;
        ModoLienzo modo;
        TemaTablero tema;
    };
    const Caso casos[] = {
        {"cuadricula_oscuro", ModoLienzo::Cuadricula, TemaTablero::VudivVeltoOscuro},
        {"cuadricula_claro", ModoLienzo::Cuadricula, TemaTablero::EjecutivoClaro},
        {"libre_oscuro", ModoLienzo::Libre, TemaTablero::VudivVeltoOscuro},
        {"libre_claro", ModoLienzo::Libre, TemaTablero::EjecutivoClaro},
    };
    // Every page drawn by one Chromium each, side by side.
    std::string orden;
    for (const Caso& c : casos) {
        DashboardVanta d = e.d;
        d.estilo.tema = c.tema;
        d.paginas[0].modo_lienzo = c.modo;
        // The free canvas laid out for the window's width less the page's margins, the
        // charts given the height the user would give them.
        if (c.modo == ModoLienzo::Libre) {
            for (WidgetDashboard& w : d.paginas[0].widgets)
                if (w.tipo.variante.index() != 0) w.altura_px = 340;
            d.paginas[0].reacomodar_lienzo_libre(1232);
        }
        const auto html = carpeta / (std::string(c.nombre) + ".html");
        ASSERT_TRUE(guardar_dashboard_html(html, d, e.t, {}).has_value());
        orden += "/usr/bin/chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1280,2400"
                 " --user-data-dir=" + prueba::citar_shell((carpeta / (std::string("perfil_") + c.nombre)).string()) +
                 " --screenshot=" + prueba::citar_shell((carpeta / (std::string(c.nombre) + ".png")).string()) + " " +
                 prueba::citar_shell("file://" + html.string()) + " >/dev/null 2>&1 &\n";
    }
    prueba::ejecutar_shell(orden + "wait");
    for (const Caso& c : casos) {
        const auto png = carpeta / (std::string(c.nombre) + ".png");
        ASSERT_TRUE(std::filesystem::exists(png)) << c.nombre;
        if (const char* destino = std::getenv("VELTO_GUARDAR_CAPTURAS")) {
            std::error_code ec;
            std::filesystem::copy_file(png, std::filesystem::path(destino) / png.filename(),
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        const auto medir = [&](const std::string& formato, const std::string& recorte = "") {
            std::string t = prueba::ejecutar_shell("convert " + prueba::citar_shell(png.string()) + recorte +
                                                   " -format '" + formato + "' info:")
                                .texto;
            while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
            return t;
        };
        EXPECT_EQ(medir("%wx%h"), "1280x2400") << c.nombre;
        const ColorRgb fondo = paleta(c.tema)[0];
        EXPECT_EQ(medir("%[pixel:p{3,3}]"), "srgb(" + std::to_string(fondo.r) + "," + std::to_string(fondo.g) + "," +
                                                std::to_string(fondo.b) + ")")
            << c.nombre;
        EXPECT_GT(std::stoi(medir("%k")), 200) << c.nombre << ": the cards drew little";
        // The 20 columns of pixels right of the page's content hold the background alone.
        EXPECT_EQ(medir("%k", " -crop 20x2400+1258+0"), "1") << c.nombre << ": something spills right of the cards";
    }
}

// A card body drawn by Chromium at the picture's own size (a 560-wide chart 1:1) on the
// page's style sheet, over the card's colour; the screenshot's path.
std::filesystem::path captura_de_cuerpo(const prueba::CarpetaPrueba& carpeta, const std::string& nombre,
                                        const std::string& cuerpo) {
    const std::string pagina = exportar_dashboard_html(DashboardVanta::nuevo(), prueba::tabla("", {"A"}, {{N(1)}}), {});
    const std::size_t a = pagina.find("<style>"), z = pagina.find("</style>");
    if (a == std::string::npos || z == std::string::npos) return {};
    const auto html = carpeta / (nombre + ".html");
    const auto png = carpeta / (nombre + ".png");
    if (!tabro::escribir_archivo_atomico(
             html, "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + pagina.substr(a, z + 8 - a) +
                       "<style>body { margin: 0; padding: 0; background: var(--card); color: var(--text); }"
                       " .lamina { width: 560px; }</style></head><body><div class=\"lamina\">" + cuerpo +
                       "</div></body></html>"))
        return {};
    prueba::ejecutar_shell("/usr/bin/chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=800,600"
                           " --user-data-dir=" + prueba::citar_shell((carpeta / ("perfil_" + nombre)).string()) +
                           " --screenshot=" + prueba::citar_shell(png.string()) + " " +
                           prueba::citar_shell("file://" + html.string()) + " >/dev/null 2>&1");
    if (const char* destino = std::getenv("VELTO_GUARDAR_CAPTURAS")) {
        std::error_code ec;
        std::filesystem::copy_file(png, std::filesystem::path(destino) / png.filename(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    return png;
}

// Pixels near a colour inside a rectangle of a screenshot.
int pixeles_de_color(const std::filesystem::path& png, const std::string& color, int x, int y, int ancho, int alto) {
    const std::string recorte = std::to_string(ancho) + "x" + std::to_string(alto) + "+" + std::to_string(x) + "+" +
                                std::to_string(y);
    const std::string t = prueba::ejecutar_shell("convert " + prueba::citar_shell(png.string()) + " -crop " + recorte +
                                                 " +repage -fuzz 18% -fill black +opaque '" + color + "' -fill white -opaque '" +
                                                 color + "' -format '%[fx:round(mean*w*h)]' info:")
                              .texto;
    return std::stoi(t);
}

// A bar chart whose average runs through two of its figures: no pixel of the dashed line
// lies on a figure's box, and the line still shows beside them.
TEST(ExportHtml, LineaPromedioDetrasDeLasCifras) {
    if (!prueba::hay_programa("/usr/bin/chromium") || !prueba::hay_programa("convert"))
        GTEST_SKIP() << "chromium o imagemagick no están instalados";
    D::BarrasCategoria b;
    b.filas = {{"a", 10, 1, 0}, {"b", 4.5, 1, 0}, {"c", 4.4, 1, 0}, {"d", 1.1, 1, 0}};
    b.promedio = 5;  // the line at x = 315, through "4.50" and "4.40"
    b.mostrar_linea_promedio = true;
    prueba::CarpetaPrueba carpeta("vanta_promedio");
    const auto png = captura_de_cuerpo(carpeta, "barras_promedio", cuerpo({b}));
    ASSERT_TRUE(std::filesystem::exists(png));
    // Rows 1 and 2: the figure starts at 154 + the bar (150.3 and 147.0), 11 high from 24 i + 8.
    EXPECT_EQ(pixeles_de_color(png, "#E5A93B", 303, 24 + 8, 26, 13), 0) << "4.50";
    EXPECT_EQ(pixeles_de_color(png, "#E5A93B", 300, 48 + 8, 26, 13), 0) << "4.40";
    EXPECT_GT(pixeles_de_color(png, "#E5A93B", 312, 4, 6, 100), 20) << "the average line is not drawn";
}

// A doughnut's total wider than the hole ("4,457,575,850" ran over the ring) is drawn
// smaller and stays within the hole (46 round the centre of the 180-wide picture): no
// pixel of the text's colour on the total's line outside it, for a figure that fits at
// the smallest size and for one that is shortened.
TEST(ExportHtml, TotalDeLaDonaDentroDelHueco) {
    if (!prueba::hay_programa("/usr/bin/chromium") || !prueba::hay_programa("convert"))
        GTEST_SKIP() << "chromium o imagemagick no están instalados";
    prueba::CarpetaPrueba carpeta("vanta_dona");
    for (const double total : {4457575850.0, 987654321012345678.0}) {
        SCOPED_TRACE(total);
        const D::DonaComposicion d{{{"A", total / 2, 50, {0x28, 0xB4, 0x72}}, {"B", total / 2, 50, {0xE0, 0x64, 0x7A}}}, total};
        const std::string h = cuerpo({d});
        EXPECT_FALSE(contiene(h, "font-size=\"13\" font-weight=\"700\"")) << h;
        const auto png = captura_de_cuerpo(carpeta, total < 1e10 ? "dona_larga" : "dona_cortada", h);
        ASSERT_TRUE(std::filesystem::exists(png));
        EXPECT_GT(pixeles_de_color(png, "#EDF2F7", 44, 78, 92, 18), 20) << "the total is not drawn";
        EXPECT_EQ(pixeles_de_color(png, "#EDF2F7", 0, 78, 44, 18), 0);
        EXPECT_EQ(pixeles_de_color(png, "#EDF2F7", 136, 78, 44, 18), 0);
    }
    // A short total keeps its size.
    EXPECT_TRUE(contiene(cuerpo({D::DonaComposicion{{{"A", 1, 50, {1, 2, 3}}, {"B", 1, 50, {4, 5, 6}}}, 4332}}),
                         "font-size=\"13\" font-weight=\"700\">4,332<"));
}

TEST(ExportHtml, CasosDeLaPagina) {
    const TablaDatos t = prueba::tabla("", {"A"}, {{N(1)}});
    DashboardVanta d = DashboardVanta::nuevo();
    d.nombre = " \u00A0 ";
    d.estilo.tema = TemaTablero::EjecutivoClaro;
    d.estilo.color_fondo_custom = ColorRgb{1, 2, 3};
    d.estilo.color_acento_custom = ColorRgb{0xAB, 0xCD, 0xEF};
    d.paginas[0].columnas_cuadricula = 0;
    WidgetDashboard w;
    w.subtitulo = "   ";
    w.ancho_columnas = 0;
    d.paginas[0].widgets.push_back(w);
    std::string h = exportar_dashboard_html(d, t, {});
    EXPECT_TRUE(contiene(h, "<title>Dashboard — Velto Vanta</title>"));
    EXPECT_TRUE(contiene(h, "Origen: Tabla en memoria &bull; 1 filas &bull; 1 columnas"));
    EXPECT_TRUE(contiene(h, "--bg: #010203;"));
    EXPECT_TRUE(contiene(h, "--vanta: #ABCDEF;"));
    EXPECT_TRUE(contiene(h, "--muted: #64748B;"));
    EXPECT_TRUE(contiene(h, "<div class=\"grid-1\">"));
    EXPECT_TRUE(contiene(h, "class=\"widget span-1\""));
    EXPECT_FALSE(contiene(h, "<p class=\"w-sub\">   </p>"));

    d.paginas[0].columnas_cuadricula = 5;
    d.paginas[0].widgets[0].ancho_columnas = 4;
    EXPECT_TRUE(contiene(exportar_dashboard_html(d, t, {}), "<div class=\"grid-3\">"));
    d.paginas[0].columnas_cuadricula = 2;
    EXPECT_TRUE(contiene(exportar_dashboard_html(d, t, {}), "class=\"widget span-2\""));

    d.paginas[0].modo_lienzo = ModoLienzo::Libre;
    d.paginas[0].widgets.clear();
    EXPECT_TRUE(contiene(exportar_dashboard_html(d, t, {}), "min-width: 984px; min-height: 384px;"));

    d.paginas.clear();
    h = exportar_dashboard_html(d, t, {});
    EXPECT_FALSE(contiene(h, "<section"));
    EXPECT_TRUE(contiene(h, "</header>\n    <footer class=\"pie-suite\">"));

    // A write that fails leaves the previous file and returns the error.
    prueba::CarpetaPrueba carpeta("vanta_html_error");
    EXPECT_FALSE(guardar_dashboard_html(carpeta / "no/existe/d.html", d, t, {}).has_value());
}

}  // namespace
}  // namespace vanta
