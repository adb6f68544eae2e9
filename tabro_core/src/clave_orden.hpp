// Sort keys of cells: one key per cell, compared as a whole, so every ordering built on
// them is a strict weak order (NaN and mixed kinds included).
//
// Numbers come first, ordered by IEEE totalOrder. Every other cell is ordered by its
// trimmed, lower-cased text ("verdadero"/"falso" for truth values), then by its own
// bytes. Texts among themselves keep the plain text order; a text against a truth value
// is compared on the trimmed text, so surrounding blanks cannot make the order cyclic.
#pragma once

#include "tabro_core/celda.hpp"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabro::detalle {

struct ClaveOrden {
    std::uint8_t clase = 0;       // 0 number, 1 anything else
    std::uint64_t numero = 0;     // totalOrder image of the double (clase 0)
    std::uint64_t prefijo = 0;    // first 8 bytes of `primaria`, big-endian, zero padded
    std::string primaria;         // trimmed lower-cased text (clase 1)
    std::string_view secundaria;  // the cell's own bytes; points into the cell or a constant
};

ClaveOrden clave_orden(const ValorCelda& celda);
// Appends the primary text of a non-number cell (trimmed, lower-cased) to `destino`.
void anexar_primaria(const ValorCelda& celda, std::string& destino);
// The secondary text of a non-number cell: its own bytes, or the truth word.
std::string_view secundaria(const ValorCelda& celda) noexcept;
std::weak_ordering comparar_claves(const ClaveOrden& a, const ClaveOrden& b) noexcept;
std::uint64_t prefijo_be(std::string_view s) noexcept;

}  // namespace tabro::detalle
