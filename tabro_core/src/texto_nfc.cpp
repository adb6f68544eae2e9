// Canonical composition (NFC) through ICU, kept apart like the case mapping: a letter
// typed or pasted as a base and its combining marks ("e" + U+0301) becomes the one
// precomposed letter that fonts and encodings know ("é").
#include "tabro_core/texto.hpp"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

namespace tabro {

namespace {

const icu::Normalizer2* normalizador_nfc() {
    static const icu::Normalizer2* const n = [] {
        UErrorCode err = U_ZERO_ERROR;
        const icu::Normalizer2* r = icu::Normalizer2::getNFCInstance(err);
        return U_FAILURE(err) ? nullptr : r;
    }();
    return n;
}

// Every code point below U+0300 is NFC whatever follows it, and a combining mark or any
// other character that composition could change starts with a byte of 0xCC or more.
bool sin_composicion_posible(std::string_view texto) noexcept {
    for (const char c : texto)
        if (static_cast<unsigned char>(c) >= 0xCC) return false;
    return true;
}

}  // namespace

bool es_nfc(std::string_view texto) {
    if (sin_composicion_posible(texto)) return true;
    const icu::Normalizer2* n = normalizador_nfc();
    if (!n) return true;
    UErrorCode err = U_ZERO_ERROR;
    const bool r = n->isNormalizedUTF8(icu::StringPiece(texto.data(), static_cast<int32_t>(texto.size())), err);
    return U_FAILURE(err) || r;
}

std::string componer_nfc(std::string_view texto) {
    if (es_nfc(texto)) return std::string(texto);
    std::string salida;
    salida.reserve(texto.size());
    icu::StringByteSink<std::string> destino(&salida, static_cast<int32_t>(texto.size()));
    UErrorCode err = U_ZERO_ERROR;
    normalizador_nfc()->normalizeUTF8(0, icu::StringPiece(texto.data(), static_cast<int32_t>(texto.size())), destino,
                                      nullptr, err);
    if (U_FAILURE(err)) return std::string(texto);
    return salida;
}

}  // namespace tabro
