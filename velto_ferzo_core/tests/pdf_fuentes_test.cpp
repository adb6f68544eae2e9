// The PDF font maps: glyph names to text, the base encodings, ToUnicode CMaps, Type 1
// built-in encodings and CFF programs (assembled here byte by byte, and real ones from the
// TeX fonts when the machine has them), with every prefix of each input read cleanly.
#include "pdf_fuentes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ferzo::detalle {
namespace prueba_fuentes {

std::string leer_archivo_fuente(const std::filesystem::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// ---- CFF programs assembled from their documented structures ------------------------------

std::string u16be(std::uint32_t v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }

std::string indice_cff(const std::vector<std::string>& elementos) {
    if (elementos.empty()) return u16be(0);
    std::size_t total = 1;
    for (const auto& e : elementos) total += e.size();
    const bool corto = total < 256;
    std::string r = u16be(static_cast<std::uint32_t>(elementos.size()));
    r += static_cast<char>(corto ? 1 : 2);
    std::size_t desplazamiento = 1;
    const auto poner = [&](std::size_t v) {
        r += corto ? std::string(1, static_cast<char>(v)) : u16be(static_cast<std::uint32_t>(v));
    };
    poner(desplazamiento);
    for (const auto& e : elementos) poner(desplazamiento += e.size());
    for (const auto& e : elementos) r += e;
    return r;
}

// An operand in the five-byte form, so the Top DICT's size does not depend on its values.
std::string operando_cff(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return std::string(1, '\x1d') + u16be(u >> 16) + u16be(u & 0xFFFF);
}

struct PartesCff {
    std::vector<std::string> cadenas;  // SIDs from 391
    std::size_t glifos = 1;
    int charset = 0;   // 0..2 predefined, or -1 for `charset_propio`
    int encoding = 0;  // 0..1 predefined, or -1 for `encoding_propio`
    std::string charset_propio;
    std::string encoding_propio;
    bool ros = false;
};

std::string armar_cff(const PartesCff& p) {
    const std::string cabecera("\x01\x00\x04\x01", 4);
    const std::string nombres = indice_cff({"Prueba"});
    const auto dict = [&](std::int32_t charset, std::int32_t encoding, std::int32_t charstrings) {
        std::string d;
        if (p.ros) d += operando_cff(391) + operando_cff(392) + operando_cff(0) + "\x0c\x1e";
        d += operando_cff(charset) + "\x0f" + operando_cff(encoding) + "\x10" + operando_cff(charstrings) + "\x11";
        return d;
    };
    const std::string cadenas = indice_cff(p.cadenas);
    const std::string subrutinas = u16be(0);
    const std::size_t inicio = cabecera.size() + nombres.size() + indice_cff({dict(0, 0, 0)}).size() +
                               cadenas.size() + subrutinas.size();
    const std::size_t charset = p.charset >= 0 ? static_cast<std::size_t>(p.charset) : inicio;
    const std::size_t encoding = p.encoding >= 0 ? static_cast<std::size_t>(p.encoding)
                                                 : inicio + p.charset_propio.size();
    const std::size_t charstrings = inicio + p.charset_propio.size() + p.encoding_propio.size();
    std::string r = cabecera + nombres +
                    indice_cff({dict(static_cast<std::int32_t>(charset), static_cast<std::int32_t>(encoding),
                                     static_cast<std::int32_t>(charstrings))}) +
                    cadenas + subrutinas + p.charset_propio + p.encoding_propio;
    return r + indice_cff(std::vector<std::string>(p.glifos, "\x0e"));  // each glyph: endchar
}

// Glyphs .notdef A fi afii10024 B; codes 41 01 02 42 and, by the supplement, C1 to A too.
PartesCff cff_con_todo() {
    PartesCff p;
    p.cadenas = {"afii10024"};
    p.glifos = 5;
    p.charset = -1;
    p.charset_propio = std::string(1, '\0') + u16be(34) + u16be(109) + u16be(391) + u16be(35);
    p.encoding = -1;
    p.encoding_propio = std::string("\x80\x04\x41\x01\x02\x42\x01\xc1", 8) + u16be(34);
    return p;
}

// The codes that have a name, as "code=name" lines.
std::vector<std::string> con_nombre(const std::array<std::string, 256>& t) {
    std::vector<std::string> r;
    for (std::size_t c = 0; c < t.size(); ++c)
        if (!t[c].empty()) r.push_back(std::to_string(c) + "=" + t[c]);
    return r;
}

// The CFF table of an OpenType font.
std::string tabla_cff_de_otf(const std::string& otf) {
    const auto u = [&](std::size_t i, int n) {
        std::uint32_t v = 0;
        for (int k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(otf.at(i + static_cast<std::size_t>(k)));
        return v;
    };
    for (std::uint32_t t = 0; t < u(4, 2); ++t) {
        const std::size_t registro = 12 + 16 * std::size_t{t};
        if (otf.compare(registro, 4, "CFF ") == 0) return otf.substr(u(registro + 8, 4), u(registro + 12, 4));
    }
    return {};
}

// ---- glyph names ----------------------------------------------------------------------

TEST(GlifoPdf, NombresConTexto) {
    const std::pair<std::string_view, std::string_view> casos[] = {
        {"A", "A"},
        {"eacute", "é"},
        {"Euro", "€"},
        {"quotedblleft", "\u201C"},
        // ligatures give their letters, in every spelling
        {"fi", "fi"},
        {"ff", "ff"},
        {"fl", "fl"},
        {"ffi", "ffi"},
        {"ffl", "ffl"},
        {"uniFB01", "fi"},
        {"uniFB00", "ff"},
        {"uniFB05", "ſt"},
        {"st", "st"},
        {"f_f_i", "ffi"},
        {"T_h", "Th"},
        {"f_uniFB01", "ffi"},
        // Cyrillic and Hebrew afii names, Greek with and without tonos
        {"afii10017", "А"},
        {"afii10024", "Ж"},
        {"afii57664", "א"},
        {"alpha", "α"},
        {"Alpha", "Α"},
        {"alphatonos", "ά"},
        {"Omegatonos", "Ώ"},
        {"phi", "φ"},  // the AGL's value, not TeX's variant
        // TeX's names
        {"dotlessi", "ı"},
        {"dotlessj", "ȷ"},  // TeX's value replaces the AGL's private-use one
        {"visiblespace", "␣"},
        {"Germandbls", "SS"},
        {"FFsmall", "ff"},  // the alternative without private-use values
        {"compwordmark", "\u200C"},
        // uni and u forms, suffixes
        {"uni20AC", "€"},
        {"uni00410042", "AB"},
        {"u0041", "A"},
        {"u1D400", "𝐀"},
        {"u10FFFF", "\U0010FFFF"},
        {"a.sc", "a"},
        {"uni0041.alt.2", "A"},
        {"f_i.liga", "fi"},
    };
    for (const auto& [nombre, texto] : casos) EXPECT_EQ(texto_de_glifo(nombre), std::string(texto)) << nombre;
}

TEST(GlifoPdf, NombresSinTexto) {
    const std::string_view casos[] = {
        "",           ".notdef",     ".",       ".sc",    "nosuchglyph", "Fi",      "uni20ac",
        "uni",        "uni004",      "uniD800", "uni0041D800",   "u004",    "u0041000", "u110000",
        "uD800",      "u00e9",       "f_nosuch", "f__i",  "_",           "f_",      "capitalcompwordmark",
        "emptyslot",
    };
    for (const std::string_view nombre : casos) EXPECT_EQ(texto_de_glifo(nombre), std::nullopt) << nombre;
}

// ---- base encodings -----------------------------------------------------------------------

TEST(CodificacionFuente, Nombres) {
    EXPECT_EQ(codificacion_por_nombre("StandardEncoding"), CodificacionBase::Standard);
    EXPECT_EQ(codificacion_por_nombre("WinAnsiEncoding"), CodificacionBase::WinAnsi);
    EXPECT_EQ(codificacion_por_nombre("MacRomanEncoding"), CodificacionBase::MacRoman);
    EXPECT_EQ(codificacion_por_nombre("PDFDocEncoding"), CodificacionBase::PdfDoc);
    EXPECT_EQ(codificacion_por_nombre("MacExpertEncoding"), CodificacionBase::MacExpert);
    for (const std::string_view otro : {"Symbol", "Identity-H", "winansiencoding", ""})
        EXPECT_EQ(codificacion_por_nombre(otro), std::nullopt) << otro;
}

TEST(CodificacionFuente, CodigosDeCadaTabla) {
    using enum CodificacionBase;
    struct Caso {
        CodificacionBase codificacion;
        unsigned char codigo;
        std::string_view glifo;
    };
    const Caso casos[] = {
        {Standard, 0x41, "A"},     {Standard, 0x27, "quoteright"},   {Standard, 0x60, "quoteleft"},
        {Standard, 0xAE, "fi"},    {Standard, 0xE1, "AE"},           {Standard, 0xFB, "germandbls"},
        {Standard, 0xA0, ""},      {Standard, 0x80, ""},             {Standard, 0x1F, ""},
        {WinAnsi, 0x27, "quotesingle"}, {WinAnsi, 0x80, "Euro"},     {WinAnsi, 0x93, "quotedblleft"},
        {WinAnsi, 0x8E, "Zcaron"}, {WinAnsi, 0xA0, "space"},         {WinAnsi, 0xAD, "hyphen"},
        {WinAnsi, 0xE9, "eacute"}, {WinAnsi, 0x81, ""},              {WinAnsi, 0x7F, ""},
        {MacRoman, 0x8E, "eacute"}, {MacRoman, 0xCA, "space"},       {MacRoman, 0xDE, "fi"},
        {MacRoman, 0xDB, "currency"}, {MacRoman, 0xFF, "caron"},     {MacRoman, 0xAD, ""},
        {MacRoman, 0xF0, ""},      {PdfDoc, 0x18, "breve"},          {PdfDoc, 0x1F, "tilde"},
        {PdfDoc, 0x80, "bullet"},  {PdfDoc, 0x93, "fi"},             {PdfDoc, 0xA0, "Euro"},
        {PdfDoc, 0xAD, ""},        {PdfDoc, 0x9F, ""},               {PdfDoc, 0xFF, "ydieresis"},
        {MacExpert, 0x56, "ff"},   {MacExpert, 0x61, "Asmall"},      {MacExpert, 0x30, "zerooldstyle"},
        {MacExpert, 0xFB, "Ringsmall"}, {Symbol, 0x61, "alpha"},     {Symbol, 0x57, "Omega"},
        {Symbol, 0xA0, "Euro"},    {Symbol, 0xE5, "summation"},      {Symbol, 0xFE, "bracerightbt"},
        {Symbol, 0xF0, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(glifo_de_codigo(c.codificacion, c.codigo), c.glifo)
            << static_cast<int>(c.codificacion) << " " << static_cast<int>(c.codigo);
}

// A misspelt name in a table would silently lose its character.
TEST(CodificacionFuente, CadaGlifoTieneTexto) {
    for (int e = 0; e <= static_cast<int>(CodificacionBase::Symbol); ++e)
        for (int c = 0; c < 256; ++c) {
            const auto g = glifo_de_codigo(static_cast<CodificacionBase>(e), static_cast<unsigned char>(c));
            EXPECT_TRUE(g.empty() || texto_de_glifo(g)) << e << " " << c << " " << g;
        }
}

// ---- ToUnicode maps -------------------------------------------------------------------------

constexpr std::string_view kCMapUnByte = R"(/CIDInit /ProcSet findresource begin
12 dict begin
begincmap
/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def
/CMapName /Adobe-Identity-UCS def
/CMapType 2 def
1 begincodespacerange
<00> <FF>
endcodespacerange
4 beginbfchar
<41> <0041>
<01> <00660069>
<02> /fl
<03> <004>
endbfchar
2 beginbfrange
<61> <63> <0061>
<70> <73> [<0050> <0051> <00660066>]
endbfrange
endcmap
CMapName currentdict /CMap defineresource pop
end
end
)";

TEST(CMapUnicodePdf, UnByte) {
    const auto m = CMapUnicode::leer(kCMapUnByte);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->multibyte());
    EXPECT_EQ(m->largo_codigo("\x41\x42"), 1u);
    const std::pair<std::uint32_t, std::optional<std::string>> casos[] = {
        {0x41, "A"},  {0x01, "fi"}, {0x02, "fl"}, {0x03, "@"},  // an odd last digit is padded with 0
        {0x61, "a"},  {0x63, "c"},  {0x64, {}},   {0x70, "P"}, {0x72, "ff"},
        {0x73, {}},  // past the array's entries
        {0x42, {}},   {0x00, {}},
    };
    for (const auto& [codigo, texto] : casos) EXPECT_EQ(m->texto(codigo, 1), texto) << codigo;
    EXPECT_EQ(m->texto(0x41, 2), std::nullopt);
}

TEST(CMapUnicodePdf, DosBytesYSustitutos) {
    const auto m = CMapUnicode::leer(R"(begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange
5 beginbfchar
<0003> <0020>
<0024> <D835DC00>
<0025> <D835>
<0026> <0000>
<0027> <DC000041>
endbfchar
1 beginbfrange <0100> <01FF> <00410300> endbfrange
endcmap)");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->multibyte());
    EXPECT_EQ(m->largo_codigo(std::string_view("\x00\x03\x00", 3)), 2u);
    EXPECT_EQ(m->largo_codigo(std::string_view("\x00", 1)), 1u);
    EXPECT_EQ(m->largo_codigo(""), 0u);
    const std::pair<std::uint32_t, std::optional<std::string>> casos[] = {
        {0x0003, " "},          {0x0024, "𝐀"},
        {0x0025, "\uFFFD"},     {0x0026, {}},
        {0x0027, "\uFFFDA"},    {0x0100, "A\u0300"},  // the last unit counts up
        {0x0101, "A\u0301"},    {0x0004, {}},
    };
    for (const auto& [codigo, texto] : casos) EXPECT_EQ(m->texto(codigo, 2), texto) << codigo;
}

TEST(CMapUnicodePdf, EspaciosDeUnoYDosBytes) {
    const auto m = CMapUnicode::leer(R"(2 begincodespacerange
<00> <80>
<8140> <9FFC>
endcodespacerange
2 beginbfchar <41> <0041> <8140> <3000> endbfchar)");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->multibyte());
    const std::pair<std::string_view, std::size_t> largos[] = {
        {"\x41\x42", 1}, {"\x81\x40", 2}, {"\x9f\xfc", 2},
        {"\x81", 1},                       // too short for the two-byte range
        {"\x9f\x30", 1},                   // second byte outside 40..FC: no range, the shortest
        {"\xa0\x40", 1},
    };
    for (const auto& [bytes, largo] : largos) EXPECT_EQ(m->largo_codigo(bytes), largo) << bytes.size();
    EXPECT_EQ(m->texto(0x8140, 2), "\u3000");
    EXPECT_EQ(m->texto(0x41, 1), "A");
    EXPECT_EQ(m->texto(0x0041, 2), std::nullopt);
}

TEST(CMapUnicodePdf, SinEspaciosElLargoDeSusCodigos) {
    const auto m = CMapUnicode::leer("beginbfchar <0041> <0041> <0042> <0042> endbfchar");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->largo_codigo(std::string_view("\x00\x41\x00", 3)), 2u);
    EXPECT_EQ(m->largo_codigo(std::string_view("\x00", 1)), 1u);
    EXPECT_TRUE(m->multibyte());
    EXPECT_EQ(m->texto(0x42, 2), "B");
}

TEST(CMapUnicodePdf, LaEntradaPosteriorGana) {
    const auto m = CMapUnicode::leer(R"(1 beginbfrange <20> <7E> <0020> endbfrange
2 beginbfchar <41> <0058> <50> <0059> endbfchar
1 beginbfchar <50> <005A> endbfchar
1 beginbfrange <60> <62> [<0031> <0032> <0033>] endbfrange
1 beginbfrange <5F> <60> <0078> endbfrange)");
    ASSERT_TRUE(m);
    const std::pair<std::uint32_t, std::string> casos[] = {
        {0x40, "@"}, {0x41, "X"}, {0x42, "B"}, {0x50, "Z"}, {0x51, "Q"}, {0x5F, "x"}, {0x60, "y"},
        {0x61, "2"}, {0x62, "3"}, {0x63, "c"}, {0x7E, "~"},
    };
    for (const auto& [codigo, texto] : casos) EXPECT_EQ(m->texto(codigo, 1), texto) << codigo;
}

// Ranges are not expanded: the whole four-byte space, many times, costs a few entries.
TEST(CMapUnicodePdf, RangosEnterosSinExpandir) {
    std::string datos = "1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange\n";
    for (int i = 0; i < 200; ++i)
        datos += "1 beginbfrange <00000000> <FFFFFFFF> <4E00> endbfrange\n"
                 "1 beginbfrange <00000000> <FFFFFFFF> [<0041> <0042>] endbfrange\n";
    datos += "1 beginbfrange <0000> <FFFF> <4E00> endbfrange\n";
    const auto m = CMapUnicode::leer(datos);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->largo_codigo("\xff\xff\xff\xff\xff"), 4u);
    EXPECT_EQ(m->texto(0x00000001, 4), "B");
    EXPECT_EQ(m->texto(0x00000002, 4), "\u4E02");  // past the array: the earlier offset range
    EXPECT_EQ(m->texto(0xFFFF, 2), "\u4DFF");  // the last unit wraps: the file's problem
    EXPECT_EQ(m->texto(0x0100, 2), "\u4F00");
}

TEST(CMapUnicodePdf, BasuraEntreEntradas) {
    const auto m = CMapUnicode::leer(R"(%!PS comment <41> <0058>
/Foo usecmap
3 beginbfchar
<41> 12 (lit <42> <0058>) <0041>
<zz> <0043>
<0102030405> 
endbfchar
<44> <0044>
beginbfchar <45> << 1 >> <0045> endbfchar
beginbfrange <46> <47> /name <4A> <4A> <004A> endbfrange
beginbfrange <4B> <4C> [<004B> <004C> endbfrange
beginbfchar <4D> <004D> endbfchar
begincidrange <48> <49> 5 endcidrange)");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->texto(0x41, 1), "A");
    EXPECT_EQ(m->texto(0x44, 1), std::nullopt);  // outside any bfchar block
    EXPECT_EQ(m->texto(0x45, 1), "E");
    EXPECT_EQ(m->texto(0x46, 1), std::nullopt);
    EXPECT_EQ(m->texto(0x48, 1), std::nullopt);
    EXPECT_EQ(m->texto(0x4A, 1), "J");
    EXPECT_EQ(m->texto(0x4B, 1), std::nullopt);  // an array never closed
    EXPECT_EQ(m->texto(0x4D, 1), "M");
}

TEST(CMapUnicodePdf, SinEntradasNoHayMapa) {
    for (const std::string_view datos :
         {std::string_view(), std::string_view("begincmap 1 begincodespacerange <00> <FF> endcodespacerange endcmap"),
          std::string_view("beginbfchar <41> endbfchar"), std::string_view("beginbfchar <0102030405> <0041> endbfchar"),
          std::string_view("beginbfrange <42> <41> <0041> endbfrange"),
          std::string_view("beginbfrange <41> <0042> <0041> endbfrange"),
          std::string_view("beginbfrange <41> <42> [] endbfrange"), std::string_view("beginbfchar <41> <004100>"),
          std::string_view("beginbfchar <41> <0041")})
        EXPECT_FALSE(CMapUnicode::leer(datos)) << datos;
}

TEST(CMapUnicodePdf, CadaPrefijoSeLeeOFallaLimpio) {
    const std::string completo = std::string(kCMapUnByte) +
                                 "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
                                 "beginbfrange <8000> <8002> [<D835DC00> <0041>] endbfrange\n";
    for (std::size_t n = 0; n <= completo.size(); ++n) {
        const auto m = CMapUnicode::leer(std::string_view(completo).substr(0, n));
        if (!m) continue;
        EXPECT_GE(m->largo_codigo("\x80\x00"), 1u);
        EXPECT_LE(m->largo_codigo("\x80"), 1u);
        for (std::uint32_t c : {0x41u, 0x01u, 0x72u, 0x8000u, 0x8001u, 0x8002u})
            for (std::size_t largo = 1; largo <= 4; ++largo) (void)m->texto(c, largo);
    }
    EXPECT_EQ(CMapUnicode::leer(completo)->texto(0x8000, 2), "𝐀");
}

// ---- Type 1 -----------------------------------------------------------------------------------

constexpr std::string_view kType1 = R"(%!PS-AdobeFont-1.0: Prueba 001.001
%%CreationDate: never
/FontName /Prueba def
/Encoding 256 array
0 1 255 {1 index exch /.notdef put} for
dup 65 /A put
dup 8#014 /fi put
dup 11/ff put dup 300 /big put
dup 16#41 /Aacute put
dup 0 /.notdef put
dup 66 (B) put
readonly def
dup 67 /C put
currentfile eexec
)";

TEST(Type1Fuente, LineasDup) {
    const auto t = codificacion_type1(kType1);
    ASSERT_TRUE(t);
    // 16#41 is 65 written in radix 16: it replaces A
    EXPECT_EQ(con_nombre(*t), (std::vector<std::string>{"11=ff", "12=fi", "65=Aacute"}));
}

TEST(Type1Fuente, SegmentoPfb) {
    const std::string texto(kType1);
    std::string pfb("\x80\x01", 2);
    for (int k = 0; k < 4; ++k) pfb += static_cast<char>((texto.size() >> (8 * k)) & 0xFF);
    pfb += texto + std::string("\x80\x02\x04\x00\x00\x00/Encoding dup 66 /B put", 28);
    const auto t = codificacion_type1(pfb);
    ASSERT_TRUE(t);
    EXPECT_EQ((*t)[12], "fi");
    EXPECT_EQ((*t)[66], "");
}

TEST(Type1Fuente, SinCodificacionPropia) {
    for (const std::string_view programa : {
             std::string_view("%!FontType1-1.0: X\n/Encoding StandardEncoding def\ncurrentfile eexec"),
             std::string_view("%!FontType1-1.0: X\ncurrentfile eexec\n/Encoding 256 array dup 65 /A put def"),
             std::string_view("%!FontType1-1.0: X\n/Encodings 256 array dup 65 /A put def"),
             std::string_view("%!FontType1-1.0: X\n% /Encoding 256 array dup 65 /A put def\n"),
             std::string_view("%!FontType1-1.0: X\n/Encoding 256 array dup 256 /A put def"),
             std::string_view("%!FontType1-1.0: X\n/Encoding"),
             std::string_view(),
         })
        EXPECT_FALSE(codificacion_type1(programa)) << programa;
}

TEST(Type1Fuente, CadaPrefijoSeLeeOFallaLimpio) {
    for (std::size_t n = 0; n <= kType1.size(); ++n) {
        const auto t = codificacion_type1(kType1.substr(0, n));
        EXPECT_TRUE(!t || (*t)[65].empty() || (*t)[65].starts_with("A")) << n;
    }
}

TEST(Type1Fuente, FuentesDeTex) {
    const std::filesystem::path cmr10 = "/usr/share/texlive/texmf-dist/fonts/type1/public/amsfonts/cm/cmr10.pfb";
    const std::filesystem::path sfrm = "/usr/share/texmf/fonts/type1/public/cm-super/sfrm1000.pfb";
    if (!std::filesystem::exists(cmr10) && !std::filesystem::exists(sfrm)) GTEST_SKIP() << "no TeX Type 1 fonts";
    if (std::filesystem::exists(cmr10)) {
        const auto t = codificacion_type1(leer_archivo_fuente(cmr10));
        ASSERT_TRUE(t);
        EXPECT_EQ((*t)[0], "Gamma");
        EXPECT_EQ((*t)[11], "ff");
        EXPECT_EQ((*t)[12], "fi");
        EXPECT_EQ((*t)[0x41], "A");
        EXPECT_EQ((*t)[0x7B], "endash");
    }
    if (std::filesystem::exists(sfrm)) {
        EXPECT_FALSE(codificacion_type1(leer_archivo_fuente(sfrm)));
    }
}

// ---- CFF ----------------------------------------------------------------------------------

TEST(CffFuente, CharsetYEncodingPropiosConSuplemento) {
    const auto r = leer_cff(armar_cff(cff_con_todo()));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->cid);
    EXPECT_EQ(con_nombre(r->por_codigo), (std::vector<std::string>{"1=fi", "2=afii10024", "65=A", "66=B", "193=A"}));
}

