// Export commands, template saving and the hand-off to other programs, plus the file
// dialogs they, the open command and the document panel (logo, backup folder) ask for.
#include <utility>

#include "dossa_ui/app.hpp"
#include "dossa_ui/edicion.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_dossa_core/exportes.hpp"

namespace dossa_ui {

namespace {

// Saves templates, exports the compiled report and passes the session to other programs. A command
// that lacks a path asks for a dialog and returns; when the answer arrives, `atender_dialogos`
// calls the same command again with the path, and all its checks run a second time. PDF, HTML,
// Excel, LaTeX and the full package then run as jobs that own copies of the report and of any
// table they need, while Markdown is written directly and announced at once. Announcing an export
// also runs the template's output actions, or holds them in `salida_pendiente` until the user
// answers.
struct FichaExportacion {
    DialogoPendiente dialogo;
    std::string_view extension;
    std::string_view titulo_dialogo;
    std::string_view filtro;
    std::string_view estado_inicial;
    std::string_view titulo_carga;
    std::string_view detalle_alternativo;
    std::string_view falta_datos;
};

constexpr FichaExportacion kPdf{DialogoPendiente::ExportarPdf, "pdf", "Exportar Reporte PDF", "Documento PDF",
                                "Generando PDF en segundo plano...", "Exportando Reporte PDF", "reporte.pdf",
                                "Carga datos antes de exportar a PDF."};
constexpr FichaExportacion kHtml{DialogoPendiente::ExportarHtml, "html", "Exportar Reporte HTML imprimible",
                                 "Página HTML", "Generando HTML imprimible...", "Exportando Reporte HTML",
                                 "reporte.html", "Carga datos antes de exportar a HTML."};
constexpr FichaExportacion kExcel{DialogoPendiente::ExportarExcel, "xlsx", "Exportar Libro Excel Multi-Hoja (.xlsx)",
                                  "Libro Excel", "Generando libro Excel multi-hoja...", "Exportando Libro Excel",
                                  "reporte.xlsx", "Carga datos antes de exportar a Excel."};
constexpr FichaExportacion kLatex{DialogoPendiente::ExportarLatex, "tex", "Exportar código fuente LaTeX (.tex)",
                                  "Documento LaTeX", "Generando código fuente LaTeX (.tex)...",
                                  "Exportando LaTeX (.tex)", "reporte.tex",
                                  "Carga datos antes de exportar a LaTeX (.tex)."};
// The three job texts are empty because `exportar_markdown` starts no job; it reads only the
// missing-data message, and `pedir_dialogo` reads the dialog fields.
constexpr FichaExportacion kMarkdown{DialogoPendiente::ExportarMarkdown, "md", "Exportar Resumen Markdown (.md)",
                                     "Markdown", "", "", "", "Carga datos antes de exportar a Markdown."};

// Anything not listed yields the PDF entry, so this must be called with export dialogs only.
// `pedir_dialogo` handles opening, template saving and the package before it gets here.
const FichaExportacion& ficha(DialogoPendiente d) {
    switch (d) {
        case DialogoPendiente::ExportarHtml: return kHtml;
        case DialogoPendiente::ExportarExcel: return kExcel;
        case DialogoPendiente::ExportarLatex: return kLatex;
        case DialogoPendiente::ExportarMarkdown: return kMarkdown;
        default: return kPdf;
    }
}

}  // namespace

std::string nombre_archivo_seguro(std::string_view texto) { return tabro::nombre_ascii_seguro(texto, "-"); }

// Falls back to a fixed name when nothing usable is left of the title, so a proposed file name is
// never just an extension.
std::string nombre_base_archivo(std::string_view titulo) {
    std::string base = nombre_archivo_seguro(tabro::recortar(titulo));
    return base.empty() ? std::string("reporte_velto") : base;
}

void AppReportes::exportar_pdf(std::optional<fs::path> ruta) { exportar_en_trabajo(DialogoPendiente::ExportarPdf, std::move(ruta)); }
void AppReportes::exportar_html(std::optional<fs::path> ruta) { exportar_en_trabajo(DialogoPendiente::ExportarHtml, std::move(ruta)); }
void AppReportes::exportar_excel(std::optional<fs::path> ruta) { exportar_en_trabajo(DialogoPendiente::ExportarExcel, std::move(ruta)); }
void AppReportes::exportar_latex(std::optional<fs::path> ruta) { exportar_en_trabajo(DialogoPendiente::ExportarLatex, std::move(ruta)); }

void AppReportes::exportar_en_trabajo(DialogoPendiente dialogo, std::optional<fs::path> ruta) {
    const FichaExportacion& f = ficha(dialogo);
    if (rechazar_si_ocupado()) return;
    // Comes before the checks, so edits that have only set `recompilar` are in the exported
    // report.
    recompilar_si_hace_falta();
    const bool excel = dialogo == DialogoPendiente::ExportarExcel;
    // The other formats are written from the compiled report alone; Excel also needs the table
    // itself.
    if (!reporte_compilado || (excel && !tabla)) {
        mensaje_estado = std::string(f.falta_datos);
        return;
    }
    if (!ruta) {
        pedir_dialogo(dialogo);
        return;
    }
    // PDF is the starting value, and the three tests below replace it for the other formats.
    FormatoExportacion formato = FormatoExportacion::Pdf;
    if (dialogo == DialogoPendiente::ExportarHtml) formato = FormatoExportacion::Html;
    if (excel) formato = FormatoExportacion::Excel;
    if (dialogo == DialogoPendiente::ExportarLatex) formato = FormatoExportacion::Latex;
    // The table is copied only for Excel, which spares the other exports the cost of duplicating
    // it.
    std::optional<tabro::TablaDatos> copia_tabla;
    if (excel) copia_tabla = *tabla;
    mensaje_estado = std::string(f.estado_inicial);
    // Must be taken before the job is created, since the capture below moves the path out of
    // `ruta`.
    std::string detalle = tabro::nombre_archivo_unicode(*ruta).value_or(std::string(f.detalle_alternativo));
    // The job owns its path, report, table and HTML options, so editing the template while it runs
    // does not alter the output. The lambda is `mutable` because it moves the report on when it
    // runs.
    iniciar_trabajo(std::string(f.titulo_carga), std::move(detalle),
                    [formato, r = std::move(*ruta), reporte = *reporte_compilado, t = std::move(copia_tabla),
                     html = opciones_html()](EmisorDossa& e) mutable {
                        // The pointer refers to the table held inside the lambda, so it is valid
                        // for the length of the call. It is null for every format except Excel.
                        trabajo_exportar(formato, r, std::move(reporte), t ? &*t : nullptr, html, e);
                    });
}

void AppReportes::exportar_markdown(std::optional<fs::path> ruta) {
    recompilar_si_hace_falta();
    if (!reporte_compilado) {
        mensaje_estado = std::string(kMarkdown.falta_datos);
        return;
    }
    if (!ruta) {
        pedir_dialogo(DialogoPendiente::ExportarMarkdown);
        return;
    }
    const dossa::ReporteCompilado reporte = *reporte_compilado;
    // On failure the error is shown and the function returns, so no output action runs for a file
    // that was not written.
    if (auto escrito = dossa::exportar_reporte_markdown(*ruta, reporte); !escrito) {
        mensaje_estado = "Error al exportar Markdown: " + escrito.error().mensaje();
        return;
    }
    anunciar_exportacion(*ruta, "Markdown", reporte);
}

void AppReportes::exportar_paquete(std::optional<fs::path> carpeta) {
    if (rechazar_si_ocupado()) return;
    recompilar_si_hace_falta();
    // The table is required whatever else is available, because the package includes the Excel
    // workbook.
    if (!reporte_compilado || !tabla) {
        mensaje_estado = "Carga datos antes de generar el paquete.";
        return;
    }
    if (!carpeta) {
        pedir_dialogo(DialogoPendiente::ExportarPaquete);
        return;
    }
    // One base name serves the four files, which keeps them together in the folder: base `ventas`
    // gives `ventas.pdf`, `ventas.html`, `ventas.xlsx` and `ventas.md`.
    const std::string base = nombre_base_archivo(reporte_compilado->titulo);
    RutasPaquete rutas{*carpeta / (base + ".pdf"), *carpeta / (base + ".html"), *carpeta / (base + ".xlsx"),
                       *carpeta / (base + ".md")};
    mensaje_estado = "Generando paquete completo en segundo plano...";
    iniciar_trabajo("Generando Paquete Completo", base + " (PDF + HTML + Excel + MD)",
                    [rutas = std::move(rutas), reporte = *reporte_compilado, t = *tabla,
                     html = opciones_html()](EmisorDossa& e) mutable {
                        trabajo_exportar_paquete(rutas, std::move(reporte), t, html, e);
                    });
}

// Reports a finished export and then deals with the output actions. It is called a second time for
// the same file when the user accepts held actions, and then rebuilds the status message from the
// start.
void AppReportes::anunciar_exportacion(const fs::path& ruta, std::string_view etiqueta,
                                       const dossa::ReporteCompilado& reporte) {
    mensaje_estado = std::string(etiqueta) + " exportado en '" + tabro::nombre_archivo_unicode(ruta).value_or("salida") + "'";
    // A template read from a file decides nothing about other folders until the user agrees.
    const std::string aviso = dossa::aviso_destino_accion_salida(dossa::destino_accion_salida(ruta, plantilla.accion_salida));
    // A non-empty notice holds the actions unless they were confirmed before. The path, label and
    // report are copied into `salida_pendiente`, so the answer can come in a later frame, after
    // the report has been recompiled.
    if (!acciones_salida_confirmadas && !aviso.empty()) {
        salida_pendiente = SalidaPendiente{ruta, std::string(etiqueta), reporte};
        mensaje_estado += " | acciones de salida pendientes de confirmación";
        return;
    }
    const dossa::ResultadoAccionSalida accion = dossa::ejecutar_accion_salida(ruta, reporte, plantilla.accion_salida);
    // The summary is appended only when it has text, so the message does not end in a bare
    // separator.
    if (const std::string resumen = dossa::resumen_accion_salida(accion); !resumen.empty()) {
        mensaje_estado += " | " + resumen;
    }
}

void AppReportes::confirmar_acciones_salida(bool ejecutar) {
    if (!salida_pendiente) return;
    // Moved to a local and cleared first: the question is over whichever way it was answered, and
    // the references passed to `anunciar_exportacion` stay valid.
    SalidaPendiente pendiente = std::move(*salida_pendiente);
    salida_pendiente.reset();
    if (!ejecutar) {
        mensaje_estado = pendiente.etiqueta + " exportado sin acciones de salida.";
        return;
    }
    // Must be set before the call below, which would otherwise store the same export as pending
    // again. It remains set afterwards, so the next export does not ask either.
    acciones_salida_confirmadas = true;
    anunciar_exportacion(pendiente.ruta, pendiente.etiqueta, pendiente.reporte);
}

void AppReportes::guardar_plantilla(bool como, std::optional<fs::path> ruta) {
    // True for "save as" and for a template without a file yet. Otherwise the known path is
    // overwritten with no dialog.
    const bool pedir = como || !ruta_plantilla;
    if (pedir && !ruta) {
        pedir_dialogo(DialogoPendiente::GuardarPlantilla);
        return;
    }
    const fs::path destino = ruta ? std::move(*ruta) : *ruta_plantilla;
    // A failed write returns with `plantilla_modificada` untouched, so the changes still count as
    // unsaved.
    if (auto escrito = dossa::guardar_plantilla_vdss(plantilla, destino); !escrito) {
        mensaje_estado = "Error al guardar .vdss: " + escrito.error().mensaje();
        return;
    }
    plantilla_modificada = false;
    // Only a path obtained this way becomes the template's own and enters the recent list. A plain
    // save to the known file changes neither.
    if (pedir) ruta_plantilla = destino;
    mensaje_estado = "Plantilla .vdss guardada.";
    if (pedir) config.registrar_reciente(destino, mensaje_estado);
}

void AppReportes::enviar_a_modulo(std::string_view id_modulo, std::string_view nombre) {
    if (rechazar_si_ocupado()) return;
    // Starts from the open project, if there is one, so its other contents travel along; the
    // fields below are replaced with the current session's.
    tabro::ProyectoVtbr documento = proyecto ? *proyecto : tabro::ProyectoVtbr{};
    documento.nombre = plantilla.titulo;
    documento.tabla = tabla;
    documento.tablas_enlazadas = tablas_enlazadas;
    // Cleared first, so the project's old source path is not sent when the session has no data
    // file.
    documento.ruta_datos_origen.reset();
    if (ruta_datos) documento.ruta_datos_origen = tabro::ruta_como_texto(*ruta_datos);
    const std::string n(nombre);
    mensaje_estado = "Transfiriendo datos hacia " + n + "...";
    // The id and name are copied into strings, because the views received here may not outlive the
    // call while the job still needs them.
    iniciar_trabajo("Abriendo " + n, "Empaquetando puente de sesión .vtbr...",
                    [documento = std::move(documento), carpeta = carpeta_programas, id = std::string(id_modulo),
                     n](EmisorDossa& e) { trabajo_enviar_puente(documento, carpeta, id, n, e); });
}

void AppReportes::pedir_dialogo(DialogoPendiente dialogo) {
    if (!dialogos) return;
    velto::PeticionDialogo p;
    // The label carries the enum value through the dialog and back; `atender_dialogos` casts it to
    // choose the command.
    p.etiqueta = static_cast<int>(dialogo);
    switch (dialogo) {
        case DialogoPendiente::Abrir:
            p.titulo = "Abrir datos, proyecto o plantilla — Velto Dossa";
            p.filtros = velto::filtros_de(tabro::DialogoDatos::DossaAbrir);
            break;
        case DialogoPendiente::GuardarPlantilla:
            p.tipo = velto::TipoDialogo::Guardar;
            p.titulo = "Guardar plantilla de reporte (.vdss)";
            p.filtros = {{"Plantilla Velto Dossa", {"vdss"}}};
            p.nombre_propuesto = nombre_base_archivo(plantilla.titulo) + ".vdss";
            break;
        case DialogoPendiente::ExportarPaquete:
            p.tipo = velto::TipoDialogo::Carpeta;
            p.titulo = "Elegir carpeta destino para Paquete Completo (PDF + HTML + Excel + MD)";
            break;
        default: {
            const FichaExportacion& f = ficha(dialogo);
            p.tipo = velto::TipoDialogo::Guardar;
            p.titulo = std::string(f.titulo_dialogo);
            p.filtros = {{std::string(f.filtro), {std::string(f.extension)}}};
            // Prefers the title of the compiled report, since that is what is exported, and uses
            // the template's title when nothing is compiled.
            const std::string titulo = reporte_compilado ? reporte_compilado->titulo : plantilla.titulo;
            p.nombre_propuesto = nombre_base_archivo(titulo) + "." + std::string(f.extension);
            break;
        }
    }
    dialogos->pedir(std::move(p));
}

// Returns whether the label belonged to one of its two dialogs, not whether something changed: a
// cancelled logo dialog returns true. These labels are tested before the cast to
// `DialogoPendiente`, so they must not share a value with it.
bool atender_dialogo_documento(AppReportes& app, int etiqueta, const std::optional<fs::path>& ruta) {
    if (etiqueta != kDialogoLogo && etiqueta != kDialogoCarpetaRespaldo) return false;
    if (!ruta) return true;  // cancelled: nothing changes
    if (etiqueta == kDialogoLogo) {
        app.plantilla.ruta_logo = ruta->string();
        app.logo_confiable = true;
        app.plantilla_modificada = true;
        app.recompilar = true;
    } else {
        // No recompilation is requested, unlike for the logo: the folder is read from the template
        // when the output actions run.
        app.plantilla.accion_salida.carpeta_respaldo = ruta->string();
        app.plantilla_modificada = true;
    }
    return true;
}

void AppReportes::atender_dialogos() {
    if (!dialogos) return;
    auto r = dialogos->tomar_resultado();
    // The document panel's own dialogs (logo, backup folder).
    if (r && atender_dialogo_documento(*this, r->etiqueta, r->ruta)) return;
    // A cancelled dialog changes nothing.
    if (!r || !r->ruta) return;
    atender_dialogo(static_cast<DialogoPendiente>(r->etiqueta), std::move(*r->ruta));
}

void AppReportes::atender_dialogo(DialogoPendiente dialogo, fs::path ruta) {
    switch (dialogo) {
        case DialogoPendiente::Abrir: abrir_ruta(ruta); break;
        // Passing true makes the chosen file the template's own path, even if it already had
        // another.
        case DialogoPendiente::GuardarPlantilla: guardar_plantilla(true, std::move(ruta)); break;
        case DialogoPendiente::ExportarPdf: exportar_pdf(std::move(ruta)); break;
        case DialogoPendiente::ExportarHtml: exportar_html(std::move(ruta)); break;
        case DialogoPendiente::ExportarExcel: exportar_excel(std::move(ruta)); break;
        case DialogoPendiente::ExportarLatex: exportar_latex(std::move(ruta)); break;
        case DialogoPendiente::ExportarMarkdown: exportar_markdown(std::move(ruta)); break;
        case DialogoPendiente::ExportarPaquete: exportar_paquete(std::move(ruta)); break;
    }
}

}  // namespace dossa_ui
