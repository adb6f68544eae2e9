// Questions that guard the user's data: a backdrop over the whole window that takes every
// click, and the question's window on top of it with the keyboard's focus. Drawn each frame
// the question stands, so a question no longer asked leaves nothing behind.
#include "velto_ui_common/pregunta.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "velto_ui_common/carga.hpp"

namespace velto {

namespace {

// The backdrop every question draws: while its window was drawn in the last frame, a
// question stands (the toolkit context's own record, whatever other contexts exist).
constexpr const char* kFondoPregunta = "##velto_pregunta_fondo";

}  // namespace

void comenzar_pregunta_modal(const char* titulo) {
    fondo_bloqueante(kFondoPregunta, ImVec4(10 / 255.0f, 14 / 255.0f, 20 / 255.0f, 110 / 255.0f));
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::Begin(titulo, nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // The keyboard leaves whatever field behind had it.
    if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) ImGui::SetWindowFocus();
}

void terminar_pregunta_modal() { ImGui::End(); }

bool escape_en_pregunta() {
    return ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

std::optional<std::size_t> pregunta_modal(const char* titulo, std::string_view texto,
                                          std::span<const char* const> botones, std::optional<std::size_t> escape,
                                          const PaletaSuite& paleta) {
    comenzar_pregunta_modal(titulo);
    std::optional<std::size_t> respuesta;
    if (escape && escape_en_pregunta()) respuesta = escape;
    ImGui::Dummy(ImVec2(380.0f, 0.0f));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, paleta.texto.vec4());
    ImGui::TextUnformatted(texto.data(), texto.data() + texto.size());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0.0f, 12.0f));
    for (std::size_t i = 0; i < botones.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        if (ImGui::Button(botones[i])) respuesta = i;
    }
    terminar_pregunta_modal();
    return respuesta;
}

bool hay_pregunta_modal() {
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g) return false;
    // A question drawn in the last frame, or a modal popup of the toolkit's still shown.
    if (const ImGuiWindow* fondo = ImGui::FindWindowByName(kFondoPregunta); fondo != nullptr && fondo->WasActive)
        return true;
    const ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    return modal != nullptr && modal->WasActive;
}

}  // namespace velto
