// SELECT executor: ORDER BY over mixed values that are not a strict weak order, LIMIT as a
// slice of the full order, LIKE read in place, grouping in one pass, and random queries
// against a plain executor. Its table of cases is the data file tests/data/sql/select.casos.
#include "arbol_sql.hpp"
#include "referencia_select.hpp"

#include "tabro_core/texto.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <tuple>

namespace sulko {
namespace {

using namespace prueba;

TEST(SelectSql, ClavesDeOrden) {
    const ClaveOrden a{{N(1), false}, {T("x"), true}};
    const ClaveOrden b{{N(1), false}, {T("y"), true}};
    EXPECT_FALSE(comparar_claves_orden(a, b));
    EXPECT_TRUE(comparar_claves_orden(b, a));
    EXPECT_FALSE(comparar_claves_orden(a, a));
    const ClaveOrden nulo{{V(), false}};
    const ClaveOrden uno{{N(1), false}};
    EXPECT_TRUE(comparar_claves_orden(nulo, uno));
    EXPECT_TRUE(comparar_claves_orden(ClaveOrden{{N(1), true}}, ClaveOrden{{V(), true}}));
}

ValorCelda valor_al_azar(std::mt19937& g) {
    static const char* const kTextos[] = {"10", "9", "b", "A", "a", "Ñ", "ñu", " 1", "1.0", "", "zeta", "Verdadero"};
    switch (g() % 6) {
        case 0: return V();
        case 1: return N(std::numeric_limits<double>::quiet_NaN());
        case 2: return B(g() % 2 == 0);
        case 3:
        case 4: return N(static_cast<double>(static_cast<int>(g() % 41) - 20) / 2);
        default: return T(kTextos[g() % std::size(kTextos)]);
    }
}

// Mixed numbers and texts compare through lower-cased text, and NaN equals every number:
// no strict weak order. Sorting must still give every row exactly once, stay stable, and
// agree with a plain stable sort wherever the order is a proper one.
TEST(SelectSql, OrdenConValoresMezcladosNoRompeNada) {
    std::mt19937 g(20261217);
    constexpr std::size_t kFilas = 10000;
    std::vector<tabro::Fila> filas;
    for (std::size_t i = 0; i < kFilas; ++i) filas.push_back({valor_al_azar(g), N(static_cast<double>(i))});
    MapaTablas m;
    m["t"] = tabla("t", {"v", "i"}, filas);
    for (const char* sql : {"SELECT v, i FROM t ORDER BY v", "SELECT v, i FROM t ORDER BY v DESC, i DESC"}) {
        const auto r = ejecutar_script_sql(m, sql);
        ASSERT_TRUE(r.has_value()) << r.error();
        const TablaDatos& t = *r->tabla_resultado;
        ASSERT_EQ(t.filas.size(), kFilas);
        // The same order as the plain comparator of keys gives through the same merge sort.
        std::vector<ClaveOrden> claves;
        for (const auto& f : filas) claves.push_back({{f[0], std::string_view(sql).find("DESC") != std::string_view::npos}});
        const bool desc = claves.front().front().second;
        const auto referencia = orden_estable(kFilas, [&](std::size_t a, std::size_t b) {
            if (desc) {
                ClaveOrden ca = claves[a], cb = claves[b];
                ca.emplace_back(N(static_cast<double>(a)), true);
                cb.emplace_back(N(static_cast<double>(b)), true);
                return comparar_claves_orden(ca, cb);
            }
            return comparar_claves_orden(claves[a], claves[b]);
        });
        for (std::size_t k = 0; k < kFilas; ++k)
            ASSERT_EQ(static_cast<std::size_t>(t.celda(k, 1).como_numero()), referencia[k]) << k;
        std::vector<bool> visto(kFilas, false);
        for (std::size_t k = 0; k < kFilas; ++k) {
            const auto i = static_cast<std::size_t>(t.celda(k, 1).como_numero());
            ASSERT_LT(i, kFilas);
            ASSERT_FALSE(visto[i]) << "row " << i << " twice";
            visto[i] = true;
            EXPECT_TRUE(iguales_exactos(t.celda(k, 0), filas[i][0]));
        }
    }

    // Finite numbers and empty cells only: a proper order, so the result is the stable sort.
    std::vector<tabro::Fila> numeros;
    for (std::size_t i = 0; i < kFilas; ++i)
        numeros.push_back({g() % 5 == 0 ? V() : N(static_cast<double>(g() % 100)), N(static_cast<double>(i))});
    m["n"] = tabla("n", {"v", "i"}, numeros);
    const auto r = ejecutar_script_sql(m, "SELECT v, i FROM n ORDER BY v DESC");
    ASSERT_TRUE(r.has_value());
    auto referencia = numeros;
    std::stable_sort(referencia.begin(), referencia.end(), [](const tabro::Fila& a, const tabro::Fila& b) {
        return comparar_valores(a[0], b[0]) > 0;
    });
    for (std::size_t k = 0; k < kFilas; ++k)
        ASSERT_EQ(r->tabla_resultado->celda(k, 1).como_numero(), referencia[k][1].como_numero()) << k;
}

// Under LIMIT and OFFSET the rows are exactly the slice of the full order, whether the
// keys are one kind (texts differing in case and accents, numbers with empties), mixed
// kinds with NaN, several items, or an expression that is not a result column.
TEST(SelectSql, LimiteEsElTramoDelOrdenCompleto) {
    std::mt19937 g(4242);
    static const char* const kTextos[] = {"beta", "Beta", "alfa", "ÁLAMO", "álamo", "zeta", "b", "B", "ñu", ""};
    constexpr std::size_t kFilas = 3000;
    std::vector<tabro::Fila> mezcla, textos, numeros;
    for (std::size_t i = 0; i < kFilas; ++i) {
        const ValorCelda n = N(static_cast<double>(i));
        mezcla.push_back({valor_al_azar(g), n});
        textos.push_back({g() % 9 == 0 ? V() : T(kTextos[g() % std::size(kTextos)]), n});
        numeros.push_back({g() % 5 == 0 ? V() : N(static_cast<double>(g() % 50)), n});
    }
    MapaTablas m;
    m["mezcla"] = tabla("mezcla", {"v", "i"}, mezcla);
    m["textos"] = tabla("textos", {"v", "i"}, textos);
    m["numeros"] = tabla("numeros", {"v", "i"}, numeros);
    const auto filas = [&](const std::string& sql) {
        const auto r = ejecutar_script_sql(m, sql);
        EXPECT_TRUE(r.has_value()) << sql << ": " << (r ? "" : r.error());
        return r ? filas_de(*r->tabla_resultado) : std::string();
    };
    for (const char* tabla_nombre : {"mezcla", "textos", "numeros"}) {
        for (const char* orden : {"v", "v DESC", "v, i DESC", "2 DESC", "i % 7, v", "v DESC, i % 3"}) {
            for (const char* donde : {"", " WHERE i % 4 <> 1", " WHERE 1000 <= i", " WHERE v <> 'b'"}) {
                const std::string base = std::string("SELECT v, i FROM ") + tabla_nombre + donde + " ORDER BY " + orden;
                const std::string completo = filas(base);
                std::vector<std::string> lineas;
                for (std::size_t ini = 0; !completo.empty();) {
                    const std::size_t fin = completo.find(" | ", ini);
                    lineas.push_back(completo.substr(ini, fin == std::string::npos ? std::string::npos : fin - ini));
                    if (fin == std::string::npos) break;
                    ini = fin + 3;
                }
                for (const auto& [limite, salto] : {std::pair{10, 0}, {1, 0}, {25, 40}, {0, 0}, {200, 2990}}) {
                    std::string esperado;
                    for (std::size_t k = static_cast<std::size_t>(salto);
                         k < lineas.size() && k < static_cast<std::size_t>(salto + limite); ++k)
                        esperado += (esperado.empty() ? "" : " | ") + lineas[k];
                    const std::string sql =
                        base + " LIMIT " + std::to_string(limite) + " OFFSET " + std::to_string(salto);
                    EXPECT_EQ(filas(sql), esperado) << sql;
                }
            }
        }
    }
    // Faults are those of the full build: a column that does not exist (when some row is
    // kept), WHERE's own fault on any row, even under LIMIT 0.
    for (const auto& [sql, fallo] : {
             std::pair<const char*, const char*>{"SELECT v, nada FROM numeros ORDER BY v LIMIT 3", "nada"},
             {"SELECT v, nada FROM numeros WHERE i > 5 ORDER BY v LIMIT 3", "nada"},
             {"SELECT v, nada FROM numeros WHERE i < 0 ORDER BY v LIMIT 3", nullptr},
             {"SELECT v FROM numeros WHERE i < 2990 OR 'abc' + i > 0 ORDER BY v LIMIT 0", "'abc'"},
             {"SELECT v FROM numeros WHERE i * 'x' ORDER BY v LIMIT 3", "'x'"},
         }) {
        const auto r = ejecutar_script_sql(m, sql);
        if (!fallo) {
            EXPECT_TRUE(r.has_value()) << sql;
            continue;
        }
        ASSERT_FALSE(r.has_value()) << sql;
        EXPECT_NE(r.error().find(fallo), std::string::npos) << sql << ": " << r.error();
    }
}

// LIKE on ASCII texts against a plain recursive matcher: '%' any run, '_' one character,
// letters in either case.
bool like_referencia(std::string_view v, std::string_view p) {
    if (p.empty()) return v.empty();
    if (p.front() == '%') return like_referencia(v, p.substr(1)) || (!v.empty() && like_referencia(v.substr(1), p));
    if (v.empty()) return false;
    const bool uno = p.front() == '_' || tabro::minuscula_ascii(p.front()) == tabro::minuscula_ascii(v.front());
    return uno && like_referencia(v.substr(1), p.substr(1));
}

TEST(SelectSql, LikeAsciiComoLaReferencia) {
    std::mt19937 g(99);
    const char kValor[] = "abAB.";
    const char kPatron[] = "aB%_%.";
    for (int caso = 0; caso < 20000; ++caso) {
        std::string v, p;
        for (std::size_t k = g() % 9; k > 0; --k) v += kValor[g() % (sizeof kValor - 1)];
        for (std::size_t k = g() % 7; k > 0; --k) p += kPatron[g() % (sizeof kPatron - 1)];
        if (caso % 3 == 0) p = "%" + p + "%";
        const bool esperado = like_referencia(v, p);
        EXPECT_EQ(evaluar_like(T(v), T(p), false).como_booleano(), esperado) << v << " LIKE " << p;
        EXPECT_EQ(evaluar_like(T(v), T(p), true).como_booleano(), !esperado) << v << " NOT LIKE " << p;
    }
}

// The ASCII path (word-wide search for '%abc%') against the general one: an ASCII text and
// pattern, each followed by an 'é' that only the trailing literal can take, go the general
// way and must give the same answer. Texts run past a word so both the word steps and the
// bytes after them are hit.
TEST(SelectSql, LikeAsciiComoElCaminoGeneral) {
    std::mt19937 g(7);
    const char kValor[] = "abcABC.x%_";
    const char kAguja[] = "abcAB._x";
    for (int caso = 0; caso < 20000; ++caso) {
        std::string v, p;
        for (std::size_t k = g() % 40; k > 0; --k) v += kValor[g() % (sizeof kValor - 1)];
        for (std::size_t k = 1 + g() % 4; k > 0; --k) p += kAguja[g() % (sizeof kAguja - 1)];
        if (caso % 4 != 0) p = "%" + p + "%";
        const bool general = evaluar_like(T(v + "\u00e9"), T(p + "\u00e9"), false).como_booleano();
        EXPECT_EQ(evaluar_like(T(v), T(p), false).como_booleano(), general) << v << " LIKE " << p;
        EXPECT_EQ(general, like_referencia(v, p)) << v << " LIKE " << p;
    }
    // Case mappings beyond ASCII send the text the general way, with full lower case.
    for (const auto& [v, p, esperado] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"xxxxxxxxxxxxxxxx\u212Axxx", "%k%", true},  // Kelvin sign lower-cases to 'k'
             {"xxxxxxxxxxxxxxxxÁBCxxx", "%ábc%", true},
             {"xxxxxxxxxxxxxxxxABCxxx", "%ábc%", false},
             {"xxxxxxxxxxxxxxxxSTRAßE", "%straße", true},
             {"xxxxxxxxxxxxxxxxSTRASSE", "%straße", false},
             {"xxxxxxxxxxxxxxxxÉxabcx", "%ABC%", true},
             {"xxxxxxxxxxxxxxxxÉxabx", "%ABC%", false},
         })
        EXPECT_EQ(evaluar_like(T(v), T(p), false).como_booleano(), esperado) << v << " LIKE " << p;
}

