// The document commands: opening a path, applying a template, saving the form document, the
// import, exports and hand-off jobs, the audit, the file dialogs behind them and the
// unsaved-changes question before a modified document is replaced.
#include <fmt/format.h>

#include "planca_ui/app.hpp"
#include "tabro_core/rutas.hpp"
#include "velto_planca_core/plantillas.hpp"

namespace planca_ui {

// ---- file dialogs

void AppFormularios::pedir_dialogo(DialogoPendiente dialogo) {
    // Without a dialog service nothing is asked, and atender_dialogos() will have no answer to act
    // on either.
    if (!dialogos) return;
    velto::PeticionDialogo p;
    // The command travels with the request as an int and comes back in the answer's etiqueta,
    // where atender_dialogos() casts it to DialogoPendiente again to know which command to finish.
    p.etiqueta = static_cast<int>(dialogo);
    switch (dialogo) {
        case DialogoPendiente::Abrir:
            // Opening and CSV import leave tipo at its default; the three saving cases below set
            // it to Guardar.
            p.titulo = "Abrir formulario o tabla base";
            p.filtros = velto::filtros_de(tabro::DialogoDatos::PlancaAbrir);
            break;
        case DialogoPendiente::ImportarCsv:
            p.titulo = "Importar respuestas desde CSV al formulario actual";
            p.filtros = velto::filtros_de(tabro::DialogoDatos::PlancaRespuestas);
            break;
        case DialogoPendiente::Guardar:
            p.tipo = velto::TipoDialogo::Guardar;
            p.titulo = "Guardar formulario .vplc";
            p.filtros = {{"Velto Planca (.vplc)", {"vplc"}}};
            p.nombre_propuesto = "Nuevo_Formulario.vplc";
            break;
        case DialogoPendiente::ExportarTabla:
            p.tipo = velto::TipoDialogo::Guardar;
            p.titulo = "Exportar registros capturados";
            // The extension of the chosen path picks the format later, in
            // trabajo_exportar_registros(). A format added here needs a branch there too, or the
            // file is written as a workbook under the new name.
            p.filtros = {{"Libro Excel (.xlsx)", {"xlsx"}},
                         {"CSV UTF-8 (.csv)", {"csv"}},
                         {"Proyecto Velto Tabro (.vtbr)", {"vtbr"}}};
            p.nombre_propuesto = "Registros_VeltoPlanca.xlsx";
            break;
        case DialogoPendiente::ExportarHtml:
            p.tipo = velto::TipoDialogo::Guardar;
            p.titulo = "Exportar formulario/encuesta interactiva HTML5";
            p.filtros = {{"Página HTML5 offline (.html)", {"html"}}};
            p.nombre_propuesto = nombre_html_propuesto(proyecto.plantilla.nombre);
            break;
    }
    (void)dialogos->pedir(std::move(p));
}

void AppFormularios::atender_dialogos() {
    if (!dialogos) return;
    auto respuesta = dialogos->tomar_resultado();
    // A cancelled dialog ends its command without a change.
    if (!respuesta || !respuesta->ruta) return;
    // This refers into respuesta, which lives until the function ends. guardar_en() finishes with
    // it before returning; the other commands receive their own copy, which they can move into a
    // job.
    const fs::path& ruta = *respuesta->ruta;
    switch (static_cast<DialogoPendiente>(respuesta->etiqueta)) {
        case DialogoPendiente::Abrir: abrir_ruta(ruta); break;
        // With a path given, the import and the two exports skip the dialog branch and start their
        // job. Their first call came without a path and opened this dialog.
        case DialogoPendiente::ImportarCsv: importar_respuestas_csv(ruta); break;
        case DialogoPendiente::Guardar: guardar_en(ruta); break;
        case DialogoPendiente::ExportarTabla: exportar_tabla(ruta); break;
        case DialogoPendiente::ExportarHtml: exportar_html(ruta); break;
    }
}

// ---- replacing the document

void AppFormularios::reemplazar(ReemplazoPendiente r) {
    // The held destination is either a path or a template. en_blanco matters for the template
    // alone, so it is ignored for a path.
    if (auto* ruta = std::get_if<fs::path>(&r.destino)) {
        abrir_ruta_confirmada(std::move(*ruta));
    } else {
        aplicar_plantilla_confirmada(std::move(std::get<planca::PlantillaFormulario>(r.destino)), r.en_blanco);
    }
}

velto::AccionesReemplazo<AppFormularios::ReemplazoPendiente> AppFormularios::acciones_reemplazo() {
    // The callbacks capture this and read the state when they run, not when the set is built.
    // Building a new set for each call therefore costs no accuracy.
    return {.guardar = [this] { guardar_trabajo(); },
            .sin_guardar = [this] { return trabajo_sin_guardar(); },
            .ocupado = [this] { return ocupado(); },
            .reemplazar = [this](ReemplazoPendiente r) { reemplazar(std::move(r)); }};
}

void AppFormularios::responder_reemplazo(velto::RespuestaCambiosSinGuardar respuesta) {
    reemplazo.responder(respuesta, acciones_reemplazo());
}

void AppFormularios::atender_reemplazo_tras_guardar() { reemplazo.atender_tras_guardar(acciones_reemplazo()); }

// ---- commands

void AppFormularios::abrir_dialogo() { pedir_dialogo(DialogoPendiente::Abrir); }

// Opening starts here for a path from the dialog or the welcome screen. With unsaved work the path
// is held and the current document stays as it is; abrir_ruta_confirmada() runs later through
// reemplazar().
void AppFormularios::abrir_ruta(fs::path ruta) {
    if (!ranura_libre()) return;
    if (trabajo_sin_guardar()) {
        reemplazo.retener({std::move(ruta), false});
        return;
    }
    abrir_ruta_confirmada(std::move(ruta));
}

void AppFormularios::abrir_ruta_confirmada(fs::path ruta) {
    // The slot is tested again because a held path arrives here after the question, and perhaps
    // after a save, when another job may have started since abrir_ruta() looked.
    if (!ranura_libre()) return;
    // A path without an extension gives no value, which differs from "vplc", so it takes the table
    // route below like a .csv does.
    if (tabro::extension_minuscula(ruta) == std::optional<std::string>("vplc")) {
        fijar_estado("Cargando formulario .vplc en segundo plano...");
        // The name is taken before the capture moves the path away; afterwards ruta would no
        // longer hold it.
        std::string detalle = nombre_archivo_o(ruta, "formulario.vplc");
        trabajo.iniciar("Abriendo formulario .vplc", std::move(detalle),
                        [r = std::move(ruta)](EmisorPlanca& e) { abrir_documento_formulario(r, e); });
        return;
    }
    fijar_estado("Importando tabla base en segundo plano...");
    std::string detalle = nombre_archivo_o(ruta, "datos");
    trabajo.iniciar("Generando formulario desde tabla", std::move(detalle),
                    [r = std::move(ruta)](EmisorPlanca& e) { trabajo_leer_tabla_externa(r, e); });
}

// Templates from the gallery and the welcome screen come through here. They pass false for
// en_blanco, so the new form counts as unsaved from the start.
void AppFormularios::aplicar_plantilla(planca::PlantillaFormulario plantilla) {
    if (trabajo_sin_guardar()) {
        reemplazo.retener({std::move(plantilla), false});
        return;
    }
    aplicar_plantilla_confirmada(std::move(plantilla), false);
}

void AppFormularios::formulario_en_blanco() {
    if (trabajo_sin_guardar()) {
        // The true flag is held along with the template, so a blank form confirmed later still
        // ends in design mode and unmodified.
        reemplazo.retener({planca::plantilla_formulario_nuevo(), true});
        return;
    }
    aplicar_plantilla_confirmada(planca::plantilla_formulario_nuevo(), true);
}

void AppFormularios::aplicar_plantilla_confirmada(planca::PlantillaFormulario plantilla, bool en_blanco) {
    // The name is copied first because the template is moved into the new project, while the
    // status text needs the name afterwards.
    const std::string nombre = plantilla.nombre;
    instalar_documento(planca::ProyectoVplc::desde_plantilla(std::move(plantilla)));
    // The new document has no file yet. Clearing the path makes the next plain save ask for one
    // instead of writing over the file of the document just replaced.
    ruta_actual.reset();
    sin_guardar = true;
    fijar_estado(fmt::format("Plantilla '{}' lista para captura.", nombre));
    // A blank form holds nothing worth a question, so the flag set above is taken back, and the
    // designer opens because there are fields to add first.
    if (en_blanco) {
        sin_guardar = false;
        modo_diseno = true;
    }
}

void AppFormularios::guardar_formulario(bool como) {
    // The columns are brought in line with the form's fields before either way of saving, so the
    // file does not pair new fields with old columns. registros_cambiados() follows because the
    // table may have changed.
    proyecto.sincronizar_columnas();
    registros_cambiados();
    // When the dialog is needed, this function returns before anything is written. The save
    // happens in guardar_en() once atender_dialogos() receives the path, and a cancelled dialog
    // leaves ruta_actual and sin_guardar untouched.
    if (como || !ruta_actual) {
        pedir_dialogo(DialogoPendiente::Guardar);
        return;
    }
    guardar_en(*ruta_actual);
}

void AppFormularios::guardar_en(const fs::path& ruta) {
    // The atomic write: a failure leaves the previous file as it was.
    if (auto escrito = proyecto.guardar_archivo(ruta); !escrito) {
        fijar_estado("Error al guardar archivo .vplc: " + escrito.error().detalle, true);
        return;
    }
    // The state changes after a successful write and not before. On failure the document keeps its
    // earlier path and its unsaved mark, so the question before a replacement still has its
    // reason.
    ruta_actual = ruta;
    sin_guardar = false;
    mostrar_bienvenida = false;
    fijar_estado("Formulario guardado en " + nombre_archivo_o(ruta, ""));
    config.registrar_reciente(ruta, estado);
}

void AppFormularios::importar_respuestas_csv(std::optional<fs::path> ruta) {
    if (!ranura_libre()) return;
    if (!ruta) {
        pedir_dialogo(DialogoPendiente::ImportarCsv);
        return;
    }
    fijar_estado("Importando y validando respuestas CSV...");
    // The detail before the path moves into the job.
    std::string detalle = nombre_archivo_o(*ruta, "respuestas.csv");
    // The job works on a copy of the whole project, so the form on screen is not altered while
    // rows are checked. The lambda is mutable because the copy is moved on into the worker.
    trabajo.iniciar("Importando respuestas CSV", std::move(detalle),
                    [p = proyecto, r = std::move(*ruta)](EmisorPlanca& e) mutable {
                        trabajo_importar_respuestas_csv(std::move(p), r, e);
                    });
}

void AppFormularios::exportar_tabla(std::optional<fs::path> ruta) {
    if (!ranura_libre()) return;
    if (!ruta) {
        pedir_dialogo(DialogoPendiente::ExportarTabla);
        return;
    }
    // Counted here so that the job's detail and its closing message give the same number as the
    // copied table, even if records are added meanwhile.
    const std::uint64_t filas = proyecto.registros.filas.size();
    fijar_estado("Exportando registros en segundo plano...");
    trabajo.iniciar("Exportando registros capturados", fmt::format("{} filas", filas),
                    [t = proyecto.registros, r = std::move(*ruta), filas](EmisorPlanca& e) {
                        trabajo_exportar_registros(r, t, filas, e);
                    });
}

void AppFormularios::exportar_html(std::optional<fs::path> ruta) {
    if (!ranura_libre()) return;
    if (!ruta) {
        pedir_dialogo(DialogoPendiente::ExportarHtml);
        return;
    }
    fijar_estado("Exportando formulario HTML5...");
    std::string detalle = nombre_archivo_o(*ruta, "formulario.html");
    // Just the template is copied: the page is built from the form's definition, and the captured
    // records do not go into it.
    trabajo.iniciar(
        "Exportando formulario HTML5", std::move(detalle),
        [p = proyecto.plantilla, r = std::move(*ruta)](EmisorPlanca& e) { trabajo_exportar_html(p, r, e); });
}

void AppFormularios::enviar_a_programa(std::string_view id_programa, std::string_view nombre) {
    if (!ranura_libre()) return;
    const std::uint64_t registros = proyecto.registros.filas.size();
    // The job outlives this call, so the two string views become owned strings and the records are
    // copied into a project of their own. Edits made during the hand-off do not reach it.
    EntradaPuente entrada{proyecto_con_registros(proyecto.registros), carpeta_programas, std::string(id_programa),
                          std::string(nombre), registros};
    fijar_estado(fmt::format("Enviando tabla hacia {}...", nombre));
    trabajo.iniciar(fmt::format("Enviando datos a {}", nombre), fmt::format("{} registros capturados", registros),
                    [entrada = std::move(entrada)](EmisorPlanca& e) { trabajo_escribir_puente(entrada, e); });
}

void AppFormularios::auditar_registros() {
    recalcular_auditoria();
    if (!auditoria.empty()) {
        // Turning the filter on brings the failing rows into view. The message counts entries in
        // auditoria: with 3 entries it reports 3 rows, shown as an error.
        solo_con_errores = true;
        fijar_estado(fmt::format("Auditoría detectó {} fila(s) con reglas incumplidas.", auditoria.size()), true);
        return;
    }
    fijar_estado(
        fmt::format("Auditoría completa: los {} registros cumplen todas las reglas.", proyecto.registros.filas.size()));
}

void AppFormularios::ir_a_captura() {
    // Fields may have changed in the designer, so the columns are aligned first, then the record
    // data is refreshed and the working record checked against the current rules. The mode
    // switches last, when the capture view has consistent data to draw.
    proyecto.sincronizar_columnas();
    registros_cambiados();
    revalidar_registro_captura();
    modo_diseno = false;
}

void AppFormularios::ir_a_disenador() {
    // The options text is a separate editing copy. It is reloaded from the selected field so that
    // the designer does not show text left from an earlier selection.
    texto_opciones = texto_opciones_de(proyecto.plantilla, campo_seleccionado);
    modo_diseno = true;
}

}  // namespace planca_ui
