// The "Crear Tabla Visual" tab: table name, columns with their types, the statement they
// make and the two buttons that use it. Names and types are edited in place; the buttons
// are recorded.
#include "ui/vistas.hpp"

#include "sulko_ui/solicitudes.hpp"

#include <algorithm>

#include <imgui_stdlib.h>

#include <fmt/format.h>

namespace sulko_ui {

namespace {

// Draws the table builder for one frame and hands back a SolicitudesConstructor with the buttons
// pressed in it. The widgets write the table name, column names and types straight into AppSulko,
// and the statement is generated after them, so the preview and both statement buttons carry this
// frame's edits. Adding or removing a column is recorded instead, which leaves the vector
// unchanged while the loop holds a reference into it. A label's position here is the number stored
// in ColumnaVisual::tipo, so reordering the labels would change what stored columns mean.
constexpr const char* kTipos[] = {"TEXT — Texto / SKU",   "REAL — Decimal / Número", "INTEGER — Entero",
                                  "MONEDA — Moneda ($)", "FECHA — Fecha",            "BOOLEAN — Booleano (Sí/No)"};

}  // namespace

SolicitudesConstructor mostrar_constructor_visual(AppSulko& app, const PaletaSulko& p) {
    SolicitudesConstructor s;
    texto_color(p.texto, "Constructor Visual de Tablas SQL");
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Nombre de tabla:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(220);
    ImGui::InputText("##nombre_tabla_visual", &app.nombre_tabla_visual);
    ImGui::SameLine();
    if (ImGui::Button("+ Agregar columna")) s.agregar_columna = true;
    ImGui::Dummy(ImVec2(0, 8));

    // One row per column plus 8 pixels, up to 240. With rows of 27 pixels, four columns take 116;
    // nine would need 251, so the list scrolls. The 8 also keeps the height above zero for an
    // empty list, as a child of height 0 takes all the space left.
    const float alto = std::min(240.0f, ImGui::GetFrameHeightWithSpacing() * static_cast<float>(app.columnas_visuales.size()) + 8);
    ImGui::BeginChild("##columnas_visuales", ImVec2(0, alto));
    for (std::size_t i = 0; i < app.columnas_visuales.size(); ++i) {
        ColumnaVisual& c = app.columnas_visuales[i];
        // The widget names repeat from row to row; the pushed index keeps them apart.
        ImGui::PushID(static_cast<int>(i));
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(fmt::format("{}.", i + 1).c_str());
        ImGui::SameLine();
        ImGui::SetNextItemWidth(200);
        ImGui::InputText("##nombre", &c.nombre);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(220);
        // A stored type above 5 shows the last label and stays as it is until another is picked.
        if (ImGui::BeginCombo(fmt::format("##tipo_col_visual{}", i).c_str(), kTipos[std::min<std::uint32_t>(c.tipo, 5)])) {
            for (std::uint32_t t = 0; t < 6; ++t)
                if (ImGui::Selectable(kTipos[t], c.tipo == t)) c.tipo = t;
            ImGui::EndCombo();
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("Quitar")) s.quitar_columna = i;
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::Dummy(ImVec2(0, 10));

    std::string ddl = app.generar_ddl_visual();
    ImGui::TextUnformatted("Vista previa DDL:");
    ImGui::BeginDisabled();
    // The editor needs a string it may write to; the buttons below send `ddl`, not this copy.
    std::string copia = ddl;
    // Tall enough for the whole statement (six lines at the start), up to twelve lines;
    // longer statements scroll.
    const auto lineas = static_cast<float>(std::clamp<std::ptrdiff_t>(std::ranges::count(ddl, '\n') + 1, 6, 12));
    ImGui::PushFont(fuente_mono());
    ImGui::InputTextMultiline("##ddl", &copia,
                              ImVec2(-1, ImGui::GetTextLineHeight() * lineas + 2 * ImGui::GetStyle().FramePadding.y + 2),
                              ImGuiInputTextFlags_ReadOnly);
    ImGui::PopFont();
    ImGui::EndDisabled();
    ImGui::Dummy(ImVec2(0, 8));
    if (boton_acento("Crear tabla en el espacio SQL", color_sulko())) s.crear_tabla = ddl;
    ImGui::SameLine();
    if (ImGui::Button("Copiar DDL a Consola SQL")) s.copiar_a_consola = ddl;
    return s;
}

}  // namespace sulko_ui
