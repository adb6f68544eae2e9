// The installer's parts of the frame shell: the splash, then the title bar, the steps
// column, the page and the button row, each one's requests applied right after it is
// drawn; a close asked during a run waits for its end.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace colvo {

namespace {

// Draws the main window of one frame and applies what the user asked in it. The window is split
// into a steps column of fixed width, the page beside it and a button row of fixed height. Each
// view that can ask for something returns it as a value, applied once that view has been drawn. A
// close request goes through when no job is running.
constexpr float kAnchoPasos = 230.0f;
constexpr float kAltoBotones = 54.0f;

}  // namespace

void AppInstalador::actualizar(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppInstalador::splash_programa() {
    return {splash, kModuloColor, t({"Instalador de Suite Velto", "Suite Velto Setup"}), "", "Velto Colvo"};
}

velto::ColorRgba AppInstalador::color_carga() const { return velto::color_modulo(kModuloColor); }

void AppInstalador::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite&) {
    // During a run the flag is left as it is and no close is sent.
    if (ventana.cierre_solicitado && !trabajo) ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
}

void AppInstalador::dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    velto::comenzar_ventana_principal("##velto_colvo", paleta.fondo_base);
    aplicar_solicitudes_barra_titulo(mostrar_barra_titulo(*this, ventana, paleta), ventana);

    // With 600 pixels left the middle part gets 546. The floor at 0 matters because ImGui reads a
    // negative child size as a distance from the edge.
    const float alto_medio = std::max(0.0f, ImGui::GetContentRegionAvail().y - kAltoBotones);
    // Covers both child windows; borderless children ignore this padding unless
    // AlwaysUseWindowPadding is set.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20.0f, 20.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_panel.vec4());
    ImGui::BeginChild("##colvo_pasos", ImVec2(kAnchoPasos, alto_medio), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    mostrar_pasos(*this, paleta);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    ImGui::BeginChild("##colvo_pagina", ImVec2(0.0f, alto_medio), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    const SolicitudesPagina pagina_pedida = mostrar_pagina(*this, paleta);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    aplicar_solicitudes_pagina(pagina_pedida);

    // Button row along the bottom.
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    lista->AddRectFilled(ImVec2(ImGui::GetWindowPos().x, a.y), ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(),
                                                                      a.y + kAltoBotones),
                         paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(ImGui::GetWindowPos().x, a.y + 0.5f),
                   ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(), a.y + 0.5f), paleta.borde.u32());
    // The buttons are 30 high, so 12 above leaves 12 below in the row of 54.
    ImGui::SetCursorScreenPos(ImVec2(a.x, a.y + 12.0f));
    const SolicitudesBotones botones = mostrar_botones(*this, paleta);
    ImGui::End();
    // Applied after End(), so a page change shows from the next frame and not halfway through this
    // one.
    aplicar_solicitudes_botones(botones, ventana);
}

}  // namespace colvo
