// The seven chart bodies of a card, drawn with the suite's chart widget, and the label
// shortening every body uses. Bars and points are built into buffers kept from frame to frame.
#include "vanta_ui/cuerpos.hpp"

#include <algorithm>
#include <cmath>

#include "tabro_core/celda.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

// Lengths are in characters, not bytes, and the two dots count towards n: with n = 12 a
// 15-character text keeps 10 characters plus "..". Below n = 2 a text that is too long becomes
// just "..", which can exceed n.
std::string truncar_texto(std::string_view texto, std::size_t n) {
    if (tabro::contar_caracteres(texto) <= n) return std::string(texto);
    std::string r(tabro::primeros_caracteres(texto, n >= 2 ? n - 2 : 0));
    r += "..";
    return r;
}

namespace {

std::string miles(double v, unsigned decimales) { return tabro::formatear_numero_miles(v, decimales); }

// The index a bar stands for: its position rounded, negatives taken as 0.
std::size_t indice_barra(const velto::BarraGrafico& b) {
    const double r = std::round(b.posicion);
    // Written as a negated comparison so that a NaN position also gives 0.
    if (!(r > 0.0)) return 0;
    // Converting a double too large for size_t is undefined, so a huge position becomes the
    // largest index. The callers' range checks then reject it.
    if (r >= 1e15) return static_cast<std::size_t>(-1);
    return static_cast<std::size_t>(r);
}

// The highest and lowest of a list of values, the non-finite left out.
template <class R, class F>
std::pair<double, double> extremos(const R& valores, F&& valor) {
    // Both ends start at 0, so the range includes zero: 5 and 8 give {0, 8}, -3 and -1 give {-3,
    // 0}. An empty list gives {0, 0}.
    double lo = 0.0, hi = 0.0;
    for (const auto& e : valores) {
        const double v = valor(e);
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

// The plot's size: the space left after the caption, at least 100 x 120.
ImVec2 tamano_plot() {
    // Reads the room left at the moment of the call, so a body with a caption must draw it first
    // or the plot comes out too tall.
    const ImVec2 disp = ImGui::GetContentRegionAvail();
    return ImVec2(std::max(disp.x, 100.0f), std::max(disp.y, 120.0f));
}

void leyenda_texto(std::string_view texto, velto::ColorRgba color) {
    velto::texto_estilo(texto, 11.0f, velto::EstiloFuente::Normal, color, false);
}

// The working vectors of one body, filled from its figures.
struct Buffers {
    std::vector<velto::BarraGrafico> barras;
    std::vector<std::string> etiquetas;
    std::vector<double> valores;
    std::vector<velto::PuntoGrafico> puntos;
    std::vector<velto::PuntoGrafico> puntos2;
    // One vector of bars per segment, so the bars of earlier segments stay in place while later
    // ones are built.
    std::vector<std::vector<velto::BarraGrafico>> series;
    // Top of the stack reached so far in each category, carried from one barras_segmento call to
    // the next.
    std::vector<double> alturas;
};
// Fills salida with exactly n labels. A largo of 0 means the labels are kept whole.
void etiquetas_cortadas(std::vector<std::string>& salida, std::size_t n, auto&& etiqueta, std::size_t largo) {
    salida.resize(n);
    for (std::size_t i = 0; i < n; ++i) salida[i] = largo ? truncar_texto(etiqueta(i), largo) : std::string(etiqueta(i));
}

}  // namespace

std::string etiqueta_eje_categoria(std::span<const std::string> etiquetas, double v) {
    const double r = std::round(v);
    if (!(r >= 0.0) || !(std::fabs(v - r) < 0.05) || !(r < static_cast<double>(etiquetas.size()))) return {};
    return etiquetas[static_cast<std::size_t>(r)];
}

// participaciones must run parallel to the bars, since the bar's position is used as the index
// into it. An index past the end shows 0%. The name comes from the bar and is the full category,
// not the shortened axis label.
std::string texto_hover_barra(std::span<const double> participaciones, const velto::BarraGrafico& barra) {
    const std::size_t i = indice_barra(barra);
    const double p = i < participaciones.size() ? participaciones[i] : 0.0;
    return barra.nombre + "\nValor: " + miles(barra.altura, 2) + "\nParticipación: " + tabro::numero_fijo(p, 1) + "%";
}

// Same lookup as texto_hover_barra, with the cumulative percentage in place of the share.
std::string texto_hover_pareto(std::span<const double> acumulados, const velto::BarraGrafico& barra) {
    const std::size_t i = indice_barra(barra);
    const double p = i < acumulados.size() ? acumulados[i] : 0.0;
    return barra.nombre + "\nValor: " + miles(barra.altura, 2) + "\nAcumulado: " + tabro::numero_fijo(p, 1) + "%";
}

std::string nombre_referencia(std::string_view nombre, double valor) {
    return std::string(nombre) + " (" + miles(valor, 1) + ")";
}

std::string etiqueta_eje(double v) {
    if (!std::isfinite(v)) return tabro::numero_texto_plano(v);
    // The tolerance grows with the value to absorb rounding in computed ticks: 3.0000000001 is
    // shown as 3 and 2.5 with two decimals. From 5e8 upwards it reaches 0.5, so every finite value
    // there is shown without decimals.
    const bool entero = std::fabs(v - std::round(v)) <= 1e-9 * std::max(1.0, std::fabs(v));
    return miles(entero ? std::round(v) : v, entero ? 0 : 2);
}

// Raises the top of the axis so that the data stay below a legend of the given number of rows.
// From 0 to 100 on a 244-point plot with 3 rows, the interior is 200, the legend 68 and its share
// 0.34, so the top becomes 100 / 0.66, about 151.5.
double techo_con_leyenda(double minimo, double alto, float alto_plot, int filas) {
    // With no finite, positive range there is nothing to stretch, and the top goes back unchanged.
    if (!std::isfinite(minimo) || !std::isfinite(alto) || alto <= minimo) return alto;
    const float interior = std::max(alto_plot - 44.0f, 40.0f);  // less the axes' labels and titles
    const float leyenda = 20.0f + 16.0f * static_cast<float>(filas);
    // The cap keeps the divisor at 0.4 or more, so the range grows to 2.5 times at most. A
    // 120-point plot with 3 rows reaches it: 68 / 76 is about 0.89 and is cut to 0.6.
    const double parte = std::clamp(static_cast<double>(leyenda / interior), 0.0, 0.6);
    return minimo + (alto - minimo) / (1.0 - parte);
}

// A missing coefficient is shown as N/D, so it cannot be mistaken for a correlation of 0.
std::string texto_pearson(std::optional<double> r) {
    return r ? "Pearson r = " + tabro::numero_fijo(*r, 3) : std::string("Pearson r = N/D");
}

namespace {
// Places row i at position i, which is what lets the hover texts and axis labels find the row
// again from a position.
template <class Fila>
void barras_de(std::span<const Fila> filas, double ancho, std::vector<velto::BarraGrafico>& salida) {
    // Elements already in salida are reused, so the loop has to set each field it relies on or a
    // value from the previous content would remain.
    salida.resize(filas.size());
    for (std::size_t i = 0; i < filas.size(); ++i) {
        velto::BarraGrafico& b = salida[i];
        b.posicion = static_cast<double>(i);
        b.altura = filas[i].valor;
        b.ancho = ancho;
        b.base = 0.0;
        // Bars start out vertical; mostrar_grafico_barras turns them afterwards when the widget
        // asks for it.
        b.horizontal = false;
        b.nombre.assign(filas[i].categoria);
    }
}
}  // namespace

// Categories stand 1 apart, so a width of 0.64 leaves a gap of 0.36 between bars.
void barras_categoria(std::span<const vanta::FilaCategoria> filas, std::vector<velto::BarraGrafico>& salida) {
    barras_de(filas, 0.64, salida);
}
void barras_pareto(std::span<const vanta::FilaPareto> filas, std::vector<velto::BarraGrafico>& salida) {
    barras_de(filas, 0.62, salida);
}
// Returns a new vector for callers that have no buffer to reuse; the bars are the same as in the
// overload above.
std::vector<velto::BarraGrafico> barras_categoria(std::span<const vanta::FilaCategoria> filas) {
    std::vector<velto::BarraGrafico> v;
    barras_categoria(filas, v);
    return v;
}
std::vector<velto::BarraGrafico> barras_pareto(std::span<const vanta::FilaPareto> filas) {
    std::vector<velto::BarraGrafico> v;
    barras_pareto(filas, v);
    return v;
}

// Appends to salida without emptying it, so the caller clears it first. Positions here are values
// on the x axis and not indices: the interval from 10 to 20 gives a bar centred on 15.
void barras_histograma(std::span<const vanta::IntervaloHistograma> intervalos,
                       std::vector<velto::BarraGrafico>& salida) {
    for (const vanta::IntervaloHistograma& i : intervalos) {
        velto::BarraGrafico b;
        b.posicion = (i.desde + i.hasta) / 2.0;
        b.altura = static_cast<double>(i.conteo);
        // Nine tenths of the interval, so 10 to 20 gives a bar 9 wide with 0.5 free on both sides.
        // An interval of no width falls to the minimum below.
        const double ancho = (i.hasta - i.desde) * 0.9;
        b.ancho = ancho >= 0.001 ? ancho : 0.001;  // also a NaN width
        b.nombre = i.etiqueta + " (" + tabro::numero_fijo(i.porcentaje, 1) + "%)";
        salida.push_back(std::move(b));
    }
}

// Gives the bar height that stands for 100% on the cumulative line. The small starting value keeps
// the scale positive when there are no rows or none has a finite value above zero.
double escala_pareto(std::span<const vanta::FilaPareto> filas) {
    double u = 1e-9;
    for (const vanta::FilaPareto& f : filas) {
        if (std::isfinite(f.valor)) u = std::max(u, f.valor);
    }
    return u;
}

// Builds the bars of series k. For stacked bars call it with k rising from 0 and the same alturas,
// because each series stands on the tops left by the ones before. A k past the last series leaves
// salida empty.
void barras_segmento(const vanta::DatosWidget::BarrasSegmentadas& datos, std::size_t k, std::vector<double>& alturas,
                     std::vector<velto::BarraGrafico>& salida) {
    const std::size_t c = datos.categorias.size();
    const std::size_t d = std::max<std::size_t>(datos.series.size(), 1);
    // The first series starts a new stack, which clears the tops left by an earlier chart.
    if (k == 0) alturas.assign(c, 0.0);
    salida.clear();
    if (k >= datos.series.size()) return;
    const vanta::SerieSegmento& s = datos.series[k];
    // Values past the last category have no category to stand on: left out.
    const std::size_t n = std::min(s.valores.size(), c);
    // Keeps alturas[j] in range even when the calls do not begin at k = 0.
    alturas.resize(std::max(alturas.size(), n), 0.0);
    // Side by side, the series of a category share 0.78 of its unit: with 3 series each gets a
    // slot of 0.26 and a bar 0.2288 wide.
    const double g = 0.78 / static_cast<double>(d);
    for (std::size_t j = 0; j < n; ++j) {
        const double v = s.valores[j];
        velto::BarraGrafico b;
        b.altura = v;
        if (datos.apiladas) {
            b.posicion = static_cast<double>(j);
            b.ancho = 0.62;
            b.base = alturas[j];
            // Negative and non-finite values leave the top where it was: 5, -2 and 3 in one
            // category get the bases 0, 5 and 5.
            if (std::isfinite(v)) alturas[j] += std::max(v, 0.0);
        } else {
            // Centres the group on the category's index. With 3 series the offsets are -0.26, 0
            // and 0.26, so these positions are not whole numbers and do not serve as an index.
            b.posicion = static_cast<double>(j) + (static_cast<double>(k) - static_cast<double>(d - 1) * 0.5) * g;
            b.ancho = 0.88 * g;
        }
        b.nombre = datos.categorias[j] + " — " + s.segmento;
        salida.push_back(std::move(b));
    }
}

void mostrar_grafico_barras(const vanta::DatosWidget::BarrasCategoria& d, std::string_view id,
                            velto::ColorRgba acento, const PaletaTablero& paleta) {
    // Declared before the plot, whose label and hover functions hold references to it, so it is
    // still alive when plot.mostrar() runs.
    Buffers buf;
    // Counts at least one category, so an empty chart still gets a proper axis range.
    const double m = static_cast<double>(std::max<std::size_t>(d.filas.size(), 1));
    // Only the axis labels are cut to 16 characters; the bars take the full category for the hover
    // text.
    etiquetas_cortadas(buf.etiquetas, d.filas.size(), [&](std::size_t i) -> const std::string& { return d.filas[i].categoria; }, 16);
    barras_categoria(d.filas, buf.barras);
    buf.valores.resize(d.filas.size());
    for (std::size_t i = 0; i < d.filas.size(); ++i) {
        // Same order as the bars, as texto_hover_barra expects.
        buf.valores[i] = d.filas[i].porcentaje;
        buf.barras[i].horizontal = d.orientacion_horizontal;
    }
    velto::Plot plot(velto::id_grafico("vanta_barras", id), tamano_plot(), paleta);
    plot.sin_rueda();
    auto etiqueta = [&buf](double v) { return etiqueta_eje_categoria(buf.etiquetas, v); };
    if (d.orientacion_horizontal) {
        // Horizontal bars put the categories on y and the values on x, and the other branch is its
        // mirror. Three categories give a range from -0.6 to 2.6, which leaves 0.28 beyond the
        // outer bars. Including 0 keeps the bars' base in view.
        plot.incluir_x(0.0).incluir_y(-0.6).incluir_y(m - 0.4).titulo_x(d.etiqueta_valor).etiquetas_y(etiqueta, true);
        plot.etiquetas_x(etiqueta_eje);
    } else {
        plot.incluir_y(0.0).incluir_x(-0.6).incluir_x(m - 0.4).titulo_y(d.etiqueta_valor).etiquetas_x(etiqueta, true);
        plot.etiquetas_y(etiqueta_eje);
    }
    plot.barras(d.etiqueta_valor, acento, buf.barras,
                [&buf](std::size_t i) { return texto_hover_barra(buf.valores, buf.barras[i]); });
    // Both names are declared outside the conditions so that they last until plot.mostrar(),
    // whatever the plot keeps of them.
    const std::string promedio = nombre_referencia("Promedio", d.promedio);
    const std::string meta = d.meta_referencia ? nombre_referencia("Meta", *d.meta_referencia) : std::string();
    if (d.mostrar_linea_promedio) {
        // A reference line crosses the value axis, so it is vertical when the bars are horizontal.
        if (d.orientacion_horizontal) {
            plot.referencia_vertical(promedio, d.promedio, velto::kAmbarSuite, 10.0f);
        } else {
            plot.referencia_horizontal(promedio, d.promedio, velto::kAmbarSuite, 10.0f);
        }
    }
    if (d.meta_referencia) {
        if (d.orientacion_horizontal) {
            plot.referencia_vertical(meta, *d.meta_referencia, paleta[kExito], 5.0f);
        } else {
            plot.referencia_horizontal(meta, *d.meta_referencia, paleta[kExito], 5.0f);
        }
    }
    plot.mostrar();
}

void mostrar_grafico_pareto(const vanta::DatosWidget::Pareto& d, std::string_view id, velto::ColorRgba acento,
                            const PaletaTablero& paleta) {
    Buffers buf;
    leyenda_texto(
        "Vitales (<= 80%): " + std::to_string(d.vitales) + " de " + std::to_string(d.filas.size()) + " categorías",
        velto::kAmbarSuite);
    const std::size_t n = d.filas.size();
    const double m = static_cast<double>(std::max<std::size_t>(n, 1));
    // Bars and cumulative line share one y axis: the line's percentages are converted to the bars'
    // units with this factor.
    const double u = escala_pareto(d.filas);
    etiquetas_cortadas(buf.etiquetas, n, [&](std::size_t i) -> const std::string& { return d.filas[i].categoria; }, 12);
    barras_pareto(d.filas, buf.barras);
    buf.valores.resize(n);
    buf.puntos.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The hover text needs the true percentage, so it is kept here apart from the scaled point
        // below.
        buf.valores[i] = d.filas[i].acumulado;
        // With a largest value of 500, a cumulative 60% is drawn at height 300.
        buf.puntos[i] = {static_cast<double>(i), d.filas[i].acumulado / 100.0 * u};
    }
    // The 80% line uses the same scale, 400 in that example. It runs from -0.4 to m - 0.6, so with
    // 5 categories it ends at 4.4, short of the axis end at 4.6.
    buf.puntos2.assign({{-0.4, 0.8 * u}, {m - 0.6, 0.8 * u}});
    const ImVec2 tam = tamano_plot();
    velto::Plot plot(velto::id_grafico("vanta_pareto", id), tam, paleta);
    plot.sin_rueda();
    // The cumulative line ends at the top right, where the legend goes: room above it.
    plot.incluir_x(-0.6).incluir_x(m - 0.4).incluir_y(0.0).incluir_y(techo_con_leyenda(0.0, u, tam.y, 3)).leyenda();
    plot.etiquetas_y(etiqueta_eje);
    plot.etiquetas_x([&buf](double v) { return etiqueta_eje_categoria(buf.etiquetas, v); }, true);
    plot.barras("Contribución", acento, buf.barras,
                [&buf](std::size_t i) { return texto_hover_pareto(buf.valores, buf.barras[i]); });
    plot.linea("% Acumulado", buf.puntos, 2.2f, velto::kAmbarSuite);
    plot.linea("Umbral 80%", buf.puntos2, 1.2f, velto::kAmbarSuite, 10.0f);
    plot.mostrar();
}

void mostrar_grafico_tendencia(const vanta::DatosWidget::LineaTendencia& d, std::string_view id,
                               velto::ColorRgba acento, const PaletaTablero& paleta) {
    leyenda_texto(std::to_string(d.puntos_validos) + " puntos válidos  |  Mín: " + miles(d.min_y, 2) +
                      "  Máx: " + miles(d.max_y, 2),
                  paleta[kTextoSecundario]);
    const ImVec2 tam = tamano_plot();
    velto::Plot plot(velto::id_grafico("vanta_linea", id), tam, paleta);
    plot.sin_rueda();
    plot.titulo_x(d.etiqueta_x).titulo_y(d.etiqueta_y).leyenda().etiquetas_x(etiqueta_eje).etiquetas_y(etiqueta_eje);
    // A flat or non-finite series asks for no range of its own, since there is no span to add
    // legend room to.
    if (std::isfinite(d.min_y) && std::isfinite(d.max_y) && d.max_y > d.min_y) {
        // The row count must match the lines drawn below: one for the series, a second when there
        // is a moving average.
        plot.incluir_y(d.min_y).incluir_y(techo_con_leyenda(d.min_y, d.max_y, tam.y, d.media_movil.empty() ? 1 : 2));
    }
    plot.linea(d.etiqueta_y, d.puntos, 2.0f, acento);
    if (!d.media_movil.empty()) plot.linea("Media móvil", d.media_movil, 1.8f, velto::kAmbarSuite, 5.0f);
    plot.mostrar();
}

namespace {
const char* nombre_granularidad(vanta::GranularidadTiempo g) {
    switch (g) {
        case vanta::GranularidadTiempo::Dia: return "Día";
        case vanta::GranularidadTiempo::Semana: return "Semana";
        case vanta::GranularidadTiempo::Mes: return "Mes";
        case vanta::GranularidadTiempo::Trimestre: return "Trimestre";
        // The year shares the final return, which also covers a value outside the enumeration.
        case vanta::GranularidadTiempo::Anio: break;
    }
    return "Año";
}
}  // namespace

// The result may point into d.etiqueta_valor, so it must not be kept longer than d.
std::string_view nombre_linea_tiempo(const vanta::DatosWidget::LineaTiempo& d) {
    return d.mostrar_acumulado ? std::string_view("Acumulado") : std::string_view(d.etiqueta_valor);
}

// The average is per period and does not compare with a running total, so it is hidden in
// cumulative mode. The legend's row count and the drawing both ask here, which keeps them in step.
bool linea_promedio_tiempo(const vanta::DatosWidget::LineaTiempo& d) { return d.mostrar_promedio && !d.mostrar_acumulado; }

void mostrar_grafico_tiempo(const vanta::DatosWidget::LineaTiempo& d, std::string_view id, velto::ColorRgba acento,
                            const PaletaTablero& paleta) {
    Buffers buf;
    const std::size_t n = d.puntos.size();
    leyenda_texto(std::to_string(n) + " períodos (" + nombre_granularidad(d.granularidad) + ")  |  Total: " +
                      miles(d.total, 2) + "  |  Prom/período: " + miles(d.promedio, 2),
                  paleta[kTextoSecundario]);
    // A length of 0 keeps the period labels whole.
    etiquetas_cortadas(buf.etiquetas, n, [&](std::size_t i) -> const std::string& { return d.puntos[i].etiqueta; }, 0);
    buf.puntos.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Picks the running total or the period's own value once; the axis range, the line and the
        // markers below all use the result.
        buf.puntos[i] = {static_cast<double>(i), d.mostrar_acumulado ? d.puntos[i].acumulado : d.puntos[i].valor};
    }
    const ImVec2 tam = tamano_plot();
    velto::Plot plot(velto::id_grafico("vanta_tiempo", id), tam, paleta);
    plot.sin_rueda();
    // Twelve periods give a range from -0.3 to 11.3. With none, n is taken as 1 so that the end
    // stays to the right of the start.
    plot.incluir_x(-0.3).incluir_x(static_cast<double>(std::max<std::size_t>(n, 1)) - 0.7).incluir_y(0.0);
    // A peak must not stand under the legend: room above the highest period.
    const auto [bajo, alto] = extremos(buf.puntos, [](const velto::PuntoGrafico& p) { return p.second; });
    // Three legend rows when the average is drawn, otherwise two, for the line and its markers.
    // bajo is 0 or less, so the room is measured over the whole visible span.
    plot.incluir_y(techo_con_leyenda(bajo, alto, tam.y, linea_promedio_tiempo(d) ? 3 : 2));
    plot.titulo_y(d.etiqueta_valor).leyenda().etiquetas_y(etiqueta_eje);
    plot.etiquetas_x([&buf](double v) { return etiqueta_eje_categoria(buf.etiquetas, v); }, true);
    plot.linea(nombre_linea_tiempo(d), buf.puntos, 2.2f, acento);
    plot.puntos("Período", buf.puntos, 4.0f, acento);
    const std::string promedio = nombre_referencia("Promedio", d.promedio);
    if (linea_promedio_tiempo(d)) {
        plot.referencia_horizontal(promedio, d.promedio, velto::kAmbarSuite, 10.0f);
    }
    plot.mostrar();
}

