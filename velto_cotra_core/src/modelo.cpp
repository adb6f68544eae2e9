// Labels of the row states and of the reconciliation decisions, and the text of a delta.
#include "velto_cotra_core/modelo.hpp"

#include "tabro_core/numeros.hpp"

namespace cotra {

std::string_view etiqueta_estado(EstadoFila estado) {
    switch (estado) {
        case EstadoFila::Identica: return "Idéntica";
        case EstadoFila::Modificada: return "Modificada";
        case EstadoFila::EliminadaSoloA: return "Eliminada (solo A)";
        case EstadoFila::NuevaSoloB: return "Nueva (solo B)";
    }
    return {};
}

std::string_view etiqueta_decision(DecisionConciliacion decision) {
    switch (decision) {
        case DecisionConciliacion::UsarA: return "Mantener Base (A)";
        case DecisionConciliacion::UsarB: return "Usar Comparada (B)";
        case DecisionConciliacion::Omitir: return "Omitir en resultado";
    }
    return {};
}

std::string_view ResultadoComparacion::nombre_columna(const CambioCelda& cambio) const {
    return cambio.columna < columnas_comparadas.size() ? std::string_view(columnas_comparadas[cambio.columna])
                                                       : std::string_view();
}

DecisionConciliacion decision_de_fila(const std::vector<DecisionConciliacion>& decisiones, std::size_t k) {
    return k < decisiones.size() ? decisiones[k] : DecisionConciliacion::UsarA;
}

std::string texto_delta(double delta) {
    // Zero, of either sign, counts as positive; a negative delta too small to show keeps
    // its sign ("-0.00").
    std::string r(1, delta < 0 ? '-' : '+');
    r += tabro::numero_fijo(delta < 0 ? -delta : delta == 0 ? 0.0 : delta, 2);
    return r;
}

}  // namespace cotra