void esperar_tablas_iguales(const TablaDatos& a, const TablaDatos& b, const std::string& sql) {
    ASSERT_EQ(a.filas.size(), b.filas.size()) << sql;
    for (std::size_t i = 0; i < a.filas.size(); ++i) {
        ASSERT_EQ(a.filas[i].size(), b.filas[i].size()) << sql;
        for (std::size_t j = 0; j < a.filas[i].size(); ++j)
            ASSERT_TRUE(iguales_exactos(a.celda(i, j), b.celda(i, j)))
                << sql << " fila " << i << " columna " << j << ": " << valor(a.celda(i, j)) << " frente a "
                << valor(b.celda(i, j));
    }
}

// WHERE `column LIKE 'literal'` reads each cell in place; wrapped in a double NOT the same
// condition is evaluated row by row, and both must keep the same rows: numbers, empties,
// truth values, accented and ASCII texts, patterns with and without wildcards.
TEST(SelectSql, DondeLikeEnSitioComoEvaluarLaCondicion) {
    MapaTablas m;
    m["t"] = tabla("t", {"n", "s"},
                   {{N(1), T("xxABCxxxxxxxxx")}, {N(2), T("abc")}, {N(3), V()}, {N(4), N(123)},
                    {N(5), B(true)}, {N(6), T("ÁBCabc")}, {N(7), T("straße ABC")}, {N(8), T("x\u212Ay")},
                    {N(9), T("a_c%")}, {N(10), T("")}, {N(11)}});
    for (const char* patron : {"%abc%", "%ABC%", "abc", "%bc", "%k%", "%1%", "%TRUE%", "%", "", "%_c%",
                               "%áb%", "a%c%", "%ß%"}) {
        for (const char* no : {"", "NOT "}) {
            const std::string rapida = std::string("SELECT n FROM t WHERE s ") + no + "LIKE '" + patron + "'";
            const std::string lenta = std::string("SELECT n FROM t WHERE NOT NOT (s ") + no + "LIKE '" + patron + "')";
            const auto r1 = ejecutar_script_sql(m, rapida);
            const auto r2 = ejecutar_script_sql(m, lenta);
            ASSERT_TRUE(r1.has_value() && r2.has_value()) << rapida;
            esperar_tablas_iguales(*r1->tabla_resultado, *r2->tabla_resultado, rapida);
        }
    }
}

