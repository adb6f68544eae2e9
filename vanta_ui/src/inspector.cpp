// What the widget inspector recorded, applied after it is drawn: the action row's move,
// duplicate or removal, then the editors' copy of the widget.
#include "vanta_ui/solicitudes.hpp"

namespace vanta_ui {

void AppTablero::aplicar_solicitudes_inspector(SolicitudesInspector s) {
    if (s.mover) mover_widget(s.id, *s.mover);
    if (s.duplicar) duplicar_widget(s.id);
    if (s.eliminar) {
        eliminar_widget(s.id);
        return;
    }
    if (!s.widget) return;
    // The copy replaces the active page's widget of that id (the page index clamped and
    // stored); the unsaved mark and the recompute are set even when it is gone.
    if (vanta::PaginaDashboard* p = pagina_activa_ajustada()) {
        for (vanta::WidgetDashboard& w : p->widgets) {
            if (w.id != s.id) continue;
            w = std::move(*s.widget);
            break;
        }
    }
    marcar_cambio();
    recalcular = true;
}

}  // namespace vanta_ui
