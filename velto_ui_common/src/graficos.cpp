// The chart layer.
#include "velto_ui_common/graficos.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include <imgui_internal.h>

#include "tabro_core/numeros.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace velto {

// Fits a view to the finite values and adds a 5 % margin. Bars take their x range from the longest
// series, not from x: 3 bars give -0.5 to 2.5, so each stands centred on its index with half a
// unit on both sides.
VistaGrafico vista_ajustada(TipoGrafico tipo, std::span<const SerieGrafico> series) {
    // Both ranges start inverted (infinity down to minus infinity), so the first finite value sets
    // both ends, and a range still inverted after the loop means that nothing was found.
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    std::size_t max_n = 0;
    for (const SerieGrafico& s : series) {
        max_n = std::max(max_n, s.y.size());
        for (std::size_t i = 0; i < s.y.size(); ++i) {
            if (!std::isfinite(s.y[i])) continue;
            y0 = std::min(y0, s.y[i]);
            y1 = std::max(y1, s.y[i]);
            if (tipo != TipoGrafico::Barras && i < s.x.size() && std::isfinite(s.x[i])) {
                x0 = std::min(x0, s.x[i]);
                x1 = std::max(x1, s.x[i]);
            }
        }
    }
    if (tipo == TipoGrafico::Barras) {
        x0 = -0.5;
        x1 = static_cast<double>(std::max<std::size_t>(max_n, 1)) - 0.5;
        if (!(y0 <= y1)) y0 = y1 = 0.0;
        // Bars grow from zero, so zero must be in view even when all values lie on one side of it.
        y0 = std::min(y0, 0.0);
        y1 = std::max(y1, 0.0);
    }
    if (!(x0 <= x1)) x0 = 0.0, x1 = 1.0;
    if (!(y0 <= y1)) y0 = 0.0, y1 = 1.0;
    // A range of no width would make the mapping to the screen divide by zero. A single point at x
    // = 3 becomes 2.5 to 3.5, and 2.45 to 3.55 once the margin is added.
    if (x1 - x0 <= 0.0) x0 -= 0.5, x1 += 0.5;
    if (y1 - y0 <= 0.0) y0 -= 0.5, y1 += 0.5;
    const double my = (y1 - y0) * 0.05;
    // Bars that start at zero get no margin below, so they stand on the lower edge: values from 2
    // to 10 show as 0 to 10.5.
    VistaGrafico v{x0, x1, y0 - (tipo == TipoGrafico::Barras && y0 == 0.0 ? 0.0 : my), y1 + my};
    if (tipo != TipoGrafico::Barras) {
        const double mx = (x1 - x0) * 0.05;
        v.x0 -= mx;
        v.x1 += mx;
    }
    return v;
}

// Tick positions at a step of 1, 2 or 5 times a power of ten, the smallest that is not below the
// range divided by objetivo. For 0 to 10 with objetivo 4 the raw step is 2.5, the power is 1 and
// the step becomes 5: ticks at 0, 5 and 10. An empty, inverted or non-finite range gives no ticks.
std::vector<double> marcas_eje(double min, double max, int objetivo) {
    std::vector<double> marcas;
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max) || objetivo < 1) return marcas;
    const double bruto = (max - min) / objetivo;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    double paso = potencia;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        paso = m * potencia;
        if (paso >= bruto) break;
    }
    const double primero = std::ceil(min / paso) * paso;
    for (int i = 0; i < 1000; ++i) {
        // Multiplying from the first tick keeps rounding errors from adding up as repeated sums
        // would. The small tolerance below keeps a last tick that rounding has put just past max.
        double v = primero + paso * i;
        if (v > max + paso * 1e-9) break;
        // Turns a negative zero or a rounding remainder into a plain 0, so that the label does not
        // show "-0" or a tiny number.
        if (std::fabs(v) < paso * 1e-9) v = 0.0;
        marcas.push_back(v);
    }
    return marcas;
}

// fx and fy are fractions of the view from its left and lower edges, and the value found there
// stays in place. With 0 to 10, fx 0.25 and factor 0.5, the value 2.5 is held and the view becomes
// 1.25 to 6.25, where 2.5 is again a quarter of the way in. A factor below 1 zooms in.
VistaGrafico zoom_vista(const VistaGrafico& v, double fx, double fy, double factor) {
    const double ax = v.x0 + (v.x1 - v.x0) * fx;
    const double ay = v.y0 + (v.y1 - v.y0) * fy;
    return VistaGrafico{ax - (ax - v.x0) * factor, ax + (v.x1 - ax) * factor, ay - (ay - v.y0) * factor,
                        ay + (v.y1 - ay) * factor};
}

// dx and dy are fractions of the view's width and height, not data units. Both ends move by the
// same amount, so the zoom level is kept.
VistaGrafico desplazar_vista(const VistaGrafico& v, double dx, double dy) {
    const double w = (v.x1 - v.x0) * dx;
    const double h = (v.y1 - v.y0) * dy;
    return VistaGrafico{v.x0 + w, v.x1 + w, v.y0 + h, v.y1 + h};
}

namespace {

std::string numero_eje(double v) {
    if (std::fabs(v) >= 1e6 || (std::fabs(v) < 1e-3 && v != 0.0)) return tabro::numero_corto(v);
    // Rounding to six decimals removes the noise of a computed tick: 3 * 0.1 is
    // 0.30000000000000004 and shows as 0.3. Values under 0.001 took the branch above, since this
    // rounding would eat their digits.
    return tabro::numero_texto_plano(std::round(v * 1e6) / 1e6);
}

}  // namespace

// The default tooltip text. A bar without a category shows its index instead, and a coordinate
// missing from the series leaves its place blank, so series of unequal length can be asked for any
// point.
std::string texto_punto_grafico(TipoGrafico tipo, const SerieGrafico& serie, std::size_t punto,
                                std::span<const std::string> categorias) {
    std::string t = serie.nombre;
    t += "\nx: ";
    if (tipo == TipoGrafico::Barras) {
        t += punto < categorias.size() ? categorias[punto] : tabro::numero_texto_plano(static_cast<double>(punto));
    } else {
        t += punto < serie.x.size() ? tabro::numero_texto_plano(serie.x[punto]) : "";
    }
    t += "\ny: ";
    t += punto < serie.y.size() ? tabro::numero_texto_plano(serie.y[punto]) : "";
    return t;
}

// ---- Colours in linear light ------------------------------------------------------------------

