// The suite's view of the operating system: user folders, the private temporary folder,
// the running program's path, starting other programs and the machine's name.
// Everything the programs ask of the system goes through here.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velto {

// Value of an environment variable; none when it is not set.
std::optional<std::string> variable_entorno(const char* nombre);

// Folder under which the suite keeps its configuration ("VudivVelto/VeltoTabro" goes
// below it): $APPDATA when set (also when empty), else $XDG_CONFIG_HOME, else ~/.config.
// None when none of them can be found.
std::optional<std::filesystem::path> carpeta_config_usuario();
// $XDG_DATA_HOME or ~/.local/share.
std::filesystem::path carpeta_datos_usuario();
// The user's documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs) or ~/Documents.
std::filesystem::path carpeta_documentos_usuario();

// The per-user private temporary folder on disk ($XDG_CACHE_HOME/velto or
// ~/.cache/velto), created with mode 0700 when missing and refused unless it is a real
// folder owned by this user that nobody else may enter.
std::expected<std::filesystem::path, std::string> carpeta_temporal_privada();

// Path of the running executable; none when the system does not tell it.
std::optional<std::filesystem::path> ruta_programa_actual();

// File name of a suite program from its module id. Windows builds add ".exe"; here the
// id is the file name.
std::string nombre_archivo_programa(std::string_view id_modulo);

// Turns a path argument that begins with '-' into one the receiver cannot take for an
// option ("-x" becomes "./-x"); other texts come back unchanged.
std::string argumento_ruta_seguro(std::string_view ruta);

// Starts `programa` with the arguments (never through a shell) and does not wait for it;
// a bare name is looked up in the search path. Standard streams and the working folder
// are inherited. The child is reaped by a background worker when it ends.
// Failure gives the system's text.
std::expected<void, std::string> iniciar_programa(const std::filesystem::path& programa,
                                                  std::span<const std::string> argumentos);

// Opens a folder, file or address with the desktop's default handler (xdg-open).
std::expected<void, std::string> abrir_con_aplicacion_predeterminada(const std::filesystem::path& destino);

// The machine's host name; empty when the system does not give one.
std::string nombre_equipo_sistema();

// Operating system and processor names for diagnostics ("linux", "x86_64").
std::string_view nombre_sistema_operativo();
std::string_view nombre_arquitectura();

}  // namespace velto
