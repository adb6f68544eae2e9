// The control centre's parts of the frame shell: the splash, the network jobs' outcomes,
// then the title bar, the navigation, the chosen section, the status line and the
// save-as-template window, and the close.
#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "ui/vistas.hpp"
#include "velto_ui_common/ventana.hpp"

namespace marvo_ui {

void AppCentro::actualizar(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppCentro::splash_programa() {
    return {splash, velto::TipoModuloSuite::Marvo, "Centro de Control, Plantillas y Documentación",
            "Cargando catálogo y manuales..."};
}

velto::ColorRgba AppCentro::color_carga() const { return kAcentoMarvo; }

// Returns false even with network jobs out; whether any is still running is kept apart in
// red_en_curso_, refreshed on each call.
bool AppCentro::atender_trabajo() {
    red_en_curso_ = atender_red();
    return false;
}

// Converts the chrono interval to seconds with a fraction: 250 ms would give 0.25.
double AppCentro::espera_sondeo() const { return std::chrono::duration<double>(velto::kEsperaSondeoRed).count(); }

// A close asked for by the program and one asked for by the window end in the same command.
// Neither flag is cleared here.
void AppCentro::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite&) {
    if (cerrar_pedido || ventana.cierre_solicitado) {
        ventana.pedir(velto::ComandoVentana{velto::ComandoVentana::Tipo::Cerrar});
    }
}

void AppCentro::dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    velto::comenzar_ventana_principal("##velto_marvo", paleta.fondo_base,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    mostrar_barra_superior(*this, ventana, paleta);
    // The navigation and the section share this height, which leaves room for the status bar. The
    // floor of 0 matters in a very low window, because BeginChild reads a negative height as a
    // distance from the bottom edge.
    const float alto = std::max(0.0f, ImGui::GetContentRegionAvail().y - kAltoBarraEstado);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_panel.vec4());
    ImGui::BeginChild("##marvo_navegacion", ImVec2(kAnchoNavegacion, alto), false, ImGuiWindowFlags_NoScrollbar);
    mostrar_navegacion(*this, paleta);
    ImGui::EndChild();
    // Popped before the section begins, so the panel colour stays with the navigation.
    ImGui::PopStyleColor();
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18.0f, 14.0f));
    // A child without a border ignores WindowPadding unless this flag is given, so the padding
    // pushed above would have no effect without it.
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

    // Called after End(), so this window is not drawn inside the main one.
    if (nueva_plantilla.abierto) ventana_nueva_plantilla(*this, paleta);
}

}  // namespace marvo_ui
