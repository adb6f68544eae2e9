// Whole-column aggregates, the criterion test, and the results kept for one operation.
#include "funciones_casos.hpp"

#include "tabro_engine/agregados.hpp"
#include "tabro_engine/parser.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tabro {
namespace {

using prueba::describir;
using prueba::evaluar;

using prueba::n;
using prueba::t;
ValorCelda b(bool v) { return ValorCelda::booleano(v); }
// A default-constructed cell is the empty cell: CONTAR_BLANCOS counts it and CONTAR skips it. It
// is not the same as an empty text, a difference the criterion cases below depend on.
const ValorCelda v0;

// Builds the eight-row table behind the case list, whose expected values are worked out from these
// cells, so changing one cell can change several results. Importe holds the text '5' and an empty
// cell, which makes its sum, its count and its count of blanks tell the kinds apart. Pares holds
// 2, 4, 4, 4, 5, 5, 7 and 9, whose mean is exactly 5.
TablaDatos tabla_ventas() {
    TablaDatos tabla;
    tabla.encabezados = {"Importe", "Cedis", "Precio", "Serie", "Nada", "Letras", "Pares", "Cliente"};
    tabla.filas = Filas({
        Fila{n(10), t("GDL"), n(100), n(4), v0, t("A"), n(2), t("Ana")},
        Fila{t("5"), t(" gdl "), t("150"), n(1), t("x"), t("a"), n(4), t("Beto")},
        Fila{v0, t("GDL"), n(99), n(3), b(true), t(" A"), n(4), t("Ana")},
        Fila{n(2.5), t("MTY"), t("abc"), n(2), v0, n(5), n(4), t("Ana")},
        Fila{n(-1), t("gdl"), n(100.5), v0, v0, t("5"), n(5)},
        Fila{n(3)},
    });
    // Row 5 was given with a single cell, so it is widened to seven before index 6 is written.
    // Without this step the write would fall outside the row.
    tabla.filas.ajustar_ancho(5, 7);
    tabla.filas.mut(5)[6] = n(5);
    // These last two rows end at Pares and have no Cliente cell, so the table keeps rows shorter
    // than its headers.
    tabla.filas.push_back(Fila{n(4), t("MTY"), v0, v0, v0, v0, n(7)});
    tabla.filas.push_back(Fila{n(1), t("GDL"), v0, v0, v0, v0, n(9)});
    return tabla;
}

// The expected text starts with "n:" for a number or "e:" for an error message, and is "vacia" for
// an empty result. In Importe the text '5' is not added: the six numbers give 19.5 and a mean of
// 3.25, yet CONTAR gives 7 because text counts as filled. PERCENTIL interpolates: for 1, 2, 3, 4
// and k = 0.25 the position is 0.25 * 3 = 0.75, so the result is 1.75. VARIANZA divides by the
// count less one: the squared deviations of Pares add up to 32, and 32 / 7 is 4.571.
constexpr prueba::Caso kCasosAgregados[] = {
    // Importe: 10, '5', empty, 2.5, -1, 3, 4, 1.
    {"SUMA([Importe])", "n:19.5"},
    {"sum([ importe ])", "n:19.5"},
    {"PROMEDIO([Importe])", "n:3.25"},
    {"PRODUCTO([Importe])", "n:-300"},
    {"MIN([Importe])", "n:-1"},
    {"MAX([Importe])", "n:10"},
    {"MIN_COL([Importe])", "n:-1"},
    {"MAX_COL([Importe])", "n:10"},
    {"CONTAR([Importe])", "n:7"},
    {"CONTAR_BLANCOS([Importe])", "n:1"},
    {"CONTAR([Serie])", "n:4"},
    {"COUNTBLANK([Serie])", "n:4"},
    {"MEDIANA([Serie])", "n:2.5"},
    {"MEDIAN([Importe])", "n:2.75"},
    {"PERCENTIL([Pares], 0.5)", "n:4.5"},
    {"PERCENTIL([Serie], 0.5)", "n:2.5"},
    {"PERCENTIL([Serie], 0)", "n:1"},
    {"PERCENTILE([Serie], 1)", "n:4"},
    {"PERCENTIL([Serie], '0.25')", "n:1.75"},
    {"PERCENTIL([Serie], 1.5)", "e:Argumentos inválidos: El percentil k debe estar entre 0 y 1 (ej. 0.90 para P90)."},
    {"PERCENTIL([Serie], 'alto')", "e:Argumentos inválidos: PERCENTIL requiere un parámetro k numérico entre 0 y 1."},
    {"PERCENTIL([Serie], 1/0)", "e:División por cero en fórmula"},
    {"PERCENTIL([Falta], 'alto')", "e:Columna no encontrada: '[Falta]'"},
    {"PERCENTIL([Serie])",
     "e:Argumentos inválidos: PERCENTIL requiere 2 argumentos: PERCENTIL([Columna], k_entre_0_y_1)."},
    {"VARIANZA([Pares])", "n:4.571428571428571"},
    {"DESVEST([Pares])", "n:2.138089935299395"},
    {"STDEV([Letras])", "n:0"},
    {"VAR([Letras])", "n:0"},
    {"UNICOS([Letras])", "n:4"},
    {"UNIQUE([Cedis])", "n:4"},
    // A column without numbers.
    {"SUMA([Nada])", "n:0"},
    {"PROMEDIO([Nada])", "n:0"},
    {"PRODUCTO([Nada])", "n:0"},
    {"VARIANZA([Nada])", "n:0"},
    {"DESVEST([Nada])", "n:0"},
    {"MIN([Nada])", "vacia"},
    {"MAX([Nada])", "vacia"},
    {"MIN_COL([Nada])", "vacia"},
    {"MAX_COL([Nada])", "vacia"},
    {"MEDIANA([Nada])", "vacia"},
    {"PERCENTIL([Nada], 0.5)", "vacia"},
    // Shapes: SUMA and the like with other arguments are ordinary functions.
    {"SUMA(1, 2)", "n:3"},
    {"SUMA([Importe], 1)",
     "e:Argumentos inválidos: La referencia '[Importe]' en una métrica global debe ir dentro de una agregación "
     "(ej. SUMA([Importe]))."},
    {"MEDIANA([Importe], [Serie])", "e:Argumentos inválidos: MEDIANA requiere 1 argumento: MEDIANA([Columna])."},
    {"CONTAR(5)",
     "e:Argumentos inválidos: La función 'CONTAR' espera una referencia a columna entre corchetes, ej. [Columna]."},
    {"COUNT('Importe')",
     "e:Argumentos inválidos: La función 'COUNT' espera una referencia a columna entre corchetes, ej. [Columna]."},
    {"CONTAR()", "e:Argumentos inválidos: CONTAR requiere 1 argumento: CONTAR([Columna])."},
    {"DESVEST_COL()", "e:Argumentos inválidos: DESVEST requiere 1 argumento: DESVEST([Columna])."},
    {"SUMA([Falta])", "e:Columna no encontrada: '[Falta]'"},
    // Conditional functions.
    {"CONTAR_SI([Cedis], 'gdl')", "n:5"},
    {"CONTAR_SI([Cedis], 'GDL ')", "n:5"},
    {"CONTAR_SI([Precio], '>=100')", "n:4"},  // the word abc sorts after 100
    {"CONTAR_SI([Precio], '>100')", "n:3"},
    {"CONTAR_SI([Precio], '<100')", "n:1"},
    {"CONTAR_SI([Precio], '<>')", "n:5"},
    {"CONTAR_SI([Precio], '=')", "n:3"},
    {"CONTAR_SI([Precio], '!=100')", "n:7"},
    {"CONTAR_SI([Precio], 100)", "n:1"},
    {"CONTAR_SI([Nada], VERDADERO)", "n:1"},
    {"CONTAR_SI([Nada], VACIO)", "n:6"},
    {"CONTAR_SI([Nada], '  ')", "n:0"},
    {"COUNTIF([Cedis])", "e:Argumentos inválidos: CONTAR_SI requiere 2 argumentos: CONTAR_SI([Columna], criterio)."},
    {"SUMA_SI([Cedis], 'GDL', [Importe])", "n:10"},
    {"SUMIF([Cedis], 'mty', [Importe])", "n:6.5"},
    {"PROMEDIO_SI([Cedis], 'GDL', [Importe])", "n:3.3333333333333335"},
    {"AVERAGEIF([Cedis], 'zzz', [Importe])", "n:0"},
    {"MIN_SI([Cedis], 'GDL', [Importe])", "n:-1"},
    {"MAX_SI([Cedis], 'GDL', [Importe])", "n:10"},
    {"MAXIF([Cedis], 'zzz', [Importe])", "vacia"},
    {"SUMA_SI([Cedis], 'GDL', [Falta])", "e:Columna no encontrada: '[Falta]'"},
    {"SUMA_SI([Cedis], 1/0, [Falta])", "e:División por cero en fórmula"},
    {"SUMA_SI([Cedis], 'GDL', 3)",
     "e:Argumentos inválidos: La función 'SUMA_SI' espera una referencia a columna entre corchetes, ej. [Columna]."},
    {"MIN_SI([Cedis], 'GDL')",
     "e:Argumentos inválidos: MIN_SI requiere 3 argumentos: MIN_SI([ColCriterio], criterio, [ColObjetivo])."},
    {"SUMA([Importe]) / CONTAR([Importe])", "n:2.7857142857142856"},
};

// The conditional cases can be traced through Cedis: five rows match 'GDL' whatever their case or
// outer spaces, and their Importe cells are 10, '5', empty, -1 and 1. CONTAR_SI therefore gives 5,
// SUMA_SI 10 and PROMEDIO_SI 10 / 3, since only the three numbers enter the mean. When no row
// matches, the mean is 0 but the maximum is empty.
TEST(Agregados, CasosDeLaTabla) {
    const TablaDatos tabla = tabla_ventas();
    // The formula is printed on failure because the loop gives the cases no other name.
    for (const auto& c : kCasosAgregados) EXPECT_EQ(describir(evaluar(c.formula, tabla)), c.esperado) << c.formula;
}

// Two of the four cells are numbers, so the sum is 12.5 and the mean 12.5 / 2 = 6.25. The text '5'
// is left out of both but still makes CONTAR give 3.
TEST(Agregados, SumaSobreCeldasMezcladas) {
    TablaDatos tabla;
    tabla.encabezados = {"Importe"};
    tabla.filas = Filas({Fila{n(10)}, Fila{t("5")}, Fila{v0}, Fila{n(2.5)}});
    EXPECT_EQ(describir(evaluar("SUMA([Importe])", tabla)), "n:12.5");
    EXPECT_EQ(describir(evaluar("PROMEDIO([Importe])", tabla)), "n:6.25");
    EXPECT_EQ(describir(evaluar("CONTAR([Importe])", tabla)), "n:3");
    EXPECT_EQ(describir(evaluar("CONTAR_BLANCOS([Importe])", tabla)), "n:1");
}

// One cell, the criterion it is tested against, and whether they should match.
struct Criterio {
    ValorCelda celda;
    ValorCelda criterio;
    bool coincide;
};

// A text criterion may begin with a comparison operator, and spaces around it are ignored; the
// rest is compared as a number when both sides read as one, so the text "150" passes ">100". Just
// one operator is taken off: "==x" means equal to "=x". A criterion that is not text compares by
// value with a small tolerance, and a boolean does not equal the number 1. An empty cell matches
// an empty criterion or "=", but not a criterion of blanks, which matches an empty text instead.
TEST(Agregados, CoincideCriterio) {
    const Criterio casos[] = {
        {t("gdl"), t("GDL"), true},
        {t(" GDL "), t("GDL"), true},
        {t("GDLX"), t("GDL"), false},
        {n(150), t(">100"), true},
        {t("150"), t(">100"), true},
        {n(100), t(">100"), false},
        {n(100), t(">=100"), true},
        {n(100), t(" <= 100"), true},
        {t("abc"), t(">100"), true},  // a number sorts before a word
        {b(true), t(">0"), false},    // not comparable
        {v0, t("<>"), false},
        {t(""), t("<>"), true},
        {v0, t("="), true},
        {t("x"), t("="), false},
        {n(5), t("=5"), true},
        {n(5), t("<>5"), false},
        {n(5), t("!=6"), true},
        {t("b"), t("<c"), true},
        {n(1), n(1.0000000000001), true},
        {t("1"), n(1), true},
        {b(true), n(1), false},
        {b(true), b(true), true},
        {v0, v0, true},
        {t(""), v0, false},
        {t(""), t("   "), true},
        {v0, t("   "), false},
        {t("=x"), t("==x"), true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(coincide_criterio(c.celda, c.criterio), c.coincide)
            << c.celda.a_texto() << " / " << c.criterio.a_texto();
}

// Evaluates one formula on each row in order and returns the described results. The formula must
// parse, since the tree is used right after the check.
std::vector<std::string> por_filas(std::string_view formula, const TablaDatos& tabla, bool anterior = false,
                                   std::size_t columna = 0) {
    const auto arbol = parsear_formula(formula);
    EXPECT_TRUE(arbol);
    const TablasEnlazadas enlaces;
    // One operation object serves all the rows, so results kept for the first row can be reused by
    // later ones. Creating it inside the loop would leave that reuse untested.
    EvaluacionEnFilas op(*arbol, tabla, enlaces, anterior, columna);
    std::vector<std::string> r;
    for (std::size_t fila = 0; fila < tabla.filas.size(); ++fila) r.push_back(describir(op.evaluar(fila)));
    return r;
}

TEST(Agregados, EnUnaFormulaDeFila) {
    TablaDatos tabla;
    tabla.encabezados = {"Cliente", "Importe"};
    tabla.filas = Filas({Fila{t("Ana"), n(10)}, Fila{t("Beto"), n(5)}, Fila{t("ana"), n(1)}, Fila{t("Beto"), t("x")}});
    // The first [Cliente] is the whole column and the second is the current row's value. Rows 0
    // and 2 both match "Ana" and "ana", giving 10 + 1 = 11; the Beto rows give 5 because the text
    // "x" is not added.
    EXPECT_EQ(por_filas("SUMA_SI([Cliente], [Cliente], [Importe])", tabla),
              (std::vector<std::string>{"n:11", "n:5", "n:11", "n:5"}));
    // The column sum is 16, so the first row gives 10 / 16 = 0.625. The last row fails on its own
    // text cell without affecting the rows before it.
    EXPECT_EQ(por_filas("[Importe] / SUMA([Importe])", tabla),
              (std::vector<std::string>{"n:0.625", "n:0.3125", "n:0.0625",
                                        "e:Argumentos inválidos: La división requiere valores numéricos."}));
}

TEST(Agregados, LaColumnaQueSeEscribeNoSeGuarda) {
    // Filling Total row by row with SUMA([Total]) + 1 sees each value written before.
    TablaDatos tabla;
    tabla.encabezados = {"Importe", "Total"};
    tabla.filas = Filas({Fila{n(1), v0}, Fila{n(2), v0}, Fila{n(3), v0}});
    const auto arbol = parsear_formula("SUMA([Total]) + SUMA([Importe])");
    ASSERT_TRUE(arbol);
    const TablasEnlazadas enlaces;
    // The last argument is the index of the column being written, Total. Its sum must be computed
    // again for each row: if the 0 from the first row were kept, all three rows would give 6.
    EvaluacionEnFilas op(*arbol, tabla, enlaces, true, 1);
    std::vector<std::string> r;
    for (std::size_t fila = 0; fila < 3; ++fila) {
        auto v = op.evaluar(fila);
        ASSERT_TRUE(v);
        r.push_back(describir(v));
        // The result is stored before the next row is evaluated. Importe adds up to 6, so the rows
        // give 0 + 6 = 6, then 6 + 6 = 12, then 18 + 6 = 24.
        tabla.filas.mut(fila)[1] = *v;
    }
    EXPECT_EQ(r, (std::vector<std::string>{"n:6", "n:12", "n:24"}));
}

}  // namespace
}  // namespace tabro
