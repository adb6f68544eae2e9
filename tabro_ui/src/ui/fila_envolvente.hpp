// A row of widgets that goes on under itself when the next one would pass its right edge,
// and the sizes the toolkit gives its usual widgets, so that a row knows them beforehand.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

namespace tabro_ui {

inline float ancho_texto(std::string_view t) { return ImGui::CalcTextSize(t.data(), t.data() + t.size(), true).x; }
inline float ancho_boton(std::string_view t) { return ancho_texto(t) + 2.0f * ImGui::GetStyle().FramePadding.x; }
inline float ancho_casilla(std::string_view t) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ancho_texto(t);
}

// Goes on in the line of the last item at the screen's x (the toolkit's SameLine counts
// from the enclosing group, which would move items inside cards).
inline void misma_linea_en(float x_pantalla) {
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(x_pantalla, ImGui::GetCursorScreenPos().y));
}

class FilaEnvolvente {
public:
    // The row ends at `limite_x` (screen coordinates).
    explicit FilaEnvolvente(float limite_x) : limite_(limite_x) {}
    // Call before an item `ancho` wide.
    void antes(float ancho) {
        if (!primero_) {
            const float x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
            if (x + ancho <= limite_) ImGui::SameLine();
        }
        primero_ = false;
    }
    // A vertical separator between two groups of the row.
    void separador() {
        if (primero_) return;
        ImGui::SameLine();
        ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    }

private:
    float limite_;
    bool primero_ = true;
};

}  // namespace tabro_ui
