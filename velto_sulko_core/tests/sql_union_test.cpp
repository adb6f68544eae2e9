// The hash path of an equality join against the nested loops, on random tables whose keys
// mix near-equal numbers, numeric texts, truth values, empty cells and plain texts.
#include "arbol_sql.hpp"
#include "sql_union.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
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
                // Its size, known from the values on each side before any row is made.
                EXPECT_EQ(interno::filas_de_union(fuentes, filas, join), bucles->size()) << cond << " ronda " << ronda;

                // A third source joined on a column of the padded middle one.
                fuentes.push_back({"c", "c", tc.encabezados, &tc});
                const JoinSql tercera = union_de(TipoJoin::Left, "c.k = b.m");
                const auto hash3 = interno::unir_por_igualdad(fuentes, **hash, tercera);
                ASSERT_TRUE(hash3.has_value());
                const auto bucles3 = interno::unir_por_bucles(fuentes, *bucles, tercera);
                ASSERT_EQ(**hash3, *bucles3) << cond << " ronda " << ronda;
                EXPECT_EQ(interno::filas_de_union(fuentes, *bucles, tercera), bucles3->size()) << cond;
            }
        }
    }
}

// The last join with WHERE and a row count applied as it makes its rows, against the
// whole join filtered afterwards and cut: the same rows in the same order, or the same
// fault. Both the hash path and the nested loops, every kind of join.
TEST(UnionSql, FiltroYLimiteMientrasSeUne) {
    std::mt19937 g(17);
    const char* const kCondiciones[] = {"a.k = b.k", "b.m = a.k", "a.k < b.m", "1 = 1", "a.k = b.k OR b.m IS NULL"};
    const char* const kDonde[] = {"a.m = b.m", "b.k < 3", "a.k IS NULL", "a.k + b.m > 2", "NOT (a.m = 1)", "zz = 1"};
    for (int ronda = 0; ronda < 40; ++ronda) {
        const TablaDatos ta = tabla_al_azar(g, "a", g() % 30, ronda % 2 == 0);
        const TablaDatos tb = tabla_al_azar(g, "b", g() % 30, ronda % 2 == 0);
        const std::vector<FuenteConsulta> fuentes{{"a", "a", ta.encabezados, &ta}, {"b", "b", tb.encabezados, &tb}};
        const FilasCombinadas filas = FilasCombinadas::todas(ta.filas.size());
        for (const TipoJoin tipo : {TipoJoin::Inner, TipoJoin::Left, TipoJoin::Right}) {
            for (const char* cond : kCondiciones) {
                const JoinSql join = union_de(tipo, cond);
                const auto entera = interno::unir(fuentes, filas, join);
                ASSERT_TRUE(entera.has_value()) << cond;
                for (const char* donde_texto : kDonde) {
                    const auto donde = parsear_expresion_sql(donde_texto);
                    ASSERT_TRUE(donde.has_value());
                    // The whole join, then WHERE over its rows in order.
                    CacheColumnas cache_vieja;
                    FilasCombinadas filtradas(2);
                    std::optional<std::string> fallo;
                    for (std::size_t r = 0; r < entera->size() && !fallo; ++r) {
                        const auto v = evaluar_expresion(*donde, ContextoFila{fuentes, (*entera)[r], &cache_vieja});
                        if (!v) fallo = v.error();
                        else if (es_verdadero(*v)) filtradas.agregar((*entera)[r]);
                    }
                    for (const std::optional<std::size_t> primeras :
                         {std::optional<std::size_t>{}, std::optional<std::size_t>{0}, std::optional<std::size_t>{3}}) {
                        CacheColumnas cache;
                        interno::ReglasUnion reglas;
                        reglas.donde = &*donde;
                        reglas.cache = &cache;
                        reglas.primeras = primeras;
                        const auto nueva = interno::unir(fuentes, filas, join, reglas);
                        const std::string caso = std::string(cond) + " WHERE " + donde_texto + " ronda " +
                                                 std::to_string(ronda);
                        if (fallo) {
                            // A fault is met only on a row the cut keeps going to.
                            if (!nueva) EXPECT_EQ(nueva.error(), *fallo) << caso;
                            else EXPECT_TRUE(primeras.has_value()) << caso;
                            continue;
                        }
                        ASSERT_TRUE(nueva.has_value()) << caso;
                        FilasCombinadas esperadas(2);
                        for (std::size_t r = 0; r < filtradas.size() && r < primeras.value_or(SIZE_MAX); ++r)
                            esperadas.agregar(filtradas[r]);
                        EXPECT_EQ(*nueva, esperadas) << caso;
                    }
                }
            }
        }
    }
}

