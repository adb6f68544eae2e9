// Small rules the sheet's formula operations share: what counts as a formula typed in the
// fx bar, the text a formula is stored under, the linked-table context, and writing a
// result into a cell.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "tabro_core/tabla.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_engine/busquedas.hpp"
#include "tabro_engine/evaluador.hpp"

namespace tabro_ui::formulas {

// A formula is a text whose first non-blank character is "=".
inline bool es_formula(std::string_view texto) { return tabro::recortar(texto).starts_with('='); }

inline std::string_view sin_iguales_iniciales(std::string_view texto) {
    while (texto.starts_with('=')) texto.remove_prefix(1);
    return texto;
}

// The stored form of a typed formula: one "=" before the text without its leading blanks
// and "=" characters, trimmed ("  ==A + 1 " gives "=A + 1").
inline std::string formula_guardada(std::string_view texto) {
    std::string r = "=";
    r += tabro::recortar(sin_iguales_iniciales(tabro::recortar(texto)));
    return r;
}

// Row counts and positions the user reads are 1-based.
inline std::string numero(std::size_t n) { return std::to_string(n); }

// Same variant and payload, a negative zero apart from zero.
inline bool mismo_valor(const tabro::ValorCelda& a, const tabro::ValorCelda& b) {
    if (!(a == b)) return false;
    return !a.es_numero() || std::signbit(a.como_numero()) == std::signbit(b.como_numero());
}

enum class Escritura { Fuera, Igual, Cambiada };

// Writes a result as the text the user would type, parsed by the column's type. A cell
// that already holds that value is left alone, so the blocks of rows the table shares
// with its undo copies stay shared.
inline Escritura escribir_resultado(tabro::TablaDatos& tabla, std::size_t fila, std::size_t columna,
                                    const tabro::ValorCelda& valor) {
    if (columna >= tabla.columnas() || fila >= tabla.filas.size()) return Escritura::Fuera;
    tabro::ValorCelda nuevo = tabro::parsear_valor_celda(valor.a_texto(), tabla.tipo_columna(columna));
    const auto& actual = tabla.filas[fila];
    if (columna < actual.size() && mismo_valor(actual[columna], nuevo)) return Escritura::Igual;
    tabla.extender_fila(fila);
    tabla.filas.mut(fila)[columna] = std::move(nuevo);
    return Escritura::Cambiada;
}

}  // namespace tabro_ui::formulas
