// The shortcuts window: the keyboard and mouse shortcuts of the dashboard window in a
// two-column grid, key and description.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

// The table shows the rows in this order. The extent is fixed at eight: a ninth entry would not
// compile, while removing one without lowering the number would leave an empty entry that is still
// drawn as a blank row.
const std::array<Atajo, 8> kAtajos = {{
    {"Ctrl + O", "Abrir proyecto .vtbr, tablero .vdsh o CSV/Excel"},
    {"Ctrl + S", "Guardar proyecto o tablero activo"},
    {"F5", "Recargar datos desde origen conservando el dashboard"},
    {"F11", "Alternar Modo Presentación a pantalla completa"},
    {"Flechas <- / ->", "Cambiar de página en Modo Presentación"},
    {"Esc", "Salir del Modo Presentación"},
    {"Rueda / Arrastrar", "Zoom y desplazamiento dentro de gráficas"},
    {"Doble clic en gráfica", "Restablecer vista original de la gráfica"},
}};

void lista_atajos(const velto::PaletaSuite& paleta) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(10.0f, 3.0f));
    // ImGui wants EndTable only after a BeginTable that returned true, whereas the padding pushed
    // above has to be popped on both paths.
    if (ImGui::BeginTable("##atajos", 2, ImGuiTableFlags_SizingFixedFit)) {
        for (const Atajo& a : kAtajos) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            velto::texto_estilo(a.tecla, ImGui::GetFontSize(), velto::EstiloFuente::Mono, paleta.acento, false);
            ImGui::TableNextColumn();
            // Start and end are passed explicitly, so the text does not depend on a terminating
            // null.
            ImGui::TextUnformatted(a.descripcion.data(), a.descripcion.data() + a.descripcion.size());
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

void ventana_atajos(AppTablero& app, const velto::PaletaSuite& paleta) {
    bool abierta = true;
    // End must follow Begin even when Begin returns false, as it does for a collapsed window.
    if (ImGui::Begin("Atajos de Velto Vanta", &abierta, kVentanaFlotante)) lista_atajos(paleta);
    ImGui::End();
    if (!abierta) app.mostrar_atajos = false;
}

}  // namespace vanta_ui
