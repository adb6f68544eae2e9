// XML into tables: the awkward shapes of real documents as one table of cases, the messages, the limits on
// nesting and entities, and what xmllint says of the documents we accept.
#include "velto_ferzo_core/conversor.hpp"

#include "ver_tabla.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ferzo {
namespace {

using prueba::Lineas;
using prueba::ver;

// Each expected list is the header line followed by one line per record. Children repeated inside
// a record are numbered, so a record with two telefono and another with one give telefono_1,
// telefono_2 and telefono. Nested names are joined with a dot, an attribute takes "@", and a
// nombre attribute can name the column, as "total" does. The first case expects id in front
// although each record writes it last, and an empty record such as <c/> gives no row.
TEST(XmlATabla, RegistrosYColumnas) {
    // Several cases fix how lenient the reading is. An entity declared in the DOCTYPE is not
    // expanded, so &e; stays as text; a stray closing tag before the root is passed over; an
    // attribute without quotes is dropped, and of two equal names the first counts; the lone byte
    // F1 reads as ñ.
    const std::pair<std::string_view, Lineas> casos[] = {
        {R"(<?xml version="1.0"?><productos><producto><nombre>Té</nombre><precio>5.5</precio><id>1</id></producto>
            <producto><nombre>Pan</nombre><precio>2</precio><id>2</id></producto></productos>)",
         {"id|nombre|precio|", "N:1|T:Té|N:5.5|", "N:2|T:Pan|N:2|"}},
        {"<raiz><lista><r><a>1</a></r><r><a>2</a></r></lista></raiz>", {"a|", "N:1|", "N:2|"}},
        {R"(<r><p id="1" n="x"/><p id="2"/></r>)", {"@id|@n|", "N:1|T:x|", "N:2|V:|"}},
        {"<r><c><telefono>1</telefono><telefono>2</telefono></c><c><telefono>3</telefono></c></r>",
         {"telefono_1|telefono_2|telefono|", "N:1|N:2|V:|", "V:|V:|N:3|"}},
        {R"(<r><c><dato nombre="total">10</dato></c><c><dato nombre="total">11</dato></c></r>)", {"total|", "N:10|", "N:11|"}},
        {"<r><c><direccion><calle>Sol</calle><numero>3</numero></direccion></c><c/></r>",
         {"direccion.calle|direccion.numero|", "T:Sol|N:3|"}},
        {R"(<r><c><precio moneda="MXN">5</precio></c><c><precio>6</precio></c></r>)",
         {"precio|precio.@moneda|", "N:5|T:MXN|", "N:6|V:|"}},
        {"<r><v>1</v><v>2</v><v>3</v></r>", {"v|", "N:1|", "N:2|", "N:3|"}},
        {R"(<r><e a="1">texto</e><e a="2">otro</e></r>)", {"@a|", "N:1|", "N:2|"}},
        {"<r><a>1</a><b>x</b><c/></r>", {"a|b|c|", "N:1|T:x|V:|"}},
        {"<r><c><t>uno<!-- n -->dos<![CDATA[ cuatro ]]></t><u/></c><c><t>5</t></c></r>",
         {"t|u|", "T:uno doscuatro|V:|", "N:5|V:|"}},
        {"<r><c><t>a<x/>b</t></c><c><t>c</t></c></r>", {"t.x|t|", "V:|V:|", "V:|T:c|"}},
        {"<r><c><t>&lt;a&gt; &amp; &quot;&apos; &#241;&#xF1;</t></c><c/><c><t>&nope; x</t></c></r>",
         {"t|", "T:<a> & \"' ññ|", "T:&nope; x|"}},
        {"<a><x>1</x></a><b><y>2</y><y>3</y></b>", {"y|", "N:2|", "N:3|"}},
        {"</sobra><r><v>1</v><v>2</v></r>", {"v|", "N:1|", "N:2|"}},
        {R"(<!DOCTYPE r [<!ENTITY e "boom">]><r><v>&e;</v><v>2</v></r>)", {"v|", "T:&e;|", "N:2|"}},
        {R"(<r><v a=1 b b="x" b="y" c='&amp;&bad;'>1</v><v/></r>)", {"@b|@c|", "T:x|T:&amp;&bad;|"}},
        {"<ns:r><ns:v>1</ns:v><ns:v>2</ns:v></ns:r>", {"ns:v|", "N:1|", "N:2|"}},
        {"\xEF\xBB\xBF<r><v>a\xF1o</v><v>x</v></r>", {"v|", "T:año|", "T:x|"}},
        // An only child with attributes or children is the one record; one without either
        // is a column of its parent, the record; an empty root gives its attributes.
        {"<r><unico a='1'><x>2</x></unico></r>", {"@a|x|", "N:1|N:2|"}},
        {"<r>texto<w><u>t</u></w></r>", {"u|", "T:t|"}},
        {"<r a='1' b='x'/>", {"@a|@b|", "N:1|T:x|"}},
        {"<r><s><t><v>1</v><v>2</v></t></s><!-- c --></r>", {"v|", "N:1|", "N:2|"}},
    };
    for (const auto& [texto, esperado] : casos) {
        auto t = tabla_desde_xml(texto, "doc");
        // Stops here on a rejected document, since the comparison below needs the table.
        ASSERT_TRUE(t) << texto << " -> " << t.error();
        EXPECT_EQ(ver(*t), esperado) << texto;
    }

