// The preview sheet's context menu and its block submenu, "Importar de Visual" and the
// shortcut rows.
#include <imgui.h>

#include "dossa_ui/paneles.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace dossa_ui {

namespace {

// Writes `codigo` only on a click, so the rows drawn afterwards leave an earlier choice intact and
// `comando` stays as the caller passed it when nothing is clicked.
void entrada(const char* texto, std::uint8_t codigo, std::optional<std::uint8_t>& comando) {
    if (ImGui::MenuItem(texto)) {
        comando = codigo;
        ImGui::CloseCurrentPopup();
    }
}

}  // namespace

// The numbers are command codes for whoever reads `comando`, independent of the order on screen:
// the second row sends 6 and the third sends 2. Rows can be rearranged freely, but a code must not
// change on this side alone.
void submenu_agregar_bloque(std::optional<std::uint8_t>& comando) {
    entrada("Tarjetas KPI", 1, comando);
    entrada("Caja de Destacado", 6, comando);
    entrada("Tabla Agrupada", 2, comando);
    entrada("Bloque Velto-TeX", 9, comando);
    entrada("Firmas de Aprobación", 7, comando);
    entrada("Salto de Página", 8, comando);
}

void menu_contextual_hoja(bool modo_codigo, std::optional<std::uint8_t>& comando) {
    ImGui::PushFont(velto::fuente_suite(13.0f, velto::EstiloFuente::Negrita));
    ImGui::TextUnformatted("Velto Dossa");
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
    entrada("Asistente de Reporte...", 10, comando);
    entrada("Temas, Tipografía y Estilo...", 11, comando);
    // Both labels send the same code 12; only the wording depends on the current mode.
    entrada(modo_codigo ? "Cambiar a Editor Visual por secciones" : "Cambiar a Modo Código Velto-TeX (LaTeX)", 12,
            comando);
    // In code mode the submenu is not even begun. EndMenu may be called only when BeginMenu
    // returned true, hence its place inside the block.
    if (!modo_codigo && ImGui::BeginMenu("Agregar bloque...")) {
        submenu_agregar_bloque(comando);
        ImGui::EndMenu();
    }
    ImGui::Separator();
    entrada("Exportar PDF (Ctrl+P)", 14, comando);
    entrada("Exportar HTML Imprimible", 15, comando);
    entrada("Exportar código LaTeX (.tex)", 16, comando);
    entrada("Recompilar vista previa (F5)", 17, comando);
}

bool boton_importar_de_visual() {
    // The click is kept in a variable because the hover test below refers to the last item drawn
    // and has to come right after the button.
    const bool clic = ImGui::SmallButton("Importar de Visual");
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("Reconstruye el código Velto-TeX a partir de los bloques del editor visual");
    }
    return clic;
}

void filas_atajos(const PaletaDiseno& paleta) {
    static constexpr const char* kFilas[][2] = {
        {"Ctrl + O", "Abrir datos (.vtbr / CSV / Excel) o plantilla .vdss"},
        {"Ctrl + S", "Guardar plantilla .vdss"},
        {"Ctrl + P", "Exportar reporte compilado a PDF nativo"},
        {"F5", "Recompilar vista previa y cálculos"},
    };
    // The padding must be set before BeginTable, which reads it when the table starts. It is
    // popped outside the `if`, so the style stack balances even when the table is not drawn.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(10.0f, 3.0f));
    if (ImGui::BeginTable("##dossa_atajos", 2, ImGuiTableFlags_SizingFixedFit)) {
        for (const auto& fila : kFilas) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            velto::texto_estilo(fila[0], 13.0f, velto::EstiloFuente::Negrita, paleta.acento, false);
            ImGui::TableNextColumn();
            velto::texto_estilo(fila[1], 13.0f, velto::EstiloFuente::Normal, paleta.texto, false);
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

}  // namespace dossa_ui
