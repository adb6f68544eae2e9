// The status bar of the windows signed with the suite's mark: the status line on the left,
// cut with an ellipsis before the mark and shown whole on hover, the mark on the right.
#pragma once

#include <string_view>

#include <imgui.h>

#include "velto_ui_common/tema.hpp"

namespace velto {

inline constexpr std::string_view kMarcaSuite = "Suite Velto 100% Offline • Vudiv Velto S.A. de C.V.";

// Over [a, b] of the current window: the panel's fill and the top border, `estado` in
// `color` at 11.5 points and the mark at 11 points, both centred in the bar's height.
void barra_estado_con_marca(ImVec2 a, ImVec2 b, std::string_view estado, ColorRgba color, const PaletaSuite& paleta);

// A status line drawn at `pos`, at most `ancho` wide: cut with an ellipsis when it does not
// fit, and then, while the pointer is over it, shown whole in a tooltip (its first
// kLargoTooltipEstado bytes). Returns the width drawn.
inline constexpr std::size_t kLargoTooltipEstado = 4096;
float texto_estado_recortado(ImDrawList* lista, ImVec2 pos, std::string_view estado, float ancho, float tam,
                             ColorRgba color);

}  // namespace velto
