// The PDF writer and the report layout: text encoding, truncation and wrap, the file's
// structure byte by byte, the geometry of the layout components, the atomic export, and
// every file checked by real PDF tools (qpdf, pdfinfo, pdftotext, pdftoppm).
#include "exportes_prueba.hpp"

#include "velto_dossa_core/export_pdf.hpp"
#include "velto_dossa_core/fuente_truetype.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace dossa {
namespace {

namespace fs = std::filesystem;
using SecCompilada = SeccionCompilada;

using namespace prueba;

// Writes the bytes and requires qpdf to find no error in them.
fs::path escribir_comprobado(const CarpetaPrueba& c, const std::string& nombre, const std::string& bytes) {
    // The path is joined unquoted into a command line below, so the folder and nombre must not
    // hold spaces or shell characters. Without qpdf on the machine, only the write itself is
    // checked and the path is still returned.
    const fs::path ruta = c.ruta() / nombre;
    EXPECT_TRUE(tabro::escribir_archivo_atomico(ruta, bytes).has_value());
    if (hay_programa("qpdf")) {
        const Salida s = ejecutar_shell("/usr/bin/qpdf --check " + ruta.string());
        EXPECT_EQ(s.codigo, 0) << s.texto;
        // The sentence is required as well as exit code 0, so a run that ended quietly without
        // completing its check would not pass.
        EXPECT_NE(s.texto.find("No syntax or stream encoding errors found"), std::string::npos) << s.texto;
    }
    return ruta;
}

// The content stream of the first page.
std::string contenido(const std::string& pdf) {
    // The keyword and its newline are 7 bytes, so a is the first byte of the data. The first
    // stream in the file must be the first page's, and its text must be uncompressed, or the
    // searches made on the result mean nothing.
    const std::size_t a = pdf.find("stream\n") + 7;
    // The newline before endstream stays out of the result, which makes its size comparable with
    // the /Length written in the file.
    const std::size_t b = pdf.find("\nendstream", a);
    return pdf.substr(a, b - a);
}

// ---- text ----

TEST(Pdf, CodificarTexto) {
    struct Caso {
        std::string entrada;
        std::string salida;
    };
    const Caso casos[] = {
        {"A (b) \\ c", "A \\(b\\) \\\\ c"},
        {"a\tb\nc\rd", "a b c d"},
        {"\xE2\x82\xAC 5", "\x80 5"},
        {"\xCE\xB1 \xE2\x89\xA4 \xCE\xB2", "alpha <= beta"},
        {"\xCE\xA3", "?"},
        {"\xC3\xB1\xC3\xA9\xC2\xBF", "\xF1\xE9\xBF"},
        {"\xE2\x80\x93\xE2\x80\x94\xE2\x80\xA2", "\x96\x97\x95"},
        {"\xE2\x9C\x93 \xE2\x88\x9A \xE2\x88\x9E \xE2\x86\x92 \xCE\x94", "[ok] sqrt inf -> Delta"},
        {"\x01\x7F\xC2\x85 \xE4\xB8\xAD \xF0\x9F\x98\x80", "??? ? ?"},
        {"\xFF\xC3(", "??\\("},  // broken UTF-8 never reaches the stream as raw bytes
    };
    for (const Caso& c : casos) EXPECT_EQ(codificar_texto_pdf(c.entrada), c.salida) << c.entrada;
}

TEST(Pdf, TruncarYEnvolver) {
    EXPECT_EQ(truncar_texto("Informe", 7), "Informe");
    // The two dots count toward the limit: 5 leaves room for 3 letters and "..".
    EXPECT_EQ(truncar_texto("Informe", 5), "Inf..");
    // At a limit of 2 the dots would leave no room for text, so the text is cut plainly.
    EXPECT_EQ(truncar_texto("Informe", 2), "In");
    // The limit counts characters, not bytes: this word has 7 bytes but 5 characters, so it fits.
    // With "!" added it has 6, and is cut to 3 plus the dots without splitting a UTF-8 sequence.
    EXPECT_EQ(truncar_texto("\xC3\x91" "and\xC3\xBA", 5), "\xC3\x91" "and\xC3\xBA");
    EXPECT_EQ(truncar_texto("\xC3\x91" "and\xC3\xBA!", 5), "\xC3\x91" "an..");

    using V = std::vector<std::string>;
    // Runs of spaces collapse to one and outer spaces vanish. "uno dos" is exactly 7 wide and
    // stays on one line, since the limit is inclusive.
    EXPECT_EQ(envolver_texto("  uno   dos tres  ", 7), (V{"uno dos", "tres"}));
    EXPECT_EQ(envolver_texto("  uno   dos tres  ", 3), (V{"uno", "dos", "tres"}));
    // A word longer than the width, here 30 characters against 20, keeps a line of its own and is
    // not split.
    EXPECT_EQ(envolver_texto("abcdefghijklmnopqrstuvwxyz1234 b", 20), (V{"abcdefghijklmnopqrstuvwxyz1234", "b"}));
    // Empty or blank text gives no lines at all, not one empty line, so a caller cannot count on a
    // first element.
    EXPECT_EQ(envolver_texto("", 20), V{});
    EXPECT_EQ(envolver_texto(" \t\n ", 20), V{});
    // A no-break space separates words just as a tab or newline does, and comes out as a plain
    // space.
    EXPECT_EQ(envolver_texto("a\xC2\xA0" "b\tc\nd", 3), (V{"a b", "c d"}));
}

// ---- the file ----

TEST(Pdf, DocumentoDeUnaPagina) {
    const std::string pdf = generar_pdf_reporte(reporte({SecCompilada::Portada{"", "x", 0, 0, 100, false}}));
    // The header is 9 bytes of version line, then "%", four bytes above 127 and a newline: 15 in
    // all, which is why object 1 must start at offset 15. The high bytes mark the file as binary
    // for tools that would otherwise treat it as text.
    EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    EXPECT_EQ(pdf.find("1 0 obj\n"), 15u);
    EXPECT_EQ(pdf.find("2 0 obj\n<< /Type /Pages /Kids [ 11 0 R ] /Count 1 >>"), 64u);
    // Size counts the free entry 0 as well as objects 1 to 11, so it is one more than the last
    // object number. Object 10 is the page's content and 11 the page itself.
    EXPECT_NE(pdf.find("trailer\n<< /Size 12 /Root 1 0 R >>"), std::string::npos);
    EXPECT_NE(pdf.find("10 0 obj\n<< /Length "), std::string::npos);
    EXPECT_NE(pdf.find("11 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612.00 792.00]"), std::string::npos);
    EXPECT_EQ(pdf.find("12 0 obj"), std::string::npos);

    // Every cross-reference entry points at its object, and startxref at the table.
    const std::size_t xref = pdf.find("xref\n0 12\n0000000000 65535 f \n");
    ASSERT_NE(xref, std::string::npos);
    for (int i = 1; i < 12; ++i) {
        // The table's two heading lines take 10 bytes and the free entry 20, so object 1's entry
        // begins at 30. Each entry is exactly 20 bytes, which puts object 3 at 30 + 40 = 70 from
        // the table's start.
        const std::string entrada = pdf.substr(xref + 30 + 20 * (i - 1), 20);
        // The tail is checked before the number is read: if an entry had another width, the ten
        // characters taken below would not be an offset.
        ASSERT_EQ(entrada.substr(10), " 00000 n \n");
        const std::size_t offset = std::stoul(entrada.substr(0, 10));
        // The 7 added to the digits of i is the length of " 0 obj" and its newline, so the whole
        // object heading must stand at the offset.
        EXPECT_EQ(pdf.compare(offset, std::to_string(i).size() + 7, std::to_string(i) + " 0 obj\n"), 0) << i;
    }
    EXPECT_NE(pdf.find("startxref\n" + std::to_string(xref) + "\n%%EOF\n"), std::string::npos);

    // The length written is the stream's own byte count.
    const std::size_t longitud = pdf.find("<< /Length ");
    ASSERT_NE(longitud, std::string::npos);
    // The number starts 11 bytes on, after the "<< /Length " prefix, and std::stoul stops at the
    // first character that is not a digit.
    EXPECT_EQ(std::stoul(pdf.substr(longitud + 11, 12)), contenido(pdf).size());
    // The band across the top of the page: 787 + 5 reaches the sheet height of 792. The second
    // alternative accepts another fill colour, so what is held firm is the rectangle and the order
    // colour, shape, fill.
    EXPECT_TRUE(contenido(pdf).starts_with("0.859 0.153 0.467 rg\n0 787.00 612.00 5 re\nf\n") ||
                contenido(pdf).find(" rg\n0 787.00 612.00 5 re\nf\n") != std::string::npos);
}

// A small report whose bytes are kept: a change in any float computation of the layout
// shows here first.
ReporteCompilado reporte_pequeno() {
    // The group values add up to the stated total, 9080.5 + 2780.25 + 0 = 11860.75, and the last
    // group has a share of zero. Any change to this data changes the stored PDF's bytes, so that
    // file must then be regenerated.
    ReporteCompilado r = reporte({
        SecCompilada::Portada{"Resumen de ventas del trimestre.", "ventas.csv", 1234, 6, 87.26, true},
        SecCompilada::Kpis{"Indicadores", {{"Ingreso", "$1,234,567.89", "10 valores numéricos en Ingreso"},
                                  {"Filas", "1,234", "6 columnas analizadas"},
                                  {"Completitud", "87.3%", "Celdas no vacías en toda la tabla"}}},
        SecCompilada::TablaAgrupada{"Por región", "Region", "Suma de Ingreso",
                           {{"Norte", 3, 9080.5}, {"Sur", 2, 2780.25}, {"Centro", 1, 0.0}}, 11860.75, true},
        SecCompilada::Destacado{"Inventario", "Tres sucursales quedan bajo el stock m\xC3\xADnimo.", NivelDestacado::Advertencia},
    });
    r.estilo_doc.etiqueta_clasificacion = "uso interno";
    // The label and the compact density are part of the stored bytes too, so the comparison also
    // covers the badge and the tighter spacing.
    r.estilo_doc.densidad = DensidadReporte::Compacta;
    return r;
}

TEST(Pdf, BytesDeUnReportePequeno) {
    const std::string pdf = generar_pdf_reporte(reporte_pequeno());
    const fs::path fijo = fs::path(VELTO_TEST_DATA) / "reporte_pequeno.pdf";
    // With this variable set, the stored file is replaced by the current output before it is read
    // back, so the comparison below passes whatever changed. Only a run without it compares
    // against the earlier bytes.
    if (std::getenv("VELTO_REGENERAR_FIJOS")) {
        ASSERT_TRUE(tabro::escribir_archivo_atomico(fijo, pdf).has_value());
    }
    const auto esperado = tabro::leer_archivo(fijo);
    ASSERT_TRUE(esperado.has_value());
    // The comparison sits inside EXPECT_TRUE so that a mismatch prints this short message rather
    // than two whole PDFs.
    EXPECT_TRUE(pdf == *esperado) << "the layout's bytes changed";
    CarpetaPrueba c;
    // Equal bytes only prove that nothing changed; qpdf also checks that the bytes, perhaps just
    // regenerated, form a valid file.
    escribir_comprobado(c, "pequeno.pdf", pdf);
}

// ---- layout geometry ----

TEST(Pdf, GeometriaDeLosComponentes) {
    // The inputs are sized to pass the limits tested below: 15 entries where the contents list
    // shows 12, 30 lines of code where the box shows 24, and text longer than one line or label
    // holds.
    std::vector<std::string> quince;
    for (int i = 1; i <= 15; ++i) quince.push_back("Entrada " + std::to_string(i));
    std::string codigo;
    for (int i = 0; i < 30; ++i) codigo += "linea " + std::to_string(i) + "\n";
    const std::string largo(120, 'x');
    const std::string etiqueta40(40, 'e');

    // Each case draws one report and looks for exact pieces of the first page's stream. An absent
    // piece is absent from that page only; later pages are not searched.
    struct Caso {
        const char* nombre;
        ReporteCompilado reporte;
        std::vector<std::string> presentes;
        std::vector<std::string> ausentes;
    };
    std::vector<Caso> casos;
    auto con_etiqueta = [](std::string e) {
        ReporteCompilado r = reporte({});
        r.estilo_doc.etiqueta_clasificacion = std::move(e);
        return r;
    };
    // The badge keeps its right edge at 572, the page width of 612 less a margin of 40, and grows
    // to the left: 498.60 + 73.40 = 572. The label is trimmed and put in capitals.
    casos.push_back({"badge", con_etiqueta("uso interno"), {"498.60 746.50 73.40 14.00 re", "(USO INTERNO)"}, {}});
    // One letter still gets the least width, 64, and forty letters in the next case stop at 150.
    // Both keep the right edge: 508 + 64 and 422 + 150 are 572.
    casos.push_back({"badge min", con_etiqueta(" a "), {"508.00 746.50 64.00 14.00 re", "(A)"}, {}});
    casos.push_back({"badge max", con_etiqueta(std::string(40, 'z')), {"422.00 746.50 150.00 14.00 re"}, {}});
    {
        ReporteCompilado r = reporte({});
        r.indice_contenido = quince;
        r.estilo_doc.mostrar_indice_contenido = true;
        // The list stops at its twelfth entry, so entry 13 must not be drawn although the report
        // carries 15.
        casos.push_back({"contents", r, {"532.00 178.00 re", "(12. Entrada 12)", "(Contenido del Documento)"},
                         {"13. Entrada"}});
    }
    // Four cards fill a row: 4 times 127 plus 3 gaps of 8 is 532, the width between the margins.
    // The fifth starts a second row at x 40, and nothing stands at 175, the second place of that
    // row.
    casos.push_back({"cards", reporte({SecCompilada::Kpis{"K", std::vector<KpiCompilado>(5, {"t", "v", "d"})}}),
                     {"127.00 48.00 re", "40.00 575.00 127.00 48.00 re"}, {"175.00 575.00"}});
    // A value too wide for its card is set smaller before anything is cut: the headline of the
    // 200,000-row report keeps its last digits and its currency sign.
    casos.push_back({"wide value",
                     reporte({SecCompilada::Kpis{"K", std::vector<KpiCompilado>(4, {"Ingresos", "2,930,108,810.63 \xE2\x82\xAC", "d"})}}),
                     {"/F2 11.77 Tf", "(2,930,108,810.63 \x80)"}, {".."}});
    // Shrinking stops at 7.00 points. Sixty digits still do not fit there, so the value is then
    // cut to 28 and two dots.
    casos.push_back({"huge value", reporte({SecCompilada::Kpis{"K", std::vector<KpiCompilado>(4, {"t", std::string(60, '9'), "d"})}}),
                     {"/F2 7.00 Tf", "(" + std::string(28, '9') + "..)"}, {}});
    // An empty list of cards prints a sentence in their place.
    casos.push_back({"no cards", reporte({SecCompilada::Kpis{"K", {}}}), {"(Sin indicadores configurados.)"}, {}});
    // With a total of zero the share is printed as 0.0% and the bar keeps a width of 1.00, so no
    // invalid number reaches the stream. The 40-letter label is cut to 26 plus the dots.
    casos.push_back({"bars zero",
                     reporte({SecCompilada::TablaAgrupada{"G", "g", "Conteo", {{etiqueta40, 0, 0}, {"b", 0, 0}}, 0, true}}),
                     {"1.00 5.50 re", "(" + std::string(26, 'e') + "..)", "(0.0%)"},
                     {}});
    // A zero total with a group that is not zero must still give a finite share: 0.5 prints as
    // 50.0%, what a divisor of 1 gives. With the last argument false, the Peso heading is not
    // drawn.
    casos.push_back({"total zero", reporte({SecCompilada::TablaAgrupada{"G", "g", "Suma", {{"a", 1, 0.5}}, 0, false}}),
                     {"(50.0%)"}, {"(Peso)"}});
    // An empty body still leaves a box 38.50 tall for the title. The level shows twice, as words
    // in brackets and as a colour, so it survives a print in grey.
    casos.push_back({"callout", reporte({SecCompilada::Destacado{"T", "", NivelDestacado::Critico}}),
                     {"532.00 38.50 re", "([Riesgo / Cr\xEDtico] T)", "0.863 0.149 0.149 rg"}, {}});
    casos.push_back({"code", con_elementos({ElementoLatex::Codigo{codigo + "\t" + largo}}),
                     {"532.00 278.00 re", "/F4 8.20 Tf", "(linea 23)"}, {"(linea 24)"}});
    // A long line of code is cut, not wrapped: 94 characters and the two dots make 96.
    casos.push_back({"code long line", con_elementos({ElementoLatex::Codigo{largo}}),
                     {"(" + std::string(94, 'x') + "..)"}, {}});
    // The x follows from 40 + (532 - w) / 2: 282.50 means the ten bold characters are taken as 47
    // points wide.
    casos.push_back({"centred",
                     con_elementos({ElementoLatex::Centrado{{{"0123456789", EstiloFragmento::de(EstiloFragmento::Tipo::Negrita)}}}}),
                     {"1 0 0 1 282.50 "}, {}});
    // A displayed formula starts 8 in from the margin of 40 and is cut to 86 characters plus the
    // dots.
    casos.push_back({"formula", con_elementos({ElementoLatex::Ecuacion{std::string(150, 'f')}}),
                     {"1 0 0 1 48.00 ", "(" + std::string(86, 'f') + "..)"}, {}});
    casos.push_back({"heading 2", con_elementos({ElementoLatex::Titulo{"Sub", 2}}), {"/F2 11.00 Tf"}, {"3.50 13.00 re"}});
    // A level 1 heading has the 3.50 by 13 bar and 12 point type; level 2, in the case above, has
    // 11 point type and no bar.
    casos.push_back({"heading 1", con_elementos({ElementoLatex::Titulo{"Sec", 1}}), {"3.50 13.00 re", "/F2 12.00 Tf"}, {}});
    {
        ReporteCompilado r = reporte({});
        // With no footer text and no page number, even the footer's rule at y 28 is left out.
        // Asking for the number alone brings back the rule and puts the default name before the
        // number.
        r.pie_pagina = "";
        r.mostrar_numero_pagina = false;
        casos.push_back({"no footer", r, {}, {"28.00 m"}});
        // The case above holds its own copy of the report, so changing r here does not alter it.
        r.mostrar_numero_pagina = true;
        casos.push_back({"footer", r,
                         {"0.5 w\n0.850 0.880 0.920 RG\n40.00 28.00 m 572.00 28.00 l\nS\nBT\n/F1 8.00 Tf\n0.450 0.500 "
                          "0.580 rg\n1 0 0 1 40.00 16.00 Tm\n(Velto Dossa   \x95   P\xE1gina 1 de 1) Tj\nET\n"},
                         {}});
    }
    {
        ReporteCompilado r = reporte({SecCompilada::Nota{"N", std::string(200, 'y')}});
        // Landscape swaps the sheet's sides, so the top band is 792 wide and sits at 612 - 5 =
        // 607. The serif choice replaces F1 and F2 by F5 and F6 in body and headings.
        r.orientacion = OrientacionReporte::Horizontal;
        r.estilo_doc.tipografia = TipografiaReporte::Serif;
        casos.push_back({"landscape", r, {"0 607.00 792.00 5 re", "/F6 18.00 Tf", "/F5 10.00 Tf"}, {"/F1 10.00"}});
    }
    {
        // The third field is a single space and must count as empty: no line of 7.20 type is drawn
        // for any of the four signers.
        SecCompilada::Firmas f{"Firmas", std::vector<FirmanteReporte>(4, FirmanteReporte{"Nombre", "Cargo", " "})};
        casos.push_back({"signatures", reporte({f}), {"(Cargo)", "46.00 "}, {"/F1 7.20 Tf"}});
    }

    CarpetaPrueba c;
    for (const Caso& caso : casos) {
        const std::string pdf = generar_pdf_reporte(caso.reporte);
        const std::string flujo = contenido(pdf);
        for (const std::string& p : caso.presentes) EXPECT_NE(flujo.find(p), std::string::npos) << caso.nombre << ": " << p;
        for (const std::string& a : caso.ausentes) EXPECT_EQ(flujo.find(a), std::string::npos) << caso.nombre << ": " << a;
        // The same name is reused, so each write also replaces the file of the case before it.
        escribir_comprobado(c, "caso.pdf", pdf);
    }
}

TEST(Pdf, TablaLargaRepiteEncabezadoYSigueLaCebra) {
    SecCompilada::Muestra m{"Muestra", {"A", "B"}, {}, 120};
    // Each row has one cell under two headings, so the table must also accept rows shorter than
    // its header.
    for (int i = 0; i < 120; ++i) m.filas.push_back({"fila" + std::to_string(i)});
    const std::string pdf = generar_pdf_reporte(reporte({m}));
    std::size_t paginas = 0;
    // The space after "/Type /Page" keeps the "/Type /Pages" node out of the count.
    for (std::size_t p = pdf.find("/Type /Page "); p != std::string::npos; p = pdf.find("/Type /Page ", p + 1)) ++paginas;
    EXPECT_GE(paginas, 3u);
    std::size_t encabezados = 0;
    // No row holds a lone B, so this text is drawn only by the table's header and counting it
    // counts the headers.
    for (std::size_t p = pdf.find("(B) Tj"); p != std::string::npos; p = pdf.find("(B) Tj", p + 1)) ++encabezados;
    // One header for each page: fewer would mean a page that starts without one, more a header
    // repeated within a page.
    EXPECT_EQ(encabezados, paginas);
    EXPECT_NE(pdf.find("(Muestra \\(120 de 120 filas\\))"), std::string::npos);
}

TEST(Pdf, ElementosDeMarcado) {
    using T = EstiloFragmento::Tipo;
    auto f = [](std::string t, T tipo = T::Normal) { return FragmentoTexto{std::move(t), EstiloFragmento::de(tipo)}; };
    // The empty quotation and the signer with no fields have no text to look for; they are here
    // because they must still leave a valid file. The heading goes last, after the page break, to
    // show that the break takes effect.
    const ReporteCompilado r = con_elementos({
        ElementoLatex::Parrafo{{f("todo", T::Negrita), f(" negrita", T::Negrita)}},
        ElementoLatex::Parrafo{{f("mixto", T::Negrita), f(" plano")}},
        ElementoLatex::Parrafo{{f("uno\n\ndos")}},
        ElementoLatex::Lista{{{f("a")}, {f("b", T::Negrita)}}, true},
        ElementoLatex::Lista{{{f("c")}}, false},
        ElementoLatex::Cita{{f("cita")}},
        ElementoLatex::Cita{{}},
        ElementoLatex::Tabla{{"H"}, {{"v"}}},
        ElementoLatex::Firmas{{FirmanteReporte{}}},
        ElementoLatex::Regla{},
        ElementoLatex::Destacado{"D", "c", NivelDestacado::Exito},
        ElementoLatex::SaltoPagina{},
        ElementoLatex::Titulo{"Tres", 3},
    });
    const std::string pdf = generar_pdf_reporte(r);
    const std::string flujo = contenido(pdf);
    // A paragraph whose fragments are all bold is set in F2. One that mixes styles is joined into
    // a single string and set in F1, so "mixto" loses its bold. List items get their number, or
    // the bullet \x95, in the same string as their text.
    for (const char* esperado :
         {"/F2 10.00 Tf\n0.059 0.090 0.165 rg\n1 0 0 1 40.00 ", "(todo negrita)", "/F1 10.00 Tf\n0.059 0.090 0.165 rg\n1 0 0 1 40.00 ",
          "(mixto plano)", "1 0 0 1 52.00 ", "(1. a)", "(2. b)", "(\x95 c)", "/F3 9.80 Tf", "(cita)", "(H)", "(v)",
          "0.60 w\n0.820 0.860 0.900 RG\n", "([Logro / Cumplimiento] D)"}) {
        EXPECT_NE(flujo.find(esperado), std::string::npos) << esperado;
    }
    EXPECT_EQ(flujo.find("(Tres)"), std::string::npos);  // after the page break
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    // A bar beside the one-line quotation: 8 above its baseline down to 10 above the cursor after it.
    EXPECT_NE(flujo.find(" 2.50 "), std::string::npos);
    CarpetaPrueba c;
    escribir_comprobado(c, "elementos.pdf", pdf);
}

// A quotation that runs onto a new page: its bar stays on that page, below the top band,
// instead of stretching up to where the quotation began on the page before.
TEST(Pdf, BarraDeCitaQueCambiaDePagina) {
    using T = EstiloFragmento::Tipo;
    std::vector<ElementoLatex::Variante> elementos;
    // These paragraphs use up most of the first page, so that the quotation starts low on it and
    // 40 lines must cross to the next.
    for (int i = 0; i < 26; ++i) elementos.push_back(ElementoLatex::Parrafo{{{"relleno", EstiloFragmento::de(T::Normal)}}});
    std::string cita;
    for (int i = 0; i < 40; ++i) cita += "linea de la cita numero " + std::to_string(i) + "\n";
    elementos.push_back(ElementoLatex::Cita{{{cita, EstiloFragmento::de(T::Normal)}}});
    const std::string pdf = generar_pdf_reporte(con_elementos(std::move(elementos)));
    // If the quotation did not cross a page the checks below would prove nothing, so the test
    // stops here.
    ASSERT_NE(pdf.find("/Count 2"), std::string::npos);
    std::size_t barras = 0;
    // A height or coordinate of 2.50 may turn up elsewhere, so the search only finds candidates:
    // the whole line is cut out and kept only if it draws a rectangle.
    for (std::size_t p = pdf.find(" 2.50 "); p != std::string::npos; p = pdf.find(" 2.50 ", p + 1)) {
        const std::size_t inicio = pdf.rfind('\n', p) + 1;
        const std::string linea = pdf.substr(inicio, pdf.find('\n', p) - inicio);
        if (!linea.ends_with(" re")) continue;
        float x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(linea.c_str(), "%f %f %f %f", &x, &y, &w, &h), 4) << linea;
        // The top band begins at 787, so a bar that reached above it would be measured from a
        // position on the page before. The next check holds its lower end to the bottom limit of
        // the text area, 44.
        EXPECT_LE(y + h, 787.0f) << linea;
        EXPECT_GE(y, 44.0f) << linea;
        ++barras;
    }
    // Without at least one bar found, the loop would pass having checked nothing.
    EXPECT_GE(barras, 1u);
    CarpetaPrueba c;
    escribir_comprobado(c, "cita.pdf", pdf);
}

