// The views of the dashboard window, one per file: each draws from the state and gives back
// what the user asked for (vanta_ui/solicitudes.hpp), which the frame applies right after
// it. The texts the bars compose are functions of their own, so tests read them without
// drawing.
#pragma once

#include <imgui.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vanta_ui/app.hpp"
#include "vanta_ui/solicitudes.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_ui_common/ventana.hpp"

namespace vanta_ui {

// The fixed accent of the toolbar, the slicer panel and the loading overlay, in both themes.
inline constexpr velto::ColorRgba kAcentoVanta = velto::color_modulo(velto::TipoModuloSuite::Vanta);

inline constexpr float kAltoBarraTitulo = 38.0f;
inline constexpr float kAltoBarraEstado = 24.0f;

// The width of an icon-and-text button of the bars and menus.
inline float ancho_boton_icono_texto(std::string_view etiqueta) {
    return velto::tamano_boton_icono_texto(velto::medir_texto(etiqueta, 12.5f, velto::EstiloFuente::Normal)).x;
}
// A dashboard colour as an opaque colour of the suite.
inline velto::ColorRgba opaco(vanta::ColorRgb c) { return velto::ColorRgba{c.r, c.g, c.b, 255}; }

// ---- panels and rows (barras.cpp, barra_titulo.cpp, barra_superior.cpp, fila_vista.cpp)
SolicitudesBarraTitulo mostrar_barra_titulo(AppTablero& app, velto::ContextoVentana& ventana,
                                            const velto::PaletaSuite& paleta);
SolicitudesBarraHerramientas mostrar_barra_herramientas(AppTablero& app, const velto::PaletaSuite& paleta);
// Row 1 of the toolbar: pages, the active page's canvas, cross tables, the sheet, the
// document group. Hands the tabs' requests to the state after the last tab.
SolicitudesBarraSuperior mostrar_barra_superior(AppTablero& app, const velto::PaletaSuite& paleta, bool con_tabla);
// Drawn leftwards from the cursor; gives the group's left edge.
float vudiv_guardar_exportar(const AppTablero& app, bool con_tabla, const velto::PaletaSuite& paleta,
                             std::optional<ComandoDocumento>& comando);
void menu_guardar(std::optional<ComandoDocumento>& comando);
void botones_agregar_widget(AppTablero& app, const velto::PaletaSuite& paleta, SolicitudesFilaVista& s);
void menu_mas_graficos(std::optional<PlantillaWidget>& plantilla);
// Drawn leftwards from the cursor; gives the group's left edge.
float vudiv_paneles_tema(AppTablero& app, const velto::PaletaSuite& paleta);
void mostrar_barra_estado(const AppTablero& app, const velto::PaletaSuite& paleta);
// A vertical line between a row's groups, 24 points high from `y`, `espacio` on each side.
void separador_vertical(const velto::PaletaSuite& paleta, float espacio, float y);

// ---- slicer panel (segmentadores.cpp)
SolicitudesSegmentadores panel_lateral_filtros(AppTablero& app, const velto::PaletaSuite& paleta);
// The "X" and "Todo" buttons at the right end (`derecha`) of a slicer card's header row.
void botones_cabecera_slicer(std::optional<std::string>& quitar, const std::string& id, vanta::TipoSlicer& tipo,
                             std::map<std::string, std::pair<std::string, std::string>>& textos_rango,
                             bool& cambiado, float derecha, float y);
void boton_limpiar_slicers(bool& limpiar);

// The floating windows, each shown while its flag is set: the sheet picker
// (selector_hoja.cpp) and the shortcuts window (atajos.cpp).
inline constexpr ImGuiWindowFlags kVentanaFlotante =
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize;
SolicitudesSelectorHoja selector_hojas(const AppTablero& app, const velto::PaletaSuite& paleta);
void ventana_atajos(AppTablero& app, const velto::PaletaSuite& paleta);
// One line of a card's body as text: the KPI value, the kind of chart and its size, the
// message, or "Calculando..." while the worker computes it.
std::string resumen_widget(const AppTablero& app, const vanta::WidgetDashboard& widget);
// A card's body in the rectangle a … b of the window's draw list (tarjeta.cpp).
void dibujar_cuerpo_tarjeta(const AppTablero& app, const vanta::WidgetDashboard& w, ImVec2 a, ImVec2 b,
                            const velto::PaletaSuite& paleta);
// A card's message cut into the lines it takes in a box that wide, at that size.
std::vector<std::string> lineas_mensaje(std::string_view texto, float ancho, float tam);

// ---- small pieces other screens embed (piezas.cpp)
void tarjeta_pagina_vacia(velto::ColorRgba texto, velto::ColorRgba texto_secundario);
void etiqueta_tipo_widget(const vanta::TipoWidget& tipo, const velto::PaletaSuite& paleta);
// "Siguiente ->" below step 2, which adds a step; from it "Generar Dashboard Personalizado",
// which sets `generar`.
void boton_siguiente_asistente(unsigned& paso, velto::ColorRgba relleno, bool& generar);
void etiqueta_porcentaje(double porcentaje, const velto::PaletaSuite& paleta);

// ---- the texts the bars compose
// The document label of the title bar: the project's file name, else the table's name, else
// "Sin datos cargados"; " *" while there are unsaved changes.
std::string etiqueta_documento(const AppTablero& app);
// "Plan de Datos", or "Plan de Datos (n)" with n = excluded plus calculated columns plus 1
// for a zero filter.
std::string texto_plan_datos(const vanta::PlanDatosVanta& plan);
// A dashboard theme's display name.
std::string_view nombre_tema_tablero(vanta::TemaTablero tema);
// The theme chip's swatches: background, card, accent (the style's own colours first), and
// the theme's secondary accent.
std::array<vanta::ColorRgb, 4> colores_chip(const vanta::EstiloDashboard& estilo);
// "Tema activo: <name>\nPrevisualización de fondo, tarjeta y acentos + colores de exportación HTML".
std::string ayuda_chip_tema(const vanta::EstiloDashboard& estilo);
// The active rows as the counters show them: none while the page's rows are being filtered
// on the worker (the rows of the last filter are gone by then).
std::optional<std::size_t> filas_activas_mostradas(const AppTablero& app);
// "<a> / <b> filas activas  |  <p> páginas", "<a> / <b> registros activos" and "<a> de <b>
// filas activas"; "Calculando..." stands for <a> while the count is not in.
std::string texto_contador_estado(std::optional<std::size_t> activas, std::size_t total, std::size_t paginas);
std::string texto_registros_activos(std::optional<std::size_t> activas, std::size_t total);
std::string texto_filas_activas(std::optional<std::size_t> activas, std::size_t total);
// The closed text of the sheet combo: "Hoja: <sheet>", "Hoja: Hoja" when none is recorded.
std::string texto_combo_hoja(const std::optional<std::string>& hoja);
// "• <n> cruce(s)" and its hover text listing the aliases.
std::string texto_cruces(std::size_t n);
std::string ayuda_cruces(const std::vector<tabro::TablaEnlazada>& tablas);
// A card kind's short name ("Tarjeta KPI", "Barras", ...).
std::string_view nombre_corto_widget(const vanta::TipoWidget& tipo);
// A share in percent with one decimal: 12.34 -> "12.3%".
std::string texto_porcentaje(double porcentaje);
// The shortcut list: key and description.
struct Atajo {
    std::string_view tecla;
    std::string_view descripcion;
};
extern const std::array<Atajo, 8> kAtajos;
// The shortcut rows in a two-column grid: the key in the accent colour, then its description.
void lista_atajos(const velto::PaletaSuite& paleta);

}  // namespace vanta_ui
