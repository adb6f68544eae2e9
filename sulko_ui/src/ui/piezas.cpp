// The small drawing pieces the workbench's views share: text in a colour, an accent button,
// the monospace face, a card's content held inside its border, and rows that wrap.
#include "ui/vistas.hpp"

#include <imgui_internal.h>

#include "velto_ui_common/fuentes.hpp"

namespace sulko_ui {

void texto_color(velto::ColorRgba c, const char* texto) {
    ImGui::PushStyleColor(ImGuiCol_Text, a_imvec4(c));
    ImGui::TextUnformatted(texto);
    ImGui::PopStyleColor();
}

bool boton_acento(const char* etiqueta, velto::ColorRgba fondo) {
    ImGui::PushStyleColor(ImGuiCol_Button, a_imvec4(fondo));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, a_imvec4(fondo));
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kBlanco.vec4());
    const bool clic = ImGui::Button(etiqueta);
    ImGui::PopStyleColor(3);
    return clic;
}

ImFont* fuente_mono() { return velto::fuente_suite(ImGui::GetFontSize(), velto::EstiloFuente::Mono); }

ContenidoTarjeta::ContenidoTarjeta(const velto::MarcoTarjeta& marco) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    trabajo_ = w->WorkRect.Max.x;
    contenido_ = w->ContentRegionRect.Max.x;
    // The card takes the whole width, whatever its widest item.
    velto::comenzar_marco(marco, ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    // The content starts one margin in from the card's left edge and stops one margin
    // before its right edge, which is the panel's own content edge.
    const float margen = marco.margen_interior;
    w->WorkRect.Max.x -= margen;
    w->ContentRegionRect.Max.x -= margen;
}

ContenidoTarjeta::~ContenidoTarjeta() {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->WorkRect.Max.x = trabajo_;
    w->ContentRegionRect.Max.x = contenido_;
    velto::terminar_marco();
}

void seguir_en_linea(float ancho) {
    // Decided before the cursor moves: moving past the edge and then starting a new line
    // would still count as content that wide, and widen the card around the row.
    const float x = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x;
    if (x + ancho <= ImGui::GetWindowContentRegionMax().x) ImGui::SameLine();
}

float ancho_boton(const char* texto, bool pequeno) {
    (void)pequeno;
    return ImGui::CalcTextSize(texto, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

}  // namespace sulko_ui
