// The control centre's templates without their drawing: the catalogue document
// (catalogo.json) of a templates folder, the gallery gathered from the suite, personal and
// shared folders with its filters, and the personal templates and working copies.
#pragma once

#include "velto_servicios/modulos.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvo {

using velto::TipoModuloSuite;

// ---- catalogue document ---------------------------------------------------------------

enum class MiniaturaPlantilla : std::uint8_t {
    Tabla,
    Presupuesto,
    Finanzas,
    Factura,
    Calendario,
    Formulario,
    Auditoria,
    Dashboard,
    Sql,
    Reporte,
    Flujo,
    DocumentoEnBlanco,
};
inline constexpr std::size_t kNumMiniaturas = 12;

// "Tabla": the name the catalogue stores.
std::string_view nombre_miniatura(MiniaturaPlantilla m);
// "Tabla tabular" ("Table" in English): the label the control centre shows.
std::string_view etiqueta_miniatura(MiniaturaPlantilla m, bool ingles = false);

struct RegistroCatalogoJson {
    std::string nombre;
    std::string descripcion;
    std::string categoria = "Personalizado";
    std::string archivo;
    MiniaturaPlantilla miniatura = MiniaturaPlantilla::Tabla;
    std::optional<std::string> modulo_sugerido;
    friend bool operator==(const RegistroCatalogoJson&, const RegistroCatalogoJson&) = default;
};

struct ArchivoCatalogoJson {
    std::uint32_t version = 1;
    std::vector<RegistroCatalogoJson> plantillas;

    // Strict: objects or positional arrays, unknown keys skipped, a repeated key, a
    // trailing comma, a second value, a BOM or bytes that are not UTF-8 refused. The
    // error is the reader's message with its position (never shown to the user).
    static std::expected<ArchivoCatalogoJson, std::string> leer(std::string_view texto);
    // Pretty form, two blanks a level, every key written, no final line break.
    std::expected<std::string, std::string> serializar() const;

    friend bool operator==(const ArchivoCatalogoJson&, const ArchivoCatalogoJson&) = default;
};

inline constexpr std::string_view kArchivoCatalogo = "catalogo.json";
// A catalogue is a list of names; a file larger than this is not one.
inline constexpr std::size_t kLimiteCatalogo = std::size_t{16} << 20;

// The catalogue of a folder; none when missing, too large, unreadable or not a catalogue.
std::optional<ArchivoCatalogoJson> leer_catalogo_carpeta(const std::filesystem::path& carpeta);

// ---- gallery --------------------------------------------------------------------------

enum class OrigenPlantilla : std::uint8_t { Corporativa, Personal, RedCompartida };
// "Corporativa", "Mis Plantillas", "Red Compartida": the category of generated entries.
std::string_view etiqueta_origen(OrigenPlantilla o);

enum class FiltroCategoriaPlantilla : std::uint8_t {
    Todas,
    EnBlanco,
    Finanzas,
    InventariosCompras,
    SeguimientoCalendarios,
    BiReportes,
    SqlAuditoria,
    MisPlantillas,
    RedCompartidaFiltro,
};
std::string_view etiqueta_filtro(FiltroCategoriaPlantilla f, bool ingles = false);

struct PlantillaGaleria {
    std::string nombre;
    std::string descripcion;
    std::string categoria;
    // The file's path as text: a gallery of thousands of templates builds no path objects
    // (std::filesystem::path(ruta) where one is needed).
    std::string ruta;
    std::string id_modulo;
    OrigenPlantilla origen = OrigenPlantilla::Corporativa;
    TipoModuloSuite indice_modulo = TipoModuloSuite::Tabro;
    MiniaturaPlantilla miniatura = MiniaturaPlantilla::Tabla;

    // `modulo`: 0 every program, 1 to 8 that program's index only. `busqueda` is trimmed
    // and lower-cased here.
    bool coincide_filtro(FiltroCategoriaPlantilla categoria, std::uint8_t modulo, std::string_view busqueda) const;

    friend bool operator==(const PlantillaGaleria&, const PlantillaGaleria&) = default;
};

// A template's texts as the search compares them, lower-cased once: a gallery keeps them
// beside its list so that a frame filtering thousands of templates lower-cases nothing.
struct TextosBusquedaPlantilla {
    std::string nombre;
    std::string descripcion;
    std::string categoria;
    std::string programa;  // the display name of its program
    static TextosBusquedaPlantilla de(const PlantillaGaleria& p);
};
// The search text as compared: trimmed and lower-cased.
std::string clave_busqueda_plantillas(std::string_view busqueda);
// coincide_filtro over texts already lower-cased, with the search text already a key.
bool coincide_filtro_textos(const PlantillaGaleria& p, const TextosBusquedaPlantilla& textos,
                            FiltroCategoriaPlantilla categoria, std::uint8_t modulo, std::string_view buscado);

