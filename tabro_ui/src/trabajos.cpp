// Worker bodies of the sheet's background jobs: loading a delimited text file, a workbook
// sheet or a project, saving the project, exporting the table, and handing the session
// to another program.
#include "tabro_ui/trabajos.hpp"

#include <span>
#include <utility>

#include "tabro_core/archivo.hpp"
#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/xlsx.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/puente.hpp"

namespace tabro_ui {

namespace {

// Runs the slow work of the sheet away from its state: every worker takes its inputs as arguments
// and reports only through the emitter. Progress messages, where sent, come first, and each return
// path sends one final result through terminar. Failures travel inside that result as text or as
// an error alternative, so the receiver learns of them the same way as of a success. The
// calculations and file formats themselves are left to the core library.
void progreso(EmisorTrabajoHoja& emisor, std::string texto, float fraccion) {
    velto::enviar_progreso<ResultadoTrabajoHoja>(emisor, std::move(texto), fraccion);
}

void terminar(EmisorTrabajoHoja& emisor, ResultadoTrabajoHoja resultado) {
    velto::enviar_fin<ResultadoTrabajoHoja>(emisor, std::move(resultado));
}

}  // namespace

void trabajo_cargar_csv(const std::filesystem::path& ruta, tabro::SeparadorPorDefecto separador,
                        EmisorTrabajoHoja& emisor) {
    // The fraction is a fixed mark sent before the load begins, not a measure of the rows read so
    // far.
    progreso(emisor, "Interpretando filas, delimitadores y tipos...", 0.5f);
    // The string is a placeholder for the result, which both branches below replace with either
    // the table or the error text.
    CsvCargado r{ruta, std::string()};
    // A variable declared in the condition is still in scope in the else branch, which is how the
    // error can be read there.
    if (auto tabla = tabro::cargar_tabla_csv(ruta, separador)) {
        r.resultado = std::move(*tabla);
    } else {
        r.resultado = tabro::error_de_lectura(tabla.error(), ruta);
    }
    terminar(emisor, std::move(r));
}

// The edit works on the table received by value and returns it with the request and version it
// came from, so the caller can match the outcome to the state it started from. It needs no
// emitter, so it can also be called directly.
EdicionCalculada calcular_edicion_tabla(tabro::TablaDatos tabla, const EdicionTabla& edicion, std::uint64_t version) {
    EdicionCalculada r{edicion, version, std::move(tabla), false, 0};
    using T = EdicionTabla::Tipo;
    switch (edicion.tipo) {
        case T::Ordenar: r.cambio = r.tabla.ordenar_por_columna(edicion.columna, edicion.descendente); break;
        case T::QuitarDuplicados: r.quitadas = r.tabla.quitar_duplicados(); break;
        case T::QuitarVacias: r.quitadas = r.tabla.quitar_filas_vacias(); break;
        case T::CambiarTipo: r.cambio = r.tabla.convertir_tipo_columna(edicion.columna, edicion.tipo_columna); break;
    }
    // The two removals report a count instead of a flag: 3 rows removed sets cambio, 0 leaves it
    // false.
    if (r.quitadas > 0) r.cambio = true;
    return r;
}

void trabajo_editar_tabla(tabro::TablaDatos tabla, const EdicionTabla& edicion, std::uint64_t version,
                          EmisorTrabajoHoja& emisor) {
    terminar(emisor, calcular_edicion_tabla(std::move(tabla), edicion, version));
}

void trabajo_cargar_proyecto(const std::filesystem::path& ruta, EmisorTrabajoHoja& emisor) {
    progreso(emisor, "Cargando datos del proyecto...", 0.45f);
    ProyectoCargado r{std::string(), ruta};
    auto bytes = tabro::leer_archivo(ruta);
    // Reading and parsing fail separately: a read error is worded with the path, a parse error
    // uses the message of the project format itself.
    if (!bytes) {
        r.resultado = tabro::error_de_lectura(bytes.error(), ruta);
    } else if (auto proyecto = tabro::ProyectoVtbr::desde_json(*bytes)) {
        r.resultado = std::move(*proyecto);
    } else {
        r.resultado = proyecto.error().mensaje();
    }
    terminar(emisor, std::move(r));
}

void trabajo_cargar_libro(const std::filesystem::path& ruta, const std::optional<std::string>& hoja,
                          EmisorTrabajoHoja& emisor) {
    auto hojas = tabro::listar_hojas_excel(ruta);
    if (!hojas) {
        // Without a sheet list there is nothing to choose from, so this path ends the job with its
        // own error type instead of a HojaExcelCargada.
        terminar(emisor, ErrorLibroExcel{"Error al leer libro Excel: " + tabro::error_de_lectura(hojas.error(), ruta)});
        return;
    }
    std::optional<std::string> elegida = hoja;
    // A requested sheet wins; otherwise the first listed one is taken. The name is copied here,
    // before the list is moved into the result below.
    if (!elegida && !hojas->empty()) elegida = hojas->front();
    // "Hoja1" appears only in the message; if the workbook lists no sheets, the loader still
    // receives an empty choice.
    progreso(emisor, "Cargando hoja '" + elegida.value_or("Hoja1") + "'...", 0.55f);
    HojaExcelCargada r{ruta, std::move(*hojas), elegida, std::string()};
    if (auto tabla = tabro::cargar_tabla_hoja_excel(ruta, elegida)) {
        r.resultado = std::move(*tabla);
    } else {
        r.resultado = tabro::error_de_lectura(tabla.error(), ruta);
    }
    terminar(emisor, std::move(r));
}

void trabajo_cargar_enlazada(const std::filesystem::path& ruta, const std::optional<std::string>& hoja,
                             tabro::SeparadorPorDefecto separador, EmisorTrabajoHoja& emisor) {
    progreso(emisor, "Leyendo la tabla a enlazar...", 0.5f);
    // The path and sheet go back with the result, so the receiver knows which source the linked
    // table came from.
    TablaEnlazadaCargada r{ruta, hoja, std::string()};
    // A linked table is a workbook sheet or delimited text; a project is read as text.
    tabro::OpcionesCarga opciones;
    opciones.tipos.proyecto = false;
    opciones.separador = separador;
    opciones.hoja = hoja;
    auto tabla = tabro::cargar_tabla_archivo(ruta, opciones);
    if (tabla) {
        r.resultado = std::move(*tabla);
    } else {
        r.resultado = tabro::error_de_lectura(tabla.error(), ruta);
    }
    terminar(emisor, std::move(r));
}

// There are two routes: a session that already has a project file is launched on that file
// directly, and any other is first written to a bridge file. In both, an unset error_inicio means
// the program was started.
void trabajo_enviar_a_programa(const EntradaEnvio& entrada, EmisorTrabajoHoja& emisor) {
    const std::string inicio = "Iniciando " + entrada.nombre_programa + "...";
    ProgramaIniciado r{entrada.nombre_programa, std::nullopt};
    if (entrada.archivo_proyecto) {
        progreso(emisor, inicio, 0.85f);
        if (auto lanzado = velto::lanzar_modulo_en(entrada.carpeta_programas, entrada.id_programa,
                                                   entrada.archivo_proyecto->native());
            !lanzado) {
            r.error_inicio = lanzado.error();
        }
        terminar(emisor, std::move(r));
        return;
    }
    // This empty project must outlive the call below, because the reference binds to it when no
    // bridge project was supplied.
    const tabro::ProyectoVtbr sin_tabla;
    const tabro::ProyectoVtbr& proyecto = entrada.proyecto_puente ? *entrada.proyecto_puente : sin_tabla;
    // The labels pair each step with its fraction, 0.5 for writing and 0.85 for starting, the
    // latter equal to the direct launch above.
    auto enviado = velto::enviar_por_puente(
        proyecto, entrada.carpeta_programas, entrada.id_programa,
        {"Escribiendo archivo puente .vtbr...", 0.5f, inicio, 0.85f},
        [&emisor](std::string texto, float fraccion) { progreso(emisor, std::move(texto), fraccion); });
    if (!enviado) {
        // A copy is taken so that the message can be reworded before the final text is built from
        // it.
        velto::FalloPuente fallo = enviado.error();
        // The folder's message reads as the sheet's other input/output failures.
        if (fallo.paso == velto::FalloPuente::Paso::Carpeta) {
            fallo.mensaje = tabro::ErrorTabla::io(fallo.mensaje).mensaje();
        }
        r.error_inicio =
            velto::texto_fallo_puente(fallo, "No se pudo preparar la sesión para " + entrada.nombre_programa + ": ");
    }
    terminar(emisor, std::move(r));
}

void trabajo_guardar_proyecto(const tabro::ProyectoVtbr& proyecto, const std::filesystem::path& ruta, bool continuar,
                              EmisorTrabajoHoja& emisor) {
    progreso(emisor, "Escribiendo proyecto .vtbr...", 0.5f);
    ProyectoGuardado r{ruta, std::nullopt, continuar};
    // The error is filled in only on failure, so an empty one tells the receiver that the project
    // was saved.
    if (auto guardado = proyecto.guardar(ruta); !guardado) r.error = guardado.error().mensaje();
    terminar(emisor, std::move(r));
}

void trabajo_exportar_tabla(const EntradaExportacion& entrada, EmisorTrabajoHoja& emisor) {
    // The reported count follows the row list when there is one: 12 chosen rows out of 500 give
    // 12, and no list gives 500.
    TablaExportada r{entrada.tipo, entrada.filas ? entrada.filas->size() : entrada.tabla.filas.size(), std::nullopt};
    std::optional<std::span<const std::size_t>> filas;
    // The span only views the vector held by entrada, which has to stay alive and unchanged until
    // the export ends.
    if (entrada.filas) filas = std::span<const std::size_t>(*entrada.filas);
    std::expected<void, tabro::ErrorTabla> escrito;
    if (entrada.tipo == TipoExportacion::Csv || entrada.tipo == TipoExportacion::CsvFiltrado) {
        progreso(emisor, "Escribiendo archivo CSV...", 0.5f);
        escrito = tabro::exportar_tabla_csv_hoja(entrada.tabla, entrada.ruta, filas);
    } else {
        progreso(emisor, "Generando libro Excel (.xlsx)...", 0.3f);
        // The whole workbook is built in memory first, so a failure at this stage leaves the
        // destination file untouched.
        auto bytes = tabro::guardar_tabla_xlsx(entrada.tabla, filas);
        if (!bytes) {
            escrito = std::unexpected(bytes.error());
        } else {
            progreso(emisor, "Escribiendo archivo Excel (.xlsx)...", 0.85f);
            escrito = tabro::escribir_archivo_atomico(entrada.ruta, *bytes);
        }
    }
    if (!escrito) r.error = escrito.error().mensaje();
    terminar(emisor, std::move(r));
}

void trabajo_calcular_cruce(const EntradaCruce& entrada, EmisorTrabajoHoja& emisor) {
    progreso(emisor, "Cruzando tablas...", 0.5f);
    // The generation number is returned unchanged, which lets the receiver tell a current join
    // from one requested earlier.
    CruceCalculado r{entrada.generacion, std::string()};
    if (auto unidas = tabro::unir_tablas(entrada.izquierda, entrada.derecha, entrada.opciones)) {
        r.resultado = std::move(*unidas);
    } else {
        r.resultado = unidas.error().mensaje();
    }
    terminar(emisor, std::move(r));
}

void trabajo_calcular_cruces_tabla(const EntradaCrucesTabla& entrada, EmisorTrabajoHoja& emisor) {
    progreso(emisor, "Calculando cruces de datos...", 0.5f);
    CrucesTablaCalculados r{entrada.generacion, {}};
    for (const PeticionCruceTabla& p : entrada.peticiones) {
        // Declared inside the loop so that one request's row list never carries over to the next;
        // a request without a list is computed with no row restriction.
        std::optional<std::span<const std::size_t>> filas;
        if (p.filas) filas = std::span<const std::size_t>(*p.filas);
        // Results keep the order of the requests, each paired with its id so it can be matched to
        // the cross-tab that asked for it.
        r.resultados.emplace_back(
            p.id, tabro::calcular_cruce(entrada.tabla, p.columna_vudiv, p.columna_valor, p.agregacion, filas));
    }
    terminar(emisor, std::move(r));
}

}  // namespace tabro_ui

// Explicit instantiations must sit in a namespace that encloses velto, hence after tabro_ui is
// closed. The channel ends are instantiated for the message type, the job slot for the result
// type.
template class velto::Emisor<tabro_ui::MensajeTrabajoHoja>;
template class velto::Receptor<tabro_ui::MensajeTrabajoHoja>;
template class velto::RanuraTrabajo<tabro_ui::ResultadoTrabajoHoja>;
