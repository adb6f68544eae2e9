/*
 * Checks the small pictures that stand for each kind of template, first as lists of shapes and
 * then as painted vertices. A list starts with the card's fill and border, so a figure's own
 * shapes begin at index 2. Positions follow from the rectangle handed in, less a margin of 8 on
 * each side. Faded accent colours are premultiplied in the list and become straight alpha when
 * painted. The last two tests run inside an ImGui frame, whose shared data and layout they need.
 */
#include "ui/miniaturas.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo {
namespace {

using velto::ColorRgba;
using velto::FormaIcono;
using Tipo = FormaIcono::Tipo;
using M = MiniaturaPlantilla;

constexpr ColorRgba kAcento{32, 64, 128, 255};
// A side of 116 less two margins of 8 leaves 100, so a coordinate minus 8 reads as a percentage.
const ImVec2 kMin(0, 0), kMax(116, 116);

std::vector<FormaIcono> formas(M m, ImVec2 min = kMin, ImVec2 max = kMax) {
    return formas_miniatura_plantilla(min, max, m, kAcento);
}

// Floats are compared exactly on purpose: kinds that share a design must give identical values,
// not just close ones.
bool iguales(const std::vector<FormaIcono>& a, const std::vector<FormaIcono>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].tipo != b[i].tipo || a[i].a.x != b[i].a.x || a[i].a.y != b[i].a.y || a[i].b.x != b[i].b.x ||
            a[i].b.y != b[i].b.y || a[i].radio != b[i].radio || a[i].grosor != b[i].grosor || !(a[i].color == b[i].color))
            return false;
    }
    return true;
}

TEST(Miniaturas, FigurasDeLaRejillaDe116) {
    struct Caso {
        M tipo;
        std::size_t indice;  // after the card's two shapes
        Tipo forma;
        ImVec2 a, b;
    };
    // All positions lie in the inner square from 8 to 108. The table's header is 20 high, and its
    // four row lines run from 46 to 100 in steps of 18. The five budget bars are 16.8 wide with
    // gaps of 4, as 5 x 16.8 + 4 x 4 = 100. The two audit panels are 47 wide with 6 between them.
    const Caso casos[] = {
        {M::Tabla, 0, Tipo::RectanguloRelleno, {8, 8}, {108, 28}},
        {M::Tabla, 1, Tipo::Linea, {8, 46}, {108, 46}},
        {M::Tabla, 4, Tipo::Linea, {8, 100}, {108, 100}},
        {M::Tabla, 5, Tipo::Linea, {33, 28}, {33, 108}},
        {M::Tabla, 7, Tipo::Linea, {83, 28}, {83, 108}},
        {M::Presupuesto, 0, Tipo::RectanguloRelleno, {8, 8}, {53, 30}},
        {M::Presupuesto, 1, Tipo::RectanguloRelleno, {60, 8}, {108, 30}},
        {M::Presupuesto, 2, Tipo::RectanguloRelleno, {8, 81}, {24.8f, 108}},
        {M::Presupuesto, 6, Tipo::RectanguloRelleno, {91.2f, 69}, {108, 108}},
        {M::Calendario, 1, Tipo::RectanguloRelleno, {9.5f, 31.5f}, {26.5f, 47.25f}},
        {M::Auditoria, 0, Tipo::Rectangulo, {8, 8}, {55, 108}},
        {M::Auditoria, 1, Tipo::Rectangulo, {61, 8}, {108, 108}},
        {M::Auditoria, 2, Tipo::RectanguloRelleno, {12, 33}, {51, 51}},
        {M::Auditoria, 3, Tipo::RectanguloRelleno, {65, 63}, {104, 81}},
        {M::DocumentoEnBlanco, 1, Tipo::Linea, {52, 54}, {64, 54}},
        {M::DocumentoEnBlanco, 2, Tipo::Linea, {58, 48}, {58, 60}},
    };
    for (const Caso& c : casos) {
        const auto f = formas(c.tipo);
        // A design with too few shapes stops the test here instead of being read past its end.
        ASSERT_LT(c.indice + 2, f.size()) << etiqueta_miniatura(c.tipo);
        const FormaIcono& x = f[c.indice + 2];
        EXPECT_EQ(x.tipo, c.forma) << etiqueta_miniatura(c.tipo) << " " << c.indice;
        EXPECT_NEAR(x.a.x, c.a.x, 1e-4) << etiqueta_miniatura(c.tipo) << " " << c.indice;
        EXPECT_NEAR(x.a.y, c.a.y, 1e-4) << etiqueta_miniatura(c.tipo) << " " << c.indice;
        EXPECT_NEAR(x.b.x, c.b.x, 1e-4) << etiqueta_miniatura(c.tipo) << " " << c.indice;
        EXPECT_NEAR(x.b.y, c.b.y, 1e-4) << etiqueta_miniatura(c.tipo) << " " << c.indice;
    }
}

