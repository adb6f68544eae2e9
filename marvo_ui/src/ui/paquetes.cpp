// The packages section: the packages view over the state's ticks and source field, its
// requests applied after drawing.
#include <imgui.h>

#include "ui/vistas.hpp"

namespace marvo_ui {

void seccion_paquetes(AppCentro& app, const velto::PaletaSuite& paleta) {
    const marvo::EntradaVistaPaquetes entrada{.ingles = app.ingles(),
                                              .funciones_red_activas = app.config->funciones_red_activas,
                                              .ahora = ImGui::GetTime(),
                                              .entorno = &app.entorno_paquetes};
    app.aplicar_peticiones_paquetes(marvo::dibujar_panel_paquetes(app.paquetes, app.vista_paquetes, entrada, paleta));
}

}  // namespace marvo_ui
