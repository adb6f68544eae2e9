// How much memory a piece of work really takes: it runs in a child process (a fork of the
// test), whose peak resident size is measured from where it started. The sanitizers' shadow
// memory rules out `ulimit -v`; this bounds what the work touches instead.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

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

// The bytes by which the work raised the child's peak resident size, or none when the child
// could not run or ended abnormally (a crash fails the test that asked).
inline std::optional<std::size_t> pico_en_proceso_hijo(const std::function<void()>& trabajo) {
    int tubo[2];
    if (pipe(tubo) != 0) return std::nullopt;
    std::fflush(nullptr);
    const pid_t hijo = fork();
    if (hijo < 0) return std::nullopt;
    if (hijo == 0) {
        close(tubo[0]);
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);  // the peak starts again from the present size
            std::fclose(f);
        }
        const std::size_t antes = detalle::estado_proceso("VmRSS");
        trabajo();
        const std::size_t pico = detalle::estado_proceso("VmHWM");
        const std::size_t subida = pico > antes ? pico - antes : 0;
        const bool escrito = write(tubo[1], &subida, sizeof subida) == static_cast<ssize_t>(sizeof subida);
        _exit(escrito ? 0 : 1);
    }
    close(tubo[1]);
    std::size_t subida = 0;
    const bool leido = read(tubo[0], &subida, sizeof subida) == static_cast<ssize_t>(sizeof subida);
    close(tubo[0]);
    int estado = 0;
    waitpid(hijo, &estado, 0);
    if (!leido || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return std::nullopt;
    return subida;
}

}  // namespace prueba
