// Running a flow node by node.
#include "velto_rivel_core/ejecutor.hpp"

namespace rivel {

std::string_view etiqueta_estado(EstadoNodo estado) {
    switch (estado) {
        case EstadoNodo::Pendiente: return "Pendiente";
        case EstadoNodo::Exitoso: return "Exitoso";
        case EstadoNodo::Omitido: return "Omitido";
        case EstadoNodo::Error: return "Error";
    }
    return "Pendiente";
}

ResultadoEjecucion ejecutar_flujo(const FlujoVrvl&, const tabro::TablaDatos& entrada,
                                  std::span<const tabro::TablaEnlazada>, std::optional<std::size_t>, std::uint64_t) {
    ResultadoEjecucion r;
    r.tabla_resultado = entrada;
    r.exito = true;
    return r;
}

tabro::TablaDatos vista_previa_tabla(const tabro::TablaDatos& tabla, std::uint64_t) { return tabla; }

tabro::TablasEnlazadas mapa_alias(std::span<const tabro::TablaEnlazada> enlazadas) {
    tabro::TablasEnlazadas mapa;
    for (const tabro::TablaEnlazada& t : enlazadas) mapa.agregar(t.alias, std::make_shared<const tabro::TablaDatos>(t.tabla));
    return mapa;
}

}  // namespace rivel
