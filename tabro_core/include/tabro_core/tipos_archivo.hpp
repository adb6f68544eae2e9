// The one table of the file kinds the suite reads as tables: each extension's reader and the
// programs that read it with that reader (the converter's ZIP reader among them, for an
// archive's members). A program chooses its reader here, never by comparing extensions
// itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace tabro {

// How a file of the kind becomes a table.
enum class LectorArchivo : std::uint8_t {
    Delimitado,  // delimited text
    Libro,       // a workbook sheet (xlsx, xlsm, xlsb, xls, ods: the reader tells them apart)
    Proyecto,    // the main table of a sheet project
    Json,
    JsonLineas,
    Xml,
    Pdf,
    Zip,  // the members of an archive, appended
};

// Who reads tables from files: each program that opens data, and the converter's reader of
// the members inside a ZIP archive, which takes fewer kinds than the converter itself.
enum class ProgramaDatos : std::uint8_t { Tabro, Vanta, Rivel, Dossa, Sulko, Planca, Cotra, Ferzo, MiembroZip };

// One row of the table.
struct FilaTipoArchivo {
    std::string_view extension;  // ASCII lower case, without the dot
    LectorArchivo lector;
    bool tabulador;           // delimited text read with tabs by the readers that honour it
    std::uint16_t programas;  // bit (1 << ProgramaDatos) for each program that reads it so
};

// Every row, each extension once.
std::span<const FilaTipoArchivo> tabla_tipos_archivo();

// The row of an extension as the suite's path rule gives it and ASCII case folds it; none
// for an extension in no row (or none at all).
const FilaTipoArchivo* tipo_de_extension(std::string_view extension);
const FilaTipoArchivo* tipo_de_archivo(const std::filesystem::path& ruta);

bool lee(const FilaTipoArchivo& tipo, ProgramaDatos programa);

// The reader this program opens the file with by its extension; none when the program reads
// no file of that extension as such (its own rule for the rest then applies: delimited
// text, a document of its own, or a refusal).
std::optional<LectorArchivo> lector_de_extension(std::string_view extension, ProgramaDatos programa);
std::optional<LectorArchivo> lector_de_archivo(const std::filesystem::path& ruta, ProgramaDatos programa);

}  // namespace tabro
