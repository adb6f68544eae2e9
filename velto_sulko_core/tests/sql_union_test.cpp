// The hash path of an equality join against the nested loops, on random tables whose keys
// mix near-equal numbers, numeric texts, truth values, empty cells and plain texts.
#include "arbol_sql.hpp"
#include "sql_union.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace sulko {
namespace {

using namespace prueba;

// With `solo_numeros` only numbers (near-equal ones, infinities, NaN, negative zero) and
// empty cells, where a number is looked up by value alone.
ValorCelda clave_al_azar(std::mt19937& g, bool solo_numeros) {
    static const char* const kTextos[] = {"1", "1.0", " 2", "2", "x", "X", "Verdadero", "inf", "NaN", "-0", "3e0", ""};
    if (solo_numeros && g() % 12 == 0) return N(std::numeric_limits<double>::quiet_NaN());
    switch (solo_numeros ? 3 + g() % 6 : g() % 9) {
        case 0: return V();
        case 1: return B(g() % 2 == 0);
        case 2: return T(kTextos[g() % std::size(kTextos)]);
        case 3: return N(static_cast<double>(g() % 5) + 1e-10 * (static_cast<double>(g() % 3) - 1));
        case 4: return N(static_cast<double>(g() % 5) - 0.5);
        case 5: return N(std::numeric_limits<double>::infinity());
        case 6: return N(-0.0);
        default: return N(static_cast<double>(g() % 6));
    }
}

TablaDatos tabla_al_azar(std::mt19937& g, const std::string& nombre, std::size_t filas, bool solo_numeros) {
    std::vector<tabro::Fila> f;
    for (std::size_t i = 0; i < filas; ++i) {
        tabro::Fila fila{clave_al_azar(g, solo_numeros), clave_al_azar(g, solo_numeros)};
        if (g() % 10 == 0) fila.resize(1);  // a short row reads as empty cells
        f.push_back(std::move(fila));
    }
    return tabla(nombre, {"k", "m"}, std::move(f));
}

JoinSql union_de(TipoJoin tipo, const std::string& condicion) {
    auto e = parsear_expresion_sql(condicion);
    EXPECT_TRUE(e.has_value());
    return JoinSql{tipo, "", std::nullopt, std::move(*e)};
}

TEST(UnionSql, CaminoHashIgualAlDeBucles) {
    std::mt19937 g(91);
    const char* const kCondiciones[] = {"a.k = b.k", "b.m = a.k", "a.m = b.k"};
    for (int ronda = 0; ronda < 90; ++ronda) {
        const bool solo_numeros = ronda >= 60;
        const TablaDatos ta = tabla_al_azar(g, "a", g() % 40, solo_numeros);
        const TablaDatos tb = tabla_al_azar(g, "b", g() % 40, solo_numeros);
        const TablaDatos tc = tabla_al_azar(g, "c", g() % 20, solo_numeros);
        for (const TipoJoin tipo : {TipoJoin::Inner, TipoJoin::Left, TipoJoin::Right}) {
            for (const char* cond : kCondiciones) {
                std::vector<FuenteConsulta> fuentes{{"a", "a", ta.encabezados, &ta}, {"b", "b", tb.encabezados, &tb}};
                FilasCombinadas filas(1);
                for (std::size_t i = 0; i < ta.filas.size(); ++i) filas.agregar(i);
                const JoinSql join = union_de(tipo, cond);
                const auto hash = interno::unir_por_igualdad(fuentes, filas, join);
                ASSERT_TRUE(hash.has_value()) << cond;
                const auto bucles = interno::unir_por_bucles(fuentes, filas, join);
                ASSERT_TRUE(hash->has_value() && bucles.has_value());
                ASSERT_EQ(**hash, *bucles) << cond << " ronda " << ronda;

                // A third source joined on a column of the padded middle one.
                fuentes.push_back({"c", "c", tc.encabezados, &tc});
                const JoinSql tercera = union_de(TipoJoin::Left, "c.k = b.m");
                const auto hash3 = interno::unir_por_igualdad(fuentes, **hash, tercera);
                ASSERT_TRUE(hash3.has_value());
                const auto bucles3 = interno::unir_por_bucles(fuentes, *bucles, tercera);
                ASSERT_EQ(**hash3, *bucles3) << cond << " ronda " << ronda;
            }
        }
    }
}

TEST(UnionSql, OtrasCondicionesVanPorBucles) {
    const TablaDatos ta = tabla("a", {"k"}, {{N(1)}});
    const TablaDatos tb = tabla("b", {"k"}, {{N(1)}});
    const std::vector<FuenteConsulta> fuentes{{"a", "a", ta.encabezados, &ta}, {"b", "b", tb.encabezados, &tb}};
    FilasCombinadas filas(1);
    filas.agregar(0);
    for (const char* cond : {"a.k < b.k", "a.k = b.k AND 1", "a.k = 1", "b.k = b.k", "a.k = k", "a.k = b.z", "a.k + 0 = b.k"})
        EXPECT_FALSE(interno::unir_por_igualdad(fuentes, filas, union_de(TipoJoin::Inner, cond)).has_value()) << cond;
}

}  // namespace
}  // namespace sulko
