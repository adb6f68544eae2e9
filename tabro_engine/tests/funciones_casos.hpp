// Test support for the formula language: cells written short (n(3), t("abc")), a formula
// evaluated once over a table and its result written as one comparable text ("n:3",
// "t:abc", "b:true", "vacia", "e:<message the user sees>"), and long formulas built by
// repeating a text.
#pragma once

#include "tabro_engine/evaluador.hpp"

#include "tabro_core/numeros.hpp"

#include <cmath>
#include <string>
#include <string_view>

namespace tabro::prueba {

inline ValorCelda n(double x) { return ValorCelda::numero(x); }
inline ValorCelda t(std::string_view s) { return ValorCelda::texto(s); }

inline std::string describir(const ResultadoFormula& r) {
    if (!r) return "e:" + r.error().mensaje();
    const ValorCelda& v = *r;
    switch (v.tipo()) {
        case ValorCelda::Tipo::Vacia: return "vacia";
        case ValorCelda::Tipo::Numero:
            // A negative zero shows as "n:-0" so that tests see it.
            if (v.como_numero() == 0.0 && std::signbit(v.como_numero())) return "n:-0";
            return "n:" + numero_texto_plano(v.como_numero());
        case ValorCelda::Tipo::Texto: return "t:" + std::string(v.como_texto());
        case ValorCelda::Tipo::Booleano: return v.como_booleano() ? "b:true" : "b:false";
    }
    return "?";
}

inline ResultadoFormula evaluar(std::string_view formula, const TablaDatos& tabla = {}) {
    static const TablasEnlazadas sin_enlaces;
    return evaluar_formula_texto(formula, tabla, sin_enlaces);
}

struct Caso {
    std::string_view formula;
    std::string_view esperado;
};

// s written `veces` times in a row.
inline std::string repetir(std::string_view s, std::size_t veces) {
    std::string r;
    r.reserve(s.size() * veces);
    for (std::size_t i = 0; i < veces; ++i) r += s;
    return r;
}

}  // namespace tabro::prueba
