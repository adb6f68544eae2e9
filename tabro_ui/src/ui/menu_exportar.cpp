// The ribbon's "Exportar" menu: the whole table to CSV or to an Excel workbook, each
// through a save dialog (asked by the ribbon's requests) whose answer starts the export.
#include <imgui.h>

#include "ui/vistas.hpp"

namespace tabro_ui {

void mostrar_menu_exportar(std::optional<EtiquetaDialogo>& exportar) {
    if (boton_que_cierra("Exportar CSV (.csv)...")) exportar = EtiquetaDialogo::ExportarCsv;
    if (boton_que_cierra("Exportar Excel (.xlsx)...")) exportar = EtiquetaDialogo::ExportarExcel;
}

}  // namespace tabro_ui
