// JOIN by nested loops, and the hash path for an equality of two columns.
//
// The hash path files one side's rows by exact value: rows of one value give one answer to
// the ON equality, so each distinct value is checked once against a probe, and a match is a
// whole list of rows, in order. Equality between values is tolerant (numbers within 1e-9, a
// number against a text through their numeric views, else plain texts), so each distinct
// value is filed under its plain text and under the whole part of its numeric view, and a
// probe looks at its own text and at the neighbouring whole parts; every candidate value is
// checked with the equality the ON condition computes. A pair that is no candidate can only
// give false or NULL, and never an error, because both columns resolved. Counting the rows
// of the matching values tells how many rows the join makes before it makes any.
#include "sql_union.hpp"

#include "sql_grupos.hpp"

#include "tabro_core/cargadores.hpp"
#include "tabro_core/numeros.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ranges>
#include <tuple>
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
// rows asked for, within the memory given; or handed on as they are made.
class Salida {
public:
    Salida(const std::vector<FuenteConsulta>& fuentes, const ReglasUnion& reglas)
        : fuentes_(fuentes), reglas_(reglas), filas_(fuentes.size()), vigia_(reglas.parada) {
        fila_.reserve(fuentes.size());
        // The rows a limited join keeps, up to those it keeps before the memory is asked about.
        if (reglas.primeras && !reglas.destino) filas_.reservar(std::min(*reglas.primeras, kFilasSinPreguntar));
    }

    // The join is known to make `total` rows before WHERE: one that keeps them is refused
    // now when those it would keep cannot fit, and its progress follows the rows made.
    std::expected<void, std::string> estimar(std::size_t total) {
        total_ = total;
        if (reglas_.destino) {
            // Rows counted rather than handed on cost nothing each.
            const bool contadas = reglas_.resto && !reglas_.donde;
            if (!contadas && reglas_.entregadas_maximas && total > *reglas_.entregadas_maximas)
                return std::unexpected(demasiadas_una_a_una(total));
            return {};
        }
        if (reglas_.donde) return {};
        const std::size_t kept = std::min(total, reglas_.primeras.value_or(SIZE_MAX));
        if (kept > kFilasSinPreguntar && kept > maximo()) return std::unexpected(demasiadas(kept, ""));
        // Room for the very rows it keeps: an array that grows holds its old room and the
        // new one at once.
        filas_.reservar(kept);
        return {};
    }

    // Whether knowing the join's size ahead serves: a join that ends after a few rows
    // needs neither the refusal nor the progress.
    bool quiere_total() const {
        return !reglas_.primeras || *reglas_.primeras > kFilasSinPreguntar || reglas_.destino;
    }

    // The join looks at `n` pairs of rows, one by one: its progress follows them.
    void por_pares(std::size_t n) { pares_ = n; }

    // Once per outer row: the stop request.
    std::expected<void, std::string> vuelta() {
        if (vigia_.detenida()) return std::unexpected(std::string(kTextoSqlDetenido));
        return {};
    }
    // Once per pair of rows the nested loops look at: the same, and their progress.
    std::expected<void, std::string> vuelta_par() {
        if (pares_ && (++vistos_ & 4095) == 0) avanzar(vistos_, *pares_);
        return vuelta();
    }

