// The step debugger: step lists (titles, levels, formula after each step), the failing
// step and the renderer.
#include "tabro_engine/depurador.hpp"

#include "formulas_aleatorias.hpp"
#include "funciones_casos.hpp"

#include "tabro_core/numeros.hpp"

#include <gtest/gtest.h>

namespace tabro {
namespace {

using prueba::n;
using prueba::t;

// Flattens a step's result to one string so that a whole step list can be compared at once. The
// prefix keeps kinds apart that would otherwise print alike: the number 5 gives "n:5" and the text
// "5" gives "t:5", while a failure gives "e:" and its message.
std::string texto(const ResultadoPaso& r) {
    if (!r) return "e:" + r.error();
    switch (r->tipo()) {
        case ValorCelda::Tipo::Vacia: return "vacia";
        case ValorCelda::Tipo::Numero: return "n:" + numero_texto_plano(r->como_numero());
        case ValorCelda::Tipo::Texto: return "t:" + std::string(r->como_texto());
        case ValorCelda::Tipo::Booleano: return r->como_booleano() ? "b:true" : "b:false";
    }
    // Reached only if tipo() returns none of the four kinds, since each case above returns.
    return "?";
}

// One line per step: "nivel|titulo|detalle|expresion|resultado".
std::vector<std::string> lineas(const ResultadoDepuracion& r) {
    std::vector<std::string> s;
    for (std::size_t i = 0; i < r.pasos.size(); ++i) {
        const PasoDepuracion& p = r.pasos[i];
        // Steps count from 1 here, whereas paso_error in the tests below is an index from 0.
        // EXPECT rather than ASSERT is needed because this function returns a value, and a fatal
        // assertion can only be used in one returning void.
        EXPECT_EQ(p.numero, i + 1);
        s.push_back(std::to_string(p.nivel) + "|" + p.titulo + "|" + p.detalle + "|" + p.expresion + "|" +
                    texto(p.resultado));
    }
    return s;
}

// Small world shared by the tests: a two-row table and one linked table, built afresh by each
// test. The second row is given only its first two cells, so values such as [a] = 1, [b] = 2 and
// [x] = 2 come from row index 0. Changing a cell here changes the numbers spelled out in the
// expected step lists.
struct EntornoDepurador {
    TablaDatos tabla;
    TablasEnlazadas enlaces;
    EntornoDepurador() {
        tabla.encabezados = {"Precio", "Importe", "a", "b", "x", "X"};
        tabla.filas = Filas({{n(12.5), n(10), n(1), n(2), n(2), t("hola")}, {n(3), n(20)}});
        tabla.normalizar();
        TablaDatos cat;
        cat.encabezados = {"SKU", "Precio"};
        cat.filas = Filas({{t("A"), n(9)}});
        cat.normalizar();
        // The linked table is held as const, so it has to be filled and normalised before this
        // line; afterwards cat has been moved from.
        enlaces.agregar("Catalogo", std::make_shared<const TablaDatos>(std::move(cat)));
    }
    // The row index counts from 0 but the step titles count from 1, so the default row appears as
    // "(fila 1)".
    ResultadoDepuracion fila(std::string_view f, std::size_t i = 0) { return depurar_formula(f, tabla, true, i, enlaces); }
    ResultadoDepuracion global(std::string_view f) { return depurar_formula(f, tabla, false, 0, enlaces); }
};

// A bare literal needs no reading or calculation, so the list is empty and only the final result
// carries the value. The stored formula keeps its leading "=".
TEST(Depurador, LiteralSinPasos) {
    EntornoDepurador f;
    const auto r = f.fila("=5");
    EXPECT_TRUE(r.pasos.empty());
    EXPECT_EQ(texto(r.resultado), "n:5");
    EXPECT_FALSE(r.paso_error);
    EXPECT_EQ(r.formula, "=5");
}

// Each step pairs what was evaluated (detalle) with the whole formula once that value is put in
// its place (expresion). The read sits at level 1 because it is an operand of the product at level
// 0, and operands come first: "[Precio] * 2" becomes "12.5 * 2", then "25".
TEST(Depurador, LecturaYCalculo) {
    EntornoDepurador f;
    const auto r = f.fila("[Precio] * 2");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "1|Leer [Precio] (fila 1)|[Precio]|12.5 * 2|n:12.5",
                             "0|Calcular '12.5 * 2'|12.5 * 2|25|n:25",
                         }));
    EXPECT_EQ(texto(r.resultado), "n:25");
}

