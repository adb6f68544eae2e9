// Starting the suite's programs, help through the control centre, the bridge document's
// path, showing a file in the file manager, the owning program of a file, and the
// process-wide interface-language flag.
#pragma once

#include "velto_servicios/modulos.hpp"

#include "tabro_core/rutas.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

enum class Idioma : std::uint8_t;

// Folder that holds the suite's programs: the running executable's folder.
std::optional<std::filesystem::path> carpeta_programas_suite();

// Starts the program of a module id ("velto_cotra") with at most one argument, the file
// it is to open, and does not wait for it. The program is taken from beside the running
// executable when it is there, else by its bare name through the search path.
std::expected<void, std::string> lanzar_modulo(std::string_view id_modulo,
                                               std::optional<std::string_view> argumento = {});
// The same with the program folder given (none: only the search path).
std::expected<void, std::string> lanzar_modulo_en(const std::optional<std::filesystem::path>& carpeta,
                                                  std::string_view id_modulo,
                                                  std::optional<std::string_view> argumento);
// The control centre's name for lanzar_modulo: a program alone or with its document.
inline std::expected<void, std::string> lanzar_programa_suite(std::string_view id_modulo,
                                                              std::optional<std::string_view> documento = {}) {
    return lanzar_modulo(id_modulo, documento);
}

// True when something (a file, a folder, a link) stands at the path lanzar_modulo would
// start from the program folder; the control centre counts that program as installed.
bool modulo_instalado(std::string_view id_modulo);
bool modulo_instalado_en(const std::optional<std::filesystem::path>& carpeta, std::string_view id_modulo);

// Starts the control centre with "--ayuda" and, for a topic that is not blank,
// "--tema" and the trimmed topic.
std::expected<void, std::string> abrir_ayuda_centro_control(std::optional<std::string_view> tema = {});
std::expected<void, std::string> abrir_ayuda_centro_control_en(
    const std::optional<std::filesystem::path>& carpeta, std::optional<std::string_view> tema);

// "velto_suite_puente.vtbr" in the user's private temporary folder, which is created when
// missing; fails when that folder cannot be made safe. The file is neither created nor
// tested: writers create it under another name in the same folder and rename it here.
std::expected<std::filesystem::path, std::string> ruta_puente_sesion();
// True for the bridge document itself: a hand-off, not a file of the user's. It is never a
// recent file, and saving must not write into it (the next hand-off replaces it).
bool es_documento_puente(const std::filesystem::path& ruta);

// Opens the file manager on a folder: the file's own folder for a file, the folder itself,
// or the nearest parent of a path that does not exist.
std::expected<void, std::string> mostrar_en_explorador(const std::filesystem::path& ruta);
// The folder mostrar_en_explorador opens for a path.
std::filesystem::path destino_explorador(const std::filesystem::path& ruta);

// Opens a configured folder, file or address (trimmed) with xdg-open, handed over as one
// argument that cannot read as an option; a blank text is refused.
std::expected<void, std::string> abrir_ruta_o_url(std::string_view texto);

// Owning program of a file by its extension (sheet when unknown): the one table every
// program, the installer's file types and the control centre's gallery read.
TipoModuloSuite modulo_para_archivo(const std::filesystem::path& ruta);
TipoModuloSuite modulo_para_extension(std::string_view extension_minuscula);
// ".csv" for "datos.CSV"; "archivo" without a usable extension.
std::string etiqueta_extension(const std::filesystem::path& ruta);

bool es_proyecto_vslk(const std::filesystem::path& ruta);
bool es_archivo_vrcp(const std::filesystem::path& ruta);
bool es_archivo_vdss(const std::filesystem::path& ruta);
// Shared with every program: the extension rule and the file kinds of the table core.
using tabro::es_ruta_libro_excel;
using tabro::es_ruta_proyecto_vtbr;
using tabro::extension_de_ruta;

// true: English; false (the start value): Spanish.
void fijar_idioma_global(bool ingles);
void fijar_idioma_global(Idioma idioma);
bool idioma_global_ingles();

}  // namespace velto
