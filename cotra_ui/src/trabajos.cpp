// Worker bodies of the comparison window: each reports its steps and ends with exactly
// one final message.
#include "cotra_ui/trabajos.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/rutas.hpp"
#include "velto_cotra_core/auditoria_html.hpp"
#include "velto_cotra_core/carga.hpp"
#include "velto_cotra_core/comparacion.hpp"
#include "velto_cotra_core/tablas_derivadas.hpp"
#include "velto_ui_common/puente.hpp"

namespace cotra_ui {

namespace {

// Names ResultadoTrabajo explicitly so the workers need not repeat it. The fractions they pass are
// fixed marks between 0 and 1 for each step, not measured progress.
void progreso(EmisorCotra& e, std::string texto, float fraccion) {
    velto::enviar_progreso<ResultadoTrabajo>(e, std::move(texto), fraccion);
}

// Each worker calls this once on each path, as its last act; a worker that returned without it
// would leave its job with no outcome.
void terminar(EmisorCotra& e, ResultadoTrabajo r) { velto::enviar_fin<ResultadoTrabajo>(e, std::move(r)); }

// A path's text with invalid UTF-8 shown as U+FFFD.
std::string texto_ruta(const std::filesystem::path& ruta) { return tabro::ruta_como_texto(ruta); }

}  // namespace

void trabajo_abrir_proyecto(const std::filesystem::path& ruta, EmisorCotra& e) {
    progreso(e, "Leyendo proyecto de comparación...", 0.35f);
    auto abierta = cotra::abrir_comparacion(ruta);
    // After a failed open this step is skipped, and the failure travels inside ProyectoAbierto
    // like a success would.
    if (abierta) progreso(e, "Comparando tablas del proyecto...", 0.75f);
    terminar(e, ProyectoAbierto{ruta, std::move(abierta)});
}

// The load result is passed on whole, table or failure, without being examined here. lado only
// fills the progress text; es_base is what tells the receiver which side was loaded.
void trabajo_cargar_tabla(const std::filesystem::path& ruta, const std::string& lado, bool es_base, EmisorCotra& e) {
    progreso(e, "Leyendo " + lado + "...", 0.45f);
    terminar(e, TablaCargada{ruta, cotra::cargar_tabla_archivo(ruta), es_base});
}

// The files are read one after the other, and the second is read even if the first failed, so the
// final message carries an outcome for each side.
void trabajo_cargar_tablas(const std::filesystem::path& base, const std::filesystem::path& comparada, EmisorCotra& e) {
    progreso(e, "Cargando Tabla Base A...", 0.3f);
    auto tabla_base = cotra::cargar_tabla_archivo(base);
    progreso(e, "Cargando Tabla Comparada B...", 0.7f);
    auto tabla_comparada = cotra::cargar_tabla_archivo(comparada);
    terminar(e, TablasCargadas{base, comparada, std::move(tabla_base), std::move(tabla_comparada)});
}

// generacion is handed back untouched with the result, which lets the receiver tell which request
// it answers.
void trabajo_comparar(const EntradaComparar& entrada, EmisorCotra& e) {
    progreso(e, "Calculando diferencias y deltas...", 0.5f);
    terminar(e, ComparacionTerminada{cotra::comparar_tablas(entrada.base, entrada.comparada, entrada.opciones),
                                     entrada.generacion});
}

// Returns the error text, or nothing on success. It reports progress but never sends the final
// message: the caller must do that with the returned value, or the job would end twice or not at
// all.
std::optional<std::string> entregar_por_puente(const tabro::TablaDatos& tabla, const EntradaEnvio& envio,
                                               std::string_view texto_escritura, std::string_view texto_inicio,
                                               EmisorCotra& e) {
    tabro::ProyectoVtbr documento;
    documento.version = 1;
    // The table is copied into the document, so the caller's own stays whole;
    // trabajo_enviar_conciliada still counts its rows afterwards.
    documento.tabla = tabla;
    // The two texts are paired with 0.65 and 0.9, above the 0.35 both callers report first, so the
    // bar does not go backwards. The callback holds the emitter by reference.
    auto enviado = velto::enviar_por_puente(
        documento, envio.carpeta_programas, envio.id_programa,
        {std::string(texto_escritura), 0.65f, std::string(texto_inicio), 0.9f},
        [&e](std::string texto, float fraccion) { progreso(e, std::move(texto), fraccion); });
    if (!enviado) return velto::texto_fallo_puente(enviado.error(), "Error generando puente: ");
    return std::nullopt;
}

void trabajo_enviar_diferencias(const cotra::ResultadoComparacion& resultado, const EntradaEnvio& envio,
                                EmisorCotra& e) {
    progreso(e, "Compilando diferencias...", 0.35f);
    // Passes false for the flag that trabajo_exportar_diferencias lets its caller choose as
    // solo_diferencias.
    const tabro::TablaDatos tabla = cotra::construir_tabla_auditoria(resultado, false);
    auto error = entregar_por_puente(tabla, envio, "Escribiendo sesión compartida...",
                                     "Abriendo " + envio.nombre_programa + "...", e);
    // The success text is filled in even when the hand-off failed; the presence of error is what
    // decides the outcome.
    terminar(e, EnvioTerminado{"Resultado enviado a " + envio.nombre_programa + ".", std::move(error)});
}

// The merged table is rebuilt from both inputs, the comparison and the decisions on each send, so
// it reflects the decisions held in entrada at that moment.
void trabajo_enviar_conciliada(const EntradaConciliada& entrada, const EntradaEnvio& envio, EmisorCotra& e) {
    progreso(e, "Aplicando conciliación A/B...", 0.35f);
    const tabro::TablaDatos tabla =
        cotra::construir_tabla_conciliada(entrada.base, entrada.comparada, entrada.resultado, entrada.decisiones);
    auto error = entregar_por_puente(tabla, envio, "Escribiendo sesión .vtbr...", "Iniciando Velto Tabro...", e);
    // The count is that of the merged table, not of either input: 120 merged rows give "Tabla
    // conciliada (120 filas)".
    terminar(e, EnvioTerminado{"Tabla conciliada (" + std::to_string(tabla.filas.size()) +
                                   " filas) enviada a Velto Tabro.",
                               std::move(error)});
}

void trabajo_exportar_conciliada(const EntradaConciliada& entrada, const std::filesystem::path& ruta, EmisorCotra& e) {
    progreso(e, "Aplicando decisiones de conciliación...", 0.35f);
    const tabro::TablaDatos tabla =
        cotra::construir_tabla_conciliada(entrada.base, entrada.comparada, entrada.resultado, entrada.decisiones);
    progreso(e, "Escribiendo archivo...", 0.7f);
    auto hecho = cotra::exportar_tabla_derivada(tabla, ruta);
    // The return after the failure message is needed: going on would send a second final message
    // and read hecho without a value.
    if (!hecho) {
        terminar(e, ExportacionTerminada{"", hecho.error()});
        return;
    }
    // The file really written is named: a chosen name without a table extension gets one.
    terminar(e, ExportacionTerminada{"Tabla conciliada exportada (" + std::to_string(hecho->filas) +
                                         " filas): " + texto_ruta(hecho->ruta),
                                     std::nullopt});
}

// The row count and path in the message come from hecho, what the writer reports, rather than from
// tabla and the requested ruta. The two can differ when the name gets an extension.
void trabajo_exportar_diferencias(const cotra::ResultadoComparacion& resultado, bool solo_diferencias,
                                  const std::filesystem::path& ruta, EmisorCotra& e) {
    progreso(e, "Construyendo tabla de diferencias...", 0.3f);
    const tabro::TablaDatos tabla = cotra::construir_tabla_auditoria(resultado, solo_diferencias);
    progreso(e, "Escribiendo archivo...", 0.7f);
    auto hecho = cotra::exportar_tabla_derivada(tabla, ruta);
    if (!hecho) {
        terminar(e, ExportacionTerminada{"", hecho.error()});
        return;
    }
    terminar(e, ExportacionTerminada{"Diferencias exportadas (" + std::to_string(hecho->filas) +
                                         " filas): " + texto_ruta(hecho->ruta),
                                     std::nullopt});
}

void trabajo_exportar_html(const cotra::ProyectoVctr& proyecto, const cotra::ResultadoComparacion& resultado,
                           const std::filesystem::path& ruta, const std::string& texto_exito, EmisorCotra& e) {
    progreso(e, "Generando auditoría HTML5...", 0.55f);
    // The page is built complete in memory before the destination is touched, at the cost of
    // holding it all at once.
    const std::string pagina = cotra::generar_auditoria_html(proyecto, resultado, proyecto.nombre);
    if (auto escrito = tabro::escribir_archivo_atomico(ruta, pagina); !escrito) {
        // The caller's success text is sent along with the error here, so only the second field
        // tells failure from success.
        terminar(e, ExportacionTerminada{texto_exito, escrito.error().mensaje()});
        return;
    }
    terminar(e, ExportacionTerminada{texto_exito, std::nullopt});
}

}  // namespace cotra_ui
