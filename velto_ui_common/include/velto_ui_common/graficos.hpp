// Charts drawn on the toolkit's draw list: bars, lines, points and reference lines, with
// hover text, a legend that hides items, axis titles and tick-label functions, wheel zoom,
// drag pan and double-click reset. `Plot` is the general form; `grafico` draws the simple
// series charts through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>

#include "velto_ui_common/tema.hpp"

namespace velto {

enum class TipoGrafico : unsigned char { Barras, Lineas, Dispersion };

struct SerieGrafico {
    std::string nombre;
    std::vector<double> x;  // bars: ignored, bars stand at 0, 1, 2 ...
    std::vector<double> y;
    ColorRgba color;
};

struct VistaGrafico {
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    friend bool operator==(const VistaGrafico&, const VistaGrafico&) = default;
};

struct EstadoGrafico {
    std::optional<VistaGrafico> vista;  // none: fitted to the data
    std::vector<std::string> ocultos;   // names of the items the legend hides
};

struct RespuestaGrafico {
    std::optional<std::size_t> serie;  // hovered point or bar
    std::optional<std::size_t> punto;
    bool vista_cambiada = false;
};

// The data's bounds with a margin; bars include zero and the half-slot around each bar.
VistaGrafico vista_ajustada(TipoGrafico tipo, std::span<const SerieGrafico> series);
// Round tick values (steps of 1, 2 or 5 times a power of ten) inside [min, max], about `objetivo` of them.
std::vector<double> marcas_eje(double min, double max, int objetivo);
// Zoom by factor (< 1 zooms in) keeping the point at fractions (fx, fy) of the view fixed.
VistaGrafico zoom_vista(const VistaGrafico& v, double fx, double fy, double factor);
// Shift by fractions of the view's width and height.
VistaGrafico desplazar_vista(const VistaGrafico& v, double dx, double dy);
// Hover text: "<serie>\nx: <x>\ny: <y>" (bars: the category label or index).
std::string texto_punto_grafico(TipoGrafico tipo, const SerieGrafico& serie, std::size_t punto,
                                std::span<const std::string> categorias);

// Hover text of a point or bar (serie, punto); none: texto_punto_grafico.
using TextoPuntoGrafico = std::function<std::string(std::size_t, std::size_t)>;

// ---- The general plot ----------------------------------------------------------------------

// sRGB channel to linear light and back (0..1).
float srgb_a_lineal(float c);
float lineal_a_srgb(float c);
// A premultiplied colour multiplied by k in linear light, alpha included (bars fill with
// their chart colour at 0.2 this way).
ColorRgba multiplicar_lineal(ColorRgba c, float k);
// An opaque colour brightened by k in linear light, each channel limited to 255.
ColorRgba aclarar_lineal(ColorRgba c, float k);

struct BarraGrafico {
    double posicion = 0.0;  // on the category axis
    double altura = 0.0;
    double ancho = 0.5;     // in category-axis units
    double base = 0.0;      // where the bar starts on the value axis
    bool horizontal = false;  // drawn along the x axis
    std::string nombre;
};
using PuntoGrafico = std::pair<double, double>;
// Hover text of bar i of a bar chart.
using TextoBarraGrafico = std::function<std::string(std::size_t)>;
// Tick label of a value on an axis.
using EtiquetaMarcaGrafico = std::function<std::string(double)>;

// The view state of a plot, kept under its identity in the current toolkit context, so that
// every plot keeps its own pan, zoom and hidden legend entries from frame to frame.
EstadoGrafico& estado_grafico(ImGuiID id);
// The identity of a plot made from a fixed text and a salt (a widget's id).
ImGuiID id_grafico(std::string_view literal, std::string_view sal);
// Forgets the plot states of the current toolkit context (tests; a context that ends).
void olvidar_estados_graficos();

// What the caller hands a plot, kept until mostrar(). Data spans are read at mostrar(): they
// must outlive the call. The item list is one buffer reused from frame to frame.
class Plot {
public:
    Plot(ImGuiID id, ImVec2 tamano, const PaletaSuite& paleta);
    Plot(EstadoGrafico& estado, const char* id_toolkit, ImVec2 tamano, const PaletaSuite& paleta);
    Plot(const Plot&) = delete;
    Plot& operator=(const Plot&) = delete;

    // The wheel does not zoom or pan: it scrolls what holds the plot (Ctrl+wheel zooms).
    Plot& sin_rueda() { rueda_ = false; return *this; }
    Plot& leyenda() { leyenda_ = true; return *this; }
    Plot& incluir_x(double x);
    Plot& incluir_y(double y);
    Plot& titulo_x(std::string_view t) { titulo_x_ = t; return *this; }
    Plot& titulo_y(std::string_view t) { titulo_y_ = t; return *this; }
    // Tick labels of an axis; enteras puts the ticks on whole numbers only (categories).
    Plot& etiquetas_x(EtiquetaMarcaGrafico f, bool enteras = false);
    Plot& etiquetas_y(EtiquetaMarcaGrafico f, bool enteras = false);
    // The automatic view given by the caller instead of the data's bounds.
    Plot& vista_automatica(const VistaGrafico& v) { vista_auto_ = v; return *this; }

    // A bar chart: the bars fill with the colour at 20 % in linear light and are outlined in
    // it (solido: filled with the colour itself, no outline).
    void barras(std::string_view nombre, ColorRgba color, std::span<const BarraGrafico> barras,
                TextoBarraGrafico texto = {}, bool solido = false);
    // guion 0: solid; else dashed with dashes (and gaps) of that length.
    void linea(std::string_view nombre, std::span<const PuntoGrafico> puntos, float grosor, ColorRgba color,
               float guion = 0.0f);
    void puntos(std::string_view nombre, std::span<const PuntoGrafico> puntos, float radio, ColorRgba color);
    void referencia_horizontal(std::string_view nombre, double y, ColorRgba color, float guion);
    void referencia_vertical(std::string_view nombre, double x, ColorRgba color, float guion);
    // Custom hover text of an item's point (lines and points).
    void texto_punto(std::function<std::string(std::size_t item, std::size_t punto)> f) { texto_punto_ = std::move(f); }

    // Lays the plot out in its size and draws it; the hovered item and element.
    RespuestaGrafico mostrar();

private:
    EstadoGrafico& estado_;
    std::string id_toolkit_;
    ImVec2 tamano_;
    const PaletaSuite& paleta_;
    bool rueda_ = true;
    bool leyenda_ = false;
    std::string titulo_x_, titulo_y_;
    EtiquetaMarcaGrafico etiqueta_x_, etiqueta_y_;
    bool enteras_x_ = false, enteras_y_ = false;
    std::optional<VistaGrafico> vista_auto_;
    double inc_x0_, inc_x1_, inc_y0_, inc_y1_;
    std::function<std::string(std::size_t, std::size_t)> texto_punto_;
    std::size_t n_items_ = 0;
};

RespuestaGrafico grafico(const char* id, TipoGrafico tipo, std::span<const SerieGrafico> series, EstadoGrafico& estado,
                         const PaletaSuite& paleta, ImVec2 tamano = ImVec2(0.0f, 0.0f),
                         std::span<const std::string> categorias = {}, const TextoPuntoGrafico& texto_punto = {});

}  // namespace velto
