// What a card shows inside its frame, drawn from the engine's DatosWidget: the seven chart
// bodies (through the suite's chart widget), the doughnut with its legend, and the pivot and
// heat-matrix tables; with the label shortening and the pure rules they are built from.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

#include "vanta_ui/paleta.hpp"
#include "velto_ui_common/graficos.hpp"
#include "velto_vanta_core/motor.hpp"

namespace vanta_ui {

// The text cut to n characters (Unicode scalar values): longer ones become their first
// n - 2 characters followed by "..".
std::string truncar_texto(std::string_view texto, std::size_t n);

// ---- Chart bodies ----------------------------------------------------------------------------

// The colour of average lines, the Pareto's lines and caption and the moving average.
// The colour of the lowest matrix cells.

// Tick label of a category axis: the label of the category nearest to v when v lies within
// 0.05 of it, else the empty text.
std::string etiqueta_eje_categoria(std::span<const std::string> etiquetas, double v);
std::string texto_hover_barra(std::span<const double> participaciones, const velto::BarraGrafico& barra);
std::string texto_hover_pareto(std::span<const double> acumulados, const velto::BarraGrafico& barra);
// "Promedio (1,234.5)": a reference line's name, the value with one decimal.
std::string nombre_referencia(std::string_view nombre, double valor);
// "Pearson r = 0.874", or "Pearson r = N/D" without a coefficient.
std::string texto_pearson(std::optional<double> r);
// A value axis's tick label in the suite's thousands format ("1,000,000", never "1e+06"); a
// tick that is not whole shows two decimals.
std::string etiqueta_eje(double v);
// The highest value a value axis must reach so that the data, from `minimo` to `alto`,
// stays below the legend of `filas` rows that a plot `alto_plot` high draws at its top
// right; `alto` itself when there is no range.
double techo_con_leyenda(double minimo, double alto, float alto_plot, int filas);

// One bar per entry at 0, 1, 2 ..., as tall as its value, named with its label: 0.64 wide
// for category bars, 0.62 for the Pareto. The filling forms reuse the list's buffers.
std::vector<velto::BarraGrafico> barras_categoria(std::span<const vanta::FilaCategoria> filas);
std::vector<velto::BarraGrafico> barras_pareto(std::span<const vanta::FilaPareto> filas);
void barras_categoria(std::span<const vanta::FilaCategoria> filas, std::vector<velto::BarraGrafico>& salida);
void barras_pareto(std::span<const vanta::FilaPareto> filas, std::vector<velto::BarraGrafico>& salida);
// Appends one bar per bin, centred on it, 0.9 of its width (at least 0.001).
void barras_histograma(std::span<const vanta::IntervaloHistograma> intervalos, std::vector<velto::BarraGrafico>& salida);
// The Pareto's scale: the tallest finite value, at least 1e-9.
double escala_pareto(std::span<const vanta::FilaPareto> filas);
// The bars of segment k of segmented bars. Stacked: each starts at its category's running
// height, which grows by the positive values only; grouped: side by side around the category.
void barras_segmento(const vanta::DatosWidget::BarrasSegmentadas& datos, std::size_t k,
                     std::vector<double>& alturas, std::vector<velto::BarraGrafico>& salida);

// The time line's series name and whether it gets the average line: a cumulative line is
// named "Acumulado" and never draws the average.
std::string_view nombre_linea_tiempo(const vanta::DatosWidget::LineaTiempo& d);
bool linea_promedio_tiempo(const vanta::DatosWidget::LineaTiempo& d);

void mostrar_grafico_barras(const vanta::DatosWidget::BarrasCategoria& d, std::string_view id,
                            velto::ColorRgba acento, const PaletaTablero& paleta);
void mostrar_grafico_pareto(const vanta::DatosWidget::Pareto& d, std::string_view id, velto::ColorRgba acento,
                            const PaletaTablero& paleta);
void mostrar_grafico_tendencia(const vanta::DatosWidget::LineaTendencia& d, std::string_view id,
                               velto::ColorRgba acento, const PaletaTablero& paleta);
void mostrar_grafico_tiempo(const vanta::DatosWidget::LineaTiempo& d, std::string_view id, velto::ColorRgba acento,
                            const PaletaTablero& paleta);
void mostrar_grafico_histograma(const vanta::DatosWidget::Histograma& d, std::string_view id,
                                velto::ColorRgba acento, const PaletaTablero& paleta);
void mostrar_grafico_segmentadas(const vanta::DatosWidget::BarrasSegmentadas& d, std::string_view id,
                                 velto::ColorRgba acento, const PaletaTablero& paleta);
void mostrar_grafico_dispersion(const vanta::DatosWidget::Dispersion& d, std::string_view id,
                                velto::ColorRgba acento, const PaletaTablero& paleta);

// ---- Figures that fit ------------------------------------------------------------------------

// The largest size from `tam` down to `tam_minimo`, in half points, at which the text is no
// wider than `ancho`; `tam_minimo` when none is. A figure shrinks to show whole (a KPI's
// value, a doughnut's total) and only past the smallest size is it cut with "…".
float tam_que_cabe(std::string_view texto, float ancho, float tam, float tam_minimo,
                   velto::EstiloFuente estilo = velto::EstiloFuente::Normal);

// ---- Doughnut --------------------------------------------------------------------------------

// The ring's side for the body's height and width: min(H, 0.48 W) within 110 to 185.
float tamano_dona(float alto, float ancho);
// Whether the legend goes under the ring rather than beside it: where beside it would leave
// its labels under 64 px and under the ring there is room for a row of it at least.
bool leyenda_bajo_dona(float alto, float ancho);
// A segment's sweep in radians: valor / total of a turn, 0 without a positive total, within 0 to 2 pi.
double barrido_segmento(double valor, double total);
// Pieces a sweep is painted in: ceil(s / (pi / 32)), 3 to 64.
int piezas_segmento(double barrido);
// The segment under a point given relative to the ring's centre, for a ring of side d: in the
// ring or up to 4 beyond it; the later one on a boundary.
std::optional<std::size_t> segmento_bajo_puntero(const vanta::DatosWidget::DonaComposicion& d, float lado,
                                                 ImVec2 relativo);
// The width the total may take inside the hole of a ring of side d when drawn at `tam`: the
// hole's chord at the text's edge farthest from the centre, less a margin at each end.
float ancho_total_dona(float lado, float tam);
// The total as the hole shows it: 13 points where it fits, smaller down to 7 so the whole
// figure shows, and past that cut with "…" (then the pointer over the hole shows it whole).
struct TotalDona {
    std::string texto;
    float tam = 13.0f;
    bool cortado = false;
};
TotalDona total_en_hueco(double total, float lado);
// A hovered segment's colour: each channel brightened by 1.18 in linear light.
velto::ColorRgba color_segmento_resaltado(vanta::ColorRgb c);

void dona_con_leyenda(const vanta::DatosWidget::DonaComposicion& d, std::string_view id,
                      const PaletaTablero& paleta);

// ---- Pivot and heat-matrix tables -----------------------------------------------------------

// A heat cell's fill: the accent at 0.08 + 0.42 r for r = v / maximo above 0.01, else the
// background at 0.4 (premultiplied).
velto::ColorRgba color_calor(double valor, double maximo, velto::ColorRgba acento, velto::ColorRgba fondo);
// "Norte (1,250)" with the label cut to 13 characters, "—" for a row without that extreme.
std::string texto_extremo(const std::optional<std::pair<std::string, double>>& extremo);
// The pivot's total for shares: 1 for a total within 1e-12 of zero.
double total_pivot(double total);
// "12.5%": valor / total x 100 with one decimal.
std::string texto_participacion(double valor, double total);

// The data rows a table laid out in one frame, those in view: [primera, primera + cuantas).
struct FilasDispuestas {
    std::size_t primera = 0;
    std::size_t cuantas = 0;
    friend bool operator==(const FilasDispuestas&, const FilasDispuestas&) = default;
};

// Only the header and the rows in view are built, measured and drawn; the columns fit them.
FilasDispuestas tabla_pivot(const vanta::DatosWidget::TablaPivot& d, std::string_view id, velto::ColorRgba acento,
                            const PaletaTablero& paleta);
FilasDispuestas tabla_matriz(const vanta::DatosWidget::MatrizCruce& d, std::string_view id, velto::ColorRgba acento,
                             const PaletaTablero& paleta);

// ---- The card body ---------------------------------------------------------------------------

// Draws the body of a chart, doughnut or table in the space left; false for the other
// variants (KPI figures and messages), which the card draws itself.
bool cuerpo_widget(const vanta::DatosWidget& datos, std::string_view id, velto::ColorRgba acento,
                   const PaletaTablero& paleta);

}  // namespace vanta_ui
