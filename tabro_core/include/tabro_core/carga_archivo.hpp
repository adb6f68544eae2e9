// The one table loader by file kind: the kind from the extension by the suite's table of
// file kinds (tipos_archivo.hpp), the kinds a program accepts, and the load of delimited
// text or a workbook sheet. Sheet projects and JSON are named here but opened by the program.
#pragma once

#include "tabro_core/cargadores.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_core/tipos_archivo.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tabro {

enum class TipoArchivoTabla : std::uint8_t { Delimitado, Libro, Proyecto, Json };

// The words of the error for a file whose kind a program does not open.
inline constexpr std::string_view kFormatoDesconocido = "Cannot detect file format";

struct OpcionesCarga {
    // Of the kinds the program reads by the table of file kinds, which this call opens as
    // such. Workbooks and delimited text are loaded here; a project or JSON the program
    // opens itself.
    struct Tipos {
        bool libro = true;
        bool proyecto = true;
        bool json = true;
    };
    enum class Resto : std::uint8_t {
        Delimitado,  // a file of any other kind (or none) is read as delimited text
        Rechazar,    // it is refused with kFormatoDesconocido
    };
    enum class Nombre : std::uint8_t {
        Archivo,  // the table is named by the file name with its extension
        Raiz,     // by the file name without its last extension
    };

    // Whose kinds: the program's column of the table of file kinds.
    ProgramaDatos programa = ProgramaDatos::Tabro;
    Tipos tipos;
    Resto resto = Resto::Delimitado;
    SeparadorPorDefecto separador = SeparadorPorDefecto::Automatico;
    // A file whose kind is read with tabs (".tsv") is, whatever `separador` says.
    bool tsv_con_tabulador = false;
    // The workbook sheet to load; the first when none.
    std::optional<std::string> hoja;
    LibroNoReconocido libro_no_reconocido = LibroNoReconocido::Lector;
    Nombre nombre = Nombre::Archivo;
};

// The kind named by the extension alone, for the programs that read tables through this
// loader; none for a name without one or an extension none of them reads as such (csv,
// tsv, txt; xlsx, xlsm, xlsb, xls, ods; vtbr; json, jsonl).
std::optional<TipoArchivoTabla> tipo_por_extension(const std::filesystem::path& ruta);

// The kind this program opens the file as, or ErrorTabla::OperacionInvalida with
// kFormatoDesconocido when the options refuse it.
std::expected<TipoArchivoTabla, ErrorTabla> tipo_archivo_tabla(const std::filesystem::path& ruta,
                                                               const OpcionesCarga& opciones);

// The delimiter choice for a delimited file under these options.
SeparadorPorDefecto separador_de_archivo(const std::filesystem::path& ruta, const OpcionesCarga& opciones);

// The table of a delimited file or a workbook sheet, by the file's kind under these options.
// A project or JSON file is the program's own: asking for it here is an
// ErrorTabla::OperacionInvalida.
std::expected<TablaDatos, ErrorTabla> cargar_tabla_archivo(const std::filesystem::path& ruta,
                                                           const OpcionesCarga& opciones);

}  // namespace tabro
