// The kinds of program in the suite: each program's colour, display title, word and id.
// Every program reads these here rather than restating them. Free of the toolkit, so
// programs without a window name them too; the colour in the toolkit's form is
// color(TipoModuloSuite) in color.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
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

// The programs' opaque colours as bytes, indexed by the kind's value. Constant, so that the
// theme's fixed colours can be the programs' own.
inline constexpr ColorRgb kColoresModulo[] = {
    {124, 106, 240}, {40, 180, 114}, {56, 152, 236}, {229, 169, 59}, {224, 100, 122},
    {38, 198, 218},  {245, 124, 0},  {156, 204, 101}, {236, 64, 122},
};
static_assert(std::size(kColoresModulo) == std::size(kTiposModuloSuite));

// The program's opaque colour as bytes.
constexpr ColorRgb color_rgb(TipoModuloSuite tipo) { return kColoresModulo[static_cast<std::size_t>(tipo)]; }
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