TEST(CffFuente, FormatosDeTramos) {
    PartesCff p;
    p.glifos = 27;  // a..z
    p.charset = -1;
    p.charset_propio = std::string(1, '\x02') + u16be(66) + u16be(25);
    p.encoding = -1;
    p.encoding_propio = std::string("\x01\x02\x61\x0f\x20\x09", 6);  // a..p at 61, q..z at 20
    auto r = leer_cff(armar_cff(p));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->por_codigo[0x61], "a");
    EXPECT_EQ(r->por_codigo[0x70], "p");
    EXPECT_EQ(r->por_codigo[0x71], "");
    EXPECT_EQ(r->por_codigo[0x20], "q");
    EXPECT_EQ(r->por_codigo[0x29], "z");

    p.glifos = 4;
    // A, then fi fl and the four after them
    p.charset_propio = std::string(1, '\x01') + u16be(34) + std::string(1, '\0') + u16be(109) + "\x05";
    p.encoding_propio = std::string("\x00\x03\x41\xae\xaf", 5);
    r = leer_cff(armar_cff(p));
    ASSERT_TRUE(r);
    EXPECT_EQ(con_nombre(r->por_codigo), (std::vector<std::string>{"65=A", "174=fi", "175=fl"}));
}

TEST(CffFuente, CodificacionesPredefinidas) {
    PartesCff p;
    p.glifos = 3;
    p.charset = -1;
    p.charset_propio = std::string(1, '\0') + u16be(34) + u16be(109);  // A fi
    auto r = leer_cff(armar_cff(p));
    ASSERT_TRUE(r);
    EXPECT_EQ(con_nombre(r->por_codigo), (std::vector<std::string>{"65=A", "174=fi"}));

    p.charset = 0;  // ISOAdobe: space exclam
    p.charset_propio.clear();
    r = leer_cff(armar_cff(p));
    ASSERT_TRUE(r);
    EXPECT_EQ(con_nombre(r->por_codigo), (std::vector<std::string>{"32=space", "33=exclam"}));

    p.charset = 1;  // Expert: space exclamsmall, under the expert encoding
    p.encoding = 1;
    r = leer_cff(armar_cff(p));
    ASSERT_TRUE(r);
    EXPECT_EQ(con_nombre(r->por_codigo), (std::vector<std::string>{"32=space", "33=exclamsmall"}));
}

