// The views' requests applied after drawing: the top bar's commands and hand-off group, the
// welcome screen's choice, the side panel, the results grid and the detail card. Each
// record is applied in its field order.
#include "cotra_ui/solicitudes.hpp"

#include "tabro_core/rutas.hpp"

namespace cotra_ui {

// Commands that need a file go through pedir_dialogo and take effect when its answer arrives; the
// others act at once.
void AppComparador::aplicar_comando_barra(ComandoBarra comando) {
    switch (comando) {
        case ComandoBarra::TablaBase: pedir_dialogo(DialogoPendiente::TablaBase); break;
        case ComandoBarra::TablaComparada: pedir_dialogo(DialogoPendiente::TablaComparada); break;
        case ComandoBarra::Intercambiar: intercambiar_tablas(); break;
        case ComandoBarra::AbrirVctr: pedir_dialogo(DialogoPendiente::AbrirVctr); break;
        case ComandoBarra::GuardarVctr: pedir_dialogo(DialogoPendiente::GuardarVctr); break;
        case ComandoBarra::ExportarHtml: pedir_dialogo(DialogoPendiente::ExportarHtml); break;
        case ComandoBarra::ExportarDiferencias: pedir_dialogo(DialogoPendiente::ExportarDiferencias); break;
        case ComandoBarra::ExportarConciliada: pedir_dialogo(DialogoPendiente::ExportarConciliada); break;
        case ComandoBarra::ConciliadaATabro: enviar_conciliada_a_tabro(); break;
        case ComandoBarra::EnBlanco: comparacion_en_blanco(false); break;
        case ComandoBarra::Ejemplo: comparacion_en_blanco(true); break;
        case ComandoBarra::AlternarTema: alternar_tema(); break;
        case ComandoBarra::Ayuda: abrir_ayuda(); break;
    }
}

// The program launch or hand-off comes first, then the command, so a job started by the hand-off
// makes the exports of the same record refuse as busy.
void AppComparador::aplicar_solicitudes_barra_superior(const SolicitudesBarraSuperior& s,
                                                       velto::ContextoVentana& ventana) {
    if (s.acceso) {
        const std::string_view id = velto::id_programa(s.acceso->modulo);
        if (s.acceso->con_diferencias) {
            enviar_diferencias_a_modulo(id, velto::titulo(s.acceso->modulo));
        } else {
            lanzar_programa(id);
        }
    }
    if (s.comando) aplicar_comando_barra(*s.comando);
    // An unknown maximised state is treated as not maximised.
    velto::aplicar_accion_boton_ventana(ventana, s.ventana, ventana.maximizada.value_or(false));
}

void AppComparador::aplicar_solicitudes_bienvenida(const SolicitudesBienvenida& s) {
    if (s.en_blanco) comparacion_en_blanco(false);
    if (s.abrir_dialogo) pedir_dialogo(DialogoPendiente::AbrirVctr);
    if (s.abrir) {
        if (tabro::extension_minuscula(*s.abrir) == std::optional<std::string>("vctr")) {
            abrir_proyecto(*s.abrir);
        } else {
            // Whatever is not a .vctr document is loaded as Base A, as the constructor does with a
            // single argument.
            cargar_tabla_lado(*s.abrir, true);
        }
    }
    if (s.ejemplo) comparacion_en_blanco(true);
}

void AppComparador::aplicar_solicitudes_panel_lateral(const SolicitudesPanelLateral& s) {
    if (s.dialogo) pedir_dialogo(*s.dialogo);
    // Must come before the next line: a keystroke notes a time to wait from, and a finished change
    // then replaces it and compares immediately. In the reverse order, a change held back by a
    // running job would wait for the typing pause again.
    if (s.tecleo_en) anotar_edicion_opciones(*s.tecleo_en);
    if (s.opciones_cambiadas) marcar_cambio_opciones();
}

void AppComparador::aplicar_solicitudes_resultados(const SolicitudesResultados& s) {
    // The view reports the click and the menu action separately; both may come from one frame.
    aplicar_accion_fila(s.fila_clic, s.accion);
}

void AppComparador::aplicar_solicitudes_detalle(const SolicitudesDetalle& s) {
    if (!s.decision) return;
    const auto& [fila, decision] = *s.decision;
    // An index outside the list or an unchanged choice stops here, so choosing the current
    // decision again does not mark the comparison as unsaved.
    if (fila >= decisiones.size() || decisiones[fila] == decision) return;
    // The decision is part of the saved comparison: changing it here is unsaved work.
    decisiones[fila] = decision;
    sin_guardar = true;
}

}  // namespace cotra_ui
