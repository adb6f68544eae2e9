// Small pieces the control centre's views share: text fields over std::string, the section
// header, bilingual labels and the control centre's own colour.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>
#include <imgui.h>

#include "velto_ui_common/color.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo::vistas {

inline constexpr velto::ColorRgba kVioleta = velto::color_modulo(velto::TipoModuloSuite::Marvo);

// A label and its English twin: the views keep theirs in one table each.
struct Bilingue {
    const char* es;
    const char* en;
    const char* operator()(bool ingles) const { return ingles ? en : es; }
};

// A label of the table with its values put in ("{}" marks each).
template <class... A>
std::string con_valores(const char* plantilla, const A&... valores) {
    return fmt::format(fmt::runtime(plantilla), valores...);
}

// Single-line field on a string; true when edited in this frame.
bool campo_texto(const char* id, const char* pista, std::string& texto, float ancho);
// Multi-line field on a string, `alto` high.
bool campo_texto_multilinea(const char* id, std::string& texto, ImVec2 tam);

// A section's title (19, bold) and its one-line subtitle (12.5, secondary text).
void titulo_seccion(std::string_view titulo, std::string_view subtitulo, const velto::PaletaSuite& paleta);

// A version as shown: "v" and the version trimmed, without a "v" or "V" of its own ("2.0.9"
// and "v2.0.9" both read "v2.0.9").
std::string con_v(std::string_view version);

// Width of a plain button with that label.
float ancho_boton(const char* etiqueta);

// The next item goes on the last item's line when `ancho` more fits before the screen x
// `limite`, else on a line of its own; true when it stays on the line.
bool misma_linea_si_cabe(float ancho, float limite);

}  // namespace marvo::vistas
