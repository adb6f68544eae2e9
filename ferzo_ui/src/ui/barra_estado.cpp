// The status bar at the window's foot: the status text, cut to the bar's width with an
// ellipsis and shown whole while the pointer is over it.
#include <imgui.h>

#include <algorithm>

#include "ui/vistas.hpp"
#include "velto_ui_common/barra_estado.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace ferzo_ui {

void mostrar_barra_estado(const AppConector& app, const velto::PaletaSuite& paleta) {
    comenzar_panel("##ferzo_estado", kAltoBarraEstado, ImVec2(12.0f, 4.0f), paleta.fondo_panel);
    const float ancho = std::max(10.0f, ImGui::GetContentRegionAvail().x);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float alto = velto::medir_texto("Ag", 11.5f).y;
    velto::texto_estado_recortado(ImGui::GetWindowDrawList(), pos, app.estado, ancho, 11.5f, paleta.texto_suave);
    ImGui::Dummy(ImVec2(ancho, alto));
    terminar_panel(paleta, false);
}

}  // namespace ferzo_ui
