// The loader of either side of a comparison, over the table core's loader by file kind.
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
constexpr std::string_view kProyectoSinTabla = "El proyecto .vtbr no contiene una tabla activa.";
constexpr std::string_view kLibroSinHojas = "El libro Excel no contiene hojas.";

// Workbooks and projects by their extension; every other file is delimited text.
const tabro::OpcionesCarga kOpciones = [] {
    tabro::OpcionesCarga o;
    o.programa = tabro::ProgramaDatos::Cotra;
    return o;
}();

// The last component of the path; "Sin nombre" for a root, "." or "..", or a name that
// is not text.
std::string nombre_de_tabla(const std::filesystem::path& ruta) {
    const auto nombre = ruta.filename();
    if (nombre == "." || nombre == "..") return std::string(kSinNombre);
    return tabro::nombre_tabla_de_ruta(ruta);
}

// The reader tells workbook formats apart by content. Under an extension of its own, as
// written, its message stands; under any other spelling (XLSX) every format is tried,
// and a file that none of them opens is one whose format cannot be detected.
tabro::ErrorTabla error_de_libro(const std::filesystem::path& ruta, tabro::ErrorTabla error) {
    const auto extension = tabro::extension_de_ruta(ruta.native());
    const bool propia = extension && *extension == tabro::a_minusculas_ascii(*extension);
    if (!propia && error.tipo == tabro::ErrorTabla::Tipo::Excel && error.detalle != kLibroSinHojas)
        return tabro::ErrorTabla::excel(std::string(tabro::kFormatoDesconocido));
    return error;
}

std::expected<tabro::TablaDatos, std::string> cargar_proyecto(const std::filesystem::path& ruta) {
    auto bytes = tabro::leer_archivo(ruta);
    if (!bytes) return std::unexpected(tabro::error_de_lectura(bytes.error(), ruta));
    auto proyecto = tabro::ProyectoVtbr::desde_json(*bytes);
    if (!proyecto) return std::unexpected(proyecto.error().mensaje());
    if (!proyecto->tabla) return std::unexpected(std::string(kProyectoSinTabla));
    return std::move(*proyecto->tabla);
}

}  // namespace

tabro::TipoArchivoTabla tipo_archivo_tabla(const std::filesystem::path& ruta) {
    // Every kind is accepted: an unknown one is delimited text.
    return tabro::tipo_archivo_tabla(ruta, kOpciones).value_or(tabro::TipoArchivoTabla::Delimitado);
}

std::expected<tabro::TablaDatos, std::string> cargar_tabla_archivo(const std::filesystem::path& ruta) {
    const auto tipo = tipo_archivo_tabla(ruta);
    if (tipo == tabro::TipoArchivoTabla::Proyecto) return cargar_proyecto(ruta);
    auto tabla = tabro::cargar_tabla_archivo(ruta, kOpciones);
    if (!tabla) {
        // A file that cannot be read is named: the message alone does not say which side's
        // file, or which of the command line's, was missing.
        if (tipo == tabro::TipoArchivoTabla::Libro) {
            return std::unexpected(tabro::error_de_lectura(error_de_libro(ruta, tabla.error()), ruta));
        }
        return std::unexpected(tabro::error_de_lectura(tabla.error(), ruta));
    }
    tabla->nombre_archivo = nombre_de_tabla(ruta);
    return std::move(*tabla);
}

}  // namespace cotra
