// Linux side of the platform layer.
#include "velto_servicios/plataforma.hpp"

#include "tabro_core/archivo.hpp"
#include "velto_servicios/trabajo.hpp"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velto {

namespace fs = std::filesystem;

std::optional<std::string> variable_entorno(const char* nombre) {
    const char* v = std::getenv(nombre);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

namespace {

// An XDG variable counts only when it holds an absolute path.
std::optional<fs::path> variable_xdg(const char* nombre) {
    auto v = variable_entorno(nombre);
    if (!v || v->empty() || (*v)[0] != '/') return std::nullopt;
    return fs::path(*v);
}

std::optional<fs::path> carpeta_personal() {
    if (auto home = variable_entorno("HOME"); home && !home->empty()) return fs::path(*home);
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* res = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res != nullptr &&
        res->pw_dir != nullptr && res->pw_dir[0] != '\0')
        return fs::path(res->pw_dir);
    return std::nullopt;
}

// A folder of user-dirs.dirs (clave "XDG_DOCUMENTS_DIR="): "$HOME/Documentos" with $HOME expanded.
std::optional<fs::path> carpeta_de_user_dirs(const fs::path& home, std::string_view clave) {
    fs::path archivo = variable_xdg("XDG_CONFIG_HOME").value_or(home / ".config") / "user-dirs.dirs";
    std::ifstream in(archivo);
    std::string linea;
    while (std::getline(in, linea)) {
        std::string_view l = linea;
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        if (!l.starts_with(clave)) continue;
        l.remove_prefix(clave.size());
        if (l.size() < 2 || l.front() != '"') return std::nullopt;
        auto fin = l.find('"', 1);
        if (fin == std::string_view::npos) return std::nullopt;
        std::string_view valor = l.substr(1, fin - 1);
        if (valor.starts_with("$HOME")) return home / fs::path(std::string(valor.substr(5))).relative_path();
        if (!valor.starts_with("/")) return std::nullopt;
        return fs::path(std::string(valor));
    }
    return std::nullopt;
}

// Children started here are reaped by one worker that looks at them a few times a second
// and ends when none is left; it never blocks in waitpid, so it stops at once when the
// program ends (children still running then are reaped by the system).
struct Recolector {
    std::mutex mutex;
    std::condition_variable_any cambio;
    std::vector<pid_t> hijos;
    bool hilo_vivo = false;
};

Recolector& recolector() {
    static auto* r = new Recolector;  // never destroyed: its worker may outlive main
    return *r;
}

void recoger_en_segundo_plano(pid_t pid) {
    Recolector& r = recolector();
    {
        std::lock_guard lock(r.mutex);
        r.hijos.push_back(pid);
        if (r.hilo_vivo) return;
        r.hilo_vivo = true;
    }
    HiloTrabajo hilo([&r](std::stop_token parada) {
        std::unique_lock lock(r.mutex);
        while (true) {
            std::erase_if(r.hijos, [](pid_t p) {
                int estado = 0;
                const pid_t w = waitpid(p, &estado, WNOHANG);
                return w == p || (w < 0 && errno != EINTR);
            });
            if (r.hijos.empty() || parada.stop_requested()) break;
            r.cambio.wait_for(lock, parada, std::chrono::milliseconds(200), [] { return false; });
        }
        r.hilo_vivo = false;
    });
    std::move(hilo).soltar();
}

}  // namespace

std::optional<fs::path> carpeta_config_usuario() {
    if (auto appdata = variable_entorno("APPDATA")) return fs::path(*appdata);
    if (auto xdg = variable_xdg("XDG_CONFIG_HOME")) return xdg;
    if (auto home = carpeta_personal()) return *home / ".config";
    return std::nullopt;
}

fs::path carpeta_datos_usuario() {
    if (auto xdg = variable_xdg("XDG_DATA_HOME")) return *xdg;
    return carpeta_personal().value_or(fs::path("/tmp")) / ".local" / "share";
}

fs::path carpeta_documentos_usuario() {
    auto home = carpeta_personal();
    if (!home) return fs::current_path() / "Documents";
    if (auto d = carpeta_de_user_dirs(*home, "XDG_DOCUMENTS_DIR=")) return *d;
    return *home / "Documents";
}

std::optional<fs::path> carpeta_personal_usuario() { return carpeta_personal(); }

