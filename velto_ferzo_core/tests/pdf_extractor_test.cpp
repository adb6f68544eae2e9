// The PDF text and table extractor: content streams written by the tests for each rule of
// the stream scan, the operators and the string decoding; the layout into rows and cells;
// and PDFs written by real tools (pdflatex, qpdf) checked against pdftotext.
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "pdf_interno.hpp"
#include "pdf_prueba.hpp"

#include "archivos_prueba.hpp"
#include "carpeta_temporal.hpp"
#include "memoria_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "ver_tabla.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/texto.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <variant>

namespace ferzo {
namespace {

using prueba::Lineas;
using prueba::ver;

// The three messages are spelled out in full, so a change of wording in the extractor fails these
// tests. This one is for data with neither a header near its start nor a stream: three bytes,
// plain prose, or a header that begins one byte too late.
constexpr std::string_view kSinFlujos = "El archivo no parece contener flujos PDF válidos (o está vacío).";
// Expected when the data passes for a PDF but shows no text: a bare header without streams, images
// only, text operators outside BT and ET, a stream that does not inflate, or a file that needs a
// password.
constexpr std::string_view kSinFragmentos =
    "No se encontraron fragmentos de texto extraíbles en el PDF (puede ser un PDF escaneado como imagen o cifrado).";
// Expected when strings were shown but their codes decode to control characters and nothing
// readable is left. It stays apart from the message above because here the page does show text.
constexpr std::string_view kIlegible =
    "No se encontraron fragmentos de texto extraíbles en el PDF (su texto usa fuentes con codificación propia que no "
    "se pueden leer; procésalo con OCR).";

using prueba_pdf::comprimir;

// A stream object with its dictionary, body and end keyword.
std::string flujo(std::string_view cuerpo, std::string_view diccionario = "<< >>") {
    // No Length entry is written unless the caller's dictionary brings one, so the end keyword is
    // what marks the end of the body. The dictionary is passed with its own angle brackets.
    return std::string(diccionario) + "\nstream\n" + std::string(cuerpo) + "\nendstream\n";
}
// Only a header and loose streams, with no numbered objects, page tree or cross-reference table,
// so the extractor has to fall back on scanning the raw streams. The expected stream numbers are
// then positions in this list, counted from 1.
std::string pdf(std::initializer_list<std::string> flujos) {
    std::string s = "%PDF-1.4\n";
    for (const auto& f : flujos) s += f;
    return s;
}

// A fragment as the cases write it: text, number of its stream from 1, then the place. The order
// matters, since every case fills it by position.
struct Frag {
    std::string texto;
    std::uint32_t flujo;
    float x, y;
};

// Each case runs a whole small file through the extractor with its fragments kept, and compares
// either every fragment in order or the exact message.
TEST(ExtractorPdf, FlujosOperadoresYCadenas) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Caso {
        std::string nombre;
        std::string datos;
        // The alternative held tells what the case expects: a list of fragments means success, a
        // view of one of the messages means failure.
        std::variant<std::vector<Frag>, std::string_view> esperado;
    };
    // These put the header at offset 1023 and at offset 1024. The first is still accepted as a PDF
    // and the second is not, which fixes the limit at a start within the first 1024 bytes.
    const std::string relleno_1023(1023, ' '), relleno_1024(1024, ' ');
    // Without font widths a glyph advances 0.48 of the size, and the size is 10 when none is set
    // or it is 0: "ab" ends at 2 × 4.8 = 9.6. A TJ number moves by thousandths of the size the
    // other way: -1000 at size 12 adds 12 and starts a new fragment, -250 becomes a blank, 120
    // leaves the pieces joined. With no leading given T* goes down 14, from 60 to 46; TD then sets
    // it to 20, so the quote operator lands at 46 - 20 - 20 = 6. Dropped codes still advance:
    // "Total" starts after four of them.
    const Caso casos[] = {
        {"tres bytes", "%PD", kSinFlujos},
        {"texto sin PDF ni stream", "hola mundo, nada de eso", kSinFlujos},
        {"sin cabecera pero con flujo", "x\nstream\nBT (Hola) Tj ET\nendstream", std::vector<Frag>{{"Hola", 1, 0, 0}}},
        {"%PDF en 1023", relleno_1023 + "%PDF-1.4", kSinFragmentos},
        {"%PDF en 1024", relleno_1024 + "%PDF-1.4", kSinFlujos},
        {"endstream no es palabra de flujo", "%PDF\nendstream\nBT (a) Tj ET\nendstream\n", kSinFragmentos},
        {"palabra seguida de blanco", "%PDF\nstream BT (a) Tj ET\nendstream\n", kSinFragmentos},
        {"imagen con operadores de texto", pdf({flujo("BT (a) Tj ET", "<< /Subtype /Image >>")}), kSinFragmentos},
        {"flujo sin endstream corta el examen",
         pdf({flujo("BT (a) Tj ET"), "<< >>\nstream\nBT (b) Tj ET"}), std::vector<Frag>{{"a", 1, 0, 0}}},
        {"sin Tj ni TJ no cuenta", pdf({flujo("BT (a) ' ET"), flujo("BT (b) Tj ET")}),
         std::vector<Frag>{{"b", 1, 0, 0}}},
        {"Tf, Td y Tj", pdf({flujo("BT /F1 12 Tf 72 700 Td (Abcd) Tj (e) Tj ET")}),
         std::vector<Frag>{{"Abcd", 1, 72, 700}, {"e", 1, 72 + 4 * 0.48F * 12, 700}}},
        {"fuera de BT ET", pdf({flujo("(a) Tj BT ET (b) Tj [(c)] TJ")}), kSinFragmentos},
        {"Tf de 0 o negativo", pdf({flujo("BT 0 Tf (ab) Tj (c) Tj -3 Tf (d) Tj ET")}),
         std::vector<Frag>{{"ab", 1, 0, 0}, {"c", 1, 9.6F, 0}, {"d", 1, 9.6F + 4.8F, 0}}},
        {"TJ -1000", pdf({flujo("BT 12 Tf 10 0 Td [(abcdef) -1000 (gh)] TJ ET")}),
         std::vector<Frag>{{"abcdef", 1, 10, 0}, {"gh", 1, 10 + 6 * 0.48F * 12 + 12, 0}}},
        {"TJ -250", pdf({flujo("BT [(ab) -250 (cd)] TJ ET")}), std::vector<Frag>{{"ab cd", 1, 0, 0}}},
        {"TJ 120", pdf({flujo("BT [(ab) 120 (cd)] TJ ET")}), std::vector<Frag>{{"abcd", 1, 0, 0}}},
        {"cm y Td", pdf({flujo("2 0 0 2 100 100 cm BT 10 10 Td (x) Tj ET")}), std::vector<Frag>{{"x", 1, 120, 120}}},
        {"q y Q", pdf({flujo("q 1 0 0 1 5 5 cm Q Q BT (a) Tj ET")}), std::vector<Frag>{{"a", 1, 0, 0}}},
        {"Tm, T*, TD y comilla", pdf({flujo("BT 1 0 0 1 50 60 Tm (a) Tj T* (b) Tj 0 -20 TD (c) ' ET")}),
         std::vector<Frag>{{"a", 1, 50, 60}, {"b", 1, 50, 46}, {"c", 1, 50, 6}}},
        {"UTF-16 BE", pdf({flujo("BT <FEFF00E90041D83D> Tj ET")}),
         std::vector<Frag>{{"\xC3\xA9" "A\xEF\xBF\xBD", 1, 0, 0}}},
        {"E9 por 1252", pdf({flujo("BT <E9> Tj ET")}), std::vector<Frag>{{"\xC3\xA9", 1, 0, 0}}},
        {"UTF-8", pdf({flujo("BT (\xC3\xA9) Tj ET")}), std::vector<Frag>{{"\xC3\xA9", 1, 0, 0}}},
        {"octales y escapes", pdf({flujo("BT (\\101\\102\\(x\\)\\\n\\351) Tj ET")}),
         std::vector<Frag>{{"AB(x)\xC3\xA9", 1, 0, 0}}},
        {") y } sueltos", pdf({flujo("BT ) } (a) Tj ET")}), std::vector<Frag>{{"a", 1, 0, 0}}},
        {"comprimido", pdf({flujo(comprimir("BT 5 6 Td (z) Tj ET"), "<< /Filter /FlateDecode >>")}),
         std::vector<Frag>{{"z", 1, 5, 6}}},
        // Compressed data that itself ends in a carriage return, before the line feed that
        // precedes the end keyword: the pair is not an end of line to cut.
        {"comprimido que acaba en CR",
         pdf({flujo(comprimir("BT (cr) Tj ET !X"), "<< /Filter /FlateDecode >>")}),
         std::vector<Frag>{{"cr", 1, 0, 0}}},
        {"imagen y flujo que no infla",
         pdf({flujo("BT (a) Tj ET", "<< /Filter /DCTDecode >>"),
              flujo(comprimir("BT (b) Tj ET").substr(0, 8), "<< /Filter /FlateDecode >>")}),
         kSinFragmentos},
        // Past the float range the move is infinite, not lost (0 × inf makes y not a number).
        {"numero fuera del rango de float", pdf({flujo("BT 1e39 5 Td (a) Tj ET")}),
         std::vector<Frag>{{"a", 1, inf, nan}}},
        {"numero casi cero", pdf({flujo("BT 1e-60 0.5 Td (a) Tj ET")}), std::vector<Frag>{{"a", 1, 0, 0.5F}}},
        // Fonts that number their glyphs: their codes decode to control characters.
        {"glifos numerados", pdf({flujo("BT /F1 10 Tf <0102030405> Tj [<06> 3 <07>] TJ ET")}), kIlegible},
        {"glifos en dos bytes", pdf({flujo("BT /F1 10 Tf <002600440051> Tj ET")}), kIlegible},
        {"control de 1252", pdf({flujo("BT <8141> Tj ET")}), kIlegible},
        // The later glyphs of such a font get codes that read as signs: its text goes whole.
        {"fuente de glifos con signos", pdf({flujo("BT /F1 9 Tf <0102> Tj <2225> Tj /F2 9 Tf (Total) Tj ET")}),
         std::vector<Frag>{{"Total", 1, 2 * 0.48F * 9 + 2 * 0.48F * 9, 0}}},
        // A stray code among much readable text loses only its own fragment; tabs are blanks.
        {"un control suelto", pdf({flujo("BT (Producto de limpieza) Tj (\\001) Tj (a\\tb) Tj ET")}),
         std::vector<Frag>{{"Producto de limpieza", 1, 0, 0}, {"a\tb", 1, 21 * 4.8F, 0}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto r = extraer_tabla_pdf(c.datos, "t", OpcionesPdf{}, FragmentosPdf::Conservar);
        // A case that expects a message stops here, because the result then holds no fragments to
        // look at.
        if (const auto* mensaje = std::get_if<std::string_view>(&c.esperado)) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), *mensaje);
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        const auto& esperados = std::get<std::vector<Frag>>(c.esperado);
        // Asserted and not just expected, since the loop below indexes both lists with the same
        // number.
        ASSERT_EQ(r->fragmentos.size(), esperados.size());
        for (std::size_t i = 0; i < esperados.size(); ++i) {
            const FragmentoPdf& f = r->fragmentos[i];
            EXPECT_EQ(f.texto, esperados[i].texto);
            EXPECT_EQ(f.flujo, esperados[i].flujo);
            // The place is checked as two pairs, x and then y, so both go through the same
            // comparison.
            for (const auto& [obtenido, esperado] : {std::pair{f.x, esperados[i].x}, std::pair{f.y, esperados[i].y}}) {
                // NaN is not equal even to itself, so it needs a check of its own. Infinity does
                // not: it compares equal to infinity in the branch below.
                if (std::isnan(esperado)) {
                    EXPECT_TRUE(std::isnan(obtenido)) << f.texto;
                } else {
                    EXPECT_FLOAT_EQ(obtenido, esperado) << f.texto;
                }
            }
        }
        // A success means at least one stream was counted; streams without Tj or TJ are not, which
        // is why "b" above belongs to stream 1 although it is written second.
        EXPECT_GE(r->flujos, 1U);
    }
}

// Both string readers take the offset of the opening sign and return the bytes with the offset
// just past what they used, so a caller can go on scanning from there.
TEST(ExtractorPdf, CadenasSueltas) {
    // If the compressor gave other bytes for this text, the carriage return case would still pass
    // but would no longer try anything; this assertion makes such a change visible.
    ASSERT_EQ(comprimir("BT (cr) Tj ET !X").back(), '\r');  // the fixture of the CR case above
    // Balanced inner parentheses belong to the string, so it ends at the second closing one and
    // the offset 7 is that of "d".
    EXPECT_EQ(leer_cadena_literal("(a(b)c)d", 0), std::make_pair(std::string("a(b)c"), std::size_t{7}));
    // Input that ends inside the string gives what was read so far. The lone backslash has nothing
    // to escape and is dropped, and the offset is the end of the input.
    EXPECT_EQ(leer_cadena_literal("(ab\\", 0), std::make_pair(std::string("ab"), std::size_t{4}));
    // A backslash before an end of line joins the two lines; the carriage return and line feed
    // count as one end of line, so neither reaches the text.
    EXPECT_EQ(leer_cadena_literal("(a\\\r\nb)", 0), std::make_pair(std::string("ab"), std::size_t{7}));
    // An octal escape takes three digits at most: 005 is one byte and the 3 after it is an
    // ordinary character.
    EXPECT_EQ(leer_cadena_literal("(\\0053)", 0), std::make_pair(std::string("\x05" "3"), std::size_t{7}));
    // Blanks and signs that are not hex digits are skipped, leaving 4, 1 and 4. The odd last digit
    // is completed with a zero: 41 is "A" and 40 is "@".
    EXPECT_EQ(leer_cadena_hex("<4 1x4>z", 0), std::make_pair(std::string("A@"), std::size_t{7}));
    EXPECT_EQ(leer_cadena_hex("<4142", 0), std::make_pair(std::string("AB"), std::size_t{5}));
    // The length is given because the literal holds a zero byte, where a view built from the
    // pointer alone would stop. After the byte order mark only half a unit is left, which gives no
    // text.
    EXPECT_EQ(decodificar_texto_pdf(std::string_view("\xFE\xFF\x00", 3)), "");
    // D83D and DE00 are a surrogate pair and come out as one character of four UTF-8 bytes.
    EXPECT_EQ(decodificar_texto_pdf(std::string_view("\xFE\xFF\xD8\x3D\xDE\x00", 6)), "\xF0\x9F\x98\x80");
    // A low surrogate with no high one before it becomes the replacement character, and the "A"
    // that follows is still read.
    EXPECT_EQ(decodificar_texto_pdf(std::string_view("\xFE\xFF\xDE\x00\x00\x41", 6)), "\xEF\xBF\xBD" "A");
}

// The limit is on the inflated size and is inclusive: 10,000 bytes fit a limit of 10,000 and fail
// at 9,999. Going past the limit and damaged data are told apart, since they are different
// failures for the caller.
TEST(ExtractorPdf, InflarTieneTope) {
    const std::string contenido(10000, 'x');
    const std::string z = comprimir(contenido);
    using detalle::FalloInflado;
    EXPECT_EQ(detalle::inflar_zlib(z, 10000), contenido);
    EXPECT_EQ(detalle::inflar_zlib(z, 9999), std::unexpected(FalloInflado::Tope));
    EXPECT_EQ(detalle::inflar_zlib(z, 0), std::unexpected(FalloInflado::Tope));
    // Three bytes less cut into the checksum that closes zlib data, so the data is reported as
    // broken even though the limit is wide enough.
    EXPECT_EQ(detalle::inflar_zlib(z.substr(0, z.size() - 3), 10000), std::unexpected(FalloInflado::Roto));
    EXPECT_EQ(detalle::inflar_zlib("no es zlib", 10000), std::unexpected(FalloInflado::Roto));
    // Zero is a real limit and not a sign for no limit: empty content fits it, while the 10,000
    // bytes above do not.
    EXPECT_EQ(detalle::inflar_zlib(comprimir(""), 0), std::string());
}

// ---- layout ---------------------------------------------------------------------------------

std::vector<FragmentoPdf> frags(std::initializer_list<Frag> l) {
    std::vector<FragmentoPdf> r;
    for (const Frag& f : l) r.push_back({f.texto, f.flujo, f.x, f.y});
    return r;
}

// Fragments are given straight to the layout, so these cases depend on no decoding. In the
// expected lines the first holds the headers, and each cell after it is marked T for text, N for
// number or V for empty.
TEST(DisposicionPdf, FilasYColumnas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Caso {
        std::string nombre;
        std::vector<FragmentoPdf> fragmentos;
        OpcionesPdf opciones;
        Lineas tabla;
        std::string texto;
    };
    // The defaults take the first row as headers. The options below turn that off so that all rows
    // appear as data under generated names.
    const OpcionesPdf por_defecto;
    const OpcionesPdf sin_encabezados{4.0F, 18.0F, false};
    // A row keeps the height of its first fragment: with tolerance 4, 697 joins 700 but 694 does
    // not, being 6 away from 700 and not 3 from 697. Widths are estimated at 4.5 per character:
    // "abcde" at 100 ends at 122.5, so "fghi" at 130 leaves 7.5, one cell under a threshold of 18
    // and two under 5. A threshold of 0 counts as 1: "b" at 5.2 is 0.7 past the end of "a" and
    // joins it, "c" at 11 is 1.3 past 9.7 and does not.
    const Caso casos[] = {
        {"696.5 se une a 700", frags({{"a", 1, 0, 700}, {"b", 1, 100, 696.5F}}), sin_encabezados,
         {"Columna 1|Columna 2|", "T:a|T:b|"}, "a\tb"},
        {"695.9 no", frags({{"a", 1, 0, 700}, {"b", 1, 100, 695.9F}}), sin_encabezados,
         {"Columna 1|", "T:a|", "T:b|"}, "a\nb"},
        {"tolerancia 0 es 0.5", frags({{"a", 1, 0, 700}, {"b", 1, 100, 699.5F}, {"c", 1, 0, 699}}),
         {0.0F, 18.0F, false}, {"Columna 1|Columna 2|", "T:a|T:b|", "T:c|V:|"}, "a\tb\nc"},
        {"700, 697, 694 dan dos filas", frags({{"a", 1, 0, 700}, {"b", 1, 50, 697}, {"c", 1, 0, 694}}),
         sin_encabezados, {"Columna 1|Columna 2|", "T:a|T:b|", "T:c|V:|"}, "a\tb\nc"},
        {"otro flujo, otra fila", frags({{"a", 1, 0, 700}, {"b", 2, 50, 700}}), sin_encabezados,
         {"Columna 1|", "T:a|", "T:b|"}, "a\nb"},
        {"hueco 7.5, una celda", frags({{"abcde", 1, 100, 700}, {"fghi", 1, 130, 700}}), sin_encabezados,
         {"Columna 1|", "T:abcde fghi|"}, "abcde fghi"},
        {"hueco 7.5 con umbral 5, dos", frags({{"abcde", 1, 100, 700}, {"fghi", 1, 130, 700}}),
         {4.0F, 5.0F, false}, {"Columna 1|Columna 2|", "T:abcde|T:fghi|"}, "abcde\tfghi"},
        {"umbral 0 es 1", frags({{"a", 1, 0, 700}, {"b", 1, 5.2F, 700}, {"c", 1, 11.0F, 700}}),
         {4.0F, 0.0F, false}, {"Columna 1|Columna 2|", "T:a b|T:c|"}, "a b\tc"},
        {"solapados se unen", frags({{"abcdef", 1, 100, 700}, {"x", 1, 90, 700}, {"y", 1, 105, 700}}),
         sin_encabezados, {"Columna 1|", "T:x abcdef y|"}, "x abcdef y"},
        {"2, 4 y 3 celdas dan 4 columnas",
         frags({{"a", 1, 0, 700}, {"b", 1, 100, 700}, {"c", 1, 0, 680}, {"d", 1, 100, 680}, {"e", 1, 200, 680},
                {"f", 1, 300, 680}, {"g", 1, 0, 660}, {"h", 1, 100, 660}, {"i", 1, 200, 660}}),
         por_defecto, {"a|b|Columna 3|Columna 4|", "T:c|T:d|T:e|T:f|", "T:g|T:h|T:i|V:|"}, "a\tb\nc\td\te\tf\ng\th\ti"},
        {"una fila nunca es encabezado", frags({{"a", 1, 0, 700}, {"b", 1, 100, 700}}), por_defecto,
         {"Columna 1|Columna 2|", "T:a|T:b|"}, "a\tb"},
        {"valores", frags({{"Precio", 1, 0, 700}, {"12.5", 1, 0, 680}, {"007", 1, 0, 660}, {"abc", 1, 0, 640}}),
         por_defecto, {"Precio|", "N:12.5|", "T:007|", "T:abc|"}, "Precio\n12.5\n007\nabc"},
        {"NaN al final y sin romper el orden",
         frags({{"n", 1, 0, nan}, {"b", 1, nan, 700}, {"a", 1, 0, 700}, {"m", 1, 0, 600}}), sin_encabezados,
         {"Columna 1|", "T:a b|", "T:m|", "T:n|"}, "a b\nm\nn"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto [tabla, texto] = reconstruir_tabla_pdf(c.fragmentos, "doc", c.opciones);
        EXPECT_EQ(ver(tabla), c.tabla);
        EXPECT_EQ(texto, c.texto);
        // The name passes through unchanged, and the currency sign is set by the layout itself, as
        // no option here gives one.
        EXPECT_EQ(tabla.nombre_archivo, "doc");
        EXPECT_EQ(tabla.simbolo_moneda, "$");
    }
}

TEST(DisposicionPdf, EncabezadoEnBlancoTomaElGenerado) {
    // Two fragments of blanks cannot reach the layout (fragments are trimmed); a first row
    // short of cells gives the generated header.
    const auto [tabla, texto] =
        reconstruir_tabla_pdf(frags({{"Nombre", 1, 0, 700}, {"ana", 1, 0, 680}, {"5", 1, 100, 680}}), "d", OpcionesPdf{});
    // "ana" ends at 13.5, so the "5" at 100 is a second cell and the table has two columns. The
    // header row only fills the first, and the second takes its name from its position.
    EXPECT_EQ(ver(tabla), (Lineas{"Nombre|Columna 2|", "T:ana|N:5|"}));
}

// The layout as it was first written: every fragment sorted at once, each row's cells copied
// out as texts, then the table. The extractor lays the streams out one by one into one text.
std::pair<tabro::TablaDatos, std::string> disposicion_de_referencia(const std::vector<FragmentoPdf>& fragmentos,
                                                                    const OpcionesPdf& opciones) {
    // Both orders put NaN last and treat two NaN as equal. A plain comparison would make NaN equal
    // to every number, which is no valid order for a sort and leaves its behaviour undefined.
    const auto descendente = [](float a, float b) { return std::isnan(a) ? false : std::isnan(b) ? true : a > b; };
    const auto ascendente = [](float a, float b) { return std::isnan(a) ? false : std::isnan(b) ? true : a < b; };
    // Pointers are sorted so the texts are not copied. They point into the caller's vector, which
    // must not change while the rows are being built.
    std::vector<const FragmentoPdf*> orden;
    for (const FragmentoPdf& f : fragmentos) orden.push_back(&f);
    // Reading order: stream, then from the top of the page down, then left to right. The sort is
    // stable, so fragments at the same place keep the order in which they were shown.
    std::stable_sort(orden.begin(), orden.end(), [&](const FragmentoPdf* a, const FragmentoPdf* b) {
        if (a->flujo != b->flujo) return a->flujo < b->flujo;
        if (descendente(a->y, b->y)) return true;
        // The height is compared both ways, so only heights that tie, two NaN included, go on to
        // be ordered by x.
        if (descendente(b->y, a->y)) return false;
        return ascendente(a->x, b->x);
    });
    // One row being gathered. Its reference is the height of its first fragment and does not move
    // as others join, so a slowly descending line cannot drag a row down the page.
    struct FilaReferencia {
        std::uint32_t flujo;
        float referencia;
        std::vector<const FragmentoPdf*> fragmentos;
    };
    // The floor of 0.5 keeps a tolerance of zero from parting fragments whose heights differ by
    // rounding.
    const float tolerancia = std::fmax(opciones.tolerancia_y, 0.5F);
    std::vector<FilaReferencia> filas;
    for (const FragmentoPdf* f : orden) {
        // Only the last row can take a fragment, which is enough because they come sorted by
        // stream and height. With NaN heights, or two equal infinite ones, the difference is NaN
        // and the test fails, so each of those starts its own row.
        if (!filas.empty() && filas.back().flujo == f->flujo && std::fabs(filas.back().referencia - f->y) <= tolerancia)
            filas.back().fragmentos.push_back(f);
        else
            filas.push_back({f->flujo, f->y, {f}});
    }
    // Same idea as the tolerance: a threshold below 1 counts as 1.
    const float hueco = std::fmax(opciones.umbral_espacio_col, 1.0F);
    std::vector<std::vector<std::string>> celdas_filas;
    std::string texto;
    // Starting at 1 means that even no fragments at all give a table with one column, named
    // "Columna 1".
    std::size_t columnas = 1;
    for (FilaReferencia& fila : filas) {
        // Sorted again by x alone, since a row may mix heights: a fragment at x 100 and height 700
        // came before one at x 0 and height 697, and must now follow it.
        std::stable_sort(fila.fragmentos.begin(), fila.fragmentos.end(),
                         [&](const FragmentoPdf* a, const FragmentoPdf* b) { return ascendente(a->x, b->x); });
        std::vector<std::string> celdas;
        // The furthest right any fragment of the row has reached so far, not the end of the last
        // one.
        float fin = -std::numeric_limits<float>::infinity();
        for (const FragmentoPdf* f : fila.fragmentos) {
            // The first fragment always opens a cell. After that a NaN or negative gap fails the
            // comparison, so overlapping or unplaced fragments join the cell before them.
            if (celdas.empty() || f->x - fin >= hueco) {
                celdas.push_back(f->texto);
            } else {
                // The blank is left out only when the cell is still empty, so an empty first
                // fragment does not leave one at the start.
                if (!celdas.back().empty()) celdas.back() += ' ';
                celdas.back() += f->texto;
            }
            // The width is an estimate from the number of characters, whatever the font or size.
            // Expected gaps in the cases above come from this 4.5.
            const float extremo = f->x + 4.5F * static_cast<float>(tabro::contar_caracteres(f->texto));
            // A short fragment lying over a long one must not pull the end back: "abcdef" at 100
            // ends at 127 and "y" at 105 at 109.5, so the end stays 127. A NaN end fails the
            // comparison and is ignored.
            if (extremo > fin) fin = extremo;
        }
        // The break goes before each row but the first, so the text does not end in one. The
        // address test works because the loop holds references into the vector.
        if (&fila != filas.data()) texto += '\n';
        // Tabs part the cells here, but a cell may hold tabs of its own, so the table is built
        // from the separate cells and not by splitting this text again.
        for (std::size_t i = 0; i < celdas.size(); ++i) texto += (i > 0 ? "\t" : "") + celdas[i];
        // The widest row sets the number of columns; shorter ones are padded further down, in the
        // table only and not in the text.
        columnas = std::max(columnas, celdas.size());
        celdas_filas.push_back(std::move(celdas));
    }
    // A lone row stays as data even when headers are asked for, since using it up would leave a
    // table with none.
    const bool con_encabezados = opciones.primera_fila_encabezados && celdas_filas.size() >= 2;
    std::vector<std::string> encabezados;
    // A header that is missing or blank after trimming is replaced by "Columna" and its position
    // from 1.
    for (std::size_t i = 0; i < columnas; ++i) {
        std::string_view propio;
        if (con_encabezados && i < celdas_filas[0].size()) propio = tabro::recortar(celdas_filas[0][i]);
        encabezados.push_back(propio.empty() ? "Columna " + std::to_string(i + 1) : std::string(propio));
    }
    // Created with no rows and filled below. The headers are moved away here, so the width of the
    // rows is taken from the count of columns and no longer from that vector.
    tabro::TablaDatos tabla =
        tabro::TablaDatos::con_filas_vacias("doc", std::move(encabezados), 0, tabro::TipoColumna::Automatico, "$");
    // Starting at 1 skips the row already used for the headers.
    for (std::size_t r = con_encabezados ? 1 : 0; r < celdas_filas.size(); ++r) {
        // Every row is created at full width, so the cells a short row lacks stay in their empty
        // state.
        std::vector<tabro::ValorCelda> fila(columnas);
        for (std::size_t i = 0; i < celdas_filas[r].size(); ++i) fila[i] = tabro::parsear_numero_o_texto(celdas_filas[r][i]);
        tabla.filas.push_back(std::move(fila));
    }
    // Both are moved into the pair; a braced list of plain names would copy the whole table and
    // text.
    return {std::move(tabla), std::move(texto)};
}

// Among ordinary texts and numbers there are ones with tabs and line breaks inside, which look
// just like the separators the layout puts between cells and rows, and ones made only of blanks.
constexpr const char* kTextosPdf[] = {"a",    "Precio", "12.5", "007", "-3",   "x y", "a\tb", "c\nd", "\t",
                                      "\xC3\xA9", "Caja grande", "1,234.50", "TRUE", "e\r", "  "};

// Random fragments (streams out of order, heights within and past the tolerance, ties, NaN
// and infinite places, texts holding tabs and line breaks, empty ones) laid out as the
// reference lays them out.
TEST(DisposicionPdf, IgualQueLaDeReferencia) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 700 and 0 are listed twice so that ties come up often, and several values lie close together
    // so that small changes of the options move fragments between rows and cells.
    const float kAlturas[] = {700, 700, 699.5F, 697, 690, 680, 680.2F, 660, 640, nan, -inf};
    const float kColumnas[] = {0, 0, 5, 12, 40, 41, 90, 100, 180, 300, nan, inf};
    // The trace names the seed, so a failing draw can be repeated alone. Multiplying by an odd
    // constant spreads neighbouring seeds far apart without making two of them equal.
    for (std::uint64_t semilla = 1; semilla <= 200; ++semilla) {
        SCOPED_TRACE(semilla);
        ::prueba::Azar azar(semilla * 0x2545F4914F6CDD1DULL);
        std::vector<FragmentoPdf> fragmentos;
        for (std::size_t n = azar(60); n > 0; --n) {
            // Empty texts are mixed in on purpose: they still take part in rows and cells, and may
            // leave a blank behind.
            std::string texto = azar(12) == 0 ? std::string() : std::string(azar.de(kTextosPdf));
            fragmentos.push_back({std::move(texto), static_cast<std::uint32_t>(1 + azar(3)), azar.de(kColumnas),
                                  azar.de(kAlturas)});
        }
        // Whole numbers that include zero, so the lower limits of the tolerance and the threshold
        // are exercised too.
        const OpcionesPdf opciones{static_cast<float>(azar(7)), static_cast<float>(azar(25)), azar(3) != 0};
        const auto [tabla, texto] = reconstruir_tabla_pdf(fragmentos, "doc", opciones);
        const auto [tabla_ref, texto_ref] = disposicion_de_referencia(fragmentos, opciones);
        EXPECT_EQ(texto, texto_ref);
        // The tables are compared as well as the texts, because cells with their own tabs or
        // breaks can give equal texts from different tables.
        EXPECT_EQ(ver(tabla), ver(tabla_ref));
    }
}

// PDFs of several pages, their streams compressed or not, shown with Tm, Td and TJ: the
// extractor, which lays each stream out as it reads it, gives the table and text of laying
// its fragments out all at once.
TEST(ExtractorPdf, FlujoAFlujoComoTodosJuntos) {
    // Strings in PDF syntax, all of them readable, so no text is dropped for its font. The octal
    // one and the one with a byte order mark both give the same accented letter.
    constexpr const char* kCadenas[] = {"(a)",       "(Precio)", "(12.5)", "(007)",   "(x\\ty)", "(c\\nd)",
                                        "(\\351)", "<FEFF00E9>", "( )",   "(1,234.50)", "(Caja grande)"};
    for (std::uint64_t semilla = 1; semilla <= 60; ++semilla) {
        SCOPED_TRACE(semilla);
        ::prueba::Azar azar(semilla * 0x9E3779B97F4A7C15ULL);
        std::string datos = "%PDF-1.4\n";
        for (std::size_t pagina = 1 + azar(5); pagina > 0; --pagina) {
            // The size is at least 6, which keeps the fallback for sizes of zero out of this test.
            std::string c = "BT /F1 " + std::to_string(6 + azar(8)) + " Tf\n";
            for (std::size_t n = 1 + azar(40); n > 0; --n) {
                switch (azar(4)) {
                // An absolute place, so later text may lie above earlier text and the layout has
                // to reorder it within the stream.
                case 0:
                    c += "1 0 0 1 " + std::to_string(azar(400)) + " " + std::to_string(700 - 6 * azar(30)) + " Tm ";
                    break;
                // A move relative to the start of the current line. The cast comes before the
                // minus so that an unsigned draw cannot wrap round to a huge number. In the
                // remaining cases the string just follows the previous one.
                case 1: c += std::to_string(azar(60)) + " " + std::to_string(-static_cast<int>(azar(3)) * 7) + " Td "; break;
                default: break;
                }
                if (azar(3) == 0) {
                    // The random gap covers both outcomes of an array: small ones keep the two
                    // strings in one fragment and large ones part them.
                    c += std::string("[") + azar.de(kCadenas) + " -" + std::to_string(azar(1200)) + " " +
                         azar.de(kCadenas) + "] TJ\n";
                } else {
                    c += std::string(azar.de(kCadenas)) + " Tj\n";
                }
            }
            c += "ET";
            // Compressed and plain streams are mixed within one file, so their order and numbering
            // must hold across both kinds.
            datos += azar(2) ? flujo(comprimir(c), "<< /Filter /FlateDecode >>") : flujo(c);
        }
        const OpcionesPdf opciones{static_cast<float>(azar(7)), static_cast<float>(azar(25)), azar(3) != 0};
        // The fragments are kept to give the reference exactly what the extractor laid out. The
        // comparison therefore tests the layout; the decoding is covered by the cases above.
        const auto r = extraer_tabla_pdf(datos, "doc", opciones, FragmentosPdf::Conservar);
        ASSERT_TRUE(r) << r.error();
        const auto [tabla_ref, texto_ref] = disposicion_de_referencia(r->fragmentos, opciones);
        EXPECT_EQ(r->texto_crudo, texto_ref);
        EXPECT_EQ(ver(r->tabla), ver(tabla_ref));
    }
}

// The content of a page of `filas` rows of six cells, one cell of every tenth row holding a
// tab of its own (a string shown without a font keeps it).
std::string contenido_de_pagina(std::size_t pagina, std::size_t filas) {
    // At most 64 rows fit: the height is 760 - 12 × row in unsigned numbers, 4 for row 63, and
    // would wrap round at row 64.
    std::string c = "BT /F1 9 Tf\n";
    for (std::size_t f = 0; f < filas; ++f) {
        // Numbering runs on across pages, so the first cell differs in every row and a lost,
        // repeated or misplaced row shows in the comparison.
        c += "1 0 0 1 40 " + std::to_string(760 - 12 * f) + " Tm (F-" + std::to_string(pagina * filas + f) + ") Tj";
        // Each move counts from the start of the previous cell, giving 170, 300, 430, 560 and 690.
        // A long cell is 22 characters, about 99 wide, so some 31 stay free before the next. The
        // tab goes in the third cell of rows 3, 13, 23 and so on.
        for (int k = 1; k < 6; ++k)
            c += " 130 0 Td (" + std::string(f % 10 == 3 && k == 2 ? "con\\ttab" : "celda-larga-de-prueba") +
                 std::to_string(k) + ") Tj";
        c += "\n";
    }
    return c + "ET";
}

// A document of `paginas` such pages through its objects, in Helvetica.
std::string documento_de_paginas(std::size_t paginas, std::size_t filas) {
    // Objects are numbered by position: 1 the catalog, 2 the root, then a page at 3 + 2p with its
    // content at 4 + 2p, and the font last. With 130 pages the font is object 263. Changing the
    // order of the pushes breaks the references between them.
    std::vector<std::string> objetos = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string hijos;
    const std::size_t fuente = 3 + 2 * paginas;
    for (std::size_t p = 0; p < paginas; ++p) {
        const std::size_t hoja = 3 + 2 * p;
        hijos += std::to_string(hoja) + " 0 R ";
        objetos.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(hoja + 1) +
                          " 0 R /Resources << /Font << /F1 " + std::to_string(fuente) + " 0 R >> >> >>");
        // Compressed first, because the length written in the dictionary has to be that of the
        // compressed bytes.
        const std::string cuerpo = comprimir(contenido_de_pagina(p, filas));
        objetos.push_back("<< /Length " + std::to_string(cuerpo.size()) + " /Filter /FlateDecode >>\nstream\n" + cuerpo +
                          "\nendstream");
    }
    // The root was held empty at its place so that the numbers stay right, and is filled now that
    // all its pages are known.
    objetos[1] = "<< /Type /Pages /Kids [" + hijos + "] /Count " + std::to_string(paginas) + " >>";
    objetos.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return prueba_pdf::documento(objetos, "1.4");
}

