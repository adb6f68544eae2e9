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

#include "tabro_core/cargadores.hpp"
#include "tabro_core/numeros.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ranges>
#include <unordered_map>

namespace sulko::interno {

namespace {

// Checks one candidate pair with the ON condition.
class Comprobador {
public:
    Comprobador(const std::vector<FuenteConsulta>& fuentes, const JoinSql& join) : fuentes_(fuentes), join_(join) {
        candidata_.reserve(fuentes.size());
    }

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

// Where a join's rows go: kept in the join's order unless WHERE drops them, up to the
// rows asked for, within the memory given.
class Salida {
public:
    Salida(const std::vector<FuenteConsulta>& fuentes, const ReglasUnion& reglas)
        : fuentes_(fuentes), reglas_(reglas), filas_(fuentes.size()), vigia_(reglas.parada) {
        fila_.reserve(fuentes.size());
        // The rows a limited join keeps, up to those it keeps before the memory is asked about.
        if (reglas.primeras) filas_.reservar(std::min(*reglas.primeras, kFilasSinPreguntar));
    }

    // Refuses, before any row is made, a join known to make `total` rows that it would keep
    // and that cannot fit.
    std::expected<void, std::string> estimar(std::size_t total) {
        if (reglas_.donde) return {};
        const std::size_t kept = std::min(total, reglas_.primeras.value_or(SIZE_MAX));
        if (kept > kFilasSinPreguntar && kept > maximo()) return std::unexpected(demasiadas(kept, ""));
        return {};
    }

    // Once per pair of rows looked at: the stop request.
    std::expected<void, std::string> vuelta() {
        if (vigia_.detenida()) return std::unexpected(std::string(kTextoSqlDetenido));
        return {};
    }

    // A joined row: `previa`'s entries (none: kSinFila in each) and `ultima`. False once
    // the join has every row it needs.
    std::expected<bool, std::string> agregar(const FilaCombinada* previa, std::size_t ultima) {
        fila_.clear();
        for (std::size_t k = 0; k + 1 < fuentes_.size(); ++k) fila_.push_back(previa ? (*previa)[k] : kSinFila);
        fila_.push_back(ultima);
        const FilaCombinada fila{std::span<const std::size_t>(fila_)};
        if (reglas_.donde) {
            if (fallo_donde_) return true;
            const auto v = evaluar_expresion(*reglas_.donde, ContextoFila{fuentes_, fila, reglas_.cache});
            if (!v) {
                // The join goes on without keeping rows: a fault of its own comes first.
                fallo_donde_ = v.error();
                return true;
            }
            if (!es_verdadero(*v)) return true;
        }
        if (reglas_.primeras && filas_.size() >= *reglas_.primeras) return false;
        if (filas_.size() >= kFilasSinPreguntar && filas_.size() >= maximo())
            return std::unexpected(demasiadas(filas_.size(), "más de "));
        filas_.agregar(fila);
        return !reglas_.primeras || filas_.size() < *reglas_.primeras;
    }

    // The rows kept, once the join is over: `ultimo` is the outcome of the last step.
    ResultadoUnion terminar(std::expected<bool, std::string> ultimo = true) && {
        if (!ultimo) return std::unexpected(std::move(ultimo.error()));
        if (fallo_donde_) return std::unexpected(std::move(*fallo_donde_));
        return std::move(filas_);
    }

private:
    // Rows kept before the memory is asked about.
    static constexpr std::size_t kFilasSinPreguntar = 4096;

    // What one kept row takes, with room for its array's growth.
    std::size_t bytes_por_fila() const { return 2 * std::max<std::size_t>(fuentes_.size(), 1) * sizeof(std::size_t); }
    std::size_t memoria() const { return reglas_.memoria ? (*reglas_.memoria)() : SIZE_MAX; }
    std::size_t maximo() {
        if (!maximo_) maximo_ = memoria() / bytes_por_fila();
        return *maximo_;
    }

    std::string demasiadas(std::size_t filas, std::string_view mas_de) const {
        const std::size_t bytes = filas > SIZE_MAX / bytes_por_fila() ? SIZE_MAX : filas * bytes_por_fila();
        return "El JOIN con '" + fuentes_.back().clave + "' daría " + std::string(mas_de) + std::to_string(filas) +
               " filas: necesitaría " + std::string(mas_de.empty() ? "unos " : mas_de) + megabytes(bytes) +
               " MB de memoria y solo hay " + megabytes(memoria()) + " MB disponibles.";
    }

