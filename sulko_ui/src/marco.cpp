// The workbench's parts of the frame shell: the splash, the shortcuts, the HTTP step, the
// five panels, each one's requests applied right after it is drawn, the replacement question
// and the close.
#include "ui/vistas.hpp"

#include "sulko_ui/solicitudes.hpp"
#include "velto_ui_common/teclas.hpp"
#include "velto_ui_common/ventana.hpp"

namespace sulko_ui {

namespace {

void panel(const char* id, ImVec2 pos, ImVec2 tam, velto::ColorRgba fondo, ImVec2 margen) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(tam);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, a_imvec4(fondo));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margen);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
}

}  // namespace

namespace {

constexpr const char* kGuardarYContinuar = "Guardar espacio de trabajo (.vslk) y continuar";

}  // namespace

void AppSulko::atender_cierre(velto::ContextoVentana& ventana, const PaletaSulko& paleta) {
    cierre.atender(ventana, cambios_sin_guardar, ocupado(), {"cerrar Velto Sulko", kGuardarYContinuar}, paleta,
                   [this] { guardar_proyecto(false); });
}

void AppSulko::preguntar_reemplazo(const PaletaSulko& paleta) {
    if (!reemplazo.preguntando()) return;
    reemplazo.preguntar_en_pantalla(reemplazo.pendiente->accion(), kGuardarYContinuar, paleta, acciones_reemplazo());
}

void AppSulko::update(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppSulko::splash_programa() {
    return {splash, velto::TipoModuloSuite::Sulko,
            config->funciones_red_activas ? "Velto Sulko+ — Motor SQL Local y Conector API HTTP/JSON"
                                          : "Velto Sulko — Motor SQL Local, Tablas y Datos JSON",
            mensaje_estado};
}

velto::ColorRgba AppSulko::color_carga() const { return color_sulko(); }

void AppSulko::atender_teclado() {
    const ImGuiIO& io = ImGui::GetIO();
    if ((io.KeyCtrl || io.KeySuper) && velto::enter_pulsado()) ejecutar_sql();
    if (!io.WantTextInput && !ImGui::IsAnyItemActive() && velto::tecla_pulsada(velto::kTeclaF1)) abrir_ayuda();
}

void AppSulko::preparar_cuadro(velto::ContextoVentana& ventana) {
    if (receptor_http) atender_respuesta_http();
    (void)ventana;
}

void AppSulko::dibujar_programa(velto::ContextoVentana& ventana, const PaletaSulko& paleta) {
    // The maximised flag for the caption buttons.
    const bool maximizada = ventana.maximizada.value_or(false);

    // The panels.
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const ImVec2 origen = vp->Pos;
    const ImVec2 tam = vp->Size;
    constexpr float kAltoTitulo = 38.0f;
    constexpr float kAltoEstado = 24.0f;
    const float alto_pestanas = std::max(20.0f, alto_tira_pestanas(tam.x - 24.0f));

    panel("##sulko_titulo", origen, ImVec2(tam.x, kAltoTitulo), paleta.fondo_panel, ImVec2(10, 4));
    velto::zona_arrastre_ventana(ventana, origen, ImVec2(origen.x + tam.x, origen.y + kAltoTitulo), "sulko_drag");
    const SolicitudesBarraSuperior titulo = dibujar_barra_superior(*this, paleta, maximizada);
    ImGui::End();
    aplicar_solicitudes_barra_superior(titulo, ventana);

    panel("##sulko_pestanas", ImVec2(origen.x, origen.y + kAltoTitulo), ImVec2(tam.x, alto_pestanas),
          paleta.fondo_panel, ImVec2(12, 6));
    const SolicitudesPestanas pestanas = dibujar_pestanas(*this, paleta);
    ImGui::End();
    aplicar_solicitudes_pestanas(pestanas);

    const float y_cuerpo = origen.y + kAltoTitulo + alto_pestanas;
    const float alto_cuerpo = std::max(0.0f, tam.y - kAltoTitulo - alto_pestanas);
    float x_central = origen.x;
    if (!mostrar_bienvenida) {
        const float ancho_lateral = std::clamp(ancho_panel_lateral, kAnchoLateralMinimo, kAnchoLateralMaximo);
        panel("##sulko_lateral", ImVec2(origen.x, y_cuerpo), ImVec2(ancho_lateral, alto_cuerpo), paleta.fondo_panel,
              ImVec2(10, 10));
        const SolicitudesPanelLateral lateral = dibujar_panel_lateral(*this, paleta);
        ImGui::End();
        aplicar_solicitudes_panel_lateral(lateral);
        x_central += ancho_lateral;
    }
    const float ancho_central = std::max(0.0f, origen.x + tam.x - x_central);
    panel("##sulko_central", ImVec2(x_central, y_cuerpo), ImVec2(ancho_central, alto_cuerpo - kAltoEstado),
          paleta.fondo_base, ImVec2(12, 12));
    dibujar_panel_central(*this, paleta);
    ImGui::End();

    panel("##sulko_estado", ImVec2(x_central, origen.y + tam.y - kAltoEstado), ImVec2(ancho_central, kAltoEstado),
          paleta.fondo_panel, ImVec2(12, 4));
    dibujar_barra_estado(*this, paleta);
    ImGui::End();

    // The side panel's right edge is its resize handle; the width the user gave stays while
    // the window is resized. No handle while the loading overlay covers the window.
    if (!mostrar_bienvenida && !trabajo) {
        const float ancho_lateral = x_central - origen.x;
        constexpr float kAsa = 6.0f;
        ImGui::SetNextWindowPos(ImVec2(x_central - kAsa * 0.5f, y_cuerpo));
        ImGui::SetNextWindowSize(ImVec2(kAsa, alto_cuerpo));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
        ImGui::Begin("##sulko_lateral_asa", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse);
        ImGui::PopStyleVar(3);
        ImGui::InvisibleButton("##asa", ImVec2(kAsa, std::max(1.0f, alto_cuerpo)));
        if (ImGui::IsItemActivated()) ancho_lateral_al_arrastrar_ = ancho_lateral;
        if (ImGui::IsItemActive()) {
            ancho_panel_lateral = std::clamp(ancho_lateral_al_arrastrar_ + ImGui::GetMouseDragDelta(0, 0.0f).x,
                                             kAnchoLateralMinimo, kAnchoLateralMaximo);
        }
        if (ImGui::IsItemHovered() || ImGui::IsItemActive()) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
            ImGui::GetWindowDrawList()->AddLine(ImVec2(x_central, y_cuerpo), ImVec2(x_central, y_cuerpo + alto_cuerpo),
                                                color_sulko().u32(), 2.0f);
        }
        ImGui::End();
    }
}

}  // namespace sulko_ui
