// Cells written short in the report engine's tests: n(3), t("abc").
#pragma once

#include "tabro_core/celda.hpp"

#include <string_view>

namespace dossa::prueba {

inline tabro::ValorCelda n(double x) { return tabro::ValorCelda::numero(x); }
inline tabro::ValorCelda t(std::string_view s) { return tabro::ValorCelda::texto(s); }

}  // namespace dossa::prueba