// Rows handed on as they are made are the rows the join keeps, in its order; with the
// count of the others asked for, the first row and that count.
TEST(UnionSql, FilasEntregadasComoLasGuardadas) {
    std::mt19937 g(29);
    for (int ronda = 0; ronda < 30; ++ronda) {
        const TablaDatos ta = tabla_al_azar(g, "a", g() % 30, ronda % 2 == 0);
        const TablaDatos tb = tabla_al_azar(g, "b", g() % 30, ronda % 2 == 0);
        const std::vector<FuenteConsulta> fuentes{{"a", "a", ta.encabezados, &ta}, {"b", "b", tb.encabezados, &tb}};
        const FilasCombinadas filas = FilasCombinadas::todas(ta.filas.size());
        for (const TipoJoin tipo : {TipoJoin::Inner, TipoJoin::Left, TipoJoin::Right}) {
            for (const char* cond : {"a.k = b.k", "b.m = a.k", "1 = 1", "a.k < b.m"}) {
                const JoinSql join = union_de(tipo, cond);
                const auto guardadas = interno::unir(fuentes, filas, join);
                ASSERT_TRUE(guardadas.has_value());
                FilasCombinadas entregadas(2);
                interno::ReglasUnion reglas;
                reglas.destino = [&](FilaCombinada f) -> std::expected<bool, std::string> {
                    entregadas.agregar(f);
                    return true;
                };
                const auto r = interno::unir(fuentes, filas, join, reglas);
                ASSERT_TRUE(r.has_value() && r->empty()) << cond;
                EXPECT_EQ(entregadas, *guardadas) << cond << " ronda " << ronda;

                FilasCombinadas primera(2);
                std::optional<std::size_t> resto;
                reglas.destino = [&](FilaCombinada f) -> std::expected<bool, std::string> {
                    primera.agregar(f);
                    return true;
                };
                reglas.resto = [&](std::size_t n) { resto = n; };
                ASSERT_TRUE(interno::unir(fuentes, filas, join, reglas).has_value());
                ASSERT_EQ(primera.size(), resto ? 1u : guardadas->size()) << cond;
                if (!guardadas->empty()) {
                    EXPECT_EQ(primera[0][0], (*guardadas)[0][0]) << cond;
                    EXPECT_EQ(primera[0][1], (*guardadas)[0][1]) << cond;
                }
                // Known ahead for an equality and a constant condition; the others hand on every row.
                if (std::string_view(cond) != "a.k < b.m" && !guardadas->empty()) {
                    ASSERT_TRUE(resto.has_value()) << cond;
                    EXPECT_EQ(1 + *resto, guardadas->size()) << cond;
                }
            }
        }
    }
}

// The progress rises with the rows made, where the join knows how many it makes, and with
// the outer rows walked otherwise; it ends near the whole.
TEST(UnionSql, ProgresoConLasFilasHechas) {
    std::vector<tabro::Fila> filas;
    for (int i = 0; i < 500; ++i) filas.push_back({N(i % 5), N(i)});
    const TablaDatos ta = tabla("a", {"k", "m"}, filas), tb = tabla("b", {"k", "m"}, filas);
    const std::vector<FuenteConsulta> fuentes{{"a", "a", ta.encabezados, &ta}, {"b", "b", tb.encabezados, &tb}};
    for (const char* cond : {"a.k = b.k", "a.k + 0 = b.k"}) {
        std::vector<double> dichas;
        interno::ReglasUnion reglas;
        reglas.destino = [](FilaCombinada) -> std::expected<bool, std::string> { return true; };
        reglas.progreso = [&](double p) { dichas.push_back(p); };
        ASSERT_TRUE(interno::unir(fuentes, FilasCombinadas::todas(ta.filas.size()), union_de(TipoJoin::Inner, cond),
                                  reglas)
                        .has_value());
        ASSERT_GT(dichas.size(), 5u) << cond;
        EXPECT_TRUE(std::is_sorted(dichas.begin(), dichas.end())) << cond;
        EXPECT_GT(dichas.back(), 0.9) << cond;
        EXPECT_LE(dichas.back(), 1.0) << cond;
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
