// The ways to the other programs of the suite drawn in the chrome: the control-centre pill
// of the ribbon (the Marvo chip and the "Suite Velto" menu) and the two widgets these and
// the panels' hand-off buttons are drawn with.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "tabro_ui/menus.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

namespace {

// Scales all four channels, alpha included, so a factor below 1 makes the colour more transparent
// as well as darker. Adding 0.5 rounds to nearest: 200 by 0.22 gives 44 and an alpha of 255 gives
// 56. The clamp keeps a larger factor from leaving the byte range.
velto::ColorRgba por_factor(velto::ColorRgba c, float f) {
    auto canal = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v * f + 0.5f, 0.0f, 255.0f)); };
    return {canal(c.r), canal(c.g), canal(c.b), canal(c.a)};
}

}  // namespace

// An invisible button handles size and input, and the visible chip is painted over its rectangle.
// The caller acts on the returned click and hover.
velto::RespuestaWidget chip_modulo(velto::TipoModuloSuite tipo, std::string_view etiqueta,
                                   const velto::PaletaSuite& p) {
    const ImVec2 texto = velto::medir_texto(etiqueta, 11.5f);
    // The label's begin and end pointers are passed because a string_view need not end in a null.
    // Since the inner identifier is fixed, the label is what tells two chips in the same window
    // apart.
    ImGui::PushID(etiqueta.data(), etiqueta.data() + etiqueta.size());
    velto::RespuestaWidget r;
    // The 36 extra pixels hold the icon and margins: the text starts 14.5 + 7 + 5 = 26.5 from the
    // left, which leaves 9.5 on the right.
    r.clic = ImGui::InvisibleButton("##chip_modulo", ImVec2(texto.x + 36.0f, 24.0f));
    ImGui::PopID();
    // These queries refer to the last item submitted, so they must come before any other widget.
    r.encima = ImGui::IsItemHovered();
    r.min = ImGui::GetItemRectMin();
    r.max = ImGui::GetItemRectMax();
    // Skips only the painting when the chip is scrolled or clipped out of view; the response is
    // already filled in.
    if (!ImGui::IsItemVisible()) return r;
    const velto::ColorRgba color = velto::color_modulo(tipo);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(r.min, r.max, (r.encima ? por_factor(color, 0.22f) : p.fondo_tarjeta).u32(), 4.0f);
    dl->AddRect(ImVec2(r.min.x + 0.5f, r.min.y + 0.5f), ImVec2(r.max.x - 0.5f, r.max.y - 0.5f),
                (r.encima ? color : por_factor(color, 0.55f)).u32(), 4.0f, 0, 1.0f);
    const float cy = (r.min.y + r.max.y) * 0.5f;
    const float cx = r.min.x + 14.5f;
    velto::pintar_icono_modulo(dl, ImVec2(cx - 7.0f, cy - 7.0f), ImVec2(cx + 7.0f, cy + 7.0f), tipo);
    velto::dibujar_texto(dl, ImVec2(cx + 7.0f + 5.0f, cy - texto.y * 0.5f), etiqueta, 11.5f,
                         velto::EstiloFuente::Normal, p.texto);
    return r;
}

