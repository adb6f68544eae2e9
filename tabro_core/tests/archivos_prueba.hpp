// Fixtures, a memory gauge and a fixed-seed generator for the tests of the loaders, readers
// and writers (their temporary folders: carpeta_temporal.hpp).
#pragma once

#include <gtest/gtest.h>

#include "carpeta_temporal.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace prueba {

inline std::filesystem::path dato(std::string_view nombre) {
    return std::filesystem::path(VELTO_TEST_DATA) / "libros" / nombre;
}

// A fixture made to hurt a reader (data/hostiles).
inline std::filesystem::path hostil(std::string_view nombre) {
    return std::filesystem::path(VELTO_TEST_DATA) / "hostiles" / nombre;
}

// A line "Clave:  N kB" of /proc/self/status, in bytes; 0 when there is none.
inline std::size_t estado_kb(std::string_view clave) {
    std::ifstream f("/proc/self/status");
    std::string linea;
    while (std::getline(f, linea))
        if (linea.starts_with(clave)) return std::stoull(linea.substr(clave.size())) * 1024;
    return 0;
}

// How far the resident memory rose above where it stood while `fn` ran (the peak is reset
// first through /proc/self/clear_refs).
template <class F>
std::size_t subida_de_memoria(F&& fn) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const std::size_t antes = estado_kb("VmRSS:");
    fn();
    const std::size_t pico = estado_kb("VmHWM:");
    return pico > antes ? pico - antes : 0;
}

// xorshift64 from a fixed seed: the same "random" texts on every run. `azar(n)` is in [0, n).
class Azar {
public:
    explicit Azar(std::uint64_t semilla) : s_(semilla) {}
    std::uint64_t operator()(std::uint64_t n) {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_ % n;
    }
    // One of the choices, as likely as any other.
    template <class T, std::size_t N>
    const T& de(const T (&opciones)[N]) {
        return opciones[(*this)(N)];
    }

private:
    std::uint64_t s_;
};

// Truncated copies and copies with eight bytes flipped at every step.
template <class F>
void truncar_y_danar(const std::string& bytes, F&& probar) {
    const std::size_t paso = std::max<std::size_t>(1, bytes.size() / 41);
    for (std::size_t n = 0; n < bytes.size(); n += paso) probar(bytes.substr(0, n));
    for (std::size_t pos = 0; pos + 8 < bytes.size(); pos += paso) {
        std::string danado = bytes;
        for (std::size_t k = 0; k < 8; ++k) danado[pos + k] = static_cast<char>(danado[pos + k] ^ 0x5A);
        probar(danado);
    }
}

}  // namespace prueba
