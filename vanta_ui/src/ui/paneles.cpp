// The inspector panel (right): the selected card's title, kind and figures.
#include <imgui.h>

#include <string>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

std::string_view nombre_tipo(const vanta::TipoWidget& tipo) {
    static constexpr std::string_view kNombres[] = {"KPI",          "Barras por categoría", "Pareto",
                                                    "Dona",         "Línea de tendencia",   "Línea de tiempo",
                                                    "Histograma",   "Barras segmentadas",   "Matriz de cruce",
                                                    "Dispersión",   "Tabla dinámica"};
    // The position in this list must match the order of the variant's alternatives. The array
    // takes its size from the names, so a kind added without a name here compiles and then reads
    // past the end.
    return kNombres[tipo.variante.index()];
}

}  // namespace

void contenido_inspector(AppTablero& app, const velto::PaletaSuite& paleta) {
    velto::texto_estilo("Inspector", 14.0f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Spacing();
    const std::optional<std::size_t> i = app.indice_pagina_activa();
    // Both an active page and a selection are needed; without either one the hint is shown.
    if (!i || !app.widget_seleccionado) {
        velto::texto_estilo("Selecciona un widget del lienzo.", 12.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
        return;
    }
    // The selection is an id looked up in the active page only. If it belongs to a card on another
    // page, or one since removed, the loop ends without a match and only the heading is drawn.
    for (const vanta::WidgetDashboard& w : app.dashboard.paginas[*i].widgets) {
        if (w.id != *app.widget_seleccionado) continue;
        velto::texto_estilo(w.titulo, 13.0f, velto::EstiloFuente::Negrita, paleta.texto);
        velto::texto_estilo(nombre_tipo(w.tipo), 12.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
        velto::texto_estilo(resumen_widget(app, w), 12.0f, velto::EstiloFuente::Normal, paleta.texto);
        return;
    }
}

}  // namespace vanta_ui
