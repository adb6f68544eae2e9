// The per-frame update: the job's outcome, palette and theme, the splash, then the top
// bar, status bar, side panel and central panel, and the loading overlay on top.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/carga.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"

namespace cotra_ui {

namespace {

constexpr double kSondeoTrabajo = 1.0 / 30.0;
// F1 as the window system (GLFW) numbers it; the toolkit's backend uses these as indexes.
constexpr int kTeclaF1 = 290;
constexpr float kMinLateral = 250.0f;
constexpr float kMaxLateral = 360.0f;

void panel_lateral(AppComparador& app, const velto::PaletaSuite& paleta, float alto) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 10.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    ImGui::BeginChild("##cotra_lateral", ImVec2(app.ancho_panel_lateral, alto), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    mostrar_panel_lateral(app, paleta);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    // The separator line doubles as the handle that resizes the panel.
    ImGui::SameLine(0.0f, 0.0f);
    velto::asa_panel_lateral("##cotra_lateral_borde", app.ancho_panel_lateral, kMinLateral, kMaxLateral, alto,
                             true, paleta.borde);
}

}  // namespace

void copiar_al_portapapeles(std::string_view texto) {
    ImGui::SetClipboardText(std::string(texto).c_str());
}

void AppComparador::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    const bool ocupado = trabajo || (dialogos && dialogos->abierto());
    cierre.atender(ventana, sin_guardar, ocupado, {"cerrar Velto Cotra", "Guardar comparación .vctr y continuar"},
                   paleta, [this] { pedir_dialogo(DialogoPendiente::GuardarVctr); });
}

void AppComparador::actualizar(velto::ContextoVentana& ventana) {
    // 1. Job outcome, also during the splash.
    if (trabajo && atender_trabajo()) ventana.pedir_repintado(0.0);

    // 2-3. Palette and theme.
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(config->tema);
    if (tema_aplicado != static_cast<std::uint8_t>(config->tema)) {
        velto::aplicar_tema_suite(config->tema);
        tema_aplicado = static_cast<std::uint8_t>(config->tema);
    }

    // 4. Splash.
    if (splash.activo) {
        velto::mostrar_splash(ventana, splash, paleta, velto::TipoModuloSuite::Cotra,
                              "Comparación y Auditoría de Tablas", "Inicializando comparador estructural offline...");
        if (trabajo) ventana.pedir_repintado(kSondeoTrabajo);
        atender_cierre(ventana, paleta);
        return;
    }

    // 5. The comparison window.
    velto::bordes_redimension_ventana(ventana);
    if (!cierre.preguntando() && !ImGui::GetIO().WantTextInput && ImGui::IsKeyPressed(kTeclaF1, false))
        abrir_ayuda();

    velto::comenzar_ventana_principal("##velto_cotra", paleta.fondo_base);

    mostrar_barra_superior(*this, ventana, paleta);

    const float alto_estado = velto::medir_texto("Ag", 11.5f).y + 10.0f + 1.0f;
    const float alto_medio = std::max(0.0f, ImGui::GetContentRegionAvail().y - alto_estado);
    if (!mostrar_bienvenida) panel_lateral(*this, paleta, alto_medio);

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 10.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    // On a small window the detail card may fall below the edge: the panel then scrolls.
    ImGui::BeginChild("##cotra_central", ImVec2(0.0f, alto_medio), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    if (mostrar_bienvenida) {
        pantalla_bienvenida(*this, paleta);
    } else {
        mostrar_resultados(*this, paleta);
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();

    mostrar_barra_estado(*this, paleta);
    ImGui::End();

    // Options typed in the side panel, once typing pauses or the field is left.
    atender_opciones_pendientes(ImGui::GetTime(), ImGui::IsAnyItemActive());
    // A comparison waiting for the typing to pause is work about to start, not rest.
    if (opciones_pendientes()) ventana.pedir_repintado(kSondeoTrabajo);

    if (dialogos) dialogos->dibujar(paleta);
    atender_dialogos();
    atender_cierre(ventana, paleta);

    // Loading overlay.
    if (trabajo) {
        velto::mostrar_carga(ventana, trabajo->estado, paleta, kColorModulo);
        ventana.pedir_repintado(kSondeoTrabajo);
    }
    if (dialogos && dialogos->abierto()) ventana.pedir_repintado(0.1);
}

}  // namespace cotra_ui
