/*
 * Checks the conversions between doubles and decimal text, and the saturating conversions from
 * double to integers. Tables of exact cases pin the edges: signed zero, NaN, infinities, ties,
 * overflow and underflow. One larger test takes Python's repr as the judge: it writes doubles to a
 * file as bit patterns, has Python print them, and reads the answers back in the same order. Both
 * sides are reduced to a Forma before comparing, so that "1e-07" and "0.0000001" count as equal.
 */
#include "tabro_core/numeros.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "numeros_prueba.hpp"
#include "ordenes_prueba.hpp"

namespace {

using tabro::leer_numero_decimal;
using tabro::numero_corto;
using tabro::numero_fijo;
using tabro::numero_texto_plano;

using prueba::kInf;
using prueba::kNaN;

TEST(NumeroTextoPlano, Casos) {
    struct Caso {
        double x;
        const char* esperado;
    };
    // Negative zero and NaN lose their sign in this form, while numero_corto keeps "-0". 1e23 is
    // expected as its shortest digits padded with zeros, not as the exact binary value that
    // numero_fijo gives.
    const Caso casos[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {3, "3"},
        {100, "100"},
        {0.1, "0.1"},
        {-2.25, "-2.25"},
        {1e21, "1000000000000000000000"},
        {1e23, "100000000000000000000000"},
        {1.5e-7, "0.00000015"},
        {1e-7, "0.0000001"},
        {123456.789, "123456.789"},
        {kNaN, "NaN"},
        {-kNaN, "NaN"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const auto& c : casos) EXPECT_EQ(numero_texto_plano(c.x), c.esperado) << c.esperado;
    // The largest double is about 1.8 * 10^308, so its integer part has 309 digits.
    EXPECT_EQ(numero_texto_plano(1.7976931348623157e308).size(), 309u);
    // The smallest subnormal has its single digit at decimal place 324, after 323 zeros.
    EXPECT_EQ(numero_texto_plano(5e-324), "0." + std::string(323, '0') + "5");
}

TEST(NumeroCorto, Casos) {
    struct Caso {
        double x;
        const char* esperado;
    };
    // The shorter notation is expected, and fixed on a tie: 0.001 and 1e-03 both take five
    // characters, and 2348277170870504700000 takes 22, as does 2.3482771708705047e+21.
    const Caso casos[] = {
        {0.0, "0"},       {-0.0, "-0"},    {1.5, "1.5"},          {123.25, "123.25"}, {1e21, "1e+21"},
        {1.5e-7, "1.5e-07"}, {0.001, "0.001"}, {2348277170870504652800.0, "2348277170870504700000"},
        {100, "100"},     {kNaN, "NaN"},   {-kInf, "-inf"},
    };
    for (const auto& c : casos) EXPECT_EQ(numero_corto(c.x), c.esperado) << c.esperado;
}

TEST(NumeroFijo, RedondeaDelValorBinarioConEmpatesAPar) {
    struct Caso {
        double x;
        unsigned decimales;
        const char* esperado;
    };
    // 0.125, 0.375, 998.5 and 999.5 are exact in binary, so they are real ties and go to the even
    // digit: 0.12, 0.38, 998 and 1000. A negative value that rounds to zero keeps its sign.
    const Caso casos[] = {
        {2.5, 2, "2.50"},  {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {-0.004, 2, "-0.00"}, {999.5, 0, "1000"},
        {998.5, 0, "998"}, {1.005, 2, "1.00"},  // 1.005 is 1.00499999999999989... in binary
        {1e21, 0, "1000000000000000000000"},    {1e23, 0, "99999999999999991611392"},
        {kNaN, 2, "NaN"},  {kInf, 2, "inf"},    {-kInf, 2, "-inf"}, {0.1, 20, "0.10000000000000000555"},
    };
    for (const auto& c : casos) EXPECT_EQ(numero_fijo(c.x, c.decimales), c.esperado) << c.esperado;
    // "1." plus 65535 decimals makes 65537 characters, so a result cut to a fixed buffer would
    // fail here.
    std::string largo = numero_fijo(1.0, 65535);
    EXPECT_EQ(largo.size(), 65537u);
    EXPECT_EQ(largo.substr(0, 4), "1.00");
}

TEST(LeerNumeroDecimal, Gramatica) {
    struct Caso {
        const char* texto;
        std::optional<double> esperado;
    };
    // Values out of range still parse, to infinity or zero; nullopt is for bad syntax. With a zero
    // mantissa the result is zero even though the exponent would not fit in 64 bits. The last row
    // is a digit outside ASCII, which is refused.
    const Caso casos[] = {
        {"42", 42.0},          {"-7", -7.0},      {"+3.5", 3.5},         {".5", 0.5},
        {"5.", 5.0},           {"1e3", 1000.0},   {"1E-2", 0.01},        {"2.5e+2", 250.0},
        {"-007", -7.0},        {"0.1", 0.1},      {"1e400", kInf},       {"-1e400", -kInf},
        {"1e-400", 0.0},       {"0e99999999999999999999", 0.0},          {"0.0000001e-330", 0.0},
        {"123456789012345678901234567890e-10", 12345678901234567890.1234567890},
        {"", std::nullopt},    {"+", std::nullopt},  {"-", std::nullopt},  {".", std::nullopt},
        {"1e", std::nullopt},  {"1e+", std::nullopt}, {"1..2", std::nullopt}, {"1.2.3", std::nullopt},
        {" 1", std::nullopt},  {"1 ", std::nullopt}, {"1,5", std::nullopt}, {"0x10", std::nullopt},
        {"1_000", std::nullopt}, {"e5", std::nullopt}, {"--1", std::nullopt}, {"infinit", std::nullopt},
        {"nan(1)", std::nullopt}, {"١", std::nullopt},
    };
    for (const auto& c : casos) {
        auto r = leer_numero_decimal(c.texto);
        // ASSERT leaves the test on a mismatch, so the dereferences below find both optionals
        // filled.
        ASSERT_EQ(r.has_value(), c.esperado.has_value()) << c.texto;
        if (r) {
            EXPECT_EQ(*r, *c.esperado) << c.texto;
        }
    }
    // -0.0 == 0.0 holds, so an equality check would miss a lost sign; signbit sees it, also after
    // underflow.
    EXPECT_TRUE(std::signbit(*leer_numero_decimal("-0")));
    EXPECT_TRUE(std::signbit(*leer_numero_decimal("-1e-400")));
    for (const char* palabra : {"inf", "INF", "Infinity", "-INFINITY", "+iNf"}) {
        auto r = leer_numero_decimal(palabra);
        ASSERT_TRUE(r) << palabra;
        EXPECT_TRUE(std::isinf(*r)) << palabra;
    }
    for (const char* palabra : {"nan", "NaN", "-NAN"}) {
        auto r = leer_numero_decimal(palabra);
        ASSERT_TRUE(r) << palabra;
        // NaN is unequal to itself, so EXPECT_EQ could not check this.
        EXPECT_TRUE(std::isnan(*r)) << palabra;
    }
    EXPECT_EQ(*leer_numero_decimal("4.9406564584124654e-324"), 5e-324);
    EXPECT_EQ(*leer_numero_decimal("1.7976931348623157e308"), std::numeric_limits<double>::max());
}

TEST(Saturacion, EnterosYNaturales) {
    using tabro::a_entero_saturado;
    using tabro::a_natural_saturado;
    EXPECT_EQ(a_entero_saturado(kNaN), 0);
    EXPECT_EQ(a_entero_saturado(2.9), 2);
    EXPECT_EQ(a_entero_saturado(-2.9), -2);
    EXPECT_EQ(a_entero_saturado(1e300), std::numeric_limits<long long>::max());
    // This is 2^63, one above the largest long long, and a plain cast of it would be undefined
    // behaviour. Its negative, below, is exactly the minimum and fits.
    EXPECT_EQ(a_entero_saturado(9223372036854775808.0), std::numeric_limits<long long>::max());
    EXPECT_EQ(a_entero_saturado(-9223372036854775808.0), std::numeric_limits<long long>::min());
    EXPECT_EQ(a_entero_saturado(-kInf), std::numeric_limits<long long>::min());
    EXPECT_EQ(a_natural_saturado(kNaN), 0u);
    EXPECT_EQ(a_natural_saturado(-5), 0u);
    EXPECT_EQ(a_natural_saturado(7.9), 7u);
    EXPECT_EQ(a_natural_saturado(kInf), std::numeric_limits<unsigned long long>::max());
    // 2^64, the first double past the unsigned range.
    EXPECT_EQ(a_natural_saturado(18446744073709551616.0), std::numeric_limits<unsigned long long>::max());
}

// Sign, significant digits (no leading or trailing zeros) and the decimal exponent of the
// first digit, from any decimal text: "1.25e-05", "0.0000125", "125000.0".
struct Forma {
    bool negativo = false;
    // Empty for zero.
    std::string digitos;
    long exponente = 0;
    bool operator==(const Forma&) const = default;
};

// Takes finite numbers. "0.0000125" splits into "0" and "0000125"; the first nonzero digit of the
// joined text is at index 5, so the exponent is 0 + 1 - 5 - 1 = -5, the same as for "1.25e-05".
Forma forma_de(std::string_view t) {
    Forma f;
    if (!t.empty() && t[0] == '-') {
        f.negativo = true;
        t.remove_prefix(1);
    }
    long exp = 0;
    if (auto e = t.find_first_of("eE"); e != std::string_view::npos) {
        std::string_view ex = t.substr(e + 1);
        // std::from_chars accepts a minus but not a plus; with it left in, "1e+21" would be read
        // with exponent 0.
        if (!ex.empty() && ex[0] == '+') ex.remove_prefix(1);
        std::from_chars(ex.data(), ex.data() + ex.size(), exp);
        t = t.substr(0, e);
    }
    std::string entera(t.substr(0, t.find('.')));
    std::string fraccion = t.find('.') == std::string_view::npos ? "" : std::string(t.substr(t.find('.') + 1));
    std::string todos = entera + fraccion;
    std::size_t primero = todos.find_first_not_of('0');
    // Zero has no first significant digit: its exponent stays 0 however it was written, and only
    // the sign can differ.
    if (primero == std::string::npos) return f;
    std::size_t ultimo = todos.find_last_not_of('0');
    f.digitos = todos.substr(primero, ultimo - primero + 1);
    f.exponente = exp + static_cast<long>(entera.size()) - static_cast<long>(primero) - 1;
    return f;
}

TEST(NumeroCorto, CoincideConReprDePythonEnDoblesAlAzar) {
    const prueba::CarpetaPrueba carpeta("numeros");
    const std::string entrada = (carpeta / "bits.txt").string();
    const std::string salida = (carpeta / "repr.txt").string();

    // A fixed seed, so that a failure can be repeated.
    std::mt19937_64 azar(20261217);
    std::vector<double> valores;
    while (valores.size() < 100000) {
        // Half random bit patterns (every magnitude), half ordinary magnitudes.
        double x = valores.size() % 2 ? std::bit_cast<double>(azar())
                                      : std::ldexp(static_cast<double>(azar() >> 11), -static_cast<int>(azar() % 80));
        // A discarded NaN or infinity leaves the size unchanged, so the next turn draws the same
        // kind again and the halves stay even.
        if (std::isfinite(x)) valores.push_back(x);
    }
    // And numbers as a text gives them, a few decimals: m / 10^k, short and long m, both signs.
    constexpr double kPotencias[] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    for (int i = 0; i < 50000; ++i) {
        const double m = static_cast<double>(azar() % (i % 2 ? 1000000ULL : 10000000000000000ULL));
        const double x = m / kPotencias[azar() % std::size(kPotencias)];
        valores.push_back(i % 4 == 0 ? -x : x);
    }
    {
        // The inner block closes the stream, which flushes it before Python opens the file.
        std::ofstream f(entrada);
        std::array<char, 32> buf{};
        for (double x : valores) {
            // Hexadecimal bits hand over the exact double without relying on any decimal
            // conversion. 64 bits need at most 16 characters, so the buffer is ample.
            auto [fin, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), std::bit_cast<std::uint64_t>(x), 16);
            ASSERT_EQ(ec, std::errc());
            f.write(buf.data(), fin - buf.data());
            f.put('\n');
        }
    }
    const prueba::Salida s = prueba::python(carpeta,
                                            "import struct,sys\n"
                                            "out=open(sys.argv[2],'w')\n"
                                            "for l in open(sys.argv[1]):\n"
                                            "    out.write(repr(struct.unpack('<d', int(l,16).to_bytes(8,'little'))[0])+'\\n')\n",
                                            {entrada, salida});
    ASSERT_EQ(s.codigo, 0) << s.texto;

    std::ifstream f(salida);
    std::string linea;
    std::size_t i = 0, distintos = 0;
    while (std::getline(f, linea)) {
        // Guards the index against extra lines; the count after the loop catches missing ones.
        ASSERT_LT(i, valores.size());
        const double x = valores[i++];
        Forma python = forma_de(linea);
        Forma corto = forma_de(numero_corto(x));
        Forma plano = forma_de(numero_texto_plano(x));
        // Python writes "-0.0" and numero_corto "-0", but the plain form drops that sign, so it is
        // ignored for zeros.
        if (x == 0) python.negativo = false, corto.negativo = false;
        if (!(corto == python) || !(plano == python)) {
            // Each disagreement is counted but only the first five are printed; the final check on
            // the count fails the test for the rest.
            if (++distintos <= 5)
                ADD_FAILURE() << linea << " corto " << numero_corto(x) << " plano " << numero_texto_plano(x);
        }
        // The plain form reads back as the same double.
        double leido = 0;
        std::string p = numero_texto_plano(x);
        std::from_chars(p.data(), p.data() + p.size(), leido);
        if (leido != x && ++distintos <= 5) ADD_FAILURE() << "no vuelve: " << p;
    }
    EXPECT_EQ(i, valores.size());
    EXPECT_EQ(distintos, 0u);
}

}  // namespace
