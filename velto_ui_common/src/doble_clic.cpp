/*
 * Holds a value still while a left click may yet become a double click: espera_doble_clic gives
 * the seconds left, and both retener_en_doble_clic overloads return what is stored under id until
 * that wait is over.
 */
#include "velto_ui_common/doble_clic.hpp"

namespace velto {

std::optional<double> espera_doble_clic() {
    const ImGuiIO& io = ImGui::GetIO();
    constexpr int kPrimario = ImGuiMouseButton_Left;
    // Zero is still an engaged optional, so the callers below go on holding in the frame of the
    // second click.
    if (io.MouseClickedCount[kPrimario] >= 2) return 0.0;
    if (io.MouseClickedLastCount[kPrimario] != 1 || !ImGui::IsMousePosValid()) return std::nullopt;
    const float dx = io.MousePos.x - io.MouseClickedPos[kPrimario].x;
    const float dy = io.MousePos.y - io.MouseClickedPos[kPrimario].y;
    if (dx * dx + dy * dy >= io.MouseDoubleClickMaxDist * io.MouseDoubleClickMaxDist) return std::nullopt;
    const double resto = static_cast<double>(io.MouseDoubleClickTime) - (ImGui::GetTime() - io.MouseClickedTime[kPrimario]);
    if (resto <= 0.0) return std::nullopt;
    return resto;
}

float retener_en_doble_clic(ImGuiID id, float actual) {
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    const float valor = espera_doble_clic() ? memoria->GetFloat(id, actual) : actual;
    memoria->SetFloat(id, valor);
    return valor;
}

bool retener_en_doble_clic(ImGuiID id, bool actual) {
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    const bool valor = espera_doble_clic() ? memoria->GetBool(id, actual) : actual;
    memoria->SetBool(id, valor);
    return valor;
}

}  // namespace velto
