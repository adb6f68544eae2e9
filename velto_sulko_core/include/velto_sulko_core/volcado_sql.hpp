// The SQL dump of one table: a header comment, CREATE TABLE IF NOT EXISTS with one typed
// column per header, and the rows as INSERT statements of at most 200 rows each. The text
// reads back in this engine and in sqlite3. A column that would be TEXT but holds only
// numbers is declared INTEGER (all whole, below 1e15) or REAL.
#pragma once

#include "tabro_core/celda.hpp"
#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace sulko {

inline constexpr std::size_t kFilasPorInsert = 200;

// The script for the table under the given name; it cannot fail.
std::string exportar_volcado_sql(std::string_view nombre_tabla, const tabro::TablaDatos& tabla);

// The SQL literal of a cell: NULL, TRUE/FALSE, 'text' with doubled quotes, numbers in plain
// positional form (whole numbers below 1e15 without decimals), non-finite numbers as text.
std::string valor_a_literal_sql(const tabro::ValorCelda& valor);

// An identifier between delimiters it does not contain: "x", else [x], else `x`; a name
// holding all three is written between double quotes with its double quotes doubled.
std::string identificador_sql_delimitado(std::string_view nombre);

}  // namespace sulko
