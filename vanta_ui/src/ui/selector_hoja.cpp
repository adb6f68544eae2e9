// The sheet picker: a floating window over a workbook with several sheets, one button per
// sheet; a click loads that sheet in place of the dashboard.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

void selector_hojas(AppTablero& app, const velto::PaletaSuite& paleta) {
    // The window works on copies: a click changes the state it reads.
    const std::vector<std::string> hojas = app.hojas_excel;
    const std::optional<fs::path> libro = app.libro_pendiente;
    bool abierta = true;
    if (ImGui::Begin("Seleccionar hoja de Excel", &abierta, kVentanaFlotante)) {
        velto::texto_estilo("Este libro contiene varias hojas. Elige cuál alimentar al tablero:",
                            ImGui::GetFontSize(), velto::EstiloFuente::Normal, paleta.texto_suave, false);
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        for (std::size_t i = 0; i < hojas.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (velto::boton_entero("hoja", hojas[i])) {
                if (libro) app.cargar_excel(*libro, hojas[i], false);
                app.mostrar_selector_hojas = false;
                app.libro_pendiente.reset();
            }
            ImGui::PopID();
        }
    }
    ImGui::End();
    if (!abierta) {
        app.mostrar_selector_hojas = false;
        app.libro_pendiente.reset();
    }
}

}  // namespace vanta_ui
