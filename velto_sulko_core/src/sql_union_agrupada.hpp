// A grouped query over one equality join, gathered from each side's rows by key instead of
// from the join's rows one by one. The join's rows are, for each outer row in order, the
// inner rows of the values it matches; so a group's COUNT is a sum of per-row counts, its
// SUM a sum of per-value sums, and so on, without the product of the two sides ever being
// walked. The path is taken only where it gives provably the very values the rows give one
// by one (see agrupar_por_claves); anywhere else nothing is gathered and the rows are made.
#pragma once

#include "sql_agregacion.hpp"
#include "sql_union.hpp"

#include <functional>
#include <stop_token>

namespace sulko::interno {

// What the path needs of the statement besides the aggregation and the join.
struct ConsultaPorClaves {
    const std::vector<FuenteConsulta>& fuentes;  // the two sources, the joined one last
    const FilasCombinadas& filas;                // the working rows before the join
    const ExpresionSql* donde = nullptr;          // WHERE, if any
    const std::vector<ExpresionSql>& claves;     // GROUP BY
    CacheColumnas& cache;
    std::stop_token parada;
    std::function<void(double)> progreso;        // the share of the work done, now and then
};

// Gathers the groups and calls of `agregacion` (built over the same sources, keys and calls)
// from `pares`, when:
// - every call is COUNT(*), or COUNT, SUM, AVG, MIN or MAX of a column of one side, without
//   DISTINCT (a call without argument keeps its own fault);
// - GROUP BY's expressions read one side only, or none;
// - WHERE is an AND of conditions that each read one side only, and none of them fails on
//   any row of its side;
// - each group's SUM and AVG add whole numbers whose magnitudes sum to at most 2^53, where
//   adding them one by one is exact in any order;
// - MIN and MAX whose best is told from summaries of several rows (of the inner side's
//   column under grouping by the outer side, of either side's under grouping by the inner
//   side) meet values of one kind, without NaN, where their order is transitive.
// True when gathered; also when GROUP BY's keys fail on an outer row, with that fault in
// agregacion.fallo(), the one the rows one by one meet first. False when not taken (an inner
// key that fails is one reason): nothing is gathered then. The stop request ends it with
// its fault.
std::expected<bool, std::string> agrupar_por_claves(Agregacion& agregacion, ParesPorValor& pares,
                                                    const ConsultaPorClaves& consulta);

}  // namespace sulko::interno
