// A grouped query over one equality join gathered from each side's rows by key, against the
// same aggregation fed with the join's rows one by one: the same groups in the same order,
// the same first rows and the very same value (or fault) of every call in every group,
// wherever the path is taken; and the path is taken where it is meant to be.
#include "arbol_sql.hpp"
#include "sql_agregacion.hpp"
#include "sql_union_agrupada.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace sulko {
namespace {

using namespace prueba;

const double kNanFija = std::numeric_limits<double>::quiet_NaN();

// `x`, `y` whole numbers; `s`, `t` texts; `w` of every kind; `z` with a fraction; keys that
// match across kinds (1, '1', TRUE, 1 + 1e-10), empty keys, keys of one side only.
MapaTablas tablas_fijas() {
    MapaTablas m;
    m["a"] = tabla("a", {"k", "x", "s", "w"},
                   {{N(1), N(3), T("p"), N(9)},
                    {N(2), N(-1), T("q"), T("10")},
                    {V(), N(5), T("p"), B(true)},
                    {N(1), V(), T("Q"), T("abc")},
                    {N(3), N(2), V(), V()},
                    {T("1"), N(4), T("p"), N(-3)},
                    {N(7), N(1), T("r"), N(kNanFija)},
                    {N(2), N(0), T("q"), T("9")},
                    {N(1)}});
    m["b"] = tabla("b", {"k", "y", "t", "z"},
                   {{N(1), N(10), T("u"), N(2.5)},
                    {N(2), V(), T("v"), T("3")},
                    {N(1), N(-4), T("U"), V()},
                    {V(), N(6), T("u"), N(1)},
                    {N(2), N(8), V(), B(false)},
                    {N(9), N(3), T("w"), N(4)},
                    {N(1.0000000001), N(5), T("v"), T("x")},
                    {B(true), N(2), T("u"), N(0.25)},
                    {T("x"), N(7), T("w"), N(-1)},
                    {N(2), N(-2), T("v"), N(3)}});
    return m;
}

// A parsed grouped query over FROM a JOIN b, set up as the executor sets it up: its sources,
// the working rows before the join and its aggregate calls.
struct Montaje {
    explicit Montaje(const MapaTablas& m, const std::string& sql) {
        auto s = parsear_sql(sql);
        EXPECT_TRUE(s.has_value()) << sql;
        q = std::get<SentenciaSql::Seleccionar>(s->front().sentencia).consulta;
        const auto fuente = [&](const std::string& nombre, const std::optional<std::string>& alias) {
            const TablaDatos& t = m.at(nombre);
            fuentes.push_back({nombre, alias.value_or(nombre), t.encabezados, &t});
        };
        fuente(q.desde->tabla, q.desde->alias);
        fuente(q.joins[0].tabla, q.joins[0].alias);
        filas = FilasCombinadas::todas(m.at(q.desde->tabla).filas.size());
        for (const auto& c : q.columnas)
            if (const auto* e = std::get_if<ElementoSelect::Expresion>(&c.elemento))
                interno::recoger_agregados(e->expresion, llamadas);
        if (q.having) interno::recoger_agregados(*q.having, llamadas);
    }

