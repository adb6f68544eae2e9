// The table loaders every program calls: a delimited text file, or one sheet of a
// workbook. Failures are ErrorTabla values (Io, Csv, Excel) with the reader's text.
#pragma once

#include "tabro_core/csv.hpp"
#include "tabro_core/fuente_bytes.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/tabla.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabro {

// Delimited text: decoded, first record as headers (trimmed), every later record cut or
// padded to the header's width, each field a number or a text.
//
// Refused with ErrorTabla::Csv, before anything is decoded, a file that is not text: one
// that starts like a ZIP package (.xlsx, .ods), an Office compound document (.xls), a PDF
// or a PNG, or has a zero byte in its first 64 KiB without being UTF-16 marked by its
// byte-order mark; the message names the file and what it looks like.
// Refused with ErrorTabla::Csv, before any row is built: a header of more than 16384
// fields (a sheet's column limit), and a table whose padded size (rows times columns)
// would need more memory than `memoria_disponible` reports. Large texts are read in
// pieces side by side; the file's bytes are given back while the rows are built.
std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv(const std::filesystem::path& ruta,
                                                       SeparadorPorDefecto separador);
// Same over bytes already in memory, under the given table name.
std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_bytes(std::string_view bytes, std::string nombre,
                                                             SeparadorPorDefecto separador);
// Same, with the memory the table may take given in bytes instead of asked of the system.
std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_bytes(std::string_view bytes, std::string nombre,
                                                             SeparadorPorDefecto separador, std::size_t memoria);

// How a delimited text is loaded: the delimiter choice, the memory the table may take (in
// bytes), and the columns the caller will insert into every row (a converter's column
// naming the file a row came from): each block of rows keeps room for them, so inserting
// them moves no cells, and the table is weighed against the memory with them.
struct CargaCsv {
    SeparadorPorDefecto separador = SeparadorPorDefecto::Automatico;
    std::size_t memoria = 0;
    std::size_t columnas_por_anadir = 0;
};
std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_bytes(std::string_view bytes, std::string nombre,
                                                             const CargaCsv& carga);

// Same over bytes that come in pieces, with the table and the messages the same bytes give
// held whole. A text that ends within its first kBytesVentana bytes is read whole; a
// longer one is read twice, a window at a time, each window given back once read: the first
// reading finds the header, counts the records and checks the text is UTF-8, the table is
// weighed as above, and the second reading builds it. A text that is not UTF-8 is read whole
// and decoded, as above. A failure of the source is an ErrorTabla::Io with its message.
std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_fuente(FuenteBytes& fuente, std::string nombre,
                                                              const CargaCsv& carga);
namespace detalle {
// The same with windows of `bytes_ventana` bytes (tests read small texts in many windows).
std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_fuente(FuenteBytes& fuente, const std::string& nombre,
                                                              const CargaCsv& carga, std::size_t bytes_ventana);
}  // namespace detalle

// The memory a loader may still take, in bytes: what the system reports available in
// memory (swap not counted), within the process's control group and address-space limits. The largest
// size_t when nothing can be learnt. Linux overcommits: an allocation beyond this does not
// fail but ends the program later, so the loaders compare their estimates against it.
std::size_t memoria_disponible();

// Why a table of `filas` rows of `columnas` cells, of which its input holds
// `celdas_presentes` (at most; an estimate from above will do), read from `bytes_entrada`
// bytes, must not be built; nothing when it may. Rows shorter than the header count as
// padded with empty cells wherever the table goes (the grid, the SQL engine, every
// export), so a few kilobytes could stand for a table of any size: the empty cells a
// reader adds may number kCeldasVaciasPorByte per byte of its input, while the cells the
// input really holds are bounded by memory alone. `entrada` names the input in the
// message ("un archivo"). Every reader of documents and data files asks this.
inline constexpr std::size_t kCeldasVaciasPorByte = 64;
std::optional<std::string> demasiadas_celdas_vacias(std::size_t filas, std::size_t columnas,
                                                    std::size_t celdas_presentes, std::size_t bytes_entrada,
                                                    std::string_view entrada = "un archivo");

// The same for a table built whole from a file of `bytes_archivo` bytes of which
// `bytes_texto` become its texts: refused too when its cells and texts need more than
// `memoria`. Every loader asks this before it builds the table.
std::optional<std::string> tabla_demasiado_grande(std::size_t filas, std::size_t columnas,
                                                  std::size_t celdas_presentes, std::size_t bytes_texto,
                                                  std::size_t bytes_archivo, std::size_t memoria);

// How a workbook that no reader opens is reported.
enum class LibroNoReconocido : std::uint8_t {
    Lector,     // in the reader's words
    // In the reader's words under a workbook extension as written (xls, xla, xlsx, xlsm,
    // xlam, xlsb, ods), which names the reader; under any other (XLSX, txt, none) every
    // reader was tried, and the error is "Cannot detect file format".
    PorExtension,
};

// One sheet (the first when none is named) through the spreadsheet import.
std::expected<TablaDatos, ErrorTabla> cargar_tabla_hoja_excel(const std::filesystem::path& ruta,
                                                              const std::optional<std::string>& hoja,
                                                              LibroNoReconocido no_reconocido = LibroNoReconocido::Lector);
// The same over a workbook's bytes already in memory, under the given table name.
std::expected<TablaDatos, ErrorTabla> cargar_tabla_hoja_excel_bytes(std::string bytes, std::string nombre,
                                                                    const std::optional<std::string>& hoja);
// Sheet names in the book's order.
std::expected<std::vector<std::string>, ErrorTabla> listar_hojas_excel(const std::filesystem::path& ruta);

// The table name of a loaded file: its file name with extension, or "Sin nombre".
std::string nombre_tabla_de_ruta(const std::filesystem::path& ruta);

}  // namespace tabro
