// The ribbon's "Exportar" menu: the whole table to CSV or to an Excel workbook, each
// through a save dialog whose answer starts the export.
#include <imgui.h>

#include "ui/vistas.hpp"

namespace tabro_ui {

void mostrar_menu_exportar(AppHoja& app) {
    if (boton_que_cierra("Exportar CSV (.csv)...")) app.pedir_exportacion(EtiquetaDialogo::ExportarCsv);
    if (boton_que_cierra("Exportar Excel (.xlsx)...")) app.pedir_exportacion(EtiquetaDialogo::ExportarExcel);
}

}  // namespace tabro_ui
