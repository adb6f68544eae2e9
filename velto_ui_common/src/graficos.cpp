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

VistaGrafico vista_ajustada(TipoGrafico tipo, std::span<const SerieGrafico> series) {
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
        y0 = std::min(y0, 0.0);
        y1 = std::max(y1, 0.0);
    }
    if (!(x0 <= x1)) x0 = 0.0, x1 = 1.0;
    if (!(y0 <= y1)) y0 = 0.0, y1 = 1.0;
    if (x1 - x0 <= 0.0) x0 -= 0.5, x1 += 0.5;
    if (y1 - y0 <= 0.0) y0 -= 0.5, y1 += 0.5;
    const double my = (y1 - y0) * 0.05;
    VistaGrafico v{x0, x1, y0 - (tipo == TipoGrafico::Barras && y0 == 0.0 ? 0.0 : my), y1 + my};
    if (tipo != TipoGrafico::Barras) {
        const double mx = (x1 - x0) * 0.05;
        v.x0 -= mx;
        v.x1 += mx;
    }
    return v;
}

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
        double v = primero + paso * i;
        if (v > max + paso * 1e-9) break;
        if (std::fabs(v) < paso * 1e-9) v = 0.0;
        marcas.push_back(v);
    }
    return marcas;
}

VistaGrafico zoom_vista(const VistaGrafico& v, double fx, double fy, double factor) {
    const double ax = v.x0 + (v.x1 - v.x0) * fx;
    const double ay = v.y0 + (v.y1 - v.y0) * fy;
    return VistaGrafico{ax - (ax - v.x0) * factor, ax + (v.x1 - ax) * factor, ay - (ay - v.y0) * factor,
                        ay + (v.y1 - ay) * factor};
}

VistaGrafico desplazar_vista(const VistaGrafico& v, double dx, double dy) {
    const double w = (v.x1 - v.x0) * dx;
    const double h = (v.y1 - v.y0) * dy;
    return VistaGrafico{v.x0 + w, v.x1 + w, v.y0 + h, v.y1 + h};
}

