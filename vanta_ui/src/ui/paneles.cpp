// The slicer panel (left) and the inspector panel (right, the widget inspector). The slicer
// panel's full contents come with the slicer view; here it shows what it has to work on.
#include <imgui.h>

#include <string>

#include "ui/inspector.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

void contenido_filtros(AppTablero& app, const velto::PaletaSuite& paleta) {
    velto::texto_estilo("Filtros (Slicers)", 14.0f, velto::EstiloFuente::Negrita, kAcentoVanta);
    ImGui::Spacing();
    if (!app.tabla_efectiva) return;
    velto::texto_estilo(std::to_string(app.filas_activas.size()) + " de " +
                            std::to_string(app.tabla_efectiva->filas.size()) + " filas activas",
                        12.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
    ImGui::Spacing();
    for (const std::string& c : app.tabla_efectiva->encabezados) {
        velto::texto_estilo(c, 12.0f, velto::EstiloFuente::Normal, paleta.texto, false);
    }
}

void contenido_inspector(AppTablero& app, const velto::PaletaSuite& paleta) { mostrar_inspector_widget(app, paleta); }

void mostrar_ventanas(AppTablero& app, const velto::PaletaSuite& paleta) {
    if (!app.mostrar_selector_hojas) return;
    ImGui::SetNextWindowSize(ImVec2(340.0f, 0.0f), ImGuiCond_Appearing);
    const ImVec2 centro = ImGui::GetMainViewport()->GetCenter();
    ImGui::SetNextWindowPos(centro, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    bool abierta = true;
    if (ImGui::Begin("Seleccionar hoja de Excel", &abierta, ImGuiWindowFlags_NoCollapse)) {
        velto::texto_estilo("El libro tiene varias hojas. Elige cuál cargar:", 12.0f, velto::EstiloFuente::Normal,
                            paleta.texto_suave);
        std::optional<std::string> elegida;
        for (const std::string& h : app.hojas_excel) {
            if (ImGui::Button(h.c_str(), ImVec2(-1.0f, 0.0f))) elegida = h;
        }
        if (elegida) app.elegir_hoja_pendiente(*elegida);
    }
    ImGui::End();
    if (!abierta) app.mostrar_selector_hojas = false;
}

}  // namespace vanta_ui
