// Import of a table file into the workspace (workbooks, JSON and JSON Lines, sheet
// projects, delimited text), the safe SQL name of any text, and the clean-up offered
// after an import.
#pragma once

#include "tabro_core/tabla.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sulko {

struct ResumenLimpiezaTabla {
    std::uint64_t celdas_recortadas = 0;
    std::uint64_t filas_vacias = 0;
    std::uint64_t filas_duplicadas = 0;

    friend bool operator==(const ResumenLimpiezaTabla&, const ResumenLimpiezaTabla&) = default;
};

// The safe table name (from the file stem) and the table, by the extension in lower case.
std::expected<std::pair<std::string, tabro::TablaDatos>, std::string> importar_archivo_a_tabla(
    const std::filesystem::path& ruta);

// One sheet of a workbook (the first when none is named), named after the file stem.
std::expected<tabro::TablaDatos, tabro::ErrorTabla> cargar_tabla_archivo(const std::filesystem::path& ruta,
                                                                         const std::optional<std::string>& hoja);

// ASCII letters, digits and single "_" only; "tabla_velto" when nothing is left, "t_" in
// front of a leading digit.
std::string sanear_identificador(std::string_view texto);

// Collapses blanks in texts, removes empty rows, removes duplicate rows (each when asked).
ResumenLimpiezaTabla depurar_tabla(tabro::TablaDatos& tabla, bool recortar_espacios, bool quitar_vacias,
                                   bool quitar_duplicadas);

}  // namespace sulko
