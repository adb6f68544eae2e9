// The kinds of program in the suite: each program's colour, display title and word.
#pragma once

#include <cstdint>
#include <string_view>

#include <imgui.h>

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

// The program's opaque colour as bytes and in the toolkit's packed form.
ColorRgb color_rgb(TipoModuloSuite tipo);
ImU32 color(TipoModuloSuite tipo);
// "Velto Tabro"
std::string_view titulo(TipoModuloSuite tipo);
// "tabro": template filter and help topic.
std::string_view palabra(TipoModuloSuite tipo);

}  // namespace velto
