// The control centre's documentation library without its drawing: the built-in guides,
// manuals and change log, the manuals, examples and legal texts installed beside the
// programs, the list's selections and the lookup of a help topic.
#pragma once

#include "velto_servicios/modulos.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvo {

enum class CategoriaDocumento : std::uint8_t { Guias, Manuales, Ejemplos, Legales };
// "Guías Paso a Paso", "Manuales de Usuario", "Ejemplos Prácticos", "Documentos Legales", or
// their English twins.
std::string_view etiqueta_categoria(CategoriaDocumento c, bool ingles = false);
// seleccionar_documentos's value for every category.
inline constexpr std::uint8_t kTodasLasCategorias = 255;

struct ProgramaSugerido {
    std::string id;  // "velto_tabro"
    velto::TipoModuloSuite tipo;
    friend bool operator==(const ProgramaSugerido&, const ProgramaSugerido&) = default;
};

struct DocumentoAyuda {
    std::string id;
    std::string titulo;
    std::string descripcion;
    std::filesystem::path ruta;
    std::string contenido;
    std::optional<ProgramaSugerido> programa_sugerido;
    CategoriaDocumento categoria = CategoriaDocumento::Guias;
    // The English twins of the title and description the library itself writes (empty:
    // the document's own, the same in both languages).
    std::string titulo_en;
    std::string descripcion_en;
    const std::string& titulo_en_idioma(bool ingles) const { return ingles && !titulo_en.empty() ? titulo_en : titulo; }
    const std::string& descripcion_en_idioma(bool ingles) const {
        return ingles && !descripcion_en.empty() ? descripcion_en : descripcion;
    }
};

// An example shows this many lines of its file.
inline constexpr std::size_t kLineasEjemplo = 60;
inline constexpr std::string_view kEjemploNoTextual = "(Archivo binario o vista no textual)";
inline constexpr std::string_view kEjemploNoTextualEn = "(Binary file or no text view)";
// Manuals, legal texts and the change log are read whole up to this size; a larger file
// counts as unreadable (an empty body, or the built-in change log).
inline constexpr std::size_t kLimiteDocumento = std::size_t{32} << 20;

// The built-in texts.
struct GuiaIncluida {
    std::string_view id;
    std::string_view titulo;
    std::string_view descripcion;
    std::string_view descripcion_en;
    std::string_view ruta;  // guia://...
    velto::TipoModuloSuite programa;
    std::string_view archivo;  // its text among the built-in files
};
std::span<const GuiaIncluida> guias_incluidas();
// The eight manuals' file names, in order ("01_Manual_General_e_Inicio_Rapido.md", ...).
std::span<const std::string_view> manuales_incluidos();
// The built-in text of a file name (a manual, a guide's file or "CHANGELOG.md"); empty
// when there is none.
std::string_view texto_incluido(std::string_view nombre);

// The first candidate base folder in which `nombre` is a directory (carpeta) or a regular
// file (!carpeta).
std::optional<std::filesystem::path> buscar_en_candidatas(std::span<const std::filesystem::path> candidatas,
                                                          std::string_view nombre, bool carpeta);

// CHANGELOG.md of the first candidate that has one, else the built-in text.
std::string cargar_changelog(std::span<const std::filesystem::path> candidatas);
std::string cargar_changelog();

// Guides, manuals of docs/, the built-in manuals docs/ lacks, the change log, examples and
// legal texts; never empty. Example files are read as a stream: their first 60 lines are
// kept and the rest only checked to be UTF-8.
std::vector<DocumentoAyuda> cargar_biblioteca_documentos(std::span<const std::filesystem::path> candidatas);
std::vector<DocumentoAyuda> cargar_biblioteca_documentos();

// The body shown for an example file: its first 60 lines joined with line feeds, or
// kEjemploNoTextual when the whole file is not readable UTF-8. Memory stays bounded by the
// lines kept, whatever the file's size.
std::string vista_previa_ejemplo(const std::filesystem::path& ruta);

// Indices of the documents of `categoria` (or every one for kTodasLasCategorias) whose
// lower-cased title, description or body holds `busqueda` (given trimmed and lower-cased).
std::vector<std::size_t> seleccionar_documentos(const std::vector<DocumentoAyuda>& biblioteca, std::uint8_t categoria,
                                                std::string_view busqueda);
std::vector<std::size_t> documentos_de_categoria(std::span<const std::size_t> indices,
                                                 const std::vector<DocumentoAyuda>& biblioteca,
                                                 CategoriaDocumento categoria);

// The document that answers a help topic ("tabro", "pareto", a guide's id...).
std::optional<std::size_t> buscar_documento_por_tema(const std::vector<DocumentoAyuda>& biblioteca,
                                                     std::string_view tema);

}  // namespace marvo
