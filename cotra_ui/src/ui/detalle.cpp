// The variation detail card: the selected row's key, state and reconciliation choice (a new
// choice is recorded), and one line per compared column with both values and the delta or
// kind of change.
#include <imgui.h>

#include <fmt/format.h>

#include "cotra_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace cotra_ui {

namespace {

// Draws the title, the row's state and the three choices on one line. `decision` enters as the
// choice in force and leaves as the one clicked; nothing is written to the state here, since the
// caller compares it with the stored value afterwards.
void encabezado_detalle(const cotra::FilaComparada& fila, cotra::DecisionConciliacion& decision,
                        const velto::PaletaSuite& paleta) {
    velto::texto_estilo("Inspector Celda a Celda: " + fila.clave, 14.0f, velto::EstiloFuente::Negrita, paleta.texto,
                        false);
    ImGui::SameLine(0.0f, 10.0f);
    velto::texto_estilo("• " + std::string(etiqueta_estado_fila(fila.estado)), 13.0f, velto::EstiloFuente::Negrita,
                        color_estado_fila(fila.estado), false);
    ImGui::SameLine(0.0f, 10.0f);
    ImGui::TextDisabled("|");
    ImGui::SameLine(0.0f, 10.0f);
    ImGui::TextUnformatted("Conciliación:");
    constexpr std::pair<const char*, cotra::DecisionConciliacion> kOpciones[] = {
        {"Usar A", cotra::DecisionConciliacion::UsarA},
        {"Usar B", cotra::DecisionConciliacion::UsarB},
        {"Omitir", cotra::DecisionConciliacion::Omitir},
    };
    for (const auto& [etiqueta, valor] : kOpciones) {
        ImGui::SameLine();
        // A Selectable of width 0 stretches over the rest of the line, which would leave no room
        // for the next option, so each gets its text's width plus 8 pixels.
        const float ancho = ImGui::CalcTextSize(etiqueta).x + 8.0f;
        if (ImGui::Selectable(etiqueta, decision == valor, 0, ImVec2(ancho, 0.0f))) decision = valor;
    }
}

// The sign is always written: a delta of 2.5 with a percentage of 10 gives "+2.50 (+10.0%)", and
// without a percentage just "+2.50". A change with no numeric delta is described in words.
std::string texto_delta_detalle(const cotra::CambioCelda& c) {
    if (!c.delta) return "Texto / Tipo modificado";
    if (c.delta_porcentual) return fmt::format("{:+.2f} ({:+.1f}%)", *c.delta, *c.delta_porcentual);
    return fmt::format("{:+.2f}", *c.delta);
}

// One row per compared column, equal ones included, so the position in `columnas` is also the
// column number that `CambioCelda::columna` refers to.
void mostrar_tabla_detalle(const AppComparador& app, const cotra::FilaComparada& fila, const velto::PaletaSuite& paleta) {
    const auto& columnas = app.resultado.columnas_comparadas;
    constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable | ImGuiTableFlags_ScrollY |
                                       ImGuiTableFlags_BordersInnerV;
    // EndTable may only follow a BeginTable that returned true, hence the early return.
    if (!ImGui::BeginTable("##cotra_detalle", 4, kFlags)) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Columna", ImGuiTableColumnFlags_WidthFixed, 150.0f);
    ImGui::TableSetupColumn("Valor Base (A)", ImGuiTableColumnFlags_WidthFixed, 220.0f);
    ImGui::TableSetupColumn("Valor Comparada (B)", ImGuiTableColumnFlags_WidthFixed, 220.0f);
    ImGui::TableSetupColumn("Delta / Estado", ImGuiTableColumnFlags_WidthStretch);
    // The header is drawn cell by cell instead of with ImGui's own header row, so that it takes
    // the suite's bold font; the Headers flag keeps the header background.
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, 24.0f);
    for (int c = 0; c < 4; ++c) {
        ImGui::TableSetColumnIndex(c);
        velto::texto_estilo(ImGui::TableGetColumnName(c), 13.0f, velto::EstiloFuente::Negrita, paleta.texto, false);
    }
    ImGuiListClipper clipper;
    // The clipper works out which rows are in view from this height, so it has to agree with the
    // 22 given to TableNextRow below.
    clipper.Begin(static_cast<int>(columnas.size()), 22.0f);
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const std::string& nombre = columnas[static_cast<std::size_t>(i)];
            const cotra::CambioCelda* cambio = nullptr;
            // `cambios` is searched for this column, and a null `cambio` afterwards means both
            // sides are equal. The pointer refers into `fila`, which outlives the loop.
            for (const auto& c : fila.cambios) {
                if (c.columna == static_cast<std::size_t>(i)) {
                    cambio = &c;
                    break;
                }
            }
            ImGui::TableNextRow(0, 22.0f);
            ImGui::TableSetColumnIndex(0);
            velto::texto_estilo(nombre, 13.0f, cambio ? velto::EstiloFuente::Negrita : velto::EstiloFuente::Normal,
                                paleta.texto, false);
            ImGui::TableSetColumnIndex(1);
            // Each side is looked up by column name and with its own row index, because a row
            // matched by key can sit at different positions in A and B.
            velto::texto_estilo(texto_celda_columna(app.proyecto.tabla_base, fila.fila_base, nombre), 13.0f,
                                velto::EstiloFuente::Normal, cambio ? velto::kRojoSuite : paleta.texto_suave, false);
            ImGui::TableSetColumnIndex(2);
            velto::texto_estilo(texto_celda_columna(app.proyecto.tabla_comparada, fila.fila_comparada, nombre), 13.0f,
                                velto::EstiloFuente::Normal, cambio ? velto::kVerdeSuite : paleta.texto_suave, false);
            ImGui::TableSetColumnIndex(3);
            if (cambio) {
                velto::texto_estilo(texto_delta_detalle(*cambio), 13.0f, velto::EstiloFuente::Negrita,
                                    velto::kAmbarSuite, false);
            } else {
                velto::texto_estilo("Igual", 11.0f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
            }
        }
    }
    ImGui::EndTable();
}

}  // namespace

