// The data macros expanded inside a text the caller owns: the renderer's way, which keeps one
// copy of a document instead of two.
#pragma once

#include "velto_dossa_core/latex.hpp"

#include <string>

namespace dossa::detalle {

// `texto` becomes expandir_macros_datos(texto, ...), in its own buffer.
void expandir_macros_en_sitio(std::string& texto, const PlantillaVdss& plantilla, const TablaDatos& tabla,
                              const tabro::TablasEnlazadas& enlaces, double completitud);

}  // namespace dossa::detalle
