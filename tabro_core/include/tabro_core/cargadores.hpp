// The table loaders every program calls: a delimited text file, or one sheet of a
// workbook. Failures are ErrorTabla values (Io, Csv, Excel) with the reader's text.
#pragma once

#include "tabro_core/csv.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/tabla.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabro {

// Delimited text: decoded, first record as headers (trimmed), every later record cut or
// padded to the header's width, each field a number or a text.
std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv(const std::filesystem::path& ruta,
                                                       SeparadorPorDefecto separador);
// Same over bytes already in memory, under the given table name.
std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_bytes(std::string_view bytes, std::string nombre,
                                                             SeparadorPorDefecto separador);

// One sheet (the first when none is named) through the spreadsheet import.
std::expected<TablaDatos, ErrorTabla> cargar_tabla_hoja_excel(const std::filesystem::path& ruta,
                                                              const std::optional<std::string>& hoja);
// Sheet names in the book's order.
std::expected<std::vector<std::string>, ErrorTabla> listar_hojas_excel(const std::filesystem::path& ruta);

// The table name of a loaded file: its file name with extension, or "Sin nombre".
std::string nombre_tabla_de_ruta(const std::filesystem::path& ruta);

}  // namespace tabro
