// The value conversions and comparisons shared by every function of the formula language.
#include "tabro_engine/evaluador.hpp"

#include "tabro_core/texto.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <compare>

namespace tabro {
namespace {

// Reads cell values as numbers or truth values and compares them for equality and order. Text goes
// through texto_como_numero, so a number against a text is judged numerically when the text
// parses, both in valores_iguales and in comparar_valores. Equality allows a small tolerance
// between numbers, while ordering is exact. Failures are reported through the result, as an empty
// optional or as unordered. The functions keep no state between calls.
std::partial_ordering orden_total(double a, double b) {
    // strong_order ranks every double, NaN included, so two numbers never come out unordered; it
    // also puts -0.0 before 0.0.
    const std::strong_ordering o = std::strong_order(a, b);
    if (o < 0) return std::partial_ordering::less;
    if (o > 0) return std::partial_ordering::greater;
    return std::partial_ordering::equivalent;
}

std::partial_ordering orden_bytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    if (c < 0) return std::partial_ordering::less;
    if (c > 0) return std::partial_ordering::greater;
    return std::partial_ordering::equivalent;
}

constexpr double kTolerancia = 1e-12;

// The tolerance is absolute, not scaled to the operands: 0.1 + 0.2 equals 0.3 here. A NaN operand
// makes the test false.
bool cerca(double a, double b) { return std::fabs(a - b) <= kTolerancia; }

// Number against text: numerically when the text reads as a number, else as texts.
std::partial_ordering numero_contra_texto(double n, const ValorCelda& numero, std::string_view texto) {
    if (const auto t = texto_como_numero(texto)) return orden_total(n, *t);
    return orden_bytes(numero.a_texto(), a_minusculas(texto));
}

}  // namespace

// Scans the whole text by hand before converting, both to refuse anything but a plain decimal and
// to collect the digit counts needed if from_chars runs out of range.
std::optional<double> texto_como_numero(std::string_view texto) {
    std::string_view s = recortar(texto);
    std::size_t i = 0;
    bool negativo = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativo = s[i++] == '-';
    const std::size_t inicio_cifras = i;
    // enteras counts integer digits from the first nonzero one; ceros_iniciales counts zeros
    // between the point and the first nonzero digit. "007" gives enteras 1, "0.001" gives
    // ceros_iniciales 2.
    std::size_t enteras = 0, decimales = 0, ceros_iniciales = 0;
    bool significativo = false;
    while (i < s.size() && es_digito_ascii(s[i])) {
        if (s[i] != '0') significativo = true;
        if (significativo) ++enteras;
        ++i;
    }
    const std::size_t fin_enteras = i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && es_digito_ascii(s[i])) {
            if (!significativo && s[i] == '0') ++ceros_iniciales;
            if (s[i] != '0') significativo = true;
            ++decimales;
            ++i;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "", "-" and "."
    // do not.
    if (fin_enteras == inicio_cifras && decimales == 0) return std::nullopt;
    long long exponente = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool exp_negativo = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negativo = s[i++] == '-';
        if (i >= s.size() || !es_digito_ascii(s[i])) return std::nullopt;
        while (i < s.size() && es_digito_ascii(s[i])) {
            // Growth stops once the value reaches 100000, so a long exponent cannot overflow, yet
            // its remaining digits are still consumed for the end check below.
            if (exponente < 100000) exponente = exponente * 10 + (s[i] - '0');
            ++i;
        }
        if (exp_negativo) exponente = -exponente;
    }
    if (i != s.size()) return std::nullopt;

    // from_chars takes no "+"; the sign is applied afterwards.
    const char* desde = s.data() + inicio_cifras;
    double valor = 0.0;
    const auto [fin, ec] = std::from_chars(desde, s.data() + s.size(), valor);
    if (ec == std::errc::result_out_of_range) {
        // Out of range either way: a magnitude above the floats is no number, one below
        // them reads as zero.
        const long long magnitud =
            exponente + (enteras > 0 ? static_cast<long long>(enteras) : -static_cast<long long>(ceros_iniciales));
        // from_chars reports overflow and underflow with the same code, so the decimal magnitude
        // decides. "1e400" gives 400 + 1 = 401 and is refused; "0.001e-400" gives -400 - 2 = -402
        // and becomes zero, keeping its sign.
        if (!significativo || magnitud <= 0) return negativo ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (ec != std::errc() || fin != s.data() + s.size() || !std::isfinite(valor)) return std::nullopt;
    return negativo ? -valor : valor;
}

