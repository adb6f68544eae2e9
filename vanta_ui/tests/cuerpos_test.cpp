// The card bodies: label shortening, the dashboard palette and the theme window's actions,
// the chart bodies' bars, ticks and hover texts, the doughnut's geometry and the tables'
// heat colours and texts; and whole frames of every body, also over numbers that are not finite.
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "entorno_prueba.hpp"
#include "ui/vistas.hpp"
#include "vanta_ui/cuerpos.hpp"
#include "vanta_ui/paleta.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui::prueba {
namespace {

using velto::BarraGrafico;
using velto::ColorRgba;
using velto::rgb;
using D = vanta::DatosWidget;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TruncarTexto, CuentaCaracteresNoBytes) {
    struct Caso {
        std::string_view texto;
        std::size_t n;
        std::string_view esperado;
    };
    const Caso casos[] = {
        {"Distribuidora Sur", 8, "Distri.."},  // 17 characters
        {"ñáé", 3, "ñáé"},                    // three two-byte characters
        {"ñáé", 1, ".."},
        {"ñáéí", 3, "ñ.."},
        {"Ruta", 0, ".."},
        {"", 0, ""},
        {"Producto estrella", 16, "Producto estre.."},
        {"Producto estrell", 16, "Producto estrell"},
    };
    for (const Caso& c : casos) EXPECT_EQ(truncar_texto(c.texto, c.n), c.esperado) << c.texto << " " << c.n;
}

// ---- Palette and theme window ----------------------------------------------------------------

TEST(PaletaTablero, TemaYColoresPropios) {
    const PaletaTablero suite = PaletaTablero::para_tema(velto::TemaSuite::Oscuro);
    vanta::EstiloDashboard e;
    e.tema = vanta::TemaTablero::EjecutivoClaro;
    const PaletaYAcento p = paleta_estilo(e, suite);
    EXPECT_EQ(p.paleta[0], rgb(0xF4F7FA));
    EXPECT_EQ(p.paleta[1], rgb(0xFFFFFF));
    EXPECT_EQ(p.paleta[2], rgb(0xFFFFFF));
    EXPECT_EQ(p.paleta[3], rgb(0xEAEFF5));
    EXPECT_EQ(p.paleta[4], rgb(0xCBD5E1));
    EXPECT_EQ(p.paleta[5], rgb(0x2563EB));
    EXPECT_EQ(p.acento, rgb(0x2563EB));
    EXPECT_EQ(p.paleta[7], rgb(0x1E293B));
    EXPECT_EQ(p.paleta[8], rgb(0x64748B));
    // The suite's entries stay.
    for (std::size_t i : {6u, 9u, 10u, 11u, 12u, 13u}) EXPECT_EQ(p.paleta[i], suite[i]) << i;
    // The swatches: canvas, card, then an accent cycle that does not start with the accent.
    const vanta::PaletaTema m = vanta::paleta(e.tema);
    EXPECT_EQ(m[0], (vanta::ColorRgb{0xF4, 0xF7, 0xFA}));
    EXPECT_NE(m[2], (vanta::ColorRgb{0x25, 0x63, 0xEB}));

    e.color_acento_custom = vanta::ColorRgb{1, 2, 3};
    e.color_fondo_custom = vanta::ColorRgb{4, 5, 6};
    e.color_tarjeta_custom = vanta::ColorRgb{7, 8, 9};
    e.color_texto_custom = vanta::ColorRgb{10, 11, 12};
    const PaletaYAcento q = paleta_estilo(e, suite);
    EXPECT_EQ(q.paleta[5], (ColorRgba{1, 2, 3, 255}));
    EXPECT_EQ(q.acento, (ColorRgba{1, 2, 3, 255}));
    EXPECT_EQ(q.paleta[0], (ColorRgba{4, 5, 6, 255}));
    EXPECT_EQ(q.paleta[1], (ColorRgba{7, 8, 9, 255}));
    EXPECT_EQ(q.paleta[2], (ColorRgba{7, 8, 9, 255}));
    EXPECT_EQ(q.paleta[7], (ColorRgba{10, 11, 12, 255}));
    EXPECT_EQ(q.paleta[3], rgb(0xEAEFF5));  // cannot be overridden
    // The list's highlight keeps each row's own theme accent.
    EXPECT_EQ(fila_tema(e.tema).acento, rgb(0x2563EB));
}

TEST(PaletaTablero, TablaDeTemasEnOrden) {
    for (std::size_t i = 0; i < vanta::kNumTemas; ++i) {
        const auto t = static_cast<vanta::TemaTablero>(i);
        EXPECT_EQ(fila_tema(t).tema, t);
        // The window's table and the model's colours agree.
        const vanta::PaletaTema m = vanta::paleta(t);
        EXPECT_EQ(fila_tema(t).fondo, (ColorRgba{m[0].r, m[0].g, m[0].b, 255})) << i;
        EXPECT_EQ(fila_tema(t).tarjeta, (ColorRgba{m[1].r, m[1].g, m[1].b, 255})) << i;
    }
    EXPECT_EQ(orden_temas()[3], vanta::TemaTablero::VeltoAzulCalido);
    EXPECT_EQ(orden_temas()[13], vanta::TemaTablero::VeltoPapelEditorial);
    EXPECT_STREQ(fila_tema(vanta::TemaTablero::AmbarIndustrial).etiqueta, "Velto Ámbar Industrial");
}

