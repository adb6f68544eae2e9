// Unicode case mapping through ICU, kept apart so that a program which never maps case does
// not load the Unicode library.
#include "tabro_core/texto.hpp"

#include <unicode/ucasemap.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tabro {

namespace {

struct CerrarMapa {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

UCaseMap* mapa_raiz() {
    thread_local std::unique_ptr<UCaseMap, CerrarMapa> mapa = [] {
        UErrorCode err = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CerrarMapa>(ucasemap_open("", 0, &err));
    }();
    return mapa.get();
}

using FuncionCaso = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string mapear_caso(std::string_view texto, FuncionCaso f) {
    // Ill-formed bytes first become U+FFFD so ICU sees well-formed input.
    std::string entrada = utf8_con_reemplazo(texto);
    std::string salida(entrada.size() + entrada.size() / 2 + 8, '\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = f(mapa_raiz(), salida.data(), static_cast<int32_t>(salida.size()), entrada.data(),
                  static_cast<int32_t>(entrada.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        salida.assign(static_cast<std::size_t>(n), '\0');
        err = U_ZERO_ERROR;
        n = f(mapa_raiz(), salida.data(), static_cast<int32_t>(salida.size()), entrada.data(),
              static_cast<int32_t>(entrada.size()), &err);
    }
    if (U_FAILURE(err)) return entrada;
    salida.resize(static_cast<std::size_t>(n));
    return salida;
}

// Latin-1's letters past ASCII (U+0080 to U+00FF) take two bytes, C2 or C3 and one of 80 to
// BF. Their lower case is their own code point plus 0x20 from U+00C0 to U+00DE but U+00D7,
// and their own code point for all the others: the full mapping changes none of them in
// any other way. Appends the lower case of a text made of such letters and ASCII and gives
// true; for any other text it gives false with `destino` as it was.
bool anexar_minusculas_latin1(std::string& destino, std::string_view texto) {
    const std::size_t inicio = destino.size();
    destino.resize(inicio + texto.size());
    char* d = destino.data() + inicio;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // Eight bytes at once: 0x20 added to the bytes from A to Z (sums over the low seven
        // bits of each byte tell where it lies, and carry into no other), the word kept up to
        // its first byte past ASCII, which the steps below take.
        while (texto.size() - i >= 8) {
            constexpr std::uint64_t kUnos = 0x0101010101010101ULL, kAltos = 0x8080808080808080ULL;
            std::uint64_t w = 0;
            std::memcpy(&w, texto.data() + i, 8);
            const std::uint64_t bajos = w & ~kAltos;
            const std::uint64_t desde_a = bajos + kUnos * (0x80 - 'A'), tras_z = bajos + kUnos * (0x80 - 'Z' - 1);
            const std::uint64_t minuscula = w | ((desde_a & ~tras_z & ~w & kAltos) >> 2);
            std::memcpy(d + i, &minuscula, 8);
            const std::uint64_t altos = w & kAltos;
            if (altos == 0) {
                i += 8;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) {
                i += static_cast<std::size_t>(std::countr_zero(altos)) / 8;
            } else {
                i += static_cast<std::size_t>(std::countl_zero(altos)) / 8;
            }
            break;
        }
        if (i == texto.size()) break;
        const auto c = static_cast<unsigned char>(texto[i]);
        if (c < 0x80) {
            d[i] = minuscula_ascii(static_cast<char>(c));
            continue;
        }
        const auto siguiente = i + 1 < texto.size() ? static_cast<unsigned char>(texto[i + 1]) : 0;
        if ((c != 0xC2 && c != 0xC3) || siguiente < 0x80 || siguiente > 0xBF) {
            destino.resize(inicio);
            return false;
        }
        d[i] = static_cast<char>(c);
        const bool mayuscula = c == 0xC3 && siguiente <= 0x9E && siguiente != 0x97;
        d[++i] = static_cast<char>(mayuscula ? siguiente + 0x20 : siguiente);
    }
    return true;
}

}  // namespace

void anexar_minusculas(std::string& destino, std::string_view texto) {
    if (!anexar_minusculas_latin1(destino, texto)) destino += mapear_caso(texto, ucasemap_utf8ToLower);
}

std::string a_minusculas(std::string_view texto) {
    std::string r;
    anexar_minusculas(r, texto);
    return r;
}

std::string a_mayusculas(std::string_view texto) {
    if (solo_ascii(texto)) {
        return a_mayusculas_ascii(texto);
    }
    return mapear_caso(texto, ucasemap_utf8ToUpper);
}

}  // namespace tabro