TEST(CffFuente, ClavesCid) {
    PartesCff p = cff_con_todo();
    p.cadenas = {"Adobe", "Identity"};
    p.ros = true;
    const auto r = leer_cff(armar_cff(p));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->cid);
    EXPECT_TRUE(con_nombre(r->por_codigo).empty());
}

TEST(CffFuente, Inconsistentes) {
    const std::string bueno = armar_cff(cff_con_todo());
    std::vector<std::string> malos;
    std::string s = bueno;
    s[0] = '\x02';  // another major version
    malos.push_back(s);
    PartesCff p = cff_con_todo();
    p.charset_propio = std::string(1, '\0') + u16be(34) + u16be(109) + u16be(392) + u16be(35);  // no such string
    malos.push_back(armar_cff(p));
    p = cff_con_todo();
    p.encoding_propio = std::string("\x00\x05\x41\x01\x02\x42\x43", 7);  // a code for glyph 5 of 5
    malos.push_back(armar_cff(p));
    p = cff_con_todo();
    p.encoding_propio = std::string("\x01\x01\xf0\x20", 4);  // codes past 255
    malos.push_back(armar_cff(p));
    p = cff_con_todo();
    p.charset_propio[0] = '\x03';
    malos.push_back(armar_cff(p));
    for (std::size_t i = 0; i < malos.size(); ++i) EXPECT_FALSE(leer_cff(malos[i])) << i;
}

