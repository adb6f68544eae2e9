// The formula laboratory's evaluation: the lab formula worked out step by step against the
// table the user is looking at, with the linked tables as its lookup context.
#include <algorithm>

#include "rivel_ui/app.hpp"
#include "tabro_engine/depurador.hpp"

namespace rivel_ui {

void AppFlujos::evaluar_formula_laboratorio() {
    const tabro::TablaDatos* tabla = tabla_actual();
    if (!tabla) {
        mensaje_estado = "Carga datos antes de probar fórmulas en el Laboratorio fx.";
        return;
    }
    // A table without rows is evaluated as a global metric.
    const bool en_fila = !tabla->filas.empty();
    const std::size_t fila = en_fila ? std::min(fila_laboratorio, tabla->filas.size() - 1) : 0;
    resultado_laboratorio =
        tabro::depurar_formula(formula_laboratorio, *tabla, en_fila, fila, rivel::mapa_alias(tablas_enlazadas));
}

}  // namespace rivel_ui
