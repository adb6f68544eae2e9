// The status bar signed with the suite's mark, and the status line cut to its room.
#include "velto_ui_common/barra_estado.hpp"

#include <algorithm>
#include <string>

#include "velto_ui_common/fuentes.hpp"

namespace velto {

// Paints the status bar's background and top line, then the status text on the left and the
// suite's mark on the right. The mark is measured first and the text is cut to the room that
// remains; a cut text shows more of itself in a tooltip. Positions are screen coordinates, and the
// tooltip depends on the current window being hovered.
float texto_estado_recortado(ImDrawList* lista, ImVec2 pos, std::string_view estado, float ancho, float tam,
                             ColorRgba color) {
    const std::string visible = cortar_texto_a_ancho(estado, ancho, tam);
    const ImVec2 medida = medir_texto(visible, tam);
    dibujar_texto(lista, pos, visible, tam, EstiloFuente::Normal, color);
    if (visible.size() != estado.size() && ImGui::IsWindowHovered() &&
        ImGui::IsMouseHoveringRect(pos, ImVec2(pos.x + std::max(medida.x, 1.0f), pos.y + medida.y))) {
        // Cut on a character's first byte.
        std::size_t largo = std::min(estado.size(), kLargoTooltipEstado);
        while (largo < estado.size() && largo > 0 && (static_cast<unsigned char>(estado[largo]) & 0xC0) == 0x80) --largo;
        const std::string_view mostrado = estado.substr(0, largo);
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40.0f);
        ImGui::TextUnformatted(mostrado.data(), mostrado.data() + mostrado.size());
        if (mostrado.size() < estado.size()) ImGui::TextUnformatted("\u2026");
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
    return medida.x;
}

void barra_estado_con_marca(ImVec2 a, ImVec2 b, std::string_view estado, ColorRgba color, const PaletaSuite& paleta) {
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddRectFilled(a, b, paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, a.y + 0.5f), ImVec2(b.x, a.y + 0.5f), paleta.borde.u32());
    constexpr float kMargen = 12.0f;
    const float ancho_marca = medir_texto(kMarcaSuite, 11.0f).x;
    const float y = a.y + (b.y - a.y - medir_texto("Ag", 11.5f).y) * 0.5f;
    const float x_marca = b.x - kMargen - ancho_marca;
    // With a bar from 0 to 800 and a mark 60 wide, the mark starts at 728 and the text gets 700.
    // The floor of 10 keeps the width positive in a narrow bar.
    const float ancho_estado = std::max(x_marca - 16.0f - a.x - kMargen, 10.0f);
    texto_estado_recortado(lista, ImVec2(a.x + kMargen, y), estado, ancho_estado, 11.5f, color);
    dibujar_texto(lista, ImVec2(x_marca, y + 0.5f), kMarcaSuite, 11.0f, EstiloFuente::Normal, paleta.texto_suave);
}

}  // namespace velto
