// Small constants and helpers that several of the library's files share.
#pragma once

#include "tabro_core/tabla.hpp"

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace tabro::detalle {

// The name of a table whose file gives none.
inline constexpr std::string_view kSinNombre = "Sin nombre";
// The byte order mark that may open a UTF-8 text.
inline constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";

// The row's cell at `columna`, or an empty cell past the row's end.
inline const ValorCelda& celda_de(VistaFila fila, std::size_t columna) {
    static const ValorCelda vacia;
    return columna < fila.size() ? fila[columna] : vacia;
}

// n in decimal digits.
inline std::string decimal(std::size_t n) {
    char buf[24];
    const auto fin = std::to_chars(buf, buf + sizeof buf, n).ptr;
    return {buf, fin};
}

}  // namespace tabro::detalle