    ConsultaSelect q;
    std::vector<FuenteConsulta> fuentes;
    FilasCombinadas filas;
    std::vector<const ExpresionSql::Funcion*> llamadas;
};

// The groups, first rows and call values of an aggregation, one text per group.
std::vector<std::string> grupos_de(const interno::Agregacion& a, std::size_t llamadas) {
    std::vector<std::string> r;
    if (a.fallo()) return {"fallo: " + *a.fallo()};
    for (std::size_t g = 0; g < a.grupos(); ++g) {
        std::string s;
        if (g < a.primeras().size()) {
            const FilaCombinada f = a.primeras()[g];
            for (std::size_t k = 0; k < f.size(); ++k) s += f[k] == kSinFila ? "- " : std::to_string(f[k]) + " ";
        }
        s += "|";
        for (std::size_t k = 0; k < llamadas; ++k) {
            const auto v = a.valor_de(k, g);
            // Numbers by their bits: the sums must be the very same doubles.
            if (!v) s += " error: " + v.error();
            else if (v->es_numero()) s += " n:" + std::to_string(std::bit_cast<std::uint64_t>(v->como_numero()));
            else s += " " + valor(*v);
        }
        r.push_back(std::move(s));
    }
    return r;
}

// Runs the query both ways; whether the path by key took it. Both results must agree.
bool comparar(const MapaTablas& m, const std::string& sql) {
    const Montaje x(m, sql);
    CacheColumnas cache_rapida, cache_lenta;
    interno::Agregacion rapida(x.fuentes, cache_rapida, x.q.agrupar_por, x.llamadas, 0);
    interno::Agregacion lenta(x.fuentes, cache_lenta, x.q.agrupar_por, x.llamadas, 0);

    interno::ReglasUnion reglas;
    reglas.donde = x.q.donde ? &*x.q.donde : nullptr;
    reglas.cache = &cache_lenta;
    reglas.destino = [&](FilaCombinada f) -> std::expected<bool, std::string> {
        lenta.agregar(f);
        return true;
    };
    const auto uno_a_uno = interno::unir(x.fuentes, x.filas, x.q.joins[0], reglas);

    const auto pares = interno::ParesPorValor::de(x.fuentes, x.filas, x.q.joins[0]);
    EXPECT_TRUE(pares != nullptr) << sql;
    if (!pares) return false;
    const interno::ConsultaPorClaves consulta{x.fuentes, x.filas, reglas.donde, x.q.agrupar_por, cache_rapida, {}, {}};
    const auto tomada = interno::agrupar_por_claves(rapida, *pares, consulta);
    EXPECT_TRUE(tomada.has_value()) << sql;
    if (!tomada || !*tomada) {
        // Not taken: nothing was gathered.
        EXPECT_EQ(grupos_de(rapida, x.llamadas.size()), grupos_de(interno::Agregacion(x.fuentes, cache_rapida,
                                                                                       x.q.agrupar_por, x.llamadas, 0),
                                                                  x.llamadas.size()))
            << sql;
        return false;
    }
    // Taken only where no row of WHERE fails, as a fault of WHERE would come first.
    EXPECT_TRUE(uno_a_uno.has_value()) << sql << (uno_a_uno ? "" : ": " + uno_a_uno.error());
    EXPECT_EQ(grupos_de(rapida, x.llamadas.size()), grupos_de(lenta, x.llamadas.size())) << sql;
    return true;
}

std::string con_union(std::string sql, const char* tipo) {
    const std::size_t p = sql.find(" JOIN ");
    return sql.replace(p, 6, std::string(" ") + tipo + "JOIN ");
}

struct CasoPorClaves {
    const char* sql;
    const char* tomada;  // the kinds of join it is taken under: I(nner), L(eft), R(ight)
};

// Each case under every kind of join: grouped by either side (for a RIGHT JOIN the sides
// swap: the joined table is walked in order and the FROM table filed by value).
const CasoPorClaves kCasosPorClaves[] = {
    {"SELECT a.k, COUNT(*), COUNT(b.y), SUM(b.y), AVG(b.y), MIN(b.y), MAX(b.y) FROM a JOIN b ON a.k = b.k GROUP BY a.k",
     "ILR"},
    {"SELECT b.k, COUNT(*), SUM(a.x), AVG(a.x), MIN(a.s), MAX(b.t), COUNT(a.s) FROM a JOIN b ON a.k = b.k GROUP BY b.k",
     "ILR"},
    {"SELECT COUNT(*), SUM(b.y), MIN(a.s), MAX(b.t), AVG(a.x) FROM a JOIN b ON b.k = a.k", "ILR"},
    {"SELECT a.s, COUNT(*), SUM(b.y), MAX(b.t), MIN(a.x) FROM a JOIN b ON a.k = b.k GROUP BY a.s", "ILR"},
    {"SELECT b.t, COUNT(*), SUM(a.x), MIN(b.y), COUNT(b.k) FROM a JOIN b ON a.k = b.k GROUP BY b.t", "ILR"},
    {"SELECT a.k, a.s, COUNT(*), SUM(b.y) FROM a JOIN b ON a.k = b.k GROUP BY a.k, a.s", "ILR"},
    {"SELECT a.x > 0, COUNT(*), SUM(b.y) FROM a JOIN b ON a.k = b.k GROUP BY a.x > 0", "ILR"},
    {"SELECT b.t || '!', COUNT(*), SUM(a.x) FROM a JOIN b ON a.k = b.k GROUP BY b.t || '!'", "ILR"},
    {"SELECT 1, COUNT(*) FROM a JOIN b ON a.k = b.k GROUP BY 1", "ILR"},
    // WHERE on one side or each, the padded rows included where they pass.
    {"SELECT a.k, COUNT(*), SUM(b.y) FROM a JOIN b ON a.k = b.k WHERE a.x > 0 GROUP BY a.k", "ILR"},
    {"SELECT a.k, COUNT(*), COUNT(b.k), SUM(a.x) FROM a JOIN b ON a.k = b.k WHERE b.y IS NULL GROUP BY a.k", "ILR"},
    {"SELECT b.t, COUNT(*), SUM(a.x) FROM a JOIN b ON a.k = b.k WHERE a.x >= 0 AND b.t <> 'w' AND 1 = 1 GROUP BY b.t",
     "ILR"},
    {"SELECT COUNT(*) FROM a JOIN b ON a.k = b.k WHERE 1 = 0", "ILR"},
    // The outer side's MIN and MAX over values of every kind, met in order: NaN, numbers
    // against texts; and its sums of texts and truth values that read as whole numbers.
    {"SELECT a.k, MIN(a.w), MAX(a.w), SUM(a.w), COUNT(a.w) FROM a JOIN b ON a.k = b.k GROUP BY a.k", "IL"},
    // Calls without argument keep their fault; a key that fails on the outer side is the
    // fault the rows one by one meet first.
    {"SELECT a.k, COUNT(), SUM() FROM a JOIN b ON a.k = b.k GROUP BY a.k", "ILR"},
    {"SELECT COUNT(*) FROM a JOIN b ON a.k = b.k GROUP BY a.s + 1", "IL"},
    // Not taken: sums with a fraction, MIN and MAX of mixed kinds compared across summaries,
    // WHERE or GROUP BY over both sides, DISTINCT, an argument that is not a column, a
    // condition or an inner key that fails on some row.
    {"SELECT a.k, SUM(b.z) FROM a JOIN b ON a.k = b.k GROUP BY a.k", ""},
    {"SELECT a.k, MIN(b.z) FROM a JOIN b ON a.k = b.k GROUP BY a.k", ""},
    {"SELECT b.t, MAX(a.w) FROM a JOIN b ON a.k = b.k GROUP BY b.t", ""},
    {"SELECT a.k, COUNT(*) FROM a JOIN b ON a.k = b.k WHERE a.x < b.y GROUP BY a.k", ""},
    {"SELECT COUNT(*) FROM a JOIN b ON a.k = b.k WHERE a.x > 0 OR b.y > 0", ""},
    {"SELECT a.k, b.t, COUNT(*) FROM a JOIN b ON a.k = b.k GROUP BY a.k, b.t", ""},
    {"SELECT a.k, COUNT(DISTINCT b.y) FROM a JOIN b ON a.k = b.k GROUP BY a.k", ""},
    {"SELECT a.k, SUM(b.y * 2) FROM a JOIN b ON a.k = b.k GROUP BY a.k", ""},
    {"SELECT a.k, COUNT(*) FROM a JOIN b ON a.k = b.k WHERE a.s + 1 > 0 GROUP BY a.k", ""},
    {"SELECT COUNT(*) FROM a JOIN b ON a.k = b.k GROUP BY b.t + 1", "R"},
};

TEST(UnionAgrupadaSql, PorClavesComoFilaAFila) {
    const MapaTablas m = tablas_fijas();
    for (const CasoPorClaves& c : kCasosPorClaves) {
        for (const auto& [letra, tipo] : {std::pair{'I', ""}, std::pair{'L', "LEFT "}, std::pair{'R', "RIGHT "}}) {
            const std::string sql = con_union(c.sql, tipo);
            EXPECT_EQ(comparar(m, sql), std::string_view(c.tomada).find(letra) != std::string_view::npos) << sql;
        }
    }
}

// The same queries over random tables: keys of few values (numbers, their texts, truth
// values, empty cells), so that groups and values repeat, and every value kind in the rest.
TEST(UnionAgrupadaSql, PorClavesComoFilaAFilaEnTablasAlAzar) {
    std::mt19937 g(4099);
    const auto clave = [&]() -> ValorCelda {
        switch (g() % 7) {
            case 0: return V();
            case 1: return T(std::to_string(g() % 4));
            case 2: return B(g() % 2 == 0);
            default: return N(static_cast<double>(g() % 5));
        }
    };
    const auto entero = [&]() -> ValorCelda { return g() % 6 == 0 ? V() : N(static_cast<double>(g() % 21) - 10); };
    const auto texto = [&]() -> ValorCelda {
        static const char* const kTextos[] = {"a", "b", "B", "ab", "ñu"};
        return g() % 6 == 0 ? V() : T(kTextos[g() % std::size(kTextos)]);
    };
    const auto cualquiera = [&]() -> ValorCelda {
        switch (g() % 6) {
            case 0: return V();
            case 1: return T(g() % 2 ? "7" : "x");
            case 2: return B(g() % 2 == 0);
            case 3: return N(-0.0);
            default: return N(static_cast<double>(g() % 9));
        }
    };
    std::size_t tomadas = 0;
    for (int ronda = 0; ronda < 40; ++ronda) {
        MapaTablas m;
        std::vector<tabro::Fila> fa, fb;
        for (std::size_t i = g() % 40; i > 0; --i) fa.push_back({clave(), entero(), texto(), cualquiera()});
        for (std::size_t i = g() % 40; i > 0; --i) fb.push_back({clave(), entero(), texto(), cualquiera()});
        m["a"] = tabla("a", {"k", "x", "s", "w"}, std::move(fa));
        m["b"] = tabla("b", {"k", "y", "t", "z"}, std::move(fb));
        for (const CasoPorClaves& c : kCasosPorClaves)
            for (const char* tipo : {"", "LEFT ", "RIGHT "}) tomadas += comparar(m, con_union(c.sql, tipo)) ? 1 : 0;
    }
    EXPECT_GT(tomadas, 1000u);
}

}  // namespace
}  // namespace sulko
