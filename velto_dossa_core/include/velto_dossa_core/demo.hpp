// The designer's sample table (sales of ten branches): what "Demo Ejecutivo" loads, and the
// table the engine's own tests show reports over.
#pragma once

#include "tabro_core/tabla.hpp"

namespace dossa {

tabro::TablaDatos tabla_demo();

}  // namespace dossa
