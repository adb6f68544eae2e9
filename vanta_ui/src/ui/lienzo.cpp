// The central panel: the empty-canvas welcome while there is no data, else the active
// page's cards in its grid, each with its title and its body (chart, doughnut or table),
// or a one-line summary for KPI figures and messages; and the theme window.
#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "ui/vistas.hpp"
#include "vanta_ui/cuerpos.hpp"
#include "vanta_ui/paleta.hpp"
#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

template <class... F>
struct Sobrecarga : F... {
    using F::operator()...;
};

std::string elementos(std::size_t n, const char* nombre) { return std::to_string(n) + " " + nombre; }

velto::ColorRgba rgba(vanta::ColorRgb c) { return velto::ColorRgba{c.r, c.g, c.b, 255}; }

void lienzo_vacio(AppTablero& app, const velto::PaletaSuite& paleta) {
    const velto::DatosBienvenida datos{
        velto::TipoModuloSuite::Vanta, "Bienvenido a Velto Vanta",
        "Dashboards interactivos sobre proyectos .vtbr, tableros .vdsh, CSV y libros Excel.",
        "Nuevo tablero en blanco", "Abrir archivo...",
        velto::TextoEntrada{"Dataset comercial demo", "Ventas por ruta, marca y producto con tablero personalizado"}};
    velto::pantalla_bienvenida(paleta, datos, app.config->archivos_recientes,
                               {[&app] { app.nuevo_tablero(); }, [&app] { app.dialogo_abrir_archivo(); },
                                [&app](const fs::path& ruta) { app.abrir_archivo(ruta); },
                                [&app] { app.cargar_dataset_demo(); }});
}

}  // namespace

std::string resumen_widget(const AppTablero& app, const vanta::WidgetDashboard& widget) {
    auto it = app.resultados_widgets.find(widget.id);
    if (it == app.resultados_widgets.end()) return app.calculando() ? std::string(kCalculando) : std::string();
    using D = vanta::DatosWidget;
    return std::visit(Sobrecarga{
                          [](const D::TarjetaKpi& k) { return k.texto_valor; },
                          [](const D::BarrasCategoria& b) { return elementos(b.filas.size(), "categorías"); },
                          [](const D::Pareto& p) { return elementos(p.filas.size(), "categorías"); },
                          [](const D::DonaComposicion& d) { return elementos(d.segmentos.size(), "segmentos"); },
                          [](const D::LineaTendencia& l) { return elementos(l.puntos.size(), "puntos"); },
                          [](const D::LineaTiempo& l) { return elementos(l.puntos.size(), "periodos"); },
                          [](const D::Histograma& h) { return elementos(h.intervalos.size(), "intervalos"); },
                          [](const D::BarrasSegmentadas& b) { return elementos(b.categorias.size(), "categorías"); },
                          [](const D::MatrizCruce& m) { return elementos(m.filas.size(), "filas"); },
                          [](const D::Dispersion& d) { return elementos(d.puntos.size(), "puntos"); },
                          [](const D::TablaPivot& t) { return elementos(t.filas.size(), "filas"); },
                          [](const D::SinDatos& s) { return s.mensaje; },
                          [](const D::Error& e) { return e.mensaje; },
                      },
                      it->second.variante);
}

