// The quick-access bar's options menu: which actions the bar shows, and the way to the
// dialog that orders them.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "tabro_ui/catalogo_acciones.hpp"
#include "ui/vistas.hpp"

namespace tabro_ui {

void mostrar_menu_opciones_barra_rapida(const std::vector<tabro::AccionRapida>& acciones, SolicitudesBarraRapida& s,
                                        const velto::PaletaSuite& paleta) {
    etiqueta_fuerte("Barra de acceso rápido", paleta);
    separador_menu();
    for (tabro::AccionRapida accion : accion_rapida::todas()) {
        bool en_barra = std::find(acciones.begin(), acciones.end(), accion) != acciones.end();
        if (ImGui::Checkbox(accion_rapida::texto_menu(accion).c_str(), &en_barra)) s.alternar = accion;
    }
    separador_menu();
    if (boton_que_cierra("Ordenar y personalizar...")) s.personalizar = true;
}

}  // namespace tabro_ui
