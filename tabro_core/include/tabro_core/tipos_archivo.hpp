// The one table of the file kinds the suite reads as tables: each extension's reader, the
// programs that read it with that reader (the converter's ZIP reader among them, for an
// archive's members), and the filters of the open dialogs that ask for them. A program
// chooses its reader here, never by comparing extensions itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The open dialogs that ask for table files, each with the filters it offers.
enum class DialogoDatos : std::uint8_t {
    TabroAbrir,
    TabroEnlazar,
    VantaAbrir,
    RivelAbrir,
    RivelEnlazar,
    RivelDatosTarea,
    DossaAbrir,
    SulkoAbrir,
    SulkoImportar,
    SulkoJson,
    PlancaAbrir,
    PlancaRespuestas,
    CotraTablas,
    FerzoAbrir,
    FerzoPdf,
    FerzoOcr,
};

inline constexpr DialogoDatos kDialogosDatos[] = {
    DialogoDatos::TabroAbrir, DialogoDatos::TabroEnlazar, DialogoDatos::VantaAbrir, DialogoDatos::RivelAbrir,
    DialogoDatos::RivelEnlazar, DialogoDatos::RivelDatosTarea, DialogoDatos::DossaAbrir, DialogoDatos::SulkoAbrir,
    DialogoDatos::SulkoImportar, DialogoDatos::SulkoJson, DialogoDatos::PlancaAbrir, DialogoDatos::PlancaRespuestas,
    DialogoDatos::CotraTablas, DialogoDatos::FerzoAbrir, DialogoDatos::FerzoPdf, DialogoDatos::FerzoOcr,
};

struct FiltroTipos {
    std::string nombre;                    // "Datos tabulares"
    std::vector<std::string> extensiones;  // in the order shown, without the dot
};

// The program whose dialog it is, and what its filters list, in order. A filter may list a
// program's own documents beside the table kinds it reads.
ProgramaDatos programa_del_dialogo(DialogoDatos dialogo);
std::vector<FiltroTipos> filtros_dialogo(DialogoDatos dialogo);

}  // namespace tabro
