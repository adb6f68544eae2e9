// PDFs read through their objects: text decoded through each font's own map (differences by
// glyph name, ToUnicode of one- and two-byte codes), widths that join pieces set glyph by
// glyph, forms drawn with their own resources, pages whose text does not read named while
// the others are kept, forms that would have the reading go on without end, page trees
// walked a page at a time (faulty ones too), and a long document opened again part way.
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "pdf_interno.hpp"
#include "pdf_prueba.hpp"

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"

#include "tabro_core/archivo.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace ferzo::prueba_documento {
namespace {

using prueba_pdf::documento;

std::string objeto_flujo(std::string_view cuerpo, std::string_view diccionario = "") {
    return "<< /Length " + std::to_string(cuerpo.size()) + " " + std::string(diccionario) + " >>\nstream\n" +
           std::string(cuerpo) + "\nendstream";
}

// The page tree of pages that are objects 3, 4, ... in order.
std::string arbol(std::size_t paginas) {
    std::string hijos;
    for (std::size_t i = 0; i < paginas; ++i) hijos += std::to_string(3 + i) + " 0 R ";
    return "<< /Type /Pages /Kids [" + hijos + "] /Count " + std::to_string(paginas) + " >>";
}
std::string pagina(std::size_t contenido, std::string_view recursos) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(contenido) +
           " 0 R /Resources " + std::string(recursos) + " >>";
}

constexpr std::string_view kCatalogo = "<< /Type /Catalog /Pages 2 0 R >>";

// A ToUnicode map of two-byte codes: one by one and as a range.
constexpr std::string_view kMapaDosBytes =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
    "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
    "3 beginbfchar <0003> <0048> <0004> <006F> <0005> <FB01> endbfchar\n"
    "1 beginbfrange <0010> <0012> <0430> endbfrange\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end";

std::vector<std::string> textos_de(const ResultadoPdf& r) {
    std::vector<std::string> t;
    for (const FragmentoPdf& f : r.fragmentos) t.push_back(f.texto);
    return t;
}

// Fonts of each kind, their codes read through their maps.
TEST(DocumentoPdf, CadaFuenteSeLeePorSuMapa) {
    const std::string contenido =
        "BT /F1 12 Tf 72 700 Td (La o\\034cina \\035rma) Tj ET\n"
        "BT /F1 12 Tf 72 680 Td (\\101\\102 \\310) Tj ET\n"
        "BT /F2 12 Tf 72 660 Td <00030004 0010 0011 0012 0005> Tj ET\n"
        "BT /F3 12 Tf 72 640 Td (Caf\\351) Tj ET\n"
        "BT /F1 12 Tf 72 620 Td [(Universit) 10 (\\177) 300 (at caf) (\\023) 280 (e)] TJ ET\n";
    const std::string datos = documento({
        std::string(kCatalogo),
        arbol(1),
        pagina(4, "<< /Font << /F1 5 0 R /F2 6 0 R /F3 8 0 R >> >>"),
        objeto_flujo(contenido),
        "<< /Type /Font /Subtype /Type1 /BaseFont /CMR10 /Encoding << /Type /Encoding /Differences "
        "[19 /acute 28 /fi /fl 65 /afii10017 /afii10018 127 /dieresis 200 /alpha] >> >>",
        "<< /Type /Font /Subtype /Type0 /BaseFont /ABC /Encoding /Identity-H /DescendantFonts [9 0 R] "
        "/ToUnicode 7 0 R >>",
        objeto_flujo(kMapaDosBytes),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABC /CIDSystemInfo << /Registry (Adobe) /Ordering "
        "(Identity) /Supplement 0 >> /DW 500 >>",
    });
    const auto r = extraer_tabla_pdf(datos, "t", OpcionesPdf{}, FragmentosPdf::Conservar);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(textos_de(*r), (std::vector<std::string>{"La oficina flrma", "АБ α", "Hoабвfi", "Café", "Universität café"}));
    EXPECT_EQ(r->paginas, 1U);
    EXPECT_TRUE(r->aviso.empty()) << r->aviso;
}

