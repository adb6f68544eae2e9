// Widgets that show a user's text whole: the widget gets a hidden label, the text is drawn
// where the widget would have drawn its label, with an explicit end so "##" stays text.
#include "velto_ui_common/etiquetas.hpp"

#include <imgui_internal.h>

#include <string>

namespace velto {
namespace {

std::string etiqueta_oculta(const char* id) { return std::string("##") + id; }

ImVec2 medida(std::string_view texto) { return ImGui::CalcTextSize(texto.data(), texto.data() + texto.size()); }

void dibujar(std::string_view texto, ImVec2 min, ImVec2 max, const ImVec2& tam, ImVec2 alineacion,
             const ImRect* recorte) {
    ImGui::RenderTextClippedEx(ImGui::GetWindowDrawList(), min, max, texto.data(), texto.data() + texto.size(),
                               &tam, alineacion, recorte);
}

bool boton(const char* id, std::string_view texto, ImVec2 tam, ImGuiButtonFlags flags) {
    const ImGuiStyle& estilo = ImGui::GetStyle();
    const ImVec2 t = medida(texto);
    const ImVec2 pedido = ImGui::CalcItemSize(tam, t.x + estilo.FramePadding.x * 2.0f, t.y + estilo.FramePadding.y * 2.0f);
    const bool clic = ImGui::ButtonEx(etiqueta_oculta(id).c_str(), pedido, flags);
    if (ImGui::GetCurrentWindow()->SkipItems) return clic;
    const ImRect caja(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    dibujar(texto, ImVec2(caja.Min.x + estilo.FramePadding.x, caja.Min.y + estilo.FramePadding.y),
            ImVec2(caja.Max.x - estilo.FramePadding.x, caja.Max.y - estilo.FramePadding.y), t, estilo.ButtonTextAlign, &caja);
    return clic;
}

}  // namespace

bool seleccionable_entero(const char* id, std::string_view texto, bool seleccionado, ImGuiSelectableFlags flags,
                          ImVec2 tam) {
    const ImGuiStyle& estilo = ImGui::GetStyle();
    const ImVec2 t = medida(texto);
    // The hidden label measures nothing; asking for the text's width keeps the item's room, and
    // spanning the free width keeps the highlight as wide as the plain widget's.
    if (tam.x == 0.0f) {
        tam.x = t.x;
        flags |= ImGuiSelectableFlags_SpanAvailWidth;
    }
    ImGuiWindow* ventana = ImGui::GetCurrentWindow();
    const ImVec2 pos(ventana->DC.CursorPos.x, ventana->DC.CursorPos.y + ventana->DC.CurrLineTextBaseOffset);
    const bool clic = ImGui::Selectable(etiqueta_oculta(id).c_str(), seleccionado, flags, tam);
    if (ventana->SkipItems) return clic;
    // The item's box includes half the spacing around it; the text's box does not.
    const ImRect caja(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const bool sin_relleno = (flags & ImGuiSelectableFlags_NoPadWithHalfSpacing) != 0;
    const float relleno_x = sin_relleno ? 0.0f : estilo.ItemSpacing.x - IM_FLOOR(estilo.ItemSpacing.x * 0.5f);
    const float relleno_y = sin_relleno ? 0.0f : estilo.ItemSpacing.y - IM_FLOOR(estilo.ItemSpacing.y * 0.5f);
    const bool apagado = (flags & ImGuiSelectableFlags_Disabled) != 0;
    if (apagado) ImGui::PushStyleColor(ImGuiCol_Text, estilo.Colors[ImGuiCol_TextDisabled]);
    dibujar(texto, pos, ImVec2(caja.Max.x - relleno_x, caja.Max.y - relleno_y), t, estilo.SelectableTextAlign, &caja);
    if (apagado) ImGui::PopStyleColor();
    return clic;
}

bool opcion_menu_entera(const char* id, std::string_view texto) {
    return seleccionable_entero(id, texto, false,
                                ImGuiSelectableFlags_SelectOnRelease | ImGuiSelectableFlags_SetNavIdOnHover);
}

bool boton_entero(const char* id, std::string_view texto, ImVec2 tam) { return boton(id, texto, tam, 0); }

bool boton_pequeno_entero(const char* id, std::string_view texto) {
    // The small button is the plain one without vertical padding, on the text's baseline.
    ImGuiStyle& estilo = ImGui::GetStyle();
    const float respaldo = estilo.FramePadding.y;
    estilo.FramePadding.y = 0.0f;
    const bool clic = boton(id, texto, ImVec2(0.0f, 0.0f), ImGuiButtonFlags_AlignTextBaseLine);
    estilo.FramePadding.y = respaldo;
    return clic;
}

bool casilla_entera(const char* id, std::string_view texto, bool* valor) {
    // One group, so that the last item is box and text together, as with the plain widget.
    ImGui::BeginGroup();
    bool cambio = ImGui::Checkbox(etiqueta_oculta(id).c_str(), valor);
    if (!texto.empty()) {
        ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
        ImGui::TextUnformatted(texto.data(), texto.data() + texto.size());
        // The plain widget toggles on a click on its text as well.
        if (ImGui::IsItemClicked() && !cambio) {
            *valor = !*valor;
            cambio = true;
        }
    }
    ImGui::EndGroup();
    return cambio;
}

bool encabezado_entero(const char* id, std::string_view texto, ImGuiTreeNodeFlags flags) {
    const ImGuiStyle& estilo = ImGui::GetStyle();
    ImGuiWindow* ventana = ImGui::GetCurrentWindow();
    // Past the arrow, from where the cursor stood before the header moved it.
    const ImVec2 pos(ventana->DC.CursorPos.x + ImGui::GetFontSize() + estilo.FramePadding.x * 3.0f,
                     ventana->DC.CursorPos.y + ImMax(estilo.FramePadding.y, ventana->DC.CurrLineTextBaseOffset));
    const bool abierto = ImGui::CollapsingHeader(etiqueta_oculta(id).c_str(), flags);
    if (ventana->SkipItems) return abierto;
    dibujar(texto, pos, ImGui::GetItemRectMax(), medida(texto), ImVec2(0.0f, 0.0f), nullptr);
    return abierto;
}

void cabecera_tabla_entera(const char* id, std::string_view texto) {
    const ImGuiTable* tabla = ImGui::GetCurrentTable();
    ImGuiWindow* ventana = ImGui::GetCurrentWindow();
    const ImVec2 pos = ventana->DC.CursorPos;
    ImGui::TableHeader(etiqueta_oculta(id).c_str());
    if (tabla == nullptr || ventana->SkipItems) return;
    const ImVec2 t = medida(texto);
    const float alto = ImMax(t.y, tabla->RowMinHeight - tabla->CellPaddingY * 2.0f);
    const float limite = ImGui::GetItemRectMax().x;
    ImGui::RenderTextEllipsis(ventana->DrawList, pos, ImVec2(limite, pos.y + alto + ImGui::GetStyle().FramePadding.y),
                              limite, limite, texto.data(), texto.data() + texto.size(), &t);
}

bool combo_entero(const char* etiqueta, std::string_view vista, ImGuiComboFlags flags) {
    const ImGuiStyle& estilo = ImGui::GetStyle();
    ImGuiWindow* ventana = ImGui::GetCurrentWindow();
    // The frame's place, taken before the list may open and become the current window.
    const ImVec2 min = ventana->DC.CursorPos;
    const float alto = ImGui::GetFrameHeight();
    const float ancho = (flags & ImGuiComboFlags_NoPreview) ? alto : ImGui::CalcItemWidth();
    const float flecha = (flags & ImGuiComboFlags_NoArrowButton) ? 0.0f : alto;
    ImDrawList* lista = ventana->DrawList;
    const bool salta = ventana->SkipItems;
    const bool abierto = ImGui::BeginCombo(etiqueta, nullptr, flags);
    if (salta || (flags & ImGuiComboFlags_NoPreview) || vista.empty()) return abierto;
    const ImVec2 max(ImMax(min.x, min.x + ancho - flecha), min.y + alto);
    const ImVec2 t = medida(vista);
    ImGui::RenderTextClippedEx(lista, ImVec2(min.x + estilo.FramePadding.x, min.y + estilo.FramePadding.y), max, vista.data(), vista.data() + vista.size(), &t,
                               ImVec2(0.0f, 0.0f), nullptr);
    return abierto;
}

}  // namespace velto
