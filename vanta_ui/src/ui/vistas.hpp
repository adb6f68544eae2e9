// The views of the dashboard window, one per file: each draws from the state and applies
// its requests through the state's actions.
#pragma once

#include "vanta_ui/app.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_ui_common/ventana.hpp"

namespace vanta_ui {

// The fixed accent of the toolbar, the slicer panel and the loading overlay, in both themes.
inline constexpr velto::ColorRgba kAcentoVanta = velto::rgb(0x3898EC);

inline constexpr float kAltoBarraTitulo = 38.0f;
inline constexpr float kAltoBarraEstado = 24.0f;

void mostrar_barra_titulo(AppTablero& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta);
void mostrar_barra_herramientas(AppTablero& app, const velto::PaletaSuite& paleta);
void contenido_filtros(AppTablero& app, const velto::PaletaSuite& paleta);
void contenido_inspector(AppTablero& app, const velto::PaletaSuite& paleta);
// The central panel: the empty-canvas welcome, or the cards of the active page.
void mostrar_lienzo(AppTablero& app, const velto::PaletaSuite& paleta);
void mostrar_barra_estado(const AppTablero& app, const velto::PaletaSuite& paleta);
// The sheet picker, while its flag is set.
void mostrar_ventanas(AppTablero& app, const velto::PaletaSuite& paleta);
// One line of a card's body as text: the KPI value, the kind of chart and its size, the
// message, or "Calculando..." while the worker computes it.
std::string resumen_widget(const AppTablero& app, const vanta::WidgetDashboard& widget);

}  // namespace vanta_ui
