// The formula evaluator: operators and coercions, special forms, row and global mode,
// [ANTERIOR], the per-operation evaluation and the support operations.
#include "tabro_engine/evaluador.hpp"

#include "formulas_aleatorias.hpp"
#include "funciones_casos.hpp"

#include "tabro_core/numeros.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tabro {
namespace {

// Checks the evaluator by parsing formula texts, evaluating them and comparing the outcome as one
// short string. N, T, B and V build cells; en_fila runs a formula on a row of a shared example
// table, and mostrar turns a value or an error into the same kind of string, so one list of cases
// can hold both. Tests that need their own table, global mode or one evaluation kept over several
// rows call the evaluator directly. The last groups check the coercion and support functions on
// their own. Many expected results are worked out from the example table's cells, so changing a
// cell there changes them.
ValorCelda N(double x) { return ValorCelda::numero(x); }
ValorCelda T(std::string_view t) { return ValorCelda::texto(t); }
ValorCelda B(bool b) { return ValorCelda::booleano(b); }
ValorCelda V() { return ValorCelda::vacia(); }

// "N:7", "T:abc", "B:1", "V" or "E:<display text>"; numbers in shortest form, so -0 shows.
std::string mostrar(const ResultadoFormula& r) {
    // The error has to be handled first, because r-> may be used only when r holds a value. The
    // letter in front keeps kinds apart: 5 + '' gives the text T:5, which must not pass for the
    // number N:5.
    if (!r) return "E:" + r.error().mensaje();
    switch (r->tipo()) {
        case ValorCelda::Tipo::Numero: return "N:" + numero_corto(r->como_numero());
        case ValorCelda::Tipo::Texto: return "T:" + std::string(r->como_texto());
        case ValorCelda::Tipo::Booleano: return r->como_booleano() ? "B:1" : "B:0";
        case ValorCelda::Tipo::Vacia: return "V";
    }
    // A kind not listed above would show as an empty string, which matches none of the expected
    // texts.
    return {};
}

// Numbers that later tests rely on: Importe adds up to 100 + 50 + 7 = 157, and [A] is 2 in row 0
// but empty in rows 2 and 3. The spaces around Precio are deliberate, since formulas must find it
// as [Precio], [precio] or [ PRECIO ].
TablaDatos tabla_ejemplo() {
    TablaDatos t;
    t.encabezados = {"A", " Precio ", "Importe", "Total", "Texto"};
    t.filas = Filas{
        Fila{N(2), N(10), N(100), V(), T("Norte")},
        Fila{N(3), N(20), N(50), V(), T("  abc ")},
        Fila{},                       // a short row: every cell reads empty
        Fila{V(), N(5)},
        Fila{N(1), N(1), N(7), V(), T("x")},
    };
    return t;
}

// Rows count from 0 here, while FILA() inside a formula counts from 1. columna_actual is the
// column being filled and goes with anterior, which switches [ANTERIOR] on.
std::string en_fila(std::string_view formula, std::size_t fila = 0, bool anterior = false,
                    std::size_t columna_actual = 0) {
    // Built on the first call and constant afterwards, so no case can alter the table that the
    // next one sees.
    static const TablasEnlazadas enlaces;
    static const TablaDatos tabla = tabla_ejemplo();
    const auto arbol = parsear_formula(formula);
    // A formula that doesn't parse gives the same E: form as one that fails while running, so a
    // case need not say at which stage its error arises.
    if (!arbol) return "E:" + arbol.error().mensaje();
    return mostrar(evaluar_en_fila(*arbol, tabla, fila, anterior, columna_actual, enlaces));
}

// The sign + joins as soon as one side is text ('5' + 3 is 53), while - reads numeric text ('10' -
// 3 is 7). Text that is no number counts as nothing for -, so 'abc' - 1 is -1, but *, / and %
// refuse it. One empty operand counts as 0 for + and -, and two stay empty; with *, / and % an
// empty operand makes the result empty, and this is decided before the zero check, so VACIO / 0 is
// no error. A remainder takes the sign of the dividend, and a negative zero becomes 0.
TEST(Evaluador, OperadoresYCoerciones) {
    // Comparing a boolean or an empty value with a number is false for <, > and >= alike, so a
    // false > doesn't imply a true <=. Y and O stop at the first operand that settles the result:
    // 0 Y 1/0 is false, while 1 Y 1/0 has to evaluate the division and fails.
    const prueba::Caso casos[] = {
        {"1 + 2 * 3", "N:7"},
        {"'Total: ' + 5", "T:Total: 5"},
        {"'5' + 3", "T:53"},
        {"5 + ''", "T:5"},
        {"VERDADERO + VERDADERO", "N:2"},
        {"'10' - 3", "N:7"},
        {"'abc' - 1", "N:-1"},
        {"'abc' * 2", "E:Argumentos inválidos: La multiplicación requiere valores numéricos."},
        {"'8' / 'x'", "E:Argumentos inválidos: La división requiere valores numéricos."},
        {"'8' % 'x'", "E:Argumentos inválidos: El módulo '%' requiere valores numéricos."},
        {"' 6 ' / '1.5e0'", "N:4"},
        {"1 / 0", "E:División por cero en fórmula"},
        {"5 % 0", "E:División por cero en fórmula"},
        {"-7 % 3", "N:-1"},
        {"7.5 % 2", "N:1.5"},
        {"-6 % 3", "N:0"},
        {"0 * -1", "N:0"},
        {"-0", "N:0"},
        {"0 / -5", "N:0"},
        {"-'3'", "N:-3"},
        {"-VERDADERO", "N:-1"},
        {"-'x'", "E:Argumentos inválidos: El operador unario '-' requiere un valor numérico."},
        {"-VACIO", "V"},
        {"1 + VACIO", "N:1"},
        {"VACIO + VACIO", "V"},
        {"VACIO - VACIO", "V"},
        {"VACIO - 2", "N:-2"},
        {"VACIO * 1", "V"},
        {"VACIO / 0", "V"},
        {"VACIO % 0", "V"},
        {"'Norte' = ' norte '", "B:1"},
        {"1 = '1.0'", "B:1"},
        {"1 = 'uno'", "B:0"},
        {"0.1 + 0.2 = 0.3", "B:1"},
        {"0.1 + 0.2 <> 0.3", "B:0"},
        {"VERDADERO = 1", "B:0"},
        {"VERDADERO = 'Verdadero'", "B:0"},
        {"VACIO = ''", "B:0"},
        {"VACIO = VACIO", "B:1"},
        {"5 < 'abc'", "B:1"},
        {"'abc' > 5", "B:1"},
        {"10 > '9'", "B:1"},
        {"VERDADERO > 1", "B:0"},
        {"VERDADERO < 1", "B:0"},
        {"VERDADERO >= 1", "B:0"},
        {"FALSO < VERDADERO", "B:1"},
        {"'b' > 'A'", "B:1"},
        {"'apple' < 'Banana'", "B:1"},
        {"VACIO <= VACIO", "B:1"},
        {"VACIO < 1", "B:0"},
        {"NO 0", "B:1"},
        {"!'falso'", "B:1"},
        {"NO 'sí'", "B:0"},
        {"1 Y 'no'", "B:0"},
        {"0 Y 1/0", "B:0"},
        {"1 O 1/0", "B:1"},
        {"0 O 'x'", "B:1"},
        {"1 Y 1/0", "E:División por cero en fórmula"},
    };
    for (const prueba::Caso& c : casos) EXPECT_EQ(en_fila(c.formula), c.esperado) << c.formula;
}

// Arithmetic on numbers takes a shortcut; these cases must leave it and give the result of
// the general rules.
TEST(Evaluador, AritmeticaQueNoSonSoloNumeros) {
    // 300 nines still fit in a double, but their product overflows to infinity; 400 nines are
    // infinite as soon as they are read. Infinity can be a result yet doesn't count as a number
    // for the next operation, so adding 1 to it gives 1 and negating it is an error.
    const std::string enorme(300, '9');
    const std::string infinito(400, '9');
    // The column cases reach the same rules from cells. In row 0, [A] * [Precio] is 20, which the
    // + then joins to Norte, and [A] - 2 is a computed zero that the division and the remainder
    // must still catch.
    const struct {
        std::string formula;
        std::string_view esperado;
    } casos[] = {
        {enorme + " * " + enorme, "N:inf"},
        {enorme + " * " + enorme + " + 1", "N:1"},
        {infinito + " + 1", "N:1"},
        {infinito, "N:inf"},
        {"-(" + enorme + " * " + enorme + ")", "E:Argumentos inválidos: El operador unario '-' requiere un valor numérico."},
        {"[A] * [Precio] + [Texto]", "T:20Norte"},
        {"([A] - 2) * -1", "N:0"},
        {"[A] / ([A] - 2)", "E:División por cero en fórmula"},
        {"[A] % ([A] - 2)", "E:División por cero en fórmula"},
        {"[A] * 3 + SI(1, 4, 0)", "N:10"},
        {"([A] > 1) + 1", "N:2"},
    };
    for (const auto& c : casos) EXPECT_EQ(en_fila(c.formula), c.esperado) << c.formula;
}

// The 1/0 in many cases shows which arguments are evaluated: a branch not taken, or a condition
// after the deciding one, must not raise its error. An error in the condition of SI does come out,
// as does one in the fallback of SI_ERROR once that is needed.
TEST(Evaluador, FormasEspeciales) {
    // CAMBIAR takes a value and then pairs of case and result; an argument left over at the end is
    // the default. CAMBIAR(3, 1, 'uno', 'otro') has one pair and a leftover, so it gives otro,
    // whereas two full pairs without a match give an empty value. For an unknown function, an
    // error in its arguments is reported ahead of the unknown name.
    const prueba::Caso casos[] = {
        {"SI(1, 'a', 1/0)", "T:a"},
        {"SI(0, 1/0, 'b')", "T:b"},
        {"IF('no', 1, 2)", "N:2"},
        {"SI(1/0, 1, 2)", "E:División por cero en fórmula"},
        {"SI(1, 2)", "E:Argumentos inválidos: SI requiere 3 argumentos: SI(condicion, si_verdadero, si_falso)."},
        {"Y(0, 1/0)", "B:0"},
        {"AND(1, 'sí', 3)", "B:1"},
        {"Y()", "E:Argumentos inválidos: Y requiere al menos 1 condición: Y(cond1, cond2, ...)."},
        {"O(1, 1/0)", "B:1"},
        {"OR(0, '', VACIO)", "B:0"},
        {"O()", "E:Argumentos inválidos: O requiere al menos 1 condición: O(cond1, cond2, ...)."},
        {"SI_ERROR(1/0, -1)", "N:-1"},
        {"IFERROR(7, 1/0)", "N:7"},
        {"SI_ERROR(1/0, [Nada])", "E:Columna no encontrada: '[Nada]'"},
        {"SI_ERROR(1)", "E:Argumentos inválidos: SI_ERROR requiere 2 argumentos: SI_ERROR(expresion, valor_respaldo)."},
        {"CAMBIAR(2, 1, 'uno', 2, 'dos')", "T:dos"},
        {"CAMBIAR(3, 1, 'uno', 2, 'dos')", "V"},
        {"CAMBIAR(3, 1, 'uno', 'otro')", "T:otro"},
        {"SWITCH(' Norte ', 'norte', 1, 1/0)", "N:1"},
        {"CAMBIAR(1, 2)",
         "E:Argumentos inválidos: CAMBIAR requiere al menos 3 argumentos: CAMBIAR(valor, caso1, res1, ..., [defecto])."},
        {"FILA(1)", "E:Argumentos inválidos: FILA() / N no recibe argumentos."},
        {"MIFUNCION(1/0)", "E:División por cero en fórmula"},
        {"MIFUNCION(1)", "E:Función desconocida: 'MIFUNCION'"},
        {"MIFUNCION(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)", "E:Función desconocida: 'MIFUNCION'"},
    };
    for (const prueba::Caso& c : casos) EXPECT_EQ(en_fila(c.formula), c.esperado) << c.formula;
}

// Cells missing from a short row, and rows past the end such as 99, read as empty instead of
// failing. In row 3, [A] > 1 is therefore false and Y never reaches 1/0. A missing column is an
// error only when it is evaluated, so SI(0, [Nada], 1) gives 1. With anterior off, [ANTERIOR] is
// looked up like an ordinary column name.
TEST(Evaluador, ModoFila) {
    const struct {
        std::string_view formula;
        std::size_t fila;
        std::string_view esperado;
    } casos[] = {
        {"[A] * [Precio]", 0, "N:20"},
        {"[precio]", 1, "N:20"},
        {"[ PRECIO ]", 0, "N:10"},
        {"[A] + 1", 2, "N:1"},
        {"[A] * 2", 2, "V"},
        {"[A] / 0", 3, "V"},
        {"-[A]", 3, "V"},
        {"[A] = ''", 3, "B:0"},
        {"[Texto] = 'ABC'", 1, "B:1"},
        {"[A] > 1 Y 1/0", 3, "B:0"},
        {"[A]", 99, "V"},
        {"[Nada] + 1", 0, "E:Columna no encontrada: '[Nada]'"},
        {"[ANTERIOR]", 1, "E:Columna no encontrada: '[ANTERIOR]'"},
        {"N", 4, "N:5"},
        {"FILA() + ROW()", 0, "N:2"},
        {"SI(0, [Nada], 1)", 0, "N:1"},
    };
    for (const auto& c : casos) EXPECT_EQ(en_fila(c.formula, c.fila), c.esperado) << c.formula;
}

// Two headers differ only in case. [Precio] matches the second one exactly and reads 2; [PRECIO]
// matches neither exactly, so the first header that is equal without regard to case is used and
// gives 1.
TEST(Evaluador, NombreExactoAntesQueSinMayusculas) {
    TablaDatos t;
    t.encabezados = {"precio", "Precio"};
    t.filas = Filas{Fila{N(1), N(2)}};
    const TablasEnlazadas enlaces;
    const auto exacto = parsear_formula("[Precio]");
    const auto otro = parsear_formula("[PRECIO]");
    EXPECT_EQ(mostrar(evaluar_en_fila(*exacto, t, 0, false, 0, enlaces)), "N:2");
    EXPECT_EQ(mostrar(evaluar_en_fila(*otro, t, 0, false, 0, enlaces)), "N:1");
}

// A running total: the first row has no previous one and starts from 0, so the results are 0 + 5 =
// 5, 5 + 7 = 12 and 12 + 1 = 13.
TEST(Evaluador, AnteriorLeeLaFilaPreviaDeLaColumnaQueSeLlena) {
    TablaDatos t;
    t.encabezados = {"Importe", "Total"};
    t.filas = Filas{Fila{N(5)}, Fila{N(7), V()}, Fila{N(1)}};
    const TablasEnlazadas enlaces;
    const auto arbol = parsear_formula("[ANTERIOR] + [Importe]");
    ASSERT_TRUE(arbol.has_value());
    // The sheet writes each result before the next row is computed.
    EvaluacionEnFilas evaluacion(*arbol, t, enlaces, true, 1);
    std::vector<std::string> vistos;
    for (std::size_t fila = 0; fila < t.filas.size(); ++fila) {
        // The evaluation was built before the loop, yet it must see the cells written during it;
        // values of the filled column kept from an earlier moment would break the sum.
        const auto r = evaluacion.evaluar(fila);
        vistos.push_back(mostrar(r));
        // Stops the test before *r is read from a result that holds an error.
        ASSERT_TRUE(r.has_value());
        // Rows 0 and 2 start with a single cell, so they need widening before index 1 can be
        // written.
        t.filas.ajustar_ancho(fila, 2);
        t.filas.mut(fila)[1] = *r;
    }
    EXPECT_EQ(vistos, (std::vector<std::string>{"N:5", "N:12", "N:13"}));

    // The column now holds 5, 12 and 13, so [PREV] in row 2 reads 12 from row 1. Row 0 gives 0,
    // and with anterior off the name is just a missing column.
    const auto prev = parsear_formula("[PREV]");
    EXPECT_EQ(mostrar(evaluar_en_fila(*prev, t, 2, true, 1, enlaces)), "N:12");
    EXPECT_EQ(mostrar(evaluar_en_fila(*prev, t, 0, true, 1, enlaces)), "N:0");
    EXPECT_EQ(mostrar(evaluar_en_fila(*prev, t, 1, false, 1, enlaces)), "E:Columna no encontrada: '[PREV]'");

    // A real column named prev wins.
    t.encabezados = {"Importe", "prev"};
    // The 5 is the cell the loop wrote in this same row; read as the special name, row 0 would
    // have given 0.
    EXPECT_EQ(mostrar(evaluar_en_fila(*prev, t, 0, true, 0, enlaces)), "N:5");
}

// Keeping one evaluation over the rows must not change results. The formulas cover plain
// arithmetic, a branch that changes with the row, a missing column and a text result, and the same
// object goes on after rows with empty cells or errors.
TEST(Evaluador, EvaluacionEnFilasCoincideConUnaFilaCadaVez) {
    const TablaDatos t = tabla_ejemplo();
    const TablasEnlazadas enlaces;
    for (std::string_view formula : {"[A] * [Precio] + 1", "SI([Texto] = 'x', [Importe], -[A])", "[nada]",
                                     "CAMBIAR([A], 2, 'dos', 3, 'tres', 'otro') + [texto]"}) {
        const auto arbol = parsear_formula(formula);
        ASSERT_TRUE(arbol.has_value());
        EvaluacionEnFilas evaluacion(*arbol, t, enlaces);
        // Goes one row past the end on purpose, since both ways must also agree where there is no
        // row.
        for (std::size_t fila = 0; fila < t.filas.size() + 1; ++fila) {
            EXPECT_EQ(mostrar(evaluacion.evaluar(fila)), mostrar(evaluar_en_fila(*arbol, t, fila, false, 0, enlaces)))
                << formula << " fila " << fila;
        }
    }
}

// Global mode has no current row, so a bare column or FILA() is refused, with a hint that repeats
// the column name as written. The refusal comes on evaluation: in 2 * 3 + SI(1, 4, [Importe]) the
// column is in the branch not taken, and the result is 10.
TEST(Evaluador, ModoGlobal) {
    const TablaDatos t = tabla_ejemplo();
    const TablasEnlazadas enlaces;
    const prueba::Caso casos[] = {
        {"[Importe] * 2",
         "E:Argumentos inválidos: La referencia '[Importe]' en una métrica global debe ir dentro de una agregación "
         "(ej. SUMA([Importe]))."},
        {"[ANTERIOR]",
         "E:Argumentos inválidos: La referencia '[ANTERIOR]' en una métrica global debe ir dentro de una agregación "
         "(ej. SUMA([ANTERIOR]))."},
        {"FILA()", "E:Argumentos inválidos: FILA() / N solo puede evaluarse en contexto de fila, no como métrica global."},
        {"N", "E:Argumentos inválidos: FILA() / N solo puede evaluarse en contexto de fila, no como métrica global."},
        {"2 * 3 + SI(1, 4, [Importe])", "N:10"},
        {"1 +", "E:Error de sintaxis en fórmula: Expresión incompleta al final de la fórmula."},
    };
    for (const prueba::Caso& c : casos) EXPECT_EQ(mostrar(evaluar_formula_texto(c.formula, t, enlaces)), c.esperado) << c.formula;
}

using prueba::repetir;

// Nesting of 100000 levels must come back as an ordinary syntax error. Just within the limit, 499
// repeats of "1 + (" around a final 1 add up 500 ones, hence N:500.
TEST(Evaluador, FormulasMuyProfundas) {
    const TablaDatos t = tabla_ejemplo();
    const TablasEnlazadas enlaces;
    const std::string profundidad = "E:Error de sintaxis en fórmula: La fórmula supera el máximo de 500 niveles de anidamiento.";
    EXPECT_EQ(mostrar(evaluar_formula_texto(repetir("(", 100000) + "1" + repetir(")", 100000), t, enlaces)), profundidad);
    EXPECT_EQ(mostrar(evaluar_formula_texto(repetir("1 + (", 100000) + "1" + repetir(")", 100000), t, enlaces)),
              profundidad);
    // At the limit the tree evaluates, is copied and is dropped normally.
    EXPECT_EQ(mostrar(evaluar_formula_texto(repetir("1 + (", 499) + "1" + repetir(")", 499), t, enlaces)), "N:500");
    // The error starts in the innermost argument and must come out unchanged through 498 unknown
    // calls, none of which may replace it with its own error.
    EXPECT_EQ(mostrar(evaluar_formula_texto(repetir("MIFUNCION(", 498) + "1/0" + repetir(")", 498), t, enlaces)),
              "E:División por cero en fórmula");
    // Mixes logic, comparison, sum and product in each repeat. The comparison part always sets a
    // boolean against a number, which is false, so 1 Y false and then 0 O false make the whole
    // formula false.
    EXPECT_EQ(mostrar(evaluar_formula_texto(repetir("0 O 1 Y 1 = 1 < 1 + 1 * (", 70) + "1" + repetir(")", 70), t,
                                            enlaces)),
              "B:0");
    // The nesting here runs through the chosen branch of SI, and the 7 passes outwards through 249
    // of them.
    EXPECT_EQ(mostrar(evaluar_formula_texto(repetir("SI(1, ", 249) + "7" + repetir(", 0)", 249), t, enlaces)), "N:7");
}

// A chain of one operator is evaluated in a loop, link by link from the left: as long as
// it likes, with the values and the order of evaluation of the tree it stands for.
TEST(Evaluador, CadenasLargas) {
    // Used as a link count and, through n / 2 and n / 4, as a repeat count for longer groups, so
    // it must stay divisible by 4 for the expected sums to describe the same number of links.
    const std::size_t n = 20000;
    const auto numero = [](double x) { return "N:" + numero_corto(x); };
    // Some results depend on going strictly from the left. In 1 < 2 < 2 the first step is true,
    // and true < 2 is false, as is each later step. Adding 'x' to a sum turns it into text such as
    // 20001x, which the final - 1 counts as nothing, giving -1. The [Falta] and 1 / 0 links after
    // a deciding 0 or 'sí' must not be evaluated, but a [Falta] that is reached must fail.
    const struct {
        std::string formula, esperado;
    } casos[] = {
        {"1" + repetir(" + 1", n - 1), numero(n)},
        {"10" + repetir(" - 1 + 1", n / 2), "N:10"},
        {"2" + repetir(" * 1", n), "N:2"},
        {"SUMA([Importe])" + repetir(" / 1", n), "N:157"},
        {"1" + repetir(" + 1", n) + " + 1 / 0" + repetir(" + 1", n), "E:División por cero en fórmula"},
        {"'x'" + repetir(" + 1", n), "T:x" + repetir("1", n)},
        {"1" + repetir(" + 1", n) + " + 'x' - 1", "N:-1"},
        {"VERDADERO" + repetir(" Y 1", n), "B:1"},
        {"VERDADERO" + repetir(" Y 1", n) + " Y 0" + repetir(" Y [Falta]", n), "B:0"},
        {"0" + repetir(" O FALSO", n) + " O [Falta]", "E:Columna no encontrada: '[Falta]'"},
        {"FALSO" + repetir(" O 0", n) + " O 'sí'" + repetir(" O 1 / 0", n), "B:1"},
        {"1" + repetir(" < 2", n), "B:0"},
        {"1" + repetir(" = 1", n), "B:0"},
        {"1" + repetir(" + (2" + repetir(" * 3", 3) + ")", n / 4), numero(1 + 54 * (n / 4))},
        // Row mode reads the columns of a long chain through the operation's cache.
        {"[A]" + repetir(" + [Importe] + [ Precio ]", n / 2), numero(2 + 110 * (n / 2))},
    };
    // The formulas run to many thousands of characters, so a failure shows just the first 30.
    for (const auto& c : casos) EXPECT_EQ(en_fila(c.formula), c.esperado) << c.formula.substr(0, 30);
    // An operation over many rows reads a long chain of arithmetic from a flat copy of it:
    // the same values, rows without a number in a cell taking the general rules.
    const TablaDatos t = tabla_ejemplo();
    const TablasEnlazadas enlaces;
    const auto sumas = parsear_formula("[A]" + repetir(" + [Importe] + [ Precio ]", n / 2) + " - 1");
    ASSERT_TRUE(sumas.has_value());
    EvaluacionEnFilas filas(*sumas, t, enlaces);
    // With m = n / 2, row 0 is 2 + 110m - 1 and row 1 is 3 + 70m - 1. Row 2 has no numbers, so the
    // sum stays empty and the final - 1 gives -1. Row 3 has just Precio, giving 5m - 1, and in row
    // 4 the leading 1 cancels the last, leaving 8m.
    const std::string esperados[] = {numero(1 + 110 * (n / 2)), numero(2 + 70 * (n / 2)), "N:-1",
                                     numero(5 * (n / 2) - 1), numero(8 * (n / 2))};
    // One evaluation serves the rows in order, so row 4, which is all numbers again, also checks
    // that the empty cells of rows 2 and 3 left nothing behind.
    for (std::size_t f = 0; f < t.filas.size(); ++f) {
        EXPECT_EQ(mostrar(filas.evaluar(f)), esperados[f]) << f;
        EXPECT_EQ(mostrar(evaluar_en_fila(*sumas, t, f, false, 0, enlaces)), esperados[f]) << f;
    }
}

// A formula of thousands of long chains, each laid out flat once and found again on every
// row: the values the tree gives, row by row, rows without numbers included.
TEST(Evaluador, MuchasCadenasLargas) {
    // In row 0 an added group is 2 + 6 + 100 = 108 and a subtracted one is 8, so n of each give
    // 100n. Row 1 gives 59 - 8 = 51 per pair, rows 2 and 3 give 6 - 8 = -2, and row 4 gives 14 - 8
    // = 6.
    const std::size_t n = 5000;
    const TablaDatos t = tabla_ejemplo();
    const TablasEnlazadas enlaces;
    const auto formula = parsear_formula("0" + repetir(" + ([A] + 1 + 1 + 1 + 1 + 1 + 1 + [Importe])", n) +
                                         repetir(" - (1 + 1 + 1 + 1 + 1 + 1 + 1 + 1)", n));
    ASSERT_TRUE(formula.has_value());
    const auto numero = [](double x) { return "N:" + numero_corto(x); };
    const std::string esperados[] = {numero(100.0 * n), numero(51.0 * n), numero(-2.0 * n), numero(-2.0 * n),
                                     numero(6.0 * n)};
    EvaluacionEnFilas filas(*formula, t, enlaces);
    for (std::size_t f = 0; f < t.filas.size(); ++f) {
        EXPECT_EQ(mostrar(filas.evaluar(f)), esperados[f]) << f;
        EXPECT_EQ(mostrar(evaluar_en_fila(*formula, t, f, false, 0, enlaces)), esperados[f]) << f;
    }
}

// Random formulas that mix chains with nesting give the value their two-sided tree gives.
TEST(Evaluador, CadenasAleatoriasValenLoQueSuArbol) {
    const TablaDatos t = prueba::tabla_formulas_aleatorias();
    const TablasEnlazadas enlaces;
    // The generator supplies each formula with the value it should have, so the evaluator is
    // compared with a result it didn't compute itself.
    prueba::GeneradorFormulas generador(83);
    for (int i = 0; i < 1000; ++i) {
        // One formula in ten asks for 100 instead of 12, which makes 100 of the 1000.
        const prueba::FormulaAleatoria f = generador.formula(i % 10 == 0 ? 100 : 12);
        const auto arbol = parsear_formula(f.texto);
        // The streamed part runs only when the assertion fails, so error() isn't called on a
        // formula that parsed.
        ASSERT_TRUE(arbol.has_value()) << f.texto << ": " << arbol.error().mensaje();
        EXPECT_EQ(mostrar(evaluar_en_fila(*arbol, t, 0, false, 0, enlaces)), mostrar(f.valor)) << f.texto;
        EXPECT_EQ(mostrar(EvaluacionEnFilas(*arbol, t, enlaces).evaluar(0)), mostrar(f.valor)) << f.texto;
    }
}

// The whole text must be a number once outer spaces are removed, including the no-break and em
// spaces, so 12abc and 1,5 give nothing. Too large a number (1e400) is refused, but one too small
// (1e-400) becomes 0. Infinity and NaN are refused both as words and as numbers, and an empty cell
// gives nothing, not 0, which leaves its meaning to the operator.
TEST(Coerciones, ValorComoNumero) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        ValorCelda valor;
        std::optional<double> esperado;
    } casos[] = {
        {N(2.5), 2.5},          {N(inf), std::nullopt}, {N(std::nan("")), std::nullopt},
        {B(true), 1.0},         {B(false), 0.0},        {V(), std::nullopt},
        {T("1e3"), 1000.0},     {T(" 2.5 "), 2.5},      {T(".5"), 0.5},
        {T("5."), 5.0},         {T("-3"), -3.0},        {T("+4"), 4.0},
        {T("1E-2"), 0.01},      {T("\u00a07\u2003"), 7.0}, {T("1e400"), std::nullopt},
        {T("1e-400"), 0.0},     {T("1,5"), std::nullopt}, {T("1 000"), std::nullopt},
        {T(""), std::nullopt},  {T("inf"), std::nullopt}, {T("NaN"), std::nullopt},
        {T("infinity"), std::nullopt}, {T("1e"), std::nullopt}, {T("e5"), std::nullopt},
        {T("."), std::nullopt}, {T("+-1"), std::nullopt}, {T("0x10"), std::nullopt},
        {T("--1"), std::nullopt}, {T("1.2.3"), std::nullopt}, {T("12abc"), std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(valor_como_numero(c.valor), c.esperado) << c.valor.a_texto();
}

// Text is matched against a few false words after trimming and ignoring case; it isn't read as a
// number, so "0" is false but "0.0" is true. NaN differs from zero and therefore counts as true.
TEST(Coerciones, ValorEsVerdadero) {
    const struct {
        ValorCelda valor;
        bool esperado;
    } casos[] = {
        {T(" No "), false}, {T("0"), false},    {T(""), false},     {T("falso"), false}, {T("Falso"), false},
        {T("FALSE"), false}, {T("   "), false}, {T("0.0"), true},   {T("sí"), true},     {T("abc"), true},
        {N(0), false},      {N(-0.0), false},   {N(std::nan("")), true}, {N(-2), true},
        {B(true), true},    {B(false), false},  {V(), false},
    };
    for (const auto& c : casos) EXPECT_EQ(valor_es_verdadero(c.valor), c.esperado) << c.valor.a_texto();
}

// Texts match without outer spaces or case, but ß isn't expanded, so STRASSE and straße differ.
// Numbers have a small tolerance: it covers the rounding in 0.1 + 0.2 but not a difference of
// 1e-9. A boolean equals only a boolean, and an empty cell differs from an empty text.
TEST(Coerciones, ValoresIguales) {
    const struct {
        ValorCelda a, b;
        bool esperado;
    } casos[] = {
        {T("  Norte"), T("norte"), true},  {T("ÁRBOL"), T("árbol"), true}, {T("STRASSE"), T("straße"), false},
        {N(1), T("1.0"), true},            {T(" 2 "), N(2), true},         {N(1), T("uno"), false},
        {N(0.1 + 0.2), N(0.3), true},      {N(1), N(1 + 1e-9), false},    {V(), T(""), false},
        {V(), V(), true},                  {B(true), N(1), false},         {B(true), T("Verdadero"), false},
        {B(false), B(false), true},        {N(std::nan("")), N(std::nan("")), false},
    };
    for (const auto& c : casos) EXPECT_EQ(valores_iguales(c.a, c.b), c.esperado) << c.a.a_texto() << " ~ " << c.b.a_texto();
}

// A number meets numeric text as a number (10 is above " 9 ") and other text as text, spaces
// included: 5 sorts before abc but after " abc", because a space precedes the digits. Unlike
// equality, the order tells -0 from 0 and puts NaN above 1e308. Pairs of unrelated kinds are
// unordered, which is what makes <, > and >= false together in formulas.
TEST(Coerciones, CompararValores) {
    using O = std::partial_ordering;
    const double nan = std::nan("");
    const struct {
        ValorCelda a, b;
        O esperado;
    } casos[] = {
        {N(1), N(2), O::less},          {N(-0.0), N(0.0), O::less},       {N(nan), N(1e308), O::greater},
        {N(5), T("abc"), O::less},      {T("abc"), N(5), O::greater},     {N(10), T(" 9 "), O::greater},
        {N(5), T(" abc"), O::greater},  {T("apple"), T("Banana"), O::less}, {T("b"), T("A"), O::greater},
        {T("ab"), T("abc"), O::less},   {T("ÉCLAIR"), T("éclair"), O::equivalent},
        {B(false), B(true), O::less},   {V(), V(), O::equivalent},
        {B(true), N(1), O::unordered},  {V(), N(0), O::unordered},        {T(""), V(), O::unordered},
    };
    for (const auto& c : casos) EXPECT_EQ(comparar_valores(c.a, c.b), c.esperado) << c.a.a_texto() << " ? " << c.b.a_texto();
}

TEST(Soporte, TablasEnlazadasYColumnasRemotas) {
    TablasEnlazadas enlaces;
    auto ventas = std::make_shared<TablaDatos>();
    ventas->encabezados = {"Clave", "Total"};
    auto vieja = std::make_shared<TablaDatos>();
    // Aliases are trimmed and compared without case, so the third call replaces the table of the
    // first, and the blank alias of the second is ignored. That leaves a single entry.
    enlaces.agregar(" Ventas ", vieja);
    enlaces.agregar("   ", vieja);
    enlaces.agregar("VENTAS", ventas);
    EXPECT_EQ(enlaces.tablas.size(), 1u);

    const auto t = tabla_enlazada_por_alias(enlaces, "  VENTAS ");
    ASSERT_TRUE(t.has_value());
    // Compares addresses, which proves that the later table took over the alias and that the
    // lookup returns that very table.
    EXPECT_EQ(*t, ventas.get());
    const auto falta = tabla_enlazada_por_alias(enlaces, " Compras");
    ASSERT_FALSE(falta.has_value());
    // The message quotes the alias as the caller wrote it, with its leading space, although the
    // search itself trims it.
    EXPECT_EQ(falta.error().mensaje(),
              "Argumentos inválidos: La tabla enlazada ' Compras' no está disponible en el contexto actual.");

    // The alias takes no part in finding the column; the error below needs it to build the
    // combined name.
    EXPECT_EQ(indice_columna_remota(*ventas, "Ventas", "total"), 1u);
    EXPECT_EQ(indice_columna_remota(*ventas, "Ventas", "Neto").error().mensaje(),
              "Columna no encontrada: '[Ventas.[Neto]]'");
}

TEST(Soporte, ArgumentosDeNombre) {
    const TablaDatos t = tabla_ejemplo();
    const TablasEnlazadas enlaces;
    // The values go by position, so moving a field of ContextoEvaluacion changes what they mean
    // here.
    const ContextoEvaluacion ctx{t, enlaces, true, 0, true, 3, nullptr};

    const auto columna = parsear_formula("[ Importe ]");
    EXPECT_EQ(exigir_referencia_columna(*columna, "CONTAR").value(), "Importe");
    // A column reference used as a name gives the trimmed name between the brackets, not the
    // cell's content, which would be 100 in this row.
    EXPECT_EQ(nombre_desde_argumento(*columna, ctx, "BUSCARX", "la columna de retorno").value(), "Importe");
    const auto texto = parsear_formula("'  Cata' + 'logo '");
    EXPECT_EQ(exigir_referencia_columna(*texto, "CONTAR").error().mensaje(),
              "Argumentos inválidos: La función 'CONTAR' espera una referencia a columna entre corchetes, ej. [Columna].");
    // Anything other than a plain reference is evaluated and its text trimmed afterwards, so a
    // name can be put together from pieces.
    EXPECT_EQ(nombre_desde_argumento(*texto, ctx, "BUSCARX", "la tabla enlazada").value(), "Catalogo");
    const auto vacio = parsear_formula("' '");
    // The name is a single space, so nothing remains after trimming. The message is made from the
    // function name and the description that the caller passes in.
    EXPECT_EQ(nombre_desde_argumento(*vacio, ctx, "XLOOKUP", "la tabla enlazada").error().mensaje(),
              "Argumentos inválidos: XLOOKUP requiere un texto válido para la tabla enlazada.");
    // Names are evaluated without [ANTERIOR].
    const auto anterior = parsear_formula("[ANTERIOR] + ''");
    EXPECT_EQ(nombre_desde_argumento(*anterior, ctx, "BUSCARX", "la tabla enlazada").error().mensaje(),
              "Columna no encontrada: '[ANTERIOR]'");
}

// Just finite numbers are taken, in row order, and nothing is converted: the text "3", true, NaN
// and the empty cells are skipped. Positions in the result are not row numbers, as -0.5 sits at
// index 1 but comes from row 5.
TEST(Soporte, NumerosDeColumna) {
    TablaDatos t;
    t.encabezados = {"X", "Y"};
    t.filas = Filas{Fila{N(1), N(2)}, Fila{T("3"), N(1)}, Fila{}, Fila{B(true)}, Fila{N(std::nan(""))},
                    Fila{N(-0.5)}, Fila{V()}};
    EXPECT_EQ(numeros_de_columna(t, "x").value(), (std::vector<double>{1, -0.5}));
    EXPECT_EQ(numeros_de_columna(t, "Z").error().mensaje(), "Columna no encontrada: '[Z]'");
}

}  // namespace
}  // namespace tabro
