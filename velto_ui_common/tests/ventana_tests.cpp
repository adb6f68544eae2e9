/*
 * Drives the window chrome through a simulated ImGui frame loop: start position, resize borders,
 * title-bar buttons, drag zone and side-panel handle, plus the fingerprint of a drawn frame. Input
 * is set on the harness first and takes effect in the next frame, so gestures are spelled out as
 * move, press and release with a frame after each. Window actions are not carried out here; they
 * appear as commands on the window context, which the tests inspect after the frame.
 */
#include <optional>

#include <gtest/gtest.h>

#include "huella_dibujo.hpp"

#include "velto_ui_common/arnes.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/ventana.hpp"

namespace velto {
namespace {

TEST(OpcionesVentana, CentradaEnLaPantalla) {
    const auto o = opciones_ventana_suite(460, 260, crear_icono_ventana(TipoModuloSuite::Tabro), ImVec2(1920, 1080));
    EXPECT_EQ(o.tam_interior.x, 460);
    EXPECT_EQ(o.tam_minimo.y, 260);
    ASSERT_TRUE(o.posicion_exterior);
    // Centred on each axis: (1920 - 460) / 2 = 730 and (1080 - 260) / 2 = 410.
    EXPECT_EQ(o.posicion_exterior->x, 730);
    EXPECT_EQ(o.posicion_exterior->y, 410);
    EXPECT_FALSE(o.redimensionable);
    EXPECT_FALSE(o.decoraciones);
    EXPECT_FALSE(o.tam_maximo);
    EXPECT_EQ(o.icono.rgba.size(), 4096u);
    // On a screen smaller than the window the centred x would be (300 - 460) / 2 = -80; it is held
    // at 0 so the left edge stays visible.
    EXPECT_EQ(opciones_ventana_suite(460, 260, {}, ImVec2(300, 200)).posicion_exterior->x, 0);
    // A screen with a zero side counts as unknown, just like no screen size at all, and no
    // position is set.
    EXPECT_FALSE(opciones_ventana_suite(460, 260, {}, ImVec2(0, 1080)).posicion_exterior);
    EXPECT_FALSE(opciones_ventana_suite(460, 260, {}, std::nullopt).posicion_exterior);
}

TEST(Bordes, ZonasYCursores) {
    using D = DireccionRedimension;
    struct Caso {
        ImVec2 p;
        std::optional<D> d;
    };
    // The border is 5 wide and includes its limit: x = 5 is Oeste while 5.01 is outside, and x =
    // 795 is Este because 800 - 795 = 5. A point near two sides at once, such as (2, 2), gives the
    // corner.
    const ImVec2 a(0, 0), b(800, 600);
    const Caso casos[] = {
        {{5, 300}, D::Oeste},     {{5.01f, 300}, std::nullopt}, {{2, 2}, D::NorOeste},  {{2, 598}, D::SurOeste},
        {{798, 2}, D::NorEste},   {{798, 598}, D::SurEste},     {{795, 300}, D::Este},  {{400, 0}, D::Norte},
        {{400, 596}, D::Sur},     {{400, 300}, std::nullopt},
    };
    for (const auto& c : casos) {
        const auto z = zona_borde(c.p, a, b);
        // Stops the test on a mismatch, so that the expected direction is dereferenced below only
        // when it exists.
        ASSERT_EQ(z.has_value(), c.d.has_value()) << c.p.x << "," << c.p.y;
        if (z) {
            EXPECT_EQ(z->direccion, *c.d);
        }
    }
}

TEST(Bordes, MaximizadaNoHaceNada) {
    ArnesImGui arnes(ImVec2(800, 600));
    arnes.mover_raton(ImVec2(2, 300));
    arnes.boton_raton(0, true);
    arnes.ventana.maximizada = true;
    arnes.cuadro([&] { bordes_redimension_ventana(arnes.ventana); });
    EXPECT_TRUE(arnes.ventana.comandos.empty());
    // Releasing and running an empty frame makes the next press a fresh one; a button still held
    // from the maximised part would not count as a new click.
    arnes.boton_raton(0, false);
    arnes.cuadro([] {});
    arnes.ventana.maximizada = false;
    arnes.boton_raton(0, true);
    arnes.cuadro([&] {
        bordes_redimension_ventana(arnes.ventana);
        // Read inside the frame because ImGui resets the cursor shape when a new frame begins.
        EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_ResizeEW);
    });
    ASSERT_EQ(arnes.ventana.comandos.size(), 1u);
    EXPECT_EQ(arnes.ventana.comandos[0].tipo, ComandoVentana::Tipo::IniciarRedimension);
    EXPECT_EQ(arnes.ventana.comandos[0].direccion, DireccionRedimension::Oeste);
}

// Keeps one harness across clicks, so the buttons see a continuous run of frames, and draws the
// row from (100, 50) each time.
struct FijoBotones {
    ArnesImGui arnes{ImVec2(400, 200)};
    PaletaSuite paleta = PaletaSuite::para_tema(TemaSuite::Oscuro);
    AccionBotonVentana accion = AccionBotonVentana::Ninguna;
    bool maximizada = false;
    void ui() {
        arnes.cuadro_en_ventana([&] {
            ImGui::SetCursorScreenPos(ImVec2(100, 50));
            const auto a = botones_ventana(paleta, maximizada, "Cerrar Velto Tabro");
            // Only a real action is stored, so a later frame that returns Ninguna cannot wipe out
            // the one already seen.
            if (a != AccionBotonVentana::Ninguna) accion = a;
        });
    }
    // Clears the last action, then plays hover, press and release in three frames, since an ImGui
    // button needs to be hovered before the press and by default fires on release. The y of 62 is
    // 12 below the top of the row.
    AccionBotonVentana clic(float x) {
        accion = AccionBotonVentana::Ninguna;
        arnes.mover_raton(ImVec2(x, 62));
        ui();
        arnes.boton_raton(0, true);
        ui();
        arnes.boton_raton(0, false);
        ui();
        return accion;
    }
};

TEST(BotonesVentana, CerrarALaDerecha) {
    FijoBotones f;
    // The probes are 32 apart, from left to right, and 250 lies beyond the last button.
    EXPECT_EQ(f.clic(116), AccionBotonVentana::Minimizar);
    EXPECT_EQ(f.clic(148), AccionBotonVentana::MaximizarRestaurar);
    EXPECT_EQ(f.clic(180), AccionBotonVentana::Cerrar);
    EXPECT_EQ(f.clic(250), AccionBotonVentana::Ninguna);
}

TEST(BotonesVentana, AccionesComoPeticiones) {
    ContextoVentana v;
    // The last argument is the current state, so maximising or restoring a maximised window asks
    // for Maximizar with false.
    aplicar_accion_boton_ventana(v, AccionBotonVentana::MaximizarRestaurar, true);
    aplicar_accion_boton_ventana(v, AccionBotonVentana::Cerrar, false);
    aplicar_accion_boton_ventana(v, AccionBotonVentana::Minimizar, false);
    aplicar_accion_boton_ventana(v, AccionBotonVentana::Ninguna, false);
    using T = ComandoVentana::Tipo;
    // Four calls leave two commands: Cerrar sets a flag instead of queuing one, and Ninguna adds
    // nothing.
    const std::vector<ComandoVentana> esperado = {{T::Maximizar, 0, 0, false}, {T::Minimizar}};
    EXPECT_EQ(v.comandos, esperado);
    // The close is a request the program answers, like the window manager's.
    EXPECT_TRUE(v.cierre_solicitado);
}

TEST(ZonaArrastre, ArrastreYDobleClic) {
    ArnesImGui arnes(ImVec2(800, 600));
    bool boton = false;
    // The zone is submitted before the button that overlaps it, the order in which a title bar
    // with widgets on top would be drawn.
    auto ui = [&] {
        zona_arrastre_ventana(arnes.ventana, ImVec2(0, 0), ImVec2(800, 40), "tabro_drag");
        ImGui::SetCursorScreenPos(ImVec2(700, 8));
        boton |= ImGui::Button("X");
    };
    arnes.mover_raton(ImVec2(300, 20));
    arnes.cuadro_en_ventana(ui);
    arnes.boton_raton(0, true);
    arnes.cuadro_en_ventana(ui);
    // Pressing alone is not a drag; the move of 40 takes the pointer past ImGui's drag threshold
    // and starts it.
    arnes.mover_raton(ImVec2(340, 25));
    arnes.cuadro_en_ventana(ui);
    ASSERT_EQ(arnes.ventana.comandos.size(), 1u);
    EXPECT_EQ(arnes.ventana.comandos[0].tipo, ComandoVentana::Tipo::IniciarArrastre);
    // The button is still held and the pointer still moving, yet the command must not be repeated:
    // one drag is requested once.
    arnes.mover_raton(ImVec2(360, 25));
    arnes.cuadro_en_ventana(ui);
    EXPECT_TRUE(arnes.ventana.comandos.empty());
    arnes.boton_raton(0, false);
    arnes.cuadro_en_ventana(ui);

    // Double click on a maximised window restores it.
    arnes.ventana.maximizada = true;
    // Both presses land on the same spot with a release between them, and the command is expected
    // in the frame of the second press, before its release.
    arnes.boton_raton(0, true);
    arnes.cuadro_en_ventana(ui);
    arnes.boton_raton(0, false);
    arnes.cuadro_en_ventana(ui);
    arnes.boton_raton(0, true);
    arnes.cuadro_en_ventana(ui);
    ASSERT_EQ(arnes.ventana.comandos.size(), 1u);
    EXPECT_EQ(arnes.ventana.comandos[0], (ComandoVentana{ComandoVentana::Tipo::Maximizar, 0, 0, false}));
    arnes.boton_raton(0, false);
    arnes.cuadro_en_ventana(ui);

    // Widgets on top of the zone stay clickable.
    arnes.mover_raton(ImVec2(705, 15));
    arnes.cuadro_en_ventana(ui);
    arnes.boton_raton(0, true);
    arnes.cuadro_en_ventana(ui);
    arnes.boton_raton(0, false);
    arnes.cuadro_en_ventana(ui);
    EXPECT_TRUE(boton);
    // A double click on them is theirs: the window neither moves nor maximises.
    arnes.boton_raton(0, true);
    arnes.cuadro_en_ventana(ui);
    EXPECT_TRUE(arnes.ventana.comandos.empty());
    arnes.boton_raton(0, false);
    arnes.cuadro_en_ventana(ui);
    arnes.mover_raton(ImVec2(712, 17));
    arnes.cuadro_en_ventana(ui);
    EXPECT_TRUE(arnes.ventana.comandos.empty());
}

TEST(AsaPanel, ElArrastreCambiaElAnchoDentroDeSusLimites) {
    struct Caso {
        bool panel_a_la_izquierda;
        float hasta_x;  // where the pointer is dragged from x = 301
        float ancho;
    };
    // The width starts at 200 and changes by the pointer's travel from 301, with the sign reversed
    // for a right-hand panel. Going to 341 gives 200 + 40 = 240 or 200 - 40 = 160. Going to 900
    // would give 799 and is held at 360; a left panel dragged to 0 would go negative and is held
    // at 120.
    const Caso casos[] = {
        {true, 341.0f, 240.0f}, {true, 900.0f, 360.0f}, {false, 341.0f, 160.0f}, {false, 0.0f, 360.0f},
        {true, 0.0f, 120.0f},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.panel_a_la_izquierda << " " << c.hasta_x);
        // A new harness and width for each case, so no held handle or earlier size carries over.
        ArnesImGui arnes(ImVec2(800, 600));
        const ColorRgba borde{90, 90, 90, 255};
        float ancho = 200.0f;
        auto ui = [&] {
            ImGui::SetCursorScreenPos(ImVec2(300, 0));
            asa_panel_lateral("##asa", ancho, 120.0f, 360.0f, 400.0f, c.panel_a_la_izquierda, borde);
        };
        arnes.mover_raton(ImVec2(301, 100));
        arnes.cuadro_en_ventana(ui);
        arnes.boton_raton(0, true);
        arnes.cuadro_en_ventana(ui);
        arnes.mover_raton(ImVec2(c.hasta_x, 100));
        arnes.cuadro_en_ventana(ui);
        arnes.boton_raton(0, false);
        arnes.cuadro_en_ventana(ui);
        EXPECT_FLOAT_EQ(ancho, c.ancho);
    }
}