void mostrar_grafico_histograma(const vanta::DatosWidget::Histograma& d, std::string_view id,
                                velto::ColorRgba acento, const PaletaTablero& paleta) {
    Buffers buf;
    leyenda_texto(std::to_string(d.n) + " datos  |  Media: " + miles(d.media, 2) + "  Mediana: " +
                      miles(d.mediana, 2) + "  DE: " + miles(d.desviacion, 2),
                  paleta[kTextoSecundario]);
    buf.barras.clear();
    // No hover function is passed for these bars; their name already carries the interval and its
    // percentage.
    barras_histograma(d.intervalos, buf.barras);
    const ImVec2 tam = tamano_plot();
    velto::Plot plot(velto::id_grafico("vanta_hist", id), tam, paleta);
    plot.sin_rueda();
    const auto [bajo, alto] = extremos(buf.barras, [](const velto::BarraGrafico& b) { return b.altura; });
    // Mean and median add two legend rows to the one for the bars.
    plot.incluir_y(0.0).incluir_y(techo_con_leyenda(bajo, alto, tam.y, d.mostrar_media_mediana ? 3 : 1));
    plot.titulo_x(d.etiqueta).titulo_y("Frecuencia").leyenda().etiquetas_x(etiqueta_eje).etiquetas_y(etiqueta_eje);
    plot.barras("Frecuencia (" + d.etiqueta + ")", acento, buf.barras);
    const std::string media = nombre_referencia("Media", d.media);
    const std::string mediana = nombre_referencia("Mediana", d.mediana);
    if (d.mostrar_media_mediana) {
        // The x axis holds the data's own values, so mean and median are vertical lines at their
        // real place.
        plot.referencia_vertical(media, d.media, velto::kAmbarSuite, 10.0f);
        plot.referencia_vertical(mediana, d.mediana, paleta[kExito], 5.0f);
    }
    plot.mostrar();
}

