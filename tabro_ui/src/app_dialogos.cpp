// What the sheet's dialogs asked for, carried out by the dialogs' host right after each
// dialog: the answer to the unsaved-changes question, the new document, find and replace,
// the quick-action customisation and the fill series.
#include "tabro_core/acciones_rapidas.hpp"
#include "tabro_ui/app.hpp"

namespace tabro_ui {

void AppHoja::cerrar_dialogo(DialogoHoja dialogo) {
    switch (dialogo) {
        case DialogoHoja::NuevoDocumento: nuevo_documento.modal_nuevo_documento = false; break;
        case DialogoHoja::BuscarReemplazar: buscar_reemplazar.modal_buscar_reemplazar = false; break;
        case DialogoHoja::AccionesRapidas: modal_acciones_rapidas = false; break;
        case DialogoHoja::Atajos: modal_atajos = false; break;
        case DialogoHoja::RellenarSerie:
            // The error goes with the dialog, so the next opening does not start with the message
            // of the previous attempt.
            relleno.error_rellenar_serie.reset();
            relleno.modal_rellenar_serie = false;
            break;
    }
}

// Translates one window state into two flags. Cerrada clears the open flag and leaves
// diccionario_en_depurador as it was; the two open states set it to tell which window holds the
// dictionary.
void AppHoja::cambiar_ventana_diccionario(VentanaDiccionario ventana) {
    herramientas_formula.ventana_diccionario_abierta = ventana != VentanaDiccionario::Cerrada;
    if (ventana == VentanaDiccionario::Diccionario) herramientas_formula.diccionario_en_depurador = false;
    if (ventana == VentanaDiccionario::Depurador) herramientas_formula.diccionario_en_depurador = true;
}

// Applies one batch of requests, and the order matters: the closing comes first and the field
// values go in before the actions that read them. Taking s by value lets its strings be moved out.
void AppHoja::aplicar_solicitudes_dialogos(SolicitudesDialogos s) {
    if (s.cerrar) cerrar_dialogo(*s.cerrar);
    // The three new-document fields are stored before crear_documento_en_blanco runs below,
    // because it reads them from nuevo_documento. A field without a value keeps its former
    // setting.
    if (s.estilo_encabezados) nuevo_documento.nuevo_estilo_encabezados = *s.estilo_encabezados;
    if (s.tipo_columna) nuevo_documento.nuevo_tipo_columna = *s.tipo_columna;
    if (s.simbolo_moneda) nuevo_documento.nuevo_simbolo_moneda = std::move(*s.simbolo_moneda);
    switch (s.cambios_sin_guardar) {
        case velto::RespuestaCambiosSinGuardar::Guardar: guardar_y_continuar(); break;
        case velto::RespuestaCambiosSinGuardar::Descartar: descartar_y_continuar(); break;
        case velto::RespuestaCambiosSinGuardar::Cancelar: cancelar_accion_pendiente(); break;
        case velto::RespuestaCambiosSinGuardar::Ninguna: break;
    }
    if (s.crear_documento) crear_documento_en_blanco();
    if (s.reemplazar_todo) buscar_y_reemplazar();
    aplicar_solicitudes_personalizacion(s.personalizacion);
    if (s.relleno) aplicar_solicitudes_relleno(*s.relleno);
    // Runs after the fill settings of the same batch are in place. The result is stored even when
    // it is empty, so a fill without error also clears the message of an earlier one.
    if (s.aplicar_relleno) relleno.error_rellenar_serie = rellenar_serie();
}

// The three requests are independent and run in this order, so a reset in the same batch has the
// last word over a toggle or a move. The settings are saved after each change that was asked for.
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
