// The views of the comparison window, one per file; each draws from the state and returns
// what the user asked (solicitudes.hpp), which its caller hands to the state's
// aplicar_solicitudes_* right after the view was drawn.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include <imgui.h>

#include "cotra_ui/app.hpp"
#include "cotra_ui/solicitudes.hpp"
#include "velto_ui_common/ventana.hpp"

namespace cotra_ui {

inline constexpr velto::ColorRgba kColorModulo = velto::color_modulo(velto::TipoModuloSuite::Cotra);

// The text edits' resize callback: the std::string in UserData grows with the text.
inline int al_editar_texto(ImGuiInputTextCallbackData* datos) {
    auto* texto = static_cast<std::string*>(datos->UserData);
    if (datos->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        texto->resize(static_cast<std::size_t>(datos->BufTextLen));
        datos->Buf = texto->data();
    }
    return 0;
}

SolicitudesBarraSuperior mostrar_barra_superior(AppComparador& app, velto::ContextoVentana& ventana,
                                                const velto::PaletaSuite& paleta);
void mostrar_barra_herramientas(const velto::PaletaSuite& paleta, std::optional<ComandoBarra>& comando);
void controles_barra_titulo(const velto::PaletaSuite& paleta, bool maximizada, SolicitudesBarraSuperior& s);
void mostrar_barra_estado(const AppComparador& app, const velto::PaletaSuite& paleta);
SolicitudesPanelLateral mostrar_panel_lateral(AppComparador& app, const velto::PaletaSuite& paleta);
SolicitudesBienvenida pantalla_bienvenida(const AppComparador& app, const velto::PaletaSuite& paleta);
SolicitudesResultados mostrar_resultados(AppComparador& app, const velto::PaletaSuite& paleta);
// The card under the results with the selected row's detail.
SolicitudesDetalle mostrar_tarjeta_detalle(const AppComparador& app, const velto::PaletaSuite& paleta);
void mostrar_detalle_variaciones(const AppComparador& app, const velto::PaletaSuite& paleta, SolicitudesDetalle& s);
// This frame's widths of the six result columns for a grid `ancho_grid` wide: the widths
// the user dragged (kept in `estado` in multiples of `unidad`), none below its minimum; the
// last column takes the rest.
std::array<float, 6> anchos_columnas_resultados(velto::EstadoGrid& estado, float unidad, float ancho_grid);
// The menu's content for row `indice` of `resultado`; its choice, if any.
std::optional<AccionMenuFila> menu_contextual_fila(std::size_t indice, const cotra::ResultadoComparacion& resultado);

}  // namespace cotra_ui
