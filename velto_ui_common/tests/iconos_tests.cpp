/*
 * Checks icons as data rather than as pictures. The glyph and logo functions return lists of
 * shapes whose order, coordinates and colours are compared directly, and the window icons are 32 x
 * 32 RGBA buffers read one pixel at a time. Shape order matters throughout, since the tests pick
 * the background, outline or band by its index.
 */
#include <gtest/gtest.h>

#include "velto_ui_common/iconos.hpp"

namespace velto {
namespace {

// Floats are compared exactly, which holds because both lists are computed from the same corners
// and colour. Order counts too. A field of FormaIcono that is not listed here makes no difference
// to the result, so a new one has to be added by hand.
bool mismas_formas(const std::vector<FormaIcono>& a, const std::vector<FormaIcono>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const FormaIcono& x = a[i];
        const FormaIcono& y = b[i];
        if (x.tipo != y.tipo || x.a.x != y.a.x || x.a.y != y.a.y || x.b.x != y.b.x || x.b.y != y.b.y ||
            x.radio != y.radio || x.grosor != y.grosor || x.texto != y.texto || x.tam_texto != y.tam_texto ||
            !(x.color == y.color))
            return false;
    }
    return true;
}

TEST(Glifos, ParesQueDibujanLoMismo) {
    const ImVec2 a(10, 20), b(27, 35);
    const std::pair<int, int> pares[] = {{6, 36}, {9, 28}, {15, 16}, {30, 35}};
    for (auto [x, y] : pares) {
        EXPECT_TRUE(mismas_formas(formas_glifo_icono(a, b, IconoSuite(x), kBlanco),
                                  formas_glifo_icono(a, b, IconoSuite(y), kBlanco)))
            << x << " " << y;
    }
    // Two icons that do differ, so a comparison that accepted everything would fail here.
    EXPECT_FALSE(mismas_formas(formas_glifo_icono(a, b, IconoSuite(6), kBlanco),
                               formas_glifo_icono(a, b, IconoSuite(19), kBlanco)));
}

TEST(Glifos, TodosDibujanAlgo) {
    for (int i = 0; i < kNumIconos; ++i) {
        EXPECT_FALSE(formas_glifo_icono(ImVec2(0, 0), ImVec2(14, 14), IconoSuite(i), kBlanco).empty()) << i;
    }
}

// The text size is 0.85 of the inner height, held between 11 and 20. Height 17 gives 14 * 0.85 =
// 11.9; height 15 gives 10.2, raised to 11; height 40 gives 31.45, lowered to 20.
TEST(Glifos, TamanoDeFxAcotado) {
    struct Caso {
        float alto;
        float tam;
    };
    // inner height = alto - 3
    const Caso casos[] = {{5, 11}, {15, 11}, {17, 11.9f}, {40, 20}};
    for (const auto& c : casos) {
        const auto f = formas_glifo_icono(ImVec2(0, 0), ImVec2(20, c.alto), IconoSuite::Fx, kBlanco);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_NEAR(f[0].tam_texto, c.tam, 1e-4) << c.alto;
    }
}

TEST(Glifos, DisqueteEnBotonDeIcono) {
    // 17 x 15 button glyph: inner square 14 x 12 from (1.5, 1.5).
    const auto f = formas_glifo_icono(ImVec2(0, 0), ImVec2(17, 15), IconoSuite::Guardar, kBlanco);
    ASSERT_EQ(f.size(), 3u);
    // The inset is 1.12 on both axes, which is 0.08 of the inner width of 14. Taken from the
    // height of 12 it would be 0.96 vertically.
    EXPECT_NEAR(f[0].a.x, 1.5f + 1.12f, 1e-4);
    EXPECT_NEAR(f[0].a.y, 1.5f + 1.12f, 1e-4);
    EXPECT_NEAR(f[0].b.x, 1.5f + 14 - 1.12f, 1e-4);
    EXPECT_NEAR(f[0].b.y, 1.5f + 12 - 1.12f, 1e-4);
}

TEST(Glifos, BandasTenidas) {
    const ColorRgba c{200, 100, 50, 255};
    const auto pdf = formas_glifo_icono(ImVec2(0, 0), ImVec2(14, 14), IconoSuite::Pdf, c);
    ASSERT_EQ(pdf.size(), 3u);
    // The tinted band is the second shape in both icons, and its colour derives from the requested
    // one, so it follows whatever colour the caller passes.
    EXPECT_EQ(pdf[1].color, multiplicar_gamma(c, 0.32f));
    const auto ven = formas_glifo_icono(ImVec2(0, 0), ImVec2(14, 14), IconoSuite::VentanaTitulo, c);
    EXPECT_EQ(ven[1].color, multiplicar_gamma(c, 0.55f));
}

TEST(LogoModulo, FondoYContorno) {
    const auto f = formas_icono_modulo(ImVec2(0, 0), ImVec2(38, 38), TipoModuloSuite::Tabro);
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f[0].tipo, FormaIcono::Tipo::RectanguloRelleno);
    // The module colour at alpha 46, with its channels already multiplied by that alpha: 46 / 255
    // is about 0.18, so (40, 180, 114) becomes (7, 32, 21).
    EXPECT_EQ(f[0].color, (ColorRgba{7, 32, 21, 46}));
    EXPECT_EQ(f[1].tipo, FormaIcono::Tipo::Rectangulo);
    EXPECT_EQ(f[1].color, rgb(0x28B472));
    // More than two shapes means that each module draws a mark of its own on top of the background
    // and the outline.
    for (TipoModuloSuite t : kTiposModuloSuite) EXPECT_GT(formas_icono_modulo(ImVec2(0, 0), ImVec2(38, 38), t).size(), 2u);
}

