// The title bar (drag zone, the document commands and the window buttons), the toolbar
// (page tabs and the panel toggles) and the status bar. The full menus and toolbar rows
// come with the toolbar's own views; these rows hold the commands the window has so far.
#include <imgui.h>

#include <string>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

void ayuda_item(const char* texto) {
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", texto);
}

bool boton(const char* etiqueta, bool habilitado = true) {
    ImGui::BeginDisabled(!habilitado);
    const bool r = ImGui::Button(etiqueta);
    ImGui::EndDisabled();
    return r;
}

}  // namespace

void mostrar_barra_titulo(AppTablero& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    const bool maximizada = ventana.maximizada.value_or(false);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    velto::zona_arrastre_ventana(ventana, a, ImVec2(a.x + ancho - velto::kAnchoBotonesVentana, a.y + kAltoBarraTitulo),
                                 "##vanta_arrastre");
    ImGui::SetCursorScreenPos(ImVec2(a.x + 10.0f, a.y + 7.0f));
    velto::texto_estilo("Velto Vanta", 14.0f, velto::EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine(0.0f, 16.0f);
    const bool con_datos = app.tabla_efectiva.has_value();
    if (boton("Abrir (Ctrl+O)")) app.dialogo_abrir_archivo();
    ImGui::SameLine();
    if (boton("Guardar (Ctrl+S)")) app.guardar_rapido();
    ayuda_item("Guardar tablero / proyecto (Ctrl+S)");
    ImGui::SameLine();
    if (boton("Guardar .vdsh")) app.guardar_tablero_como();
    ImGui::SameLine();
    if (boton("Guardar .vtbr")) app.guardar_proyecto_como();
    ImGui::SameLine();
    if (boton("Recargar (F5)")) app.recargar_datos();
    ImGui::SameLine();
    if (boton("Exportar HTML", con_datos)) app.exportar_html();
    ayuda_item("Exportar tablero a página web autocontenida offline (.html)");
    ImGui::SameLine();
    if (boton("Editar en Velto Tabro")) app.editar_en_tabro();
    ayuda_item("Guarda e inicia Velto Tabro con esta sesión .vtbr");
    ImGui::SameLine();
    if (boton(app.config->tema == velto::TemaSuite::Oscuro ? "Tema claro" : "Tema oscuro")) app.alternar_tema();
    ImGui::SetCursorScreenPos(ImVec2(a.x + ancho - velto::kAnchoBotonesVentana, a.y + 7.0f));
    velto::aplicar_accion_boton_ventana(ventana, velto::botones_ventana(paleta, maximizada, "Cerrar Velto Vanta"),
                                        maximizada);
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddLine(ImVec2(a.x, a.y + kAltoBarraTitulo - 0.5f), ImVec2(a.x + ancho, a.y + kAltoBarraTitulo - 0.5f),
                   paleta.borde.u32());
    ImGui::SetCursorScreenPos(ImVec2(a.x, a.y + kAltoBarraTitulo));
}

void mostrar_barra_herramientas(AppTablero& app, const velto::PaletaSuite& paleta) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos(ImVec2(a.x + 12.0f, a.y + 7.0f));
    // First row: the pages.
    for (std::size_t i = 0; i < app.dashboard.paginas.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        const bool activa = app.indice_pagina_activa() == i;
        if (activa) ImGui::PushStyleColor(ImGuiCol_Button, kAcentoVanta.vec4());
        if (ImGui::Button(app.dashboard.paginas[i].nombre.c_str())) app.seleccionar_pagina(i);
        if (activa) ImGui::PopStyleColor();
        ImGui::PopID();
        ImGui::SameLine();
    }
    ImGui::NewLine();
    const float y_fila = ImGui::GetCursorScreenPos().y + 5.0f - ImGui::GetStyle().ItemSpacing.y;
    ImGui::SetCursorScreenPos(ImVec2(a.x + 12.0f, y_fila));
    // Second row: the view toggles.
    ImGui::Checkbox("Inspector", &app.mostrar_inspector);
    ImGui::SameLine();
    ImGui::Checkbox("Filtros (Slicers)", &app.mostrar_panel_filtros);
    ImGui::SameLine();
    if (boton("Plan de Datos", app.tabla_efectiva.has_value())) app.mostrar_plan_datos = !app.mostrar_plan_datos;
    ImGui::SameLine();
    if (boton("Asistente Auto-Dashboard", app.tabla_efectiva.has_value())) app.abrir_asistente();
    const float fin = ImGui::GetItemRectMax().y + 7.0f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, fin - 0.5f), ImVec2(a.x + ancho, fin - 0.5f), paleta.borde.u32());
    ImGui::SetCursorScreenPos(ImVec2(a.x, fin));
}

void mostrar_barra_estado(const AppTablero& app, const velto::PaletaSuite& paleta) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddRectFilled(a, ImVec2(a.x + ancho, a.y + kAltoBarraEstado), paleta.fondo_panel.u32());
    lista->AddLine(a, ImVec2(a.x + ancho, a.y), paleta.borde.u32());
    const ImVec4 recorte(a.x, a.y, a.x + ancho, a.y + kAltoBarraEstado);
    velto::dibujar_texto(lista, ImVec2(a.x + 12.0f, a.y + 5.0f), app.mensaje_estado, 11.5f,
                         velto::EstiloFuente::Normal, paleta.texto_suave, &recorte);
    if (app.tabla_efectiva) {
        const std::string contadores = std::to_string(app.filas_activas.size()) + " / " +
                                       std::to_string(app.tabla_efectiva->filas.size()) + " filas  ·  " +
                                       std::to_string(app.dashboard.paginas.size()) + " páginas";
        const ImVec2 t = velto::medir_texto(contadores, 11.5f);
        velto::dibujar_texto(lista, ImVec2(a.x + ancho - 12.0f - t.x, a.y + 5.0f), contadores, 11.5f,
                             velto::EstiloFuente::Normal, paleta.texto_suave, &recorte);
    }
    ImGui::Dummy(ImVec2(ancho, kAltoBarraEstado));
}

}  // namespace vanta_ui