float srgb_a_lineal(float c) {
    // The standard sRGB curve for a channel from 0 to 1, with a straight piece near black. The two
    // functions change pieces at the same colour: 0.04045 / 12.92 is about 0.0031308, the
    // threshold of the inverse below.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float lineal_a_srgb(float c) {
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

namespace {

std::uint8_t a_byte(float x) {
    // Written as a negated comparison so that NaN lands here too; converting NaN or a negative
    // float to an unsigned byte is undefined.
    if (!(x > 0.0f)) return 0;
    return static_cast<std::uint8_t>(std::min(std::round(x * 255.0f), 255.0f));
}

float a_unidad(std::uint8_t v) { return static_cast<float>(v) / 255.0f; }

}  // namespace

// Scales the light, not the stored bytes: each colour channel is made linear, multiplied and
// encoded again. Alpha has no such curve and is scaled directly, so 255 at k = 0.2 gives 51.
// Results above 1 are capped by a_byte.
ColorRgba multiplicar_lineal(ColorRgba c, float k) {
    auto canal = [k](std::uint8_t v) { return a_byte(lineal_a_srgb(srgb_a_lineal(a_unidad(v)) * k)); };
    return ColorRgba{canal(c.r), canal(c.g), canal(c.b), a_byte(a_unidad(c.a) * k)};
}

// As multiplicar_lineal, but alpha stays as it was, and the light is capped at 1 before it is
// encoded.
ColorRgba aclarar_lineal(ColorRgba c, float k) {
    auto canal = [k](std::uint8_t v) {
        return a_byte(lineal_a_srgb(std::min(srgb_a_lineal(a_unidad(v)) * k, 1.0f)));
    };
    return ColorRgba{canal(c.r), canal(c.g), canal(c.b), c.a};
}

// ---- Plot state ----------------------------------------------------------------------------

namespace {

// Keyed by context as well as id, so that two contexts using the same id keep separate states. A
// std::map leaves its entries in place when others are added, so a reference handed out by
// estado_grafico holds until its own entry is erased.
std::map<std::pair<ImGuiContext*, ImGuiID>, EstadoGrafico>& estados() {
    static std::map<std::pair<ImGuiContext*, ImGuiID>, EstadoGrafico> m;
    return m;
}

enum class TipoItem : unsigned char { Barras, Linea, Puntos, RefHorizontal, RefVertical };

// One thing to draw, queued by Plot's methods until mostrar runs. The name is copied, but bars and
// points are only borrowed: the caller's arrays must outlive the call to mostrar and must not be
// reallocated before it.
struct ItemPlot {
    TipoItem tipo = TipoItem::Linea;
    std::string nombre;
    ColorRgba color;
    std::span<const BarraGrafico> barras;
    std::span<const PuntoGrafico> puntos;
    float grosor = 1.0f;  // line width, point radius
    float guion = 0.0f;
    double valor = 0.0;   // reference lines
    TextoBarraGrafico texto;
    bool solido = false;
    bool oculto = false;
};

// One buffer of items for every plot of the thread: plots are drawn one after the other.
std::vector<ItemPlot>& items_plot() {
    // mostrar reads the first n_items_ elements of this buffer, so a plot must be shown before
    // another one on the same thread starts adding items; otherwise the second writes over the
    // first.
    thread_local std::vector<ItemPlot> v;
    return v;
}

// Screen points of the line being drawn, kept so that later lines and frames reuse the memory.
std::vector<ImVec2>& trazo_plot() {
    thread_local std::vector<ImVec2> v;
    return v;
}

// Takes slot n and advances n. The buffer only grows, so a slot may still hold an item of an
// earlier plot or frame, and every field has to be reset here; a field added to ItemPlot needs its
// reset as well. The reference is good until the next call, which may move the buffer.
ItemPlot& nuevo_item(std::size_t& n, TipoItem tipo, std::string_view nombre, ColorRgba color) {
    std::vector<ItemPlot>& v = items_plot();
    if (v.size() <= n) v.resize(n + 1);
    ItemPlot& it = v[n++];
    it.tipo = tipo;
    it.nombre.assign(nombre);
    it.color = color;
    it.barras = {};
    it.puntos = {};
    it.grosor = 1.0f;
    it.guion = 0.0f;
    it.valor = 0.0;
    it.texto = nullptr;
    it.solido = false;
    it.oculto = false;
    return it;
}

bool finito(double v) { return std::isfinite(v); }

// A bar's rectangle in data units: x0, x1, y0, y1.
struct RectDatos {
    double x0, x1, y0, y1;
};
// Orders the corners so that x0 <= x1 and y0 <= y1 even for a negative height or width. Position
// 2, width 0.8, base 0 and height -3 give x from 1.6 to 2.4 and y from -3 to 0. A horizontal bar
// swaps the axes: its height runs along x.
std::optional<RectDatos> rect_barra(const BarraGrafico& b) {
    if (!finito(b.posicion) || !finito(b.altura) || !finito(b.ancho) || !finito(b.base)) return std::nullopt;
    const double m = std::fabs(b.ancho) * 0.5;
    const double v0 = std::min(b.base, b.base + b.altura);
    const double v1 = std::max(b.base, b.base + b.altura);
    // Two finite numbers can still overflow when added, so the sum is checked again.
    if (!finito(v0) || !finito(v1)) return std::nullopt;
    if (b.horizontal) return RectDatos{v0, v1, b.posicion - m, b.posicion + m};
    return RectDatos{b.posicion - m, b.posicion + m, v0, v1};
}

// A dashed segment, only the part inside the list's clip rectangle: a line zoomed far in can
// run for millions of points outside the plot. fase carries the pattern on to the next segment.
void dibujar_discontinua(ImDrawList* dl, ImVec2 p, ImVec2 q, ImU32 color, float grosor, float guion, float& fase) {
    const double dx = static_cast<double>(q.x) - p.x, dy = static_cast<double>(q.y) - p.y;
    const double largo = std::sqrt(dx * dx + dy * dy);
    if (!(largo > 0.0) || !std::isfinite(largo) || !(guion > 0.0f)) return;
    // Liang-Barsky: the parameters t0..t1 of the segment inside the clip rectangle.
    const ImVec2 cmin = dl->GetClipRectMin(), cmax = dl->GetClipRectMax();
    double t0 = 0.0, t1 = 1.0;
    const double pp[4] = {-dx, dx, -dy, dy};
    // The clip rectangle is widened by 2 points on every side, so the ends made by the cut fall
    // outside what is visible.
    const double qq[4] = {p.x - (cmin.x - 2.0), (cmax.x + 2.0) - p.x, p.y - (cmin.y - 2.0), (cmax.y + 2.0) - p.y};
    for (int k = 0; k < 4; ++k) {
        if (pp[k] == 0.0) {
            // The segment runs parallel to this edge and lies beyond it. A negative t1 can no
            // longer exceed t0, so nothing is drawn.
            if (qq[k] < 0.0) t1 = -1.0;
            continue;
        }
        const double r = qq[k] / pp[k];
        if (pp[k] < 0.0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
    }
    const double periodo = 2.0 * guion;
    if (t0 >= t1) {
        // An unseen segment still uses up its length of the pattern; without this the dashes after
        // it would shift as parts of the line enter or leave the clip.
        fase = static_cast<float>(std::fmod(fase + largo, periodo));
        return;
    }
    // Where the pattern stands at the entry into the clip. With guion 4 the period is 8; a phase
    // of 3 and 10 points skipped give 13 mod 8 = 5, so drawing begins inside a gap with 3 points
    // left of it.
    double f = std::fmod(fase + t0 * largo, periodo);
    double t = t0 * largo;
    const double fin = t1 * largo;
    while (t < fin) {
        // f in [0, 2 guion): dash first, then gap.
        const bool trazo = f < guion;
        // Each step runs to the end of the current dash or gap, or to the end of the visible part
        // if that comes first.
        const double paso = std::min(trazo ? guion - f : periodo - f, fin - t);
        if (trazo) {
            const ImVec2 a(static_cast<float>(p.x + dx * t / largo), static_cast<float>(p.y + dy * t / largo));
            const ImVec2 b(static_cast<float>(p.x + dx * (t + paso) / largo),
                           static_cast<float>(p.y + dy * (t + paso) / largo));
            dl->AddLine(a, b, color, grosor);
        }
        t += paso;
        f += paso;
        if (f >= periodo) f = 0.0;
    }
    // The stretch from the clip's exit to q counts as well, so the next segment starts with the
    // phase it would have had without any cut.
    fase = static_cast<float>(std::fmod(f + (largo - fin), periodo));
}

}  // namespace

// The hash of literal seeds the hash of sal, so one literal can serve several plots told apart by
// sal. The window's ID stack takes no part: the same pair gives the same id wherever it is
// computed.
ImGuiID id_grafico(std::string_view literal, std::string_view sal) {
    const ImGuiID base = ImHashData(literal.data(), literal.size(), 0);
    return ImHashData(sal.data(), sal.size(), base);
}

// The first request for an id creates its state with default contents.
EstadoGrafico& estado_grafico(ImGuiID id) { return estados()[{ImGui::GetCurrentContext(), id}]; }

// Drops the states of the current context only, so it has to run while that context is still
// current. The keys hold its address, and a later context created at the same address would
// otherwise find the old views. References obtained from estado_grafico for this context end here.
void olvidar_estados_graficos() {
    ImGuiContext* c = ImGui::GetCurrentContext();
    auto& m = estados();
    for (auto it = m.begin(); it != m.end();) it = it->first.first == c ? m.erase(it) : std::next(it);
}

Plot::Plot(ImGuiID id, ImVec2 tamano, const PaletaSuite& paleta) : Plot(estado_grafico(id), nullptr, tamano, paleta) {
    // The number keeps the toolkit's names of different plots apart, and the "##" marks the name
    // as not to be shown.
    id_toolkit_ = "##plot" + std::to_string(id);
}

Plot::Plot(EstadoGrafico& estado, const char* id_toolkit, ImVec2 tamano, const PaletaSuite& paleta)
    : estado_(estado), id_toolkit_(id_toolkit ? id_toolkit : ""), tamano_(tamano), paleta_(paleta) {
    // Inverted ranges stand for "nothing included yet". They go as they are into vista_de_items,
    // where any finite value replaces them.
    inc_x0_ = inc_y0_ = std::numeric_limits<double>::infinity();
    inc_x1_ = inc_y1_ = -std::numeric_limits<double>::infinity();
}

// Widens the automatic range so that x is in view even if no item reaches it. Non-finite values
// are ignored, as one infinity would make the whole range useless.
Plot& Plot::incluir_x(double x) {
    if (finito(x)) inc_x0_ = std::min(inc_x0_, x), inc_x1_ = std::max(inc_x1_, x);
    return *this;
}

Plot& Plot::incluir_y(double y) {
    if (finito(y)) inc_y0_ = std::min(inc_y0_, y), inc_y1_ = std::max(inc_y1_, y);
    return *this;
}

// With enteras the axis gets whole-number ticks and no grid lines, as suits named positions. An
// empty f leaves the labels to numero_eje.
Plot& Plot::etiquetas_x(EtiquetaMarcaGrafico f, bool enteras) {
    etiqueta_x_ = std::move(f);
    enteras_x_ = enteras;
    return *this;
}

Plot& Plot::etiquetas_y(EtiquetaMarcaGrafico f, bool enteras) {
    etiqueta_y_ = std::move(f);
    enteras_y_ = enteras;
    return *this;
}

// Keeps a view of the bars, not a copy, until mostrar. texto, when given, makes the tooltip from
// the index of the bar under the pointer.
void Plot::barras(std::string_view nombre, ColorRgba color, std::span<const BarraGrafico> barras,
                  TextoBarraGrafico texto, bool solido) {
    ItemPlot& it = nuevo_item(n_items_, TipoItem::Barras, nombre, color);
    it.barras = barras;
    it.texto = std::move(texto);
    it.solido = solido;
}

// A guion above 0 draws dashes and gaps of that length in screen points; otherwise the line is
// solid. Points that are not finite split the line.
void Plot::linea(std::string_view nombre, std::span<const PuntoGrafico> puntos, float grosor, ColorRgba color,
                 float guion) {
    ItemPlot& it = nuevo_item(n_items_, TipoItem::Linea, nombre, color);
    it.puntos = puntos;
    it.grosor = grosor;
    it.guion = guion;
}

void Plot::puntos(std::string_view nombre, std::span<const PuntoGrafico> puntos, float radio, ColorRgba color) {
    ItemPlot& it = nuevo_item(n_items_, TipoItem::Puntos, nombre, color);
    it.puntos = puntos;
    it.grosor = radio;
}

// Takes part in the y range only, so the line can stretch the automatic view up or down but never
// sideways.
void Plot::referencia_horizontal(std::string_view nombre, double y, ColorRgba color, float guion) {
    ItemPlot& it = nuevo_item(n_items_, TipoItem::RefHorizontal, nombre, color);
    it.valor = y;
    it.guion = guion;
}

void Plot::referencia_vertical(std::string_view nombre, double x, ColorRgba color, float guion) {
    ItemPlot& it = nuevo_item(n_items_, TipoItem::RefVertical, nombre, color);
    it.valor = x;
    it.guion = guion;
}

namespace {

// Whole-number ticks in [min, max], at least `px_min` points apart over `largo` points.
std::vector<double> marcas_enteras(double min, double max, float largo, float px_min) {
    std::vector<double> m;
    if (!(max >= min) || !finito(min) || !finito(max)) return m;
    // The smallest whole step that keeps the ticks px_min apart. Over 220 points at 22 each there
    // is room for 10 steps, so a range of 0 to 25 gives 2.5, rounded up to 3: ticks at 0, 3 and so
    // on up to 24.
    const double paso = std::max(1.0, std::ceil((max - min) / std::max(static_cast<double>(largo / px_min), 1.0)));
    // The count limit also ends the loop for huge values, where adding the step to x may no longer
    // change it.
    for (double x = std::ceil(min / paso) * paso; x <= max && m.size() < 1000; x += paso) m.push_back(x);
    return m;
}

// Fits a view to the items on show, starting from the ranges given by incluir_x and incluir_y.
// Hidden items are left out, so hiding one in the legend lets the automatic view close in on the
// rest. The 5 % margin applies on all four sides, also under bars: 0 to 10 becomes -0.5 to 10.5.
VistaGrafico vista_de_items(std::span<const ItemPlot> items, double ix0, double ix1, double iy0, double iy1) {
    double x0 = ix0, x1 = ix1, y0 = iy0, y1 = iy1;
    auto x = [&](double v) { x0 = std::min(x0, v), x1 = std::max(x1, v); };
    auto y = [&](double v) { y0 = std::min(y0, v), y1 = std::max(y1, v); };
    for (const ItemPlot& it : items) {
        if (it.oculto) continue;
        switch (it.tipo) {
            case TipoItem::Barras:
                for (const BarraGrafico& b : it.barras) {
                    if (const auto r = rect_barra(b)) x(r->x0), x(r->x1), y(r->y0), y(r->y1);
                }
                break;
            case TipoItem::Linea:
            case TipoItem::Puntos:
                for (const auto& [px, py] : it.puntos) {
                    // A point counts only when both coordinates are finite, the same test that
                    // decides whether it is drawn.
                    if (finito(px) && finito(py)) x(px), y(py);
                }
                break;
            case TipoItem::RefHorizontal:
                if (finito(it.valor)) y(it.valor);
                break;
            case TipoItem::RefVertical:
                if (finito(it.valor)) x(it.valor);
                break;
        }
    }
    if (!(x0 <= x1)) x0 = 0.0, x1 = 1.0;
    if (!(y0 <= y1)) y0 = 0.0, y1 = 1.0;
    if (x1 - x0 <= 0.0) x0 -= 0.5, x1 += 0.5;
    if (y1 - y0 <= 0.0) y0 -= 0.5, y1 += 0.5;
    const double mx = (x1 - x0) * 0.05, my = (y1 - y0) * 0.05;
    return VistaGrafico{x0 - mx, x1 + mx, y0 - my, y1 + my};
}

}  // namespace

namespace {

// Measures at size 11, the size used for every label, title and legend text of the plot; the two
// must change together or the alignment and margins go wrong.
float ancho_texto_plot(ImFont* fuente, const std::string& t) { return fuente->CalcTextSizeA(11.0f, 1e9f, 0.0f, t.c_str()).x; }

// The y ticks of a view and their labels.
void marcas_y_plot(const VistaGrafico& v, float h, bool enteras, const EtiquetaMarcaGrafico& etiqueta,
                   std::vector<double>& marcas, std::vector<std::string>& textos) {
    // Decimal ticks aim at one per 45 points of height: 300 points give 6, so a view of 0 to 10
    // gets a step of 2. marcas and textos end up with the same length and are read by a common
    // index.
    marcas = enteras ? marcas_enteras(v.y0, v.y1, h, 22.0f) : marcas_eje(v.y0, v.y1, std::max(2, static_cast<int>(h / 45.0f)));
    textos.clear();
    textos.reserve(marcas.size());
    for (double y : marcas) textos.push_back(etiqueta ? etiqueta(y) : numero_eje(y));
}

// The plot area in screen points and the view it shows.
struct MarcoPlot {
    // a is the top-left corner and b the bottom-right one. py counts up from b.y because screen y
    // grows downwards: with b.y 300, h 200 and a view of 0 to 10, the value 2.5 lands at 250. The
    // division is done in double, and only the fraction becomes a float. The view must have a
    // width and a height above zero.
    ImVec2 a, b;
    float w, h;
    VistaGrafico v;
    float px(double x) const { return a.x + static_cast<float>((x - v.x0) / (v.x1 - v.x0)) * w; }
    float py(double y) const { return b.y - static_cast<float>((y - v.y0) / (v.y1 - v.y0)) * h; }
};

// The pointer over the plot: a double click goes back to the automatic view, the wheel
// zooms at the pointer, dragging pans. True when the view changed.
bool mover_vista_plot(MarcoPlot& m, EstadoGrafico& estado, const VistaGrafico& automatica, bool encima, bool activo,
                      bool con_rueda, RespuestaGrafico& r) {
    const ImGuiIO& io = ImGui::GetIO();
    if (encima && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        // Without a stored view the plot follows its data again from frame to frame. Returning
        // here keeps the wheel and the drag of the same frame from storing a new one.
        estado.vista.reset();
        m.v = automatica;
        r.vista_cambiada = true;
        return true;
    }
    bool cambio = false;
    // Where the wheel is left to the surrounding window, holding Ctrl still zooms.
    const bool rueda = io.MouseWheel != 0.0f && (con_rueda || io.KeyCtrl);
    if (encima && rueda) {
        // The pointer may be over the labels, outside the plot area but still on the item;
        // clamping then zooms at the nearest edge. One notch up scales the view by 0.85, one notch
        // down by about 1.18.
        const double fx = std::clamp((io.MousePos.x - m.a.x) / m.w, 0.0f, 1.0f);
        const double fy = std::clamp((m.b.y - io.MousePos.y) / m.h, 0.0f, 1.0f);
        m.v = zoom_vista(m.v, fx, fy, std::pow(0.85, io.MouseWheel));
        estado.vista = m.v;
        r.vista_cambiada = cambio = true;
    }
    // Dragging tests activo, not encima, so it goes on when the pointer leaves the plot with the
    // button held. The view moves against the pointer in x, which makes the data follow the hand;
    // y needs no minus because the screen's y already runs the other way.
    if (activo && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
        m.v = desplazar_vista(m.v, -io.MouseDelta.x / m.w, io.MouseDelta.y / m.h);
        estado.vista = m.v;
        r.vista_cambiada = cambio = true;
    }
    return cambio;
}

// What the axes show besides the view: tick labels and titles.
struct EjesPlot {
    // References to data owned by mostrar and the plot, good only during the drawing call.
    // marcas_y and textos_y go in pairs.
    const std::vector<double>& marcas_y;
    const std::vector<std::string>& textos_y;
    bool enteras_x, enteras_y;
    const EtiquetaMarcaGrafico& etiqueta_x;
    const std::string& titulo_x;
    const std::string& titulo_y;
};

// The background, the grid lines, the ticks' labels and the axis titles.
void dibujar_ejes_plot(ImDrawList* dl, const MarcoPlot& m, ImVec2 origen, ImVec2 tam, const EjesPlot& ejes,
                       ImFont* fuente, const PaletaSuite& paleta) {
    // The background covers the whole item, margins included, and has to come first: a draw list
    // paints in the order of its calls.
    dl->AddRectFilled(origen, ImVec2(origen.x + tam.x, origen.y + tam.y), paleta.fondo_base.u32(), 6.0f);
    const ImU32 color_marca = paleta.texto_suave.u32();
    for (std::size_t i = 0; i < ejes.marcas_y.size(); ++i) {
        const float yy = m.py(ejes.marcas_y[i]);
        if (!ejes.enteras_y) dl->AddLine(ImVec2(m.a.x, yy), ImVec2(m.b.x, yy), paleta.borde.u32());
        const std::string& t = ejes.textos_y[i];
        if (!t.empty()) {
            dl->AddText(fuente, 11.0f, ImVec2(m.a.x - 6.0f - ancho_texto_plot(fuente, t), yy - 6.0f), color_marca, t.c_str());
        }
    }
    // Whole-number ticks stand as close as their widest label lets them (looked up over the
    // first 64 in view), at least 24 points apart.
    float separacion_x = 70.0f;
    if (ejes.enteras_x && ejes.etiqueta_x) {
        float mas_ancha = 0.0f;
        // From -1e15 up, adding 1 to a double is still exact, so each step of the loop below
        // reaches a new whole number.
        const double desde = std::ceil(std::max(m.v.x0, -1e15));
        for (int i = 0; i < 64 && desde + i <= m.v.x1; ++i) {
            mas_ancha = std::max(mas_ancha, ancho_texto_plot(fuente, ejes.etiqueta_x(desde + i)));
        }
        // A widest label of 31 points asks for 41 between ticks. The upper limit keeps one very
        // long label from thinning out the axis too much.
        separacion_x = std::clamp(mas_ancha + 10.0f, 24.0f, 200.0f);
    }
    const std::vector<double> marcas_x = ejes.enteras_x
                                             ? marcas_enteras(m.v.x0, m.v.x1, m.w, separacion_x)
                                             : marcas_eje(m.v.x0, m.v.x1, std::max(2, static_cast<int>(m.w / 90.0f)));
    for (double x : marcas_x) {
        const float xx = m.px(x);
        if (!ejes.enteras_x) dl->AddLine(ImVec2(xx, m.a.y), ImVec2(xx, m.b.y), paleta.borde.u32());
        const std::string t = ejes.etiqueta_x ? ejes.etiqueta_x(x) : numero_eje(x);
        if (!t.empty()) {
            dl->AddText(fuente, 11.0f, ImVec2(xx - ancho_texto_plot(fuente, t) * 0.5f, m.b.y + 6.0f), color_marca,
                        t.c_str());
        }
    }
    if (!ejes.titulo_x.empty()) {
        const float tw = ancho_texto_plot(fuente, ejes.titulo_x);
        // Centred under the plot area; a title wider than that starts at its left edge and does
        // not run into the margin.
        dl->AddText(fuente, 11.0f, ImVec2(m.a.x + std::max((m.w - tw) * 0.5f, 0.0f), m.b.y + 22.0f), paleta.texto.u32(),
                    ejes.titulo_x.c_str());
    }
    if (!ejes.titulo_y.empty()) {
        dl->AddText(fuente, 11.0f, ImVec2(origen.x + 8.0f, origen.y + 6.0f), paleta.texto.u32(), ejes.titulo_y.c_str());
    }
}

// What the items' drawing shares: the list and its vertex room, the pointer, and the item
// nearest to it so far (a bar under it, else the nearest point within 10).
struct TrazadoPlot {
    // mostrar fills the first four fields by position, so their order matters.
    ImDrawList* dl;
    // A renderer without vertex offsets draws each list with 16-bit indices: past that many
    // vertices the toolkit refuses the list, so a very large plot drops its last elements.
    bool sin_offset;
    bool pos_valida;
    ImVec2 raton;
    float mejor = 10.0f * 10.0f;
    std::optional<ImVec2> marcado{};
    bool cabe(std::size_t vertices) const {
        // The count covers everything already in the window's list, not just this plot, and the
        // limit stays 536 below the 65,536 that 16-bit indices reach.
        return !sin_offset || static_cast<std::size_t>(dl->_VtxCurrentIdx) + vertices < 65000;
    }
    // A point drawn at p: the nearest so far becomes item k's point i.
    void acercar(ImVec2 p, std::size_t k, std::size_t i, RespuestaGrafico& r) {
        if (!pos_valida) return;
        const float dx = p.x - raton.x, dy = p.y - raton.y;
        // Squared distances avoid the root; mejor starts at 100, so only points closer than 10
        // count. On a tie the earlier point stays, and once a bar has set mejor to 0 no point can
        // take over.
        if (dx * dx + dy * dy < mejor) {
            mejor = dx * dx + dy * dy;
            r.serie = k;
            r.punto = i;
            marcado = p;
        }
    }
};

void dibujar_barras_plot(TrazadoPlot& t, const MarcoPlot& m, const ItemPlot& it, std::size_t k, RespuestaGrafico& r) {
    const ImU32 color = it.color.u32();
    const ImU32 relleno = (it.solido ? it.color : multiplicar_lineal(it.color, 0.2f)).u32_recto();
    for (std::size_t i = 0; i < it.barras.size(); ++i) {
        const auto rd = rect_barra(it.barras[i]);
        if (!rd) continue;
        const ImVec2 p0(m.px(rd->x0), m.py(rd->y1));
        // A bar is at least one point wide and high, so a value of zero can still be seen and
        // pointed at. p0 is the top-left corner and therefore uses the larger y.
        const ImVec2 p1(std::max(m.px(rd->x1), m.px(rd->x0) + 1.0f), std::max(m.py(rd->y0), m.py(rd->y1) + 1.0f));
        if (p1.x < m.a.x || p0.x > m.b.x || p1.y < m.a.y || p0.y > m.b.y) continue;
        if (!t.cabe(24)) break;
        // The right edge is left out, so the pointer on the border of two touching bars picks one
        // of them.
        const bool sobre = t.pos_valida && t.raton.x >= p0.x && t.raton.x < p1.x && t.raton.y >= p0.y && t.raton.y <= p1.y;
        if (sobre) {
            r.serie = k;
            r.punto = i;
            // The pointer is on the bar itself, so nothing drawn later can be nearer except
            // another bar, which lies on top and wins.
            t.mejor = 0.0f;
        }
        if (it.solido) {
            t.dl->AddRectFilled(p0, p1, sobre ? multiplicar_gamma(it.color, 1.25f).u32() : relleno, 2.0f);
        } else {
            t.dl->AddRectFilled(p0, p1, sobre ? multiplicar_lineal(it.color, 0.45f).u32_recto() : relleno);
            t.dl->AddRect(p0, p1, color, 0.0f, 0, 1.0f);
        }
    }
}

void dibujar_linea_plot(TrazadoPlot& t, const MarcoPlot& m, const ItemPlot& it, std::size_t k, RespuestaGrafico& r) {
    const ImU32 color = it.color.u32();
    std::vector<ImVec2>& trazo = trazo_plot();
    trazo.clear();
    float fase = 0.0f;
    // Draws the points gathered so far and empties the buffer. A stretch that does not fit is
    // halved until it does, losing its end: 20,000 points would need 80,008 vertices, while 10,000
    // need 40,008. A single point draws nothing, though it can still be the nearest to the
    // pointer.
    auto vaciar = [&] {
        // An anti-aliased thick line takes 4 vertices a point.
        while (!trazo.empty() && !t.cabe(trazo.size() * 4 + 8)) trazo.resize(trazo.size() / 2);
        if (trazo.size() >= 2) {
            if (it.guion > 0.0f) {
                // Room is asked for before each segment, as the number of dashes is not known
                // beforehand. fase lives outside this lambda, so the pattern carries on over the
                // gaps in the data.
                for (std::size_t i = 1; i < trazo.size() && t.cabe(256); ++i)
                    dibujar_discontinua(t.dl, trazo[i - 1], trazo[i], color, it.grosor, it.guion, fase);
            } else {
                t.dl->AddPolyline(trazo.data(), static_cast<int>(trazo.size()), color, ImDrawFlags_None, it.grosor);
            }
        }
        trazo.clear();
    };
    for (std::size_t i = 0; i < it.puntos.size(); ++i) {
        const auto [x, y] = it.puntos[i];
        if (!finito(x) || !finito(y)) {
            vaciar();
            continue;
        }
        const ImVec2 p(m.px(x), m.py(y));
        // Points outside the plot are kept: the line between two of them may still cross it. The
        // clip rectangle cuts off the rest.
        trazo.push_back(p);
        t.acercar(p, k, i, r);
    }
    vaciar();
}

void dibujar_puntos_plot(TrazadoPlot& t, const MarcoPlot& m, const ItemPlot& it, std::size_t k, RespuestaGrafico& r) {
    const ImU32 color = it.color.u32();
    const int segmentos = it.grosor <= 3.5f ? 8 : 12;
    for (std::size_t i = 0; i < it.puntos.size(); ++i) {
        const auto [x, y] = it.puntos[i];
        if (!finito(x) || !finito(y)) continue;
        const ImVec2 p(m.px(x), m.py(y));
        // The test is widened by the radius, so a point whose centre is just outside still shows
        // its inner part.
        if (p.x < m.a.x - it.grosor || p.x > m.b.x + it.grosor || p.y < m.a.y - it.grosor || p.y > m.b.y + it.grosor)
            continue;
        // A smoothed circle takes two vertices a segment; with 8 segments and the spare 2 that
        // makes 18.
        if (!t.cabe(static_cast<std::size_t>(segmentos) * 2 + 2)) break;
        t.dl->AddCircleFilled(p, it.grosor, color, segmentos);
        t.acercar(p, k, i, r);
    }
}

void dibujar_referencia_plot(TrazadoPlot& t, const MarcoPlot& m, const ItemPlot& it, std::size_t k, RespuestaGrafico& r) {
    if (!finito(it.valor)) return;
    const ImU32 color = it.color.u32();
    const bool hz = it.tipo == TipoItem::RefHorizontal;
    const ImVec2 p = hz ? ImVec2(m.a.x, m.py(it.valor)) : ImVec2(m.px(it.valor), m.a.y);
    const ImVec2 q = hz ? ImVec2(m.b.x, m.py(it.valor)) : ImVec2(m.px(it.valor), m.b.y);
    // The pointer within 4 points of the line, when nothing nearer: its name shows.
    const float d = hz ? std::fabs(t.raton.y - p.y) : std::fabs(t.raton.x - p.x);
    const bool visible = hz ? p.y >= m.a.y && p.y <= m.b.y : p.x >= m.a.x && p.x <= m.b.x;
    // d is squared to compare with mejor, which holds squared distances. A line without a name has
    // nothing to show in a tooltip and is passed over.
    if (t.pos_valida && visible && !it.nombre.empty() && d <= 4.0f && d * d < t.mejor) {
        t.mejor = d * d;
        r.serie = k;
        r.punto = 0;
        // Forgets the point marked earlier: the line is now the nearest, and it has no point to
        // circle.
        t.marcado.reset();
    }
    float fase = 0.0f;
    if (it.guion > 0.0f) {
        dibujar_discontinua(t.dl, p, q, color, 1.0f, it.guion, fase);
    } else {
        t.dl->AddLine(p, q, color, 1.0f);
    }
}

// The first of the items named so: the legend lists a name once.
bool primero_con_nombre(std::span<const ItemPlot> items, std::size_t k) {
    bool repetido = false;
    for (std::size_t j = 0; j < k; ++j) repetido = repetido || items[j].nombre == items[k].nombre;
    return !items[k].nombre.empty() && !repetido;
}

// The legend: named items, top-right; a click hides or shows an item. True while the
// pointer is over it.
bool dibujar_leyenda_plot(ImDrawList* dl, const MarcoPlot& m, std::span<const ItemPlot> items, bool pos_valida,
                          std::vector<std::string>& ocultos, ImFont* fuente, const PaletaSuite& paleta) {
    // The first pass finds the widest name and the number of rows, the second draws them. Both
    // must skip the same items, or the box and its rows would not match.
    float ancho = 0.0f;
    int filas = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (!primero_con_nombre(items, k)) continue;
        ancho = std::max(ancho, ancho_texto_plot(fuente, items[k].nombre));
        ++filas;
    }
    if (filas == 0) return false;
    const ImGuiIO& io = ImGui::GetIO();
    bool sobre_leyenda = false;
    const float alto_fila = 16.0f;
    // Rows of 16 points plus 4 above and 4 below: three names make a box 56 high. The 34 added to
    // the width below are 22 before the text, for the dot, and 12 after it.
    const ImVec2 l1(m.b.x - 6.0f, m.a.y + 6.0f + 8.0f + alto_fila * static_cast<float>(filas));
    const ImVec2 l0(std::max(l1.x - ancho - 34.0f, m.a.x), m.a.y + 6.0f);
    dl->AddRectFilled(l0, l1, multiplicar_gamma(paleta.fondo_tarjeta, 0.75f).u32_recto(), 4.0f);
    dl->AddRect(l0, l1, paleta.borde.u32(), 4.0f);
    float y = l0.y + 4.0f;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (!primero_con_nombre(items, k)) continue;
        const ImVec2 f0(l0.x, y), f1(l1.x, y + alto_fila);
        const bool sobre =
            pos_valida && io.MousePos.x >= f0.x && io.MousePos.x < f1.x && io.MousePos.y >= f0.y && io.MousePos.y < f1.y;
        sobre_leyenda = sobre_leyenda || sobre;
        // Hidden items keep their row, drawn faded with an empty circle, since a click there is
        // the way to bring them back.
        const bool oculto = items[k].oculto;
        const ColorRgba c = oculto ? paleta.texto_suave : items[k].color;
        const ImVec2 centro(l0.x + 12.0f, y + alto_fila * 0.5f);
        if (oculto) {
            dl->AddCircle(centro, 4.0f, c.u32(), 12, 1.0f);
        } else {
            dl->AddCircleFilled(centro, 4.0f, c.u32(), 12);
        }
        dl->AddText(fuente, 11.0f, ImVec2(l0.x + 22.0f, y + 2.0f), (oculto ? paleta.texto_suave : paleta.texto).u32(),
                    items[k].nombre.c_str());
        // The last item is still the invisible button of mostrar, which covers the whole plot;
        // submitting another widget in between would break this test. Names are what gets stored,
        // so one click hides all items that share a name, and it takes effect when mostrar next
        // reads the list.
        if (sobre && ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
            const auto pos = std::find(ocultos.begin(), ocultos.end(), items[k].nombre);
            if (pos == ocultos.end()) {
                ocultos.push_back(items[k].nombre);
            } else {
                ocultos.erase(pos);
            }
        }
        y += alto_fila;
    }
    return sobre_leyenda;
}

// The tooltip of the item under the pointer.
void mostrar_ayuda_plot(std::span<const ItemPlot> items, const RespuestaGrafico& r,
                        const std::function<std::string(std::size_t, std::size_t)>& texto_punto) {
    // r.serie must be set, and r.punto too unless the item is a reference line. Those lines are
    // handled first because their point number of 0 refers to no element.
    const ItemPlot& it = items[*r.serie];
    std::string t;
    if (it.tipo == TipoItem::RefHorizontal || it.tipo == TipoItem::RefVertical) {
        t = it.nombre;
    } else if (it.tipo == TipoItem::Barras) {
        const BarraGrafico& br = it.barras[*r.punto];
        t = it.texto ? it.texto(*r.punto) : br.nombre + "\n" + numero_eje(br.altura);
    } else if (texto_punto) {
        // The first argument is the item's place in the order of adding, counting bars and
        // reference lines too.
        t = texto_punto(*r.serie, *r.punto);
    } else {
        const auto [x, y] = it.puntos[*r.punto];
        t = it.nombre + "\nx: " + numero_eje(x) + "\ny: " + numero_eje(y);
    }
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(t.c_str());
    ImGui::EndTooltip();
}

}  // namespace

