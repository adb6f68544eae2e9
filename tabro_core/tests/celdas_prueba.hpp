// Short names for the cells the tests build: N(1.5), X("texto"), B(true), V().
#pragma once

#include "tabro_core/celda.hpp"

#include <string_view>

namespace prueba {

inline tabro::ValorCelda N(double x) { return tabro::ValorCelda::numero(x); }
inline tabro::ValorCelda X(std::string_view t) { return tabro::ValorCelda::texto(t); }
inline tabro::ValorCelda B(bool b) { return tabro::ValorCelda::booleano(b); }
inline tabro::ValorCelda V() { return tabro::ValorCelda::vacia(); }

}  // namespace prueba
