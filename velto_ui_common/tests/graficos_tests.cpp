#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/graficos.hpp"

namespace velto {
namespace {

TEST(Graficos, MarcasDeEje) {
    EXPECT_EQ(marcas_eje(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(marcas_eje(-1, 1, 4), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
    EXPECT_EQ(marcas_eje(13, 87, 4), (std::vector<double>{20, 40, 60, 80}));
    EXPECT_TRUE(marcas_eje(5, 5, 4).empty());
    EXPECT_TRUE(marcas_eje(0, std::numeric_limits<double>::infinity(), 4).empty());
}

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

TEST(Graficos, ZoomYDesplazamiento) {
    const VistaGrafico v{0, 10, 0, 100};
    EXPECT_EQ(zoom_vista(v, 0.5, 0.5, 0.5), (VistaGrafico{2.5, 7.5, 25, 75}));
    EXPECT_EQ(zoom_vista(v, 0.0, 0.0, 0.5), (VistaGrafico{0, 5, 0, 50}));
    EXPECT_EQ(desplazar_vista(v, 0.1, -0.5), (VistaGrafico{1, 11, -50, 50}));
}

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
    const float x = 58 + static_cast<float>((0 - v.x0) / (v.x1 - v.x0)) * 530;
    const float y = 374 - static_cast<float>((0 - v.y0) / (v.y1 - v.y0)) * 364;
    arnes.mover_raton(ImVec2(x + 3, y - 3));
    arnes.cuadro(ui);
    arnes.cuadro(ui);
    ASSERT_TRUE(r.punto);
    EXPECT_EQ(*r.punto, 0u);
    arnes.rueda(1.0f);
    arnes.cuadro(ui);
    ASSERT_TRUE(estado.vista);
    EXPECT_LT(estado.vista->x1 - estado.vista->x0, v.x1 - v.x0);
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

}  // namespace
}  // namespace velto
