// The dashboard's pages as the top bar edits them: the tabs' requests, adding, duplicating,
// deleting and renaming pages, and the active page's canvas layout.
#include <algorithm>
#include <cmath>

#include "tabro_core/texto.hpp"
#include "vanta_ui/solicitudes.hpp"

namespace vanta_ui {

namespace {

// The side panels' room the free layout leaves out, whether or not they show.
constexpr float kAnchoLienzoMinimo = 720.0f;
constexpr float kRestaPanelFiltros = 260.0f;
constexpr float kRestaInspector = 300.0f;

// Whether no card of the page has been placed on the free canvas yet.
bool sin_posiciones(const vanta::PaginaDashboard& p) {
    return std::ranges::all_of(p.widgets, [](const vanta::WidgetDashboard& w) {
        return std::fabs(w.pos_x) < 1.0f && std::fabs(w.pos_y) < 1.0f;
    });
}

}  // namespace

void AppTablero::aplicar_solicitudes_pestanas(SolicitudesPestanas s) {
    if (s.seleccionar) seleccionar_pagina(*s.seleccionar);
    if (!s.accion) return;
    switch (s.accion->tipo) {
        case AccionPagina::Tipo::Renombrar:
            seleccionar_pagina(s.accion->indice);
            abrir_renombrar_pagina();
            break;
        case AccionPagina::Tipo::Duplicar: duplicar_pagina(s.accion->indice); break;
        case AccionPagina::Tipo::Nueva: agregar_pagina(); break;
        case AccionPagina::Tipo::Eliminar: eliminar_pagina(s.accion->indice); break;
    }
}

vanta::PaginaDashboard* AppTablero::pagina_activa_ajustada() {
    const std::optional<std::size_t> i = indice_pagina_activa();
    if (!i) return nullptr;
    dashboard.pagina_activa = *i;
    return &dashboard.paginas[*i];
}

void AppTablero::agregar_pagina() {
    vanta::PaginaDashboard p;
    p.id = dashboard.nuevo_id("pag");
    p.nombre = "Página " + std::to_string(dashboard.paginas.size() + 1);
    p.columnas_cuadricula = 3;
    p.modo_lienzo = vanta::ModoLienzo::Cuadricula;
    p.tamano_rejilla = 20;
    p.ajustar_a_rejilla = true;
    dashboard.paginas.push_back(std::move(p));
    dashboard.pagina_activa = dashboard.paginas.size() - 1;
    widget_seleccionado.reset();
    textos_rango.clear();
    marcar_cambio();
    refiltrar = recalcular = true;
}

void AppTablero::duplicar_pagina(std::size_t indice) {
    if (indice >= dashboard.paginas.size()) return;
    vanta::PaginaDashboard copia = dashboard.paginas[indice];
    copia.id = dashboard.nuevo_id("pag");
    copia.nombre += " (copia)";
    // The cards get ids of their own; the slicers keep theirs.
    for (vanta::WidgetDashboard& w : copia.widgets) w.id = dashboard.nuevo_id("w");
    dashboard.paginas.insert(dashboard.paginas.begin() + static_cast<std::ptrdiff_t>(indice + 1), std::move(copia));
    dashboard.pagina_activa = indice + 1;
    seleccionar_primer_widget();
    textos_rango.clear();
    renombrando_pagina = false;
    marcar_cambio();
    refiltrar = recalcular = true;
}

void AppTablero::eliminar_pagina_activa() {
    if (dashboard.paginas.size() < 2) return;
    eliminar_pagina(*indice_pagina_activa());
}

void AppTablero::eliminar_pagina(std::size_t indice) {
    if (indice >= dashboard.paginas.size() || dashboard.paginas.size() < 2) return;
    dashboard.paginas.erase(dashboard.paginas.begin() + static_cast<std::ptrdiff_t>(indice));
    // The active number stays, so the page after a removed active one takes its place.
    dashboard.pagina_activa = std::min<std::uint64_t>(dashboard.pagina_activa, dashboard.paginas.size() - 1);
    seleccionar_primer_widget();
    textos_rango.clear();
    marcar_cambio();
    refiltrar = recalcular = true;
}

void AppTablero::abrir_renombrar_pagina() {
    const std::optional<std::size_t> i = indice_pagina_activa();
    if (!i) return;
    nombre_pagina_editado = dashboard.paginas[*i].nombre;
    renombrando_pagina = true;
}

void AppTablero::confirmar_renombrar_pagina() {
    const std::string_view nombre = tabro::recortar(nombre_pagina_editado);
    if (!nombre.empty()) {
        if (vanta::PaginaDashboard* p = pagina_activa_ajustada()) {
            p->nombre = std::string(nombre);
            marcar_cambio();
        }
    }
    renombrando_pagina = false;
}

void AppTablero::cambiar_modo_lienzo(vanta::ModoLienzo modo, float ancho_lienzo) {
    vanta::PaginaDashboard* p = pagina_activa_ajustada();
    if (!p || p->modo_lienzo == modo) return;
    p->modo_lienzo = modo;
    // A page never laid out freely gets a layout; cards already placed stay where they are.
    if (modo == vanta::ModoLienzo::Libre && sin_posiciones(*p)) p->reacomodar_lienzo_libre(ancho_lienzo);
    marcar_cambio();
}

void AppTablero::reacomodar_pagina_activa(float ancho_lienzo) {
    vanta::PaginaDashboard* p = pagina_activa_ajustada();
    if (!p) return;
    p->reacomodar_lienzo_libre(ancho_lienzo);
    marcar_cambio();
}

float AppTablero::ancho_lienzo_para(float ancho_ventana) const {
    float ancho = ancho_ventana;
    if (mostrar_panel_filtros) ancho -= kRestaPanelFiltros;
    if (mostrar_inspector) ancho -= kRestaInspector;
    return std::max(kAnchoLienzoMinimo, ancho);
}

}  // namespace vanta_ui
