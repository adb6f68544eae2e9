// A TrueType font file read for the PDF writer: its character map, glyph widths and
// metrics, and a subset of it holding only the outlines a document draws. Every read is
// bounds-checked: a damaged file gives an error, never a read outside its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dossa {

class FuenteTrueType {
public:
    static std::expected<FuenteTrueType, std::string> leer(std::string bytes);
    static std::expected<FuenteTrueType, std::string> abrir(const std::filesystem::path& ruta);

    // The glyph of a character; 0 (the font's missing-glyph box) when it has none.
    std::uint16_t glifo(char32_t cp) const;
    // Advance width of a glyph in thousandths of the font size.
    float avance(std::uint16_t glifo) const;
    std::size_t glifos() const noexcept { return num_glifos_; }

    // Metrics in thousandths of the font size, as a PDF font descriptor states them.
    float ascendente() const;
    float descendente() const;
    std::array<float, 4> caja() const;  // xmin, ymin, xmax, ymax

    // A font file with the same glyph numbering that keeps the outlines of `usados` (and of
    // the glyphs they are built from) and leaves every other glyph empty; only the tables a
    // PDF reader needs to draw it.
    std::string subconjunto(std::span<const std::uint16_t> usados) const;

private:
    struct Tabla {
        std::uint32_t desde = 0;
        std::uint32_t largo = 0;
    };
    std::string datos_;
    Tabla head_, hhea_, maxp_, hmtx_, loca_, glyf_, cvt_, fpgm_, prep_;
    std::uint16_t unidades_em_ = 1000;
    bool loca_larga_ = false;
    std::uint16_t num_glifos_ = 0;
    std::uint16_t num_metricas_ = 0;
    // The character map: segments of format 4 or groups of format 12, kept as ranges.
    struct Rango {
        char32_t primero;
        char32_t ultimo;
        std::uint32_t glifo_o_delta;  // format 12: the first glyph; format 4: idDelta
        std::uint32_t desde_indices;  // format 4 through the glyph index array: where its entry is; else 0
        bool formato_12;
    };
    std::vector<Rango> rangos_;

    std::pair<std::uint32_t, std::uint32_t> contorno(std::uint16_t glifo) const;  // offset, length in glyf
};

}  // namespace dossa
