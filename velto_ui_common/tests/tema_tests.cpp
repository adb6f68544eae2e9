/*
 * Checks the suite's look and the widgets built on it: palette colours, the ImGui style made from
 * them, buttons, text cut to a width, and menus. The palette and style tests compare values
 * directly. The widget tests draw through the ImGui harness: a first frame yields the widget's
 * rectangle, the pointer is sent to its centre, and later frames report hover and clicks. Text and
 * menu tests also need a live frame, because measuring needs a font and popups exist only in the
 * context.
 */
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>

#include "tabro_core/texto.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
namespace {

struct CasoPaleta {
    TemaSuite tema;
    // A pointer to member lets one table name a different palette field in each row.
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
        // The hex value is 0xRRGGBB with no alpha, so opacity is checked apart. std::hex prints
        // the failing colour as the table writes it.
        EXPECT_EQ(p.*c.campo, rgb(c.hex)) << std::hex << c.hex;
        EXPECT_EQ((p.*c.campo).a, 255);
    }
    for (TemaSuite t : {TemaSuite::Oscuro, TemaSuite::Claro}) {
        const PaletaSuite p = PaletaSuite::para_tema(t);
        // Both names must give one colour in each theme, so changing one alone fails here.
        EXPECT_EQ(p.ambar, p.acento_secundario);
    }
}

TEST(Paleta, MultiplicarGamma) {
    struct Caso {
        ColorRgba entrada;
        float factor;
        ColorRgba salida;
    };
    // All four channels, alpha included, are scaled, rounded and held at 255. 0x3898EC is 56, 152,
    // 236, which at 0.3 gives 16.8, 45.6, 70.8 and alpha 76.5, so 17, 46, 71, 77. Doubling 200
    // gives 400, held at 255.
    const Caso casos[] = {
        {rgb(0x3898EC), 0.3f, ColorRgba{17, 46, 71, 77}},
        {rgb(0x1565C0), 0.3f, ColorRgba{6, 30, 58, 77}},
        {rgb(0x28B472), 0.88f, ColorRgba{35, 158, 100, 224}},
        {ColorRgba{200, 200, 200, 255}, 2.0f, ColorRgba{255, 255, 255, 255}},
        {rgb(0x7C6AF0), 0.18f, ColorRgba{22, 19, 43, 46}},
    };
    for (const auto& c : casos) EXPECT_EQ(multiplicar_gamma(c.entrada, c.factor), c.salida);
}

