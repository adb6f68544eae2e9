// The drop-downs of the dashboard editors: one closed face, one selectable entry per option,
// the current one shown selected. Keyed by the caller's identity parts, so two editors (or
// two widgets) never share a list's open state. Esc closes the list.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velto_ui_common/tema.hpp"

namespace vanta_ui {

// The index of the option chosen in this frame, if any. `actual` marks the selected option.
template <class Texto>
std::optional<std::size_t> desplegable_editor(std::initializer_list<std::string_view> identidad,
                                              const std::string& cara, std::span<const Texto> opciones,
                                              std::optional<std::size_t> actual, float ancho) {
    for (std::string_view parte : identidad) ImGui::PushID(parte.data(), parte.data() + parte.size());
    std::optional<std::size_t> elegido;
    ImGui::SetNextItemWidth(ancho);
    if (ImGui::BeginCombo("##lista", cara.c_str())) {
        velto::cerrar_popup_con_escape();
        for (std::size_t i = 0; i < opciones.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            const std::string texto(std::string_view(opciones[i]));
            if (ImGui::Selectable(texto.c_str(), actual == i)) elegido = i;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    for (std::size_t i = 0; i < identidad.size(); ++i) ImGui::PopID();
    return elegido;
}

// The index of `valor` among the options, if there.
template <class Texto>
std::optional<std::size_t> indice_de(std::span<const Texto> opciones, std::string_view valor) {
    for (std::size_t i = 0; i < opciones.size(); ++i)
        if (std::string_view(opciones[i]) == valor) return i;
    return std::nullopt;
}

}  // namespace vanta_ui
