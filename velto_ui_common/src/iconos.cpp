// The suite's glyphs, program logos and window icons.
#include "velto_ui_common/iconos.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
namespace {

using Tipo = FormaIcono::Tipo;

// Collects shapes in coordinates relative to an origin.
struct Lienzo {
    // Added to each coordinate as a shape is stored, so moving it later affects new shapes only.
    // The module icons rely on this to draw the tile from its corner and then the picture from an
    // inset.
    ImVec2 o;
    // Ink of strokes, triangles and text. The filled rectangles and discs take their own colour
    // instead, so one picture can mix several.
    ColorRgba color;
    std::vector<FormaIcono> formas;

    ImVec2 p(float x, float y) const { return ImVec2(o.x + x, o.y + y); }
    // The positional initializer follows the order of FormaIcono's fields: kind, points a, b and
    // c, radius, stroke width, text size, text, colour. A field added or moved there shifts the
    // values in each of these helpers.
    void linea(float x1, float y1, float x2, float y2, float g) {
        formas.push_back({Tipo::Linea, p(x1, y1), p(x2, y2), {}, 0.0f, g, 0.0f, {}, color});
    }
    void rect(float x1, float y1, float x2, float y2, float radio, float g) {
        formas.push_back({Tipo::Rectangulo, p(x1, y1), p(x2, y2), {}, radio, g, 0.0f, {}, color});
    }
    void rect_relleno(float x1, float y1, float x2, float y2, float radio, ColorRgba c) {
        formas.push_back({Tipo::RectanguloRelleno, p(x1, y1), p(x2, y2), {}, radio, 0.0f, 0.0f, {}, c});
    }
    // Only the centre goes through p(); the radius is a length and must not be shifted by the
    // origin.
    void circulo(float cx, float cy, float r, float g) {
        formas.push_back({Tipo::Circulo, p(cx, cy), {}, {}, r, g, 0.0f, {}, color});
    }
    void circulo_relleno(float cx, float cy, float r, ColorRgba c) {
        formas.push_back({Tipo::CirculoRelleno, p(cx, cy), {}, {}, r, 0.0f, 0.0f, {}, c});
    }
    void triangulo(float x1, float y1, float x2, float y2, float x3, float y3) {
        formas.push_back({Tipo::TrianguloRelleno, p(x1, y1), p(x2, y2), p(x3, y3), 0.0f, 0.0f, 0.0f, {}, color});
    }
    // The point is the centre of the text, not its corner; pintar_formas measures the text and
    // moves it back by half. Callers pass string literals, whose characters stay valid however
    // long the shapes are kept.
    void texto(std::string_view t, float cx, float cy, float tam) {
        formas.push_back({Tipo::Texto, p(cx, cy), {}, {}, 0.0f, 0.0f, tam, t, color});
    }
};

constexpr float G = 1.35f;  // regular stroke
constexpr float F = 1.10f;  // fine stroke

// Glyph numbers drawn by another glyph's picture.
IconoSuite picture_of(IconoSuite i) {
    // One lookup is enough because none of the four targets is itself an alias.
    switch (i) {
        case IconoSuite::TablaAlterna: return IconoSuite::Tabla;
        case IconoSuite::BuscarAlterno: return IconoSuite::Buscar;
        case IconoSuite::FxAlterno: return IconoSuite::Fx;
        case IconoSuite::GraficoBarrasAlterno: return IconoSuite::GraficoBarras;
        default: return i;
    }
}

// Coordinates are fractions of the inner box, so a glyph scales with it, while strokes, corner
// radii and a few small offsets are plain pixels and keep their size. With w = 17, 0.08f * w puts
// an edge 1.36 pixels from the left. Shapes are stored in painting order, later ones on top.
void glifo(Lienzo& l, IconoSuite icono, float w, float h) {
    // Centred upright frame, 68% of the width and 84% of the height, shared by the glyphs that put
    // a sign inside a card.
    auto tarjeta = [&](float g) { l.rect(0.16f * w, 0.08f * h, 0.84f * w, 0.92f * h, 2, g); };
    switch (picture_of(icono)) {
        case IconoSuite::Nuevo:
            l.rect(0.15f * w, 0.05f * h, 0.85f * w, 0.95f * h, 1, G);
            l.linea(0.32f * w, 0.55f * h, 0.68f * w, 0.55f * h, G);
            l.linea(0.5f * w, 0.37f * h, 0.5f * w, 0.73f * h, G);
            break;
        case IconoSuite::Abrir:
            l.rect(0.08f * w, 0.3f * h, 0.92f * w, 0.9f * h, 1, G);
            l.linea(0.16f * w, 0.3f * h, 0.28f * w, 0.14f * h, G);
            l.linea(0.28f * w, 0.14f * h, 0.5f * w, 0.14f * h, G);
            break;
        case IconoSuite::Guardar:
            // The vertical margin is also taken from w, so it equals the side margin when the box
            // is not square: with w = 20 and h = 30 the frame runs from 1.6 to 28.4 in y, 1.6
            // pixels from each edge.
            l.rect(0.08f * w, 0.08f * w, 0.92f * w, h - 0.08f * w, 1, G);
            // The x limits are 20% in from each side of the body, which is 0.84 w wide: 0.08 + 0.2
            // * 0.84 = 0.248.
            l.rect(0.248f * w, 0.08f * w, 0.752f * w, 0.38f * h + 0.0192f * w, 0, F);
            l.rect_relleno(0.2648f * w, 0.66f * h - 0.0256f * w, 0.7352f * w, h - 0.08f * w, 0, l.color);
            break;
        case IconoSuite::Deshacer:
            l.linea(0.16f * w, 0.36f * h, 0.82f * w, 0.36f * h, G);
            l.linea(0.82f * w, 0.36f * h, 0.82f * w, 0.76f * h, G);
            l.linea(0.82f * w, 0.76f * h, 0.5f * w, 0.76f * h, G);
            l.linea(0.16f * w, 0.36f * h, 0.36f * w, 0.18f * h, G);
            l.linea(0.16f * w, 0.36f * h, 0.36f * w, 0.54f * h, G);
            break;
        case IconoSuite::Rehacer:
            l.linea(0.18f * w, 0.36f * h, 0.84f * w, 0.36f * h, G);
            l.linea(0.18f * w, 0.36f * h, 0.18f * w, 0.76f * h, G);
            l.linea(0.18f * w, 0.76f * h, 0.5f * w, 0.76f * h, G);
            l.linea(0.84f * w, 0.36f * h, 0.64f * w, 0.18f * h, G);
            l.linea(0.84f * w, 0.36f * h, 0.64f * w, 0.54f * h, G);
            break;
        case IconoSuite::CajaCruzada:
            l.rect(0.08f * w, 0.08f * w, 0.92f * w, h - 0.08f * w, 2, G);
            // The cross starts 22% of the frame's width inside it: 0.08 + 0.22 * 0.84 = 0.2648.
            // The same inset from w is used in y, as for the frame.
            l.linea(0.2648f * w, 0.2648f * w, 0.7352f * w, h - 0.2648f * w, G);
            l.linea(0.7352f * w, 0.2648f * w, 0.2648f * w, h - 0.2648f * w, G);
            break;
        case IconoSuite::Tabla:
            l.rect(0.08f * w, 0.08f * w, 0.92f * w, h - 0.08f * w, 1, G);
            l.linea(0.08f * w, 0.5f * h, 0.92f * w, 0.5f * h, F);
            l.linea(0.5f * w, 0.08f * w, 0.5f * w, h - 0.08f * w, F);
            break;
        case IconoSuite::ListaCruz:
            l.linea(0.12f * w, 0.22f * h, 0.65f * w, 0.22f * h, G);
            l.linea(0.12f * w, 0.5f * h, 0.65f * w, 0.5f * h, G);
            l.linea(0.12f * w, 0.78f * h, 0.65f * w, 0.78f * h, G);
            // The cross is 5 pixels wide and high at any icon size, around a centre that does
            // scale.
            l.linea(0.75f * w - 2.5f, 0.5f * h - 2.5f, 0.75f * w + 2.5f, 0.5f * h + 2.5f, G);
            l.linea(0.75f * w + 2.5f, 0.5f * h - 2.5f, 0.75f * w - 2.5f, 0.5f * h + 2.5f, G);
            break;
        case IconoSuite::Copiar:
            l.rect(0.08f * w, 0.08f * h, 0.72f * w, 0.72f * h, 1, F);
            l.rect(0.28f * w, 0.28f * h, 0.92f * w, 0.92f * h, 1, G);
            break;
        case IconoSuite::Buscar:
            l.circulo(0.4f * w, 0.4f * h, 0.26f * w, G);
            // The handle leaves the lens on its diagonal, just outside the rim: each offset is
            // 0.72 of the radius, 0.72 * 0.26 = 0.1872, against about 0.707 for a point on the
            // circle. The y offset uses w because the radius does.
            l.linea(0.5872f * w, 0.4f * h + 0.1872f * w, 0.92f * w, 0.92f * h, G);
            break;
        case IconoSuite::OrdenAscendente:
            l.linea(0.24f * w, 0.86f * h, 0.24f * w, 0.14f * h, G);
            l.linea(0.24f * w, 0.14f * h, 0.1f * w, 0.3f * h, G);
            l.linea(0.24f * w, 0.14f * h, 0.38f * w, 0.3f * h, G);
            l.linea(0.56f * w, 0.24f * h, 0.72f * w, 0.24f * h, G);
            l.linea(0.56f * w, 0.5f * h, 0.82f * w, 0.5f * h, G);
            l.linea(0.56f * w, 0.76f * h, 0.94f * w, 0.76f * h, G);
            break;
        case IconoSuite::OrdenDescendente:
            // Mirror of the ascending glyph: the arrow head moves to the bottom and the three bars
            // shorten downwards instead of lengthening.
            l.linea(0.24f * w, 0.14f * h, 0.24f * w, 0.86f * h, G);
            l.linea(0.24f * w, 0.86f * h, 0.1f * w, 0.7f * h, G);
            l.linea(0.24f * w, 0.86f * h, 0.38f * w, 0.7f * h, G);
            l.linea(0.56f * w, 0.24f * h, 0.94f * w, 0.24f * h, G);
            l.linea(0.56f * w, 0.5f * h, 0.82f * w, 0.5f * h, G);
            l.linea(0.56f * w, 0.76f * h, 0.72f * w, 0.76f * h, G);
            break;
        case IconoSuite::Mas:
            l.linea(0.2f * w, 0.5f * h, 0.8f * w, 0.5f * h, G);
            l.linea(0.5f * w, 0.2f * h, 0.5f * w, 0.8f * h, G);
            break;
        case IconoSuite::Menos:
            l.linea(0.2f * w, 0.5f * h, 0.8f * w, 0.5f * h, G);
            break;
        case IconoSuite::CajaDoble:
            l.rect(0.06f * w, 0.26f * h, 0.94f * w, 0.74f * h, 1, G);
            // The divider stops 2 pixels short of the frame at both ends.
            l.linea(0.5f * w, 0.26f * h + 2, 0.5f * w, 0.74f * h - 2, F);
            break;
        case IconoSuite::Fx:
            // The size follows the height between 11 and 20: h = 10 gives 8.5, raised to 11, and h
            // = 30 gives 25.5, cut to 20.
            l.texto("fx", 0.5f * w, 0.5f * h, std::min(std::max(0.85f * h, 11.0f), 20.0f));
            break;
        case IconoSuite::Paso:
            l.linea(0.16f * w, 0.18f * h, 0.16f * w, 0.82f * h, G);
            l.linea(0.16f * w, 0.18f * h, 0.62f * w, 0.5f * h, G);
            l.linea(0.16f * w, 0.82f * h, 0.62f * w, 0.5f * h, G);
            l.linea(0.8f * w, 0.18f * h, 0.8f * w, 0.82f * h, G);
            break;
        case IconoSuite::Enlazar:
            l.rect(0.06f * w, 0.12f * h, 0.45f * w, 0.68f * h, 1, F);
            l.rect(0.55f * w, 0.32f * h, 0.94f * w, 0.88f * h, 1, F);
            l.linea(0.45f * w, 0.5f * h, 0.55f * w, 0.5f * h, G);
            break;
        case IconoSuite::TablaReglas:
            l.rect(0.1f * w, 0.1f * w, 0.9f * w, h - 0.1f * w, 1, F);
            l.linea(0.1f * w, 0.42f * h, 0.9f * w, 0.42f * h, F);
            l.linea(0.42f * w, 0.1f * w, 0.42f * w, h - 0.1f * w, F);
            break;
        case IconoSuite::Radio:
            l.circulo(0.5f * w, 0.5f * h, 0.3f * w, G);
            l.circulo_relleno(0.56f * w, 0.5f * h, 0.14f * w, l.color);
            break;
        case IconoSuite::Teclado:
            l.rect(0.08f * w, 0.24f * h, 0.92f * w, 0.76f * h, 2, G);
            l.linea(0.08f * w + 3, 0.76f * h - 3, 0.92f * w - 3, 0.76f * h - 3, F);
            break;
        case IconoSuite::Sigma:
            l.linea(0.84f * w, 0.14f * h, 0.2f * w, 0.14f * h, G);
            l.linea(0.2f * w, 0.14f * h, 0.54f * w, 0.5f * h, G);
            l.linea(0.54f * w, 0.5f * h, 0.2f * w, 0.86f * h, G);
            l.linea(0.2f * w, 0.86f * h, 0.84f * w, 0.86f * h, G);
            break;
        case IconoSuite::MarcoCirculo:
            tarjeta(G);
            l.circulo(0.5f * w, 0.5f * h, 0.16f * w, F);
            break;
        case IconoSuite::Moneda:
            tarjeta(G);
            // The floor keeps the sign readable in small icons: h = 12 would give 6.96 and gets 9,
            // while h = 20 gives 11.6.
            l.texto("$", 0.5f * w, 0.5f * h, std::max(0.58f * h, 9.0f));
            break;
        case IconoSuite::Pregunta:
            tarjeta(G);
            l.texto("?", 0.5f * w, 0.5f * h, std::max(0.58f * h, 9.0f));
            break;
        case IconoSuite::Letra:
            tarjeta(G);
            l.texto("A", 0.5f * w, 0.5f * h, std::max(0.58f * h, 9.0f));
            break;
        case IconoSuite::Reloj:
            l.circulo(0.5f * w, 0.5f * h, 0.34f * w, G);
            l.linea(0.5f * w, 0.5f * h, 0.5f * w, 0.3f * h, F);
            l.linea(0.5f * w, 0.5f * h, 0.66f * w, 0.5f * h, F);
            break;
        case IconoSuite::Pi:
            tarjeta(F);
            l.linea(0.32f * w, 0.36f * h, 0.68f * w, 0.36f * h, G);
            l.linea(0.42f * w, 0.36f * h, 0.42f * w, 0.68f * h, G);
            l.linea(0.59f * w, 0.36f * h, 0.59f * w, 0.68f * h, G);
            break;
        case IconoSuite::GraficoBarras:
            l.rect(0.14f * w, 0.1f * h, 0.86f * w, 0.9f * h, 2, F);
            l.linea(0.36f * w, 0.7f * h, 0.36f * w, 0.5f * h, G);
            l.linea(0.5f * w, 0.7f * h, 0.5f * w, 0.32f * h, G);
            l.linea(0.64f * w, 0.7f * h, 0.64f * w, 0.44f * h, G);
            break;
        case IconoSuite::Pantalla:
            l.rect(0.08f * w, 0.14f * h, 0.92f * w, 0.76f * h, 1, G);
            l.linea(0.5f * w, 0.76f * h, 0.32f * w, 0.94f * h, F);
            l.linea(0.5f * w, 0.76f * h, 0.68f * w, 0.94f * h, F);
            break;
        case IconoSuite::Globo:
            l.circulo(0.5f * w, 0.5f * h, 0.34f * w, F);
            l.linea(0.18f * w, 0.5f * h, 0.82f * w, 0.5f * h, F);
            l.linea(0.5f * w, 0.16f * h, 0.5f * w, 0.84f * h, F);
            break;
        case IconoSuite::Embudo:
            l.linea(0.12f * w, 0.16f * h, 0.88f * w, 0.16f * h, G);
            l.linea(0.12f * w, 0.16f * h, 0.4f * w, 0.54f * h, G);
            l.linea(0.88f * w, 0.16f * h, 0.6f * w, 0.54f * h, G);
            l.linea(0.4f * w, 0.54f * h, 0.4f * w, 0.88f * h, G);
            l.linea(0.6f * w, 0.54f * h, 0.6f * w, 0.88f * h, G);
            break;
        case IconoSuite::Numeral:
            l.rect(0.08f * w, 0.14f * h, 0.92f * w, 0.86f * h, 2, F);
            l.texto("#", 0.5f * w, 0.5f * h, std::max(0.62f * h, 10.0f));
            break;
        case IconoSuite::Recargar:
            l.circulo(0.5f * w, 0.5f * h, 0.3f * w, G);
            l.linea(0.64f * w, 0.14f * h, 0.84f * w, 0.26f * h, G);
            break;
        case IconoSuite::Exportar:
            l.rect(0.12f * w, 0.12f * w, 0.88f * w, h - 0.12f * w, 1, F);
            // The arrow's tip lies 1.5 pixels inside the frame's top right corner, so its stroke
            // does not merge with the frame. The two lines after it start at that same point and
            // form the head.
            l.linea(0.38f * w, 0.62f * h, 0.88f * w - 1.5f, 0.12f * w + 1.5f, G);
            l.linea(0.88f * w - 1.5f, 0.12f * w + 1.5f, 0.6f * w, 0.12f * w + 1.5f, G);
            l.linea(0.88f * w - 1.5f, 0.12f * w + 1.5f, 0.88f * w - 1.5f, 0.28f * h + 0.12f * w, G);
            break;
        case IconoSuite::Ejecutar:
            l.triangulo(0.22f * w, 0.14f * h, 0.84f * w, 0.5f * h, 0.22f * w, 0.86f * h);
            break;
        case IconoSuite::EjecutarHasta:
            l.triangulo(0.14f * w, 0.18f * h, 0.58f * w, 0.5f * h, 0.14f * w, 0.82f * h);
            l.linea(0.78f * w, 0.18f * h, 0.78f * w, 0.82f * h, 2.0f);
            break;
        case IconoSuite::Nodos:
            // The links go first so that the discs cover their ends.
            l.linea(0.2f * w, 0.24f * h, 0.8f * w, 0.5f * h, F);
            l.linea(0.2f * w, 0.76f * h, 0.8f * w, 0.5f * h, F);
            l.circulo_relleno(0.2f * w, 0.24f * h, 0.14f * w, l.color);
            l.circulo_relleno(0.2f * w, 0.76f * h, 0.14f * w, l.color);
            l.circulo_relleno(0.8f * w, 0.5f * h, 0.16f * w, l.color);
            break;
        case IconoSuite::Codigo:
            l.linea(0.28f * w, 0.24f * h, 0.08f * w, 0.5f * h, G);
            l.linea(0.08f * w, 0.5f * h, 0.28f * w, 0.76f * h, G);
            l.linea(0.72f * w, 0.24f * h, 0.92f * w, 0.5f * h, G);
            l.linea(0.92f * w, 0.5f * h, 0.72f * w, 0.76f * h, G);
            l.linea(0.58f * w, 0.18f * h, 0.42f * w, 0.82f * h, F);
            break;
        case IconoSuite::Carpeta:
            l.rect(0.08f * w, 0.28f * h, 0.92f * w, 0.88f * h, 1, G);
            l.linea(0.08f * w, 0.28f * h, 0.2f * w, 0.14f * h, G);
            l.linea(0.2f * w, 0.14f * h, 0.48f * w, 0.14f * h, G);
            l.linea(0.48f * w, 0.14f * h, 0.56f * w, 0.28f * h, G);
            break;
        case IconoSuite::Pdf:
            l.rect(0.14f * w, 0.08f * h, 0.86f * w, 0.92f * h, 1, G);
            // The band is a weakened shade of the ink, since the letters painted over it use the
            // full ink and would vanish on a band of the same colour.
            l.rect_relleno(0.14f * w, 0.46f * h, 0.86f * w, 0.78f * h, 0, multiplicar_gamma(l.color, 0.32f));
            l.texto("PDF", 0.5f * w, 0.62f * h, std::max(0.3f * h, 7.5f));
            break;
        case IconoSuite::VentanaTitulo:
            l.rect(0.1f * w, 0.12f * h, 0.9f * w, 0.88f * h, 1, F);
            // Heights inside the window are fractions of its 0.76 h: the bar ends at 0.12 + 0.28 *
            // 0.76 = 0.3328, and the lines below sit at 0.52 and 0.74 of it, giving 0.5152 and
            // 0.6824.
            l.rect_relleno(0.1f * w, 0.12f * h, 0.9f * w, 0.3328f * h, 0, multiplicar_gamma(l.color, 0.55f));
            l.linea(0.22f * w, 0.5152f * h, 0.78f * w, 0.5152f * h, F);
            l.linea(0.22f * w, 0.6824f * h, 0.5f * w, 0.6824f * h, F);
            break;
        case IconoSuite::Descargar:
            l.rect(0.12f * w, 0.5f * h, 0.88f * w, 0.88f * h, 1, G);
            l.linea(0.5f * w, 0.1f * h, 0.5f * w, 0.64f * h, G);
            l.linea(0.34f * w, 0.5f * h, 0.5f * w, 0.66f * h, G);
            l.linea(0.66f * w, 0.5f * h, 0.5f * w, 0.66f * h, G);
            break;
        case IconoSuite::Ayuda:
            l.circulo(0.5f * w, 0.5f * h, 0.4f * w, G);
            l.texto("?", 0.5f * w, 0.48f * h, std::max(0.68f * h, 10.0f));
            break;
        // A value with no picture adds no shapes, so the caller gets an empty list and painting it
        // draws nothing.
        default:
            break;
    }
}

}  // namespace