TEST(Miniaturas, TarjetaYDisenosCompartidos) {
    // The cast relies on the kinds being numbered from 0 without gaps up to kNumMiniaturas.
    for (std::size_t k = 0; k < kNumMiniaturas; ++k) {
        const auto f = formas(M(k));
        ASSERT_GE(f.size(), 3u);
        EXPECT_EQ(f[0].tipo, Tipo::RectanguloRelleno);
        EXPECT_EQ(f[0].color, velto::rgb(0xF6F8FB));
        EXPECT_EQ(f[1].tipo, Tipo::Rectangulo);
        EXPECT_EQ(f[1].color, velto::rgb(0xC9D2E0));
        EXPECT_LE(f.size(), 23u);
    }
    EXPECT_EQ(formas(M::Calendario).size(), 23u);
    const std::pair<M, M> pares[] = {{M::Tabla, M::Sql}, {M::Presupuesto, M::Dashboard}, {M::Finanzas, M::Factura},
                                     {M::Finanzas, M::Reporte}};
    for (auto [a, b] : pares) EXPECT_TRUE(iguales(formas(a), formas(b))) << etiqueta_miniatura(b);
    // Two different designs show that the comparison can also fail, which gives the equal pairs
    // above their meaning.
    EXPECT_FALSE(iguales(formas(M::Tabla), formas(M::Flujo)));
}

TEST(Miniaturas, SoloUnaCeldaDeAcentoEnLaPrimeraFila) {
    const auto f = formas(M::Calendario);
    const ColorRgba acento = atenuar_acento(kAcento, 0.35f);
    // The cells start at index 3, after the card's two shapes and one more, and a row has five. In
    // the first row the accent belongs to the first cell alone; the whole grid has four such
    // cells.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(f[3 + i].color == acento, i == 0) << i;
    std::size_t marcadas = 0;
    for (std::size_t i = 3; i < f.size(); ++i) marcadas += f[i].color == acento;
    EXPECT_EQ(marcadas, 4u);
}

TEST(Miniaturas, ColoresAtenuados) {
    // All four channels are scaled and rounded: 32, 64, 128 and 255 times 0.45 give 14.4, 28.8,
    // 57.6 and 114.75, hence 14, 29, 58 and 115. Scaling the colour along with alpha is what makes
    // it premultiplied.
    EXPECT_EQ(atenuar_acento(kAcento, 0.45f), (ColorRgba{14, 29, 58, 115}));
    EXPECT_EQ(atenuar_acento(kAcento, 0.65f), (ColorRgba{21, 42, 83, 166}));
    const auto f = formas(M::Presupuesto);
    EXPECT_EQ(f[3].color, (ColorRgba{14, 29, 58, 115}));
    // Handed to the toolkit in straight alpha: the same colour on screen.
    struct Caso {
        ColorRgba premultiplicado, directo;
    };
    // Each colour channel is multiplied by 255 and divided by alpha: 14 x 255 / 115 is 31.04, so
    // 31 comes back and not 32, because of the earlier rounding. Alpha 255 changes nothing, and
    // alpha 0 has to give zeros without a division by zero.
    const Caso casos[] = {
        {{14, 29, 58, 115}, {31, 64, 129, 115}},
        {{119, 123, 129, 140}, {217, 224, 235, 140}},  // about #D9E0EB
        {{102, 113, 128, 191}, {136, 151, 171, 191}},  // about #8897AB
        {velto::rgb(0x8896AB), velto::rgb(0x8896AB)},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Caso& c : casos) EXPECT_EQ(a_alfa_directo(c.premultiplicado), c.directo);
}

TEST(Miniaturas, RectangulosEstrechosYMarcaFija) {
    // With the usual gaps, sizes would turn negative here: a calendar cell would be a fifth of 4
    // less 3, or -2.2 wide. Calendar cells are therefore held to at least 2, and the audit marks
    // come out 4 wide.
    const ImVec2 min(0, 0), max(20, 60);  // inner width 4
    const auto cal = formas(M::Calendario, min, max);
    for (std::size_t i = 3; i < cal.size(); ++i) {
        EXPECT_GE(cal[i].b.x - cal[i].a.x, 2.0f - 1e-5f) << i;
        EXPECT_GE(cal[i].b.y - cal[i].a.y, 2.0f - 1e-5f) << i;
    }
    const auto aud = formas(M::Auditoria, min, max);
    EXPECT_NEAR(aud[4].b.x - aud[4].a.x, 4.0f, 1e-5);
    EXPECT_NEAR(aud[5].b.x - aud[5].a.x, 4.0f, 1e-5);

    // The mark follows the rectangle's centre but not its size: at scale 2 the centre is at 116,
    // 112, while the radius stays 14 and the upward shift stays 4.
    for (const float escala : {1.0f, 2.0f}) {
        const auto b = formas(M::DocumentoEnBlanco, kMin, ImVec2(116 * escala, 116 * escala));
        EXPECT_EQ(b[2].tipo, Tipo::Circulo);
        EXPECT_EQ(b[2].radio, 14.0f);
        EXPECT_EQ(b[2].a.x, 58.0f * escala);
        EXPECT_EQ(b[2].a.y, 58.0f * escala - 4.0f);
    }
}

