// Text decoding for the delimited-text loaders.
#include "tabro_core/decodificacion.hpp"

#include "comunes.hpp"
#include "tabro_core/archivo.hpp"
#include "tabro_core/texto.hpp"

#include <array>

namespace tabro {

namespace {

using detalle::kMarcaUtf8;

// Code points of bytes 0x80..0x9F; the rest of windows-1252 is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252Alto = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool empieza_con(std::string_view t, std::string_view p) noexcept {
    return t.size() >= p.size() && t.substr(0, p.size()) == p;
}

}  // namespace

// Every byte maps to a code point, so this decoding cannot fail, which makes it fit as the last
// resort of decodificar_texto_en. Byte 0x80 takes entry 0 of the table and becomes U+20AC; 0xE9
// becomes U+00E9 directly.
std::string decodificar_windows_1252(std::string_view bytes) {
    std::string salida;
    salida.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test
        // without this cast.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            salida.push_back(ch);
        } else if (c < 0xA0) {
            anexar_utf8(salida, kWindows1252Alto[c - 0x80]);
        } else {
            anexar_utf8(salida, c);
        }
    }
    return salida;
}

// Expects the byte order mark already removed. Malformed input never fails: each unpaired
// surrogate becomes U+FFFD.
std::string decodificar_utf16(std::string_view bytes, bool big_endian) {
    std::string salida;
    salida.reserve(bytes.size());
    auto unidad = [&](std::size_t i) -> char16_t {
        auto a = static_cast<unsigned char>(bytes[i]);
        auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        char16_t u = unidad(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < bytes.size()) {
                char16_t v = unidad(i);
                if (v >= 0xDC00 && v <= 0xDFFF) {
                    i += 2;
                    // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                    anexar_utf8(salida, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                            (static_cast<char32_t>(v) - 0xDC00));
                    continue;
                }
            }
            // The unit after a lone high surrogate has not been consumed, so the next round
            // decodes it by itself: D83D 0041 gives U+FFFD and then "A".
            anexar_utf8(salida, 0xFFFD);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            anexar_utf8(salida, 0xFFFD);
        } else {
            anexar_utf8(salida, u);
        }
    }
    // An odd last byte is half a unit and leaves one U+FFFD.
    if (i < bytes.size()) anexar_utf8(salida, 0xFFFD);
    return salida;
}

// The result points into `bytes` or into `almacen`, so both must outlive it and stay unchanged.
// `almacen` is written only when the bytes are not valid UTF-8.
std::string_view decodificar_texto_en(std::string_view bytes, std::string& almacen, ReglaDecodificacion regla) {
    std::string_view texto;
    if (regla == ReglaDecodificacion::Utf8OWindows1252) {
        if (empieza_con(bytes, kMarcaUtf8)) bytes.remove_prefix(kMarcaUtf8.size());
        if (utf8_valido(bytes)) return bytes;
        almacen = decodificar_windows_1252(bytes);
        return almacen;
    }
    // Testing validity before the UTF-16 marks is harmless: 0xFF and 0xFE never occur in valid
    // UTF-8.
    if (utf8_valido(bytes)) {
        texto = bytes;
    } else {
        // Under this rule a UTF-8 mark settles the encoding: invalid sequences are replaced,
        // whereas the rule above rereads everything after the mark as windows-1252.
        if (empieza_con(bytes, kMarcaUtf8))
            almacen = utf8_con_reemplazo(bytes.substr(kMarcaUtf8.size()));
        else if (empieza_con(bytes, "\xFF\xFE"))
            almacen = decodificar_utf16(bytes.substr(2), false);
        else if (empieza_con(bytes, "\xFE\xFF"))
            almacen = decodificar_utf16(bytes.substr(2), true);
        else
            almacen = decodificar_windows_1252(bytes);
        texto = almacen;
    }
    // Valid UTF-8 still carries its mark here. Only the view shrinks.
    if (empieza_con(texto, kMarcaUtf8)) texto.remove_prefix(kMarcaUtf8.size());
    return texto;
}

std::string decodificar_texto(std::string_view bytes, ReglaDecodificacion regla) {
    std::string almacen;
    std::string_view texto = decodificar_texto_en(bytes, almacen, regla);
    // When the view spans all of `almacen`, the string is handed over without copying its text.
    if (texto.data() == almacen.data() && texto.size() == almacen.size()) return almacen;
    return std::string(texto);
}

}  // namespace tabro