// Rows run from the top, four bytes to a pixel: (13, 11) starts at byte (11 * 32 + 13) * 4 = 1460.
// The width of 32 is fixed and nothing is range-checked, so x and y must stay within 0 to 31 and
// the buffer must have its full size.
ColorRgba pixel(const IconoVentana& i, int x, int y) {
    const auto* p = &i.rgba[static_cast<std::size_t>((y * 32 + x) * 4)];
    return ColorRgba{p[0], p[1], p[2], p[3]};
}

TEST(IconoVentana, PixelesClave) {
    struct Caso {
        TipoModuloSuite tipo;
        int x, y;
        ColorRgba color;
    };
    // The corner cases trace a stepped cut: (2, 0) and (1, 1) are transparent while (3, 0) already
    // carries the border colour and (2, 2) the fill. The opposite corner mirrors it, with 29
    // transparent and 28 opaque on row 31.
    const ColorRgba transparente{0, 0, 0, 0};
    const Caso casos[] = {
        {TipoModuloSuite::Tabro, 0, 0, transparente},
        {TipoModuloSuite::Tabro, 2, 0, transparente},
        {TipoModuloSuite::Tabro, 1, 1, transparente},
        {TipoModuloSuite::Tabro, 3, 0, rgb(0x28B472)},
        {TipoModuloSuite::Tabro, 2, 2, rgb(0x171E28)},
        {TipoModuloSuite::Tabro, 31, 31, transparente},
        {TipoModuloSuite::Tabro, 29, 31, transparente},
        {TipoModuloSuite::Tabro, 28, 31, rgb(0x28B472)},
        {TipoModuloSuite::Tabro, 5, 5, rgb(0x9AE6BE)},
        {TipoModuloSuite::Tabro, 13, 11, rgb(0xE5A93B)},
        {TipoModuloSuite::Tabro, 6, 5, rgb(0x28B472)},
        {TipoModuloSuite::Vanta, 2, 2, rgb(0x131A24)},
        {TipoModuloSuite::Ferzo, 2, 2, rgb(0x131A24)},
        {TipoModuloSuite::Marvo, 2, 2, rgb(0x131A24)},
        {TipoModuloSuite::Sulko, 2, 2, rgb(0x171E28)},
        {TipoModuloSuite::Vanta, 20, 6, rgb(0x76C4FF)},
        {TipoModuloSuite::Ferzo, 10, 14, rgb(0x131A24)},
        {TipoModuloSuite::Ferzo, 12, 15, rgb(0xB2EBF2)},
        {TipoModuloSuite::Rivel, 9, 9, rgb(0xE5A93B)},
        {TipoModuloSuite::Rivel, 27, 27, rgb(0x171E28)},
        {TipoModuloSuite::Rivel, 25, 16, rgb(0xE5A93B)},
        {TipoModuloSuite::Planca, 8, 7, rgb(0x171E28)},
        {TipoModuloSuite::Planca, 7, 7, rgb(0x9CCC65)},
        {TipoModuloSuite::Cotra, 20, 17, rgb(0xF48FB1)},
    };
    for (const auto& c : casos) {
        const IconoVentana i = crear_icono_ventana(c.tipo);
        ASSERT_EQ(i.ancho, 32);
        ASSERT_EQ(i.alto, 32);
        // 32 * 32 * 4 = 4096 bytes. This has to hold before pixel indexes the buffer, hence an
        // assertion that stops the test.
        ASSERT_EQ(i.rgba.size(), 4096u);
        EXPECT_EQ(pixel(i, c.x, c.y), c.color) << static_cast<int>(c.tipo) << " (" << c.x << "," << c.y << ")";
    }
}

// Pixels are either fully opaque or fully transparent, with no soft edges. Each corner loses 3 + 2
// + 1 = 6 pixels, 24 in all, so a module's mark that cut a hole or painted over a corner would
// change the count.
TEST(IconoVentana, SoloAlfaCeroO255YMarcoIntacto) {
    for (TipoModuloSuite t : kTiposModuloSuite) {
        const IconoVentana i = crear_icono_ventana(t);
        int transparentes = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const ColorRgba c = pixel(i, x, y);
                EXPECT_TRUE(c.a == 0 || c.a == 255);
                transparentes += c.a == 0;
            }
        EXPECT_EQ(transparentes, 24);
    }
}

}  // namespace
}  // namespace velto