TEST(Depurador, ErrorDeSintaxis) {
    EntornoDepurador f;
    const auto r = f.fila(" SUMA(1 ");
    ASSERT_EQ(r.pasos.size(), 1u);
    EXPECT_EQ(r.pasos[0].titulo, "Error de sintaxis al parsear la fórmula");
    EXPECT_EQ(r.pasos[0].detalle, " SUMA(1 ");
    EXPECT_EQ(r.pasos[0].expresion, " SUMA(1 ");
    // The optional holds index 0, the step whose number is 1; it is set, which differs from having
    // no failing step.
    EXPECT_EQ(r.paso_error, std::optional<std::size_t>(0));
    // Fatal on purpose: the next line reads error(), which is only valid when there is no value.
    ASSERT_FALSE(r.resultado);
    EXPECT_TRUE(r.resultado.error().starts_with("Error de sintaxis en fórmula: "));
    EXPECT_EQ(r.pasos[0].resultado, r.resultado);
}

// The failed division stays in the list as an error step and leaves the formula text as it was.
// Since SI_ERROR then supplies 0, the formula as a whole succeeds and paso_error is empty: it
// marks an error that reaches the result, not one that was caught on the way.
TEST(Depurador, SiErrorCapturaYNoHayPasoError) {
    EntornoDepurador f;
    const auto r = f.fila("SI_ERROR(1 / 0, 0)");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "1|Error al calcular '1 / 0'|1 / 0|SI_ERROR(1 / 0, 0)|e:División por cero en fórmula",
                             "0|SI_ERROR capturó error (División por cero en fórmula) -> aplica respaldo|"
                             "SI_ERROR(1 / 0, 0)|0|n:0",
                         }));
    EXPECT_EQ(texto(r.resultado), "n:0");
    EXPECT_FALSE(r.paso_error);
}

TEST(Depurador, CortocircuitosDeYyO) {
    EntornoDepurador f;
    // [Falta] is not a column of the table, so evaluating it would add an error. Its absence from
    // the steps shows that evaluation stopped at argument 2, counted from 1.
    auto r = f.fila("Y(VERDADERO, 0, [Falta])");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "0|Y(Y) cortocircuita en Falso en arg 2|Y(VERDADERO, 0, [Falta])|FALSO|b:false"}));
    r = f.fila("AND(0, 1)");
    EXPECT_EQ(r.pasos.at(0).titulo, "Y(AND) cortocircuita en Falso en arg 1");
    r = f.fila("O(0, [a])");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "1|Leer [a] (fila 1)|[a]|O(0, 1)|n:1",
                             "0|O(O) cortocircuita en Verdadero en arg 2|O(0, 1)|VERDADERO|b:true"}));
    EXPECT_EQ(f.fila("Y(1, 2)").pasos.at(0).titulo, "Todas las condiciones de Y se cumplieron");
    EXPECT_EQ(f.fila("OR(0, FALSO)").pasos.at(0).titulo, "Ninguna condición de O se cumplió");
    r = f.fila("0 Y [Falta]");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{"0|Operador Y con cortocircuito en falso|0 Y [Falta]|FALSO|b:false"}));
    r = f.fila("[a] O 0");
    // Index 1, because reading [a] takes index 0; the operator's own step follows its operands.
    EXPECT_EQ(r.pasos.at(1).titulo, "Operador O con cortocircuito en verdadero");
    r = f.fila("1 Y [a]");
    EXPECT_EQ(r.pasos.at(1).titulo, "Evaluar operador lógico Y");
    EXPECT_EQ(r.pasos.at(1).detalle, "1 Y 1");
}

TEST(Depurador, ColumnasEnModoGlobalYNoEncontradas) {
    EntornoDepurador f;
    // Once the operand fails, the addition gets no step of its own, so the list ends at the
    // failing read and paso_error points to it.
    auto r = f.global("[A] + 1");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "1|Error al leer columna [A]|[A]|[A] + 1|e:Argumentos inválidos: La referencia '[A]' en "
                             "una métrica global debe ir dentro de una agregación."}));
    EXPECT_EQ(r.paso_error, std::optional<std::size_t>(0));
    r = f.fila("[ANTERIOR] + 1");
    EXPECT_EQ(r.pasos.at(0).titulo, "Columna [ANTERIOR] no encontrada");
    EXPECT_EQ(texto(r.resultado), "e:Columna no encontrada: '[ANTERIOR]'");
    // A row beyond the table reads empty cells without an error.
    r = f.fila("[Precio]", 10);
    EXPECT_EQ(texto(r.resultado), "vacia");
}