// The accent colour is left unnamed and unused, because each series brings its own colour.
void mostrar_grafico_segmentadas(const vanta::DatosWidget::BarrasSegmentadas& d, std::string_view id,
                                 velto::ColorRgba, const PaletaTablero& paleta) {
    Buffers buf;
    const std::size_t c = d.categorias.size();
    etiquetas_cortadas(buf.etiquetas, c, [&](std::size_t i) -> const std::string& { return d.categorias[i]; }, 13);
    // Sized before the loop so that no vector already handed to the plot is moved by a later
    // resize.
    if (buf.series.size() < d.series.size()) buf.series.resize(d.series.size());
    const ImVec2 tam = tamano_plot();
    velto::Plot plot(velto::id_grafico("vanta_seg", id), tam, paleta);
    plot.sin_rueda();
    plot.incluir_x(-0.6).incluir_x(static_cast<double>(std::max<std::size_t>(c, 1)) - 0.4).incluir_y(0.0);
    plot.titulo_y(d.etiqueta_valor).leyenda().etiquetas_y(etiqueta_eje);
    plot.etiquetas_x([&buf](double v) { return etiqueta_eje_categoria(buf.etiquetas, v); }, true);
    double alto = 0.0;
    // k must rise from 0 here, as barras_segmento builds the stack from one call to the next.
    for (std::size_t k = 0; k < d.series.size(); ++k) {
        barras_segmento(d, k, buf.alturas, buf.series[k]);
        // The top of a bar is its base plus its height. In a stack of 5 and 3 the second bar
        // reaches 8, which its height alone would not show.
        alto = std::max(alto, extremos(buf.series[k], [](const velto::BarraGrafico& b) { return b.base + b.altura; }).second);
        const vanta::ColorRgb col = d.series[k].color;
        plot.barras(d.series[k].segmento, velto::ColorRgba{col.r, col.g, col.b, 255}, buf.series[k]);
    }
    // Comes after the loop because the highest top is known only then. The legend has one row per
    // series; with many of them the cap in techo_con_leyenda stops the bars from being squashed
    // further.
    plot.incluir_y(techo_con_leyenda(0.0, alto, tam.y, static_cast<int>(d.series.size())));
    plot.mostrar();
}

