// Loading one side of a comparison from a file: workbooks (xls, xlsx, xlsm, xlsb, ods by
// the extension in any case), sheet projects (.vtbr, their main table) and delimited text
// (every other file), through the table core's loader by file kind.
#pragma once

#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/tabla.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace cotra {

using tabro::TipoArchivoTabla;

// By the extension alone, A-Z folded to lower case; never Json.
TipoArchivoTabla tipo_archivo_tabla(const std::filesystem::path& ruta);

// The table, or the complete error text the user sees.
std::expected<tabro::TablaDatos, std::string> cargar_tabla_archivo(const std::filesystem::path& ruta);

}  // namespace cotra
