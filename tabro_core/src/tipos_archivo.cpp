// The table of file kinds.
#include "tabro_core/tipos_archivo.hpp"

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>

namespace tabro {

namespace {

constexpr std::uint16_t bit_de(ProgramaDatos p) { return static_cast<std::uint16_t>(1U << static_cast<unsigned>(p)); }

constexpr std::uint16_t kTabro = bit_de(ProgramaDatos::Tabro);
constexpr std::uint16_t kVanta = bit_de(ProgramaDatos::Vanta);
constexpr std::uint16_t kRivel = bit_de(ProgramaDatos::Rivel);
constexpr std::uint16_t kDossa = bit_de(ProgramaDatos::Dossa);
constexpr std::uint16_t kSulko = bit_de(ProgramaDatos::Sulko);
constexpr std::uint16_t kPlanca = bit_de(ProgramaDatos::Planca);
constexpr std::uint16_t kCotra = bit_de(ProgramaDatos::Cotra);
constexpr std::uint16_t kFerzo = bit_de(ProgramaDatos::Ferzo);
constexpr std::uint16_t kMiembroZip = bit_de(ProgramaDatos::MiembroZip);
// Every program that opens data, and the converter.
constexpr std::uint16_t kTodos = kTabro | kVanta | kRivel | kDossa | kSulko | kPlanca | kCotra | kFerzo;

using L = LectorArchivo;

// The forms program reads binary workbooks as text; inside a ZIP the converter reads only
// .xlsx workbooks, and no .txt file.
constexpr std::array<FilaTipoArchivo, 15> kTiposArchivo = {{
    {"csv", L::Delimitado, false, kTodos | kMiembroZip},
    {"tsv", L::Delimitado, true, kTodos | kMiembroZip},
    {"txt", L::Delimitado, false, kTodos},
    {"xlsx", L::Libro, false, kTodos | kMiembroZip},
    {"xlsm", L::Libro, false, kTodos},
    {"xlsb", L::Libro, false, kTodos & ~kPlanca},
    {"xls", L::Libro, false, kTodos},
    {"ods", L::Libro, false, kTodos},
    {"vtbr", L::Proyecto, false, kTodos | kMiembroZip},
    {"json", L::Json, false, kSulko | kFerzo | kMiembroZip},
    {"jsonl", L::JsonLineas, false, kSulko | kFerzo | kMiembroZip},
    {"ndjson", L::JsonLineas, false, kFerzo | kMiembroZip},
    {"xml", L::Xml, false, kFerzo | kMiembroZip},
    {"pdf", L::Pdf, false, kFerzo | kMiembroZip},
    {"zip", L::Zip, false, kFerzo},
}};

}  // namespace

std::span<const FilaTipoArchivo> tabla_tipos_archivo() { return kTiposArchivo; }

const FilaTipoArchivo* tipo_de_extension(std::string_view extension) {
    if (!utf8_valido(extension)) return nullptr;
    const std::string minuscula = a_minusculas_ascii(extension);
    const auto* fila = std::find_if(kTiposArchivo.begin(), kTiposArchivo.end(),
                                    [&](const FilaTipoArchivo& t) { return t.extension == minuscula; });
    return fila != kTiposArchivo.end() ? fila : nullptr;
}

const FilaTipoArchivo* tipo_de_archivo(const std::filesystem::path& ruta) {
    const auto extension = extension_minuscula(ruta);
    return extension ? tipo_de_extension(*extension) : nullptr;
}

bool lee(const FilaTipoArchivo& tipo, ProgramaDatos programa) { return (tipo.programas & bit_de(programa)) != 0; }

std::optional<LectorArchivo> lector_de_extension(std::string_view extension, ProgramaDatos programa) {
    const FilaTipoArchivo* tipo = tipo_de_extension(extension);
    if (!tipo || !lee(*tipo, programa)) return std::nullopt;
    return tipo->lector;
}

std::optional<LectorArchivo> lector_de_archivo(const std::filesystem::path& ruta, ProgramaDatos programa) {
    const auto extension = extension_minuscula(ruta);
    if (!extension) return std::nullopt;
    return lector_de_extension(*extension, programa);
}

}  // namespace tabro
