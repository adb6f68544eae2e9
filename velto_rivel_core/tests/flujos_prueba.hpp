// Small flows for the model's tests.
#pragma once

#include <string>

#include "velto_rivel_core/modelo.hpp"

namespace rivel {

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
