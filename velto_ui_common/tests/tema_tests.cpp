#include <gtest/gtest.h>

#include <cstring>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
namespace {

struct CasoPaleta {
    TemaSuite tema;
    ColorRgba PaletaSuite::*campo;
    std::uint32_t hex;
};

TEST(Paleta, ValoresDeCadaTema) {
    const CasoPaleta casos[] = {
        {TemaSuite::Oscuro, &PaletaSuite::fondo_base, 0x12161C},
        {TemaSuite::Oscuro, &PaletaSuite::fondo_tarjeta, 0x1E2530},
        {TemaSuite::Oscuro, &PaletaSuite::acento, 0x3898EC},
        {TemaSuite::Oscuro, &PaletaSuite::texto_suave, 0x8E9DB0},
        {TemaSuite::Oscuro, &PaletaSuite::ambar, 0xE5A93B},
        {TemaSuite::Claro, &PaletaSuite::fondo_base, 0xF2F4F7},
        {TemaSuite::Claro, &PaletaSuite::fondo_tarjeta, 0xFFFFFF},
        {TemaSuite::Claro, &PaletaSuite::acento, 0x1565C0},
        {TemaSuite::Claro, &PaletaSuite::texto, 0x18202B},
        {TemaSuite::Claro, &PaletaSuite::gris, 0x8A96A6},
        {TemaSuite::Claro, &PaletaSuite::ambar, 0xC77700},
    };
    for (const auto& c : casos) {
        const PaletaSuite p = PaletaSuite::para_tema(c.tema);
        EXPECT_EQ(p.*c.campo, rgb(c.hex)) << std::hex << c.hex;
        EXPECT_EQ((p.*c.campo).a, 255);
    }
    for (TemaSuite t : {TemaSuite::Oscuro, TemaSuite::Claro}) {
        const PaletaSuite p = PaletaSuite::para_tema(t);
        EXPECT_EQ(p.ambar, p.acento_secundario);
    }
}

TEST(Paleta, MultiplicarGamma) {
    struct Caso {
        ColorRgba entrada;
        float factor;
        ColorRgba salida;
    };
    const Caso casos[] = {
        {rgb(0x3898EC), 0.3f, ColorRgba{17, 46, 71, 77}},
        {rgb(0x1565C0), 0.3f, ColorRgba{6, 30, 58, 77}},
        {rgb(0x28B472), 0.88f, ColorRgba{35, 158, 100, 224}},
        {ColorRgba{200, 200, 200, 255}, 2.0f, ColorRgba{255, 255, 255, 255}},
        {rgb(0x7C6AF0), 0.18f, ColorRgba{22, 19, 43, 46}},
    };
    for (const auto& c : casos) EXPECT_EQ(multiplicar_gamma(c.entrada, c.factor), c.salida);
}

bool estilos_iguales(const ImGuiStyle& a, const ImGuiStyle& b) { return std::memcmp(&a, &b, sizeof(ImGuiStyle)) == 0; }

TEST(Tema, CambiarYVolverDaElMismoEstilo) {
    ArnesImGui arnes;
    aplicar_tema_suite(TemaSuite::Oscuro);
    const ImGuiStyle primero = ImGui::GetStyle();
    aplicar_tema_suite(TemaSuite::Claro);
    EXPECT_FALSE(estilos_iguales(primero, ImGui::GetStyle()));
    aplicar_tema_suite(TemaSuite::Oscuro);
    EXPECT_TRUE(estilos_iguales(primero, ImGui::GetStyle()));
}

TEST(Tema, ValoresDelEstilo) {
    const ImGuiStyle s = estilo_suite(TemaSuite::Oscuro);
    EXPECT_EQ(s.ItemSpacing.x, 8.0f);
    EXPECT_EQ(s.ItemSpacing.y, 6.0f);
    EXPECT_EQ(s.FramePadding.x, 10.0f);
    EXPECT_EQ(s.FramePadding.y, 5.0f);
    EXPECT_EQ(s.WindowRounding, 8.0f);
    EXPECT_EQ(s.FrameRounding, 5.0f);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_Text]), rgb(0xE6EDF5).u32());
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_FrameBg]), rgb(0x12161C).u32());
    const ImGuiStyle c = estilo_suite(TemaSuite::Claro);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(c.Colors[ImGuiCol_Text]), rgb(0x18202B).u32());
    EXPECT_NEAR(c.Colors[ImGuiCol_TextSelectedBg].w, 77.0f / 255.0f, 1e-6);
}

TEST(MarcoTarjeta, ValoresDelMarco) {
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Claro);
    const MarcoTarjeta m = marco_tarjeta(p);
    EXPECT_EQ(m.margen_interior, 14.0f);
    EXPECT_EQ(m.margen_exterior, 0.0f);
    EXPECT_EQ(m.radio, 8.0f);
    EXPECT_EQ(m.relleno, p.fondo_tarjeta);
    EXPECT_EQ(m.color_borde, p.borde);
    EXPECT_EQ(m.grosor_borde, 1.0f);
}

TEST(Botones, EtiquetaVaciaDaBotonMinimo) {
    EXPECT_EQ(tamano_boton_icono_texto(ImVec2(0, 0)).x, 35.0f);
    EXPECT_EQ(tamano_boton_icono_texto(ImVec2(0, 0)).y, 24.0f);
    ArnesImGui arnes;
    RespuestaWidget r;
    arnes.cuadro_en_ventana(
        [&] { r = boton_icono_texto(IconoSuite::Nuevo, "", rgb(0x28B472), PaletaSuite::para_tema(TemaSuite::Oscuro)); });
    EXPECT_FLOAT_EQ(r.max.x - r.min.x, 35.0f);
    EXPECT_FLOAT_EQ(r.max.y - r.min.y, 24.0f);
}

TEST(Botones, BotonConTextoInformaElClic) {
    ArnesImGui arnes;
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Oscuro);
    RespuestaWidget r;
    auto ui = [&] { r = boton_icono_texto(IconoSuite::Guardar, "Guardar", p.acento, p); };
    arnes.cuadro_en_ventana(ui);
    const ImVec2 centro((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    EXPECT_GT(r.max.x - r.min.x, 35.0f);
    bool clic = false;
    arnes.mover_raton(centro);
    arnes.boton_raton(0, true);
    arnes.cuadro_en_ventana([&] { ui(); clic |= r.clic; });
    arnes.boton_raton(0, false);
    arnes.cuadro_en_ventana([&] { ui(); clic |= r.clic; });
    EXPECT_TRUE(clic);
}

TEST(Botones, SoloIconoDeshabilitadoNoHaceClicPeroMuestraAyuda) {
    ArnesImGui arnes;
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Oscuro);
    RespuestaWidget r;
    auto ui = [&] { r = boton_solo_icono(IconoSuite::Deshacer, "Deshacer", p.acento, false, p); };
    arnes.cuadro_en_ventana(ui);
    EXPECT_FLOAT_EQ(r.max.x - r.min.x, 24.0f);
    EXPECT_FLOAT_EQ(r.max.y - r.min.y, 22.0f);
    const ImVec2 centro((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    bool clic = false;
    bool encima = false;
    arnes.mover_raton(centro);
    arnes.cuadro_en_ventana([&] { ui(); encima |= r.encima; });
    arnes.boton_raton(0, true);
    arnes.cuadro_en_ventana([&] { ui(); clic |= r.clic; });
    arnes.boton_raton(0, false);
    arnes.cuadro_en_ventana([&] { ui(); clic |= r.clic; });
    EXPECT_TRUE(encima);
    EXPECT_FALSE(clic);
}

}  // namespace
}  // namespace velto
