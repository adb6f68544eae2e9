// The batch run over a folder: listing, loading, running and writing, one file at a time.
#include "velto_rivel_core/lote.hpp"

#include <algorithm>
#include <system_error>

#include "tabro_core/archivo.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/xlsx.hpp"
#include "velto_rivel_core/cargadores.hpp"
#include "velto_rivel_core/ejecutor.hpp"

namespace rivel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVtbrSinTabla = "El archivo .vtbr no contiene ninguna tabla.";
constexpr std::string_view kErrorDesconocido = "Error desconocido ejecutando DAG.";

// The table after the flow, with the number of steps run, or the failure's detail and the
// table as far as it got.
struct Corrida {
    std::optional<std::string> error;
    // Read by the caller only when error is empty: a failed flow of nodes leaves it at 0, while a
    // failed recipe still sets it to its full step count.
    std::uint64_t pasos = 0;
};

// Runs the flow on one loaded table and leaves the outcome in tabla. The recipe path edits tabla
// in place, while the node path works from it as a constant input and replaces it only on success.
// After a failure, tabla is therefore partly changed in the first case and as loaded in the
// second.
Corrida correr(const FlujoVrvl& flujo, bool avanzado, const tabro::RecetaVrcp& receta,
               const tabro::TablasEnlazadas& alias, std::span<const tabro::TablaEnlazada> enlazadas,
               tabro::TablaDatos& tabla) {
    Corrida c;
    if (!avanzado) {
        // The steps before a failing one stay applied: the row count then says how far it got.
        if (auto r = receta.ejecutar(tabla, alias); !r) c.error = r.error().mensaje();
        c.pasos = receta.pasos.size();
        return c;
    }
    // The batch reads the result, the counts and the texts: no node's preview is kept.
    ResultadoEjecucion r = ejecutar_flujo(flujo, tabla, enlazadas, std::nullopt, 0, std::span<const std::string>());
    // A failed run carries no result table, so this returns before tabla is touched and takes the
    // text from the node that failed.
    if (!r.exito) {
        const RegistroNodo* fallo = primer_registro_con_error(r);
        c.error = fallo ? fallo->titulo + ": " + fallo->mensaje : std::string(kErrorDesconocido);
        return c;
    }
    // The run held a reference to tabla as its input, but that ended when ejecutar_flujo returned,
    // so tabla can be overwritten here.
    if (r.tabla_resultado) tabla = std::move(*r.tabla_resultado);
    // Counts only nodes that did their work: with five nodes of which one is disabled, that one is
    // recorded as Omitido and the count is 4.
    c.pasos = static_cast<std::uint64_t>(
        std::count_if(r.registros.begin(), r.registros.end(),
                      [](const RegistroNodo& n) { return n.estado == EstadoNodo::Exitoso; }));
    return c;
}

std::expected<void, tabro::ErrorTabla> escribir_salida(const tabro::TablaDatos& tabla, const fs::path& ruta,
                                                       const fs::path& entrada, std::string_view raiz,
                                                       FormatoSalidaLote formato,
                                                       std::span<const tabro::TablaEnlazada> enlazadas) {
    switch (formato) {
        case FormatoSalidaLote::Csv: return tabro::exportar_tabla_csv_hoja(tabla, ruta);
        case FormatoSalidaLote::Excel: {
            auto bytes = tabro::guardar_tabla_xlsx(tabla);
            // The workbook is built whole in memory first, so a failure to build it returns before
            // the output path is touched.
            if (!bytes) return std::unexpected(bytes.error());
            return tabro::escribir_archivo_atomico(ruta, *bytes);
        }
        case FormatoSalidaLote::Proyecto: {
            tabro::ProyectoVtbr p;
            p.version = 1;
            p.nombre = std::string(raiz);
            p.tabla = tabla;
            p.ruta_datos_origen = tabro::ruta_como_texto(entrada);
            p.tablas_enlazadas.assign(enlazadas.begin(), enlazadas.end());
            return p.guardar(ruta);
        }
    }
    // Reached only if formato holds a value outside the enumerators, since each case above
    // returns.
    return std::unexpected(tabro::ErrorTabla::operacion_invalida("formato de salida desconocido"));
}

// Reports a failure that comes before any file is tried as a summary with one failed entry, named
// after the folder, so the caller finds the message where file failures also appear.
ResumenLote fallo_de_carpeta(const fs::path& carpeta, std::string mensaje) {
    ResumenLote r;
    ResultadoArchivoLote e;
    e.archivo = tabro::ruta_como_texto(carpeta);
    e.mensaje = std::move(mensaje);
    r.archivos.push_back(std::move(e));
    r.con_error = 1;
    return r;
}

}  // namespace

// The pointer leads into resultado.registros, so it is valid only while that result lives and its
// vector is unchanged. A run stops at its first error, so at most one record matches.
const RegistroNodo* primer_registro_con_error(const ResultadoEjecucion& resultado) {
    const auto it = std::find_if(resultado.registros.begin(), resultado.registros.end(),
                                 [](const RegistroNodo& n) { return n.estado == EstadoNodo::Error; });
    return it == resultado.registros.end() ? nullptr : &*it;
}

std::string_view extension_salida_lote(FormatoSalidaLote formato) {
    switch (formato) {
        case FormatoSalidaLote::Csv: return "csv";
        case FormatoSalidaLote::Excel: return "xlsx";
        case FormatoSalidaLote::Proyecto: return "vtbr";
    }
    return "csv";
}

