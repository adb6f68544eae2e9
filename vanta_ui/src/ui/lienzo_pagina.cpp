// The active page on the canvas: the presentation header with its controls, the welcome
// screen while no table is loaded, the cards in grid or free layout, and the canvas menu.
// What the user did goes back to the frame, which applies it after drawing, so a frame
// never sees a half-changed page. The presentation header's requests alone are applied at
// once, so the page below it is the one it chose. Only the cards in view are laid out and
// drawn: a page of tens of thousands of cards costs what its visible cards cost. A card the
// pointer holds, or whose menu is open, is laid out wherever it is, so the toolkit keeps its
// drag while it is out of sight.
#include "ui/lienzo_pagina.hpp"
#include "vanta_ui/paleta.hpp"

#include <algorithm>
#include <cmath>

#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace vanta_ui {

namespace {

void bienvenida(const AppTablero& app, const velto::PaletaSuite& paleta, SolicitudesLienzo& s) {
    using B = SolicitudesLienzo::Bienvenida;
    const velto::DatosBienvenida datos{
        velto::TipoModuloSuite::Vanta, "Velto Vanta — BI & Dashboards",
        "Abre un proyecto .vtbr, un tablero .vdsh, archivos CSV/Excel, arrastra tu archivo aquí o inicia un tablero "
        "en blanco.",
        "Nuevo tablero en blanco", "Abrir archivo...",
        velto::TextoEntrada{"Ejemplo BI: Operación Comercial",
                            "Carga tabla de demostración lista para KPIs, Pareto 80/20 y Dona"}};
    velto::pantalla_bienvenida(paleta, datos, app.config->archivos_recientes,
                               {[&s] { s.bienvenida = B::Nuevo; }, [&s] { s.bienvenida = B::Abrir; },
                                [&s](const fs::path& ruta) { s.abrir_reciente = ruta; },
                                [&s] { s.bienvenida = B::Demo; }});
}

// The right end of the presentation bar, from the right edge leftwards.
void controles_barra_presentacion(const AppTablero& app, const velto::PaletaSuite& paleta,
                                  SolicitudesPresentacion& s) {
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    const ImGuiStyle& estilo = ImGui::GetStyle();
    velto::DesdeLaDerecha fila(inicio.x, inicio.y);
    fila.siguiente(ImGui::CalcTextSize("Salir de Presentación (Esc)").x + estilo.FramePadding.x * 2.0f);
    if (ImGui::Button("Salir de Presentación (Esc)")) s.salir = true;
    fila.siguiente(ImGui::CalcTextSize("Filtros").x);
    if (ImGui::Selectable("Filtros", app.filtros_en_presentacion, 0, ImGui::CalcTextSize("Filtros"))) {
        s.alternar_filtros = true;
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Muestra u oculta los filtros interactivos durante la presentación");
    fila.siguiente(ancho_boton_icono_texto("Exportar HTML"));
    if (velto::boton_icono_texto(velto::glifo(32), "Exportar HTML", velto::kVerdeSuite, paleta).clic) {
        s.exportar_html = true;
    }
    if (app.tabla_efectiva) {
        const std::string t = texto_registros_activos(filas_activas_mostradas(app), app.tabla_efectiva->filas.size());
        fila.siguiente(velto::medir_texto(t, 12.0f).x);
        velto::texto_estilo(t, 12.0f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
    }
}

// The dashboard name, the page tabs and the presentation controls.
SolicitudesPresentacion encabezado_presentacion(const AppTablero& app, const velto::PaletaSuite& paleta) {
    SolicitudesPresentacion s;
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    const float margen = marco.margen_interior;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const float alto = 28.0f + 2.0f * margen;
    lista->AddRectFilled(inicio, ImVec2(inicio.x + ancho, inicio.y + alto), paleta.fondo_tarjeta.u32(), 8.0f);
    lista->AddRect(inicio, ImVec2(inicio.x + ancho, inicio.y + alto), paleta.borde.u32(), 8.0f);
    const float y = inicio.y + margen;
    // The controls first, from the right edge: the name and the tabs stop short of them.
    ImGui::SetCursorScreenPos(ImVec2(inicio.x + ancho - margen, y));
    controles_barra_presentacion(app, paleta, s);
    const float limite = std::max(inicio.x + margen, ImGui::GetItemRectMin().x - 12.0f);
    ImGui::PushClipRect(inicio, ImVec2(limite, inicio.y + alto), true);
    ImGui::SetCursorScreenPos(ImVec2(inicio.x + margen, y + 4.0f));
    const ImVec2 logo = ImGui::GetCursorScreenPos();
    velto::pintar_icono_modulo(lista, logo, ImVec2(logo.x + 20.0f, logo.y + 20.0f), velto::TipoModuloSuite::Vanta);
    ImGui::Dummy(ImVec2(20.0f, 20.0f));
    ImGui::SameLine();
    velto::texto_estilo(app.dashboard.nombre, 15.0f, velto::EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine(0.0f, 6.0f);
    ImGui::TextUnformatted("|");
    const std::optional<std::size_t> activa = app.indice_pagina_activa();
    for (std::size_t i = 0; i < app.dashboard.paginas.size(); ++i) {
        ImGui::SameLine(0.0f, 6.0f);
        ImGui::PushID(static_cast<int>(i));
        const bool es_activa = activa == i;
        ImGui::PushStyleColor(ImGuiCol_Text, (es_activa ? paleta.acento : paleta.texto_suave).vec4());
        const std::string& nombre = app.dashboard.paginas[i].nombre;
        if (ImGui::Selectable(nombre.c_str(), es_activa, 0, ImGui::CalcTextSize(nombre.c_str()))) s.pagina = i;
        ImGui::PopStyleColor();
        ImGui::PopID();
    }
    ImGui::PopClipRect();
    ImGui::SetCursorScreenPos(inicio);
    ImGui::Dummy(ImVec2(ancho, alto));
    ImGui::Dummy(ImVec2(0.0f, 10.0f - ImGui::GetStyle().ItemSpacing.y));
    return s;
}

void menu_del_lienzo(const char* id, vanta::ModoLienzo modo, float ancho, std::optional<AccionLienzo>& accion) {
    if (ImGui::BeginPopupContextItem(id)) {
        menu_contextual_lienzo(modo, ancho, accion);
        ImGui::EndPopup();
    }
}

// Whether the card was in use in the canvas's last frame (its header or handle held, its
// menu open).
bool en_uso(const AppTablero& app, std::string_view id) {
    return std::ranges::find(app.tarjetas_en_uso_lienzo, id) != app.tarjetas_en_uso_lienzo.end();
}

// Whether a band of the current window, from y0 to y1 in its own coordinates, shows.
bool banda_visible(float y0, float y1) {
    const float arriba = ImGui::GetScrollY();
    return y1 >= arriba && y0 <= arriba + ImGui::GetWindowHeight();
}

// Scrolls the current window so that a card at `a`, in the window's content coordinates,
// and `tam` big shows whole: along each axis where it does not, its top or left edge goes
// 16 from the view's. The toolkit applies it in the next frame, after this one has laid the
// page out with the card in it.
void traer_a_la_vista(ImVec2 a, ImVec2 tam) {
    constexpr float kMargen = 16.0f;
    const ImVec2 ventana = ImGui::GetWindowPos();
    const ImVec2 p(ventana.x - ImGui::GetScrollX() + a.x, ventana.y - ImGui::GetScrollY() + a.y);
    const ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 min = lista->GetClipRectMin(), max = lista->GetClipRectMax();
    if (p.x < min.x || p.x + tam.x > max.x) ImGui::SetScrollX(std::max(a.x - kMargen, 0.0f));
    if (p.y < min.y || p.y + tam.y > max.y) ImGui::SetScrollY(std::max(a.y - kMargen, 0.0f));
}

// The rows in page order, 12 apart; only the rows that show, or hold a card in use, are laid
// out and drawn, the others are stepped over by their heights.
void cuadricula(const AppTablero& app, const vanta::PaginaDashboard& pagina, const velto::PaletaSuite& paleta,
                SolicitudesLienzo& s) {
    const bool edicion = !app.modo_presentacion;
    ImGui::BeginChild("vanta_lienzo_cuadricula", ImVec2(0.0f, 0.0f), false);
    const int columnas = columnas_efectivas(pagina.columnas_cuadricula);
    const MedidasCuadricula m = medidas_cuadricula(ImGui::GetContentRegionAvail().x, columnas);
    const ImVec2 origen = ImGui::GetCursorPos();
    float y = origen.y;
    for (const FilaCuadricula& fila : filas_cuadricula(pagina)) {
        const std::span<const vanta::WidgetDashboard> tarjetas(pagina.widgets.data() + fila.primera, fila.cuantas);
        const float alto = alto_fila(tarjetas);
        const bool con_tarjeta_en_uso =
            !app.tarjetas_en_uso_lienzo.empty() &&
            std::ranges::any_of(tarjetas, [&](const vanta::WidgetDashboard& w) { return en_uso(app, w.id); });
        if (app.widget_por_mostrar && std::ranges::any_of(tarjetas, [&](const vanta::WidgetDashboard& w) {
                return w.id == *app.widget_por_mostrar;
            })) {
            traer_a_la_vista(ImVec2(origen.x, y), ImVec2(m.ancho_total, alto));
        }
        if (con_tarjeta_en_uso || banda_visible(y, y + alto)) {
            float x = origen.x;
            for (const vanta::WidgetDashboard& w : tarjetas) {
                const float ancho = ancho_tarjeta_cuadricula(ancho_efectivo(w.ancho_columnas, columnas), m.ancho_columna);
                ImGui::SetCursorPos(ImVec2(x, y));
                const bool seleccionada = app.widget_seleccionado == w.id;
                s.tarjetas.emplace_back(
                    w.id, marco_tarjeta_lienzo(app, w, edicion && seleccionada, false, edicion, ancho, alto, paleta));
                x += ancho + kEspacioCuadricula;
            }
        }
        y += alto + kEspacioCuadricula;
    }
    s.widget_mostrado = app.widget_por_mostrar.has_value();
    ImGui::SetCursorPos(ImVec2(origen.x, y));
    if (edicion) {
        const float alto = std::max(ImGui::GetContentRegionAvail().y, 90.0f);
        ImGui::InvisibleButton("vanta_lienzo_vacio", ImVec2(m.ancho_total, alto));
        menu_del_lienzo("ctx_lienzo_cuadricula", pagina.modo_lienzo, m.ancho_total, s.accion_lienzo);
    } else {
        ImGui::Dummy(ImVec2(m.ancho_total, 0.0f));
    }
    ImGui::EndChild();
}

void libre(const AppTablero& app, const vanta::PaginaDashboard& pagina, const velto::PaletaSuite& paleta,
           SolicitudesLienzo& s) {
    const bool edicion = !app.modo_presentacion;
    ImGui::BeginChild("vanta_lienzo_libre", ImVec2(0.0f, 0.0f), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    const auto [ancho, alto] = extension_lienzo_libre(pagina, disponible.x, disponible.y);
    if (app.widget_por_mostrar) {
        const auto w = std::ranges::find(pagina.widgets, *app.widget_por_mostrar, &vanta::WidgetDashboard::id);
        if (w != pagina.widgets.end()) {
            const RectLibre r = rect_libre(*w);
            const ImVec2 inicio = ImGui::GetCursorPos();
            traer_a_la_vista(ImVec2(inicio.x + r.x, inicio.y + r.y), ImVec2(r.ancho, r.alto));
        }
        s.widget_mostrado = true;
    }
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    const ImVec2 tam(ancho + kMargenLienzoLibre, alto + kMargenLienzoLibre);
    bool area_bajo_raton = false;
    if (edicion) {
        ImGui::InvisibleButton("vanta_lienzo_area", tam);
        // The cards drawn over the area take the pointer first.
        ImGui::SetItemAllowOverlap();
        area_bajo_raton = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenOverlapped);
    } else {
        ImGui::Dummy(tam);
    }
    if (edicion || app.dashboard.estilo.mostrar_rejilla_fondo) {
        const float paso = paso_rejilla(pagina.tamano_rejilla);
        ImDrawList* lista = ImGui::GetWindowDrawList();
        const ImVec2 clip_a = lista->GetClipRectMin(), clip_b = lista->GetClipRectMax();
        const float izq = std::max(origen.x, clip_a.x), der = std::min(origen.x + tam.x, clip_b.x);
        const float arr = std::max(origen.y, clip_a.y), aba = std::min(origen.y + tam.y, clip_b.y);
        const ImU32 color = escalar(paleta.borde, 0.32f).u32();
        if (der > izq && aba > arr) {
            for (int i = std::max(0, static_cast<int>(std::floor((izq - origen.x) / paso)));
                 i <= static_cast<int>(std::ceil((der - origen.x) / paso)); ++i) {
                const float x = origen.x + static_cast<float>(i) * paso;
                lista->AddLine(ImVec2(x, arr), ImVec2(x, aba), color, 0.7f);
            }
            for (int i = std::max(0, static_cast<int>(std::floor((arr - origen.y) / paso)));
                 i <= static_cast<int>(std::ceil((aba - origen.y) / paso)); ++i) {
                const float y = origen.y + static_cast<float>(i) * paso;
                lista->AddLine(ImVec2(izq, y), ImVec2(der, y), color, 0.7f);
            }
        }
    }
    // Only the cards that meet the visible part of the canvas, or are in use, are drawn; the
    // pointer can only be over one of those.
    const ImVec2 raton = ImGui::GetIO().MousePos;
    bool sobre_tarjeta = false;
    for (const vanta::WidgetDashboard& w : pagina.widgets) {
        const RectLibre r = rect_libre(w);
        const ImVec2 a(origen.x + r.x, origen.y + r.y), b(a.x + r.ancho, a.y + r.alto);
        if (!ImGui::IsRectVisible(a, b) && !en_uso(app, w.id)) continue;
        sobre_tarjeta = sobre_tarjeta || (raton.x >= a.x && raton.x < b.x && raton.y >= a.y && raton.y < b.y);
        ImGui::SetCursorScreenPos(a);
        const bool seleccionada = app.widget_seleccionado == w.id;
        s.tarjetas.emplace_back(
            w.id, marco_tarjeta_lienzo(app, w, edicion && seleccionada, edicion, edicion, r.ancho, r.alto, paleta));
    }
    // The canvas menu opens on the area outside every card.
    if (area_bajo_raton && !sobre_tarjeta && ImGui::IsMouseReleased(ImGuiMouseButton_Right))
        ImGui::OpenPopup("ctx_lienzo_libre");
    if (ImGui::BeginPopup("ctx_lienzo_libre")) {
        menu_contextual_lienzo(pagina.modo_lienzo, ancho, s.accion_lienzo);
        ImGui::EndPopup();
    }
    ImGui::SetCursorScreenPos(ImVec2(origen.x, origen.y + tam.y));
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    ImGui::EndChild();
}

}  // namespace

velto::PaletaSuite paleta_tablero(const vanta::DashboardVanta& d, const velto::PaletaSuite& suite) {
    return paleta_estilo(d.estilo, suite).paleta;
}

SolicitudesLienzo mostrar_lienzo_pagina(AppTablero& app, const velto::PaletaSuite& suite) {
    SolicitudesLienzo s;
    if (!app.tabla_efectiva) {
        bienvenida(app, suite, s);
        return s;
    }
    const velto::PaletaSuite paleta = paleta_tablero(app.dashboard, suite);
    {
        const ImVec2 a = ImGui::GetWindowPos();
        const ImVec2 t = ImGui::GetWindowSize();
        ImGui::GetWindowDrawList()->AddRectFilled(a, ImVec2(a.x + t.x, a.y + t.y), paleta.fondo_base.u32());
    }
    // Scroll bars in the dashboard's colours, not the suite theme's: a track of its own would
    // be a dark bar on a light card.
    ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, velto::kTransparente.vec4());
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrab, paleta.borde.vec4());
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabHovered, paleta.texto_suave.vec4());
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabActive, paleta.acento.vec4());
    struct Colores {
        ~Colores() { ImGui::PopStyleColor(4); }
    } restaurar;
    if (app.modo_presentacion) app.aplicar_solicitudes_presentacion(encabezado_presentacion(app, paleta));
    const std::optional<std::size_t> indice = app.indice_pagina_activa();
    if (!indice) {
        ImGui::TextUnformatted("Sin páginas configuradas.");
        return s;
    }
    // Nothing the canvas draws changes the dashboard (what the user does is applied after
    // drawing), so the page is drawn where it is rather than from a copy.
    const vanta::PaginaDashboard& pagina = app.dashboard.paginas[*indice];
    if (pagina.widgets.empty()) {
        velto::comenzar_marco(velto::marco_tarjeta(paleta));
        tarjeta_pagina_vacia(paleta.texto, paleta.texto_suave);
        velto::terminar_marco();
        return s;
    }
    if (pagina.modo_lienzo == vanta::ModoLienzo::Libre) {
        libre(app, pagina, paleta, s);
    } else {
        cuadricula(app, pagina, paleta, s);
    }
    return s;
}

}  // namespace vanta_ui
