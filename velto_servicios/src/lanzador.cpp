// Program launcher, help, bridge path, file-manager view and file kinds.
#include "velto_servicios/lanzador.hpp"

#include "mensaje_idioma.hpp"

#include "velto_servicios/config.hpp"
#include "velto_servicios/plataforma.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <system_error>
#include <vector>

namespace velto {

namespace fs = std::filesystem;

namespace {

// Starts false, so the language is not English until fijar_idioma_global says so. Relaxed access
// is enough because the flag stands alone: no other data is published through it.
std::atomic<bool> g_idioma_ingles{false};

// Goes to resolver_programa without passing es_id_modulo_valido, so any new value must itself keep
// to letters, digits and "_".
constexpr std::string_view kIdCentroControl = "velto_marvo";

// The program's path in the suite's folder when anything stands there.
std::optional<fs::path> programa_presente(const std::optional<fs::path>& carpeta, std::string_view id) {
    // An empty path counts as no folder: joined with the name it would give a relative path,
    // looked up in the current directory.
    if (!carpeta || carpeta->empty()) return std::nullopt;
    fs::path completa = *carpeta / nombre_archivo_programa(id);
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // present. An error reported in `ec` counts as absent.
    if (fs::symlink_status(completa, ec).type() != fs::file_type::not_found && !ec) return completa;
    return std::nullopt;
}

// The program beside the suite's folder when it exists there, else the bare file name.
fs::path resolver_programa(const std::optional<fs::path>& carpeta, std::string_view id) {
    if (auto presente = programa_presente(carpeta, id)) return std::move(*presente);
    return fs::path(nombre_archivo_programa(id));
}

// A module id names a file beside the suite's programs: letters, digits and "_" only,
// so that no id can reach another folder or read as an option.
bool es_id_modulo_valido(std::string_view id) {
    // Refused here because the loop below would let an empty id through.
    if (id.empty()) return false;
    for (char c : id) {
        // "../x" fails at its first dot and "-x" at its hyphen.
        const bool valido = tabro::es_alfanumerico_ascii(c) || c == '_';
        if (!valido) return false;
    }
    return true;
}

// The program that opens each kind of file; every other file is the sheet's.
struct ExtensionModulo {
    std::string_view extension;
    TipoModuloSuite modulo;
};

// Extensions are stored in lower case without the dot, since modulo_para_extension compares them
// exactly. The first match wins, so a second row for the same extension would never be reached.
constexpr ExtensionModulo kExtensionesModulo[] = {
    {"vdsh", TipoModuloSuite::Vanta},  {"vrvl", TipoModuloSuite::Rivel},
    {"vrcp", TipoModuloSuite::Rivel},  {"pdf", TipoModuloSuite::Dossa},
    {"vdss", TipoModuloSuite::Dossa},  {"png", TipoModuloSuite::Ferzo},
    {"jpg", TipoModuloSuite::Ferzo},   {"jpeg", TipoModuloSuite::Ferzo},
    {"bmp", TipoModuloSuite::Ferzo},   {"tif", TipoModuloSuite::Ferzo},
    {"tiff", TipoModuloSuite::Ferzo},  {"xml", TipoModuloSuite::Ferzo},
    {"zip", TipoModuloSuite::Ferzo},   {"vfrz", TipoModuloSuite::Ferzo},
    {"sql", TipoModuloSuite::Sulko},   {"json", TipoModuloSuite::Sulko},
    {"jsonl", TipoModuloSuite::Sulko}, {"vslk", TipoModuloSuite::Sulko},
    {"vplc", TipoModuloSuite::Planca}, {"vctr", TipoModuloSuite::Cotra},
};

template <std::size_t N>
bool extension_entre(const fs::path& ruta, const std::array<std::string_view, N>& lista) {
    auto ext = tabro::extension_minuscula(ruta);
    return ext && std::find(lista.begin(), lista.end(), *ext) != lista.end();
}

}  // namespace

std::optional<fs::path> carpeta_programas_suite() {
    auto exe = ruta_programa_actual();
    if (!exe || !exe->has_parent_path()) return std::nullopt;
    return exe->parent_path();
}

// An invalid id never reaches iniciar_programa, yet its reason is wrapped in the same message as a
// failed start. The path is worked out before the check because that message quotes it in both
// cases.
std::expected<void, std::string> lanzar_modulo_en(const std::optional<fs::path>& carpeta,
                                                  std::string_view id_modulo,
                                                  std::optional<std::string_view> argumento) {
    const fs::path programa = resolver_programa(carpeta, id_modulo);
    std::vector<std::string> args;
    // An argument that is present but empty still adds one element; only nullopt starts the
    // program with none.
    if (argumento) args.push_back(argumento_ruta_seguro(*argumento));
    auto r = es_id_modulo_valido(id_modulo) ? iniciar_programa(programa, args)
                                            : std::unexpected(mensaje_idioma("nombre de módulo no válido",
                                                                             "not a valid module name"));
    if (!r) {
        return std::unexpected(mensaje_idioma(
            "No se pudo iniciar '{}' ({}). Compila o instala el módulo correspondiente en la carpeta de la suite.",
            "'{}' could not be started ({}). Build or install that module in the suite's folder.", programa.string(),
            r.error()));
    }
    return {};
}

std::expected<void, std::string> lanzar_modulo(std::string_view id_modulo,
                                               std::optional<std::string_view> argumento) {
    return lanzar_modulo_en(carpeta_programas_suite(), id_modulo, argumento);
}

bool modulo_instalado_en(const std::optional<fs::path>& carpeta, std::string_view id_modulo) {
    // The id is checked first, so an invalid one never causes a look at the disk. True means only
    // that something stands at that path, not that it can be started.
    return es_id_modulo_valido(id_modulo) && programa_presente(carpeta, id_modulo).has_value();
}

bool modulo_instalado(std::string_view id_modulo) {
    return modulo_instalado_en(carpeta_programas_suite(), id_modulo);
}

std::expected<void, std::string> abrir_ayuda_centro_control_en(const std::optional<fs::path>& carpeta,
                                                               std::optional<std::string_view> tema) {
    const fs::path programa = resolver_programa(carpeta, kIdCentroControl);
    std::vector<std::string> args{"--ayuda"};
    if (tema) {
        // A topic of " filtros " gives the arguments "--ayuda", "--tema", "filtros"; a blank one
        // gives just "--ayuda", the same as no topic.
        std::string_view t = tabro::recortar(*tema);
        if (!t.empty()) {
            args.emplace_back("--tema");
            args.emplace_back(t);
        }
    }
    auto r = iniciar_programa(programa, args);
    if (!r) {
        return std::unexpected(mensaje_idioma("No se pudo abrir la ayuda en Velto Marvo '{}' ({}).",
                                              "The help could not be opened in Velto Marvo '{}' ({}).",
                                              programa.string(), r.error()));
    }
    return {};
}

std::expected<void, std::string> abrir_ayuda_centro_control(std::optional<std::string_view> tema) {
    return abrir_ayuda_centro_control_en(carpeta_programas_suite(), tema);
}

std::expected<fs::path, std::string> ruta_puente_sesion() {
    auto carpeta = carpeta_temporal_privada();
    if (!carpeta) return std::unexpected(carpeta.error());
    // Only composes the path; the file may not exist yet. The name is repeated in
    // es_documento_puente, and changing it in one place alone would make that function reject the
    // real bridge.
    return *carpeta / "velto_suite_puente.vtbr";
}

bool es_documento_puente(const fs::path& ruta) {
    // The cheap name test comes first and spares most paths the lookup of the private folder. It
    // also means that a link under another name is not taken for the bridge.
    if (ruta.filename() != "velto_suite_puente.vtbr") return false;
    auto puente = ruta_puente_sesion();
    if (!puente) return false;
    std::error_code ec;
    // Compares the files themselves, so a path that goes through a linked folder still matches.
    if (fs::equivalent(ruta, *puente, ec)) return true;
    // Reached also when the bridge does not exist, as equivalent then fails. This compares text
    // only: "/t/a/../b" equals "/t/b", but links are not followed.
    return fs::absolute(ruta, ec).lexically_normal() == puente->lexically_normal();
}

fs::path destino_explorador(const fs::path& ruta) {
    std::error_code ec;
    // Follows links: a link to a folder opens as that folder, while a link to a file opens the
    // folder that holds the link.
    const auto estado = fs::status(ruta, ec);
    // The file manager cannot be asked to select a file, so a file opens its folder.
    if (fs::is_regular_file(estado)) return ruta.has_parent_path() ? ruta.parent_path() : fs::path(".");
    if (fs::is_directory(estado)) return ruta;
    // For a path that does not exist, "/a/b/c" gives "/a/b" without checking that this one exists.
    // A bare name has no parent and comes back unchanged.
    if (ruta.has_parent_path()) return ruta.parent_path();
    return ruta;
}

std::expected<void, std::string> mostrar_en_explorador(const fs::path& ruta) {
    auto r = abrir_con_aplicacion_predeterminada(destino_explorador(ruta));
    if (!r) {
        return std::unexpected(mensaje_idioma("No se pudo abrir el gestor de archivos: {}",
                                              "The file manager could not be opened: {}", r.error()));
    }
    return {};
}

std::expected<void, std::string> abrir_ruta_o_url(std::string_view texto) {
    const std::string_view recortado = tabro::recortar(texto);
    if (recortado.empty()) {
        return std::unexpected(mensaje_idioma("No hay ruta o URL configurada para abrir.",
                                              "No path or address is set to open."));
    }
    const fs::path destino{std::string(recortado)};
    std::error_code ec;
    // Serves only to choose the wording of a failure; the text is opened the same way whether it
    // is a folder, a file or a URL.
    const bool carpeta = fs::is_directory(destino, ec);
    auto r = abrir_con_aplicacion_predeterminada(destino);
    if (r) return {};
    if (carpeta) {
        return std::unexpected(mensaje_idioma("No se pudo abrir la carpeta '{}': {}", "The folder '{}' could not be opened: {}",
                                              destino.string(), r.error()));
    }
    return std::unexpected(mensaje_idioma("No se pudo abrir '{}': {}", "'{}' could not be opened: {}", destino.string(),
                                          r.error()));
}

TipoModuloSuite modulo_para_extension(std::string_view extension_minuscula) {
    // The caller must pass lower case without the dot: "pdf" finds Dossa, while "PDF" or ".pdf"
    // falls through to Tabro.
    for (const auto& e : kExtensionesModulo)
        if (e.extension == extension_minuscula) return e.modulo;
    return TipoModuloSuite::Tabro;
}

TipoModuloSuite modulo_para_archivo(const fs::path& ruta) {
    auto ext = tabro::extension_minuscula(ruta);
    return ext ? modulo_para_extension(*ext) : TipoModuloSuite::Tabro;
}

std::string etiqueta_extension(const fs::path& ruta) {
    auto ext = tabro::extension_minuscula(ruta);
    // Also covers a name whose extension is only blanks, which would otherwise show as a lone dot.
    if (!ext || tabro::recortar(*ext).empty()) return "archivo";
    return "." + *ext;
}

bool es_proyecto_vslk(const fs::path& ruta) {
    // Narrower than modulo_para_archivo, which also gives Sulko for "sql", "json" and "jsonl".
    return extension_entre(ruta, std::array<std::string_view, 1>{"vslk"});
}

bool es_archivo_vrcp(const fs::path& ruta) { return extension_entre(ruta, std::array<std::string_view, 1>{"vrcp"}); }

bool es_archivo_vdss(const fs::path& ruta) { return extension_entre(ruta, std::array<std::string_view, 1>{"vdss"}); }

void fijar_idioma_global(bool ingles) { g_idioma_ingles.store(ingles, std::memory_order_relaxed); }

// The comparison yields a bool, so this calls the overload above and not itself. Every value other
// than Ingles stores false.
void fijar_idioma_global(Idioma idioma) { fijar_idioma_global(idioma == Idioma::Ingles); }

bool idioma_global_ingles() { return g_idioma_ingles.load(std::memory_order_relaxed); }

}  // namespace velto
