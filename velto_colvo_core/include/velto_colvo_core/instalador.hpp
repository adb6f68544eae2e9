// The installer's engine, without a window: its command line, installing the suite for the
// current user from a package folder, modifying an installation and removing it, with the
// desktop entries, icons and file types of the desktop. Every path it makes is listed in
// the installation's manifest first; removal takes only listed paths of a recognised
// installation.
#pragma once

#include "velto_servicios/manifiesto.hpp"
#include "velto_servicios/modulos.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace colvo {

namespace fs = std::filesystem;

inline constexpr std::size_t kNumModulos = std::size(velto::kTiposModuloSuite);

// A text the engine gives the wizard, in its two languages. Texts that come from the shared
// layer (the manifest's refusals, the system's errors) read the same in both.
struct TextoDoble {
    std::string es;
    std::string en;
    const std::string& en_idioma(bool ingles) const { return ingles ? en : es; }
    friend bool operator==(const TextoDoble&, const TextoDoble&) = default;
};

// ---- command line ------------------------------------------------------------------

enum class ModoInstalador : std::uint8_t { Instalar, Modificar, Desinstalar };

struct ArgumentosInstalador {
    ModoInstalador modo = ModoInstalador::Instalar;
    std::optional<fs::path> ruta;
    std::optional<fs::path> origen;
    friend bool operator==(const ArgumentosInstalador&, const ArgumentosInstalador&) = default;
};

// The arguments after the program's name. `--modificar`/`--modify`, `--desinstalar`/
// `--uninstall`, `--ruta`/`--path <dir>`, `--origen`/`--source <dir>`; started under the
// name velto_uninstall without --modificar it uninstalls. An unknown argument or a flag
// without its folder gives the message to show.
std::expected<ArgumentosInstalador, TextoDoble> leer_argumentos(std::span<const std::string> argumentos,
                                                                std::string_view nombre_programa);

// ---- surroundings ------------------------------------------------------------------

// What the engine asks of the system; tests give their own folders.
struct EntornoInstalador {
    fs::path datos_usuario;                 // $XDG_DATA_HOME: applications, icons, mime
    std::optional<fs::path> escritorio;     // the desktop folder
    std::optional<fs::path> config_escritorio;  // where mimeapps.list lives
    std::optional<fs::path> programa;       // the running installer, copied as velto_uninstall
    // The suite's private temporary folder ($XDG_CACHE_HOME/velto): the programs make it,
    // the uninstall takes it away.
    std::optional<fs::path> cache_suite;
    bool actualizar_bases = true;           // run update-desktop-database / update-mime-database
    static EntornoInstalador actual();
    velto::RaicesManifiesto raices(const fs::path& instalacion) const;
};

// "VudivVelto/SuiteVelto" under the user's data folder.
fs::path carpeta_instalacion_por_defecto(const EntornoInstalador& entorno);

// The package folder the installer came from: its own folder when that holds a program of
// the suite (or the parent of a "bin" folder), or, when it runs from an installation, the
// package that installation records; none otherwise.
std::optional<fs::path> origen_por_defecto(const EntornoInstalador& entorno);

// The manifest of a recognised installation (velto::reconocer_instalacion), or why the
// folder is none, in both languages.
std::expected<velto::ManifiestoInstalacion, TextoDoble> instalacion_reconocida(const fs::path& carpeta);

// The suite version an installation holds, or a package gives: the newest version its
// change log (CHANGELOG.md, which every installation keeps) names; none without one.
std::optional<std::string> version_instalada(const fs::path& carpeta);
std::optional<std::string> version_de_paquete(const fs::path& origen);

// ---- what a package offers -----------------------------------------------------------

// A program of the package: a file to copy, absent, or a symbolic link, which the installer
// never follows (it copies only real files and folders).
enum class EstadoEnPaquete : std::uint8_t { Disponible, Falta, Enlace };

struct ContenidoPaquete {
    std::optional<fs::path> carpeta;  // the package folder, when it holds a program
    std::array<EstadoEnPaquete, kNumModulos> programas{};
    // What the package holds as links (relative paths: "legal", "docs/guia.md"), left out.
    std::vector<std::string> enlaces;
    std::size_t disponibles() const;
};
ContenidoPaquete leer_contenido_paquete(const fs::path& origen);
// Why the folder is no package of the suite (no program in it, or only links); none when it is.
std::optional<TextoDoble> problema_paquete(const fs::path& origen);

