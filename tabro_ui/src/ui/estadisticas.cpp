// The statistics tab's panel. Until the column statistics have their own view, the tab
// keeps the sheet in front of the user.
#include "ui/vistas.hpp"

namespace tabro_ui {

SolicitudesEstadisticas mostrar_panel_estadisticas(AppHoja& app, const velto::PaletaSuite& paleta) {
    mostrar_vista_central(app, paleta);
    return {};
}

}  // namespace tabro_ui