// Leaves 1.5 pixels free on each side so that strokes centred on the outer edges stay in the box.
// A box 20 pixels wide gives w = 17; a side must exceed 3 pixels for its inner size to be
// positive.
std::vector<FormaIcono> formas_glifo_icono(ImVec2 min, ImVec2 max, IconoSuite icono, ColorRgba color) {
    Lienzo l{ImVec2(min.x + 1.5f, min.y + 1.5f), color, {}};
    const float w = (max.x - min.x) - 3.0f;
    const float h = (max.y - min.y) - 3.0f;
    glifo(l, icono, w, h);
    // The move is needed: a member of a local object is not moved implicitly on return, so the
    // vector would be copied.
    return std::move(l.formas);
}

// Works in two stages on one Lienzo: first the tile, a faint fill and an outline measured from the
// box's corner, then the module's picture, measured from an inset origin. The fill has to be
// stored first because pintar_formas paints in list order.
std::vector<FormaIcono> formas_icono_modulo(ImVec2 min, ImVec2 max, TipoModuloSuite tipo) {
    const ColorRgba c = color_modulo(tipo);
    const float W = max.x - min.x;
    const float H = max.y - min.y;
    Lienzo l{min, c, {}};
    l.rect_relleno(0, 0, W, H, 4, multiplicar_gamma(c, 0.18f));
    // Outline lying inside the rectangle.
    l.rect(0.55f, 0.55f, W - 0.55f, H - 0.55f, 4, 1.1f);
    // The margin comes from the width for both axes. A box of 40 by 40 gives m = 8.8 and a picture
    // of 22.4 by 22.4.
    const float m = 0.22f * W;
    // The tile's shapes already hold absolute points, so they stay where they are.
    l.o = ImVec2(min.x + m, min.y + m);
    const float bw = W - 2 * m;
    const float bh = H - 2 * m;
    constexpr float S = 1.25f;
    // There is no default: a value outside these cases yields the bare tile.
    switch (tipo) {
        case TipoModuloSuite::Marvo: {
            // Two squares of 42% leave a gap of 16% between them: with bw = 22.4, lado is 9.408,
            // x2 is 12.992 and the gap is 3.584.
            const float lado = 0.42f * bw;
            const float x2 = bw - lado;
            const float y2 = bh - lado;
            l.rect_relleno(0, 0, lado, lado, 1, rgb(0x28B472));
            l.rect_relleno(x2, 0, bw, lado, 1, rgb(0x3898EC));
            l.rect_relleno(0, y2, lado, bh, 1, rgb(0xE5A93B));
            l.rect_relleno(x2, y2, bw, bh, 1, c);
            break;
        }
        case TipoModuloSuite::Tabro:
            l.rect(0, 0, bw, bh, 1, S);
            // Stored after the frame so that the header band covers the frame's top stroke.
            l.rect_relleno(0, 0, bw, 0.34f * bh, 0, c);
            l.linea(0.45f * bw, 0.34f * bh, 0.45f * bw, bh, S);
            l.linea(0, 0.68f * bh, bw, 0.68f * bh, S);
            break;
        case TipoModuloSuite::Vanta: {
            const float a = 0.22f * bw;
            // The three bars share the baseline bh and are 42%, 68% and 92% high. With bh = 22.4
            // the middle one starts at y = 7.168. They stand at the left edge, the centre and the
            // right edge.
            l.rect_relleno(0, bh - 0.42f * bh, a, bh, 1, c);
            l.rect_relleno(0.5f * bw - a * 0.5f, bh - 0.68f * bh, 0.5f * bw + a * 0.5f, bh, 1, c);
            l.rect_relleno(bw - a, bh - 0.92f * bh, bw, bh, 1, c);
            break;
        }
        case TipoModuloSuite::Rivel:
            // Links before discs, so that the discs hide where the lines end.
            l.linea(0.2f * bw, 0.24f * bh, bw - 0.2f * bw, 0.5f * bh, S);
            l.linea(0.2f * bw, bh - 0.24f * bh, bw - 0.2f * bw, 0.5f * bh, S);
            l.circulo_relleno(0.2f * bw, 0.24f * bh, 0.16f * bw, c);
            l.circulo_relleno(0.2f * bw, bh - 0.24f * bh, 0.16f * bw, c);
            l.circulo_relleno(bw - 0.2f * bw, 0.5f * bh, 0.18f * bw, c);
            break;
        case TipoModuloSuite::Dossa: {
            const float x0 = 0.1f * bw;
            // Width of the page, which has 10% free on each side. The text lines are placed as
            // fractions of it, the last one ending at 65% instead of 87%.
            const float pw = bw - 0.2f * bw;
            l.rect(x0, 0, bw - 0.1f * bw, bh, 1, S);
            l.linea(x0 + 0.15f * pw, 0.32f * bh, x0 + 0.87f * pw, 0.32f * bh, S);
            l.linea(x0 + 0.15f * pw, 0.55f * bh, x0 + 0.87f * pw, 0.55f * bh, S);
            l.linea(x0 + 0.15f * pw, 0.78f * bh, x0 + 0.65f * pw, 0.78f * bh, S);
            break;
        }
        case TipoModuloSuite::Ferzo:
            // The two rounded frames overlap around the middle: one ends at 62% of the width and
            // the other starts at 38%.
            l.rect(0, 0.16f * bh, 0.5f * bw + 0.12f * bw, bh - 0.16f * bh, 3, S);
            l.rect(0.5f * bw - 0.12f * bw, 0.16f * bh, bw, bh - 0.16f * bh, 3, S);
            l.linea(0.3f * bw, 0.5f * bh, bw - 0.3f * bw, 0.5f * bh, S);
            break;
        case TipoModuloSuite::Sulko:
            // Each row is 24% high with 14% between rows, so the last one ends exactly at the
            // bottom: 0.76 + 0.24 = 1.
            for (float top : {0.0f, 0.38f, 0.76f}) l.rect(0, top * bh, bw, top * bh + 0.24f * bh, 2, S);
            break;
        case TipoModuloSuite::Planca:
            l.rect(0, 0, bw, bh, 2, S);
            l.linea(0.18f * bw, 0.3f * bh, bw - 0.18f * bw, 0.3f * bh, S);
            l.linea(0.18f * bw, 0.56f * bh, bw - 0.18f * bw, 0.56f * bh, S);
            l.rect_relleno(0.5f * bw, 0.74f * bh, bw - 0.16f * bw, bh - 0.12f * bh, 1, c);
            break;
        case TipoModuloSuite::Cotra: {
            const float a = 0.42f * bw;
            l.rect(0, 0, a, bh, 1, S);
            l.rect(bw - a, 0, bw, bh, 1, S);
            // The ticks stay 2 pixels away from the column frames whatever the icon's size.
            l.linea(2, 0.5f * bh, a - 2, 0.5f * bh, S);
            l.linea(bw - a + 2, 0.5f * bh, bw - 2, 0.5f * bh, S);
            break;
        }
    }
    return std::move(l.formas);
}

