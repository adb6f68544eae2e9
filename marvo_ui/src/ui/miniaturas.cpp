// Template thumbnails: eight designs over a light card, the same under both themes.
#include "ui/miniaturas.hpp"

#include <algorithm>
#include <cmath>

namespace marvo {
namespace {

using velto::ColorRgba;
using velto::FormaIcono;
using Tipo = velto::FormaIcono::Tipo;
using velto::kMiniaturaFondo;
using velto::kMiniaturaBorde;
using velto::kMiniaturaReglas;
using velto::kMiniaturaCeldaCalendario;
using velto::kMiniaturaBarraSecundaria;
using velto::kMiniaturaCajaSecundaria;

// Builds a template thumbnail in two stages: formas_miniatura_plantilla turns a rectangle, a kind
// and an accent into a list of shapes, and pintar_formas_miniatura sends that list to an ImGui
// draw list. Trazo gathers the shapes, and their order in its vector is the painting order, so a
// later shape covers an earlier one. Colours stay premultiplied in the list and become straight
// alpha only while painting. dibujar_miniatura_plantilla joins both stages, and
// miniatura_de_tarjeta adds the layout work of placing the result at the cursor.
struct Trazo {
    std::vector<FormaIcono> formas;

    void relleno(float x0, float y0, float x1, float y1, float radio, ColorRgba c) {
        formas.push_back({Tipo::RectanguloRelleno, ImVec2(x0, y0), ImVec2(x1, y1), {}, radio, 0.0f, 0.0f, {}, c});
    }
    void contorno(float x0, float y0, float x1, float y1, float radio, float grosor, ColorRgba c) {
        formas.push_back({Tipo::Rectangulo, ImVec2(x0, y0), ImVec2(x1, y1), {}, radio, grosor, 0.0f, {}, c});
    }
    void linea(float x0, float y0, float x1, float y1, float grosor, ColorRgba c) {
        formas.push_back({Tipo::Linea, ImVec2(x0, y0), ImVec2(x1, y1), {}, 0.0f, grosor, 0.0f, {}, c});
    }
    // The centre goes in the first point and the second stays empty. The radius shares the field
    // that holds the corner radius of rectangles, which is where the painter reads it.
    void circulo(float cx, float cy, float radio, float grosor, ColorRgba c) {
        formas.push_back({Tipo::Circulo, ImVec2(cx, cy), {}, {}, radio, grosor, 0.0f, {}, c});
    }
};

}  // namespace

ColorRgba atenuar_acento(ColorRgba acento, float f) { return velto::multiplicar_gamma(acento, f); }

// Divides the alpha back out of each channel with rounding: a channel of 64 under alpha 128 gives
// 127.5, plus 0.5, so 128. Opaque colours return unchanged, and alpha 0 returns early because the
// division would have no divisor. A channel larger than its alpha is capped at 255, since the cast
// to eight bits could not hold the result.
ColorRgba a_alfa_directo(ColorRgba c) {
    if (c.a == 255) return c;
    if (c.a == 0) return velto::kTransparente;
    const auto canal = [a = static_cast<float>(c.a)](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::min(255.0f, std::floor(static_cast<float>(v) * 255.0f / a + 0.5f)));
    };
    return ColorRgba{canal(c.r), canal(c.g), canal(c.b), c.a};
}