// A text of many streams is laid out in pieces put aside as it grows, then joined: its rows,
// and the cells of rows holding tabs of their own past the first piece, are those of laying
// every fragment out at once; so are a long document's pages.
TEST(ExtractorPdf, TextoLargoEnTrozosComoTodoJunto) {
    std::string sueltos = "%PDF-1.4\n";
    for (std::size_t p = 0; p < 130; ++p) sueltos += flujo(contenido_de_pagina(p, 50));
    // The same pages are read both ways, first as raw streams and then through the page tree, and
    // must agree with the reference in each.
    for (const std::string& datos : {sueltos, documento_de_paginas(130, 50)}) {
        const auto r = extraer_tabla_pdf(datos, "doc", OpcionesPdf{}, FragmentosPdf::Conservar);
        ASSERT_TRUE(r) << r.error();
        // Guards the test itself: with a shorter text the joining of pieces might not be reached
        // and the comparisons would prove little.
        ASSERT_GT(r->texto_crudo.size(), std::size_t{600} << 10);
        EXPECT_EQ(r->flujos, 130U);
        const auto [tabla_ref, texto_ref] = disposicion_de_referencia(r->fragmentos, OpcionesPdf{});
        EXPECT_EQ(r->texto_crudo, texto_ref);
        EXPECT_EQ(ver(r->tabla), ver(tabla_ref));
        // 130 pages of 50 rows are 6,500, less the first one, which becomes the headers.
        EXPECT_EQ(r->tabla.filas.size(), 130U * 50 - 1);
    }
    const auto r = extraer_tabla_pdf(sueltos, "doc", OpcionesPdf{});
    ASSERT_TRUE(r) << r.error();
    std::size_t con_tab = 0;
    // Column 2 is the one given the tab. Finding it inside a single value shows that the cell was
    // not split at its own tab.
    for (const auto& fila : r->tabla.filas) con_tab += fila[2].como_texto() == "con\ttab2" ? 1 : 0;
    // Rows 3, 13, 23, 33 and 43 of each page hold it, so 5 per page and 650 in all; none of them
    // is the header row.
    EXPECT_EQ(con_tab, 130U * 5);
}

