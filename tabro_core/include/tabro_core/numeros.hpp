// Number text without locales: shortest round-trip digits, plain positional forms,
// fixed decimals rounded from the exact binary value with ties to even, and the
// strict decimal grammar of cell input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabro {

// Fewest significant digits that read back as the same double, written positionally,
// never in exponent form: 1e21 -> "1000000000000000000000", 1.5e-7 -> "0.00000015".
// Zero of either sign gives "0"; NaN "NaN"; infinities "inf" and "-inf".
std::string numero_texto_plano(double x);
// Appends numero_texto_plano(x) to `destino`.
void anexar_numero_texto_plano(std::string& destino, double x);
// Appends the digits with `enteros` of them before the point, laid out positionally: "12345"
// with 2 gives 12.345, with 7 gives 1234500, with -1 gives 0.012345.
void anexar_digitos_planos(std::string& destino, std::string_view digitos, int enteros);
// The shortest digits of |x| when they are few decimals, as most numbers read from text
// are: the whole m and the k in 1 to 8 with |x| = m / 10^k (m has no trailing zero), for a
// finite x that is not whole and |x| · 10^k below 2^50. None for any other number, whose
// digits need the general search.
struct DecimalCorto {
    std::int64_t m = 0;
    int k = 0;
};
std::optional<DecimalCorto> decimal_corto(double x) noexcept;
// At most 15 significant digits, the rest rounded off, written as numero_texto_plano does:
// what a reader is shown of a computed number (10791.800000000001 -> "10791.8",
// 9759.9167 -> "9759.9167").
std::string numero_visible(double x);
// Fixed notation with exactly `decimales` decimals, rounded from the exact binary value,
// ties to even; NaN "NaN", infinities "inf"/"-inf". -0.004 with 2 gives "-0.00".
std::string numero_fijo(double x, unsigned decimales);
// Fixed decimals with thousands groups: 1234567.891, 2 gives 1,234,567.89.
std::string formatear_numero_miles(double x, unsigned decimales);
// Shortest round-trip digits, positional unless the exponent form of std::to_chars
// ("1.5e-07") is shorter: 1e21 -> "1e+21", 123.25 -> "123.25", -0 -> "-0".
std::string numero_corto(double x);
// The cell grammar: optional sign, digits with at most one point, optional exponent;
// also INF, INFINITY and NAN in any case. Correctly rounded. None when it does not match.
std::optional<double> leer_numero_decimal(std::string_view texto);
// Unsigned key whose order is IEEE totalOrder (-NaN < -inf < -0 < +0 < +inf < +NaN): a
// sort by it is a strict weak order whatever the doubles hold.
std::uint64_t clave_orden_total(double x) noexcept;

// Saturating float -> integer conversions: NaN gives 0, out of range gives the bound.
long long a_entero_saturado(double x);
unsigned long long a_natural_saturado(double x);

}  // namespace tabro
