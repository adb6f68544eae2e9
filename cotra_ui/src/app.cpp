// The window state's construction and its commands: open, load, compare, store results,
// apply job results, recent files, the toolbar's document commands, the question before a
// changed comparison is replaced, and the row actions.
#include "cotra_ui/app.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "tabro_core/rutas.hpp"
#include "velto_cotra_core/comparacion.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/modulos.hpp"

namespace cotra_ui {

namespace {

// Label for status texts and job titles. Both load branches of aplicar_resultado_trabajo use the
// same wording, so messages about a side read alike.
std::string lado_de(bool es_base) { return es_base ? "Base A" : "Comparada B"; }

// The comparison is between two optionals, so a path that yields no extension compares unequal to
// "vctr" instead of needing a check of its own.
bool es_documento_vctr(const fs::path& ruta) { return tabro::extension_minuscula(ruta) == std::optional<std::string>("vctr"); }

// Job captions need some text even when the path yields no file name, so the caller supplies the
// fallback.
std::string nombre_o(const fs::path& ruta, std::string_view alternativa) {
    return nombre_archivo_ruta(ruta).value_or(std::string(alternativa));
}

// A result row's identity across comparisons of the same tables: its base and compared rows.
std::uint64_t clave_par(const cotra::FilaComparada& f) {
    // Indexes are shifted by one so that 0 can mean "no row on this side". Base row 4 with no
    // compared row gives a = 5, b = 0, while base row 4 paired with compared row 0 gives a = 5, b
    // = 1: two different keys.
    const std::uint64_t a = f.fila_base ? *f.fila_base + 1 : 0;
    const std::uint64_t b = f.fila_comparada ? *f.fila_comparada + 1 : 0;
    // The base part fills the high 32 bits and the compared part the low ones. While both fit in
    // 32 bits, a >> 32 is 0 and distinct pairs get distinct keys; pair (0, 0) becomes 0x100000001.
    return (a << 32) ^ b ^ (a >> 32);
}

}  // namespace

// Builds a complete blank comparison first, so that project, result and decisions agree before any
// file is read. The arguments then start a background job whose outcome arrives later through
// atender_trabajo.
AppComparador::AppComparador(std::optional<fs::path> primer_argumento, std::optional<fs::path> segundo_argumento,
                             std::optional<fs::path> ruta_config_usuario)
    : config(ruta_config_usuario ? std::move(*ruta_config_usuario) : velto::ruta_config_usuario()) {
    // Needs the loaded configuration, which the initialiser list has already built at this point.
    velto::fijar_idioma_global(config->idioma == velto::Idioma::Ingles);
    mostrar_bienvenida = !primer_argumento && !segundo_argumento;
    proyecto = cotra::ProyectoVctr::nuevo();
    resultado = cotra::comparar_tablas(proyecto.tabla_base, proyecto.tabla_comparada, proyecto.opciones);
    // One decision per result row, with UsarA as the default. The rest of the class treats a UsarA
    // entry as "the user decided nothing here".
    decisiones.assign(resultado.filas.size(), cotra::DecisionConciliacion::UsarA);
    texto_columnas_ignoradas = unir(proyecto.opciones.columnas_ignoradas, ", ");
    carpeta_programas = velto::carpeta_programas_suite();
    dialogos = velto::crear_dialogos_archivo();

    if (!primer_argumento) return;
    // A .vctr document brings both tables with it, so a second argument is not looked at in this
    // case.
    if (es_documento_vctr(*primer_argumento)) {
        abrir_proyecto(std::move(*primer_argumento));
    } else if (!segundo_argumento) {
        // A single table becomes Base A; the comparison stays empty until Comparada B is loaded
        // too.
        cargar_tabla_lado(std::move(*primer_argumento), true);
    } else {
        mensaje_estado = "Cargando Base A y Comparada B en segundo plano...";
        estado_es_error = false;
        // Both tables travel in one job because trabajo holds one at a time: two calls to
        // cargar_tabla_lado would have the second refused as busy.
        trabajo.iniciar("Cargando tablas para comparación", "Base A + Comparada B",
                        [a = std::move(*primer_argumento), b = std::move(*segundo_argumento)](EmisorCotra& e) {
                            trabajo_cargar_tablas(a, b, e);
                        });
    }
}

AppComparador::~AppComparador() = default;

// Guard for commands that start a job. It returns true when the caller must stop, and has then
// already put the reason on the status line, so callers just return.
bool AppComparador::rechazar_si_ocupado() {
    if (!trabajo) return false;
    mensaje_estado = std::string(kTextoEspera);
    estado_es_error = true;
    return true;
}

void AppComparador::abrir_proyecto(fs::path ruta) {
    // A job first refuses; then a comparison with unsaved changes asks before it is replaced.
    if (rechazar_si_ocupado() || reemplazo.preguntar(sin_guardar, {ruta, false})) return;
    // Reached when no question was needed. Otherwise the path waits inside reemplazo and comes
    // back through the reemplazar action of acciones_reemplazo.
    iniciar_apertura(std::move(ruta));
}

void AppComparador::iniciar_apertura(fs::path ruta) {
    // Checked again because the replacement question also calls this function directly, later than
    // the check in abrir_proyecto, and a job may have started in between.
    if (rechazar_si_ocupado()) return;
    mensaje_estado = "Cargando auditoría .vctr en segundo plano...";
    estado_es_error = false;
    // Taken before the call below: function arguments have no fixed evaluation order, and the
    // lambda moves ruta away.
    std::string primero = nombre_o(ruta, "proyecto.vctr");
    trabajo.iniciar("Abriendo auditoría .vctr", std::move(primero),
                    [r = std::move(ruta)](EmisorCotra& e) { trabajo_abrir_proyecto(r, e); });
}

// Replaces one side and keeps the other, so it does not ask about unsaved changes as
// abrir_proyecto does. The table is installed when the TablaCargada message arrives; until then
// the current one stays in use.
void AppComparador::cargar_tabla_lado(fs::path ruta, bool es_base) {
    if (rechazar_si_ocupado()) return;
    const std::string lado = lado_de(es_base);
    mensaje_estado = "Cargando " + lado + " en segundo plano...";
    estado_es_error = false;
    std::string primero = nombre_o(ruta, "tabla");
    trabajo.iniciar("Cargando tabla " + lado, std::move(primero),
                    [r = std::move(ruta), lado, es_base](EmisorCotra& e) { trabajo_cargar_tabla(r, lado, es_base, e); });
}

// Recomputes the result for the current tables and options. Small inputs are compared at once;
// large ones go to a job and leave the old result in place until ComparacionTerminada arrives.
void AppComparador::ejecutar_comparacion() {
    // Raised before anything else, so that a comparison job still running from earlier tables or
    // options carries an older number and its result is discarded on arrival.
    const std::uint64_t g = ++generacion;
    // A side whose table could not be loaded, or that holds none yet, has nothing to compare:
    // every row of the other side would read as removed or new, and its columns as missing.
    if (error_carga_base || error_carga_comparada || !lados_con_tabla()) {
        guardar_resultado({});
        // generacion_resultado equal to generacion means that the stored result belongs to the
        // current tables and options. The empty result counts as up to date as well.
        generacion_resultado = g;
        nota_decisiones_.clear();
        return;
    }
    const std::size_t filas_base = proyecto.tabla_base.filas.size();
    const std::size_t filas_comparada = proyecto.tabla_comparada.filas.size();
    // The limit applies to the sum of both sides. If a job already occupies trabajo, even a large
    // comparison runs here directly, since a second job cannot be started beside it.
    if (filas_base + filas_comparada > kUmbralComparacion && !trabajo) {
        // The job gets its own copy of tables and options, so the user can go on editing proyecto
        // while it runs. The number g lets the result be matched on return.
        EntradaComparar entrada{proyecto.tabla_base, proyecto.tabla_comparada, proyecto.opciones, g};
        mensaje_estado = "Comparando registros en segundo plano...";
        estado_es_error = false;
        trabajo.iniciar("Comparando tablas",
                        std::to_string(filas_base) + " filas base vs " + std::to_string(filas_comparada) + " comparadas",
                        [entrada = std::move(entrada)](EmisorCotra& e) { trabajo_comparar(entrada, e); });
        // nota_decisiones_ is left filled on this path: the progress text has just replaced the
        // status line, and the completion message appends the note again.
        return;
    }
    guardar_resultado(cotra::comparar_tablas(proyecto.tabla_base, proyecto.tabla_comparada, proyecto.opciones));
    generacion_resultado = g;
    nota_decisiones_.clear();  // the status line already holds it
}

// The job receives a copy of the current result, so later comparisons do not change what is being
// sent.
void AppComparador::enviar_diferencias_a_modulo(std::string_view id, std::string_view nombre) {
    if (rechazar_si_ocupado()) return;
    EntradaEnvio envio{carpeta_programas, std::string(id), std::string(nombre)};
    mensaje_estado = "Enviando diferencias hacia " + envio.nombre_programa + "...";
    estado_es_error = false;
    trabajo.iniciar("Enviando a " + envio.nombre_programa, "Construyendo tabla de diferencias...",
                    [r = resultado, envio = std::move(envio)](EmisorCotra& e) { trabajo_enviar_diferencias(r, envio, e); });
}

// Call it after setting mensaje_estado, because the note is appended to that text, and before
// ejecutar_comparacion, because guardar_resultado would otherwise carry the old decisions over by
// row index.
void AppComparador::reiniciar_decisiones_por_tabla() {
    // Row indexes of a replaced table mean other records: decisions taken on the old
    // rows must not land on new ones. The user is told how many were dropped.
    const auto descartadas = std::count_if(decisiones.begin(), decisiones.end(), [](cotra::DecisionConciliacion d) {
        return d != cotra::DecisionConciliacion::UsarA;
    });
    // The size stays equal to the old result's. With UsarA in each entry, guardar_resultado finds
    // nothing to carry over.
    decisiones.assign(decisiones.size(), cotra::DecisionConciliacion::UsarA);
    nota_decisiones_.clear();
    if (descartadas == 0) return;
    // Kept apart from the status line as well, so that it survives a background comparison. Two
    // dropped decisions give " Se descartaron 2 decisión(es) de conciliación."; the leading space
    // joins it to the previous sentence.
    nota_decisiones_ = " Se descartaron " + std::to_string(descartadas) + " decisión(es) de conciliación.";
    mensaje_estado += nota_decisiones_;
}

// Installs a loaded table on one side and adapts the key columns. It neither compares nor resets
// decisions: the caller does both afterwards, once, even when two tables arrive together.
AppComparador::TablaInstalada AppComparador::aplicar_tabla_cargada(const fs::path& ruta, tabro::TablaDatos tabla,
                                                                   bool es_base) {
    // Name and row count are read before the table is moved into the project; the caller needs
    // them for its message.
    TablaInstalada r{tabla.nombre_archivo, tabla.filas.size()};
    if (es_base) {
        proyecto.tabla_base = std::move(tabla);
        proyecto.ruta_base = tabro::ruta_como_texto(ruta);
        // A successful load lifts the error that keeps ejecutar_comparacion from comparing this
        // side.
        error_carga_base.reset();
    } else {
        proyecto.tabla_comparada = std::move(tabla);
        proyecto.ruta_comparada = tabro::ruta_como_texto(ruta);
        error_carga_comparada.reset();
    }
    sin_guardar = true;
    mostrar_bienvenida = false;
    config.registrar_reciente(ruta, mensaje_estado);
    auto& clave = proyecto.opciones.columnas_clave;
    // Key columns are names, and a new table may have different headers, so the list is revised
    // against both sides before it is used again.
    conservar_nombres_en_ambas(clave, proyecto.tabla_base.encabezados, proyecto.tabla_comparada.encabezados);
    // A key column is proposed only when none remains and both sides have headers. A key that the
    // user chose and that still applies is therefore not replaced by a guess.
    if (clave.empty() && !proyecto.tabla_base.encabezados.empty() && !proyecto.tabla_comparada.encabezados.empty()) {
        if (auto propuesta =
                detectar_columna_clave(proyecto.tabla_base.encabezados, proyecto.tabla_comparada.encabezados)) {
            clave.push_back(std::move(*propuesta));
        }
    }
    return r;
}

bool AppComparador::lado_con_tabla(bool es_base) const {
    // The blank placeholder of a new comparison has neither a source nor rows.
    const auto& ruta = es_base ? proyecto.ruta_base : proyecto.ruta_comparada;
    const tabro::TablaDatos& tabla = es_base ? proyecto.tabla_base : proyecto.tabla_comparada;
    // Either sign is enough. A file that has headers but no rows still counts through its path,
    // and rows without a path count too.
    return ruta.has_value() || !tabla.filas.empty();
}

bool AppComparador::lados_con_tabla() const { return lado_con_tabla(true) && lado_con_tabla(false); }

// Single place where a result is installed. It keeps resultado, decisiones, the selected row and
// the version number in step, so new code should not assign resultado without going through here.
void AppComparador::guardar_resultado(cotra::ResultadoComparacion nuevo) {
    // Decisions follow their rows (same base and compared row) into the new result.
    std::unordered_map<std::uint64_t, cotra::DecisionConciliacion> previas;
    // The old pairs must be collected before resultado is replaced. The loop stops at the shorter
    // list, so clearing decisiones beforehand is how callers say that nothing is to be carried
    // over.
    for (std::size_t i = 0; i < resultado.filas.size() && i < decisiones.size(); ++i) {
        // UsarA entries are skipped because it is the value that new rows start with anyway.
        if (decisiones[i] != cotra::DecisionConciliacion::UsarA) previas.emplace(clave_par(resultado.filas[i]), decisiones[i]);
    }
    // Until both sides hold a table (a hand-off brings Base A alone) there is nothing to pair
    // and no schema to set against the other: a document read so keeps no result either.
    if (!lados_con_tabla()) nuevo = {};
    resultado = std::move(nuevo);
    decisiones.assign(resultado.filas.size(), cotra::DecisionConciliacion::UsarA);
    if (!previas.empty()) {
        for (std::size_t i = 0; i < resultado.filas.size(); ++i) {
            // A decision taken on base row 7 and compared row 9 finds that pair again even if it
            // moved from result row 3 to 5. Pairs that no longer exist lose their decision.
            if (auto it = previas.find(clave_par(resultado.filas[i])); it != previas.end()) decisiones[i] = it->second;
        }
    }
    if (resultado.filas.empty()) {
        fila_seleccionada.reset();
    } else if (!fila_seleccionada || *fila_seleccionada >= resultado.filas.size()) {
        // The selection is an index, not a record. With row 9 selected and a new result of 4 rows
        // it returns to 0; an index still in range is kept.
        fila_seleccionada = 0;
    }
    // Tells filas_visibles that its cached rows and search texts belong to an older result.
    ++version_resultado_;
}

// Applies one finished job, chosen by the type held in the variant. State changes from jobs are
// made here, through atender_trabajo, and not in the job functions' lambdas, which work on copies.
void AppComparador::aplicar_resultado_trabajo(ResultadoTrabajo mensaje) {
    if (auto* m = std::get_if<ProyectoAbierto>(&mensaje)) {
        // A document that could not be opened leaves the current comparison, its path and its
        // unsaved mark untouched.
        if (!m->resultado) {
            mensaje_estado = m->resultado.error();
            estado_es_error = true;
            return;
        }
        cotra::ComparacionAbierta& abierta = *m->resultado;
        error_carga_base.reset();
        error_carga_comparada.reset();
        // Read before the project is moved out on the next line.
        texto_columnas_ignoradas = unir(abierta.proyecto.opciones.columnas_ignoradas, ", ");
        proyecto = std::move(abierta.proyecto);
        ruta_proyecto = m->ruta;
        sin_guardar = false;
        mostrar_bienvenida = false;
        fila_seleccionada = 0;
        // Decisions and result are emptied first: rows of the previous comparison could share
        // index pairs with the document's, and guardar_resultado would pass their decisions on.
        decisiones.clear();
        resultado = {};
        // proyecto has to be in place already, because guardar_resultado asks lados_con_tabla
        // whether the result may be kept.
        guardar_resultado(std::move(abierta.resultado));
        // The document's own reconciliation decisions.
        if (abierta.decisiones.size() == decisiones.size()) decisiones = std::move(abierta.decisiones);
        // Raises the number and marks the document's result as current, so a comparison job
        // started before the document was opened is ignored when it ends.
        generacion_resultado = ++generacion;
        mensaje_estado = "Comparación cargada: " + nombre_archivo_ruta(m->ruta).value_or("");
        estado_es_error = false;
        config.registrar_reciente(m->ruta, mensaje_estado);
    } else if (auto* tc = std::get_if<TablaCargada>(&mensaje)) {
        if (!tc->resultado) {
            // The table already on that side remains, and with it the result and the decisions.
            mensaje_estado = "No se pudo leer archivo: " + tc->resultado.error();
            estado_es_error = true;
            // A side still empty after a failed load shows the latest reason.
            auto& error_lado = tc->es_base ? error_carga_base : error_carga_comparada;
            if (error_lado) error_lado = tc->resultado.error();
            return;
        }
        const auto r = aplicar_tabla_cargada(tc->ruta, std::move(*tc->resultado), tc->es_base);
        // The message is set before decisions are reset, because the note about dropped decisions
        // is added at its end. For large tables the comparison then replaces it with the progress
        // text.
        mensaje_estado = lado_de(tc->es_base) + " actualizada: " + r.nombre + " (" + std::to_string(r.filas) + " filas).";
        estado_es_error = false;
        reiniciar_decisiones_por_tabla();
        ejecutar_comparacion();
    } else if (auto* ts = std::get_if<TablasCargadas>(&mensaje)) {
        // The two sides are handled independently: if one file fails, the other table is still
        // installed, and the recorded error makes ejecutar_comparacion store an empty result.
        bool ambas = true;
        if (ts->base) {
            aplicar_tabla_cargada(ts->ruta_base, std::move(*ts->base), true);
        } else {
            mensaje_estado = "Error en Base A: " + ts->base.error();
            estado_es_error = true;
            error_carga_base = ts->base.error();
            ambas = false;
        }
        if (ts->comparada) {
            aplicar_tabla_cargada(ts->ruta_comparada, std::move(*ts->comparada), false);
        } else {
            // If both sides fail, this text replaces the one for Base A on the status line; both
            // reasons remain in their own error fields.
            mensaje_estado = "Error en Comparada B: " + ts->comparada.error();
            estado_es_error = true;
            error_carga_comparada = ts->comparada.error();
            ambas = false;
        }
        // The success text is written only when both loads worked; otherwise it would cover the
        // error.
        if (ambas) {
            mensaje_estado = "Tablas A y B cargadas.";
            estado_es_error = false;
        }
        // Done once for both sides, after both tables are in place.
        reiniciar_decisiones_por_tabla();
        ejecutar_comparacion();
    } else if (auto* ct = std::get_if<ComparacionTerminada>(&mensaje)) {
        // A result made from tables or options that changed meanwhile is dropped: its
        // row indexes would not match the tables the reconciled table is built from.
        if (ct->generacion != generacion) return;
        // Counted before the result is moved away.
        const std::size_t filas = ct->resultado.filas.size();
        guardar_resultado(std::move(ct->resultado));
        generacion_resultado = ct->generacion;
        // Adds the note saved by reiniciar_decisiones_por_tabla, whose first appearance was
        // overwritten by the progress message.
        mensaje_estado = "Comparación completada (" + std::to_string(filas) + " filas analizadas)." + nota_decisiones_;
        estado_es_error = false;
        nota_decisiones_.clear();
    } else if (auto* ex = std::get_if<ExportacionTerminada>(&mensaje)) {
        if (ex->error) {
            mensaje_estado = "Error al exportar: " + *ex->error;
            estado_es_error = true;
        } else {
            mensaje_estado = std::move(ex->mensaje);
            estado_es_error = false;
        }
    } else if (auto* en = std::get_if<EnvioTerminado>(&mensaje)) {
        estado_es_error = en->error.has_value();
        mensaje_estado = en->error ? std::move(*en->error) : std::move(en->mensaje);
    }
}

// Collects the outcome of the background job. A final result goes to aplicar_resultado_trabajo; a
// text notice is shown as an error instead.
bool AppComparador::atender_trabajo() {
    return trabajo.atender([this](ResultadoTrabajo final) { aplicar_resultado_trabajo(std::move(final)); },
                           [this](std::string_view aviso) {
                               mensaje_estado = aviso;
                               estado_es_error = true;
                           });
}

// Paths and load errors move together with their tables, so each side keeps its own origin. No
// busy check is needed against a running comparison: ejecutar_comparacion raises generacion and
// its result is dropped.
void AppComparador::intercambiar_tablas() {
    std::swap(proyecto.tabla_base, proyecto.tabla_comparada);
    std::swap(proyecto.ruta_base, proyecto.ruta_comparada);
    std::swap(error_carga_base, error_carga_comparada);
    sin_guardar = true;
    mensaje_estado = "Tablas Base A y Comparada B intercambiadas.";
    estado_es_error = false;
    // "Use A" would now refer to the other table, so the decisions cannot be kept.
    reiniciar_decisiones_por_tabla();
    // Includes the note about dropped decisions. It is put back after the comparison, which may
    // have written its progress text; a background comparison still reports its own end later.
    const std::string nota = mensaje_estado;
    ejecutar_comparacion();
    mensaje_estado = nota;
    estado_es_error = false;
}

// Writes directly, without a job. On failure it returns before touching the state, so sin_guardar
// stays set and the user can try again.
void AppComparador::guardar_proyecto_en(const fs::path& ruta) {
    if (auto r = cotra::guardar_comparacion(proyecto, resultado, decisiones, ruta); !r) {
        mensaje_estado = r.error();
        estado_es_error = true;
        return;
    }
    // From now on GuardarVctr writes to this path without showing a dialog.
    ruta_proyecto = ruta;
    sin_guardar = false;
    mostrar_bienvenida = false;
    mensaje_estado = "Comparación guardada: " + nombre_archivo_ruta(ruta).value_or("");
    estado_es_error = false;
    config.registrar_reciente(ruta, mensaje_estado);
}

void AppComparador::exportar_html(fs::path ruta) {
    if (rechazar_si_ocupado()) return;
    // Built while ruta is still whole; the lambda below takes the path over, and the job hands
    // this text back as its success message.
    std::string exito = "Reporte HTML exportado: " + tabro::ruta_como_texto(ruta);
    mensaje_estado = "Exportando reporte HTML...";
    estado_es_error = false;
    std::string primero = nombre_o(ruta, "Auditoria_VeltoCotra.html");
    trabajo.iniciar("Exportando Reporte HTML", std::move(primero),
                    [p = proyecto, r = resultado, ruta = std::move(ruta), exito = std::move(exito)](EmisorCotra& e) {
                        trabajo_exportar_html(p, r, ruta, exito, e);
                    });
}

void AppComparador::exportar_diferencias(fs::path ruta) {
    if (rechazar_si_ocupado()) return;
    // The visible filter decides the export: with SoloDiferencias the job is told to limit itself
    // to differences, while other filters pass false. It is read now, so changing the filter
    // during the job has no effect.
    const bool solo = filtro_estado == FiltroFilas::SoloDiferencias;
    mensaje_estado = "Exportando diferencias en segundo plano...";
    estado_es_error = false;
    std::string primero = nombre_o(ruta, "Diferencias");
    trabajo.iniciar("Exportando diferencias", std::move(primero),
                    [r = resultado, solo, ruta = std::move(ruta)](EmisorCotra& e) {
                        trabajo_exportar_diferencias(r, solo, ruta, e);
                    });
}

void AppComparador::exportar_conciliada(fs::path ruta) {
    if (rechazar_si_ocupado()) return;
    // These four belong together: decisions are indexed by result row, and result rows hold
    // indexes into the two tables. Copying them at the same moment keeps the indexes matching
    // while the job runs.
    EntradaConciliada entrada{proyecto.tabla_base, proyecto.tabla_comparada, resultado, decisiones};
    mensaje_estado = "Exportando tabla conciliada en segundo plano...";
    estado_es_error = false;
    std::string primero = nombre_o(ruta, "Conciliada");
    trabajo.iniciar("Exportando tabla conciliada", std::move(primero),
                    [entrada = std::move(entrada), ruta = std::move(ruta)](EmisorCotra& e) {
                        trabajo_exportar_conciliada(entrada, ruta, e);
                    });
}

// Same input as exportar_conciliada, but handed to another program instead of written to a path
// chosen by the user.
void AppComparador::enviar_conciliada_a_tabro() {
    if (rechazar_si_ocupado()) return;
    EntradaConciliada entrada{proyecto.tabla_base, proyecto.tabla_comparada, resultado, decisiones};
    EntradaEnvio envio{carpeta_programas, "velto_tabro", "Velto Tabro"};
    mensaje_estado = "Enviando tabla conciliada a Velto Tabro...";
    estado_es_error = false;
    trabajo.iniciar("Enviando a Velto Tabro", "Construyendo tabla conciliada...",
                    [entrada = std::move(entrada), envio = std::move(envio)](EmisorCotra& e) {
                        trabajo_enviar_conciliada(entrada, envio, e);
                    });
}

// With unsaved changes the request waits for the user's answer; an empty document in it marks a
// new comparison rather than a file to open.
void AppComparador::comparacion_en_blanco(bool ejemplo) {
    if (!reemplazo.preguntar(sin_guardar, {std::nullopt, ejemplo})) instalar_comparacion_nueva(ejemplo);
}

// The actions capture this and read the state when they are called, so the question sees
// sin_guardar cleared by a save that finished after it was shown.
velto::AccionesReemplazo<AppComparador::ReemplazoPendiente> AppComparador::acciones_reemplazo() {
    return {.guardar = [this] { pedir_dialogo(DialogoPendiente::GuardarVctr); },
            .sin_guardar = [this] { return sin_guardar; },
            .ocupado = [this] { return ocupado(); },
            .reemplazar =
                [this](ReemplazoPendiente r) {
                    // A path means a document waiting to be opened; without one, ejemplo chooses
                    // between the sample and the blank comparison.
                    if (r.documento) {
                        iniciar_apertura(std::move(*r.documento));
                    } else {
                        instalar_comparacion_nueva(r.ejemplo);
                    }
                }};
}

void AppComparador::responder_reemplazo(velto::RespuestaCambiosSinGuardar respuesta) {
    reemplazo.responder(respuesta, acciones_reemplazo());
}

// Replaces the project without asking; the question belongs to comparacion_en_blanco and to the
// replacement actions that lead here.
void AppComparador::instalar_comparacion_nueva(bool ejemplo) {
    proyecto = ejemplo ? cotra::crear_tablas_ejemplo() : cotra::ProyectoVctr::nuevo();
    error_carga_base.reset();
    error_carga_comparada.reset();
    texto_columnas_ignoradas.clear();
    // With no decisions left, guardar_resultado has nothing to carry from the old rows into the
    // new comparison.
    decisiones.clear();
    // Without this, saving the new comparison would overwrite the previously opened document.
    ruta_proyecto.reset();
    sin_guardar = false;
    mostrar_bienvenida = false;
    fila_seleccionada.reset();
    if (ejemplo) fila_seleccionada = 0;
    ejecutar_comparacion();
    // Set after ejecutar_comparacion, which can write its own progress text.
    mensaje_estado = ejemplo ? "Auditoría de ejemplo (Octubre vs Noviembre) cargada."
                             : "Comparación en blanco lista. Selecciona Base A y Comparada B.";
    estado_es_error = false;
}

void AppComparador::alternar_tema() {
    config->tema = config->tema == velto::TemaSuite::Oscuro ? velto::TemaSuite::Claro : velto::TemaSuite::Oscuro;
    (void)config.guardar();  // a failed write keeps the new theme for this window
}

// Reports only a failed launch; on success the status line is left as it was.
void AppComparador::lanzar_programa(std::string_view id) {
    if (auto r = velto::lanzar_modulo_en(carpeta_programas, id, std::nullopt); !r) {
        mensaje_estado = r.error();
        estado_es_error = true;
    }
}

void AppComparador::abrir_ayuda() {
    if (auto r = velto::abrir_ayuda_centro_control_en(carpeta_programas, "cotra"); !r) {
        mensaje_estado = r.error();
        estado_es_error = true;
    }
}

// Prepares a file dialog and returns without waiting. The chosen path is picked up later by
// atender_dialogos, so a new kind of dialog needs a case in both functions.
void AppComparador::pedir_dialogo(DialogoPendiente dialogo) {
    static const std::vector<velto::FiltroArchivo> kTablas = velto::filtros_de(tabro::DialogoDatos::CotraTablas);
    static const velto::FiltroArchivo kVctr{"Velto Cotra (.vctr)", {"vctr"}};
    static const velto::FiltroArchivo kHtml{"Reporte Web Offline (.html)", {"html"}};
    static const velto::FiltroArchivo kXlsx{"Libro Excel (.xlsx)", {"xlsx"}};
    static const velto::FiltroArchivo kCsv{"CSV UTF-8 (.csv)", {"csv"}};
    velto::PeticionDialogo p;
    // The kind travels as a number with the request and is turned back into the enum when the
    // answer arrives.
    p.etiqueta = static_cast<int>(dialogo);
    switch (dialogo) {
        case DialogoPendiente::TablaBase:
            p.titulo = "Seleccionar Tabla Base A";
            p.filtros = kTablas;
            break;
        case DialogoPendiente::TablaComparada:
            p.titulo = "Seleccionar Tabla Comparada B";
            p.filtros = kTablas;
            break;
        case DialogoPendiente::AbrirVctr:
            p.titulo = "Abrir auditoría .vctr";
            p.filtros = {kVctr};
            break;
        case DialogoPendiente::GuardarVctr:
            // A comparison that already has a path is saved straight away, and no dialog is
            // requested.
            if (ruta_proyecto) {
                guardar_proyecto_en(*ruta_proyecto);
                return;
            }
            p.tipo = velto::TipoDialogo::Guardar;
            p.titulo = "Guardar comparación .vctr";
            p.filtros = {kVctr};
            p.nombre_propuesto = "Auditoria_VudivVelto.vctr";
            break;
        case DialogoPendiente::ExportarHtml:
            // Refusing here spares the user from choosing a file for nothing. The export functions
            // check again, because a job may start while the dialog is open.
            if (rechazar_si_ocupado()) return;
            p.tipo = velto::TipoDialogo::Guardar;
            p.titulo = "Exportar reporte de auditoría HTML5";
            p.filtros = {kHtml};
            p.nombre_propuesto = "Auditoria_VeltoCotra.html";
            break;
        case DialogoPendiente::ExportarDiferencias:
            if (rechazar_si_ocupado()) return;
            p.tipo = velto::TipoDialogo::Guardar;
            p.titulo = "Exportar tabla de diferencias";
            p.filtros = {kXlsx, kCsv};
            p.nombre_propuesto = "Diferencias_VeltoCotra.xlsx";
            break;
        case DialogoPendiente::ExportarConciliada:
            if (rechazar_si_ocupado()) return;
            p.tipo = velto::TipoDialogo::Guardar;
            p.titulo = "Exportar tabla conciliada (Usar A / Usar B / Omitir)";
            p.filtros = {kXlsx, kCsv};
            p.nombre_propuesto = "Conciliada_VeltoCotra.xlsx";
            break;
    }
    if (dialogos) dialogos->pedir(std::move(p));
}

void AppComparador::atender_dialogos() {
    if (!dialogos) return;
    auto r = dialogos->tomar_resultado();
    // Covers both no answer yet and an answer without a path; in either case there is nothing to
    // do.
    if (!r || !r->ruta) return;
    fs::path ruta = std::move(*r->ruta);
    switch (static_cast<DialogoPendiente>(r->etiqueta)) {
        case DialogoPendiente::TablaBase: cargar_tabla_lado(std::move(ruta), true); break;
        case DialogoPendiente::TablaComparada: cargar_tabla_lado(std::move(ruta), false); break;
        case DialogoPendiente::AbrirVctr: abrir_proyecto(std::move(ruta)); break;
        case DialogoPendiente::GuardarVctr: guardar_proyecto_en(ruta); break;
        case DialogoPendiente::ExportarHtml: exportar_html(std::move(ruta)); break;
        case DialogoPendiente::ExportarDiferencias: exportar_diferencias(std::move(ruta)); break;
        case DialogoPendiente::ExportarConciliada: exportar_conciliada(std::move(ruta)); break;
    }
}

// Keeps both forms: the text as typed for the edit field and the parsed list for the comparison.
void AppComparador::editar_columnas_ignoradas(std::string texto) {
    texto_columnas_ignoradas = std::move(texto);
    proyecto.opciones.columnas_ignoradas = dividir_columnas_ignoradas(texto_columnas_ignoradas);
    marcar_cambio_opciones();
}

void AppComparador::marcar_cambio_opciones() {
    sin_guardar = true;
    // Minus infinity makes the waiting time infinite, so the typing pause counts as over. If a job
    // is running now, the change stays pending and is compared at the first later call that finds
    // none, even while a field is active.
    opciones_pendientes_desde_ = -std::numeric_limits<double>::infinity();
    atender_opciones_pendientes(0.0, false);
}

// Used for keystrokes. Each call restarts the pause, so a burst of typing leads to one comparison
// after the last key rather than one per letter.
void AppComparador::anotar_edicion_opciones(double ahora) {
    sin_guardar = true;
    opciones_pendientes_desde_ = ahora;
}

// Called on each drawn frame, and directly by marcar_cambio_opciones. While a job runs the pending
// mark is kept, not lost.
void AppComparador::atender_opciones_pendientes(double ahora, bool editando) {
    if (!opciones_pendientes_desde_ || trabajo) return;
    // While a field is active, the comparison waits until kPausaEdicionOpciones has passed since
    // the last key. Leaving the field ends the wait at once.
    if (editando && ahora - *opciones_pendientes_desde_ < kPausaEdicionOpciones) return;
    // Cleared before comparing, so one change causes one comparison.
    opciones_pendientes_desde_.reset();
    ejecutar_comparacion();
    // Started here, the comparison job leaves the window to the user: no overlay takes
    // the keys of the field being typed in.
    if (trabajo) trabajo->estado.activo = false;
}

void AppComparador::aplicar_accion_fila(std::optional<std::size_t> fila_clic, std::optional<AccionMenuFila> accion) {
    // The click is applied first, so an action that names its own row has the last word on the
    // selection.
    if (fila_clic) fila_seleccionada = *fila_clic;
    if (!accion) return;
    if (auto* ins = std::get_if<AccionMenuFila::Inspeccionar>(&accion->accion)) {
        fila_seleccionada = ins->fila;
    } else if (auto* dec = std::get_if<AccionMenuFila::Decidir>(&accion->accion)) {
        // Missing entries are filled with the default, so that the row index below can address the
        // list.
        if (decisiones.size() < resultado.filas.size()) {
            decisiones.resize(resultado.filas.size(), cotra::DecisionConciliacion::UsarA);
        }
        // A row index beyond the current result is ignored, and nothing is marked as changed.
        if (dec->fila >= decisiones.size()) return;
        decisiones[dec->fila] = dec->decision;
        fila_seleccionada = dec->fila;
        sin_guardar = true;
        // Row indexes start at 0 but are shown from 1: index 0 appears as "#1".
        mensaje_estado = "Conciliación de fila #" + std::to_string(dec->fila + 1) + ": " +
                         std::string(etiqueta_decision_menu(dec->decision)) + ".";
        estado_es_error = false;
    } else if (auto* fil = std::get_if<AccionMenuFila::Filtrar>(&accion->accion)) {
        // The filter affects the view, not the saved comparison, so sin_guardar is not set.
        // filas_visibles notices the new value by itself.
        filtro_estado = fil->filtro;
        mensaje_estado = "Tabla filtrada por: " + std::string(etiqueta_filtro(fil->filtro));
        estado_es_error = false;
    } else if (auto* cop = std::get_if<AccionMenuFila::Copiar>(&accion->accion)) {
        copiar_al_portapapeles(cop->texto);
    }
}

// Returns indexes into resultado.filas, in result order. The reference points to a member that the
// next recalculation rewrites, so callers should not keep it across changes of result, filter or
// search.
const std::vector<std::size_t>& AppComparador::filas_visibles() {
    const std::string busqueda = preparar_busqueda(texto_busqueda);
    // The cached list is valid while result version, filter and prepared search text are all
    // unchanged. A direct change to resultado that skips guardar_resultado would go unnoticed
    // here.
    if (version_cache_ == version_resultado_ && filtro_cache_ == filtro_estado && busqueda_cache_ == busqueda) {
        return visibles_;
    }
    // Row texts are built at the first search after a new result and reused while the user types;
    // with an empty search they are not built at all.
    if (!busqueda.empty() && version_textos_ != version_resultado_) {
        textos_busqueda_.clear();
        textos_busqueda_.reserve(resultado.filas.size());
        for (const auto& f : resultado.filas) textos_busqueda_.push_back(texto_busqueda_fila(f));
        version_textos_ = version_resultado_;
    }
    const std::vector<char> columnas = busqueda.empty() ? std::vector<char>() : columnas_con_busqueda(resultado, busqueda);
    visibles_.clear();
    for (std::size_t i = 0; i < resultado.filas.size(); ++i) {
        const cotra::FilaComparada& f = resultado.filas[i];
        if (!pasa_filtro_estado(filtro_estado, f.estado)) continue;
        // textos_busqueda_[i] exists because the block above has filled one text per row for this
        // result version. An empty search skips the test before the index is used.
        if (!busqueda.empty() && !fila_con_busqueda(textos_busqueda_[i], f, columnas, busqueda)) continue;
        visibles_.push_back(i);
    }
    // The three keys are stored after the list is complete, and must cover everything the loop
    // depends on.
    version_cache_ = version_resultado_;
    filtro_cache_ = filtro_estado;
    busqueda_cache_ = busqueda;
    return visibles_;
}

std::array<float, 4> AppComparador::color_fondo() const {
    const velto::ColorRgba c = velto::PaletaSuite::para_tema(config->tema).fondo_base;
    // Converts 0–255 channels to 0–1, so 255 becomes 1.0 and 51 becomes 0.2. Opacity is fixed at 1
    // whatever the palette says.
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
}

}  // namespace cotra_ui
