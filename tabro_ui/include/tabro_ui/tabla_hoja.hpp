// Two table operations the sheet needs that the table core does not offer yet: an empty
// table of a given shape and the CSV export of a table (whole or some of its rows).
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tabro_core/tabla.hpp"

namespace tabro_ui {

// An empty header list gives the single header "Columna 1"; a blank symbol gives "$".
tabro::TablaDatos tabla_con_filas_vacias(std::string nombre, std::vector<std::string> encabezados,
                                         std::size_t filas, tabro::TipoColumna tipo,
                                         std::string_view simbolo_moneda);

// Header row, then every row or the listed rows in list order (indexes past the end are
// skipped), each cell as its plain text, ',' between fields and '\n' after each record.
// The file is replaced atomically.
std::expected<void, tabro::ErrorTabla> exportar_tabla_csv_hoja(
    const tabro::TablaDatos& tabla, const std::filesystem::path& ruta,
    std::optional<std::span<const std::size_t>> filas = std::nullopt);

}  // namespace tabro_ui