TEST(PaletaTablero, ColorPersonalizadoPartDelTema) {
    struct Caso {
        vanta::TemaTablero tema;
        ColorPersonalizado color;
        vanta::ColorRgb esperado;
    };
    const Caso casos[] = {
        {vanta::TemaTablero::VeltoPapelEditorial, ColorPersonalizado::Texto, {0x2B, 0x26, 0x1E}},
        {vanta::TemaTablero::VudivVeltoOscuro, ColorPersonalizado::Texto, {0xED, 0xF2, 0xF7}},
        {vanta::TemaTablero::AzulCorporativo, ColorPersonalizado::Acento, {0x00, 0xB8, 0xD4}},
        {vanta::TemaTablero::EsmeraldaFinanciero, ColorPersonalizado::Fondo, {0x09, 0x1C, 0x18}},
    };
    for (const Caso& c : casos) {
        vanta::EstiloDashboard e;
        e.tema = c.tema;
        usar_color_personalizado(e, c.color, true);
        ASSERT_TRUE(color_personalizado(e, c.color));
        EXPECT_EQ(*color_personalizado(e, c.color), c.esperado);
        usar_color_personalizado(e, c.color, false);
        EXPECT_FALSE(color_personalizado(e, c.color));
    }
}

TEST(PaletaTablero, GeometriaDeLaVentana) {
    struct Caso {
        ImVec2 area, tamano, posicion, maximo;
    };
    const Caso casos[] = {
        {{800, 600}, {368, 510}, {216, 45}, {768, 552}},
        {{1280, 800}, {368, 510}, {456, 145}, {1248, 752}},
        {{300, 300}, {320, 380}, {16, 24}, {320, 380}},
        {{380, 500}, {348, 452}, {16, 24}, {348, 452}},
    };
    for (const Caso& c : casos) {
        const GeometriaVentana g = geometria_ventana_temas(ImVec2(0, 0), c.area);
        EXPECT_EQ(g.tamano.x, c.tamano.x);
        EXPECT_EQ(g.tamano.y, c.tamano.y);
        EXPECT_EQ(g.posicion.x, c.posicion.x);
        EXPECT_EQ(g.posicion.y, c.posicion.y);
        EXPECT_EQ(g.maximo.x, c.maximo.x);
        EXPECT_EQ(g.maximo.y, c.maximo.y);
        EXPECT_EQ(g.minimo.x, 320.0f);
        EXPECT_EQ(g.minimo.y, 380.0f);
    }
}

class VentanaTemas : public EntornoVanta {};

TEST_F(VentanaTemas, AccionesMarcanElTablero) {
    AppTablero& a = crear();
    a.splash.activo = false;
    // Nothing to reset still marks the dashboard changed.
    a.cambios_sin_guardar = false;
    restablecer_colores_tema(a);
    EXPECT_TRUE(a.cambios_sin_guardar);

    a.dashboard.estilo.color_acento_custom = vanta::ColorRgb{1, 2, 3};
    a.dashboard.estilo.color_texto_custom = vanta::ColorRgb{1, 2, 3};
    a.dashboard.estilo.mostrar_rejilla_fondo = true;
    a.dashboard.paginas[0].widgets.push_back(vanta::WidgetDashboard{});
    a.cambios_sin_guardar = false;
    a.recalcular = false;
    elegir_tema(a, vanta::TemaTablero::VeltoCoralEjecutivo);
    EXPECT_EQ(a.dashboard.estilo.tema, vanta::TemaTablero::VeltoCoralEjecutivo);
    EXPECT_TRUE(a.cambios_sin_guardar);
    EXPECT_TRUE(a.recalcular);
    EXPECT_TRUE(a.dashboard.estilo.color_acento_custom);  // custom colours stay
    EXPECT_EQ(a.dashboard.paginas[0].widgets[0].color_acento,
              vanta::ciclo_acentos(vanta::TemaTablero::VeltoCoralEjecutivo)[0]);
    restablecer_colores_tema(a);
    EXPECT_FALSE(a.dashboard.estilo.color_acento_custom);
    EXPECT_FALSE(a.dashboard.estilo.color_texto_custom);
    EXPECT_TRUE(a.dashboard.estilo.mostrar_rejilla_fondo);
    EXPECT_EQ(a.dashboard.estilo.tema, vanta::TemaTablero::VeltoCoralEjecutivo);

    // A dashboard without pages still takes the theme.
    a.dashboard.paginas.clear();
    elegir_tema(a, vanta::TemaTablero::EjecutivoClaro);
    EXPECT_EQ(a.dashboard.estilo.tema, vanta::TemaTablero::EjecutivoClaro);
}

TEST_F(VentanaTemas, OcultaEnPresentacionSinPerderLaBandera) {
    AppTablero& a = crear();
    a.splash.activo = false;
    velto::ArnesImGui arnes(ImVec2(800, 600));
    const PaletaTablero p = PaletaTablero::para_tema(velto::TemaSuite::Oscuro);
    a.mostrar_ventana_temas = true;
    a.modo_presentacion = true;
    arnes.cuadro([&] { a.aplicar_solicitudes_temas(ventana_temas(a, p)); });
    EXPECT_FALSE(ventana_temas_visible(a));
    EXPECT_EQ(ImGui::FindWindowByName("Temas de Velto"), nullptr);
    EXPECT_TRUE(a.mostrar_ventana_temas);
    a.modo_presentacion = false;
    arnes.cuadro([&] { a.aplicar_solicitudes_temas(ventana_temas(a, p)); });
    arnes.cuadro([&] { a.aplicar_solicitudes_temas(ventana_temas(a, p)); });
    ImGuiWindow* v = ImGui::FindWindowByName("Temas de Velto");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Pos.x, 216.0f);
    EXPECT_EQ(v->Pos.y, 45.0f);
    EXPECT_EQ(v->Size.x, 368.0f);
    EXPECT_EQ(v->Size.y, 510.0f);
    // Everything fits without scrolling: "Restablecer colores del tema" and "Exportar HTML"
    // show whole under the list.
    EXPECT_EQ(v->ScrollMax.y, 0.0f);
    // A click on the list's fourth row picks the fourth theme of the display order.
    ImGuiWindow* lista = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
        if (std::string_view(w->Name).find("##vanta_lista_temas") != std::string_view::npos) lista = w;
    }
    ASSERT_NE(lista, nullptr);
    a.cambios_sin_guardar = false;
    const float y = lista->Pos.y + ImGui::GetStyle().WindowPadding.y + 3.0f * 28.0f + 13.0f;
    arnes.clic(ImVec2(lista->Pos.x + 60.0f, y), [&] { a.aplicar_solicitudes_temas(ventana_temas(a, p)); });
    EXPECT_EQ(a.dashboard.estilo.tema, vanta::TemaTablero::VeltoAzulCalido);
    EXPECT_TRUE(a.cambios_sin_guardar);
}

