// Evaluation: truth, numeric view, values stored into typed columns and column references
// of wide sources. Values, operators, functions and aggregates written as SQL are the data
// file tests/data/sql/evaluacion.casos.
#include "arbol_sql.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sulko {
namespace {

using namespace prueba;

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
