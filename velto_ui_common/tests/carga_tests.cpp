/*
 * Checks the loading indicator at two levels. The geometry and text helpers are called directly
 * with fixed inputs, so their results can be compared with numbers worked out by hand. The card
 * itself is drawn through an ImGui harness that runs whole frames and feeds in clicks. Those tests
 * change one EstadoCarga between frames and read back the card's window, the harness window's
 * repaint request and the clicks that got through.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <imgui_internal.h>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/carga.hpp"

namespace velto {
namespace {

TEST(Carga, PuntosDelArco) {
    // 18 segments need 19 points, both ends included, so index 9 is exactly half the sweep. The
    // size is asserted first because p[18] is read below.
    const auto p = puntos_arco_indicador(ImVec2(19, 19), 15.96f, 0.0f, 2.2619469f, 18);
    ASSERT_EQ(p.size(), 19u);
    EXPECT_NEAR(p[0].x, 19 + 15.96f, 1e-4);
    EXPECT_NEAR(p[0].y, 19, 1e-4);
    EXPECT_NEAR(p[18].x, 19 + 15.96f * std::cos(2.2619469f), 1e-4);
    EXPECT_NEAR(p[18].y, 19 + 15.96f * std::sin(2.2619469f), 1e-4);
    EXPECT_NEAR(p[9].x, 19 + 15.96f * std::cos(2.2619469f / 2), 1e-4);
    // Turning: start angle 4.2 t.
    const auto q = puntos_arco_indicador(ImVec2(0, 0), 10, 4.2f * 0.5f, 2.2619469f, 18);
    EXPECT_NEAR(q[0].x, 10 * std::cos(2.1f), 1e-4);
}

TEST(Carga, BarraDeterminada) {
    struct Caso {
        float progreso;
        bool visible;
        float fin;
    };
    // Progress of 0.01 still draws nothing, so the threshold is exclusive. Above it the end is
    // progress times width (0.5 × 300 = 150), held at the full 300 for 1.4.
    const Caso casos[] = {{0.005f, false, 0}, {0.01f, false, 0}, {0.5f, true, 150}, {1.4f, true, 300}, {-2.0f, false, 0}};
    for (const auto& c : casos) {
        const auto t = tramo_barra_carga(c.progreso, 0.0f, 300.0f, 3.0f);
        EXPECT_EQ(t.has_value(), c.visible) << c.progreso;
        if (t) {
            EXPECT_FLOAT_EQ(t->first, 0.0f);
            EXPECT_FLOAT_EQ(t->second, c.fin);
        }
    }
}

TEST(Carga, BarraMovil) {
    // Width 300: segment 90; one sweep every 4/3 s.
    EXPECT_FALSE(tramo_barra_carga(std::nullopt, 10.0f, 300.0f, 0.0f).has_value());
    // At whole periods the segment spans -80 to 10, entirely left of the track that starts at 10,
    // so there is nothing to draw.
    EXPECT_FALSE(tramo_barra_carga(std::nullopt, 10.0f, 300.0f, 4.0f / 3.0f * 2).has_value());
    const auto medio = tramo_barra_carga(std::nullopt, 10.0f, 300.0f, 2.0f / 3.0f);  // phase 0.5
    ASSERT_TRUE(medio);
    EXPECT_NEAR(medio->first, 10 - 90 + 390 * 0.5f, 1e-3);
    EXPECT_NEAR(medio->second, 10 + 105 + 90, 1e-3);
    // Phase 0.1 / (4/3) = 0.075 puts the raw segment at -50.75 to 39.25; its start is clipped to
    // the track's left edge.
    const auto entrando = tramo_barra_carga(std::nullopt, 10.0f, 300.0f, 0.1f);
    ASSERT_TRUE(entrando);
    EXPECT_FLOAT_EQ(entrando->first, 10.0f);
    // Phase 0.975 gives a raw segment of 300.25 to 390.25, clipped to the right edge, 10 + 300.
    const auto saliendo = tramo_barra_carga(std::nullopt, 10.0f, 300.0f, 1.3f);
    ASSERT_TRUE(saliendo);
    EXPECT_FLOAT_EQ(saliendo->second, 310.0f);
    // A narrow track still has a 40-point segment.
    const auto estrecho = tramo_barra_carga(std::nullopt, 0.0f, 100.0f, 2.0f / 3.0f);
    ASSERT_TRUE(estrecho);
    EXPECT_NEAR(estrecho->second - estrecho->first, 40.0f, 1e-3);
}

TEST(Carga, TextoDelTiempo) {
    struct Caso {
        std::optional<float> progreso;
        float segundos;
        const char* texto;
    };
    // Unlike the bar, the percentage is not capped at 100. The halfway values 12.5 and 12.25 come
    // out as 12 and 12.2.
    const Caso casos[] = {
        {0.45f, 3.2f, "45% · 3.2 s"},
        {std::nullopt, 3.2f, "3.2 s"},
        {std::nullopt, 0.0f, "0.0 s"},
        {0.005f, 1.0f, "0% · 1.0 s"},
        {1.4f, 12.25f, "140% · 12.2 s"},
        {0.125f, 0.05f, "12% · 0.1 s"},
    };
    for (const auto& c : casos) EXPECT_EQ(texto_tiempo_carga(c.progreso, c.segundos), c.texto);
}

TEST(Carga, SegundosDesdeElInicio) {
    // One captured instant serves both sides, so the difference does not depend on how long the
    // test takes.
    const auto ahora = std::chrono::steady_clock::now();
    EXPECT_EQ(segundos_desde(std::nullopt, ahora), 0.0f);
    EXPECT_NEAR(segundos_desde(ahora - std::chrono::milliseconds(3200), ahora), 3.2f, 1e-5);
}

TEST(Carga, TarjetaEntreAnchosYTapaLosClics) {
    ArnesImGui arnes;
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Oscuro);
    EstadoCarga estado;
    estado.activo = true;
    estado.titulo = "Abriendo 'ventas.csv'";
    // A 600-character run with no spaces pushes the card towards its upper width limit; the short
    // message set later tests the lower one.
    estado.mensaje = std::string(600, 'x') + " fin";
    bool clic = false;
    auto ui = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("programa");
        // Accumulated with |= because the button reports a press in a single frame, and a click
        // spans several.
        clic |= ImGui::Button("Boton", ImVec2(100, 40));
        ImGui::End();
        mostrar_carga(arnes.ventana, estado, p, rgb(0x28B472));
    };
    // ImGui sizes windows from the content of earlier frames, so a few are run before measuring.
    for (int i = 0; i < 3; ++i) arnes.cuadro(ui);
    ImGuiWindow* tarjeta = ImGui::FindWindowByName("##velto_carga_tarjeta");
    ASSERT_NE(tarjeta, nullptr);
    // Content is 390 to 450 wide plus 20 of padding on each side, with half a point allowed for
    // rounding.
    EXPECT_GE(tarjeta->Size.x, 390.0f + 40.0f - 0.5f);
    EXPECT_LE(tarjeta->Size.x, 450.0f + 40.0f + 0.5f);
    ASSERT_TRUE(arnes.ventana.repintar_en.has_value());
    EXPECT_DOUBLE_EQ(*arnes.ventana.repintar_en, 0.033);
    // This point lies on "Boton", as the same click at the end proves by getting through once the
    // overlay is off.
    arnes.clic(ImVec2(30, 40), ui);
    EXPECT_FALSE(clic);
    estado.mensaje = "corto";
    for (int i = 0; i < 3; ++i) arnes.cuadro(ui);
    EXPECT_GE(ImGui::FindWindowByName("##velto_carga_tarjeta")->Size.x, 390.0f + 40.0f - 0.5f);
    // Without the overlay the button works and nothing asks for repaints.
    estado.activo = false;
    arnes.cuadro(ui);
    EXPECT_FALSE(arnes.ventana.repintar_en.has_value());
    arnes.clic(ImVec2(30, 40), ui);
    EXPECT_TRUE(clic);
}

// A job that can be stopped shows "Detener" at the card's lower right; pressing it is
// reported once. Without it the card has no button.
TEST(Carga, DetenerSoloEnUnTrabajoDetenible) {
    ArnesImGui arnes;
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Claro);
    EstadoCarga estado;
    estado.activo = true;
    estado.titulo = "Ejecutando consulta SQL";
    int pulsado = 0;
    // Counts the frames that report a press, so a button reporting twice for one click would fail
    // the test.
    auto ui = [&] { pulsado += mostrar_carga(arnes.ventana, estado, p, rgb(0x2F80ED)) ? 1 : 0; };
    for (int i = 0; i < 3; ++i) arnes.cuadro(ui);
    const float alto_sin = ImGui::FindWindowByName("##velto_carga_tarjeta")->Size.y;
    estado.detenible = true;
    for (int i = 0; i < 3; ++i) arnes.cuadro(ui);
    const ImGuiWindow* tarjeta = ImGui::FindWindowByName("##velto_carga_tarjeta");
    EXPECT_GT(tarjeta->Size.y, alto_sin);
    const ImGuiStyle& estilo = ImGui::GetStyle();
    // Repeats ImGui's own button sizing, label plus frame padding on both sides, to find the
    // centre from the card's corner, 20 in from its right and bottom edges. It must follow the
    // settling frames, since the button makes the card taller.
    const ImVec2 boton(ImGui::CalcTextSize("Detener").x + 2.0f * estilo.FramePadding.x,
                       ImGui::GetFontSize() + 2.0f * estilo.FramePadding.y);
    const ImVec2 centro(tarjeta->Pos.x + tarjeta->Size.x - 20.0f - boton.x * 0.5f,
                        tarjeta->Pos.y + tarjeta->Size.y - 20.0f - boton.y * 0.5f);
    arnes.clic(centro, ui);
    EXPECT_EQ(pulsado, 1);
    // The same place does nothing on a card without the button.
    estado.detenible = false;
    for (int i = 0; i < 3; ++i) arnes.cuadro(ui);
    arnes.clic(centro, ui);
    EXPECT_EQ(pulsado, 1);
}

}  // namespace
}  // namespace velto
