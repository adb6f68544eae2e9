// The table of file kinds and the filters of the open dialogs that ask for them.
#include "tabro_core/tipos_archivo.hpp"

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>

namespace tabro {

namespace {

// Decides which reader opens a file extension in a given program and which extension filters an
// open dialog offers. Both answers come from constant tables: a row per extension holds its reader
// and a 16-bit mask of programs, and a row per dialog holds its program and a span of filters. A
// path is reduced to its extension, tipo_de_extension finds the row, and lee tests the program's
// bit in it. The dialog filters are separate literals that nothing here checks against the masks,
// so a new extension has to be added to both.
constexpr std::uint16_t bit_de(ProgramaDatos p) { return static_cast<std::uint16_t>(1U << static_cast<unsigned>(p)); }

// bit_de keeps 16 bits, so an enumerator of value 16 or more would give an empty mask and its
// program would read nothing.
constexpr std::uint16_t kTabro = bit_de(ProgramaDatos::Tabro);
constexpr std::uint16_t kVanta = bit_de(ProgramaDatos::Vanta);
constexpr std::uint16_t kRivel = bit_de(ProgramaDatos::Rivel);
constexpr std::uint16_t kDossa = bit_de(ProgramaDatos::Dossa);
constexpr std::uint16_t kSulko = bit_de(ProgramaDatos::Sulko);
constexpr std::uint16_t kPlanca = bit_de(ProgramaDatos::Planca);
constexpr std::uint16_t kCotra = bit_de(ProgramaDatos::Cotra);
constexpr std::uint16_t kFerzo = bit_de(ProgramaDatos::Ferzo);
// Kept out of kTodos, so that reading a kind inside a ZIP is granted row by row: xlsx carries this
// bit, xls does not.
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

// Both views point at string literals, which lets the tables be constexpr; filtros_dialogo makes
// the owned copies.
struct FiltroFijo {
    std::string_view nombre;
    std::string_view extensiones;  // separated by blanks
};

// The span refers to one of the arrays below, whose static storage keeps it valid for the whole
// run.
struct DialogoFijo {
    DialogoDatos dialogo;
    ProgramaDatos programa;
    std::span<const FiltroFijo> filtros;
};

constexpr FiltroFijo kTabroAbrir[] = {
    {"Datos y Proyectos", "csv tsv txt xlsx xlsm xls xlsb ods vtbr"},
    {"Excel / ODS", "xlsx xlsm xls xlsb ods"},
    {"CSV / TSV", "csv tsv txt"},
    {"Proyecto Velto Tabro", "vtbr"},
};
constexpr FiltroFijo kTabroEnlazar[] = {{"Datos tabulares", "csv tsv txt xlsx xlsm xls xlsb ods"}};
// A dialog may offer kinds without a row in kTiposArchivo, such as vdsh here; lector_de_extension
// gives nullopt for those.
constexpr FiltroFijo kVantaAbrir[] = {
    {"Ecosistema Velto y Datos", "vtbr vdsh csv tsv txt xlsx xls ods"},
    {"Proyecto Velto Tabro", "vtbr"},
    {"Tablero Velto Vanta", "vdsh"},
    {"Hojas y CSV", "csv tsv xlsx xls ods"},
};
constexpr FiltroFijo kRivelAbrir[] = {
    {"Ecosistema Velto y Datos", "vrvl vrcp vtbr csv tsv txt xlsx xls ods"},
    {"Flujos y Recetas Velto", "vrvl vrcp"},
    {"Proyecto Velto Tabro", "vtbr"},
    {"Datos Tabulares", "csv tsv xlsx xls ods"},
};
constexpr FiltroFijo kRivelEnlazar[] = {{"Tablas", "csv tsv xlsx xls ods"}};
constexpr FiltroFijo kRivelDatosTarea[] = {{"Tablas compatibles", "csv tsv xlsx xlsm xls vtbr"}};
constexpr FiltroFijo kDossaAbrir[] = {
    {"Ecosistema Velto y Datos", "vtbr vdss csv tsv txt xlsx xls ods"},
    {"Plantilla Velto Dossa", "vdss"},
    {"Proyecto Velto Tabro", "vtbr"},
    {"Datos Tabulares", "csv tsv xlsx xls ods"},
};
constexpr FiltroFijo kSulkoAbrir[] = {{"Velto Sulko y Datos", "vslk sql json jsonl csv xlsx vtbr"}};
constexpr FiltroFijo kSulkoImportar[] = {{"Datos tabulares y JSON", "csv tsv xlsx xlsm xls ods json jsonl vtbr"}};
constexpr FiltroFijo kSulkoJson[] = {{"JSON / JSONL", "json jsonl"}};
// No xlsb here, in step with its row in kTiposArchivo, whose mask clears kPlanca.
constexpr FiltroFijo kPlancaAbrir[] = {{"Formularios y tablas Velto", "vplc vtbr csv tsv xlsx xlsm xls"}};
constexpr FiltroFijo kPlancaRespuestas[] = {{"Archivos CSV/TSV", "csv tsv"}};
constexpr FiltroFijo kCotraTablas[] = {{"Tablas compatibles", "xlsx xlsm xls xlsb ods csv tsv vtbr"}};
constexpr FiltroFijo kFerzoAbrir[] = {
    {"Todos los compatibles",
     "pdf png jpg jpeg bmp tif tiff csv tsv xlsx xlsm xls ods json jsonl ndjson xml zip vtbr vfrz"},
    {"Imágenes y PDF escaneados (OCR)", "png jpg jpeg bmp tif tiff pdf"},
    {"Documentos PDF", "pdf"},
    {"JSON / XML / ZIP", "json jsonl xml zip"},
    {"Tablas Velto / CSV / Excel", "vtbr csv xlsx"},
    {"Perfiles Velto Ferzo", "vfrz"},
};
constexpr FiltroFijo kFerzoPdf[] = {{"Documentos PDF", "pdf"}};
constexpr FiltroFijo kFerzoOcr[] = {{"Imágenes y PDF", "png jpg jpeg bmp tif tiff pdf"}};

// The search takes the first match, so a second row for the same dialog would have no effect. The
// first row also serves as the fallback, so its place matters.
constexpr DialogoFijo kDialogos[] = {
    {DialogoDatos::TabroAbrir, ProgramaDatos::Tabro, kTabroAbrir},
    {DialogoDatos::TabroEnlazar, ProgramaDatos::Tabro, kTabroEnlazar},
    {DialogoDatos::VantaAbrir, ProgramaDatos::Vanta, kVantaAbrir},
    {DialogoDatos::RivelAbrir, ProgramaDatos::Rivel, kRivelAbrir},
    {DialogoDatos::RivelEnlazar, ProgramaDatos::Rivel, kRivelEnlazar},
    {DialogoDatos::RivelDatosTarea, ProgramaDatos::Rivel, kRivelDatosTarea},
    {DialogoDatos::DossaAbrir, ProgramaDatos::Dossa, kDossaAbrir},
    {DialogoDatos::SulkoAbrir, ProgramaDatos::Sulko, kSulkoAbrir},
    {DialogoDatos::SulkoImportar, ProgramaDatos::Sulko, kSulkoImportar},
    {DialogoDatos::SulkoJson, ProgramaDatos::Sulko, kSulkoJson},
    {DialogoDatos::PlancaAbrir, ProgramaDatos::Planca, kPlancaAbrir},
    {DialogoDatos::PlancaRespuestas, ProgramaDatos::Planca, kPlancaRespuestas},
    {DialogoDatos::CotraTablas, ProgramaDatos::Cotra, kCotraTablas},
    {DialogoDatos::FerzoAbrir, ProgramaDatos::Ferzo, kFerzoAbrir},
    {DialogoDatos::FerzoPdf, ProgramaDatos::Ferzo, kFerzoPdf},
    {DialogoDatos::FerzoOcr, ProgramaDatos::Ferzo, kFerzoOcr},
};

// A dialog without a row gets the first one, TabroAbrir, so the result can be used without a
// check.
const DialogoFijo& dialogo_fijo(DialogoDatos dialogo) {
    const auto* d = std::find_if(std::begin(kDialogos), std::end(kDialogos),
                                 [dialogo](const DialogoFijo& f) { return f.dialogo == dialogo; });
    return d != std::end(kDialogos) ? *d : kDialogos[0];
}

}  // namespace

std::span<const FilaTipoArchivo> tabla_tipos_archivo() { return kTiposArchivo; }

// Expects the extension without its dot, in either case: "XLSX" finds the xlsx row, ".xlsx" finds
// none. The pointer leads into the static table, so the caller must not free it; null means an
// unknown kind.
const FilaTipoArchivo* tipo_de_extension(std::string_view extension) {
    if (!utf8_valido(extension)) return nullptr;
    const std::string minuscula = a_minusculas_ascii(extension);
    // `const auto*` needs a standard library whose std::array iterators are plain pointers.
    const auto* fila = std::find_if(kTiposArchivo.begin(), kTiposArchivo.end(),
                                    [&](const FilaTipoArchivo& t) { return t.extension == minuscula; });
    return fila != kTiposArchivo.end() ? fila : nullptr;
}

// Null covers both a path that yields no extension and an extension without a row.
const FilaTipoArchivo* tipo_de_archivo(const std::filesystem::path& ruta) {
    const auto extension = extension_minuscula(ruta);
    return extension ? tipo_de_extension(*extension) : nullptr;
}

bool lee(const FilaTipoArchivo& tipo, ProgramaDatos programa) { return (tipo.programas & bit_de(programa)) != 0; }

// An unknown extension and a known one that the program does not read both give nullopt. For
// "ndjson" the row is found, but its mask holds only kFerzo and kMiembroZip, so Sulko gets nullopt
// and Ferzo gets JsonLineas.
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

ProgramaDatos programa_del_dialogo(DialogoDatos dialogo) { return dialogo_fijo(dialogo).programa; }

// Filters and extensions keep the order of the literals, so reordering a table reorders what the
// caller receives.
std::vector<FiltroTipos> filtros_dialogo(DialogoDatos dialogo) {
    std::vector<FiltroTipos> filtros;
    for (const FiltroFijo& f : dialogo_fijo(dialogo).filtros) {
        FiltroTipos filtro{std::string(f.nombre), {}};
        std::string_view resto = f.extensiones;
        while (!resto.empty()) {
            // For "csv tsv" the blank is at 3: "csv" is taken and 4 characters go. In "tsv" find
            // gives npos, which min turns into 3, so the last word is taken whole. Two blanks in a
            // row would add an empty extension.
            const std::size_t blanco = std::min(resto.find(' '), resto.size());
            filtro.extensiones.emplace_back(resto.substr(0, blanco));
            // Clamped because remove_prefix past the end is undefined: after the last word there
            // is no blank to drop.
            resto.remove_prefix(std::min(blanco + 1, resto.size()));
        }
        filtros.push_back(std::move(filtro));
    }
    return filtros;
}

}  // namespace tabro
