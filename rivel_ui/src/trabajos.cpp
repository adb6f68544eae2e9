// Worker bodies of the automation window: each reports its steps and ends with exactly one
// final message. A failure is a text in that message.
#include "rivel_ui/trabajos.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/xlsx.hpp"
#include "velto_ui_common/puente.hpp"

namespace rivel_ui {

namespace {

// Runs the slow work of the window, such as flows, loads, batches, tasks and exports, away from
// the drawing code. Each body gets its input and an emitter, reports steps through progreso and
// passes its result to terminar once on every path. Library errors are turned into text before
// they enter the message, so the receiver needs no error types. The bodies touch no application
// state: whatever the window must take over travels inside the final message.
void progreso(EmisorRivel& e, std::string texto, std::optional<float> fraccion) {
    velto::enviar_progreso<ResultadoTrabajo>(e, std::move(texto), fraccion);
}

void terminar(EmisorRivel& e, ResultadoTrabajo r) { velto::enviar_fin<ResultadoTrabajo>(e, std::move(r)); }

// Keeps the value and replaces the table error by its message text, which is the form the final
// messages carry.
template <class T>
std::expected<T, std::string> con_texto(std::expected<T, tabro::ErrorTabla> r) {
    if (!r) return std::unexpected(r.error().mensaje());
    return std::move(*r);
}

MensajeTrabajo::Datos cargar_hoja(const fs::path& ruta, std::vector<std::string> hojas, std::string hoja) {
    // The sheet is read in a statement of its own, because the return below moves the name into
    // the message.
    auto tabla = con_texto(tabro::cargar_tabla_hoja_excel(ruta, hoja));
    return {ruta, std::move(hoja), std::move(hojas), std::move(tabla)};
}

}  // namespace

void trabajo_ejecutar_flujo(std::shared_ptr<const EntradaEjecucion> entrada, EmisorRivel& e) {
    progreso(e, "Ejecutando nodos del flujo...", 0.5f);
    const EntradaEjecucion& x = *entrada;
    rivel::ResultadoEjecucion r =
        rivel::ejecutar_flujo(x.flujo, x.tabla, x.enlazadas, x.hasta, kFilasVistaPrevia, x.con_previa);
    // Braced initialisers are evaluated from left to right, so everything read through x is taken
    // before entrada is moved. Sending the input along keeps it available for making previews
    // again.
    terminar(e, MensajeTrabajo::Ejecucion{x.tabla.filas.size(), std::move(r), x.hasta, x.generacion, std::move(entrada)});
}

void trabajo_hoja_excel(const fs::path& ruta, const std::optional<std::string>& hoja, EmisorRivel& e) {
    // A book whose sheets cannot be listed may still be read: the list is then empty.
    std::vector<std::string> hojas;
    if (auto listadas = tabro::listar_hojas_excel(ruta)) hojas = std::move(*listadas);
    // A requested sheet is taken as given, without checking it against the list. Otherwise the
    // first one is used: Ventas for a book listing Ventas and Costos, and Hoja1 when the list is
    // empty.
    std::string elegida = hoja ? *hoja : (hojas.empty() ? std::string("Hoja1") : hojas.front());
    progreso(e, "Cargando hoja '" + elegida + "'...", 0.6f);
    terminar(e, cargar_hoja(ruta, std::move(hojas), std::move(elegida)));
}

// Decides by the number of sheets. Two or more, or a failed listing, send back just the list
// result with no table loaded; one sheet or none is loaded at once.
void trabajo_hojas_libro(const fs::path& ruta, EmisorRivel& e) {
    auto hojas = con_texto(tabro::listar_hojas_excel(ruta));
    if (!hojas || hojas->size() >= 2) {
        terminar(e, MensajeTrabajo::HojasLibro{ruta, std::move(hojas)});
        return;
    }
    progreso(e, "Cargando hoja principal...", 0.6f);
    if (hojas->empty()) {
        // No sheet listed: the reader's own default.
        terminar(e, MensajeTrabajo::Datos{ruta, std::nullopt, {}, con_texto(tabro::cargar_tabla_hoja_excel(ruta, {}))});
        return;
    }
    // Copied out first, since the list it comes from is moved away in the same call below.
    std::string unica = hojas->front();
    terminar(e, cargar_hoja(ruta, std::move(*hojas), std::move(unica)));
}

void trabajo_csv(const fs::path& ruta, tabro::SeparadorPorDefecto separador, EmisorRivel& e) {
    // No fraction is given, as the progress of this load cannot be measured.
    progreso(e, "Interpretando delimitadores y tipos...", std::nullopt);
    terminar(e, MensajeTrabajo::Datos{ruta, std::nullopt, {}, con_texto(tabro::cargar_tabla_csv(ruta, separador))});
}

void trabajo_proyecto(const fs::path& ruta, EmisorRivel& e) {
    progreso(e, "Deserializando datos...", 0.5f);
    // The starting value is only there to build the object; both branches below overwrite it, with
    // the read failure or with the parsed project.
    std::expected<tabro::ProyectoVtbr, std::string> resultado = std::unexpected(std::string());
    if (auto bytes = tabro::leer_archivo(ruta); !bytes) {
        resultado = std::unexpected(bytes.error().mensaje());
    } else {
        resultado = con_texto(tabro::ProyectoVtbr::desde_json(*bytes));
    }
    terminar(e, MensajeTrabajo::Proyecto{ruta, std::move(resultado)});
}

void trabajo_lote(const EntradaLote& entrada, EmisorRivel& e) {
    progreso(e, "Transformando archivos del lote...", 0.5f);
    terminar(e, MensajeTrabajo::Lote{rivel::ejecutar_lote_carpeta(entrada.flujo, entrada.opciones, entrada.enlazadas)});
}

void trabajo_enviar_resultado(const EntradaEnvio& entrada, EmisorRivel& e) {
    const std::string& nombre = entrada.nombre_programa;
    auto enviado = velto::enviar_por_puente(
        entrada.proyecto, entrada.carpeta_programas, entrada.id_programa,
        {"Escribiendo puente .vtbr...", 0.5f, "Iniciando " + nombre + "...", 0.85f},
        [&e](std::string texto, float fraccion) { progreso(e, std::move(texto), fraccion); });
    // Stays empty when the sending succeeded; a value means failure and holds the text to show.
    std::optional<std::string> error;
    if (!enviado) error = velto::texto_fallo_puente(enviado.error(), "Error al preparar puente hacia " + nombre + ": ");
    terminar(e, MensajeTrabajo::Envio{std::move(error), nombre});
}

// The input is taken by value because the task goes into the run and is then moved into the
// message, from which its outcome is copied to the catalogue.
void trabajo_tarea_programada(EntradaTarea entrada, EmisorRivel& e) {
    progreso(e, "Ejecutando tarea '" + entrada.tarea.nombre + "'...", std::nullopt);
    // An absent table is passed as null. The pointers lead into entrada, which this function owns,
    // so they stay valid for the whole call.
    rivel::ResultadoEjecucionTarea r = rivel::ejecutar_tarea_programada(
        entrada.tarea, entrada.tabla ? &*entrada.tabla : nullptr, &entrada.flujo);
    terminar(e, MensajeTrabajo::Tarea{std::move(entrada.tarea), std::move(r)});
}

// CSV is written directly to the path, while the Excel book is first built in memory and then
// written. In both cases the message holds either a success text or an error, never both.
void trabajo_exportar_tabla(FormatoExportacion formato, const tabro::TablaDatos& tabla, const fs::path& ruta,
                            EmisorRivel& e) {
    if (formato == FormatoExportacion::Csv) {
        progreso(e, "Escribiendo CSV...", 0.5f);
        auto escrito = tabro::exportar_tabla_csv_hoja(tabla, ruta);
        terminar(e, escrito ? MensajeTrabajo::Exportacion{"Resultado exportado a CSV.", std::nullopt}
                            : MensajeTrabajo::Exportacion{"", "Error al exportar CSV: " + escrito.error().mensaje()});
        return;
    }
    progreso(e, "Escribiendo libro Excel...", 0.5f);
    std::optional<std::string> error;
    // The file is written only if the book could be built, so a failure while building leaves the
    // destination as it was. Either failure ends up in the same error text.
    if (auto bytes = tabro::guardar_tabla_xlsx(tabla); !bytes) {
        error = bytes.error().mensaje();
    } else if (auto escrito = tabro::escribir_archivo_atomico(ruta, *bytes); !escrito) {
        error = escrito.error().mensaje();
    }
    terminar(e, error ? MensajeTrabajo::Exportacion{"", "Error al exportar Excel: " + *error}
                      : MensajeTrabajo::Exportacion{"Resultado exportado a Excel (.xlsx).", std::nullopt});
}

}  // namespace rivel_ui
