// Worker bodies of the forms window: each reports its first step and ends with exactly one
// result. A failure is a text in that result. Every file goes through the atomic write, so a
// failed export or hand-off leaves the previous file as it was.
#include "planca_ui/trabajos.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/tipos_archivo.hpp"
#include "tabro_core/xlsx.hpp"
#include "velto_planca_core/exportador_html.hpp"
#include "velto_ui_common/puente.hpp"

namespace planca_ui {

namespace {

namespace R = ResultadoTrabajoFormulario;

// Names the result type once, so the workers below can report a step with just a text and a
// fraction.
void progreso(EmisorPlanca& e, std::string texto, float fraccion) {
    velto::enviar_progreso<ResultadoTrabajo>(e, std::move(texto), fraccion);
}

void terminar(EmisorPlanca& e, ResultadoTrabajo r) { velto::enviar_fin<ResultadoTrabajo>(e, std::move(r)); }

// Results sent to the window carry plain text, so the core's error is turned into its message here
// and the value is moved through unchanged.
template <class T>
std::expected<T, std::string> con_texto(std::expected<T, tabro::ErrorTabla> r) {
    if (!r) return std::unexpected(r.error().mensaje());
    return std::move(*r);
}

// The reader is chosen by lector_de_archivo(), and the three routes end in the same type: a table,
// or a text ready to show.
std::expected<tabro::TablaDatos, std::string> leer_tabla(const fs::path& ruta) {
    const auto lector = tabro::lector_de_archivo(ruta, tabro::ProgramaDatos::Planca);
    if (lector == tabro::LectorArchivo::Proyecto) {
        auto proyecto = tabro::ProyectoVtbr::cargar(ruta);
        if (!proyecto) return std::unexpected(proyecto.error().mensaje());
        // A project can load correctly and still hold no table. That case needs its own text, and
        // the test must come before the table is moved out below.
        if (!proyecto->tabla) return std::unexpected(std::string("El proyecto .vtbr no contiene una tabla activa."));
        return std::move(*proyecto->tabla);
    }
    if (lector == tabro::LectorArchivo::Libro) return con_texto(tabro::cargar_tabla_hoja_excel(ruta, std::nullopt));
    // Anything else (a binary workbook too) is delimited text, its separator read from the text.
    return con_texto(planca::tabla_desde_csv(ruta, tabro::SeparadorPorDefecto::Automatico));
}

}  // namespace

tabro::ProyectoVtbr proyecto_con_registros(const tabro::TablaDatos& registros) {
    tabro::ProyectoVtbr p;
    p.tabla = registros;
    return p;
}

void trabajo_escribir_puente(const EntradaPuente& entrada, EmisorPlanca& e) {
    const std::string& nombre = entrada.nombre_programa;
    // The bridge calls back with its own two steps, at 0.5 and 0.88. The lambda holds e by
    // reference, which is fine because the call finishes before this function does.
    auto enviado =
        velto::enviar_por_puente(entrada.proyecto, entrada.carpeta_programas, entrada.id_programa,
                                 {"Preparando sesión compartida .vtbr...", 0.5f, "Abriendo " + nombre + "...", 0.88f},
                                 [&e](std::string texto, float fraccion) { progreso(e, std::move(texto), fraccion); });
    std::optional<std::string> error;
    if (!enviado) error = velto::texto_fallo_puente(enviado.error(), "No se pudo preparar puente: ");
    // The success text is built in either case; error tells the receiver whether it applies. For
    // 40 records sent to Velto Tabro it reads "Tabla enviada a Velto Tabro (40 filas).".
    terminar(e, R::Envio{"Tabla enviada a " + nombre + " (" + std::to_string(entrada.registros) + " filas).",
                         std::move(error)});
}

void trabajo_leer_tabla_externa(const fs::path& ruta, EmisorPlanca& e) {
    progreso(e, "Leyendo tabla externa...", 0.45f);
    // The path goes back with the table or the error text, so the receiver knows which file the
    // outcome belongs to.
    terminar(e, R::TablaExterna{ruta, leer_tabla(ruta)});
}

void abrir_documento_formulario(const fs::path& ruta, EmisorPlanca& e) {
    progreso(e, "Leyendo plantilla y registros capturados...", 0.45f);
    auto leido = planca::ProyectoVplc::cargar_archivo(ruta);
    // A starting value that is never reported: both branches below replace it.
    std::expected<planca::ProyectoVplc, std::string> resultado = std::unexpected(std::string());
    if (!leido) {
        const tabro::ErrorTabla& error = leido.error();
        // A file that was read but whose JSON does not fit gets a different text from one that
        // could not be read, since the remedy differs for the user.
        resultado = std::unexpected(error.tipo == tabro::ErrorTabla::Tipo::Json
                                        ? "El archivo .vplc no tiene una estructura válida: " + error.detalle
                                        : "Error al leer archivo .vplc: " + error.detalle);
    } else {
        // Columns are aligned with the form's fields while still on the worker, so the window
        // receives a project whose table already matches its template.
        leido->sincronizar_columnas();
        resultado = std::move(*leido);
    }
    terminar(e, R::FormularioAbierto{ruta, std::move(resultado)});
}

void trabajo_exportar_html(const planca::PlantillaFormulario& plantilla, const fs::path& ruta, EmisorPlanca& e) {
    progreso(e, "Compilando formulario HTML5 interactivo...", 0.55f);
    // The page is complete in memory before the file is touched, so building it cannot leave a
    // half-written file.
    const std::string pagina = planca::exportar_formulario_html(plantilla);
    std::optional<std::string> error;
    if (auto escrito = tabro::escribir_archivo_atomico(ruta, pagina); !escrito) error = escrito.error().detalle;
    terminar(e,
             R::Exportacion{"Formulario HTML5 offline exportado: " + tabro::ruta_como_texto(ruta), std::move(error)});
}

void trabajo_exportar_registros(const fs::path& ruta, const tabro::TablaDatos& registros, std::uint64_t filas,
                                EmisorPlanca& e) {
    progreso(e, "Escribiendo archivo de salida...", 0.55f);
    // A name without an extension becomes an empty string, matches neither test below and so is
    // written as a workbook.
    const std::string extension = tabro::extension_minuscula(ruta).value_or(std::string());
    std::expected<void, tabro::ErrorTabla> escrito;
    if (extension == "vtbr") {
        escrito = proyecto_con_registros(registros).guardar(ruta);
    } else if (extension == "csv" || extension == "tsv") {
        // A .tsv name gets the same comma-separated text.
        escrito = tabro::exportar_tabla_csv_hoja(registros, ruta);
    } else if (auto bytes = tabro::guardar_tabla_xlsx(registros); !bytes) {
        // The conversion to bytes failed, so no file is written and the error takes the same way
        // out as a failed write.
        escrito = std::unexpected(bytes.error());
    } else {
        // bytes was declared in the condition above and is still in scope in this last branch,
        // where it is known to hold a value.
        escrito = tabro::escribir_archivo_atomico(ruta, *bytes);
    }
    std::optional<std::string> error;
    if (!escrito) error = escrito.error().mensaje();
    terminar(e, R::Exportacion{"Tabla exportada (" + std::to_string(filas) + " filas): " + tabro::ruta_como_texto(ruta),
                               std::move(error)});
}

// The project is taken by value because the import changes it. On success this changed copy is the
// result; on failure it is dropped along with whatever was already imported into it.
void trabajo_importar_respuestas_csv(planca::ProyectoVplc proyecto, const fs::path& ruta, EmisorPlanca& e) {
    progreso(e, "Validando filas contra reglas del formulario...", 0.5f);
    auto resumen = proyecto.importar_respuestas_csv(ruta);
    if (!resumen) {
        terminar(e, R::RespuestasCsv{std::unexpected(std::move(resumen.error()))});
        return;
    }
    // The project and its summary travel together, so the receiver can put the new document in
    // place and report the figures from one result.
    terminar(e, R::RespuestasCsv{std::make_pair(std::move(proyecto), *resumen)});
}

}  // namespace planca_ui