namespace {

std::string numero_eje(double v) {
    if (std::fabs(v) >= 1e6 || (std::fabs(v) < 1e-3 && v != 0.0)) return tabro::numero_corto(v);
    return tabro::numero_texto_plano(std::round(v * 1e6) / 1e6);
}

}  // namespace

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
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float lineal_a_srgb(float c) {
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

namespace {

std::uint8_t a_byte(float x) {
    if (!(x > 0.0f)) return 0;
    return static_cast<std::uint8_t>(std::min(std::round(x * 255.0f), 255.0f));
}

float a_unidad(std::uint8_t v) { return static_cast<float>(v) / 255.0f; }

}  // namespace

ColorRgba multiplicar_lineal(ColorRgba c, float k) {
    auto canal = [k](std::uint8_t v) { return a_byte(lineal_a_srgb(srgb_a_lineal(a_unidad(v)) * k)); };
    return ColorRgba{canal(c.r), canal(c.g), canal(c.b), a_byte(a_unidad(c.a) * k)};
}

ColorRgba aclarar_lineal(ColorRgba c, float k) {
    auto canal = [k](std::uint8_t v) {
        return a_byte(lineal_a_srgb(std::min(srgb_a_lineal(a_unidad(v)) * k, 1.0f)));
    };
    return ColorRgba{canal(c.r), canal(c.g), canal(c.b), c.a};
}

// ---- Plot state ----------------------------------------------------------------------------

namespace {

std::map<std::pair<ImGuiContext*, ImGuiID>, EstadoGrafico>& estados() {
    static std::map<std::pair<ImGuiContext*, ImGuiID>, EstadoGrafico> m;
    return m;
}

enum class TipoItem : unsigned char { Barras, Linea, Puntos, RefHorizontal, RefVertical };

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
    thread_local std::vector<ItemPlot> v;
    return v;
}

std::vector<ImVec2>& trazo_plot() {
    thread_local std::vector<ImVec2> v;
    return v;
}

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
std::optional<RectDatos> rect_barra(const BarraGrafico& b) {
    if (!finito(b.posicion) || !finito(b.altura) || !finito(b.ancho) || !finito(b.base)) return std::nullopt;
    const double m = std::fabs(b.ancho) * 0.5;
    const double v0 = std::min(b.base, b.base + b.altura);
    const double v1 = std::max(b.base, b.base + b.altura);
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
    const double qq[4] = {p.x - (cmin.x - 2.0), (cmax.x + 2.0) - p.x, p.y - (cmin.y - 2.0), (cmax.y + 2.0) - p.y};
    for (int k = 0; k < 4; ++k) {
        if (pp[k] == 0.0) {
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
        fase = static_cast<float>(std::fmod(fase + largo, periodo));
        return;
    }
    double f = std::fmod(fase + t0 * largo, periodo);
    double t = t0 * largo;
    const double fin = t1 * largo;
    while (t < fin) {
        // f in [0, 2 guion): dash first, then gap.
        const bool trazo = f < guion;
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
    fase = static_cast<float>(std::fmod(f + (largo - fin), periodo));
}

}  // namespace

ImGuiID id_grafico(std::string_view literal, std::string_view sal) {
    const ImGuiID base = ImHashData(literal.data(), literal.size(), 0);
    return ImHashData(sal.data(), sal.size(), base);
}

EstadoGrafico& estado_grafico(ImGuiID id) { return estados()[{ImGui::GetCurrentContext(), id}]; }

void olvidar_estados_graficos() {
    ImGuiContext* c = ImGui::GetCurrentContext();
    auto& m = estados();
    for (auto it = m.begin(); it != m.end();) it = it->first.first == c ? m.erase(it) : std::next(it);
}

Plot::Plot(ImGuiID id, ImVec2 tamano, const PaletaSuite& paleta) : Plot(estado_grafico(id), nullptr, tamano, paleta) {
    id_toolkit_ = "##plot" + std::to_string(id);
}

Plot::Plot(EstadoGrafico& estado, const char* id_toolkit, ImVec2 tamano, const PaletaSuite& paleta)
    : estado_(estado), id_toolkit_(id_toolkit ? id_toolkit : ""), tamano_(tamano), paleta_(paleta) {
    inc_x0_ = inc_y0_ = std::numeric_limits<double>::infinity();
    inc_x1_ = inc_y1_ = -std::numeric_limits<double>::infinity();
}

Plot& Plot::incluir_x(double x) {
    if (finito(x)) inc_x0_ = std::min(inc_x0_, x), inc_x1_ = std::max(inc_x1_, x);
    return *this;
}

Plot& Plot::incluir_y(double y) {
    if (finito(y)) inc_y0_ = std::min(inc_y0_, y), inc_y1_ = std::max(inc_y1_, y);
    return *this;
}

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

void Plot::barras(std::string_view nombre, ColorRgba color, std::span<const BarraGrafico> barras,
                  TextoBarraGrafico texto, bool solido) {
    ItemPlot& it = nuevo_item(n_items_, TipoItem::Barras, nombre, color);
    it.barras = barras;
    it.texto = std::move(texto);
    it.solido = solido;
}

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
    const double paso = std::max(1.0, std::ceil((max - min) / std::max(static_cast<double>(largo / px_min), 1.0)));
    for (double x = std::ceil(min / paso) * paso; x <= max && m.size() < 1000; x += paso) m.push_back(x);
    return m;
}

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

RespuestaGrafico Plot::mostrar() {
    RespuestaGrafico r;
    const std::span<ItemPlot> items(items_plot().data(), n_items_);
    for (ItemPlot& it : items) {
        it.oculto = !it.nombre.empty() &&
                    std::find(estado_.ocultos.begin(), estado_.ocultos.end(), it.nombre) != estado_.ocultos.end();
    }
    const ImVec2 disp = ImGui::GetContentRegionAvail();
    const ImVec2 tam(tamano_.x > 0 ? tamano_.x : std::max(disp.x, 120.0f),
                     tamano_.y > 0 ? tamano_.y : std::max(disp.y, 90.0f));
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton(id_toolkit_.c_str(), tam);
    const bool encima = ImGui::IsItemHovered();
    const bool activo = ImGui::IsItemActive();
    const ImGuiIO& io = ImGui::GetIO();
    ImFont* fuente = fuente_suite(11.0f);
    auto ancho_texto = [&](const std::string& t) { return fuente->CalcTextSizeA(11.0f, 1e9f, 0.0f, t.c_str()).x; };

    // Plot area inside the tick labels and axis titles.
    const float arriba = titulo_y_.empty() ? 10.0f : 24.0f;
    const float abajo = titulo_x_.empty() ? 26.0f : 40.0f;
    const ImVec2 a0(origen.x, origen.y + arriba);
    const float h = std::max(tam.y - arriba - abajo, 1.0f);

    const VistaGrafico automatica =
        vista_auto_.value_or(vista_de_items(items, inc_x0_, inc_x1_, inc_y0_, inc_y1_));
    VistaGrafico v = estado_.vista.value_or(automatica);

    // The y ticks decide the left margin: the widest label, at least 58.
    std::vector<double> marcas_y = enteras_y_ ? marcas_enteras(v.y0, v.y1, h, 22.0f)
                                              : marcas_eje(v.y0, v.y1, std::max(2, static_cast<int>(h / 45.0f)));
    std::vector<std::string> textos_y;
    textos_y.reserve(marcas_y.size());
    float izquierda = 58.0f;
    for (double y : marcas_y) {
        textos_y.push_back(etiqueta_y_ ? etiqueta_y_(y) : numero_eje(y));
        izquierda = std::max(izquierda, ancho_texto(textos_y.back()) + 12.0f);
    }
    izquierda = std::min(izquierda, std::max(58.0f, tam.x * 0.45f));
    const ImVec2 a(origen.x + izquierda, a0.y);
    const ImVec2 b(origen.x + tam.x - 12.0f, a.y + h);
    const float w = std::max(b.x - a.x, 1.0f);

    bool cambiar_marcas = false;
    if (encima && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        estado_.vista.reset();
        v = automatica;
        r.vista_cambiada = cambiar_marcas = true;
    } else {
        const bool rueda = io.MouseWheel != 0.0f && (rueda_ || io.KeyCtrl);
        if (encima && rueda) {
            const double fx = std::clamp((io.MousePos.x - a.x) / w, 0.0f, 1.0f);
            const double fy = std::clamp((b.y - io.MousePos.y) / h, 0.0f, 1.0f);
            v = zoom_vista(v, fx, fy, std::pow(0.85, io.MouseWheel));
            estado_.vista = v;
            r.vista_cambiada = cambiar_marcas = true;
        }
        if (activo && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
            v = desplazar_vista(v, -io.MouseDelta.x / w, io.MouseDelta.y / h);
            estado_.vista = v;
            r.vista_cambiada = cambiar_marcas = true;
        }
    }
    if (cambiar_marcas) {
        marcas_y = enteras_y_ ? marcas_enteras(v.y0, v.y1, h, 22.0f)
                              : marcas_eje(v.y0, v.y1, std::max(2, static_cast<int>(h / 45.0f)));
        textos_y.clear();
        for (double y : marcas_y) textos_y.push_back(etiqueta_y_ ? etiqueta_y_(y) : numero_eje(y));
    }
    auto px = [&](double x) { return a.x + static_cast<float>((x - v.x0) / (v.x1 - v.x0)) * w; };
    auto py = [&](double y) { return b.y - static_cast<float>((y - v.y0) / (v.y1 - v.y0)) * h; };

    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(origen, ImVec2(origen.x + tam.x, origen.y + tam.y), paleta_.fondo_base.u32(), 6.0f);
    const ImU32 color_marca = paleta_.texto_suave.u32();
    for (std::size_t i = 0; i < marcas_y.size(); ++i) {
        const float yy = py(marcas_y[i]);
        if (!enteras_y_) dl->AddLine(ImVec2(a.x, yy), ImVec2(b.x, yy), paleta_.borde.u32());
        const std::string& t = textos_y[i];
        if (!t.empty()) dl->AddText(fuente, 11.0f, ImVec2(a.x - 6.0f - ancho_texto(t), yy - 6.0f), color_marca, t.c_str());
    }
    // Whole-number ticks stand as close as their widest label lets them (looked up over the
    // first 64 in view), at least 24 points apart.
    float separacion_x = 70.0f;
    if (enteras_x_ && etiqueta_x_) {
        float mas_ancha = 0.0f;
        const double desde = std::ceil(std::max(v.x0, -1e15));
        for (int i = 0; i < 64 && desde + i <= v.x1; ++i) mas_ancha = std::max(mas_ancha, ancho_texto(etiqueta_x_(desde + i)));
        separacion_x = std::clamp(mas_ancha + 10.0f, 24.0f, 200.0f);
    }
    const std::vector<double> marcas_x = enteras_x_ ? marcas_enteras(v.x0, v.x1, w, separacion_x)
                                                    : marcas_eje(v.x0, v.x1, std::max(2, static_cast<int>(w / 90.0f)));
    for (double x : marcas_x) {
        const float xx = px(x);
        if (!enteras_x_) dl->AddLine(ImVec2(xx, a.y), ImVec2(xx, b.y), paleta_.borde.u32());
        const std::string t = etiqueta_x_ ? etiqueta_x_(x) : numero_eje(x);
        if (!t.empty()) dl->AddText(fuente, 11.0f, ImVec2(xx - ancho_texto(t) * 0.5f, b.y + 6.0f), color_marca, t.c_str());
    }
    if (!titulo_x_.empty()) {
        const float tw = ancho_texto(titulo_x_);
        dl->AddText(fuente, 11.0f, ImVec2(a.x + std::max((w - tw) * 0.5f, 0.0f), b.y + 22.0f), paleta_.texto.u32(),
                    titulo_x_.c_str());
    }
    if (!titulo_y_.empty()) {
        dl->AddText(fuente, 11.0f, ImVec2(origen.x + 8.0f, origen.y + 6.0f), paleta_.texto.u32(), titulo_y_.c_str());
    }

    // Items, and what the pointer is over: a bar under it, else the nearest point within 10.
    dl->PushClipRect(a, b, true);
    const bool pos_valida = encima && ImGui::IsMousePosValid();
    // A renderer without vertex offsets draws each list with 16-bit indices: past that many
    // vertices the toolkit refuses the list, so a very large plot drops its last elements.
    const bool sin_offset = (io.BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset) == 0;
    auto cabe = [&](std::size_t vertices) {
        return !sin_offset || static_cast<std::size_t>(dl->_VtxCurrentIdx) + vertices < 65000;
    };
    float mejor = 10.0f * 10.0f;
    std::optional<ImVec2> marcado;
    std::vector<ImVec2>& trazo = trazo_plot();
    for (std::size_t k = 0; k < items.size(); ++k) {
        const ItemPlot& it = items[k];
        if (it.oculto) continue;
        const ImU32 color = it.color.u32();
        switch (it.tipo) {
            case TipoItem::Barras: {
                const ImU32 relleno = (it.solido ? it.color : multiplicar_lineal(it.color, 0.2f)).u32_recto();
                for (std::size_t i = 0; i < it.barras.size(); ++i) {
                    const auto rd = rect_barra(it.barras[i]);
                    if (!rd) continue;
                    const ImVec2 p0(px(rd->x0), py(rd->y1));
                    const ImVec2 p1(std::max(px(rd->x1), px(rd->x0) + 1.0f), std::max(py(rd->y0), py(rd->y1) + 1.0f));
                    if (p1.x < a.x || p0.x > b.x || p1.y < a.y || p0.y > b.y) continue;
                    if (!cabe(24)) break;
                    const bool sobre = pos_valida && io.MousePos.x >= p0.x && io.MousePos.x < p1.x &&
                                       io.MousePos.y >= p0.y && io.MousePos.y <= p1.y;
                    if (sobre) {
                        r.serie = k;
                        r.punto = i;
                        mejor = 0.0f;
                    }
                    if (it.solido) {
                        dl->AddRectFilled(p0, p1, sobre ? multiplicar_gamma(it.color, 1.25f).u32() : relleno, 2.0f);
                    } else {
                        dl->AddRectFilled(p0, p1, sobre ? multiplicar_lineal(it.color, 0.45f).u32_recto() : relleno);
                        dl->AddRect(p0, p1, color, 0.0f, 0, 1.0f);
                    }
                }
                break;
            }
            case TipoItem::Linea: {
                trazo.clear();
                float fase = 0.0f;
                auto vaciar = [&] {
                    // An anti-aliased thick line takes 4 vertices a point.
                    while (!trazo.empty() && !cabe(trazo.size() * 4 + 8)) trazo.resize(trazo.size() / 2);
                    if (trazo.size() >= 2) {
                        if (it.guion > 0.0f) {
                            for (std::size_t i = 1; i < trazo.size() && cabe(256); ++i)
                                dibujar_discontinua(dl, trazo[i - 1], trazo[i], color, it.grosor, it.guion, fase);
                        } else {
                            dl->AddPolyline(trazo.data(), static_cast<int>(trazo.size()), color, ImDrawFlags_None,
                                            it.grosor);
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
                    const ImVec2 p(px(x), py(y));
                    trazo.push_back(p);
                    if (pos_valida) {
                        const float dx = p.x - io.MousePos.x, dy = p.y - io.MousePos.y;
                        if (dx * dx + dy * dy < mejor) {
                            mejor = dx * dx + dy * dy;
                            r.serie = k;
                            r.punto = i;
                            marcado = p;
                        }
                    }
                }
                vaciar();
                break;
            }
            case TipoItem::Puntos: {
                const int segmentos = it.grosor <= 3.5f ? 8 : 12;
                for (std::size_t i = 0; i < it.puntos.size(); ++i) {
                    const auto [x, y] = it.puntos[i];
                    if (!finito(x) || !finito(y)) continue;
                    const ImVec2 p(px(x), py(y));
                    if (p.x < a.x - it.grosor || p.x > b.x + it.grosor || p.y < a.y - it.grosor || p.y > b.y + it.grosor)
                        continue;
                    if (!cabe(static_cast<std::size_t>(segmentos) * 2 + 2)) break;
                    dl->AddCircleFilled(p, it.grosor, color, segmentos);
                    if (pos_valida) {
                        const float dx = p.x - io.MousePos.x, dy = p.y - io.MousePos.y;
                        if (dx * dx + dy * dy < mejor) {
                            mejor = dx * dx + dy * dy;
                            r.serie = k;
                            r.punto = i;
                            marcado = p;
                        }
                    }
                }
                break;
            }
            case TipoItem::RefHorizontal:
            case TipoItem::RefVertical: {
                if (!finito(it.valor)) break;
                const bool hz = it.tipo == TipoItem::RefHorizontal;
                const ImVec2 p = hz ? ImVec2(a.x, py(it.valor)) : ImVec2(px(it.valor), a.y);
                const ImVec2 q = hz ? ImVec2(b.x, py(it.valor)) : ImVec2(px(it.valor), b.y);
                // The pointer within 4 points of the line, when nothing nearer: its name shows.
                const float d = hz ? std::fabs(io.MousePos.y - p.y) : std::fabs(io.MousePos.x - p.x);
                const bool visible = hz ? p.y >= a.y && p.y <= b.y : p.x >= a.x && p.x <= b.x;
                if (pos_valida && visible && !it.nombre.empty() && d <= 4.0f && d * d < mejor) {
                    mejor = d * d;
                    r.serie = k;
                    r.punto = 0;
                    marcado.reset();
                }
                float fase = 0.0f;
                if (it.guion > 0.0f) {
                    dibujar_discontinua(dl, p, q, color, 1.0f, it.guion, fase);
                } else {
                    dl->AddLine(p, q, color, 1.0f);
                }
                break;
            }
        }
    }
    if (marcado && r.serie && items[*r.serie].tipo != TipoItem::Barras) {
        dl->AddCircle(*marcado, 6.0f, paleta_.texto.u32(), 16, 1.5f);
    }
    dl->PopClipRect();
    dl->AddRect(a, b, paleta_.borde.u32());

    // The legend: named items, top-right; a click hides or shows an item.
    bool sobre_leyenda = false;
    if (leyenda_) {
        float ancho = 0.0f;
        int filas = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            bool repetido = false;
            for (std::size_t j = 0; j < k; ++j) repetido = repetido || items[j].nombre == items[k].nombre;
            if (items[k].nombre.empty() || repetido) continue;
            ancho = std::max(ancho, ancho_texto(items[k].nombre));
            ++filas;
        }
        if (filas > 0) {
            const float alto_fila = 16.0f;
            const ImVec2 l1(b.x - 6.0f, a.y + 6.0f + 8.0f + alto_fila * static_cast<float>(filas));
            const ImVec2 l0(std::max(l1.x - ancho - 34.0f, a.x), a.y + 6.0f);
            dl->AddRectFilled(l0, l1, multiplicar_gamma(paleta_.fondo_tarjeta, 0.75f).u32_recto(), 4.0f);
            dl->AddRect(l0, l1, paleta_.borde.u32(), 4.0f);
            float y = l0.y + 4.0f;
            for (std::size_t k = 0; k < items.size(); ++k) {
                bool repetido = false;
                for (std::size_t j = 0; j < k; ++j) repetido = repetido || items[j].nombre == items[k].nombre;
                if (items[k].nombre.empty() || repetido) continue;
                const ImVec2 f0(l0.x, y), f1(l1.x, y + alto_fila);
                const bool sobre = pos_valida && io.MousePos.x >= f0.x && io.MousePos.x < f1.x &&
                                   io.MousePos.y >= f0.y && io.MousePos.y < f1.y;
                sobre_leyenda = sobre_leyenda || sobre;
                const bool oculto = items[k].oculto;
                const ColorRgba c = oculto ? paleta_.texto_suave : items[k].color;
                const ImVec2 centro(l0.x + 12.0f, y + alto_fila * 0.5f);
                if (oculto) {
                    dl->AddCircle(centro, 4.0f, c.u32(), 12, 1.0f);
                } else {
                    dl->AddCircleFilled(centro, 4.0f, c.u32(), 12);
                }
                dl->AddText(fuente, 11.0f, ImVec2(l0.x + 22.0f, y + 2.0f),
                            (oculto ? paleta_.texto_suave : paleta_.texto).u32(), items[k].nombre.c_str());
                if (sobre && ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
                    auto& o = estado_.ocultos;
                    const auto pos = std::find(o.begin(), o.end(), items[k].nombre);
                    if (pos == o.end()) {
                        o.push_back(items[k].nombre);
                    } else {
                        o.erase(pos);
                    }
                }
                y += alto_fila;
            }
        }
    }

    if (r.serie && !activo && !sobre_leyenda) {
        const ItemPlot& it = items[*r.serie];
        std::string t;
        if (it.tipo == TipoItem::RefHorizontal || it.tipo == TipoItem::RefVertical) {
            t = it.nombre;
        } else if (it.tipo == TipoItem::Barras) {
            const BarraGrafico& br = it.barras[*r.punto];
            t = it.texto ? it.texto(*r.punto) : br.nombre + "\n" + numero_eje(br.altura);
        } else if (texto_punto_) {
            t = texto_punto_(*r.serie, *r.punto);
        } else {
            const auto [x, y] = it.puntos[*r.punto];
            t = it.nombre + "\nx: " + numero_eje(x) + "\ny: " + numero_eje(y);
        }
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(t.c_str());
        ImGui::EndTooltip();
    }
    return r;
}

// ---- The simple series charts ----------------------------------------------------------------

RespuestaGrafico grafico(const char* id, TipoGrafico tipo, std::span<const SerieGrafico> series, EstadoGrafico& estado,
                         const PaletaSuite& paleta, ImVec2 tamano, std::span<const std::string> categorias,
                         const TextoPuntoGrafico& texto_punto) {
    // Bars and points of the series, in buffers kept from frame to frame.
    thread_local std::vector<std::vector<BarraGrafico>> barras;
    thread_local std::vector<std::vector<PuntoGrafico>> puntos;
    const std::size_t n = series.size();
    if (barras.size() < n) barras.resize(n);
    if (puntos.size() < n) puntos.resize(n);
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
            const double ancho = 0.8 / static_cast<double>(std::max<std::size_t>(n, 1));
            std::vector<BarraGrafico>& bs = barras[s];
            bs.resize(serie.y.size());
            for (std::size_t i = 0; i < serie.y.size(); ++i) {
                bs[i].posicion = static_cast<double>(i) - 0.4 + ancho * (static_cast<double>(s) + 0.5);
                bs[i].altura = serie.y[i];
                bs[i].ancho = ancho;
            }
            TextoBarraGrafico texto = [&, s](std::size_t i) {
                return texto_punto ? texto_punto(s, i) : texto_punto_grafico(tipo, series[s], i, categorias);
            };
            plot.barras(serie.nombre, serie.color, bs, std::move(texto), true);
        } else {
            std::vector<PuntoGrafico>& ps = puntos[s];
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
    plot.texto_punto([&](std::size_t s, std::size_t i) {
        return texto_punto ? texto_punto(s, i) : texto_punto_grafico(tipo, series[s], i, categorias);
    });
    const RespuestaGrafico r = plot.mostrar();
    ImGui::PopID();
    return r;
}

}  // namespace velto
