// Byte tests shared by the JSON reader and writer, eight bytes at a time.
#pragma once

#include <cstdint>
#include <cstring>

namespace tabro::json::detalle {

inline constexpr std::uint64_t kUnos = 0x0101010101010101ULL;
inline constexpr std::uint64_t kAltos = 0x8080808080808080ULL;

// Eight bytes from p as one word.
inline std::uint64_t palabra(const char* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, 8);
    return w;
}

// Non-zero when one of the word's bytes is a quote, a backslash or a control character,
// the bytes a JSON string cannot hold as they are (a test exact as to whether any is).
inline std::uint64_t marcas_de_escape(std::uint64_t w) {
    auto tiene_cero = [](std::uint64_t v) { return (v - kUnos) & ~v & kAltos; };
    return tiene_cero(w ^ (kUnos * '"')) | tiene_cero(w ^ (kUnos * '\\')) | ((w - kUnos * 0x20) & ~w & kAltos);
}

}  // namespace tabro::json::detalle
