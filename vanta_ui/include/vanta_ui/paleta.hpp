// The dashboard's look: the fourteen themes, the palette the canvas paints with (the suite
// palette with the theme's and the style's colours in their entries), and the theme window
// "Temas de Velto" with its actions.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include <imgui.h>

#include "velto_ui_common/tema.hpp"
#include "velto_vanta_core/modelo.hpp"

namespace vanta_ui {

class AppTablero;
struct SolicitudesTemas;

// Fourteen colours by index; the window's and the dashboard's palettes are this one type.
// Entries the dashboard gives roles: 0 fondo, 1 and 2 tarjeta, 3 realce, 4 borde, 5 acento,
// 7 texto, 8 texto_secundario, 12 exito.
using PaletaTablero = velto::PaletaSuite;

inline constexpr std::size_t kFondo = 0;
inline constexpr std::size_t kTarjeta = 2;
inline constexpr std::size_t kRealce = 3;
inline constexpr std::size_t kBorde = 4;
inline constexpr std::size_t kAcento = 5;
inline constexpr std::size_t kTexto = 7;
inline constexpr std::size_t kTextoSecundario = 8;
inline constexpr std::size_t kExito = 12;

// One theme as the window lists it.
struct FilaTema {
    vanta::TemaTablero tema;
    const char* etiqueta;
    velto::ColorRgba fondo, tarjeta, realce, borde, texto, texto_secundario, acento;
};
const FilaTema& fila_tema(vanta::TemaTablero tema);
// The themes in the order the window lists them.
const std::array<vanta::TemaTablero, vanta::kNumTemas>& orden_temas();

struct PaletaYAcento {
    PaletaTablero paleta;
    velto::ColorRgba acento;
};
// The dashboard palette: the suite palette with entries 0 to 5, 7 and 8 from the theme and
// the style's custom colours.
PaletaYAcento paleta_estilo(const vanta::EstiloDashboard& estilo, const PaletaTablero& suite);

// ---- The theme window ----------------------------------------------------------------------

struct GeometriaVentana {
    ImVec2 tamano, posicion, minimo, maximo;
};
// Default size, position and limits of the theme window in a program window's area.
GeometriaVentana geometria_ventana_temas(ImVec2 origen, ImVec2 area);

enum class ColorPersonalizado : unsigned char { Fondo, Tarjeta, Texto, Acento };
// The custom colour a row of the colour editor edits, and the theme's colour it starts from.
std::optional<vanta::ColorRgb>& color_personalizado(vanta::EstiloDashboard& estilo, ColorPersonalizado c);
velto::ColorRgba color_tema(vanta::TemaTablero tema, ColorPersonalizado c);
// Checking a row stores the theme's colour, unchecking it removes the custom colour.
void usar_color_personalizado(vanta::EstiloDashboard& estilo, ColorPersonalizado c, bool usar);

// A row of the list: the theme, the active page's cards take its accent cycle; changed.
void elegir_tema(AppTablero& app, vanta::TemaTablero tema);
// "Restablecer colores del tema": the four custom colours removed; changed even when none was set.
void restablecer_colores_tema(AppTablero& app);
// The window shows while its flag is set, outside presentation mode.
bool ventana_temas_visible(const AppTablero& app);
// Draws the window when visible; its close button clears the flag. What else the user asked
// for is applied by AppTablero::aplicar_solicitudes_temas.
SolicitudesTemas ventana_temas(AppTablero& app, const PaletaTablero& suite);

}  // namespace vanta_ui
