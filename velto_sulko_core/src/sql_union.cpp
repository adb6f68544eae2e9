// JOIN by nested loops, and the hash path for an equality of two columns.
//
// The hash path only narrows the candidates: equality between values is tolerant (numbers
// within 1e-9, a number against a text through their numeric views, else plain texts), so
// each value is filed under its plain text and under the whole part of its numeric view,
// and a probe looks at its own text and at the neighbouring whole parts. Every candidate is
// then checked with the equality the ON condition computes, in the nested loops' order; a
// pair that is no candidate can only give false or NULL, and never an error, because both
// columns resolved.
#include "sql_union.hpp"

#include "tabro_core/numeros.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace sulko::interno {

namespace {

// Checks one candidate pair with the ON condition.
class Comprobador {
public:
    Comprobador(const std::vector<FuenteConsulta>& fuentes, const JoinSql& join) : fuentes_(fuentes), join_(join) {}

    std::expected<bool, std::string> coincide(FilaCombinada previa, std::size_t j) {
        candidata_.clear();
        for (std::size_t k = 0; k < previa.size(); ++k) candidata_.push_back(previa[k]);
        candidata_.push_back(j);
        const auto v = evaluar_expresion(join_.condicion,
                                         ContextoFila{fuentes_, std::span<const std::size_t>(candidata_), &cache_});
        if (!v) return std::unexpected(v.error());
        return es_verdadero(*v);
    }

private:
    const std::vector<FuenteConsulta>& fuentes_;
    const JoinSql& join_;
    std::vector<std::size_t> candidata_;
    CacheColumnas cache_;
};

// Candidates by plain text and by the whole part of the numeric view. The values are
// cells of the tables, alive for the whole join.
class Indice {
public:
    void agregar(const ValorCelda& v, std::size_t i) {
        if (v.es_vacia()) return;
        solo_numeros_ = solo_numeros_ && v.es_numero();
        valores_.emplace_back(&v, i);
        if (const auto n = valor_a_numero(v)) por_cubeta_.emplace_back(cubeta(*n), i);
    }
    void reservar(std::size_t n) {
        valores_.reserve(n);
        por_cubeta_.reserve(n);
    }
    // Once every value is in.
    void terminar() { std::sort(por_cubeta_.begin(), por_cubeta_.end()); }

    // Ascending and without repeats.
    void candidatos(const ValorCelda& v, std::vector<std::size_t>& salida) {
        salida.clear();
        if (v.es_vacia()) return;
        // Two numbers are equal only by value, within the buckets below: a number looks at
        // the texts only when the index holds something else than numbers.
        if (!(v.es_numero() && solo_numeros_)) {
            if (!con_textos_) {
                for (const auto& [valor, i] : valores_) por_texto_[valor->a_texto()].push_back(i);
                con_textos_ = true;
            }
            if (const auto it = por_texto_.find(v.a_texto()); it != por_texto_.end())
                salida.insert(salida.end(), it->second.begin(), it->second.end());
        }
        if (const auto n = valor_a_numero(v)) {
            // The buckets next to the value's, side by side in the sorted list.
            const long long b = cubeta(*n);
            const long long desde = b > std::numeric_limits<long long>::min() ? b - 1 : b;
            const long long hasta = b < std::numeric_limits<long long>::max() ? b + 1 : b;
            auto it = std::lower_bound(por_cubeta_.begin(), por_cubeta_.end(), std::pair<long long, std::size_t>{desde, 0});
            for (; it != por_cubeta_.end() && it->first <= hasta; ++it) salida.push_back(it->second);
        }
        if (salida.size() > 1 && !std::is_sorted(salida.begin(), salida.end())) std::sort(salida.begin(), salida.end());
        salida.erase(std::unique(salida.begin(), salida.end()), salida.end());
    }

private:
    // Two numbers less than 1e-9 apart have whole parts at most one apart.
    static long long cubeta(double n) { return tabro::a_entero_saturado(std::floor(n)); }

    std::vector<std::pair<const ValorCelda*, std::size_t>> valores_;
    std::vector<std::pair<long long, std::size_t>> por_cubeta_;  // sorted once complete
    std::unordered_map<std::string, std::vector<std::size_t>> por_texto_;  // made when first needed
    bool con_textos_ = false;
    bool solo_numeros_ = true;
};

}  // namespace

