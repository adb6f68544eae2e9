// The central panel: the welcome screen while no table is loaded, else the active page's
// canvas (lienzo_pagina.cpp); and the theme window.
#include "ui/lienzo_pagina.hpp"
#include "vanta_ui/paleta.hpp"

namespace vanta_ui {

void mostrar_lienzo(AppTablero& app, const velto::PaletaSuite& paleta) {
    ventana_temas(app, paleta);
    mostrar_lienzo_pagina(app, paleta);
}

}  // namespace vanta_ui
