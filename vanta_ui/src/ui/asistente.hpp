// The auto-dashboard wizard (three steps over the application's RolesAutoDashboard) and the
// stand-alone data-plan window, both floating over the main window. The geometry, the type
// cards' order and texts and the role list are plain functions, tested without a window.
#pragma once

#include <imgui.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "vanta_ui/app.hpp"
#include "vanta_ui/solicitudes.hpp"
#include "velto_ui_common/tema.hpp"

namespace vanta_ui {

// The wizard's analysis kind is the engine's approach.
using TipoAnalisisDashboard = vanta::EnfoqueAutoDashboard;

struct TextoTipoAnalisis {
    TipoAnalisisDashboard tipo;
    std::string_view titulo;
    std::string_view descripcion;
};
// The six cards in display order (values 1, 2, 3, 4, 5, 0).
extern const std::array<TextoTipoAnalisis, 6> kTarjetasTipoAnalisis;

// The accent of the wizard and the data-plan window, whatever the interface theme.

struct GeometriaFlotante {
    ImVec2 tam;
    ImVec2 pos;
    ImVec2 minimo;
    ImVec2 maximo;
};
// A floating window over the usable area [r_min, r_max]: default size (width − 32,
// height − 48) clamped to [minimo, tope], centred but not above-left of r_min + (16, 24);
// its maximum that same size before the clamp, never under the minimum.
GeometriaFlotante geometria_flotante(ImVec2 r_min, ImVec2 r_max, ImVec2 minimo, ImVec2 tope);
inline const ImVec2 kMinimoAsistente{520.0f, 380.0f};
inline const ImVec2 kTopeAsistente{740.0f, 540.0f};
inline const ImVec2 kMinimoPlan{520.0f, 360.0f};
inline const ImVec2 kTopePlan{700.0f, 500.0f};

// The width of one type card: half of what is left after 36 points, within 220 … 345.
float ancho_tarjeta_tipo(float disponible);
// The same, held so that two cards a row, each with its 10-point margins and border, and the
// 10 points between them stay inside the available width (never below 220, where the grid
// scrolls instead).
float ancho_tarjeta_tipo_en_fila(float disponible);

// A click on a type card: the roles guessed again for that kind, the plan kept.
void elegir_tipo_analisis(vanta::RolesAutoDashboard& roles, const tabro::TablaDatos& tabla, TipoAnalisisDashboard tipo);

// Step 3's role list: the headers the plan keeps, then each calculated column's name not
// blank and not already listed.
std::vector<std::string> lista_roles_asistente(const tabro::TablaDatos& tabla, const vanta::PlanDatosVanta& plan);

// The fill of a chosen card: the accent with every premultiplied channel times 0.16.
velto::ColorRgba relleno_tarjeta_elegida(velto::ColorRgba acento);

// The type cards of step 1 inside the wizard's two-column grid, `ancho` wide each.
void tarjetas_tipo_analisis(vanta::RolesAutoDashboard& roles, velto::ColorRgba acento, const velto::PaletaSuite& paleta,
                            float ancho, const tabro::TablaDatos& tabla);

// The navigation row of a step: whether "<- Anterior" shows, and the forward button's text.
struct NavegacionAsistente {
    bool anterior;
    const char* avance;
};
NavegacionAsistente navegacion_asistente(unsigned paso);

// The wizard and the data-plan window, each drawn while its flag is set; closing either
// clears its flag.
SolicitudesAsistente ventana_asistente(AppTablero& app, const velto::PaletaSuite& paleta);
SolicitudesPlanDatos ventana_plan_datos(AppTablero& app, const velto::PaletaSuite& paleta);

}  // namespace vanta_ui
