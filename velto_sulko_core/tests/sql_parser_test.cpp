// Parser: nesting limits, chains of one operator, and a lexer fault before the parser's.
// The shapes and messages of expressions and statements are the data files
// tests/data/sql/expresiones.casos and sentencias.casos.
#include "arbol_sql.hpp"

#include "velto_sulko_core/sql_lexer.hpp"

#include <gtest/gtest.h>

#include <random>

namespace sulko {
namespace {

using prueba::arbol_de;

// Over-deep input ends in a syntax error, whatever shape makes it deep.
TEST(ParserExpresiones, AnidamientoProfundoEsErrorDeSintaxis) {
    constexpr std::size_t kProfundidad = 100000;
    const std::string parentesis = std::string(kProfundidad, '(') + "1" + std::string(kProfundidad, ')');
    std::string negaciones;
    for (std::size_t i = 0; i < kProfundidad; ++i) negaciones += "NOT ";
    negaciones += "x";
    std::string menos;
    for (std::size_t i = 0; i < kProfundidad; ++i) menos += "- ";
    menos += "1";
    std::string funciones;
    for (std::size_t i = 0; i < kProfundidad; ++i) funciones += "ABS(";
    funciones += "1" + std::string(kProfundidad, ')');
    std::string casos;
    for (std::size_t i = 0; i < kProfundidad; ++i) casos += "CASE WHEN 1 THEN ";
    casos += "1";
    std::string listas;
    for (std::size_t i = 0; i < kProfundidad; ++i) listas += "1 IN (";
    listas += "1" + std::string(kProfundidad, ')');
    std::string comparaciones = "1";
    for (std::size_t i = 0; i < kProfundidad; ++i) comparaciones += " = 1";
    for (const std::string* texto : std::initializer_list<const std::string*>{
             &parentesis, &negaciones, &menos, &funciones, &casos, &listas, &comparaciones}) {
        const auto r = parsear_sql("SELECT " + *texto);
        ASSERT_FALSE(r.has_value());
        EXPECT_TRUE(r.error().starts_with("Expresión SQL demasiado anidada en posición ")) << r.error();
    }
    // The deepest nesting accepted parses and evaluates on this thread's stack, in the
    // sanitizer build too; one level more is refused.
    const auto repetir = [](std::size_t n, std::string_view abre, std::string_view cierra) {
        std::string e;
        for (std::size_t i = 0; i < n; ++i) e += abre;
        e += "1";
        for (std::size_t i = 0; i < n; ++i) e += cierra;
        return e;
    };
    // The whole expression is one level, and each of these one more.
    constexpr std::size_t kNiveles = 399;
    MapaTablas tablas;
    for (const auto& [texto, valor] : {std::pair{repetir(kNiveles, "ABS(", ")"), "n:1"},
                                       std::pair{repetir(kNiveles, "CASE WHEN 1 THEN ", " END"), "n:1"},
                                       std::pair{repetir(kNiveles, "(1+", ")"), "n:400"},
                                       std::pair{repetir(kNiveles, "NOT ", ""), "FALSE"},
                                       std::pair{repetir(kNiveles, "(", ")"), "n:1"}}) {
        const auto r = ejecutar_script_sql(tablas, "SELECT " + texto);
        ASSERT_TRUE(r.has_value()) << texto.substr(0, 40) << ": " << r.error();
        EXPECT_EQ(prueba::filas_de(*r->tabla_resultado), valor);
    }
    for (const std::string& texto : {repetir(kNiveles + 1, "ABS(", ")"), repetir(kNiveles + 1, "(", ")")})
        EXPECT_FALSE(parsear_sql("SELECT " + texto).has_value());
    std::string comparaciones_al_limite = "1";
    for (std::size_t i = 0; i + 1 < kAlturaMaximaExpresion; ++i) comparaciones_al_limite += " = 1";
    const auto al_limite = ejecutar_script_sql(tablas, "SELECT " + comparaciones_al_limite);
    EXPECT_TRUE(al_limite.has_value()) << al_limite.error();
}

// A chain of one operator, however long, is one flat node: it parses, evaluates as the
// left-nested operators would, and costs no depth.
TEST(ParserExpresiones, CadenasDeUnOperadorSinLimite) {
    constexpr std::size_t kTerminos = 100000;
    std::string suma = "1", texto = "'a'", o = "x = 0", y = "x = 1";
    for (std::size_t i = 1; i < kTerminos; ++i) {
        suma += "+1";
        texto += " || 'a'";
        o += " OR x = " + std::to_string(i);
        y += " AND x = 1";
    }
    MapaTablas tablas;
    tablas["t"] = prueba::tabla("t", {"x"}, {{prueba::N(1)}, {prueba::N(7)}, {prueba::N(-1)}, {prueba::V()}});
    struct Consulta {
        std::string consulta;
        std::string filas;
    };
    const Consulta kCasos[] = {
        {"SELECT " + suma, "n:100000"},
        {"SELECT LENGTH(" + texto + ")", "n:100000"},
        {"SELECT x FROM t WHERE " + o, "n:1 | n:7"},
        {"SELECT x FROM t WHERE " + y, "n:1"},
        // Mixed with other operators and levels, grouping stays left to right.
        {"SELECT 10 - 1 + 2 + 3, 1 + 2 * 3 + 4, 'a' || (1 + 1) || 'b', 2 - 1 - 1", "n:14,n:11,t:a2b,n:0"},
        {"SELECT x FROM t WHERE x = 1 OR x = 7 AND x > 0 OR x IS NULL OR FALSE", "n:1 | n:7 | NULL"},
    };
    for (const auto& c : kCasos) {
        const auto r = ejecutar_script_sql(tablas, c.consulta);
        ASSERT_TRUE(r.has_value()) << c.consulta.substr(0, 80) << ": " << r.error();
        EXPECT_EQ(prueba::filas_de(*r->tabla_resultado), c.filas) << c.consulta.substr(0, 80);
    }
    EXPECT_EQ(prueba::arbol_de("a + b + c - d + e"), "(+ (- (+ (+ a b) c) d) e)");

    // Random chains against the same operators nested by parentheses, which keeps them
    // binary: the same value or the same fault on every row.
    std::mt19937 g(23);
    // Operators of one precedence level per chain.
    static const std::vector<std::vector<const char*>> kNiveles = {{" AND "}, {" OR "}, {" + ", " || ", " - "}};
    static const char* const kOperandos[] = {"x", "1", "0", "NULL", "'2'", "'a'", "TRUE", "FALSE", "(x > 0)", "(x IS NULL)"};
    tablas["t"] = prueba::tabla("t", {"x"}, {{prueba::N(1)}, {prueba::N(0)}, {prueba::T("b")}, {prueba::V()}, {prueba::B(true)}});
    for (int ronda = 0; ronda < 300; ++ronda) {
        const std::size_t n = 3 + g() % 40;
        std::string plana = kOperandos[g() % std::size(kOperandos)], anidada = plana;
        const auto& nivel = kNiveles[g() % kNiveles.size()];
        const char* op = nivel[g() % nivel.size()];
        for (std::size_t i = 1; i < n; ++i) {
            if (g() % 5 == 0) op = nivel[g() % nivel.size()];
            const char* operando = kOperandos[g() % std::size(kOperandos)];
            plana += std::string(op) + operando;
            anidada = "(" + anidada + op + operando + ")";
        }
        const auto a = ejecutar_script_sql(tablas, "SELECT " + plana + " FROM t");
        const auto b = ejecutar_script_sql(tablas, "SELECT " + anidada + " FROM t");
        ASSERT_EQ(a.has_value(), b.has_value()) << plana;
        if (a) EXPECT_EQ(prueba::filas_de(*a->tabla_resultado), prueba::filas_de(*b->tabla_resultado)) << plana;
        else EXPECT_EQ(a.error(), b.error()) << plana;
    }
    EXPECT_EQ(prueba::arbol_de("a OR b OR (c OR d) OR e AND f AND g"), "(OR (OR (OR a b) (OR c d)) (AND (AND e f) g))");
}

// The parser reads the tokens as it goes, yet a lexer fault anywhere in the text is the
// text's fault, before any the parser meets earlier: the same message tokenizar_sql gives.
TEST(ParserSentencias, FalloLexicoAntesQueElDelParser) {
    static const char* const kPiezas[] = {
        "SELECT", "FROM", "t", "a", "*", ",", "(", ")", ";", "=", "+", "1", "'x'", "AND", "NOT", "IN", "BETWEEN",
        "CASE", "WHEN", "END", "JOIN", "ON", "t.*", "AS", "CREATE", "TABLE", "INSERT", "VALUES", "\"a\"", "-- c\n",
        // Pieces a lexer refuses, alone or before what follows them.
        "?", "'abc", "/* x", "[b", "\xFF", "!",
    };
    std::mt19937 g(31);
    int con_fallo = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string script;
        for (unsigned k = 0, n = 1 + g() % 12; k < n; ++k)
            script += std::string(kPiezas[g() % std::size(kPiezas)]) + " ";
        const auto tokens = tokenizar_sql(script);
        if (tokens) continue;
        ++con_fallo;
        const auto sentencias = parsear_sql(script);
        ASSERT_FALSE(sentencias.has_value()) << script;
        EXPECT_EQ(sentencias.error(), tokens.error()) << script;
        const auto expresion = parsear_expresion_sql(script);
        ASSERT_FALSE(expresion.has_value()) << script;
        EXPECT_EQ(expresion.error(), tokens.error()) << script;
    }
    EXPECT_GT(con_fallo, 1000);
}

}  // namespace
}  // namespace sulko
