// Cards of the designer's panels whose content stays inside them: widgets that fill the
// width take the card's inner width, and right-aligned buttons end at its inner edge.
#pragma once

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "velto_ui_common/tema.hpp"

namespace dossa_ui {

struct TarjetaAbierta {
    float derecha = 0.0f;  // screen x of the content's right edge
};

inline std::vector<TarjetaAbierta>& tarjetas_abiertas() {
    static std::vector<TarjetaAbierta> pila;
    return pila;
}

// A card as wide as `ancho` (the available width when 0 or less).
inline void abrir_tarjeta(const velto::MarcoTarjeta& marco, float ancho = 0.0f) {
    if (ancho <= 0.0f) ancho = ImGui::GetContentRegionAvail().x;
    const float x0 = ImGui::GetCursorScreenPos().x;
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    const float interior = std::max(ancho - 2.0f * marco.margen_interior, 20.0f);
    ImGui::PushItemWidth(interior);
    tarjetas_abiertas().push_back({x0 + marco.margen_interior + interior});
}

inline void cerrar_tarjeta() {
    tarjetas_abiertas().pop_back();
    ImGui::PopItemWidth();
    velto::terminar_marco();
}

// The right edge of what is being drawn: the innermost card's, else the window's.
inline float borde_derecho() {
    if (!tarjetas_abiertas().empty()) return tarjetas_abiertas().back().derecha;
    return ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
}

// Puts the next item of `ancho` on the current line, its right end at the right edge.
inline void a_la_derecha(float ancho) {
    ImGui::SameLine();
    const ImVec2 c = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(std::max(c.x, borde_derecho() - ancho), c.y));
}

// The inner width left from the cursor to the right edge.
inline float ancho_restante() { return std::max(borde_derecho() - ImGui::GetCursorScreenPos().x, 20.0f); }

}  // namespace dossa_ui