    const std::vector<FuenteConsulta>& fuentes_;
    const ReglasUnion& reglas_;
    FilasCombinadas filas_;
    Vigia vigia_;
    std::optional<std::size_t> maximo_;
    std::vector<std::size_t> fila_;
    std::optional<std::string> fallo_donde_;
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

// The loops of a join in its order. Each outer row (a row of the joined source for a RIGHT
// JOIN, else a working row) is paired with its candidates in order (`internas`, a span of
// row numbers of the other side); `coincide` decides a pair. An outer row without a match
// is padded when `rellenar`.
template <class Internas, class Coincide>
ResultadoUnion recorrer(Salida& salida, const FilasCombinadas& filas, bool derecha, bool rellenar,
                        std::size_t externas, Internas&& internas, Coincide&& coincide) {
    for (std::size_t o = 0; o < externas; ++o) {
        if (auto v = salida.vuelta(); !v) return std::unexpected(v.error());
        bool alguna = false;
        for (const std::size_t i : internas(o)) {
            const std::size_t r = derecha ? i : o, j = derecha ? o : i;
            const FilaCombinada previa = filas[r];
            const std::expected<bool, std::string> ok = coincide(previa, j);
            if (!ok) return std::unexpected(ok.error());
            if (!*ok) continue;
            alguna = true;
            auto sigue = salida.agregar(&previa, j);
            if (!sigue || !*sigue) return std::move(salida).terminar(std::move(sigue));
        }
        if (!alguna && rellenar) {
            const FilaCombinada previa = derecha ? FilaCombinada{} : filas[o];
            auto sigue = derecha ? salida.agregar(nullptr, o) : salida.agregar(&previa, kSinFila);
            if (!sigue || !*sigue) return std::move(salida).terminar(std::move(sigue));
        }
    }
    return std::move(salida).terminar();
}

}  // namespace

std::size_t Memoria::operator()() {
    if (!bytes_) bytes_ = tabro::memoria_disponible();
    return *bytes_;
}

std::string megabytes(std::size_t bytes) {
    return std::to_string(bytes / (std::size_t{1} << 20) + (bytes % (std::size_t{1} << 20) != 0 ? 1 : 0));
}

ResultadoUnion unir_por_bucles(const std::vector<FuenteConsulta>& fuentes, const FilasCombinadas& filas,
                               const JoinSql& join, const ReglasUnion& reglas) {
    const std::size_t n = fuentes.back().tabla->filas.size();
    Salida salida(fuentes, reglas);
    Comprobador c(fuentes, join);
    // A condition without columns holds for every pair or for none: the size of the join
    // is known before it is made.
    const bool constante = !algun_nodo(join.condicion, [](const ExpresionSql& e) {
        return std::holds_alternative<ExpresionSql::Columna>(e.nodo);
    });
    if (constante && !filas.empty() && n > 0) {
        const auto ok = c.coincide(filas[0], 0);
        if (!ok) return std::unexpected(ok.error());
        const std::size_t todas = filas.size() > SIZE_MAX / n ? SIZE_MAX : filas.size() * n;
        const std::size_t total = *ok ? todas : join.tipo == TipoJoin::Inner ? 0
                                            : join.tipo == TipoJoin::Left  ? filas.size()
                                                                           : n;
        if (auto e = salida.estimar(total); !e) return std::unexpected(e.error());
    }
    const auto par = [&](FilaCombinada previa, std::size_t j) -> std::expected<bool, std::string> {
        if (auto v = salida.vuelta(); !v) return std::unexpected(v.error());
        return c.coincide(previa, j);
    };
    // Every row of the other side, in order.
    const bool derecha = join.tipo == TipoJoin::Right;
    const std::size_t otras = derecha ? filas.size() : n;
    return recorrer(salida, filas, derecha, join.tipo != TipoJoin::Inner, derecha ? n : filas.size(),
                    [otras](std::size_t) { return std::views::iota(std::size_t{0}, otras); }, par);
}

std::optional<ResultadoUnion> unir_por_igualdad(const std::vector<FuenteConsulta>& fuentes,
                                                const FilasCombinadas& filas, const JoinSql& join,
                                                const ReglasUnion& reglas) {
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

    Salida salida(fuentes, reglas);
    std::vector<std::size_t> candidatos;
    Indice indice;
    const auto es_par = [&](FilaCombinada previa, std::size_t j) -> std::expected<bool, std::string> {
        return coincide(previa, j);
    };
    if (join.tipo == TipoJoin::Right) {
        indice.reservar(filas.size());
        for (std::size_t r = 0; r < filas.size(); ++r) indice.agregar(valor_previo(filas[r]), r);
        indice.terminar();
        const auto internas = [&](std::size_t j) {
            indice.candidatos(leer_celda(tabla_nueva, j, col_nueva), candidatos);
            return std::span<const std::size_t>(candidatos);
        };
        return recorrer(salida, filas, true, true, tabla_nueva.filas.size(), internas, es_par);
    }
    indice.reservar(tabla_nueva.filas.size());
    for (std::size_t j = 0; j < tabla_nueva.filas.size(); ++j) indice.agregar(leer_celda(tabla_nueva, j, col_nueva), j);
    indice.terminar();
    const auto internas = [&](std::size_t r) {
        indice.candidatos(valor_previo(filas[r]), candidatos);
        return std::span<const std::size_t>(candidatos);
    };
    return recorrer(salida, filas, false, join.tipo == TipoJoin::Left, filas.size(), internas, es_par);
}

}  // namespace sulko::interno
