// Shared by the views' tests: the texts one frame shows, read from the toolkit's own text
// log (every label, button and plain text that was drawn, in drawing order), and the
// colours of a frame's draw lists.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <string_view>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo::prueba {

inline bool contiene(const std::string& log, std::string_view t) { return log.find(t) != std::string::npos; }

inline velto::PaletaSuite paleta(velto::TemaSuite tema = velto::TemaSuite::Oscuro) {
    return velto::PaletaSuite::para_tema(tema);
}

// Runs one frame of fn in a window covering the screen, in the suite's dark theme, and
// returns the texts it drew.
inline std::string textos_cuadro(velto::ArnesImGui& arnes, const std::function<void()>& fn) {
    std::string log;
    ImGui::SetCurrentContext(arnes.contexto());
    velto::aplicar_tema_suite(velto::TemaSuite::Oscuro);
    arnes.cuadro_en_ventana([&] {
        ImGui::LogToBuffer();
        fn();
        log = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
    });
    return log;
}

// True when any vertex of the frame's draw lists has this (straight-alpha) colour.
inline bool hay_color(const ImDrawData* datos, ImU32 color) {
    for (int l = 0; l < datos->CmdListsCount; ++l) {
        for (const ImDrawVert& v : datos->CmdLists[l]->VtxBuffer)
            if (v.col == color) return true;
    }
    return false;
}

}  // namespace marvo::prueba