// Exact equality with no tolerance, so that even a tiny drift after switching themes is noticed.
bool iguales(ImVec2 a, ImVec2 b) { return a.x == b.x && a.y == b.y; }
bool iguales(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Field by field: a byte comparison would also compare the padding after the bools, which
// a copy need not carry over.
bool estilos_iguales(const ImGuiStyle& a, const ImGuiStyle& b) {
    // The list is written by hand: a field added to ImGuiStyle goes uncompared until it is added
    // here. Colours are left to the loop below.
    const bool medidas =
        a.Alpha == b.Alpha && a.DisabledAlpha == b.DisabledAlpha && iguales(a.WindowPadding, b.WindowPadding) &&
        a.WindowRounding == b.WindowRounding && a.WindowBorderSize == b.WindowBorderSize &&
        iguales(a.WindowMinSize, b.WindowMinSize) && iguales(a.WindowTitleAlign, b.WindowTitleAlign) &&
        a.WindowMenuButtonPosition == b.WindowMenuButtonPosition && a.ChildRounding == b.ChildRounding &&
        a.ChildBorderSize == b.ChildBorderSize && a.PopupRounding == b.PopupRounding &&
        a.PopupBorderSize == b.PopupBorderSize && iguales(a.FramePadding, b.FramePadding) &&
        a.FrameRounding == b.FrameRounding && a.FrameBorderSize == b.FrameBorderSize &&
        iguales(a.ItemSpacing, b.ItemSpacing) && iguales(a.ItemInnerSpacing, b.ItemInnerSpacing) &&
        iguales(a.CellPadding, b.CellPadding) && iguales(a.TouchExtraPadding, b.TouchExtraPadding) &&
        a.IndentSpacing == b.IndentSpacing && a.ColumnsMinSpacing == b.ColumnsMinSpacing &&
        a.ScrollbarSize == b.ScrollbarSize && a.ScrollbarRounding == b.ScrollbarRounding &&
        a.GrabMinSize == b.GrabMinSize && a.GrabRounding == b.GrabRounding &&
        a.LogSliderDeadzone == b.LogSliderDeadzone && a.TabRounding == b.TabRounding &&
        a.TabBorderSize == b.TabBorderSize && a.TabMinWidthForCloseButton == b.TabMinWidthForCloseButton &&
        a.ColorButtonPosition == b.ColorButtonPosition && iguales(a.ButtonTextAlign, b.ButtonTextAlign) &&
        iguales(a.SelectableTextAlign, b.SelectableTextAlign) &&
        iguales(a.DisplayWindowPadding, b.DisplayWindowPadding) &&
        iguales(a.DisplaySafeAreaPadding, b.DisplaySafeAreaPadding) && a.MouseCursorScale == b.MouseCursorScale &&
        a.AntiAliasedLines == b.AntiAliasedLines && a.AntiAliasedLinesUseTex == b.AntiAliasedLinesUseTex &&
        a.AntiAliasedFill == b.AntiAliasedFill && a.CurveTessellationTol == b.CurveTessellationTol &&
        a.CircleTessellationMaxError == b.CircleTessellationMaxError;
    if (!medidas) return false;
    for (int i = 0; i < ImGuiCol_COUNT; ++i) {
        if (!iguales(a.Colors[i], b.Colors[i])) return false;
    }
    return true;
}

TEST(Tema, CambiarYVolverDaElMismoEstilo) {
    // The harness has to come first, since GetStyle needs a current ImGui context.
    ArnesImGui arnes;
    aplicar_tema_suite(TemaSuite::Oscuro);
    // A copy, not a reference: GetStyle returns the live style, which the next calls overwrite.
    const ImGuiStyle primero = ImGui::GetStyle();
    aplicar_tema_suite(TemaSuite::Claro);
    // Shows that the comparison can tell two themes apart; without it, the final check could pass
    // for a comparison that is always true.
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
    // Style colours are floats from 0 to 1, so both sides are packed to 8 bits a channel before
    // comparing.
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_Text]), rgb(0xE6EDF5).u32());
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_FrameBg]), rgb(0x12161C).u32());
    const ImGuiStyle c = estilo_suite(TemaSuite::Claro);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(c.Colors[ImGuiCol_Text]), rgb(0x18202B).u32());
    // 77 is the alpha that a factor of 0.3 leaves on an opaque colour: 255 * 0.3 = 76.5, rounded
    // up. The tolerance absorbs the float division.
    EXPECT_NEAR(c.Colors[ImGuiCol_TextSelectedBg].w, 77.0f / 255.0f, 1e-6);
}

TEST(MarcoTarjeta, ValoresDelMarco) {
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Claro);
    const MarcoTarjeta m = marco_tarjeta(p);
    EXPECT_EQ(m.margen_interior, 14.0f);
    EXPECT_EQ(m.margen_exterior, 0.0f);
    EXPECT_EQ(m.radio, 8.0f);
    // Fill and border come from the palette given, so the card follows the theme; the measures are
    // fixed.
    EXPECT_EQ(m.relleno, p.fondo_tarjeta);
    EXPECT_EQ(m.color_borde, p.borde);
    EXPECT_EQ(m.grosor_borde, 1.0f);
}

