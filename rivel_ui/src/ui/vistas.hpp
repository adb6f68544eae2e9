// The views of the automation window, one per file: each draws from the state and applies
// its requests through the state's actions.
#pragma once

#include "rivel_ui/app.hpp"
#include "velto_ui_common/ventana.hpp"

namespace rivel_ui {

// The fixed amber accent of the editor's buttons, wires and overlay.
inline constexpr velto::ColorRgba kAcentoRivel = velto::rgb(0xE5A93B);

inline constexpr float kAltoBarraTitulo = 38.0f;
inline constexpr float kAltoBarraEstado = 24.0f;
// The "Pasos" side panel: opening width and its limits.
inline constexpr float kAnchoPasos = 268.0f;
inline constexpr float kAnchoPasosMinimo = 225.0f;
inline constexpr float kAnchoPasosMaximo = 370.0f;

void mostrar_barra_titulo(AppFlujos& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta);
void mostrar_barra_herramientas(AppFlujos& app, const velto::PaletaSuite& paleta);
void mostrar_barra_estado(const AppFlujos& app, const velto::PaletaSuite& paleta);
void mostrar_pantalla_bienvenida(AppFlujos& app, const velto::PaletaSuite& paleta);
// The work area below the bars: side panels, the preview panel and the active tab.
void mostrar_area_trabajo(AppFlujos& app, const velto::PaletaSuite& paleta, float alto);
// The sheet picker and the shortcuts window, each while its flag is set.
void mostrar_ventanas(AppFlujos& app, const velto::PaletaSuite& paleta);

// Scheduling and bottom panels: the "Previa / Consola" panel (`alto` high), the batch tab
// and the "Programador y Reportes" tab (`tam` its central area).
void mostrar_panel_previa(AppFlujos& app, const velto::PaletaSuite& paleta, float alto);
void mostrar_pestana_lotes(AppFlujos& app, const velto::PaletaSuite& paleta, ImVec2 tam);
void mostrar_pestana_programador(AppFlujos& app, const velto::PaletaSuite& paleta, ImVec2 tam);
// Chrome: the green of the run and compile buttons, the suite glyph by its number, a
// vertical separator on the current row; the zoom bar the canvas host draws over the canvas, the script tab and the
// function catalogue card of the laboratory tab.
inline constexpr velto::ColorRgba kVerdeRivel = velto::rgb(0x28B472);
inline velto::IconoSuite icono_rivel(int numero) { return static_cast<velto::IconoSuite>(numero); }
void separador_vertical(const velto::PaletaSuite& paleta, float espacio = 6.0f);
void barra_zoom_lienzo(AppFlujos& app, const velto::PaletaSuite& paleta);
void contenido_pestana_script(AppFlujos& app, const velto::PaletaSuite& paleta);
// The script editor's height: the space left, less the diagnostics card while it shows,
// never under 160 points.
float alto_editor_script(float disponible, bool con_diagnosticos);
void mostrar_catalogo_formulas(AppFlujos& app, const velto::PaletaSuite& paleta);

}  // namespace rivel_ui
