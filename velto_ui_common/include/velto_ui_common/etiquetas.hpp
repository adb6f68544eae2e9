// Widgets whose visible text comes from the user's data or files (column, sheet, table and
// file names, cell texts, paths). The toolkit reads "##" in a label as the start of a hidden
// id and "###" as an id of its own, so such a text would be cut and could share an id with
// another one. These draw the widget under a hidden label built from id (caller's choice,
// inside the current id stack) and draw the text whole themselves, with the toolkit's own
// sizes and placement, so an ordinary name looks the same as through the plain widget.
#pragma once

#include <string_view>

#include <imgui.h>

namespace velto {

bool seleccionable_entero(const char* id, std::string_view texto, bool seleccionado = false,
                          ImGuiSelectableFlags flags = 0, ImVec2 tam = ImVec2(0.0f, 0.0f));
// A menu entry: closes its menu on click, like ImGui::MenuItem.
bool opcion_menu_entera(const char* id, std::string_view texto);
bool boton_entero(const char* id, std::string_view texto, ImVec2 tam = ImVec2(0.0f, 0.0f));
// As ImGui::SmallButton.
bool boton_pequeno_entero(const char* id, std::string_view texto);
bool casilla_entera(const char* id, std::string_view texto, bool* valor);
bool encabezado_entero(const char* id, std::string_view texto, ImGuiTreeNodeFlags flags = 0);
// ImGui::TableHeader for the current column (no sorting arrow), ending in "…" when narrow.
void cabecera_tabla_entera(const char* id, std::string_view texto);
// ImGui::BeginCombo with its closed preview drawn whole; etiqueta is the combo's own label
// ("##id" or a constant "Texto##id"). Call ImGui::EndCombo when it returns true.
bool combo_entero(const char* etiqueta, std::string_view vista, ImGuiComboFlags flags = 0);

}  // namespace velto
