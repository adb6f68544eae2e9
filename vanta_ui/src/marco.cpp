// The dashboard window's parts of the frame shell: the splash, the keys, the page's
// figures, then the docked panels (title bar, toolbar, slicers, inspector, the central
// canvas with the status bar under it), the floating windows, the replacement question and
// the close. Each view's requests are applied right after it is drawn.
#include <imgui.h>

#include <algorithm>

#include "ui/asistente.hpp"
#include "ui/inspector.hpp"
#include "ui/lienzo_pagina.hpp"
#include "ui/vistas.hpp"
#include "vanta_ui/paleta.hpp"
#include "velto_ui_common/teclas.hpp"

namespace vanta_ui {

namespace {

using velto::tecla_pulsada;

}  // namespace

void AppTablero::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    cierre.atender(ventana, cambios_sin_guardar, ocupado(), {"cerrar Velto Vanta", "Guardar tablero y continuar"}, paleta,
                   [this] { guardar_rapido(); });
}

void AppTablero::atender_teclado() {
    // F1 whatever has the focus.
    if (tecla_pulsada(velto::kTeclaF1)) abrir_ayuda();
    // A text field being typed in keeps its keys.
    if (ImGui::GetIO().WantTextInput) return;
    const std::size_t pagina = indice_pagina_activa().value_or(0);
    // At most one action a frame: the first of the list whose key was pressed.
    if (velto::atajo_ctrl('O')) {
        dialogo_abrir_archivo();
    } else if (velto::atajo_ctrl('S')) {
        guardar_rapido();
    } else if (tecla_pulsada(velto::kTeclaF5)) {
        recargar_datos();
    } else if (tecla_pulsada(velto::kTeclaF11)) {
        modo_presentacion = !modo_presentacion;
    } else if (modo_presentacion && tecla_pulsada(velto::kTeclaEscape)) {
        modo_presentacion = false;
    } else if (modo_presentacion && pagina > 0 && tecla_pulsada(velto::kTeclaIzquierda)) {
        seleccionar_pagina(pagina - 1);
    } else if (modo_presentacion && pagina + 1 < dashboard.paginas.size() && tecla_pulsada(velto::kTeclaDerecha)) {
        seleccionar_pagina(pagina + 1);
    }
}

void AppTablero::actualizar(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppTablero::splash_programa() {
    return {splash, velto::TipoModuloSuite::Vanta, "Dashboards Interactivos e Inteligencia de Negocios",
            mensaje_estado};
}

velto::ColorRgba AppTablero::color_carga() const { return kAcentoVanta; }

void AppTablero::preguntar_reemplazo(const velto::PaletaSuite& paleta) {
    reemplazo.preguntar_en_pantalla("reemplazar el tablero actual", "Guardar tablero y continuar", paleta,
                                    acciones_reemplazo());
}

void AppTablero::preparar_cuadro(velto::ContextoVentana& ventana) {
    if (atender_recalculo()) ventana.pedir_repintado(0.0);
    recalcular_vista();
}

void AppTablero::dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    velto::comenzar_ventana_principal("##velto_vanta", paleta.fondo_base,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    if (!modo_presentacion) {
        aplicar_solicitudes_barra_titulo(mostrar_barra_titulo(*this, ventana, paleta));
        aplicar_solicitudes_barra_herramientas(mostrar_barra_herramientas(*this, paleta));
    }
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    const ImVec2 area = ImGui::GetContentRegionAvail();
    const float alto = std::max(0.0f, area.y);
    float libre = area.x;
    const bool filtros = tabla_efectiva && (modo_presentacion ? filtros_en_presentacion : mostrar_panel_filtros);
    const bool inspector = tabla_efectiva && !modo_presentacion && mostrar_inspector;
    // The panels keep the width asked for (held to their limits); a window too narrow for it,
    // as the splash is while it grows into the main window, draws them narrower for that
    // frame only.
    if (filtros) {
        ancho_panel_filtros = std::clamp(ancho_panel_filtros, kAnchoFiltrosMinimo, kAnchoFiltrosMaximo);
        const float ancho = ancho_panel_lateral(ancho_panel_filtros, kAnchoFiltrosMinimo, kAnchoFiltrosMaximo, libre);
        velto::panel_lateral(
            {"##vanta_filtros", kAnchoFiltrosMinimo, kAnchoFiltrosMaximo, true, paleta.fondo_panel},
            ancho_panel_filtros, alto, paleta.borde,
            [&] { aplicar_solicitudes_segmentadores(panel_lateral_filtros(*this, paleta)); }, ancho);
        libre -= ancho + velto::kGrosorAsaPanel;
    }
    float ancho_inspector = 0.0f;
    float ancho_dibujado_inspector = 0.0f;
    if (inspector) {
        ancho_panel_inspector = std::clamp(ancho_panel_inspector, kAnchoInspectorMinimo, kAnchoInspectorMaximo);
        ancho_dibujado_inspector =
            ancho_panel_lateral(ancho_panel_inspector, kAnchoInspectorMinimo, kAnchoInspectorMaximo, libre);
        ancho_inspector = ancho_dibujado_inspector + velto::kGrosorAsaPanel;
    }
    const float ancho_central = std::max(1.0f, libre - ancho_inspector);
    ImGui::BeginChild("##vanta_central", ImVec2(ancho_central, alto), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    const float alto_lienzo = std::max(1.0f, alto - (modo_presentacion ? 0.0f : kAltoBarraEstado));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
    ImGui::BeginChild("##vanta_lienzo", ImVec2(ancho_central, alto_lienzo), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding);
    // The spacing inside the canvas only: the status bar sits right under it.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 8.0f));
    aplicar_solicitudes_temas(ventana_temas(*this, paleta));
    aplicar_solicitudes_lienzo(mostrar_lienzo_pagina(*this, paleta));
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    if (!modo_presentacion) mostrar_barra_estado(*this, paleta);
    ImGui::EndChild();
    if (inspector) {
        ImGui::SameLine(0.0f, 0.0f);
        velto::panel_lateral(
            {"##vanta_inspector", kAnchoInspectorMinimo, kAnchoInspectorMaximo, false, paleta.fondo_panel},
            ancho_panel_inspector, alto, paleta.borde,
            [&] { aplicar_solicitudes_inspector(mostrar_inspector_widget(*this, paleta)); }, ancho_dibujado_inspector);
    }
    ImGui::PopStyleVar();
    ImGui::End();

    if (mostrar_selector_hojas) aplicar_solicitudes_selector_hoja(selector_hojas(*this, paleta));
    if (mostrar_atajos) ventana_atajos(*this, paleta);
    if (mostrar_asistente) aplicar_solicitudes_asistente(ventana_asistente(*this, paleta));
    if (mostrar_plan_datos) aplicar_solicitudes_plan_datos(ventana_plan_datos(*this, paleta));
}

}  // namespace vanta_ui
