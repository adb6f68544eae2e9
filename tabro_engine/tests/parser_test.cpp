// Tokenizer and parser of the formula language: trees, precedence, every syntax message.
#include "tabro_engine/parser.hpp"

#include "funciones_casos.hpp"
#include "tokenizador.hpp"

#include "tabro_core/numeros.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tabro {
namespace {

// Indexed by the numeric value of the binary operator, so the names must stand in the order the
// enumerators are declared; one name out of place would mislabel every operator after it in the
// expected trees.
constexpr std::string_view kBinarios[] = {"Suma",  "Resta", "Multiplicacion", "Division", "Modulo",
                                          "Igual", "Distinto", "Menor", "MenorIgual", "Mayor",
                                          "MayorIgual", "Y", "O"};

// A compact form of a tree: (Op a b) for operators, NAME(a, b) for calls.
std::string arbol(const ExpresionFormula& e) {
    using Tipo = ExpresionFormula::Tipo;
    switch (e.tipo) {
        case Tipo::Numero: return numero_corto(e.numero);
        // Quotes inside the text are not escaped, so it's comes out as 'it's'. The form is meant
        // for comparison only and cannot be parsed back.
        case Tipo::Texto: return "'" + e.texto + "'";
        case Tipo::Booleano: return e.booleano ? "true" : "false";
        case Tipo::Vacio: return "vacio";
        case Tipo::Columna: return "[" + e.texto + "]";
        case Tipo::Unaria:
            // Only No is tested, so any other unary operator would be printed as Negativo.
            return std::string(e.operador_unario == OperadorUnario::No ? "(No " : "(Negativo ") + arbol(e.operando()) +
                   ")";
        case Tipo::Binaria: {
            // A chain, written as the left-leaning tree it stands for.
            std::string s = arbol(e.hijos[0]);
            // Folds the flat chain from the left. operadores[i - 1] stands between hijos[i - 1]
            // and hijos[i], so there is one operator fewer than operands. For 10 - 4 - 3, s goes
            // from "10" to "(Resta 10 4)" and then to "(Resta (Resta 10 4) 3)".
            for (std::size_t i = 1; i < e.hijos.size(); ++i)
                s = "(" + std::string(kBinarios[static_cast<int>(e.operadores[i - 1])]) + " " + s + " " +
                    arbol(e.hijos[i]) + ")";
            return s;
        }
        case Tipo::Llamada: {
            std::string s = e.texto + "(";
            for (std::size_t i = 0; i < e.hijos.size(); ++i) s += (i ? ", " : "") + arbol(e.hijos[i]);
            return s + ")";
        }
    }
    // Reached only when tipo holds none of the values handled above; each case returns by itself.
    return {};
}

// Turns a failure into text too, so a formula that unexpectedly fails shows up in a comparison
// with its message instead of dereferencing a result that holds no tree.
std::string parsear(std::string_view formula) {
    const auto r = parsear_formula(formula);
    if (!r) return "ERROR " + r.error().mensaje();
    return arbol(*r);
}

// Each row pins a precedence or spelling rule. From loosest to tightest the levels are O, Y,
// equality, ordering, sums, products and unary signs, so 1 < 2 == 3 < 4 compares two comparisons.
// Y and O turn into function names when a parenthesis follows and no left operand precedes them,
// while NOT(...) still gives the unary operator. Function names are upper-cased in the tree, but
// column names keep their case and lose only the outer spaces.
TEST(Parser, ArbolesYPrecedencia) {
    const struct {
        std::string_view formula, arbol;
    } casos[] = {
        {"=SUMA([Importe])", "SUMA([Importe])"},
        {"SUMA([Importe])", "SUMA([Importe])"},
        {"  =  suma (  [ Importe ] )  ", "SUMA([Importe])"},
        {"1 + 2 * 3", "(Suma 1 (Multiplicacion 2 3))"},
        {"10 - 4 - 3", "(Resta (Resta 10 4) 3)"},
        {"8 / 4 % 3", "(Modulo (Division 8 4) 3)"},
        {"[A] > 1 Y [B] < 2 O [C]", "(O (Y (Mayor [A] 1) (Menor [B] 2)) [C])"},
        {"1 < 2 == 3 < 4", "(Igual (Menor 1 2) (Menor 3 4))"},
        {"1 < 2 < 3", "(Menor (Menor 1 2) 3)"},
        {"1 <= 2 >= 3", "(MayorIgual (MenorIgual 1 2) 3)"},
        {"[A] = 1", "(Igual [A] 1)"},
        {"[A] == 1", "(Igual [A] 1)"},
        {"[A] <> 1", "(Distinto [A] 1)"},
        {"[A] != 1", "(Distinto [A] 1)"},
        {"[A] y [B]", "(Y [A] [B])"},
        {"[A] AND [B]", "(Y [A] [B])"},
        {"[A] && [B]", "(Y [A] [B])"},
        {"[A] o [B] || [C] OR [D]", "(O (O (O [A] [B]) [C]) [D])"},
        {"y([A], [B])", "Y([A], [B])"},
        {"O ([A]; [B])", "O([A], [B])"},
        {"(1 + 2) * 3", "(Multiplicacion (Suma 1 2) 3)"},
        {"((([A])))", "[A]"},
        {"- - 2", "(Negativo (Negativo 2))"},
        {"-2 * 3", "(Multiplicacion (Negativo 2) 3)"},
        {"NO [A] Y [B]", "(Y (No [A]) [B])"},
        {"no no [A]", "(No (No [A]))"},
        {"NOT([A] > 1)", "(No (Mayor [A] 1))"},
        {"![A]", "(No [A])"},
        {"'it\\'s'", "'it's'"},
        {"\"dice 'hola'\"", "'dice 'hola''"},
        {"'a\\nb\\tc\\\\d'", "'a\nb\tc\\d'"},
        {"''", "''"},
        {"[a[b]", "[a[b]"},
        {"3.", "3"},
        {"007", "7"},
        {"0.25", "0.25"},
        {"n + 1", "(Suma FILA() 1)"},
        {"fila", "FILA()"},
        {"ROW", "FILA()"},
        {"verdadero", "true"},
        {"False", "false"},
        {"vacio", "vacio"},
        {"NULL", "vacio"},
        {"SUMA(1; 2; 3)", "SUMA(1, 2, 3)"},
        {"F()", "F()"},
        {"Ventas_2024(1)", "VENTAS_2024(1)"},
        {"straße(1)", "STRASSE(1)"},
        {"precio٣(1)", "PRECIO٣(1)"},
        {"[Año] * 2", "(Multiplicacion [Año] 2)"},
        {"\u00a0[A]\u3000", "[A]"},
    };
    for (const auto& c : casos) EXPECT_EQ(parsear(c.formula), c.arbol) << c.formula;
}

// One leading = is dropped before parsing, which is why ==1 complains about Igual and a lone =
// counts as empty. A number takes a single dot and no exponent, so 1.5.2 stops at the second dot
// and 1e5 leaves the identifier e5 behind. Messages quote identifiers as they were typed: si stays
// in lower case here, although the tree would say SI.
TEST(Parser, CadaMensajeDeSintaxis) {
    const struct {
        std::string_view formula, mensaje;
    } casos[] = {
        {"", "La fórmula está vacía."},
        {"    ", "La fórmula está vacía."},
        {"=", "La fórmula está vacía."},
        {" = ", "La fórmula está vacía."},
        {"==1", "Token inesperado: Igual"},
        {"'abc", "Literal de texto sin comilla de cierre."},
        {"\"abc'", "Literal de texto sin comilla de cierre."},
        {"'abc\\", "Literal de texto sin comilla de cierre."},
        {"[Precio", "Falta cerrar corchete ']' en referencia de columna."},
        {"[   ]", "Referencia de columna '[]' vacía."},
        {"-[A]^2", "Carácter inesperado '^'."},
        {"[A] & [B]", "Carácter inesperado '&'."},
        {"[A] | [B]", "Carácter inesperado '|'."},
        {"1.5.2", "Carácter inesperado '.'."},
        {".5", "Carácter inesperado '.'."},
        {"1 ] 2", "Carácter inesperado ']'."},
        {"[A] € 2", "Carácter inesperado '€'."},
        {"$A", "Carácter inesperado '$'."},
        {"1 2", "Tokens inesperados al final de la fórmula: Numero(2.0)"},
        {"1 2.5", "Tokens inesperados al final de la fórmula: Numero(2.5)"},
        {"'it''s'", "Tokens inesperados al final de la fórmula: Texto(\"s\")"},
        {"1e5", "Tokens inesperados al final de la fórmula: Ident(\"e5\")"},
        {"(1) [A]", "Tokens inesperados al final de la fórmula: Columna(\"A\")"},
        {"1)", "Tokens inesperados al final de la fórmula: ParDer"},
        {"1 +", "Expresión incompleta al final de la fórmula."},
        {"-", "Expresión incompleta al final de la fórmula."},
        {"(1 + 2", "Falta paréntesis de cierre ')'."},
        {"(1 2)", "Falta paréntesis de cierre ')'."},
        {"SI([A] > 0, 1", "Falta ')' al cerrar llamada a función 'SI'."},
        {"si(1 2)", "Falta ')' al cerrar llamada a función 'si'."},
        {"precio", "Identificador 'precio' inesperado; usa '[precio]' para columnas o 'precio(...)' para funciones."},
        {"VACÍA", "Identificador 'VACÍA' inesperado; usa '[VACÍA]' para columnas o 'VACÍA(...)' para funciones."},
        {"F(1,)", "Token inesperado: ParDer"},
        {"F(,1)", "Token inesperado: Coma"},
        {"+2", "Token inesperado: Mas"},
        {"1 * / 2", "Token inesperado: Div"},
        {"Y", "Token inesperado: YLogico"},
    };
    for (const auto& c : casos) {
        const auto r = parsear_formula(c.formula);
        // Has to be fatal: the next two checks read error(), which a successful result does not
        // have.
        ASSERT_FALSE(r.has_value()) << c.formula;
        EXPECT_EQ(r.error().tipo, ErrorFormula::Tipo::Sintaxis) << c.formula;
        // Compares the stored texto rather than the rendered mensaje(), so whatever prefix the
        // rendering may add plays no part here.
        EXPECT_EQ(r.error().texto, c.mensaje) << c.formula;
    }
}

// These forms end up inside syntax messages, so they are part of what the user reads. Whole
// numbers keep a .0 and are written without an exponent even at 1e21, text is quoted with its
// quotes, backslashes and control characters escaped, and tokens without a value show just their
// name.
TEST(Parser, FormaDepuracionDeTokens) {
    using T = TokenFormula::Tipo;
    const struct {
        TokenFormula token;
        std::string_view forma;
    } casos[] = {
        {{T::Numero, 2.0, ""}, "Numero(2.0)"},
        {{T::Numero, 2.5, ""}, "Numero(2.5)"},
        {{T::Numero, 0.1, ""}, "Numero(0.1)"},
        {{T::Numero, 1e21, ""}, "Numero(1000000000000000000000.0)"},
        {{T::Numero, std::numeric_limits<double>::infinity(), ""}, "Numero(inf)"},
        {{T::Ident, 0, "Precio"}, "Ident(\"Precio\")"},
        {{T::Texto, 0, "a\"b\\c\nd\te\r"}, "Texto(\"a\\\"b\\\\c\\nd\\te\\r\")"},
        {{T::Texto, 0, std::string("x\x01y", 3)}, "Texto(\"x\\u{1}y\")"},
        {{T::Columna, 0, "Año"}, "Columna(\"Año\")"},
        {{T::ParDer, 0, ""}, "ParDer"},
        {{T::Coma, 0, ""}, "Coma"},
        {{T::MayorIgual, 0, ""}, "MayorIgual"},
        {{T::NoLogico, 0, ""}, "NoLogico"},
    };
    for (const auto& c : casos) EXPECT_EQ(forma_depuracion(c.token), c.forma);
}

TEST(Parser, TokensDeOperadores) {
    using T = TokenFormula::Tipo;
    // Twenty-six tokens that cover the synonyms: <> and != both give Distinto, == and = both give
    // Igual, and the comma and the semicolon both give Coma. Two-character operators must be tried
    // before their one-character beginnings, or <= would come out as Menor followed by Igual.
    const auto r = tokenizar_formula("!= ! % && ( ) * + , ; - / <= <> < == = >= > || Y AND o OR y(");
    ASSERT_TRUE(r.has_value());
    const std::vector<T> esperados = {T::Distinto, T::NoLogico, T::Mod,     T::YLogico,    T::ParIzq,  T::ParDer,
                                      T::Por,      T::Mas,      T::Coma,    T::Coma,       T::Menos,   T::Div,
                                      T::MenorIgual, T::Distinto, T::Menor, T::Igual,      T::Igual,   T::MayorIgual,
                                      T::Mayor,    T::OLogico,  T::YLogico, T::YLogico,    T::OLogico, T::OLogico,
                                      T::Ident,    T::ParIzq};
    // Stops here on a different length, because the loop below indexes the token list up to the
    // expected size.
    ASSERT_EQ(r->size(), esperados.size());
    for (std::size_t i = 0; i < esperados.size(); ++i) EXPECT_EQ((*r)[i].tipo, esperados[i]) << i;
    // Entry 24, counted from zero, is the y right before the parenthesis. It stays an identifier
    // and keeps its lower case; the upper-casing seen in the trees is not done by the tokenizer.
    EXPECT_EQ((*r)[24].texto, "y");
}

TEST(Parser, LiteralEnormeEsInfinito) {
    // Four hundred nines lie far above the largest double, about 1.8e308. The literal is accepted
    // and becomes infinity instead of raising a syntax error.
    const auto r = parsear_formula(std::string(400, '9'));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->numero, std::numeric_limits<double>::infinity());
    // This is 1e-401, below the smallest positive double of about 4.9e-324, so it rounds to zero,
    // again without an error.
    const auto diminuto = parsear_formula("0." + std::string(400, '0') + "1");
    ASSERT_TRUE(diminuto.has_value());
    EXPECT_EQ(diminuto->numero, 0.0);
}

