// The order of a table's rows by one column, as the sheet sorts them (see orden_filas.cpp).
#pragma once

#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <vector>

namespace tabro::detalle {

// The new order of the rows (the k-th row is the old row orden[k]) by the cells of
// `columna`: numbers first by totalOrder, then texts by their trimmed lower-cased text and
// then their own bytes, empty cells last; descending, numbers and texts swap places and
// empty cells stay last. Stable: rows that compare equal keep their order.
std::vector<std::size_t> orden_por_columna(const Filas& filas, std::size_t columna, bool descendente);

}  // namespace tabro::detalle
