// Stand-ins for sheet operations that live elsewhere; the real definitions replace these.
#include <algorithm>
#include <string>

#include "tabro_ui/app.hpp"

namespace tabro_ui {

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
    if (tabla_activa->transformar_texto_columna(*columna_seleccionada, transformacion) == 0) return;
    cambios_sin_guardar = true;
    marcar_vistas_sucias();
}

[[gnu::weak]] void AppHoja::abrir_ventana_cruce(bool solo_seleccion) {
    if (!tabla_activa || tabla_activa->columnas() == 0) return;
    VentanaCruce v;
    v.id = ventanas_cruce.size() + 1;
    v.titulo = "Cruce " + std::to_string(v.id);
    v.columna_vudiv = std::min(columna_seleccionada.value_or(0), tabla_activa->columnas() - 1);
    v.solo_seleccion = solo_seleccion && !seleccion_multiple.empty();
    ventanas_cruce.push_back(std::move(v));
    actualizar_vistas_derivadas();
}

}  // namespace tabro_ui