void mostrar_detalle_variaciones(const AppComparador& app, const velto::PaletaSuite& paleta, SolicitudesDetalle& s) {
    // The selection is an index into the last result and can outlast it: with 7 selected and only
    // 5 rows left, the hint is shown instead of reading past the end.
    if (!app.fila_seleccionada || *app.fila_seleccionada >= app.resultado.filas.size()) {
        ImGui::TextUnformatted("Selecciona cualquier fila de la tabla para inspeccionar celda por celda.");
        return;
    }
    const std::size_t i = *app.fila_seleccionada;
    const cotra::FilaComparada fila = app.resultado.filas[i];
    // A row with no entry in `decisiones` is shown as "Usar A".
    cotra::DecisionConciliacion decision =
        i < app.decisiones.size() ? app.decisiones[i] : cotra::DecisionConciliacion::UsarA;
    encabezado_detalle(fila, decision, paleta);
    // Recorded only when the choice differs from the stored one, so a frame without a click, or a
    // click on the current option, asks for nothing.
    if (i < app.decisiones.size() && app.decisiones[i] != decision) s.decision = std::pair{i, decision};
    // A rule as wide as the card, not the whole panel.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 3.0f), ImVec2(p.x + ImGui::GetContentRegionAvail().x - 12.0f, p.y + 3.0f),
                                        paleta.borde.u32());
    // The line went straight to the draw list, which does not move the cursor; this reserves its
    // space.
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // Measured after the rule. With 300 left the child gets 282; with 100 left it still gets the
    // floor of 110.
    const float h = ImGui::GetContentRegionAvail().y;
    // The card's right and bottom margins are not part of what the group reports.
    ImGui::BeginChild("##cotra_detalle_scroll",
                      ImVec2(ImGui::GetContentRegionAvail().x - 12.0f, std::max(h - 6.0f - 12.0f, 110.0f)), false);
    mostrar_tabla_detalle(app, fila, paleta);
    ImGui::EndChild();
}

// Wraps the detail in a card that takes all the space left under the results, and returns the
// requests gathered while drawing it.
SolicitudesDetalle mostrar_tarjeta_detalle(const AppComparador& app, const velto::PaletaSuite& paleta) {
    SolicitudesDetalle s;
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    velto::MarcoTarjeta detalle = velto::marco_tarjeta(paleta);
    detalle.margen_interior = 12.0f;
    velto::comenzar_marco(detalle, ImVec2(ImGui::GetContentRegionAvail().x, std::max(0.0f, ImGui::GetContentRegionAvail().y)));
    mostrar_detalle_variaciones(app, paleta, s);
    velto::terminar_marco();
    return s;
}

}  // namespace cotra_ui
