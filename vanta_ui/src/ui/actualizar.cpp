// The per-frame update: the job's outcome, theme and palette, the splash, the keys and
// dropped files, the page's figures, then the docked panels (title bar, toolbar, slicers,
// inspector, the central canvas with the status bar under it), the floating windows and
// the loading overlay on top.
#include <imgui.h>

#include <algorithm>

#include "ui/asistente.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/carga.hpp"
#include "velto_ui_common/splash.hpp"

namespace vanta_ui {

namespace {

// How often the frame looks at the job channel while a job or a recompute runs.
constexpr double kSondeoTrabajo = 1.0 / 30.0;

// GLFW key codes, which the toolkit's backend uses as key indexes.
constexpr int kTeclaEscape = 256;
constexpr int kTeclaDerecha = 262;
constexpr int kTeclaIzquierda = 263;
constexpr int kTeclaF1 = 290;
constexpr int kTeclaF5 = 294;
constexpr int kTeclaF11 = 300;

bool pulsada(int tecla) { return ImGui::IsKeyPressed(tecla, true); }

// A docked side panel: its fill, border and inner margins, `ancho` wide.
void panel_lateral(const char* id, float ancho, float alto, const velto::PaletaSuite& paleta,
                   void (*contenido)(AppTablero&, const velto::PaletaSuite&), AppTablero& app) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 10.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_panel.vec4());
    ImGui::BeginChild(id, ImVec2(ancho, alto), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    contenido(app, paleta);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

}  // namespace

void AppTablero::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    const bool ocupado = trabajo || (dialogos && dialogos->abierto());
    cierre.atender(ventana, cambios_sin_guardar, ocupado, {"cerrar Velto Vanta", "Guardar tablero y continuar"}, paleta,
                   [this] { guardar_rapido(); });
}

void AppTablero::atender_teclado() {
    // F1 whatever has the focus.
    if (pulsada(kTeclaF1)) abrir_ayuda();
    // A text field being typed in keeps its keys.
    if (ImGui::GetIO().WantTextInput) return;
    const bool ctrl = ImGui::GetIO().KeyCtrl;
    const std::size_t pagina = indice_pagina_activa().value_or(0);
    // At most one action a frame: the first of the list whose key was pressed.
    if (ctrl && pulsada('O')) {
        dialogo_abrir_archivo();
    } else if (ctrl && pulsada('S')) {
        guardar_rapido();
    } else if (pulsada(kTeclaF5)) {
        recargar_datos();
    } else if (pulsada(kTeclaF11)) {
        modo_presentacion = !modo_presentacion;
    } else if (modo_presentacion && pulsada(kTeclaEscape)) {
        modo_presentacion = false;
    } else if (modo_presentacion && pagina > 0 && pulsada(kTeclaIzquierda)) {
        seleccionar_pagina(pagina - 1);
    } else if (modo_presentacion && pagina + 1 < dashboard.paginas.size() && pulsada(kTeclaDerecha)) {
        seleccionar_pagina(pagina + 1);
    }
}

void AppTablero::actualizar(velto::ContextoVentana& ventana) {
    // 1. The job's final message, also while the splash shows; a finished recompute.
    if (trabajo && atender_trabajo()) ventana.pedir_repintado(0.0);
    if (atender_recalculo()) ventana.pedir_repintado(0.0);

    // 2-3. Theme (once per change) and the frame's palette.
    if (tema_aplicado != config->tema) {
        velto::aplicar_tema_suite(config->tema);
        tema_aplicado = config->tema;
    }
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(config->tema);

    // 4. Splash.
    if (splash.activo) {
        velto::mostrar_splash(ventana, splash, paleta, velto::TipoModuloSuite::Vanta,
                              "Dashboards Interactivos e Inteligencia de Negocios", mensaje_estado);
        if (trabajo) ventana.pedir_repintado(kSondeoTrabajo);
        atender_cierre(ventana, paleta);
        return;
    }

    // 5-8. Resize edges, keys (not while the close question is asked), the first dropped file.
    velto::bordes_redimension_ventana(ventana);
    if (!cierre.preguntando() && !reemplazo.pendiente) atender_teclado();
    if (!ventana.archivos_soltados.empty() && !ventana.archivos_soltados.front().empty()) {
        abrir_archivo(fs::path(ventana.archivos_soltados.front()));
    }

    // 9. The page's rows and widget results.
    recalcular_vista();
    if (calculando()) ventana.pedir_repintado(kSondeoTrabajo);

    // 10-13. The docked panels.
    velto::comenzar_ventana_principal("##velto_vanta", paleta.fondo_base,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    if (!modo_presentacion) {
        mostrar_barra_titulo(*this, ventana, paleta);
        mostrar_barra_herramientas(*this, paleta);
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
        panel_lateral("##vanta_filtros", ancho, alto, paleta, panel_lateral_filtros, *this);
        ImGui::SameLine(0.0f, 0.0f);
        velto::asa_panel_lateral("##vanta_asa_filtros", ancho_panel_filtros, kAnchoFiltrosMinimo,
                                 kAnchoFiltrosMaximo, alto, true, paleta.borde);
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
    mostrar_lienzo(*this, paleta);
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    if (!modo_presentacion) mostrar_barra_estado(*this, paleta);
    ImGui::EndChild();
    if (inspector) {
        ImGui::SameLine(0.0f, 0.0f);
        velto::asa_panel_lateral("##vanta_asa_inspector", ancho_panel_inspector, kAnchoInspectorMinimo,
                                 kAnchoInspectorMaximo, alto, false, paleta.borde);
        ImGui::SameLine(0.0f, 0.0f);
        panel_lateral("##vanta_inspector", ancho_dibujado_inspector, alto, paleta, contenido_inspector, *this);
    }
    ImGui::PopStyleVar();
    ImGui::End();

    // Floating windows, dialogs and the close question.
    mostrar_ventanas(*this, paleta);
    mostrar_asistente_dashboard(*this, paleta);
    reemplazo.preguntar_en_pantalla("reemplazar el tablero actual", "Guardar tablero y continuar", paleta,
                                    acciones_reemplazo());
    if (dialogos) dialogos->dibujar(paleta);
    atender_dialogos();
    atender_reemplazo_tras_guardar();
    atender_cierre(ventana, paleta);

    // 14. The loading overlay.
    if (trabajo) {
        if (trabajo->estado.activo) velto::mostrar_carga(ventana, trabajo->estado, paleta, kAcentoVanta);
        ventana.pedir_repintado(kSondeoTrabajo);
    }
    if (dialogos && dialogos->abierto()) ventana.pedir_repintado(0.1);
}

}  // namespace vanta_ui