std::vector<FormaIcono> formas_miniatura_plantilla(ImVec2 min, ImVec2 max, MiniaturaPlantilla tipo,
                                                   ColorRgba A) {
    Trazo s;
    // The calendar is the largest design: card, border, header band and 20 cells make 23 shapes,
    // so the vector does not grow while it is filled.
    s.formas.reserve(24);
    s.relleno(min.x, min.y, max.x, max.y, 5.0f, kMiniaturaFondo);
    s.contorno(min.x, min.y, max.x, max.y, 5.0f, 1.0f, kMiniaturaBorde);

    // The design lives in a box 8 units inside the card, and most positions below are fractions of
    // its size. A 200 x 74 card gives w = 184 and h = 58.
    const float l = min.x + 8.0f;
    const float t = min.y + 8.0f;
    const float w = (max.x - min.x) - 16.0f;
    const float h = (max.y - min.y) - 16.0f;
    const float r = l + w;
    const float b = t + h;

    switch (tipo) {
        case MiniaturaPlantilla::Tabla:
        case MiniaturaPlantilla::Sql:
            s.relleno(l, t, r, t + 0.20f * h, 2.0f, A);
            // The rules are 0.18 of the height apart, starting that far under the header band,
            // which ends at 0.20.
            for (const float f : {0.38f, 0.56f, 0.74f, 0.92f}) s.linea(l, t + f * h, r, t + f * h, 1.0f, kMiniaturaReglas);
            for (const float f : {0.25f, 0.50f, 0.75f}) s.linea(l + f * w, t + 0.20f * h, l + f * w, b, 1.0f, kMiniaturaReglas);
            break;
        case MiniaturaPlantilla::Presupuesto:
        case MiniaturaPlantilla::Dashboard: {
            s.relleno(l, t, l + 0.45f * w, t + 0.22f * h, 2.0f, A);
            s.relleno(l + 0.52f * w, t, r, t + 0.22f * h, 2.0f, atenuar_acento(A, 0.45f));
            // Five bars and four gaps of 4 fill the width exactly: w = 184 gives c = 33.6, and the
            // last bar starts at 150.4 and ends at 184.
            const float c = (w - 16.0f) / 5.0f;
            constexpr float kAlturas[] = {0.45f, 0.72f, 0.58f, 0.88f, 0.65f};
            for (int i = 0; i < 5; ++i) {
                const float x = l + static_cast<float>(i) * (c + 4.0f);
                // Bars grow upwards from b within the lower 60% of the box. The tallest takes 0.88
                // * 0.6 = 0.528 of the height, which keeps it below the two boxes ending at 0.22.
                const float alto = kAlturas[i] * (0.6f * h);
                s.relleno(x, b - alto, x + c, b, 2.0f, i % 2 == 0 ? A : kMiniaturaBarraSecundaria);
            }
            break;
        }
        case MiniaturaPlantilla::Finanzas:
        case MiniaturaPlantilla::Factura:
        case MiniaturaPlantilla::Reporte:
            s.relleno(l, t, r, t + 0.22f * h, 2.0f, A);
            // The lines are 5 units thick at any size while their spacing scales: at h = 58 they
            // start 9.28 apart, leaving 4.28 between them.
            for (const float f : {0.34f, 0.50f, 0.66f}) s.relleno(l, t + f * h, r, t + f * h + 5.0f, 1.0f, kMiniaturaReglas);
            s.relleno(l, t + 0.82f * h, l + 0.55f * w, t + 0.82f * h + 5.0f, 1.0f, atenuar_acento(A, 0.65f));
            break;
        case MiniaturaPlantilla::Calendario: {
            s.relleno(l, t, r, t + 0.18f * h, 2.0f, A);
            // p and q are the pitch of a grid of five columns and four rows. Each cell is 3
            // smaller than its pitch and shifted by 1.5, which centres it; the minimum of 2 keeps
            // tiny thumbnails from producing inverted cells.
            const float p = w / 5.0f;
            const float q = 0.75f * h / 4.0f;
            const float ancho = std::max(p - 3.0f, 2.0f);
            const float alto = std::max(q - 3.0f, 2.0f);
            const ColorRgba marcada = atenuar_acento(A, 0.35f);
            constexpr int kMarcadas[4] = {0, 4, 3, 2};  // the accent column of each row
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < 5; ++i) {
                    const float x = l + static_cast<float>(i) * p + 1.5f;
                    const float y = t + 0.22f * h + static_cast<float>(j) * q + 1.5f;
                    s.relleno(x, y, x + ancho, y + alto, 1.0f, kMarcadas[j] == i ? marcada : kMiniaturaCeldaCalendario);
                }
            }
            break;
        }
        case MiniaturaPlantilla::Formulario:
            for (int k = 0; k < 3; ++k) {
                // Three label and field pairs, 0.34 of the height apart. At h = 58 the last field
                // ends at 39.44 + 8 + 9.28 = 56.72, just inside the box.
                const float y = t + static_cast<float>(k) * 0.34f * h;
                s.relleno(l, y, l + 0.32f * w, y + 5.0f, 1.0f, A);
                s.contorno(l, y + 8.0f, r, y + 8.0f + 0.16f * h, 2.0f, 1.0f, kMiniaturaBorde);
            }
            break;
        case MiniaturaPlantilla::Auditoria: {
            // Two panels with a gap of 6 fill the width, and the bar in each keeps 4 units free on
            // both sides: w = 184 gives panels of 89 and bars of 81.
            const float c = (w - 6.0f) / 2.0f;
            const float ancho = std::max(c - 8.0f, 4.0f);
            s.contorno(l, t, l + c, b, 2.0f, 1.0f, kMiniaturaBorde);
            s.contorno(l + c + 6.0f, t, l + 2.0f * c + 6.0f, b, 2.0f, 1.0f, kMiniaturaBorde);
            s.relleno(l + 4.0f, t + 0.25f * h, l + 4.0f + ancho, t + 0.25f * h + 0.18f * h, 2.0f,
                      atenuar_acento(A, 0.6f));
            s.relleno(l + c + 10.0f, t + 0.55f * h, l + c + 10.0f + ancho, t + 0.55f * h + 0.18f * h, 2.0f, A);
            break;
        }
        case MiniaturaPlantilla::Flujo: {
            const float ancho = 0.28f * w;
            const float alto = 0.32f * h;
            s.relleno(l, t + 0.10f * h, l + ancho, t + 0.10f * h + alto, 3.0f, A);
            // The boxes start at 0, 0.34 and 0.68 of the width and are 0.28 wide, so 0.06
            // separates them. The middle one starts at 0.45 of the height, below the 0.42 where
            // its neighbours end.
            s.relleno(l + 0.34f * w, t + 0.45f * h, l + 0.34f * w + ancho, t + 0.45f * h + alto, 3.0f, kMiniaturaCajaSecundaria);
            s.relleno(l + 0.68f * w, t + 0.10f * h, l + 0.68f * w + ancho, t + 0.10f * h + alto, 3.0f, kMiniaturaCajaSecundaria);
            break;
        }
        case MiniaturaPlantilla::DocumentoEnBlanco: {
            // A fixed-size mark: it does not scale with the rectangle.
            const float cx = (min.x + max.x) / 2.0f;
            // The mark sits 4 above the middle: in a card 64 high the centre is at 28 and the
            // circle's path runs from 14 to 42.
            const float cy = (min.y + max.y) / 2.0f - 4.0f;
            s.circulo(cx, cy, 14.0f, 1.8f, A);
            s.linea(cx - 6.0f, cy, cx + 6.0f, cy, 2.0f, A);
            s.linea(cx, cy - 6.0f, cx, cy + 6.0f, 2.0f, A);
            break;
        }
    }
    // A member of a local is not moved implicitly on return, so without std::move the vector would
    // be copied.
    return std::move(s.formas);
}

