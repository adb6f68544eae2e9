// Per-kind table of the suite's programs.
#include "velto_servicios/modulos.hpp"

#include <cstddef>

namespace velto {

namespace {

struct DatosModulo {
    ColorRgb color;
    std::string_view titulo;
    std::string_view palabra;
    std::string_view id;
};

// Indexed by the kind's value.
constexpr DatosModulo kModulos[] = {
    {{124, 106, 240}, "Velto Marvo", "marvo", "velto_marvo"},
    {{40, 180, 114}, "Velto Tabro", "tabro", "velto_tabro"},
    {{56, 152, 236}, "Velto Vanta", "vanta", "velto_vanta"},
    {{229, 169, 59}, "Velto Rivel", "rivel", "velto_rivel"},
    {{224, 100, 122}, "Velto Dossa", "dossa", "velto_dossa"},
    {{38, 198, 218}, "Velto Ferzo", "ferzo", "velto_ferzo"},
    {{245, 124, 0}, "Velto Sulko", "sulko", "velto_sulko"},
    {{156, 204, 101}, "Velto Planca", "planca", "velto_planca"},
    {{236, 64, 122}, "Velto Cotra", "cotra", "velto_cotra"},
};
static_assert(std::size(kModulos) == std::size(kTiposModuloSuite));

const DatosModulo& datos(TipoModuloSuite tipo) { return kModulos[static_cast<std::size_t>(tipo)]; }

}  // namespace

ColorRgb color_rgb(TipoModuloSuite tipo) { return datos(tipo).color; }

std::string_view titulo(TipoModuloSuite tipo) { return datos(tipo).titulo; }

std::string_view palabra(TipoModuloSuite tipo) { return datos(tipo).palabra; }

std::string_view id_programa(TipoModuloSuite tipo) { return datos(tipo).id; }

std::optional<TipoModuloSuite> tipo_por_palabra(std::string_view palabra) {
    for (TipoModuloSuite tipo : kTiposModuloSuite)
        if (datos(tipo).palabra == palabra) return tipo;
    return std::nullopt;
}

}  // namespace velto
