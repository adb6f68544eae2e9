// Finance functions: the rules' own cases, and payment, future and present value
// against the values LibreOffice Calc gives (tests/data/finanzas_libreoffice.tsv, made
// by finanzas_libreoffice.py beside it).
#include "funciones_casos.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

namespace tabro {
namespace {

using prueba::describir;
using prueba::evaluar;

// A zero rate can't go through the annuity formula, which divides by the rate, so those rows
// expect plain division or multiplication: 1000 / 10 = 100 and 500 * 12 = 6000, with the sign
// opposite to the amount given. A second argument that is no number falls back to the default in
// IVA (16%) but is an error in DESCUENTO. VARIACION_PCT divides by the size of the base: (90 +
// 100) / 100 = 1.9, where dividing by -100 would turn the sign.
constexpr prueba::Caso kCasosFinanzas[] = {
    {"REDONDEAR(PAGO(0.015, 12, -10000), 2)", "n:916.8"},
    {"PAGO(0, 10, -1000)", "n:100"},
    {"PAGO(0.01, 0, 100)", "e:Argumentos inválidos: PAGO requiere num_periodos > 0."},
    {"PMT('x', 1, 1)", "e:Argumentos inválidos: La tasa en PAGO debe ser numérica."},
    {"PAGO(0.1, 'x', 1)", "e:Argumentos inválidos: El número de períodos en PAGO debe ser numérico."},
    {"PAGO(0.1, 1)",
     "e:Argumentos inválidos: PAGO requiere 3 argumentos: PAGO(tasa_periodo, num_periodos, valor_actual)."},
    {"VF(0, 12, -500)", "n:6000"},
    {"VF(0.1, 2)", "e:Argumentos inválidos: VF requiere 3 o 4 argumentos: VF(tasa, nper, pago, [va])."},
    {"VF(0.1, 'n', 1)", "e:Argumentos inválidos: nper en VF debe ser numérico."},
    {"VA(0, 12, -500, 'x')", "n:6000"},
    {"PV(0.1, 1, 'p')", "e:Argumentos inválidos: pago en VA debe ser numérico."},
    {"IVA(1000)", "n:160"},
    {"IVA(1000, 'x')", "n:160"},
    {"TAX(100, 0.08)", "n:8"},
    {"IVA('x')", "e:Argumentos inválidos: El monto en IVA debe ser numérico."},
    {"PRECIO_SIN_IVA(116)", "n:100"},
    {"PRECIO_SIN_IVA(116, 'x')", "n:100"},
    {"PRECIO_SIN_IVA(100, -1)", "e:División por cero en fórmula"},
    {"MARGEN(100, 75)", "n:0.25"},
    {"MARGEN(0, 5)", "e:División por cero en fórmula"},
    {"MARKUP(125, 100)", "n:0.25"},
    {"SOBREPRECIO(5, 0)", "e:División por cero en fórmula"},
    {"MARKUP(5)", "e:Argumentos inválidos: MARKUP requiere 2 argumentos: MARKUP(precio_venta, costo)."},
    {"VARIACION_PCT(5, 0)", "e:División por cero en fórmula"},
    {"VARIACION_PCT(90, -100)", "n:1.9"},
    {"PCT_CHANGE(110, 100)", "n:0.1"},
    {"DESCUENTO(200, 0.1)", "n:180"},
    {"DESCUENTO(200, 'x')", "e:Argumentos inválidos: La tasa en DESCUENTO debe ser numérica."},
};

TEST(FuncionesFinanzas, CasosDeLaTabla) {
    for (const auto& c : kCasosFinanzas) EXPECT_EQ(describir(evaluar(c.formula)), c.esperado) << c.formula;
}

// Each line of the data file holds a formula, a tab and the expected number. The allowed gap has a
// relative and a fixed part, so it also works for an expected zero: for 1000 it is 1e-9 + 1e-9.
TEST(FuncionesFinanzas, ComoLibreOfficeCalc) {
    // The path is joined from adjacent literals, so VELTO_TEST_DATA must be defined as a quoted
    // string.
    std::ifstream archivo(VELTO_TEST_DATA "/finanzas_libreoffice.tsv");
    ASSERT_TRUE(archivo) << "falta el archivo de valores esperados";
    std::string linea;
    int casos = 0;
    while (std::getline(archivo, linea)) {
        const auto tab = linea.find('\t');
        // A blank line or a heading has no tab and stops the test here, before the position is
        // used.
        ASSERT_NE(tab, std::string::npos) << linea;
        const std::string formula = linea.substr(0, tab);
        double esperado = 0;
        const char* inicio = linea.data() + tab + 1;
        ASSERT_EQ(std::from_chars(inicio, linea.data() + linea.size(), esperado).ec, std::errc{}) << linea;
        const auto r = evaluar(formula);
        // r may hold an error or a cell of another kind; both must be ruled out before como_numero
        // is read.
        ASSERT_TRUE(r && r->es_numero()) << formula << " -> " << describir(r);
        // Calc writes 15 significant digits.
        EXPECT_NEAR(r->como_numero(), esperado, std::fabs(esperado) * 1e-12 + 1e-9) << formula;
        ++casos;
    }
    // Without this check an empty data file would pass, as the loop would compare nothing.
    EXPECT_GT(casos, 0);
}

}  // namespace
}  // namespace tabro