// Splits the text at commas, semicolons and spaces into lower-case extensions without leading
// dots. For ".CSV; xlsx" the pieces are ".CSV", an empty one between the semicolon and the space,
// and "xlsx", which gives {"csv", "xlsx"}. Text with no usable piece gives an empty set, which
// archivo_admitido_lote takes as no filter.
std::set<std::string> extensiones_admitidas(std::string_view extensiones) {
    std::set<std::string> admitidas;
    std::size_t inicio = 0;
    // With "csv," the last pass starts at 4, equal to the size, where substr still accepts the
    // position and yields an empty piece. The end of the text then moves inicio past the size and
    // ends the loop.
    while (inicio <= extensiones.size()) {
        std::size_t fin = extensiones.find_first_of(", ;", inicio);
        if (fin == std::string_view::npos) fin = extensiones.size();
        std::string_view pieza = tabro::recortar(extensiones.substr(inicio, fin - inicio));
        while (pieza.starts_with('.')) pieza.remove_prefix(1);
        if (!pieza.empty()) admitidas.insert(tabro::a_minusculas_ascii(pieza));
        inicio = fin + 1;
    }
    return admitidas;
}

bool archivo_admitido_lote(const fs::directory_entry& entrada, const std::set<std::string>& admitidas) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so an entry whose type cannot be
    // read is passed over, as are subfolders.
    if (!entrada.is_regular_file(ec)) return false;
    if (admitidas.empty()) return true;
    const auto extension = tabro::extension_minuscula(entrada.path());
    return extension && admitidas.contains(*extension);
}

ResumenLote ejecutar_lote_carpeta(const FlujoVrvl& flujo, const OpcionesLote& opciones,
                                  std::span<const tabro::TablaEnlazada> enlazadas) {
    std::error_code ec;
    if (!fs::is_directory(opciones.carpeta_entrada, ec))
        return fallo_de_carpeta(opciones.carpeta_entrada, std::string(kLoteSinCarpetaEntrada));
    // A folder that already exists is not an error here, so the batch can be run again into the
    // same place.
    fs::create_directories(opciones.carpeta_salida, ec);
    if (ec)
        return fallo_de_carpeta(opciones.carpeta_salida,
                                std::string(kLoteSinCarpetaSalida) + tabro::texto_error_sistema(ec.value()));

    const std::set<std::string> admitidas = extensiones_admitidas(opciones.extensiones);
    fs::directory_iterator it(opciones.carpeta_entrada, ec);
    if (ec)
        return fallo_de_carpeta(opciones.carpeta_entrada,
                                std::string(kLoteErrorListado) + tabro::texto_error_sistema(ec.value()));
    // Listed whole before the first file is written.
    std::vector<fs::path> archivos;
    // If input and output are the same folder, collecting the paths first keeps this run's own
    // outputs from being taken as inputs.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (archivo_admitido_lote(*it, admitidas)) archivos.push_back(it->path());
    }
    // Directory order is unspecified, so sorting makes runs repeatable and fixes which files come
    // before a stop. The comparison is by character code: "10.csv" comes before "2.csv".
    std::sort(archivos.begin(), archivos.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });

    const bool avanzado = flujo.es_avanzado();
    const tabro::RecetaVrcp receta = avanzado ? tabro::RecetaVrcp{} : flujo.a_receta();
    const tabro::TablasEnlazadas alias = mapa_alias(enlazadas);

    ResumenLote resumen;
    // Records a failed file and returns true when the loop must stop, so each failing step below
    // either breaks or goes on to the next file.
    auto fallo = [&](ResultadoArchivoLote entrada) {
        resumen.archivos.push_back(std::move(entrada));
        ++resumen.con_error;
        return opciones.detener_en_error;
    };
    for (const fs::path& ruta : archivos) {
        ResultadoArchivoLote e;
        e.archivo = tabro::nombre_archivo_unicode(ruta).value_or("archivo");

        auto cargada = cargar_tabla_entrada(ruta, true, kVtbrSinTabla);
        if (!cargada) {
            e.mensaje = std::move(cargada.error());
            if (fallo(std::move(e))) break;
            continue;
        }
        tabro::TablaDatos tabla = std::move(*cargada);
        e.filas_entrada = tabla.filas.size();

        const Corrida corrida = correr(flujo, avanzado, receta, alias, enlazadas, tabla);
        // Taken before the error check so that failed files report it too. If 100 rows are loaded,
        // a recipe's first step keeps 40 and its second fails without changing the table, this is
        // 40; a failed node flow would give 100.
        e.filas_salida = tabla.filas.size();
        if (corrida.error) {
            e.mensaje = "Error al aplicar flujo: " + *corrida.error;
            if (fallo(std::move(e))) break;
            continue;
        }

        const std::string raiz = tabro::raiz_nombre_unicode(ruta).value_or("salida");
        const std::string nombre =
            opciones.prefijo_salida + raiz + "." + std::string(extension_salida_lote(opciones.tipo_salida));
        auto escrito = escribir_salida(tabla, opciones.carpeta_salida / nombre, ruta, raiz, opciones.tipo_salida,
                                       enlazadas);
        if (!escrito) {
            e.mensaje = "Error al escribir salida: " + escrito.error().mensaje();
            if (fallo(std::move(e))) break;
            continue;
        }
        e.mensaje = std::to_string(e.filas_entrada) + " -> " + std::to_string(e.filas_salida) + " filas (" +
                    std::to_string(corrida.pasos) + " pasos ejecutados).";
        // Set only once the file is written, and holds the name relative to the output folder, not
        // a full path.
        e.salida = nombre;
        e.exito = true;
        resumen.archivos.push_back(std::move(e));
        ++resumen.exitosos;
    }
    // Files left untried after a stop are not counted: with five files and a stop at the third,
    // this is 2 + 1 = 3.
    resumen.procesados = resumen.exitosos + resumen.con_error;
    return resumen;
}

}  // namespace rivel