// Adds the shapes to the draw list in vector order, which is also their stacking order. What a, b,
// c and radio mean depends on the kind: a is a centre for circles and text, but a corner or an end
// for the rest.
void pintar_formas(ImDrawList* lista, const std::vector<FormaIcono>& formas) {
    for (const FormaIcono& f : formas) {
        const ImU32 c = f.color.u32();
        switch (f.tipo) {
            case Tipo::Linea: lista->AddLine(f.a, f.b, c, f.grosor); break;
            // The 0 is the flags argument; the stroke width comes after it.
            case Tipo::Rectangulo: lista->AddRect(f.a, f.b, c, f.radio, 0, f.grosor); break;
            case Tipo::RectanguloRelleno: lista->AddRectFilled(f.a, f.b, c, f.radio); break;
            // Zero segments lets ImGui choose the count from the radius.
            case Tipo::Circulo: lista->AddCircle(f.a, f.radio, c, 0, f.grosor); break;
            case Tipo::CirculoRelleno: lista->AddCircleFilled(f.a, f.radio, c, 0); break;
            case Tipo::TrianguloRelleno: lista->AddTriangleFilled(f.a, f.b, f.c, c); break;
            case Tipo::Texto: {
                // Measured with the same size and style as it is drawn with, otherwise the text
                // would sit off its centre.
                const ImVec2 t = medir_texto(f.texto, f.tam_texto, EstiloFuente::Normal);
                dibujar_texto(lista, ImVec2(f.a.x - t.x * 0.5f, f.a.y - t.y * 0.5f), f.texto, f.tam_texto,
                              EstiloFuente::Normal, f.color);
                break;
            }
        }
    }
}

