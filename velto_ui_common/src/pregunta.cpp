// Questions that guard the user's data: a backdrop over the whole window that takes every
// click, and the question's window on top of it with the keyboard's focus. Drawn each frame
// the question stands, so a question no longer asked leaves nothing behind. Behind it, the
// windows drawn while the input is withheld read none.
#include "velto_ui_common/pregunta.hpp"

#include <algorithm>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "velto_ui_common/carga.hpp"

namespace velto {

namespace {

// The backdrop every question draws: while its window was drawn in the last frame, a
// question stands (the toolkit context's own record, whatever other contexts exist).
constexpr const char* kFondoPregunta = "##velto_pregunta_fondo";

}  // namespace

// What the toolkit's input holds for a frame's windows, by the toolkit's own names: the
// keys and their durations (IsKeyPressed reads the durations, IsKeyDown the keys), the
// modifiers, the typed characters, the buttons with their clicks, double clicks, releases
// and durations (IsMouseClicked reads the durations, IsMouseDoubleClicked and
// GetMouseClickedCount the click counts), the wheel, the pointer's motion and the
// navigation inputs. The toolkit fills them in NewFrame from what the window system
// reported, and the next NewFrame goes on from them: they must come back as they were.
struct EntradaRetenida::Entrada {
    decltype(ImGuiIO::KeysDown) KeysDown;
    decltype(ImGuiIO::KeysDownDuration) KeysDownDuration;
    decltype(ImGuiIO::KeysDownDurationPrev) KeysDownDurationPrev;
    bool KeyCtrl, KeyShift, KeyAlt, KeySuper;
    ImGuiKeyModFlags KeyMods, KeyModsPrev;
    ImVector<ImWchar> InputQueueCharacters;
    decltype(ImGuiIO::MouseDown) MouseDown;
    decltype(ImGuiIO::MouseClicked) MouseClicked;
    decltype(ImGuiIO::MouseDoubleClicked) MouseDoubleClicked;
    decltype(ImGuiIO::MouseClickedCount) MouseClickedCount;
    decltype(ImGuiIO::MouseReleased) MouseReleased;
    decltype(ImGuiIO::MouseDownDuration) MouseDownDuration;
    decltype(ImGuiIO::MouseDownDurationPrev) MouseDownDurationPrev;
    float MouseWheel, MouseWheelH;
    ImVec2 MouseDelta;
    decltype(ImGuiIO::NavInputs) NavInputs;
    decltype(ImGuiIO::NavInputsDownDuration) NavInputsDownDuration;
    decltype(ImGuiIO::NavInputsDownDurationPrev) NavInputsDownDurationPrev;
};

namespace {

void intercambiar_entrada(ImGuiIO& io, EntradaRetenida::Entrada& e) {
    using std::swap;
    swap(io.KeysDown, e.KeysDown);
    swap(io.KeysDownDuration, e.KeysDownDuration);
    swap(io.KeysDownDurationPrev, e.KeysDownDurationPrev);
    swap(io.KeyCtrl, e.KeyCtrl);
    swap(io.KeyShift, e.KeyShift);
    swap(io.KeyAlt, e.KeyAlt);
    swap(io.KeySuper, e.KeySuper);
    swap(io.KeyMods, e.KeyMods);
    swap(io.KeyModsPrev, e.KeyModsPrev);
    io.InputQueueCharacters.swap(e.InputQueueCharacters);
    swap(io.MouseDown, e.MouseDown);
    swap(io.MouseClicked, e.MouseClicked);
    swap(io.MouseDoubleClicked, e.MouseDoubleClicked);
    swap(io.MouseClickedCount, e.MouseClickedCount);
    swap(io.MouseReleased, e.MouseReleased);
    swap(io.MouseDownDuration, e.MouseDownDuration);
    swap(io.MouseDownDurationPrev, e.MouseDownDurationPrev);
    swap(io.MouseWheel, e.MouseWheel);
    swap(io.MouseWheelH, e.MouseWheelH);
    swap(io.MouseDelta, e.MouseDelta);
    swap(io.NavInputs, e.NavInputs);
    swap(io.NavInputsDownDuration, e.NavInputsDownDuration);
    swap(io.NavInputsDownDurationPrev, e.NavInputsDownDurationPrev);
}

// The real input goes to `real`; the toolkit is left with nothing pressed, held or typed
// (a duration of -1 is the toolkit's own "not down").
void retener_entrada(ImGuiIO& io, EntradaRetenida::Entrada& real) {
    intercambiar_entrada(io, real);
    std::ranges::fill(io.KeysDown, false);
    std::ranges::fill(io.KeysDownDuration, -1.0f);
    std::ranges::fill(io.KeysDownDurationPrev, -1.0f);
    io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
    io.KeyMods = io.KeyModsPrev = ImGuiKeyModFlags_None;
    io.InputQueueCharacters.resize(0);
    std::ranges::fill(io.MouseDown, false);
    std::ranges::fill(io.MouseClicked, false);
    std::ranges::fill(io.MouseDoubleClicked, false);
    std::ranges::fill(io.MouseClickedCount, ImU16{0});
    std::ranges::fill(io.MouseReleased, false);
    std::ranges::fill(io.MouseDownDuration, -1.0f);
    std::ranges::fill(io.MouseDownDurationPrev, -1.0f);
    io.MouseWheel = io.MouseWheelH = 0.0f;
    io.MouseDelta = ImVec2(0.0f, 0.0f);
    std::ranges::fill(io.NavInputs, 0.0f);
    std::ranges::fill(io.NavInputsDownDuration, -1.0f);
    std::ranges::fill(io.NavInputsDownDurationPrev, -1.0f);
}

// The guard alive on this thread: its context, the real input it keeps, and how many
// questions are being drawn (they have the real input meanwhile).
struct RetencionActiva {
    ImGuiContext* contexto = nullptr;
    EntradaRetenida::Entrada* real = nullptr;
    int preguntas = 0;
};
thread_local RetencionActiva retencion_activa;

}  // namespace

EntradaRetenida::EntradaRetenida() {
    ImGuiContext* contexto = ImGui::GetCurrentContext();
    if (contexto == nullptr || retencion_activa.contexto != nullptr) return;
    real_ = std::make_unique<Entrada>();
    retener_entrada(contexto->IO, *real_);
    retencion_activa = {contexto, real_.get(), 0};
}

EntradaRetenida::~EntradaRetenida() {
    if (!real_) return;
    if (retencion_activa.preguntas == 0) intercambiar_entrada(retencion_activa.contexto->IO, *real_);
    retencion_activa = {};
}

void comenzar_pregunta_modal(const char* titulo) {
    if (retencion_activa.real != nullptr && retencion_activa.contexto == ImGui::GetCurrentContext() &&
        retencion_activa.preguntas++ == 0)
        intercambiar_entrada(retencion_activa.contexto->IO, *retencion_activa.real);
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

void terminar_pregunta_modal() {
    ImGui::End();
    if (retencion_activa.real != nullptr && retencion_activa.contexto == ImGui::GetCurrentContext() &&
        retencion_activa.preguntas > 0 &&
        --retencion_activa.preguntas == 0)
        retener_entrada(retencion_activa.contexto->IO, *retencion_activa.real);
}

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

bool hay_pregunta_en_cuadro() {
    if (ImGui::GetCurrentContext() == nullptr) return false;
    // A window is Active from its first Begin of the frame on.
    if (const ImGuiWindow* fondo = ImGui::FindWindowByName(kFondoPregunta); fondo != nullptr && fondo->Active)
        return true;
    const ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    return modal != nullptr && modal->Active;
}

}  // namespace velto
