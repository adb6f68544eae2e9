#include "tabro_core/texto.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tabro;

TEST(Recortar, EspaciosBlancosUnicode) {
    struct Caso {
        std::string entrada, esperado;
    };
    const Caso casos[] = {
        {"", ""},
        {"   ", ""},
        {"  42 ", "42"},
        {"\t\r\n\v\fa b\n", "a b"},
        {"\xC2\xA0x\xC2\xA0", "x"},                      // no-break space
        {"\xE3\x80\x80hola\xE2\x80\xA8", "hola"},          // ideographic space, line separator
        {"\xE2\x80\x83" "a" "\xE2\x80\x8B", "a\xE2\x80\x8B"},  // em space goes, zero width space stays
        {"\xC2\x85" "b" "\xC2\x85", "b"},                  // next line (U+0085)
        {"\x1C" "c", "\x1C" "c"},                          // file separator is not White_Space
        {"\xFF a \xFF", "\xFF a \xFF"},                    // ill-formed bytes are not blanks
        {" \xE2\x80", "\xE2\x80"},                         // a cut sequence at the end stays
        {"ñ ", "ñ"},
    };
    for (const auto& c : casos) EXPECT_EQ(recortar(c.entrada), c.esperado) << c.entrada;
}

TEST(Caso, MapeoCompletoRaiz) {
    struct Caso {
        std::string entrada, minus, mayus;
    };
    const Caso casos[] = {
        {"Hola MUNDO", "hola mundo", "HOLA MUNDO"},
        {"straße", "straße", "STRASSE"},
        {"ÁÉÍÓÚ Ñ", "áéíóú ñ", "ÁÉÍÓÚ Ñ"},
        {"İ", "i\xCC\x87", "İ"},  // root locale, not Turkish
        {"ΟΔΟΣ", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", "ΟΔΟΣ"},  // final sigma
        {"ﬁ", "ﬁ", "FI"},
        {"a\xFF" "B", "a\xEF\xBF\xBD" "b", "A\xEF\xBF\xBD" "B"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(a_minusculas(c.entrada), c.minus) << c.entrada;
        EXPECT_EQ(a_mayusculas(c.entrada), c.mayus) << c.entrada;
    }
}

TEST(Caracteres, ContarYConvertirPosiciones) {
    const std::string t = "añ€😀z";  // 1 + 2 + 3 + 4 + 1 bytes
    EXPECT_EQ(contar_caracteres(t), 5u);
    EXPECT_EQ(byte_de_caracter(t, 0), 0u);
    EXPECT_EQ(byte_de_caracter(t, 2), 3u);
    EXPECT_EQ(byte_de_caracter(t, 4), 10u);
    EXPECT_EQ(byte_de_caracter(t, 5), 11u);
    EXPECT_EQ(byte_de_caracter(t, 99), 11u);
    EXPECT_EQ(caracter_de_byte(t, 0), 0u);
    EXPECT_EQ(caracter_de_byte(t, 2), 1u);  // inside ñ
    EXPECT_EQ(caracter_de_byte(t, 5), 2u);  // inside €
    EXPECT_EQ(caracter_de_byte(t, 10), 4u);
    EXPECT_EQ(caracter_de_byte(t, 11), 5u);
    EXPECT_EQ(primeros_caracteres(t, 3), "añ€");
    EXPECT_EQ(primeros_caracteres(t, 0), "");
    EXPECT_EQ(contar_caracteres(""), 0u);
}

TEST(Utf8, SubpartesMaximalesMalFormadas) {
    struct Caso {
        std::string entrada, esperado;
        std::size_t caracteres;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Caso casos[] = {
        {"abc", "abc", 3},
        {"\x80", r, 1},
        {"\xE2\x82", r, 1},                // cut sequence: one replacement
        {"\xE2\x82" "a", r + "a", 2},
        {"\xC0\xAF", r + r, 2},            // overlong: two
        {"\xED\xA0\x80", r + r + r, 3},    // surrogate: three
        {"\xF4\x90\x80\x80", r + r + r + r, 4},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 1},
        {"\xF0\x9F\x98", r, 1},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(utf8_con_reemplazo(c.entrada), c.esperado) << c.entrada;
        EXPECT_EQ(contar_caracteres(c.entrada), c.caracteres) << c.entrada;
    }
    std::size_t pos = 0;
    EXPECT_EQ(siguiente_codigo("\xE2\x82\xAC", pos), U'€');
    EXPECT_EQ(pos, 3u);
    pos = 0;
    EXPECT_EQ(siguiente_codigo("\xE2\x82x", pos), U'\uFFFD');
    EXPECT_EQ(pos, 2u);
}

TEST(Utf8, Anexar) {
    std::string s;
    for (char32_t cp : {U'a', U'ñ', U'€', U'😀', char32_t{0xD800}, char32_t{0x110000}}) anexar_utf8(s, cp);
    EXPECT_EQ(s, "añ€😀\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(es_espacio_blanco(U'\u3000'));
    EXPECT_FALSE(es_espacio_blanco(U'\u200B'));
}

}  // namespace
