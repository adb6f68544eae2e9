// The export card's four buttons: the whole table or only its visible rows, as CSV or as
// an Excel workbook. The button used names the export; its save dialog, with the proposed
// name and one filter, is asked by the host (AppHoja::pedir_exportacion).
#include <imgui.h>

#include <string>

#include "ui/vistas.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

namespace {

using velto::espacio;

}  // namespace

void separador(const velto::PaletaSuite& p, float ancho) {
    espacio(3.0f - ImGui::GetStyle().ItemSpacing.y * 0.5f);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(a, ImVec2(a.x + ancho, a.y), p.borde.u32(), 1.0f);
    ImGui::Dummy(ImVec2(ancho, 1.0f));
    espacio(3.0f - ImGui::GetStyle().ItemSpacing.y * 0.5f);
}

std::optional<EtiquetaDialogo> botones_exportar_tabla(bool habilitado, std::size_t filas_visibles, float ancho,
                                                      const velto::PaletaSuite& p) {
    using I = velto::IconoSuite;
    const std::string visibles = std::to_string(filas_visibles);
    std::optional<EtiquetaDialogo> pedido;
    ImGui::BeginDisabled(!habilitado);
    if (velto::boton_icono_texto(I::Tabla, "Exportar tabla completa (.csv)", p.azul_claro, p).clic)
        pedido = EtiquetaDialogo::ExportarCsv;
    espacio(4.0f);
    if (velto::boton_icono_texto(I::Tabla, "Exportar solo filas visibles (" + visibles + ") (.csv)", p.acento, p).clic)
        pedido = EtiquetaDialogo::ExportarCsvFiltrado;
    espacio(6.0f);
    separador(p, ancho);
    espacio(6.0f);
    if (velto::boton_icono_texto(I::CajaCruzada, "Exportar tabla completa (.xlsx)", p.verde, p).clic)
        pedido = EtiquetaDialogo::ExportarExcel;
    espacio(4.0f);
    if (velto::boton_icono_texto(I::CajaCruzada, "Exportar solo filas visibles (" + visibles + ") (.xlsx)", p.verde, p)
            .clic)
        pedido = EtiquetaDialogo::ExportarExcelFiltrado;
    ImGui::EndDisabled();
    return pedido;
}

}  // namespace tabro_ui