void mostrar_grafico_dispersion(const vanta::DatosWidget::Dispersion& d, std::string_view id,
                                velto::ColorRgba acento, const PaletaTablero& paleta) {
    leyenda_texto(std::to_string(d.pares_validos) + " pares  |  " + texto_pearson(d.correlacion), acento);
    velto::Plot plot(velto::id_grafico("vanta_disp", id), tamano_plot(), paleta);
    plot.sin_rueda();
    plot.titulo_x(d.etiqueta_x).titulo_y(d.etiqueta_y).etiquetas_x(etiqueta_eje).etiquetas_y(etiqueta_eje);
    // The points go to the plot straight from d, so no working buffer is needed here.
    plot.puntos(d.etiqueta_x + " vs " + d.etiqueta_y, d.puntos, 3.4f, acento);
    plot.mostrar();
}

// Tries the variant's alternatives in turn and draws the one it holds. The comma in each return
// runs the drawing call and then yields true.
bool cuerpo_widget(const vanta::DatosWidget& datos, std::string_view id, velto::ColorRgba acento,
                   const PaletaTablero& paleta) {
    using D = vanta::DatosWidget;
    const D::Variante& v = datos.variante;
    if (const auto* d = std::get_if<D::BarrasCategoria>(&v)) return mostrar_grafico_barras(*d, id, acento, paleta), true;
    if (const auto* d = std::get_if<D::Pareto>(&v)) return mostrar_grafico_pareto(*d, id, acento, paleta), true;
    if (const auto* d = std::get_if<D::LineaTendencia>(&v)) return mostrar_grafico_tendencia(*d, id, acento, paleta), true;
    if (const auto* d = std::get_if<D::LineaTiempo>(&v)) return mostrar_grafico_tiempo(*d, id, acento, paleta), true;
    if (const auto* d = std::get_if<D::Histograma>(&v)) return mostrar_grafico_histograma(*d, id, acento, paleta), true;
    if (const auto* d = std::get_if<D::BarrasSegmentadas>(&v)) {
        return mostrar_grafico_segmentadas(*d, id, acento, paleta), true;
    }
    if (const auto* d = std::get_if<D::Dispersion>(&v)) return mostrar_grafico_dispersion(*d, id, acento, paleta), true;
    if (const auto* d = std::get_if<D::DonaComposicion>(&v)) return dona_con_leyenda(*d, id, paleta), true;
    if (const auto* d = std::get_if<D::TablaPivot>(&v)) return tabla_pivot(*d, id, acento, paleta), true;
    if (const auto* d = std::get_if<D::MatrizCruce>(&v)) return tabla_matriz(*d, id, acento, paleta), true;
    // Tells the caller that nothing was drawn for this kind of data.
    return false;
}

}  // namespace vanta_ui
