// The views' requests applied after drawing: the bars' commands, the welcome screen's
// choice, the "Pasos" panel, the inspector, the script and laboratory tabs and the floating
// windows. Each record is applied in its field order.
#include "rivel_ui/solicitudes.hpp"

#include <algorithm>

namespace rivel_ui {

// Turns the records filled in while drawing into calls on the application's state. The title, tool
// and zoom bars share this one command switch, while the other records have flags and optional
// values of their own. An unset field does nothing, and several set fields are all carried out, so
// a later one sees the state left by an earlier one. Commands that need a selected node check for
// it or leave that to the method they call.
void AppFlujos::aplicar_comando_cromo(ComandoCromo comando) {
    switch (comando) {
        case ComandoCromo::Abrir: abrir_archivo_dialogo(); break;
        case ComandoCromo::Guardar: guardar_flujo(); break;
        case ComandoCromo::GuardarComo: guardar_flujo_como(); break;
        case ComandoCromo::ExportarReceta: exportar_receta_vrcp(); break;
        case ComandoCromo::ExportarCsv: exportar_resultado_csv(); break;
        case ComandoCromo::ExportarExcel: exportar_resultado_excel(); break;
        // The empty value stands for no end node, so the whole flow is run.
        case ComandoCromo::EjecutarTodo: ejecutar_flujo_en_segundo_plano(std::nullopt); break;
        case ComandoCromo::EjecutarHastaSeleccion: ejecutar_hasta_seleccion(); break;
        // The cards move; the flow is not marked.
        case ComandoCromo::AutoOrganizar:
            flujo.auto_organizar();
            diagrama_cambiado();
            break;
        case ComandoCromo::ConectarEnCadena: conectar_en_cadena(*this); break;
        case ComandoCromo::Desconectar:
            // Without a selected node the command has no effect.
            if (nodo_seleccionado) desconectar_nodo(*nodo_seleccionado);
            break;
        case ComandoCromo::CancelarConexion: cancelar_conexion(*this); break;
        case ComandoCromo::DemoBasico: cargar_demo_basico(); break;
        case ComandoCromo::AlternarTema: alternar_tema(); break;
        case ComandoCromo::Ayuda: abrir_ayuda(); break;
        case ComandoCromo::Atajos: mostrar_atajos = true; break;
        case ComandoCromo::EnviarVanta: enviar_tabla_a_modulo("velto_vanta", "Velto Vanta"); break;
        case ComandoCromo::EnviarTabro: enviar_tabla_a_modulo("velto_tabro", "Velto Tabro"); break;
        case ComandoCromo::Ampliar: alternar_ampliar(*this); break;
        case ComandoCromo::Alejar: cambiar_zoom(*this, -1); break;
        case ComandoCromo::Acercar: cambiar_zoom(*this, 1); break;
        // Sets the scale itself, unlike the two commands above, which move it one step down or up.
        case ComandoCromo::ZoomNormal: zoom = 1.0f; break;
        // Only raises a flag; the fitting itself is not done here.
        case ComandoCromo::Encuadrar: encuadrar_pendiente = true; break;
    }
}

void AppFlujos::aplicar_solicitudes_barra_titulo(const SolicitudesBarraTitulo& s, velto::ContextoVentana& ventana) {
    // A window whose maximised state is not known is treated as not maximised.
    velto::aplicar_accion_boton_ventana(ventana, s.ventana, ventana.maximizada.value_or(false));
    if (s.comando) aplicar_comando_cromo(*s.comando);
}

void AppFlujos::aplicar_solicitudes_barra_herramientas(const SolicitudesBarraHerramientas& s) {
    // Only the mark is set here. The name is not carried in the record, so there is nothing to
    // copy.
    if (s.nombre_editado) modificado = true;
    // The tab is changed before the command runs, so a command in the same record already finds
    // the new tab.
    if (s.pestana) elegir_pestana(*this, *s.pestana);
    if (s.comando) aplicar_comando_cromo(*s.comando);
    if (s.hoja) elegir_hoja(*this, *s.hoja);
    if (s.panel) alternar_panel(*this, *s.panel);
}

void AppFlujos::aplicar_solicitudes_barra_zoom(const SolicitudesBarraZoom& s) {
    if (s.comando) aplicar_comando_cromo(*s.comando);
}

void AppFlujos::aplicar_solicitudes_bienvenida(const SolicitudesBienvenida& s) {
    if (s.en_blanco) mostrar_bienvenida = false;
    if (s.abrir_dialogo) abrir_archivo_dialogo();
    if (s.abrir) abrir_documento(*s.abrir);
    if (s.demo_basico) cargar_demo_basico();
    if (s.demo_ramas) cargar_demo_ramas();
}

void AppFlujos::aplicar_solicitudes_panel_pasos(const SolicitudesPanelPasos& s) {
    if (s.flujo_editado) modificado = true;
    if (s.agregar_paso) agregar_paso_paleta(*s.agregar_paso);
    if (s.agregar_bloque) agregar_bloque_paleta(*s.agregar_bloque);
    if (s.conectar_automaticamente) conectar_flujo_automaticamente();
    if (s.demo_ramas) cargar_demo_ramas();
    if (s.enlazar_tabla) enlazar_tabla();
    if (s.quitar_tabla) quitar_tabla_enlazada(*s.quitar_tabla);
    if (s.seleccionar) {
        nodo_seleccionado = *s.seleccionar;
        // The selected port belonged to the earlier selection and would make no sense on the new
        // node.
        puerto_seleccionado.reset();
    }
    if (s.alternar) alternar_habilitado(*s.alternar);
    // The pair is passed on as two separate arguments; like the toggle above, it does not depend
    // on the selection made just before.
    if (s.mover) mover_paso(s.mover->first, s.mover->second);
}

void AppFlujos::aplicar_solicitudes_inspector(const SolicitudesInspector& s) {
    if (s.flujo_editado) modificado = true;
    if (s.ejecutar_hasta) {
        // The run takes a position, not an id: the third node of the flow gives 2. An id that is
        // not found gives the empty value, the same one EjecutarTodo passes.
        const auto it = std::ranges::find(flujo.nodos, s.nodo, &rivel::NodoRivel::id);
        ejecutar_flujo_en_segundo_plano(it == flujo.nodos.end()
                                            ? std::nullopt
                                            : std::optional<std::size_t>(it - flujo.nodos.begin()));
    }
    if (s.desconectar) desconectar_nodo(s.nodo);
    if (s.duplicar) duplicar_nodo(s.nodo);
    if (s.eliminar) eliminar_nodo(s.nodo);
    if (s.conectar_automaticamente) conectar_flujo_automaticamente();
    aplicar_solicitudes_conexion(s.nodo, s.conexion);
    if (s.probar_en_laboratorio) {
        // The formula has to be stored before the evaluation, which gets no argument and works on
        // the laboratory's own state. The tab changes as well, so the result is in view.
        formula_laboratorio = *s.probar_en_laboratorio;
        pestana = Pestana::Laboratorio;
        evaluar_formula_laboratorio();
    }
    // Replaces the node as a whole and comes last, after the actions above that refer to it by id.
    if (s.nodo_editado) reemplazar_nodo(*s.nodo_editado);
}

void AppFlujos::aplicar_solicitudes_pestana_script(const SolicitudesPestanaScript& s) {
    // Its outcome is not looked at: the diagnostics and the status text stay on view.
    if (s.compilar) (void)compilar_script();
    if (s.regenerar) regenerar_script();
}

void AppFlujos::aplicar_solicitudes_pestana_laboratorio(const SolicitudesPestanaLaboratorio& s) {
    // Evaluation comes before both injections, so when they arrive together the formula has been
    // evaluated first.
    if (s.evaluar) evaluar_formula_laboratorio();
    if (s.inyectar_columna) inyectar_columna_laboratorio();
    if (s.inyectar_filtro) inyectar_filtro_laboratorio();
}

void AppFlujos::aplicar_solicitudes_ventanas(const SolicitudesVentanas& s) {
    // Opening needs both a chosen sheet and a book that is waiting for one.
    if (s.hoja && libro_pendiente) abrir_libro_excel(*libro_pendiente, *s.hoja);
    // Choosing and closing both end the question. The book's path is released only here, after the
    // call above has used it; releasing it earlier would leave nothing to open.
    if (s.hoja || s.cerrar_selector) {
        mostrar_selector_hoja = false;
        libro_pendiente.reset();
    }
}

}  // namespace rivel_ui
