// Layout helpers of the tool windows and the single-line edit that reports its caret,
// which the formula tools pass to the signature hint.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "tabro_core/texto.hpp"
#include "ui/analisis.hpp"

namespace tabro_ui {

namespace {

using velto::EstiloFuente;

struct DatosCursor {
    std::optional<std::size_t>* cursor;
    const std::string* texto;
};

int recibir_cursor(ImGuiInputTextCallbackData* datos) {
    auto* d = static_cast<DatosCursor*>(datos->UserData);
    // The toolkit counts bytes; the hint counts characters.
    const std::string_view texto(datos->Buf, static_cast<std::size_t>(datos->BufTextLen));
    *d->cursor = tabro::contar_caracteres(texto.substr(0, static_cast<std::size_t>(std::max(datos->CursorPos, 0))));
    return 0;
}

}  // namespace

void a_la_derecha(float x) {
    ImGui::SameLine();
    ImGui::SetCursorPosX(std::max(x, ImGui::GetCursorPosX()));
}

bool cabe_en_fila(float ancho) {
    const float derecha = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    return ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + ancho <= derecha;
}

bool entrada_con_cursor(const char* id, const char* pista, std::string& texto, float ancho,
                        std::optional<std::size_t>& cursor) {
    DatosCursor datos{&cursor, &texto};
    ImGui::SetNextItemWidth(ancho);
    const bool cambio = ImGui::InputTextWithHint(id, pista, &texto, ImGuiInputTextFlags_CallbackAlways,
                                                 recibir_cursor, &datos);
    if (!ImGui::IsItemActive()) cursor.reset();
    return cambio;
}

}  // namespace tabro_ui
