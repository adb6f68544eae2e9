// Scripts made of random pieces of the language: every run ends in a result or one message,
// never a crash (the suite runs under the address and undefined-behaviour sanitizers).
#include "arbol_sql.hpp"

#include <gtest/gtest.h>

#include <random>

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

}  // namespace
}  // namespace sulko
