// The sheet picker: a floating window over a workbook with several sheets, one button per
// sheet; the sheet chosen, or the window closed, goes back to the state.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

SolicitudesSelectorHoja selector_hojas(const AppTablero& app, const velto::PaletaSuite& paleta) {
    SolicitudesSelectorHoja s;
    bool abierta = true;
    if (ImGui::Begin("Seleccionar hoja de Excel", &abierta, kVentanaFlotante)) {
        velto::texto_estilo("Este libro contiene varias hojas. Elige cuál alimentar al tablero:",
                            ImGui::GetFontSize(), velto::EstiloFuente::Normal, paleta.texto_suave, false);
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        for (std::size_t i = 0; i < app.hojas_excel.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (velto::boton_entero("hoja", app.hojas_excel[i])) s.hoja = app.hojas_excel[i];
            ImGui::PopID();
        }
    }
    ImGui::End();
    if (!abierta) s.cerrar = true;
    return s;
}

}  // namespace vanta_ui
