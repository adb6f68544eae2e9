#include "tabro_core/texto.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include <random>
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

// The blanks are a fixed list: it must be the Unicode library's White_Space, every code point.
TEST(Recortar, EspaciosSonLosDeUnicode) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        ASSERT_EQ(es_espacio_blanco(cp), u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE) != 0)
            << std::hex << static_cast<std::uint32_t>(cp);
    }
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

// A base letter and its combining marks become the precomposed letter; text already
// composed, ill-formed bytes and marks with nothing to compose with stay as they are.
TEST(Caso, ComposicionNfc) {
    struct Caso {
        std::string entrada, nfc;
    };
    const Caso casos[] = {
        {"", ""},
        {"Informe", "Informe"},
        {"Se\xCC\x81ptimo camio\xCC\x81n", "Séptimo camión"},    // e, o + U+0301
        {"an\xCC\x83o", "año"},                                  // n + U+0303
        {"A\xCC\x81\xCC\xA3", "\xE1\xBA\xA0\xCC\x81"},            // marks reordered, the dot below composes
        {"\xE2\x84\xAB", "\xC3\x85"},                               // angstrom sign to A with ring
        {"\xE1\x84\x80\xE1\x85\xA1", "\xEA\xB0\x80"},               // Hangul jamo to a syllable
        {"\xCC\x81x", "\xCC\x81x"},                                // a mark at the start stays
        {"x\xFF" "e\xCC\x81 \xE2\x80", "x\xFF" "é \xE2\x80"},          // ill-formed and cut bytes kept
        {"ñ é \xE2\x80\x83", "ñ é \xE2\x80\x83"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(componer_nfc(c.entrada), c.nfc) << c.entrada;
        EXPECT_EQ(es_nfc(c.entrada), c.entrada == c.nfc) << c.entrada;
    }
}

// Latin-1's letters are lowered without the Unicode library (ASCII eight bytes at a time):
// each of them, alone and among others, in runs of eight and beside the letters around A-Z,
// must come out as the library lowers it, and cut or ill-formed bytes still become U+FFFD.
// Appending keeps what the destination held.
TEST(Caso, MinusculasLatin1ComoLaBibliotecaUnicode) {
    UErrorCode err = U_ZERO_ERROR;
    UCaseMap* mapa = ucasemap_open("", 0, &err);
    ASSERT_TRUE(U_SUCCESS(err));
    const auto biblioteca = [mapa](const std::string& s) {
        std::string limpio = utf8_con_reemplazo(s);
        std::string r(limpio.size() * 3 + 4, '\0');
        UErrorCode e = U_ZERO_ERROR;
        const int32_t n = ucasemap_utf8ToLower(mapa, r.data(), static_cast<int32_t>(r.size()), limpio.data(),
                                               static_cast<int32_t>(limpio.size()), &e);
        r.resize(U_SUCCESS(e) ? static_cast<std::size_t>(n) : 0);
        return r;
    };
    for (char32_t cp = 0; cp < 0x100; ++cp) {
        std::string t;
        anexar_utf8(t, cp);
        const std::string ocho = t + t + t + t + t + t + t + t;
        for (const std::string& s : {t, "Ab" + t + "Ñz", t + t + "É", "@Z[" + ocho + "`a{AZ", ocho + ocho + "Ñ"}) {
            EXPECT_EQ(a_minusculas(s), biblioteca(s)) << std::hex << static_cast<std::uint32_t>(cp);
        }
    }
    for (const std::string s : {"\xC3", "Á\xC3", "\xC3\x41", "\xC2\xC0", "\xC3\xC3\xA1", "\xC4\x80Á", "ÁΣΑΣ"}) {
        EXPECT_EQ(a_minusculas(s), biblioteca(s)) << s;
    }
    ucasemap_close(mapa);
    std::string destino = "Ya";
    anexar_minusculas(destino, "ÁrBOL");
    anexar_minusculas(destino, " ΟΔΟΣ");
    EXPECT_EQ(destino, "Yaárbol \xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");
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

TEST(Utf8, NombreAsciiSeguroUnGuionBajoPorCaracter) {
    const struct {
        std::string_view texto, tambien, esperado;
    } casos[] = {
        {"Ventas año/2026", "", "Ventas_a_o_2026"},
        {"Informe-Q1 😀", "-", "Informe-Q1__"},
        {"Informe-Q1", "", "Informe_Q1"},
        {"a\xFF\x80" "b", "", "a__b"},  // each ill-formed byte, one
        {"", "-", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(nombre_ascii_seguro(c.texto, c.tambien), c.esperado) << c.texto;
}

TEST(Utf8, Validez) {
    struct Caso {
        std::string bytes;
        bool valido;
        std::size_t largo;  // largo_utf8_valido at 0
    };
    const Caso casos[] = {
        {"", true, 0},
        {"a", true, 1},
        {"abcdefghijklmnopq\xC3\xB1", true, 1},  // past the eight-byte steps
        {"\xC3\xB1", true, 2},
        {"\xE2\x82\xAC", true, 3},
        {"\xF0\x9F\x98\x80", true, 4},
        {"\xF4\x8F\xBF\xBF", true, 4},   // U+10FFFF
        {"\xF4\x90\x80\x80", false, 0},  // past U+10FFFF
        {"\xC0\xAF", false, 0},            // overlong
        {"\xE0\x9F\xBF", false, 0},       // overlong
        {"\xED\xA0\x80", false, 0},       // surrogate
        {"\x80", false, 0},
        {"\xE2\x82", false, 0},            // cut
        {"\xFF", false, 0},
        {std::string("a\0b", 3), true, 1},
        {"abcdefgh\x80", false, 1},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(utf8_valido(c.bytes), c.valido) << c.bytes;
        if (!c.bytes.empty()) {
            EXPECT_EQ(largo_utf8_valido(c.bytes, 0), c.largo) << c.bytes;
        }
    }
    // Against the replacing decoder: valid exactly when nothing is replaced.
    std::mt19937 azar(11);
    const unsigned char piezas[] = {'a', 0x7F, 0x80, 0xBF, 0xC2, 0xC3, 0xDF, 0xE0, 0xA0, 0xED, 0x9F, 0xEF, 0xF0, 0x90, 0xF4, 0x8F, 0xFF};
    for (int vuelta = 0; vuelta < 3000; ++vuelta) {
        std::string s;
        const std::size_t largo = azar() % 24;
        for (std::size_t i = 0; i < largo; ++i) s += static_cast<char>(piezas[azar() % sizeof piezas]);
        const std::string oraculo = utf8_con_reemplazo(s);
        ASSERT_EQ(utf8_valido(s), oraculo == s) << vuelta;
    }
}

TEST(Ascii, PruebasDeCaracteres) {
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        const bool digito = i >= '0' && i <= '9';
        const bool mayuscula = i >= 'A' && i <= 'Z';
        const bool minuscula = i >= 'a' && i <= 'z';
        EXPECT_EQ(es_digito_ascii(c), digito) << i;
        EXPECT_EQ(es_mayuscula_ascii(c), mayuscula) << i;
        EXPECT_EQ(es_minuscula_ascii(c), minuscula) << i;
        EXPECT_EQ(es_letra_ascii(c), mayuscula || minuscula) << i;
        EXPECT_EQ(es_alfanumerico_ascii(c), digito || mayuscula || minuscula) << i;
        EXPECT_EQ(minuscula_ascii(c), mayuscula ? static_cast<char>(i + 32) : c) << i;
        EXPECT_EQ(mayuscula_ascii(c), minuscula ? static_cast<char>(i - 32) : c) << i;
    }
    static_assert(minuscula_ascii('Q') == 'q' && mayuscula_ascii('q') == 'Q' && es_digito_ascii('7'));
}

TEST(Ascii, MayusculasYComparacion) {
    struct Caso {
        std::string entrada, minus, mayus;
    };
    const Caso casos[] = {
        {"", "", ""},
        {"Content-Type", "content-type", "CONTENT-TYPE"},
        {"ÁrBOL ñ", "Árbol ñ", "ÁRBOL ñ"},  // only A-Z and a-z change
        {"[@`{", "[@`{", "[@`{"},
        {std::string("A\0z", 3), std::string("a\0z", 3), std::string("A\0Z", 3)},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(a_minusculas_ascii(c.entrada), c.minus) << c.entrada;
        EXPECT_EQ(a_mayusculas_ascii(c.entrada), c.mayus) << c.entrada;
        std::string destino = "X:";
        anexar_minusculas_ascii(destino, c.entrada);
        EXPECT_EQ(destino, "X:" + c.minus) << c.entrada;
        EXPECT_TRUE(iguales_sin_mayusculas_ascii(c.minus, c.mayus)) << c.entrada;
    }
    EXPECT_TRUE(solo_ascii("abc\x7F"));
    EXPECT_FALSE(solo_ascii("ab\xC3\xB1"));
    EXPECT_TRUE(solo_ascii(""));

    struct Comparacion {
        std::string_view a, b;
        bool iguales;
    };
    const Comparacion comparaciones[] = {
        {"", "", true},         {"GET", "get", true},  {"gEt", "GeT", true},   {"get", "gets", false},
        {"[", "{", false},      {"@", "`", false},     {"Ñ", "ñ", false},      {"Ñ", "Ñ", true},
        {"a1-Z", "A1-z", true}, {"a", "b", false},
    };
    for (const auto& c : comparaciones) EXPECT_EQ(iguales_sin_mayusculas_ascii(c.a, c.b), c.iguales) << c.a << " " << c.b;
    EXPECT_TRUE(empieza_sin_mayusculas_ascii("Content-Length: 5", "content-length:"));
    EXPECT_FALSE(empieza_sin_mayusculas_ascii("Content", "content-length"));
    EXPECT_TRUE(empieza_sin_mayusculas_ascii("x", ""));
    EXPECT_TRUE(termina_sin_mayusculas_ascii("Libro.XLSX", ".xlsx"));
    EXPECT_FALSE(termina_sin_mayusculas_ascii("Libro.xls", ".xlsx"));
    EXPECT_FALSE(termina_sin_mayusculas_ascii("xlsx", ".xlsx"));
}

// The one markup escaping of the suite's HTML pages and XML files: each special character
// once, the apostrophe as each format's entity (an attribute may be quoted with it), UTF-8
// and an entity already written pass through as text.
TEST(Marcado, Escapar) {
    struct Caso {
        std::string entrada, html, xml;
    };
    const Caso casos[] = {
        {"Ventas & Costos <2024>", "Ventas &amp; Costos &lt;2024&gt;", "Ventas &amp; Costos &lt;2024&gt;"},
        {"\"x\" y 'z'", "&quot;x&quot; y &#39;z&#39;", "&quot;x&quot; y &apos;z&apos;"},
        {"' onmouseover='x", "&#39; onmouseover=&#39;x", "&apos; onmouseover=&apos;x"},
        {"ñandú — ok", "ñandú — ok", "ñandú — ok"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        {"<script>", "&lt;script&gt;", "&lt;script&gt;"},
        {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d&#39;", "a&amp;b&lt;c&gt;&quot;d&apos;"},
        {"", "", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(escapar_html(c.entrada), c.html) << c.entrada;
        EXPECT_EQ(escapar_xml(c.entrada), c.xml) << c.entrada;
    }
}

}  // namespace
