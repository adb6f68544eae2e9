// Tokens of an SQL script. Every bare word (keyword or not) is an identifier; positions
// count characters (Unicode scalar values) of the whole script from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace sulko {

enum class ClaseTokenSql : std::uint8_t {
    Identificador,
    IdentificadorDelimitado,
    Cadena,
    Numero,
    Coma,
    Punto,
    PuntoYComa,
    ParentesisAbre,
    ParentesisCierra,
    Mas,
    Menos,
    Asterisco,
    Barra,
    Porcentaje,
    Concatenar,
    Igual,
    Distinto,
    Menor,
    MenorIgual,
    Mayor,
    MayorIgual,
};

// Kind of a token with its payload: `texto` for the three text kinds, `numero` for Numero.
struct TipoTokenSql {
    ClaseTokenSql clase = ClaseTokenSql::Coma;
    std::string texto;
    double numero = 0;

    static TipoTokenSql de(ClaseTokenSql c) { return {c, {}, 0}; }

    // Same kind; texts byte for byte, numbers by value.
    friend bool operator==(const TipoTokenSql& a, const TipoTokenSql& b) noexcept;
};

struct TokenSql {
    TipoTokenSql tipo;
    std::size_t posicion = 0;
};

// The tokens of the whole script in source order, or the message of the first fault.
std::expected<std::vector<TokenSql>, std::string> tokenizar_sql(std::string_view texto);

}  // namespace sulko
