// The theme window's actions on the dashboard's style, and its requests applied after it
// is drawn: the theme chosen, the colour editor's copy, the reset, the HTML export.
#include "vanta_ui/paleta.hpp"
#include "vanta_ui/solicitudes.hpp"

namespace vanta_ui {

void elegir_tema(AppTablero& app, vanta::TemaTablero tema) {
    app.dashboard.estilo.tema = tema;
    app.dashboard.aplicar_acentos_tema();
    app.marcar_cambio();
    app.recalcular = true;
}

void restablecer_colores_tema(AppTablero& app) {
    vanta::EstiloDashboard& e = app.dashboard.estilo;
    e.color_fondo_custom.reset();
    e.color_tarjeta_custom.reset();
    e.color_texto_custom.reset();
    e.color_acento_custom.reset();
    app.marcar_cambio();
}

void AppTablero::aplicar_solicitudes_temas(SolicitudesTemas s) {
    if (s.tema) elegir_tema(*this, *s.tema);
    if (s.colores) {
        vanta::EstiloDashboard& e = dashboard.estilo;
        e.color_fondo_custom = s.colores->color_fondo_custom;
        e.color_tarjeta_custom = s.colores->color_tarjeta_custom;
        e.color_texto_custom = s.colores->color_texto_custom;
        e.color_acento_custom = s.colores->color_acento_custom;
        e.mostrar_rejilla_fondo = s.colores->mostrar_rejilla_fondo;
        marcar_cambio();
    }
    if (s.restablecer) restablecer_colores_tema(*this);
    if (s.exportar_html) exportar_html();
}

}  // namespace vanta_ui
