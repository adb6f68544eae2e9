// What the sheet's dialogs asked for, carried out by the dialogs' host right after each
// dialog: the answer to the unsaved-changes question, the new document, find and replace,
// the quick-action customisation and the fill series.
#include "tabro_core/acciones_rapidas.hpp"
#include "tabro_ui/app.hpp"

namespace tabro_ui {

void AppHoja::aplicar_solicitudes_dialogos(SolicitudesDialogos s) {
    switch (s.cambios_sin_guardar) {
        case velto::RespuestaCambiosSinGuardar::Guardar: guardar_y_continuar(); break;
        case velto::RespuestaCambiosSinGuardar::Descartar: descartar_y_continuar(); break;
        case velto::RespuestaCambiosSinGuardar::Cancelar: cancelar_accion_pendiente(); break;
        case velto::RespuestaCambiosSinGuardar::Ninguna: break;
    }
    if (s.crear_documento) crear_documento_en_blanco();
    if (s.reemplazar_todo) buscar_y_reemplazar();
    aplicar_solicitudes_personalizacion(s.personalizacion);
    if (s.aplicar_relleno) error_rellenar_serie = rellenar_serie();
}

void AppHoja::aplicar_solicitudes_personalizacion(const SolicitudesPersonalizacion& s) {
    if (s.alternar) {
        tabro::alternar_accion_rapida(config->acciones_rapidas, *s.alternar);
        guardar_configuracion();
    }
    if (s.mover) {
        tabro::mover_accion_rapida(config->acciones_rapidas, s.mover->first, s.mover->second);
        guardar_configuracion();
    }
    if (s.restablecer) {
        tabro::restablecer_acciones_rapidas(config->acciones_rapidas);
        guardar_configuracion();
    }
}

}  // namespace tabro_ui
