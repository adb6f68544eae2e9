// Fuzz target: the TrueType reader. The input is a font file. A file that reads maps every
// character to a glyph it has, gives every glyph a finite width, and writes the same subset
// of the glyphs it maps every time, as a TrueType file.
#include "comun.hpp"

#include "velto_dossa_core/fuente_truetype.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const auto fuente = dossa::FuenteTrueType::leer(std::string(reinterpret_cast<const char*>(datos), largo));
    if (!fuente) {
        velto_fuzz::detalle("refused: " + fuente.error());
        return 0;
    }
    std::vector<std::uint16_t> glifos;
    for (const char32_t cp : {U'A', U'B', U'a', U'\u0141', U'\u03B1', U'\u0416', U'\u6771', U'\U0001D6FC', U'\uFFFF'}) {
        const std::uint16_t g = fuente->glifo(cp);
        if (g >= fuente->glifos()) velto_fuzz::fallo("a character mapped to a glyph the font does not have");
        if (!std::isfinite(fuente->avance(g))) velto_fuzz::fallo("a width that is not a number");
        glifos.push_back(g);
    }
    const std::string subconjunto = fuente->subconjunto(glifos);
    if (subconjunto.size() < 12 || subconjunto.compare(0, 4, std::string("\0\1\0\0", 4)) != 0)
        velto_fuzz::fallo("a subset that is not a TrueType file");
    if (fuente->subconjunto(glifos) != subconjunto) velto_fuzz::fallo("the same subset writes different bytes");
    velto_fuzz::detalle(std::to_string(fuente->glifos()) + " glyphs, subset of " + std::to_string(subconjunto.size()) +
                        " bytes");
    return 0;
}