using prueba::repetir;

// terminos counts operands, not plus signs: suma_de(3) is 1 + 1 + 1. It must be at least 1, since
// the subtraction is unsigned and would wrap at 0.
std::string suma_de(std::size_t terminos) { return "1" + repetir(" + 1", terminos - 1); }

// The limit is spelled out in this text, while the exact-limit test below takes it from
// kProfundidadMaximaFormula; changing the constant means changing this line as well.
const std::string kMensajeProfundidad = "La fórmula supera el máximo de 500 niveles de anidamiento.";

// A recursive descent this deep could exhaust the stack, so the parser has to give up at the limit
// and return an error. The row of opening parentheses that are never closed shows that the depth
// message comes before the one about the missing parenthesis.
TEST(Parser, FormulasDemasiadoProfundasSonErrorDeSintaxis) {
    const std::size_t n = 100000;
    const std::string casos[] = {
        repetir("(", n) + "1" + repetir(")", n),
        repetir("-", n) + "1",
        repetir("NO ", n) + "1",
        repetir("F(", n) + "1" + repetir(")", n),
        repetir("(", n),
        repetir("1 + (", n) + "1" + repetir(")", n),
        repetir("1 O 1 Y 1 = 1 < 1 + 1 * (", n / 10) + "1" + repetir(")", n / 10),
    };
    for (const std::string& formula : casos) {
        const auto r = parsear_formula(formula);
        ASSERT_FALSE(r.has_value()) << formula.substr(0, 20);
        EXPECT_EQ(r.error().texto, kMensajeProfundidad) << formula.substr(0, 20);
    }
}

