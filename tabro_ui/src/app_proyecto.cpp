// Project saving, the suggested file names and the exports of the active table: the
// writes run as jobs and their outcome is applied when the job ends.
#include <utility>

#include "tabro_ui/app.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/csv.hpp"

namespace tabro_ui {

// Collects the open document into a project and writes it, or exports the active table, through
// the one job slot, trabajo. A save passes through iniciar_guardado, which takes a snapshot for
// the job; aplicar_proyecto_guardado then applies the outcome and may run the action that was held
// back until the save. An export goes from iniciar_exportacion to aplicar_tabla_exportada in the
// same way. The slot holds one job at a time, so the starters give up while it is busy, and
// aplicar_solicitudes_reportes parks what is left of its record.
tabro::ProyectoVtbr AppHoja::construir_proyecto(std::string nombre) const {
    tabro::ProyectoVtbr p;
    p.version = tabro::ProyectoVtbr::kVersionSoportada;
    p.nombre = std::move(nombre);
    p.tabla = tabla_activa;
    p.ruta_datos_origen = documento.ruta_datos_origen;
    if (seleccion.columna_seleccionada) p.columna_seleccionada = *seleccion.columna_seleccionada;
    p.filtro = tabro::EstadoFiltro{filtro_texto, solo_columna_activa};
    p.pestana_activa = pestana_activa;
    p.recetas_vinculadas = documento.recetas_vinculadas;
    p.metricas_personalizadas = metricas_personalizadas;
    p.analisis_config = analisis_config;
    p.tablas_enlazadas = cruces.tablas_enlazadas;
    p.relaciones = cruces.relaciones;
    p.dashboard_vanta = documento.dashboard_vanta;
    return p;
}

// Falls back in three steps: the current project's file name, then the table's name with the
// project extension, then a fixed name. A table from ventas.csv in an unsaved project proposes
// ventas.vtbr.
std::filesystem::path AppHoja::nombre_proyecto_sugerido() const {
    if (documento.ruta_proyecto) {
        if (auto nombre = tabro::nombre_archivo_unicode(*documento.ruta_proyecto)) return *nombre;
    }
    if (tabla_activa) {
        return tabro::raiz_nombre_unicode(tabla_activa->nombre_archivo).value_or("proyecto") + ".vtbr";
    }
    return "proyecto.vtbr";
}

bool AppHoja::guardar_proyecto_en(const std::filesystem::path& ruta) { return iniciar_guardado(ruta, false); }

// Returns false without touching anything when a job is already running. The default extension is
// added first, so the project name, the job title and the written file agree on the same path.
bool AppHoja::iniciar_guardado(const std::filesystem::path& ruta_pedida, bool continuar) {
    const std::filesystem::path ruta = tabro::con_extension_por_defecto(ruta_pedida, "vtbr");
    if (trabajo) return false;
    // The document is built here (the table's rows are shared, not copied) and the worker
    // owns it; a million-row project takes seconds to write.
    tabro::ProyectoVtbr proyecto = construir_proyecto(tabro::raiz_nombre_unicode(ruta).value_or("proyecto"));
    const std::string nombre = tabro::nombre_archivo_unicode(ruta).value_or("proyecto.vtbr");
    // The lambda runs after this call has returned, so it holds the project, the path and the flag
    // by value.
    return trabajo.iniciar(
        "Guardando '" + nombre + "'", "Preparando el proyecto .vtbr...",
        [proyecto = std::move(proyecto), ruta, continuar](EmisorTrabajoHoja& e) {
            trabajo_guardar_proyecto(proyecto, ruta, continuar, e);
        });
}

void AppHoja::aplicar_proyecto_guardado(const ProyectoGuardado& guardado) {
    // A failed write leaves the project path and the unsaved mark as they were, so a failed save
    // under a new name does not redirect the next one.
    if (guardado.error) {
        // The held action stays parked, so the user can retry or discard.
        mensaje_estado = "Error al guardar proyecto .vtbr: " + *guardado.error;
        return;
    }
    documento.ruta_proyecto = guardado.ruta;
    documento.cambios_sin_guardar = false;
    mensaje_estado =
        "Proyecto '" + tabro::nombre_archivo_unicode(guardado.ruta).value_or("proyecto.vtbr") + "' guardado.";
    config.registrar_reciente(guardado.ruta, mensaje_estado);
    // A plain save passes continuar as false and so does not set off an action that happens to be
    // held. The second test covers an action that has been dropped in the meantime.
    if (guardado.continuar && documento.accion_pendiente) {
        // The action is taken out and the slot emptied before it runs, so that it cannot run twice
        // and may itself hold another action.
        AccionDocumento accion = std::move(*documento.accion_pendiente);
        documento.accion_pendiente.reset();
        ejecutar_accion_documento(std::move(accion));
    }
}

void AppHoja::guardar_proyecto() {
    // A project that already has a path is written there without asking; the dialog is for the
    // first save.
    if (documento.ruta_proyecto) {
        const std::filesystem::path ruta = *documento.ruta_proyecto;
        guardar_proyecto_en(ruta);
        return;
    }
    pedir_dialogo({velto::TipoDialogo::Guardar, "Guardar proyecto", {{"Proyecto Velto Tabro", {"vtbr"}}},
                   nombre_proyecto_sugerido().string(), {}, 0},
                  EtiquetaDialogo::GuardarProyecto);
}

// Differs from guardar_proyecto in that the wish to go on survives the wait: as the true flag
// given to the job when the path is known, or as the dialog's own label when it is not.
void AppHoja::guardar_y_continuar() {
    if (!documento.ruta_proyecto) {
        // The held action goes on when the dialog's save succeeds.
        pedir_dialogo({velto::TipoDialogo::Guardar, "Guardar proyecto", {{"Proyecto Velto Tabro", {"vtbr"}}},
                       nombre_proyecto_sugerido().string(), {}, 0},
                      EtiquetaDialogo::GuardarProyectoYContinuar);
        return;
    }
    const std::filesystem::path ruta = *documento.ruta_proyecto;
    iniciar_guardado(ruta, true);
}

namespace {

// The status texts of one export kind; error is completed with the failure's own message.
struct TextosExportacion {
    const char* titulo;
    const char* mensaje_inicial;
    const char* exito;  // the filtered kinds put the row count before it
    const char* error;
};

// The kind's numeric value is the row index, so the rows must stay in the order of the
// TipoExportacion enumerators: CSV, filtered CSV, Excel, filtered Excel. A new kind without a row
// here would read past the end. The table is static, so the returned reference stays valid.
const TextosExportacion& textos_exportacion(TipoExportacion tipo) {
    static constexpr TextosExportacion kTextos[] = {
        {"Exportando CSV", "Preparando la exportación a CSV...", "Archivo CSV exportado correctamente.",
         "Error al exportar CSV: "},
        {"Exportando CSV", "Preparando la exportación a CSV...", " filas visibles a CSV correctamente.",
         "Error al exportar CSV filtrado: "},
        {"Exportando Excel", "Preparando la exportación a Excel (.xlsx)...", "Archivo Excel (.xlsx) exportado.",
         "Error al exportar Excel: "},
        {"Exportando Excel", "Preparando la exportación a Excel (.xlsx)...", " filas visibles a Excel (.xlsx).",
         "Error al exportar Excel filtrado: "},
    };
    return kTextos[static_cast<std::size_t>(tipo)];
}

// Decides both whether the visible rows go into the job and whether the row count leads the final
// message, so the two stay in step.
bool es_filtrada(TipoExportacion tipo) {
    return tipo == TipoExportacion::CsvFiltrado || tipo == TipoExportacion::ExcelFiltrado;
}

}  // namespace

void AppHoja::iniciar_exportacion(TipoExportacion tipo, const std::filesystem::path& ruta) {
    // Does nothing, and leaves the status message alone, when there is no table or a job is
    // running.
    if (!tabla_activa || trabajo) return;
    // The job gets its own table value, so edits made while it writes do not reach the file. The
    // row list stays nullopt for a full export and is a copy of filas_visibles for a filtered one.
    EntradaExportacion entrada{tipo, *tabla_activa, std::nullopt, ruta};
    if (es_filtrada(tipo)) entrada.filas = filas_visibles;
    const TextosExportacion& t = textos_exportacion(tipo);
    const std::string nombre = tabro::nombre_archivo_unicode(ruta).value_or("");
    trabajo.iniciar(std::string(t.titulo) + (nombre.empty() ? "" : " '" + nombre + "'"), t.mensaje_inicial,
                             [entrada = std::move(entrada)](EmisorTrabajoHoja& e) { trabajo_exportar_tabla(entrada, e); });
}

void AppHoja::aplicar_tabla_exportada(const TablaExportada& exportada) {
    const TextosExportacion& t = textos_exportacion(exportada.tipo);
    if (exportada.error) {
        mensaje_estado = t.error + *exportada.error;
    } else if (es_filtrada(exportada.tipo)) {
        // The filtered texts begin with a space: 12 rows give "Exportadas 12 filas visibles a CSV
        // correctamente."
        mensaje_estado = "Exportadas " + std::to_string(exportada.filas) + t.exito;
    } else {
        mensaje_estado = t.exito;
    }
}

void AppHoja::exportar_csv(const std::filesystem::path& ruta) { iniciar_exportacion(TipoExportacion::Csv, ruta); }

void AppHoja::exportar_csv_filtrado(const std::filesystem::path& ruta) {
    iniciar_exportacion(TipoExportacion::CsvFiltrado, ruta);
}

void AppHoja::exportar_excel(const std::filesystem::path& ruta) { iniciar_exportacion(TipoExportacion::Excel, ruta); }

void AppHoja::exportar_excel_filtrado(const std::filesystem::path& ruta) {
    iniciar_exportacion(TipoExportacion::ExcelFiltrado, ruta);
}

// With the prefix limpio_, ventas.csv gives limpio_ventas.csv and libro.xlsx gives
// limpio_libro.csv. A name without an extension is only prefixed, and none is added. The extension
// is compared in lower case, so VENTAS.CSV also keeps its name.
std::string nombre_exportacion_csv(std::string_view prefijo, std::string_view nombre_archivo) {
    const std::optional<std::string> extension = tabro::extension_minuscula(std::filesystem::path(nombre_archivo));
    // The name goes as it is, but a table read from libro.xlsx must not propose a .xlsx
    // name for CSV text.
    if (!extension || *extension == "csv") return std::string(prefijo) + std::string(nombre_archivo);
    return std::string(prefijo) + tabro::raiz_nombre_unicode(std::filesystem::path(nombre_archivo)).value_or("datos") +
           ".csv";
}

// Falls back to "datos" both when no table is open and when its file name yields no root, so the
// Excel names built on it are not left with a bare prefix.
std::string AppHoja::base_nombre_exportacion() const {
    if (!tabla_activa) return "datos";
    return tabro::raiz_nombre_unicode(tabla_activa->nombre_archivo).value_or("datos");
}

void AppHoja::pedir_exportacion(EtiquetaDialogo etiqueta) {
    if (!tabla_activa) return;
    const std::string base = base_nombre_exportacion();
    const velto::FiltroArchivo csv{"Archivos CSV", {"csv"}};
    const velto::FiltroArchivo xlsx{"Libro de Excel", {"xlsx"}};
    velto::PeticionDialogo p{velto::TipoDialogo::Guardar, "Exportar", {}, {}, {}, 0};
    switch (etiqueta) {
        case EtiquetaDialogo::ExportarCsv:
            p.filtros = {csv};
            // The CSV names start from the whole file name, because nombre_exportacion_csv decides
            // on the extension itself; the Excel names start from the root.
            p.nombre_propuesto = nombre_exportacion_csv("limpio_", tabla_activa->nombre_archivo);
            break;
        case EtiquetaDialogo::ExportarCsvFiltrado:
            p.filtros = {csv};
            p.nombre_propuesto = nombre_exportacion_csv("filtrado_", tabla_activa->nombre_archivo);
            break;
        case EtiquetaDialogo::ExportarExcel:
            p.filtros = {xlsx};
            p.nombre_propuesto = "limpio_" + base + ".xlsx";
            break;
        case EtiquetaDialogo::ExportarExcelFiltrado:
            p.filtros = {xlsx};
            p.nombre_propuesto = "filtrado_" + base + ".xlsx";
            break;
        // A label that is not an export returns here, before a dialog without filters could be
        // opened.
        default: return;
    }
    pedir_dialogo(std::move(p), etiqueta);
}

// Fills the reports panel's record with values read now. The table summary and the project file
// name stay unset when there is no table or no saved project.
DatosPanelReportes AppHoja::datos_panel_reportes() const {
    DatosPanelReportes d;
    d.paleta = velto::PaletaSuite::para_tema(config->tema);
    d.filtro = filtro_texto;
    if (tabla_activa) d.tabla = TablaResumida{tabla_activa->nombre_archivo, tabla_activa->filas.size(), tabla_activa->columnas()};
    if (documento.ruta_proyecto) d.archivo_proyecto = tabro::nombre_archivo_unicode(*documento.ruta_proyecto);
    d.filas_visibles = filas_visibles.size();
    d.cambios_pendientes = documento.cambios_sin_guardar;
    const std::string base = base_nombre_exportacion();
    // These two names are built as in pedir_exportacion; change both places together, or the panel
    // shows a name that the dialog does not propose.
    d.nombre_excel_completo = "limpio_" + base + ".xlsx";
    d.nombre_excel_visible = "filtrado_" + base + ".xlsx";
    return d;
}

void AppHoja::aplicar_solicitudes_reportes(SolicitudesPanelReportes s) {
    // Each request sees what the earlier ones did: once one has started a job, the rest
    // of the record waits until that job has ended (atender_trabajo).
    auto esperar = [&] {
        if (!trabajo) return false;
        // The record is moved away here, so a caller that gets true must return at once and not
        // read s again.
        solicitudes_reportes_en_espera_ = std::move(s);
        return true;
    };
    // exchange empties each request before it is carried out, so a parked record does not repeat
    // it. If a CSV and an Excel export come together, the CSV job starts, the record is parked
    // with only the Excel request left, and the next pass goes straight to that one.
    if (auto e = std::exchange(s.dialogo_exportacion, std::nullopt)) pedir_exportacion(*e);
    if (std::exchange(s.dialogo_guardar_como, false)) pedir_guardar_proyecto_como();
    if (auto r = std::exchange(s.exportar_csv, std::nullopt)) exportar_csv(*r);
    if (esperar()) return;
    if (auto r = std::exchange(s.exportar_csv_filtrado, std::nullopt)) exportar_csv_filtrado(*r);
    if (esperar()) return;
    if (auto r = std::exchange(s.exportar_excel, std::nullopt)) exportar_excel(*r);
    if (esperar()) return;
    if (auto r = std::exchange(s.exportar_excel_filtrado, std::nullopt)) exportar_excel_filtrado(*r);
    if (esperar()) return;
    if (auto r = std::exchange(s.guardar_proyecto_en, std::nullopt)) guardar_proyecto_en(*r);
    if (esperar()) return;
    // This point is reached only with no job running, so a save asked for in the same record has
    // ended before another project is opened.
    if (std::exchange(s.abrir_proyecto, false)) solicitar_accion_documento({AccionDocumento::AbrirProyectoDialogo{}});
    if (std::exchange(s.enviar_a_dossa, false)) enviar_a_programa_suite("velto_dossa", "Velto Dossa");
}

}  // namespace tabro_ui
