// The views' requests applied after drawing: the top panel's commands, the welcome screen's
// choice, the gallery window, the capture panel and the designer's palette and canvas. Each
// record is applied in its field order.
#include "planca_ui/solicitudes.hpp"

#include "velto_planca_core/plantillas.hpp"

namespace planca_ui {

void AppFormularios::aplicar_solicitudes_barra_superior(const SolicitudesBarraSuperior& s,
                                                        velto::ContextoVentana& ventana) {
    // While the maximised state is unknown it counts as not maximised, the same reading the
    // caption buttons were drawn with.
    velto::aplicar_accion_boton_ventana(ventana, s.ventana, ventana.maximizada.value_or(false));
    // A single optional holds the command, so at most one toolbar or title command runs per frame.
    if (s.comando) {
        switch (*s.comando) {
            case ComandoBarra::Ayuda: abrir_ayuda(); break;
            case ComandoBarra::AlternarTema: alternar_tema(); break;
            case ComandoBarra::IrACaptura: ir_a_captura(); break;
            case ComandoBarra::IrADisenador: ir_a_disenador(); break;
            case ComandoBarra::EnBlanco: formulario_en_blanco(); break;
            case ComandoBarra::Plantillas: ventana_plantillas = true; break;
            case ComandoBarra::Abrir: abrir_dialogo(); break;
            // No path is passed, so this opens the dialog; atender_dialogos() calls the same
            // function again with the chosen file. Both exports below work the same way.
            case ComandoBarra::ImportarCsv: importar_respuestas_csv(); break;
            case ComandoBarra::Guardar: guardar_formulario(false); break;
            case ComandoBarra::GuardarComo: guardar_formulario(true); break;
            case ComandoBarra::ExportarTabla: exportar_tabla(); break;
            case ComandoBarra::ExportarHtml: exportar_html(); break;
            case ComandoBarra::AuditarRegistros: auditar_registros(); break;
        }
    }
    if (s.enviar_a) {
        // A destination with a name receives the captured table; one without a name is just
        // started, with no data sent.
        if (s.enviar_a->nombre) {
            enviar_a_programa(s.enviar_a->id, *s.enviar_a->nombre);
        } else {
            lanzar_programa(s.enviar_a->id);
        }
    }
}

// The drawing function has returned by now, so replacing the document here cannot pull it away
// from under the welcome screen.
void AppFormularios::aplicar_solicitudes_bienvenida(const SolicitudesBienvenida& s) {
    if (s.en_blanco) formulario_en_blanco();
    if (s.abrir_dialogo) abrir_dialogo();
    if (s.abrir) abrir_ruta(*s.abrir);
    if (s.requisicion) aplicar_plantilla(planca::plantilla_requisicion_compra());
}

void AppFormularios::aplicar_solicitudes_plantillas(const SolicitudesPlantillas& s) {
    // Choosing closes the gallery as closing does, and before the template is applied: with
    // unsaved work the template is merely held, and the question should not share the screen with
    // the gallery.
    if (s.plantilla || s.cerrar) ventana_plantillas = false;
    if (s.plantilla) aplicar_plantilla(*s.plantilla);
}

void AppFormularios::aplicar_solicitudes_captura(const SolicitudesCaptura& s) {
    // Validation comes first, so a save asked for in the same frame starts from fresh results.
    // Saving precedes clearing, which would otherwise empty the record before it was stored.
    if (s.revalidar) revalidar_registro_captura();
    if (s.guardar) guardar_registro();
    if (s.limpiar) limpiar_registro();
    if (s.desvincular) desvincular_registro();
}

void AppFormularios::aplicar_solicitudes_paleta_componentes(const SolicitudesPaletaComponentes& s) {
    if (s.insertar) insertar_componente(*s.insertar);
}

void AppFormularios::aplicar_solicitudes_lienzo_disenador(const SolicitudesLienzoDisenador& s) {
    if (s.modificado) sin_guardar = true;
    if (s.modo_libre) pasar_a_modo_libre();
    if (s.auto_organizar) auto_organizar_libre();
    // The action runs before a new selection is taken over, so it reaches the component that was
    // selected while the canvas was drawn. The menu's action carries its own index and does not
    // depend on the selection.
    if (s.accion_seleccionado) aplicar_accion_componente(*s.accion_seleccionado, campo_seleccionado);
    if (s.seleccionar) seleccionar_componente(*s.seleccionar);
    // The menu's choice comes once every card was drawn: it may change the list.
    if (s.accion_menu) aplicar_accion_componente(s.accion_menu->accion, s.accion_menu->indice);
}

}  // namespace planca_ui