// A category as shown: the ones the suite writes (the editor's, the origins') in English
// when asked, any other as the catalogue has it.
std::string_view categoria_mostrada(std::string_view categoria, bool ingles);
// The description as shown: the one made for a file no catalogue names, in English when
// asked; a catalogue's own as it is.
std::string descripcion_mostrada(const PlantillaGaleria& p, bool ingles);

struct OpcionDocumentoEnBlanco {
    std::string_view id_modulo;
    TipoModuloSuite indice_modulo;
    std::string_view titulo;
    std::string_view titulo_en;
    std::string_view titulo_en_idioma(bool ingles) const { return ingles ? titulo_en : titulo; }
    friend bool operator==(const OpcionDocumentoEnBlanco&, const OpcionDocumentoEnBlanco&) = default;
};
// The eight blank documents, in the gallery's order.
std::span<const OpcionDocumentoEnBlanco> opciones_documento_en_blanco();
std::vector<OpcionDocumentoEnBlanco> filtrar_documentos_en_blanco(std::uint8_t modulo);

struct ModuloPlantilla {
    std::string_view id_modulo;
    TipoModuloSuite indice_modulo;
    friend bool operator==(const ModuloPlantilla&, const ModuloPlantilla&) = default;
};
// The program of a template: a suggested program word (" Sulko ", "velto_cotra") when it
// names one of the eight, else by the file's extension, else the sheet.
ModuloPlantilla resolver_modulo_plantilla(const std::filesystem::path& ruta,
                                          std::optional<std::string_view> modulo_sugerido);

// The folders where the installed resources are looked for, in order: the program's
// folder and up to four above it, then the working folder.
std::vector<std::filesystem::path> carpetas_base_candidatas(const std::optional<std::filesystem::path>& programa,
                                                            const std::optional<std::filesystem::path>& trabajo);
// The same for the running process.
std::vector<std::filesystem::path> carpetas_base_candidatas();

std::optional<std::filesystem::path> buscar_carpeta_plantillas_suite(std::span<const std::filesystem::path> candidatas);
std::optional<std::filesystem::path> buscar_carpeta_plantillas_suite();

// The catalogue's entries whose file exists, then every other file of a known kind,
// listed in byte order of the file names so that every run gives the same gallery.
std::vector<PlantillaGaleria> cargar_carpeta_plantillas(const std::filesystem::path& carpeta, OrigenPlantilla origen);
// Suite, personal, then the shared folder unless it is the personal one.
std::vector<PlantillaGaleria> cargar_galeria_plantillas(const std::optional<std::filesystem::path>& carpeta_suite,
                                                        const std::filesystem::path& carpeta_personal,
                                                        std::optional<std::string_view> carpeta_red);
// Same components, ignoring repeated and trailing separators.
bool misma_carpeta(const std::filesystem::path& a, const std::filesystem::path& b);

// ---- personal templates and working copies --------------------------------------------

// <configuration folder ($APPDATA, $XDG_CONFIG_HOME or ~/.config)>/VudivVelto/SuiteVelto/Plantillas,
// else a folder in the private
// temporary folder. Neither created nor checked.
std::filesystem::path carpeta_plantillas_personales();

// "  Presupuesto Año 2025 " -> "presupuesto_a_o_2025"; "mi_plantilla" when nothing is left.
std::string sanear_nombre_archivo(std::string_view nombre);

std::expected<PlantillaGaleria, std::string> guardar_como_plantilla_personal(
    const std::filesystem::path& carpeta_personal, const std::filesystem::path& archivo_origen, std::string_view nombre,
    std::string_view categoria, std::string_view descripcion, MiniaturaPlantilla miniatura);

std::expected<void, std::string> eliminar_plantilla_personal(const std::filesystem::path& carpeta_personal,
                                                             const PlantillaGaleria& plantilla);

// `destino`: the place the user chose; `carpeta_trabajos`: the configured folder, trimmed
// (blank counts as none).
std::expected<std::filesystem::path, std::string> crear_copia_de_trabajo(
    const PlantillaGaleria& plantilla, const std::optional<std::filesystem::path>& destino,
    const std::optional<std::filesystem::path>& carpeta_trabajos);

}  // namespace marvo
