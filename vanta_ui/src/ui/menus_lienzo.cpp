// The canvas's context menus: the one on the empty canvas (add a widget, data plan, wizard,
// layout switch) and the one on each card. Each records an action in the canvas's record,
// which the state applies after the page is drawn.
#include <imgui.h>

#include "ui/lienzo_pagina.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

// A heading in strong text in the menu's own text colour.
void encabezado(std::string_view texto) {
    ImGui::PushFont(velto::fuente_suite(ImGui::GetFontSize(), velto::EstiloFuente::Negrita));
    ImGui::TextUnformatted(texto.data(), texto.data() + texto.size());
    ImGui::PopFont();
}

void separador() {
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
}

}  // namespace

void menu_contextual_tarjeta(const vanta::WidgetDashboard& w, std::vector<AccionTarjeta>& acciones) {
    using T = AccionTarjeta;
    encabezado(w.titulo);
    ImGui::Separator();
    if (ImGui::MenuItem("Editar en Inspector")) acciones.push_back({w.id, T::EditarEnInspector{}});
    if (ImGui::MenuItem("Duplicar widget")) acciones.push_back({w.id, T::Duplicar{}});
    ImGui::Separator();
    if (ImGui::MenuItem("Mover antes")) acciones.push_back({w.id, T::Mover{-1}});
    if (ImGui::MenuItem("Mover después")) acciones.push_back({w.id, T::Mover{+1}});
    if (ImGui::BeginMenu("Ancho en cuadrícula")) {
        for (std::uint8_t n = 1; n <= 3; ++n) {
            const std::string texto = std::to_string(n) + " columna(s)";
            if (ImGui::MenuItem(texto.c_str())) acciones.push_back({w.id, T::AnchoColumnas{n}});
        }
        ImGui::EndMenu();
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Eliminar widget")) acciones.push_back({w.id, T::Eliminar{}});
}

void menu_tipos_widget(std::optional<AccionLienzo>& accion) {
    for (const EntradaNuevoWidget& e : kListaNuevoWidget)
        if (ImGui::MenuItem(e.texto)) accion = AccionLienzo{AccionLienzo::AgregarWidget{e.plantilla}};
}

void menu_contextual_lienzo(vanta::ModoLienzo modo, float ancho_lienzo, std::optional<AccionLienzo>& accion) {
    encabezado("Lienzo Velto Vanta");
    separador();
    if (ImGui::BeginMenu("Agregar gráfico / widget...")) {
        menu_tipos_widget(accion);
        ImGui::EndMenu();
    }
    if (ImGui::MenuItem("Abrir Plan de Datos...")) accion = AccionLienzo{AccionLienzo::AbrirPlanDatos{}};
    if (ImGui::MenuItem("Asistente Auto-Dashboard...")) accion = AccionLienzo{AccionLienzo::AbrirAsistente{}};
    separador();
    const bool libre = modo == vanta::ModoLienzo::Libre;
    if (ImGui::MenuItem(libre ? "Cambiar a Cuadrícula" : "Cambiar a Lienzo Libre"))
        accion = AccionLienzo{AccionLienzo::CambiarModo{!libre, ancho_lienzo}};
    if (accion) ImGui::CloseCurrentPopup();
}

}  // namespace vanta_ui
