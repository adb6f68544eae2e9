// The records panel (count, search box, errors-only switch, the records table and the row
// requests it leaves), the records table itself (number, actions, display values, only the
// rows in view built) and the context menu of a value cell.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include <fmt/format.h>

#include "planca_ui/solicitudes.hpp"
#include "tabro_core/celda.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace planca_ui {

using velto::EstiloFuente;

void menu_contextual_registro(std::size_t fila, std::string_view texto_celda, const tabro::TablaDatos& tabla,
                              SolicitudesRegistros& solicitudes) {
    if (ImGui::Selectable("Editar registro")) solicitudes.fila_a_editar = fila;
    if (ImGui::Selectable("Duplicar como borrador nuevo")) solicitudes.fila_a_duplicar = fila;
    ImGui::Separator();
    if (ImGui::Selectable("Copiar valor")) ImGui::SetClipboardText(std::string(texto_celda).c_str());
    if (ImGui::Selectable("Copiar fila completa (TSV)") && fila < tabla.filas.size()) {
        ImGui::SetClipboardText(texto_fila_tsv(tabla, fila).c_str());
    }
    ImGui::Separator();
    ImGui::PushStyleColor(ImGuiCol_Text, kRojoError.vec4());
    if (ImGui::Selectable("Eliminar registro")) solicitudes.fila_a_eliminar = fila;
    ImGui::PopStyleColor();
}

void tabla_registros(const tabro::TablaDatos& tabla, const std::vector<std::size_t>& filas,
                     std::optional<std::size_t> fila_editando, const MapaAuditoria& auditoria,
                     const velto::PaletaSuite& paleta, SolicitudesRegistros& solicitudes, float alto_maximo) {
    const std::size_t columnas = tabla.encabezados.size();
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable | ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY |
                                  ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingFixedFit;
    if (!ImGui::BeginTable("##planca_registros", static_cast<int>(columnas + 2), flags, ImVec2(0.0f, alto_maximo))) {
        return;
    }
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("#", ImGuiTableColumnFlags_WidthFixed, 46.0f);
    ImGui::TableSetupColumn("Acciones", ImGuiTableColumnFlags_WidthFixed, 118.0f);
    for (std::size_t k = 0; k < columnas; ++k) {
        ImGui::PushID(static_cast<int>(k));
        ImGui::TableSetupColumn("##columna", ImGuiTableColumnFlags_WidthFixed, 125.0f);
        ImGui::PopID();
    }
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, 26.0f);
    ImGui::TableSetColumnIndex(0);
    velto::texto_estilo("#", 13.0f, EstiloFuente::Negrita, paleta.texto, false);
    ImGui::TableSetColumnIndex(1);
    velto::texto_estilo("Acciones", 13.0f, EstiloFuente::Negrita, paleta.texto, false);
    for (std::size_t k = 0; k < columnas; ++k) {
        ImGui::TableSetColumnIndex(static_cast<int>(k + 2));
        ImGui::PushID(static_cast<int>(k));
        velto::texto_estilo(tabla.encabezados[k], 13.0f, EstiloFuente::Negrita, paleta.texto, false);
        if (ImGui::IsItemHovered()) {
            ImGui::SetTooltip("Tipo: %s", std::string(tabro::nombre_visible(tabla.tipo_columna(k))).c_str());
        }
        ImGui::PopID();
    }

    // Only the lines in view are built.
    ImGuiListClipper recorte;
    recorte.Begin(static_cast<int>(filas.size()), 25.0f);
    while (recorte.Step()) {
        for (int n = recorte.DisplayStart; n < recorte.DisplayEnd; ++n) {
            const std::size_t r = filas[static_cast<std::size_t>(n)];
            ImGui::TableNextRow(0, 25.0f);
            ImGui::PushID(static_cast<int>(r));
            ImGui::TableSetColumnIndex(0);
            const velto::ColorRgba color_numero = auditoria.contains(r) ? kRojoError
                                                  : fila_editando == r  ? kAcentoPlanca
                                                                        : paleta.texto_suave;
            velto::texto_estilo(std::to_string(r + 1), 13.0f, EstiloFuente::Negrita, color_numero, false);
            ImGui::TableSetColumnIndex(1);
            if (ImGui::SmallButton("Editar")) solicitudes.fila_a_editar = r;
            ImGui::SameLine();
            if (ImGui::SmallButton("X")) solicitudes.fila_a_eliminar = r;
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Eliminar fila");
            for (std::size_t k = 0; k < columnas; ++k) {
                ImGui::TableSetColumnIndex(static_cast<int>(k + 2));
                ImGui::PushID(static_cast<int>(k));
                const std::string texto = texto_celda_mostrada(tabla, r, k);
                ImGui::PushFont(velto::fuente_suite(12.0f));
                if (velto::seleccionable_entero("celda", texto)) solicitudes.fila_a_editar = r;
                ImGui::PopFont();
                if (ImGui::BeginPopupContextItem("##menu_celda")) {
                    menu_contextual_registro(r, texto, tabla, solicitudes);
                    ImGui::EndPopup();
                }
                ImGui::PopID();
            }
            ImGui::PopID();
        }
    }
    ImGui::EndTable();
}

SolicitudesRegistros mostrar_panel_registros(AppFormularios& app, const velto::PaletaSuite& paleta) {
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.margen_interior = 12.0f;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, marco.relleno.vec4());
    ImGui::PushStyleColor(ImGuiCol_Border, marco.color_borde.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, marco.radio);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
    ImGui::BeginChild("##planca_panel_registros", ImVec2(0.0f, 0.0f), true,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);

    const tabro::TablaDatos& tabla = app.proyecto.registros;
    velto::texto_estilo(fmt::format("Registros Capturados ({})", tabla.filas.size()), 14.5f, EstiloFuente::Negrita,
                        paleta.texto, false);
    ImGui::SameLine(0.0f, 12.0f);
    ImGui::TextUnformatted("Buscar:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(180.0f);
    ImGui::InputTextWithHint("##planca_buscar", "Folio, texto, departamento...", &app.texto_busqueda);
    ImGui::SameLine();
    ImGui::Checkbox(fmt::format("Solo con errores ({})###planca_solo_errores", app.auditoria.size()).c_str(),
                    &app.solo_con_errores);
    ImGui::Dummy(ImVec2(0.0f, 6.0f - ImGui::GetStyle().ItemSpacing.y));

    SolicitudesRegistros solicitudes;
    if (tabla.encabezados.empty()) {
        ImGui::TextUnformatted("Sin columnas configuradas.");
    } else {
        const std::vector<std::size_t>& filas = app.filas_visibles();
        const float alto = std::max(ImGui::GetContentRegionAvail().y - 12.0f, 200.0f);
        ImGui::BeginChild("##planca_registros_scroll", ImVec2(0.0f, alto), false, ImGuiWindowFlags_HorizontalScrollbar);
        tabla_registros(tabla, filas, app.fila_editando, app.auditoria, paleta, solicitudes, alto - 14.0f);
        ImGui::EndChild();
    }
    ImGui::EndChild();
    return solicitudes;
}

}  // namespace planca_ui
