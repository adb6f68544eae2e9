/*
 * Checks the chart helpers and the plot widget. The pure functions (axis marks, views, point
 * texts, colours) are compared with values worked out by hand. The interactive tests set pointer,
 * wheel or button first, then run a frame, and read the response and the state kept for the plot.
 * They turn data into screen points through the plot area of a 600 x 400 window at the origin, so
 * a change of margins or padding moves what they point at.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/graficos.hpp"

namespace velto {
namespace {

// Marks are multiples of a round step that fall inside the range: 13 to 87 in 4 parts would be
// 18.5 each, the step becomes 20, and the marks run from 20 to 80. A range of no width or an
// infinite one gives none.
TEST(Graficos, MarcasDeEje) {
    EXPECT_EQ(marcas_eje(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(marcas_eje(-1, 1, 4), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
    EXPECT_EQ(marcas_eje(13, 87, 4), (std::vector<double>{20, 40, 60, 80}));
    EXPECT_TRUE(marcas_eje(5, 5, 4).empty());
    EXPECT_TRUE(marcas_eje(0, std::numeric_limits<double>::infinity(), 4).empty());
}

// Bars without x stand at 0, 1 and 2, each taking one unit, hence -0.5 to 2.5. The point whose x
// is NaN must not widen the view, and no data at all must still give a view with width and height,
// since positions are divided by them.
TEST(Graficos, VistaAjustada) {
    const SerieGrafico barras{"b", {}, {3, -1, 5}, rgb(0x3898EC)};
    const VistaGrafico vb = vista_ajustada(TipoGrafico::Barras, std::span(&barras, 1));
    EXPECT_DOUBLE_EQ(vb.x0, -0.5);
    EXPECT_DOUBLE_EQ(vb.x1, 2.5);
    EXPECT_LT(vb.y0, -1.0);
    EXPECT_GT(vb.y1, 5.0);
    const SerieGrafico puntos{"p", {1, 2, std::nan("")}, {10, 20, 99}, rgb(0x3898EC)};
    const VistaGrafico vp = vista_ajustada(TipoGrafico::Dispersion, std::span(&puntos, 1));
    EXPECT_LT(vp.x0, 1.0);
    EXPECT_GT(vp.x1, 2.0);
    EXPECT_LT(vp.x1, 3.0);
    const VistaGrafico vacia = vista_ajustada(TipoGrafico::Lineas, {});
    EXPECT_LT(vacia.x0, vacia.x1);
    EXPECT_LT(vacia.y0, vacia.y1);
}

// The centre is a fraction of the view and stays put: halving 0 to 10 around 0.5 keeps 5 in place
// and gives 2.5 to 7.5, around 0 it gives 0 to 5. Panning is in fractions too: 0.1 of 10 moves x
// by 1, -0.5 of 100 moves y by -50.
TEST(Graficos, ZoomYDesplazamiento) {
    const VistaGrafico v{0, 10, 0, 100};
    EXPECT_EQ(zoom_vista(v, 0.5, 0.5, 0.5), (VistaGrafico{2.5, 7.5, 25, 75}));
    EXPECT_EQ(zoom_vista(v, 0.0, 0.0, 0.5), (VistaGrafico{0, 5, 0, 50}));
    EXPECT_EQ(desplazar_vista(v, 0.1, -0.5), (VistaGrafico{1, 11, -50, 50}));
}

// A category is picked by the point's index and replaces its x: point 0 shows "Ene", not 1.5.
TEST(Graficos, TextoDelPunto) {
    const SerieGrafico s{"Ventas", {1.5, 2}, {10, 20.25}, rgb(0x3898EC)};
    EXPECT_EQ(texto_punto_grafico(TipoGrafico::Lineas, s, 1, {}), "Ventas\nx: 2\ny: 20.25");
    const std::vector<std::string> cat = {"Ene", "Feb"};
    EXPECT_EQ(texto_punto_grafico(TipoGrafico::Barras, s, 0, cat), "Ventas\nx: Ene\ny: 10");
}

TEST(Graficos, HoverRuedaYDobleClic) {
    ArnesImGui arnes(ImVec2(600, 400));
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Oscuro);
    const SerieGrafico s{"s", {0, 10}, {0, 10}, rgb(0x3898EC)};
    EstadoGrafico estado;
    RespuestaGrafico r;
    auto ui = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("c", nullptr, ImGuiWindowFlags_NoDecoration);
        r = grafico("g", TipoGrafico::Dispersion, std::span(&s, 1), estado, p, ImVec2(600, 400));
        ImGui::End();
        ImGui::PopStyleVar();
    };
    // Plot area (58,10)-(588,374); the first point sits 5% inside its lower-left corner.
    const VistaGrafico v = vista_ajustada(TipoGrafico::Dispersion, std::span(&s, 1));
    // With 5 % added on each side the view is -0.5 to 10.5, so the point lies about 24 to the
    // right of 58. Screen y grows downwards, so it is subtracted from the bottom edge.
    const float x = 58 + static_cast<float>((0 - v.x0) / (v.x1 - v.x0)) * 530;
    const float y = 374 - static_cast<float>((0 - v.y0) / (v.y1 - v.y0)) * 364;
    arnes.mover_raton(ImVec2(x + 3, y - 3));
    arnes.cuadro(ui);
    // The toolkit decides what is hovered from the windows of the previous frame, so the first
    // frame only creates the window.
    arnes.cuadro(ui);
    ASSERT_TRUE(r.punto);
    EXPECT_EQ(*r.punto, 0u);
    arnes.rueda(1.0f);
    arnes.cuadro(ui);
    ASSERT_TRUE(estado.vista);
    EXPECT_LT(estado.vista->x1 - estado.vista->x0, v.x1 - v.x0);
    // Each button change gets its own frame, so the toolkit sees two separate presses; they come
    // two frames apart at one place and count as a double click, which drops the zoomed view.
    arnes.boton_raton(0, true);
    arnes.cuadro(ui);
    arnes.boton_raton(0, false);
    arnes.cuadro(ui);
    arnes.boton_raton(0, true);
    arnes.cuadro(ui);
    arnes.boton_raton(0, false);
    arnes.cuadro(ui);
    EXPECT_FALSE(estado.vista);
}

TEST(Graficos, ColoresEnLuzLineal) {
    struct Caso {
        ColorRgba entrada;
        float k;
        ColorRgba esperado;
    };
    const Caso casos[] = {
        // The bar fill: 20 % in linear light, alpha included.
        {rgb(0x3898EC), 0.2f, ColorRgba{22, 71, 114, 51}},
        {rgb(0xFFFFFF), 0.2f, ColorRgba{124, 124, 124, 51}},
        {rgb(0x000000), 0.2f, ColorRgba{0, 0, 0, 51}},
        {rgb(0x3898EC), 1.0f, rgb(0x3898EC)},
    };
    // White at 0.2 encodes to about 0.4845, that is 124, while alpha scales directly: 255 x 0.2 =
    // 51.
    for (const Caso& c : casos) EXPECT_EQ(multiplicar_lineal(c.entrada, c.k), c.esperado);
    // 255 is held at the top, 0 stays 0, and 128 becomes 138 rather than the 151 of scaling the
    // stored value.
    EXPECT_EQ(aclarar_lineal(ColorRgba{255, 0, 128, 255}, 1.18f), (ColorRgba{255, 0, 138, 255}));
    // sRGB is a straight line near black and a power curve above; the 256 byte values cover both.
    for (int v = 0; v <= 255; ++v) {
        const float c = static_cast<float>(v) / 255.0f;
        EXPECT_NEAR(lineal_a_srgb(srgb_a_lineal(c)), c, 1e-5f) << v;
    }
    // Premultiplied to the toolkit's straight alpha.
    EXPECT_EQ((ColorRgba{22, 71, 114, 51}).recto(), (ColorRgba{110, 255, 255, 51}));
    // Each channel is divided by alpha: 28 x 255 / 128 rounds to 56.
    EXPECT_EQ((ColorRgba{28, 76, 118, 128}).recto(), (ColorRgba{56, 151, 235, 128}));
    // Zero alpha cannot be divided by, so the result is all zero whatever the channels hold.
    EXPECT_EQ((ColorRgba{9, 9, 9, 0}).recto(), (ColorRgba{0, 0, 0, 0}));
    EXPECT_EQ(rgb(0x123456).recto(), rgb(0x123456));
}

// One plot of a bar chart, a line, points and two reference lines in a 600 x 400 window.
class PlotPrueba : public ::testing::Test {
protected:
    ArnesImGui arnes{ImVec2(600, 400)};
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Oscuro);
    std::vector<BarraGrafico> barras;
    std::vector<PuntoGrafico> linea{{0, 1}, {1, 3}, {2, 2}};
    RespuestaGrafico r;
    void SetUp() override {
        // The state is kept by id and outlives each Plot, so a hidden element or a zoom would
        // otherwise reach the next test.
        olvidar_estados_graficos();
        for (int i = 0; i < 3; ++i) barras.push_back(BarraGrafico{static_cast<double>(i), 2.0 + i, 0.5, 0, false, "b"});
    }
    void TearDown() override { olvidar_estados_graficos(); }
    void cuadro(ImGuiID id = 7) {
        arnes.cuadro([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(600, 400));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("c", nullptr, ImGuiWindowFlags_NoDecoration);
            Plot plot(id, ImVec2(600, 400), p);
            // Including -10 leaves an empty band under the bars, which the hover test needs.
            plot.sin_rueda().leyenda().incluir_y(-10.0);
            plot.barras("Barras", rgb(0x3898EC), barras);
            plot.linea("Línea", linea, 2.0f, rgb(0xE5A93B), 5.0f);
            plot.referencia_horizontal("Meta", 4.0, rgb(0x3FB97D), 5.0f);
            r = plot.mostrar();
            ImGui::End();
            ImGui::PopStyleVar();
        });
    }
};

TEST_F(PlotPrueba, LeyendaOcultaUnElementoPorSuNombre) {
    cuadro();
    // The legend's first row sits at the top-right corner of the plot area.
    const ImVec2 fila(520, 10 + 6 + 4 + 8);
    arnes.clic(fila, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("c", nullptr, ImGuiWindowFlags_NoDecoration);
        Plot plot(7, ImVec2(600, 400), p);
        plot.leyenda();
        plot.barras("Barras", rgb(0x3898EC), barras);
        plot.linea("Línea", linea, 2.0f, rgb(0xE5A93B), 5.0f);
        r = plot.mostrar();
        ImGui::End();
        ImGui::PopStyleVar();
    });
    const EstadoGrafico& e = estado_grafico(7);
    ASSERT_EQ(e.ocultos.size(), 1u);
    EXPECT_EQ(e.ocultos[0], "Barras");
    // Another identity keeps its own state.
    EXPECT_TRUE(estado_grafico(8).ocultos.empty());
}

TEST_F(PlotPrueba, RuedaApagadaYZoomConControl) {
    arnes.mover_raton(ImVec2(300, 200));
    cuadro();
    arnes.rueda(1.0f);
    cuadro();
    EXPECT_FALSE(estado_grafico(7).vista);
    // The same wheel step now zooms: sin_rueda turns off only the wheel without Control.
    arnes.modificadores(true, false);
    arnes.rueda(1.0f);
    cuadro();
    EXPECT_TRUE(estado_grafico(7).vista);
}

TEST_F(PlotPrueba, BarraBajoElPuntero) {
    // Bars from x -0.25 to 2.25, y from -10 (included) to 4 (reference line); the view adds 5 %.
    arnes.mover_raton(ImVec2(300, 330));
    cuadro();
    cuadro();
    // Below zero nothing is hovered; over the middle bar near its base it is.
    EXPECT_FALSE(r.serie && r.punto && *r.serie == 0);
    // 5 % of 2.5 is 0.125 and 5 % of 14 is 0.7. The target (1, 1) is inside the middle bar, which
    // reaches 3, and well below the line's point at (1, 3).
    const VistaGrafico v{-0.25 - 0.125, 2.25 + 0.125, -10 - 0.7, 4 + 0.7};
    const float x = 58 + static_cast<float>((1.0 - v.x0) / (v.x1 - v.x0)) * 530;
    const float y = 374 - static_cast<float>((1.0 - v.y0) / (v.y1 - v.y0)) * 364;
    arnes.mover_raton(ImVec2(x, y));
    cuadro();
    cuadro();
    ASSERT_TRUE(r.serie);
    EXPECT_EQ(*r.serie, 0u);
    EXPECT_EQ(*r.punto, 1u);
}

TEST_F(PlotPrueba, LineaDeReferenciaMuestraSuNombre) {
    // "Meta" at y = 4 in a view from -10.7 to 4.7.
    const float y = 374 - static_cast<float>((4.0 + 10.7) / 15.4) * 364;
    // At x = 100 the pointer is left of the line's first point and above the first bar, so only
    // the reference is near; two points off it still counts.
    arnes.mover_raton(ImVec2(100, y + 2));
    cuadro();
    cuadro();
    ASSERT_TRUE(r.serie);
    EXPECT_EQ(*r.serie, 2u);
}

// Without vertex offsets in the renderer, a plot of many points stops before the list's limit.
TEST(Graficos, MuchosPuntosSinDesbordarLaLista) {
    ArnesImGui arnes(ImVec2(600, 400));
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Claro);
    std::vector<PuntoGrafico> puntos;
    // At four vertices a point, 20000 points would need 80000, past the 65536 that 16-bit indices
    // reach.
    for (int i = 0; i < 20000; ++i) puntos.emplace_back(i % 200, i / 200);
    arnes.cuadro([&] {
        ImGui::Begin("c");
        Plot plot(9, ImVec2(500, 300), p);
        plot.puntos("p", puntos, 4.0f, rgb(0x3898EC));
        plot.linea("l", puntos, 2.0f, rgb(0xE5A93B), 4.0f);
        plot.mostrar();
        ImGui::End();
    });
    EXPECT_NE(arnes.datos_dibujo(), nullptr);
    // This test does not use the fixture, so it clears the state of its plot itself.
    olvidar_estados_graficos();
}

}  // namespace
}  // namespace velto
