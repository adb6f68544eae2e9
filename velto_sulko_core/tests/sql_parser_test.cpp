// Parser: precedence and shapes of expression trees, statements, and their messages.
#include "arbol_sql.hpp"

#include "velto_sulko_core/sql_lexer.hpp"

#include <gtest/gtest.h>

#include <random>

namespace sulko {
namespace {

using prueba::arbol_de;

struct CasoParser {
    const char* texto;
    const char* esperado;
};

TEST(ParserExpresiones, FormasYPrecedencia) {
    const CasoParser casos[] = {
        {"a = 1 OR b = 2 AND c = 3", "(OR (= a n:1) (AND (= b n:2) (= c n:3)))"},
        {"NOT a = 1", "(NOT (= a n:1))"},
        {"NOT NOT x", "(NOT (NOT x))"},
        {"1 + 2 * 3 - 4", "(- (+ n:1 (* n:2 n:3)) n:4)"},
        {"'a' || 'b' = 'ab'", "(= (|| t:a t:b) t:ab)"},
        {"-x + +y", "(+ (NEG x) y)"},
        {"- -5", "(NEG (NEG n:5))"},
        {"x NOT BETWEEN 1 AND 5 AND y = 2", "(AND (NOTBETWEEN x n:1 n:5) (= y n:2))"},
        {"x IS NOT NULL", "(NOTNULL x)"},
        {"x NOT IN ('a', 'b')", "(NOTIN x [t:a t:b])"},
        {"x NOT LIKE 'A%'", "(NOTLIKE x t:A%)"},
        {"x IN ()", "(IN x [])"},
        {"x IS NULL IS NULL", "(ISNULL (ISNULL x))"},
        {"a < b < c", "(< (< a b) c)"},
        {"count(*)", "COUNT(*)"},
        {"Count(Distinct ciudad)", "COUNT(DISTINCT ciudad)"},
        {"ahora()", "AHORA()"},
        {"t.c", "t.c"},
        {"\"t\".\"c\"", "t.c"},
        {"t.\"c c\"", "t.c c"},
        {"TRUE", "TRUE"},
        {"true", "TRUE"},
        {"True", "TRUE"},
        {"\"true\"", "true"},
        {"NULL", "NULL"},
        {"CASE WHEN a > 0 THEN 'p' ELSE 'n' END", "(CASE [(> a n:0) t:p] ELSE t:n)"},
        {"CASE estado WHEN 1 THEN 'x' END", "(CASE estado [n:1 t:x])"},
        {"(1 + 2) * 3", "(* (+ n:1 n:2) n:3)"},
        {"a % 2 / 3", "(/ (% a n:2) n:3)"},
        {"SELECT + FROM", "(+ SELECT FROM)"},
    };
    for (const auto& c : casos) EXPECT_EQ(arbol_de(c.texto), c.esperado) << c.texto;
}

TEST(ParserExpresiones, Fallos) {
    const CasoParser casos[] = {
        {"a BETWEEN 1 5", "error: Se esperaba palabra clave 'AND' en posición 12."},
        {"x IS 5", "error: Se esperaba palabra clave 'NULL' en posición 5."},
        {"x IN 1", "error: Se esperaba '(' después de IN en posición 5."},
        {"x IN (1", "error: Se esperaba ')' en lista IN en posición 6."},
        {"f(a, b", "error: Se esperaba ')' en llamada a función en posición 5."},
        {"f(*, a)", "error: Se esperaba ')' después de '*' en posición 3."},
        {"CASE WHEN a THEN 1", "error: Se esperaba palabra clave 'END' en posición 17."},
        {"CASE ELSE 1 END", "error: CASE requiere al menos una rama WHEN ... THEN ..."},
        {"1 +", "error: Expresión SQL inesperada o incompleta en posición 2."},
        {"(1 + 2", "error: Se esperaba ')' en posición 5."},
        {"t.", "error: Se esperaba un identificador en posición 1."},
        {"", "error: Expresión SQL inesperada o incompleta en posición 0."},
        // A lexer fault comes first, wherever it is.
        {"(1 + 2 ?", "error: Carácter SQL inesperado '?' en posición 7."},
        {"1 2 'x", "error: Cadena SQL '...' sin cerrar desde la posición 4."},
    };
    for (const auto& c : casos) EXPECT_EQ(arbol_de(c.texto), c.esperado) << c.texto;
}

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

std::string sentencias(std::string_view script) {
    const auto lista = parsear_sql(script);
    if (!lista) return "error: " + lista.error();
    std::string s;
    for (const auto& st : *lista) {
        if (!s.empty()) s += "; ";
        s += std::visit(
            [](const auto& x) -> std::string {
                using T = std::decay_t<decltype(x)>;
                using S = SentenciaSql;
                auto columnas = [](const std::vector<DefinicionColumnaSql>& cs) {
                    std::string r;
                    for (const auto& c : cs)
                        r += " " + c.nombre + ":" + std::string(tabro::nombre_variante(c.tipo));
                    return r;
                };
                if constexpr (std::is_same_v<T, S::CrearTabla>)
                    return "CREATE " + x.nombre + (x.si_no_existe ? " ifne" : "") + columnas(x.columnas);
                else if constexpr (std::is_same_v<T, S::CrearTablaDesdeSelect>)
                    return "CREATEAS " + x.nombre + (x.si_no_existe ? " ifne" : "");
                else if constexpr (std::is_same_v<T, S::EliminarTabla>)
                    return "DROP " + x.nombre + (x.si_existe ? " ife" : "");
                else if constexpr (std::is_same_v<T, S::AgregarColumna>)
                    return "ALTER " + x.tabla + columnas({x.columna});
                else if constexpr (std::is_same_v<T, S::Insertar>) {
                    std::string r = "INSERT " + x.tabla;
                    for (const auto& c : x.columnas) r += " " + c;
                    for (const auto& f : x.filas) r += " row" + std::to_string(f.size());
                    return r;
                } else if constexpr (std::is_same_v<T, S::Actualizar>) {
                    std::string r = "UPDATE " + x.tabla;
                    for (const auto& [c, e] : x.asignaciones) r += " " + c + "=" + prueba::arbol(e);
                    if (x.donde) r += " WHERE " + prueba::arbol(*x.donde);
                    return r;
                } else if constexpr (std::is_same_v<T, S::EliminarFilas>)
                    return "DELETE " + x.tabla + (x.donde ? " WHERE " + prueba::arbol(*x.donde) : "");
                else if constexpr (std::is_same_v<T, S::MostrarTablas>)
                    return "SHOW";
                else if constexpr (std::is_same_v<T, S::Describir>)
                    return "DESCRIBE " + x.tabla;
                else {
                    const ConsultaSelect& q = x.consulta;
                    std::string r = q.distinto ? "SELECT DISTINCT" : "SELECT";
                    for (const auto& el : q.columnas) {
                        if (std::holds_alternative<ElementoSelect::Todas>(el.elemento)) r += " *";
                        else if (const auto* t = std::get_if<ElementoSelect::TodasDeTabla>(&el.elemento))
                            r += " " + t->tabla + ".*";
                        else {
                            const auto& e = std::get<ElementoSelect::Expresion>(el.elemento);
                            r += " " + prueba::arbol(e.expresion) + (e.alias ? " as[" + *e.alias + "]" : "");
                        }
                    }
                    if (q.desde) r += " FROM " + q.desde->tabla + (q.desde->alias ? " as[" + *q.desde->alias + "]" : "");
                    for (const auto& j : q.joins)
                        r += std::string(j.tipo == TipoJoin::Inner ? " INNER " : j.tipo == TipoJoin::Left ? " LEFT " : " RIGHT ") +
                             j.tabla + (j.alias ? " as[" + *j.alias + "]" : "") + " ON " + prueba::arbol(j.condicion);
                    if (q.donde) r += " WHERE " + prueba::arbol(*q.donde);
                    if (!q.agrupar_por.empty()) r += " GROUPBY" + std::to_string(q.agrupar_por.size());
                    if (q.having) r += " HAVING";
                    for (const auto& o : q.ordenar_por) r += " ORDER " + prueba::arbol(o.expresion) + (o.descendente ? " DESC" : "");
                    if (q.limite) r += " LIMIT " + std::to_string(*q.limite);
                    if (q.desplazamiento) r += " OFFSET " + std::to_string(*q.desplazamiento);
                    return r;
                }
            },
            st.sentencia);
    }
    return s;
}

TEST(ParserSentencias, Formas) {
    const CasoParser casos[] = {
        {"SELECT 1;;SELECT 2;", "SELECT n:1; SELECT n:2"},
        {"SELECT 1 SELECT 2", "SELECT n:1; SELECT n:2"},
        {"select * from ventas limit 10", "SELECT * FROM ventas LIMIT 10"},
        {"SELECT 1e5", "SELECT n:1 as[e5]"},
        {"CREATE TABLE t (a TEXT b REAL)", "CREATE t a:Texto b:Numero"},
        {"CREATE TABLE t (a TEXT,)", "CREATE t a:Texto"},
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, nombre VARCHAR(40) NOT NULL DEFAULT 'x', PRIMARY KEY (id))",
         "CREATE t id:Numero nombre:Texto"},
        {"CREATE TABLE t (c MONEDA, d FECHA, e PORCENTAJE, f BOOLEANO, g BLOB, h DECIMAL(10,2), i)",
         "CREATE t c:Moneda d:Fecha e:Porcentaje f:Booleano g:Automatico h:Numero i:Automatico"},
        {"CREATE TABLE IF NOT EXISTS t AS SELECT * FROM u", "CREATEAS t ifne"},
        {"CREATE TABLE t (\"check\" TEXT)", "CREATE t check:Texto"},
        {"CREATE TABLE t (a INT CHECK (a > 0), CONSTRAINT pk UNIQUE (a))", "CREATE t a:Numero"},
        {"INSERT INTO t VALUES (1, 'a'), ()", "INSERT t row2 row0"},
        {"INSERT INTO t (a, b) VALUES (1, 2)", "INSERT t a b row2"},
        {"UPDATE t SET a = b, b = a WHERE c", "UPDATE t a=b b=a WHERE c"},
        {"DELETE FROM t WHERE a = 1", "DELETE t WHERE (= a n:1)"},
        {"delete t", "DELETE t"},
        {"DROP TABLE IF EXISTS t; DROP TABLE u", "DROP t ife; DROP u"},
        {"ALTER TABLE t ADD COLUMN c MONEY; ALTER TABLE t ADD d", "ALTER t c:Moneda; ALTER t d:Automatico"},
        {"SHOW TABLES", "SHOW"},
        {"DESC t; describe u", "DESCRIBE t; DESCRIBE u"},
        {"SELECT a x, b AS \"y y\", c FROM t u", "SELECT a as[x] b as[y y] c FROM t as[u]"},
        {"SELECT a FROM t WHERE b = 1", "SELECT a FROM t WHERE (= b n:1)"},
        {"SELECT * FROM a LEFT OUTER JOIN b ON a.id = b.id RIGHT JOIN c ON 1 = 1",
         "SELECT * FROM a LEFT b ON (= a.id b.id) RIGHT c ON (= n:1 n:1)"},
        {"SELECT t.*, u.* FROM t JOIN u ON 1 INNER JOIN v w ON 1", "SELECT t.* u.* FROM t INNER u ON n:1 INNER v as[w] ON n:1"},
        {"SELECT * FROM t OFFSET 5", "SELECT * FROM t OFFSET 5"},
        {"SELECT * FROM t LIMIT 99999999999999999999999", "SELECT * FROM t LIMIT 18446744073709551615"},
        {"SELECT DISTINCT a FROM t GROUP BY a, b HAVING COUNT(*) > 1 ORDER BY a DESC, b ASC LIMIT 2 OFFSET 1",
         "SELECT DISTINCT a FROM t GROUPBY2 HAVING ORDER a DESC ORDER b LIMIT 2 OFFSET 1"},
    };
    for (const auto& c : casos) EXPECT_EQ(sentencias(c.texto), c.esperado) << c.texto;
}

