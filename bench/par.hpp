// Small helpers shared by the benchmarks: running a peer program, a scratch folder,
// resident memory.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace velto_bench {

// Runs a program by argument vector (looked up on PATH when it has no "/"), standard input
// from `entrada` (or /dev/null), standard output to `salida` (or /dev/null). `entorno` entries
// ("NAME=value") are added to the environment. Returns the exit status, -1 when it cannot start.
inline int ejecutar(const std::vector<std::string>& argv, const std::string& entrada = "/dev/null",
                    const std::string& salida = "/dev/null", const std::vector<std::string>& entorno = {}) {
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 0, entrada.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 1, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_textos;
    for (char** e = environ; *e; ++e) env_textos.emplace_back(*e);
    for (const auto& e : entorno) env_textos.push_back(e);
    std::vector<char*> env;
    for (auto& e : env_textos) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, args[0], &acciones, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&acciones);
    if (err != 0) return -1;
    int estado = 0;
    if (waitpid(pid, &estado, 0) < 0) return -1;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// True when `nombre` is an executable on PATH (or an executable path).
inline bool hay_programa(std::string_view nombre) {
    if (nombre.find('/') != std::string_view::npos) return access(std::string(nombre).c_str(), X_OK) == 0;
    const char* path = getenv("PATH");
    std::string_view resto = path ? path : "/usr/bin:/bin";
    while (!resto.empty()) {
        std::size_t fin = resto.find(':');
        std::string dir(resto.substr(0, fin));
        if (!dir.empty() && access((dir + "/" + std::string(nombre)).c_str(), X_OK) == 0) return true;
        if (fin == std::string_view::npos) break;
        resto.remove_prefix(fin + 1);
    }
    return false;
}

// One fresh scratch folder per executable, removed at exit.
inline const std::string& directorio_temporal() {
    static const std::string dir = [] {
        std::string plantilla = "/tmp/velto-bench-XXXXXX";
        char* d = mkdtemp(plantilla.data());
        std::string r = d ? d : "/tmp";
        static std::string para_borrar;
        para_borrar = r;
        std::atexit([] {
            if (para_borrar != "/tmp") ejecutar({"rm", "-rf", para_borrar});
        });
        return r;
    }();
    return dir;
}

inline void escribir_archivo(const std::string& ruta, std::string_view bytes) {
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Resident set size of this process in bytes (VmRSS).
inline std::size_t memoria_residente() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long total = 0, residente = 0;
    int leidos = std::fscanf(f, "%lu %lu", &total, &residente);
    std::fclose(f);
    if (leidos != 2) return 0;
    return static_cast<std::size_t>(residente) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace velto_bench