TEST(Depurador, FilaAgregadosYGeneral) {
    EntornoDepurador f;
    // Row index 4 lies beyond the two-row table, yet FILA() still gives 4 + 1 = 5, as it takes the
    // position and reads no cell.
    auto r = f.fila("FILA()", 4);
    EXPECT_EQ(lineas(r), (std::vector<std::string>{"0|Ejecutar FILA(...)|FILA()|5|n:5"}));
    r = f.global("FILA()");
    EXPECT_EQ(r.pasos.at(0).titulo, "Error al ejecutar FILA");
    EXPECT_EQ(texto(r.resultado),
              "e:Argumentos inválidos: FILA() / N solo puede evaluarse en una fila, no como métrica global.");
    r = f.fila("ROW(1)");
    EXPECT_EQ(texto(r.resultado), "e:Argumentos inválidos: FILA() / N no recibe argumentos.");
    EXPECT_EQ(r.pasos.at(0).titulo, "Error al ejecutar ROW");
    // As a global metric, SUMA runs over the column in a single step, 10 + 20 = 30, with no
    // reading step for [Importe]. With two arguments in a row, as below, it adds that row's cells
    // instead, and each read is a step: 1 + 2 = 3.
    r = f.global("SUMA([Importe])");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{"0|Agregación SUMA(...)|SUMA([Importe])|30|n:30"}));
    r = f.fila("SUMA([a], [b])");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "1|Leer [a] (fila 1)|[a]|SUMA(1, [b])|n:1",
                             "1|Leer [b] (fila 1)|[b]|SUMA(1, 2)|n:2",
                             "0|Ejecutar SUMA(...)|SUMA(1, 2)|3|n:3",
                         }));
    r = f.fila("NOEXISTE(1)");
    EXPECT_EQ(r.pasos.at(0).titulo, "Error al ejecutar NOEXISTE");
    EXPECT_EQ(r.paso_error, std::optional<std::size_t>(0));
}

TEST(Depurador, SiCambiarYBusqueda) {
    EntornoDepurador f;
    // The value 2 matches no case and no default is given, so the result is an empty cell rather
    // than an error.
    auto r = f.fila("CAMBIAR([x], 1, 5)");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "1|Leer [x] (fila 1)|[x]|CAMBIAR(2, 1, 5)|n:2",
                             "0|CAMBIAR aplica valor por defecto|CAMBIAR(2, 1, 5)|VACIA|vacia",
                         }));
    r = f.fila("SWITCH(2, 1, 'a', 2, 'b', 'c')");
    // The case number counts value and result pairs, not arguments: 2 matches the second pair,
    // which yields 'b'.
    EXPECT_EQ(r.pasos.at(0).titulo, "CAMBIAR coincide en caso 2");
    // The branch not taken is never evaluated: 1/0 stays in the text until SI replaces the whole
    // call, and produces no error step.
    r = f.fila("SI([a] > 0, 'si', 1/0)");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "2|Leer [a] (fila 1)|[a]|SI(1 > 0, \"si\", 1 / 0)|n:1",
                             "1|Calcular '1 > 0'|1 > 0|SI(VERDADERO, \"si\", 1 / 0)|b:true",
                             "0|SI elige rama verdadera|SI(VERDADERO, \"si\", 1 / 0)|\"si\"|t:si",
                         }));
    r = f.fila("BUSCARX('a', 'Catalogo', 'SKU', 'Precio')");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "0|Cruce/Búsqueda BUSCARX(...)|BUSCARX(\"a\", \"Catalogo\", \"SKU\", \"Precio\")|9|n:9"}));
    r = f.fila("BUSCARX([a], 'Nada', 'SKU', 'Precio')");
    // Reading [a] is step 0, so the failed lookup is step 1, and its detail already shows the 1
    // that was read.
    EXPECT_EQ(r.pasos.at(1).titulo, "Error en búsqueda BUSCARX");
    EXPECT_EQ(r.pasos.at(1).detalle, "BUSCARX(1, \"Nada\", \"SKU\", \"Precio\")");
    EXPECT_EQ(r.paso_error, std::optional<std::size_t>(1));
}

