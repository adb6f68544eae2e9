// The "Crear Tabla Visual" tab: table name, columns with their types, the statement they
// make and the two buttons that use it.
#include "ui/vistas.hpp"

#include <algorithm>

#include <imgui_stdlib.h>

#include <fmt/format.h>

namespace sulko_ui {

namespace {

constexpr const char* kTipos[] = {"TEXT — Texto / SKU",   "REAL — Decimal / Número", "INTEGER — Entero",
                                  "MONEDA — Moneda ($)", "FECHA — Fecha",            "BOOLEAN — Booleano (Sí/No)"};

}  // namespace

void mostrar_constructor_visual(AppSulko& app, const PaletaSulko& p) {
    texto_color(p.texto, "Constructor Visual de Tablas SQL");
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Nombre de tabla:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(220);
    ImGui::InputText("##nombre_tabla_visual", &app.nombre_tabla_visual);
    ImGui::SameLine();
    if (ImGui::Button("+ Agregar columna")) app.agregar_columna_visual();
    ImGui::Dummy(ImVec2(0, 8));

    std::optional<std::size_t> quitar;
    const float alto = std::min(240.0f, ImGui::GetFrameHeightWithSpacing() * static_cast<float>(app.columnas_visuales.size()) + 8);
    ImGui::BeginChild("##columnas_visuales", ImVec2(0, alto));
    for (std::size_t i = 0; i < app.columnas_visuales.size(); ++i) {
        ColumnaVisual& c = app.columnas_visuales[i];
        ImGui::PushID(static_cast<int>(i));
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(fmt::format("{}.", i + 1).c_str());
        ImGui::SameLine();
        ImGui::SetNextItemWidth(200);
        ImGui::InputText("##nombre", &c.nombre);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(220);
        if (ImGui::BeginCombo(fmt::format("##tipo_col_visual{}", i).c_str(), kTipos[std::min<std::uint32_t>(c.tipo, 5)])) {
            for (std::uint32_t t = 0; t < 6; ++t)
                if (ImGui::Selectable(kTipos[t], c.tipo == t)) c.tipo = t;
            ImGui::EndCombo();
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("Quitar")) quitar = i;
        ImGui::PopID();
    }
    ImGui::EndChild();
    if (quitar) app.quitar_columna_visual(*quitar);
    ImGui::Dummy(ImVec2(0, 10));

    std::string ddl = app.generar_ddl_visual();
    ImGui::TextUnformatted("Vista previa DDL:");
    ImGui::BeginDisabled();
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
    if (boton_acento("Crear tabla en el espacio SQL", color_sulko())) app.crear_tabla_visual(ddl);
    ImGui::SameLine();
    if (ImGui::Button("Copiar DDL a Consola SQL")) {
        app.proyecto.script_sql = ddl;
        app.pestana = 0;
        app.cambios_sin_guardar = true;
    }
}

}  // namespace sulko_ui
