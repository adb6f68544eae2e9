// The formula tokenizer: the prepared text of a formula into its list of tokens.
#pragma once

#include "tabro_engine/errores.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tabro {

struct TokenFormula {
    enum class Tipo : std::uint8_t {
        Numero,
        Texto,
        Ident,
        Columna,
        Mas,
        Menos,
        Por,
        Div,
        Mod,
        Igual,
        Distinto,
        Menor,
        MenorIgual,
        Mayor,
        MayorIgual,
        YLogico,
        OLogico,
        NoLogico,
        ParIzq,
        ParDer,
        Coma,
    };

    Tipo tipo = Tipo::Coma;
    double numero = 0.0;  // Numero
    std::string texto;    // Texto, Ident, Columna

    friend bool operator==(const TokenFormula&, const TokenFormula&) = default;
};

// The debug form the syntax messages show: ParDer, Numero(2.0), Ident("Precio").
std::string forma_depuracion(const TokenFormula& token);

// Cuts a formula (already trimmed, without its leading "=") into tokens.
std::expected<std::vector<TokenFormula>, ErrorFormula> tokenizar_formula(std::string_view texto);

}  // namespace tabro
