// Real tools as judges of what the suite writes, for every library's tests: one runner that
// starts a program with an argument vector and captures its output and exit status, and on
// it Debian's Python (where openpyxl lives), LibreOffice headless and the shell.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carpeta_temporal.hpp"

extern char** environ;

namespace prueba {

// Sets (or unsets, with nullopt) an environment variable until the end of the scope, for the
// code under test and the programs a test starts.
class VariableEntorno {
public:
    VariableEntorno(const char* nombre, std::optional<std::string> valor) : nombre_(nombre) {
        if (const char* v = std::getenv(nombre)) previo_ = v;
        if (valor)
            setenv(nombre, valor->c_str(), 1);
        else
            unsetenv(nombre);
    }
    ~VariableEntorno() {
        if (previo_)
            setenv(nombre_, previo_->c_str(), 1);
        else
            unsetenv(nombre_);
    }
    VariableEntorno(const VariableEntorno&) = delete;
    VariableEntorno& operator=(const VariableEntorno&) = delete;

private:
    const char* nombre_;
    std::optional<std::string> previo_;
};

struct Salida {
    int codigo = -1;    // exit status; 128 + the signal that ended it; -1 when it did not start
    std::string texto;  // standard output, with standard error unless told otherwise
};

struct OpcionesOrden {
    std::filesystem::path carpeta;      // working folder; this one when empty
    std::vector<std::string> entorno;   // "NOMBRE=valor" added to (or replacing in) ours
    std::filesystem::path entrada;      // file read as standard input; /dev/null when empty
    bool con_errores = true;            // standard error joined to the output, else left as ours
};

// Runs `argumentos[0]` (looked up in PATH when it has no '/') with the rest as its
// arguments, no shell in between, and waits for it.
inline Salida ejecutar(const std::vector<std::string>& argumentos, const OpcionesOrden& o = {}) {
    Salida s;
    if (argumentos.empty()) return s;
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0) return s;
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    const std::string entrada = o.entrada.empty() ? std::string("/dev/null") : o.entrada.string();
    posix_spawn_file_actions_addopen(&acciones, 0, entrada.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 1);
    if (o.con_errores) posix_spawn_file_actions_adddup2(&acciones, tubo[1], 2);
    const std::string carpeta = o.carpeta.string();
    if (!o.carpeta.empty()) posix_spawn_file_actions_addchdir_np(&acciones, carpeta.c_str());

    std::vector<std::string> entorno;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view actual(*e);
        bool reemplazada = false;
        for (const std::string& nueva : o.entorno)
            reemplazada = reemplazada || actual.substr(0, actual.find('=') + 1) == nueva.substr(0, nueva.find('=') + 1);
        if (!reemplazada) entorno.emplace_back(actual);
    }
    entorno.insert(entorno.end(), o.entorno.begin(), o.entorno.end());
    std::vector<char*> envp;
    for (std::string& e : entorno) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copia = argumentos;
    std::vector<char*> argv;
    for (std::string& a : copia) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int r = posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acciones);
    close(tubo[1]);
    if (r != 0) {
        close(tubo[0]);
        s.texto = "no se pudo ejecutar " + argumentos[0];
        return s;
    }
    char bufer[4096];
    for (ssize_t n; (n = read(tubo[0], bufer, sizeof bufer)) != 0;) {
        if (n > 0) s.texto.append(bufer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    close(tubo[0]);
    int estado = 0;
    while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    s.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : WIFSIGNALED(estado) ? 128 + WTERMSIG(estado) : -1;
    return s;
}

// A command line the test wrote itself (pipes, redirections), run by /bin/sh.
inline Salida ejecutar_shell(const std::string& orden, const OpcionesOrden& o = {}) {
    return ejecutar({"/bin/sh", "-c", orden}, o);
}

// The text quoted for the shell, whatever it holds.
inline std::string citar_shell(std::string_view s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += "'\\''";
        else r.push_back(c);
    }
    return r + "'";
}

// Whether `nombre` is an executable program in PATH (or at that path, with a '/').
inline bool hay_programa(std::string_view nombre) {
    if (nombre.find('/') != std::string_view::npos) return access(std::string(nombre).c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view resto = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!resto.empty()) {
        const auto fin = resto.find(':');
        const std::string_view dir = resto.substr(0, fin);
        if (!dir.empty() && access((std::string(dir) + "/" + std::string(nombre)).c_str(), X_OK) == 0) return true;
        resto = fin == std::string_view::npos ? std::string_view() : resto.substr(fin + 1);
    }
    return false;
}

// Debian's Python: the first python3 on a machine's path may be another one without its
// packages.
inline constexpr const char* kPython = "/usr/bin/python3";

// The script written into the folder and run there by Debian's Python with these arguments.
inline Salida python(const CarpetaPrueba& carpeta, std::string_view guion, std::vector<std::string> argumentos = {}) {
    const auto ruta = carpeta.escribir("prueba.py", guion);
    argumentos.insert(argumentos.begin(), {kPython, ruta.string()});
    OpcionesOrden o;
    o.carpeta = carpeta.ruta();
    return ejecutar(argumentos, o);
}

inline bool hay_openpyxl() { return ejecutar({kPython, "-c", "import openpyxl"}).codigo == 0; }

// Python's json.tool accepts the file; its complaint otherwise.
inline testing::AssertionResult json_valido_para_python(const std::filesystem::path& ruta) {
    const Salida s = ejecutar({kPython, "-m", "json.tool", ruta.string()});
    if (s.codigo == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "json.tool refused " << ruta << ": " << s.texto;
}

// `archivo` converted by LibreOffice headless to `formato` (--convert-to's value, a filter
// with options allowed) into `destino`, with `filtro_entrada` as --infilter when given. With
// the C locale, so numbers are read and written with a point whatever the machine's
// language, and HOME and a profile of its own in `destino`, so that another LibreOffice
// running meanwhile does not take the call and nothing of the user's is read or changed.
inline Salida convertir_con_libreoffice(const std::filesystem::path& archivo, std::string_view formato,
                                        const std::filesystem::path& destino, std::string_view filtro_entrada = {}) {
    std::vector<std::string> argumentos = {"timeout", "300", "soffice",
                                           "-env:UserInstallation=file://" + (destino / "perfil_libreoffice").string(),
                                           "--headless", "--norestore"};
    if (!filtro_entrada.empty()) argumentos.push_back("--infilter=" + std::string(filtro_entrada));
    argumentos.insert(argumentos.end(), {"--convert-to", std::string(formato), "--outdir", destino.string(), archivo.string()});
    OpcionesOrden o;
    o.carpeta = destino;
    o.entorno = {"LC_ALL=C.UTF-8", "HOME=" + destino.string()};
    return ejecutar(argumentos, o);
}

}  // namespace prueba
