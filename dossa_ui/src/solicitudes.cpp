// The views' requests applied after drawing: the bars' commands, the start screen's choice,
// the document panel, the inspector, the code editor, the preview sheet's menu, the floating
// windows and the confirmations. Each record is applied in its field order.
#include "dossa_ui/solicitudes.hpp"

#include <utility>

#include "dossa_ui/paneles.hpp"

namespace dossa_ui {

// Turns the records filled in while drawing into changes on the application, so state is not
// replaced while a view is still reading it. A request field that is empty or false asks for
// nothing. Bar buttons and much of the sheet menu meet in aplicar_comando_barra, which keeps one
// behaviour per command wherever it was chosen. Edits to the report raise plantilla_modificada,
// for unsaved changes, together with recompilar, which asks for a new compilation instead of
// running one here.
void AppReportes::aplicar_comando_barra(ComandoBarra comando) {
    switch (comando) {
        case ComandoBarra::Abrir: abrir_con_dialogo(); break;
        case ComandoBarra::Guardar: guardar_plantilla(false); break;
        case ComandoBarra::GuardarComo: guardar_plantilla(true); break;
        case ComandoBarra::ExportarPdf: exportar_pdf(); break;
        case ComandoBarra::ExportarHtml: exportar_html(); break;
        case ComandoBarra::ExportarExcel: exportar_excel(); break;
        case ComandoBarra::ExportarMarkdown: exportar_markdown(); break;
        case ComandoBarra::ExportarLatex: exportar_latex(); break;
        case ComandoBarra::ExportarPaquete: exportar_paquete(); break;
        case ComandoBarra::Recompilar: recompilar = true; break;
        case ComandoBarra::Ayuda: abrir_ayuda(); break;
        case ComandoBarra::AlternarTema: alternar_tema(); break;
        case ComandoBarra::DemoEjecutivo: cargar_demo(); break;
        case ComandoBarra::Asistente: abrir_asistente(); break;
        case ComandoBarra::EditorVisual: fijar_modo_codigo(false); break;
        case ComandoBarra::ModoCodigo: fijar_modo_codigo(true); break;
    }
}

void AppReportes::aplicar_solicitudes_barra_superior(const SolicitudesBarraSuperior& s,
                                                     velto::ContextoVentana& ventana) {
    if (s.comando) aplicar_comando_barra(*s.comando);
    // The identifier and the visible title are both derived from the same chosen program, so they
    // cannot disagree.
    if (s.enviar_a) enviar_a_modulo(velto::id_programa(*s.enviar_a), velto::titulo(*s.enviar_a));
    // An unknown maximized state counts as not maximized.
    velto::aplicar_accion_boton_ventana(ventana, s.ventana, ventana.maximizada.value_or(false));
}

void AppReportes::aplicar_solicitudes_barra_herramientas(const SolicitudesBarraHerramientas& s) {
    if (s.comando) aplicar_comando_barra(*s.comando);
    if (s.orientacion) {
        // The orientation is stored in the template, so changing it both leaves something to save
        // and invalidates the compiled pages.
        plantilla.orientacion = *s.orientacion;
        plantilla_modificada = true;
        recompilar = true;
    }
    // Without the workbook's path the choice has nowhere to load from.
    if (s.hoja && ruta_datos) cargar_hoja(*ruta_datos, *s.hoja);
}

void AppReportes::aplicar_solicitudes_inicio(const SolicitudesInicio& s) {
    // The blank report replaces the template, so it goes through the question about unsaved
    // changes. The demo below needs no such question because cargar_demo keeps a modified
    // template.
    if (s.nuevo) pedir_nuevo_reporte();
    if (s.abrir_dialogo) abrir_con_dialogo();
    if (s.abrir) abrir_ruta(*s.abrir);
    if (s.demo) cargar_demo();
}

void AppReportes::aplicar_solicitudes_panel_documento(const SolicitudesPanelDocumento& s) {
    // Without a dialog service the request is dropped and the current logo stays.
    if (s.elegir_logo && dialogos) {
        velto::PeticionDialogo p;
        p.tipo = velto::TipoDialogo::Abrir;
        p.titulo = "Seleccionar logotipo para reporte HTML";
        p.filtros = {{"Imágenes", {"png", "jpg", "jpeg", "svg", "webp"}}};
        // The label tells this request apart from the backup folder one, which goes through the
        // same service.
        p.etiqueta = kDialogoLogo;
        dialogos->pedir(std::move(p));
    }
    if (s.identidad_modificada) {
        plantilla_modificada = true;
        recompilar = true;
    }
    if (s.agregar_bloque) agregar_bloque(*s.agregar_bloque);
    // Assigned after the addition, so an explicit selection overrides whatever selection adding a
    // block may leave.
    if (s.seleccionar) bloque_seleccionado = *s.seleccionar;
    if (s.editar_en_inspector) mostrar_inspector = true;
    aplicar_accion_lista(*this, s.accion_lista);
    // These change what follows an export, not the report: no new compilation.
    if (s.salida_modificada) plantilla_modificada = true;
    if (s.elegir_carpeta_respaldo && dialogos) {
        velto::PeticionDialogo p;
        p.tipo = velto::TipoDialogo::Carpeta;
        p.titulo = "Seleccionar carpeta de respaldo automático";
        p.etiqueta = kDialogoCarpetaRespaldo;
        dialogos->pedir(std::move(p));
    }
}

void AppReportes::aplicar_solicitudes_inspector(const SolicitudesInspector& s) {
    // A deleted block goes with its working copy, whatever changed in it.
    if (s.eliminar) {
        eliminar_bloque(*s.eliminar);
    } else if (s.editado) {
        escribir_copia_inspector(*this, *s.editado, true);
    }
}

void AppReportes::aplicar_solicitudes_editor_codigo(const SolicitudesEditorCodigo& s) {
    if (s.importar_de_visual) generar_codigo_desde_bloques();
    if (s.modificada) {
        plantilla_modificada = true;
        recompilar = true;
    }
}

void AppReportes::aplicar_solicitudes_vista_previa(const SolicitudesVistaPrevia& s) {
    if (s.comando_hoja) aplicar_comando_hoja(*this, *s.comando_hoja);
}

// Codes 0 to 9 are block kinds passed on unchanged, so 3 adds a block of kind 3. From 10 on they
// are actions, and a code without a case, such as 13, does nothing. The menu that emits the codes
// has to keep the same numbering.
void aplicar_comando_hoja(AppReportes& app, std::uint8_t comando) {
    if (comando < 10) {
        app.agregar_bloque(comando);
        return;
    }
    switch (comando) {
        case 10: app.aplicar_comando_barra(ComandoBarra::Asistente); break;
        case 11: app.mostrar_estilo = true; break;
        // Exports go through the bar's commands instead of calling the exporters, so a change made
        // there reaches this menu too.
        case 12: app.fijar_modo_codigo(!app.plantilla.modo_codigo_latex); break;
        case 14: app.aplicar_comando_barra(ComandoBarra::ExportarPdf); break;
        case 15: app.aplicar_comando_barra(ComandoBarra::ExportarHtml); break;
        case 16: app.aplicar_comando_barra(ComandoBarra::ExportarLatex); break;
        case 17: app.aplicar_comando_barra(ComandoBarra::Recompilar); break;
        default: break;
    }
}

void AppReportes::aplicar_solicitudes_asistente(const SolicitudesAsistente& s) {
    if (s.generar) generar_desde_asistente();
}

void AppReportes::aplicar_solicitudes_estilo(const SolicitudesEstilo& s) {
    // Style shapes the compiled report, so it needs both flags, unlike the output actions of the
    // document panel.
    if (s.modificada) {
        plantilla_modificada = true;
        recompilar = true;
    }
}

void AppReportes::aplicar_solicitudes_selector_hoja(const SolicitudesSelectorHoja& s) {
    // With neither a choice nor a close the selector stays open and its workbook stays pending.
    if (!s.hoja && !s.cerrar) return;
    selector_hoja_abierto = false;
    // Reading and clearing the pending workbook in one step prevents a later request from loading
    // it again. Closing without a sheet therefore discards it, and if both fields are set the
    // chosen sheet is still loaded.
    const std::optional<fs::path> libro = std::exchange(libro_pendiente, std::nullopt);
    if (s.hoja && libro) cargar_hoja(*libro, *s.hoja);
}

void AppReportes::aplicar_solicitudes_confirmaciones(const SolicitudesConfirmaciones& s) {
    // Only the presence of an answer is tested here; its value is passed on for
    // confirmar_acciones_salida to decide.
    if (s.acciones_salida) confirmar_acciones_salida(*s.acciones_salida);
}

}  // namespace dossa_ui