// A callout taller than the room left on its page goes on in boxes on the next pages:
// no line or box runs over the footer, and every line can be read back.
TEST(Pdf, DestacadoLargoSigueEnLaPaginaSiguiente) {
    std::string contenido_largo;
    for (int i = 0; i < 150; ++i) contenido_largo += "linea del aviso " + std::to_string(i) + "\n";
    // The note takes up part of the first page, so the callout does not start with a whole page
    // free.
    const ReporteCompilado r = reporte({SecCompilada::Nota{"Antes", std::string(900, 'n')},
                                        SecCompilada::Destacado{"Largo", contenido_largo, NivelDestacado::Advertencia}});
    const std::string pdf = generar_pdf_reporte(r);
    std::size_t lineas = 0;
    std::size_t cajas = 0;
    for (std::size_t p = pdf.find('\n'); p != std::string::npos; p = pdf.find('\n', p + 1)) {
        // On the last line the second find gives npos, and the length is then larger than what
        // remains; substr stops at the end of the file.
        const std::string linea = pdf.substr(p + 1, pdf.find('\n', p + 1) - p - 1);
        float a = 0, b = 0, x = 0, y = 0;
        // Every text line is placed by a "1 0 0 1 x y Tm" matrix, so its baseline can be read here
        // without parsing the rest of the stream.
        if (linea.ends_with(" Tm") && std::sscanf(linea.c_str(), "1 0 0 1 %f %f", &x, &y) == 2) {
            if (y != 16.0f) {  // y 16 is the footer's own line
                EXPECT_GE(y, 44.0f) << linea;
            }
            ++lineas;
        } else if (linea.ends_with(" re") && std::sscanf(linea.c_str(), "%f %f %f %f", &x, &y, &a, &b) == 4) {
            // A box may reach lower than the text inside it, hence 28 here against 44 for
            // baselines.
            EXPECT_GE(y, 28.0f) << linea;  // above the footer rule
            // Boxes are told apart from other rectangles by their full width, 532. Both it and the
            // 16 above are whole numbers that a float holds exactly, so comparing with == is
            // sound.
            if (a == 532.0f) ++cajas;
        }
    }
    EXPECT_GE(lineas, 150u);
    // 150 lines need more than two boxes, so at least one of them is a middle piece, with a page
    // break both before and after it.
    EXPECT_GE(cajas, 3u);
    CarpetaPrueba c;
    const fs::path ruta = escribir_comprobado(c, "destacado.pdf", pdf);
    // The geometry has been checked by now, so without the tool the test ends as passed rather
    // than skipped.
    if (!hay_programa("pdftotext")) return;
    const Salida texto = ejecutar({"/usr/bin/pdftotext", ruta.string(), "-"});
    for (int i = 0; i < 150; ++i)
        EXPECT_NE(texto.texto.find("linea del aviso " + std::to_string(i) + "\n"), std::string::npos) << i;
    // A continued box repeats the level and title, with a mark that it goes on.
    EXPECT_NE(texto.texto.find("[Advertencia / Atenci\xC3\xB3n] Largo (contin\xC3\xBA" "a)"), std::string::npos) << texto.texto;
    // The variable names a folder that must already exist; the file is copied there for looking at
    // by eye, and nothing is compared.
    if (const char* guardar = std::getenv("VELTO_GUARDAR_PAGINAS"))
        fs::copy_file(ruta, fs::path(guardar) / "destacado.pdf", fs::copy_options::overwrite_existing);
}

