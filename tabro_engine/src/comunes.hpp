// Small helpers that several of the formula language's files share.
#pragma once

#include "tabro_core/tabla.hpp"

#include <cstddef>

namespace tabro::detalle {

// The table's cell at (fila, columna), or an empty cell outside its rows or past a row's end.
inline const ValorCelda& celda_o_vacia(const TablaDatos& tabla, std::size_t fila, std::size_t columna) {
    static const ValorCelda vacia;
    if (fila >= tabla.filas.size()) return vacia;
    const VistaFila f = tabla.filas[fila];
    return columna < f.size() ? f[columna] : vacia;
}

// One visitor of a std::variant from several lambdas.
template <class... F>
struct Visitante : F... {
    using F::operator()...;
};

}  // namespace tabro::detalle