// Built like chip_modulo, but larger and with disabled and pressed looks.
velto::RespuestaWidget boton_abrir_en_modulo(velto::TipoModuloSuite tipo, std::string_view etiqueta,
                                             const velto::PaletaSuite& p) {
    const ImVec2 texto = velto::medir_texto(etiqueta, 12.5f);
    const bool deshabilitado = velto::ui_deshabilitada();
    ImGui::PushID(etiqueta.data(), etiqueta.data() + etiqueta.size());
    velto::RespuestaWidget r;
    // Height follows the text but never drops below 26: a text 13 high gives 26, one 20 high gives
    // 30. Of the 42 extra pixels, 18 + 8 + 6 = 32 lie before the text and 10 after it.
    r.clic = ImGui::InvisibleButton("##abrir_en_modulo", ImVec2(texto.x + 42.0f, std::max(texto.y + 10.0f, 26.0f)));
    ImGui::PopID();
    r.encima = ImGui::IsItemHovered();
    r.presionado = ImGui::IsItemActive();
    r.min = ImGui::GetItemRectMin();
    r.max = ImGui::GetItemRectMax();
    if (!ImGui::IsItemVisible()) return r;
    const velto::ColorRgba color = velto::color_modulo(tipo);
    velto::ColorRgba relleno;
    velto::ColorRgba borde;
    // Order matters: disabled overrides the rest, and hover is tested before pressed. A button
    // held with the pointer on it therefore takes the hover look, and the pressed branch is
    // reached when the pointer has been dragged off while still holding.
    if (deshabilitado) {
        relleno = p.fondo_panel;
        borde = p.borde;
    } else if (r.encima) {
        relleno = por_factor(color, 0.26f);
        borde = color;
    } else if (r.presionado) {
        relleno = por_factor(color, 0.26f);
        borde = por_factor(color, 0.75f);
    } else {
        relleno = por_factor(color, 0.14f);
        borde = por_factor(color, 0.75f);
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(r.min, r.max, relleno.u32(), 5.0f);
    dl->AddRect(ImVec2(r.min.x + 0.5f, r.min.y + 0.5f), ImVec2(r.max.x - 0.5f, r.max.y - 0.5f), borde.u32(), 5.0f, 0,
                1.0f);
    const float cy = (r.min.y + r.max.y) * 0.5f;
    const float cx = r.min.x + 18.0f;
    velto::pintar_icono_modulo(dl, ImVec2(cx - 8.0f, cy - 8.0f), ImVec2(cx + 8.0f, cy + 8.0f), tipo);
    velto::dibujar_texto(dl, ImVec2(cx + 8.0f + 6.0f, cy - texto.y * 0.5f), etiqueta, 12.5f,
                         velto::EstiloFuente::Normal, deshabilitado ? p.texto_suave : p.texto);
    return r;
}

void acceso_centro_control(SolicitudesCinta& s, const velto::PaletaSuite& p) {
    // SameLine reads the horizontal spacing, so the style is popped only after it; this puts 5
    // pixels between chip and button.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(5.0f, ImGui::GetStyle().ItemSpacing.y));
    const velto::RespuestaWidget chip = chip_modulo(velto::TipoModuloSuite::Marvo, "Marvo", p);
    if (chip.encima) ImGui::SetTooltip("Abrir el centro de control, plantillas y versiones (Velto Marvo)");
    if (chip.clic) s.comando = ComandoCinta::AbrirCentroControl;
    ImGui::SameLine();
    ImGui::PopStyleVar();
    // The button's own font is popped before the menu begins: the menu is another window,
    // which must not inherit it.
    ImGui::PushFont(velto::fuente_suite(11.5f, velto::EstiloFuente::Negrita));
    ImGui::PushStyleColor(ImGuiCol_Text, p.texto.vec4());
    const bool clic = ImGui::Button("Suite Velto");
    ImGui::PopStyleColor();
    ImGui::PopFont();
    if (clic) ImGui::OpenPopup("menu_suite");
    // Leaving here while the menu is closed avoids setting a position that no popup of this call
    // would use.
    if (!ImGui::IsPopupOpen("menu_suite")) return;
    // The last item is still the Suite Velto button, so the menu opens at its left edge, 2 pixels
    // below it. Another widget drawn in between would move the menu.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y + 2.0f));
    if (ImGui::BeginPopup("menu_suite")) {
        velto::cerrar_popup_con_escape();
        // The chosen program lands in s.enviar_a; the list closes this popup itself on a click.
        mostrar_menu_enviar_a_programa(s.enviar_a, p);
        ImGui::EndPopup();
    }
}

}  // namespace tabro_ui
