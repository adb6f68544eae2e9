// The status bar at the window's foot: the status text, cut to the bar's width.
#include <imgui.h>

#include <algorithm>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace ferzo_ui {

void mostrar_barra_estado(const AppConector& app, const velto::PaletaSuite& paleta) {
    comenzar_panel("##ferzo_estado", kAltoBarraEstado, ImVec2(12.0f, 4.0f), paleta.fondo_panel);
    const float ancho = std::max(10.0f, ImGui::GetContentRegionAvail().x);
    velto::texto_estilo(velto::cortar_texto_a_ancho(app.estado, ancho, 11.5f), 11.5f, velto::EstiloFuente::Normal,
                        paleta.texto_suave, false);
    terminar_panel(paleta, false);
}

}  // namespace ferzo_ui
