// Controls that change how the window looks: the right end of the title bar (caption
// buttons, theme toggle, help, shortcut guide) and the full-screen toggles of the tool
// windows. The status bar's zoom control lives with the status bar.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

namespace {

struct TextosPantallaCompleta {
    const char* flotante;   // shown while the flag is off
    const char* completa;   // shown while the flag is on
    const char* ayuda;
};

constexpr TextosPantallaCompleta kEspanol{"Pantalla completa", "Ventana flotante",
                                          "Alternar entre ventana flotante y pantalla completa"};
constexpr TextosPantallaCompleta kIngles{"Fullscreen", "Floating window", "Toggle between floating window and fullscreen"};

void boton_pantalla(bool& pantalla_completa, const TextosPantallaCompleta& t) {
    const char* etiqueta = pantalla_completa ? t.completa : t.flotante;
    ImGui::PushID("pantalla_completa");
    if (ImGui::Button(etiqueta)) pantalla_completa = !pantalla_completa;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", t.ayuda);
    ImGui::PopID();
}

}  // namespace

const char* texto_boton_tema(velto::TemaSuite tema) {
    return tema == velto::TemaSuite::Claro ? "Cambiar a tema Oscuro" : "Cambiar a tema Claro";
}

float ancho_controles_barra_titulo() {
    // Shortcut guide and help (24 each), the theme toggle (26), the separator and the
    // caption buttons, with the spacing between them.
    return 24.0f + 24.0f + 26.0f + 13.0f + velto::kAnchoBotonesVentana + 4.0f * ImGui::GetStyle().ItemSpacing.x;
}

void controles_barra_titulo(const velto::PaletaSuite& p, bool maximizada, velto::TemaSuite tema,
                            SolicitudesBarraRapida& s) {
    // Laid out left to right, so that the caption buttons end at the right edge.
    const float y = ImGui::GetCursorScreenPos().y;
    if (velto::boton_solo_icono(velto::IconoSuite::Teclado, "Ver guía de atajos de teclado", p.texto, true, p).clic)
        s.abrir_atajos = true;
    ImGui::SameLine();
    if (velto::boton_solo_icono(velto::IconoSuite::Ayuda, "Centro de Ayuda y Guías Prácticas en Velto Marvo (F1)",
                                velto::kVerdeSuite, true, p)
            .clic)
        s.ayuda = true;
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, y));
    const bool cambiar = ImGui::InvisibleButton("##cambiar_tema", ImVec2(26.0f, 22.0f));
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) {
        dl->AddRectFilled(a, b, p.fondo_control.u32(), 4.0f);
        ImGui::SetTooltip("%s", texto_boton_tema(tema));
    }
    velto::pintar_glifo_icono(dl, ImVec2(a.x + 3.5f, a.y + 3.5f), ImVec2(b.x - 3.5f, b.y - 3.5f),
                              velto::IconoSuite::Radio, p.acento_secundario);
    if (cambiar) s.tema_pedido = tema == velto::TemaSuite::Claro ? velto::TemaSuite::Oscuro : velto::TemaSuite::Claro;
    ImGui::SameLine();
    separador_vertical(p);
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, y));
    s.peticion_ventana = velto::botones_ventana(p, maximizada, "Cerrar Velto Tabro");
}

void boton_pantalla_completa(bool& pantalla_completa) { boton_pantalla(pantalla_completa, kEspanol); }

void boton_pantalla_completa_bilingue(bool& pantalla_completa, velto::Idioma idioma) {
    boton_pantalla(pantalla_completa, idioma == velto::Idioma::Ingles ? kIngles : kEspanol);
}

}  // namespace tabro_ui
