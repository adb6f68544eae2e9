// Built-in functions on numbers: rounding, arithmetic, logarithms, trigonometry, the
// aggregates over argument values and the random integer.
#include "tabro_engine/funciones.hpp"
#include "tabro_engine/funciones_argumentos.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <charconv>
#include <cmath>
#include <numbers>

namespace tabro {

using namespace integradas;

namespace {

using Args = ArgumentosFuncion;

// Computes the numeric functions of formulas: rounding, arithmetic, logarithms, trigonometry,
// aggregates over arguments and random integers. Functions of single values read their required
// arguments in order, return the first error and refuse results or inputs outside their domain,
// while the aggregates skip arguments that are not numbers. Rounding scales by a power of ten from
// this table and scales back. Random integers mix the clock with a counter; that counter and the
// block each thread holds of it are the only state that changes between calls.
constexpr double kPotencias10[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,
                                   1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

// Decimals of the rounding functions: 0..12, negatives round to units.
double factor_decimales(Args a) {
    if (a.size() < 2) return 1.0;
    // The clamp keeps the index within the 13 entries of the table, and the cast drops any
    // fraction: 2.9 counts as 2 decimals.
    const double d = std::clamp(numero_o(a[1], 0.0), 0.0, 12.0);
    return kPotencias10[static_cast<std::size_t>(d)];
}

// Negative zero and NaN fail both comparisons and give 0.
double signo(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

// Absorbs binary representation error in a scaled value or a quotient that should be
// whole: 0.29 * 100 is 28.999999999999996, 0.3 / 0.1 is 2.9999999999999996.
constexpr double kToleranciaRedondeo = 1e-11;

ResultadoFormula abs_(Args a) {
    auto x = leer_numero(a[0], "ABS requiere un valor numérico.");
    if (!x) return std::unexpected(x.error());
    return numero(std::fabs(*x));
}

ResultadoFormula entero_(Args a) {
    auto x = leer_numero(a[0], "ENTERO requiere un número válido.");
    if (!x) return std::unexpected(x.error());
    // Rounds down, not toward zero: -2.5 becomes -3.
    return numero(std::floor(*x));
}

ResultadoFormula redondear(Args a) {
    auto x = leer_numero(a[0], "REDONDEAR requiere un número válido.");
    if (!x) return std::unexpected(x.error());
    const double f = factor_decimales(a);
    // A scaled value that overflows, or that has no fractional digits left, has nothing
    // to round: dividing it back would give infinity or lose the number's last digits.
    const double escalado = *x * f;
    if (!std::isfinite(escalado) || std::trunc(escalado) == escalado) return numero(*x);
    // A half goes away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return numero(std::round(escalado) / f);
}

ResultadoFormula redondear_mas(Args a) {
    auto x = leer_numero(a[0], "REDONDEAR_MAS requiere un número válido.");
    if (!x) return std::unexpected(x.error());
    if (*x == 0.0) return numero(0.0);
    const double f = factor_decimales(a);
    // The magnitude is rounded and the sign put back later, so negatives also move away from zero:
    // -1.21 at one decimal becomes -1.3.
    const double escalado = std::fabs(*x) * f;
    if (!std::isfinite(escalado)) return numero(*x);
    // Without the tolerance 0.07 at two decimals would become 0.08, because 0.07 * 100 is
    // 7.000000000000001. The max stops a tiny value from falling below zero after the subtraction.
    return numero(signo(*x) * std::ceil(std::max(escalado - kToleranciaRedondeo, 0.0)) / f);
}

ResultadoFormula redondear_menos(Args a) {
    auto x = leer_numero(a[0], "REDONDEAR_MENOS requiere un número válido.");
    if (!x) return std::unexpected(x.error());
    if (*x == 0.0) return numero(0.0);
    const double f = factor_decimales(a);
    const double escalado = std::fabs(*x) * f;
    // An infinite scaled value would stay infinite after dividing back, so the number is returned
    // unrounded.
    if (!std::isfinite(escalado)) return numero(*x);
    // The tolerance is added here because the noise to absorb lies below the whole number: 0.29 at
    // two decimals stays 0.29 instead of dropping to 0.28.
    return numero(signo(*x) * std::floor(escalado + kToleranciaRedondeo) / f);
}

ResultadoFormula multiplo_superior(Args a) {
    auto x = leer_numero(a[0], "El número en MULTIPLO_SUPERIOR debe ser numérico.");
    if (!x) return std::unexpected(x.error());
    auto m = leer_numero(a[1], "El múltiplo en MULTIPLO_SUPERIOR debe ser numérico.");
    if (!m) return std::unexpected(m.error());
    if (*m == 0.0) return division_por_cero();
    // Goes to the nearest multiple, not to the next one up: with multiple 5, 7 gives 1.4, then 1,
    // then 5, while 8 gives 1.6, then 2, then 10.
    return numero(std::round(*x / *m) * *m);
}

// Writes the number with 15 significant digits and reads it back, which drops the noise in the
// last binary digits: 0.30000000000000004 returns as 0.3. Zero and non-finite values pass through
// untouched.
double a_15_cifras(double v) {
    if (!std::isfinite(v) || v == 0.0) return v;
    char texto[32];
    auto [fin, ec] = std::to_chars(texto, texto + sizeof texto, v, std::chars_format::general, 15);
    if (ec != std::errc{}) return v;
    double limpio = v;
    std::from_chars(texto, fin, limpio);
    return limpio;
}

// The caller supplies the direction of rounding; everything else is common to TECHO and PISO. A
// missing step counts as 1, and a step of zero gives 0 instead of a division error.
ResultadoFormula techo_o_piso(Args a, std::string_view mensaje, double (*redondeo)(double)) {
    auto x = leer_numero(a[0], mensaje);
    if (!x) return std::unexpected(x.error());
    const double s = a.size() > 1 ? numero_o(a[1], 1.0) : 1.0;
    if (s == 0.0) return numero(0.0);
    const double cociente = *x / s;
    // A tiny step can push the quotient beyond the range of a double; the number is then returned
    // as it came.
    if (!std::isfinite(cociente)) return numero(*x);
    // 3 × 0.1 is 0.30000000000000004 in binary: the multiple is given at 15 significant
    // digits, so PISO(0.3; 0.1) is the 0.3 that was typed.
    return numero(a_15_cifras(redondeo(cociente) * s));
}
// A quotient a hair above (TECHO) or below (PISO) a whole number is that number.
ResultadoFormula techo(Args a) {
    return techo_o_piso(a, "TECHO requiere un número válido.", [](double v) { return std::ceil(v - kToleranciaRedondeo); });
}
// Goes toward minus infinity: -2.5 gives -3 here and -2 in TECHO.
ResultadoFormula piso(Args a) {
    return techo_o_piso(a, "PISO requiere un número válido.", [](double v) { return std::floor(v + kToleranciaRedondeo); });
}

ResultadoFormula residuo(Args a) {
    auto x = leer_numero(a[0], "El dividendo de RESIDUO debe ser numérico.");
    if (!x) return std::unexpected(x.error());
    auto b = leer_numero(a[1], "El divisor de RESIDUO debe ser numérico.");
    if (!b) return std::unexpected(b.error());
    if (*b == 0.0) return division_por_cero();
    // fmod is exact; only a remainder a hair short of the divisor (a quotient a hair
    // below a whole number, as 1 / 0.1 is) is taken as no remainder.
    double r = std::fmod(*x, *b);
    // fmod takes the sign of the dividend, so a negative remainder is raised by the size of the
    // divisor: -7 and 3 give -1, then 2. The result is therefore not negative, whatever the sign
    // of the divisor.
    if (r < 0) r += std::fabs(*b);
    // The margin is relative to the divisor, so it works for small and large ones alike. For 1 and
    // 0.1, fmod leaves 0.09999999999999995, which is within the margin of 0.1 and becomes 0.
    if (std::fabs(*b) - r <= kToleranciaRedondeo * std::fabs(*b)) return numero(0.0);
    return numero(r);
}

ResultadoFormula signo_(Args a) {
    auto x = leer_numero(a[0], "SIGNO requiere un número válido.");
    if (!x) return std::unexpected(x.error());
    return numero(signo(*x));
}

ResultadoFormula potencia(Args a) {
    auto base = leer_numero(a[0], "La base de POTENCIA debe ser numérica.");
    if (!base) return std::unexpected(base.error());
    auto exponente = leer_numero(a[1], "El exponente de POTENCIA debe ser numérico.");
    if (!exponente) return std::unexpected(exponente.error());
    const double r = std::pow(*base, *exponente);
    // Catches overflow, a zero base with a negative exponent, which gives infinity, and a negative
    // base with a fractional exponent, which gives NaN.
    if (!std::isfinite(r)) return invalido("Resultado no finito en POTENCIA.");
    return numero(r);
}

ResultadoFormula raiz(Args a) {
    auto x = leer_numero(a[0], "RAIZ requiere un número válido.");
    if (!x) return std::unexpected(x.error());
    if (*x < 0) return invalido("RAIZ no acepta números negativos.");
    return numero(std::sqrt(*x));
}

ResultadoFormula exp_(Args a) {
    auto x = leer_numero(a[0], "EXP requiere un número válido.");
    if (!x) return std::unexpected(x.error());
    const double r = std::exp(*x);
    // The exponential leaves the range of a double a little above 709.
    if (!std::isfinite(r)) return invalido("Desbordamiento en EXP.");
    return numero(r);
}

ResultadoFormula ln(Args a) {
    auto x = leer_numero(a[0], "LN requiere un número positivo.");
    if (!x) return std::unexpected(x.error());
    // Zero is refused as well, since its logarithm is minus infinity.
    if (*x <= 0) return invalido("LN requiere un número mayor a cero.");
    return numero(std::log(*x));
}

ResultadoFormula log10_(Args a) {
    auto x = leer_numero(a[0], "LOG10 requiere un número positivo.");
    if (!x) return std::unexpected(x.error());
    if (*x <= 0) return invalido("LOG10 requiere un número mayor a cero.");
    return numero(std::log10(*x));
}

ResultadoFormula log_(Args a) {
    auto x = leer_numero(a[0], "LOG requiere un número positivo.");
    if (!x) return std::unexpected(x.error());
    double base = 10.0;
    // A base that is present but not numeric is an error, unlike the optional decimals of the
    // rounding functions, which fall back to a default.
    if (a.size() > 1) {
        auto b = leer_numero(a[1], "La base de LOG debe ser numérica.");
        if (!b) return std::unexpected(b.error());
        base = *b;
    }
    // A base of 1 has logarithm 0 and would divide by zero below; bases within 1e-12 of it are
    // refused too.
    if (*x <= 0 || base <= 0 || std::fabs(base - 1.0) <= 1e-12)
        return invalido("LOG requiere número > 0 y base positiva distinta de 1.");
    // Change of base: for 8 in base 2, 2.079 / 0.693 gives 3, up to binary rounding.
    return numero(std::log(*x) / std::log(base));
}

// The shared body of the three trigonometric functions. The argument goes to f unconverted, so it
// is taken in radians.
ResultadoFormula trigonometrica(Args a, std::string_view mensaje, double (*f)(double)) {
    auto x = leer_numero(a[0], mensaje);
    if (!x) return std::unexpected(x.error());
    return numero(f(*x));
}
ResultadoFormula seno(Args a) {
    return trigonometrica(a, "SENO requiere un número válido.", [](double v) { return std::sin(v); });
}
ResultadoFormula coseno(Args a) {
    return trigonometrica(a, "COS requiere un número válido.", [](double v) { return std::cos(v); });
}
ResultadoFormula tangente(Args a) {
    return trigonometrica(a, "TAN requiere un número válido.", [](double v) { return std::tan(v); });
}

ResultadoFormula pi(Args) { return numero(std::numbers::pi); }

ResultadoFormula aleatorio_entre(Args a) {
    auto x = leer_numero(a[0], "El límite inferior en ALEATORIO_ENTRE debe ser numérico.");
    if (!x) return std::unexpected(x.error());
    auto y = leer_numero(a[1], "El límite superior en ALEATORIO_ENTRE debe ser numérico.");
    if (!y) return std::unexpected(y.error());
    const long long lo = entero(*x);
    const long long hi = entero(*y);
    // The order is tested after both limits have become integers, because those are the limits the
    // draw uses. entero_en_rango relies on lo not exceeding hi.
    if (lo > hi) return invalido("ALEATORIO_ENTRE requiere minimo <= maximo.");
    return numero(static_cast<double>(entero_aleatorio_entre(lo, hi)));
}

// Arguments that are not numbers add nothing, so a call without a single number gives 0.
ResultadoFormula suma(Args a) {
    double s = 0.0;
    for (const auto& v : a)
        if (auto n = valor_como_numero(v)) s += *n;
    return numero(s);
}

ResultadoFormula promedio(Args a) {
    double s = 0.0;
    std::size_t n = 0;
    for (const auto& v : a)
        if (auto x = valor_como_numero(v)) {
            s += *x;
            ++n;
        }
    // Divides by the count of numeric arguments, not of all arguments: 10, an empty cell that
    // reads as no number and 20 give 15. The test for zero avoids 0 / 0.
    return numero(n == 0 ? 0.0 : s / static_cast<double>(n));
}

ResultadoFormula producto(Args a) {
    double p = 1.0;
    // Tells a real product apart from the starting 1: without it, a call with no numbers would
    // return 1 instead of 0.
    bool alguno = false;
    for (const auto& v : a)
        if (auto x = valor_como_numero(v)) {
            p *= *x;
            alguno = true;
        }
    return numero(alguno ? p : 0.0);
}

// MIN and MAX hand back one of their numbers unchanged, a negative zero included.
template <bool kMenor>
ResultadoFormula extremo(Args a) {
    std::optional<double> mejor;
    // The strict comparison keeps the first of several equal values. With no number at all mejor
    // stays unset and the cell is empty, where SUMA would give 0.
    for (const auto& v : a)
        if (auto x = valor_como_numero(v))
            if (!mejor || (kMenor ? *x < *mejor : *x > *mejor)) mejor = *x;
    return mejor ? ValorCelda::numero(*mejor) : ValorCelda::vacia();
}

// Adds the whole-column form to an ordinary entry. It works on a copy and is constexpr, so the
// finished entries can sit in the constant table; lectura_de_filas later hands out the lectura set
// here.
constexpr FuncionRegistrada con_forma_de_columna(FuncionRegistrada f, FuncionAgregado agregado) {
    f.clase = ClaseFuncion::AgregadoOIncorporada;
    f.lectura = LecturaFilas::OtrasFilasConUnaColumna;
    f.agregado = agregado;
    return f;
}

// Where the two limits of an entry differ, its implementation tests a.size() before touching an
// optional argument; keep the limits and those tests in step.
constexpr FuncionRegistrada kFuncionesNumeros[] = {
    {{"ABS"}, 1, 1, "ABS requiere 1 argumento numérico.", abs_},
    {{"ENTERO", "INT"}, 1, 1, "ENTERO requiere 1 argumento numérico.", entero_},
    {{"REDONDEAR", "ROUND"}, 1, 2, "REDONDEAR requiere 1 o 2 argumentos: REDONDEAR(numero, [decimales]).",
     redondear},
    {{"REDONDEAR_MAS", "ROUNDUP"}, 1, 2,
     "REDONDEAR_MAS requiere 1 o 2 argumentos: REDONDEAR_MAS(numero, [decimales]).", redondear_mas},
    {{"REDONDEAR_MENOS", "ROUNDDOWN"}, 1, 2,
     "REDONDEAR_MENOS requiere 1 o 2 argumentos: REDONDEAR_MENOS(numero, [decimales]).", redondear_menos},
    {{"MULTIPLO_SUPERIOR", "MROUND"}, 2, 2,
     "MULTIPLO_SUPERIOR requiere 2 argumentos: MULTIPLO_SUPERIOR(numero, multiplo).", multiplo_superior},
    {{"TECHO", "CEILING"}, 1, 2, "TECHO requiere 1 o 2 argumentos: TECHO(numero, [cifra_significativa]).",
     techo},
    {{"PISO", "FLOOR"}, 1, 2, "PISO requiere 1 o 2 argumentos: PISO(numero, [cifra_significativa]).", piso},
    {{"RESIDUO", "MOD"}, 2, 2, "RESIDUO requiere 2 argumentos: RESIDUO(numero, divisor).", residuo},
    {{"SIGNO", "SIGN"}, 1, 1, "SIGNO requiere 1 argumento.", signo_},
    {{"POTENCIA", "POW"}, 2, 2, "POTENCIA requiere 2 argumentos: POTENCIA(base, exponente).", potencia},
    {{"RAIZ", "SQRT"}, 1, 1, "RAIZ requiere 1 argumento.", raiz},
    {{"EXP"}, 1, 1, "EXP requiere 1 argumento.", exp_},
    {{"LN"}, 1, 1, "LN requiere 1 argumento.", ln},
    {{"LOG10"}, 1, 1, "LOG10 requiere 1 argumento.", log10_},
    {{"LOG"}, 1, 2, "LOG requiere 1 o 2 argumentos: LOG(numero, [base]).", log_},
    {{"SENO", "SIN"}, 1, 1, "SENO requiere 1 argumento (en radianes).", seno},
    {{"COS"}, 1, 1, "COS requiere 1 argumento (en radianes).", coseno},
    {{"TAN"}, 1, 1, "TAN requiere 1 argumento (en radianes).", tangente},
    {{"PI"}, 0, 0, "PI() no recibe argumentos.", pi},
    {{"ALEATORIO_ENTRE", "RANDBETWEEN"}, 2, 2,
     "ALEATORIO_ENTRE requiere 2 argumentos: ALEATORIO_ENTRE(minimo, maximo).", aleatorio_entre},
    // With exactly one column reference these are whole-column aggregates instead.
    con_forma_de_columna({{"SUMA", "SUM"}, 1, kSinLimite, "SUMA requiere al menos 1 argumento.", suma},
                         FuncionAgregado::Suma),
    con_forma_de_columna({{"PROMEDIO", "AVG", "AVERAGE"}, 1, kSinLimite, "PROMEDIO requiere al menos 1 argumento.",
                          promedio},
                         FuncionAgregado::Promedio),
    con_forma_de_columna({{"PRODUCTO", "PRODUCT"}, 1, kSinLimite, "PRODUCTO requiere al menos 1 argumento.", producto},
                         FuncionAgregado::Producto),
    con_forma_de_columna({{"MIN"}, 1, kSinLimite, "MIN requiere al menos 1 argumento.", extremo<true>},
                         FuncionAgregado::Min),
    con_forma_de_columna({{"MAX"}, 1, kSinLimite, "MAX requiere al menos 1 argumento.", extremo<false>},
                         FuncionAgregado::Max),
};

std::atomic<std::uint64_t> contador_aleatorio{0};

// A number no other draw gets. Each thread takes them from the shared counter a block at a
// time: rows drawn side by side would otherwise all write its one cache line.
std::uint64_t contador_propio() noexcept {
    constexpr std::uint64_t kBloque = 4096;
    thread_local std::uint64_t siguiente = 0, fin = 0;
    // Both variables start at 0, so the first call in each thread also takes a block.
    if (siguiente == fin) {
        // fetch_add returns the earlier value, so blocks do not overlap: the first covers 0 to
        // 4095 and the next 4096 to 8191. Relaxed order is enough because only the counter itself
        // is shared, and no other data depends on it.
        siguiente = contador_aleatorio.fetch_add(kBloque, std::memory_order_relaxed);
        fin = siguiente + kBloque;
    }
    return siguiente++;
}

std::uint64_t nanos_desde_1970() {
    const auto desde = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(desde).count();
    // A clock set before 1970 would give a negative count; a fixed value takes its place and the
    // counter alone then tells the draws apart.
    if (ns < 0) return 0x517cc1b727220a95ULL;
    return static_cast<std::uint64_t>(ns);
}

}  // namespace

std::span<const FuncionRegistrada> funciones_numeros() { return kFuncionesNumeros; }

// The same pair of inputs gives the same result, as no state is touched. The rotation moves the
// fast-changing low bits of the counter away from those of the clock before they are combined, and
// the shifts and multiplications spread every input bit over the word.
std::uint64_t mezcla_aleatoria(std::uint64_t nanos, std::uint64_t contador) noexcept {
    std::uint64_t z = nanos ^ std::rotl(contador, 21);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Over every 64-bit integer the width wraps to 0; z itself is then the draw, so no
// zero ever reaches the modulo.
std::int64_t entero_en_rango(std::uint64_t z, std::int64_t lo, std::int64_t hi) noexcept {
    // Subtracting as unsigned wraps where the signed difference could overflow. Limits 1 and 6
    // give a width of 6, so z = 20 leaves 2 and the draw is 3.
    const std::uint64_t ancho = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    const std::uint64_t salto = ancho == 0 ? z : z % ancho;
    // The sum is also unsigned, so negative lower limits work: -3 plus an offset of 5 wraps around
    // to 2.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + salto);
}

std::int64_t entero_aleatorio_entre(std::int64_t lo, std::int64_t hi) {
    const std::uint64_t t = nanos_desde_1970();
    // Two draws may see the same clock reading; the counter, which no other draw shares, still
    // gives them different inputs to the mix.
    const std::uint64_t c = contador_propio();
    return entero_en_rango(mezcla_aleatoria(t, c), lo, hi);
}

}  // namespace tabro
