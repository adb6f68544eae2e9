// Small pieces the connector's panels share: the window's fixed-height panels, item widths
// for wrapping rows, coloured labels, the separators and the full-width card.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace ferzo_ui {

// Shared drawing pieces and the width calculations that wrapping rows need before an item is
// drawn. Each width function repeats the arithmetic of its widget, so a change in font, padding or
// frame has to be made on both sides. Panels and cards come as begin and end pairs that must be
// matched, because the begin half leaves ImGui or frame state open.
velto::IconoSuite glifo(int numero) { return static_cast<velto::IconoSuite>(numero); }

// The padding and background are pushed before BeginChild, which reads them, and remain pushed
// until terminar_panel pops them.
void comenzar_panel(const char* id, float alto, ImVec2 margen, velto::ColorRgba fondo) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margen);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, fondo.vec4());
    ImGui::BeginChild(id, ImVec2(0.0f, alto), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar |
                          ImGuiWindowFlags_NoScrollWithMouse);
}

// The line is drawn before EndChild, while position, size and draw list still refer to the panel.
void terminar_panel(const velto::PaletaSuite& paleta, bool borde_abajo) {
    const ImVec2 a = ImGui::GetWindowPos();
    const ImVec2 t = ImGui::GetWindowSize();
    // Half a pixel inwards centres the 1-pixel line on a pixel row: a panel at 100 with height 40
    // gets it at 139.5 or 100.5.
    const float y = borde_abajo ? a.y + t.y - 0.5f : a.y + 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, y), ImVec2(a.x + t.x, y), paleta.borde.u32(), 1.0f);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

void separador_vertical(const velto::PaletaSuite& paleta, float alto) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 6.0f, p.y + 3.0f), ImVec2(p.x + 6.0f, p.y + alto - 3.0f),
                                        paleta.borde.u32());
    // Drawing on the list moves no cursor; the dummy reserves the space, with the line about in
    // its middle.
    ImGui::Dummy(ImVec2(13.0f, alto));
}

float ancho_boton(std::string_view texto) {
    // Copied because a string_view need not end in a null, which c_str guarantees. The true
    // argument leaves out text after ##, as the button does.
    const std::string t(texto);
    return ImGui::CalcTextSize(t.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

float ancho_casilla(std::string_view texto) {
    const std::string t(texto);
    // A square one frame high, the inner gap and the text; radio buttons are measured with it too.
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(t.c_str(), nullptr, true).x;
}

float ancho_etiqueta(std::string_view texto) {
    return ImGui::CalcTextSize(texto.data(), texto.data() + texto.size()).x;
}

float ancho_boton_icono(std::string_view texto) {
    return velto::tamano_boton_icono_texto(velto::medir_texto(texto, 12.5f)).x;
}

float ancho_desplegable(float ancho, std::initializer_list<std::string_view> etiquetas) {
    // The closed box: its padding, the text and the arrow button, a frame high and wide.
    const float marco = ImGui::GetStyle().FramePadding.x * 2.0f + ImGui::GetFrameHeight();
    // The given width is a minimum. With 190 given, a 180 text and a 29 frame, the box becomes
    // 209.
    for (const std::string_view e : etiquetas) ancho = std::max(ancho, ancho_etiqueta(e) + marco);
    return ancho;
}

void etiqueta(std::string_view texto, velto::ColorRgba color) {
    ImGui::PushStyleColor(ImGuiCol_Text, color.vec4());
    ImGui::TextUnformatted(texto.data(), texto.data() + texto.size());
    ImGui::PopStyleColor();
}

void etiqueta_tam(std::string_view texto, float tam, velto::ColorRgba color) {
    velto::texto_estilo(texto, tam, velto::EstiloFuente::Normal, color, false);
}

void separador_en_fila(const velto::PaletaSuite& paleta) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float alto = ImGui::GetFrameHeight();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 6.0f, p.y + 2.0f), ImVec2(p.x + 6.0f, p.y + alto - 2.0f),
                                        paleta.borde.u32());
    // Takes up the same constant that callers pass to siguiente, so the reserved and the used
    // width agree.
    ImGui::Dummy(ImVec2(kAnchoSeparadorFila, alto));
}

// Opens a frame across the available width; terminar_tarjeta must close it.
void comenzar_tarjeta(const velto::PaletaSuite& paleta) {
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
}

void terminar_tarjeta() { (void)velto::terminar_marco(); }

void espacio(float alto) { ImGui::Dummy(ImVec2(0.0f, alto)); }

}  // namespace ferzo_ui
