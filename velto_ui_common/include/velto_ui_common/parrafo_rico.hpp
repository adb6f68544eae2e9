// Rich paragraphs: runs of text that each keep their own size, style, colour, underline and
// background, laid out as one paragraph wrapped at a width, with "…" closing the last line
// when a line limit cuts the text; and rows of small widgets that wrap onto further lines
// when the space is narrow.
//
// The layout is a pure function of the runs, the width and a measuring function, so it can
// be checked without a toolkit context; the drawing only paints a layout.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "velto_ui_common/color.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace velto {

struct TramoRico {
    std::string texto;  // "\n" starts a new line
    float tam = 13.0f;
    EstiloFuente estilo = EstiloFuente::Normal;
    bool cursiva = false;
    ColorRgba color{15, 23, 42, 255};
    std::optional<ColorRgba> fondo;
    std::optional<ColorRgba> subrayado;  // colour of a 1.0 line under the text
};

// One piece of one run on one line; x is measured from the paragraph's left edge.
struct PiezaParrafo {
    std::size_t tramo = 0;
    std::string texto;
    float x = 0.0f;
    float ancho = 0.0f;
};

struct LineaParrafo {
    std::vector<PiezaParrafo> piezas;
    float y = 0.0f;      // top of the line from the paragraph's top
    float alto = 0.0f;   // the largest size on the line (the size of its first run when empty)
    float ancho = 0.0f;  // up to the end of the last piece
};

struct DisposicionParrafo {
    std::vector<LineaParrafo> lineas;
    float ancho = 0.0f;  // widest line
    float alto = 0.0f;
    bool recortado = false;  // the line limit cut the text and "…" closes the last line
};

// Width of a text set in a run's style.
using MedidaTramo = std::function<float(std::string_view texto, const TramoRico& tramo)>;

// Lays the runs out in order, breaking lines at blanks so that no line is wider than
// `ancho`; a word wider than a whole line is cut between characters. Blanks at the start of
// a wrapped line are dropped. When more than `max_lineas` lines would be needed, the text
// stops at the last allowed line, which ends in "…" (in the style of the run it ends in),
// characters being taken off its end until the mark fits.
DisposicionParrafo disponer_parrafo(std::span<const TramoRico> tramos, float ancho, const MedidaTramo& medir,
                                    std::size_t max_lineas = std::numeric_limits<std::size_t>::max());

// The measure of the suite's fonts (`medir_texto`); needs a toolkit context.
float medida_fuentes_suite(std::string_view texto, const TramoRico& tramo);

// Lays the runs out at `ancho` with the suite's fonts, takes its place in the current window
// (the layout's size, at least `ancho` wide when `ocupar_ancho`) and paints it: backgrounds,
// text (slanted for italics), underlines. Returns the layout.
DisposicionParrafo parrafo_rico(std::span<const TramoRico> tramos, float ancho,
                                std::size_t max_lineas = std::numeric_limits<std::size_t>::max(),
                                bool ocupar_ancho = false);
// Takes the place of a layout already made in the current window (its size, at least
// `ancho_minimo` wide) and paints it there.
void colocar_parrafo(std::span<const TramoRico> tramos, const DisposicionParrafo& disposicion,
                     float ancho_minimo = 0.0f);
// Paints a layout with its top-left corner at `origen`.
void pintar_parrafo(ImDrawList* lista, ImVec2 origen, std::span<const TramoRico> tramos,
                    const DisposicionParrafo& disposicion);

// ---- rows that wrap ------------------------------------------------------------------------

// Where the next item of a wrapping row goes: on the same line when it fits before `limite`
// (the right edge), else at the start of a new line. The first item of a row always stays.
bool cabe_en_la_linea(float x_fin_anterior, float espacio, float ancho_item, float limite);

// A row of widgets that wraps: call `siguiente` with each widget's width before drawing it.
class FilaEnvuelta {
public:
    FilaEnvuelta();
    // Wrapping at `limite`, a screen x.
    explicit FilaEnvuelta(float limite) : limite_(limite) {}
    void siguiente(float ancho_item);

private:
    float limite_ = 0.0f;
    bool primero_ = true;
};

// A small button inside a wrapping row; `color_texto` paints its label when given.
bool boton_pequeno_envuelto(FilaEnvuelta& fila, const char* etiqueta,
                            std::optional<ColorRgba> color_texto = std::nullopt);

}  // namespace velto