// ---- Chart bodies ------------------------------------------------------------------------

TEST(GraficosTablero, EtiquetasDelEjeDeCategorias) {
    const std::vector<std::string> e = {"A", "B", "C", "D"};
    struct Caso {
        double v;
        std::string_view esperado;
    };
    const Caso casos[] = {{2.96, "D"}, {2.9, ""}, {3.5, ""}, {0.0, "A"}, {-0.04, "A"}, {-0.6, ""},
                          {4.0, ""},   {1.04, "B"}, {kNaN, ""}, {kInf, ""}, {-kInf, ""}};
    for (const Caso& c : casos) EXPECT_EQ(etiqueta_eje_categoria(e, c.v), c.esperado) << c.v;
}

TEST(GraficosTablero, TextosDeHover) {
    BarraGrafico b;
    b.nombre = "Distribuidora Sur";  // 17 characters, cut on the axis, whole here
    b.posicion = 1.0;
    b.altura = 1234.5;
    const std::vector<double> shares = {10.0, 25.26};
    EXPECT_EQ(texto_hover_barra(shares, b), "Distribuidora Sur\nValor: 1,234.50\nParticipación: 25.3%");
    EXPECT_EQ(texto_hover_pareto(shares, b), "Distribuidora Sur\nValor: 1,234.50\nAcumulado: 25.3%");
    b.posicion = 7.0;  // past the end
    EXPECT_EQ(texto_hover_barra(shares, b), "Distribuidora Sur\nValor: 1,234.50\nParticipación: 0.0%");
    b.posicion = -3.0;  // taken as 0
    EXPECT_EQ(texto_hover_pareto(shares, b), "Distribuidora Sur\nValor: 1,234.50\nAcumulado: 10.0%");
    EXPECT_EQ(nombre_referencia("Promedio", 1234.56), "Promedio (1,234.6)");
    EXPECT_EQ(texto_pearson(std::nullopt), "Pearson r = N/D");
    EXPECT_EQ(texto_pearson(-0.5), "Pearson r = -0.500");
}

TEST(GraficosTablero, BarrasDeCategoriaYPareto) {
    const std::vector<vanta::FilaCategoria> c = {{"Norte", 10, 1, 50}, {"", 0, 0, 0}, {"Sur", -4, 1, -20}};
    const std::vector<BarraGrafico> bc = barras_categoria(c);
    ASSERT_EQ(bc.size(), 3u);
    const std::vector<vanta::FilaPareto> p = {{"Norte", 10, 50, 50, true}, {"", 0, 0, 50, false},
                                              {"Sur", -4, -20, 30, false}};
    const std::vector<BarraGrafico> bp = barras_pareto(p);
    ASSERT_EQ(bp.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bc[i].posicion, static_cast<double>(i));
        EXPECT_EQ(bp[i].posicion, static_cast<double>(i));
        EXPECT_EQ(bc[i].ancho, 0.64);
        EXPECT_EQ(bp[i].ancho, 0.62);
        EXPECT_EQ(bc[i].altura, c[i].valor);
        EXPECT_EQ(bp[i].altura, p[i].valor);
        EXPECT_EQ(bc[i].nombre, c[i].categoria);
        EXPECT_EQ(bp[i].nombre, p[i].categoria);
        EXPECT_FALSE(bc[i].horizontal);
        EXPECT_EQ(bc[i].base, 0.0);
    }
    EXPECT_TRUE(barras_categoria(std::span<const vanta::FilaCategoria>{}).empty());
    // The filling form reuses a longer list.
    std::vector<BarraGrafico> reusada(5);
    barras_pareto(p, reusada);
    EXPECT_EQ(reusada.size(), 3u);
}

TEST(GraficosTablero, EscalaDelPareto) {
    struct Caso {
        std::vector<double> valores;
        double esperado;
    };
    const Caso casos[] = {
        {{-5, -1, 0}, 1e-9},
        {{}, 1e-9},
        {{3, kNaN, 7}, 7},
        {{kNaN}, 1e-9},
        {{2, 9.5}, 9.5},
    };
    for (const Caso& c : casos) {
        std::vector<vanta::FilaPareto> f;
        for (double v : c.valores) f.push_back({"x", v, 0, 0, false});
        EXPECT_EQ(escala_pareto(f), c.esperado);
    }
}