// Characters the standard fonts cannot carry are written in an embedded DejaVu subset and
// read back whole; what they carry keeps its bytes. CJK has no DejaVu glyph: the box is
// drawn, and the character is still there for copying and searching.
TEST(Pdf, CaracteresFueraDeWinAnsiEnDejaVu) {
    if (!fs::exists(fs::path(kCarpetaFuentesDejavu) / "DejaVuSans.ttf")) GTEST_SKIP() << "fonts-dejavu-core missing";
    if (!hay_programa("pdftotext")) GTEST_SKIP() << "poppler-utils missing";
    struct Caso {
        const char* nombre;
        std::string texto;
    };
    // The last case lies above U+FFFF and needs two UTF-16 units in the map used for reading text
    // back. It must return as the same character, not as a plain alpha or a word.
    const std::vector<Caso> casos = {
        {"polaco", "\xC5\x81ukasz Wi\xC5\x9Bniewski"},
        {"griego", "\xCE\xA3\xCF\x84\xCE\xB1\xCF\x84\xCE\xB9\xCF\x83\xCF\x84\xCE\xB9\xCE\xBA\xCE\xAE"},
        {"cirilico", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80"},
        {"cjk", "\xE6\x9D\xB1\xE4\xBA\xAC \xE5\xA4\xA7\xE9\x98\xAA"},
        {"fuera del plano basico", "nota \xF0\x9D\x9B\xBC fin"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The text goes through a heading, a body, a table cell and a callout, and the title below
        // takes it too. "café" shares a line with it, to show that accented Latin-1 stays in the
        // standard font.
        ReporteCompilado r = reporte({SecCompilada::Nota{"Cliente " + c.texto, "Atendido por " + c.texto + " (caf\xC3\xA9)"},
                                      SecCompilada::Muestra{"M", {"Nombre"}, {{c.texto}}, 1},
                                      SecCompilada::Destacado{c.texto, c.texto, NivelDestacado::Info}});
        r.titulo = c.texto;
        CarpetaPrueba carpeta;
        const std::string pdf = generar_pdf_reporte(r);
        EXPECT_NE(pdf.find("/Subtype /CIDFontType2"), std::string::npos);
        EXPECT_NE(pdf.find("/Encoding /Identity-H"), std::string::npos);
        EXPECT_NE(pdf.find("/FontFile2 "), std::string::npos);
        // One line is split into runs: the Helvetica string closes, the font changes to U1 at the
        // same size, and the text goes on as hexadecimal glyph numbers.
        EXPECT_NE(pdf.find(") Tj\n/U1 10.00 Tf\n<"), std::string::npos);
        EXPECT_NE(pdf.find("(caf\xE9\\)) Tj\nET\n"), std::string::npos);  // Latin-1 still in Helvetica
        const fs::path ruta = escribir_comprobado(carpeta, "unicode.pdf", pdf);
        const Salida texto = ejecutar({"/usr/bin/pdftotext", "-enc", "UTF-8", ruta.string(), "-"});
        ASSERT_EQ(texto.codigo, 0) << texto.texto;
        EXPECT_NE(texto.texto.find("Atendido por " + c.texto + " (caf\xC3\xA9)"), std::string::npos) << texto.texto;
        EXPECT_NE(texto.texto.find("Cliente " + c.texto), std::string::npos) << texto.texto;
        // None of the inputs contains a question mark, so one found here could only stand for a
        // lost character.
        EXPECT_EQ(texto.texto.find('?'), std::string::npos) << texto.texto;
        if (const char* guardar = std::getenv("VELTO_GUARDAR_PAGINAS"))
            fs::copy_file(ruta, fs::path(guardar) / (std::string(c.nombre) + ".pdf"), fs::copy_options::overwrite_existing);
    }

    // Without the fonts the characters print as "?", as they did before.
    DocumentoPdf doc;
    // A folder that does not exist makes the font impossible to load, even on a machine that has
    // it.
    doc.carpeta_fuentes = "/no/existe";
    doc.nueva_pagina();
    doc.texto(40, 700, 10, "F1", {}, "\xC5\x81ukasz");
    // The text is read from the page in memory, before finalizar builds the file. The "?" stays in
    // the same string as the rest, so no font change is made for it.
    EXPECT_NE(doc.paginas.back().find("(?ukasz) Tj"), std::string::npos);
    EXPECT_EQ(doc.finalizar().find("CIDFontType2"), std::string::npos);
}

// Formulas print the Unicode text of their symbols, inline and displayed, through the
// DejaVu face; without it they fall back to the ASCII stand-ins.
TEST(Pdf, FormulasConSusSimbolos) {
    if (!fs::exists(fs::path(kCarpetaFuentesDejavu) / "DejaVuSans.ttf")) GTEST_SKIP() << "fonts-dejavu-core missing";
    if (!hay_programa("pdftotext")) GTEST_SKIP() << "poppler-utils missing";
    const TablaDatos tabla = tabla_demo();
    const tabro::TablasEnlazadas enlaces;
    SeccionCompilada::BloqueLatex b{"", {}, false};
    // The samples cover inline and displayed formulas, with limits, a root, a fraction and a
    // superscript that has a Unicode form of its own.
    b.elementos = renderizar_codigo_latex("Sea $\\alpha + \\beta = \\gamma$.\n\n"
                                          "Cota $\\sum_{i=1}^{n} x_i \\leq \\sqrt{y} \\cdot \\pi$.\n\n"
                                          "$$ \\bar{x} = \\frac{\\sum_{i=1}^{n} x_i}{n} \\approx \\alpha + \\beta^{2} $$\n",
                                          PlantillaVdss{}, tabla, enlaces, 100.0);
    CarpetaPrueba carpeta;
    const fs::path ruta = escribir_comprobado(carpeta, "formulas.pdf", generar_pdf_reporte(reporte({b})));
    const Salida texto = ejecutar({"/usr/bin/pdftotext", "-enc", "UTF-8", ruta.string(), "-"});
    ASSERT_EQ(texto.codigo, 0) << texto.texto;
    // Formulas come out as one line of text: a fraction becomes (top) / (bottom), a root gets
    // parentheses, and the bar over x is dropped. The exponent 2 turns into the superscript
    // character, while the limit n keeps its "^".
    for (const char* esperado : {"Sea \xCE\xB1 + \xCE\xB2 = \xCE\xB3.",
                                 "Cota \xE2\x88\x91_i=1^n x_i \xE2\x89\xA4 \xE2\x88\x9A(y) \xC2\xB7 \xCF\x80.",
                                 "x = (\xE2\x88\x91_i=1^n x_i) / (n) \xE2\x89\x88 \xCE\xB1 + \xCE\xB2\xC2\xB2"})
        EXPECT_NE(texto.texto.find(esperado), std::string::npos) << esperado << "\n" << texto.texto;
    for (const char* perdido : {"alpha", "Sum", "<=", "sqrt", "~="})
        EXPECT_EQ(texto.texto.find(perdido), std::string::npos) << perdido << "\n" << texto.texto;
    if (const char* guardar = std::getenv("VELTO_GUARDAR_PAGINAS"))
        fs::copy_file(ruta, fs::path(guardar) / "formulas.pdf", fs::copy_options::overwrite_existing);

    DocumentoPdf sin_fuentes;
    sin_fuentes.carpeta_fuentes = "/no/existe";
    sin_fuentes.nueva_pagina();
    sin_fuentes.texto(40, 700, 10, "F1", {}, "\xCE\xB1 \xE2\x89\xA4 \xCF\x80");
    EXPECT_NE(sin_fuentes.paginas.back().find("(alpha <= pi) Tj"), std::string::npos) << sin_fuentes.paginas.back();
}

TEST(FuenteTrueType, MapaAnchosYSubconjunto) {
    const fs::path ruta = fs::path(kCarpetaFuentesDejavu) / "DejaVuSans.ttf";
    if (!fs::exists(ruta)) GTEST_SKIP() << "fonts-dejavu-core missing";
    const auto f = FuenteTrueType::abrir(ruta);
    ASSERT_TRUE(f.has_value()) << f.error();
    const std::uint16_t a = f->glifo(U'A');
    const std::uint16_t l = f->glifo(U'\u0141');   // Ł
    const std::uint16_t s = f->glifo(U'\u015B');   // ś
    // Glyph 0 is TrueType's "missing" glyph, so a result other than 0 means that the font maps the
    // character.
    EXPECT_NE(a, 0);
    EXPECT_NE(l, 0);
    EXPECT_NE(s, 0);
    EXPECT_NE(f->glifo(U'\u0416'), 0);             // Ж
    EXPECT_EQ(f->glifo(U'\u6771'), 0);             // 東: DejaVu has no CJK
    // Widths are in thousandths of the type size, the unit PDF uses: 1401 * 1000 / 2048 = 684.1.
    EXPECT_NEAR(f->avance(a), 684.0f, 1.0f);       // 1401 of 2048 units
    EXPECT_NEAR(f->avance(f->glifo(U' ')), 318.0f, 1.0f);

    // The subset keeps the glyph numbers and widths; outlines only of what was asked for
    // (and of the parts composite glyphs are built from).
    const std::uint16_t usados[] = {l, s};
    const std::string bytes = f->subconjunto(usados);
    EXPECT_LT(bytes.size(), fs::file_size(ruta) / 2);
    // The length 6 is given because the literal starts with a zero byte; without it the string
    // would end up empty.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\0\1\0\0\0\x09", 6));  // TrueType, nine tables
    // Asking twice must give the same bytes, or a PDF with an embedded font would differ between
    // two exports of one report.
    EXPECT_EQ(f->subconjunto(usados), bytes);

    // A damaged file is refused with a reason, never read past its end.
    std::string original = tabro::leer_archivo(ruta).value();
    // The cuts fall at different depths: no data, one byte short of the 12-byte header, a header
    // with too little behind it, and half of the file, where tables named at the start run past
    // the end.
    for (const std::size_t largo : {std::size_t{0}, std::size_t{11}, std::size_t{200}, original.size() / 2}) {
        const auto cortada = FuenteTrueType::leer(original.substr(0, largo));
        EXPECT_FALSE(cortada.has_value()) << largo;
    }
}

// Centred text with DejaVu characters is centred by their real widths.
TEST(Pdf, CentradoConAnchosDejavu) {
    const fs::path ruta = fs::path(kCarpetaFuentesDejavu) / "DejaVuSans.ttf";
    if (!fs::exists(ruta)) GTEST_SKIP() << "fonts-dejavu-core missing";
    const auto f = FuenteTrueType::abrir(ruta);
    ASSERT_TRUE(f.has_value());
    const std::string t = "\xD0\xA8\xD0\xA8\xD0\xA8\xD0\xA8";  // ШШШШ
    // Four equal letters at 10 points, with the advance in thousandths of the size: 4 * advance *
    // 10 / 1000.
    const float ancho = 4.0f * f->avance(f->glifo(U'\u0428')) * 10.0f / 1000.0f;
    const std::string pdf = generar_pdf_reporte(
        con_elementos({ElementoLatex::Centrado{{{t, EstiloFragmento::de(EstiloFragmento::Tipo::Normal)}}}}));
    std::string x = "1 0 0 1 ";
    char buf[32];
    // Half of the width left over is added to the margin of 40. The space after the number stops a
    // longer number from matching.
    std::snprintf(buf, sizeof buf, "%.2f ", 40.0f + (532.0f - ancho) / 2.0f);
    EXPECT_NE(contenido(pdf).find(x + buf), std::string::npos) << buf << "\n" << contenido(pdf);
}

// ---- real tools over whole reports ----

TEST(Pdf, HerramientasLeenElReporte) {
    if (!hay_programa("pdftotext") || !hay_programa("pdfinfo")) GTEST_SKIP() << "poppler-utils missing";
    // Two page breaks between three short sections give exactly three pages, which the page
    // numbers and pdfinfo are checked against below.
    ReporteCompilado r = reporte({
        SecCompilada::Nota{"Notas", "Se cumple \xCE\xB1 \xE2\x89\xA4 \xCE\xB2 y la suma \xCE\xA3x queda (abierta \\ cerrada"},
        SecCompilada::SaltoPagina{},
        SecCompilada::Destacado{"Stock", "Bajo", NivelDestacado::Critico},
        SecCompilada::SaltoPagina{},
        SecCompilada::Aviso{"Aviso", "No existe la columna de valor 'X'."},
    });
    // A footer of spaces counts as empty, so the default name "Velto Dossa" is expected in the
    // text.
    r.pie_pagina = "  ";
    CarpetaPrueba c;
    const fs::path ruta = escribir_comprobado(c, "tres.pdf", generar_pdf_reporte(r));
    const Salida texto = ejecutar_shell("/usr/bin/pdftotext -layout " + ruta.string() + " -");
    ASSERT_EQ(texto.codigo, 0) << texto.texto;
    // The Greek letters, the sign, the open parenthesis and the backslash must all come back
    // unchanged, which shows that the escapes in the stream are undone by a real reader.
    for (const char* esperado : {"Velto Dossa \xE2\x80\xA2 P\xC3\xA1gina 1 de 3", "P\xC3\xA1gina 3 de 3",
                                 "Riesgo / Cr\xC3\xADtico", "\xCE\xB1 \xE2\x89\xA4 \xCE\xB2 y la suma \xCE\xA3x", "(abierta \\ cerrada",
                                 "No existe la columna de valor 'X'."}) {
        EXPECT_NE(texto.texto.find(esperado), std::string::npos) << esperado << "\n" << texto.texto;
    }

    // Only the orientation changes between the two runs; the sheet's sides swap and the page count
    // must stay at 3.
    for (const auto& [orientacion, tamano] : {std::pair{OrientacionReporte::Vertical, "612 x 792 pts"},
                                             std::pair{OrientacionReporte::Horizontal, "792 x 612 pts"}}) {
        r.orientacion = orientacion;
        const fs::path p = escribir_comprobado(c, "orientacion.pdf", generar_pdf_reporte(r));
        const Salida info = ejecutar_shell("/usr/bin/pdfinfo " + p.string());
        EXPECT_NE(info.texto.find(tamano), std::string::npos) << info.texto;
        const std::size_t paginas = info.texto.find("Pages:");
        ASSERT_NE(paginas, std::string::npos) << info.texto;
        // The count is found by skipping the 6 characters of "Pages:" and the padding after them,
        // whose width is up to pdfinfo.
        EXPECT_EQ(info.texto[info.texto.find_first_not_of(' ', paginas + 6)], '3') << info.texto;
    }
}

// The sample table's report, as a reviewed picture of its first page: a page rendered in
// grey at low resolution, compared with a small tolerance. The renderer gets a fontconfig
// of its own (the base fonts drawn as DejaVu, as when the picture was reviewed), so that
// the fonts installed on the machine do not change the picture.
TEST(Pdf, PrimeraPaginaComoLaRevisada) {
    if (!hay_programa("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
    const ReporteCompilado r = reporte_tabla_demo();
    CarpetaPrueba c;
    const fs::path ruta = escribir_comprobado(c, "demo.pdf", generar_pdf_reporte(r));
    const std::string fuentes = fontconfig_propio(c);
    // What comes back is put in front of the command, and an empty text means that the fonts it
    // needs are not installed, so the picture could not match.
    if (fuentes.empty()) GTEST_SKIP() << "fonts-dejavu-core missing";
    // At 40 dots per inch a page of 612 by 792 points becomes 340 by 440 pixels, one grey byte
    // each.
    const Salida s =
        ejecutar_shell(fuentes + "/usr/bin/pdftoppm -gray -r 40 -f 1 -l 1 " + ruta.string() + " " + (c.ruta() / "p").string());
    ASSERT_EQ(s.codigo, 0) << s.texto;
    fs::path imagen;
    // pdftoppm adds the page number to the name it is given, so the image is found by its
    // extension. Only one page is drawn into this folder, so there is a single match.
    for (const auto& e : fs::directory_iterator(c.ruta()))
        if (e.path().extension() == ".pgm") imagen = e.path();
    ASSERT_FALSE(imagen.empty());
    const auto nueva = tabro::leer_archivo(imagen);
    ASSERT_TRUE(nueva.has_value());
    const fs::path fijo = fs::path(VELTO_TEST_DATA) / "reporte_demo_p1.pgm";
    // Setting the variable makes the new picture the reference, and the comparison below then
    // passes by itself, so the new picture has to be looked at before it is kept.
    if (std::getenv("VELTO_REGENERAR_FIJOS")) {
        ASSERT_TRUE(tabro::escribir_archivo_atomico(fijo, *nueva).has_value());
    }
    const auto revisada = tabro::leer_archivo(fijo);
    ASSERT_TRUE(revisada.has_value());
    // The loop indexes both files by the same position, so the sizes must agree first.
    ASSERT_EQ(nueva->size(), revisada->size());
    std::size_t distintos = 0;
    // The bytes go through unsigned char because a plain char may be signed: white, 255, would
    // read as -1 and seem only one step from black. A pixel counts as different when it is more
    // than 24 of 255 levels away.
    for (std::size_t i = 0; i < nueva->size(); ++i)
        if (std::abs(int(static_cast<unsigned char>((*nueva)[i])) - int(static_cast<unsigned char>((*revisada)[i]))) > 24)
            ++distintos;
    // The limit is half a percent of the file: about 149,600 bytes allow some 748 differing
    // pixels.
    EXPECT_LT(distintos, nueva->size() / 200) << "the first page no longer looks like the reviewed one";
}

// ---- the export ----

TEST(Pdf, ExportarEsAtomico) {
    CarpetaPrueba c;
    const ReporteCompilado r = reporte_pequeno();
    const fs::path destino = c.ruta() / "reporte.pdf";
    ASSERT_TRUE(exportar_reporte_pdf(destino, r).has_value());
    // The report is generated a second time here, so this also requires that equal input gives
    // equal bytes, with no time or random mark in the file.
    EXPECT_EQ(*tabro::leer_archivo(destino), generar_pdf_reporte(r));

    // A folder that does not exist: an error, and nothing written.
    const auto sin_carpeta = exportar_reporte_pdf(c.ruta() / "falta" / "r.pdf", r);
    ASSERT_FALSE(sin_carpeta.has_value());
    EXPECT_EQ(sin_carpeta.error().tipo, ErrorTabla::Tipo::Io);
    // The missing parent folder is not created on the way to the error.
    EXPECT_FALSE(fs::exists(c.ruta() / "falta"));

    // A target that cannot be replaced (a folder with content): an error, the folder
    // intact, no temporary file left beside it, and the earlier export untouched.
    fs::create_directories(c.ruta() / "ocupado");
    { std::ofstream(c.ruta() / "ocupado" / "dentro.txt") << "x"; }
    EXPECT_FALSE(exportar_reporte_pdf(c.ruta() / "ocupado", r).has_value());
    EXPECT_TRUE(fs::exists(c.ruta() / "ocupado" / "dentro.txt"));
    std::size_t entradas = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(c.ruta())) ++entradas;
    // The two entries are reporte.pdf and the folder "ocupado"; a third would be a temporary file
    // left by the failed export.
    EXPECT_EQ(entradas, 2u);
    EXPECT_EQ(*tabro::leer_archivo(destino), generar_pdf_reporte(r));
}

}  // namespace
}  // namespace dossa
