// The central panel: the welcome screen while no table is loaded, else the active page's
// canvas (lienzo_pagina.cpp).
#include "ui/lienzo_pagina.hpp"

namespace vanta_ui {

void mostrar_lienzo(AppTablero& app, const velto::PaletaSuite& paleta) { mostrar_lienzo_pagina(app, paleta); }

}  // namespace vanta_ui
