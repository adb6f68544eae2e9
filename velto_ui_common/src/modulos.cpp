// Per-kind table of the suite's programs.
#include "velto_ui_common/modulos.hpp"

#include <cstddef>

namespace velto {

namespace {

// Answers colour, title and short word for a program kind by using the kind's numeric value as an
// index into one constant table. The views point at string literals, so they stay valid for the
// whole run.
struct DatosModulo {
    ColorRgb color;
    std::string_view titulo;
    std::string_view palabra;
};

// Indexed by the kind's value.
constexpr DatosModulo kModulos[] = {
    {{124, 106, 240}, "Velto Marvo", "marvo"},
    {{40, 180, 114}, "Velto Tabro", "tabro"},
    {{56, 152, 236}, "Velto Vanta", "vanta"},
    {{229, 169, 59}, "Velto Rivel", "rivel"},
    {{224, 100, 122}, "Velto Dossa", "dossa"},
    {{38, 198, 218}, "Velto Ferzo", "ferzo"},
    {{245, 124, 0}, "Velto Sulko", "sulko"},
    {{156, 204, 101}, "Velto Planca", "planca"},
    {{236, 64, 122}, "Velto Cotra", "cotra"},
};
// Checks only the number of rows: a new kind needs its row at the position of its value, and
// swapped rows still compile.
static_assert(std::size(kModulos) == std::size(kTiposModuloSuite));

const DatosModulo& datos(TipoModuloSuite tipo) { return kModulos[static_cast<std::size_t>(tipo)]; }

}  // namespace

ColorRgb color_rgb(TipoModuloSuite tipo) { return datos(tipo).color; }

std::string_view titulo(TipoModuloSuite tipo) { return datos(tipo).titulo; }

std::string_view palabra(TipoModuloSuite tipo) { return datos(tipo).palabra; }

}  // namespace velto
