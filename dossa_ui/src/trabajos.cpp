// Worker bodies of the report designer: each reports its steps and ends with exactly one
// final message. A failure is a text in that message.
#include "dossa_ui/trabajos.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "velto_dossa_core/export_pdf.hpp"
#include "velto_dossa_core/exportes.hpp"
#include "velto_ui_common/puente.hpp"

namespace dossa_ui {

namespace {

// Runs the loads, exports and the hand-over to another program using only the arguments received,
// without touching the application's state. Steps go out through progreso with a fraction of the
// whole, and the outcome goes out through terminar as one of the message structs. Library errors
// are turned into plain text on the way, so the receiver needs no knowledge of their types. Loads
// return the path with the result, and exports also return the compiled report they were given.
void progreso(EmisorDossa& e, std::string texto, float fraccion) {
    velto::enviar_progreso<ResultadoTrabajo>(e, std::move(texto), fraccion);
}

void terminar(EmisorDossa& e, ResultadoTrabajo r) { velto::enviar_fin<ResultadoTrabajo>(e, std::move(r)); }

// Turns the result round: an empty optional means success and a text means failure. That is why
// the callers below can write "if (auto error = ...)" for the failing path.
std::optional<std::string> error_de(const std::expected<void, tabro::ErrorTabla>& r) {
    if (r) return std::nullopt;
    return r.error().mensaje();
}

}  // namespace

void trabajo_cargar_proyecto(const fs::path& ruta, EmisorDossa& e) {
    progreso(e, "Leyendo proyecto y tablas enlazadas...", 0.35f);
    // Starts as an empty error so that no default project has to be built; each of the three
    // branches below replaces it.
    std::expected<tabro::ProyectoVtbr, std::string> resultado = std::unexpected(std::string());
    // A variable declared in an if condition remains visible in its else branches, which is how
    // the parsing step can use the bytes read here.
    if (auto bytes = tabro::leer_archivo(ruta); !bytes) {
        resultado = std::unexpected(bytes.error().mensaje());
    } else if (auto proyecto = tabro::ProyectoVtbr::desde_json(*bytes); !proyecto) {
        resultado = std::unexpected(proyecto.error().mensaje());
    } else {
        resultado = std::move(*proyecto);
    }
    // The path travels with the result even on failure, so the receiver can tell which file the
    // message is about.
    terminar(e, mensaje::Proyecto{std::move(resultado), ruta});
}

void trabajo_listar_hojas(const fs::path& ruta, EmisorDossa& e) {
    progreso(e, "Listando hojas disponibles...", 0.35f);
    std::expected<std::vector<std::string>, std::string> resultado = std::unexpected(std::string());
    // Here the list is the whole purpose, so failing to obtain it is the job's error.
    // trabajo_cargar_hoja_excel tolerates the same failure.
    if (auto hojas = tabro::listar_hojas_excel(ruta)) {
        resultado = std::move(*hojas);
    } else {
        resultado = std::unexpected(hojas.error().mensaje());
    }
    terminar(e, mensaje::HojasLibro{std::move(resultado), ruta});
}

void trabajo_cargar_csv(const fs::path& ruta, tabro::SeparadorPorDefecto separador, EmisorDossa& e) {
    progreso(e, "Analizando columnas y filas...", 0.4f);
    std::expected<tabro::TablaDatos, std::string> resultado = std::unexpected(std::string());
    if (auto tabla = tabro::cargar_tabla_csv(ruta, separador)) {
        resultado = std::move(*tabla);
    } else {
        resultado = std::unexpected(tabla.error().mensaje());
    }
    // A CSV has no sheets, hence the empty list and the absent sheet name in the message shared
    // with Excel loads.
    terminar(e, mensaje::TablaCargada{ruta, {}, std::nullopt, std::move(resultado)});
}

void trabajo_cargar_hoja_excel(const fs::path& ruta, const std::optional<std::string>& hoja, EmisorDossa& e) {
    progreso(e, "Leyendo catálogo de hojas...", 0.25f);
    // A book that cannot be listed may still be read: the list is then empty.
    std::vector<std::string> hojas;
    if (auto listadas = tabro::listar_hojas_excel(ruta)) hojas = std::move(*listadas);
    // Name for the progress text and the final message only. With no sheet requested and a list of
    // "Ventas" and "Costos" it is "Ventas"; with an empty list it falls back to "Hoja1".
    const std::string mostrada = hoja ? *hoja : (hojas.empty() ? std::string("Hoja1") : hojas.front());
    progreso(e, "Cargando '" + mostrada + "'...", 0.6f);
    std::expected<tabro::TablaDatos, std::string> resultado = std::unexpected(std::string());
    // The loader receives the original request, not the displayed name, so an absent choice stays
    // absent and the fallback name is never looked up as a real sheet.
    if (auto tabla = tabro::cargar_tabla_hoja_excel(ruta, hoja)) {
        resultado = std::move(*tabla);
    } else {
        resultado = std::unexpected(tabla.error().mensaje());
    }
    terminar(e, mensaje::TablaCargada{ruta, std::move(hojas), mostrada, std::move(resultado)});
}

// The report is taken by value because it is moved into the final message once the exporter has
// read it. The table may be null, and only the Excel format uses it.
void trabajo_exportar(FormatoExportacion formato, const fs::path& ruta, dossa::ReporteCompilado reporte,
                      const tabro::TablaDatos* tabla, const dossa::OpcionesHtml& html, EmisorDossa& e) {
    std::optional<std::string> error;
    std::string etiqueta;
    switch (formato) {
        case FormatoExportacion::Pdf:
            progreso(e, "Maquetando páginas PDF...", 0.5f);
            etiqueta = "PDF";
            error = error_de(dossa::exportar_reporte_pdf(ruta, reporte));
            break;
        case FormatoExportacion::Html:
            progreso(e, "Construyendo documento HTML...", 0.5f);
            etiqueta = "HTML";
            error = error_de(dossa::exportar_reporte_html(ruta, reporte, html));
            break;
        case FormatoExportacion::Excel:
            progreso(e, "Escribiendo hojas y estilos Excel...", 0.5f);
            etiqueta = "Excel multi-hoja";
            // The workbook needs the source rows besides the compiled report, so a missing table
            // becomes an error text instead of a null dereference.
            if (tabla) {
                error = error_de(dossa::exportar_reporte_xlsx(ruta, reporte, *tabla));
            } else {
                error = "no hay tabla que exportar";
            }
            break;
        case FormatoExportacion::Latex:
            progreso(e, "Compilando documento LaTeX estándar...", 0.55f);
            etiqueta = "LaTeX (.tex)";
            error = error_de(dossa::exportar_reporte_latex(ruta, reporte));
            break;
    }
    // The report goes back whether or not the export worked, and this move must stay after the
    // last exporter call.
    terminar(e, mensaje::Exportacion{ruta, std::move(etiqueta), std::move(reporte), std::move(error)});
}

// Writes PDF, HTML, Excel and Markdown in that order and stops at the first failure among the
// first three. Files already written by then stay on disk, since nothing here removes them.
void trabajo_exportar_paquete(const RutasPaquete& rutas, dossa::ReporteCompilado reporte,
                              const tabro::TablaDatos& tabla, const dossa::OpcionesHtml& html, EmisorDossa& e) {
    // Sends the final message and moves the report out of the enclosing function, so it can run
    // only once and nothing may use the report afterwards. Each caller returns at once for that
    // reason.
    auto fallo = [&](const fs::path& ruta, std::string etiqueta, std::string error) {
        terminar(e, mensaje::Exportacion{ruta, std::move(etiqueta), std::move(reporte), std::move(error)});
    };
    progreso(e, "Generando documento PDF...", 0.2f);
    if (auto error = error_de(dossa::exportar_reporte_pdf(rutas.pdf, reporte))) {
        return fallo(rutas.pdf, "PDF del paquete", std::move(*error));
    }
    progreso(e, "Generando HTML imprimible...", 0.45f);
    if (auto error = error_de(dossa::exportar_reporte_html(rutas.html, reporte, html))) {
        return fallo(rutas.html, "HTML del paquete", std::move(*error));
    }
    progreso(e, "Generando libro Excel multi-hoja...", 0.75f);
    if (auto error = error_de(dossa::exportar_reporte_xlsx(rutas.xlsx, reporte, tabla))) {
        return fallo(rutas.xlsx, "Excel del paquete", std::move(*error));
    }
    progreso(e, "Generando resumen Markdown...", 0.92f);
    // The last step needs no early exit: its possible error travels in the same message that
    // announces the whole package.
    auto error = error_de(dossa::exportar_reporte_markdown(rutas.md, reporte));
    terminar(e, mensaje::Exportacion{rutas.pdf, "Paquete completo (PDF+HTML+Excel+MD)", std::move(reporte),
                                     std::move(error)});
}

void trabajo_enviar_puente(const tabro::ProyectoVtbr& documento, const std::optional<fs::path>& carpeta_programas,
                           const std::string& id, const std::string& nombre, EmisorDossa& e) {
    // The two texts with their fractions describe the writing step at 0.5 and the launch at 0.88.
    // The lambda adapts the bridge's progress callback to this job's emitter.
    auto enviado = velto::enviar_por_puente(
        documento, carpeta_programas, id, {"Escribiendo sesión compartida...", 0.5f, "Iniciando " + nombre + "...", 0.88f},
        [&e](std::string texto, float fraccion) { progreso(e, std::move(texto), fraccion); });
    std::optional<std::string> error;
    if (!enviado) error = velto::texto_fallo_puente(enviado.error(), "Error al preparar puente: ");
    terminar(e, mensaje::Puente{nombre, std::move(error)});
}

}  // namespace dossa_ui
