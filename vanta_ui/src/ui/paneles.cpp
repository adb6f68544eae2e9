// The inspector panel (right): the widget inspector.
#include "ui/inspector.hpp"
#include "ui/vistas.hpp"

namespace vanta_ui {

void contenido_inspector(AppTablero& app, const velto::PaletaSuite& paleta) { mostrar_inspector_widget(app, paleta); }

}  // namespace vanta_ui