TEST(GraficosTablero, BarrasDeHistograma) {
    const std::vector<vanta::IntervaloHistograma> in = {
        {"0-10", 0, 10, 4, 40}, {"5", 5, 5, 2, 20}, {"rev", 8, 6, 1, 10}, {"nan", 1, kNaN, 3, 30}};
    std::vector<BarraGrafico> b;
    barras_histograma(in, b);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].posicion, 5.0);
    EXPECT_EQ(b[0].ancho, 9.0);
    EXPECT_EQ(b[0].altura, 4.0);
    EXPECT_EQ(b[0].nombre, "0-10 (40.0%)");
    EXPECT_EQ(b[1].posicion, 5.0);
    EXPECT_EQ(b[1].ancho, 0.001);
    EXPECT_EQ(b[2].ancho, 0.001);
    EXPECT_EQ(b[3].ancho, 0.001);
}

TEST(GraficosTablero, SegmentosAgrupadosYApilados) {
    D::BarrasSegmentadas d;
    d.categorias = {"A", "B"};
    std::vector<double> alturas;
    std::vector<BarraGrafico> b;
    // One segment: centred on its category, 0.6864 wide.
    d.series = {{"S1", {1, 2}, {}}};
    barras_segmento(d, 0, alturas, b);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[1].posicion, 1.0, 1e-12);
    EXPECT_NEAR(b[1].ancho, 0.6864, 1e-12);
    EXPECT_EQ(b[0].nombre, "A — S1");
    // Three segments: -0.26, 0, +0.26 around each category, 0.2288 wide.
    d.series = {{"S1", {1, 2}, {}}, {"S2", {3, 4}, {}}, {"S3", {5, 6}, {}}};
    const double esperadas[] = {-0.26, 0.0, 0.26};
    for (std::size_t k = 0; k < 3; ++k) {
        barras_segmento(d, k, alturas, b);
        EXPECT_NEAR(b[1].posicion, 1.0 + esperadas[k], 1e-12) << k;
        EXPECT_NEAR(b[0].ancho, 0.2288, 1e-12);
        EXPECT_EQ(b[0].base, 0.0);
    }
    // Stacked: a negative value hangs from the running height, which it does not change.
    d.apiladas = true;
    d.series = {{"S1", {5, 1}, {}}, {"S2", {-2, 1}, {}}, {"S3", {3, kNaN}, {}}, {"S4", {1, 1}, {}}};
    const double bases[] = {0, 5, 5, 8};
    const double bases_b[] = {0, 1, 2, 2};
    for (std::size_t k = 0; k < 4; ++k) {
        barras_segmento(d, k, alturas, b);
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(b[0].base, bases[k]) << k;
        EXPECT_EQ(b[1].base, bases_b[k]) << k;
        EXPECT_EQ(b[0].posicion, 0.0);
        EXPECT_EQ(b[0].ancho, 0.62);
    }
    // More values than categories: the extra ones are left out.
    d.series = {{"S1", {1, 2, 3}, {}}};
    barras_segmento(d, 0, alturas, b);
    EXPECT_EQ(b.size(), 2u);
}

TEST(GraficosTablero, LineaDeTiempoAcumulada) {
    D::LineaTiempo d;
    d.etiqueta_valor = "Venta";
    d.mostrar_promedio = true;
    EXPECT_TRUE(linea_promedio_tiempo(d));
    EXPECT_EQ(nombre_linea_tiempo(d), "Venta");
    d.mostrar_acumulado = true;
    EXPECT_FALSE(linea_promedio_tiempo(d));
    EXPECT_EQ(nombre_linea_tiempo(d), "Acumulado");
}

// ---- Doughnut ------------------------------------------------------------------------------

TEST(Dona, Geometria) {
    struct CasoTamano {
        float alto, ancho, esperado;
    };
    const CasoTamano tamanos[] = {{50, 100, 110}, {1000, 2000, 185}, {150, 300, 144}, {140, 1000, 140}};
    for (const CasoTamano& c : tamanos) EXPECT_FLOAT_EQ(tamano_dona(c.alto, c.ancho), c.esperado);
    // A card one column wide ("Ruta Sur" read "R…" beside the ring) puts the legend under the
    // ring, where there is room for a row of it; wider cards keep it beside.
    struct CasoLeyenda {
        float alto, ancho;
        bool debajo;
    };
    const CasoLeyenda leyendas[] = {{240, 196, true}, {240, 260, true}, {120, 196, false},
                                    {240, 300, false}, {240, 420, false}};
    for (const CasoLeyenda& c : leyendas) EXPECT_EQ(leyenda_bajo_dona(c.alto, c.ancho), c.debajo) << c.ancho;

    constexpr double kVuelta = 2.0 * std::numbers::pi;
    EXPECT_DOUBLE_EQ(barrido_segmento(10, 10), kVuelta);
    EXPECT_DOUBLE_EQ(barrido_segmento(30, 10), kVuelta);
    EXPECT_EQ(barrido_segmento(0, 10), 0.0);
    EXPECT_EQ(barrido_segmento(5, 0), 0.0);
    EXPECT_EQ(barrido_segmento(-5, 10), 0.0);
    EXPECT_EQ(barrido_segmento(kNaN, 10), 0.0);
    EXPECT_EQ(barrido_segmento(5, kNaN), 0.0);
    EXPECT_EQ(piezas_segmento(kVuelta), 64);
    EXPECT_EQ(piezas_segmento(0.0), 3);
    EXPECT_EQ(piezas_segmento(std::numbers::pi / 2), 16);
}

