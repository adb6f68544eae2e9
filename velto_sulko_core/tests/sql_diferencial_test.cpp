// Random queries on sqlite3 and on our engine over the tables of sqlite.casos (where the
// fixed cases compared with sqlite3 are): conditions, their rows compared in order, and
// grouped aggregates over joins, compared as multisets.
#include "casos_sql.hpp"
#include "sqlite_prueba.hpp"

#include <gtest/gtest.h>

#include <random>

namespace sulko {
namespace {

using namespace prueba;

// Random conditions over a table without NULLs: precedence of NOT, AND, OR, arithmetic,
// BETWEEN and IN, one comparison per predicate (sqlite3 ranks = below <, we do not).
class Condiciones {
public:
    explicit Condiciones(unsigned semilla) : g_(semilla) {}

    // nivel bounds the recursion: at 0 only the three plain predicates can be drawn, and NOT, AND
    // and OR each pass nivel - 1 down. From condicion(3), three nested AND or OR levels give at
    // most 8 predicates.
    std::string condicion(int nivel) {
        const unsigned k = g_() % (nivel > 0 ? 6 : 3);
        switch (k) {
            case 0: return aritmetica(2) + " " + comparador() + " " + aritmetica(2);
            // The bounds are drawn independently, so the lower one may exceed the upper, as in a
            // BETWEEN 2 AND 0, which no value satisfies.
            case 1: return aritmetica(1) + (g_() % 2 ? " NOT" : "") + " BETWEEN " + aritmetica(1) + " AND " + aritmetica(1);
            case 2: {
                std::string s = aritmetica(1) + (g_() % 2 ? " NOT" : "") + " IN (";
                for (unsigned i = 0, n = 1 + g_() % 3; i < n; ++i) s += (i ? ", " : "") + aritmetica(1);
                return s + ")";
            }
            // The operand gets no parentheses, so over an AND it yields NOT p AND q, which must be
            // read as (NOT p) AND q. Both engines get the same text, so only their reading of it
            // matters, not the order it was built in.
            case 3: return "NOT " + condicion(nivel - 1);
            case 4: return condicion(nivel - 1) + " AND " + condicion(nivel - 1);
            // The parentheses keep an OR whole under NOT or AND. Its own operands stay bare, so (p
            // AND q OR r) still depends on AND binding tighter than OR.
            default: return "(" + condicion(nivel - 1) + " OR " + condicion(nivel - 1) + ")";
        }
    }

private:
    std::string aritmetica(int nivel) {
        static const char* const kHojas[] = {"a", "b", "c", "1", "2", "0", "-a", "-1"};
        // Level 0 has to end in a leaf; above it one draw in three does, so aritmetica(2) holds
        // from one to four leaves.
        if (nivel == 0 || g_() % 3 == 0) return kHojas[g_() % std::size(kHojas)];
        // The spaces matter: a minus followed by the leaf -1 gives a - -1, whereas without them
        // the two signs would start an SQL comment.
        static const char* const kOps[] = {" + ", " - ", " * "};
        std::string s = aritmetica(nivel - 1) + kOps[g_() % 3] + aritmetica(nivel - 1);
        // Left bare half the time, a + b placed before * c becomes a + b * c, which tests
        // arithmetic precedence.
        return g_() % 2 ? "(" + s + ")" : s;
    }
    std::string comparador() {
        static const char* const kComp[] = {"=", "<>", "!=", "<", "<=", ">", ">="};
        return kComp[g_() % std::size(kComp)];
    }
    // Each choice draws from this one generator, so adding or removing a draw changes the
    // conditions that follow it in the run.
    std::mt19937 g_;
};

TEST(DiferencialSqlite, CondicionesAlAzar) {
    if (!sqlite_disponible()) GTEST_SKIP() << "sqlite3 is not installed";
    const ArchivoCasos fijos = leer_archivo_casos("sqlite.casos");
    ASSERT_FALSE(fijos.preparacion.empty());
    Condiciones gen(2026);
    for (int i = 0; i < 120; ++i) {
        const std::string script = "SELECT id FROM r WHERE " + gen.condicion(3) + " ORDER BY id";
        const auto esperado = con_sqlite(fijos.preparacion, script);
        ASSERT_TRUE(esperado.has_value()) << script;
        const auto obtenido = con_motor(fijos.preparacion, script);
        ASSERT_TRUE(obtenido.has_value()) << script << "\n" << obtenido.error();
        // A mismatch lets the loop go on to the next query, while a query that either engine
        // rejects ends the test through the ASSERTs.
        EXPECT_TRUE(filas_iguales(*esperado, *obtenido))
            << script << "\nsqlite3:" << texto_filas(*esperado) << "\nmotor:" << texto_filas(*obtenido);
    }
}

// Random grouped aggregates over a join of the tables of sqlite.casos: an equality join of
// each kind, grouped by columns of one side (now and then of both, or of none), COUNT, SUM,
// AVG, MIN and MAX of either side's columns, WHERE conditions on one side or each. The
// results are compared as multisets. Our SUM over no values is 0 where sqlite3's is NULL:
// sqlite3 is asked for COALESCE(SUM(x), 0).
class AgregadosDeUnion {
public:
    explicit AgregadosDeUnion(unsigned semilla) : g_(semilla) {}

