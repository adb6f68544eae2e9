// Joining one more source onto the working rows of a query. The nested loops are the
// definition; an equality of two columns takes a hash path that gives the very same rows
// in the very same order, and knows how many it makes before it makes any.
#pragma once

#include "velto_sulko_core/sql_motor.hpp"

#include <functional>
#include <memory>
#include <span>

namespace sulko::interno {

using ResultadoUnion = std::expected<FilasCombinadas, std::string>;

// Looks at a stop request on the first call and once every so many after, so that a loop
// may ask on every row.
class Vigia {
public:
    explicit Vigia(std::stop_token parada) : parada_(std::move(parada)) {}
    bool detenida() noexcept { return (vueltas_++ & 4095) == 0 && parada_.stop_requested(); }

private:
    std::stop_token parada_;
    std::uint32_t vueltas_ = 0;
};

// The bytes a statement may fill: the limit given, else what the system has available,
// asked of it only once something large is to be built.
class Memoria {
public:
    explicit Memoria(std::optional<std::size_t> dada) : bytes_(dada) {}
    std::size_t operator()();
    // Whether `bytes` fit; up to a megabyte fits without asking.
    bool caben(std::size_t bytes) { return bytes <= (std::size_t{1} << 20) || bytes <= (*this)(); }

private:
    std::optional<std::size_t> bytes_;
};
// A size in whole megabytes, rounded up.
std::string megabytes(std::size_t bytes);

// What a join does with the rows it makes, beyond keeping them in its order.
struct ReglasUnion {
    const ExpresionSql* donde = nullptr;   // kept only where this holds (WHERE, over every source)
    CacheColumnas* cache = nullptr;        // the statement's, for `donde`
    std::optional<std::size_t> primeras;   // the join ends once it keeps this many
    Memoria* memoria = nullptr;            // what the kept rows may take; none: no limit
    std::stop_token parada;
    // Each row, as it is made, is handed here instead of being kept (false: no more are
    // wanted); the join then keeps nothing and needs no memory for its rows.
    std::function<std::expected<bool, std::string>(FilaCombinada)> destino;
    // With a destination and without `donde`: once the first row is handed over, the
    // count of the others, where the join knows how many rows it makes, instead of them.
    std::function<void(std::size_t)> resto;
    // Told now and then the share of the join's rows made so far (of the pairs of rows it
    // has looked at, for the nested loops).
    std::function<void(double)> progreso;
    // With a destination: the most rows it may be handed one by one. A join that knows
    // ahead it would make more (an equality, by the counts of its keys) is refused before
    // it makes any; one whose rows are counted (`resto`) is not.
    std::optional<std::size_t> entregadas_maximas;
    // What each kept row costs the stage after the join (the result's row it becomes): a
    // join that knows its size ahead is refused when its rows and theirs cannot fit.
    std::size_t bytes_despues = 0;
};

// `fuentes` already ends with the joined source; `filas` has one entry per earlier source.
// The rows kept are those the plain join would give, in its order, that `donde` keeps, up
// to `primeras`; `donde` is evaluated as the rows are made, and a fault of it is returned
// only once the join has run to its end without a fault of its own, as when WHERE follows
// the whole join.
ResultadoUnion unir_por_bucles(const std::vector<FuenteConsulta>& fuentes, const FilasCombinadas& filas,
                               const JoinSql& join, const ReglasUnion& reglas = {});
// Nothing when the ON condition is not `column = column` between the joined source and
// an earlier one.
std::optional<ResultadoUnion> unir_por_igualdad(const std::vector<FuenteConsulta>& fuentes,
                                                const FilasCombinadas& filas, const JoinSql& join,
                                                const ReglasUnion& reglas = {});

// The rows an equality of two columns (as unir_por_igualdad takes) makes before WHERE,
// counted from the values on each side without making them; nothing for any other join.
std::optional<std::size_t> filas_de_union(const std::vector<FuenteConsulta>& fuentes, const FilasCombinadas& filas,
                                          const JoinSql& join);

// The rows an equality of two columns (as unir_por_igualdad takes) makes, by value and
// without making them: the outer side's rows in order (the working rows, or the joined
// table's rows for a RIGHT JOIN), each with the distinct values of the inner side it
// matches, and the value of each inner row (a row of the joined table, or a working row for
// a RIGHT JOIN). The join's rows are, for each outer row in order, the inner rows of its
// values in order; an outer row without any is padded once unless the join is INNER.
class ParesPorValor {
public:
    // Nothing for any other join.
    static std::unique_ptr<ParesPorValor> de(const std::vector<FuenteConsulta>& fuentes, const FilasCombinadas& filas,
                                             const JoinSql& join);
    virtual ~ParesPorValor() = default;

    virtual bool derecha() const noexcept = 0;
    virtual bool rellenar() const noexcept = 0;
    virtual std::size_t externas() const noexcept = 0;
    virtual std::size_t internas() const noexcept = 0;
    virtual std::size_t valores() const noexcept = 0;  // distinct values of the inner side, numbered from 0
    // The values outer row `o` matches, ascending; valid until the next call.
    virtual std::span<const std::size_t> coincidentes(std::size_t o) = 0;
    // Inner row j's value; SIZE_MAX for an empty cell, which matches nothing.
    virtual std::size_t valor_de_fila(std::size_t j) const noexcept = 0;
};

inline ResultadoUnion unir(const std::vector<FuenteConsulta>& fuentes, const FilasCombinadas& filas,
                           const JoinSql& join, const ReglasUnion& reglas = {}) {
    if (auto r = unir_por_igualdad(fuentes, filas, join, reglas)) return std::move(*r);
    return unir_por_bucles(fuentes, filas, join, reglas);
}

}  // namespace sulko::interno