// In a one-column card the legend is 80 points wide and "Ruta Centro" gives way to its share;
// the pointer over its row shows it whole. A legend with room shows no such text.
TEST(Dona, LeyendaCortadaMuestraLaEtiquetaEntera) {
    velto::ArnesImGui arnes(ImVec2(1000, 400));
    const PaletaTablero p = PaletaTablero::para_tema(velto::TemaSuite::Oscuro);
    const D::DonaComposicion d{{{"Ruta Centro", 3, 75, {1, 2, 3}}, {"Sur", 1, 25, {4, 5, 6}}}, 4};
    // 125 high: no room under the ring, so the legend stays beside it even when narrow.
    for (const auto& [ancho, ayuda] : {std::pair{192.0f, true}, std::pair{700.0f, false}}) {
        auto ui = [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(ancho, 125));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("dona", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::PopStyleVar();
            dona_con_leyenda(d, "w1", p);
            ImGui::End();
        };
        // The first legend row, right of the 110-point ring and its 6-point gap.
        arnes.mover_raton(ImVec2(126, 8));
        arnes.cuadro(ui);
        arnes.cuadro(ui);
        const ImGuiWindow* t = ImGui::FindWindowByName("##Tooltip_00");
        EXPECT_EQ(t != nullptr && t->Active, ayuda) << ancho;
    }
}

// A total wider than the hole ("4,457,575,850" ran over the ring) shrinks to fit inside it,
// and past the smallest size is cut with "…" and shown whole under the pointer. Measured on
// what is drawn: the glyphs of the total's line lie within the hole's diameter.
TEST(Dona, TotalCabeEnElHueco) {
    velto::ArnesImGui arnes(ImVec2(1000, 400));
    const PaletaTablero p = PaletaTablero::para_tema(velto::TemaSuite::Oscuro);
    struct Caso {
        double total;
        float lado;
        bool reducido, cortado;
    };
    const Caso casos[] = {
        {1234, 110, false, false},
        {4457575850.0, 185, false, false},
        {4457575850.0, 144, true, false},
        {4457575850.0, 110, true, false},
        {-4457575850.0, 110, true, false},
        {987654321012345678.0, 110, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.total);
        SCOPED_TRACE(c.lado);
        const std::string entero = tabro::formatear_numero_miles(c.total, 0);
        const D::DonaComposicion d{{{"A", c.total / 2, 50, {1, 2, 3}}, {"B", c.total / 2, 50, {4, 5, 6}}}, c.total};
        const float hueco = 0.54f * c.lado;
        TotalDona t;
        arnes.cuadro([&] { t = total_en_hueco(c.total, c.lado); });
        EXPECT_EQ(t.tam < 13.0f, c.reducido) << t.tam;
        EXPECT_GE(t.tam, 7.0f);
        EXPECT_EQ(t.cortado, c.cortado) << t.texto;
        EXPECT_EQ(t.texto == entero, !c.cortado);
        // The body is exactly the ring's side high and wide enough for it beside its legend.
        auto ui = [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(c.lado / 0.48f + 1.0f, c.lado));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("dona", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::PopStyleVar();
            dona_con_leyenda(d, "w1", p);
            ImGui::End();
        };
        arnes.mover_raton(ImVec2(c.lado * 0.5f, c.lado * 0.5f));  // in the hole
        arnes.cuadro(ui);
        arnes.cuadro(ui);
        // Glyphs are the vertices that sample the font atlas; those of the total's line, over
        // the ring's square and above "Total", span at most the hole.
        const ImGuiWindow* w = ImGui::FindWindowByName("dona");
        ASSERT_NE(w, nullptr);
        const ImVec2 blanco = ImGui::GetFontTexUvWhitePixel();
        float izquierda = 1e9f, derecha = -1e9f;
        const float centro_y = c.lado * 0.5f;
        for (const ImDrawVert& v : w->DrawList->VtxBuffer) {
            if (v.uv.x == blanco.x && v.uv.y == blanco.y) continue;
            if (v.pos.x > c.lado || v.pos.y < centro_y - 16.0f || v.pos.y > centro_y + 1.0f) continue;
            izquierda = std::min(izquierda, v.pos.x);
            derecha = std::max(derecha, v.pos.x);
        }
        ASSERT_LT(izquierda, derecha) << "the total was not drawn";
        EXPECT_LE(derecha - izquierda, hueco);
        EXPECT_GE(izquierda, c.lado * 0.5f - hueco * 0.5f);
        EXPECT_LE(derecha, c.lado * 0.5f + hueco * 0.5f);
        const ImGuiWindow* ayuda = ImGui::FindWindowByName("##Tooltip_00");
        EXPECT_EQ(ayuda != nullptr && ayuda->Active, c.cortado);
    }
}