// A chain of one level of binding is as long as it likes: one node of all its operands,
// whichever operators of that level it mixes, also when a part of it stands in parentheses.
TEST(Parser, CadenasLargasSonUnSoloNodo) {
    // n must be even for the rows that repeat two operators n / 2 times: 10000 repetitions of " +
    // 1 - 2" add 20000 operands to the first 1, hence n + 1. The last row opens 400 parentheses,
    // below the depth limit, and its left-hand groups all melt into one node of 401 operands.
    const std::size_t n = 20000;
    const struct {
        std::string formula;
        std::size_t operandos;
    } casos[] = {
        {suma_de(n), n},
        {"1" + repetir(" * 2", n), n + 1},
        {repetir("[A] Y ", n) + "1", n + 1},
        {repetir("[A] O ", n) + "1", n + 1},
        {"1" + repetir(" + 1 - 2", n / 2), n + 1},
        {"1" + repetir(" < 2 >= 3", n / 2), n + 1},
        {"1" + repetir(" = 2 <> 3", n / 2), n + 1},
        {"1" + repetir(" / 2 % 3", n / 2), n + 1},
        {repetir("(", 400) + "1" + repetir(" + 1)", 400), 401},
    };
    for (const auto& c : casos) {
        const auto r = parsear_formula(c.formula);
        ASSERT_TRUE(r.has_value()) << c.formula.substr(0, 20) << ": " << r.error().texto;
        EXPECT_EQ(r->tipo, ExpresionFormula::Tipo::Binaria) << c.formula.substr(0, 20);
        EXPECT_EQ(r->hijos.size(), c.operandos) << c.formula.substr(0, 20);
        EXPECT_EQ(r->operadores.size(), c.operandos - 1) << c.formula.substr(0, 20);
        // Copying and comparing must also cope with a node this wide.
        const ExpresionFormula copia = *r;
        EXPECT_EQ(copia, *r);
    }
    // Chains of other levels inside a chain stay nodes of their own.
    EXPECT_EQ(parsear("1 + 2 * 3 * 4 - 5 + (6 - 7) * 8"),
              "(Suma (Resta (Suma 1 (Multiplicacion (Multiplicacion 2 3) 4)) 5) (Multiplicacion (Resta 6 7) 8))");
    // Only a group on the left may join the chain. Flattening (3 - 4) would change the value: 1 -
    // 2 - (3 - 4) - 5 is -5, whereas 1 - 2 - 3 - 4 - 5 is -13. The printed form looks the same
    // whether or not (1 - 2) was joined; the operand counts above are what check that.
    EXPECT_EQ(parsear("(1 - 2) - (3 - 4) - 5"), "(Resta (Resta (Resta 1 2) (Resta 3 4)) 5)");
    EXPECT_EQ(parsear("1 + (2 + 3)"), "(Suma 1 (Suma 2 3))");
}

