// Velto-TeX text built from a template's visual blocks: live data macros ("\sum{Col}",
// "\groupby{Cat}{Val}[10]", "\table[12]") in place of computed values, so the text stays
// current over another table.
#pragma once

#include "velto_dossa_core/modelo.hpp"

#include <string>

namespace dossa {

// The document for the visible blocks in order; of the table only its column count counts.
std::string generar_codigo_latex_desde_bloques(const PlantillaVdss& plantilla, const TablaDatos& tabla);

}  // namespace dossa