void mostrar_lienzo(AppTablero& app, const velto::PaletaSuite& paleta) {
    ventana_temas(app, paleta);
    const std::optional<std::size_t> indice = app.indice_pagina_activa();
    const bool sin_widgets = !indice || app.dashboard.paginas[*indice].widgets.empty();
    if (!app.tabla_efectiva && sin_widgets) {
        lienzo_vacio(app, paleta);
        return;
    }
    const PaletaTablero pt = paleta_estilo(app.dashboard.estilo, paleta).paleta;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    {
        const ImVec2 a = ImGui::GetWindowPos();
        const ImVec2 t = ImGui::GetWindowSize();
        lista->AddRectFilled(a, ImVec2(a.x + t.x, a.y + t.y), pt[kFondo].u32());
    }
    if (!indice) return;
    const vanta::PaginaDashboard& pagina = app.dashboard.paginas[*indice];
    const velto::ColorRgba tarjeta = pt[kTarjeta];
    if (pagina.widgets.empty()) {
        ImGui::TextColored(paleta.texto_suave.vec4(), "Página sin widgets.");
        return;
    }
    const int columnas = std::max<int>(1, pagina.columnas_cuadricula);
    const float espacio = 12.0f;
    const float ancho_total = ImGui::GetContentRegionAvail().x;
    const float ancho_columna = std::max(60.0f, (ancho_total - espacio * static_cast<float>(columnas - 1)) /
                                                    static_cast<float>(columnas));
    const velto::ColorRgba texto = pt[kTexto];
    const velto::ColorRgba tenue = pt[kTextoSecundario];
    int columna = 0;
    for (const vanta::WidgetDashboard& w : pagina.widgets) {
        const int ocupa = std::clamp<int>(w.ancho_columnas, 1, columnas);
        if (columna + ocupa > columnas) columna = 0;
        if (columna > 0) ImGui::SameLine(0.0f, espacio);
        const float ancho = ancho_columna * static_cast<float>(ocupa) + espacio * static_cast<float>(ocupa - 1);
        ImGui::PushID(w.id.c_str());
        const ImVec2 a = ImGui::GetCursorScreenPos();
        const ImVec2 b(a.x + ancho, a.y + std::max(80.0f, w.altura_px));
        lista->AddRectFilled(a, b, tarjeta.u32(), 8.0f);
        const velto::ColorRgba acento = rgba(vanta::color_acento(w.color_acento));
        lista->AddRectFilled(a, ImVec2(a.x + 4.0f, b.y), acento.u32(), 2.0f);
        const bool seleccionado = app.widget_seleccionado == w.id;
        if (seleccionado) lista->AddRect(a, b, kAcentoVanta.u32(), 8.0f, 0, 1.5f);
        lista->PushClipRect(a, b, true);
        velto::dibujar_texto(lista, ImVec2(a.x + 14.0f, a.y + 10.0f), w.titulo, 13.5f, velto::EstiloFuente::Negrita,
                             texto);
        velto::dibujar_texto(lista, ImVec2(a.x + 14.0f, a.y + 30.0f), w.subtitulo, 11.5f, velto::EstiloFuente::Normal,
                        tenue);
        lista->PopClipRect();
        // The body in its own region under the header; the card's header takes the clicks.
        const auto it = app.resultados_widgets.find(w.id);
        const ImVec2 cuerpo(std::max(ancho - 28.0f, 1.0f), std::max(b.y - a.y - 60.0f, 1.0f));
        bool con_cuerpo = false;
        if (it != app.resultados_widgets.end() && it->second.variante.index() != 0 &&
            !std::holds_alternative<vanta::DatosWidget::SinDatos>(it->second.variante) &&
            !std::holds_alternative<vanta::DatosWidget::Error>(it->second.variante)) {
            ImGui::SetCursorScreenPos(ImVec2(a.x + 14.0f, a.y + 50.0f));
            ImGui::BeginChild("##cuerpo", cuerpo, false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
            con_cuerpo = cuerpo_widget(it->second, w.id, acento, pt);
            ImGui::EndChild();
        }
        if (!con_cuerpo) {
            lista->PushClipRect(a, b, true);
            velto::dibujar_texto(lista, ImVec2(a.x + 14.0f, a.y + 54.0f), resumen_widget(app, w), 18.0f,
                                 velto::EstiloFuente::Negrita, texto);
            lista->PopClipRect();
        }
        ImGui::SetCursorScreenPos(a);
        if (ImGui::InvisibleButton("##tarjeta", ImVec2(ancho, b.y - a.y))) app.widget_seleccionado = w.id;
        ImGui::PopID();
        columna += ocupa;
        if (columna >= columnas) {
            columna = 0;
            ImGui::Dummy(ImVec2(0.0f, espacio - ImGui::GetStyle().ItemSpacing.y));
        }
    }
}

}  // namespace vanta_ui
