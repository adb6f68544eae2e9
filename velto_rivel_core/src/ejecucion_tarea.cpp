// The headless run of one scheduled task, step by step; the first failing step ends it.
#include "velto_rivel_core/ejecucion_tarea.hpp"

#include <filesystem>
#include <system_error>

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/xlsx.hpp"
#include "velto_dossa_core/compilador.hpp"
#include "velto_dossa_core/export_pdf.hpp"
#include "velto_dossa_core/exportes.hpp"
#include "velto_dossa_core/modelo.hpp"
#include "velto_rivel_core/cargadores.hpp"
#include "velto_rivel_core/ejecutor.hpp"
#include "velto_rivel_core/lote.hpp"
#include "velto_rivel_core/programador.hpp"
#include "velto_servicios/plataforma.hpp"
#include "velto_servicios/telemetria.hpp"

namespace rivel {

namespace fs = std::filesystem;

namespace {

// Used when a run fails but none of its node records carries an error to quote.
constexpr std::string_view kErrorDesconocidoFlujo = "Error desconocido en el flujo";

// The start instant as "2025-03-14 08:30:05 UTC" and as the file stamp "20250314_083005".
struct MarcaTiempo {
    // The readable form goes to the result and the task. The stamp goes into file names, so it has
    // no spaces and no colons, which Windows does not allow there.
    std::string fecha_hora;
    std::string sello;
};

// Both texts are cut from one ISO string, so they name the same second.
MarcaTiempo marca_tiempo(std::chrono::system_clock::time_point instante) {
    // "2025-03-14T08:30:05Z", a clock before 1970 read as 1970-01-01T00:00:00Z.
    const std::string iso = velto::fecha_utc_texto(instante);
    MarcaTiempo m;
    // Characters 0 to 9 are the date and 11 to 18 the time; the T between them, at position 10,
    // becomes a space.
    m.fecha_hora = iso.substr(0, 10) + " " + iso.substr(11, 8) + " UTC";
    // Nineteen characters stop just before the final Z, which would otherwise end up in the stamp.
    for (char c : iso.substr(0, 19)) {
        if (c == 'T') m.sello += '_';
        else if (c != '-' && c != ':') m.sello += c;
    }
    return m;
}

// A missing text and one made of blanks both become empty, so callers need a single test for "not
// given".
std::string sin_blancos(const std::optional<std::string>& texto) {
    return texto ? std::string(tabro::recortar(*texto)) : std::string();
}

// Chooses the exporter by format. The Excel one also takes the table, while the others work from
// the compiled report alone.
std::expected<void, tabro::ErrorTabla> exportar_reporte(FormatoSalidaTarea formato, const fs::path& ruta,
                                                        const dossa::ReporteCompilado& reporte,
                                                        const tabro::TablaDatos& tabla) {
    switch (formato) {
        case FormatoSalidaTarea::PdfNativo: return dossa::exportar_reporte_pdf(ruta, reporte);
        case FormatoSalidaTarea::HtmlOffline: return dossa::exportar_reporte_html(ruta, reporte);
        case FormatoSalidaTarea::ExcelMultiHoja: return dossa::exportar_reporte_xlsx(ruta, reporte, tabla);
        case FormatoSalidaTarea::Markdown: return dossa::exportar_reporte_markdown(ruta, reporte);
    }
    // Reached only with a value outside the four formats. Leaving out a default case lets
    // compilers warn when a new format is not handled above.
    return std::unexpected(tabro::ErrorTabla::operacion_invalida("formato de reporte desconocido"));
}

// The run itself; the caller measures it and records its outcome in the task.
void correr_tarea(const TareaProgramadaRivel& tarea, const tabro::TablaDatos* tabla_dada, const FlujoVrvl* flujo_dado,
                  std::string_view sello, ResultadoEjecucionTarea& r) {
    // Ends a run by storing the message; as it returns nothing, "return fallar(...)" stops the
    // function in one step. The success flag is not touched: it is set only at the two points
    // where a run completes.
    auto fallar = [&r](std::string mensaje) { r.mensaje = std::move(mensaje); };

    // Input table.
    tabro::TablaDatos entrada;
    // A path in the task wins over the table handed in, and if it cannot be loaded the run fails
    // rather than fall back on that table. With neither of them there is nothing to run.
    const std::string ruta_entrada(tabro::recortar(tarea.ruta_datos_entrada));
    if (!ruta_entrada.empty()) {
        // A binary workbook (xlsb) goes to the workbook reader too: as delimited text its
        // bytes would run through the flow as a table of garbage.
        auto cargada = cargar_tabla_entrada(ruta_entrada, false, kTareaProyectoSinTabla);
        if (!cargada) return fallar(std::string(kTareaErrorEntrada) + cargada.error());
        entrada = std::move(*cargada);
    } else if (tabla_dada) {
        // Copied, because the caller keeps its table and the run later moves this one on.
        entrada = *tabla_dada;
    } else {
        return fallar(std::string(kTareaSinEntrada));
    }
    // Counted now, because entrada may be moved from further down.
    r.filas_entrada = entrada.filas.size();

    // Flow.
    std::optional<FlujoVrvl> flujo;
    // Same precedence as for the input: the task's path first, then the flow handed in. Having
    // neither is not an error here.
    if (const std::string ruta_flujo = sin_blancos(tarea.ruta_flujo_vrvl); !ruta_flujo.empty()) {
        auto cargado = FlujoVrvl::cargar_archivo(ruta_flujo);
        if (!cargado) return fallar(std::string(kTareaErrorFlujo) + cargado.error().mensaje());
        flujo = std::move(*cargado);
    } else if (flujo_dado) {
        flujo = *flujo_dado;
    }

    // Run.
    tabro::TablaDatos resultado;
    // Without a flow, or with one that has no nodes, the input goes on unchanged to the output.
    if (flujo && !flujo->nodos.empty()) {
        // The task reads the result and the failing step: no node's preview is kept.
        ResultadoEjecucion corrida = ejecutar_flujo(*flujo, entrada, {}, std::nullopt, 0, std::span<const std::string>());
        if (!corrida.exito) {
            const RegistroNodo* fallo = primer_registro_con_error(corrida);
            return fallar(std::string(kTareaFalloFlujo) +
                          (fallo ? "Paso '" + fallo->titulo + "': " + fallo->mensaje
                                 : std::string(kErrorDesconocidoFlujo)));
        }
        // A run that succeeds without a result table passes the input on. It is still whole, as
        // the flow was given it without a move.
        resultado = corrida.tabla_resultado ? std::move(*corrida.tabla_resultado) : std::move(entrada);
    } else {
        resultado = std::move(entrada);
    }
    r.filas_salida = resultado.filas.size();

    // Output folder: the task's, else one inside the private per-user temporary folder
    // (never the shared /tmp, where another user could plant a link in its place).
    fs::path carpeta(std::string(tabro::recortar(tarea.carpeta_salida)));
    // Only a blank folder in the task leads to the private one. If that cannot be obtained, the
    // run ends here.
    if (carpeta.empty()) {
        auto privada = velto::carpeta_temporal_privada();
        if (!privada) return fallar(std::string(kTareaErrorCarpeta) + privada.error());
        carpeta = *privada / kCarpetaReportesTareas;
    }
    std::error_code ec;
    // A folder that already exists is no error. The form with an error code reports a failure
    // through ec instead of throwing, so it can become the task's message.
    fs::create_directories(carpeta, ec);
    if (ec) return fallar(std::string(kTareaErrorCarpeta) + tabro::texto_error_sistema(ec.value()));

    // Ends in a dot, so the extension is added bare. A cleaned name "Ventas" with the stamp above
    // gives "Ventas_20250314_083005.xlsx".
    const std::string base = identificador_tarea_windows(tarea.nombre_base_salida) + "_" + std::string(sello) + ".";

    // Without the report, the table itself is the output, as a workbook. This path returns before
    // the template, the report format, the backup and the mail draft are looked at.
    if (!tarea.vincular_dossa) {
        const fs::path ruta = carpeta / (base + "xlsx");
        auto bytes = tabro::guardar_tabla_xlsx(resultado);
        if (!bytes) return fallar(std::string(kTareaErrorExcel) + bytes.error().mensaje());
        if (auto w = tabro::escribir_archivo_atomico(ruta, *bytes); !w)
            return fallar(std::string(kTareaErrorExcel) + w.error().mensaje());
        // The result is filled in only after the file was written, so a failed write leaves no
        // file name behind.
        r.mensaje = "Flujo ejecutado y exportado a Excel (" + std::to_string(r.filas_salida) + " filas).";
        r.archivo_generado = tabro::ruta_como_texto(ruta);
        r.exito = true;
        return;
    }

    // Report.
    dossa::PlantillaVdss plantilla;
    // A template path that fails to load ends the run. The default template, built from the report
    // style and the result table, serves only when no path is given.
    if (const std::string ruta_plantilla = sin_blancos(tarea.ruta_plantilla_vdss); !ruta_plantilla.empty()) {
        auto cargada = dossa::cargar_plantilla_vdss(ruta_plantilla);
        if (!cargada) return fallar(std::string(kTareaErrorPlantilla) + cargada.error().mensaje());
        plantilla = std::move(*cargada);
    } else {
        plantilla = dossa::PlantillaVdss::predeterminada_por_tipo(tarea.estilo_reporte, resultado);
    }
    // A blank title in the task keeps the template's. The organisation below has no such test and
    // replaces the template's each time.
    if (const std::string_view titulo = tabro::recortar(tarea.titulo_reporte); !titulo.empty())
        plantilla.titulo = std::string(titulo);
    plantilla.organizacion = std::string(kOrganizacionReportesTareas);
    const dossa::ReporteCompilado reporte = dossa::compilar_reporte(plantilla, resultado, {});

    const fs::path ruta = carpeta / (base + std::string(extension_salida(tarea.formato_reporte)));
    // The report has to be on disk before the output actions, which are given its path.
    if (auto w = exportar_reporte(tarea.formato_reporte, ruta, reporte, resultado); !w)
        return fallar(std::string(kTareaErrorReporte) + w.error().mensaje());

    // The actions come from the task, not from the template; their problems are warnings.
    dossa::AccionSalidaReporte accion;
    accion.carpeta_respaldo = tarea.carpeta_respaldo.value_or(std::string());
    // A missing or blank backup folder turns the backup off.
    accion.guardar_respaldo = !tabro::recortar(accion.carpeta_respaldo).empty();
    accion.generar_borrador_correo_eml = tarea.generar_borrador_eml;
    accion.correo_destino = tarea.correo_destino;
    accion.correo_asunto = tarea.correo_asunto;
    // Whatever this returns, the run goes on to success: its messages are kept as notices beside
    // the result, since the report itself is already written.
    dossa::ResultadoAccionSalida hecho = dossa::ejecutar_accion_salida(ruta, reporte, accion);
    r.archivos_respaldo = std::move(hecho.respaldos);
    r.avisos = std::move(hecho.mensajes);
    r.borrador_eml = std::move(hecho.borrador_eml);

    const std::string texto_ruta = tabro::ruta_como_texto(ruta);
    // With the basic sample and its flow this reads "Completado (8 -> 5 filas): " and the file
    // name, or the full path where no name can be taken from it.
    r.mensaje = "Completado (" + std::to_string(r.filas_entrada) + " -> " + std::to_string(r.filas_salida) +
                " filas): " + tabro::nombre_archivo_unicode(ruta).value_or(texto_ruta);
    r.archivo_generado = texto_ruta;
    r.exito = true;
}

}  // namespace

// Wraps the run with what is common to success and failure: the time stamp, the duration and the
// record kept in the task. The table and the flow are fallbacks and may be null.
ResultadoEjecucionTarea ejecutar_tarea_programada(TareaProgramadaRivel& tarea, const tabro::TablaDatos* tabla,
                                                  const FlujoVrvl* flujo, const RelojUtc& reloj) {
    // Durations come from the steady clock, which a change of the system time does not move. The
    // other clock serves only for the date.
    const auto inicio = std::chrono::steady_clock::now();
    // The clock is read once, before the run, so the date and the file stamp belong to the start.
    // An empty reloj means the system clock.
    const MarcaTiempo marca = marca_tiempo(reloj ? reloj() : reloj_del_sistema());

    ResultadoEjecucionTarea r;
    r.fecha_hora = marca.fecha_hora;
    correr_tarea(tarea, tabla, flujo, marca.sello, r);
    r.duracion_ms = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count());

    // Date and message are recorded for failed runs too, so the task shows its latest attempt.
    tarea.ultima_ejecucion = r.fecha_hora;
    tarea.ultimo_resultado = r.mensaje;
    // A failed run keeps the path of the last file that was produced.
    if (r.exito) tarea.ultimo_archivo_generado = r.archivo_generado;
    return r;
}

}  // namespace rivel
