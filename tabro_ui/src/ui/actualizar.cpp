// The per-frame update of the sheet.
#include "tabro_ui/app.hpp"

namespace tabro_ui {

void AppHoja::actualizar(velto::ContextoVentana& ventana) {
    atender_trabajo();
    if (ventana.cierre_solicitado) ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
}

}  // namespace tabro_ui