// The shapes are built anew on each call and nothing is kept between frames.
void pintar_glifo_icono(ImDrawList* lista, ImVec2 min, ImVec2 max, IconoSuite icono, ColorRgba color) {
    pintar_formas(lista, formas_glifo_icono(min, max, icono, color));
}

void pintar_icono_modulo(ImDrawList* lista, ImVec2 min, ImVec2 max, TipoModuloSuite tipo) {
    pintar_formas(lista, formas_icono_modulo(min, max, tipo));
}

namespace {

// Both limits belong to the box, so 6 to 14 covers 9 pixels, not 8.
bool dentro(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }

// Projects the point on the line and clamps t to 0..1, so beyond an end the distance is to that
// end. The ends must differ, or the division is by zero. From (9.5, 9.5) to (22.5, 16), the pixel
// (16, 13) gives t = 107.25 / 211.25, about 0.51, and a distance of about 0.22.
float distancia_segmento(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax;
    const float dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The picture of a kind at one pixel of the inside, if any.
std::optional<ColorRgba> pixel_modulo(TipoModuloSuite tipo, int x, int y, ColorRgba k, ColorRgba fondo) {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // Within a kind the first test that matches wins, so the order of the tests acts as the
    // stacking order. Coordinates are pixels of the fixed 32 by 32 icon and do not scale.
    switch (tipo) {
        case TipoModuloSuite::Marvo:
            // Four squares of 9 pixels with columns and rows 15 and 16 left free between them. The
            // group spans 6 to 25, which leaves 6 pixels on each side of the icon.
            if (dentro(x, y, 6, 6, 14, 14)) return rgb(0x28B472);
            if (dentro(x, y, 17, 6, 25, 14)) return rgb(0x3898EC);
            if (dentro(x, y, 6, 17, 14, 25)) return rgb(0xE5A93B);
            if (dentro(x, y, 17, 17, 25, 25)) return k;
            return std::nullopt;
        case TipoModuloSuite::Tabro: {
            // Lines one pixel wide. There is none along the top: the filled header cells start at
            // row 5, between the column lines, and close the table there.
            const bool col = (x == 5 || x == 12 || x == 19 || x == 26) && y >= 5 && y <= 26;
            const bool fil = (y == 10 || y == 16 || y == 21 || y == 26) && x >= 5 && x <= 26;
            if (col || fil) return rgb(0x9AE6BE);
            if (dentro(x, y, 6, 5, 11, 9) || dentro(x, y, 13, 5, 18, 9) || dentro(x, y, 20, 5, 25, 9)) return k;
            if (dentro(x, y, 13, 11, 18, 15)) return rgb(0xE5A93B);
            return std::nullopt;
        }
        case TipoModuloSuite::Vanta:
            // The bars end at row 25, right above the base line on row 26, and are 9, 15 and 20
            // pixels high.
            if (dentro(x, y, 6, 17, 10, 25)) return rgb(0xE5A93B);
            if (dentro(x, y, 13, 11, 17, 25)) return k;
            if (dentro(x, y, 20, 6, 24, 25)) return rgb(0x76C4FF);
            if (y == 26 && x >= 5 && x <= 26) return rgb(0xE5A93B);
            return std::nullopt;
        case TipoModuloSuite::Rivel: {
            const float d1 = std::hypot(fx - 9.5f, fy - 9.5f);
            const float d2 = std::hypot(fx - 9.5f, fy - 22.5f);
            const float d3 = std::hypot(fx - 22.5f, fy - 16.0f);
            // Centres at half coordinates fall between two pixels, so each disc is symmetric:
            // around 9.5 a radius of 3.1 takes columns 7 to 12.
            if (d1 <= 3.1f || d2 <= 3.1f) return k;
            if (distancia_segmento(fx, fy, 9.5f, 9.5f, 22.5f, 16.0f) <= 1.2f ||
                distancia_segmento(fx, fy, 9.5f, 22.5f, 22.5f, 16.0f) <= 1.2f)
                return k;
            if (d3 >= 1.5f && d3 <= 3.6f) return k;
            return std::nullopt;
        }
        case TipoModuloSuite::Dossa:
            if (dentro(x, y, 7, 5, 24, 9)) return k;
            // The sides cover only rows 10 to 25, since the header bar and the bottom line fill
            // their own rows across the full width.
            if ((x == 7 || x == 24) && y >= 10 && y <= 25) return k;
            if (dentro(x, y, 7, 26, 24, 26)) return k;
            if (dentro(x, y, 10, 13, 21, 14) || dentro(x, y, 10, 17, 21, 18) || dentro(x, y, 10, 21, 17, 22))
                return rgb(0xF3A6B4);
            return std::nullopt;
        case TipoModuloSuite::Ferzo:
            // Cuts the shape to its box first, so the last return can paint whatever remains
            // without another test.
            if (!dentro(x, y, 6, 10, 25, 21)) return std::nullopt;
            // Must come before the holes, or they would cut the bar: pixel (12, 15) is 0.5 from
            // the segment and also lies inside the left hole.
            if (distancia_segmento(fx, fy, 11.5f, 15.5f, 19.5f, 15.5f) <= 1.5f) return rgb(0xB2EBF2);
            // The holes return the background explicitly, because the fall-through here is the
            // solid colour and not an empty result.
            if (dentro(x, y, 9, 13, 13, 18) || dentro(x, y, 18, 13, 22, 18)) return fondo;
            return k;
        case TipoModuloSuite::Sulko:
            if (dentro(x, y, 7, 6, 24, 10)) return k;
            if (dentro(x, y, 7, 13, 24, 17) || dentro(x, y, 7, 20, 24, 24)) return rgb(0xFFB74D);
            return std::nullopt;
        case TipoModuloSuite::Planca:
            // The box test combined with the edge test leaves a frame one pixel thick and lets
            // inner pixels go on to the next tests.
            if (dentro(x, y, 7, 6, 24, 25) && (x == 7 || x == 24 || y == 6 || y == 25)) return k;
            if (dentro(x, y, 10, 10, 21, 12) || dentro(x, y, 10, 15, 21, 17)) return rgb(0xC5E1A5);
            if (dentro(x, y, 14, 20, 21, 22)) return k;
            return std::nullopt;
        case TipoModuloSuite::Cotra:
            // Two hollow columns of 9 by 20 pixels; the marks inside them start a pixel or more
            // away from the frames.
            if (dentro(x, y, 6, 6, 14, 25) && (x == 6 || x == 14 || y == 6 || y == 25)) return k;
            if (dentro(x, y, 17, 6, 25, 25) && (x == 17 || x == 25 || y == 6 || y == 25)) return k;
            if (dentro(x, y, 8, 12, 12, 14)) return rgb(0x28B472);
            if (dentro(x, y, 19, 16, 23, 18)) return rgb(0xF48FB1);
            return std::nullopt;
    }
    // Reached only by a value outside the cases above; the icon then shows its border and plain
    // background.
    return std::nullopt;
}

}  // namespace

// Fills a 32 by 32 RGBA buffer of 4096 bytes pixel by pixel. Each pixel is decided from the
// outside in: cut corner, border, then the module's picture over the background.
IconoVentana crear_icono_ventana(TipoModuloSuite tipo) {
    constexpr int N = 32;
    IconoVentana icono{N, N, std::vector<std::uint8_t>(N * N * 4, 0)};
    const ColorRgba k = color_modulo(tipo);
    // Picks the darker of two backgrounds for these three kinds. pixel_modulo receives the choice
    // too, so that holes match the area around the picture.
    const bool oscuro = tipo == TipoModuloSuite::Marvo || tipo == TipoModuloSuite::Vanta ||
                        tipo == TipoModuloSuite::Ferzo;
    const ColorRgba fondo = oscuro ? rgb(0x131A24) : rgb(0x171E28);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            // Distance to the nearest side, which folds the four corners into one: (31, 0) gives
            // mx = 0 and my = 0, just like (0, 0).
            const int mx = std::min(x, N - 1 - x);
            const int my = std::min(y, N - 1 - y);
            ColorRgba c{0, 0, 0, 0};
            // Clears six pixels at each corner to round the icon. It has to precede the border
            // test, which would match these same pixels: (1, 1) is cleared, while (2, 1) sums to 3
            // and becomes border.
            if (mx + my <= 2) {
                c = ColorRgba{0, 0, 0, 0};
            } else if (mx <= 1 || my <= 1) {
                c = k;
            } else {
                // Only pixels 2 to 29 on both axes get here; where the picture has nothing, the
                // background shows.
                c = pixel_modulo(tipo, x, y, k, fondo).value_or(fondo);
            }
            // Rows follow each other without padding, four bytes a pixel: x = 5, y = 1 starts at
            // (32 + 5) * 4 = 148.
            std::uint8_t* p = &icono.rgba[static_cast<std::size_t>((y * N + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return icono;
}

}  // namespace velto