// A wrong number of arguments gives exactly one step, whose result is also the final one. These
// titles use the Spanish name even when an alias was typed, AND as Y and IFERROR as SI_ERROR,
// unlike "Error al ejecutar ROW", which keeps the typed name.
TEST(Depurador, MensajesDeAridad) {
    EntornoDepurador f;
    struct Caso {
        std::string_view formula, titulo, resultado;
    };
    const Caso casos[] = {
        {"O()", "Argumentos inválidos en O", "e:Argumentos inválidos: O requiere al menos 1 condición."},
        {"AND()", "Argumentos inválidos en Y", "e:Argumentos inválidos: Y requiere al menos 1 condición."},
        {"SI(1, 2)", "Argumentos inválidos en SI",
         "e:Argumentos inválidos: SI requiere 3 argumentos: SI(condicion, si_verdadero, si_falso)."},
        {"IFERROR(1)", "Argumentos inválidos en SI_ERROR",
         "e:Argumentos inválidos: SI_ERROR requiere 2 argumentos: SI_ERROR(expresion, valor_respaldo)."},
        {"CAMBIAR(1, 2)", "Argumentos inválidos en CAMBIAR", "e:Argumentos inválidos: CAMBIAR requiere al menos 3 argumentos."},
    };
    for (const Caso& c : casos) {
        const auto r = f.fila(c.formula);
        ASSERT_EQ(r.pasos.size(), 1u) << c.formula;
        EXPECT_EQ(r.pasos[0].titulo, c.titulo);
        EXPECT_EQ(texto(r.pasos[0].resultado), c.resultado);
        EXPECT_EQ(texto(r.resultado), c.resultado);
    }
}

TEST(Depurador, UnariaYRenderizado) {
    EntornoDepurador f;
    // The title keeps the operand as first written, while the detail shows it already reduced to
    // -2, which is why detail and resulting formula coincide in the last step.
    auto r = f.fila("-([a] + 1)");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "2|Leer [a] (fila 1)|[a]|-(1 + 1)|n:1",
                             "1|Calcular '1 + 1'|1 + 1|-2|n:2",
                             "0|Operación unaria '-([a] + 1)'|-2|-2|n:-2",
                         }));
    struct Caso {
        std::string_view formula, texto;
    };
    // Rendering goes from the tree, not from the typed text: names turn upper case, ";" becomes
    // ",", strings take escaped double quotes, and nested operations get parentheses that show the
    // grouping.
    const Caso casos[] = {
        {"=si([a]>0;1;2)", "SI([a] > 0, 1, 2)"},
        {"'di\"jo'", "\"di\\\"jo\""},
        {"3.0 + 2.5", "3 + 2.5"},
        {"1000000000000000", "1000000000000000"},
        {"(1 + 2) * 3 - 4", "((1 + 2) * 3) - 4"},
        {"NO [a]", "![a]"},
        {"VACIO", "VACIA"},
        {"FALSO", "FALSO"},
    };
    for (const Caso& c : casos) {
        const auto arbol = parsear_formula(c.formula);
        ASSERT_TRUE(arbol) << c.formula;
        EXPECT_EQ(expresion_a_texto(*arbol), c.texto) << c.formula;
    }
    // Built directly as trees to check number printing alone: large values are written without an
    // exponent and negative zero loses its sign.
    EXPECT_EQ(expresion_a_texto(ExpresionFormula::de_numero(1e20)), "100000000000000000000");
    EXPECT_EQ(expresion_a_texto(ExpresionFormula::de_numero(-0.0)), "0");
    r = f.fila("0.1 + 0.2");
    EXPECT_EQ(r.pasos.at(0).expresion, "0.30000000000000004");
}

