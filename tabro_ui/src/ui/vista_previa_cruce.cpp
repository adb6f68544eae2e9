// The grid of a join result's preview: the row number, then the first 50 rows of the
// result as they display by their column's type.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

std::size_t mostrar_vista_previa_cruce(const TablaDatos& tabla, const velto::PaletaSuite& paleta) {
    const std::size_t filas = std::min<std::size_t>(tabla.filas.size(), kMaxFilasVistaPreviaCruce);
    const std::size_t columnas = tabla.encabezados.size();
    // The toolkit's tables hold at most IMGUI_TABLE_MAX_COLUMNS columns, and asks for more
    // abort: a wider result previews its first columns.
    const std::size_t mostradas = std::min<std::size_t>(columnas, kMaxColumnasVistaPreviaCruce);
    if (!ImGui::BeginTable("##vista_previa_cruce", static_cast<int>(mostradas + 1),
                           ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit |
                               ImGuiTableFlags_ScrollX)) {
        return 0;
    }
    const float tam = ImGui::GetFontSize();
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
    ImGui::TableNextColumn();
    velto::texto_estilo("#", tam, velto::EstiloFuente::Negrita, paleta.texto, false);
    for (std::size_t c = 0; c < mostradas; ++c) {
        ImGui::TableNextColumn();
        velto::texto_estilo(tabla.encabezados[c], tam, velto::EstiloFuente::Negrita, paleta.acento, false);
    }
    for (std::size_t f = 0; f < filas; ++f) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        velto::texto_estilo(std::to_string(f + 1), tam, velto::EstiloFuente::Normal, paleta.texto_suave, false);
        // A short row shows empty cells; cells past the headers are not shown.
        for (std::size_t c = 0; c < mostradas; ++c) {
            ImGui::TableNextColumn();
            const std::string texto =
                tabro::formatear_celda_para_mostrar(tabla.celda(f, c), tabla.tipo_columna(c), tabla.simbolo_moneda);
            ImGui::TextUnformatted(texto.data(), texto.data() + texto.size());
        }
    }
    ImGui::EndTable();
    return filas;
}

}  // namespace tabro_ui
