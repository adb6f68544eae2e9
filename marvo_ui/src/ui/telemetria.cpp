// The telemetry section: the telemetry view drawn from the state, its requests applied
// after drawing.
#include "ui/vistas.hpp"

namespace marvo_ui {

void seccion_telemetria(AppCentro& app, const velto::PaletaSuite& paleta) {
    app.aplicar_peticiones_telemetria(marvo::mostrar_seccion_telemetria(app.entrada_telemetria(), paleta));
}

}  // namespace marvo_ui
