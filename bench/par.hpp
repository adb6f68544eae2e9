// Small helpers shared by the benchmarks: running a peer program, a scratch folder,
// resident memory, the seeded data generator and sqlite3's own timings.
#pragma once

#include "tabro_core/tabla.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <fstream>
#include <sstream>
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

// xorshift64 from a fixed seed, so every run measures the same data.
struct Aleatorio {
    static constexpr std::uint64_t kSemilla = 0x9E3779B97F4A7C15ULL;
    std::uint64_t s = kSemilla;

    Aleatorio() = default;
    explicit Aleatorio(std::uint64_t semilla) : s(semilla) {}

    std::uint64_t operator()() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    std::size_t hasta(std::size_t n) { return static_cast<std::size_t>((*this)() % n); }
};

// A word of 3 to 2 + `variacion` letters; `con_mayusculas` makes about one letter in four
// upper case.
inline std::string palabra(Aleatorio& r, std::size_t variacion = 9, bool con_mayusculas = false) {
    std::string p;
    const std::size_t n = 3 + r.hasta(variacion);
    for (std::size_t i = 0; i < n; ++i) {
        const char base = con_mayusculas && r.hasta(4) == 0 ? 'A' : 'a';
        p.push_back(static_cast<char>(base + static_cast<char>(r.hasta(26))));
    }
    return p;
}

// The table's rows (no header) as CSV for a peer to import: each cell's plain text, no quoting.
inline void escribir_csv(const std::string& ruta, const tabro::TablaDatos& t) {
    std::ostringstream csv;
    for (const tabro::Fila& fila : t.filas) {
        for (std::size_t j = 0; j < fila.size(); ++j) {
            if (j) csv << ',';
            csv << fila[j].a_texto();
        }
        csv << '\n';
    }
    escribir_archivo(ruta, csv.str());
}

// Runs `sqlite3 -batch :memory:` on the script file `guion` (output to `salida`) and returns
// the sum of its ".timer on" lines ("Run Time: real S ..."), which must be `tiempos` in number.
inline std::expected<double, const char*> segundos_sqlite(const std::string& guion, const std::string& salida,
                                                          int tiempos) {
    if (ejecutar({"sqlite3", "-batch", ":memory:"}, guion, salida) != 0) return std::unexpected("sqlite3 falló");
    std::ifstream in(salida);
    std::string linea;
    constexpr std::string_view kTiempo = "Run Time: real ";
    double segundos = 0;
    int leidos = 0;
    while (std::getline(in, linea)) {
        if (linea.starts_with(kTiempo)) {
            segundos += std::stod(linea.substr(kTiempo.size()));
            ++leidos;
        }
    }
    if (leidos != tiempos) {
        return std::unexpected(tiempos == 1 ? "sqlite3 no dio su tiempo" : "sqlite3 no dio sus tiempos");
    }
    return segundos;
}

// The peer side of a manual-time benchmark: every iteration runs the script `sql` in sqlite3
// and counts the sum of its `tiempos` timer lines as the iteration's time.
inline void medir_sqlite(benchmark::State& state, const std::string& nombre, const std::string& sql, int tiempos) {
    if (!hay_programa("sqlite3")) {
        state.SkipWithError("sqlite3 no está instalado");
        return;
    }
    const std::string dir = directorio_temporal();
    const std::string guion = dir + "/" + nombre + ".sql", salida = dir + "/" + nombre + ".txt";
    escribir_archivo(guion, sql);
    for (auto _ : state) {
        const auto segundos = segundos_sqlite(guion, salida, tiempos);
        if (!segundos) {
            state.SkipWithError(segundos.error());
            return;
        }
        state.SetIterationTime(*segundos);
    }
}

}  // namespace velto_bench
