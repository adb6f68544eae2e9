// A table as the bytes of an .xlsx workbook: one sheet, a bold header row and the
// stored values typed as numbers, texts and booleans.
#pragma once

#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tabro {

// Every table row in order, or only the listed rows in list order (indexes past the
// end are skipped, repeated ones written again). Failures are ErrorTabla::Excel.
std::expected<std::string, ErrorTabla> guardar_tabla_xlsx(
    const TablaDatos& tabla, std::optional<std::span<const std::size_t>> filas = std::nullopt);

// Sheet name for a table's file name: its stem without []:*?/\, trimmed, at most 31
// characters; "Datos" when nothing is left.
std::string nombre_hoja_xlsx(std::string_view nombre_archivo);

}  // namespace tabro
