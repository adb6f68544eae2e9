// The PDF writer: the drawing primitives, the text encoding into WinAnsi literal strings
// (and into embedded DejaVu faces for what WinAnsi lacks), truncation and word wrap by
// character counts, the layout components shared by the report layout and the markup
// elements, and the serialisation of the file.
// All geometry is float arithmetic (this file is compiled without contraction into fused
// multiply-adds) so that every position prints the same on every build.
#include "velto_dossa_core/export_pdf.hpp"

#include "export_texto_comun.hpp"
#include "velto_dossa_core/fuente_truetype.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace dossa {

namespace {

// ---- numbers as the file prints them ----

void anexar_fijo(std::string& s, float v, int decimales) {
    // to_chars ignores the locale, so the decimal separator is the point that PDF syntax needs.
    // The largest float has 39 integer digits; with a sign, the point and the at most three
    // decimals asked for here it fits in 64 bytes.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimales);
    s.append(buf, r.ptr);
}
void anexar_entero(std::string& s, std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}
void anexar_2(std::string& s, float v) { anexar_fijo(s, v, 2); }
// Three decimals keep neighbouring byte levels apart, as one step of 1/255 is about 0.004. The
// operator is left to the caller, because fill (rg) and stroke (RG) take the same three numbers.
void anexar_color(std::string& s, ColorPdf c) {
    anexar_fijo(s, c.r, 3);
    s += ' ';
    anexar_fijo(s, c.g, 3);
    s += ' ';
    anexar_fijo(s, c.b, 3);
}
// "x y", the form of every point and size.
void anexar_par(std::string& s, float x, float y) {
    anexar_2(s, x);
    s += ' ';
    anexar_2(s, y);
}
// Only adds the rectangle to the current path; nothing is painted until the caller writes f (fill)
// or S (stroke). The point x, y is the lower left corner, since y grows upwards on a PDF page.
void anexar_rect(std::string& s, float x, float y, float w, float h) {
    anexar_par(s, x, y);
    s += ' ';
    anexar_par(s, w, h);
    s += " re\n";
}
// Line width and stroke colour.
void anexar_trazo(std::string& s, float grosor, ColorPdf color) {
    anexar_2(s, grosor);
    s += " w\n";
    anexar_color(s, color);
    s += " RG\n";
}

// floor(a / b) as a character count, never negative.
std::size_t caracteres_en(float ancho, float por_caracter) {
    // The sign is tested before the cast because converting a negative float to an unsigned type
    // is undefined. A width of 500 at 5 points per character gives 100; callers raise small
    // results to a minimum of their own.
    const float q = std::floor(ancho / por_caracter);
    return q > 0 ? static_cast<std::size_t>(q) : 0;
}

// A single byte of 0x80 or more is a real WinAnsi character; the rest are ASCII spellings, and
// lleva_winansi tells them apart by that. The bytes go into a literal string without escaping, so
// an entry must not hold a parenthesis or a backslash.
struct Sustituto {
    char32_t cp;
    std::string_view bytes;
};
// Characters outside Latin-1 that WinAnsi holds, and the ASCII stand-ins; sorted by code point.
constexpr Sustituto kSustitutos[] = {
    {U'\u0394', "Delta"}, {U'\u03B1', "alpha"}, {U'\u03B2', "beta"},   {U'\u03B3', "gamma"},  {U'\u03B4', "delta"},
    {U'\u03B8', "theta"}, {U'\u03BB', "lambda"}, {U'\u03C0', "pi"},    {U'\u03C3', "sigma"},  {U'\u03C9', "omega"},
    {U'\u2013', "\x96"},  {U'\u2014', "\x97"},   {U'\u2022', "\x95"},  {U'\u20AC', "\x80"},   {U'\u2190', "<-"},
    {U'\u2192', "->"},    {U'\u21D2', "=>"},     {U'\u220F', "Prod"},  {U'\u2211', "Sum"},    {U'\u221A', "sqrt"},
    {U'\u221E', "inf"},   {U'\u2248', "~="},     {U'\u2260', "!="},    {U'\u2264', "<="},     {U'\u2265', ">="},
    {U'\u2713', "[ok]"},
};

const ColorPdf kTextoTitulo{0.08f, 0.12f, 0.20f};

// Whether a character has a WinAnsi byte, so that the standard fonts carry it. Everything
// else is set in DejaVu when its face can be read: "α ≤ β" keeps its symbols instead of the
// stand-ins ("alpha <= beta") that `codificar_texto_pdf` writes without that face. C0 and C1
// controls count as WinAnsi (they print as a space or "?", as they always have).
bool lleva_winansi(char32_t cp) {
    if (cp <= 0xFF) return true;
    const auto it = std::lower_bound(std::begin(kSustitutos), std::end(kSustitutos), cp,
                                     [](const Sustituto& s, char32_t c) { return s.cp < c; });
    // The en dash maps to the one byte 0x96 and passes; alpha maps to five ASCII letters and
    // fails, so it goes to DejaVu. The cast matters where char is signed, as 0x96 would otherwise
    // compare as negative.
    return it != std::end(kSustitutos) && it->cp == cp && it->bytes.size() == 1 &&
           static_cast<unsigned char>(it->bytes[0]) >= 0x80;
}

bool todo_winansi(std::string_view t) {
    // ASCII bytes are stepped over without decoding; siguiente_codigo moves pos past each longer
    // character. Empty text gives true, so callers treat it as text for the standard font.
    for (std::size_t pos = 0; pos < t.size();) {
        if (static_cast<unsigned char>(t[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (!lleva_winansi(tabro::siguiente_codigo(t, pos))) return false;
    }
    return true;
}

void anexar_hex4(std::string& s, std::uint32_t v) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Writes exactly four digits, high nibble first: 0x1F gives "001F". Bits above the lowest 16
    // are dropped, so characters beyond U+FFFF have to be split into surrogates before the call.
    for (int i = 12; i >= 0; i -= 4) s += kHex[(v >> i) & 0xF];
}

}  // namespace

// One DejaVu face per family and weight of the standard fonts: Helvetica and its oblique
// take DejaVu Sans, Times and its italic DejaVu Serif, Courier DejaVu Sans Mono. Each
// character drawn gets a character id (CID) of its own, from 1 in order of first use, so
// the file depends only on the report; the ids map to glyphs and back to Unicode.
struct FuentesUnicodePdf {
    // The characters of a face double as its mark of use: finalizar embeds only faces whose list
    // is not empty. The vector gives the order of the ids and the map finds an id by character, so
    // both must grow together.
    struct Cara {
        const char* archivo;
        bool leida = false;
        std::optional<FuenteTrueType> fuente{};
        std::vector<char32_t> caracteres{};  // character of CID i + 1
        std::unordered_map<char32_t, std::uint16_t> cids{};

        std::uint16_t cid(char32_t cp) {
            if (const auto it = cids.find(cp); it != cids.end()) return it->second;
            if (caracteres.size() >= 0xFFFE) return cid(U'?');
            caracteres.push_back(cp);
            // The size is read after the push, so the first character gets CID 1 and the one at
            // index i gets i + 1. escribir_cara counts on this for the widths, the ToUnicode map
            // and the glyph map.
            const auto nuevo = static_cast<std::uint16_t>(caracteres.size());
            cids.emplace(cp, nuevo);
            return nuevo;
        }
    };
    std::array<Cara, 5> caras{{{"DejaVuSans.ttf"}, {"DejaVuSans-Bold.ttf"}, {"DejaVuSansMono.ttf"}, {"DejaVuSerif.ttf"},
                               {"DejaVuSerif-Bold.ttf"}}};

    // The face standing in for a standard font resource ("F1" to "F7"), read the first time;
    // none when its file cannot be read.
    std::pair<Cara*, std::size_t> cara(std::string_view recurso, const std::filesystem::path& carpeta) {
        // Position 0 stands for F1, in the order of kFuentes in finalizar. F1 and F3 both give
        // face 0, so upright and oblique Helvetica share one DejaVu face and one numbering of
        // CIDs; F5 and F7 do the same with face 3.
        static constexpr std::size_t kCaraDe[] = {0, 1, 0, 2, 3, 4, 3};
        if (recurso.size() != 2 || recurso[0] != 'F' || recurso[1] < '1' || recurso[1] > '7') return {nullptr, 0};
        const std::size_t i = kCaraDe[recurso[1] - '1'];
        Cara& c = caras[i];
        if (!c.leida) {
            // Set before the attempt, so a file that cannot be read is tried once and not again
            // for every later text.
            c.leida = true;
            if (auto f = FuenteTrueType::abrir(carpeta / c.archivo)) c.fuente = std::move(*f);
        }
        // The pointer goes into caras, so it holds only while this object lives. The index comes
        // back too because the resource name (U1 to U5) and the subset tag are built from it.
        return {c.fuente ? &c : nullptr, i};
    }
};

// ---- text ----

std::string codificar_texto_pdf(std::string_view texto) {
    // Input is UTF-8 and output is the inside of a PDF literal string, one byte per WinAnsi
    // character; the caller adds the enclosing parentheses.
    std::string r;
    r.reserve(texto.size() + 8);
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const unsigned char b = static_cast<unsigned char>(texto[pos]);
        if (b < 0x80) {
            ++pos;
            if (b == '\t' || b == '\n' || b == '\r') {
                r += ' ';
            } else if (b == '(' || b == ')' || b == '\\') {
                // An unescaped parenthesis or backslash could end the literal string early or
                // change what follows, so "f(x)" is written as "f\(x\)".
                r += '\\';
                r += char(b);
            } else if (b >= 0x20 && b <= 0x7E) {
                r += char(b);
            } else {
                r += '?';
            }
            continue;
        }
        const char32_t cp = tabro::siguiente_codigo(texto, pos);
        // From 0xA0 to 0xFF WinAnsi and Latin-1 agree, so the code point is the byte: é, U+00E9,
        // becomes 0xE9. The range 0x80 to 0x9F differs, so those controls fall through to the
        // table and end as "?".
        if (cp >= 0xA0 && cp <= 0xFF) {
            r += static_cast<char>(cp);
            continue;
        }
        const auto it = std::lower_bound(std::begin(kSustitutos), std::end(kSustitutos), cp,
                                         [](const Sustituto& s, char32_t c) { return s.cp < c; });
        if (it != std::end(kSustitutos) && it->cp == cp) {
            r += it->bytes;
        } else {
            r += '?';
        }
    }
    return r;
}

std::string truncar_texto(std::string_view texto, std::size_t maximo) {
    // Lengths are counted in characters, not bytes, so an accented letter counts once and is not
    // cut in half.
    if (tabro::contar_caracteres(texto) <= maximo) return std::string(texto);
    if (maximo < 3) return std::string(tabro::primeros_caracteres(texto, maximo));
    // Two places are kept for the dots, so the result has exactly maximo characters: "Descripcion"
    // with 6 becomes "Desc..". Below 3 the dots would leave no room for text, hence the plain cut
    // above.
    std::string r(tabro::primeros_caracteres(texto, maximo - 2));
    r += "..";
    return r;
}

std::vector<std::string> envolver_texto(std::string_view texto, std::size_t maximo) {
    std::vector<std::string> lineas;
    const std::string_view t = tabro::recortar(texto);
    std::string actual;
    std::size_t largo_actual = 0;
    std::size_t pos = 0;
    while (pos < t.size()) {
        // One word: up to the next white-space character.
        std::size_t inicio = pos;
        std::size_t fin = pos;
        std::size_t largo = 0;
        while (pos < t.size()) {
            std::size_t p = pos;
            // Decodes on the copy p, so pos stays in front of the white space when the word ends
            // there and the next loop can skip the whole run.
            const char32_t cp = tabro::siguiente_codigo(t, p);
            if (tabro::es_espacio_blanco(cp)) break;
            pos = p;
            fin = p;
            ++largo;
        }
        // The run of white space after it.
        while (pos < t.size()) {
            std::size_t p = pos;
            if (!tabro::es_espacio_blanco(tabro::siguiente_codigo(t, p))) break;
            pos = p;
        }
        if (largo == 0) continue;
        const std::string_view palabra = t.substr(inicio, fin - inicio);
        // A word that starts a line is taken whatever its length; words are not split, so one
        // longer than maximo stands alone on a longer line. With maximo 10, "uno dos tres" joins
        // "uno dos" (7), then 7 + 1 + 4 = 12 is too long and "tres" starts a new line.
        if (actual.empty()) {
            actual.assign(palabra);
            largo_actual = largo;
        } else if (largo_actual + 1 + largo <= maximo) {
            actual += ' ';
            actual += palabra;
            largo_actual += 1 + largo;
        } else {
            // The moved-from string has no defined content, so the assign right after it is what
            // makes actual usable again.
            lineas.push_back(std::move(actual));
            actual.assign(palabra);
            largo_actual = largo;
        }
    }
    // Blank text returns an empty vector rather than one empty line. The paragraph methods take
    // that as a blank line and only move the cursor.
    if (!actual.empty()) lineas.push_back(std::move(actual));
    return lineas;
}

std::string_view etiqueta_destacado(NivelDestacado nivel) {
    // Indexed by the enumerator's value, without a range check, so the order must be that of
    // NivelDestacado and of kNiveles in nombres.hpp. The colours in color_destacado follow the
    // same order.
    static constexpr std::string_view kEtiquetas[] = {"Nota Informativa", "Logro / Cumplimiento",
                                                      "Advertencia / Atención", "Riesgo / Crítico", "Recomendación"};
    return kEtiquetas[static_cast<std::size_t>(nivel)];
}

ColorRgb color_destacado(NivelDestacado nivel) {
    static constexpr ColorRgb kColores[] = {
        {0x25, 0x63, 0xEB}, {0x16, 0xA3, 0x4A}, {0xD9, 0x77, 0x06}, {0xDC, 0x26, 0x26}, {0x7C, 0x3A, 0xED}};
    return kColores[static_cast<std::size_t>(nivel)];
}

// ---- primitives ----

void DocumentoPdf::nueva_pagina() {
    // Adding a page can move the strings in paginas, so a reference got earlier from pagina_actual
    // must not be used after this call. The primitives below fetch theirs anew each time.
    std::string& p = paginas.emplace_back();
    p.reserve(4096);
    anexar_color(p, color_acento);
    p += " rg\n0 ";
    anexar_2(p, alto - 5.0f);
    p += ' ';
    anexar_2(p, ancho);
    p += " 5 re\nf\n";
    // The origin is at the bottom of the page, so the cursor starts high and components subtract
    // from it as they go down. The accent band above is drawn from alto - 5 to the top edge.
    cursor_y = alto - margen_superior;
}

std::string& DocumentoPdf::pagina_actual() {
    if (paginas.empty()) nueva_pagina();
    return paginas.back();
}

void DocumentoPdf::texto(float x, float y, float tamano, std::string_view nombre_fuente, ColorPdf color,
                         std::string_view t) {
    // Nothing below opens another page, so this reference stays valid to the end of the method.
    std::string& p = pagina_actual();
    // Runs the standard font carries stay in it; the others go in the DejaVu face, each
    // character as its two-byte CID. Without that face they print as codificar_texto_pdf
    // writes them: a stand-in ("alpha", "<=") or "?".
    struct Tramo {
        bool unicode;
        std::string bytes;
    };
    std::vector<Tramo> tramos;
    std::string recurso_unicode;
    if (!todo_winansi(t)) {
        if (!fuentes_unicode) fuentes_unicode = std::make_shared<FuentesUnicodePdf>();
        const auto [cara, indice] = fuentes_unicode->cara(nombre_fuente, carpeta_fuentes);
        if (cara) {
            // The name must match the one finalizar puts in the page resources, also the face
            // index plus one: face 0 is /U1 in both places.
            recurso_unicode = "U" + std::to_string(indice + 1);
            std::size_t desde = 0;
            for (std::size_t pos = 0; pos < t.size();) {
                const std::size_t inicio = pos;
                const char32_t cp = tabro::siguiente_codigo(t, pos);
                const bool unicode = !lleva_winansi(cp);
                if (tramos.empty() || tramos.back().unicode != unicode) {
                    // A standard run is encoded in one go when a character of the other kind ends
                    // it, while a DejaVu run collects its hex digits as it goes. In "x ≤ 5" the
                    // runs are "x ", then one CID such as 0001, then " 5".
                    if (!tramos.empty() && !tramos.back().unicode)
                        tramos.back().bytes = codificar_texto_pdf(t.substr(desde, inicio - desde));
                    tramos.push_back({unicode, {}});
                    desde = inicio;
                }
                if (unicode) anexar_hex4(tramos.back().bytes, cara->cid(cp));
            }
            if (!tramos.back().unicode) tramos.back().bytes = codificar_texto_pdf(t.substr(desde));
        }
    }
    // Reached with no runs when all the text is WinAnsi or when the face could not be read; the
    // whole text is then a single run in the standard font.
    if (tramos.empty()) tramos.push_back({false, codificar_texto_pdf(t)});
    const auto fijar_fuente = [&](const Tramo& tramo) {
        p += '/';
        p += tramo.unicode ? std::string_view(recurso_unicode) : nombre_fuente;
        p += ' ';
        anexar_2(p, tamano);
        p += " Tf\n";
    };
    p.reserve(p.size() + t.size() * 2 + 64);
    p += "BT\n";
    fijar_fuente(tramos.front());
    anexar_color(p, color);
    p += " rg\n1 0 0 1 ";
    // The matrix is set once, for the first run. Each Tj moves the text position past what it
    // shows, so later runs need only a font change to continue on the same line.
    anexar_par(p, x, y);
    p += " Tm\n";
    for (std::size_t i = 0; i < tramos.size(); ++i) {
        if (i > 0) fijar_fuente(tramos[i]);
        p += tramos[i].unicode ? "<" : "(";
        p += tramos[i].bytes;
        p += tramos[i].unicode ? "> Tj\n" : ") Tj\n";
    }
    p += "ET\n";
}

float DocumentoPdf::ancho_texto(std::string_view t, float tamano, std::string_view nombre_fuente, float por_caracter) {
    // An estimate: each character counts as por_caracter, whatever its real width in the standard
    // font.
    if (todo_winansi(t)) return por_caracter * float(tabro::contar_caracteres(t));
    if (!fuentes_unicode) fuentes_unicode = std::make_shared<FuentesUnicodePdf>();
    const auto [cara, indice] = fuentes_unicode->cara(nombre_fuente, carpeta_fuentes);
    float total = 0;
    for (std::size_t pos = 0; pos < t.size();) {
        const char32_t cp = tabro::siguiente_codigo(t, pos);
        // Advances are in thousandths of the font size, so 600 at size 10 is 6 points. Glyphs are
        // looked up without calling cid, so measuring text gives out no ids and does not by itself
        // cause a face to be embedded.
        total += cara && !lleva_winansi(cp) ? cara->fuente->avance(cara->fuente->glifo(cp)) * tamano / 1000.0f
                                             : por_caracter;
    }
    return total;
}

void DocumentoPdf::linea(float x1, float y1, float x2, float y2, float grosor, ColorPdf color) {
    std::string& p = pagina_actual();
    anexar_trazo(p, grosor, color);
    anexar_par(p, x1, y1);
    p += " m ";
    anexar_par(p, x2, y2);
    p += " l\nS\n";
}

void DocumentoPdf::rect_relleno(float x, float y, float w, float h, ColorPdf color) {
    std::string& p = pagina_actual();
    // The fill colour stays in force on the page until the next rg, so every filled shape and
    // every text sets its own before painting.
    anexar_color(p, color);
    p += " rg\n";
    anexar_rect(p, x, y, w, h);
    p += "f\n";
}

void DocumentoPdf::rect_contorno(float x, float y, float w, float h, float grosor, ColorPdf color) {
    std::string& p = pagina_actual();
    anexar_trazo(p, grosor, color);
    anexar_rect(p, x, y, w, h);
    p += "S\n";
}

namespace {

// The six objects of one DejaVu face from object `o` on: Type 0 font, CID font, descriptor,
// font file (a subset), ToUnicode map and CID-to-glyph map.
void escribir_cara(std::string& s, std::vector<std::size_t>& offsets, std::size_t o, std::size_t indice,
                   const FuentesUnicodePdf::Cara& cara) {
    // The face must have been read. finalizar passes only faces with characters, and texto gives
    // out ids only from a face that cara returned as readable.
    const FuenteTrueType& f = *cara.fuente;
    // An embedded subset is named with six capitals and a plus sign before the font name. Five
    // fixed letters and one per face keep the tags distinct: face 1 gives
    // "VELTOB+DejaVuSans-Bold", the last four characters of the file name being dropped.
    std::string nombre = "VELTO";
    nombre += static_cast<char>('A' + indice);
    nombre += '+';
    nombre += std::string_view(cara.archivo).substr(0, std::string_view(cara.archivo).size() - 4);
    // Kept in step with caracteres, repeats included, because position i stands for CID i + 1 in
    // the widths and in the glyph map.
    std::vector<std::uint16_t> glifos;
    for (const char32_t cp : cara.caracteres) glifos.push_back(f.glifo(cp));
    const auto objeto = [&](std::size_t k) {
        // The offset must be taken just before the object's number is written, since the
        // cross-reference table points at that byte.
        offsets[o + k] = s.size();
        anexar_entero(s, o + k);
        s += " 0 obj\n";
    };
    const auto ref = [&](std::size_t k) {
        anexar_entero(s, o + k);
        s += " 0 R";
    };
    // Length counts only the data; the line break before endstream is not part of it. The data is
    // written uncompressed.
    const auto flujo = [&](const std::string& datos, std::string_view extra) {
        s += "<< /Length ";
        anexar_entero(s, datos.size());
        s += extra;
        s += " >>\nstream\n";
        s += datos;
        s += "\nendstream\nendobj\n";
    };
    objeto(0);
    s += "<< /Type /Font /Subtype /Type0 /BaseFont /" + nombre + " /Encoding /Identity-H /DescendantFonts [";
    ref(1);
    s += "] /ToUnicode ";
    ref(4);
    s += " >>\nendobj\n";
    objeto(1);
    s += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + nombre +
         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
    ref(2);
    // The width list starts at CID 1 and has one entry per character, in order of first use.
    s += " /DW 1000 /W [1 [";
    for (std::size_t i = 0; i < glifos.size(); ++i) {
        if (i) s += ' ';
        anexar_fijo(s, f.avance(glifos[i]), 0);
    }
    s += "]] /CIDToGIDMap ";
    ref(5);
    s += " >>\nendobj\n";
    objeto(2);
    const auto c = f.caja();
    s += "<< /Type /FontDescriptor /FontName /" + nombre + " /Flags 4 /FontBBox [";
    for (std::size_t i = 0; i < 4; ++i) {
        if (i) s += ' ';
        anexar_fijo(s, c[i], 0);
    }
    s += "] /ItalicAngle 0 /Ascent ";
    anexar_fijo(s, f.ascendente(), 0);
    s += " /Descent ";
    anexar_fijo(s, f.descendente(), 0);
    s += " /CapHeight ";
    anexar_fijo(s, f.ascendente(), 0);
    s += " /StemV 80 /FontFile2 ";
    ref(3);
    s += " >>\nendobj\n";
    objeto(3);
    const std::string archivo = f.subconjunto(glifos);
    // Length1 is the size of the font program once decoded. As the stream is not compressed, it
    // equals Length.
    std::string largo1 = " /Length1 ";
    anexar_entero(largo1, archivo.size());
    flujo(archivo, largo1);
    objeto(4);
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 250 characters are written as blocks of 100,
    // 100 and 50.
    for (std::size_t desde = 0; desde < cara.caracteres.size(); desde += 100) {
        const std::size_t hasta = std::min(cara.caracteres.size(), desde + 100);
        anexar_entero(cmap, hasta - desde);
        cmap += " beginbfchar\n";
        for (std::size_t i = desde; i < hasta; ++i) {
            cmap += '<';
            anexar_hex4(cmap, static_cast<std::uint32_t>(i + 1));
            cmap += "> <";
            const char32_t cp = cara.caracteres[i];
            // ToUnicode values are UTF-16, so characters beyond U+FFFF take a surrogate pair: for
            // U+1D400 the remainder is 0xD400, which gives D835 and DC00.
            if (cp > 0xFFFF) {
                anexar_hex4(cmap, 0xD800 + ((cp - 0x10000) >> 10));
                anexar_hex4(cmap, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                anexar_hex4(cmap, cp);
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    flujo(cmap, "");
    objeto(5);
    std::string mapa(2, '\0');  // CID 0 is not used
    for (const std::uint16_t g : glifos) {
        // Two bytes per CID, high byte first, so the entry of CID n is at offset 2n; glyph 300 is
        // written as 01 2C. These are the glyph numbers of the full font, so the embedded subset
        // has to keep that numbering.
        mapa += static_cast<char>(g >> 8);
        mapa += static_cast<char>(g & 0xFF);
    }
    flujo(mapa, "");
}

}  // namespace

std::string DocumentoPdf::finalizar() {
    static constexpr std::string_view kFuentes[] = {"Helvetica",  "Helvetica-Bold", "Helvetica-Oblique",
                                                    "Courier",    "Times-Roman",    "Times-Bold",
                                                    "Times-Italic"};
    // Object numbers are fixed before anything is written, so objects can refer to later ones: 1
    // catalogue, 2 page tree, 3 to 9 standard fonts, 10 + 2i the content of page i and 11 + 2i the
    // page itself.
    const std::size_t p = paginas.size();
    // The DejaVu faces drawn with, each six objects after the pages: the Type 0 font, its
    // CID font, descriptor, font file, ToUnicode map and CID-to-glyph map.
    std::vector<std::size_t> caras_usadas;
    // A face opened only to measure text has no characters and is left out.
    if (fuentes_unicode)
        for (std::size_t i = 0; i < fuentes_unicode->caras.size(); ++i)
            if (!fuentes_unicode->caras[i].caracteres.empty()) caras_usadas.push_back(i);
    const std::size_t primera_extra = 10 + 2 * p;
    // One past the highest object number, since object 0 counts in the table. Two pages and one
    // face use 10 to 13 and 14 to 19, so n is 20.
    const std::size_t n = primera_extra + 6 * caras_usadas.size();
    std::string recursos_unicode;
    for (std::size_t k = 0; k < caras_usadas.size(); ++k) {
        recursos_unicode += " /U";
        anexar_entero(recursos_unicode, caras_usadas[k] + 1);
        recursos_unicode += ' ';
        anexar_entero(recursos_unicode, primera_extra + 6 * k);
        recursos_unicode += " 0 R";
    }
    std::vector<std::size_t> offsets(n, 0);
    std::size_t total = 32 * 1024;
    for (const std::string& pg : paginas) total += pg.size() + 400;
    std::string s;
    s.reserve(total);

    // The four bytes above 0x7F in the comment line tell file transfer tools that the content is
    // binary.
    s += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    offsets[1] = s.size();
    s += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets[2] = s.size();
    s += "2 0 obj\n<< /Type /Pages /Kids [ ";
    for (std::size_t i = 0; i < p; ++i) {
        anexar_entero(s, 11 + 2 * i);
        s += " 0 R ";
    }
    s += "] /Count ";
    anexar_entero(s, p);
    s += " >>\nendobj\n";
    for (std::size_t f = 0; f < 7; ++f) {
        offsets[3 + f] = s.size();
        anexar_entero(s, 3 + f);
        s += " 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /";
        s += kFuentes[f];
        s += " /Encoding /WinAnsiEncoding >>\nendobj\n";
    }
    for (std::size_t i = 0; i < p; ++i) {
        const std::size_t contenido = 10 + 2 * i;
        offsets[contenido] = s.size();
        anexar_entero(s, contenido);
        s += " 0 obj\n<< /Length ";
        anexar_entero(s, paginas[i].size());
        s += " >>\nstream\n";
        s += paginas[i];
        s += "\nendstream\nendobj\n";
        offsets[contenido + 1] = s.size();
        anexar_entero(s, contenido + 1);
        s += " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        anexar_2(s, ancho);
        s += ' ';
        anexar_2(s, alto);
        s += "] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R /F6 8 0 R /F7 9 0 R";
        s += recursos_unicode;
        s += " >> >> /Contents ";
        anexar_entero(s, contenido);
        s += " 0 R >>\nendobj\n";
    }
    // Two different indices: k places the six objects and matches the references in
    // recursos_unicode, while caras_usadas[k] picks the face and its letter.
    for (std::size_t k = 0; k < caras_usadas.size(); ++k)
        escribir_cara(s, offsets, primera_extra + 6 * k, caras_usadas[k], fuentes_unicode->caras[caras_usadas[k]]);
    const std::size_t xref = s.size();
    s += "xref\n0 ";
    anexar_entero(s, n);
    s += "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < n; ++i) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, offsets[i]);
        // Table entries have a fixed length of 20 bytes, so offsets are padded to ten digits: 1234
        // gets six zeros in front. The space before the line break belongs to that length.
        s.append(10 - std::min<std::size_t>(10, std::size_t(r.ptr - buf)), '0');
        s.append(buf, r.ptr);
        s += " 00000 n \n";
    }
    s += "trailer\n<< /Size ";
    anexar_entero(s, n);
    s += " /Root 1 0 R >>\nstartxref\n";
    anexar_entero(s, xref);
    s += "\n%%EOF\n";
    // The document is empty afterwards. Pages and faces go together because the page streams hold
    // CIDs that mean something only with the faces that gave them out.
    paginas.clear();
    fuentes_unicode.reset();
    return s;
}

// ---- components ----

void DocumentoPdf::comprobar(float alto_item) {
    // Breaks only when the item would go below the lower margin; an exact fit stays. It may change
    // cursor_y, so callers must read the cursor after this call, not before.
    if (margen_inferior > cursor_y - alto_item) nueva_pagina();
}

const std::string& DocumentoPdf::fuente(CaraFuente cara) const {
    switch (cara) {
        case CaraFuente::Negrita: return fuente_negrita;
        case CaraFuente::Cursiva: return fuente_cursiva;
        case CaraFuente::Regular: break;
    }
    return fuente_regular;
}

void DocumentoPdf::titulo_seccion(std::string_view titulo) {
    // Asks for 36 points but uses 20, so a heading is not left at the foot of a page without some
    // room for what follows.
    comprobar(36.0f);
    rect_relleno(margen_x, cursor_y - 3.0f, 3.5f, 13.0f, color_acento);
    texto(margen_x + 9.0f, cursor_y, 12.0f, fuente_negrita, kTextoTitulo, titulo);
    cursor_y -= 20.0f;
}

void DocumentoPdf::parrafo(std::string_view t, float tamano, ColorPdf color) {
    // Takes half the type size as the mean character width: 500 points at size 10 give lines of up
    // to 100 characters. The minimum of 20 keeps very narrow widths from breaking after every
    // word.
    const std::size_t maximo = std::max<std::size_t>(20, caracteres_en(ancho_contenido(), 0.5f * tamano));
    const float alto_linea = 1.38f * tamano;
    // Line breaks in the source text are kept; each source line is wrapped on its own, and a blank
    // one moves the cursor by 0.6 of a line.
    for (std::string_view fuente_linea : detalle::partir_lineas(t)) {
        const std::vector<std::string> lineas = envolver_texto(fuente_linea, maximo);
        if (lineas.empty()) {
            comprobar(alto_linea);
            cursor_y -= 0.6f * alto_linea;
            continue;
        }
        for (const std::string& l : lineas) {
            comprobar(alto_linea);
            texto(margen_x, cursor_y, tamano, fuente_regular, color, l);
            cursor_y -= alto_linea;
        }
    }
}

void DocumentoPdf::parrafo_estilo(std::string_view t, float tamano, CaraFuente cara, ColorPdf color, float sangria,
                                  bool forzar_cursiva) {
    // The indent both narrows the wrap width and shifts the text, so the right edge stays where it
    // is in parrafo.
    const std::size_t maximo = std::max<std::size_t>(20, caracteres_en(ancho_contenido() - sangria, 0.5f * tamano));
    const float alto_linea = 1.38f * tamano;
    const std::string& f = forzar_cursiva ? fuente_cursiva : fuente(cara);
    for (std::string_view fuente_linea : detalle::partir_lineas(t)) {
        const std::vector<std::string> lineas = envolver_texto(fuente_linea, maximo);
        if (lineas.empty()) {
            comprobar(alto_linea);
            cursor_y -= 0.55f * alto_linea;
            continue;
        }
        for (const std::string& l : lineas) {
            comprobar(alto_linea);
            texto(margen_x + sangria, cursor_y, tamano, f, color, l);
            cursor_y -= alto_linea;
        }
    }
}

void DocumentoPdf::tabla(std::span<const std::string> encabezados, std::span<const std::vector<std::string>> filas) {
    // Between one and eight columns; headers and cells past the eighth are not drawn. Without
    // headers there is a single column, and only the first cell of each row shows.
    const std::size_t n = encabezados.empty() ? 1 : std::min<std::size_t>(encabezados.size(), 8);
    const float w = ancho_contenido();
    const float ancho_col = w / float(n);
    const std::size_t maximo = std::max<std::size_t>(6, caracteres_en(ancho_col, 4.6f));
    const std::vector<float> anchos(n, ancho_col);
    const std::span<const std::string> visibles = encabezados.first(std::min(n, encabezados.size()));
    encabezado_tabla(visibles, anchos);
    const ColorPdf cebra{0.98f, 0.98f, 0.99f};
    const ColorPdf color_celda{0.15f, 0.19f, 0.26f};
    for (std::size_t i = 0; i < filas.size(); ++i) {
        float y = cursor_y - 15.5f;
        // Tested here rather than through comprobar because the header must be drawn again on the
        // new page and y worked out anew from the cursor it leaves.
        if (margen_inferior > y) {
            nueva_pagina();
            encabezado_tabla(visibles, anchos);
            y = cursor_y - 15.5f;
        }
        // Raises the row so that it spans from cursor - 10.5 to cursor + 5. The header leaves its
        // lower edge 5 points above the new cursor, so the first row touches it without a gap.
        y += 5.0f;
        // Shading follows the row's index in the whole table, so the pattern does not start again
        // after a page break.
        if (i % 2 == 1) rect_relleno(margen_x, y, w, 15.5f, cebra);
        const std::vector<std::string>& fila = filas[i];
        float x = margen_x;
        for (std::size_t c = 0; c < n; ++c) {
            // A row shorter than the header leaves its last cells blank, and cells beyond the
            // columns are ignored.
            if (c < fila.size()) texto(x + 4.0f, y + 4.5f, 7.8f, fuente_regular, color_celda, truncar_texto(fila[c], maximo));
            x += ancho_col;
        }
        cursor_y -= 15.5f;
    }
}

void DocumentoPdf::encabezado_tabla(std::span<const std::string> encabezados, std::span<const float> anchos) {
    comprobar(22.0f);
    float suma = 0;
    // The band and rule take the sum of the widths given, so columns need not be equal.
    for (float a : anchos) suma += a;
    rect_relleno(margen_x, cursor_y - 13.0f, suma, 18.0f, {0.94f, 0.95f, 0.97f});
    linea(margen_x, cursor_y - 13.0f, margen_x + suma, cursor_y - 13.0f, 0.8f, color_acento);
    float x = margen_x;
    for (std::size_t i = 0; i < anchos.size(); ++i) {
        if (i < encabezados.size()) {
            const std::size_t maximo = std::max<std::size_t>(5, caracteres_en(anchos[i], 5.0f));
            texto(x + 4.0f, cursor_y - 7.5f, 8.2f, fuente_negrita, {0.12f, 0.16f, 0.24f},
                  truncar_texto(encabezados[i], maximo));
        }
        x += anchos[i];
    }
    cursor_y -= 18.0f;
}

void DocumentoPdf::firmas(std::span<const FirmanteReporte> firmantes) {
    // With no signatories n would be 0, which would divide by zero below and stop the loop from
    // advancing.
    if (firmantes.empty()) return;
    const std::size_t n = std::min<std::size_t>(3, firmantes.size());
    // Up to three columns with gaps of 14 points: two signatories in 500 points get (500 - 14) / 2
    // = 243 each. A last row with fewer signatories keeps the same column width.
    const float c = (ancho_contenido() - float(n - 1) * 14.0f) / float(n);
    const std::size_t e = std::max<std::size_t>(12, caracteres_en(c, 4.8f));
    for (std::size_t inicio = 0; inicio < firmantes.size(); inicio += n) {
        comprobar(68.0f);
        const float y = cursor_y;
        for (std::size_t i = 0; i < n && inicio + i < firmantes.size(); ++i) {
            const FirmanteReporte& f = firmantes[inicio + i];
            const float x = margen_x + float(i) * (c + 14.0f);
            linea(x + 6.0f, y - 22.0f, x + c - 6.0f, y - 22.0f, 0.7f, {0.35f, 0.40f, 0.48f});
            texto(x + 6.0f, y - 33.0f, 8.8f, fuente_negrita, color_texto, truncar_texto(f.nombre, e));
            texto(x + 6.0f, y - 43.0f, 7.8f, fuente_regular, {0.35f, 0.42f, 0.50f}, truncar_texto(f.cargo, e + 2));
            if (!tabro::recortar(f.area).empty())
                texto(x + 6.0f, y - 52.0f, 7.2f, fuente_regular, {0.48f, 0.52f, 0.58f}, truncar_texto(f.area, e + 4));
        }
        cursor_y -= 68.0f;
    }
}

void DocumentoPdf::destacado(std::string_view titulo, NivelDestacado nivel, std::string_view contenido) {
    const float w = ancho_contenido();
    const std::size_t maximo = std::max<std::size_t>(24, caracteres_en(w - 24.0f, 4.8f));
    std::vector<std::string> lineas;
    // Blank source lines yield nothing from envolver_texto, so they take no space in the box.
    for (std::string_view l : detalle::partir_lineas(contenido))
        for (std::string& e : envolver_texto(l, maximo)) lineas.push_back(std::move(e));
    // Empty content still gets a box, one blank line high.
    if (lineas.empty()) lineas.emplace_back();
    const ColorPdf color_nivel = ColorPdf::de_bytes(color_destacado(nivel));
    std::string cabeza = "[";
    cabeza += etiqueta_destacado(nivel);
    cabeza += "] ";
    cabeza += titulo;
    cabeza = truncar_texto(cabeza, 78);
    // A box and its lines; the cursor goes below it.
    const auto caja = [&](std::string_view cabecera, std::span<const std::string> parte) {
        const float h = 12.5f * float(parte.size()) + 26.0f;
        const float y = cursor_y;
        // The box reaches 6 points above the cursor's starting height. With one line h is 38.5:
        // the box goes from y + 6 down to y - 32.5 and the cursor ends at y - 44.5, 12 points
        // below it.
        const float b = y - h + 6.0f;
        rect_relleno(margen_x, b, w, h, color_superficie);
        rect_contorno(margen_x, b, w, h, 0.6f, {0.84f, 0.88f, 0.93f});
        rect_relleno(margen_x, b, 4.0f, h, color_nivel);
        texto(margen_x + 10.0f, y - 8.0f, 9.5f, fuente_negrita, color_nivel, cabecera);
        for (std::size_t j = 0; j < parte.size(); ++j)
            texto(margen_x + 10.0f, y - 22.0f - 12.5f * float(j), 9.0f, fuente_regular, color_texto, parte[j]);
        cursor_y -= 6.0f + h;
    };
    // Lines that fit below the cursor in one box: 6 + 12.5 k + 26 points for k lines.
    const auto caben = [&] {
        // Inverse of the height used in caja: with 200 points left, (200 - 32) / 12.5 is 13.44, so
        // 13 lines fit. A negative result becomes 0 before the cast.
        const float k = std::floor((cursor_y - margen_inferior - 32.0f) / 12.5f);
        return k > 0 ? static_cast<std::size_t>(k) : std::size_t{0};
    };
    const float h = 12.5f * float(lineas.size()) + 26.0f;
    // Compares with the room on a fresh page, so a box that fits on one page is moved whole and
    // not split.
    if (6.0f + h <= alto - margen_superior - margen_inferior) {
        comprobar(6.0f + h);
        caja(cabeza, lineas);
        return;
    }
    // Taller than a page: it goes on in further boxes on the next pages, each headed as the
    // first one and marked as a continuation.
    if (caben() < 3) nueva_pagina();
    // Cut to 66 so that, with the 11 characters of the suffix, it stays within the 78 allowed for
    // the first heading.
    const std::string continuacion = truncar_texto(cabeza, 66) + " (continúa)";
    std::span<const std::string> resto = lineas;
    bool primera = true;
    while (!resto.empty()) {
        if (!primera) nueva_pagina();
        // At least one line is taken each time, so the loop ends even if the page has no room for
        // a full line.
        const std::size_t k = std::min(resto.size(), std::max<std::size_t>(1, caben()));
        caja(primera ? std::string_view(cabeza) : std::string_view(continuacion), resto.first(k));
        resto = resto.subspan(k);
        primera = false;
    }
}

}  // namespace dossa
