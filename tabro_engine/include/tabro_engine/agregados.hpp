// Whole-column aggregates of the formula language (SUMA([Importe]), CONTAR_SI([Cedis],
// "GDL"), PERCENTIL([Importe], 0.9), ...) and the criterion test of the conditional
// ones. The entry the evaluator calls, evaluar_agregado_columna, is declared with the
// evaluator.
#pragma once

#include "tabro_core/celda.hpp"

#include <span>

namespace tabro {

// A criterion read once and tested against many cells: "GDL", ">=100", "<>", "=", or a
// number, boolean or empty value compared for equality.
class CriterioPreparado {
public:
    explicit CriterioPreparado(const ValorCelda& criterio);
    bool coincide(const ValorCelda& celda) const;

private:
    enum class Operador : unsigned char { Igual, Distinto, Mayor, MayorIgual, Menor, MenorIgual };
    Operador operador_ = Operador::Igual;
    ValorCelda valor_;
};

// Whether a cell meets a criterion.
bool coincide_criterio(const ValorCelda& celda, const ValorCelda& criterio);

// Sample variance (n - 1 in the denominator); 0 with fewer than two numbers.
double varianza_muestral(std::span<const double> numeros);
// Inclusive percentile of numbers sorted ascending (not empty), k in 0..1.
double percentil_ordenado(std::span<const double> ordenados, double k);

}  // namespace tabro
