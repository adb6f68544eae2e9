// Stand-ins for the panels drawn elsewhere, so the designer links on its own; a panel's
// own definition replaces its stand-in.
#include "dossa_ui/paneles.hpp"

namespace dossa_ui {

[[gnu::weak]] void dibujar_fila_modos(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_lista_secciones(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_inspector(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_vista_previa(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_editor_codigo(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_ventana_asistente(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_ventana_estilo(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_ventana_atajos(AppReportes&, const PaletaDiseno&) {}

}  // namespace dossa_ui

namespace dossa_ui {

[[gnu::weak]] dossa::BloqueReporte AppReportes::nuevo_bloque(std::uint32_t) { return {}; }
[[gnu::weak]] void AppReportes::agregar_bloque(std::uint32_t) {}
[[gnu::weak]] void AppReportes::insertar_bloque_despues(std::string_view, std::uint32_t) {}
[[gnu::weak]] void AppReportes::duplicar_bloque(std::string_view) {}
[[gnu::weak]] void AppReportes::eliminar_bloque(std::string_view) {}
[[gnu::weak]] void AppReportes::fijar_modo_codigo(bool) {}
[[gnu::weak]] void AppReportes::generar_codigo_desde_bloques() {}

}  // namespace dossa_ui
