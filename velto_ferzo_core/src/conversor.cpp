// The universal converter: one table from any supported file, chosen by its extension, and
// ZIP archives read member by member (libzip) into one appended table.
#include "velto_ferzo_core/conversor.hpp"
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "comun.hpp"
#include "registros.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/decodificacion.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

namespace ferzo {

namespace {

constexpr std::string_view kSinCompatibles =
    "El ZIP no contenía archivos compatibles (CSV, TSV, JSON, JSONL, XML, PDF u .vtbr).";

// The extension as the converter compares it: after the file name's last dot, A-Z lowered;
// empty when there is none.
std::string extension_de(std::string_view nombre) {
    const auto e = tabro::extension_de_ruta(nombre);
    if (!e || !tabro::utf8_valido(*e)) return {};
    return tabro::a_minusculas_ascii(*e);
}

std::string ruta_texto(const std::filesystem::path& ruta) { return tabro::ruta_como_texto(ruta); }

std::expected<std::string, std::string> leer_bytes(const std::filesystem::path& ruta) {
    auto bytes = tabro::leer_archivo(ruta);
    if (!bytes) return std::unexpected("No se pudo leer '" + ruta_texto(ruta) + "': " + bytes.error().detalle);
    return std::move(*bytes);
}

std::expected<TablaDatos, std::string> de_error_tabla(std::expected<TablaDatos, ErrorTabla> r) {
    if (!r) return std::unexpected(r.error().mensaje());
    return std::move(*r);
}

std::expected<TablaDatos, std::string> desde_vtbr(std::string_view bytes, std::string_view ruta) {
    auto proyecto = tabro::ProyectoVtbr::desde_json(bytes);
    if (!proyecto) return std::unexpected(proyecto.error().mensaje());
    if (!proyecto->tabla) return std::unexpected("El proyecto '" + std::string(ruta) + "' no contiene tabla.");
    return std::move(*proyecto->tabla);
}

std::expected<TablaDatos, std::string> tabla_pdf(std::string_view bytes, std::string_view nombre,
                                                 const OpcionesPdf& opciones) {
    auto r = extraer_tabla_pdf(bytes, nombre, opciones);
    if (!r) return std::unexpected(std::move(r.error()));
    return std::move(r->tabla);
}

// The table of one archive member by its extension; none for a member that is skipped.
std::optional<TablaDatos> tabla_de_miembro(std::string bytes, const std::string& nombre, const OpcionesPdf& opciones_pdf) {
    const std::string ext = extension_de(nombre);
    std::expected<TablaDatos, std::string> r = std::unexpected(std::string());
    if (ext == "csv" || ext == "tsv") {
        r = de_error_tabla(tabla_desde_csv_bytes(
            bytes, nombre, ext == "tsv" ? SeparadorPorDefecto::Tabulador : SeparadorPorDefecto::Automatico));
    } else if (ext == "pdf") {
        r = tabla_pdf(bytes, nombre, opciones_pdf);
    } else if (ext == "xml") {
        r = tabla_desde_xml(bytes, nombre);
    } else if (ext == "json") {
        r = tabla_desde_json(bytes, nombre);
    } else if (ext == "jsonl" || ext == "ndjson") {
        r = tabla_desde_jsonl(bytes, nombre);
    } else if (ext == "xlsx") {
        r = de_error_tabla(tabla_desde_excel_bytes(std::move(bytes), nombre));
    } else if (ext == "vtbr") {
        r = desde_vtbr(decodificar_texto(bytes), nombre);
    }
    if (!r) return std::nullopt;
    return std::move(*r);
}

struct CerrarZip {
    void operator()(zip_t* z) const noexcept { zip_discard(z); }
};
struct CerrarMiembro {
    void operator()(zip_file_t* f) const noexcept { zip_fclose(f); }
};

// The whole member, or none when it cannot be read (a bad checksum, a broken stream) or
// inflates past kBytesMiembroZip, whatever size the archive declares.
std::optional<std::string> leer_miembro(zip_file_t* f, const zip_stat_t& st) {
    std::string bytes;
    if ((st.valid & ZIP_STAT_SIZE) != 0) {
        if (st.size > kBytesMiembroZip) return std::nullopt;
        bytes.reserve(static_cast<std::size_t>(st.size));
    }
    char pieza[1 << 16];
    for (;;) {
        const zip_int64_t n = zip_fread(f, pieza, sizeof pieza);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > kBytesMiembroZip) return std::nullopt;
        bytes.append(pieza, static_cast<std::size_t>(n));
    }
    return bytes;
}

}  // namespace

void insertar_columna_origen(TablaDatos& tabla, std::string_view encabezado, std::string_view valor) {
    tabla.normalizar();
    tabla.encabezados.insert(tabla.encabezados.begin(), std::string(encabezado));
    tabla.tipos_columnas.insert(tabla.tipos_columnas.begin(), TipoColumna::Texto);
    tabla.filas.insertar_columna(0);
    const ValorCelda celda = ValorCelda::texto(valor);
    for (const tabro::FilaMutable& fila : tabla.filas.mutables()) fila[0] = celda;
    std::map<std::uint64_t, std::string> columnas;
    for (auto& [c, f] : tabla.formulas_columna) columnas.emplace(c + 1, std::move(f));
    tabla.formulas_columna = std::move(columnas);
    std::map<std::string, std::string> celdas;
    for (auto& [clave, f] : tabla.formulas_celda) {
        if (const auto fc = tabro::parsear_clave_celda(clave))
            celdas.insert_or_assign(tabro::clave_formula_celda(fc->first, fc->second + 1), std::move(f));
    }
    tabla.formulas_celda = std::move(celdas);
}

