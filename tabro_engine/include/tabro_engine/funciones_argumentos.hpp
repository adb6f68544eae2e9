// How the built-in functions read their arguments and build their results; shared by
// the family files so every function reads "a number", "a number or a default" and
// "an integer" the same way.
#pragma once

#include "tabro_engine/evaluador.hpp"
#include "tabro_engine/funciones.hpp"

#include "tabro_core/numeros.hpp"

#include <charconv>
#include <cmath>
#include <expected>
#include <string>
#include <string_view>

namespace tabro::integradas {

inline std::unexpected<ErrorFormula> invalido(std::string_view mensaje) {
    return std::unexpected(ErrorFormula::argumentos_invalidos(std::string(mensaje)));
}
inline std::unexpected<ErrorFormula> division_por_cero() {
    return std::unexpected(ErrorFormula::division_por_cero());
}

// A computed number; a negative zero becomes zero.
inline ValorCelda numero(double x) { return ValorCelda::numero(x == 0.0 ? 0.0 : x); }

// "número x": the argument's number, or the argument's message.
inline std::expected<double, ErrorFormula> leer_numero(const ValorCelda& v, std::string_view mensaje) {
    if (auto n = valor_como_numero(v)) return *n;
    return invalido(mensaje);
}
// "número o d": the argument's number or the default.
inline double numero_o(const ValorCelda& v, double defecto) {
    return valor_como_numero(v).value_or(defecto);
}
// Truncated toward zero, saturating at the limits of a signed 64-bit integer (NaN is 0).
inline long long entero(double x) { return a_entero_saturado(std::trunc(x)); }
// As entero, saturating at the limits of a signed 32-bit integer.
inline int entero32(double x) {
    const long long v = entero(x);
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483648LL) return -2147483647 - 1;
    return static_cast<int>(v);
}

inline std::string texto_entero(long long v) {
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::string(buf, p);
}

enum class Orden { Menor, MenorIgual, Mayor, MayorIgual };
// The order of two values by comparar_valores; a pair that is not comparable meets none.
inline bool cumple_orden(const ValorCelda& a, const ValorCelda& b, Orden orden) {
    const std::partial_ordering c = comparar_valores(a, b);
    switch (orden) {
        case Orden::Menor: return c < 0;
        case Orden::MenorIgual: return c <= 0;
        case Orden::Mayor: return c > 0;
        case Orden::MayorIgual: return c >= 0;
    }
    return false;
}

}  // namespace tabro::integradas
