// The per-frame update: the network jobs' outcomes, theme and palette, the splash, then
// the title bar, the navigation, the chosen section, the status line, the save-as-template
// window and the file dialogs.
#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "ui/vistas.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/ventana.hpp"

namespace marvo_ui {

void AppCentro::actualizar(velto::ContextoVentana& ventana) {
    // 1. What the network jobs sent; while one is out the window polls again 90 ms later.
    if (atender_red()) ventana.pedir_repintado(std::chrono::duration<double>(velto::kEsperaSondeoRed).count());

    // 2. Palette, and the theme installed once per change.
    const velto::PaletaSuite paleta = this->paleta();
    if (tema_aplicado != config->tema) {
        velto::aplicar_tema_suite(config->tema);
        tema_aplicado = config->tema;
    }

    // 3. Splash.
    if (splash.activo) {
        velto::mostrar_splash(ventana, splash, paleta, velto::TipoModuloSuite::Marvo,
                              "Centro de Control, Plantillas y Documentación", "Cargando catálogo y manuales...");
        if (ventana.cierre_solicitado) ventana.pedir(velto::ComandoVentana{velto::ComandoVentana::Tipo::Cerrar});
        return;
    }

    velto::bordes_redimension_ventana(ventana);
    velto::comenzar_ventana_principal("##velto_marvo", paleta.fondo_base,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    mostrar_barra_superior(*this, ventana, paleta);
    const float alto = std::max(0.0f, ImGui::GetContentRegionAvail().y - kAltoBarraEstado);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_panel.vec4());
    ImGui::BeginChild("##marvo_navegacion", ImVec2(kAnchoNavegacion, alto), false, ImGuiWindowFlags_NoScrollbar);
    mostrar_navegacion(*this, paleta);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18.0f, 14.0f));
    ImGui::BeginChild("##marvo_seccion", ImVec2(0.0f, alto), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    switch (seccion) {
        case Seccion::Aplicaciones: seccion_aplicaciones(*this, paleta); break;
        case Seccion::Recientes: seccion_recientes(*this, paleta); break;
        case Seccion::Plantillas: seccion_plantillas(*this, paleta); break;
        case Seccion::Documentacion: seccion_documentacion(*this, paleta); break;
        case Seccion::Telemetria: seccion_telemetria(*this, paleta); break;
        case Seccion::Actualizaciones: seccion_actualizaciones(*this, paleta); break;
        case Seccion::Paquetes: seccion_paquetes(*this, paleta); break;
        case Seccion::Configuracion: seccion_configuracion(*this, paleta); break;
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    mostrar_barra_estado(*this, paleta);
    ImGui::End();

    if (nueva_plantilla.abierto) ventana_nueva_plantilla(*this, paleta);
    if (dialogos) dialogos->dibujar(paleta);
    atender_dialogos();
    if (dialogos && dialogos->abierto()) ventana.pedir_repintado(0.1);

    // The window closes after a launch (marvo_cerrar_al_abrir_app) and on the caption's close.
    if (cerrar_pedido || ventana.cierre_solicitado) {
        ventana.pedir(velto::ComandoVentana{velto::ComandoVentana::Tipo::Cerrar});
    }
}

}  // namespace marvo_ui
