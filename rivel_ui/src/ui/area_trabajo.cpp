// The hosts of the work area: the "Pasos" side panel, the inspector, the "Previa / Consola"
// panel and the central panel of each tab. Each panel's requests are applied as soon as the
// panel is drawn, before the next one reads the state.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "rivel_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

constexpr float kAnchoInspectorMinimo = 260.0f;
constexpr float kAnchoInspectorMaximo = 450.0f;
// These limits apply to dragging the handle. The panel as drawn can be lower than the minimum: in
// a work area 150 high only 150 - 60 = 90 is left for it.
constexpr float kAltoPreviaMinimo = 130.0f;
constexpr float kAltoPreviaMaximo = 420.0f;

// A child region of the given size with its margin and fill; `contenido` draws inside it.
template <class F>
void panel(const char* id, ImVec2 tam, float margen, velto::ColorRgba relleno, F&& contenido) {
    // Both pushes come before BeginChild because the child takes its padding and fill as it
    // begins. They stay in force while `contenido` runs, so child regions opened inside inherit
    // them unless they push their own. EndChild and the pops run whatever BeginChild returns, as
    // ImGui requires.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margen, margen));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, relleno.vec4());
    ImGui::BeginChild(id, tam, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    contenido();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

void central(AppFlujos& app, const velto::PaletaSuite& paleta, float ancho, float alto) {
    const ImVec2 tam(ancho, alto);
    switch (app.pestana) {
        case Pestana::Diagrama:
            panel("##rivel_diagrama", tam, 0.0f, paleta.fondo_base, [&] { app.mostrar_lienzo(paleta, kAcentoRivel); });
            break;
        case Pestana::Script: {
            // Kept outside the lambda so that the requests outlive the drawing and take effect
            // only after the child region is closed.
            SolicitudesPestanaScript s;
            panel("##rivel_script", tam, 12.0f, paleta.fondo_base, [&] { s = contenido_pestana_script(app, paleta); });
            app.aplicar_solicitudes_pestana_script(s);
            break;
        }
        case Pestana::Laboratorio: {
            SolicitudesPestanaLaboratorio s;
            panel("##rivel_laboratorio", tam, 12.0f, paleta.fondo_base,
                  [&] { s = mostrar_pestana_laboratorio(app, paleta); });
            app.aplicar_solicitudes_pestana_laboratorio(s);
            break;
        }
        case Pestana::Lotes:
            app.aplicar_solicitudes_pestana_lotes(mostrar_pestana_lotes(app, paleta, tam));
            break;
        case Pestana::Programador:
            app.aplicar_solicitudes_programador(mostrar_pestana_programador(app, paleta, tam));
            break;
    }
}

}  // namespace

void mostrar_area_trabajo(AppFlujos& app, const velto::PaletaSuite& paleta, float alto) {
    float& alto_previa = app.alto_panel_previa;
    float& ancho_inspector = app.ancho_panel_inspector;
    // Only the drawn height is cut, leaving 60 for the row above; the stored one stays. With
    // `alto` 300 and a stored 420, 240 is shown, and a taller window brings the 420 back.
    const float alto_previa_visible = app.mostrar_previa ? std::min(alto_previa, std::max(alto - 60.0f, 0.0f)) : 0.0f;
    // At least 1, because ImGui takes a child size of zero as all the room left and a negative one
    // as room to leave free.
    const float alto_medio = std::max(alto - alto_previa_visible - (app.mostrar_previa ? velto::kGrosorAsaPanel : 0.0f), 1.0f);
    const ImVec2 inicio = ImGui::GetCursorScreenPos();

    const bool diagrama = app.pestana == Pestana::Diagrama;
    if (app.mostrar_pasos && diagrama) {
        SolicitudesPanelPasos pasos;
        panel("##rivel_pasos", ImVec2(app.ancho_panel_pasos, alto_medio), 10.0f, paleta.fondo_panel,
              [&] { pasos = mostrar_panel_pasos(app, paleta); });
        app.aplicar_solicitudes_panel_pasos(pasos);
        ImGui::SameLine(0.0f, 0.0f);
        velto::asa_panel_lateral("##rivel_pasos_asa", app.ancho_panel_pasos, kAnchoPasosMinimo, kAnchoPasosMaximo,
                                 alto_medio, true, paleta.borde);
    }
    // The tab is read again: the "Pasos" panel may have changed it.
    const bool inspector = app.mostrar_inspector && app.pestana == Pestana::Diagrama;
    float ancho_central = ImGui::GetContentRegionAvail().x;
    if (inspector) ancho_central -= ancho_inspector + velto::kGrosorAsaPanel;
    central(app, paleta, std::max(ancho_central, 1.0f), alto_medio);
    // Uses the value taken before the central panel, whose width already leaves this room, even if
    // that panel's requests have just changed the tab.
    if (inspector) {
        ImGui::SameLine(0.0f, 0.0f);
        velto::asa_panel_lateral("##rivel_inspector_asa", ancho_inspector, kAnchoInspectorMinimo, kAnchoInspectorMaximo,
                                 alto_medio, false, paleta.borde);
        SolicitudesInspector s;
        panel("##rivel_inspector", ImVec2(ancho_inspector, alto_medio), 10.0f, paleta.fondo_panel,
              [&] { s = mostrar_contenido_inspector(app, paleta); });
        app.aplicar_solicitudes_inspector(s);
    }
    if (app.mostrar_previa) {
        // Placed from the saved start, so the item spacing ImGui adds after the row above does not
        // push the handle down.
        ImGui::SetCursorScreenPos(ImVec2(inicio.x, inicio.y + alto_medio));
        const ImVec2 p = ImGui::GetCursorScreenPos();
        ImGui::InvisibleButton("##rivel_previa_asa", ImVec2(std::max(ImGui::GetWindowWidth(), 1.0f), velto::kGrosorAsaPanel));
        if (ImGui::IsItemActive()) {
            // Moving up gives a negative delta, so the panel grows: 200 - (-10) = 210. The visible
            // height was computed earlier, so the change shows in the next frame.
            alto_previa = std::clamp(alto_previa - ImGui::GetIO().MouseDelta.y, kAltoPreviaMinimo, kAltoPreviaMaximo);
        }
        // The active test keeps the resize cursor while a drag runs ahead of the thin handle.
        if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
        ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 1.5f), ImVec2(p.x + ImGui::GetWindowWidth(), p.y + 1.5f),
                                            paleta.borde.u32());
        mostrar_panel_previa(app, paleta, alto_previa_visible);
    }
    // Whatever the panels did to the cursor, the caller continues exactly `alto` below the start.
    ImGui::SetCursorScreenPos(ImVec2(inicio.x, inicio.y + alto));
}

}  // namespace rivel_ui
