// The loader of either side of a comparison, over the table core's loaders.
#include "velto_cotra_core/carga.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <optional>
#include <string_view>

namespace cotra {

namespace {

constexpr std::string_view kSinNombre = "Sin nombre";
constexpr std::string_view kFormatoDesconocido = "Cannot detect file format";
constexpr std::string_view kProyectoSinTabla = "El proyecto .vtbr no contiene una tabla activa.";

// The last component of the path; "Sin nombre" for a root, "." or "..", or a name that
// is not text.
std::string nombre_de_tabla(const std::filesystem::path& ruta) {
    const auto nombre = ruta.filename();
    if (nombre == "." || nombre == "..") return std::string(kSinNombre);
    return tabro::nombre_tabla_de_ruta(ruta);
}

std::optional<std::string> extension_tal_cual(const std::filesystem::path& ruta) {
    const std::string nombre = ruta.filename().string();
    if (!tabro::utf8_valido(nombre)) return std::nullopt;
    return tabro::extension_de_ruta(nombre);
}

std::expected<tabro::TablaDatos, std::string> cargar_libro(const std::filesystem::path& ruta) {
    // The reader tells formats apart by content. Under an extension of its own, as
    // written, its message stands; under any other spelling (XLSX) every format is tried,
    // and a file that none of them opens is one whose format cannot be detected.
    const auto extension = extension_tal_cual(ruta);
    const bool propia = extension && (*extension == "xls" || *extension == "xlsx" || *extension == "xlsm" ||
                                      *extension == "ods");
    auto tabla = tabro::cargar_tabla_hoja_excel(ruta, std::nullopt);
    if (!tabla) {
        if (!propia && tabla.error().tipo == tabro::ErrorTabla::Tipo::Excel &&
            tabla.error().detalle != "El libro Excel no contiene hojas.")
            return std::unexpected(tabro::ErrorTabla::excel(std::string(kFormatoDesconocido)).mensaje());
        return std::unexpected(tabla.error().mensaje());
    }
    tabla->nombre_archivo = nombre_de_tabla(ruta);
    return std::move(*tabla);
}

std::expected<tabro::TablaDatos, std::string> cargar_proyecto(const std::filesystem::path& ruta) {
    auto bytes = tabro::leer_archivo(ruta);
    if (!bytes) return std::unexpected(bytes.error().mensaje());
    auto proyecto = tabro::ProyectoVtbr::desde_json(*bytes);
    if (!proyecto) return std::unexpected(proyecto.error().mensaje());
    if (!proyecto->tabla) return std::unexpected(std::string(kProyectoSinTabla));
    return std::move(*proyecto->tabla);
}

std::expected<tabro::TablaDatos, std::string> cargar_delimitado(const std::filesystem::path& ruta) {
    auto tabla = tabro::cargar_tabla_csv(ruta, tabro::SeparadorPorDefecto::Automatico);
    if (!tabla) return std::unexpected(tabla.error().mensaje());
    tabla->nombre_archivo = nombre_de_tabla(ruta);
    return std::move(*tabla);
}

}  // namespace

TipoArchivoTabla tipo_archivo_tabla(const std::filesystem::path& ruta) {
    const auto extension = extension_tal_cual(ruta);
    if (!extension) return TipoArchivoTabla::Delimitado;
    const std::string e = tabro::a_minusculas_ascii(*extension);
    if (e == "xls" || e == "ods" || e == "xlsx" || e == "xlsm") return TipoArchivoTabla::Libro;
    if (e == "vtbr") return TipoArchivoTabla::Proyecto;
    return TipoArchivoTabla::Delimitado;
}

std::expected<tabro::TablaDatos, std::string> cargar_tabla_archivo(const std::filesystem::path& ruta) {
    switch (tipo_archivo_tabla(ruta)) {
        case TipoArchivoTabla::Libro: return cargar_libro(ruta);
        case TipoArchivoTabla::Proyecto: return cargar_proyecto(ruta);
        case TipoArchivoTabla::Delimitado: break;
    }
    return cargar_delimitado(ruta);
}

}  // namespace cotra
