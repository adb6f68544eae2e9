// The interface-language toggle.
#include "velto_ui_common/idioma.hpp"

#include <algorithm>

#include <imgui.h>

#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace velto {

// Shows the current language as a small button and switches between English and Spanish on a
// click. boton_idioma measures the label, reserves an ImGui item of that size, paints over it, and
// on a click stores the new language in the caller's variable before passing it to
// fijar_idioma_global. The text helpers treat every value other than Ingles as Spanish.
const char* texto_boton_idioma(Idioma idioma) { return idioma == Idioma::Ingles ? "EN" : "ES"; }

const char* ayuda_boton_idioma(Idioma idioma) {
    return idioma == Idioma::Ingles ? "Language: English — click to switch to Español (ES)"
                                    : "Idioma: Español — clic para cambiar a English (EN)";
}

bool boton_idioma(Idioma& idioma, const PaletaSuite& paleta) {
    constexpr float kTam = 11.0f;
    const char* texto = texto_boton_idioma(idioma);
    const ImVec2 medida = medir_texto(texto, kTam, EstiloFuente::Normal);
    const ImVec2 tam(std::max(30.0f, medida.x + 12.0f), std::max(22.0f, medida.y + 6.0f));
    // Read before InvisibleButton, which moves the cursor on; the painting needs the item's own
    // corner.
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const bool clic = ImGui::InvisibleButton("##boton_idioma", tam);
    const ImVec2 b(a.x + tam.x, a.y + tam.y);
    if (ImGui::IsItemVisible()) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ColorRgba relleno = ImGui::IsItemHovered() ? paleta.fondo_control : paleta.fondo_tarjeta;
        dl->AddRectFilled(a, b, relleno.u32(), 4.0f);
        dl->AddRect(a, b, paleta.borde.u32(), 4.0f, 0, 1.0f);
        dibujar_texto(dl, ImVec2(a.x + (tam.x - medida.x) * 0.5f, a.y + (tam.y - medida.y) * 0.5f), texto, kTam,
                      EstiloFuente::Normal, paleta.acento);
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ayuda_boton_idioma(idioma));
    if (!clic) return false;
    // Label and tooltip were already drawn with the old language, so this button shows the change
    // on its next call.
    idioma = idioma == Idioma::Ingles ? Idioma::Espanol : Idioma::Ingles;
    fijar_idioma_global(idioma);
    return true;
}

}  // namespace velto
