// The suite's view of the operating system: user folders, the private temporary folder,
// the running program's path, starting other programs (and running one to read its
// output) and the machine's name.
// Everything the programs ask of the system goes through here.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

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
// a bare name is looked up as buscar_programa does (never in the working folder) and the
// path found is started. Standard streams and the working folder
// are inherited. The child is reaped by a background worker when it ends.
// Failure gives the system's text.
std::expected<void, std::string> iniciar_programa(const std::filesystem::path& programa,
                                                  std::span<const std::string> argumentos);

// A program run to completion with its output read back (ejecutar_proceso).
struct PeticionProceso {
    // An absolute or relative path, or a bare name looked up in the absolute folders of
    // the search path (never the working folder).
    std::filesystem::path programa;
    std::vector<std::string> argumentos;  // after the program's name; never through a shell
    // Text written to the child's standard input, which is then closed; none: the child
    // reads an empty input (/dev/null).
    std::optional<std::string> entrada;
    // Bytes kept of each of standard output and error; the rest is read and dropped.
    std::size_t limite_salida = std::size_t{16} << 20;
    // After this long the child and whatever it started are ended; none: no limit.
    std::optional<std::chrono::milliseconds> tiempo_limite = std::chrono::seconds(60);
    // "NOMBRE=valor" entries added to the caller's environment for the child, replacing a
    // variable of the same name.
    std::vector<std::string> entorno{};
};

struct ResultadoProceso {
    int codigo = -1;             // exit code; -1 when a signal ended the child
    std::optional<int> senal;    // the signal that ended it
    bool tiempo_agotado = false; // ended because the time limit ran out
    bool detenido = false;       // ended because the caller asked to stop
    std::string salida;
    std::string errores;
    bool salida_truncada = false;
    bool errores_truncados = false;
};

// Runs a program and waits for it, reading its standard output and error. The child gets
// its own process group, so ending it (time limit, or `parada` asked on the caller's
// worker) ends its own children too: SIGTERM, then SIGKILL a second later. Its pipes are
// never inherited by programs other threads start meanwhile. Environment and working
// folder are the caller's. Failure to start gives the system's text.
std::expected<ResultadoProceso, std::string> ejecutar_proceso(const PeticionProceso& peticion,
                                                              std::stop_token parada = {});

// A bare program name's path in the absolute folders of the search path ($PATH); none
// when no executable file has that name there.
std::optional<std::filesystem::path> buscar_programa(std::string_view nombre);

// Opens a folder, file or address with the desktop's default handler (xdg-open).
std::expected<void, std::string> abrir_con_aplicacion_predeterminada(const std::filesystem::path& destino);

// The machine's host name; empty when the system does not give one.
std::string nombre_equipo_sistema();

// Operating system and processor names for diagnostics ("linux", "x86_64").
std::string_view nombre_sistema_operativo();
std::string_view nombre_arquitectura();

}  // namespace velto
