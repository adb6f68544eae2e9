// The step debugger: a formula evaluated with the evaluator's semantics while every
// column read, operator, short circuit, branch, lookup, aggregate and call is recorded
// as a step, with the whole formula rewritten after each step.
#pragma once

#include "tabro_engine/evaluador.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabro {

// A value, or the display text of the error that took its place.
using ResultadoPaso = std::expected<ValorCelda, std::string>;

struct PasoDepuracion {
    std::size_t numero = 0;  // 1-based
    std::size_t nivel = 0;   // 0: the whole formula
    std::string titulo;
    std::string detalle;    // the sub-expression concerned
    std::string expresion;  // the whole formula after the step
    ResultadoPaso resultado;

    friend bool operator==(const PasoDepuracion&, const PasoDepuracion&) = default;
};

struct ResultadoDepuracion {
    ResultadoPaso resultado;
    std::optional<std::size_t> paso_error;  // first step whose result is an error
    std::string formula;                    // as given
    std::vector<PasoDepuracion> pasos;
};

// One step down from a node to a child. A chain's first operand is its LadoIzquierdo and
// the right side of its link k its LadoDerecho with that index.
struct SegmentoRuta {
    enum class Tipo : std::uint8_t { Operando, LadoIzquierdo, LadoDerecho, Argumento };
    Tipo tipo = Tipo::Operando;
    std::size_t indice = 0;  // Argumento and LadoDerecho
};

// Never fails: every failure is reported inside the result. Reads the table and the
// linked tables only (lookups may fill the key-index cache).
ResultadoDepuracion depurar_formula(std::string_view texto, const TablaDatos& tabla, bool en_fila, std::size_t fila,
                                    const TablasEnlazadas& enlaces);

// The node a path leads to from the root.
const ExpresionFormula& nodo_en_ruta(const ExpresionFormula& raiz, std::span<const SegmentoRuta> ruta);
ExpresionFormula& nodo_en_ruta(ExpresionFormula& raiz, std::span<const SegmentoRuta> ruta);

// A tree written back as formula text: SI([a] > 0, 1, 2).
std::string expresion_a_texto(const ExpresionFormula& expresion);

}  // namespace tabro