std::expected<TablaDatos, std::string> leer_zip_a_tabla(const std::filesystem::path& ruta, const OpcionesPdf& opciones_pdf) {
    const std::string ruta_txt = ruta_texto(ruta);
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected("No se pudo abrir el ZIP '" + ruta_txt + "': " + tabro::texto_error_sistema(errno));
    int codigo = 0;
    std::unique_ptr<zip_t, CerrarZip> zip(zip_fdopen(fd, ZIP_RDONLY, &codigo));
    if (!zip) {
        ::close(fd);
        zip_error_t error;
        zip_error_init_with_code(&error, codigo);
        std::string texto = zip_error_strerror(&error);
        zip_error_fini(&error);
        return std::unexpected("Archivo ZIP inválido '" + ruta_txt + "': " + texto);
    }
    std::optional<TablaDatos> primera;
    std::optional<tabro::AnexadorTablas> anexador;
    std::size_t leidos = 0, filas = 0, celdas = 0;
    const zip_int64_t miembros = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < miembros; ++i) {
        const auto indice = static_cast<zip_uint64_t>(i);
        std::unique_ptr<zip_file_t, CerrarMiembro> miembro(zip_fopen_index(zip.get(), indice, 0));
        zip_stat_t st;
        zip_stat_init(&st);
        const bool con_datos = zip_stat_index(zip.get(), indice, 0, &st) == 0 && (st.valid & ZIP_STAT_NAME) != 0;
        if (!miembro) {
            // A compression method the reader lacks only makes the member unreadable.
            if (zip_error_code_zip(zip_get_error(zip.get())) == ZIP_ER_COMPNOTSUPP) {
                zip_error_clear(zip.get());
                continue;
            }
            return std::unexpected("Error leyendo entrada ZIP #" + std::to_string(i) + ": " +
                                   zip_strerror(zip.get()));
        }
        if (!con_datos) continue;
        const std::string nombre = st.name;
        if (nombre.ends_with('/') || nombre.ends_with('\\')) continue;
        const std::string ext = extension_de(nombre);
        if (ext != "csv" && ext != "tsv" && ext != "xml" && ext != "json" && ext != "jsonl" && ext != "ndjson" &&
            ext != "xlsx" && ext != "vtbr" && ext != "pdf")
            continue;
        auto bytes = leer_miembro(miembro.get(), st);
        miembro.reset();
        if (!bytes) continue;
        leidos += bytes->size();
        std::optional<TablaDatos> tabla;
        try {
            tabla = tabla_de_miembro(std::move(*bytes), nombre, opciones_pdf);
        } catch (const std::bad_alloc&) {
            tabla.reset();  // too large for this machine: skipped like a member that does not read
        }
        if (!tabla) continue;
        insertar_columna_origen(*tabla, "Archivo_ZIP", nombre);
        if (!primera) {
            filas = tabla->filas.size();
            celdas = filas * tabla->encabezados.size();
            primera = std::move(*tabla);
            continue;
        }
        // Members that each bring their own columns would pad every earlier row: the appended
        // table is bounded by what the archive held, as any loaded table is.
        if (!anexador) anexador.emplace(*primera);
        filas += tabla->filas.size();
        celdas += tabla->filas.size() * tabla->encabezados.size();
        if (auto motivo =
                detalle::demasiado_grande(filas, anexador->columnas() + tabla->encabezados.size(), celdas, 0, leidos))
            return std::unexpected(std::move(*motivo));
        if (auto r = anexador->anexar(*tabla); !r) return std::unexpected(r.error().mensaje());
    }
    if (!primera) return std::unexpected(std::string(kSinCompatibles));
    if (anexador) return std::move(*anexador).terminar("ZIP consolidado");
    return std::move(*primera);
}

std::expected<TablaDatos, std::string> convertir_archivo_a_tabla(const std::filesystem::path& ruta,
                                                                 const OpcionesPdf& opciones_pdf) {
    // An extension that is itself valid UTF-8 counts even in a name that is not.
    const std::string ext = extension_de(ruta.filename().native());
    const std::string nombre = detalle::raiz_nombre(ruta).value_or("datos");
    try {
        if (ext == "csv" || ext == "txt") return de_error_tabla(tabla_desde_csv(ruta, SeparadorPorDefecto::Automatico));
        if (ext == "tsv") return de_error_tabla(tabla_desde_csv(ruta, SeparadorPorDefecto::Tabulador));
        if (ext == "xls" || ext == "xlsx" || ext == "xlsm" || ext == "xlsb" || ext == "ods")
            return de_error_tabla(leer_tabla_archivo(ruta));
        if (ext == "zip") return leer_zip_a_tabla(ruta, opciones_pdf);
        if (ext == "vtbr") {
            auto texto = tabro::leer_archivo_utf8(ruta);
            if (!texto) return std::unexpected(texto.error().mensaje());
            return desde_vtbr(*texto, ruta_texto(ruta));
        }
        if (ext == "pdf" || ext == "xml" || ext == "json" || ext == "jsonl" || ext == "ndjson") {
            auto bytes = leer_bytes(ruta);
            if (!bytes) return std::unexpected(bytes.error());
            if (ext == "pdf") return tabla_pdf(*bytes, nombre, opciones_pdf);
            if (ext == "xml") return tabla_desde_xml(*bytes, nombre);
            if (ext == "json") return tabla_desde_json(*bytes, nombre);
            return tabla_desde_jsonl(*bytes, nombre);
        }
    } catch (const std::bad_alloc&) {
        return std::unexpected("Memoria insuficiente para convertir '" + ruta_texto(ruta) + "'.");
    }
    return std::unexpected("Extensión '." + ext + "' no soportada por el Conversor Universal.");
}

}  // namespace ferzo
