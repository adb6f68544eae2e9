// The sheet's tests find and click items with the programs' shared clicker.
#pragma once

#include "clicador.hpp"

namespace tabro_ui::prueba {

using velto::prueba::Clicador;
using velto::prueba::id_en;
using velto::prueba::ventana_llamada;

}  // namespace tabro_ui::prueba