TEST(Dona, SegmentoBajoElPuntero) {
    D::DonaComposicion d;
    d.total = 4;
    d.segmentos = {{"A", 1, 25, {}}, {"B", 0, 0, {}}, {"C", 3, 75, {}}};
    const float lado = 200.0f;  // R 90, ri 54
    struct Caso {
        ImVec2 rel;
        std::optional<std::size_t> esperado;
    };
    const Caso casos[] = {
        {{70, 0}, 2},    // right: the first quarter ends there, both touch; the later one wins
        {{50, -50}, 0},  // upper right
        {{-70, 0}, 2},   // left
        {{0, -40}, std::nullopt},  // in the hole
        {{5, -92}, 0},             // between R and R + 4
        {{60, -70}, 0},
        {{0, 92}, 2},
        {{0, 95}, std::nullopt},   // beyond R + 4
        {{-5, -100}, std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(segmento_bajo_puntero(d, lado, c.rel), c.esperado) << c.rel.x << "," << c.rel.y;
    D::DonaComposicion vacia;
    vacia.total = 0;
    vacia.segmentos = {{"A", 1, 100, {}}};
    EXPECT_EQ(segmento_bajo_puntero(vacia, lado, ImVec2(60, -70)), std::nullopt);
    // Brightened in linear light, limited to 255.
    EXPECT_EQ(color_segmento_resaltado({255, 0, 128}), (ColorRgba{255, 0, 138, 255}));
}

// ---- Tables ----------------------------------------------------------------------------------

TEST(TablasTablero, ColorDeCalor) {
    const ColorRgba acento = rgb(0x3898EC), fondo = rgb(0x0D1117);
    const ColorRgba tenue = velto::multiplicar_gamma(fondo, 0.4f);
    struct Caso {
        double v, maximo;
        ColorRgba esperado;
    };
    const Caso casos[] = {
        {1, 100, tenue},                                          // r = 0.01: not above
        {100, 100, ColorRgba{28, 76, 118, 128}},                  // the maximum: accent at 0.5
        {200, 100, ColorRgba{28, 76, 118, 128}},                  // clamped
        {50, 100, velto::multiplicar_gamma(acento, 0.29f)},
        {-5, 100, tenue},
        {kNaN, 100, tenue},
        {5, 0, ColorRgba{28, 76, 118, 128}},                      // m at least 1e-9
        {0, 0, tenue},
        {5, kNaN, ColorRgba{28, 76, 118, 128}},                   // m taken as 1e-9
        {kInf, 100, ColorRgba{28, 76, 118, 128}},
    };
    for (const Caso& c : casos) EXPECT_EQ(color_calor(c.v, c.maximo, acento, fondo), c.esperado) << c.v << " " << c.maximo;
}

// Value axes over a million read in the suite's thousands format, never "1e+06".
TEST(GraficosTablero, EtiquetasDelEjeDeValores) {
    const std::pair<double, std::string_view> casos[] = {
        {0, "0"},           {50000, "50,000"},        {1e6, "1,000,000"}, {2.5e6, "2,500,000"},
        {-1200, "-1,200"},  {0.5, "0.50"},            {1234.25, "1,234.25"}, {1e15, "1,000,000,000,000,000"},
    };
    for (const auto& [v, t] : casos) EXPECT_EQ(etiqueta_eje(v), t) << v;
}

// The legend drawn at the top right keeps clear of the data: the axis reaches high enough
// that the data's top stays under the legend's rows.
TEST(GraficosTablero, TechoParaLaLeyenda) {
    struct Caso {
        double minimo, alto;
        float plot;
        int filas;
    };
    for (const Caso& c : std::vector<Caso>{{0, 100, 300, 3}, {0, 2.4e6, 220, 2}, {-50, 50, 400, 1}, {0, 10, 120, 8}}) {
        const double techo = techo_con_leyenda(c.minimo, c.alto, c.plot, c.filas);
        // The share of the plot the data's top leaves free above it, against the legend's.
        const double libre = (techo - c.alto) / (techo - c.minimo);
        const double leyenda = (20.0 + 16.0 * c.filas) / std::max(c.plot - 44.0, 40.0);
        EXPECT_GE(libre + 1e-6, std::min(leyenda, 0.6)) << c.alto;
    }
    EXPECT_EQ(techo_con_leyenda(0, 0, 300, 3), 0.0);
    EXPECT_TRUE(std::isnan(techo_con_leyenda(0, kNaN, 300, 3)));
}

// A pivot card one column wide shows every column whole, the "%" one too: the labels and
// the value's header give way, then the gaps, then the cells shrink; no figure is pushed
// past a sideways scroll (sums of nine digits in a card 215 wide too).
TEST(TablasTablero, PivotEstrechoSinCortarCifras) {
    struct Caso {
        double valor;
        float ancho;
    };
    for (const Caso& c : {Caso{156367.0, 230.0f}, Caso{314668548.0, 215.0f}}) {
        velto::ArnesImGui arnes;
        D::TablaPivot t{"Ruta comercial", "Suma de Unidades vendidas", {}, 0};
        for (const char* r : {"Ruta Occidente", "Ruta Norte", "Ruta Centro Histórico"}) {
            t.filas.push_back({r, 6089, c.valor});
            t.total += c.valor;
        }
        const PaletaTablero p = PaletaTablero::para_tema(velto::TemaSuite::Oscuro);
        for (int i = 0; i < 2; ++i) {
            arnes.cuadro([&] {
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(c.ancho, 260));
                ImGui::Begin("tarjeta", nullptr, ImGuiWindowFlags_NoDecoration);
                tabla_pivot(t, "w-1", velto::rgb(0x3898EC), p);
                ImGui::End();
            });
        }
        const ImGuiWindow* w = nullptr;
        for (ImGuiWindow* v : arnes.contexto()->Windows)
            if (std::string_view(v->Name).find("vanta_pivot_scr") != std::string_view::npos) w = v;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ScrollMax.x, 0.0f) << c.valor;
    }
}

