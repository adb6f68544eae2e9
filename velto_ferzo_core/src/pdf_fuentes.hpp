// What a PDF font says about its codes, read from the bytes of its parts: glyph names to
// Unicode, the base encodings of simple fonts, ToUnicode character maps, and the built-in
// encodings of embedded Type 1 and CFF programs. Pure functions over bytes: the objects
// that hold those bytes are found elsewhere. Every reader is bounded by the bytes it is
// given and fails with an empty optional, never an exception.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferzo::detalle {

// ---- glyph names ----------------------------------------------------------------------

// The UTF-8 text of a glyph name: the Adobe Glyph List with TeX's own names (ligatures "ff",
// "fi", "fl", "ffi", "ffl" to their letters, "afii" Cyrillic and Hebrew names, Greek
// names), "uniXXXX" (one or more groups of four hexadecimal digits), "uXXXX" to "uXXXXXX",
// a suffix after the first "." dropped ("a.sc" is "a"), and "_" joining the components of
// a ligature ("f_f_i"). None when the name means no character (".notdef", unknown names,
// surrogate or out-of-range values).
std::optional<std::string> texto_de_glifo(std::string_view nombre);

// ---- base encodings of simple fonts -----------------------------------------------------

enum class CodificacionBase : std::uint8_t { Standard, WinAnsi, MacRoman, PdfDoc, MacExpert, Symbol };

// The encoding a name gives: "StandardEncoding", "WinAnsiEncoding", "MacRomanEncoding",
// "PDFDocEncoding", "MacExpertEncoding"; none for any other name.
std::optional<CodificacionBase> codificacion_por_nombre(std::string_view nombre);

// The glyph name of a code in a base encoding; empty where the encoding has none.
std::string_view glifo_de_codigo(CodificacionBase codificacion, unsigned char codigo);

// ---- ToUnicode character maps -------------------------------------------------------------

// A ToUnicode CMap: the lengths of codes by its code space ranges (1 to 4 bytes; one byte
// when it declares none) and the text of each code by its bfchar and bfrange entries (both
// the offset and the array forms; the destination is UTF-16BE, several units allowed).
// Ranges are kept as ranges, so a map of all 65,536 two-byte codes costs one entry.
class CMapUnicode {
public:
    // None when the data holds no bfchar or bfrange entry at all.
    static std::optional<CMapUnicode> leer(std::string_view datos);

    // How many bytes the code at the start of `bytes` takes (at least 1, at most its size):
    // the code space range it falls in; when none matches, the shortest range's length.
    std::size_t largo_codigo(std::string_view bytes) const;
    // The UTF-8 text of a code of `largo` bytes with value `codigo`; none when unmapped.
    std::optional<std::string> texto(std::uint32_t codigo, std::size_t largo) const;
    // Whether any code space range has more than one byte.
    bool multibyte() const noexcept;

    struct Espacio {
        std::uint32_t desde = 0;
        std::uint32_t hasta = 0;
        std::uint8_t largo = 1;
    };
    struct Rango {
        std::uint32_t desde = 0;
        std::uint32_t hasta = 0;
        std::uint8_t largo = 1;                // bytes of the source codes
        std::u16string base;                   // offset form: the first code's UTF-16, last unit counted up
        std::vector<std::u16string> lista;     // array form: one destination per code
    };

private:
    std::vector<Espacio> espacios_;
    std::vector<Rango> rangos_;  // sorted by (largo, desde); bfchar entries are ranges of one
    std::uint8_t largo_sin_espacios_ = 1;  // with no code space: the shortest source code
};

// ---- embedded font programs -----------------------------------------------------------

// The built-in encoding of a Type 1 program (FontFile; its clear-text part is enough): the
// glyph name of each code from its "dup <code> /<name> put" lines. None when the program
// says "/Encoding StandardEncoding def" (the caller uses the Standard encoding) or has no
// encoding it can read.
std::optional<std::array<std::string, 256>> codificacion_type1(std::string_view programa);

// What a CFF program (FontFile3 /Type1C or /CIDFontType0C) says: for a font keyed by glyph
// names, the glyph name of each code from its encoding (standard, expert or its own,
// supplements included) through its charset; for a CID-keyed one only that it is.
struct ProgramaCff {
    bool cid = false;
    std::array<std::string, 256> por_codigo;  // empty names where a code has no glyph
};
std::optional<ProgramaCff> leer_cff(std::string_view programa);

}  // namespace ferzo::detalle
