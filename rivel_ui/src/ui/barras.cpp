// The title bar (drag zone, brand, flow name and window buttons), the toolbar with the tab
// bar and the run and save commands, and the status bar.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace rivel_ui {

namespace {

constexpr std::array<const char*, 5> kNombresPestanas = {"Diagrama Visual", "Editor Script", "Laboratorio fx",
                                                         "Lotes (Batch)", "Programador y Reportes"};

// A full-width bar at the cursor: its fill and the border line along the bottom.
void fondo_barra(ImVec2 a, ImVec2 b, const velto::PaletaSuite& paleta) {
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddRectFilled(a, b, paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, b.y - 0.5f), ImVec2(b.x, b.y - 0.5f), paleta.borde.u32());
}

}  // namespace

void mostrar_barra_titulo(AppFlujos& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    const bool maximizada = ventana.maximizada.value_or(false);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b(a.x + ImGui::GetWindowWidth(), a.y + kAltoBarraTitulo);
    fondo_barra(a, b, paleta);
    // The whole bar moves the window and a double click on it toggles maximised; its
    // buttons lie on top and take their own clicks.
    velto::zona_arrastre_ventana(ventana, a, b, "##rivel_titulo/arrastre_rivel");

    const float fila = kAltoBarraTitulo - 8.0f;
    auto centrado = [&](float alto_item) {
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, a.y + 4.0f + (fila - alto_item) * 0.5f));
    };
    ImGui::SetCursorScreenPos(ImVec2(a.x + 10.0f, a.y + 4.0f));
    const ImVec2 logo(ImGui::GetCursorScreenPos().x, a.y + (kAltoBarraTitulo - 22.0f) * 0.5f);
    velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), logo, ImVec2(logo.x + 22.0f, logo.y + 22.0f),
                               velto::TipoModuloSuite::Rivel);
    ImGui::Dummy(ImVec2(22.0f, fila));
    ImGui::SameLine(0.0f, 6.0f);
    centrado(velto::medir_texto("Ag", 14.5f, velto::EstiloFuente::Negrita).y);
    velto::texto_estilo("Velto Rivel", 14.5f, velto::EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine(0.0f, 12.0f);

    const float x_botones = b.x - 10.0f - velto::kAnchoBotonesVentana;
    std::string etiqueta = app.flujo.nombre;
    if (app.modificado) etiqueta += " •";
    const float ancho_etiqueta = x_botones - ImGui::GetCursorScreenPos().x - 12.0f;
    if (ancho_etiqueta > 24.0f) {
        centrado(velto::medir_texto("Ag", 12.0f).y);
        velto::texto_estilo(velto::cortar_texto_a_ancho(etiqueta, ancho_etiqueta, 12.0f), 12.0f,
                            velto::EstiloFuente::Normal, paleta.texto_suave, false);
    }
    ImGui::SetCursorScreenPos(ImVec2(x_botones, a.y + 4.0f + (fila - 24.0f) * 0.5f));
    const velto::AccionBotonVentana boton = velto::botones_ventana(paleta, maximizada, "Cerrar Velto Rivel");
    velto::aplicar_accion_boton_ventana(ventana, boton, maximizada);
    ImGui::SetCursorScreenPos(ImVec2(a.x, b.y));
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    ImGui::SetCursorScreenPos(ImVec2(a.x, b.y));
}

void mostrar_barra_herramientas(AppFlujos& app, const velto::PaletaSuite& paleta) {
    constexpr float kMargenX = 12.0f;
    constexpr float kMargenY = 7.0f;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetWindowWidth();
    // The content goes first on its own channel: the bar grows with it.
    lista->ChannelsSplit(2);
    lista->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(a.x + kMargenX, a.y + kMargenY));
    ImGui::BeginGroup();
    if (velto::boton_icono_texto(static_cast<velto::IconoSuite>(37), "Ejecutar (F5)", kAcentoRivel, paleta).clic) {
        app.ejecutar_flujo_en_segundo_plano(std::nullopt);
    }
    ImGui::SameLine();
    if (velto::boton_icono_texto(static_cast<velto::IconoSuite>(1), "Cargar datos / receta", paleta.azul_claro, paleta)
            .clic) {
        app.abrir_archivo_dialogo();
    }
    ImGui::SameLine();
    if (velto::boton_icono_texto(static_cast<velto::IconoSuite>(2), "Guardar .vrvl...", paleta.verde, paleta).clic) {
        app.guardar_flujo();
    }
    // The row wraps at the window's right margin.
    const float limite = a.x + ancho - kMargenX;
    for (std::size_t i = 0; i < kNombresPestanas.size(); ++i) {
        const Pestana p = static_cast<Pestana>(i);
        const bool activa = app.pestana == p && !app.mostrar_bienvenida;
        ImGui::SameLine(0.0f, i == 0 ? 18.0f : -1.0f);
        const float ancho_boton = ImGui::CalcTextSize(kNombresPestanas[i]).x + 2.0f * ImGui::GetStyle().FramePadding.x;
        if (ImGui::GetCursorScreenPos().x + ancho_boton > limite) ImGui::NewLine();
        ImGui::PushStyleColor(ImGuiCol_Button, (activa ? kAcentoRivel : paleta.fondo_control).vec4());
        ImGui::PushStyleColor(ImGuiCol_Text, (activa ? velto::rgb(0x11161D) : paleta.texto).vec4());
        if (ImGui::Button(kNombresPestanas[i])) {
            app.pestana = p;
            app.mostrar_bienvenida = false;
        }
        ImGui::PopStyleColor(2);
    }
    ImGui::EndGroup();
    const float fin = std::max(ImGui::GetItemRectMax().y + kMargenY, a.y + 20.0f);
    velto::cerrar_fondo_barra(lista, a, ancho, fin, paleta);
}

void mostrar_barra_estado(const AppFlujos& app, const velto::PaletaSuite& paleta) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b(a.x + ImGui::GetWindowWidth(), a.y + kAltoBarraEstado);
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddRectFilled(a, b, paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, a.y + 0.5f), ImVec2(b.x, a.y + 0.5f), paleta.borde.u32());

    std::string contadores = "Sin tabla cargada";
    if (const tabro::TablaDatos* t = app.tabla_actual()) {
        contadores = std::to_string(t->filas.size()) + " filas × " + std::to_string(t->columnas()) + " columnas";
    }
    const auto activos = std::count_if(app.flujo.nodos.begin(), app.flujo.nodos.end(),
                                       [](const rivel::NodoRivel& n) { return n.habilitado; });
    contadores += "  |  " + std::to_string(activos) + "/" + std::to_string(app.flujo.nodos.size()) + " pasos activos";
    const float alto_texto = velto::medir_texto("Ag", 11.5f).y;
    const float ancho_derecha = velto::medir_texto(contadores, 11.5f).x;
    const float y = a.y + (kAltoBarraEstado - alto_texto) * 0.5f;
    const float limite = b.x - 12.0f - ancho_derecha - 16.0f;
    ImGui::SetCursorScreenPos(ImVec2(a.x + 12.0f, y));
    velto::texto_estilo(velto::cortar_texto_a_ancho(app.mensaje_estado, std::max(limite - a.x - 12.0f, 10.0f), 11.5f),
                        11.5f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
    ImGui::SetCursorScreenPos(ImVec2(b.x - 12.0f - ancho_derecha, y));
    velto::texto_estilo(contadores, 11.5f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
}

}  // namespace rivel_ui
