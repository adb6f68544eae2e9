// The page canvas's drawing pieces: the card frame and content, the two context menus and
// the canvas of the active page in grid or free layout.
#pragma once

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/vistas.hpp"
#include "vanta_ui/lienzo_acciones.hpp"
#include "vanta_ui/solicitudes.hpp"

namespace vanta_ui {

// The colour with every channel, alpha included, times f.
inline velto::ColorRgba escalar(velto::ColorRgba c, float f) {
    auto e = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(static_cast<float>(v) * f)); };
    return {e(c.r), e(c.g), e(c.b), e(c.a)};
}

// ---- the card (tarjeta.cpp)
// The KPI figure below its value: a progress bar and "Meta: ..." when there is a goal and a
// progress, else the detail line alone.
struct FiguraKpi {
    bool barra = false;
    float fraccion = 0.0f;   // the bar's fill, 0 … 1
    bool meta_cumplida = false;  // the bar in the success colour
    std::string linea;
};
FiguraKpi figura_kpi(const vanta::DatosWidget::TarjetaKpi& k);
// The size the KPI's value is drawn at in a card of that width: 30 px where it fits, smaller
// down to 15 px so the whole figure shows; past that the value is cut with "…" at 15 px.
float tam_valor_kpi(std::string_view valor, float ancho);
void cuerpo_kpi(const vanta::DatosWidget::TarjetaKpi& k, velto::ColorRgba acento, velto::ColorRgba exito,
                const velto::PaletaSuite& paleta, float ancho);
// Whether a subtitle takes a line: not blank after trimming.
bool subtitulo_visible(std::string_view subtitulo);
velto::ColorRgba color_acento_tarjeta(vanta::ColorAcentoWidget c);
void mostrar_contenido_tarjeta(const AppTablero& app, const vanta::WidgetDashboard& w,
                               const velto::PaletaSuite& paleta, float ancho, float alto, bool movible,
                               InteraccionTarjeta& r);
// One card at the cursor, `ancho` × `alto`: frame, content, menu and (when resizable) the
// corner handle; what the user did with it.
InteraccionTarjeta marco_tarjeta_lienzo(const AppTablero& app, const vanta::WidgetDashboard& w, bool resaltado,
                                        bool redimensionable, bool interactivo, float ancho, float alto,
                                        const velto::PaletaSuite& paleta);

// ---- menus (menus_lienzo.cpp)
void menu_contextual_tarjeta(const vanta::WidgetDashboard& w, std::vector<AccionTarjeta>& acciones);
void menu_tipos_widget(std::optional<AccionLienzo>& accion);
void menu_contextual_lienzo(vanta::ModoLienzo modo, float ancho_lienzo, std::optional<AccionLienzo>& accion);

// ---- the canvas (lienzo_pagina.cpp)
// The dashboard's colours for the cards: background, card, texts, from its style.
velto::PaletaSuite paleta_tablero(const vanta::DashboardVanta& d, const velto::PaletaSuite& suite);
// The canvas of the active page; what the user did there, for AppTablero::aplicar_solicitudes_lienzo.
SolicitudesLienzo mostrar_lienzo_pagina(AppTablero& app, const velto::PaletaSuite& paleta);

}  // namespace vanta_ui
