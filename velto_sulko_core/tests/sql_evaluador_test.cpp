// Evaluation: values, operators, functions and aggregates, written as SQL and checked
// through the script runner.
#include "arbol_sql.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sulko {
namespace {

using namespace prueba;

// One row: a text " 0", a number, an empty cell, a text "0" and a truth value.
MapaTablas fijo() {
    MapaTablas m;
    m["f"] = tabla("f", {"espacio_cero", "n", "vacia", "cero", "b", "blancos", "falso"},
                   {{T(" 0"), N(12.5), V(), T("0"), B(true), T("   "), T("FALSE")}});
    m["v"] = tabla("v", {"x"}, {{N(1)}, {T("abc")}, {V()}, {B(true)}});
    m["d"] = tabla("d", {"x"}, {{N(1)}, {N(1.0)}, {T("1")}});
    m["m"] = tabla("m", {"x"}, {{T("b")}, {T("A")}, {N(3)}});
    m["a"] = tabla("a", {"x"}, {{T("a")}, {T("A")}});
    m["textos"] = tabla("textos", {"x"}, {{T("uno")}, {T("dos")}});
    m["vacia"] = tabla("vacia", {"x"}, {});
    return m;
}

std::string evaluar(const std::string& select) {
    MapaTablas m = fijo();
    const auto r = ejecutar_script_sql(m, "SELECT " + select);
    if (!r) return "error: " + r.error();
    return filas_de(*r->tabla_resultado);
}

struct CasoEvaluacion {
    const char* sql;
    const char* esperado;
};

TEST(EvaluacionSql, OperadoresYValores) {
    const CasoEvaluacion casos[] = {
        {"NULL = NULL", "NULL"},
        {"NULL <> 1", "NULL"},
        {"NULL < 1", "NULL"},
        {"NULL AND TRUE", "FALSE"},
        {"NULL OR NULL", "FALSE"},
        {"NOT NULL", "NULL"},
        {"'abc' = 'ABC'", "FALSE"},
        {"'abc' <= 'ABC'", "TRUE"},
        {"'abc' >= 'ABC'", "TRUE"},
        {"1 = '1.0'", "TRUE"},
        {"TRUE = 1", "TRUE"},
        {"TRUE = 'Verdadero'", "TRUE"},
        {"'1' = '1.0'", "FALSE"},
        {"0.1 + 0.2 = 0.3", "TRUE"},
        {"'10' < 9", "TRUE"},
        {"'b' > 'A'", "TRUE"},
        {"1 IN (2, NULL)", "NULL"},
        {"1 NOT IN (2, 3)", "TRUE"},
        {"1 IN ()", "FALSE"},
        {"1 NOT IN ()", "TRUE"},
        {"NULL IN (1)", "NULL"},
        {"2 IN (1, '2.0')", "TRUE"},
        {"'5' + 1", "n:6"},
        {"'1' + '2'", "n:3"},
        {"' 7 ' * 2", "n:14"},
        {"'1e2' + 0", "n:100"},
        {"'abc' + 1", "error: Valor 'abc' no es numérico."},
        {"1 + 'abc'", "error: Valor 'abc' no es numérico."},
        {"'1,5' + 1", "error: Valor '1,5' no es numérico."},
        {"'inf' + 1", "error: Valor 'inf' no es numérico."},
        {"TRUE + TRUE", "n:2"},
        {"10 % 3", "n:1"},
        {"-7 % 3", "n:-1"},
        {"7 % -3", "n:1"},
        {"7 / 2", "n:3.5"},
        {"1 / 0", "error: División entre cero en expresión SQL."},
        {"1 % 0", "error: Módulo (%) entre cero en expresión SQL."},
        {"1 / '1e-300'", "error: División entre cero en expresión SQL."},
        {"NULL + 1", "NULL"},
        {"-'x'", "error: Operador '-' requiere valor numérico."},
        {"-NULL", "NULL"},
        {"-0", "n:0"},
        {"0 * -1", "n:0"},
        {"'a' || NULL", "NULL"},
        {"1.5 || 'x'", "t:1.5x"},
        {"TRUE || 1", "t:Verdadero1"},
        {"'ABC' LIKE 'a%'", "TRUE"},
        {"'abc' LIKE 'a_'", "FALSE"},
        {"'a%c' LIKE 'a%'", "TRUE"},
        {"NULL LIKE '%'", "NULL"},
        {"12.5 LIKE '12%'", "TRUE"},
        {"'ÑANDÚ' LIKE 'ñan_ú'", "TRUE"},
        {"'STRASSE' LIKE 'straße'", "FALSE"},
        {"'x' NOT LIKE '%'", "FALSE"},
        {"'' LIKE '%%'", "TRUE"},
        {"5 BETWEEN 1 AND 10", "TRUE"},
        {"5 BETWEEN 10 AND 1", "FALSE"},
        {"5 NOT BETWEEN 1 AND 4", "TRUE"},
        {"NULL BETWEEN 1 AND 2", "NULL"},
        {"CASE WHEN 0 THEN 'a' WHEN ' 0' THEN 'b' END", "t:b"},
        {"CASE 1 WHEN '1' THEN 'uno' ELSE 'otro' END", "t:uno"},
        {"CASE NULL WHEN NULL THEN 1 ELSE 2 END", "n:2"},
        {"CASE 3 WHEN 1 THEN 'x' END", "NULL"},
        {"CASE WHEN 1 THEN 'si' ELSE 1 / 0 END", "t:si"},
        {"FALSE AND 1 / 0", "FALSE"},
        {"TRUE OR 1 / 0", "TRUE"},
        {"0 AND 1 / 0", "error: División entre cero en expresión SQL."},
        {"espacio_cero AND TRUE FROM f", "TRUE"},
        {"cero OR falso OR blancos FROM f", "FALSE"},
        {"vacia IS NULL, n IS NOT NULL FROM f", "TRUE,TRUE"},
        {"LEN(n), UPPER(b) FROM f", "n:4,t:VERDADERO"},
        {"f.n + F.N FROM f", "n:25"},
    };
    for (const auto& c : casos) EXPECT_EQ(evaluar(c.sql), c.esperado) << c.sql;
}

TEST(EvaluacionSql, FuncionesEscalares) {
    const CasoEvaluacion casos[] = {
        {"SUBSTR('Hola', 0, 2)", "t:Ho"},
        {"SUBSTR('Hola', 1, 2)", "t:Ho"},
        {"SUBSTR('Hola', 3)", "t:la"},
        {"SUBSTR('Hola', 9)", "t:"},
        {"SUBSTRING('Hola', 2, -1)", "t:"},
        {"SUBSTR('añoñ', 2, 2)", "t:ño"},
        {"SUBSTR('Hola', '1e300', '1e300')", "t:"},
        {"SUBSTR('Hola', 2, '1e300')", "t:ola"},
        {"SUBSTR('Hola', 'x', 'y')", "t:Hola"},
        {"SUBSTR(NULL, 1)", "NULL"},
        {"SUBSTR()", "error: SUBSTR requiere texto e inicio."},
        {"LEFT('Hola', 2)", "t:Ho"},
        {"LEFT(NULL, 2)", "t:"},
        {"RIGHT('Hola')", "t:"},
        {"RIGHT('Hola', 10)", "t:Hola"},
        {"RIGHT('Hola', 2.9)", "t:la"},
        {"LEFT('Hola', -3)", "t:"},
        {"LEFT('Hola', '1e300')", "t:Hola"},
        {"RIGHT('añú', 2)", "t:ñú"},
        {"LEFT()", "t:"},
        {"ROUND(2.5)", "n:3"},
        {"ROUND(-2.5)", "n:-3"},
        {"ROUND(3.14159, 2)", "n:3.14"},
        {"ROUND(1.5, 20)", "n:1.5"},
        {"ROUND(1.25, -1)", "n:1"},
        {"ROUND(-0.4)", "n:0"},
        {"ROUND('1e300', 10) = '1e300'", "TRUE"},
        {"ROUND('x')", "error: ROUND requiere un argumento numérico."},
        {"ROUND()", "error: ROUND requiere al menos 1 argumento."},
        {"ROUND(NULL)", "NULL"},
        {"LEN(12.5)", "n:4"},
        {"LENGTH('ñandú')", "n:5"},
        {"LEN(NULL)", "NULL"},
        {"UPPER('ñandú')", "t:ÑANDÚ"},
        {"UPPER('straße')", "t:STRASSE"},
        {"LOWER('ÁRBOL'), MINUS('X'), MAYUS('y')", "t:árbol,t:x,t:Y"},
        {"UPPER()", "t:"},
        {"TRIM('\u00a0 a b \u3000')", "t:a b"},
        {"TRIM(NULL)", "NULL"},
        {"CONCAT('a', NULL, 'b', 1)", "t:ab1"},
        {"CONCAT()", "t:"},
        {"REPLACE('banana', 'an', 'AN')", "t:bANANa"},
        {"REPLACE('aaa', 'aa', 'b')", "t:ba"},
        {"REPLACE('añ', '', '-')", "t:-a-ñ-"},
        {"REPLACE('abc', NULL, 'x')", "t:xaxbxcx"},
        {"REPLACE(NULL, 'a', 'b')", "NULL"},
        {"REPLACE('a', 'b')", "error: REPLACE requiere (texto, buscar, reemplazo)."},
        {"COALESCE(NULL, NULL, 3, 4), IFNULL(NULL, 'x'), COALESCE()", "n:3,t:x,NULL"},
        {"NULLIF(1, '1'), NULLIF(1, 2), NULLIF(NULL, 1)", "NULL,n:1,NULL"},
        {"NULLIF(1)", "error: NULLIF requiere 2 argumentos."},
        {"ABS(-3), ABS('-2.5'), ABS(NULL)", "n:3,n:2.5,NULL"},
        {"ABS('x')", "error: ABS requiere un número."},
        {"FLOOR(-1.5), CEIL(-1.5), CEILING(1.2)", "n:-2,n:-1,n:2"},
        {"FLOOR('x')", "error: FLOOR requiere un número."},
        {"CEILING('x')", "error: CEIL requiere un número."},
        {"AHORA()", "error: Función SQL 'AHORA' no reconocida."},
        {"abs(-1)", "n:1"},
    };
    for (const auto& c : casos) EXPECT_EQ(evaluar(c.sql), c.esperado) << c.sql;
}

TEST(EvaluacionSql, Agregados) {
    const CasoEvaluacion casos[] = {
        {"SUM(x) FROM v", "n:2"},
        {"AVG(x) FROM textos", "NULL"},
        {"SUM(x) FROM vacia", "n:0"},
        {"AVG(x), MIN(x), MAX(x), COUNT(x), COUNT(*) FROM vacia", "NULL,NULL,NULL,n:0,n:0"},
        {"COUNT(x) FROM textos", "n:2"},
        {"COUNT(x), COUNT(*) FROM v", "n:3,n:4"},
        {"COUNT(DISTINCT x) FROM d", "n:2"},
        {"SUM(DISTINCT x) FROM d", "n:2"},
        {"MIN(x) FROM m", "n:3"},
        {"MAX(x) FROM m", "t:b"},
        {"MAX(x) FROM a", "t:a"},
        {"MIN(x) FROM a", "t:a"},
        {"AVG(x) FROM v", "n:1"},
        {"ROUND(AVG(x) * 3, 0) FROM d", "n:3"},
        {"SUM() FROM v", "error: SUM(...) requiere un argumento."},
        {"COUNT() FROM v", "error: COUNT(...) requiere un argumento."},
        {"x FROM v WHERE SUM(x) > 1", "error: Función SQL 'SUM' no reconocida."},
        {"SUM(SUM(x)) FROM v", "error: Función SQL 'SUM' no reconocida."},
        {"SUM(1 / 0) FROM v", "error: División entre cero en expresión SQL."},
        {"x FROM d GROUP BY x", "n:1 | t:1"},
    };
    for (const auto& c : casos) EXPECT_EQ(evaluar(c.sql), c.esperado) << c.sql;
}

TEST(EvaluacionSql, VerdadYVistaNumerica) {
    EXPECT_FALSE(es_verdadero(V()));
    EXPECT_FALSE(es_verdadero(N(-0.0)));
    EXPECT_TRUE(es_verdadero(N(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(es_verdadero(T("0.0")));
    EXPECT_TRUE(es_verdadero(T("no")));
    EXPECT_TRUE(es_verdadero(T("falso")));
    EXPECT_TRUE(es_verdadero(T("false ")));
    EXPECT_FALSE(es_verdadero(T("fAlSe")));
    EXPECT_FALSE(valor_a_numero(N(std::numeric_limits<double>::infinity())));
    EXPECT_FALSE(valor_a_numero(T("NaN")));
    EXPECT_EQ(valor_a_numero(T(".5")), 0.5);
    EXPECT_EQ(valor_a_numero(T("-3e-1")), -0.3);
    EXPECT_FALSE(valor_a_numero(T("1,000")));
    EXPECT_EQ(comparar_valores(N(std::nan("")), N(5)), std::strong_ordering::equal);
    EXPECT_EQ(comparar_valores(V(), B(false)), std::strong_ordering::less);
    EXPECT_EQ(comparar_valores(B(false), B(true)), std::strong_ordering::less);
}

TEST(EvaluacionSql, ValorParaColumna) {
    EXPECT_EQ(valor(valor_para_columna(T("12"), TipoColumna::Automatico)), "n:12");
    EXPECT_EQ(valor(valor_para_columna(T("0042"), TipoColumna::Automatico)), "t:0042");
    EXPECT_EQ(valor(valor_para_columna(N(3), TipoColumna::Texto)), "t:3");
    EXPECT_EQ(valor(valor_para_columna(T("sí"), TipoColumna::Booleano)), "TRUE");
    EXPECT_EQ(valor(valor_para_columna(V(), TipoColumna::Numero)), "NULL");
    EXPECT_EQ(valor(valor_para_columna(B(true), TipoColumna::Automatico)), "TRUE");
}

// Sources of many columns are resolved through an index of their headers: the same
// column, or the same fault, as the plain search, repeated and case-variant names and
// names in both sources included. A reference asked for again gets the very answer it got
// the first time, among the first few the cache keeps apart and past them, over narrow
// sources too.
TEST(EvaluadorSql, ColumnasDeFuentesAnchas) {
    std::vector<std::string> a, b;
    for (int i = 0; i < 100; ++i) {
        a.push_back("c" + std::to_string(i % 70));
        b.push_back(i % 3 ? "C" + std::to_string(i) : "d" + std::to_string(i));
    }
    a[5] = "Ñu";
    b[7] = "ñu";
    const std::vector<FuenteConsulta> anchas{{"ta", "x", a, nullptr}, {"tb", "y", b, nullptr}};
    const std::vector<FuenteConsulta> estrechas{{"ta", "x", {"c1", "C2", "Ñu"}, nullptr},
                                                {"tb", "y", {"c1", "d3"}, nullptr}};
    std::vector<std::string> nombres = {"Ñu", "ñu", "ÑU", "zz", ""};
    for (int i = 0; i < 110; ++i) nombres.push_back((i % 2 ? "c" : "C") + std::to_string(i));
    std::vector<std::optional<std::string>> tablas = {std::nullopt, "x", "Y", "tb", "otra"};
    for (const auto* fuentes : {&anchas, &estrechas}) {
        CacheColumnas cache;
        std::vector<int> nodos(nombres.size() * tablas.size());
        std::vector<const ColumnaResuelta*> dadas;
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            std::size_t k = 0;
            for (const auto& tabla : tablas)
                for (const auto& nombre : nombres) {
                    const auto esperada = resolver_columna(*fuentes, tabla, nombre);
                    const auto& r = cache.resolver(*fuentes, &nodos[k], tabla, nombre);
                    EXPECT_EQ(r, esperada) << tabla.value_or("-") << "." << nombre;
                    if (vuelta == 0) dadas.push_back(&r);
                    else EXPECT_EQ(&r, dadas[k]) << tabla.value_or("-") << "." << nombre;
                    ++k;
                }
        }
    }
}

}  // namespace
}  // namespace sulko
