// The kinds of program in the suite: each program's colour, display title and word. Free of
// the toolkit, so programs without a window name them too; the colour in the toolkit's form
// is color(TipoModuloSuite) in color.hpp.
#pragma once

#include <cstdint>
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

}  // namespace velto
