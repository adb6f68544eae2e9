// The designer's component palette ("Toolbox Visual"): twenty ready-made components in four
// groups; a click appends one to the form and selects it.
#include <imgui.h>

#include <algorithm>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace planca_ui {

using velto::EstiloFuente;

void paleta_componentes(AppFormularios& app, const velto::PaletaSuite& paleta) {
    velto::texto_estilo("Toolbox Visual", 14.0f, EstiloFuente::Negrita, kAcentoPlanca);
    velto::texto_estilo("Haz clic para insertar componentes o máscaras:", 10.5f, EstiloFuente::Normal,
                        paleta.texto_suave);
    ImGui::Separator();
    ImGui::BeginChild("##planca_paleta_componentes", ImVec2(0.0f, 0.0f), false);
    const ComponentePaleta* elegido = nullptr;
    std::string_view grupo;
    ImGui::PushStyleColor(ImGuiCol_Button, paleta.fondo_control.vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, paleta.texto.vec4());
    for (std::size_t k = 0; k < kComponentesPaleta.size(); ++k) {
        const ComponentePaleta& fila = kComponentesPaleta[k];
        if (fila.grupo != grupo) {
            if (!grupo.empty()) ImGui::Dummy(ImVec2(0.0f, 6.0f));
            grupo = fila.grupo;
            ImGui::Dummy(ImVec2(0.0f, 4.0f));
            velto::texto_estilo(grupo, 11.0f, EstiloFuente::Negrita, paleta.texto_suave);
            ImGui::Dummy(ImVec2(0.0f, 2.0f));
        }
        ImGui::PushID(static_cast<int>(k));
        ImGui::PushFont(velto::fuente_suite(11.5f));
        const bool clic = ImGui::Button(std::string(fila.etiqueta).c_str(),
                                        ImVec2(std::max(ImGui::GetContentRegionAvail().x - 6.0f, 160.0f), 24.0f));
        ImGui::PopFont();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ayuda_componente_paleta(fila).c_str());
        ImGui::PopID();
        if (clic) elegido = &fila;
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    ImGui::PopStyleColor(2);
    ImGui::EndChild();
    if (elegido) app.insertar_componente(*elegido);
}

}  // namespace planca_ui