// GROUP BY's index and the totals gathered in one pass over the rows, against each group's
// rows walked one by one: an aggregate whose column is wrapped in CASE is computed over the
// group's rows, so both forms of each query must give the very same table; and the groups
// come in order of first appearance under exact equality (negative zero with zero).
TEST(SelectSql, AgrupacionEnUnaPasadaComoRecorrerCadaGrupo) {
    std::mt19937 g(1217);
    const auto clave = [&]() -> ValorCelda {
        static const char* const kTextos[] = {"1", "a", "A", " 1", ""};
        switch (g() % 8) {
            case 0: return V();
            case 1: return N(-0.0);
            case 2: return N(std::numeric_limits<double>::quiet_NaN());
            case 3: return B(g() % 2 == 0);
            case 4: return T(kTextos[g() % std::size(kTextos)]);
            default: return N(static_cast<double>(g() % 6) + (g() % 4 == 0 ? 1e-12 : 0.0));
        }
    };
    const auto dato = [&]() -> ValorCelda {
        // Texts that convert or not, inside a cell and past it.
        static const char* const kTextos[] = {" 2", "abc", "1e3", "verdadero", "0.1", "12345678.5", "no es un número"};
        switch (g() % 7) {
            case 0: return V();
            case 1: return B(g() % 2 == 0);
            case 2: return T(kTextos[g() % std::size(kTextos)]);
            case 3: return N(g() % 2 ? std::numeric_limits<double>::infinity() : std::nan(""));
            default: return N(static_cast<double>(static_cast<int>(g() % 2001) - 1000) / 7.0);
        }
    };
    static const std::pair<const char*, const char*> kConsultas[] = {
        {"SELECT a, COUNT(*), COUNT(x), SUM(x), AVG(x) FROM t GROUP BY a",
         "SELECT a, SUM(1), COUNT(CASE WHEN 1 THEN x END), SUM(CASE WHEN 1 THEN x END), "
         "AVG(CASE WHEN 1 THEN x END) FROM t GROUP BY a"},
        {"SELECT COUNT(*), COUNT(x), SUM(x), AVG(x) FROM t",
         "SELECT SUM(1), COUNT(CASE WHEN 1 THEN x END), SUM(CASE WHEN 1 THEN x END), AVG(CASE WHEN 1 THEN x END) "
         "FROM t"},
        {"SELECT a, b, SUM(x) * 2 AS s FROM t GROUP BY a, b HAVING COUNT(*) > 1 ORDER BY s DESC",
         "SELECT a, b, SUM(CASE WHEN 1 THEN x END) * 2 AS s FROM t GROUP BY a, b HAVING SUM(1) > 1 ORDER BY s DESC"},
        {"SELECT b, COUNT(x), MAX(x), AVG(t.x) FROM t WHERE a IS NOT NULL GROUP BY b",
         "SELECT b, COUNT(CASE WHEN 1 THEN x END), MAX(x), AVG(CASE WHEN 1 THEN t.x END) FROM t "
         "WHERE a IS NOT NULL GROUP BY b"},
        {"SELECT a || '', AVG(x) FROM t GROUP BY a || '' ORDER BY COUNT(*), 1 LIMIT 3",
         "SELECT a || '', AVG(CASE WHEN 1 THEN x END) FROM t GROUP BY a || '' ORDER BY SUM(1), 1 LIMIT 3"},
    };
    // The last round is large enough to be grouped by several threads, whose sums read the
    // cells' words kept as the keys were found.
    for (int ronda = 0; ronda <= 30; ++ronda) {
        std::vector<tabro::Fila> filas;
        for (std::size_t i = ronda == 30 ? 150'000 : g() % 300; i > 0; --i) filas.push_back({clave(), clave(), dato()});
        MapaTablas m;
        m["t"] = tabla("t", {"a", "b", "x"}, filas);
        for (const auto& [rapida, lenta] : std::span(kConsultas).first(ronda == 30 ? 1 : std::size(kConsultas))) {
            const auto r1 = ejecutar_script_sql(m, rapida);
            const auto r2 = ejecutar_script_sql(m, lenta);
            ASSERT_TRUE(r1.has_value() && r2.has_value()) << rapida;
            esperar_tablas_iguales(*r1->tabla_resultado, *r2->tabla_resultado, rapida);
        }
        // The groups by first appearance, found by walking the ones made so far; a group
        // shows its first row's value.
        std::vector<ValorCelda> grupos, primeros;
        std::vector<double> cuentas;
        for (const auto& f : filas) {
            const ValorCelda k = f[0].es_numero() && f[0].como_numero() == 0 ? N(0) : f[0];
            std::size_t i = 0;
            while (i < grupos.size() && !iguales_exactos(grupos[i], k)) ++i;
            if (i == grupos.size()) {
                grupos.push_back(k);
                primeros.push_back(f[0]);
                cuentas.push_back(0);
            }
            ++cuentas[i];
        }
        const auto r = ejecutar_script_sql(m, "SELECT a, COUNT(*) FROM t GROUP BY a");
        ASSERT_TRUE(r.has_value());
        const TablaDatos& t = *r->tabla_resultado;
        ASSERT_EQ(t.filas.size(), grupos.size());
        for (std::size_t i = 0; i < grupos.size(); ++i) {
            EXPECT_TRUE(iguales_exactos(t.celda(i, 0), primeros[i])) << i;
            EXPECT_EQ(t.celda(i, 1).como_numero(), cuentas[i]) << i;
        }
    }
}

// Random queries over random tables against the plain executor: every stage and every
// shortcut of the engine (joins by hash, WHERE read in place, ORDER BY under LIMIT kept in a
// heap, totals gathered as the groups are found) must give the very table the rules give,
// wherever the plain executor answers.
class ConsultasAlAzar {
public:
    explicit ConsultasAlAzar(unsigned semilla) : g_(semilla) {}

    MapaTablas tablas() {
        MapaTablas m;
        m["a"] = tabla_al_azar("a", {"k", "x", "s"});
        m["b"] = tabla_al_azar("b", {"k", "y", "t"});
        m["c"] = tabla_al_azar("c", {"k", "x"});
        return m;
    }

    std::string consulta() {
        uniones_ = g_() % 20 < 9 ? 0 : g_() % 3 == 0 ? 2 : 1;
        std::string from = " FROM a";
        for (int j = 0; j < uniones_; ++j) {
            static const char* const kTipos[] = {" JOIN ", " LEFT JOIN ", " RIGHT JOIN "};
            const std::string t = j == 0 ? "b" : "c";
            static const char* const kOn[] = {"a.k = #.k", "#.k = a.x", "a.k < #.k", "1 = 1", "a.k = #.k AND a.x > 0",
                                              "#.k = a.k OR a.x IS NULL"};
            std::string on = uno(kOn);
            for (std::size_t p = on.find('#'); p != std::string::npos; p = on.find('#')) on.replace(p, 1, t);
            from += uno(kTipos) + t + " ON " + on;
        }
        const bool agrupada = g_() % 5 < 2;
        std::string s = "SELECT ";
        if (g_() % 5 == 0) s += "DISTINCT ";
        std::vector<std::string> items;
        std::vector<std::string> claves;
        if (agrupada) {
            static const char* const kClaves[] = {"a.k", "a.s", "a.k || ''", "a.x > 0", "a.x"};
            // Over a join, keys of the joined side too (grouped by key, by either side).
            static const char* const kClavesUnidas[] = {"b.k", "b.t", "b.y", "b.t || ''"};
            if (g_() % 4 != 0)
                for (unsigned n = 1 + g_() % 2; n > 0; --n)
                    claves.push_back(uniones_ > 0 && g_() % 3 == 0 ? uno(kClavesUnidas) : uno(kClaves));
            static const char* const kAgregados[] = {
                "COUNT(*)", "COUNT(a.x)", "SUM(a.x)", "AVG(a.x)", "MIN(a.s)", "MAX(a.x)", "COUNT(DISTINCT a.k)",
                "SUM(DISTINCT a.x)", "SUM(a.x * 2)", "AVG(CASE WHEN a.x > 0 THEN a.x END)", "ROUND(AVG(a.x), 2)",
                "COUNT(*) + 1", "MIN(a.k)", "MAX(a.s)", "a.x", "a.s", "COUNT(a.s) AS n"};
            for (const auto& c : claves)
                if (g_() % 2) items.push_back(c);
            for (unsigned n = 1 + g_() % 3; n > 0; --n) items.push_back(uno(kAgregados));
            if (uniones_ > 0 && g_() % 2) {
                static const char* const kAgregadosUnidos[] = {"MIN(b.y)", "COUNT(b.k)", "SUM(b.y)", "AVG(b.y)",
                                                               "MAX(b.t)", "MIN(b.t)", "COUNT(b.y)"};
                items.push_back(uno(kAgregadosUnidos));
            }
            // COUNT(*) alone over the rows, which need only be counted.
            if (claves.empty() && g_() % 3 == 0) {
                static const char* const kJunto[] = {"a.x", "COUNT(*) * 2", "COUNT()", "'c'"};
                items = {"COUNT(*)"};
                if (g_() % 2) items.push_back(uno(kJunto));
            }
        } else if (g_() % 2) {
            // Columns and literals only, which the shortcuts under ORDER BY and LIMIT take.
            static const char* const kSimples[] = {"a.k", "a.x", "a.s", "k", "x", "s", "'z'", "3", "NULL", "a.x AS w"};
            for (unsigned n = 1 + g_() % 3; n > 0; --n) items.push_back(uno(kSimples));
            if (uniones_ > 0 && g_() % 2) items.push_back("b.y");
        } else {
            static const char* const kItems[] = {"*", "a.*", "a.k", "a.x + 1", "a.s || 'z'", "UPPER(a.s)",
                                                 "CASE WHEN a.x > 1 THEN 'g' ELSE a.s END", "a.k = 1", "x"};
            for (unsigned n = 1 + g_() % 3; n > 0; --n) items.push_back(uno(kItems));
            if (uniones_ > 0 && g_() % 2) items.push_back(g_() % 2 ? "b.*" : "b.y");
        }
        for (std::size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i];
        s += from;
        if (g_() % 2) {
            static const char* const kDonde[] = {"a.x > 0", "a.k = 1", "a.s LIKE '%a%'", "a.s LIKE 'b'", "a.k IS NULL",
                                                 "a.x BETWEEN -2 AND 2", "NOT (a.k = 2)", "a.s <> 'b'",
                                                 "a.x > 0 AND a.k < 3", "1 > a.x", "a.k IN (1, 'a', NULL)"};
            s += " WHERE " + std::string(uno(kDonde));
            if (uniones_ > 0 && g_() % 3 == 0) s += " AND b.y IS NOT NULL";
        }
        if (!claves.empty()) {
            s += " GROUP BY ";
            for (std::size_t i = 0; i < claves.size(); ++i) s += (i ? ", " : "") + claves[i];
        }
        if (agrupada && g_() % 3 == 0) {
            static const char* const kHaving[] = {"COUNT(*) > 1", "SUM(a.x) > 0", "MIN(a.s) IS NOT NULL", "n > 0"};
            s += " HAVING " + std::string(uno(kHaving));
        }
        if (g_() % 2) {
            static const char* const kOrden[] = {"1", "2", "a.x", "a.s", "a.k", "a.x % 3", "w", "n", "x", "s"};
            static const char* const kOrdenGrupos[] = {"COUNT(*)", "SUM(a.x)", "MIN(a.s)"};
            s += " ORDER BY ";
            for (unsigned n = 1 + g_() % 2, i = 0; i < n; ++i) {
                s += i ? ", " : "";
                s += agrupada && g_() % 2 ? uno(kOrdenGrupos) : uno(kOrden);
                if (g_() % 2) s += " DESC";
            }
        }
        if (g_() % 5 < 2) s += " LIMIT " + std::to_string(g_() % 8);
        if (g_() % 5 == 0) s += " OFFSET " + std::to_string(g_() % 5);
        return s;
    }

private:
    template <std::size_t N>
    const char* uno(const char* const (&opciones)[N]) {
        return opciones[g_() % N];
    }

    ValorCelda valor() {
        static const char* const kTextos[] = {"a", "A", "b", "ab", "1", " 2", "ñu", "", "Ana", "bab"};
        switch (g_() % 10) {
            case 0: return V();
            case 1: return B(g_() % 2 == 0);
            case 2:
            case 3: return T(kTextos[g_() % std::size(kTextos)]);
            case 4: return N(g_() % 3 == 0 ? -0.0 : std::numeric_limits<double>::quiet_NaN());
            default: return N(static_cast<double>(static_cast<int>(g_() % 7) - 2));
        }
    }
    // `x` and `y` hold numbers and empty cells only, `s` and `t` texts only, `k` anything.
    TablaDatos tabla_al_azar(const std::string& nombre, std::vector<std::string> encabezados) {
        std::vector<tabro::Fila> filas;
        for (std::size_t i = g_() % 18; i > 0; --i) {
            tabro::Fila f;
            for (const auto& e : encabezados) {
                ValorCelda v = valor();
                if ((e == "x" || e == "y") && !v.es_numero()) v = g_() % 3 ? N(static_cast<double>(g_() % 5)) : V();
                if ((e == "s" || e == "t") && !v.es_texto()) v = g_() % 3 ? T(std::string(1, static_cast<char>('a' + g_() % 3))) : V();
                f.push_back(std::move(v));
            }
            if (g_() % 12 == 0) f.resize(1);  // a short row reads as empty cells
            filas.push_back(std::move(f));
        }
        return tabla(nombre, std::move(encabezados), std::move(filas), {TipoColumna::Texto, TipoColumna::Numero});
    }

    std::mt19937 g_;
    int uniones_ = 0;
};

// So many groups that their rows are made side by side: the same table, in the same order,
// and the same first fault as one walk over the groups (HAVING makes that walk).
TEST(SelectSql, MuchosGruposComoUnaPasadaPorEllos) {
    std::vector<tabro::Fila> filas;
    for (std::size_t i = 0; i < 70000; ++i)
        filas.push_back({T("clave " + std::to_string(i % 69000)), N(static_cast<double>(i) * 0.1)});
    MapaTablas m;
    m["t"] = tabla("t", {"a", "x"}, filas);
    static const std::pair<const char*, const char*> kConsultas[] = {
        {"SELECT a, COUNT(*), SUM(x) FROM t GROUP BY a",
         "SELECT a, COUNT(*), SUM(x) FROM t GROUP BY a HAVING COUNT(*) > 0"},
        {"SELECT SUM(x) AS s, a FROM t GROUP BY a ORDER BY s DESC LIMIT 70",
         "SELECT SUM(x) AS s, a FROM t GROUP BY a HAVING COUNT(*) > 0 ORDER BY s DESC LIMIT 70"},
        {"SELECT a, SUM() FROM t GROUP BY a", "SELECT a, SUM() FROM t GROUP BY a HAVING COUNT(*) > 0"},
    };
    for (const auto& [juntas, una] : kConsultas) {
        const auto r1 = ejecutar_script_sql(m, juntas);
        const auto r2 = ejecutar_script_sql(m, una);
        ASSERT_EQ(r1.has_value(), r2.has_value()) << juntas;
        if (!r1) {
            EXPECT_EQ(r1.error(), r2.error());
            continue;
        }
        ASSERT_EQ(r1->tabla_resultado->filas.size(), r2->tabla_resultado->filas.size()) << juntas;
        esperar_tablas_iguales(*r1->tabla_resultado, *r2->tabla_resultado, juntas);
    }
}

TEST(SelectSql, ComoLaReferenciaEnTablasAlAzar) {
    ConsultasAlAzar azar(8128);
    std::size_t comparadas = 0;
    for (int ronda = 0; ronda < 60; ++ronda) {
        const MapaTablas m = azar.tablas();
        for (int i = 0; i < 25; ++i) {
            const std::string sql = azar.consulta();
            const auto s = parsear_sql(sql);
            ASSERT_TRUE(s.has_value()) << sql << ": " << s.error();
            const auto& q = std::get<SentenciaSql::Seleccionar>(s->front().sentencia).consulta;
            const auto esperado = select_de_referencia(m, q);
            const auto obtenido = ejecutar_select(m, q);
            if (!esperado) {
                // Under LIMIT only the rows kept are built, so a fault of a row past them
                // need not show; any other fault is the very same.
                if (!obtenido) EXPECT_EQ(obtenido.error(), esperado.error()) << sql;
                else EXPECT_TRUE(q.limite.has_value()) << sql << ": " << esperado.error();
                continue;
            }
            ASSERT_TRUE(obtenido.has_value()) << sql << ": " << obtenido.error();
            ++comparadas;
            EXPECT_EQ(obtenido->nombre_archivo, esperado->nombre_archivo) << sql;
            EXPECT_EQ(encabezados_de(*obtenido), encabezados_de(*esperado)) << sql;
            EXPECT_EQ(obtenido->tipos_columnas, esperado->tipos_columnas) << sql;
            EXPECT_EQ(filas_de(*obtenido), filas_de(*esperado)) << sql;
            esperar_tablas_iguales(*obtenido, *esperado, sql);
        }
    }
    // The generator is meant to give mostly queries that answer.
    EXPECT_GT(comparadas, 1000u);
}

TEST(SelectSql, OrdenEstableConComparadorArbitrario) {
    std::mt19937 g(7);
    for (const std::size_t n : {0u, 1u, 2u, 3u, 17u, 1000u}) {
        // A comparator with no structure at all: a fixed random answer per pair.
        std::vector<char> tabla_azar(n * n);
        for (auto& c : tabla_azar) c = static_cast<char>(g() % 2);
        const auto orden = orden_estable(n, [&](std::size_t a, std::size_t b) { return tabla_azar[a * n + b] != 0; });
        std::vector<std::size_t> ordenado = orden;
        std::sort(ordenado.begin(), ordenado.end());
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(ordenado[i], i);
    }
    const auto igual = orden_estable(5, [](std::size_t, std::size_t) { return false; });
    EXPECT_EQ(igual, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

// A long chain the parser accepts evaluates without deep trouble on a small thread stack.
TEST(SelectSql, CadenaLargaSeEvalua) {
    std::string suma = "0";
    for (std::uint32_t i = 1; i + 1 < kAlturaMaximaExpresion; ++i) suma += " + 1";
    MapaTablas m;
    m["seis"] = tabla("seis", {"n"}, {{N(1)}, {N(2)}, {N(3)}, {N(4)}, {N(5)}, {N(6)}});
    const auto r = ejecutar_script_sql(m, "SELECT " + suma + " FROM seis WHERE " + suma + " > 0");
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->tabla_resultado->celda(0, 0).como_numero(), kAlturaMaximaExpresion - 2);
}

}  // namespace
}  // namespace sulko