// The region is drawn as wide as asked (or as drawn, in a narrow window), with margins 10
// and the handle on the side that faces the centre; dragging the handle 40 to the right
// widens a panel on the left and narrows one on the right.
TEST(PanelLateral, RegionYAsaDelLadoDelCentro) {
    struct Caso {
        bool a_la_izquierda;
        // Width used for drawing only; without it the panel is drawn at its stored width.
        std::optional<float> dibujado;
        float asa_x;  // the handle's middle
        float region_x;
        float ancho_region;
        float ancho_tras_arrastre;
    };
    // The handle is 4 wide. On a left panel its middle is 100 + 200 + 2 = 302; on a right panel it
    // comes first, with its middle at 102 and the region starting at 104. Where 150 is drawn, the
    // drag still works from the stored 200, giving 240 or 160 rather than 190 or 110.
    const Caso casos[] = {
        {true, std::nullopt, 302.0f, 100.0f, 200.0f, 240.0f},
        {true, 150.0f, 252.0f, 100.0f, 150.0f, 240.0f},
        {false, std::nullopt, 102.0f, 104.0f, 200.0f, 160.0f},
        {false, 150.0f, 102.0f, 104.0f, 150.0f, 160.0f},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.a_la_izquierda << " " << c.dibujado.value_or(0.0f));
        ArnesImGui arnes(ImVec2(800, 600));
        float ancho = 200.0f;
        ImVec2 region{}, contenido{};
        float ancho_visto = 0.0f;
        auto ui = [&] {
            ImGui::SetCursorScreenPos(ImVec2(100, 0));
            panel_lateral(
                {"##panel", 120.0f, 360.0f, c.a_la_izquierda, ColorRgba{20, 20, 20, 255}}, ancho, 400.0f,
                ColorRgba{90, 90, 90, 255},
                [&] {
                    // These are read inside the panel's callback, where the current ImGui window
                    // is the panel's own region and the cursor stands at its first content
                    // position.
                    region = ImGui::GetWindowPos();
                    ancho_visto = ImGui::GetWindowWidth();
                    contenido = ImGui::GetCursorScreenPos();
                },
                c.dibujado);
        };
        arnes.mover_raton(ImVec2(c.asa_x, 100));
        arnes.cuadro_en_ventana(ui);
        // The layout is checked before the press, while the stored width is still untouched.
        EXPECT_FLOAT_EQ(region.x, c.region_x);
        EXPECT_FLOAT_EQ(ancho_visto, c.ancho_region);
        EXPECT_FLOAT_EQ(contenido.x, c.region_x + 10.0f);
        EXPECT_FLOAT_EQ(contenido.y, region.y + 10.0f);
        arnes.boton_raton(0, true);
        arnes.cuadro_en_ventana(ui);
        arnes.mover_raton(ImVec2(c.asa_x + 40.0f, 100));
        arnes.cuadro_en_ventana(ui);
        arnes.boton_raton(0, false);
        arnes.cuadro_en_ventana(ui);
        EXPECT_FLOAT_EQ(ancho, c.ancho_tras_arrastre);
    }
}