    // A joined row: `previa`'s entries (none: kSinFila in each) and `ultima`. False once
    // the join has every row it needs.
    std::expected<bool, std::string> agregar(const FilaCombinada* previa, std::size_t ultima) {
        // An outer row may match millions: the stop request is looked at as rows are made too.
        if (vigia_.detenida()) return std::unexpected(std::string(kTextoSqlDetenido));
        fila_.clear();
        for (std::size_t k = 0; k + 1 < fuentes_.size(); ++k) fila_.push_back(previa ? (*previa)[k] : kSinFila);
        fila_.push_back(ultima);
        const FilaCombinada fila{std::span<const std::size_t>(fila_)};
        if (total_ && !pares_ && (++hechas_ & 4095) == 0) avanzar(hechas_, *total_);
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
        if (reglas_.destino) {
            auto sigue = reglas_.destino(fila);
            if (!sigue || !*sigue) return sigue;
            // The first row is all a count needs of the rows: the others are counted.
            if (reglas_.resto && total_ && !reglas_.donde) {
                reglas_.resto(*total_ - 1);
                return false;
            }
            return true;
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

    // What one kept row takes, with room for its array's growth, and what it costs after the join.
    std::size_t bytes_por_fila() const {
        return 2 * std::max<std::size_t>(fuentes_.size(), 1) * sizeof(std::size_t) + reglas_.bytes_despues;
    }
    std::size_t memoria() const { return reglas_.memoria ? (*reglas_.memoria)() : SIZE_MAX; }
    std::size_t maximo() {
        if (!maximo_) maximo_ = memoria() / bytes_por_fila();
        return *maximo_;
    }
    // Tells the progress when it has moved by a hundredth since it was last told.
    void avanzar(std::size_t hechos, std::size_t de) {
        if (!reglas_.progreso || de == 0) return;
        const double parte = std::min(1.0, static_cast<double>(hechos) / static_cast<double>(de));
        if (parte < dicho_ + 0.01) return;
        dicho_ = parte;
        reglas_.progreso(parte);
    }

    std::string demasiadas(std::size_t filas, std::string_view mas_de) const {
        const std::size_t bytes = filas > SIZE_MAX / bytes_por_fila() ? SIZE_MAX : filas * bytes_por_fila();
        return "El JOIN con '" + fuentes_.back().clave + "' daría " + std::string(mas_de) + std::to_string(filas) +
               " filas: necesitaría " + std::string(mas_de.empty() ? "unos " : mas_de) + megabytes(bytes) +
               " MB de memoria y solo hay " + megabytes(memoria()) + " MB disponibles.";
    }

    std::string demasiadas_una_a_una(std::size_t filas) const {
        return "El JOIN con '" + fuentes_.back().clave + "' daría " + std::to_string(filas) +
               " filas: agruparlas una a una tardaría demasiado (el máximo es " +
               std::to_string(*reglas_.entregadas_maximas) + ").";
    }

    const std::vector<FuenteConsulta>& fuentes_;
    const ReglasUnion& reglas_;
    FilasCombinadas filas_;
    Vigia vigia_;
    std::optional<std::size_t> maximo_;
    std::optional<std::size_t> total_, pares_;
    std::size_t hechas_ = 0, vistos_ = 0;
    double dicho_ = 0;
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

// One side of an equality join, its rows filed by exact value: each distinct value once,
// with its rows in order, and the candidates of a probe found among the distinct values.
class LadoIndexado {
public:
    // `valor(i)`: the value of the side's row i (a cell that outlives this), for i < n.
    template <class Valor>
    LadoIndexado(std::size_t n, Valor&& valor) {
        IndiceGrupos distintos;
        de_fila_.assign(n, kNinguno);
        for (std::size_t i = 0; i < n; ++i) {
            const ValorCelda& v = valor(i);
            if (v.es_vacia()) continue;
            const ValorCelda* uno[1] = {&v};
            bool nuevo = false;
            const std::size_t g = distintos.grupo(
                hash_de_clave(uno), [&](std::size_t d) { return iguales_exactos(*valores_[d], v); }, nuevo);
            if (nuevo) valores_.push_back(&v);
            de_fila_[i] = static_cast<std::uint32_t>(g);
        }
        distintos.soltar();
        inicio_.assign(valores_.size() + 1, 0);
        for (const std::uint32_t d : de_fila_)
            if (d != kNinguno) ++inicio_[d + 1];
        for (std::size_t d = 0; d < valores_.size(); ++d) inicio_[d + 1] += inicio_[d];
        filas_.resize(inicio_.back());
        VectorPaginado<std::size_t> siguiente(inicio_.begin(), inicio_.end() - 1);
        for (std::size_t i = 0; i < n; ++i)
            if (de_fila_[i] != kNinguno) filas_[siguiente[de_fila_[i]]++] = i;
        indice_.reservar(valores_.size());
        for (std::size_t d = 0; d < valores_.size(); ++d) indice_.agregar(*valores_[d], d);
        indice_.terminar();
    }

    // The distinct values that `coincide(valor)` says match the probe `u`, into `salida`.
    template <class Coincide>
    void coincidentes(const ValorCelda& u, Coincide&& coincide, std::vector<std::size_t>& salida) {
        indice_.candidatos(u, candidatos_);
        salida.clear();
        for (const std::size_t d : candidatos_)
            if (coincide(*valores_[d])) salida.push_back(d);
    }
    std::size_t distintos() const noexcept { return valores_.size(); }
    // Row i's value, or SIZE_MAX for an empty cell.
    std::size_t valor_de_fila(std::size_t i) const noexcept {
        return de_fila_[i] == kNinguno ? SIZE_MAX : std::size_t{de_fila_[i]};
    }
    // How many rows those values hold.
    std::size_t cuantas(std::span<const std::size_t> valores) const {
        std::size_t n = 0;
        for (const std::size_t d : valores) n += inicio_[d + 1] - inicio_[d];
        return n;
    }
    // Their rows, in order: a value's own list, or several merged into `mezcla`.
    std::span<const std::size_t> filas(std::span<const std::size_t> valores, std::vector<std::size_t>& mezcla) const {
        if (valores.empty()) return {};
        if (valores.size() == 1) return {filas_.data() + inicio_[valores[0]], inicio_[valores[0] + 1] - inicio_[valores[0]]};
        mezcla.clear();
        for (const std::size_t d : valores) mezcla.insert(mezcla.end(), filas_.begin() + static_cast<std::ptrdiff_t>(inicio_[d]),
                                                          filas_.begin() + static_cast<std::ptrdiff_t>(inicio_[d + 1]));
        std::sort(mezcla.begin(), mezcla.end());
        return mezcla;
    }

private:
    static constexpr std::uint32_t kNinguno = UINT32_MAX;

    std::vector<const ValorCelda*> valores_;  // each distinct value, by first appearance
    VectorPaginado<std::uint32_t> de_fila_;    // per row, its value; kNinguno: an empty cell, which matches nothing
    VectorPaginado<std::size_t> inicio_;       // value d's rows are filas_[inicio_[d], inicio_[d + 1])
    VectorPaginado<std::size_t> filas_;
    Indice indice_;
    std::vector<std::size_t> candidatos_;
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
    if (constante) {
        bool siempre = false;
        if (!filas.empty() && n > 0) {
            const auto ok = c.coincide(filas[0], 0);
            if (!ok) return std::unexpected(ok.error());
            siempre = *ok;
        }
        const std::size_t todas = n > 0 && filas.size() > SIZE_MAX / n ? SIZE_MAX : filas.size() * n;
        const std::size_t total = siempre ? todas : join.tipo == TipoJoin::Inner ? 0
                                                : join.tipo == TipoJoin::Left  ? filas.size()
                                                                               : n;
        if (auto e = salida.estimar(total); !e) return std::unexpected(e.error());
    }
    salida.por_pares(n > 0 && filas.size() > SIZE_MAX / n ? SIZE_MAX : filas.size() * n);
    const auto par = [&](FilaCombinada previa, std::size_t j) -> std::expected<bool, std::string> {
        if (auto v = salida.vuelta_par(); !v) return std::unexpected(v.error());
        return c.coincide(previa, j);
    };
    // Every row of the other side, in order.
    const bool derecha = join.tipo == TipoJoin::Right;
    const std::size_t otras = derecha ? filas.size() : n;
    return recorrer(salida, filas, derecha, join.tipo != TipoJoin::Inner, derecha ? n : filas.size(),
                    [otras](std::size_t) { return std::views::iota(std::size_t{0}, otras); }, par);
}

namespace {

// An equality of two columns between the joined source and an earlier one, as the hash
// path reads it.
struct Igualdad {
    const TablaDatos* nueva = nullptr;  // the joined source's table
    std::size_t col_nueva = 0;
    const TablaDatos* previa = nullptr;  // the earlier source's table
    std::size_t fuente_previa = 0, col_previa = 0;
    bool nueva_a_la_izquierda = false;

    const ValorCelda& valor_previo(FilaCombinada f) const {
        static const ValorCelda kVacia;
        return f[fuente_previa] == kSinFila ? kVacia : leer_celda(*previa, f[fuente_previa], col_previa);
    }
    const ValorCelda& valor_nuevo(std::size_t j) const { return leer_celda(*nueva, j, col_nueva); }
    // The ON condition on two values, as its evaluation gives it: their equality (an empty
    // one, padding included, gives NULL and so no match), operands in written order.
    bool coinciden(const ValorCelda& previo, const ValorCelda& nuevo) const {
        return (nueva_a_la_izquierda ? valores_iguales(nuevo, previo) : valores_iguales(previo, nuevo)) ==
               ResultadoIgualdad::Iguales;
    }
};

std::optional<Igualdad> igualdad_de(const std::vector<FuenteConsulta>& fuentes, const JoinSql& join) {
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
    Igualdad e;
    e.nueva_a_la_izquierda = ri->first == nueva;
    std::tie(e.fuente_previa, e.col_previa) = e.nueva_a_la_izquierda ? *rd : *ri;
    e.col_nueva = e.nueva_a_la_izquierda ? ri->second : rd->second;
    e.nueva = fuentes.back().tabla;
    e.previa = fuentes[e.fuente_previa].tabla;
    return e;
}

// The equality join's two sides: the outer one walked in order (the joined table's rows for
// a RIGHT JOIN, else the working rows), the inner one filed by value.
class UnionPorIgualdad {
public:
    UnionPorIgualdad(const Igualdad& e, const FilasCombinadas& filas, TipoJoin tipo)
        : e_(e), filas_(filas), derecha_(tipo == TipoJoin::Right), rellenar_(tipo != TipoJoin::Inner),
          interno_(derecha_ ? LadoIndexado(filas.size(), [&](std::size_t r) -> const ValorCelda& {
                                  return e.valor_previo(filas[r]);
                              })
                            : LadoIndexado(e.nueva->filas.size(),
                                           [&](std::size_t j) -> const ValorCelda& { return e.valor_nuevo(j); })) {}

    std::size_t externas() const { return derecha_ ? e_.nueva->filas.size() : filas_.size(); }
    std::size_t internas() const { return derecha_ ? filas_.size() : e_.nueva->filas.size(); }
    bool derecha() const noexcept { return derecha_; }
    bool rellenar() const noexcept { return rellenar_; }
    const LadoIndexado& interno() const noexcept { return interno_; }

    // The values of the inner side that outer row `o` matches: remembered from counting
    // the rows, when that was done and found at most one.
    std::span<const std::size_t> coincidentes(std::size_t o) {
        if (!unico_.empty() && unico_[o] != kVarios) {
            if (unico_[o] == kNinguno) return {};
            valores_.assign(1, unico_[o]);
            return valores_;
        }
        return buscar(o);
    }

    // The rows the join makes: every match, and each outer row without one when padded.
    std::size_t total() {
        std::size_t n = 0;
        unico_.assign(externas(), kVarios);
        for (std::size_t o = 0; o < externas(); ++o) {
            const auto valores = buscar(o);
            if (valores.size() <= 1) unico_[o] = valores.empty() ? kNinguno : static_cast<std::uint32_t>(valores[0]);
            const std::size_t k = interno_.cuantas(valores);
            const std::size_t mas = k == 0 && rellenar_ ? 1 : k;
            n = SIZE_MAX - n < mas ? SIZE_MAX : n + mas;
        }
        return n;
    }

    ResultadoUnion recorrer_con(Salida& salida) {
        const auto internas = [&](std::size_t o) { return interno_.filas(coincidentes(o), mezcla_); };
        const auto siempre = [](FilaCombinada, std::size_t) -> std::expected<bool, std::string> { return true; };
        return recorrer(salida, filas_, derecha_, rellenar_, externas(), internas, siempre);
    }

private:
    static constexpr std::uint32_t kNinguno = UINT32_MAX, kVarios = UINT32_MAX - 1;

    std::span<const std::size_t> buscar(std::size_t o) {
        if (derecha_) {
            const ValorCelda& nuevo = e_.valor_nuevo(o);
            interno_.coincidentes(nuevo, [&](const ValorCelda& previo) { return e_.coinciden(previo, nuevo); }, valores_);
        } else {
            const ValorCelda& previo = e_.valor_previo(filas_[o]);
            interno_.coincidentes(previo, [&](const ValorCelda& nuevo) { return e_.coinciden(previo, nuevo); }, valores_);
        }
        return valores_;
    }

    const Igualdad& e_;
    const FilasCombinadas& filas_;
    bool derecha_, rellenar_;
    LadoIndexado interno_;
    std::vector<std::size_t> valores_, mezcla_;
    std::vector<std::uint32_t> unico_;  // per outer row: its one value, kNinguno or kVarios
};

}  // namespace

std::optional<ResultadoUnion> unir_por_igualdad(const std::vector<FuenteConsulta>& fuentes,
                                                const FilasCombinadas& filas, const JoinSql& join,
                                                const ReglasUnion& reglas) {
    const auto e = igualdad_de(fuentes, join);
    if (!e) return std::nullopt;
    UnionPorIgualdad u(*e, filas, join.tipo);
    Salida salida(fuentes, reglas);
    if (salida.quiere_total())
        if (auto ok = salida.estimar(u.total()); !ok) return std::unexpected(ok.error());
    return u.recorrer_con(salida);
}

std::optional<std::size_t> filas_de_union(const std::vector<FuenteConsulta>& fuentes, const FilasCombinadas& filas,
                                          const JoinSql& join) {
    const auto e = igualdad_de(fuentes, join);
    if (!e) return std::nullopt;
    return UnionPorIgualdad(*e, filas, join.tipo).total();
}

namespace {

class ParesDeIgualdad final : public ParesPorValor {
public:
    ParesDeIgualdad(const Igualdad& igualdad, const FilasCombinadas& filas, TipoJoin tipo)
        : e_(igualdad), u_(e_, filas, tipo) {}

    bool derecha() const noexcept override { return u_.derecha(); }
    bool rellenar() const noexcept override { return u_.rellenar(); }
    std::size_t externas() const noexcept override { return u_.externas(); }
    std::size_t internas() const noexcept override { return u_.internas(); }
    std::size_t valores() const noexcept override { return u_.interno().distintos(); }
    std::span<const std::size_t> coincidentes(std::size_t o) override { return u_.coincidentes(o); }
    std::size_t valor_de_fila(std::size_t j) const noexcept override { return u_.interno().valor_de_fila(j); }

private:
    Igualdad e_;
    UnionPorIgualdad u_;  // reads e_
};

}  // namespace

std::unique_ptr<ParesPorValor> ParesPorValor::de(const std::vector<FuenteConsulta>& fuentes,
                                                 const FilasCombinadas& filas, const JoinSql& join) {
    const auto e = igualdad_de(fuentes, join);
    if (!e) return nullptr;
    return std::make_unique<ParesDeIgualdad>(*e, filas, join.tipo);
}

}  // namespace sulko::interno
