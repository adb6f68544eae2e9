// Document actions: opening by extension on a background job, receiving and installing
// the job's result, the file dialogs' answers and the new blank document.
#include <algorithm>
#include <utility>

#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_ui/app.hpp"
#include "velto_servicios/lanzador.hpp"

namespace tabro_ui {

namespace {

// Upper limits that crear_documento_en_blanco applies to the requested size; the lower limit is 1
// for both.
constexpr std::size_t kMaxColumnasNuevo = 100;
constexpr std::size_t kMaxFilasNuevo = 10000;

// Spreadsheet-style letters for a zero-based index, built from the last letter to the first: 0
// gives A, 25 gives Z, 26 gives AA, 701 gives ZZ and 702 gives AAA.
std::string letras_columna(std::size_t k) {
    std::string letras;
    while (true) {
        letras.insert(letras.begin(), static_cast<char>('A' + k % 26));
        if (k < 26) break;
        // The minus one is there because these names have no zero digit. For k = 27 the first pass
        // writes B and leaves 27 / 26 - 1 = 0, which writes A in front: AB. Without it the result
        // would be BB.
        k = k / 26 - 1;
    }
    return letras;
}

std::string columna_numerada(std::size_t k) { return "Columna " + std::to_string(k); }

}  // namespace

std::vector<velto::FiltroArchivo> filtros_abrir_documento() {
    return velto::filtros_de(tabro::DialogoDatos::TabroAbrir);
}

// Returns exactly as many headers as columns for the three styles. The list is read by
// Personalizados alone, and names beyond the column count are ignored.
std::vector<std::string> encabezados_documento_nuevo(EstiloEncabezadosNuevo estilo, std::size_t columnas,
                                                     std::string_view lista) {
    std::vector<std::string> encabezados;
    switch (estilo) {
        case EstiloEncabezadosNuevo::Numerados:
            // Numbered headers count from 1, while the letters below take a zero-based index.
            for (std::size_t k = 1; k <= columnas; ++k) encabezados.push_back(columna_numerada(k));
            break;
        case EstiloEncabezadosNuevo::Letras:
            for (std::size_t k = 0; k < columnas; ++k) encabezados.push_back(letras_columna(k));
            break;
        case EstiloEncabezadosNuevo::Personalizados: {
            std::size_t inicio = 0;
            // The comparison is <= so that the end position is still a valid start: after a
            // trailing comma it yields one last empty piece, which is skipped. Once the last piece
            // is read, inicio becomes size + 1 and the loop ends before substr could throw.
            while (inicio <= lista.size() && encabezados.size() < columnas) {
                std::size_t coma = lista.find(',', inicio);
                if (coma == std::string_view::npos) coma = lista.size();
                const std::string_view nombre = tabro::recortar(lista.substr(inicio, coma - inicio));
                // Blank pieces take up no column. With 4 columns, the list "Fecha, , Total" gives
                // Fecha and Total, and the loop below completes it with Columna 3 and Columna 4,
                // numbered by position.
                if (!nombre.empty()) encabezados.emplace_back(nombre);
                inicio = coma + 1;
            }
            while (encabezados.size() < columnas) encabezados.push_back(columna_numerada(encabezados.size() + 1));
            break;
        }
    }
    return encabezados;
}

// Carries out an action at once, with no question about unsaved changes;
// solicitar_accion_documento is the entry that asks first. The visitor has one overload per kind
// of action, so a new kind does not compile until it is handled here.
void AppHoja::ejecutar_accion_documento(AccionDocumento accion) {
    struct Visitante {
        AppHoja& app;
        void operator()(AccionDocumento::NuevoDocumento) const { app.nuevo_documento.modal_nuevo_documento = true; }
        void operator()(const AccionDocumento::AbrirRuta& a) const { app.abrir_archivo(a.ruta); }
        // This only asks for a file. The chosen path comes back later through atender_dialogos,
        // which uses the label to know what to do with it.
        void operator()(AccionDocumento::AbrirDialogo) const {
            app.pedir_dialogo({velto::TipoDialogo::Abrir, "Abrir archivo", filtros_abrir_documento(), {}, {}, 0},
                              EtiquetaDialogo::AbrirDocumento);
        }
        void operator()(AccionDocumento::AbrirProyectoDialogo) const {
            app.pedir_dialogo(
                {velto::TipoDialogo::Abrir, "Abrir proyecto", {{"Proyecto Velto Tabro", {"vtbr"}}}, {}, {}, 0},
                EtiquetaDialogo::AbrirProyecto);
        }
        void operator()(AccionDocumento::CerrarVentana) const {
            // The confirmation lets atender_cierre return true although the document still has its
            // unsaved mark; without it the close would raise the same question again.
            app.documento.cierre_confirmado = true;
            app.cerrar_ventana_pedido = true;
        }
    };
    // Nothing but the close is taken while a job runs.
    if (trabajo && !std::holds_alternative<AccionDocumento::CerrarVentana>(accion.valor)) return;
    std::visit(Visitante{*this}, accion.valor);
}

// With unsaved changes the action is parked in accion_pendiente until the user answers:
// descartar_y_continuar runs it and cancelar_accion_pendiente drops it. There is room for one
// action, so a later request replaces the parked one.
void AppHoja::solicitar_accion_documento(AccionDocumento accion) {
    if (documento.cambios_sin_guardar) {
        documento.accion_pendiente = std::move(accion);
        return;
    }
    ejecutar_accion_documento(std::move(accion));
}

// The changes are dropped by what replaces them, not by the answer: the edited table keeps
// its unsaved mark until another document is installed, so a file that does not open, a
// cancelled file dialog or a new document not created leave it as it was, and closing still
// asks. The close itself is let through by its confirmation.
void AppHoja::descartar_y_continuar() {
    if (!documento.accion_pendiente) return;
    // The action is taken out and the slot emptied before it runs, so an action that parks a new
    // one does not have it erased afterwards.
    AccionDocumento accion = std::move(*documento.accion_pendiente);
    documento.accion_pendiente.reset();
    ejecutar_accion_documento(std::move(accion));
}

// Returns whether the window may close now. With unsaved, unconfirmed changes it parks the close
// as the pending action and returns false; discarding then runs it, which sets the confirmation
// and asks for the close again.
bool AppHoja::atender_cierre() {
    if (!documento.cambios_sin_guardar || documento.cierre_confirmado) return true;
    documento.accion_pendiente = AccionDocumento{AccionDocumento::CerrarVentana{}};
    return false;
}

void AppHoja::cancelar_accion_pendiente() { documento.accion_pendiente.reset(); }

// Decides by file type which job to start. The table on screen stays until the job's result
// reaches aplicar_resultado_trabajo; an error found here changes nothing but the status text.
void AppHoja::abrir_archivo(const std::filesystem::path& ruta) {
    // Projects and workbooks by their extension, every other file as delimited text.
    tabro::OpcionesCarga opciones;
    opciones.separador = config->separador_por_defecto;
    const auto tipo = tabro::tipo_archivo_tabla(ruta, opciones);
    if (!tipo) {
        mensaje_estado = "Error al leer el archivo: " + tipo.error().mensaje();
        return;
    }
    switch (*tipo) {
        case tabro::TipoArchivoTabla::Proyecto: abrir_proyecto_vtbr(ruta); return;
        // No sheet is named on a first opening; cambiar_hoja_excel is the caller that passes one.
        case tabro::TipoArchivoTabla::Libro: abrir_libro_excel(ruta, std::nullopt); return;
        case tabro::TipoArchivoTabla::Delimitado:
        // Json leaves the switch like delimited text and goes to the same loading job below.
        case tabro::TipoArchivoTabla::Json: break;
    }
    const tabro::SeparadorPorDefecto separador = tabro::separador_de_archivo(ruta, opciones);
    const std::string nombre = tabro::nombre_archivo_unicode(ruta).value_or("datos.csv");
    // The path and separator are captured by value because the job outlives this call and its
    // reference parameter.
    trabajo.iniciar("Abriendo '" + nombre + "'", "Leyendo archivo CSV / TSV en segundo plano...",
                             [ruta, separador](EmisorTrabajoHoja& e) { trabajo_cargar_csv(ruta, separador, e); });
}

void AppHoja::abrir_proyecto_vtbr(const std::filesystem::path& ruta) {
    const std::string nombre = tabro::nombre_archivo_unicode(ruta).value_or("proyecto.vtbr");
    trabajo.iniciar("Abriendo '" + nombre + "'", "Leyendo proyecto .vtbr y tablas enlazadas...",
                             [ruta](EmisorTrabajoHoja& e) { trabajo_cargar_proyecto(ruta, e); });
}

void AppHoja::abrir_libro_excel(const std::filesystem::path& ruta, std::optional<std::string> hoja) {
    const std::string nombre = tabro::nombre_archivo_unicode(ruta).value_or("libro.xlsx");
    trabajo.iniciar(
        "Abriendo '" + nombre + "'", "Leyendo estructura del libro Excel...",
        [ruta, hoja = std::move(hoja)](EmisorTrabajoHoja& e) { trabajo_cargar_libro(ruta, hoja, e); });
}

// Changing sheet loads the workbook again from its stored path. Its result replaces the table, but
// aplicar_resultado_trabajo recognises the same path and keeps the linked tables. Without an open
// workbook nothing happens.
void AppHoja::cambiar_hoja_excel(const std::string& hoja) {
    if (!documento.ruta_libro_excel) return;
    const std::filesystem::path ruta = *documento.ruta_libro_excel;
    abrir_libro_excel(ruta, hoja);
}

std::optional<ResultadoTrabajoHoja> AppHoja::recibir_mensajes_trabajo() { return trabajo.recibir(); }

// Gives the job two receivers, one for its result and one for notices that go to the status text.
// When atender reports false, the waiting report requests are not looked at either.
bool AppHoja::atender_trabajo() {
    if (!trabajo.atender([this](ResultadoTrabajoHoja resultado) { aplicar_resultado_trabajo(std::move(resultado)); },
                         [this](std::string_view aviso) { mensaje_estado = aviso; }))
        return false;
    // Report requests that had to wait continue once no job is running. The result just applied
    // may itself have started another job, hence the second condition.
    if (solicitudes_reportes_en_espera_ && !trabajo) {
        // Moved out and reset before being applied, so that requests put back in the waiting slot
        // during the call are not wiped.
        SolicitudesPanelReportes resto = std::move(*solicitudes_reportes_en_espera_);
        solicitudes_reportes_en_espera_.reset();
        aplicar_solicitudes_reportes(std::move(resto));
    }
    return true;
}

// Shared last step for text files and workbook sheets. It drops what belonged to the former
// document (recipes, metrics, analysis settings) and installs the table. The callers reset the
// view, selection and filter beforehand; limpiar_enlaces says whether the linked tables go too.
void AppHoja::instalar_tabla_cargada(const std::filesystem::path& ruta, TablaDatos tabla, bool limpiar_enlaces) {
    documento.ruta_datos_origen = tabro::ruta_como_texto(ruta);
    documento.recetas_vinculadas.clear();
    metricas_personalizadas.clear();
    analisis_config = tabro::ConfigAnalisis{};
    if (limpiar_enlaces) limpiar_multitabla();
    reemplazar_tabla_activa(std::move(tabla));
    // Cleared after the table is in place: a freshly loaded file has nothing to save, so opening
    // another does not ask.
    documento.cambios_sin_guardar = false;
    marcar_vistas_sucias();
    config.registrar_reciente(ruta, mensaje_estado);
}

// Replaces the whole document state with the project's. Parts are moved out of proyecto one by
// one, so anything that needs a part must read it before its move.
void AppHoja::aplicar_proyecto_cargado(tabro::ProyectoVtbr proyecto, const std::filesystem::path& ruta) {
    const std::string nombre = tabro::nombre_archivo_unicode(ruta).value_or("proyecto.vtbr");
    std::string sufijo;
    // The size text is built here because the table is moved away just below. A project without a
    // table gets no suffix and leaves no active table.
    if (proyecto.tabla) {
        sufijo = " (" + std::to_string(proyecto.tabla->filas.size()) + " filas, " +
                 std::to_string(proyecto.tabla->columnas()) + " columnas)";
    }
    reiniciar_estado_vista();
    reemplazar_tabla_activa(std::move(proyecto.tabla));
    documento.ruta_datos_origen = std::move(proyecto.ruta_datos_origen);
    // Reset first, so a project that stored no selected column does not inherit the one of the
    // former document.
    seleccion.columna_seleccionada.reset();
    if (proyecto.columna_seleccionada) seleccion.columna_seleccionada = static_cast<std::size_t>(*proyecto.columna_seleccionada);
    filtro_texto = std::move(proyecto.filtro.texto);
    solo_columna_activa = proyecto.filtro.solo_columna_activa;
    pestana_activa = proyecto.pestana_activa;
    documento.recetas_vinculadas = std::move(proyecto.recetas_vinculadas);
    metricas_personalizadas = std::move(proyecto.metricas_personalizadas);
    analisis_config = proyecto.analisis_config;
    // The join settings and result belong to the linked tables being replaced.
    limpiar_multitabla();
    // Must follow limpiar_multitabla above, which would otherwise clear the tables and relations
    // just loaded.
    cruces.tablas_enlazadas = std::move(proyecto.tablas_enlazadas);
    cruces.relaciones = std::move(proyecto.relaciones);
    documento.dashboard_vanta = std::move(proyecto.dashboard_vanta);
    // The relations are loaded but no join result comes with them, so the join is marked out of
    // date.
    cruces.cruce_desactualizado = true;
    // A table handed over by another program has no file of its own yet: saving asks where.
    if (velto::es_documento_puente(ruta)) {
        documento.ruta_proyecto.reset();
    } else {
        documento.ruta_proyecto = ruta;
    }
    documento.cambios_sin_guardar = false;
    marcar_vistas_sucias();
    mensaje_estado = "Proyecto '" + nombre + "' cargado" + sufijo + ".";
    config.registrar_reciente(ruta, mensaje_estado);
}

// Sends each kind of job result to the step that installs it. A failed load returns after writing
// the status text, so the current document stays whole when a file cannot be read.
void AppHoja::aplicar_resultado_trabajo(ResultadoTrabajoHoja resultado) {
    auto cuenta = [](const TablaDatos& t) {
        return " (" + std::to_string(t.filas.size()) + " filas, " + std::to_string(t.columnas()) + " columnas).";
    };
    if (auto* csv = std::get_if<CsvCargado>(&resultado)) {
        if (auto* error = std::get_if<std::string>(&csv->resultado)) {
            mensaje_estado = "Error al leer el archivo: " + *error;
            return;
        }
        TablaDatos& tabla = std::get<TablaDatos>(csv->resultado);
        // The text is composed before the table is moved into instalar_tabla_cargada, since it
        // needs the name and the counts.
        mensaje_estado = "Cargado '" + tabla.nombre_archivo + "'" + cuenta(tabla);
        reiniciar_estado_vista();
        seleccion.columna_seleccionada.reset();
        filtro_texto.clear();
        // A table from a text file belongs to no project, so the former project path must not
        // remain as the document's own.
        documento.ruta_proyecto.reset();
        instalar_tabla_cargada(csv->ruta, std::move(tabla), true);
    } else if (auto* hoja = std::get_if<HojaExcelCargada>(&resultado)) {
        if (auto* error = std::get_if<std::string>(&hoja->resultado)) {
            mensaje_estado = "Error al cargar hoja Excel: " + *error;
            return;
        }
        TablaDatos& tabla = std::get<TablaDatos>(hoja->resultado);
        mensaje_estado = "Cargado '" + tabla.nombre_archivo + "' [" + hoja->hoja.value_or("Hoja1") + "]" + cuenta(tabla);
        // Another sheet of the same workbook keeps the linked tables and relations.
        const bool mismo_libro = documento.ruta_libro_excel && *documento.ruta_libro_excel == hoja->ruta;
        reiniciar_estado_vista();
        if (!mismo_libro) limpiar_multitabla();
        seleccion.columna_seleccionada.reset();
        filtro_texto.clear();
        documento.ruta_proyecto.reset();
        documento.ruta_libro_excel = hoja->ruta;
        documento.hojas_excel = std::move(hoja->hojas);
        documento.hoja_excel_actual = std::move(hoja->hoja);
        // Passes false because the links were already dealt with above: cleared for another
        // workbook, kept for the same one.
        instalar_tabla_cargada(hoja->ruta, std::move(tabla), false);
    } else if (auto* libro = std::get_if<ErrorLibroExcel>(&resultado)) {
        mensaje_estado = std::move(libro->texto);
    } else if (auto* proyecto = std::get_if<ProyectoCargado>(&resultado)) {
        if (auto* error = std::get_if<std::string>(&proyecto->resultado)) {
            mensaje_estado = "Error al abrir proyecto .vtbr: " + *error;
            return;
        }
        aplicar_proyecto_cargado(std::move(std::get<tabro::ProyectoVtbr>(proyecto->resultado)), proyecto->ruta);
    } else if (auto* programa = std::get_if<ProgramaIniciado>(&resultado)) {
        // The start error, when there is one, takes the place of the success text.
        mensaje_estado = programa->error_inicio ? *programa->error_inicio
                                                : programa->nombre_programa + " iniciado con los datos actuales.";
    } else if (auto* guardado = std::get_if<ProyectoGuardado>(&resultado)) {
        aplicar_proyecto_guardado(*guardado);
    } else if (auto* exportada = std::get_if<TablaExportada>(&resultado)) {
        aplicar_tabla_exportada(*exportada);
    } else if (auto* enlazada = std::get_if<TablaEnlazadaCargada>(&resultado)) {
        instalar_tabla_enlazada(std::move(*enlazada));
    } else if (auto* cruce = std::get_if<CruceCalculado>(&resultado)) {
        instalar_cruce_calculado(std::move(*cruce));
    } else if (auto* calculados = std::get_if<CrucesTablaCalculados>(&resultado)) {
        instalar_cruces_tabla(std::move(*calculados));
    } else if (auto* edicion = std::get_if<EdicionCalculada>(&resultado)) {
        aplicar_edicion_tabla(std::move(*edicion));
    }
}

// Queues a file dialog with its label stored as a number; atender_dialogos turns it back into an
// EtiquetaDialogo. Without a dialog service the request is dropped.
void AppHoja::pedir_dialogo(velto::PeticionDialogo peticion, EtiquetaDialogo etiqueta) {
    if (!dialogos) return;
    peticion.etiqueta = static_cast<int>(etiqueta);
    // Dialogs start in the current document's folder; without one the dialog keeps to
    // the folder it was last left in.
    if (!peticion.carpeta_inicial) {
        // The project's own path comes first, then the path the data came from. A blank document
        // has neither and sets no folder.
        std::optional<std::filesystem::path> ruta_documento = documento.ruta_proyecto;
        if (!ruta_documento && documento.ruta_datos_origen) ruta_documento = std::filesystem::path(*documento.ruta_datos_origen);
        std::error_code ec;
        if (ruta_documento) {
            // A relative path is made absolute first, since the parent of a bare file name is
            // empty. The error_code forms keep a missing or unreachable folder from throwing; the
            // request then goes out without a starting folder.
            const std::filesystem::path carpeta = std::filesystem::absolute(*ruta_documento, ec).parent_path();
            if (!ec && std::filesystem::is_directory(carpeta, ec)) peticion.carpeta_inicial = carpeta;
        }
    }
    dialogos->pedir(std::move(peticion));
}

// Takes the answer of a dialog asked for through pedir_dialogo. A result without a path ends here
// and changes nothing.
void AppHoja::atender_dialogos() {
    if (!dialogos) return;
    auto resultado = dialogos->tomar_resultado();
    if (!resultado || !resultado->ruta) return;
    const std::filesystem::path& ruta = *resultado->ruta;
    // The label carries the purpose, because the same kind of dialog serves several actions. A new
    // label needs a case here, or the chosen path would be ignored.
    switch (static_cast<EtiquetaDialogo>(resultado->etiqueta)) {
        case EtiquetaDialogo::AbrirDocumento: abrir_archivo(ruta); break;
        case EtiquetaDialogo::AbrirProyecto: abrir_proyecto_vtbr(ruta); break;
        case EtiquetaDialogo::GuardarProyecto: guardar_proyecto_en(ruta); break;
        // Differs from the plain save by the flag, which belongs to the path where an action is
        // waiting for the save.
        case EtiquetaDialogo::GuardarProyectoYContinuar: iniciar_guardado(ruta, true); break;
        case EtiquetaDialogo::ExportarCsv: exportar_csv(tabro::con_extension_por_defecto(ruta, "csv")); break;
        case EtiquetaDialogo::ExportarCsvFiltrado: exportar_csv_filtrado(tabro::con_extension_por_defecto(ruta, "csv")); break;
        case EtiquetaDialogo::ExportarExcel: exportar_excel(tabro::con_extension_por_defecto(ruta, "xlsx")); break;
        case EtiquetaDialogo::ExportarExcelFiltrado:
            exportar_excel_filtrado(tabro::con_extension_por_defecto(ruta, "xlsx"));
            break;
        case EtiquetaDialogo::GuardarReceta: guardar_receta_en(ruta); break;
        case EtiquetaDialogo::CargarReceta: cargar_receta(ruta); break;
        case EtiquetaDialogo::EnlazarArchivo: enlazar_tabla_archivo(ruta); break;
        case EtiquetaDialogo::ExportarCruceCsv: exportar_cruce_csv(ruta); break;
        case EtiquetaDialogo::ExportarCruceExcel: exportar_cruce_excel(ruta); break;
    }
}

void AppHoja::crear_documento_en_blanco() {
    // Out-of-range sizes are adjusted instead of refused: 0 columns becomes 1 and 250 becomes 100.
    // The status text at the end shows the adjusted numbers.
    const std::size_t columnas = std::clamp<std::size_t>(nuevo_documento.nuevo_num_columnas, 1, kMaxColumnasNuevo);
    const std::size_t filas = std::clamp<std::size_t>(nuevo_documento.nuevo_num_filas, 1, kMaxFilasNuevo);
    std::vector<std::string> encabezados = encabezados_documento_nuevo(nuevo_documento.nuevo_estilo_encabezados, columnas, nuevo_documento.nuevo_encabezados);
    std::string nombre(tabro::recortar(nuevo_documento.nuevo_nombre_tabla));
    if (nombre.empty()) nombre = "Nueva_tabla";
    // A name without a dot gets an extension: "Ventas" becomes "Ventas.csv", while "Ventas.xlsx"
    // stays as typed. A blank name ends up as "Nueva_tabla.csv".
    if (nombre.find('.') == std::string::npos) nombre += ".csv";

    TablaDatos tabla = TablaDatos::con_filas_vacias(std::move(nombre), std::move(encabezados), filas, nuevo_documento.nuevo_tipo_columna,
                                              nuevo_documento.nuevo_simbolo_moneda);
    // The new table is complete before the first piece of the old state is touched. The view is
    // reset first and the selection of the new document is set further down, so the reset cannot
    // undo it.
    reiniciar_estado_vista();
    reemplazar_tabla_activa(std::move(tabla));
    documento.ruta_proyecto.reset();
    // With both paths empty, the next file dialog has no document folder to start in.
    documento.ruta_datos_origen.reset();
    filtro_texto.clear();
    documento.recetas_vinculadas.clear();
    metricas_personalizadas.clear();
    analisis_config = tabro::ConfigAnalisis{};
    limpiar_multitabla();
    pestana_activa = tabro::PestanaActiva::DatosYLimpieza;
    seleccion.columna_seleccionada = 0;
    // Cell 0, 0 exists because at least one row and one column were created. The multiple
    // selection gets the same cell, so that both forms of selection agree.
    seleccion.celda_seleccionada = Celda{0, 0};
    seleccion.seleccion_multiple = {Celda{0, 0}};
    // A new blank document counts as having no changes, so leaving it untouched raises no
    // question.
    documento.cambios_sin_guardar = false;
    marcar_vistas_sucias();
    mensaje_estado = "Documento en blanco creado (" + std::to_string(filas) + " filas, " + std::to_string(columnas) +
                     " columnas).";
}

}  // namespace tabro_ui