// ---- what to install -----------------------------------------------------------------

struct SeleccionInstalacion {
    std::array<bool, kNumModulos> modulos{};
    bool docs = false;
    bool ejemplos = false;
    bool menu = true;           // entries in the applications menu
    bool escritorio = false;    // shortcuts on the desktop
    bool tipos_archivo = true;  // the suite's file types, opened by their programs
    friend bool operator==(const SeleccionInstalacion&, const SeleccionInstalacion&) = default;
};
// Every program, the manuals and the examples, menu entries and file types.
SeleccionInstalacion seleccion_completa();

// What an installation holds now, read from the disk and its manifest.
SeleccionInstalacion seleccion_instalada(const fs::path& instalacion, const EntornoInstalador& entorno);

// ---- running -------------------------------------------------------------------------

// A line of the log, and the fraction done when known.
using AvisoProgreso = std::function<void(const TextoDoble& linea, std::optional<float> fraccion)>;

struct ResultadoInstalador {
    bool exito = false;
    TextoDoble texto;                   // the outcome, shown on the final page
    std::vector<TextoDoble> registro;   // every line, in order
    std::vector<std::string> conservados;  // every file of the user's kept (named in the final text)
    std::vector<std::string> reemplazados;  // files of the suite an update replaced, relative
    std::vector<std::string> agregados;     // files an update added, relative
};

// Installs into a new or empty folder. Into a recognised installation it updates it: every
// file of the suite that differs from the package's is replaced and the package's new files
// are added, the user's own files stay, and the choices apply as a modification's do. A
// failure midway removes what this run made.
ResultadoInstalador instalar(const fs::path& carpeta, const fs::path& origen, const SeleccionInstalacion& seleccion,
                             const EntornoInstalador& entorno, const AvisoProgreso& aviso = {});
// Adds and removes programs, manuals and examples of a recognised installation and makes
// its desktop entries, shortcuts and file types again as chosen; `origen` is needed only
// to add something.
ResultadoInstalador modificar(const fs::path& carpeta, const std::optional<fs::path>& origen,
                              const SeleccionInstalacion& seleccion, const EntornoInstalador& entorno,
                              const AvisoProgreso& aviso = {});
// Removes everything the manifest of a recognised installation lists, then what the suite
// made around it: the desktop databases it generated when nothing else is left in them
// (rebuilt otherwise), a mimeapps.list left without a line, and its temporary folder.
ResultadoInstalador desinstalar(const fs::path& carpeta, const EntornoInstalador& entorno,
                                const AvisoProgreso& aviso = {});

// ---- the desktop's files ---------------------------------------------------------------

// One argument of a desktop entry's Exec key: quoted, with '"', '`', '$' and '\' escaped,
// '%' doubled, then the key's own escaping of '\'. None for a text with control characters.
std::optional<std::string> argumento_exec(std::string_view argumento);
// The desktop entry of a program of the suite (velto_<id>.desktop); `exec` is the quoted
// program (argumento_exec); with its file types when con_tipos.
std::string texto_entrada_programa(const velto::ModuloSuite& modulo, const std::string& exec, bool con_tipos);
// "Desinstalar Suite Velto" (velto_uninstall.desktop).
std::string texto_entrada_desinstalar(const std::string& exec);
// The shared-mime-info package of a program: one type per suite document it opens.
std::string texto_paquete_mime(const velto::ModuloSuite& modulo);
// The scalable icon of a program.
std::string texto_icono(const velto::ModuloSuite& modulo);

// The suite's documents, each with its type and program.
struct TipoDocumento {
    std::string_view extension;  // "vctr"
    std::string_view comentario;
    std::string_view comentario_en;
};
std::span<const TipoDocumento> tipos_documento();
// The program that opens the document, as the launcher opens it ("velto_cotra").
std::string_view programa_documento(const TipoDocumento& tipo);
std::string tipo_mime(const TipoDocumento& tipo);  // "application/x-velto-vctr"

// The suite's programs running from this folder (by /proc), other than this process.
std::vector<std::string> programas_en_ejecucion(const fs::path& carpeta);

}  // namespace colvo
