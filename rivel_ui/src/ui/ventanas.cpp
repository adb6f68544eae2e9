// The floating windows: the Excel sheet picker, whose choice is a request, and the
// keyboard-shortcuts list.
#include <imgui.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "rivel_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

// With no saved settings a window does not come back at an old position, so the centring done on
// appearing applies. The size follows the content, which is why resizing by hand is off.
constexpr ImGuiWindowFlags kFlagsVentana = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;

// Text for the shortcuts window only: editing a row changes what is listed, not what a key does.
// The array size is fixed at 6 and has to grow with a new row.
constexpr std::array<std::pair<const char*, const char*>, 6> kAtajos = {{
    {"Ctrl + O", "Abrir flujo .vrvl, receta .vrcp, proyecto .vtbr o datos"},
    {"Ctrl + S", "Guardar flujo .vrvl actual"},
    {"Ctrl + E", "Exportar receta .vrcp lista para Velto Tabro"},
    {"F5", "Ejecutar flujo completo paso a paso"},
    {"F10", "Ejecutar flujo hasta el nodo seleccionado"},
    {"Arrastrar nodo", "Reubicar libremente tarjetas en el lienzo visual"},
}};

// Works on a const app, so both outcomes travel in `s`: the picked sheet and the wish to close.
// Picking a sheet does not hide the window here; that is left to whoever applies the request.
void selector_hoja(const AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesVentanas& s) {
    const std::vector<std::string>& hojas = app.hojas_libro;
    bool abierta = true;
    // The pivot of 0.5, 0.5 puts the window's middle, not its corner, at the viewport centre. It
    // applies only when the window appears, so the user can still drag it.
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (ImGui::Begin("Seleccionar hoja de Excel", &abierta, kFlagsVentana)) {
        velto::texto_estilo("El libro Excel tiene múltiples hojas. Elige la tabla de entrada:", 12.0f,
                            velto::EstiloFuente::Normal, paleta.texto_suave);
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        for (std::size_t i = 0; i < hojas.size(); ++i) {
            // The index keeps button IDs apart even if two labels were equal.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Button(hojas[i].c_str())) s.hoja = hojas[i];
            ImGui::PopID();
        }
    }
    // `End` has to follow `Begin` whatever it returned, hence its place outside the `if`.
    ImGui::End();
    // `abierta` starts true on each frame and ImGui sets it to false when the close button is
    // clicked.
    if (!abierta) s.cerrar_selector = true;
}

// Closing this one carries no data, so it clears the app's flag directly instead of going through
// a request.
void ventana_atajos(AppFlujos& app, const velto::PaletaSuite& paleta) {
    bool abierta = true;
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (ImGui::Begin("Atajos de Velto Rivel", &abierta, kFlagsVentana)) {
        // The padding is pushed before the table begins and popped outside its `if`, which keeps
        // the style stack balanced when `BeginTable` returns false; `EndTable` is called only
        // after a true.
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(10.0f, 3.0f));
        if (ImGui::BeginTable("##rivel_atajos", 2)) {
            for (const auto& [tecla, descripcion] : kAtajos) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                velto::texto_estilo(tecla, 12.5f, velto::EstiloFuente::Mono, paleta.acento, false);
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(descripcion);
            }
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
    }
    ImGui::End();
    if (!abierta) app.mostrar_atajos = false;
}

}  // namespace

// The two windows are independent and can both be up in one frame. When the sheet picker is
// hidden, the returned requests keep their defaults.
SolicitudesVentanas mostrar_ventanas(AppFlujos& app, const velto::PaletaSuite& paleta) {
    SolicitudesVentanas s;
    if (app.mostrar_selector_hoja) selector_hoja(app, paleta, s);
    if (app.mostrar_atajos) ventana_atajos(app, paleta);
    return s;
}

}  // namespace rivel_ui
