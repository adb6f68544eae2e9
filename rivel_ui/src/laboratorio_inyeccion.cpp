// The formula laboratory's formula added to the flow as a node: a calculated column or a
// formula filter, following the last node, then shown selected on the diagram.
#include <string>
#include <utility>

#include "rivel_ui/app.hpp"
#include "tabro_core/texto.hpp"

namespace rivel_ui {

namespace {

// The new node selected, the flow marked changed with its script regenerated, and the
// diagram shown.
void mostrar_nodo_inyectado(AppFlujos& app, std::string id) {
    app.nodo_seleccionado = std::move(id);
    app.marcar_flujo_cambiado();
    app.pestana = Pestana::Diagrama;
}

}  // namespace

void AppFlujos::inyectar_columna_laboratorio() {
    std::string nombre(tabro::recortar(columna_laboratorio));
    if (nombre.empty()) nombre = "Calculada";
    std::string titulo = "fx: " + nombre;
    tabro::PasoReceta paso{tabro::PasoReceta::AgregarColumnaCalculada{
        .nombre = std::move(nombre), .formula = formula_laboratorio, .tipo = tipo_columna_laboratorio}};
    mostrar_nodo_inyectado(*this, flujo.agregar_nodo_paso_cadena(std::move(titulo), std::move(paso), std::nullopt));
}

void AppFlujos::inyectar_filtro_laboratorio() {
    tabro::PasoReceta paso{tabro::PasoReceta::FiltrarFormula{.formula = formula_laboratorio}};
    mostrar_nodo_inyectado(*this, flujo.agregar_nodo_paso_txt("Filtro condicional fx", std::move(paso), std::nullopt));
}

}  // namespace rivel_ui