// A file read through the path gives what its bytes give, through its objects, its raw
// streams or neither; a file that cannot be read says which and why.
TEST(ExtractorPdf, DeArchivoComoDeSusBytes) {
    ::prueba::CarpetaPrueba carpeta("ferzo-pdf-archivo");
    // The cases cover each way a file may be read and several ways it may fail, since both entry
    // points must agree on the errors as well as on the results.
    const struct {
        const char* nombre;
        std::string bytes;
    } casos[] = {
        {"por objetos", prueba_pdf::pagina_legible_y_otra_imagen()},
        {"muchas paginas", documento_de_paginas(40, 30)},
        {"flujos sueltos", pdf({flujo("BT /F1 12 Tf 72 700 Td (Suelto) Tj ET"), flujo(comprimir("BT (Otro) Tj ET"),
                                                                                      "<< /Filter /FlateDecode >>")})},
        {"sin cabecera", "basura\n" + flujo("BT (Sin cabecera) Tj ET")},
        {"recortado", documento_de_paginas(3, 5).substr(0, 900)},
        {"sin flujos", "%PDF-1.4\nnada"},
        {"diminuto", "%PD"},
        {"vacio", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto ruta = carpeta.escribir("doc.pdf", c.bytes);
        const auto de_bytes = extraer_tabla_pdf(c.bytes, "doc", OpcionesPdf{}, FragmentosPdf::Conservar);
        const auto de_archivo = extraer_tabla_pdf_de_archivo(ruta, "doc", OpcionesPdf{}, FragmentosPdf::Conservar);
        // Asserted first, because what follows reads either both results or both errors.
        ASSERT_EQ(de_archivo.has_value(), de_bytes.has_value());
        if (!de_bytes) {
            EXPECT_EQ(de_archivo.error(), de_bytes.error());
            continue;
        }
        EXPECT_EQ(ver(de_archivo->tabla), ver(de_bytes->tabla));
        EXPECT_EQ(de_archivo->texto_crudo, de_bytes->texto_crudo);
        EXPECT_EQ(de_archivo->fragmentos, de_bytes->fragmentos);
        EXPECT_EQ(de_archivo->paginas, de_bytes->paginas);
        EXPECT_EQ(de_archivo->aviso, de_bytes->aviso);
    }
    // The message must name the file, which the caller may be showing without any other context.
    const auto falta = extraer_tabla_pdf_de_archivo(carpeta / "falta.pdf", "doc", OpcionesPdf{});
    ASSERT_FALSE(falta);
    EXPECT_TRUE(falta.error().starts_with("No se pudo leer el PDF '")) << falta.error();
    EXPECT_NE(falta.error().find("falta.pdf"), std::string::npos) << falta.error();
    // A folder is a path that exists but has no bytes to read, so it has to end in the same kind
    // of message.
    const auto carpeta_no = extraer_tabla_pdf_de_archivo(carpeta.ruta(), "doc", OpcionesPdf{});
    ASSERT_FALSE(carpeta_no);
    EXPECT_TRUE(carpeta_no.error().starts_with("No se pudo leer el PDF '")) << carpeta_no.error();
}

// ---- real tools ---------------------------------------------------------------------------

// A minimal but complete PDF (cross-reference table included) whose one page shows the
// content stream, for tools that read the object structure.
std::string pdf_completo(std::string_view contenido) {
    // Objects 1 to 5 in order: catalog, root, page, content and font. F1 is the only font in the
    // page's resources, so the content passed in should use no other.
    std::vector<std::string> objetos = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(contenido.size()) + " >>\nstream\n" + std::string(contenido) + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    return prueba_pdf::documento(objetos, "1.4");
}

constexpr std::string_view kContenidoTabla =
    "BT /F1 12 Tf 72 700 Td (Producto) Tj 150 0 Td (Cantidad) Tj 150 0 Td (Precio) Tj ET\n"
    "BT /F1 12 Tf 72 680 Td (Tornillo) Tj 150 0 Td (120) Tj 150 0 Td (0.5) Tj ET\n"
    "BT /F1 12 Tf 72 660 Td [(Tuerca) -250 (fina)] TJ 150 0 Td (80) Tj 150 0 Td (1.25) Tj ET\n";

// Text and place in one string, so that a failed comparison prints readable differences. Places
// are written with six decimals, which is as finely as they are compared.
std::vector<std::string> textos(const std::vector<FragmentoPdf>& f) {
    std::vector<std::string> r;
    for (const auto& x : f) r.push_back(x.texto + "@" + std::to_string(x.x) + "," + std::to_string(x.y));
    return r;
}

TEST(ExtractorPdf, CopiasDeQpdfDanLosMismosFragmentos) {
    if (!::prueba::hay_programa("qpdf")) GTEST_SKIP() << "sin qpdf";
    ::prueba::CarpetaPrueba carpeta("ferzo-qpdf");
    const auto original = carpeta.escribir("t.pdf", pdf_completo(kContenidoTabla));
    const auto base =
        extraer_tabla_pdf(tabro::leer_archivo(original).value(), "t", OpcionesPdf{}, FragmentosPdf::Conservar);
    ASSERT_TRUE(base) << base.error();
    EXPECT_EQ(ver(base->tabla), (Lineas{"Producto|Cantidad|Precio|", "T:Tornillo|N:120|N:0.5|", "T:Tuerca fina|N:80|N:1.25|"}));
    EXPECT_EQ(base->texto_crudo, "Producto\tCantidad\tPrecio\nTornillo\t120\t0.5\nTuerca fina\t80\t1.25");

    // Two opposite rewritings: one expands the streams and keeps the objects apart, the other
    // compresses the streams and packs objects into object streams. Neither may change a text or
    // its place.
    const std::vector<std::vector<std::string>> copias = {
        {"--qdf", "--object-streams=disable"},
        {"--compress-streams=y", "--object-streams=generate"},
    };
    for (const auto& opciones : copias) {
        SCOPED_TRACE(opciones[0]);
        const auto copia = carpeta / "copia.pdf";
        std::vector<std::string> orden = {"qpdf"};
        orden.insert(orden.end(), opciones.begin(), opciones.end());
        // The options have to precede the two paths, input and then output; the copy is
        // overwritten on each round.
        orden.insert(orden.end(), {original.string(), copia.string()});
        const auto s = ::prueba::ejecutar(orden);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const auto r = extraer_tabla_pdf(tabro::leer_archivo(copia).value(), "t", OpcionesPdf{}, FragmentosPdf::Conservar);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(textos(r->fragmentos), textos(base->fragmentos));
    }

    const auto cifrado = carpeta / "cifrado.pdf";
    // Here the user password is not empty, so the file cannot be opened without it, and the
    // extraction ends with the message that mentions encryption.
    const auto s = ::prueba::ejecutar({"qpdf", "--encrypt", "u", "o", "256", "--", original.string(), cifrado.string()});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const auto r = extraer_tabla_pdf(tabro::leer_archivo(cifrado).value(), "t", OpcionesPdf{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), kSinFragmentos);
}

// The words of a pdflatex tabular, as pdftotext -layout finds them, are the words of the
// extracted cells.
TEST(ExtractorPdf, TabularDePdflatexComoPdftotext) {
    if (!::prueba::hay_programa("pdflatex") || !::prueba::hay_programa("pdftotext")) GTEST_SKIP() << "sin pdflatex";
    ::prueba::CarpetaPrueba carpeta("ferzo-latex");
    // The empty page style keeps the page number out, which would otherwise come back as one more
    // row of the table.
    carpeta.escribir("t.tex", "\\documentclass{article}\\pagestyle{empty}\\begin{document}\n"
                              "\\begin{tabular}{lrr}\nCodigo & Unidades & Importe\\\\\nAB-12 & 30 & 450.75\\\\\n"
                              "Caja grande & 7 & 98.10\\\\\n\\end{tabular}\n\\end{document}\n");
    ::prueba::OpcionesOrden en_carpeta;
    en_carpeta.carpeta = carpeta.ruta();
    // Batch mode and stopping at the first error keep LaTeX from waiting for an answer. It writes
    // its output to the folder it runs in, hence the working folder set above.
    const auto s = ::prueba::ejecutar({"pdflatex", "-interaction=batchmode", "-halt-on-error", "t.tex"}, en_carpeta);
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const auto texto = ::prueba::ejecutar({"pdftotext", "-layout", (carpeta / "t.pdf").string(), "-"});
    ASSERT_EQ(texto.codigo, 0);
    const auto r = extraer_tabla_pdf(tabro::leer_archivo(carpeta / "t.pdf").value(), "t", OpcionesPdf{3.0F, 12.0F, true});
    ASSERT_TRUE(r) << r.error();
    // Words are compared with their number of repetitions but without order or spacing, as the two
    // tools arrange the same page differently. Blanks, tabs and line breaks all part words.
    const auto palabras = [](std::string_view t) {
        std::multiset<std::string> p;
        std::istringstream in{std::string(t)};
        for (std::string w; in >> w;) p.insert(w);
        return p;
    };
    EXPECT_EQ(palabras(r->texto_crudo), palabras(texto.texto));
    EXPECT_EQ(ver(r->tabla), (Lineas{"Codigo|Unidades|Importe|", "T:AB-12|N:30|N:450.75|", "T:Caja grande|N:7|N:98.1|"}));
}

// The suite's own report writer: its grouped table comes back cell by cell.
TEST(ExtractorPdf, ReporteDeLaSuite) {
    const auto bytes = tabro::leer_archivo(std::filesystem::path(VELTO_SOURCE_DIR) / "velto_dossa_core" / "tests" /
                                           "data" / "reporte_pequeno.pdf");
    ASSERT_TRUE(bytes);
    const auto r = extraer_tabla_pdf(*bytes, "reporte", OpcionesPdf{});
    ASSERT_TRUE(r) << r.error();
    std::vector<std::string> lineas;
    std::istringstream texto(r->texto_crudo);
    for (std::string l; std::getline(texto, l);) lineas.push_back(l);
    // Lines are searched for anywhere in the text, so the rest of the report may change freely.
    // Rows with fewer cells carry no tabs at their end, because only the table is padded.
    for (const char* linea : {"Region\tReg.\tSuma de Ingreso\t%\tPeso", "Norte\t3\t9,080.50\t76.6%",
                              "Sur\t2\t2,780.25\t23.4%", "Centro\t1\t0.00\t0.0%", "Ingreso\tFilas\tCompletitud"})
        EXPECT_NE(std::find(lineas.begin(), lineas.end(), linea), lineas.end()) << linea;
}

TEST(ExtractorPdf, PdfDeSoloImagen) {
    // An image XObject drawn by a content stream that shows no text, as image converters write.
    const std::string imagen(300, '\xff');
    // 300 bytes are exactly 10 × 10 pixels of three components. The only other stream draws the
    // image, so nothing is shown as text and the message is the one for no text, not the one for
    // unreadable fonts.
    const std::string datos = pdf({flujo(imagen, "<< /Type /XObject /Subtype /Image /Width 10 /Height 10 /BitsPerComponent 8 /ColorSpace /DeviceRGB >>"),
                                   flujo("q 612 0 0 792 0 0 cm /Im0 Do Q")});
    const auto r = extraer_tabla_pdf(datos, "i", OpcionesPdf{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), kSinFragmentos);
}

// A scan as real tools make one: an ImageMagick image of text, placed alone on a page by
// pdflatex (ImageMagick's policy here writes no PDF itself).
TEST(ExtractorPdf, PaginaEscaneadaDeImageMagick) {
    if (!::prueba::hay_programa("/usr/bin/convert") || !::prueba::hay_programa("pdflatex")) GTEST_SKIP() << "sin ImageMagick";
    ::prueba::CarpetaPrueba carpeta("ferzo-escaneo");
    const auto s = ::prueba::ejecutar({"/usr/bin/convert", "-background", "white", "-fill", "black", "-pointsize", "24",
                                       "label:Producto  Cantidad\nTornillo  120", (carpeta / "escaneo.png").string()});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    // Without the empty page style the page number would be real text, and the extraction would
    // succeed instead of failing as a scan should.
    carpeta.escribir("escaneo.tex", "\\documentclass{article}\\usepackage{graphicx}\\pagestyle{empty}\\begin{document}"
                                    "\\includegraphics{escaneo.png}\\end{document}\n");
    ::prueba::OpcionesOrden en_carpeta;
    en_carpeta.carpeta = carpeta.ruta();
    const auto latex = ::prueba::ejecutar({"pdflatex", "-interaction=batchmode", "-halt-on-error", "escaneo.tex"}, en_carpeta);
    ASSERT_EQ(latex.codigo, 0) << latex.texto;
    const auto r = extraer_tabla_pdf(tabro::leer_archivo(carpeta / "escaneo.pdf").value(), "escaneo", OpcionesPdf{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), kSinFragmentos);
}

// A row of many cells over many rows of one: the padded table would be far larger than the
// file, and is refused instead of built.
TEST(ExtractorPdf, TablaDesmesuradaSeRechaza) {
    std::string contenido = "BT ";
    // Each "a" is taken as 4.5 wide and the next starts 30 further on, so the gap of 25.5 makes
    // each one a cell: 6,000 columns in one row.
    for (int i = 0; i < 6000; ++i) contenido += "(a)Tj 30 0 Td ";
    contenido += "ET BT ";
    // The new BT goes back to the origin, and moving before showing keeps the first "b" off the
    // long row. Steps of 5 give a row each, so 6,000 rows join the first one.
    for (int i = 0; i < 6000; ++i) contenido += "0 -5 Td (b)Tj ";
    contenido += "ET";
    const auto r = extraer_tabla_pdf(pdf({flujo(contenido)}), "t", OpcionesPdf{});
    ASSERT_FALSE(r);
    // Only the start of the message is fixed: its counts show that the size was worked out, about
    // 36 million cells, before any table was built.
    EXPECT_TRUE(r.error().starts_with("No se puede construir la tabla: la tabla de 6001 filas y 6000 columnas")) << r.error();
}

// What the fragments and the inflated streams take is weighed against the memory given: past
// it the extraction ends with its message, whatever asks for it (many fragments, one long
// array, a stream that inflates far, streams that only together are too much).
TEST(ExtractorPdf, DentroDeLaMemoria) {
    std::string muchos = "BT ", arreglo = "BT [", tercio = "BT ";
    for (int i = 0; i < 20000; ++i) muchos += "(x)Tj 0 -1 Td ";
    // All 200,000 strings sit in one array with no gaps, so they end up in a single fragment; what
    // weighs here is its one growing text.
    for (int i = 0; i < 200000; ++i) arreglo += "(x)";
    for (int i = 0; i < 8000; ++i) tercio += "(y)Tj 0 -1 Td ";
    muchos += "ET";
    arreglo += "] TJ ET";
    tercio += "ET";
    // Two mebibytes of blanks compress to very little, so the file is small and only the inflated
    // content goes past the budget.
    const std::string lejos = comprimir("BT (a)Tj ET" + std::string(2 << 20, ' '));
    struct Caso {
        std::string nombre;
        std::string datos;
        std::size_t memoria;
        // Fragments expected once there is room enough. For the three streams together it is 3 ×
        // 8,000 = 24,000.
        std::size_t fragmentos;  // with 64 MiB
    };
    const Caso casos[] = {
        {"muchos fragmentos", pdf({flujo(muchos)}), 1 << 20, 20000},
        {"un arreglo largo", pdf({flujo(arreglo)}), 512 << 10, 1},
        {"un flujo que infla lejos", pdf({flujo(lejos, "<< /Filter /FlateDecode >>")}), 1 << 20, 1},
        {"tres flujos juntos", pdf({flujo(tercio), flujo(tercio), flujo(tercio)}), 1 << 20, 24000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto corto = detalle::extraer_tabla_pdf(c.datos, "t", OpcionesPdf{}, c.memoria);
        ASSERT_FALSE(corto);
        // The figure is cut to whole megabytes, so the case with 512 KiB expects a message that
        // says 0 MB.
        EXPECT_EQ(corto.error(), "No se puede extraer el texto del PDF: su contenido necesita más de los " +
                                     std::to_string(c.memoria >> 20) + " MB de memoria disponibles.");
        // The same data with ample memory must succeed, which proves that the budget and not the
        // content caused the failure.
        const auto holgado = detalle::extraer_tabla_pdf(c.datos, "t", OpcionesPdf{}, std::size_t{64} << 20);
        ASSERT_TRUE(holgado) << holgado.error();
        EXPECT_EQ(holgado->cantidad_fragmentos, c.fragmentos);
    }
    // An array's strings are read as it is shown, not kept: two million of them take about
    // what their one fragment's text does, not a record each.
    std::string largo = "BT [";
    for (int i = 0; i < 2000000; ++i) largo += "(x)";
    largo += "] TJ ET";
    const std::string datos = pdf({flujo(largo)});
    // The peak is taken in a child process, where a failed expectation would not reach this test's
    // report; a wrong result aborts the child instead.
    const auto pico = ::prueba::pico_en_proceso_hijo([&] {
        const auto r = extraer_tabla_pdf(datos, "t", OpcionesPdf{});
        if (!r || r->cantidad_fragmentos != 1 || r->texto_crudo.size() != 2000000) std::abort();
    });
    ASSERT_TRUE(pico);
    // 40 MiB over two million strings is about 21 bytes each, and that has to cover the rest of
    // the extraction too, so keeping a record per string would go past it.
    EXPECT_LT(*pico, std::size_t{40} << 20);
}

// The text of a font that does not read, dropped once its stream is read, leaves its room to
// the readable text of later streams: a budget that holds either stream's text, not both,
// gives the readable stream's fragments, as an ample one does.
TEST(ExtractorPdf, LoIlegibleDevuelveSuMemoria) {
    // Each stream shows 2,000 lines of 100 letters, some 200,000 bytes of text before counting
    // what each fragment takes besides.
    const std::string linea(100, 'a');
    std::string ilegible = "BT /F1 10 Tf ", legible = "BT /F2 10 Tf ";
    for (int i = 0; i < 2000; ++i) {
        ilegible += "(" + linea + ") Tj 0 -14 Td ";
        legible += "(" + linea + ") Tj 0 -14 Td ";
    }
    // Enough glyph codes for the first font to count as one that does not read.
    std::string codigos;
    for (int i = 0; i < 120; ++i) codigos += "01";
    // 100 strings of 120 codes give 12,000 control codes beside 200,000 readable letters. That is
    // enough for the whole font to be dropped, its readable lines included.
    for (int i = 0; i < 100; ++i) ilegible += "<" + codigos + "> Tj ";
    ilegible += "ET";
    legible += "ET";
    const std::string datos = pdf({flujo(ilegible), flujo(legible)});
    const auto holgado =
        detalle::extraer_tabla_pdf(datos, "t", OpcionesPdf{}, std::size_t{64} << 20, FragmentosPdf::Conservar);
    ASSERT_TRUE(holgado) << holgado.error();
    // Only the second stream's lines are left. They keep the number 2, so a stream whose text was
    // dropped still counts in the numbering.
    ASSERT_EQ(holgado->fragmentos.size(), 2000U);
    // The room reserved for the dropped text's strings is not kept by the result.
    EXPECT_EQ(holgado->fragmentos.capacity(), 2000U);
    for (const FragmentoPdf& f : holgado->fragmentos) {
        EXPECT_EQ(f.flujo, 2U);
        EXPECT_EQ(f.texto, linea);
    }
    // One MiB is the tight budget: this call succeeds only if the first stream's text gives back
    // its room before the second is read.
    const auto justo =
        detalle::extraer_tabla_pdf(datos, "t", OpcionesPdf{}, std::size_t{1} << 20, FragmentosPdf::Conservar);
    ASSERT_TRUE(justo) << justo.error();
    EXPECT_EQ(justo->fragmentos, holgado->fragmentos);
    EXPECT_EQ(justo->texto_crudo, holgado->texto_crudo);
    // The same readable text twice does not fit that budget: it is the dropped text's room
    // that made the difference.
    const auto dos = detalle::extraer_tabla_pdf(pdf({flujo(legible), flujo(legible)}), "t", OpcionesPdf{},
                                                std::size_t{1} << 20);
    ASSERT_FALSE(dos);
    EXPECT_EQ(dos.error(),
              "No se puede extraer el texto del PDF: su contenido necesita más de los 1 MB de memoria disponibles.");
}

// Every fixture cut short and damaged byte by byte ends in a result or one of the
// messages.
TEST(ExtractorPdf, RecortadosYDanados) {
    // A complete document with its objects, a compressed loose stream, and a content stream
    // already broken by an unclosed string and unmatched q operators.
    const std::vector<std::string> fixtures = {
        pdf_completo(kContenidoTabla),
        pdf({flujo(comprimir(std::string(kContenidoTabla)), "<< /Filter /FlateDecode >>")}),
        pdf({flujo("BT [(a) -1000 <FEFF00E9> (\\101] TJ ET q q 2 0 0 2 1 1 cm Q")}),
    };
    for (const std::string& f : fixtures) {
        // The step grows with the size of the fixture, so each one is cut at no more than 97
        // points, starting from empty data.
        for (std::size_t n = 0; n <= f.size(); n += 1 + f.size() / 97) {
            const auto r = extraer_tabla_pdf(std::string_view(f).substr(0, n), "t", OpcionesPdf{});
            if (!r) {
                EXPECT_TRUE(r.error() == kSinFlujos || r.error() == kSinFragmentos || r.error() == kIlegible)
                    << r.error();
            }
        }
        for (std::size_t i = 0; i < f.size(); i += 1 + f.size() / 211) {
            // Besides the two extreme byte values, these are signs that open or close strings,
            // arrays and hex strings, so one of them out of place changes how the rest is read.
            for (const char b : {'\0', '(', ')', '[', '<', '\xff'}) {
                std::string d = f;
                d[i] = b;
                const auto r = extraer_tabla_pdf(d, "t", OpcionesPdf{}, FragmentosPdf::Conservar);
                if (r) {
                    // What a damaged file does give must still keep two rules that users of the
                    // result rely on: no fragment is empty, and every row has as many cells as
                    // there are headers.
                    for (const auto& fr : r->fragmentos) EXPECT_FALSE(fr.texto.empty());
                    for (const auto& fila : r->tabla.filas) EXPECT_EQ(fila.size(), r->tabla.encabezados.size());
                }
            }
        }
    }
}

}  // namespace
}  // namespace ferzo
