// Finding and clicking items of a headless frame, for every program's tests. The toolkit
// keeps no item rectangles after a frame, so a window is hovered point by point and every
// item that reports itself hovered is remembered with its point; a click then presses and
// releases there.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <variant>

#include "velto_ui_common/arnes.hpp"

namespace velto::prueba {

// A window by its name, or the first whose name contains it (child windows are named
// "<parent>/<name>_<id>").
inline ImGuiWindow* ventana_llamada(std::string_view nombre) {
    for (ImGuiWindow* w : GImGui->Windows) {
        if (nombre == w->Name) return w;
    }
    for (ImGuiWindow* w : GImGui->Windows) {
        if (std::string_view(w->Name).find(nombre) != std::string_view::npos) return w;
    }
    return nullptr;
}

// The pointer rested on `punto` for two frames drawn by `cuadro`: the height, in text lines,
// of the tooltip the second showed (0 when none); the pointer then leaves and a frame is drawn.
inline float lineas_tooltip_en(ArnesImGui& arnes, ImVec2 punto, const std::function<void()>& cuadro) {
    arnes.mover_raton(punto);
    cuadro();
    cuadro();
    const ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    const float lineas = w != nullptr && w->Active ? w->Size.y / ImGui::GetTextLineHeight() : 0.0f;
    arnes.raton_fuera();
    cuadro();
    return lineas;
}

// A pushed id on the way to an item: a text (PushID("x")) or an integer (PushID(n)).
using Tramo = std::variant<const char*, int>;

// The id an item labelled `etiqueta` gets straight inside the window, or under the pushed
// ids `bajo` (outermost first).
inline ImGuiID id_en(const ImGuiWindow* w, const char* etiqueta, std::initializer_list<Tramo> bajo = {}) {
    ImGuiID semilla = w->ID;
    for (const Tramo& t : bajo) {
        if (const char* const* s = std::get_if<const char*>(&t)) {
            semilla = ImHashStr(*s, 0, semilla);
        } else {
            const int n = std::get<int>(t);
            semilla = ImHashData(&n, sizeof n, semilla);
        }
    }
    return ImHashStr(etiqueta, 0, semilla);
}

// How a window is swept: the first point's offset from its corner and the steps.
struct Barrido {
    float x0 = 4.0f;
    float y0 = 2.0f;
    float paso_x = 11.0f;
    float paso_y = 6.0f;
};

class Clicador {
public:
    Clicador(ArnesImGui& arnes, std::function<void()> ui, Barrido barrido = {})
        : arnes_(arnes), ui_(std::move(ui)), barrido_(barrido) {}

    void cuadro() { arnes_.cuadro(ui_); }

    // The point of the item inside the window named `ventana`; the window is swept until
    // the item shows, and the items met on the way are remembered for the same layout.
    std::optional<ImVec2> buscar(std::string_view ventana, ImGuiID id) {
        return buscar([ventana] { return ventana_llamada(ventana); }, id);
    }

    // The same in the window `ventana` gives after two frames (a popup, say).
    std::optional<ImVec2> buscar(const std::function<const ImGuiWindow*()>& ventana, ImGuiID id) {
        if (auto it = vistos_.find(id); it != vistos_.end()) return it->second;
        cuadro();
        cuadro();
        const ImGuiWindow* w = ventana();
        if (w == nullptr) return std::nullopt;
        const ImVec2 desde = w->Pos;
        const ImVec2 hasta(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y);
        std::optional<ImVec2> hallado;
        for (float y = desde.y + barrido_.y0; y < hasta.y && !hallado; y += barrido_.paso_y) {
            for (float x = desde.x + barrido_.x0; x < hasta.x && !hallado; x += barrido_.paso_x) {
                arnes_.mover_raton(ImVec2(x, y));
                cuadro();
                const ImGuiID hover = GImGui->HoveredId;
                if (hover != 0) vistos_.emplace(hover, ImVec2(x, y));
                if (hover == id) hallado = ImVec2(x, y);
            }
        }
        arnes_.raton_fuera();
        cuadro();
        return hallado;
    }

    // Clicks the item; false when it is not there. The layout may change after a click.
    template <class Ventana>
    bool pulsar(const Ventana& ventana, ImGuiID id) {
        const auto punto = buscar(ventana, id);
        vistos_.clear();
        if (!punto) return false;
        arnes_.clic(*punto, ui_);
        arnes_.raton_fuera();
        return true;
    }

    void olvidar() { vistos_.clear(); }

private:
    ArnesImGui& arnes_;
    std::function<void()> ui_;
    Barrido barrido_;
    std::map<ImGuiID, ImVec2> vistos_;
};

}  // namespace velto::prueba
