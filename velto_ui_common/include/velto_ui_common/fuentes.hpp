// The suite's fonts: DejaVu Sans, Sans Bold and Sans Mono baked at the sizes the look uses,
// with Latin, Latin Extended, punctuation, arrows, mathematical operators and shapes.
#pragma once

#include <string>
#include <string_view>

#include <imgui.h>

#include "velto_ui_common/color.hpp"

namespace velto {

enum class EstiloFuente : unsigned char { Normal, Negrita, Mono };

// Adds the suite's fonts to the atlas (the first one becomes the default). Returns false when
// the font files are missing; the toolkit's own font is then used everywhere.
bool cargar_fuentes_suite(ImFontAtlas* atlas, const std::string& carpeta = VELTO_FUENTES_DIR);

// The baked font nearest to the size; the current font when the suite's fonts are not in the
// current context's atlas.
ImFont* fuente_suite(float tam, EstiloFuente estilo = EstiloFuente::Normal);

// The part of a text a screen can show at that size, on a character's first byte: as many
// lines as the screen is tall, each as many of the narrowest glyphs as it is wide. Every text
// the functions below draw or measure is cut to it first, so a label or message of megabytes
// costs no more time or memory a frame than one that fills the screen.
std::string_view parte_visible(std::string_view texto, float tam);

// Label in a size, style and colour; wraps at the end of the available width when envolver.
void texto_estilo(std::string_view texto, float tam, EstiloFuente estilo, ColorRgba color, bool envolver = true);
ImVec2 medir_texto(std::string_view texto, float tam, EstiloFuente estilo = EstiloFuente::Normal,
                   float ancho_envoltura = -1.0f);
// Draws text at pos with the font nearest to tam scaled to exactly tam.
void dibujar_texto(ImDrawList* lista, ImVec2 pos, std::string_view texto, float tam, EstiloFuente estilo,
                   ColorRgba color, const ImVec4* recorte = nullptr);

}  // namespace velto
