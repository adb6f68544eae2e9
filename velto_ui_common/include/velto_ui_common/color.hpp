// 8-bit RGBA colours as the suite writes them, and their toolkit forms.
#pragma once

#include <cstdint>

#include <imgui.h>

#include "velto_servicios/modulos.hpp"

namespace velto {

// The suite's colours are premultiplied: a colour at opacity k has all four channels
// multiplied by k. u32() and vec4() hand the channels over as they are, which is right for
// opaque colours; a translucent colour goes to the toolkit, which blends straight alpha,
// through u32_recto() or vec4_recto().
struct ColorRgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    // Premultiplied to straight alpha: the colour channels divided by alpha (none at alpha 0).
    constexpr ColorRgba recto() const {
        if (a == 255) return *this;
        if (a == 0) return ColorRgba{0, 0, 0, 0};
        auto canal = [this](std::uint8_t v) {
            const unsigned x = (static_cast<unsigned>(v) * 255u + a / 2u) / a;
            return static_cast<std::uint8_t>(x > 255u ? 255u : x);
        };
        return ColorRgba{canal(r), canal(g), canal(b), a};
    }
    constexpr ImU32 u32_recto() const { return recto().u32(); }
    ImVec4 vec4_recto() const { return recto().vec4(); }

    constexpr ImU32 u32() const {
        return static_cast<ImU32>(r) | (static_cast<ImU32>(g) << 8) | (static_cast<ImU32>(b) << 16) |
               (static_cast<ImU32>(a) << 24);
    }
    ImVec4 vec4() const {
        return ImVec4(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                      static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f);
    }
    friend constexpr bool operator==(ColorRgba, ColorRgba) = default;
};

// #RRGGBB as an opaque colour.
constexpr ColorRgba rgb(std::uint32_t hex) {
    return ColorRgba{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
                     static_cast<std::uint8_t>(hex), 255};
}

// Each of the four channels becomes channel x factor + 0.5, clamped to 0..255 and truncated.
ColorRgba multiplicar_gamma(ColorRgba c, float factor);

constexpr ColorRgba kBlanco{255, 255, 255, 255};
constexpr ColorRgba kNegro{0, 0, 0, 255};
constexpr ColorRgba kTransparente{0, 0, 0, 0};

// The program's opaque colour in the toolkit's packed form.
inline ImU32 color(TipoModuloSuite tipo) {
    const ColorRgb c = color_rgb(tipo);
    return ColorRgba{c.r, c.g, c.b, 255}.u32();
}

}  // namespace velto
