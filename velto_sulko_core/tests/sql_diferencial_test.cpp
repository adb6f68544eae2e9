// Random conditions on sqlite3 and on our engine over the tables of sqlite.casos (where
// the fixed cases compared with sqlite3 are), their rows compared in order.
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

    std::string condicion(int nivel) {
        const unsigned k = g_() % (nivel > 0 ? 6 : 3);
        switch (k) {
            case 0: return aritmetica(2) + " " + comparador() + " " + aritmetica(2);
            case 1: return aritmetica(1) + (g_() % 2 ? " NOT" : "") + " BETWEEN " + aritmetica(1) + " AND " + aritmetica(1);
            case 2: {
                std::string s = aritmetica(1) + (g_() % 2 ? " NOT" : "") + " IN (";
                for (unsigned i = 0, n = 1 + g_() % 3; i < n; ++i) s += (i ? ", " : "") + aritmetica(1);
                return s + ")";
            }
            case 3: return "NOT " + condicion(nivel - 1);
            case 4: return condicion(nivel - 1) + " AND " + condicion(nivel - 1);
            default: return "(" + condicion(nivel - 1) + " OR " + condicion(nivel - 1) + ")";
        }
    }

private:
    std::string aritmetica(int nivel) {
        static const char* const kHojas[] = {"a", "b", "c", "1", "2", "0", "-a", "-1"};
        if (nivel == 0 || g_() % 3 == 0) return kHojas[g_() % std::size(kHojas)];
        static const char* const kOps[] = {" + ", " - ", " * "};
        std::string s = aritmetica(nivel - 1) + kOps[g_() % 3] + aritmetica(nivel - 1);
        return g_() % 2 ? "(" + s + ")" : s;
    }
    std::string comparador() {
        static const char* const kComp[] = {"=", "<>", "!=", "<", "<=", ">", ">="};
        return kComp[g_() % std::size(kComp)];
    }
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
        EXPECT_TRUE(filas_iguales(*esperado, *obtenido))
            << script << "\nsqlite3:" << texto_filas(*esperado) << "\nmotor:" << texto_filas(*obtenido);
    }
}

}  // namespace
}  // namespace sulko