// Lays out, handles input, draws and reports in that order. Reading the pointer before drawing
// makes a zoom or drag show in the same frame. The view used is the one the user has set, else
// vista_auto_, else the fit to the items.
RespuestaGrafico Plot::mostrar() {
    RespuestaGrafico r;
    const std::span<ItemPlot> items(items_plot().data(), n_items_);
    for (ItemPlot& it : items) {
        it.oculto = !it.nombre.empty() &&
                    std::find(estado_.ocultos.begin(), estado_.ocultos.end(), it.nombre) != estado_.ocultos.end();
    }
    const ImVec2 disp = ImGui::GetContentRegionAvail();
    // A size of zero or less in a direction takes the space available there, but at least 120 by
    // 90.
    const ImVec2 tam(tamano_.x > 0 ? tamano_.x : std::max(disp.x, 120.0f),
                     tamano_.y > 0 ? tamano_.y : std::max(disp.y, 90.0f));
    // Read before the button, which moves the cursor on. The hover and active tests must follow
    // the button directly, as they ask about the last item.
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton(id_toolkit_.c_str(), tam);
    const bool encima = ImGui::IsItemHovered();
    const bool activo = ImGui::IsItemActive();
    const ImGuiIO& io = ImGui::GetIO();
    ImFont* fuente = fuente_suite(11.0f);

    // Plot area inside the tick labels and axis titles.
    const float arriba = titulo_y_.empty() ? 10.0f : 24.0f;
    const float abajo = titulo_x_.empty() ? 26.0f : 40.0f;
    // At least one point, as the height is a divisor in zooming and dragging.
    const float h = std::max(tam.y - arriba - abajo, 1.0f);
    const VistaGrafico automatica =
        vista_auto_.value_or(vista_de_items(items, inc_x0_, inc_x1_, inc_y0_, inc_y1_));
    MarcoPlot marco{};
    marco.v = estado_.vista.value_or(automatica);
    // The y ticks decide the left margin: the widest label, at least 58.
    std::vector<double> marcas_y;
    std::vector<std::string> textos_y;
    // The y ticks depend on the height only, so they can be worked out before the left margin,
    // which in turn needs their labels.
    marcas_y_plot(marco.v, h, enteras_y_, etiqueta_y_, marcas_y, textos_y);
    float izquierda = 58.0f;
    for (const std::string& t : textos_y) izquierda = std::max(izquierda, ancho_texto_plot(fuente, t) + 12.0f);
    // Long labels may take up to 45 % of the width: 180 points of 400. In a plot 100 wide the
    // usual 58 stay, since 45 would be less.
    izquierda = std::min(izquierda, std::max(58.0f, tam.x * 0.45f));
    marco.a = ImVec2(origen.x + izquierda, origen.y + arriba);
    marco.b = ImVec2(origen.x + tam.x - 12.0f, marco.a.y + h);
    marco.w = std::max(marco.b.x - marco.a.x, 1.0f);
    marco.h = h;

    if (mover_vista_plot(marco, estado_, automatica, encima, activo, rueda_, r)) {
        // The ticks were made for the view before the input and would not match the new one. The
        // left margin keeps its width until the next call.
        marcas_y_plot(marco.v, h, enteras_y_, etiqueta_y_, marcas_y, textos_y);
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    dibujar_ejes_plot(dl, marco, origen, tam,
                      EjesPlot{marcas_y, textos_y, enteras_x_, enteras_y_, etiqueta_x_, titulo_x_, titulo_y_}, fuente,
                      paleta_);

    // Items, and what the pointer is over.
    dl->PushClipRect(marco.a, marco.b, true);
    TrazadoPlot trazado{dl, (io.BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset) == 0,
                        encima && ImGui::IsMousePosValid(), io.MousePos};
    // Items are painted in the order they were added, so later ones cover earlier ones.
    for (std::size_t k = 0; k < items.size(); ++k) {
        const ItemPlot& it = items[k];
        if (it.oculto) continue;
        switch (it.tipo) {
            case TipoItem::Barras: dibujar_barras_plot(trazado, marco, it, k, r); break;
            case TipoItem::Linea: dibujar_linea_plot(trazado, marco, it, k, r); break;
            case TipoItem::Puntos: dibujar_puntos_plot(trazado, marco, it, k, r); break;
            case TipoItem::RefHorizontal:
            case TipoItem::RefVertical: dibujar_referencia_plot(trazado, marco, it, k, r); break;
        }
    }
    // A bar found under the pointer leaves an older marked point in place, so the item's type is
    // checked before the circle is drawn.
    if (trazado.marcado && r.serie && items[*r.serie].tipo != TipoItem::Barras) {
        dl->AddCircle(*trazado.marcado, 6.0f, paleta_.texto.u32(), 16, 1.5f);
    }
    dl->PopClipRect();
    // Drawn after the clip is removed and on top of the items, so that its edge is neither cut nor
    // covered.
    dl->AddRect(marco.a, marco.b, paleta_.borde.u32());

    const bool sobre_leyenda =
        leyenda_ && dibujar_leyenda_plot(dl, marco, items, trazado.pos_valida, estado_.ocultos, fuente, paleta_);
    // No tooltip while dragging or over the legend, though r still reports the item that was
    // found.
    if (r.serie && !activo && !sobre_leyenda) mostrar_ayuda_plot(items, r, texto_punto_);
    return r;
}

// ---- The simple series charts ----------------------------------------------------------------

RespuestaGrafico grafico(const char* id, TipoGrafico tipo, std::span<const SerieGrafico> series, EstadoGrafico& estado,
                         const PaletaSuite& paleta, ImVec2 tamano, std::span<const std::string> categorias,
                         const TextoPuntoGrafico& texto_punto) {
    // Bars and points of the series, in buffers kept from frame to frame.
    thread_local std::vector<std::vector<BarraGrafico>> barras;
    // Both buffers are sized before any item is added and only grow. Every item keeps a span into
    // one inner vector, so these must stay untouched until mostrar has run.
    thread_local std::vector<std::vector<PuntoGrafico>> puntos;
    const std::size_t n = series.size();
    if (barras.size() < n) barras.resize(n);
    if (puntos.size() < n) puntos.resize(n);
    // The plot's own name is fixed, so the pushed id is what tells two charts in one window apart.
    ImGui::PushID(id);
    Plot plot(estado, "##grafico", tamano, paleta);
    plot.vista_automatica(vista_ajustada(tipo, series));
    if (tipo == TipoGrafico::Barras) {
        plot.etiquetas_x(
            [&](double x) {
                const double i = std::round(x);
                if (i < 0.0) return std::string();
                if (i < static_cast<double>(categorias.size())) return categorias[static_cast<std::size_t>(i)];
                return categorias.empty() ? numero_eje(x) : std::string();
            },
            true);
    }
    for (std::size_t s = 0; s < n; ++s) {
        const SerieGrafico& serie = series[s];
        if (tipo == TipoGrafico::Barras) {
            // The bars at one index share 0.8 units, which leaves a gap of 0.2 before the next
            // group. Two series get bars 0.4 wide centred at i - 0.2 and i + 0.2; a single one is
            // centred on i.
            const double ancho = 0.8 / static_cast<double>(std::max<std::size_t>(n, 1));
            std::vector<BarraGrafico>& bs = barras[s];
            bs.resize(serie.y.size());
            for (std::size_t i = 0; i < serie.y.size(); ++i) {
                bs[i].posicion = static_cast<double>(i) - 0.4 + ancho * (static_cast<double>(s) + 0.5);
                bs[i].altura = serie.y[i];
                bs[i].ancho = ancho;
            }
            // s is captured by value because the text is made later, inside mostrar, when the loop
            // variable is gone. The rest is captured by reference and lives until this function
            // returns.
            TextoBarraGrafico texto = [&, s](std::size_t i) {
                return texto_punto ? texto_punto(s, i) : texto_punto_grafico(tipo, series[s], i, categorias);
            };
            plot.barras(serie.nombre, serie.color, bs, std::move(texto), true);
        } else {
            std::vector<PuntoGrafico>& ps = puntos[s];
            // Only complete pairs are drawn; the surplus of the longer array is ignored.
            const std::size_t m = std::min(serie.x.size(), serie.y.size());
            ps.resize(m);
            for (std::size_t i = 0; i < m; ++i) ps[i] = {serie.x[i], serie.y[i]};
            if (tipo == TipoGrafico::Lineas) {
                plot.linea(serie.nombre, ps, 2.0f, serie.color);
            } else {
                plot.puntos(serie.nombre, ps, 3.0f, serie.color);
            }
        }
    }
    // Each series adds exactly one item, in order, so the item number passed here is also the
    // index of the series.
    plot.texto_punto([&](std::size_t s, std::size_t i) {
        return texto_punto ? texto_punto(s, i) : texto_punto_grafico(tipo, series[s], i, categorias);
    });
    // Has to run before PopID, so that the button gets its id under this chart's own, and while
    // the lambdas and buffers above are still alive.
    const RespuestaGrafico r = plot.mostrar();
    ImGui::PopID();
    return r;
}

}  // namespace velto
