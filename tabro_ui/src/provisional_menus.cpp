// Stand-ins for sheet operations that live elsewhere; the real definitions replace these.
#include <string>

#include "tabro_ui/app.hpp"

namespace tabro_ui {

// Each edit records the active table in the undo history before changing it in place, and flags
// unsaved changes and stale views only if the table reports a change.
[[gnu::weak]] void AppHoja::cambiar_tipo_columna(std::size_t columna, tabro::TipoColumna tipo) {
    if (!tabla_activa || columna >= tabla_activa->columnas()) return;
    historial.registrar(*tabla_activa);
    if (!tabla_activa->convertir_tipo_columna(columna, tipo)) return;
    cambios_sin_guardar = true;
    marcar_vistas_sucias();
}

[[gnu::weak]] void AppHoja::transformar_texto_columna(const tabro::TransformacionTexto& transformacion) {
    if (!tabla_activa || !columna_seleccionada) return;
    historial.registrar(*tabla_activa);
    // Zero touched cells leaves both flags alone, so an already uppercase column would not count
    // as edited by an uppercase transformation.
    if (tabla_activa->transformar_texto_columna(*columna_seleccionada, transformacion) == 0) return;
    cambios_sin_guardar = true;
    marcar_vistas_sucias();
}

}  // namespace tabro_ui
