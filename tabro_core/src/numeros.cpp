// Number text without locales, built on std::to_chars / std::from_chars.
#include "tabro_core/numeros.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace tabro {

namespace {

std::string no_finito(double x) {
    if (std::isnan(x)) return "NaN";
    return x < 0 ? "-inf" : "inf";
}

// Shortest round-trip digits and decimal exponent: x = 0.d1d2d3... * 10^exp10 style is
// awkward, so we keep the scientific form: d1.d2d3... * 10^exponente.
struct DigitosCortos {
    bool negativo = false;
    std::string digitos;
    int exponente = 0;
};

DigitosCortos digitos_cortos(double x) {
    std::array<char, 64> buf{};
    auto [fin, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific);
    (void)ec;
    DigitosCortos d;
    const char* p = buf.data();
    if (*p == '-') {
        d.negativo = true;
        ++p;
    }
    while (p < fin && *p != 'e') {
        if (*p != '.') d.digitos.push_back(*p);
        ++p;
    }
    if (p < fin) {
        ++p;  // 'e'
        if (*p == '+') ++p;
        std::from_chars(p, fin, d.exponente);
    }
    return d;
}

}  // namespace

std::string numero_corto(double x) {
    if (!std::isfinite(x)) return no_finito(x);
    // std::to_chars alone may print a large integer with all its exact digits; here the
    // digits are always the shortest ones, positional unless the exponent form is shorter.
    std::array<char, 64> buf{};
    auto [fin, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific);
    (void)ec;
    std::string cientifica(buf.data(), fin);
    std::string plana = x == 0 ? std::string(std::signbit(x) ? "-0" : "0") : numero_texto_plano(x);
    return plana.size() <= cientifica.size() ? plana : cientifica;
}

std::optional<DecimalCorto> decimal_corto(double x) noexcept {
    // The smallest k for which |x|·10^k rounds to a whole m whose quotient m / 10^k (both
    // exact, so correctly rounded, as reading the text would be) is |x| again gives the
    // shortest digits: a shorter text would have fewer decimals and been found before, and
    // below 2^50 rounding the product cannot miss its m, the closest such.
    const double a = std::fabs(x);
    if (!std::isfinite(a) || std::trunc(a) == a) return std::nullopt;
    constexpr double kPotencias[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    for (int k = 1; k <= 8 && a * kPotencias[k] < 0x1p50; ++k) {
        // Below 2^50 the half is added exactly: the cut is the product rounded.
        const auto m = static_cast<std::int64_t>(a * kPotencias[k] + 0.5);
        if (static_cast<double>(m) / kPotencias[k] == a) return DecimalCorto{m, k};
    }
    return std::nullopt;
}

void anexar_digitos_planos(std::string& destino, std::string_view digitos, int enteros) {
    const auto n = static_cast<int>(digitos.size());
    if (enteros <= 0) {
        destino += "0.";
        destino.append(static_cast<std::size_t>(-enteros), '0');
        destino += digitos;
    } else if (enteros >= n) {
        destino += digitos;
        destino.append(static_cast<std::size_t>(enteros - n), '0');
    } else {
        destino += digitos.substr(0, static_cast<std::size_t>(enteros));
        destino += '.';
        destino += digitos.substr(static_cast<std::size_t>(enteros));
    }
}

void anexar_numero_texto_plano(std::string& destino, double x) {
    if (!std::isfinite(x)) {
        destino += no_finito(x);
        return;
    }
    if (x == 0) {
        destino += '0';
        return;
    }
    char digitos[24];
    // A whole number below 2^53 is written as the integer it is: the same digits, sooner.
    if (std::fabs(x) < 0x1p53 && std::trunc(x) == x) {
        destino.append(digitos, std::to_chars(digitos, digitos + sizeof digitos, static_cast<std::int64_t>(x)).ptr);
        return;
    }
    if (x < 0) destino += '-';
    if (const auto d = decimal_corto(x)) {
        const auto n = static_cast<int>(std::to_chars(digitos, digitos + sizeof digitos, d->m).ptr - digitos);
        anexar_digitos_planos(destino, std::string_view(digitos, static_cast<std::size_t>(n)), n - d->k);
        return;
    }
    // The others: the shortest digits in scientific form, [-]d[.ddd]e±xx.
    char cientifica[40];
    const char* const fin = std::to_chars(cientifica, cientifica + sizeof cientifica, std::fabs(x),
                                          std::chars_format::scientific).ptr;
    const char* p = cientifica;
    std::size_t n = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.') digitos[n++] = *p;
    const bool exponente_negativo = p[1] == '-';
    int exponente = 0;
    for (p += 2; p < fin; ++p) exponente = exponente * 10 + (*p - '0');
    anexar_digitos_planos(destino, std::string_view(digitos, n), (exponente_negativo ? -exponente : exponente) + 1);
}

std::string numero_texto_plano(double x) {
    std::string r;
    anexar_numero_texto_plano(r, x);
    return r;
}

std::string numero_visible(double x) {
    if (!std::isfinite(x) || x == 0 || digitos_cortos(x).digitos.size() <= 15) return numero_texto_plano(x);
    std::array<char, 48> buf{};
    const auto escrito = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific, 14);
    double redondeado = x;
    std::from_chars(buf.data(), escrito.ptr, redondeado);
    return numero_texto_plano(redondeado);
}

