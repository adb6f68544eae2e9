// The title bar's language toggle, one small function so that the suite's shared toggle can
// take its place.
#include <imgui.h>

#include <algorithm>

#include "ui/vistas.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace colvo {

// Draws a small clickable box showing the current language's code, and on a click flips the
// caller's language and the suite-wide one together. It returns true only in the frame of that
// click.
bool boton_idioma(velto::Idioma& idioma, const velto::PaletaSuite& paleta) {
    const bool ingles = idioma == velto::Idioma::Ingles;
    const char* texto = ingles ? "EN" : "ES";
    constexpr float kTam = 11.0f;
    const ImVec2 medida = velto::medir_texto(texto, kTam);
    // Six pixels of padding each side, with a 30 by 22 minimum: a text 14 wide asks for 26, gets
    // 30, and is centred 8 in.
    const ImVec2 tam(std::max(30.0f, medida.x + 12.0f), std::max(22.0f, medida.y + 6.0f));
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const bool clic = ImGui::InvisibleButton("##colvo_idioma", tam);
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 b(a.x + tam.x, a.y + tam.y);
    lista->AddRectFilled(a, b, paleta.fondo_tarjeta.u32(), 4.0f);
    lista->AddRect(a, b, paleta.borde.u32(), 4.0f, 0, 1.0f);
    velto::dibujar_texto(lista, ImVec2(a.x + (tam.x - medida.x) * 0.5f, a.y + (tam.y - medida.y) * 0.5f), texto, kTam,
                         velto::EstiloFuente::Normal, paleta.acento);
    // This still refers to the invisible button, because draw list calls add no item.
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", ingles ? "Language: English — click to switch to Español (ES)"
                                       : "Idioma: Español — clic para cambiar a English (EN)");
    }
    if (!clic) return false;
    idioma = ingles ? velto::Idioma::Espanol : velto::Idioma::Ingles;
    velto::fijar_idioma_global(idioma);
    return true;
}

}  // namespace colvo