// A word set glyph by glyph (each in its own Tm, as font expansion writes it) reads as a
// word, and words one space apart as words one blank apart; a column further right stays a
// cell of its own.
TEST(DocumentoPdf, PiezasJuntasSonPalabras) {
    std::string contenido = "BT /F1 10 Tf\n";
    float x = 100.0F;
    const auto glifo = [&](char c) {
        contenido += "1 0 0 1 " + std::to_string(x) + " 700 Tm (" + std::string(1, c) + ") Tj\n";
        x += 5.0F;  // every glyph is 500 thousandths wide
    };
    for (char c : std::string_view("pdf")) glifo(c);
    x += 3.3F;  // an interword space of a third of an em
    for (char c : std::string_view("directo")) glifo(c);
    contenido += "1 0 0 1 300 700 Tm (120) Tj\n";
    // A smaller number raised right after a number is its index, one lowered its subscript.
    contenido += "1 0 0 1 100 650 Tm (1.16) Tj /F1 7 Tf 1 0 0 1 120 653.6 Tm (4,5) Tj\n";
    contenido += "/F1 10 Tf 1 0 0 1 100 600 Tm (H) Tj /F1 7 Tf 1 0 0 1 105 597 Tm (2) Tj /F1 10 Tf 1 0 0 1 108.5 600 Tm (O) Tj\n";
    // A word's blank shown with it still parts it from the next word that starts where it ends;
    // the letters of a logo set a little below the line are one word.
    contenido += "1 0 0 1 100 550 Tm (hola ) Tj 1 0 0 1 125 550 Tm (mundo) Tj\n";
    contenido += "1 0 0 1 100 500 Tm (X) Tj 1 0 0 1 105 497.5 Tm (E) Tj 1 0 0 1 110 500 Tm (TeX) Tj ET";
    std::string anchos;
    for (int i = 0; i < 95; ++i) anchos += "500 ";
    const std::string datos = documento({
        std::string(kCatalogo),
        arbol(1),
        pagina(4, "<< /Font << /F1 5 0 R >> >>"),
        objeto_flujo(contenido),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 /Widths [" +
            anchos + "] >>",
    });
    const auto r = extraer_tabla_pdf(datos, "t", OpcionesPdf{}, FragmentosPdf::Conservar);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(textos_de(*r), (std::vector<std::string>{"pdf directo", "120", "1.16⁴,⁵", "H₂O", "hola mundo", "XETeX"}));
    EXPECT_EQ(r->texto_crudo, "pdf directo\t120\n1.16⁴,⁵\nH₂O\nhola mundo\nXETeX");
    EXPECT_FLOAT_EQ(r->fragmentos[0].x, 100.0F);
}

// A form's text is read where the page draws it, under the form's matrix and with its own
// fonts; a form that draws itself is drawn once.
TEST(DocumentoPdf, FormasConSusRecursos) {
    const std::string datos = documento({
        std::string(kCatalogo),
        arbol(1),
        pagina(4, "<< /Font << /F1 5 0 R >> /XObject << /Fm1 6 0 R >> >>"),
        objeto_flujo("q 1 0 0 1 50 50 cm /Fm1 Do Q BT /F1 12 Tf 72 600 Td (fuera) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        objeto_flujo("BT /G 12 Tf 0 0 Td (\\034) Tj ET /Fm1 Do",
                     "/Type /XObject /Subtype /Form /BBox [0 0 500 500] /Matrix [1 0 0 1 10 10] "
                     "/Resources << /Font << /G 7 0 R >> /XObject << /Fm1 6 0 R >> >>"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /X /Encoding << /Differences [28 /ffi] >> >>",
    });
    const auto r = extraer_tabla_pdf(datos, "t", OpcionesPdf{}, FragmentosPdf::Conservar);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(textos_de(*r), (std::vector<std::string>{"ffi", "fuera"}));
    EXPECT_FLOAT_EQ(r->fragmentos[0].x, 60.0F);
    EXPECT_FLOAT_EQ(r->fragmentos[0].y, 60.0F);
    EXPECT_FLOAT_EQ(r->fragmentos[1].x, 72.0F);
}

// Pages whose text no map reads, or that only show an image, are named; the others are
// read. With no page read, the whole says it cannot be read.
TEST(DocumentoPdf, PaginasIlegiblesSeNombran) {
    const std::string fuentes = "<< /Font << /F1 9 0 R /F2 10 0 R >> /XObject << /Im 11 0 R >> >>";
    const auto de_paginas = [&](std::string_view p1, std::string_view p2, std::string_view p3) {
        return documento({
            std::string(kCatalogo),
            arbol(3),
            pagina(6, fuentes),
            pagina(7, fuentes),
            pagina(8, fuentes),
            objeto_flujo(p1),
            objeto_flujo(p2),
            objeto_flujo(p3),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
            "<< /Type /Font /Subtype /Type0 /BaseFont /ABC /Encoding /Identity-H /DescendantFonts [12 0 R] >>",
            objeto_flujo(std::string(3, '\xff'), "/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                                 "/ColorSpace /DeviceRGB /BitsPerComponent 8"),
            "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABC /CIDSystemInfo << /Registry (Adobe) /Ordering "
            "(Identity) /Supplement 0 >> >>",
        });
    };
    const std::string legible = "BT /F1 12 Tf 72 700 Td (Producto) Tj 150 0 Td (Precio) Tj ET";
    const std::string ilegible = "BT /F2 12 Tf 72 700 Td <001200130014001500160017> Tj ET";
    const std::string imagen = "q 100 0 0 100 0 0 cm /Im Do Q";

    const auto mixto =
        extraer_tabla_pdf(de_paginas(legible, ilegible, legible), "t", OpcionesPdf{}, FragmentosPdf::Conservar);
    ASSERT_TRUE(mixto) << mixto.error();
    EXPECT_EQ(mixto->paginas_ilegibles, (std::vector<std::size_t>{2}));
    EXPECT_EQ(mixto->aviso, "Texto no legible en 1 de 3 páginas: use OCR para ellas (página 2).");
    EXPECT_EQ(mixto->texto_crudo, "Producto\tPrecio\nProducto\tPrecio");
    ASSERT_EQ(mixto->fragmentos.size(), 4U);
    EXPECT_EQ(mixto->fragmentos[2].flujo, 3U);

    const auto escaneada = extraer_tabla_pdf(de_paginas(imagen, legible, imagen), "t", OpcionesPdf{});
    ASSERT_TRUE(escaneada) << escaneada.error();
    EXPECT_EQ(escaneada->aviso, "Texto no legible en 2 de 3 páginas: use OCR para ellas (páginas 1, 3).");

    // A few codes without text on a page that reads are counted, and the page is not sent to OCR.
    const std::string casi = legible + " BT /F2 12 Tf 72 600 Td <0012> Tj ET";
    const auto pocos = extraer_tabla_pdf(de_paginas(casi, legible, legible), "t", OpcionesPdf{});
    ASSERT_TRUE(pocos) << pocos.error();
    EXPECT_TRUE(pocos->paginas_ilegibles.empty());
    EXPECT_EQ(pocos->aviso, "Se omitió 1 carácter sin texto legible en 1 de 3 páginas.");
    const auto ambos = extraer_tabla_pdf(de_paginas(casi, ilegible, legible), "t", OpcionesPdf{});
    ASSERT_TRUE(ambos) << ambos.error();
    EXPECT_EQ(ambos->aviso, "Texto no legible en 1 de 3 páginas: use OCR para ellas (página 2). Se omitió 1 "
                            "carácter sin texto legible en otra página.");

    const auto nada = extraer_tabla_pdf(de_paginas(ilegible, ilegible, imagen), "t", OpcionesPdf{});
    ASSERT_FALSE(nada);
    EXPECT_EQ(nada.error(), kPdfTextoIlegible);
}

// Each page is laid out as soon as it is read and its fragments dropped unless the caller keeps
// them: counting them gives the table, text, notice and count of keeping them all, for a
// document read through its objects (pages of a table, one that does not read, one out of
// order) and for raw streams (a file whose objects do not read).
TEST(DocumentoPdf, ContarFragmentosDaLoMismoQueConservarlos) {
    const std::string fuentes = "<< /Font << /F1 7 0 R /F2 8 0 R >> >>";
    const std::string tabla = "BT /F1 10 Tf 1 0 0 1 72 700 Tm (Producto) Tj 1 0 0 1 200 700 Tm (Precio) Tj "
                              "1 0 0 1 72 686 Tm (Tornillo) Tj 1 0 0 1 200 686 Tm (0.50) Tj ET";
    const std::string desordenada = "BT /F1 10 Tf 1 0 0 1 200 686 Tm (1.25) Tj 1 0 0 1 72 686 Tm (Tuerca) Tj "
                                    "1 0 0 1 72 700 Tm (Arandela) Tj /F2 10 Tf <00120013> Tj ET";
    const std::string ilegible = "BT /F2 12 Tf 72 700 Td <001200130014001500160017> Tj ET";
    const std::string por_objetos = documento({
        std::string(kCatalogo),
        arbol(3),
        pagina(6, fuentes),
        pagina(9, fuentes),
        pagina(10, fuentes),
        objeto_flujo(tabla),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type0 /BaseFont /ABC /Encoding /Identity-H /DescendantFonts [11 0 R] >>",
        objeto_flujo(ilegible),
        objeto_flujo(desordenada),
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABC /CIDSystemInfo << /Registry (Adobe) /Ordering "
        "(Identity) /Supplement 0 >> >>",
    });
    const std::string crudos = "%PDF-1.4\n" + objeto_flujo(tabla) + "\n" + objeto_flujo(desordenada) + "\n";
    for (const auto& [datos, paginas] : {std::pair{por_objetos, 3U}, std::pair{crudos, 0U}}) {
        const auto conservados = extraer_tabla_pdf(datos, "t", OpcionesPdf{}, FragmentosPdf::Conservar);
        ASSERT_TRUE(conservados) << conservados.error();
        EXPECT_EQ(conservados->paginas, paginas);
        const auto contados = extraer_tabla_pdf(datos, "t", OpcionesPdf{});
        ASSERT_TRUE(contados) << contados.error();
        EXPECT_TRUE(contados->fragmentos.empty());
        EXPECT_EQ(contados->cantidad_fragmentos, conservados->fragmentos.size());
        EXPECT_EQ(conservados->cantidad_fragmentos, conservados->fragmentos.size());
        EXPECT_EQ(contados->tabla, conservados->tabla);
        EXPECT_EQ(contados->texto_crudo, conservados->texto_crudo);
        EXPECT_EQ(contados->aviso, conservados->aviso);
        EXPECT_EQ(contados->flujos, conservados->flujos);
        EXPECT_EQ(contados->paginas_ilegibles, conservados->paginas_ilegibles);
        const auto [tabla_junta, texto_junto] = reconstruir_tabla_pdf(conservados->fragmentos, "t", OpcionesPdf{});
        EXPECT_EQ(contados->tabla, tabla_junta);
        EXPECT_EQ(contados->texto_crudo, texto_junto);
    }
    const auto leido = extraer_tabla_pdf(por_objetos, "t", OpcionesPdf{});
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->texto_crudo, "Producto\tPrecio\nTornillo\t0.50\nArandela\nTuerca\t1.25");
    EXPECT_EQ(leido->cantidad_fragmentos, 7U);
    EXPECT_EQ(leido->paginas_ilegibles, (std::vector<std::size_t>{2}));
}

// Forms drawn inside forms, each many times: the reading ends with its message, soon.
TEST(DocumentoPdf, FormasSinFinTerminan) {
    std::vector<std::string> objetos = {std::string(kCatalogo), arbol(1),
                                        pagina(4, "<< /XObject << /X 5 0 R >> >>"), objeto_flujo("/X Do")};
    // Ten forms, each drawing the next one a hundred times: 10^20 draws as written.
    constexpr int kFormas = 10;
    for (int i = 0; i < kFormas; ++i) {
        std::string dibujos;
        for (int k = 0; k < 100; ++k) dibujos += "/X Do ";
        const std::string siguiente =
            i + 1 < kFormas ? "/Resources << /XObject << /X " + std::to_string(6 + i) + " 0 R >> >>" : "";
        objetos.push_back(objeto_flujo(i + 1 < kFormas ? dibujos : "0 0 m",
                                       "/Type /XObject /Subtype /Form /BBox [0 0 1 1] " + siguiente));
    }
    // And one large form drawn a thousand times.
    std::string mil;
    for (int k = 0; k < 1000; ++k) mil += "/G Do ";
    const std::string grande = prueba_pdf::comprimir(std::string(std::size_t{1} << 20, ' '));
    const std::string otra = documento({std::string(kCatalogo), arbol(1),
                                        pagina(4, "<< /XObject << /G 5 0 R >> >>"), objeto_flujo(mil),
                                        objeto_flujo(grande, "/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                                                             "/Filter /FlateDecode")});
    for (const std::string& datos : {documento(objetos), otra}) {
        const auto antes = std::chrono::steady_clock::now();
        const auto r = extraer_tabla_pdf(datos, "t", OpcionesPdf{});
        const auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - antes).count();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), kPdfDemasiadoContenido);
        EXPECT_LT(segundos, 20.0);
    }
}

// Office PDFs carry encryption with an empty password: their text is read.
TEST(DocumentoPdf, CifradoSinContrasenaSeLee) {
    if (!::prueba::hay_programa("qpdf")) GTEST_SKIP() << "sin qpdf";
    ::prueba::CarpetaPrueba carpeta("ferzo-cifrado");
    const auto original = carpeta.escribir(
        "t.pdf", documento({std::string(kCatalogo), arbol(1), pagina(4, "<< /Font << /F1 5 0 R >> >>"),
                            objeto_flujo("BT /F1 12 Tf 72 700 Td (Factura 2024) Tj ET"),
                            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}));
    for (const char* bits : {"128", "256"}) {
        SCOPED_TRACE(bits);
        const auto cifrado = carpeta / "cifrado.pdf";
        std::vector<std::string> orden = {"qpdf", "--encrypt", "", "dueno", bits};
        if (std::string_view(bits) == "128") orden.push_back("--use-aes=y");
        orden.insert(orden.end(), {"--", original.string(), cifrado.string()});
        const auto s = ::prueba::ejecutar(orden);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const auto r = extraer_tabla_pdf(tabro::leer_archivo(cifrado).value(), "t", OpcionesPdf{});
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->texto_crudo, "Factura 2024");
    }
}

// Page trees as producers write them and as they should not: the pages are read in their
// order; a tree that holds itself or goes on for 100,000 levels is a fault of the file's
// objects, its raw streams read instead (qpdf's own walk of the latter never returned).
TEST(DocumentoPdf, ArbolesDePaginas) {
    const std::string fuente = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    const auto hoja = [](std::size_t padre, std::size_t contenido) {
        return "<< /Type /Page /Parent " + std::to_string(padre) + " 0 R /Contents " + std::to_string(contenido) +
               " 0 R /Resources << /Font << /F1 5 0 R >> >> >>";
    };
    const auto texto = [](std::string_view t) { return objeto_flujo("BT /F1 12 Tf 72 700 Td (" + std::string(t) + ") Tj ET"); };
    // Objects 1 to 5: the catalog, the root, a page, its content and the font.
    const auto con_raiz = [&](std::string_view hijos) {
        return std::vector<std::string>{std::string(kCatalogo), "<< /Type /Pages /Kids [" + std::string(hijos) + "] >>",
                                        hoja(2, 4), texto("Hola mundo"), fuente};
    };
    std::vector<std::string> anidado = con_raiz("6 0 R");
    anidado.push_back("<< /Type /Pages /Kids [3 0 R 7 0 R] >>");
    anidado.push_back("<< /Type /Pages /Kids [8 0 R] >>");
    anidado.push_back(hoja(7, 9));
    anidado.push_back(texto("Adios"));
    std::vector<std::string> hondo = con_raiz("6 0 R");
    constexpr std::size_t kNiveles = 100000;
    for (std::size_t k = 0; k < kNiveles; ++k)
        hondo.push_back("<< /Type /Pages /Kids [" + std::to_string(k + 1 < kNiveles ? 7 + k : 3) + " 0 R] >>");
    struct Caso {
        const char* nombre;
        std::string datos;
        std::size_t paginas;  // 0: the raw streams were read
        std::string texto;
    };
    const Caso casos[] = {
        {"nodos dentro de nodos", documento(anidado), 2, "Hola mundo\nAdios"},
        {"una página dos veces", documento(con_raiz("3 0 R 3 0 R")), 2, "Hola mundo\nHola mundo"},
        {"hijos que no son diccionarios", documento(con_raiz("(x) 7 null 3 0 R [1]")), 1, "Hola mundo"},
        {"un nodo dentro de sí", documento(con_raiz("3 0 R 2 0 R")), 0, "Hola mundo"},
        {"cien mil niveles", documento(hondo), 0, "Hola mundo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto r = extraer_tabla_pdf(c.datos, "t", OpcionesPdf{});
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->paginas, c.paginas);
        EXPECT_EQ(r->texto_crudo, c.texto);
    }
}

// A long document whose objects sit in object streams beside many links, as pdfTeX writes a
// manual: it is opened again part way, and every page still reads with the fonts and the
// form its tree's nodes give it, as the same document without object streams reads.
TEST(DocumentoPdf, UnDocumentoLargoSeAbreDeNuevoSinPerderNada) {
    if (!::prueba::hay_programa("qpdf")) GTEST_SKIP() << "sin qpdf";
    constexpr std::size_t kNodos = 6, kPorNodo = 50, kEnlaces = 20;
    // 1 catalog, 2 root, 3 font, 4 form, 5.. the nodes, then for each page: the page, its
    // content and its links.
    std::vector<std::string> objetos = {
        std::string(kCatalogo), "",
        // "A" reads as the Cyrillic letter through the font's differences: a page that lost
        // its font would show a Latin one.
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding "
        "/Differences [65 /afii10017] >> >>",
        objeto_flujo("BT /F1 8 Tf 72 50 Td (pie A) Tj ET",
                     "/Type /XObject /Subtype /Form /BBox [0 0 612 100] /Resources << /Font << /F1 3 0 R >> >>")};
    const std::size_t primer_nodo = objetos.size() + 1;
    std::string raiz;
    for (std::size_t n = 0; n < kNodos; ++n) {
        raiz += std::to_string(primer_nodo + n) + " 0 R ";
        objetos.emplace_back();
    }
    objetos[1] = "<< /Type /Pages /Kids [" + raiz + "] /Count " + std::to_string(kNodos * kPorNodo) + " >>";
    std::uint32_t azar = 12345;
    std::string esperado;
    for (std::size_t n = 0; n < kNodos; ++n) {
        std::string hijos;
        for (std::size_t k = 0; k < kPorNodo; ++k) {
            const std::size_t numero = n * kPorNodo + k + 1;
            const std::size_t pagina = objetos.size() + 1;
            hijos += std::to_string(pagina) + " 0 R ";
            std::string enlaces;
            for (std::size_t e = 0; e < kEnlaces; ++e) enlaces += std::to_string(pagina + 2 + e) + " 0 R ";
            objetos.push_back("<< /Type /Page /Parent " + std::to_string(primer_nodo + n) + " 0 R /MediaBox [0 0 612 792] "
                              "/Contents " + std::to_string(pagina + 1) + " 0 R /Annots [" + enlaces + "] >>");
            objetos.push_back(objeto_flujo("BT /F1 12 Tf 72 700 Td (A " + std::to_string(numero) + ") Tj ET /Pie Do"));
            for (std::size_t e = 0; e < kEnlaces; ++e) {
                // Letters that do not compress away, as a link's text and address do not.
                std::string nota;
                for (int i = 0; i < 80; ++i) {
                    azar = azar * 1103515245U + 12345U;
                    nota += static_cast<char>('a' + (azar >> 16) % 26);
                }
                objetos.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Contents (" + nota +
                                  ") /A << /S /URI /URI (http://ejemplo.mx/" + nota.substr(0, 20) + ") >> >>");
            }
            esperado += (esperado.empty() ? "" : "\n") + std::string("\u0410 ") + std::to_string(numero) + "\npie \u0410";
        }
        // The font and the form come from the node the pages hang from.
        objetos[primer_nodo + n - 1] = "<< /Type /Pages /Parent 2 0 R /Kids [" + hijos + "] /Count " +
                                       std::to_string(kPorNodo) +
                                       " /Resources << /Font << /F1 3 0 R >> /XObject << /Pie 4 0 R >> >> >>";
    }
    ::prueba::CarpetaPrueba carpeta("ferzo-largo");
    const auto llano = carpeta.escribir("llano.pdf", documento(objetos));
    const auto comprimido = carpeta / "comprimido.pdf";
    const auto s = ::prueba::ejecutar({"qpdf", "--object-streams=generate", "--", llano.string(), comprimido.string()});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::string datos = tabro::leer_archivo(comprimido).value();

    auto abierto = detalle::DocumentoPdf::abrir(datos, std::size_t{1} << 30);
    ASSERT_TRUE(abierto);
    std::size_t paginas = 0;
    while (abierto->siguiente()) ++paginas;
    EXPECT_EQ(paginas, kNodos * kPorNodo);
    EXPECT_GT(abierto->aperturas(), 2U);

    for (const auto& ruta : {comprimido, llano}) {
        SCOPED_TRACE(ruta.filename().string());
        const auto r = extraer_tabla_pdf(tabro::leer_archivo(ruta).value(), "t", OpcionesPdf{});
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->paginas, kNodos * kPorNodo);
        EXPECT_EQ(r->texto_crudo, esperado);
    }
}

}  // namespace
}  // namespace ferzo::prueba_documento
