// Stand-ins for the panels drawn elsewhere, so the designer links on its own; a panel's
// own definition replaces its stand-in.
#include "dossa_ui/paneles.hpp"

namespace dossa_ui {

[[gnu::weak]] void dibujar_fila_modos(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_vista_previa(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_editor_codigo(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_ventana_asistente(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_ventana_estilo(AppReportes&, const PaletaDiseno&) {}
[[gnu::weak]] void dibujar_ventana_atajos(AppReportes&, const PaletaDiseno&) {}

}  // namespace dossa_ui