TEST(ParserSentencias, Fallos) {
    const std::string no_reconocida = " (usa SELECT, CREATE TABLE, INSERT, UPDATE, DELETE, ALTER TABLE, DROP TABLE, "
                                      "SHOW TABLES o DESCRIBE).";
    const std::pair<const char*, std::string> casos[] = {
        {";;  ;", "Escribe al menos una sentencia SQL válida antes de ejecutar."},
        {"", "Escribe al menos una sentencia SQL válida antes de ejecutar."},
        {"\"SELECT\" 1", "Sentencia SQL no reconocida en posición 0" + no_reconocida},
        {"UPDATE t SET a = 1 b = 2", "Sentencia SQL no reconocida en posición 19" + no_reconocida},
        {"SELECT * FROM s.t", "Sentencia SQL no reconocida en posición 15" + no_reconocida},
        {"SELECT * FROM a, b", "Sentencia SQL no reconocida en posición 15" + no_reconocida},
        {"SELECT * FROM t OFFSET 1 LIMIT 2", "Sentencia SQL no reconocida en posición 25" + no_reconocida},
        {"SELECTS 1", "Sentencia SQL no reconocida en posición 0" + no_reconocida},
        {"CREATE TABLE t ()", "CREATE TABLE debe definir al menos una columna."},
        {"CREATE TABLE t (check TEXT)", "CREATE TABLE debe definir al menos una columna."},
        {"CREATE TABLE t (a TEXT", "Falta ')' al cerrar definición de CREATE TABLE."},
        {"CREATE TABLE IF t (a)", "Se esperaba palabra clave 'NOT' en posición 16."},
        {"CREATE t (a)", "Se esperaba palabra clave 'TABLE' en posición 7."},
        {"CREATE TABLE t a", "Se esperaba '(' en posición 15."},
        {"INSERT INTO t () VALUES (1)", "Se esperaba un identificador en posición 15."},
        {"INSERT t VALUES (1)", "Se esperaba palabra clave 'INTO' en posición 7."},
        {"INSERT INTO t (a VALUES (1)", "Se esperaba ')' en posición 17."},
        {"INSERT INTO t VALUES 1", "Se esperaba '(' en VALUES en posición 21."},
        {"INSERT INTO t VALUES (1", "Se esperaba ')' en VALUES en posición 22."},
        {"UPDATE t SET a 1", "Se esperaba '=' en posición 15."},
        {"UPDATE t a = 1", "Se esperaba palabra clave 'SET' en posición 9."},
        {"SELECT * FROM a LEFT b", "Se esperaba palabra clave 'JOIN' en posición 21."},
        {"SELECT * FROM a JOIN b", "Se esperaba palabra clave 'ON' en posición 21."},
        {"SELECT * FROM t GROUP a", "Se esperaba palabra clave 'BY' en posición 22."},
        {"SELECT * FROM t LIMIT 2.5", "Se esperaba un número entero no negativo en posición 22."},
        {"SELECT * FROM t LIMIT -1", "Se esperaba un número entero no negativo en posición 22."},
        {"SHOW TABLE", "Se esperaba palabra clave 'TABLES' en posición 5."},
        {"ALTER TABLE t c", "Se esperaba palabra clave 'ADD' en posición 14."},
        {"DROP TABLE IF t", "Se esperaba palabra clave 'EXISTS' en posición 14."},
        {"SELECT", "Expresión SQL inesperada o incompleta en posición 0."},
        {"CREATE TABLE t AS VALUES", "Se esperaba palabra clave 'SELECT' en posición 18."},
        {"SELECT 1; SELECT 'x", "Cadena SQL '...' sin cerrar desde la posición 17."},
        // A lexer fault comes before a parser fault met earlier in the script.
        {"SELECT * FROM a LEFT b; SELECT 'x", "Cadena SQL '...' sin cerrar desde la posición 31."},
        {"SELECTS 1 /* x", "Comentario SQL de bloque /* ... */ sin cerrar en posición 10."},
        {"SELECT 1 +", "Expresión SQL inesperada o incompleta en posición 9."},
        {"CREATE TABLE t (a INT REFERENCES u(id))", "Se esperaba un identificador en posición 34."},
    };
    for (const auto& [script, mensaje] : casos) EXPECT_EQ(sentencias(script), "error: " + mensaje) << script;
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