TEST(CffFuente, CadaPrefijoYCadaByteCambiado) {
    const std::string bueno = armar_cff(cff_con_todo());
    ASSERT_TRUE(leer_cff(bueno));
    for (std::size_t n = 0; n < bueno.size(); ++n) EXPECT_FALSE(leer_cff(std::string_view(bueno).substr(0, n))) << n;
    for (std::size_t i = 0; i < bueno.size(); ++i)
        for (const unsigned char b : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
            std::string s = bueno;
            s[i] = static_cast<char>(b);
            (void)leer_cff(s);
        }
}

TEST(CffFuente, FuenteOpenTypeDeTex) {
    const std::filesystem::path otf = "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf";
    if (!std::filesystem::exists(otf)) GTEST_SKIP() << "no Latin Modern OpenType font";
    const std::string cff = tabla_cff_de_otf(leer_archivo_fuente(otf));
    ASSERT_FALSE(cff.empty());
    const auto r = leer_cff(cff);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->cid);
    EXPECT_EQ(r->por_codigo[0x41], "A");
    EXPECT_EQ(r->por_codigo[0x7A], "z");
    EXPECT_EQ(r->por_codigo[0x27], "quoteright");
    EXPECT_EQ(r->por_codigo[0xFB], "germandbls");
    EXPECT_EQ(r->por_codigo[0xA0], "");
}

}  // namespace prueba_fuentes
}  // namespace ferzo::detalle
