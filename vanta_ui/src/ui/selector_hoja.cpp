// The floating windows of the dashboard window: the sheet picker of a workbook with several
// sheets, and the list of keyboard and mouse shortcuts.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

constexpr ImGuiWindowFlags kFlotante =
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize;

void selector_hojas(AppTablero& app, const velto::PaletaSuite& paleta) {
    // The window works on copies: a click changes the state it reads.
    const std::vector<std::string> hojas = app.hojas_excel;
    const std::optional<fs::path> libro = app.libro_pendiente;
    bool abierta = true;
    if (ImGui::Begin("Seleccionar hoja de Excel", &abierta, kFlotante)) {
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

void ventana_atajos(AppTablero& app, const velto::PaletaSuite& paleta) {
    bool abierta = true;
    if (ImGui::Begin("Atajos de Velto Vanta", &abierta, kFlotante)) lista_atajos(paleta);
    ImGui::End();
    if (!abierta) app.mostrar_atajos = false;
}

}  // namespace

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
    if (ImGui::BeginTable("##atajos", 2, ImGuiTableFlags_SizingFixedFit)) {
        for (const Atajo& a : kAtajos) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            velto::texto_estilo(a.tecla, ImGui::GetFontSize(), velto::EstiloFuente::Mono, paleta.acento, false);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(a.descripcion.data(), a.descripcion.data() + a.descripcion.size());
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

void mostrar_ventanas(AppTablero& app, const velto::PaletaSuite& paleta) {
    if (app.mostrar_selector_hojas) selector_hojas(app, paleta);
    if (app.mostrar_atajos) ventana_atajos(app, paleta);
}

}  // namespace vanta_ui
