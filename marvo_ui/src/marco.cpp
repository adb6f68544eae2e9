// The control centre's parts of the frame shell: the splash, the network jobs' outcomes,
// then the title bar, the navigation, the chosen section, the status line and the
// save-as-template window, each view's requests applied right after it, and the close.
#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "ui/vistas.hpp"
#include "velto_ui_common/ventana.hpp"

namespace marvo_ui {

// Draws the one section named by app.seccion and passes the requests its view returns to the
// matching aplicar_ method, so the state changes they ask for are made after that view has
// finished drawing. The switch has no default: a new Seccion value needs its own case here, or its
// area stays empty.
void mostrar_seccion(AppCentro& app, const velto::PaletaSuite& paleta) {
    switch (app.seccion) {
        case Seccion::Aplicaciones: app.aplicar_solicitudes_aplicaciones(seccion_aplicaciones(app, paleta)); break;
        case Seccion::Recientes: app.aplicar_solicitudes_recientes(seccion_recientes(app, paleta)); break;
        case Seccion::Plantillas: app.aplicar_solicitudes_plantillas(seccion_plantillas(app, paleta)); break;
        case Seccion::Documentacion: app.aplicar_solicitudes_documentacion(seccion_documentacion(app, paleta)); break;
        case Seccion::Telemetria:
            app.aplicar_solicitudes_telemetria(marvo::mostrar_seccion_telemetria(app.entrada_telemetria(), paleta));
            break;
        case Seccion::Actualizaciones:
            app.aplicar_solicitudes_actualizaciones(seccion_actualizaciones(app, paleta));
            break;
        case Seccion::Paquetes: {
            // Built anew each time the section is drawn and gone at the end of this block.
            // Language, network flag and clock are copied in, while the environment is passed as a
            // pointer to the application's own object.
            const marvo::EntradaVistaPaquetes entrada{.ingles = app.ingles(),
                                                      .funciones_red_activas = app.config->funciones_red_activas,
                                                      .ahora = ImGui::GetTime(),
                                                      .entorno = &app.entorno_paquetes};
            app.aplicar_solicitudes_paquetes(
                marvo::dibujar_panel_paquetes(app.paquetes, app.vista_paquetes, entrada, paleta));
            break;
        }
        case Seccion::Configuracion: app.aplicar_solicitudes_configuracion(seccion_configuracion(app, paleta)); break;
    }
}

void AppCentro::actualizar(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppCentro::splash_programa() {
    return {splash, velto::TipoModuloSuite::Marvo,
            tr("Centro de Control, Plantillas y Documentación", "Control Centre, Templates & Documentation"),
            tr("Cargando catálogo y manuales...", "Loading catalogue and manuals...")};
}

velto::ColorRgba AppCentro::color_carga() const { return kAcentoMarvo; }

bool AppCentro::atender_trabajo() {
    // The outcome of the network work is kept in the member; the returned value is false whether
    // or not a job is running.
    red_en_curso_ = atender_red();
    return false;
}

void AppCentro::preparar_cuadro(velto::ContextoVentana&) {
    // These two checks run only while their own section is the chosen one, so the other sections
    // don't pay for them.
    if (seccion == Seccion::Telemetria) vigilar_crashes();
    if (seccion == Seccion::Recientes) revisar_recientes();
}

// duration<double> without a period counts seconds, so the shared constant becomes fractional
// seconds whatever unit it is declared in.
double AppCentro::espera_sondeo() const { return std::chrono::duration<double>(velto::kEsperaSondeoRed).count(); }

void AppCentro::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite&) {
    // The program's own flag and the window's close request end in the same Cerrar command.
    if (cerrar_pedido || ventana.cierre_solicitado) {
        ventana.pedir(velto::ComandoVentana{velto::ComandoVentana::Tipo::Cerrar});
    }
}

void AppCentro::dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    velto::comenzar_ventana_principal("##velto_marvo", paleta.fondo_base,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    aplicar_solicitudes_barra_superior(mostrar_barra_superior(*this, ventana, paleta));
    // Measured after the top bar is drawn, so it is the height left below it minus the status
    // line. In a very short window the result stops at 0, because BeginChild reads a negative
    // height as an offset from the bottom edge.
    const float alto = std::max(0.0f, ImGui::GetContentRegionAvail().y - kAltoBarraEstado);
    // BeginChild reads the background colour, so it is pushed before that call and popped before
    // the section's child, which would otherwise take the same colour.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_panel.vec4());
    ImGui::BeginChild("##marvo_navegacion", ImVec2(kAnchoNavegacion, alto), false, ImGuiWindowFlags_NoScrollbar);
    mostrar_navegacion(*this, paleta);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::SameLine(0.0f, 0.0f);
    // The padding must be on the stack when BeginChild runs, and a child without a border ignores
    // it unless AlwaysUseWindowPadding is set. Width 0 takes the rest of the row.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18.0f, 14.0f));
    ImGui::BeginChild("##marvo_seccion", ImVec2(0.0f, alto), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    mostrar_seccion(*this, paleta);
    ImGui::EndChild();
    ImGui::PopStyleVar();
    mostrar_barra_estado(*this, paleta);
    ImGui::End();

    // Tested after the section has applied its requests, so a request that sets abierto shows the
    // window in the same frame.
    if (nueva_plantilla.abierto) {
        // Centred in the window when it appears.
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        // The 0.5 pivot puts the window's middle, not its corner, on the point: a viewport at x
        // 100 and 800 wide gives 500. With the Appearing condition the user can move the window
        // afterwards.
        ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f),
                                ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
        aplicar_solicitudes_editor_plantilla(marvo::mostrar_ventana_nueva_plantilla(nueva_plantilla, paleta, ingles()));
    }
}

}  // namespace marvo_ui