// A pivot and a matrix of 200,000 rows in a card: a frame builds and draws the header and
// the dozen rows in view, the scroll area still reaches the last row, and once scrolled the
// rows laid out are those at the top of the view.
TEST(TablasTablero, SoloSeDisponenLasFilasALaVista) {
    constexpr std::size_t kFilas = 200'000, kDestino = 150'000;
    D::TablaPivot pivot{"Grupo", "Suma", {}, 1.0};
    pivot.filas.assign(kFilas, {"g", 1, 1.0});
    D::MatrizCruce matriz;
    matriz.etiqueta_fila = "Grupo";
    matriz.columnas = {"A", "B"};
    matriz.filas.assign(kFilas, {});  // rows without values: empty cells, built in no time
    struct Caso {
        const char* area;
        float paso;  // a row and the gap under it
        std::function<FilasDispuestas()> tabla;
    };
    const PaletaTablero p = PaletaTablero::para_tema(velto::TemaSuite::Oscuro);
    const std::vector<Caso> casos = {
        {"vanta_pivot_scr", 24.0f, [&] { return tabla_pivot(pivot, "w-1", velto::rgb(0x3898EC), p); }},
        {"vanta_matriz_scr", 23.0f, [&] { return tabla_matriz(matriz, "w-2", velto::rgb(0x3898EC), p); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.area);
        velto::ArnesImGui arnes;
        FilasDispuestas dispuestas;
        const auto cuadro = [&] {
            arnes.cuadro([&] {
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(400, 260));
                ImGui::Begin("tarjeta", nullptr, ImGuiWindowFlags_NoDecoration);
                dispuestas = c.tabla();
                ImGui::End();
            });
        };
        cuadro();
        cuadro();
        EXPECT_EQ(dispuestas.primera, 0u);
        EXPECT_GT(dispuestas.cuantas, 5u);
        EXPECT_LE(dispuestas.cuantas, 12u);
        ImGuiWindow* area = nullptr;
        for (ImGuiWindow* v : arnes.contexto()->Windows)
            if (std::string_view(v->Name).find(c.area) != std::string_view::npos) area = v;
        ASSERT_NE(area, nullptr);
        EXPECT_FLOAT_EQ(area->ContentSize.y, static_cast<float>(kFilas + 1) * c.paso - (c.paso - 19.0f));
        // The destination's row (the header is the grid's first) at the top of the view.
        ImGui::SetScrollY(area, static_cast<float>(kDestino + 1) * c.paso);
        cuadro();
        cuadro();
        EXPECT_EQ(dispuestas.primera, kDestino);
        EXPECT_LE(dispuestas.cuantas, 12u);
        ImGui::SetScrollY(area, area->ScrollMax.y);
        cuadro();
        cuadro();
        EXPECT_EQ(dispuestas.primera + dispuestas.cuantas, kFilas);
        EXPECT_LE(dispuestas.cuantas, 12u);
    }
}

TEST(TablasTablero, Textos) {
    EXPECT_EQ(texto_extremo(std::nullopt), "—");
    EXPECT_EQ(texto_extremo(std::pair<std::string, double>{"Distribuidora Sur", 12500.4}), "Distribuido.. (12,500)");
    EXPECT_EQ(texto_participacion(25, total_pivot(200)), "12.5%");
    EXPECT_EQ(texto_participacion(200, total_pivot(200)), "100.0%");
    EXPECT_EQ(texto_participacion(-50, total_pivot(200)), "-25.0%");
    EXPECT_EQ(total_pivot(0), 1.0);
    EXPECT_EQ(total_pivot(1e-13), 1.0);
    EXPECT_EQ(texto_participacion(3.5, total_pivot(0)), "350.0%");
    EXPECT_EQ(truncar_texto("Columna Quince!", 12), "Columna Qu..");
}

// ---- Whole frames ----------------------------------------------------------------------------

// Every body of the list, each in its own card-sized window.
std::vector<D> todos_los_cuerpos(double x) {
    std::vector<D> v;
    v.push_back({D::BarrasCategoria{3.0, {{"A", x, 1, 50}, {"B", 2, 1, x}}, "Suma", 4, x, true, false, false}});
    v.push_back({D::BarrasCategoria{x, {{"A", x, 1, 50}, {"B", 2, 1, 5}}, "Suma", 4, 2, true, true, false}});
    v.push_back({D::Pareto{{{"A", x, 50, x, true}, {"B", 3, 50, 100, false}}, 4, 1}});
    v.push_back({D::DonaComposicion{{{"A", x, x, {1, 2, 3}}, {"B", 3, 50, {4, 5, 6}}}, x}});
    v.push_back({D::LineaTendencia{{{0, x}, {1, 2}, {x, 3}}, {{0, 1}, {1, x}}, "X", "Y", 3, x, 3}});
    v.push_back({D::LineaTiempo{{{"Ene", x, x, 1}, {"Feb", 2, 3, 1}}, "Venta", x, x, true, false,
                                vanta::GranularidadTiempo::Mes}});
    v.push_back({D::Histograma{{{"a", x, 2, 3, x}, {"b", 2, x, 1, 10}}, "Venta", 4, x, x, x, true}});
    v.push_back({D::BarrasSegmentadas{{"A", "B"}, {{"S1", {x, 1}, {1, 2, 3}}, {"S2", {2, x}, {3, 2, 1}}}, "Suma", x,
                                      true}});
    v.push_back({D::BarrasSegmentadas{{"A", "B"}, {{"S1", {x, 1}, {1, 2, 3}}, {"S2", {2, x}, {3, 2, 1}}}, "Suma", x,
                                      false}});
    v.push_back({D::MatrizCruce{"Ruta", "Mes", {"Ene", "Feb"}, {{"Norte", {x, 2}, {{"Ene", x}}, std::nullopt, x}},
                                "Suma", x, x, true}});
    v.push_back({D::Dispersion{x, {{x, 1}, {2, x}, {3, 4}}, "X", "Y", 3}});
    v.push_back({D::TablaPivot{"Ruta", "Venta", {{"Norte", 12500, x}, {"Sur", 3, 2}}, x}});
    return v;
}

