// Charts drawn on the toolkit's draw list: bars, lines and scatter, with hover text, wheel
// zoom, drag pan and double-click reset.
#pragma once

#include <cstddef>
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

RespuestaGrafico grafico(const char* id, TipoGrafico tipo, std::span<const SerieGrafico> series, EstadoGrafico& estado,
                         const PaletaSuite& paleta, ImVec2 tamano = ImVec2(0.0f, 0.0f),
                         std::span<const std::string> categorias = {}, const TextoPuntoGrafico& texto_punto = {});

}  // namespace velto