std::string numero_fijo(double x, unsigned decimales) {
    if (!std::isfinite(x)) return no_finito(x);
    // 309 integer digits at most, a sign, a point and the decimals.
    std::string buf(static_cast<std::size_t>(decimales) + 320, '\0');
    auto [fin, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed,
                                   static_cast<int>(decimales));
    (void)ec;
    buf.resize(static_cast<std::size_t>(fin - buf.data()));
    return buf;
}

std::string formatear_numero_miles(double x, unsigned decimales) {
    std::string fijo = numero_fijo(std::fabs(x), decimales);
    std::size_t punto = fijo.find('.');
    std::string_view entera = std::string_view(fijo).substr(0, punto);
    std::string r;
    r.reserve(fijo.size() + fijo.size() / 3 + 2);
    if (x < 0) r.push_back('-');
    for (std::size_t i = 0; i < entera.size(); ++i) {
        if (i > 0 && (entera.size() - i) % 3 == 0) r.push_back(',');
        r.push_back(entera[i]);
    }
    if (punto != std::string::npos) r.append(fijo, punto);
    return r;
}

std::optional<double> leer_numero_decimal(std::string_view texto) {
    std::size_t i = 0;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) {
        negativo = texto[i] == '-';
        ++i;
    }
    std::string_view resto = texto.substr(i);
    if (iguales_sin_mayusculas_ascii(resto, "inf") || iguales_sin_mayusculas_ascii(resto, "infinity")) {
        return negativo ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (iguales_sin_mayusculas_ascii(resto, "nan")) {
        double n = std::numeric_limits<double>::quiet_NaN();
        return negativo ? -n : n;
    }

    // Mantissa: digits with at most one point, at least one digit in all.
    std::size_t j = 0;
    std::size_t digitos_enteros = 0, digitos_fraccion = 0;
    std::int64_t ceros_iniciales_fraccion = 0;  // zeros after the point before the first non-zero
    std::int64_t enteros_significativos = 0;    // integer digits after leading zeros
    bool visto_no_cero = false;
    while (j < resto.size() && es_digito_ascii(resto[j])) {
        if (resto[j] != '0') visto_no_cero = true;
        if (visto_no_cero) ++enteros_significativos;
        ++digitos_enteros;
        ++j;
    }
    if (j < resto.size() && resto[j] == '.') {
        ++j;
        while (j < resto.size() && es_digito_ascii(resto[j])) {
            if (!visto_no_cero) {
                if (resto[j] == '0') {
                    ++ceros_iniciales_fraccion;
                } else {
                    visto_no_cero = true;
                }
            }
            ++digitos_fraccion;
            ++j;
        }
    }
    if (digitos_enteros + digitos_fraccion == 0) return std::nullopt;
    std::int64_t exponente = 0;
    if (j < resto.size() && (resto[j] == 'e' || resto[j] == 'E')) {
        ++j;
        bool exp_negativo = false;
        if (j < resto.size() && (resto[j] == '+' || resto[j] == '-')) {
            exp_negativo = resto[j] == '-';
            ++j;
        }
        std::size_t inicio = j;
        while (j < resto.size() && es_digito_ascii(resto[j])) {
            if (exponente < 1'000'000'000) exponente = exponente * 10 + (resto[j] - '0');
            ++j;
        }
        if (j == inicio) return std::nullopt;
        if (exp_negativo) exponente = -exponente;
    }
    if (j != resto.size()) return std::nullopt;

    double valor = 0;
    auto [fin, ec] = std::from_chars(resto.data(), resto.data() + resto.size(), valor);
    if (ec == std::errc::result_out_of_range) {
        // Too big or too small for a double: the nearest is an infinity or a zero.
        if (!visto_no_cero) {
            valor = 0;
        } else {
            std::int64_t magnitud = enteros_significativos > 0 ? enteros_significativos + exponente
                                                               : exponente - ceros_iniciales_fraccion;
            valor = magnitud > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
    } else if (ec != std::errc() || fin != resto.data() + resto.size()) {
        return std::nullopt;
    }
    return negativo ? -valor : valor;
}

long long a_entero_saturado(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775808.0) return std::numeric_limits<long long>::max();
    if (x < -9223372036854775808.0) return std::numeric_limits<long long>::min();
    return static_cast<long long>(x);
}

unsigned long long a_natural_saturado(double x) {
    if (std::isnan(x) || x <= 0) return 0;
    if (x >= 18446744073709551616.0) return std::numeric_limits<unsigned long long>::max();
    return static_cast<unsigned long long>(x);
}

std::uint64_t clave_orden_total(double x) noexcept {
    // Negative values have every bit flipped, positive ones only the sign.
    const auto b = std::bit_cast<std::uint64_t>(x);
    return (b >> 63) != 0 ? ~b : b | (std::uint64_t{1} << 63);
}

}  // namespace tabro