std::optional<fs::path> carpeta_escritorio_usuario() {
    auto home = carpeta_personal();
    if (!home) return std::nullopt;
    if (auto d = carpeta_de_user_dirs(*home, "XDG_DESKTOP_DIR=")) return *d;
    return *home / "Desktop";
}

std::optional<fs::path> carpeta_config_escritorio() {
    if (auto xdg = variable_xdg("XDG_CONFIG_HOME")) return xdg;
    if (auto home = carpeta_personal()) return *home / ".config";
    return std::nullopt;
}

std::expected<fs::path, std::string> carpeta_temporal_privada() {
    // On disk, not in $XDG_RUNTIME_DIR: that is a small folder in memory on most desktops,
    // and a bridge document can be hundreds of MB.
    fs::path carpeta;
    if (auto cache = variable_xdg("XDG_CACHE_HOME")) {
        carpeta = *cache / "velto";
    } else if (auto home = carpeta_personal()) {
        carpeta = *home / ".cache" / "velto";
    } else {
        return std::unexpected(std::string("No se pudo crear la carpeta temporal privada: no se conoce la carpeta personal."));
    }
    const std::string texto = carpeta.string();
    std::error_code ec;
    fs::create_directories(carpeta.parent_path(), ec);
    if (mkdir(texto.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected("No se pudo crear la carpeta temporal privada '" + texto +
                               "': " + tabro::texto_error_sistema(errno));
    }
    struct stat st {};
    if (lstat(texto.c_str(), &st) != 0) {
        return std::unexpected("No se pudo crear la carpeta temporal privada '" + texto +
                               "': " + tabro::texto_error_sistema(errno));
    }
    // Someone else's folder (or a link planted under the shared /tmp) is never used.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        return std::unexpected("La carpeta temporal '" + texto +
                               "' no es segura: no es una carpeta propia del usuario.");
    }
    if ((st.st_mode & 0077) != 0 && chmod(texto.c_str(), 0700) != 0) {
        return std::unexpected("La carpeta temporal '" + texto +
                               "' no es segura: otros usuarios pueden acceder a ella.");
    }
    return carpeta;
}

std::optional<fs::path> ruta_programa_actual() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec || p.empty()) return std::nullopt;
    return p;
}

std::string nombre_archivo_programa(std::string_view id_modulo) { return std::string(id_modulo); }

std::string argumento_ruta_seguro(std::string_view ruta) {
    if (ruta.starts_with('-')) return "./" + std::string(ruta);
    return std::string(ruta);
}

std::expected<void, std::string> iniciar_programa(const fs::path& programa,
                                                  std::span<const std::string> argumentos) {
    const std::string nombre = programa.string();
    // A bare name is looked up in the absolute folders of the search path only, and the
    // path found is what starts: an empty or relative entry never runs a program from the
    // working folder. A name with a folder is used as it is.
    fs::path ejecutable = programa;
    if (nombre.find('/') == std::string::npos) {
        auto encontrado = buscar_programa(nombre);
        if (!encontrado) return std::unexpected(tabro::texto_error_sistema(ENOENT));
        ejecutable = std::move(*encontrado);
    }
    std::vector<char*> argv;
    argv.reserve(argumentos.size() + 2);
    argv.push_back(const_cast<char*>(nombre.c_str()));
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int r = posix_spawn(&pid, ejecutable.c_str(), nullptr, nullptr, argv.data(), environ);
    if (r != 0) return std::unexpected(tabro::texto_error_sistema(r));
    recoger_en_segundo_plano(pid);
    return {};
}

std::expected<void, std::string> abrir_con_aplicacion_predeterminada(const fs::path& destino) {
    std::string arg = destino.string();
    // Addresses go as they are; paths are made absolute so none can look like an option.
    if (arg.find("://") == std::string::npos) {
        std::error_code ec;
        fs::path absoluto = fs::absolute(destino, ec);
        if (!ec) arg = absoluto.string();
    }
    const std::string args[] = {argumento_ruta_seguro(arg)};
    return iniciar_programa("xdg-open", args);
}

std::string nombre_equipo_sistema() {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return std::string(buf);
}

std::string_view nombre_sistema_operativo() { return "linux"; }

std::string_view nombre_arquitectura() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "x86";
#elif defined(__arm__)
    return "arm";
#elif defined(__riscv)
    return "riscv64";
#else
    return "desconocida";
#endif
}


}  // namespace velto
