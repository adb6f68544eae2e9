// Rounding, arithmetic, logarithms, argument aggregates and the random integer.
#include "funciones_casos.hpp"

#include "tabro_engine/funciones.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace tabro {
namespace {

using prueba::describir;
using prueba::evaluar;

// Halves round away from zero. The number of decimals is held between 0 and 12: -2 rounds
// 1234.5678 to 1235, and 15 keeps twelve digits. 1.005 with 2 decimals gives 1 because the nearest
// double lies just below 1.005. RESIDUO is never negative in these rows, whatever the signs: -7
// and 3 give 2, 7 and -3 give 1. A zero multiple is an error in MULTIPLO_SUPERIOR but gives 0 in
// TECHO and PISO. With no number among the arguments, SUMA, PROMEDIO and PRODUCTO give 0, while
// MIN gives an empty cell.
constexpr prueba::Caso kCasosNumeros[] = {
    {"redondear(2.5)", "n:3"},
    {"REDONDEAR(-2.5)", "n:-3"},
    {"REDONDEAR(1.005, 2)", "n:1"},
    {"REDONDEAR(1234.5678, -2)", "n:1235"},
    {"REDONDEAR(1.23456789012345, 15)", "n:1.234567890123"},
    {"REDONDEAR(2.567, 'x')", "n:3"},
    {"REDONDEAR(-0.4)", "n:0"},
    {"REDONDEAR()", "e:Argumentos inválidos: REDONDEAR requiere 1 o 2 argumentos: REDONDEAR(numero, [decimales])."},
    {"REDONDEAR('a')", "e:Argumentos inválidos: REDONDEAR requiere un número válido."},
    // A scaled value that overflows or has no fraction left: the number as it is.
    {"REDONDEAR('1e300', 12) = '1e300'", "b:true"},
    {"REDONDEAR('-1e300', 12) = '-1e300'", "b:true"},
    {"REDONDEAR(98765.43210987654, 12)", "n:98765.43210987654"},
    {"REDONDEAR(-7, 3)", "n:-7"},
    {"REDONDEAR_MAS('1e300', 12) = '1e300'", "b:true"},
    {"REDONDEAR_MENOS('-1e300', 12) = '-1e300'", "b:true"},
    {"REDONDEAR_MENOS(12.39, 1)", "n:12.3"},
    {"REDONDEAR_MENOS(-12.39, 1)", "n:-12.3"},
    {"REDONDEAR_MENOS(0.29, 2)", "n:0.29"},
    {"REDONDEAR_MAS(12.31, 1)", "n:12.4"},
    {"REDONDEAR_MAS(-12.31, 1)", "n:-12.4"},
    {"REDONDEAR_MAS(0, 3)", "n:0"},
    {"ROUNDDOWN(0)", "n:0"},
    {"MULTIPLO_SUPERIOR(23, 5)", "n:25"},
    {"MULTIPLO_SUPERIOR(22, 5)", "n:20"},
    {"MULTIPLO_SUPERIOR(22.5, 5)", "n:25"},
    {"MROUND(-22.5, 5)", "n:-25"},
    {"MULTIPLO_SUPERIOR(7, 0)", "e:División por cero en fórmula"},
    {"MULTIPLO_SUPERIOR('x', 0)", "e:Argumentos inválidos: El número en MULTIPLO_SUPERIOR debe ser numérico."},
    {"TECHO(121, 5)", "n:125"},
    {"PISO(128, 10)", "n:120"},
    {"TECHO(7, 0)", "n:0"},
    {"PISO(7, 0)", "n:0"},
    {"TECHO(4.2)", "n:5"},
    {"CEILING(4.2, 'x')", "n:5"},
    {"PISO(-0.5)", "n:-1"},
    // A quotient a hair off a whole number (0.3 / 0.1 is 2.9999999999999996) is that number.
    {"PISO(0.3, 0.1)", "n:0.3"},
    {"PISO(-0.07, 0.01)", "n:-0.07"},
    {"TECHO(0.07, 0.01)", "n:0.07"},
    {"CEILING(-0.3, 0.1) = -0.3", "b:true"},
    {"PISO(0.29999, 0.1) = 0.2", "b:true"},
    {"TECHO('1e300', '1e-10') = '1e300'", "b:true"},
    {"RESIDUO(-7, 3)", "n:2"},
    {"RESIDUO(7, -3)", "n:1"},
    {"MOD(7.5, 2)", "n:1.5"},
    {"RESIDUO(6, 3)", "n:0"},
    {"RESIDUO(-6, 3)", "n:0"},
    {"RESIDUO(1, 0.1)", "n:0"},
    {"MOD(0.3, 0.1)", "n:0"},
    {"RESIDUO(1, -0.1)", "n:0"},
    {"RESIDUO(0.95, 0.1) > 0.049", "b:true"},
    {"RESIDUO('-1e-20', 1)", "n:0"},
    {"RESIDUO(5, 0)", "e:División por cero en fórmula"},
    {"RESIDUO(5, 'x')", "e:Argumentos inválidos: El divisor de RESIDUO debe ser numérico."},
    {"ENTERO(-1.5)", "n:-2"},
    {"ENTERO(' 14.89 ')", "n:14"},
    {"ENTERO(VERDADERO)", "n:1"},
    {"ENTERO('abc')", "e:Argumentos inválidos: ENTERO requiere un número válido."},
    {"ENTERO()", "e:Argumentos inválidos: ENTERO requiere 1 argumento numérico."},
    {"INT(VACIO)", "e:Argumentos inválidos: ENTERO requiere un número válido."},
    {"ABS(-3)", "n:3"},
    {"ABS('x')", "e:Argumentos inválidos: ABS requiere un valor numérico."},
    {"SIGNO(-2)", "n:-1"},
    {"SIGN(0)", "n:0"},
    {"POTENCIA(2, 10)", "n:1024"},
    {"POTENCIA(10, 400)", "e:Argumentos inválidos: Resultado no finito en POTENCIA."},
    {"POTENCIA(-8, 1/3)", "e:Argumentos inválidos: Resultado no finito en POTENCIA."},
    {"POW('x', 2)", "e:Argumentos inválidos: La base de POTENCIA debe ser numérica."},
    {"RAIZ(16)", "n:4"},
    {"RAIZ(-1)", "e:Argumentos inválidos: RAIZ no acepta números negativos."},
    {"EXP(0)", "n:1"},
    {"EXP(1000)", "e:Argumentos inválidos: Desbordamiento en EXP."},
    {"LN(0)", "e:Argumentos inválidos: LN requiere un número mayor a cero."},
    {"LN('x')", "e:Argumentos inválidos: LN requiere un número positivo."},
    {"LOG10(1000)", "n:3"},
    {"LOG10(-1)", "e:Argumentos inválidos: LOG10 requiere un número mayor a cero."},
    {"LOG(64, 2)", "n:6"},
    {"LOG(100)", "n:2"},
    {"LOG(10, 1)", "e:Argumentos inválidos: LOG requiere número > 0 y base positiva distinta de 1."},
    {"LOG(10, 'b')", "e:Argumentos inválidos: La base de LOG debe ser numérica."},
    {"SENO(0)", "n:0"},
    {"COS(0)", "n:1"},
    {"TAN()", "e:Argumentos inválidos: TAN requiere 1 argumento (en radianes)."},
    {"PI()", "n:3.141592653589793"},
    {"PI(1)", "e:Argumentos inválidos: PI() no recibe argumentos."},
    {"SUMA('x', VACIO)", "n:0"},
    {"SUMA('1,5')", "n:0"},
    {"SUMA(' 2 ', VERDADERO, 3)", "n:6"},
    {"SUMA(2, 3)", "n:5"},
    {"PROMEDIO('x')", "n:0"},
    {"AVERAGE(1, 2, 'x')", "n:1.5"},
    {"PRODUCTO('x')", "n:0"},
    {"PRODUCT(2, 3, 4)", "n:24"},
    {"MIN('x')", "vacia"},
    {"MIN(3, '1', 2)", "n:1"},
    {"MAX(3, '10', 2)", "n:10"},
    {"SUMA()", "e:Argumentos inválidos: SUMA requiere al menos 1 argumento."},
    {"ALEATORIO_ENTRE(5, 5)", "n:5"},
    {"ALEATORIO_ENTRE(3, 1)", "e:Argumentos inválidos: ALEATORIO_ENTRE requiere minimo <= maximo."},
    {"RANDBETWEEN('a', 1)", "e:Argumentos inválidos: El límite inferior en ALEATORIO_ENTRE debe ser numérico."},
    {"XYZ(1)", "e:Función desconocida: 'XYZ'"},
};

// describir writes a negative zero as "n:-0", so a row such as REDONDEAR(-0.4) with "n:0" also
// checks that the sign of zero is dropped.
TEST(FuncionesNumeros, CasosDeLaTabla) {
    for (const auto& c : kCasosNumeros) EXPECT_EQ(describir(evaluar(c.formula)), c.esperado) << c.formula;
}

// The function is called directly with ready cells, so the negative zero reaches it without
// depending on how a formula would parse or negate a 0.
TEST(FuncionesNumeros, MinYMaxDevuelvenElNumeroSinTocar) {
    const ValorCelda args[] = {ValorCelda::numero(-0.0), ValorCelda::numero(1.0)};
    // MIN must hand back the argument it picked, sign of zero included.
    EXPECT_EQ(describir(aplicar_funcion_incorporada("MIN", args)), "n:-0");
    const ValorCelda suma[] = {ValorCelda::numero(-0.0)};
    // A sum is computed, not picked: adding -0 to a positive zero gives positive zero, so the sign
    // is gone.
    EXPECT_EQ(describir(aplicar_funcion_incorporada("SUMA", suma)), "n:0");
}

// The limits lose their fraction before the draw, so 1.9 and 3.9 allow 1, 2 and 3. The number 1
// lies below the written lower limit and still has to turn up.
TEST(FuncionesNumeros, AleatorioEntreLosLimitesTruncados) {
    std::set<double> vistos;
    // With even draws, the chance that 300 of them miss one of the three values is about 3 *
    // (2/3)^300, far below 1e-50, so the test does not fail by bad luck.
    for (int i = 0; i < 300; ++i) {
        const auto r = evaluar("ALEATORIO_ENTRE(1.9, 3.9)");
        ASSERT_TRUE(r && r->es_numero());
        vistos.insert(r->como_numero());
    }
    // Comparing whole sets checks both sides: each allowed value was seen, and no other value or
    // fraction was.
    EXPECT_EQ(vistos, (std::set<double>{1, 2, 3}));
}

// The full 64-bit range holds 2^64 values, a count that wraps to 0 in an unsigned 64-bit integer;
// taking a remainder by it would divide by zero.
TEST(FuncionesNumeros, AleatorioSobreTodoElRangoNoDivideEntreCero) {
    // 10^19 is beyond the largest signed 64-bit integer, about 9.22 * 10^18, so both limits must
    // be brought into range before they are converted.
    const auto r = evaluar("ALEATORIO_ENTRE(-POTENCIA(10, 19), POTENCIA(10, 19))");
    ASSERT_TRUE(r && r->es_numero()) << describir(r);
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // Over the full range the lowest and highest random words must map to the lowest and highest
    // integers, so neither end is lost.
    EXPECT_EQ(entero_en_rango(0, kMin, kMax), kMin);
    EXPECT_EQ(entero_en_rango(~std::uint64_t{0}, kMin, kMax), kMax);
    // A range of one value leaves no choice: whatever the random word, the result is that value.
    EXPECT_EQ(entero_en_rango(7, kMax, kMax), kMax);
    // The range -3 to 3 holds 7 values; 10 leaves 3 when divided by 7, and -3 + 3 is 0.
    EXPECT_EQ(entero_en_rango(10, -3, 3), 0);
}

// The fixed constant pins the shifts and multipliers of the mix. The rotation check has 0 as the
// other input, so it shows where the counter's bits land but not how the two inputs are joined.
TEST(FuncionesNumeros, MezclaEsElFinalizadorSplitMix64) {
    // The first output of SplitMix64 seeded with 0 mixes the golden-ratio increment.
    EXPECT_EQ(mezcla_aleatoria(0x9e3779b97f4a7c15ULL, 0), 0xe220a8397b1dcdafULL);
    // The counter enters rotated left by 21 bits.
    EXPECT_EQ(mezcla_aleatoria(0, 1), mezcla_aleatoria(std::uint64_t{1} << 21, 0));
    // The counter must change the result for an unchanged first argument, or successive draws from
    // it would repeat.
    EXPECT_NE(mezcla_aleatoria(5, 0), mezcla_aleatoria(5, 1));
}

}  // namespace
}  // namespace tabro
