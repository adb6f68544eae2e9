// Text decoding and the table readers of the converter: thin entries over the table core's
// one decoder, delimited loader and workbook reader, named as the connector names tables.
#include "velto_ferzo_core/conversor.hpp"

#include "comun.hpp"

#include "tabro_core/cargadores.hpp"
#include "tabro_core/decodificacion.hpp"
#include "tabro_core/rutas.hpp"

namespace ferzo {

namespace {
// Table name used by both loaders that take a path, when the path gives none.
constexpr std::string_view kSinNombre = "Sin nombre";
}

namespace detalle {
// A path ending in a separator has an empty filename, and "." and ".." name folders, so none of
// them can name a table. Answering nullopt leaves the substitute to the caller.
std::optional<std::string> raiz_nombre(const std::filesystem::path& ruta) {
    const std::filesystem::path nombre = ruta.filename();
    if (nombre.empty() || nombre == "." || nombre == "..") return std::nullopt;
    return tabro::raiz_nombre_unicode(ruta);
}
}  // namespace detalle

// The decoding rule is fixed here, so callers hand over only the bytes.
std::string decodificar_texto(std::string_view bytes) {
    return tabro::decodificar_texto(bytes, tabro::ReglaDecodificacion::Utf8OWindows1252);
}

std::expected<TablaDatos, ErrorTabla> tabla_desde_csv(const std::filesystem::path& ruta, SeparadorPorDefecto separador) {
    auto tabla = tabro::cargar_tabla_csv(ruta, separador);
    // Set after loading, replacing whatever name the loader gave, so that CSV and workbook files
    // are named by the same rule. A failed load has no table to name and its error is returned as
    // it came.
    if (tabla) tabla->nombre_archivo = detalle::raiz_nombre(ruta).value_or(std::string(kSinNombre));
    return tabla;
}

// With no path to take a name from, the caller's is passed on as given, even when empty;
// kSinNombre is not applied.
std::expected<TablaDatos, ErrorTabla> tabla_desde_csv_bytes(std::string_view bytes, std::string nombre,
                                                            SeparadorPorDefecto separador) {
    return tabro::cargar_tabla_csv_bytes(bytes, std::move(nombre), separador);
}

// The workbook's bytes are taken by value and moved on, so a caller that moves them in avoids
// copying the whole file.
std::expected<TablaDatos, ErrorTabla> tabla_desde_excel_bytes(std::string bytes, std::string nombre,
                                                              const std::optional<std::string>& hoja) {
    return tabro::cargar_tabla_hoja_excel_bytes(std::move(bytes), std::move(nombre), hoja);
}

std::expected<TablaDatos, ErrorTabla> leer_tabla_archivo(const std::filesystem::path& ruta,
                                                         const std::optional<std::string>& hoja) {
    auto tabla = tabro::cargar_tabla_hoja_excel(ruta, hoja);
    // `datos/ventas.xlsx` is named from its filename, never from the sheet asked for in `hoja`.
    if (tabla) tabla->nombre_archivo = detalle::raiz_nombre(ruta).value_or(std::string(kSinNombre));
    return tabla;
}

TablaDatos crear_tabla(std::string nombre, std::vector<std::string> encabezados, std::size_t filas, TipoColumna tipo,
                       std::string_view simbolo_moneda) {
    return TablaDatos::con_filas_vacias(std::move(nombre), std::move(encabezados), filas, tipo, simbolo_moneda);
}

}  // namespace ferzo
