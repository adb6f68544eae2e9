// The per-frame update: the run's messages, theme, the splash, then the title bar, the steps
// column, the page and the button row; a close asked during a run waits for its end.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/splash.hpp"

namespace colvo {

namespace {

constexpr double kSondeoTrabajo = 1.0 / 30.0;
constexpr float kAnchoPasos = 230.0f;
constexpr float kAltoBotones = 54.0f;

}  // namespace

void AppInstalador::actualizar(velto::ContextoVentana& ventana) {
    if (trabajo || !registro.empty()) {
        if (atender_trabajo()) ventana.pedir_repintado(0.0);
    }
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(tema);
    if (tema_aplicado != static_cast<int>(tema)) {
        velto::aplicar_tema_suite(tema);
        tema_aplicado = static_cast<int>(tema);
    }
    if (splash.activo) {
        velto::mostrar_splash(ventana, splash, paleta, kModuloColor, t({"Instalador de Suite Velto", "Suite Velto Setup"}),
                              "", "Velto Colvo");
        return;
    }

    velto::bordes_redimension_ventana(ventana);
    velto::comenzar_ventana_principal("##velto_colvo", paleta.fondo_base);
    mostrar_barra_titulo(*this, ventana, paleta);

    const float alto_medio = std::max(0.0f, ImGui::GetContentRegionAvail().y - kAltoBotones);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20.0f, 20.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_panel.vec4());
    ImGui::BeginChild("##colvo_pasos", ImVec2(kAnchoPasos, alto_medio), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    mostrar_pasos(*this, paleta);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    ImGui::BeginChild("##colvo_pagina", ImVec2(0.0f, alto_medio), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    mostrar_pagina(*this, paleta);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();

    // Button row along the bottom.
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    lista->AddRectFilled(ImVec2(ImGui::GetWindowPos().x, a.y), ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(),
                                                                      a.y + kAltoBotones),
                         paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(ImGui::GetWindowPos().x, a.y + 0.5f),
                   ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(), a.y + 0.5f), paleta.borde.u32());
    ImGui::SetCursorScreenPos(ImVec2(a.x, a.y + 12.0f));
    mostrar_botones(*this, ventana, paleta);
    ImGui::End();

    if (dialogos) {
        dialogos->dibujar(paleta);
        atender_dialogos();
        if (dialogos->abierto()) ventana.pedir_repintado(0.1);
    }
    // A run is never cut short by closing the window: the close waits for its end.
    if (ventana.cierre_solicitado && !trabajo) ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
    if (trabajo) ventana.pedir_repintado(kSondeoTrabajo);
}

}  // namespace colvo
