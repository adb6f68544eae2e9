// Input masks and the shape of e-mail addresses. A mask is a text whose characters are
// positions of a value: '#' or '9' an ASCII digit, 'A' an ASCII letter, '*' a letter or digit,
// '?' any character that is not white space, a backslash makes the next character fixed, and
// every other character is fixed (ASCII letters match in either case). Masks and values are
// trimmed first; lengths and positions count characters, never bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace planca {

struct TokenMascara {
    enum class Tipo : std::uint8_t { Digito, Letra, Alfanumerico, Visible, Fijo };
    Tipo tipo = Tipo::Fijo;
    char32_t caracter = 0;  // only for Fijo

    friend bool operator==(const TokenMascara&, const TokenMascara&) = default;
};

// The positions of the mask; none for a blank mask.
std::vector<TokenMascara> analizar_mascara(std::string_view mascara);
// Nothing when the mask is blank or the trimmed value fits it; otherwise the message of the
// first failure: the length, or the first character that does not fit its position.
std::optional<std::string> validar_mascara(std::string_view valor, std::string_view mascara);
// A value that fits the mask: digits 1 to 9 in turn, letters from "ABCMXPRS" in turn.
std::string ejemplo_mascara(std::string_view mascara);
// A freely typed value fitted to the mask: characters that fit no position are dropped, the
// mask's fixed characters put in (or recognised where typed), and a value that runs out stays
// partial. With `forzar_mayusculas` letters a-z taken by positions become capitals; without a
// mask the whole value goes to capitals.
std::string ajustar_a_mascara(std::string_view valor, std::string_view mascara, bool forzar_mayusculas);
// Whether the trimmed text has the shape of an e-mail address.
bool es_correo_valido(std::string_view texto);

}  // namespace planca
