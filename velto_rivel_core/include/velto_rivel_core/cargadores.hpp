// The input tables of unattended runs (the batch over a folder and the scheduled task):
// delimited text and workbook sheets through the table core's one loader, named after the
// file, never asking anything, every failure an ErrorTabla.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tabro_core/tabla.hpp"

namespace rivel {

// Separator modes of delimited text: 1 ",", 2 ";", 3 tab, any other value detected.
inline constexpr std::uint8_t kSeparadorAutomatico = 0;

// The first record is the header; each later record is cut or padded to its width. The
// table is named by the file name with its extension ("Sin nombre" without a usable one).
std::expected<tabro::TablaDatos, tabro::ErrorTabla> cargar_tabla_delimitada(const std::filesystem::path& ruta,
                                                                            std::uint8_t modo_separador);

// One sheet, the first when none is named. Every failure is ErrorTabla::Excel: a file that
// no reader opens under an extension other than a workbook's own, as written, is "Cannot
// detect file format".
std::expected<tabro::TablaDatos, tabro::ErrorTabla> cargar_tabla_libro(const std::filesystem::path& ruta,
                                                                       const std::optional<std::string>& hoja);

// The input of a run by the file's extension, ASCII lower-cased: a workbook's first sheet
// (xls, xlsx, xlsm, xlsb, ods), a sheet project's main table (vtbr), delimited text
// otherwise, ".tsv" with tabs when `tsv_con_tabulador`, else every file with the separator
// detected. The error is the text shown: ErrorTabla's, or `proyecto_sin_tabla` for a
// project that holds no main table.
std::expected<tabro::TablaDatos, std::string> cargar_tabla_entrada(const std::filesystem::path& ruta,
                                                                   bool tsv_con_tabulador,
                                                                   std::string_view proyecto_sin_tabla);

}  // namespace rivel
