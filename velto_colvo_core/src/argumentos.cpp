// The installer's command line and the running programs of an installation.
#include "velto_colvo_core/instalador.hpp"

#include "velto_servicios/plataforma.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace colvo {

namespace {

// Both spellings of a flag work whatever language the messages are shown in, and a refusal quotes
// back the one that was typed.
struct Bandera {
    std::string_view es;
    std::string_view en;
};
constexpr Bandera kModificar{"--modificar", "--modify"};
constexpr Bandera kDesinstalar{"--desinstalar", "--uninstall"};
constexpr Bandera kRuta{"--ruta", "--path"};
constexpr Bandera kOrigen{"--origen", "--source"};

// The whole argument has to match, so a joined form such as "--ruta=/x" is none of the flags and
// ends as an unknown argument.
bool es(std::string_view a, const Bandera& b) { return a == b.es || a == b.en; }

}  // namespace

// Parsing stops at the first bad argument. The clash between modes is looked at only after the
// loop, so an unknown argument is reported before it. A flag given twice keeps its last folder.
std::expected<ArgumentosInstalador, TextoDoble> leer_argumentos(std::span<const std::string> argumentos,
                                                                std::string_view nombre_programa) {
    ArgumentosInstalador r;
    bool modificar = false;
    bool desinstalar = false;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (es(a, kModificar)) {
            modificar = true;
        } else if (es(a, kDesinstalar)) {
            desinstalar = true;
        } else if (es(a, kRuta) || es(a, kOrigen)) {
            // The bound is tested before the next element is read. An empty text counts as no
            // folder.
            if (i + 1 >= argumentos.size() || argumentos[i + 1].empty())
                return std::unexpected(TextoDoble{"Falta la carpeta después de '" + a + "'.",
                                                  "The folder is missing after '" + a + "'."});
            (es(a, kRuta) ? r.ruta : r.origen) = fs::path(argumentos[++i]);
        } else {
            return std::unexpected(TextoDoble{"Argumento desconocido: '" + a + "'.", "Unknown argument: '" + a + "'."});
        }
    }
    if (modificar && desinstalar) {
        return std::unexpected(
            TextoDoble{"Elige --modificar o --desinstalar, no ambos.", "Choose --modify or --uninstall, not both."});
    }
    const bool como_desinstalador = nombre_programa == velto::nombre_archivo_programa("velto_uninstall");
    // An explicit --modificar is tested before the program's name, so velto_uninstall can modify
    // too.
    if (modificar) {
        r.modo = ModoInstalador::Modificar;
    } else if (desinstalar || como_desinstalador) {
        r.modo = ModoInstalador::Desinstalar;
    }
    return r;
}

std::vector<std::string> programas_en_ejecucion(const fs::path& carpeta) {
    std::vector<std::string> nombres;
    std::error_code ec;
    // The exe links under /proc hold resolved paths, so the folder is resolved before comparing.
    // One that cannot be resolved gives an empty list.
    const fs::path propia = fs::canonical(carpeta, ec);
    if (ec) return nombres;
    const pid_t yo = ::getpid();
    for (fs::directory_iterator it("/proc", ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string nombre = it->path().filename().string();
        pid_t pid = 0;
        // The whole name has to be a number: "self" fails at once, and "12a" stops before its end.
        const auto [p, e] = std::from_chars(nombre.data(), nombre.data() + nombre.size(), pid);
        if (e != std::errc() || p != nombre.data() + nombre.size() || pid == yo) continue;
        std::error_code ec_enlace;
        // The link cannot be read for kernel threads or for many processes of other users; those
        // are skipped.
        std::string exe = fs::read_symlink(it->path() / "exe", ec_enlace).string();
        if (ec_enlace) continue;
        // A program whose file was replaced or removed still runs from the old one.
        constexpr std::string_view kBorrado = " (deleted)";
        if (exe.ends_with(kBorrado)) exe.resize(exe.size() - kBorrado.size());
        const fs::path ruta(exe);
        // Programs in sub-folders of the installation do not count.
        if (ruta.parent_path() != propia) continue;
        const std::string archivo = ruta.filename().string();
        bool de_la_suite = archivo == velto::nombre_archivo_programa("velto_colvo") ||
                           archivo == velto::nombre_archivo_programa("velto_uninstall");
        for (const velto::ModuloSuite& m : velto::tabla_modulos())
            de_la_suite |= archivo == velto::nombre_archivo_programa(m.id);
        // Two windows of one program give one name.
        if (de_la_suite && std::ranges::find(nombres, archivo) == nombres.end()) nombres.push_back(archivo);
    }
    std::ranges::sort(nombres);
    return nombres;
}

}  // namespace colvo
