// Text helpers, each written once for the whole suite.
// Unicode (ICU, root locale): trimming by White_Space, full case mapping, composition to
// NFC, counting and cutting by code point, byte <-> character offsets, UTF-8 validity.
// ASCII: letter case and case-free comparison of protocol words, keys and extensions,
// digit and letter tests (the rest of the bytes pass through unchanged).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabro {

// Removes leading and trailing characters with the White_Space property.
std::string_view recortar(std::string_view texto);
// The line of `texto` that starts at `inicio`, without its "\n", moving `inicio` past it:
// `while (inicio < texto.size()) { auto linea = siguiente_linea(texto, inicio); ... }`.
std::string_view siguiente_linea(std::string_view texto, std::size_t& inicio);
// Full Unicode case mapping of the whole string (root locale): "straße" -> "STRASSE".
std::string a_minusculas(std::string_view texto);
std::string a_mayusculas(std::string_view texto);
// Appends a_minusculas(texto) to `destino`.
void anexar_minusculas(std::string& destino, std::string_view texto);
// Canonical composition (NFC): a base letter and its combining marks become the
// precomposed letter ("e" + U+0301 -> U+00E9); ill-formed bytes are kept as they are.
std::string componer_nfc(std::string_view texto);
// True when componer_nfc would give the text back unchanged.
bool es_nfc(std::string_view texto);
// True when the code point has the White_Space property.
bool es_espacio_blanco(char32_t cp);
// Number of code points (each ill-formed sequence counts as one U+FFFD).
std::size_t contar_caracteres(std::string_view texto);
// Byte offset of the n-th code point (texto.size() when n is past the end).
std::size_t byte_de_caracter(std::string_view texto, std::size_t n);
// Index of the code point that starts at or contains the byte offset.
std::size_t caracter_de_byte(std::string_view texto, std::size_t byte);
// The first n code points.
std::string_view primeros_caracteres(std::string_view texto, std::size_t n);
// Decodes one code point at texto[pos] (pos < size); advances pos; an ill-formed
// sequence (its maximal subpart) gives U+FFFD.
char32_t siguiente_codigo(std::string_view texto, std::size_t& pos);
void anexar_utf8(std::string& destino, char32_t cp);
// Replaces malformed UTF-8 sequences with U+FFFD.
std::string utf8_con_reemplazo(std::string_view bytes);
// Value of a hexadecimal digit of either case; -1 for any other character.
int valor_hex(char c) noexcept;

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
// past U+10FFFF).
bool utf8_valido(std::string_view bytes) noexcept;
// Length of the well-formed UTF-8 sequence that starts at texto[pos] (1 to 4), or 0 when
// the bytes there are ill-formed or cut short (pos < size).
std::size_t largo_utf8_valido(std::string_view texto, std::size_t pos) noexcept;
// A file name's stem from a title: ASCII letters and digits and the characters of
// `tambien` stay; any other character, however many bytes it takes, becomes one "_"
// (an ill-formed byte, one "_" each).
std::string nombre_ascii_seguro(std::string_view texto, std::string_view tambien = {});

// The suite's one markup escaping, for element content and attribute values quoted either
// way. For an HTML page: &, <, >, " and ' become &amp;, &lt;, &gt;, &quot; and &#39;.
std::string escapar_html(std::string_view texto);
// For an XML file: the same, with the apostrophe as &apos;.
std::string escapar_xml(std::string_view texto);

// ---- ASCII ------------------------------------------------------------------------

constexpr bool es_digito_ascii(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool es_mayuscula_ascii(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool es_minuscula_ascii(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool es_letra_ascii(char c) noexcept { return es_mayuscula_ascii(c) || es_minuscula_ascii(c); }
constexpr bool es_alfanumerico_ascii(char c) noexcept { return es_letra_ascii(c) || es_digito_ascii(c); }
constexpr char minuscula_ascii(char c) noexcept {
    return es_mayuscula_ascii(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char mayuscula_ascii(char c) noexcept {
    return es_minuscula_ascii(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
// True when every byte is below 0x80. Inline: join keys test every cell with it.
constexpr bool solo_ascii(std::string_view texto) noexcept {
    for (const char c : texto)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}
// A-Z to a-z (a-z to A-Z); every other byte, non-ASCII included, stays.
std::string a_minusculas_ascii(std::string_view texto);
std::string a_mayusculas_ascii(std::string_view texto);
void anexar_minusculas_ascii(std::string& destino, std::string_view texto);
// Equal when A-Z and a-z are taken as the same letter.
bool iguales_sin_mayusculas_ascii(std::string_view a, std::string_view b) noexcept;
bool empieza_sin_mayusculas_ascii(std::string_view texto, std::string_view prefijo) noexcept;
bool termina_sin_mayusculas_ascii(std::string_view texto, std::string_view sufijo) noexcept;

}  // namespace tabro
