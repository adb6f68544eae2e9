// The install manifest: every file, folder, link, desktop entry and file type that the
// installer (and the control centre's package changes) made for one installation, kept in
// that installation's folder. Nothing of the suite is ever removed unless it is listed here
// and the folder is a recognised installation; folders go only when empty, links as links,
// and nothing is deleted recursively.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

inline constexpr std::string_view kArchivoManifiesto = "manifiesto_instalacion.json";

// The folder a listed path is relative to. The folders themselves are never read from the
// manifest: they are the installation's and the current user's, found at removal time.
enum class RaizManifiesto : std::uint8_t {
    Instalacion,   // the installation folder
    DatosUsuario,  // $XDG_DATA_HOME (applications, icons, mime)
    Escritorio,    // the user's desktop folder
};

enum class TipoEntradaManifiesto : std::uint8_t {
    Archivo,
    Carpeta,  // removed only when empty
    Enlace,   // removed as a link, never what it points to
    // A default application line "tipo=entrada" of mimeapps.list (ruta holds the line);
    // removed from that file only while the line still reads so.
    Asociacion,
};

struct EntradaManifiesto {
    RaizManifiesto raiz = RaizManifiesto::Instalacion;
    std::string ruta;  // relative, '/'-separated; "" for the root folder itself
    TipoEntradaManifiesto tipo = TipoEntradaManifiesto::Archivo;
    // What the entry belongs to: a program id ("velto_rivel"), "docs", "ejemplos" or
    // "suite" (the rest of the installation).
    std::string componente;
    friend bool operator==(const EntradaManifiesto&, const EntradaManifiesto&) = default;
};

struct ManifiestoInstalacion {
    std::uint32_t version = 1;
    std::string carpeta;  // the installation folder, absolute
    std::vector<EntradaManifiesto> entradas;

    // Adds the entry unless the same root and path are listed already.
    void anotar(RaizManifiesto raiz, std::string ruta, TipoEntradaManifiesto tipo, std::string componente);
    // The same for many entries at once (one pass over the list, not one each); an entry
    // whose root and path came earlier in `nuevas` is left out too.
    void anotar_todas(std::vector<EntradaManifiesto> nuevas);
    bool contiene(RaizManifiesto raiz, std::string_view ruta) const;
};

std::string texto_manifiesto(const ManifiestoInstalacion& manifiesto);
std::expected<ManifiestoInstalacion, std::string> leer_texto_manifiesto(std::string_view texto);
// Written atomically into its installation folder.
std::expected<void, std::string> escribir_manifiesto(const ManifiestoInstalacion& manifiesto);

// True for "/", the home folder and every folder above it: never an installation.
bool es_carpeta_protegida(const std::filesystem::path& carpeta);

// The manifest of a recognised installation: an absolute folder that is not protected, holds
// a manifest that reads strictly and whose folder is this one (compared canonically).
// Otherwise "'<folder>' no es una instalación reconocida de Suite Velto: <why>".
std::expected<ManifiestoInstalacion, std::string> reconocer_instalacion(const std::filesystem::path& carpeta);

// The folders of the roots for one installation.
struct RaicesManifiesto {
    std::filesystem::path instalacion;
    std::optional<std::filesystem::path> datos_usuario;
    std::optional<std::filesystem::path> escritorio;
    // The current user's (carpeta_datos_usuario, carpeta_escritorio_usuario).
    static RaicesManifiesto actuales(const std::filesystem::path& instalacion);
};

// The absolute path of a listed path, when it is safe to touch: relative, not empty (a root
// folder itself is never removed), without "." or ".." parts or control characters, and
// with every folder on the way a real folder (no link) inside its root.
// Otherwise the reason, in Spanish.
std::expected<std::filesystem::path, std::string> ruta_listada(const RaicesManifiesto& raices,
                                                                 const EntradaManifiesto& entrada);

struct InformeRetiro {
    int retirados = 0;
    std::vector<std::string> omitidos;        // refused entries with the reason
    std::vector<std::string> errores;         // the system refused a removal
    std::vector<std::string> conservados;     // folders kept because something not listed is in them
    std::vector<std::string> ajenos;          // what was found in those folders
};

// Removes the listed entries that `elegir` takes (all when empty), files and links first,
// then folders from the deepest up, and drops from the manifest those now gone (or already
// missing). Asociacion entries are left to the caller. The root folder of the installation
// itself is never removed here.
InformeRetiro retirar_entradas(ManifiestoInstalacion& manifiesto, const RaicesManifiesto& raices,
                               const std::function<bool(const EntradaManifiesto&)>& elegir = {});

}  // namespace velto