TEST(Parser, ElLimiteDeProfundidadEsExacto) {
    // Parentheses leave no node behind, so exactly limite of them fit around the 1. A minus, a
    // call or a sum adds a level above the innermost 1, which takes one itself, so those fit only
    // limite - 1 times.
    const std::size_t limite = kProfundidadMaximaFormula;
    EXPECT_TRUE(parsear_formula(repetir("(", limite) + "1" + repetir(")", limite)).has_value());
    EXPECT_FALSE(parsear_formula(repetir("(", limite + 1) + "1" + repetir(")", limite + 1)).has_value());
    EXPECT_TRUE(parsear_formula(repetir("-", limite - 1) + "1").has_value());
    EXPECT_FALSE(parsear_formula(repetir("-", limite) + "1").has_value());
    EXPECT_TRUE(parsear_formula(repetir("F(", limite - 1) + "1" + repetir(")", limite - 1)).has_value());
    EXPECT_FALSE(parsear_formula(repetir("F(", limite) + "1" + repetir(")", limite)).has_value());
    EXPECT_TRUE(parsear_formula(repetir("1 + (", limite - 1) + "1" + repetir(")", limite - 1)).has_value());
    EXPECT_FALSE(parsear_formula(repetir("1 + (", limite) + "1" + repetir(")", limite)).has_value());
    // Every level of binding at every nesting level, as deep as the limit allows.
    EXPECT_TRUE(parsear_formula(repetir("1 O 1 Y 1 = 1 < 1 + 1 * (", 83) + "1" + repetir(")", 83)).has_value());
    // Each round adds six levels, one per operator: 83 rounds make 498 and still fit in 500, while
    // 84 make 504 and do not.
    EXPECT_FALSE(parsear_formula(repetir("1 O 1 Y 1 = 1 < 1 + 1 * (", 84) + "1" + repetir(")", 84)).has_value());
    // A long formula that is not deep is fine: a wide call, a long chain.
    EXPECT_TRUE(parsear_formula("SUMA(" + repetir("1, ", 20000) + "1)").has_value());
    // A chain costs depth once, however many operands it has, so a hundred thousand terms pass
    // where a few hundred nested groups would not.
    EXPECT_TRUE(parsear_formula(suma_de(100000)).has_value());
}

TEST(Parser, ElArbolSeCopiaEnProfundidad) {
    const auto r = parsear_formula("SI([A] > 1, 'x', -[B])");
    ASSERT_TRUE(r.has_value());
    ExpresionFormula copia = *r;
    EXPECT_EQ(copia, *r);
    // Changes the literal 1 of [A] > 1, two levels below the root of the copy. If the copy shared
    // its children with the original, the two trees would still be equal and the next check would
    // fail.
    copia.hijos[0].hijos[1].numero = 5;
    EXPECT_NE(copia, *r);
    EXPECT_EQ(arbol(*r), "SI((Mayor [A] 1), 'x', (Negativo [B]))");
}

}  // namespace
}  // namespace tabro
