// Scripts made of random pieces of the language: every run ends in a result or one message,
// never a crash (the suite runs under the address and undefined-behaviour sanitizers).
#include "arbol_sql.hpp"
#include "memoria_prueba.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stop_token>
#include <thread>
#include <string>

namespace sulko {
namespace {

using namespace prueba;

TEST(RobustezSql, PiezasAlAzar) {
    static const char* const kPiezas[] = {
        "SELECT", "FROM", "WHERE", "t", "u", "a", "b", "*", ",", "(", ")", ";", "=", "<>", "<", ">=", "+", "-",
        "/", "%", "||", "1", "0", "2.5", "'x'", "'1'", "NULL", "TRUE", "AND", "OR", "NOT", "IN", "BETWEEN", "LIKE",
        "'%'", "IS", "CASE", "WHEN", "THEN", "ELSE", "END", "COUNT", "SUM", "MIN", "MAX", "AVG", "ROUND", "SUBSTR",
        "REPLACE", "DISTINCT", "GROUP", "BY", "HAVING", "ORDER", "DESC", "LIMIT", "OFFSET", "JOIN", "LEFT", "RIGHT",
        "ON", "t.a", "u.b", "AS", "INSERT", "INTO", "VALUES", "UPDATE", "SET", "DELETE", "CREATE", "TABLE", "DROP",
        "ALTER", "ADD", "SHOW", "TABLES", "DESCRIBE", "IF", "EXISTS", "\"a\"", "[b]", "-- c\n", "/* c */", "é",
    };
    std::mt19937 g(5);
    for (int i = 0; i < 3000; ++i) {
        MapaTablas m;
        m["t"] = tabla("t", {"a", "b"}, {{N(1), T("x")}, {V(), N(2)}, {B(true)}});
        m["u"] = tabla("u", {"b", "c"}, {{N(2), T("1")}, {T("x"), V()}});
        std::string script;
        for (unsigned k = 0, n = 1 + g() % 14; k < n; ++k) script += std::string(kPiezas[g() % std::size(kPiezas)]) + " ";
        if (g() % 3 == 0) script = "SELECT " + script;
        const auto r = ejecutar_script_sql(m, script);
        if (!r) {
            EXPECT_FALSE(r.error().empty()) << script;
        } else {
            EXPECT_EQ(r->mensajes.empty(), false) << script;
        }
    }
}

std::string repetir(const std::string& s, int veces) {
    std::string r;
    for (int i = 0; i < veces; ++i) r += s;
    return r;
}

// Queries that ask for far more than there is: each ends at once in a clear message or a
// small result, within the memory given (as `ulimit -v` would give it through
// tabro::memoria_disponible).
TEST(RobustezSql, ConsultasDesmedidas) {
    MapaTablas m;
    m["grande"] = TablaDatos::con_filas_vacias("grande", {"x"}, 1'000'000, TipoColumna::Automatico, "$");
    m["dos"] = tabla("dos", {"x"}, {{N(1)}, {N(1)}});
    std::string cuarenta = "SELECT COUNT(*) FROM dos d0";
    std::string cuarenta_igual = "SELECT COUNT(*) FROM dos d0";
    for (int k = 1; k <= 40; ++k) {
        cuarenta += " JOIN dos d" + std::to_string(k) + " ON 1 = 1";
        cuarenta_igual += " JOIN dos d" + std::to_string(k) + " ON d" + std::to_string(k) + ".x = d0.x";
    }
    // 600 ORs over a 1M-row table, 30 of them matching; a million parentheses.
    std::string seiscientos = "SELECT COUNT(*) FROM numeros WHERE n = -1";
    for (int k = 0; k < 600; ++k) seiscientos += " OR n = " + std::to_string(k % 30 == 0 ? k * 10 : -2 - k);
    m["numeros"] = TablaDatos::con_filas_vacias("numeros", {"n"}, 0, TipoColumna::Automatico, "$");
    for (int i = 0; i < 20'000; ++i) m["numeros"].filas.push_back({N(i)});
    // Joins on a key of 97 values: 100k x 100k make about 1.03e8 rows, 10k x 10k about
    // 1.03e6, whose rows would not fit in the memory given below. Each table's values per key
    // give the expected results.
    struct PorClave {
        std::vector<double> filas = std::vector<double>(97), suma = std::vector<double>(97);
        std::vector<int> minimo = std::vector<int>(97, 99);
        std::vector<std::set<int>> valores = std::vector<std::set<int>>(97);
    };
    const auto repetida = [&](const char* nombre, std::size_t filas, std::size_t paso) {
        PorClave p;
        TablaDatos t = TablaDatos::con_filas_vacias(nombre, {"grupo", "v"}, 0, TipoColumna::Automatico, "$");
        for (std::size_t i = 0; i < filas; ++i) {
            const std::size_t k = i * paso % 97;
            const int v = static_cast<int>(i * 7 % 10);
            ++p.filas[k];
            p.suma[k] += v;
            p.minimo[k] = std::min(p.minimo[k], v);
            p.valores[k].insert(v);
            t.filas.push_back({N(static_cast<double>(k)), N(v)});
        }
        m[nombre] = std::move(t);
        return p;
    };
    const PorClave ca = repetida("millon", 100'000, 7919), cb = repetida("m2", 100'000, 104729);
    const PorClave da = repetida("diez_a", 10'000, 31), db = repetida("diez_b", 10'000, 61);
    double pares = 0, pares_diez = 0;
    std::string por_grupo;  // per key of the 10k join, in the order keys first come
    for (std::size_t k = 0; k < 97; ++k) {
        pares += ca.filas[k] * cb.filas[k];
        pares_diez += da.filas[k] * db.filas[k];
    }
    for (std::size_t i = 0; i < 97; ++i) {
        const std::size_t k = i * 31 % 97;
        por_grupo += (i ? " | n:" : "n:") + std::to_string(k) + ",n:" + N(da.filas[k] * db.filas[k]).a_texto() + ",n:" +
                     N(da.filas[k] * db.suma[k]).a_texto() + ",n:" + std::to_string(db.minimo[k]) + ",n:" +
                     std::to_string(db.valores[k].size());
    }
    const std::string union_repetida = " FROM millon JOIN m2 ON millon.grupo = m2.grupo";
    // A table joined to itself on one key: 30k x 30k make 9e8 rows.
    TablaDatos treinta = TablaDatos::con_filas_vacias("treinta", {"g", "d", "e"}, 0, TipoColumna::Automatico, "$");
    double suma_e = 0;
    for (int i = 0; i < 30'000; ++i) {
        treinta.filas.push_back({N(1), N(0.5), N(i % 7)});
        suma_e += i % 7;
    }
    m["treinta"] = std::move(treinta);
    // 640 x 640 rows of two columns: the join's rows fit in the memory given, and so would
    // the result's, but not both.
    TablaDatos par = TablaDatos::con_filas_vacias("par", {"x", "y"}, 0, TipoColumna::Automatico, "$");
    for (int i = 0; i < 640; ++i) par.filas.push_back({N(i), N(-i)});
    m["par"] = std::move(par);
    struct Caso {
        std::string script;
        std::string esperado;  // a piece of the message, or "<rows> filas" of a result
        std::string filas = {};  // the result's cells, when given
    };
    const Caso kCasos[] = {
        {"SELECT COUNT(*) FROM grande a JOIN grande b ON 1 = 1", "1 filas", "n:1000000000000"},
        {"SELECT * FROM grande a JOIN grande b ON 1 = 1 LIMIT 3", "3 filas"},
        {"SELECT * FROM grande a JOIN grande b ON 1 = 1 WHERE a.x IS NULL LIMIT 2 OFFSET 1", "2 filas"},
        {cuarenta, "El JOIN con 'dos' daría "},
        {cuarenta_igual, "El JOIN con 'dos' daría 131072 filas: necesitaría unos "},
        // A join on a repeated key is sized by its keys before any row is made: counted
        // without its rows, cut by LIMIT, refused when its rows would be kept, and grouped
        // as its rows come.
        {"SELECT COUNT(*)" + union_repetida, "1 filas", "n:" + N(pares).a_texto()},
        {"SELECT m2.v, COUNT(*), COUNT(*) * 2" + union_repetida, "1 filas",
         "n:0,n:" + N(pares).a_texto() + ",n:" + N(2 * pares).a_texto()},
        {"SELECT *" + union_repetida + " LIMIT 3", "3 filas"},
        {"SELECT *" + union_repetida,
         "El JOIN con 'm2' daría " + std::to_string(static_cast<std::uint64_t>(pares)) + " filas: necesitaría unos "},
        {"SELECT DISTINCT millon.v" + union_repetida, "El JOIN con 'm2' daría "},
        {"SELECT COUNT(*) FROM diez_a a JOIN diez_b b ON a.grupo = b.grupo", "1 filas",
         "n:" + N(pares_diez).a_texto()},
        {"SELECT a.grupo, COUNT(*), SUM(b.v), MIN(b.v), COUNT(DISTINCT b.v) FROM diez_a a JOIN diez_b b "
         "ON a.grupo = b.grupo GROUP BY a.grupo",
         "97 filas", por_grupo},
        // Grouped by key from each side's rows, or refused before any row is made when its
        // rows would be taken one by one (a sum with a fraction).
        {"SELECT a.g, COUNT(*), SUM(b.e), AVG(b.e) FROM treinta a JOIN treinta b ON a.g = b.g GROUP BY a.g", "1 filas",
         "n:1,n:900000000,n:" + N(30'000 * suma_e).a_texto() + ",n:" + N(30'000 * suma_e / 9e8).a_texto()},
        {"SELECT a.g, COUNT(*), SUM(b.d) FROM treinta a JOIN treinta b ON a.g = b.g GROUP BY a.g",
         "El JOIN con 'treinta' daría 900000000 filas: agruparlas una a una tardaría demasiado "
         "(el máximo es 500000000)."},
        // Sized with the result's rows it would become, before either is built.
        {"SELECT * FROM par a JOIN par b ON 1 = 1", "El JOIN con 'par' daría 409600 filas: necesitaría unos 29 MB"},
        {"SELECT * FROM par a JOIN par b ON 1 = 1 LIMIT 2", "2 filas"},
        {"SELECT x, x, x, x FROM grande", "El resultado de 1000000 filas y 4 columnas"},
        {"SELECT x, x, x, x FROM grande LIMIT 5", "5 filas"},
        {seiscientos, "1 filas", "n:20"},
        {"SELECT " + std::string(1'000'000, '(') + "1" + std::string(1'000'000, ')'), "Expresión SQL demasiado anidada"},
        // Texts that square or double on every statement, as a workspace's console script.
        {"CREATE TABLE s (a); INSERT INTO s VALUES ('ab');" + repetir("UPDATE s SET a = REPLACE(a, '', a);", 6),
         "El texto resultante de REPLACE supera el máximo de 64 MiB."},
        {"CREATE TABLE s (a); INSERT INTO s VALUES ('ab');" + repetir("UPDATE s SET a = a || a;", 40),
         "El texto resultante de || supera el máximo de 64 MiB."},
        {"SELECT LENGTH(CONCAT(REPLACE('" + std::string(100'000, 'x') + "', '', '" + std::string(100'000, 'y') + "')))",
         "El texto resultante de REPLACE supera el máximo de 64 MiB."},
    };
    LimitesSql limites;
    limites.memoria = std::size_t{24} << 20;
    for (const auto& c : kCasos) {
        MapaTablas copia = m;
        const auto r = ejecutar_script_sql(copia, c.script, limites);
        if (r) {
            ASSERT_TRUE(r->tabla_resultado.has_value()) << c.script;
            if (!c.filas.empty()) {
                EXPECT_EQ(filas_de(*r->tabla_resultado), c.filas) << c.script;
            }
            EXPECT_EQ(std::to_string(r->tabla_resultado->filas.size()) + " filas", c.esperado) << c.script;
        } else {
            EXPECT_NE(r.error().find(c.esperado), std::string::npos) << c.script << "\n" << r.error();
        }
        // Once more in a process of its own, whose peak is measured: what the run really
        // touched, the allocator's quarantine of freed blocks included, stays far below the
        // gigabytes such a query would take unchecked.
        const auto pico = ::prueba::pico_en_proceso_hijo([&] {
            MapaTablas otra = m;
            (void)ejecutar_script_sql(otra, c.script, limites);
        });
        ASSERT_TRUE(pico) << c.script.substr(0, 200);
        EXPECT_LT(*pico, std::size_t{512} << 20) << c.script.substr(0, 200);
    }
}

// A stop asked while a grouped join runs ends it before the next hundredth of its work,
// however its rows are made (by key, each outer row with 3000 matches, or by nested loops)
// or its groups gathered. The request comes from the progress itself, so nothing here
// depends on how fast the machine is.
TEST(RobustezSql, ParadaDuranteUnaUnionAgrupada) {
    MapaTablas m;
    TablaDatos t = TablaDatos::con_filas_vacias("t", {"g", "d", "e"}, 0, TipoColumna::Automatico, "$");
    for (int i = 0; i < 3000; ++i) t.filas.push_back({N(1), N(0.5), N(i % 7)});
    m["t"] = std::move(t);
    for (const char* consulta : {"SELECT a.g, SUM(b.d) FROM t a JOIN t b ON a.g = b.g GROUP BY a.g",
                                 "SELECT a.g, SUM(b.d) FROM t a JOIN t b ON a.g <= b.g GROUP BY a.g",
                                 "SELECT a.g, SUM(b.e) FROM t a JOIN t b ON a.g = b.g GROUP BY a.g"}) {
        const auto s = parsear_sql(consulta);
        ASSERT_TRUE(s.has_value()) << consulta;
        const auto& q = std::get<SentenciaSql::Seleccionar>(s->front().sentencia).consulta;
        std::stop_source fuente;
        LimitesSql limites;
        limites.parada = fuente.get_token();
        std::size_t avisos = 0, tras_pedirla = 0;
        limites.progreso = [&](double) {
            ++avisos;
            if (fuente.stop_requested()) ++tras_pedirla;
            fuente.request_stop();
        };
        const auto r = ejecutar_select(m, q, limites);
        ASSERT_FALSE(r.has_value()) << consulta;
        EXPECT_EQ(r.error(), "Ejecución detenida por el usuario.") << consulta;
        EXPECT_EQ(avisos, 1u) << consulta;
        EXPECT_EQ(tras_pedirla, 0u) << consulta;
    }
}

// A stop request ends a statement between rows, and a script between statements, with its
// own message; what ran before it stays.
TEST(RobustezSql, ParadaPedida) {
    MapaTablas m;
    m["grande"] = TablaDatos::con_filas_vacias("grande", {"x"}, 3000, TipoColumna::Automatico, "$");
    std::stop_source pedida;
    pedida.request_stop();
    LimitesSql limites;
    limites.parada = pedida.get_token();
    for (const char* consulta : {"SELECT COUNT(*) FROM grande a JOIN grande b ON a.x IS NULL",
                                 "SELECT COUNT(*) FROM grande a JOIN grande b ON a.x = b.x",
                                 "SELECT x FROM grande WHERE x IS NULL", "SELECT x FROM grande GROUP BY x",
                                 "SELECT x FROM grande"}) {
        const auto s = parsear_sql(consulta);
        ASSERT_TRUE(s.has_value()) << consulta;
        const auto& q = std::get<SentenciaSql::Seleccionar>(s->front().sentencia).consulta;
        const auto r = ejecutar_select(m, q, limites);
        ASSERT_FALSE(r.has_value()) << consulta;
        EXPECT_EQ(r.error(), "Ejecución detenida por el usuario.") << consulta;
    }
    EXPECT_EQ(ejecutar_script_sql(m, "CREATE TABLE t (a)", limites).error(), "Ejecución detenida por el usuario.");
    EXPECT_EQ(m.count("t"), 0u);

    // Asked while a join of 10^12 pairs runs.
    m["grande"] = TablaDatos::con_filas_vacias("grande", {"x"}, 1'000'000, TipoColumna::Automatico, "$");
    std::stop_source fuente;
    limites.parada = fuente.get_token();
    std::expected<ResultadoScriptSql, std::string> r;
    std::jthread hilo([&] {
        r = ejecutar_script_sql(
            m, "CREATE TABLE t (a); SELECT COUNT(*) FROM grande a JOIN grande b ON a.x IS NOT NULL", limites);
    });
    fuente.request_stop();
    hilo.join();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Ejecución detenida por el usuario.");
}

}  // namespace
}  // namespace sulko
