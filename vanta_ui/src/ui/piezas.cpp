// Small pieces that the canvas, the cards and the wizard draw inside their own screens: the
// empty-page text, a card's kind label, the wizard's next/generate button and a legend
// row's share.
#include <imgui.h>

#include <array>

#include "tabro_core/numeros.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

// Short names of the card kinds, in the kinds' declaration order.
constexpr std::array<std::string_view, std::variant_size_v<vanta::TipoWidget::Variante>> kNombresCortos = {
    "Tarjeta KPI", "Barras",       "Pareto 80/20",        "Dona",       "Tendencia",     "Línea de Tiempo",
    "Histograma",  "Barras por Segmento", "Matriz de Calor 2D", "Dispersión", "Tabla Dinámica",
};

}  // namespace

std::string_view nombre_corto_widget(const vanta::TipoWidget& tipo) { return kNombresCortos[tipo.variante.index()]; }

std::string texto_porcentaje(double porcentaje) { return tabro::numero_fijo(porcentaje, 1) + "%"; }

void tarjeta_pagina_vacia(velto::ColorRgba texto, velto::ColorRgba texto_secundario) {
    velto::texto_estilo("Página vacía", 18.0f, velto::EstiloFuente::Negrita, texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    velto::texto_estilo(
        "Añade tarjetas KPI, barras, Pareto 80/20, donas, tendencias o tablas dinámicas desde la barra superior.",
        ImGui::GetFontSize(), velto::EstiloFuente::Normal, texto_secundario);
}

void etiqueta_tipo_widget(const vanta::TipoWidget& tipo, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(nombre_corto_widget(tipo), 10.5f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
}

void boton_siguiente_asistente(unsigned& paso, velto::ColorRgba relleno, bool& generar) {
    const bool ultimo = paso >= 2;
    ImGui::PushStyleColor(ImGuiCol_Button, relleno.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, velto::multiplicar_gamma(relleno, 1.1f).vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kBlanco.vec4());
    ImGui::PushFont(velto::fuente_suite(ImGui::GetFontSize(), velto::EstiloFuente::Negrita));
    const bool clic = ImGui::Button(ultimo ? "Generar Dashboard Personalizado" : "Siguiente ->");
    ImGui::PopFont();
    ImGui::PopStyleColor(3);
    if (!clic) return;
    if (ultimo) {
        generar = true;
    } else {
        ++paso;
    }
}

void etiqueta_porcentaje(double porcentaje, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(texto_porcentaje(porcentaje), 12.0f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
}

}  // namespace vanta_ui
