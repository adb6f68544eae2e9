// Finding and clicking items of a headless frame. The toolkit keeps no item rectangles
// after a frame, so a window is hovered point by point and every item that reports itself
// hovered is remembered with its point; a click then presses and releases there.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <map>
#include <optional>
#include <string_view>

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

// The id an item labelled `etiqueta` gets straight inside the window, or under the pushed
// string ids `bajo` (outermost first).
inline ImGuiID id_en(const ImGuiWindow* w, const char* etiqueta, std::initializer_list<const char*> bajo = {}) {
    ImGuiID semilla = w->ID;
    for (const char* b : bajo) semilla = ImHashStr(b, 0, semilla);
    return ImHashStr(etiqueta, 0, semilla);
}

class Clicador {
public:
    Clicador(velto::ArnesImGui& arnes, std::function<void()> ui) : arnes_(arnes), ui_(std::move(ui)) {}

    void cuadro() { arnes_.cuadro(ui_); }

    // The point of the item inside the window; the window is scanned once per layout.
    std::optional<ImVec2> buscar(std::string_view ventana, ImGuiID id) {
        if (auto it = vistos_.find(id); it != vistos_.end()) return it->second;
        cuadro();
        cuadro();
        const ImGuiWindow* w = ventana_llamada(ventana);
        if (w == nullptr) return std::nullopt;
        const ImVec2 desde = w->Pos;
        const ImVec2 hasta(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y);
        for (float y = desde.y + 2.0f; y < hasta.y; y += 6.0f) {
            for (float x = desde.x + 4.0f; x < hasta.x; x += 11.0f) {
                arnes_.mover_raton(ImVec2(x, y));
                cuadro();
                const ImGuiID hover = GImGui->HoveredId;
                if (hover != 0) vistos_.emplace(hover, ImVec2(x, y));
            }
        }
        arnes_.raton_fuera();
        cuadro();
        if (auto it = vistos_.find(id); it != vistos_.end()) return it->second;
        return std::nullopt;
    }

    // Clicks the item; false when it is not there. The layout may change after a click.
    bool pulsar(std::string_view ventana, ImGuiID id) {
        const auto punto = buscar(ventana, id);
        vistos_.clear();
        if (!punto) return false;
        arnes_.clic(*punto, ui_);
        arnes_.raton_fuera();
        return true;
    }

    void olvidar() { vistos_.clear(); }

private:
    velto::ArnesImGui& arnes_;
    std::function<void()> ui_;
    std::map<ImGuiID, ImVec2> vistos_;
};

}  // namespace velto::prueba
