// The panels of the connector window, one function each: they draw from the state and call
// its actions.
#pragma once

#include "ferzo_ui/app.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
struct ContextoVentana;
}

namespace ferzo_ui {

inline constexpr float kAltoFilaTitulo = 38.0f;
inline constexpr float kAltoFilaModos = 32.0f;  // 20 of content and its margins
inline constexpr float kAltoBarraEstado = 24.0f;

// The title row: logo, names, file tools, and from the right edge the caption buttons,
// help, theme and, with a table, the send-to-program buttons.
void mostrar_fila_titulo(AppConector& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta,
                         bool maximizada);
void mostrar_fila_modos(AppConector& app, const velto::PaletaSuite& paleta);
void mostrar_barra_estado(const AppConector& app, const velto::PaletaSuite& paleta);
void mostrar_panel_central(AppConector& app, const velto::PaletaSuite& paleta);

}  // namespace ferzo_ui