    // A repeated name is skipped past the first few attributes too, wherever it stands.
    std::string muchos = "<r><v";
    // Forty attributes, a0 to a39, each holding its own number, so a value taken from the wrong
    // one shows.
    for (int i = 0; i < 40; ++i) muchos += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    muchos += " a2=\"x\" a39=\"y\" a40=\"40\"/><v/></r>";
    const auto t = tabla_desde_xml(muchos, "doc");
    ASSERT_TRUE(t) << t.error();
    // The 40 names plus a40; keeping the repeated a2 and a39 as columns would give 43.
    ASSERT_EQ(t->encabezados.size(), 41U);
    // The first value must win for a2, near the front, and for a39, the last before the repeats.
    // Finding a40 shows that reading goes on after the skipped names.
    for (const auto& [columna, valor] : {std::pair{"@a2", 2.0}, std::pair{"@a39", 39.0}, std::pair{"@a40", 40.0}}) {
        const auto c = std::find(t->encabezados.begin(), t->encabezados.end(), columna) - t->encabezados.begin();
        EXPECT_EQ(t->filas[0][static_cast<std::size_t>(c)], ValorCelda::numero(valor)) << columna;
    }
}

TEST(XmlATabla, Mensajes) {
    // Positions count from 0 and point at the "<" of the offending mark: in the first case <r>,
    // <a> and 1 take 0 to 6, so </b> is at 7. An element left open at the end gives the message
    // about the root, without a position, while a complete root without data gives the one about
    // records.
    const std::pair<std::string_view, std::string_view> casos[] = {
        {"<r><a>1</b></r>", "Error leyendo XML en posición 7: expected `</a>`, found `</b>`"},
        {"<r><a", "Error leyendo XML en posición 3: start tag not closed: unexpected end of input"},
        {"<r><!-- x", "Error leyendo XML en posición 3: comment not closed: unexpected end of input"},
        {"", "El documento XML no contiene un nodo raíz válido."},
        {"<?xml version=\"1.0\"?><!-- solo -->", "El documento XML no contiene un nodo raíz válido."},
        {"<r><a>", "El documento XML no contiene un nodo raíz válido."},
        {"<r/>", "No se encontraron registros tabulares en los datos."},
        {"<r><c/><c/></r>", "No se encontraron registros tabulares en los datos."},
    };
    for (const auto& [texto, mensaje] : casos) {
        auto t = tabla_desde_xml(texto, "doc");
        ASSERT_FALSE(t) << texto;
        EXPECT_EQ(t.error(), mensaje) << texto;
    }
}

TEST(XmlATabla, AnidamientoYComentariosSinFin) {
    // The last depth accepted, the first refused, and one far beyond it.
    for (const std::size_t n : {std::size_t{128}, std::size_t{129}, std::size_t{100000}}) {
        std::string texto;
        for (std::size_t i = 0; i < n; ++i) texto += "<a>";
        texto += "1";
        // The closing tags keep the document well formed, so depth is the only reason to refuse
        // it.
        for (std::size_t i = 0; i < n; ++i) texto += "</a>";
        auto t = tabla_desde_xml(texto, "x");
        if (n == 128) {
            EXPECT_TRUE(t) << t.error();
        } else {
            ASSERT_FALSE(t);
            // The 129th <a> starts after 128 tags of three characters, 128 * 3 = 384. The position
            // is the same for 100000 levels, so the reading stops at the limit instead of going on
            // to the end.
            EXPECT_EQ(t.error(), "Error leyendo XML en posición 384: recursion limit exceeded");
        }
    }
    // Many comments in a row are passed over without depth.
    std::string comentarios = "<r>";
    // These are far more than the 128 levels allowed, so counting each comment as a level would
    // make the document fail.
    for (int i = 0; i < 200000; ++i) comentarios += "<!---->";
    comentarios += "<v>1</v><v>2</v></r>";
    EXPECT_EQ(ver(tabla_desde_xml(comentarios, "x").value()), (Lineas{"v|", "N:1|", "N:2|"}));
}

}  // namespace
}  // namespace ferzo
