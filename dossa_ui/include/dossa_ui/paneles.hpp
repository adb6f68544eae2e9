// The designer's panels and windows, drawn every frame by AppReportes::actualizar. Each
// draws its content into the panel or window the frame has opened for it (the floating
// windows open their own) and returns what was asked (solicitudes.hpp), applied once it is
// drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dossa_ui/app.hpp"
#include "dossa_ui/solicitudes.hpp"

namespace dossa_ui {

// Tool bar, first row: wizard, theme chip, editor mode, orientation, sheet choice.
void dibujar_fila_modos(AppReportes& app, const PaletaDiseno& paleta, SolicitudesBarraHerramientas& s);

// The side panels (panel_documento, panel_inspector), the preview (panel_vista_previa) and
// the code editor (marco_editor_codigo) are declared in edicion.hpp and vista_previa.hpp.

// Floating windows: the frame calls each only while its flag is set; each opens its own
// window and clears its flag when closed.
SolicitudesAsistente dibujar_ventana_asistente(AppReportes& app, const PaletaDiseno& paleta);  // asistente_abierto
SolicitudesEstilo dibujar_ventana_estilo(AppReportes& app, const PaletaDiseno& paleta);        // mostrar_estilo
void dibujar_ventana_atajos(AppReportes& app, const PaletaDiseno& paleta);                     // mostrar_atajos

// ---- drawn by the frame; callable from any panel

// The sheet picker window (selector_hoja_abierto).
SolicitudesSelectorHoja dibujar_selector_hoja(const AppReportes& app, const PaletaDiseno& paleta);
// The export buttons of the tool bar, disabled without a table.
void dibujar_menu_exportacion(const AppReportes& app, const PaletaDiseno& paleta,
                              std::optional<ComandoBarra>& comando);
// "<n> secciones activas  |  <orientación>".
std::string texto_secciones_activas(const dossa::PlantillaVdss& plantilla);

// The preview sheet's context menu, drawn inside the popup the caller opened; the chosen
// entry's code goes into `comando` (codes below 10 add a block of that kind, 10 wizard,
// 11 style window, 12 editor mode switch, 14 PDF, 15 HTML, 16 LaTeX, 17 recompile).
void menu_contextual_hoja(bool modo_codigo, std::optional<std::uint8_t>& comando);
// "Agregar bloque...": the block kinds the sheet menu offers.
void submenu_agregar_bloque(std::optional<std::uint8_t>& comando);
// Applies a code of the sheet menu (src/solicitudes.cpp).
void aplicar_comando_hoja(AppReportes& app, std::uint8_t comando);
// "Importar de Visual" of the code editor's header, which rebuilds the code from the blocks.
bool boton_importar_de_visual();
// The rows of the shortcuts window: a two-column grid of keys and what they do.
void filas_atajos(const PaletaDiseno& paleta);

}  // namespace dossa_ui
