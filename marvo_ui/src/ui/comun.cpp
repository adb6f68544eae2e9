// Shared pieces of the control centre's views.
#include "ui/comun.hpp"

#include "tabro_core/texto.hpp"

#include "velto_ui_common/fuentes.hpp"

namespace marvo::vistas {
namespace {

// Lets ImGui edit a std::string in place, and gives the views small helpers for versions and line
// fitting. Both text fields lend ImGui the string's own buffer and share this callback, which sets
// the string to the length ImGui asks for and hands back its storage, since growing may have moved
// it.
int al_cambiar_tamano(ImGuiInputTextCallbackData* datos) {
    if (datos->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* texto = static_cast<std::string*>(datos->UserData);
        texto->resize(static_cast<std::size_t>(datos->BufTextLen));
        datos->Buf = texto->data();
    }
    return 0;
}

}  // namespace

// The size passed is the capacity plus one for the terminator. The string also travels as user
// data, for the callback to resize.
bool campo_texto(const char* id, const char* pista, std::string& texto, float ancho) {
    ImGui::SetNextItemWidth(ancho);
    return ImGui::InputTextWithHint(id, pista, texto.data(), texto.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                                    al_cambiar_tamano, &texto);
}

bool campo_texto_multilinea(const char* id, std::string& texto, ImVec2 tam) {
    return ImGui::InputTextMultiline(id, texto.data(), texto.capacity() + 1, tam, ImGuiInputTextFlags_CallbackResize,
                                     al_cambiar_tamano, &texto);
}

void titulo_seccion(std::string_view titulo, std::string_view subtitulo, const velto::PaletaSuite& paleta) {
    ImGui::BeginGroup();
    velto::texto_estilo(titulo, 19.0f, velto::EstiloFuente::Negrita, paleta.texto, false);
    velto::texto_estilo(subtitulo, 12.5f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
    ImGui::EndGroup();
}

std::string con_v(std::string_view version) {
    std::string_view v = tabro::recortar(version);
    // One prefix letter is removed at most; a blank version gives "v" alone.
    if (!v.empty() && (v.front() == 'v' || v.front() == 'V')) v.remove_prefix(1);
    std::string r = "v";
    r += v;
    return r;
}

float ancho_boton(const char* etiqueta) {
    // The last argument leaves out whatever follows "##" in the label.
    return ImGui::CalcTextSize(etiqueta, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

bool misma_linea_si_cabe(float ancho, float limite) {
    // Reads the last item, so call it right after that item. An exact fit stays on the line: x 300
    // and `ancho` 100 with `limite` 400.
    const float x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    if (x + ancho > limite) return false;
    ImGui::SameLine();
    return true;
}

}  // namespace marvo::vistas
