// Template thumbnails: small vector pictures of a template's kind, computed as shapes first
// (so they can be checked without a painter) and then painted.
#pragma once

#include <vector>

#include <imgui.h>

#include "marvo_ui/plantillas.hpp"
#include "velto_ui_common/color.hpp"
#include "velto_ui_common/iconos.hpp"

namespace marvo {

// The accent faded by f: each premultiplied channel times f, plus 0.5, truncated, 0..255.
velto::ColorRgba atenuar_acento(velto::ColorRgba acento, float f);
// A premultiplied colour in the toolkit's straight-alpha form (the same colour on screen).
velto::ColorRgba a_alfa_directo(velto::ColorRgba premultiplicado);

// The shapes of one thumbnail in painting order, with the colours premultiplied and the
// outlined rectangles at their nominal edges (painting moves the stroke inside).
std::vector<velto::FormaIcono> formas_miniatura_plantilla(ImVec2 min, ImVec2 max, MiniaturaPlantilla tipo,
                                                          velto::ColorRgba acento);

// Paints the shapes: outlines inset by half their width (the toolkit centres a stroke on
// its path), colours handed over in straight alpha.
void pintar_formas_miniatura(ImDrawList* lista, const std::vector<velto::FormaIcono>& formas);
void dibujar_miniatura_plantilla(ImDrawList* lista, ImVec2 min, ImVec2 max, MiniaturaPlantilla tipo,
                                 velto::ColorRgba acento);

// A card's thumbnail at the cursor: the whole available width (or `ancho` when the card
// draws inside a group narrower than its window) and `alto` high (74 for a template card,
// 64 for a blank-document card), then 6 of vertical space.
void miniatura_de_tarjeta(MiniaturaPlantilla tipo, velto::ColorRgba acento, float alto, float ancho = 0.0f);

}  // namespace marvo
