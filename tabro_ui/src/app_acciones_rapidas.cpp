// The commands that are one button or one key: what each quick-access button runs, and
// what the frame's keyboard shortcuts do.
#include "tabro_ui/app.hpp"

namespace tabro_ui {

// Maps each button to one method or one window flag. Actions that may replace the document go
// through solicitar_accion_documento rather than acting directly, so that it decides when they
// proceed.
void AppHoja::ejecutar_accion_rapida(tabro::AccionRapida accion) {
    using A = tabro::AccionRapida;
    switch (accion) {
        case A::GuardarProyecto: guardar_proyecto(); return;
        case A::Deshacer: deshacer(); return;
        case A::Rehacer: rehacer(); return;
        case A::NuevoDocumento: solicitar_accion_documento({AccionDocumento::NuevoDocumento{}}); return;
        case A::AbrirArchivo: solicitar_accion_documento({AccionDocumento::AbrirDialogo{}}); return;
        // Both do nothing without a table; the dialog's answer starts the export.
        case A::ExportarExcel: pedir_exportacion(EtiquetaDialogo::ExportarExcel); return;
        case A::ExportarCsv: pedir_exportacion(EtiquetaDialogo::ExportarCsv); return;
        case A::QuitarVacias: eliminar_filas_vacias(); return;
        case A::QuitarDuplicados: eliminar_filas_duplicadas(); return;
        case A::BuscarReemplazar: buscar_reemplazar.modal_buscar_reemplazar = true; return;
        case A::DiccionarioFormulas: herramientas_formula.ventana_diccionario_abierta = true; return;
        // This button and the multi-table one toggle their window, so a second press closes it;
        // the dictionary and find-and-replace buttons only open theirs.
        case A::MotorFormulas: herramientas_formula.ventana_motor_formulas_abierta = !herramientas_formula.ventana_motor_formulas_abierta; return;
        case A::DepurarFormula: depurar_formula_barra_fx(); return;
        case A::MultiTabla: cruces.ventana_multitabla_abierta = !cruces.ventana_multitabla_abierta; return;
        case A::CambiarTema:
            // Any theme other than the dark one turns dark, so two presses from light return to
            // light. The choice is saved at once.
            config->tema =
                config->tema == velto::TemaSuite::Oscuro ? velto::TemaSuite::Claro : velto::TemaSuite::Oscuro;
            guardar_configuracion();
            return;
    }
}

// Runs the shortcuts gathered for one frame. The order of the chain is the priority: if both save
// and undo are set, only the save runs. Help stands outside the chain and can go along with
// another shortcut.
void AppHoja::aplicar_solicitudes_teclado(SolicitudesTeclado a) {
    // Help whatever has the focus.
    if (a.ayuda) abrir_ayuda();
    // At most one shortcut per frame, the first that holds.
    if (a.nuevo) {
        solicitar_accion_documento({AccionDocumento::NuevoDocumento{}});
    } else if (a.abrir) {
        solicitar_accion_documento({AccionDocumento::AbrirDialogo{}});
    } else if (a.guardar) {
        guardar_proyecto();
    } else if (a.diccionario) {
        herramientas_formula.ventana_diccionario_abierta = true;
        herramientas_formula.diccionario_en_depurador = false;
    } else if (a.buscar_reemplazar && tabla_activa) {
        buscar_reemplazar.modal_buscar_reemplazar = true;
    } else if (a.multitabla) {
        cruces.ventana_multitabla_abierta = !cruces.ventana_multitabla_abierta;
    } else if (a.depurar) {
        depurar_formula_barra_fx();
    } else if (a.deshacer) {
        deshacer();
    } else if (a.rehacer) {
        rehacer();
    } else if (a.copiar) {
        copiar_seleccion_tsv();
    } else if (a.pegar) {
        // The request carries the clipboard content itself, and it is dereferenced only after the
        // test above found it present.
        pegar_desde_portapapeles(*a.pegar);
    } else if (a.suprimir) {
        vaciar_celdas_seleccionadas();
    }
}

}  // namespace tabro_ui
