// The toolbar panel (the top bar above, the add-widget and view groups below), which gives
// back both rows' requests, and the status bar with its counters.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "ui/vistas.hpp"
#include "velto_ui_common/barra_estado.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

std::string cuenta(std::optional<std::size_t> activas) {
    return activas ? std::to_string(*activas) : std::string(kCalculando);
}

}  // namespace

std::optional<std::size_t> filas_activas_mostradas(const AppTablero& app) {
    if (app.refiltro_pendiente) return std::nullopt;
    return app.filas_activas.size();
}

std::string texto_contador_estado(std::optional<std::size_t> activas, std::size_t total, std::size_t paginas) {
    return cuenta(activas) + " / " + std::to_string(total) + " filas activas  |  " + std::to_string(paginas) +
           " páginas";
}

std::string texto_registros_activos(std::optional<std::size_t> activas, std::size_t total) {
    return cuenta(activas) + " / " + std::to_string(total) + " registros activos";
}

std::string texto_filas_activas(std::optional<std::size_t> activas, std::size_t total) {
    return cuenta(activas) + " de " + std::to_string(total) + " filas activas";
}

void separador_vertical(const velto::PaletaSuite& paleta, float espacio, float y) {
    ImGui::SameLine(0.0f, espacio);
    const ImVec2 p(ImGui::GetCursorScreenPos().x, y);
    ImGui::SetCursorScreenPos(p);
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 3.0f), ImVec2(p.x, p.y + 21.0f), paleta.borde.u32());
    ImGui::Dummy(ImVec2(1.0f, 24.0f));
    ImGui::SameLine(0.0f, espacio);
}

SolicitudesBarraHerramientas mostrar_barra_herramientas(AppTablero& app, const velto::PaletaSuite& paleta) {
    SolicitudesBarraHerramientas s;
    constexpr float kMargen = 12.0f;
    constexpr float kAltoFila1 = 26.0f;
    constexpr float kAltoFila2 = 24.0f;
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    const float fin = a.y + 7.0f + kAltoFila1 + 5.0f + kAltoFila2 + 7.0f;
    const bool con_tabla = app.tabla_efectiva.has_value();
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddRectFilled(a, ImVec2(a.x + ancho, fin), paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, fin - 0.5f), ImVec2(a.x + ancho, fin - 0.5f), paleta.borde.u32());
    // Row 1: the top bar, cut at the toolbar's margins.
    ImGui::SetCursorScreenPos(ImVec2(a.x + kMargen, a.y + 7.0f));
    ImGui::BeginChild("##vanta_barra_superior", ImVec2(std::max(1.0f, ancho - 2.0f * kMargen), kAltoFila1), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    s.superior = mostrar_barra_superior(app, paleta, con_tabla);
    ImGui::EndChild();
    // Row 2, 5 points below: the view group from the right edge, then the add-widget group
    // (which needs a table), cut where the view group begins.
    const float y2 = a.y + 7.0f + kAltoFila1 + 5.0f;
    ImGui::SetCursorScreenPos(ImVec2(a.x + ancho - kMargen, y2));
    const float limite = vudiv_paneles_tema(app, paleta) - 8.0f;
    ImGui::SetCursorScreenPos(ImVec2(a.x + kMargen, y2));
    ImGui::PushClipRect(ImVec2(a.x, y2 - 2.0f), ImVec2(std::max(a.x, limite), y2 + kAltoFila2 + 2.0f), true);
    ImGui::BeginDisabled(!con_tabla);
    botones_agregar_widget(app, paleta, s.fila_vista);
    ImGui::EndDisabled();
    ImGui::PopClipRect();
    ImGui::SetCursorScreenPos(ImVec2(a.x, fin));
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    ImGui::SetCursorScreenPos(ImVec2(a.x, fin));
    return s;
}

void mostrar_barra_estado(const AppTablero& app, const velto::PaletaSuite& paleta) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddRectFilled(a, ImVec2(a.x + ancho, a.y + kAltoBarraEstado), paleta.fondo_panel.u32());
    lista->AddLine(a, ImVec2(a.x + ancho, a.y), paleta.borde.u32());
    const ImVec4 recorte(a.x, a.y, a.x + ancho, a.y + kAltoBarraEstado);
    float derecha = a.x + ancho - 12.0f;
    // The counters at the right end, while there is a table.
    if (app.tabla_efectiva) {
        const std::string contadores = texto_contador_estado(
            filas_activas_mostradas(app), app.tabla_efectiva->filas.size(), app.dashboard.paginas.size());
        const ImVec2 t = velto::medir_texto(contadores, 11.5f);
        derecha -= t.x;
        velto::dibujar_texto(lista, ImVec2(derecha, a.y + 5.0f), contadores, 11.5f, velto::EstiloFuente::Normal,
                             paleta.texto_suave, &recorte);
        derecha -= 16.0f;
    }
    // A message too long for the room left is cut with an ellipsis and shown whole on hover.
    velto::texto_estado_recortado(lista, ImVec2(a.x + 12.0f, a.y + 5.0f), app.mensaje_estado,
                                  std::max(derecha - a.x - 12.0f, 0.0f), 11.5f, paleta.texto_suave);
    ImGui::Dummy(ImVec2(ancho, kAltoBarraEstado));
}

}  // namespace vanta_ui
