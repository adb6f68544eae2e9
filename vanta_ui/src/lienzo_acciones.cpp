// The page canvas's layout arithmetic and what the canvas records (the welcome screen's
// choice, the presentation header, the cards and their menus), applied to the window state
// after it has been drawn.
#include "vanta_ui/lienzo_acciones.hpp"
#include "vanta_ui/solicitudes.hpp"

#include "comunes.hpp"

#include <algorithm>
#include <cmath>

namespace vanta_ui {

namespace {

using detalle::Sobrecarga;

// A stored value held to its range; one that is not finite counts as the lower bound.
float acotar(float v, float minimo, float maximo) {
    // The test comes before the clamp because std::clamp hands a NaN straight back, and because an
    // infinity would otherwise land on the upper bound.
    if (!std::isfinite(v)) return minimo;
    return std::clamp(v, minimo, maximo);
}

// A stored position: at least 0, not finite counts as 0.
float posicion(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }

// A pointer movement: not finite moves nothing.
float movimiento(float v) { return std::isfinite(v) ? v : 0.0f; }

// Rounds to the step, halves away from zero.
float a_rejilla(float v, float paso) { return std::round(v / paso) * paso; }

// Returns the first widget with that id, or null when the page has none. The pointer goes into the
// page's own vector, so adding or erasing widgets can leave it dangling.
vanta::WidgetDashboard* buscar_widget(vanta::PaginaDashboard& p, const std::string& id) {
    const auto it = std::ranges::find(p.widgets, id, &vanta::WidgetDashboard::id);
    return it == p.widgets.end() ? nullptr : &*it;
}

}  // namespace

const std::array<EntradaNuevoWidget, 10> kListaNuevoWidget = {{
    {"Tarjeta KPI", PlantillaWidget::Kpi},
    {"Barras por Categoría", PlantillaWidget::Barras},
    {"Baja Rotación (Bottom N)", PlantillaWidget::BajaRotacion},
    {"Pareto 80/20", PlantillaWidget::Pareto},
    {"Línea de Tiempo", PlantillaWidget::LineaTiempo},
    {"Barras Segmentadas (2 dims)", PlantillaWidget::BarrasSegmento},
    {"Histograma", PlantillaWidget::Histograma},
    {"Matriz de Calor 2D", PlantillaWidget::MatrizCalor},
    {"Gráfico de Dona", PlantillaWidget::Dona},
    {"Tabla Dinámica (Pivot)", PlantillaWidget::TablaDinamica},
}};

// ---- grid

int columnas_efectivas(std::uint8_t columnas_cuadricula) { return std::clamp<int>(columnas_cuadricula, 1, 3); }

// The inner max keeps the bounds in order, since std::clamp is undefined when the upper one is
// below the lower. A widget asking for 3 columns on a 2-column page gets 2.
int ancho_efectivo(std::uint8_t ancho_columnas, int columnas) {
    return std::clamp<int>(ancho_columnas, 1, std::max(columnas, 1));
}

// Packs the widgets into rows greedily in their stored order, without going back to fill a gap.
// With 3 columns and widths 2, 2, 1 the first row holds widget 0 and the second holds widgets 1
// and 2.
std::vector<FilaCuadricula> filas_cuadricula(const vanta::PaginaDashboard& pagina) {
    const int c = columnas_efectivas(pagina.columnas_cuadricula);
    std::vector<FilaCuadricula> filas;
    FilaCuadricula fila;
    int usadas = 0;
    for (std::size_t i = 0; i < pagina.widgets.size(); ++i) {
        const int s = ancho_efectivo(pagina.widgets[i].ancho_columnas, c);
        // Each width was already held to the column count, so a widget that opens a row fits in
        // it.
        if (fila.cuantas > 0 && usadas + s > c) {
            filas.push_back(fila);
            fila = {i, 0};
            usadas = 0;
        }
        ++fila.cuantas;
        usadas += s;
    }
    // The loop stores a row only when the next one starts, so the last is added here. A page
    // without widgets gives no rows.
    if (fila.cuantas > 0) filas.push_back(fila);
    return filas;
}

// Returns the total width and the width of one column once the gaps between columns are taken out.
// An available width of 1000 gives a total of 992, while 200 is raised to 320. The column minimum
// applies last, so the columns together may come out wider than the total.
MedidasCuadricula medidas_cuadricula(float ancho_disponible, int columnas) {
    const float c = static_cast<float>(std::max(columnas, 1));
    const float disponible = std::isfinite(ancho_disponible) ? ancho_disponible : 0.0f;
    const float total = std::max(disponible - 8.0f, 320.0f);
    return {total, std::max((total - (c - 1.0f) * kEspacioCuadricula) / c, kAnchoColumnaMinimo)};
}

// The tallest card sets the row's height, each height being held to the grid limits first. An
// empty span gives kAltoFilaMinimo.
float alto_fila(std::span<const vanta::WidgetDashboard> fila) {
    float alto = kAltoFilaMinimo;
    for (const vanta::WidgetDashboard& w : fila)
        alto = std::max(alto, acotar(w.altura_px, kAltoCuadriculaMinimo, kAltoCuadriculaMaximo));
    return alto;
}

// A card over several columns also covers the gaps between them: 2 columns of 300 make 600 plus
// one gap.
float ancho_tarjeta_cuadricula(int columnas, float ancho_columna) {
    const float s = static_cast<float>(columnas);
    return s * ancho_columna + (s - 1.0f) * kEspacioCuadricula;
}

// ---- free layout

float paso_rejilla(std::uint16_t tamano_rejilla) {
    // Sizes from 0 to 5 all become 5, which also keeps a_rejilla from dividing by zero.
    return tamano_rejilla < 6 ? 5.0f : static_cast<float>(tamano_rejilla);
}

// Reads the stored geometry through its limits without changing the widget. The canvas extent and
// the drag handling both start from this rectangle, so they agree on unusable stored values.
RectLibre rect_libre(const vanta::WidgetDashboard& w) {
    return {posicion(w.pos_x), posicion(w.pos_y), acotar(w.ancho_libre_px, kAnchoLibreMinimo, kAnchoLibreMaximo),
            acotar(w.altura_px, kAltoLibreMinimo, kAltoLibreMaximo)};
}

std::pair<float, float> extension_lienzo_libre(const vanta::PaginaDashboard& pagina, float ancho_disponible,
                                               float alto_disponible) {
    // The canvas is at least 760 by 520 and grows to the farthest right and bottom card edges. A
    // card at x 700 drawn 300 wide needs a width of 1000.
    float ancho = std::isfinite(ancho_disponible) ? std::max(ancho_disponible, 760.0f) : 760.0f;
    float alto = std::isfinite(alto_disponible) ? std::max(alto_disponible, 520.0f) : 520.0f;
    for (const vanta::WidgetDashboard& w : pagina.widgets) {
        const RectLibre r = rect_libre(w);
        ancho = std::max(ancho, r.x + r.ancho);
        alto = std::max(alto, r.y + r.alto);
    }
    return {ancho, alto};
}

// ---- the window state's widget operations

void AppTablero::duplicar_widget(const std::string& id) {
    vanta::PaginaDashboard* p = pagina_activa_ajustada();
    if (!p) return;
    const vanta::WidgetDashboard* fuente = buscar_widget(*p, id);
    if (!fuente) return;
    // A full copy is taken because fuente points into p->widgets, and the push_back below may
    // reallocate that vector.
    vanta::WidgetDashboard copia = *fuente;
    copia.id = dashboard.nuevo_id("w");
    copia.titulo += " (copia)";
    // The copy sits beside where its source is drawn, written finite.
    copia.pos_x = posicion(copia.pos_x) + 24.0f;
    copia.pos_y = posicion(copia.pos_y) + 24.0f;
    // Both ids are read from the copy before it is moved into the page.
    widget_seleccionado = copia.id;
    widget_por_mostrar = copia.id;
    p->widgets.push_back(std::move(copia));
    marcar_cambio();
    recalcular = true;
}

void AppTablero::eliminar_widget(const std::string& id_pedido) {
    // The id may be the selection this changes: kept apart first.
    const std::string id = id_pedido;
    if (vanta::PaginaDashboard* p = pagina_activa_ajustada()) {
        std::erase_if(p->widgets, [&id](const vanta::WidgetDashboard& w) { return w.id == id; });
        // Only removing the selected widget changes the selection: it passes to the first one
        // left, or to none when the page is now empty. Another widget's selection stays.
        if (widget_seleccionado == id) {
            widget_seleccionado.reset();
            if (!p->widgets.empty()) widget_seleccionado = p->widgets.front().id;
        }
    }
    resultados_widgets.erase(id);
    marcar_cambio();
    recalcular = true;
}

// Swaps the widget with the one delta places away, so any widgets between them keep their places.
// A missing id or a target outside the list returns false and leaves the dashboard unmarked.
bool AppTablero::mover_widget(const std::string& id, int delta) {
    vanta::PaginaDashboard* p = pagina_activa_ajustada();
    if (!p) return false;
    const auto it = std::ranges::find(p->widgets, id, &vanta::WidgetDashboard::id);
    if (it == p->widgets.end()) return false;
    const auto i = static_cast<std::ptrdiff_t>(it - p->widgets.begin());
    const std::ptrdiff_t destino = i + delta;
    if (destino < 0 || destino >= static_cast<std::ptrdiff_t>(p->widgets.size())) return false;
    std::swap(p->widgets[static_cast<std::size_t>(i)], p->widgets[static_cast<std::size_t>(destino)]);
    marcar_cambio();
    return true;
}

void AppTablero::ancho_columnas_widget(const std::string& id, std::uint8_t columnas) {
    vanta::PaginaDashboard* p = pagina_activa_ajustada();
    if (!p) return;
    vanta::WidgetDashboard* w = buscar_widget(*p, id);
    if (!w) return;
    // The stored width is held to 1..3 whatever the page's column count. ancho_efectivo narrows it
    // when rows are laid out, so a 3 kept on a 2-column page takes effect again if the page
    // returns to 3 columns.
    w->ancho_columnas = static_cast<std::uint8_t>(std::clamp<int>(columnas, 1, 3));
    marcar_cambio();
}

// ---- applying a frame's actions

void aplicar_acciones_lienzo(AppTablero& app, const std::vector<AccionTarjeta>& acciones,
                             const std::optional<AccionLienzo>& accion_lienzo) {
    using T = AccionTarjeta;
    // Actions apply in list order and name their widget by id, so an earlier move or removal does
    // not redirect a later one to another card.
    for (const AccionTarjeta& a : acciones) {
        // The visitor has no catch-all, so a new action type needs its own lambda here before this
        // compiles.
        std::visit(Sobrecarga{
                       [&](const T::EditarEnInspector&) {
                           app.widget_seleccionado = a.id;
                           app.mostrar_inspector = true;
                       },
                       [&](const T::Duplicar&) { app.duplicar_widget(a.id); },
                       [&](const T::Mover& m) { app.mover_widget(a.id, m.delta); },
                       [&](const T::AnchoColumnas& c) { app.ancho_columnas_widget(a.id, c.columnas); },
                       [&](const T::Eliminar&) { app.eliminar_widget(a.id); },
                   },
                   a.tipo);
    }
    if (!accion_lienzo) return;
    using L = AccionLienzo;
    std::visit(Sobrecarga{
                   [&](const L::AgregarWidget& g) { app.agregar_widget(g.plantilla); },
                   [&](const L::AbrirPlanDatos&) { app.mostrar_plan_datos = true; },
                   [&](const L::AbrirAsistente&) { app.abrir_asistente(); },
                   [&](const L::CambiarModo& m) {
                       app.cambiar_modo_lienzo(m.libre ? vanta::ModoLienzo::Libre : vanta::ModoLienzo::Cuadricula,
                                               m.ancho_lienzo);
                   },
               },
               accion_lienzo->tipo);
}

// Writes clicks, drags and resizes into the app straight away but only collects the menu actions
// in acciones. The caller applies those afterwards, so no widget is added or removed by them while
// the cards are being walked.
void aplicar_interacciones_tarjetas(AppTablero& app, const TarjetasDibujadas& tarjetas,
                                    std::vector<AccionTarjeta>& acciones) {
    // The list is rebuilt on each call, so a card no longer in use drops out.
    app.tarjetas_en_uso_lienzo.clear();
    for (const auto& [id, r] : tarjetas) {
        if (r.en_uso) app.tarjetas_en_uso_lienzo.push_back(id);
        if (r.clic && !app.modo_presentacion) app.widget_seleccionado = id;
        if (r.accion) acciones.push_back(*r.accion);
        const float mx = movimiento(r.mover_x), my = movimiento(r.mover_y);
        const float rx = movimiento(r.redimensionar_x), ry = movimiento(r.redimensionar_y);
        // The end of a drag counts even with no movement in that frame, because the snap to the
        // grid happens then.
        const bool mueve = mx != 0.0f || my != 0.0f || r.fin_mover;
        const bool redimensiona = rx != 0.0f || ry != 0.0f || r.fin_redimensionar;
        if (!mueve && !redimensiona) continue;
        vanta::PaginaDashboard* p = app.pagina_activa_ajustada();
        if (!p) continue;
        vanta::WidgetDashboard* w = buscar_widget(*p, id);
        if (!w) continue;
        const float paso = paso_rejilla(p->tamano_rejilla);
        const RectLibre actual = rect_libre(*w);
        if (mueve) {
            // From where the card is drawn; a sum that overflows stays where it was.
            float x = posicion(actual.x + mx), y = posicion(actual.y + my);
            // posicion turns an infinite sum into 0, which would throw the card to the canvas edge
            // without this check.
            if (!std::isfinite(actual.x + mx)) x = actual.x;
            if (!std::isfinite(actual.y + my)) y = actual.y;
            // Snapping waits for the release: with a step of 20, a card at 40 moved 3 pixels a
            // frame would be rounded back to 40 each time. On release, 47 becomes 40 and 50
            // becomes 60.
            if (p->ajustar_a_rejilla && r.fin_mover) {
                x = posicion(a_rejilla(x, paso));
                y = posicion(a_rejilla(y, paso));
            }
            w->pos_x = x;
            w->pos_y = y;
        }
        if (redimensiona) {
            // A resize grows from the stored size. One that is not finite starts from the drawn
            // size instead, as adding to it would never give a usable number.
            const float base_ancho = std::isfinite(w->ancho_libre_px) ? w->ancho_libre_px : actual.ancho;
            const float base_alto = std::isfinite(w->altura_px) ? w->altura_px : actual.alto;
            float ancho = acotar(base_ancho + rx, kAnchoLibreMinimo, kAnchoLibreMaximo);
            float alto = acotar(base_alto + ry, kAltoLibreMinimo, kAltoLibreMaximo);
            if (p->ajustar_a_rejilla && r.fin_redimensionar) {
                // Limits are applied again because rounding to the step can carry a size past
                // them.
                ancho = acotar(a_rejilla(ancho, paso), kAnchoLibreMinimo, kAnchoLibreMaximo);
                alto = acotar(a_rejilla(alto, paso), kAltoLibreMinimo, kAltoLibreMaximo);
            }
            w->ancho_libre_px = ancho;
            // altura_px also feeds alto_fila, so a resize here can change the row height when the
            // page is shown as a grid.
            w->altura_px = alto;
        }
        app.marcar_cambio();
    }
}

void AppTablero::aplicar_solicitudes_presentacion(SolicitudesPresentacion s) {
    if (s.salir) modo_presentacion = false;
    // This flips the current value, so a request must be applied exactly once.
    if (s.alternar_filtros) filtros_en_presentacion = !filtros_en_presentacion;
    if (s.exportar_html) exportar_html();
    if (s.pagina) seleccionar_pagina(*s.pagina);
}

void AppTablero::aplicar_solicitudes_lienzo(SolicitudesLienzo s) {
    using B = SolicitudesLienzo::Bienvenida;
    if (s.bienvenida) {
        switch (*s.bienvenida) {
            case B::Nuevo: nuevo_tablero(); break;
            case B::Abrir: dialogo_abrir_archivo(); break;
            case B::Demo: cargar_dataset_demo(); break;
        }
    }
    if (s.abrir_reciente) abrir_reciente(*s.abrir_reciente);
    // Cleared before the card actions run, because duplicar_widget sets widget_por_mostrar to the
    // new copy. Clearing it afterwards would lose that request.
    if (s.widget_mostrado) widget_por_mostrar.reset();
    std::vector<AccionTarjeta> acciones;
    // Drags are written before the menu actions run, so a duplicate made in the same pass starts
    // from the moved position.
    aplicar_interacciones_tarjetas(*this, s.tarjetas, acciones);
    aplicar_acciones_lienzo(*this, acciones, s.accion_lienzo);
}

}  // namespace vanta_ui