void pintar_formas_miniatura(ImDrawList* lista, const std::vector<FormaIcono>& formas) {
    for (const FormaIcono& f : formas) {
        const ImU32 c = a_alfa_directo(f.color).u32();
        switch (f.tipo) {
            case Tipo::RectanguloRelleno: lista->AddRectFilled(f.a, f.b, c, f.radio); break;
            case Tipo::Rectangulo: {
                // The toolkit centres a stroke on its path: the path runs half the width
                // inside the edge so the stroke lies within the rectangle.
                const float m = f.grosor * 0.5f;
                lista->PathRect(ImVec2(f.a.x + m, f.a.y + m), ImVec2(f.b.x - m, f.b.y - m), f.radio);
                lista->PathStroke(c, ImDrawFlags_Closed, f.grosor);
                break;
            }
            case Tipo::Linea: lista->AddLine(f.a, f.b, c, f.grosor); break;
            // Zero segments lets ImGui choose the number from the radius.
            case Tipo::Circulo: lista->AddCircle(f.a, f.radio, c, 0, f.grosor); break;
            // Trazo produces only the four kinds above; a shape of another kind in the list is
            // skipped without an error.
            default: break;
        }
    }
}

void dibujar_miniatura_plantilla(ImDrawList* lista, ImVec2 min, ImVec2 max, MiniaturaPlantilla tipo,
                                 ColorRgba acento) {
    pintar_formas_miniatura(lista, formas_miniatura_plantilla(min, max, tipo, acento));
}

void miniatura_de_tarjeta(MiniaturaPlantilla tipo, ColorRgba acento, float alto, float ancho_tarjeta) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = std::max(ancho_tarjeta > 0.0f ? ancho_tarjeta : ImGui::GetContentRegionAvail().x, 1.0f);
    dibujar_miniatura_plantilla(ImGui::GetWindowDrawList(), a, ImVec2(a.x + ancho, a.y + alto), tipo, acento);
    // Drawing through the draw list does not move the cursor, so this item reserves the space the
    // picture took; without it the card's text would be laid over the thumbnail.
    ImGui::Dummy(ImVec2(ancho, alto));
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
}

}  // namespace marvo
