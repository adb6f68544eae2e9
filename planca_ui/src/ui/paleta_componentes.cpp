// The designer's component palette ("Toolbox Visual"): twenty ready-made components in four
// groups; a click asks for one to be appended to the form and selected.
#include <imgui.h>

#include <algorithm>

#include "planca_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace planca_ui {

using velto::EstiloFuente;

// Draws the palette anew on every call and returns what was asked for in that frame. On a click,
// insertar points at the row inside kComponentesPaleta itself, not at a copy; with no click it
// stays as constructed. Nothing is inserted here: the caller acts on the request.
SolicitudesPaletaComponentes paleta_componentes(const velto::PaletaSuite& paleta) {
    SolicitudesPaletaComponentes s;
    velto::texto_estilo("Toolbox Visual", 14.0f, EstiloFuente::Negrita,
                        acento_texto(kAcentoPlanca, paleta.fondo_panel));
    velto::texto_estilo("Haz clic para insertar componentes o máscaras:", 10.5f, EstiloFuente::Normal,
                        paleta.texto_suave);
    ImGui::Separator();
    ImGui::BeginChild("##planca_paleta_componentes", ImVec2(0.0f, 0.0f), false);
    // Holds the group of the previous row. A heading is drawn whenever it changes, so the rows of
    // one group must stand together in the table or their heading would appear twice.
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
        // The row index sets the ID, so two components with the same label remain separate
        // buttons.
        ImGui::PushID(static_cast<int>(k));
        ImGui::PushFont(velto::fuente_suite(11.5f));
        const bool clic = ImGui::Button(std::string(fila.etiqueta).c_str(),
                                        ImVec2(std::max(ImGui::GetContentRegionAvail().x - 6.0f, 160.0f), 24.0f));
        ImGui::PopFont();
        // Hovering is asked of the item drawn last, so this has to follow the button. The "%s"
        // keeps a percent sign in the help from being read as a format.
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ayuda_componente_paleta(fila).c_str());
        ImGui::PopID();
        if (clic) s.insertar = &fila;
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    ImGui::PopStyleColor(2);
    ImGui::EndChild();
    return s;
}

}  // namespace planca_ui
