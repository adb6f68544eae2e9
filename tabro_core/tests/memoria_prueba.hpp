// How much memory a piece of work really takes: it runs in a child process (a fork of the
// test), whose peak resident size is measured from where it started. The sanitizers' shadow
// memory rules out a fixed `ulimit -v`; this bounds what the work touches instead, or holds
// the child to a margin of address space over what it already has.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace prueba {

namespace detalle {

// A line "<campo>: <kB> kB" of /proc/self/status, in bytes.
inline std::size_t estado_proceso(const char* campo) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char linea[256];
    std::size_t kb = 0;
    const std::size_t largo = std::strlen(campo);
    while (std::fgets(linea, sizeof linea, f) != nullptr) {
        if (std::strncmp(linea, campo, largo) == 0 && linea[largo] == ':') kb = std::strtoull(linea + largo + 1, nullptr, 10);
    }
    std::fclose(f);
    return kb * 1024;
}

}  // namespace detalle

// What `hijo` returns, run in a child process (a fork of the test) and sent back through a
// pipe; none when the child could not run or ended abnormally.
inline std::optional<std::string> en_proceso_hijo(const std::function<std::string()>& hijo) {
    int tubo[2];
    if (pipe(tubo) != 0) return std::nullopt;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        close(tubo[0]);
        const std::string dicho = hijo();
        const bool escrito = write(tubo[1], dicho.data(), dicho.size()) == static_cast<ssize_t>(dicho.size());
        _exit(escrito ? 0 : 1);
    }
    close(tubo[1]);
    std::string dicho;
    char pieza[4096];
    for (ssize_t n; (n = read(tubo[0], pieza, sizeof pieza)) > 0;) dicho.append(pieza, static_cast<std::size_t>(n));
    close(tubo[0]);
    int estado = 0;
    waitpid(pid, &estado, 0);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return std::nullopt;
    return dicho;
}

// The bytes by which the work raised the child's peak resident size, or none when the child
// could not run or ended abnormally (a crash fails the test that asked).
inline std::optional<std::size_t> pico_en_proceso_hijo(const std::function<void()>& trabajo) {
    const auto dicho = en_proceso_hijo([&] {
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);  // the peak starts again from the present size
            std::fclose(f);
        }
        const std::size_t antes = detalle::estado_proceso("VmRSS");
        trabajo();
        const std::size_t pico = detalle::estado_proceso("VmHWM");
        const std::size_t subida = pico > antes ? pico - antes : 0;
        return std::string(reinterpret_cast<const char*>(&subida), sizeof subida);
    });
    if (!dicho || dicho->size() != sizeof(std::size_t)) return std::nullopt;
    std::size_t subida = 0;
    std::memcpy(&subida, dicho->data(), sizeof subida);
    return subida;
}

// What `trabajo` says, run in a child whose address space may grow by `margen` bytes past
// what it had, as `ulimit -v` holds a program (the memory the system reports to the table
// loaders shrinks to that); none when the child ended abnormally.
inline std::optional<std::string> dicho_con_tope_de_memoria(std::size_t margen,
                                                            const std::function<std::string()>& trabajo) {
    return en_proceso_hijo([&] {
        std::size_t paginas = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%zu", &paginas) != 1) paginas = 0;
            std::fclose(f);
        }
        const auto tope = static_cast<rlim_t>(paginas * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + margen);
        const rlimit limite{tope, tope};
        if (setrlimit(RLIMIT_AS, &limite) != 0) _exit(2);
        return trabajo();
    });
}

}  // namespace prueba
