// The suite's icon set, drawn instead of loaded: 48 line glyphs, the programs' logos and the
// 32 x 32 window icon. The shapes are computed as data first so they can be checked without
// a painter.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "velto_ui_common/color.hpp"
#include "velto_servicios/modulos.hpp"

namespace velto {

// The kind's colour as an opaque RGBA colour.
constexpr ColorRgba color_modulo(TipoModuloSuite tipo) {
    const ColorRgb c = color_rgb(tipo);
    return ColorRgba{c.r, c.g, c.b, 255};
}

enum class IconoSuite : std::uint8_t {
    Nuevo = 0, Abrir, Guardar, Deshacer, Rehacer, CajaCruzada, Tabla, ListaCruz, Copiar, Buscar,
    OrdenAscendente, OrdenDescendente, Mas, Menos, CajaDoble, Fx, FxAlterno, Paso, Enlazar,
    TablaReglas, Radio, Teclado, Sigma, MarcoCirculo, Moneda, Pregunta, Letra, Reloj,
    BuscarAlterno, Pi, GraficoBarras, Pantalla, Globo, Embudo, Numeral, GraficoBarrasAlterno,
    TablaAlterna, Recargar, Exportar, Ejecutar, EjecutarHasta, Nodos, Codigo, Carpeta, Pdf,
    VentanaTitulo, Descargar, Ayuda,
};
inline constexpr int kNumIconos = 48;
// The icon of number n, 0 to kNumIconos - 1.
inline IconoSuite glifo(int n) { return static_cast<IconoSuite>(n); }

struct FormaIcono {
    enum class Tipo : std::uint8_t { Linea, Rectangulo, RectanguloRelleno, Circulo, CirculoRelleno,
                                     TrianguloRelleno, Texto };
    Tipo tipo = Tipo::Linea;
    ImVec2 a{};          // line start, rectangle min, circle centre, triangle 1, text centre
    ImVec2 b{};          // line end, rectangle max, triangle 2
    ImVec2 c{};          // triangle 3
    float radio = 0.0f;  // corner radius or circle radius
    float grosor = 0.0f;
    float tam_texto = 0.0f;
    std::string_view texto;
    ColorRgba color;
};

// Shapes of one glyph in the rectangle [min, max], in painting order.
std::vector<FormaIcono> formas_glifo_icono(ImVec2 min, ImVec2 max, IconoSuite icono, ColorRgba color);
// Shapes of a program's logo in the rectangle [min, max], in painting order.
std::vector<FormaIcono> formas_icono_modulo(ImVec2 min, ImVec2 max, TipoModuloSuite tipo);

void pintar_formas(ImDrawList* lista, const std::vector<FormaIcono>& formas);
void pintar_glifo_icono(ImDrawList* lista, ImVec2 min, ImVec2 max, IconoSuite icono, ColorRgba color);
void pintar_icono_modulo(ImDrawList* lista, ImVec2 min, ImVec2 max, TipoModuloSuite tipo);

struct IconoVentana {
    int ancho = 0;
    int alto = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top, R G B A per pixel
};

IconoVentana crear_icono_ventana(TipoModuloSuite tipo);

}  // namespace velto