// A chain of one operator takes the steps of the left-leaning tree it stands for: one per
// link, from the left, each at that tree's level, the links computed so far shown as one value.
TEST(Depurador, CadenasPasoAPaso) {
    EntornoDepurador f;
    // Stands for ((1 + 2) - [a]) + 4. The first sum and the read of [a] are both operands of the
    // subtraction at level 1, hence level 2, and 1 + 2 is computed before [a] is read.
    auto r = f.fila("1 + 2 - [a] + 4");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "2|Calcular '1 + 2'|1 + 2|(3 - [a]) + 4|n:3",
                             "2|Leer [a] (fila 1)|[a]|(3 - 1) + 4|n:1",
                             "1|Calcular '3 - 1'|3 - 1|2 + 4|n:2",
                             "0|Calcular '2 + 4'|2 + 4|6|n:6",
                         }));
    r = f.fila("0 Y [Falta] Y 1");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "1|Operador Y con cortocircuito en falso|0 Y [Falta]|FALSO Y 1|b:false",
                             "0|Operador Y con cortocircuito en falso|FALSO Y 1|FALSO|b:false",
                         }));
    // The failure at 1 / 0 abandons the rest of the first chain, so "+ 5" has no step and that
    // text stays frozen in each later formula while the fallback is worked out: 2 * 2 = 4, then 4
    // * 3 = 12.
    r = f.fila("SI_ERROR(1 + 2 + 1 / 0 + 5, [b] * 2 * 3)");
    EXPECT_EQ(lineas(r), (std::vector<std::string>{
                             "3|Calcular '1 + 2'|1 + 2|SI_ERROR((3 + (1 / 0)) + 5, ([b] * 2) * 3)|n:3",
                             "3|Error al calcular '1 / 0'|1 / 0|SI_ERROR((3 + (1 / 0)) + 5, ([b] * 2) * 3)|"
                             "e:División por cero en fórmula",
                             "3|Leer [b] (fila 1)|[b]|SI_ERROR((3 + (1 / 0)) + 5, (2 * 2) * 3)|n:2",
                             "2|Calcular '2 * 2'|2 * 2|SI_ERROR((3 + (1 / 0)) + 5, 4 * 3)|n:4",
                             "1|Calcular '4 * 3'|4 * 3|SI_ERROR((3 + (1 / 0)) + 5, 12)|n:12",
                             "0|SI_ERROR capturó error (División por cero en fórmula) -> aplica respaldo|"
                             "SI_ERROR((3 + (1 / 0)) + 5, 12)|12|n:12",
                         }));
}

// However long the chain, the steps' texts stay within their budget and the value is the
// evaluator's.
TEST(Depurador, CadenaLargaAcotada) {
    EntornoDepurador f;
    // This local n hides the cell helper of the same name inside the test.
    const std::size_t n = 20000;
    const auto r = f.fila("[a]" + prueba::repetir(" + [b]", n - 1));
    EXPECT_EQ(texto(r.resultado), "n:" + std::to_string(1 + 2 * (n - 1)));
    // One read for each of the n references and one addition for each of the n - 1 links.
    ASSERT_EQ(r.pasos.size(), 2 * n - 1);
    std::size_t total = 0;
    for (const PasoDepuracion& p : r.pasos) total += p.titulo.size() + p.detalle.size() + p.expresion.size();
    // The bound is 16 MiB for the whole list plus 250 bytes for each of a step's three texts. Full
    // texts at every step would grow with the square of the chain's length.
    EXPECT_LT(total, (std::size_t{16} << 20) + r.pasos.size() * 3 * 250);
    EXPECT_EQ(r.pasos.back().expresion, std::to_string(1 + 2 * (n - 1)));
    // A cut text ends in an ellipsis on a character boundary.
    EXPECT_TRUE(r.pasos[r.pasos.size() / 2].expresion.ends_with("\u2026"));
}

// Random chains mixed with nesting: the debugger ends where the evaluator does.
TEST(Depurador, CadenasAleatoriasComoElEvaluador) {
    const TablaDatos tabla = prueba::tabla_formulas_aleatorias();
    const TablasEnlazadas enlaces;
    prueba::GeneradorFormulas generador(2083);
    for (int i = 0; i < 300; ++i) {
        // One formula in ten, 30 of the 300, is requested with 60 and the others with 8.
        const prueba::FormulaAleatoria formula = generador.formula(i % 10 == 0 ? 60 : 8);
        const ResultadoDepuracion r = depurar_formula(formula.texto, tabla, true, 0, enlaces);
        // The expected outcome may itself be an error, so both sides are reduced to tagged text
        // and failures must agree in their message too.
        const std::string esperado = formula.valor ? texto(*formula.valor) : "e:" + formula.valor.error().mensaje();
        EXPECT_EQ(texto(r.resultado), esperado) << formula.texto;
        // A failing step is marked exactly when the final result is an error, which also covers
        // formulas whose inner errors were caught.
        EXPECT_EQ(r.paso_error.has_value(), !r.resultado) << formula.texto;
    }
}

}  // namespace
}  // namespace tabro
