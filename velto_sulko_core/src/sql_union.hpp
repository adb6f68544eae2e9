// Joining one more source onto the working rows of a query. The nested loops are the
// definition; an equality of two columns takes a hash path that gives the very same rows
// in the very same order.
#pragma once

#include "velto_sulko_core/sql_motor.hpp"

namespace sulko::interno {

using ResultadoUnion = std::expected<FilasCombinadas, std::string>;

// `fuentes` already ends with the joined source; `filas` has one entry per earlier source.
ResultadoUnion unir_por_bucles(const std::vector<FuenteConsulta>& fuentes, const FilasCombinadas& filas,
                               const JoinSql& join);
// Nothing when the ON condition is not `column = column` between the joined source and
// an earlier one.
std::optional<ResultadoUnion> unir_por_igualdad(const std::vector<FuenteConsulta>& fuentes,
                                                const FilasCombinadas& filas, const JoinSql& join);

inline ResultadoUnion unir(const std::vector<FuenteConsulta>& fuentes, const FilasCombinadas& filas,
                           const JoinSql& join) {
    if (auto r = unir_por_igualdad(fuentes, filas, join)) return std::move(*r);
    return unir_por_bucles(fuentes, filas, join);
}

}  // namespace sulko::interno
