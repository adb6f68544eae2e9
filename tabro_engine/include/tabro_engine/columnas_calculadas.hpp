// Table-wide uses of formulas: a whole column filled from a formula (all rows or none),
// and whether a formula reads only its own row.
#pragma once

#include "tabro_engine/evaluador.hpp"

#include <cstddef>
#include <expected>
#include <string_view>

namespace tabro {

// Evaluates the formula on every row against the table as it was, then writes the values
// into the column of that name (appended when absent) with the given type. On any error
// the table is untouched. Only values are written; the column's formula is left alone.
std::expected<std::size_t, ErrorFormula> agregar_columna_calculada(TablaDatos& tabla, std::string_view nombre,
                                                                   std::string_view formula, TipoColumna tipo,
                                                                   const TablasEnlazadas& enlaces);

// True when the formula reads nothing but its own row, so an edit of one row needs only
// that row recomputed.
bool es_local_a_la_fila(const ExpresionFormula& expresion);

// The opposite question, as the sheet's recalculation asks it.
inline bool depende_de_otras_filas(const ExpresionFormula& expresion) { return !es_local_a_la_fila(expresion); }

}  // namespace tabro
