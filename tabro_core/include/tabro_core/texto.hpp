// Unicode text helpers (ICU, root locale): trimming by White_Space, full case mapping,
// counting and cutting by code point, byte <-> character offsets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabro {

// Removes leading and trailing characters with the White_Space property.
std::string_view recortar(std::string_view texto);
// Full Unicode case mapping of the whole string (root locale): "straße" -> "STRASSE".
std::string a_minusculas(std::string_view texto);
std::string a_mayusculas(std::string_view texto);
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

}  // namespace tabro
