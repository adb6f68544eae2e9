// Stand-ins, replaced by the real operations where the program defines them.
#include "tabro_ui/app.hpp"
#include "ui/vistas.hpp"

namespace tabro_ui {

[[gnu::weak]] void AppHoja::depurar_formula_barra_fx() {}
[[gnu::weak]] void AppHoja::agregar_metrica_personalizada() {}
[[gnu::weak]] void AppHoja::eliminar_metrica_personalizada(std::size_t) {}

[[gnu::weak]] SolicitudesEstadisticas mostrar_panel_estadisticas(AppHoja& app, const velto::PaletaSuite& paleta) {
    mostrar_vista_central(app, paleta);
    return {};
}

}  // namespace tabro_ui