// An empty cell gives no number rather than 0, and so does an infinite or NaN one; callers must
// handle the missing value.
std::optional<double> valor_como_numero(const ValorCelda& valor) {
    switch (valor.tipo()) {
        case ValorCelda::Tipo::Numero: {
            const double x = valor.como_numero();
            if (std::isfinite(x)) return x;
            return std::nullopt;
        }
        case ValorCelda::Tipo::Texto: return texto_como_numero(valor.como_texto());
        case ValorCelda::Tipo::Booleano: return valor.como_booleano() ? 1.0 : 0.0;
        case ValorCelda::Tipo::Vacia: return std::nullopt;
    }
    return std::nullopt;
}

bool valor_es_verdadero(const ValorCelda& valor) {
    switch (valor.tipo()) {
        case ValorCelda::Tipo::Numero: return valor.como_numero() != 0.0;
        case ValorCelda::Tipo::Booleano: return valor.como_booleano();
        case ValorCelda::Tipo::Vacia: return false;
        case ValorCelda::Tipo::Texto: {
            // Matched as whole words after trimming and lowercasing, not as numbers: " No " is
            // false, but "0.0" is true.
            static constexpr std::array<std::string_view, 5> kFalsos = {"", "0", "no", "false", "falso"};
            const std::string t = a_minusculas(recortar(valor.como_texto()));
            for (std::string_view f : kFalsos) {
                if (t == f) return false;
            }
            return true;
        }
    }
    return false;
}

bool valores_iguales(const ValorCelda& a, const ValorCelda& b) {
    using Tipo = ValorCelda::Tipo;
    const Tipo ta = a.tipo(), tb = b.tipo();
    if (ta == Tipo::Numero && tb == Tipo::Numero) return cerca(a.como_numero(), b.como_numero());
    if (ta == Tipo::Numero && tb == Tipo::Texto) {
        const auto n = texto_como_numero(b.como_texto());
        return n && cerca(a.como_numero(), *n);
    }
    // The swapped pair lands in the branch above, so this recurses once.
    if (ta == Tipo::Texto && tb == Tipo::Numero) return valores_iguales(b, a);
    if (ta == Tipo::Texto && tb == Tipo::Texto) {
        return a_minusculas(recortar(a.como_texto())) == a_minusculas(recortar(b.como_texto()));
    }
    if (ta == Tipo::Booleano && tb == Tipo::Booleano) return a.como_booleano() == b.como_booleano();
    // Remaining mixed types are unequal: an empty cell does not equal an empty text, nor true the
    // number 1.
    return ta == Tipo::Vacia && tb == Tipo::Vacia;
}

std::partial_ordering comparar_valores(const ValorCelda& a, const ValorCelda& b) {
    using Tipo = ValorCelda::Tipo;
    const Tipo ta = a.tipo(), tb = b.tipo();
    if (ta == Tipo::Numero && tb == Tipo::Numero) return orden_total(a.como_numero(), b.como_numero());
    if (ta == Tipo::Numero && tb == Tipo::Texto) return numero_contra_texto(a.como_numero(), a, b.como_texto());
    if (ta == Tipo::Texto && tb == Tipo::Numero) {
        // Comparing 0 with the result reverses it. For "9" against 10 the helper sees 10 against
        // 9, greater, which turns into less.
        return 0 <=> numero_contra_texto(b.como_numero(), b, a.como_texto());
    }
    if (ta == Tipo::Texto && tb == Tipo::Texto) {
        return orden_bytes(a_minusculas(a.como_texto()), a_minusculas(b.como_texto()));
    }
    if (ta == Tipo::Booleano && tb == Tipo::Booleano) {
        return static_cast<int>(a.como_booleano()) <=> static_cast<int>(b.como_booleano());
    }
    if (ta == Tipo::Vacia && tb == Tipo::Vacia) return std::partial_ordering::equivalent;
    // Unordered makes <, <=, > and >= all false, so callers cannot take "not less" to mean
    // "greater or equal".
    return std::partial_ordering::unordered;
}

}  // namespace tabro