// The painted geometry: without anti-aliasing every vertex of every kind lies inside the
// rectangle, so the outlines' strokes are inside the edge; the faded accent reaches the
// toolkit in straight alpha.
TEST(Miniaturas, PintadoDentroDelRectangulo) {
    velto::ArnesImGui arnes;
    arnes.cuadro([&] {
        for (std::size_t k = 0; k < kNumMiniaturas; ++k) {
            ImDrawList lista(ImGui::GetDrawListSharedData());
            lista._ResetForNewFrame();
            lista.PushClipRectFullScreen();
            // This has to follow the reset, which restores the default flags. Anti-aliasing would
            // add fringe vertices outside the shapes and widen the measured bounds.
            lista.Flags = ImDrawListFlags_None;
            const ImVec2 min(10, 20), max(126, 94);  // a gallery card, 116 x 74
            dibujar_miniatura_plantilla(&lista, min, max, M(k), kAcento);
            ASSERT_GT(lista.VtxBuffer.Size, 0);
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (const ImDrawVert& v : lista.VtxBuffer) {
                x0 = std::min(x0, v.pos.x);
                y0 = std::min(y0, v.pos.y);
                x1 = std::max(x1, v.pos.x);
                y1 = std::max(y1, v.pos.y);
            }
            EXPECT_NEAR(x0, min.x, 1e-3) << k;
            EXPECT_NEAR(y0, min.y, 1e-3) << k;
            EXPECT_NEAR(x1, max.x, 1e-3) << k;
            EXPECT_NEAR(y1, max.y, 1e-3) << k;
            if (M(k) == M::Presupuesto) {
                bool visto = false;
                // This is the accent faded by 0.45 after its conversion; the premultiplied 14, 29,
                // 58 would be darkened by alpha a second time.
                for (const ImDrawVert& v : lista.VtxBuffer) visto |= v.col == ColorRgba{31, 64, 129, 115}.u32();
                EXPECT_TRUE(visto);
            }
        }
    });
}

// In a gallery card of 198 inner width: the thumbnail spans that width, 74 high, and the
// card's texts start 6 below it.
TEST(Miniaturas, EnUnaTarjetaDeGaleria) {
    velto::ArnesImGui arnes;
    ImVec2 esquina, despues;
    arnes.cuadro_en_ventana([&] {
        // A child window without a border gets no padding by default, so the flag asks for it, and
        // the expected width below subtracts it on both sides.
        ImGui::BeginChild("tarjeta", ImVec2(198.0f, 200.0f), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
        esquina = ImGui::GetCursorScreenPos();
        miniatura_de_tarjeta(M::Flujo, kAcento, 74.0f);
        despues = ImGui::GetCursorScreenPos();
        ImGui::EndChild();
    });
    // A child window has a draw list of its own, so the right list is found by the card's fill
    // colour.
    const ImDrawList* lista = nullptr;
    for (int i = 0; i < arnes.datos_dibujo()->CmdListsCount; ++i) {
        const ImDrawList* l = arnes.datos_dibujo()->CmdLists[i];
        for (const ImDrawVert& v : l->VtxBuffer)
            if (v.col == velto::rgb(0xF6F8FB).u32()) lista = l;
    }
    ASSERT_NE(lista, nullptr);
    float x1 = -1e9f, y1 = -1e9f;
    for (const ImDrawVert& v : lista->VtxBuffer) {
        if (v.col != velto::rgb(0xF6F8FB).u32()) continue;
        x1 = std::max(x1, v.pos.x);
        y1 = std::max(y1, v.pos.y);
    }
    const float ancho = 198.0f - 2.0f * ImGui::GetStyle().WindowPadding.x;
    EXPECT_NEAR(x1, esquina.x + ancho, 1.0f);
    EXPECT_NEAR(y1, esquina.y + 74.0f, 1.0f);
    // ImGui adds its item spacing after each item; the sum counts two, the picture of 74 and the
    // gap of 6, hence twice ItemSpacing.y.
    EXPECT_NEAR(despues.y, esquina.y + 74.0f + 6.0f + 2.0f * ImGui::GetStyle().ItemSpacing.y, 1e-3);
}

}  // namespace
}  // namespace marvo
