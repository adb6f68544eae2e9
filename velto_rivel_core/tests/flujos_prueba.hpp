// Small flows for the model's tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "velto_rivel_core/modelo.hpp"

namespace rivel {

// The id of the flow's input node, as a text.
inline const std::string kEntrada(kIdEntrada);

// The small sales table the batch and task runs read.
inline constexpr std::string_view kVentas = "Sucursal,Cantidad\nNorte,5\nSur,0\nCentro,12\n";

inline tabro::PasoReceta filtro(std::string formula) { return {tabro::PasoReceta::FiltrarFormula{std::move(formula)}}; }

// The nodes linked one after another in their order.
inline FlujoVrvl cadena(std::vector<NodoRivel> nodos) {
    FlujoVrvl f;
    f.nodos = std::move(nodos);
    f.reconectar_en_cadena();
    return f;
}

inline NodoRivel nodo_paso(std::string id, tabro::PasoReceta paso = {}) {
    NodoRivel n;
    n.id = std::move(id);
    n.titulo = "Paso " + n.id;
    n.paso = std::move(paso);
    return n;
}

inline NodoRivel nodo_bloque(std::string id, OperacionAvanzadaRivel bloque) {
    NodoRivel n = nodo_paso(std::move(id));
    n.titulo = "Bloque " + n.id;
    n.avanzada = std::move(bloque);
    return n;
}

// A flow of step nodes with the given ids and no links.
inline FlujoVrvl flujo_con(std::initializer_list<std::string> ids) {
    FlujoVrvl f;
    for (const std::string& id : ids) f.nodos.push_back(nodo_paso(id));
    return f;
}

inline void enlazar(FlujoVrvl& f, std::string origen, std::string destino,
                    PuertoSalida puerto = PuertoSalida::Principal,
                    PuertoEntrada entrada = PuertoEntrada::Principal) {
    f.conexiones.push_back({std::move(origen), puerto, std::move(destino), entrada});
}

}  // namespace rivel