bool dibujo_finito(const ImDrawData* dd) {
    for (int l = 0; l < dd->CmdListsCount; ++l) {
        const ImDrawList* dl = dd->CmdLists[l];
        for (const ImDrawVert& v : dl->VtxBuffer) {
            if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y)) return false;
        }
        for (const ImDrawCmd& c : dl->CmdBuffer) {
            if (!std::isfinite(c.ClipRect.x) || !std::isfinite(c.ClipRect.w)) return false;
        }
    }
    return true;
}

TEST(CuerposTablero, NingunValorNoFinitoLlegaAlDibujo) {
    velto::ArnesImGui arnes(ImVec2(1400, 900));
    const PaletaTablero p = paleta_estilo(vanta::EstiloDashboard{}, PaletaTablero::para_tema(velto::TemaSuite::Oscuro)).paleta;
    for (const double x : {kNaN, kInf, -kInf, 7.0}) {
        const std::vector<D> cuerpos = todos_los_cuerpos(x);
        auto ui = [&] {
            for (std::size_t i = 0; i < cuerpos.size(); ++i) {
                ImGui::SetNextWindowPos(ImVec2(static_cast<float>(i % 4) * 350.0f, static_cast<float>(i / 4) * 300.0f));
                ImGui::SetNextWindowSize(ImVec2(340, 290));
                ImGui::Begin(std::string("c").append(std::to_string(i)).c_str(), nullptr, ImGuiWindowFlags_NoDecoration);
                EXPECT_TRUE(cuerpo_widget(cuerpos[i], std::string("w").append(std::to_string(i)), rgb(0x3898EC), p));
                ImGui::End();
            }
        };
        // The pointer over every card's centre in turn: hover texts and tooltips too.
        for (std::size_t i = 0; i < cuerpos.size(); ++i) {
            arnes.mover_raton(ImVec2(static_cast<float>(i % 4) * 350.0f + 170.0f, static_cast<float>(i / 4) * 300.0f + 150.0f));
            arnes.cuadro(ui);
            EXPECT_TRUE(dibujo_finito(arnes.datos_dibujo())) << x << " " << i;
        }
    }
    EXPECT_FALSE(cuerpo_widget(D{D::SinDatos{"Sin categorías para graficar."}}, "w", rgb(0x3898EC), p));
}

// A card's message is wrapped to its box: every line fits, no character is cut in two, and
// the lines joined by spaces give the message back.
TEST(CuerposTablero, MensajeEnLineasDelAnchoDeLaCaja) {
    velto::ArnesImGui arnes;
    struct Caso {
        std::string texto;
        float ancho;
        std::size_t lineas_min, lineas_max;
    };
    const std::vector<Caso> casos = {
        {"Calculando...", 192, 1, 1},
        {"", 192, 1, 1},
        {"Error en fórmula: Argumentos inválidos para BUSCARX: se esperaba un valor, no una columna", 192, 3, 6},
        {"ñññññññññññññññññññññññññññññññññññññ", 40, 3, 40},
    };
    for (const Caso& c : casos) {
        const std::vector<std::string> lineas = lineas_mensaje(c.texto, c.ancho, 12.5f);
        EXPECT_GE(lineas.size(), c.lineas_min) << c.texto;
        EXPECT_LE(lineas.size(), c.lineas_max) << c.texto;
        std::string unidas;
        for (const std::string& l : lineas) {
            EXPECT_LE(velto::medir_texto(l, 12.5f).x, c.ancho + 0.5f) << l;
            EXPECT_NE(static_cast<unsigned char>(l.empty() ? 'a' : l.front()) & 0xC0, 0x80) << l;
            const bool sin_espacio = c.texto.find(' ') == std::string::npos;
            if (!unidas.empty() && !sin_espacio) unidas += ' ';
            unidas += l;
        }
        EXPECT_EQ(unidas, c.texto);
    }
}

TEST(CuerposTablero, DosTarjetasDelMismoTipoGuardanSuZoom) {
    velto::ArnesImGui arnes(ImVec2(800, 400));
    velto::olvidar_estados_graficos();
    const PaletaTablero p = PaletaTablero::para_tema(velto::TemaSuite::Claro);
    const D d{D::BarrasCategoria{std::nullopt, {{"A", 5, 1, 50}, {"B", 2, 1, 20}}, "Suma", 7, 3, false, false, false}};
    auto ui = [&] {
        for (int i = 0; i < 2; ++i) {
            ImGui::SetNextWindowPos(ImVec2(static_cast<float>(i) * 400.0f, 0));
            ImGui::SetNextWindowSize(ImVec2(390, 390));
            ImGui::Begin(i == 0 ? "a" : "b", nullptr, ImGuiWindowFlags_NoDecoration);
            cuerpo_widget(d, i == 0 ? "w1" : "w2", rgb(0x3898EC), p);
            ImGui::End();
        }
    };
    velto::EstadoGrafico& e1 = velto::estado_grafico(velto::id_grafico("vanta_barras", "w1"));
    velto::EstadoGrafico& e2 = velto::estado_grafico(velto::id_grafico("vanta_barras", "w2"));
    arnes.mover_raton(ImVec2(200, 200));
    arnes.cuadro(ui);
    // The wheel alone scrolls, it does not zoom; Ctrl+wheel zooms.
    arnes.rueda(1.0f);
    arnes.cuadro(ui);
    EXPECT_FALSE(e1.vista);
    arnes.modificadores(true, false);
    arnes.rueda(1.0f);
    arnes.cuadro(ui);
    arnes.modificadores(false, false);
    arnes.cuadro(ui);
    EXPECT_TRUE(e1.vista);
    EXPECT_FALSE(e2.vista);
    velto::olvidar_estados_graficos();
}

}  // namespace
}  // namespace vanta_ui::prueba
