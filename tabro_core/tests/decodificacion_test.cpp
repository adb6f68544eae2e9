/*
 * Checks that windows-1252, UTF-16 and UTF-8 bytes all come out as UTF-8, first through the single
 * decoders, then through the functions that choose among them. By default a leading byte order
 * mark decides; without one, bytes that are not valid UTF-8 are read as windows-1252.
 */
#include "tabro_core/decodificacion.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace tabro;

TEST(Decodificacion, Windows1252PorLaTablaDeLaWeb) {
    EXPECT_EQ(decodificar_windows_1252("a\xF1o"), "año");
    EXPECT_EQ(decodificar_windows_1252("\x80"), "\xE2\x82\xAC");
    // The five unassigned bytes map to C1 controls, not to a replacement.
    EXPECT_EQ(decodificar_windows_1252("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    EXPECT_EQ(decodificar_windows_1252("\x9F\xFF"), "\xC5\xB8\xC3\xBF");
}

TEST(Decodificacion, Utf16) {
    // The explicit length keeps the zero bytes, where a plain literal would end at the first. The
    // flag is true when the high byte comes first.
    EXPECT_EQ(decodificar_utf16(std::string("a\0\xF1\0", 4), false), "añ");
    EXPECT_EQ(decodificar_utf16(std::string("\0a\0\xF1", 4), true), "añ");
    // Units D83D and DE00 form one pair: 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, four bytes in
    // UTF-8.
    EXPECT_EQ(decodificar_utf16(std::string("\x3D\xD8\x00\xDE", 4), false), "\xF0\x9F\x98\x80");
    // Lone surrogates and an odd last byte.
    EXPECT_EQ(decodificar_utf16(std::string("\x3D\xD8" "a\0", 4), false), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(decodificar_utf16(std::string("a\0b", 3), false), "a\xEF\xBF\xBD");
}

TEST(Decodificacion, EligeElDecodificador) {
    struct Caso {
        std::string bytes;
        std::string texto;
    };
    const Caso casos[] = {
        {"a;b\n", "a;b\n"},
        {"\xEF\xBB\xBF" "a;b", "a;b"},                          // mark removed
        {"\xEF\xBB\xBF" "a\xF1", "a\xEF\xBF\xBD"},              // marked UTF-8 stays UTF-8
        {std::string("\xFF\xFE" "a\0\xF1\0", 6), "añ"},
        {std::string("\xFE\xFF\0a\0\xF1", 6), "añ"},
        {"Se\xF1or", "Señor"},                                 // windows-1252
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(decodificar_texto(c.bytes), c.texto);
}

// Under this rule FF FE is ordinary windows-1252 text: two bytes each for ÿ and þ, then a and the
// zero byte, six in all.
TEST(Decodificacion, SinMarcasUtf16) {
    struct Caso {
        std::string bytes;
        std::string texto;
    };
    const Caso casos[] = {
        {"\xEF\xBB\xBF" "a;b", "a;b"},
        {"\xEF\xBB\xBF" "a\xF1", "añ"},                          // after the mark, windows-1252
        {std::string("\xFF\xFE" "a\0", 4), std::string("ÿþa\0", 6)},  // UTF-16 read byte by byte
        {"Se\xF1or", "Señor"},
        {"\xEF\xBB\xBF", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(decodificar_texto(c.bytes, ReglaDecodificacion::Utf8OWindows1252), c.texto);
}

TEST(Decodificacion, TextoValidoSinCopia) {
    std::string bytes = "\xEF\xBB\xBF" "abc";
    std::string almacen;
    std::string_view t = decodificar_texto_en(bytes, almacen);
    EXPECT_EQ(t, "abc");
    // The view starts inside bytes, just past the three-byte mark, so bytes must outlive it.
    EXPECT_EQ(t.data(), bytes.data() + 3);
    EXPECT_TRUE(almacen.empty());
}
