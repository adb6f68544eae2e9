// The designer's panels and windows, drawn every frame by AppReportes::actualizar. Each
// draws its content into the panel or window the frame has opened for it (the floating
// windows open their own) and acts on the state through its commands.
#pragma once

#include <string_view>

#include "dossa_ui/app_reportes.hpp"

namespace dossa_ui {

// Tool bar, first row: wizard, theme chip, editor mode, orientation, sheet choice.
void dibujar_fila_modos(AppReportes& app, const PaletaDiseno& paleta);

// Left side panel (shown with a table and `mostrar_panel_secciones`): the block list with
// its row context menu.
void dibujar_lista_secciones(AppReportes& app, const PaletaDiseno& paleta);

// Right side panel (shown with a table and `mostrar_inspector`): the section editor of
// the selected block, or the document panel without one.
void dibujar_inspector(AppReportes& app, const PaletaDiseno& paleta);

// Central area once a report is compiled: the preview pane filling what it is given.
void dibujar_vista_previa(AppReportes& app, const PaletaDiseno& paleta);
// Central area in code mode, left column: the Velto-TeX editor with its snippets.
void dibujar_editor_codigo(AppReportes& app, const PaletaDiseno& paleta);

// Floating windows, each only while its flag is set; each opens its own window.
void dibujar_ventana_asistente(AppReportes& app, const PaletaDiseno& paleta);  // asistente_abierto
void dibujar_ventana_estilo(AppReportes& app, const PaletaDiseno& paleta);     // mostrar_estilo
void dibujar_ventana_atajos(AppReportes& app, const PaletaDiseno& paleta);     // mostrar_atajos

// ---- drawn by the frame; callable from any panel

// The sheet picker window (selector_hoja_abierto).
void dibujar_selector_hoja(AppReportes& app, const PaletaDiseno& paleta);
// The export menu button of the tool bar, disabled without a table; the preview's context
// menu reuses its entries.
void dibujar_menu_exportacion(AppReportes& app, const PaletaDiseno& paleta);
// The entries of the export menu, for a popup the caller has open.
void entradas_menu_exportacion(AppReportes& app);
// "<n> secciones activas  |  <orientación>".
std::string texto_secciones_activas(const dossa::PlantillaVdss& plantilla);

}  // namespace dossa_ui