TEST(Botones, EtiquetaVaciaDaBotonMinimo) {
    // A label that measures nothing gets the minimum size. The drawn button below has to agree
    // with this computed one, so layout code can rely on the function.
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
    // The first frame only finds out where the button is; the pointer can be aimed only after it.
    arnes.cuadro_en_ventana(ui);
    const ImVec2 centro((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    // 35 is the width without text, so a label has to widen the button.
    EXPECT_GT(r.max.x - r.min.x, 35.0f);
    bool clic = false;
    arnes.mover_raton(centro);
    arnes.boton_raton(0, true);
    // r is overwritten in each frame, so the click is gathered across both, whichever of press or
    // release reports it.
    arnes.cuadro_en_ventana([&] { ui(); clic |= r.clic; });
    arnes.boton_raton(0, false);
    arnes.cuadro_en_ventana([&] { ui(); clic |= r.clic; });
    EXPECT_TRUE(clic);
}

TEST(Botones, SoloIconoDeshabilitadoNoHaceClicPeroMuestraAyuda) {
    ArnesImGui arnes;
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Oscuro);
    RespuestaWidget r;
    // The false argument disables the button. Hover still has to be reported, or its help text
    // could not appear, while clicks must not be.
    auto ui = [&] { r = boton_solo_icono(IconoSuite::Deshacer, "Deshacer", p.acento, false, p); };
    arnes.cuadro_en_ventana(ui);
    EXPECT_FLOAT_EQ(r.max.x - r.min.x, 24.0f);
    EXPECT_FLOAT_EQ(r.max.y - r.min.y, 22.0f);
    const ImVec2 centro((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    bool clic = false;
    bool encima = false;
    arnes.mover_raton(centro);
    // A frame with the pointer over the button and nothing pressed, so hover is seen apart from
    // the click that follows.
    arnes.cuadro_en_ventana([&] { ui(); encima |= r.encima; });
    arnes.boton_raton(0, true);
    arnes.cuadro_en_ventana([&] { ui(); clic |= r.clic; });
    arnes.boton_raton(0, false);
    arnes.cuadro_en_ventana([&] { ui(); clic |= r.clic; });
    EXPECT_TRUE(encima);
    EXPECT_FALSE(clic);
}

// Every width from nothing to the whole text: the result fits, and a cut one is a prefix of
// whole characters followed by "…", never a broken UTF-8 sequence.
TEST(TextoCortado, PorCaracteresCompletos) {
    ArnesImGui arnes;
    const std::string textos[] = {"Señalización año 2024 — €uro ✓ listo", "ññññññññññ", "abc def   ghi", ""};
    const std::string elipsis = "\u2026";
    arnes.cuadro([&] {
        for (const std::string& t : textos) {
            const float total = medir_texto(t, 12.5f).x;
            // Goes pixel by pixel from zero, where not even the ellipsis fits, to just past the
            // full width, so each possible cut point is met.
            for (float ancho = 0.0f; ancho <= total + 2.0f; ancho += 1.0f) {
                const std::string r = cortar_texto_a_ancho(t, ancho, 12.5f);
                ASSERT_TRUE(tabro::utf8_valido(r)) << t << " @ " << ancho;
                EXPECT_LE(medir_texto(r, 12.5f).x, ancho) << r;
                // The whole text or an empty result has no cut to examine; the checks below are
                // for shortened text only.
                if (r == t || r.empty()) continue;
                ASSERT_TRUE(r.ends_with(elipsis)) << r;
                // The ellipsis takes three bytes in UTF-8, so its size in bytes is removed, not
                // one character.
                const std::string prefijo = r.substr(0, r.size() - elipsis.size());
                EXPECT_TRUE(t.starts_with(prefijo)) << r;
                // Spaces before the cut are dropped, so "abc def   ghi" never shows a gap ahead of
                // the ellipsis.
                EXPECT_FALSE(prefijo.ends_with(" ")) << r;
            }
            // The limit is inclusive: a text exactly as wide as the space is not cut.
            EXPECT_EQ(cortar_texto_a_ancho(t, total, 12.5f), t);
        }
    });
}

// A text of megabytes is drawn and measured by the part a screen can show: a prefix cut on a
// character, whatever the text holds.
TEST(TextoCortado, UnTextoDeMegabytesSeTomaPorLoQueCabeEnPantalla) {
    ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    std::string texto;
    // 8 << 20 is 8 MiB, reserved at once so that the loop below does not keep reallocating.
    texto.reserve(8 << 20);
    while (texto.size() < (8u << 20)) texto += "ñandú ";
    arnes.cuadro([&] {
        const std::string_view visible = parte_visible(texto, 11.5f);
        // Under 1 MiB of the 8 is enough to show the text is bounded. It must also be a prefix and
        // end on a whole character, though ñ and ú take two bytes each.
        EXPECT_LT(visible.size(), 1u << 20);
        EXPECT_TRUE(texto.starts_with(visible));
        EXPECT_TRUE(tabro::utf8_valido(std::string(visible)));
        const std::string cortado = cortar_texto_a_ancho(texto, 300.0f, 11.5f);
        EXPECT_LT(cortado.size(), 200u);
        EXPECT_TRUE(cortado.ends_with("\u2026"));
        // The measured width covers a part of the text, yet it must still exceed the 1280 pixel
        // screen, or a caller would believe that the text fits.
        EXPECT_GT(medir_texto(texto, 11.5f).x, 1280.0f);
        // Nothing is asserted about the drawing itself; it only has to get through with a text
        // this long.
        en_ventana_completa([&] { texto_estilo(texto, 11.5f, EstiloFuente::Normal, rgb(0xFFFFFF)); });
    });
}

// A menu opens below its button and closes with Esc, as combo lists and context menus do.
TEST(Menus, DebajoDelBotonYSeCierranConEsc) {
    ArnesImGui arnes;
    RespuestaWidget boton;
    RespuestaWidget combo;
    bool abierto = false;
    int eleccion = 0;
    auto ui = [&] {
        ImGui::SetCursorPos(ImVec2(40.0f, 30.0f));
        // True while the menu is open, and then the caller must close it with EndPopup, as with
        // ImGui's own BeginPopup.
        abierto = boton_menu("Archivo", "menu_prueba");
        if (abierto) {
            ImGui::MenuItem("Abrir");
            ImGui::EndPopup();
        }
        // Read after EndPopup, when the last item is the button again, so the rectangle is the
        // button's whether the menu is open or not.
        boton.min = ImGui::GetItemRectMin();
        boton.max = ImGui::GetItemRectMax();
        const char* opciones[] = {"uno", "dos"};
        ImGui::SetNextItemWidth(120.0f);
        const bool lista = ImGui::BeginCombo("##combo", opciones[eleccion]);
        // Kept only while the list is closed: once it opens, the current window is the list's and
        // the last item is no longer the combo.
        if (!lista) combo = RespuestaWidget{.min = ImGui::GetItemRectMin(), .max = ImGui::GetItemRectMax()};
        if (lista) {
            // A combo list has to ask for closing on Escape itself; the menu above needs no such
            // call here.
            cerrar_popup_con_escape();
            if (ImGui::Selectable("dos")) eleccion = 1;
            ImGui::EndCombo();
        }
    };
    auto en_ventana = [&] {
        // A fixed place and size keep the widget positions the same in each frame, so a centre
        // taken once stays valid.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("##menus", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ui();
        ImGui::End();
    };
    // Press and release go in separate frames, so that the next call counts as a new press and not
    // as a key still held.
    auto pulsar_escape = [&] {
        arnes.tecla(256, true);  // GLFW_KEY_ESCAPE
        arnes.cuadro(en_ventana);
        arnes.tecla(256, false);
        arnes.cuadro(en_ventana);
    };
    arnes.cuadro(en_ventana);
    const ImVec2 centro((boton.min.x + boton.max.x) / 2, (boton.min.y + boton.max.y) / 2);
    arnes.clic(centro, en_ventana);
    // One more frame after the click, so that the menu has been laid out and its window has its
    // final position.
    arnes.cuadro(en_ventana);
    ASSERT_TRUE(abierto);
    // The public API does not list open popups, so the test looks into ImGui's internal stack; an
    // entry's Window is its popup.
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 1);
    const ImGuiWindow* menu = GImGui->OpenPopupStack[0].Window;
    EXPECT_GE(menu->Pos.y, boton.max.y);
    EXPECT_FLOAT_EQ(menu->Pos.x, boton.min.x);

    pulsar_escape();
    EXPECT_FALSE(abierto);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);

    // A second click on the button closes the menu it opened.
    arnes.clic(centro, en_ventana);
    arnes.cuadro(en_ventana);
    EXPECT_TRUE(abierto);
    // ImGui closes a popup when the click lands outside it, and the button is outside. The same
    // click must not open the menu again.
    arnes.clic(centro, en_ventana);
    arnes.cuadro(en_ventana);
    EXPECT_FALSE(abierto);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);

    const ImVec2 en_combo((combo.min.x + combo.max.x) / 2, (combo.min.y + combo.max.y) / 2);
    arnes.clic(en_combo, en_ventana);
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 1);
    pulsar_escape();
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
    // Escape leaves the list without choosing, so the selection is still the first entry.
    EXPECT_EQ(eleccion, 0);
}

}  // namespace
}  // namespace velto
