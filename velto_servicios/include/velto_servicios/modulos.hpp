// The kinds of program in the suite: each program's colour, display title, word and id.
// Every program reads these here rather than restating them. Free of the toolkit, so
// programs without a window name them too; the colour in the toolkit's form is
// color(TipoModuloSuite) in color.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velto {

enum class TipoModuloSuite : std::uint8_t {
    Marvo,
    Tabro,
    Vanta,
    Rivel,
    Dossa,
    Ferzo,
    Sulko,
    Planca,
    Cotra,
};

inline constexpr TipoModuloSuite kTiposModuloSuite[] = {
    TipoModuloSuite::Marvo, TipoModuloSuite::Tabro, TipoModuloSuite::Vanta,
    TipoModuloSuite::Rivel, TipoModuloSuite::Dossa, TipoModuloSuite::Ferzo,
    TipoModuloSuite::Sulko, TipoModuloSuite::Planca, TipoModuloSuite::Cotra,
};

struct ColorRgb {
    std::uint8_t r, g, b;
};

// The program's opaque colour as bytes.
ColorRgb color_rgb(TipoModuloSuite tipo);
// "Velto Tabro"
std::string_view titulo(TipoModuloSuite tipo);
// "tabro": template filter and help topic.
std::string_view palabra(TipoModuloSuite tipo);
// "velto_tabro": the program's file name, which the launcher starts.
std::string_view id_programa(TipoModuloSuite tipo);
// The kind whose word is exactly `palabra`; none for any other text.
std::optional<TipoModuloSuite> tipo_por_palabra(std::string_view palabra);
// One line about what the program is for, in Spanish or in English.
std::string_view descripcion(TipoModuloSuite tipo, bool ingles = false);

// One row of the suite's table of programs, as the control centre and the installer list
// them: id, display name, description (and its English twin) and kind, in kind order.
struct ModuloSuite {
    std::string_view id;
    std::string_view nombre;
    std::string_view descripcion;
    TipoModuloSuite indice;
    std::string_view descripcion_en;
    std::string_view descripcion_en_idioma(bool ingles) const { return ingles ? descripcion_en : descripcion; }
};
// The nine rows, static.
std::span<const ModuloSuite> tabla_modulos();

}  // namespace velto
