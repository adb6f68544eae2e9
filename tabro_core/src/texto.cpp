// Unicode text helpers. UTF-8 is decoded here by hand (ill-formed input is replaced by
// maximal subparts, as the Unicode standard recommends); case mapping comes from ICU with
// the root locale (texto_caso.cpp).
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tabro {

namespace {

// Decodes, encodes, checks and trims UTF-8 text, with ASCII-only helpers and markup escaping at
// the end. Decoding rests on longitud_secuencia, which either accepts one well-formed sequence or
// says how many bytes to skip. siguiente_codigo wraps it as a cursor that moves forward at each
// call, and the counting, indexing and trimming functions are loops over that cursor, so they
// agree on what one character is. Positions are byte offsets unless a function converts them to
// character numbers. Views returned here point into the caller's text.
constexpr char32_t kReemplazo = 0xFFFD;

// Continuation bytes have the form 10xxxxxx, which is 0x80 to 0xBF.
bool es_continuacion(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of a well-formed sequence at texto[pos], or 0 when ill-formed; `consumir` is how
// many bytes the ill-formed maximal subpart covers (at least 1).
std::size_t longitud_secuencia(std::string_view texto, std::size_t pos, char32_t& cp, std::size_t& consumir) {
    // pos must lie inside the text, since the first byte is read unchecked. cp is meaningful only
    // when the result is not 0; a failed sequence may leave it half built.
    const auto* s = reinterpret_cast<const unsigned char*>(texto.data());
    const std::size_t n = texto.size();
    unsigned char b0 = s[pos];
    consumir = 1;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t largo;
    // The second byte has a narrower range after some lead bytes: 0xE0 and 0xF0 exclude overlong
    // forms, 0xED excludes surrogates and 0xF4 excludes values above 0x10FFFF.
    unsigned char min2 = 0x80, max2 = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        largo = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        largo = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) min2 = 0xA0;
        if (b0 == 0xED) max2 = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        largo = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) min2 = 0x90;
        if (b0 == 0xF4) max2 = 0x8F;
    } else {
        // Stray continuation bytes, 0xC0, 0xC1 and anything from 0xF5 up cannot start a sequence;
        // one byte is skipped.
        return 0;
    }
    for (std::size_t k = 1; k < largo; ++k) {
        if (pos + k >= n) {
            consumir = k;
            return 0;
        }
        unsigned char b = s[pos + k];
        bool ok = k == 1 ? (b >= min2 && b <= max2) : es_continuacion(b);
        if (!ok) {
            // The offending byte is not consumed, as it may start the next character: E2 82 41
            // skips two bytes and then reads "A".
            consumir = k;
            return 0;
        }
        // Each further byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    return largo;
}

bool espacio_ascii(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

}  // namespace

// Needs pos below the text's size and always advances by at least one byte, so loops over it end
// even on ill-formed input. A broken part yields U+FFFD once.
char32_t siguiente_codigo(std::string_view texto, std::size_t& pos) {
    char32_t cp = 0;
    std::size_t consumir = 1;
    std::size_t largo = longitud_secuencia(texto, pos, cp, consumir);
    if (largo == 0) {
        pos += consumir;
        return kReemplazo;
    }
    pos += largo;
    return cp;
}

// Unicode's White_Space property, a closed set: asking the Unicode library for it would
// load that library in every program that trims a text.
bool es_espacio_blanco(char32_t cp) {
    if (cp < 0x80) return espacio_ascii(static_cast<unsigned char>(cp));
    switch (cp) {
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        // The range stops at 0x200A, so the zero-width space 0x200B is not blank and is not
        // trimmed.
        default: return cp >= 0x2000 && cp <= 0x200A;
    }
}

std::string_view siguiente_linea(std::string_view texto, std::size_t& inicio) {
    // With no newline left, find gives npos and min turns it into the end of the text.
    const std::size_t fin = std::min(texto.find('\n', inicio), texto.size());
    const std::string_view linea = texto.substr(inicio, fin - inicio);
    // After the last line inicio is one past the size, which tells the end apart from a final
    // empty line: "a\n" gives "a" and then "". The caller must stop once inicio exceeds the size,
    // because substr would throw.
    inicio = fin + 1;
    return linea;
}

std::string_view recortar(std::string_view texto) {
    const auto* b = reinterpret_cast<const unsigned char*>(texto.data());
    std::size_t inicio = 0, fin = texto.size();
    while (inicio < fin) {
        // ASCII is settled from the byte alone, without decoding.
        if (b[inicio] < 0x80) {
            if (!espacio_ascii(b[inicio])) break;
            ++inicio;
            continue;
        }
        std::size_t pos = inicio;
        if (!es_espacio_blanco(siguiente_codigo(texto, pos))) break;
        inicio = pos;
    }
    while (fin > inicio) {
        if (b[fin - 1] < 0x80) {
            if (!espacio_ascii(b[fin - 1])) break;
            --fin;
            continue;
        }
        // Step back to the lead byte of the last character; well-formed sequences are at
        // most four bytes and lead bytes never pass for continuation bytes.
        std::size_t lider = fin - 1;
        while (lider > inicio && fin - lider < 4 && es_continuacion(b[lider])) --lider;
        std::size_t pos = lider;
        char32_t cp = siguiente_codigo(texto, pos);
        // The decoded character must end exactly at fin. A broken tail either fails that or
        // decodes to U+FFFD, which is not blank, so it is kept.
        if (pos != fin || !es_espacio_blanco(cp)) break;
        fin = lider;
    }
    return texto.substr(inicio, fin - inicio);
}

// A broken part counts as one character, as in siguiente_codigo.
std::size_t contar_caracteres(std::string_view texto) {
    std::size_t n = 0, pos = 0;
    while (pos < texto.size()) {
        if (static_cast<unsigned char>(texto[pos]) < 0x80) {
            ++pos;
        } else {
            siguiente_codigo(texto, pos);
        }
        ++n;
    }
    return n;
}

// Gives the byte offset where character n starts, or the text's size when there are fewer: in
// "año", 2 gives 3 because "ñ" takes two bytes.
std::size_t byte_de_caracter(std::string_view texto, std::size_t n) {
    std::size_t pos = 0;
    while (n > 0 && pos < texto.size()) {
        siguiente_codigo(texto, pos);
        --n;
    }
    return pos;
}

std::size_t caracter_de_byte(std::string_view texto, std::size_t byte) {
    std::size_t indice = 0, pos = 0;
    while (pos < texto.size()) {
        std::size_t siguiente = pos;
        siguiente_codigo(texto, siguiente);
        // A byte inside a character belongs to it: in "año" bytes 1 and 2 both give 1. An offset
        // at or past the end gives the character count.
        if (byte < siguiente) return indice;
        pos = siguiente;
        ++indice;
    }
    return indice;
}

std::string_view primeros_caracteres(std::string_view texto, std::size_t n) {
    return texto.substr(0, byte_de_caracter(texto, n));
}

void anexar_utf8(std::string& destino, char32_t cp) {
    // Surrogates and values above 0x10FFFF have no UTF-8 form, so the replacement character is
    // written for them.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReemplazo;
    if (cp < 0x80) {
        destino.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // The lead byte carries the top bits and the next the low six: 0xE9 becomes C3 A9.
        destino.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        destino.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        destino.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        destino.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        destino.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        destino.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        destino.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        destino.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        destino.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string utf8_con_reemplazo(std::string_view bytes) {
    std::string r;
    // A starting size only: a single bad byte grows to the three bytes of U+FFFD.
    r.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t cp = 0;
        std::size_t consumir = 1;
        std::size_t largo = longitud_secuencia(bytes, pos, cp, consumir);
        if (largo == 0) {
            anexar_utf8(r, kReemplazo);
            pos += consumir;
        } else {
            r.append(bytes.substr(pos, largo));
            pos += largo;
        }
    }
    return r;
}

// Returns 0 to 15 for either case, or -1 for any other character, so callers must test the sign
// before using it.
int valor_hex(char c) noexcept {
    if (es_digito_ascii(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ---- UTF-8 validity ----------------------------------------------------------------

std::size_t largo_utf8_valido(std::string_view texto, std::size_t pos) noexcept {
    // Both outputs are dropped; the caller gets the length, or 0 for an ill-formed sequence, and
    // pos must lie inside the text.
    char32_t cp = 0;
    std::size_t consumir = 1;
    return longitud_secuencia(texto, pos, cp, consumir);
}

std::string nombre_ascii_seguro(std::string_view texto, std::string_view tambien) {
    std::string r;
    r.reserve(texto.size());
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const char c = texto[pos];
        // A null character is replaced even if tambien contains one.
        if (es_alfanumerico_ascii(c) || (c != '\0' && tambien.find(c) != std::string_view::npos)) {
            r += c;
            ++pos;
            continue;
        }
        r += '_';
        const std::size_t largo = largo_utf8_valido(texto, pos);
        // One underscore stands for a whole character, so "año" gives "a_o". Ill-formed input
        // moves one byte at a time and may give several.
        pos += largo == 0 ? 1 : largo;
    }
    return r;
}

bool utf8_valido(std::string_view bytes) noexcept {
    std::size_t pos = 0;
    const std::size_t n = bytes.size();
    while (pos < n) {
        // Plain text is mostly ASCII: thirty-two bytes at a time, then eight, while no high
        // bit is set.
        while (n - pos >= 32) {
            std::uint64_t w[4];
            // memcpy reads the bytes at any alignment.
            std::memcpy(w, bytes.data() + pos, sizeof w);
            // A high bit somewhere in the block: pos stays put and the eight-byte loop narrows
            // down where.
            if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ULL) break;
            pos += 32;
        }
        while (n - pos >= 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, bytes.data() + pos, 8);
            if (const std::uint64_t altos = w & 0x8080808080808080ULL; altos != 0) {
                // Straight to the word's first byte with its high bit set.
                if constexpr (std::endian::native == std::endian::little) {
                    // The first byte in memory is the lowest here. The high bit of byte k is bit
                    // 8k + 7, so dividing by 8 gives k: for the third byte 23 / 8 = 2.
                    pos += static_cast<std::size_t>(std::countr_zero(altos)) / 8;
                } else {
                    // On big-endian machines the first byte is the highest, so the zeros are
                    // counted from the top.
                    pos += static_cast<std::size_t>(std::countl_zero(altos)) / 8;
                }
                break;
            }
            pos += 8;
        }
        if (pos == n) break;
        // Reached for a tail of fewer than eight bytes, which is walked singly.
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        std::size_t largo = largo_utf8_valido(bytes, pos);
        if (largo == 0) return false;
        pos += largo;
    }
    return true;
}

// ---- ASCII ------------------------------------------------------------------------

std::string a_minusculas_ascii(std::string_view texto) {
    std::string r(texto);
    for (char& c : r) c = minuscula_ascii(c);
    return r;
}

std::string a_mayusculas_ascii(std::string_view texto) {
    std::string r(texto);
    for (char& c : r) c = mayuscula_ascii(c);
    return r;
}

void anexar_minusculas_ascii(std::string& destino, std::string_view texto) {
    // Remembers where the new part begins, so the text already in destino keeps its case.
    const std::size_t inicio = destino.size();
    destino.append(texto);
    for (std::size_t i = inicio; i < destino.size(); ++i) destino[i] = minuscula_ascii(destino[i]);
}

bool iguales_sin_mayusculas_ascii(std::string_view a, std::string_view b) noexcept {
    // Sizes are in bytes; different sizes can never be equal under a byte-for-byte mapping.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (minuscula_ascii(a[i]) != minuscula_ascii(b[i])) return false;
    return true;
}

bool empieza_sin_mayusculas_ascii(std::string_view texto, std::string_view prefijo) noexcept {
    // An empty prefix always matches.
    return texto.size() >= prefijo.size() && iguales_sin_mayusculas_ascii(texto.substr(0, prefijo.size()), prefijo);
}

bool termina_sin_mayusculas_ascii(std::string_view texto, std::string_view sufijo) noexcept {
    // The size test must come first, or the subtraction below would wrap around when the suffix is
    // the longer one.
    return texto.size() >= sufijo.size() &&
           iguales_sin_mayusculas_ascii(texto.substr(texto.size() - sufijo.size()), sufijo);
}

namespace {

// The markup escaping of HTML and XML alike; only the apostrophe's entity differs.
std::string escapar_marcado(std::string_view texto, std::string_view apostrofo) {
    std::string r;
    r.reserve(texto.size() + texto.size() / 8);
    for (char c : texto) {
        switch (c) {
            // The input is read once and the output is not looked at again, so an "&" added here
            // is not escaped twice, while "&lt;" in the input becomes "&amp;lt;".
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            case '\'': r += apostrofo; break;
            default: r.push_back(c);
        }
    }
    return r;
}

}  // namespace

// HTML 4 has no &apos;: the numeric reference serves every HTML reader.
std::string escapar_html(std::string_view texto) { return escapar_marcado(texto, "&#39;"); }

// XML predefines this entity, so it needs no declaration in the document.
std::string escapar_xml(std::string_view texto) { return escapar_marcado(texto, "&apos;"); }

}  // namespace tabro