TEST(AsaPanel, SinAltoNoFalla) {
    // A window squeezed until the panel has no height left still draws a frame.
    ArnesImGui arnes(ImVec2(800, 600));
    float ancho = 200.0f;
    arnes.cuadro_en_ventana([&] { asa_panel_lateral("##asa", ancho, 120.0f, 360.0f, 0.0f, true, ColorRgba{}); });
    EXPECT_EQ(ancho, 200.0f);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// The window skips a frame whose fingerprint equals the picture on screen: the same frame
// again must give the same number, and any change a user could see a different one.
TEST(HuellaDibujo, IgualSoloParaElMismoDibujo) {
    ArnesImGui arnes;
    const auto ventana = [] {
        ImGui::TextUnformatted("Ventas 2025");
        (void)ImGui::Button("Guardar");
    };
    // Reads the draw data of the latest frame, so each call must follow the frame it is meant to
    // describe. The target size is part of the number: one more row, 801 against 800, already
    // changes it.
    const auto huella = [&](int ancho = 1280, int alto = 800) {
        return huella_dibujo(*arnes.datos_dibujo(), ancho, alto);
    };
    // With the pointer away nothing is highlighted, and three frames let the window settle before
    // the reference is taken.
    arnes.raton_fuera();
    for (int i = 0; i < 3; ++i) arnes.cuadro_en_ventana(ventana);
    const std::uint64_t reposo = huella();
    EXPECT_NE(reposo, 0u);
    arnes.cuadro_en_ventana(ventana);
    EXPECT_EQ(huella(), reposo);
    EXPECT_NE(huella(1280, 801), reposo);

    const ImVec2 boton(ImGui::GetStyle().WindowPadding.x + 20.0f, ImGui::GetStyle().WindowPadding.y + 30.0f);
    arnes.mover_raton(boton);
    // Two frames, so that the hover has reached the drawing before it is read.
    arnes.cuadro_en_ventana(ventana);
    arnes.cuadro_en_ventana(ventana);
    EXPECT_NE(huella(), reposo) << "the hovered button is drawn in another colour";

    arnes.raton_fuera();
    arnes.cuadro_en_ventana(ventana);
    arnes.cuadro_en_ventana(ventana);
    // Back to the very same number: the fingerprint depends on what is drawn, not on how many
    // frames passed or where the pointer has been.
    EXPECT_EQ(huella(), reposo);
    // Only one digit differs and the layout is otherwise alike, so the number has to reflect which
    // glyphs are drawn as well as how many.
    arnes.cuadro_en_ventana([] {
        ImGui::TextUnformatted("Ventas 2026");
        (void)ImGui::Button("Guardar");
    });
    EXPECT_NE(huella(), reposo);
    arnes.cuadro_en_ventana([] {
        // The rectangle is popped before the button, so it limits the text alone; the widgets are
        // the same as in the reference.
        ImGui::PushClipRect(ImVec2(0, 0), ImVec2(40, 40), true);
        ImGui::TextUnformatted("Ventas 2025");
        ImGui::PopClipRect();
        (void)ImGui::Button("Guardar");
    });
    EXPECT_NE(huella(), reposo) << "a clip rectangle alone changes what shows";
}

}  // namespace
}  // namespace velto
