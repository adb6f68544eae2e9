// Table-wide uses of formulas: a whole column filled from a formula (all rows or none),
// and whether a formula reads only its own row.
#pragma once

#include "tabro_engine/evaluador.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tabro {

// A formula's failure on one row of a table.
struct ErrorEnFila {
    std::size_t fila = 0;
    ErrorFormula error;
};

// Takes one row's value; an error ends the evaluation at that row as the formula's would.
using ReceptorFila = std::function<std::optional<ErrorFormula>(std::size_t, ValorCelda&&)>;

// Evaluates the formula on every row of the table and hands each value to recibir(fila,
// valor). A formula that reads only its own row runs by pieces side by side, so `recibir`
// may run on several threads at once, each time for a row of its own; any other formula
// runs in row order on the calling thread. The error is the first in row order, as one
// pass would give; other rows may already have been handed over by then.
std::expected<void, ErrorEnFila> evaluar_cada_fila(const ExpresionFormula& formula, const TablaDatos& tabla,
                                                  const TablasEnlazadas& enlaces, const ReceptorFila& recibir);

// What a failed step may leave of its table: the table as it was (`Intacta`), or anything
// (`Desechable`), for a caller that drops the table when the step fails, as a flow's node
// does with the input it owns.
enum class TablaSiFalla : std::uint8_t { Intacta, Desechable };

// Evaluates the formula on every row against the table as it was, then writes the values
// into the column of that name (appended when absent) with the given type. On any error
// the table is untouched. Only values are written; the column's formula is left alone.
// A column whose cells and texts would take more memory than the system has available
// fails, naming the column, before it takes it: its texts are counted as they come, and
// once a sixty-fourth of the rows has given its value, the texts so far are projected over
// every row.
std::expected<std::size_t, ErrorFormula> agregar_columna_calculada(TablaDatos& tabla, std::string_view nombre,
                                                                   std::string_view formula, TipoColumna tipo,
                                                                   const TablasEnlazadas& enlaces);
// The same with the memory available given, in bytes. With a table that may be dropped on
// failure, a column rewritten by a formula that reads only its own row takes each value in
// its cell as it comes, so the column's old and new texts are never all held at once; the
// column's values are the same.
std::expected<std::size_t, ErrorFormula> agregar_columna_calculada(TablaDatos& tabla, std::string_view nombre,
                                                                   std::string_view formula, TipoColumna tipo,
                                                                   const TablasEnlazadas& enlaces,
                                                                   std::size_t memoria,
                                                                   TablaSiFalla si_falla = TablaSiFalla::Intacta);

// True when the formula reads nothing but its own row, so an edit of one row needs only
// that row recomputed.
bool es_local_a_la_fila(const ExpresionFormula& expresion);

// The opposite question, as the sheet's recalculation asks it.
inline bool depende_de_otras_filas(const ExpresionFormula& expresion) { return !es_local_a_la_fila(expresion); }

// The columns of `tabla` whose values a formula reads, in its row or over the whole column
// (aggregates, the local INDICE and COINCIDIR), ascending and once each. "[ANTERIOR]" is
// not among them, nor a column reference that names a linked table's column.
std::vector<std::size_t> columnas_leidas(const ExpresionFormula& expresion, const TablaDatos& tabla);

// The formula `expresion` given to column `columna` of `tabla` as its column formula reads
// that column's own value, directly or through the column formulas of the columns it
// reads: ReferenciaCircular with the chain of headers ("[A] -> [B] -> [A]"). None when the
// formula is sound. The table's stored formula for `columna`, if any, does not count.
std::optional<ErrorFormula> referencia_circular(const ExpresionFormula& expresion, std::size_t columna,
                                                const TablaDatos& tabla);

}  // namespace tabro