ResultadoUnion unir_por_bucles(const std::vector<FuenteConsulta>& fuentes, const FilasCombinadas& filas,
                               const JoinSql& join) {
    const std::size_t n = fuentes.back().tabla->filas.size();
    FilasCombinadas salida(fuentes.size());
    Comprobador c(fuentes, join);
    if (join.tipo == TipoJoin::Right) {
        for (std::size_t j = 0; j < n; ++j) {
            bool alguna = false;
            for (std::size_t r = 0; r < filas.size(); ++r) {
                const auto ok = c.coincide(filas[r], j);
                if (!ok) return std::unexpected(ok.error());
                if (*ok) {
                    salida.agregar(filas[r], j);
                    alguna = true;
                }
            }
            if (!alguna) salida.agregar_solo_ultima(j);
        }
        return salida;
    }
    for (std::size_t r = 0; r < filas.size(); ++r) {
        bool alguna = false;
        for (std::size_t j = 0; j < n; ++j) {
            const auto ok = c.coincide(filas[r], j);
            if (!ok) return std::unexpected(ok.error());
            if (*ok) {
                salida.agregar(filas[r], j);
                alguna = true;
            }
        }
        if (!alguna && join.tipo == TipoJoin::Left) salida.agregar(filas[r], kSinFila);
    }
    return salida;
}

std::optional<ResultadoUnion> unir_por_igualdad(const std::vector<FuenteConsulta>& fuentes,
                                                const FilasCombinadas& filas, const JoinSql& join) {
    const auto* igualdad = std::get_if<ExpresionSql::Binaria>(&join.condicion.nodo);
    if (!igualdad || igualdad->operador != OperadorBinarioSql::Igual) return std::nullopt;
    const auto* izq = std::get_if<ExpresionSql::Columna>(&igualdad->izquierda->nodo);
    const auto* der = std::get_if<ExpresionSql::Columna>(&igualdad->derecha->nodo);
    if (!izq || !der) return std::nullopt;
    const auto ri = resolver_columna(fuentes, izq->tabla, izq->nombre);
    const auto rd = resolver_columna(fuentes, der->tabla, der->nombre);
    if (!ri || !rd) return std::nullopt;
    const std::size_t nueva = fuentes.size() - 1;
    if ((ri->first == nueva) == (rd->first == nueva)) return std::nullopt;
    for (const auto& f : fuentes)
        if (!f.tabla) return std::nullopt;
    const bool nueva_a_la_izquierda = ri->first == nueva;
    const auto [fuente_previa, col_previa] = nueva_a_la_izquierda ? *rd : *ri;
    const std::size_t col_nueva = nueva_a_la_izquierda ? ri->second : rd->second;

    const TablaDatos& tabla_nueva = *fuentes.back().tabla;
    const TablaDatos& tabla_previa = *fuentes[fuente_previa].tabla;
    auto valor_previo = [&](FilaCombinada f) -> const ValorCelda& {
        static const ValorCelda kVacia;
        return f[fuente_previa] == kSinFila ? kVacia : leer_celda(tabla_previa, f[fuente_previa], col_previa);
    };
    // The ON condition on one pair, as its evaluation gives it: the equality of the two
    // cells (an empty one, padding included, gives NULL and so no match), operands in
    // written order.
    auto coincide = [&](FilaCombinada previa, std::size_t j) {
        const ValorCelda& a = valor_previo(previa);
        const ValorCelda& b = leer_celda(tabla_nueva, j, col_nueva);
        return (nueva_a_la_izquierda ? valores_iguales(b, a) : valores_iguales(a, b)) == ResultadoIgualdad::Iguales;
    };

    FilasCombinadas salida(fuentes.size());
    std::vector<std::size_t> candidatos;
    Indice indice;
    if (join.tipo == TipoJoin::Right) {
        indice.reservar(filas.size());
        for (std::size_t r = 0; r < filas.size(); ++r) indice.agregar(valor_previo(filas[r]), r);
        indice.terminar();
        for (std::size_t j = 0; j < tabla_nueva.filas.size(); ++j) {
            bool alguna = false;
            indice.candidatos(leer_celda(tabla_nueva, j, col_nueva), candidatos);
            for (const std::size_t r : candidatos) {
                if (coincide(filas[r], j)) {
                    salida.agregar(filas[r], j);
                    alguna = true;
                }
            }
            if (!alguna) salida.agregar_solo_ultima(j);
        }
        return salida;
    }
    indice.reservar(tabla_nueva.filas.size());
    for (std::size_t j = 0; j < tabla_nueva.filas.size(); ++j) indice.agregar(leer_celda(tabla_nueva, j, col_nueva), j);
    indice.terminar();
    salida.reservar(filas.size());
    for (std::size_t r = 0; r < filas.size(); ++r) {
        bool alguna = false;
        indice.candidatos(valor_previo(filas[r]), candidatos);
        for (const std::size_t j : candidatos) {
            if (coincide(filas[r], j)) {
                salida.agregar(filas[r], j);
                alguna = true;
            }
        }
        if (!alguna && join.tipo == TipoJoin::Left) salida.agregar(filas[r], kSinFila);
    }
    return salida;
}

}  // namespace sulko::interno