    // Our query and sqlite3's.
    std::pair<std::string, std::string> consulta() {
        // Numeric and text columns are kept apart so that SUM, AVG and the WHERE comparisons can
        // ask for numeric ones only.
        struct Lado {
            const char* alias;
            std::vector<const char*> numeros, textos;
        };
        struct Union {
            const char* texto;  // FROM ... {J} ... ON ...
            Lado lados[2];
        };
        // emp and dep appear in both orders, so LEFT and RIGHT each get to keep the unmatched rows
        // of either table. Every text needs one {J}, and every side at least one numeric column.
        static const Union kUniones[] = {
            {"emp e {J} dep d ON e.depto = d.id",
             {{"e", {"id", "depto", "salario", "jefe"}, {"nombre"}}, {"d", {"id"}, {"nombre", "ciudad"}}}},
            {"dep d {J} emp e ON d.id = e.depto",
             {{"d", {"id"}, {"nombre", "ciudad"}}, {"e", {"id", "depto", "salario", "jefe"}, {"nombre"}}}},
            {"emp e {J} emp j ON e.jefe = j.id",
             {{"e", {"id", "depto", "salario", "jefe"}, {"nombre"}}, {"j", {"id", "depto", "salario"}, {"nombre"}}}},
            {"r x {J} r y ON x.a = y.b", {{"x", {"id", "a", "b", "c"}, {}}, {"y", {"id", "a", "c"}, {}}}},
        };
        static const char* const kTipos[] = {"JOIN", "LEFT JOIN", "RIGHT JOIN"};
        const Union& u = kUniones[g_() % std::size(kUniones)];
        std::string from = u.texto;
        // The 3 is the length of {J}. Without that mark find returns npos and replace throws
        // std::out_of_range.
        from.replace(from.find("{J}"), 3, kTipos[g_() % std::size(kTipos)]);
        const auto columna = [&](const Lado& l, bool texto) {
            // A side without text columns, such as those of r, falls back to its numeric ones, so
            // the modulo below never divides by zero.
            const auto& cs = texto && !l.textos.empty() ? l.textos : l.numeros;
            return std::string(l.alias) + "." + cs[g_() % cs.size()];
        };
        const auto lado = [&]() -> const Lado& { return u.lados[g_() % 2]; };

        std::vector<std::string> claves;
        const Lado& agrupado = lado();
        // Zero to two keys are drawn, and the same column may come up twice. One draw in six picks
        // the side again, which may still give agrupado.
        for (unsigned n = g_() % 3; n > 0; --n)
            claves.push_back(columna(g_() % 6 == 0 ? lado() : agrupado, g_() % 3 == 0));
        // Both lists start with the same keys and must grow in step, since results are compared
        // column by column.
        std::vector<std::string> nuestros = claves, suyos = claves;
        // At least one aggregate is added, so the select list is never empty even without keys.
        for (unsigned n = 1 + g_() % 3; n > 0; --n) {
            const Lado& l = lado();
            switch (g_() % 6) {
                case 0: nuestros.push_back("COUNT(*)"); suyos.push_back("COUNT(*)"); break;
                // COUNT of a column skips NULLs, so it can differ from COUNT(*) on rows an outer
                // join filled in.
                case 1: {
                    const std::string c = columna(l, g_() % 2 == 0);
                    nuestros.push_back("COUNT(" + c + ")");
                    suyos.push_back("COUNT(" + c + ")");
                    break;
                }
                case 2: {
                    const std::string c = columna(l, false);
                    nuestros.push_back("SUM(" + c + ")");
                    suyos.push_back("COALESCE(SUM(" + c + "), 0)");
                    break;
                }
                // AVG goes to sqlite3 unwrapped, so both engines must already agree on a group
                // without values.
                case 3: {
                    const std::string c = columna(l, false);
                    nuestros.push_back("AVG(" + c + ")");
                    suyos.push_back("AVG(" + c + ")");
                    break;
                }
                // Takes draws 4 and 5. MIN and MAX also accept text columns, so string ordering is
                // compared too.
                default: {
                    const std::string f = g_() % 2 ? "MIN(" : "MAX(";
                    const std::string c = columna(l, g_() % 2 == 0);
                    nuestros.push_back(f + c + ")");
                    suyos.push_back(f + c + ")");
                    break;
                }
            }
        }
        std::string donde;
        for (unsigned n = g_() % 3; n > 0; --n) {
            const Lado& l = lado();
            static const char* const kComparaciones[] = {" > 2", " <= 3000", " IS NULL", " IS NOT NULL", " <> 1"};
            // WHERE filters after the join: IS NULL can keep the unmatched rows of an outer join,
            // while > 2 on the filled-in side drops them.
            donde += (donde.empty() ? " WHERE " : " AND ") + columna(l, false) + kComparaciones[g_() % 5];
        }
        std::string agrupar;
        // Without keys this stays empty, and the aggregates then give a single row even when no
        // row passes the WHERE.
        for (std::size_t i = 0; i < claves.size(); ++i) agrupar += (i ? ", " : " GROUP BY ") + claves[i];
        const auto lista = [](const std::vector<std::string>& items) {
            std::string r;
            for (std::size_t i = 0; i < items.size(); ++i) r += (i ? ", " : "") + items[i];
            return r;
        };
        // Sharing the tail leaves the SUM wrapping as the only difference between the two queries.
        const std::string cola = " FROM " + from + donde + agrupar;
        return {"SELECT " + lista(nuestros) + cola, "SELECT " + lista(suyos) + cola};
    }

private:
    std::mt19937 g_;
};

TEST(DiferencialSqlite, AgregadosDeUnionesAlAzar) {
    if (!sqlite_disponible()) GTEST_SKIP() << "sqlite3 is not installed";
    const ArchivoCasos fijos = leer_archivo_casos("sqlite.casos");
    ASSERT_FALSE(fijos.preparacion.empty());
    AgregadosDeUnion gen(97);
    for (int i = 0; i < 150; ++i) {
        const auto [nuestra, suya] = gen.consulta();
        auto esperado = con_sqlite(fijos.preparacion, suya);
        ASSERT_TRUE(esperado.has_value()) << suya;
        auto obtenido = con_motor(fijos.preparacion, nuestra);
        ASSERT_TRUE(obtenido.has_value()) << nuestra << "\n" << obtenido.error();
        // The queries have no ORDER BY, so each engine may return its groups in any order; both
        // results are ordered before the row comparison.
        ordenar(*esperado);
        ordenar(*obtenido);
        EXPECT_TRUE(filas_iguales(*esperado, *obtenido))
            << nuestra << "\nsqlite3:" << texto_filas(*esperado) << "\nmotor:" << texto_filas(*obtenido);
    }
}

}  // namespace
}  // namespace sulko
