// What a whole-process benchmark driver prints for the harness: one "name=value" per line on
// standard output, failures on standard error, and the cost of the timed operation.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace velto_bench {

inline void informar(std::string_view nombre, double valor) {
    char buf[64];
    const auto fin = std::to_chars(buf, buf + sizeof buf, valor).ptr;
    std::string linea(nombre);
    linea += '=';
    linea.append(buf, fin);
    linea += '\n';
    std::fwrite(linea.data(), 1, linea.size(), stdout);
}

inline int fallar(std::string_view que) {
    std::fwrite(que.data(), 1, que.size(), stderr);
    std::fputc('\n', stderr);
    return 1;
}

// Wall time of the operation, and beside it the processor time and page faults it cost
// (user and system, every thread of the process): a busy machine stretches the first, not the others.
class Cronometro {
public:
    using Reloj = std::chrono::steady_clock;

    Cronometro() : inicio_(Reloj::now()), uso_(uso()) {}
    double segundos() const { return std::chrono::duration<double>(Reloj::now() - inicio_).count(); }
    void informar_uso() const {
        const rusage ahora = uso();
        const auto s = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
        informar("segundos_usuario", s(ahora.ru_utime) - s(uso_.ru_utime));
        informar("segundos_sistema", s(ahora.ru_stime) - s(uso_.ru_stime));
        informar("fallos_pagina", static_cast<double>(ahora.ru_minflt - uso_.ru_minflt));
    }
    // The operation's seconds since the start, then what it cost.
    void informar_operacion() const {
        informar("segundos", segundos());
        informar_uso();
    }

private:
    static rusage uso() {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        return r;
    }
    Reloj::time_point inicio_;
    rusage uso_;
};

// Resident set size of this process in bytes (VmRSS).
inline double residente() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long total = 0, paginas = 0;
    const int leidos = std::fscanf(f, "%lu %lu", &total, &paginas);
    std::fclose(f);
    return leidos == 2 ? static_cast<double>(paginas) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0;
}

// Peak resident size (VmHWM) in bytes since the last reset; `reiniciar_pico` starts it again
// from the present size.
inline double pico_residente() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char linea[256];
    double kb = 0;
    while (std::fgets(linea, sizeof linea, f))
        if (std::strncmp(linea, "VmHWM:", 6) == 0) kb = std::strtod(linea + 6, nullptr);
    std::fclose(f);
    return kb * 1024;
}
inline void reiniciar_pico() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

}  // namespace velto_bench
