// The HTML, LaTeX, Markdown and Excel writers and the output actions: their texts as tables
// of cases, and every export of the demo report judged by the real tools that read it.
#include "exportes_prueba.hpp"
#include "html_prueba.hpp"

#include "velto_dossa_core/export_pdf.hpp"
#include "velto_dossa_core/exportes.hpp"

#include "tabro_engine/evaluador.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace dossa {
namespace {

namespace fs = std::filesystem;
using SecCompilada = SeccionCompilada;
using TipoEstilo = EstiloFragmento::Tipo;

using namespace prueba;

// Builds a run of text with one style; both strings are taken by value and moved in. The colour
// travels unchanged, so a case can give it with or without its leading hash and leave the writer
// to normalise it.
FragmentoTexto frag(std::string t, TipoEstilo tipo = TipoEstilo::Normal, std::string color = "") {
    return {std::move(t), {tipo, std::move(color)}};
}

// The designer's demo report, with a coloured run, an equation, a callout and a page break.
ReporteCompilado reporte_demo() {
    // The sections below are appended after those of the compiled sample table, so checks on the
    // table's own sheets and on its title still hold. Several tests depend on the exact contents:
    // one counts the tables, another looks for the coloured run, a third compares the title.
    ReporteCompilado r = reporte_tabla_demo();
    r.secciones.push_back({SecCompilada::SaltoPagina{}});
    // The ampersand in this title, and the angle brackets and double quotes in the elements below,
    // are ordinary data here but syntax in HTML or LaTeX. A writer that passed one through raw
    // would show up when the real tools read the file.
    SecCompilada::BloqueLatex b{"Análisis & notas", {}, true};
    b.elementos.push_back({ElementoLatex::Titulo{"Márgenes <por> región", 2}});
    // The colour carries its hash because the LaTeX export must drop it: the compile test expects
    // \textcolor[HTML]{DC2626}, while HTML and CSS keep the hash.
    b.elementos.push_back(
        {ElementoLatex::Parrafo{{frag("El margen "), frag("creció 12%", TipoEstilo::Color, "#DC2626"), frag(" en \"Bajío\".")}}});
    // The renderer keeps formulas in Unicode.
    b.elementos.push_back({ElementoLatex::Ecuacion{matematica_a_unicode("m = \\frac{M}{I} \\times 100 \\leq \\alpha^2")}});
    // The outer braces hold the items and each item is itself a list of runs, so one item can mix
    // styles. The trailing true asks for numbering.
    b.elementos.push_back({ElementoLatex::Lista{{{frag("uno")}, {frag("dos")}}, true}});
    // The fifth table of the report when written as Markdown. Adding or removing a table section
    // here changes the count that the cmark test expects.
    b.elementos.push_back({ElementoLatex::Tabla{{"A", "B"}, {{"1", "2"}, {"3", "4"}}}});
    r.secciones.push_back({std::move(b)});
    r.secciones.push_back({SecCompilada::Destacado{"Riesgo", "Stock bajo", NivelDestacado::Critico}});
    return r;
}

// ---- HTML ----

TEST(Html, Escapado) {
    struct Caso {
        std::string entrada, esperado;
    };
    // Escaping is not idempotent: "&amp;" comes out as "&amp;amp;", since the input is taken as
    // plain text and never as markup. Text must therefore pass through the function exactly once.
    // Accented letters and the long dash stay as UTF-8 rather than turning into entities.
    const std::vector<Caso> casos = {
        {"Ventas & Costos <2024>", "Ventas &amp; Costos &lt;2024&gt;"},
        {"\"x\" y 'z'", "&quot;x&quot; y &#39;z&#39;"},
        {"ñandú — ok", "ñandú — ok"},
        {"&amp;", "&amp;amp;"},
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(escapar_html(c.entrada), c.esperado) << c.entrada;

    // The title reaches the page twice, in the head and in the visible heading, and each place has
    // to escape it. A report with no sections is enough to see both.
    ReporteCompilado r = reporte({});
    r.titulo = "Ventas & Costos <2024>";
    const std::string h = generar_html_reporte(r);
    EXPECT_TRUE(contiene(h, "<title>Ventas &amp; Costos &lt;2024&gt;</title>"));
    EXPECT_TRUE(contiene(h, "<h1>Ventas &amp; Costos &lt;2024&gt;</h1>"));
}

TEST(Html, Fragmentos) {
    struct Caso {
        std::vector<FragmentoTexto> entrada;
        std::string esperado;
    };
    // The colour may arrive with or without a hash and one is written: "DC2626" gives "#DC2626".
    // Its text is escaped before it enters the style attribute, so a quote inside it cannot close
    // the attribute and open a tag. A line feed inside a run becomes <br>, and neighbouring runs
    // are joined with nothing between them.
    const std::vector<Caso> casos = {
        {{frag("x", TipoEstilo::Color, "DC2626")}, "<span style=\"color:#DC2626;font-weight:600;\">x</span>"},
        {{frag("x", TipoEstilo::Color, "")}, "<span style=\"color:#;font-weight:600;\">x</span>"},
        {{frag("x", TipoEstilo::Color, "#\"><script>")}, "<span style=\"color:#&quot;&gt;&lt;script&gt;;font-weight:600;\">x</span>"},
        {{frag("uno\ndos")}, "uno<br>dos"},
        {{frag("a", TipoEstilo::Negrita), frag("<b>", TipoEstilo::Cursiva)}, "<strong>a</strong><em>&lt;b&gt;</em>"},
        {{frag("u", TipoEstilo::Subrayado), frag("m", TipoEstilo::Monoespaciado)}, "<u>u</u><code>m</code>"},
        {{frag("g", TipoEstilo::Grande), frag("p", TipoEstilo::Pequena)},
         "<span style=\"font-size:1.18em;\">g</span><span style=\"font-size:0.88em;color:#64748B;\">p</span>"},
        {{frag("x²", TipoEstilo::Matematica)}, "<span class=\"math-inline\">x²</span>"},
    };
    for (const auto& c : casos) EXPECT_EQ(fragmentos_a_html(c.entrada), c.esperado) << c.esperado;
}

TEST(Html, Base64) {
    // The lengths cover each remainder modulo three: one byte left over gives two characters and
    // "==", two give three characters and "=", none gives no padding. The last case needs its
    // explicit length because it ends in a NUL. Its bits regroup as 63, 63, 56 and 0, which are
    // the digits "//4A", so bytes above 127 must be treated as unsigned.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(codificar_base64(entrada), esperado) << esperado;
}

TEST(Html, Logo) {
    CarpetaPrueba c;
    // Only the eight signature bytes are real PNG; what follows is plain text. The file is still
    // accepted below, so the test relies on the logo being judged by its leading bytes and not by
    // decoding the picture.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "datos";
    c.escribir("logo.PNG", png);
    c.escribir("logo.gif", "GIF89a....");
    // A right extension over wrong contents has to be refused, which shows that the name alone
    // does not decide.
    c.escribir("falso.png", "<html>no soy png</html>");
    // The space after \xE0 matters: a hex escape takes in as many hex digits as follow it, and the
    // space ends this one.
    c.escribir("foto.jpeg", "\xFF\xD8\xFF\xE0 jfif");
    c.escribir("vacio.png", "");
    // The signature is valid, so size is the only reason to refuse this file. It holds 8 + 5 +
    // 6,000,000 = 6,000,013 bytes; a limit raised above that would need a larger file here.
    c.escribir("grande.png", png + std::string(6 * 1000 * 1000, 'x'));
    c.escribir("dibujo.svg", "  <svg xmlns='http://www.w3.org/2000/svg'></svg>");
    struct Caso {
        std::string ruta;
        std::string tipo;  // empty: no logo
    };
    // Blanks around the path are trimmed and the extension may be in capitals. A missing file, an
    // empty one, a folder and a blank path all give an empty text, so the page is then written
    // without a logo and the export does not fail.
    const std::vector<Caso> casos = {
        {"  " + (c.ruta() / "logo.PNG").string() + "  ", "image/png"},
        {(c.ruta() / "logo.gif").string(), ""},
        {(c.ruta() / "falso.png").string(), ""},
        {(c.ruta() / "foto.jpeg").string(), "image/jpeg"},
        {(c.ruta() / "vacio.png").string(), ""},
        {(c.ruta() / "grande.png").string(), ""},
        {(c.ruta() / "dibujo.svg").string(), "image/svg+xml"},
        {(c.ruta() / "falta.png").string(), ""},
        {c.ruta().string(), ""},
        {"   ", ""},
    };
    for (const auto& caso : casos) {
        const std::string e = etiqueta_logo(caso.ruta);
        if (caso.tipo.empty()) {
            EXPECT_EQ(e, "") << caso.ruta;
        } else {
            // Only the opening of the tag is compared here, which settles the media type. The
            // payload is checked once, after the loop, where the base64 of the whole PNG must run
            // right up to the closing quote.
            EXPECT_TRUE(e.starts_with("<img class=\"logo-portada\" src=\"data:" + caso.tipo + ";base64,")) << caso.ruta;
        }
    }
    EXPECT_TRUE(contiene(etiqueta_logo((c.ruta() / "logo.PNG").string()), codificar_base64(png) + "\" alt=\"Logo\">"));

    // The page reads the logo only when the designer says the user chose it.
    ReporteCompilado r = reporte({});
    r.ruta_logo = (c.ruta() / "logo.PNG").string();
    EXPECT_FALSE(contiene(generar_html_reporte(r), "data:image/png"));
    EXPECT_TRUE(contiene(generar_html_reporte(r, {.logo_confirmado = true}), "data:image/png"));
}

TEST(Html, EncabezadoTemaYSecciones) {
    ReporteCompilado r = reporte({});
    std::string h = generar_html_reporte(r);
    // Logo and badge lines left blank when absent.
    EXPECT_TRUE(contiene(h, "    <div>\n\n      <div class=\"org\">Velto</div>\n"));
    EXPECT_TRUE(contiene(h, "    <div class=\"autor-bloque\">\n\n      <div><strong>Autor:</strong> Ana</div>\n"));
    // The subtitle paragraph is written even when there is no subtitle, unlike the Markdown
    // writer, which leaves the line out.
    EXPECT_TRUE(contiene(h, "<p class=\"subtitulo\"></p>"));
    EXPECT_TRUE(contiene(h, "  <footer><span>Pie</span><span>Suite Velto • Velto Dossa</span></footer>\n</main>\n</body>\n</html>\n"));

    // The label is trimmed but keeps its own case in the markup, "confidencial" below. Capitals
    // are left to the style sheet, so a search of the page for the label must use the text as
    // typed.
    r.estilo_doc.etiqueta_clasificacion = "  confidencial ";
    r.estilo_doc.tema = TemaReporte::ArenaElegante;
    r.estilo_doc.mostrar_indice_contenido = true;
    // Fifteen entries, with the last one checked right before the closing list tag, show that the
    // index is written to its end and is not cut at some round number.
    for (int i = 1; i <= 15; ++i) r.indice_contenido.push_back("E" + std::to_string(i));
    h = generar_html_reporte(r);
    EXPECT_TRUE(contiene(h, "      <div class=\"badge-clasif\">confidencial</div>\n"));
    EXPECT_TRUE(contiene(h, "text-transform: uppercase;"));
    EXPECT_TRUE(contiene(h, "color: #292524;"));
    EXPECT_TRUE(contiene(h, "background: #FFFDF7;"));
    EXPECT_TRUE(contiene(h, "background: #FBF6EA;"));
    EXPECT_TRUE(contiene(h, "font-family: \"Georgia\", \"Times New Roman\", Cambria, serif;"));
    EXPECT_TRUE(contiene(h, "<li>E15</li></ol></nav>\n"));
    // The print rules close the sheet, after every screen rule.
    const auto print = h.find("@media print");
    // A fatal check, because substr below throws when given npos.
    ASSERT_NE(print, std::string::npos);
    // When the first search finds nothing it returns npos, which is not less than print, so a
    // missing rule fails as well. The order matters because, between rules of equal weight, CSS
    // lets the later one win.
    EXPECT_LT(h.find(".page-break {"), print);
    EXPECT_TRUE(contiene(h.substr(print), "break-before: page; page-break-before: always;"));

    // Shares are taken of the total given, 8, not of the sum of the rows. Row a is 10 / 8 =
    // 125.0%, which the text shows in full while its bar stops at 100.0%. A negative share gets a
    // bar of width 0.0%, since CSS accepts no negative widths.
    SecCompilada::TablaAgrupada g{"G", "Región", "Ingreso", {{"a", 2, 10}, {"b", 1, -5}, {"c", 1, std::nan("")}}, 8, true};
    h = generar_html_reporte(reporte({g}));
    EXPECT_TRUE(contiene(h, "<tr><td>a</td><td class=\"num\">2</td><td class=\"num\">10.00</td><td class=\"num\">125.0%</td>"
                            "<td><div class=\"barra-wrap\"><div class=\"barra-fill\" style=\"width:100.0%;\"></div></div></td></tr>"));
    EXPECT_TRUE(contiene(h, "style=\"width:0.0%;\""));
    EXPECT_TRUE(contiene(h, "<th>Peso</th>"));
    // Without bars the heading and the cells of that column both go, so the rows keep matching the
    // header. The second search includes the closing quote and the style attribute because the
    // class name alone could also match the style sheet.
    g.incluir_barras_visuales = false;
    h = generar_html_reporte(reporte({g}));
    EXPECT_FALSE(contiene(h, "Peso"));
    EXPECT_FALSE(contiene(h, "barra-fill\" style"));

    // One level decides the border colour, the title colour and the bracketed label together. The
    // page break stands outside any section element, as a block of its own that the print rules
    // can act on.
    h = generar_html_reporte(reporte({SecCompilada::Destacado{"R", "S", NivelDestacado::Critico}, SecCompilada::SaltoPagina{}}));
    EXPECT_TRUE(contiene(h, "<section>\n<div class=\"callout-box\" style=\"border-left-color:#DC2626;background:#F8FAFC;\">\n"
                            "<div class=\"callout-tit\" style=\"color:#DC2626;\">[Riesgo / Crítico] R</div>\n<div>S</div>\n"
                            "</div>\n</section>\n<div class=\"page-break\"></div>\n"));
}

TEST(Html, HerramientasLeenLaPagina) {
    CarpetaPrueba c;
    const fs::path ruta = c.ruta() / "reporte.html";
    ASSERT_TRUE(exportar_reporte_html(ruta, reporte_demo()).has_value());
    const std::string h = leer_archivo(ruta);
    // The page must carry everything it uses, so not even one address may appear in it. An
    // embedded namespace written as a web address would trip this check too.
    EXPECT_FALSE(contiene(h, "http://"));
    EXPECT_FALSE(contiene(h, "https://"));
    EXPECT_TRUE(html_equilibrado(c, ruta));
    EXPECT_EQ(errores_xmllint(ruta, "main|header|section|nav|footer"), "");
}

TEST(Html, ChromiumRespetaLosSaltos) {
    if (!hay_programa("chromium") || !hay_programa("pdfinfo")) GTEST_SKIP() << "chromium or poppler-utils missing";
    CarpetaPrueba c;
    // Two short sections and a page break between them: two printed pages.
    const fs::path html = c.ruta() / "saltos.html";
    // The two notes are short enough to share a page, so a second page can only come from the
    // break between them.
    ASSERT_TRUE(exportar_reporte_html(html, reporte({SecCompilada::Nota{"Antes", "uno"}, SecCompilada::SaltoPagina{},
                                                     SecCompilada::Nota{"Despues", "dos"}}))
                    .has_value());
    const fs::path pdf = c.ruta() / "saltos.pdf";
    // A profile inside the test folder keeps the run apart from the user's own browser, whose
    // settings or running instance could otherwise interfere. The --no-sandbox option further down
    // lets Chromium start when the tests run as root.
    const std::string perfil = (c.ruta() / "perfil").string();
    const Salida s = ejecutar_shell("/usr/bin/chromium --headless --no-sandbox --disable-gpu --user-data-dir=" + perfil +
                              " --no-pdf-header-footer --print-to-pdf=" + pdf.string() + " file://" + html.string());
    // The presence of the PDF is what is judged, not the exit code; what the browser printed is
    // kept for the failure message. The assertion is fatal because each later step reads that
    // file.
    ASSERT_TRUE(fs::exists(pdf)) << s.texto;
    const Salida info = ejecutar_shell("/usr/bin/pdfinfo " + pdf.string());
    EXPECT_TRUE(contiene(info.texto, "Pages:           2")) << info.texto;
    if (hay_programa("pdftotext")) {
        // The range 2 to 2 reads the second page alone, and the final dash sends the text to
        // standard output, where it is captured. Finding the second note there and not the first
        // proves that the break fell between them.
        const Salida p2 = ejecutar_shell("/usr/bin/pdftotext -f 2 -l 2 " + pdf.string() + " -");
        EXPECT_TRUE(contiene(p2.texto, "Despues")) << p2.texto;
        EXPECT_FALSE(contiene(p2.texto, "Antes")) << p2.texto;
    }
    // An optional look by eye: the variable names a folder that receives the demo report as
    // printed. It overwrites the HTML used above, so it has to stay after the checks on the two
    // notes.
    if (const char* guardar = std::getenv("VELTO_GUARDAR_PAGINAS")) {
        ASSERT_TRUE(exportar_reporte_html(html, reporte_demo()).has_value());
        ejecutar_shell("/usr/bin/chromium --headless --no-sandbox --disable-gpu --user-data-dir=" + perfil +
                 " --no-pdf-header-footer --print-to-pdf=" + std::string(guardar) + "/demo.pdf file://" + html.string());
    }
}

// ---- Markdown ----

TEST(Markdown, CasosDelTexto) {
    struct Caso {
        const char* nombre;
        ReporteCompilado r;
        // Inside the struct this name hides the helper function contiene; in the loop below the
        // unqualified call still finds the function, because the member is reached only through c.
        std::vector<std::string> contiene;
        std::vector<std::string> no_contiene;
    };
    // Built by hand and not with reporte(), which would fill in organisation, author and footer.
    // With those empty the metadata line is still written, but the closing rule and footer are
    // not.
    ReporteCompilado solo_titulo;
    solo_titulo.titulo = "T";
    ReporteCompilado sub_blanco = reporte({});
    sub_blanco.subtitulo = "   ";
    sub_blanco.pie_pagina = "   ";
    ReporteCompilado sub_q1 = reporte({});
    sub_q1.subtitulo = " Q1 ";
    // Blank subtitles and footers count as absent, and " Q1 " is trimmed to "*Q1*". In a grouped
    // table 2 of 8 gives 25.0%; with a total of zero the divisor becomes 1, so 2 gives 200.0% and
    // no division by zero occurs. Heading levels are held to 1 through 4: 0 turns into one hash
    // and 9 into four. List items lose their styles, so the bold b is written as plain text.
    const std::vector<Caso> casos = {
        {"solo titulo", solo_titulo, {"# T\n\n> **Organización:**   |  **Autor:** \n\n"}, {"---"}},
        {"subtitulo en blanco", sub_blanco, {"# Informe\n\n> **Org"}, {"\n*", "---"}},
        {"subtitulo", sub_q1, {"# Informe\n*Q1*\n", "---\n*Pie*\n"}, {}},
        {"destacado",
         reporte({SecCompilada::Destacado{"Riesgo", "Stock bajo", NivelDestacado::Critico}}),
         {"> **[Riesgo / Crítico] Riesgo**\n> Stock bajo\n\n"},
         {}},
        {"agrupada", reporte({SecCompilada::TablaAgrupada{"G", "R", "V", {{"a", 1, 2}}, 8, true}}), {"| a | 1 | 2.00 | 25.0% |\n"}, {}},
        {"agrupada total cero",
         reporte({SecCompilada::TablaAgrupada{"G", "R", "V", {{"a", 1, 2}}, 0, true}}),
         {"| a | 1 | 2.00 | 200.0% |\n"},
         {}},
        {"titulos",
         con_elementos({ElementoLatex::Titulo{"Tres", 3}, ElementoLatex::Titulo{"Uno", 1}, ElementoLatex::Titulo{"Cero", 0},
                        ElementoLatex::Titulo{"Nueve", 9}}),
         {"### Tres\n\n# Uno\n\n# Cero\n\n#### Nueve\n\n"},
         {}},
        {"lista ordenada",
         con_elementos({ElementoLatex::Lista{{{frag("a")}, {frag("b", TipoEstilo::Negrita)}, {frag("c")}}, true}}),
         {"1. a\n2. b\n3. c\n\n"},
         {"**b"}},
        {"aviso", reporte({SecCompilada::Aviso{"X", "falta"}}), {"## X\n\n> Aviso: falta\n\n"}, {}},
    };
    for (const auto& c : casos) {
        const std::string md = generar_markdown_reporte(c.r);
        for (const auto& s : c.contiene) EXPECT_TRUE(contiene(md, s)) << c.nombre << "\n" << md;
        for (const auto& s : c.no_contiene) EXPECT_FALSE(contiene(md, s)) << c.nombre << "\n" << md;
    }
}

// Every table of the Markdown, as a GFM renderer reads it: cells per row equal to headers.
TEST(Markdown, TablasLeidasPorCmark) {
    if (!hay_programa("cmark-gfm")) GTEST_SKIP() << "cmark-gfm missing";
    CarpetaPrueba c;
    const fs::path md = c.ruta() / "reporte.md";
    ASSERT_TRUE(exportar_reporte_markdown(md, reporte_demo()).has_value());
    // The parser keeps one cell count per row, with headers and data cells counted alike, and
    // prints the number of tables before it judges them, so a failure message shows the widths. In
    // GFM a header that does not match its delimiter row makes no table at all, which would lower
    // that number.
    const fs::path script = c.escribir("tablas.py", R"(
import sys, subprocess
from html.parser import HTMLParser
html = subprocess.run(["/usr/bin/cmark-gfm", "-e", "table", sys.argv[1]], capture_output=True, text=True, check=True).stdout
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.tablas = []; self.fila = None
    def handle_starttag(self, tag, a):
        if tag == "table": self.tablas.append([])
        elif tag == "tr": self.fila = 0
        elif tag in ("td", "th"): self.fila += 1
    def handle_endtag(self, tag):
        if tag == "tr": self.tablas[-1].append(self.fila)
p = P(); p.feed(html)
print(len(p.tablas), [t for t in p.tablas])
for t in p.tablas:
    if len(set(t)) != 1: sys.exit(1)
)");
    const Salida s = ejecutar_shell("/usr/bin/python3 " + script.string() + " " + md.string());
    // The script ends with 1 when a table has rows of different widths, and an uncaught error,
    // such as cmark-gfm failing under check=True, also gives a non-zero code.
    EXPECT_EQ(s.codigo, 0) << s.texto;
    // KPIs, grouping, quality, sample and the block's own table.
    EXPECT_TRUE(s.texto.starts_with("5 ")) << s.texto;
}

// ---- LaTeX ----

TEST(Latex, CasosDelTexto) {
    ReporteCompilado horizontal = reporte({});
    horizontal.orientacion = OrientacionReporte::Horizontal;
    ReporteCompilado titulo = reporte({});
    titulo.titulo = "Ventas 50% & más";
    // The note gives the document a last paragraph, so the case can show that \end{document}
    // follows it directly when the footer is only blanks.
    ReporteCompilado sin_pie = reporte({SecCompilada::Nota{"N", "c"}});
    sin_pie.pie_pagina = "  ";
    struct Caso {
        const char* nombre;
        ReporteCompilado r;
        std::vector<std::string> contiene;
    };
    // The longest row sets the column count: one header over a two-cell row gives {ll}, since
    // LaTeX rejects a row with more cells than columns. A zero total acts as 1 here too, giving
    // 200.0%. Levels 3 and 0 both become \subsubsection, while the Markdown writer takes 0 as 1.
    // In a formula, Unicode symbols turn back into commands and a letter with none, such as ñ,
    // goes into \mbox; verbatim code is left unescaped.
    const std::vector<Caso> casos = {
        {"horizontal", horizontal, {"\\usepackage[margin=18mm,landscape]{geometry}\n"}},
        {"vertical", reporte({}), {"\\usepackage[margin=18mm]{geometry}\n"}},
        {"titulo", titulo, {"\\title{Ventas 50\\% \\& más}\n"}},
        {"total cero", reporte({SecCompilada::TablaAgrupada{"G", "R", "V", {{"a", 1, 2}}, 0, true}}), {"a & 1 & 2.00 & 200.0\\% \\\\\n"}},
        {"muestra", reporte({SecCompilada::Muestra{"M", {"a", "b", "c"}, {{"1", "2", "3"}}, 9}}), {"\\begin{tabular}{lll}\\toprule\n"}},
        {"fila mas larga", con_elementos({ElementoLatex::Tabla{{"a"}, {{"1", "2"}}}}), {"\\begin{tabular}{ll}\\toprule\na \\\\\\midrule\n1 & 2 \\\\\n"}},
        {"niveles",
         con_elementos({ElementoLatex::Titulo{"x", 3}, ElementoLatex::Titulo{"y", 0}}),
         {"\\subsubsection{x}\n\n\\subsubsection{y}\n\n"}},
        {"formula y codigo",
         con_elementos({ElementoLatex::Ecuacion{"α ≤ β_1 + 5% · ñ"}, ElementoLatex::Codigo{"\\a{b}"}}),
         {"\\[\n\\alpha  \\leq  \\beta _1 + 5\\% \\cdot  \\mbox{ñ}\n\\]\n\n", "\\begin{verbatim}\n\\a{b}\n\\end{verbatim}\n"}},
        {"sin pie", sin_pie, {"\\section*{N}\nc\n\n\\end{document}\n"}},
    };
    for (const auto& c : casos) {
        const std::string tex = generar_documento_latex(c.r);
        for (const auto& s : c.contiene) EXPECT_TRUE(contiene(tex, s)) << c.nombre << "\n" << tex;
    }
}

TEST(Latex, PdflatexCompilaElReporteDemo) {
    if (!hay_programa("pdflatex")) GTEST_SKIP() << "pdflatex missing";
    CarpetaPrueba c;
    const fs::path tex = c.ruta() / "reporte.tex";
    ASSERT_TRUE(exportar_reporte_latex(tex, reporte_demo()).has_value());
    const std::string texto = leer_archivo(tex);
    EXPECT_TRUE(contiene(texto, "\\textcolor[HTML]{DC2626}{"));
    EXPECT_TRUE(contiene(texto, "\\[\n"));
    // The compiler writes its PDF, log and auxiliary files to the current folder, hence the cd.
    // With nonstopmode it never waits for an answer, and -halt-on-error turns the first error into
    // a non-zero exit code.
    const Salida s = ejecutar_shell("cd " + c.ruta().string() +
                              " && /usr/bin/pdflatex -interaction=nonstopmode -halt-on-error -no-shell-escape reporte.tex");
    // Only the last 3000 characters are shown, as the error stands at the end of the log. The
    // comparison comes first because the subtraction is unsigned: with 500 characters it would
    // wrap to a huge position and substr would throw.
    EXPECT_EQ(s.codigo, 0) << s.texto.substr(s.texto.size() > 3000 ? s.texto.size() - 3000 : 0);
    EXPECT_TRUE(fs::exists(c.ruta() / "reporte.pdf"));
    if (const char* guardar = std::getenv("VELTO_GUARDAR_PAGINAS"))
        fs::copy_file(c.ruta() / "reporte.pdf", fs::path(guardar) / "latex.pdf", fs::copy_options::overwrite_existing);
}

// Latin, Greek and Cyrillic letters in headings, styles, a table, a list and verbatim code,
// and a CJK line, which no font of the export has.
std::string corpus_alfabetos() {
    // The code line holds \end{verbatim} and \input{x} as text to be printed. If either reached
    // the compiler as a command, the block would close early or the missing file x would stop the
    // run. The CJK line and cell have to compile although they cannot be drawn.
    return "\\section{Informe Ωμέγα Привет}\n"
           "Łódź, İstanbul y Ærø; \\textbf{Привет мир} \\textit{λόγος} \\texttt{Жук} ἀρχή.\n\n"
           "东京 大阪 (日本)\n\n"
           "\\begin{tabular}{ll}\nΣύνολο & Итого \\\\\n12 & 東 \\\\\n\\end{tabular}\n"
           "\\begin{itemize}\n\\item Ελλάδα\n\\item Россия\n\\end{itemize}\n"
           "\\begin{verbatim}\nprint(\"Привет\") # \\end{verbatim} \\input{x}\n\\end{verbatim}\n";
}

// Markup as the designer renders it, exported to LaTeX and compiled: formulas keep their
// source, data characters print as they are, and a wide table fits the page.
TEST(Latex, PdflatexCompilaLoQueEscribeElUsuario) {
    if (!hay_programa("pdflatex") || !hay_programa("pdftotext")) GTEST_SKIP() << "pdflatex or pdftotext missing";
    const TablaDatos tabla = tabla_demo();
    const tabro::TablasEnlazadas enlaces;
    // Three rows of twelve cells, "Columna larga 0" to "Columna larga 11", far wider than the text
    // block at normal size. The std::string in the middle is what makes the plus signs join text;
    // without it two character pointers would be added, which does not compile.
    std::string doce = "\\begin{tabular}{llllllllllll}\n";
    for (int f = 0; f < 3; ++f) {
        for (int k = 0; k < 12; ++k) doce += (k ? " & " : "") + std::string("Columna larga ") + std::to_string(k);
        doce += " \\\\\n";
    }
    doce += "\\end{tabular}";
    struct Caso {
        const char* nombre;
        std::string codigo;
        // An empty text here or in the next field means no claim, because a search for "" succeeds
        // at position 0.
        std::string en_tex;   // in the exported source
        std::string en_pdf;   // in pdftotext's reading of the compiled file
    };
    const std::string alfabetos = corpus_alfabetos();
    // Well-formed formulas reach the source as typed, with align rewritten as aligned inside a
    // display. Those with unclosed braces, or with commands that are not plain mathematics, are
    // spelled out instead: \input becomes \backslash\mathrm{input}, which prints the name and
    // opens no file. Cyrillic is wrapped word by word in \VeltoCirilico, so the expected source
    // shows two groups for two words.
    const std::vector<Caso> casos = {
        {"media", "$$ \\bar{x} = \\frac{1}{n} \\sum_{i=1}^{n} x_i $$", "\\bar{x} = \\frac{1}{n} \\sum_{i=1}^{n} x_i", ""},
        {"griegas en linea", "Sea $\\alpha + \\beta \\leq \\gamma^{2}$ y $\\sqrt{\\pi}$.", "$\\alpha + \\beta \\leq \\gamma^{2}$", "Sea"},
        {"escapes en linea", "Par $a \\& b \\# c$ y 50\\% del total.", "$a \\& b \\# c$", "del total"},
        {"formula alineada", "\\begin{align}\na &= b + c \\\\\nd &= e\n\\end{align}", "\\begin{aligned}\na &= b + c \\\\\nd &= e", ""},
        {"texto en formula", "$$ \\text{Eficiencia} = 95\\% $$", "\\text{Eficiencia} = 95\\%", "= 95"},
        {"llaves sin cerrar", "$$ \\frac{a $$", "\\backslash fraca", ""},
        {"comillas", "María \"Mayte\" López", "", "María \"Mayte\" López"},
        {"tabla ancha", doce, "\\resizebox{", "Columna larga 11"},
        {"formula exhibida en la linea",
         "Media $$ \\bar{x} = \\frac{\\sum_{i=1}^{n} x_i}{n} \\approx \\alpha + \\beta^{2} $$ fin",
         "Media \\[\\bar{x} = \\frac{\\sum_{i=1}^{n} x_i}{n} \\approx \\alpha + \\beta^{2}\\] fin", "Media"},
        {"formulas que no ejecutan nada",
         "Ver $\\input{/etc/hostname}$\n\n$\\immediate\\write18{touch tocado}$\n\n$\\end{document}$ $x^$\n\n"
         "$\\catcode`\\^=13$ $^^5cinput{x}$ $\\left( a$ fin.",
         "$\\backslash\\mathrm{input}{/etc/hostname}$", "fin."},
        {"alfabetos", alfabetos, "\\VeltoCirilico{Привет} \\VeltoCirilico{мир}",
         "Łódź, İstanbul y Ærø; Привет мир λόγος Жук ἀρχή."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        SeccionCompilada::BloqueLatex b{"", {}, false};
        b.elementos = renderizar_codigo_latex(c.codigo, PlantillaVdss{}, tabla, enlaces, 100.0);
        ReporteCompilado r = reporte({b});
        // Each case is followed by the same sample table. Its quotes, ampersand and hash must
        // still print as they are after the markup, which would fail if a formula had left a group
        // open or changed the meaning of a character.
        r.secciones.push_back({SecCompilada::Muestra{"Clientes", {"Nombre"}, {{"María \"Mayte\" López & hijos #1"}}, 1}});
        // A new folder for each case keeps an earlier PDF, or an earlier "tocado", from deciding
        // the result of a later one.
        CarpetaPrueba carpeta;
        const fs::path tex = carpeta / "reporte.tex";
        ASSERT_TRUE(exportar_reporte_latex(tex, r).has_value());
        const std::string fuente = leer_archivo(tex);
        EXPECT_TRUE(contiene(fuente, c.en_tex)) << fuente;
        // The command is given as separate arguments with no cd before it, so the working folder
        // is set here. It must be the folder of the .tex file, both for the relative name and for
        // finding the PDF afterwards.
        OpcionesOrden en_carpeta;
        en_carpeta.carpeta = carpeta.ruta();
        const Salida s = ejecutar(
            {"/usr/bin/pdflatex", "-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape", "reporte.tex"},
            en_carpeta);
        // Fatal, because the text extraction below needs the PDF. It leaves the whole test, so the
        // remaining cases do not run after a failed compile.
        ASSERT_EQ(s.codigo, 0) << fuente << s.texto.substr(s.texto.size() > 3000 ? s.texto.size() - 3000 : 0);
        // The -layout option keeps the cells of a table row on one line, in the order seen on the
        // page, which the comparisons with whole phrases need.
        const Salida texto = ejecutar({"/usr/bin/pdftotext", "-layout", (carpeta / "reporte.pdf").string(), "-"});
        EXPECT_TRUE(contiene(texto.texto, "María \"Mayte\" López & hijos #1")) << texto.texto;
        EXPECT_TRUE(contiene(texto.texto, c.en_pdf)) << texto.texto;
        // Nothing ran past the right edge of the text block.
        EXPECT_FALSE(contiene(s.texto, "Overfull \\hbox")) << s.texto;
        // The file would exist only if the \write18 in one of the formulas had run its command,
        // whose working folder is this one.
        EXPECT_FALSE(fs::exists(carpeta / "tocado"));
        if (const char* guardar = std::getenv("VELTO_GUARDAR_PAGINAS")) {
            for (const char* ext : {".tex", ".pdf"})
                fs::copy_file(carpeta / (std::string("reporte") + ext), fs::path(guardar) / (std::string(c.nombre) + ext),
                              fs::copy_options::overwrite_existing);
        }
    }
}

// Letters typed as a base and a combining accent, Unicode blanks and line separators, in a
// title, a heading, a note, a table and a markup paragraph: the compiled document shows
// each letter and no box, and lines separated twice over never end a heading's paragraph.
TEST(Latex, PdflatexLetrasCompuestasYBlancos) {
    if (!hay_programa("pdflatex") || !hay_programa("pdftotext")) GTEST_SKIP() << "pdflatex or pdftotext missing";
    // The UTF-8 bytes of the em space, the line separator and the next-line control. Written as
    // escapes, they stay visible in the source and no editor can normalise them away.
    const std::string em = "\xE2\x80\x83", ls = "\xE2\x80\xA8", nel = "\xC2\x85";
    // Accents are typed as a base letter followed by a combining mark. Some literals are split, as
    // in "az\xC3\xBA" "car", because the c and the a are hex digits and would be swallowed by the
    // escape before them. The cells of the table also carry other Unicode blanks between the
    // digits and before the euro sign.
    ReporteCompilado r = reporte({
        SecCompilada::Nota{"Notas de produccio\xCC\x81n" + ls + ls + "y ventas",
                           "Cafe\xCC\x81" + em + "con" + ls + "leche" + nel + "y\fpan\n\nsin az\xC3\xBA" "car"},
        SecCompilada::Muestra{"Muestra", {"Regio\xCC\x81n", "Importe"},
                              {{"Espan\xCC\x83" "a", "1\xE2\x80\x87" "000\xE2\x80\xAF" "€"}, {"Pe\xCC\x81rez" + ls + "Go\xCC\x81mez", "2" + em + "500"}}, 2},
    });
    r.titulo = "Informe de produccio\xCC\x81n" + em + "anual";
    // Two separators in a row are the hard case: written as two line breaks they would make a
    // blank line, and LaTeX stops with an error when a paragraph ends inside the argument of a
    // command not declared \long.
    r.subtitulo = "Sen\xCC\x83" "al" + ls + ls + "doble";
    r.secciones.push_back({SecCompilada::BloqueLatex{
        "", {ElementoLatex{ElementoLatex::Parrafo{{FragmentoTexto{"Pa\xCC\x81rrafo" + em + "con" + nel + "salto",
                                                                  EstiloFragmento::de(TipoEstilo::Negrita)}}}}},
        false}});
    CarpetaPrueba carpeta;
    ASSERT_TRUE(exportar_reporte_latex(carpeta / "reporte.tex", r).has_value());
    const std::string fuente = leer_archivo(carpeta / "reporte.tex");
    EXPECT_FALSE(contiene(fuente, "VeltoSinLetra{}")) << fuente;
    OpcionesOrden en_carpeta;
    en_carpeta.carpeta = carpeta.ruta();
    const Salida s = ejecutar(
        {"/usr/bin/pdflatex", "-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape", "reporte.tex"},
        en_carpeta);
    ASSERT_EQ(s.codigo, 0) << fuente << s.texto.substr(s.texto.size() > 3000 ? s.texto.size() - 3000 : 0);
    const Salida texto = ejecutar({"/usr/bin/pdftotext", "-enc", "UTF-8", (carpeta / "reporte.pdf").string(), "-"});
    // Accented letters are expected in their composed form, whatever form was typed. The pieces
    // are short on purpose, so that it does not matter where the compiler breaks a line or how
    // wide a blank it sets.
    for (const char* esperado : {"Informe de producción", "Señal", "Notas de producción", "Café", "leche", "pan",
                                 "sin azúcar", "Región", "España", "000", "Pérez", "Gómez", "Párrafo", "salto"})
        EXPECT_TRUE(contiene(texto.texto, esperado)) << esperado << "\n" << texto.texto;
    // No text of this report holds a question mark, so one in the PDF can only stand for a letter
    // that could not be drawn.
    EXPECT_FALSE(contiene(texto.texto, "?")) << texto.texto;
    if (const char* guardar = std::getenv("VELTO_GUARDAR_PAGINAS"))
        fs::copy_file(carpeta / "reporte.pdf", fs::path(guardar) / "blancos.pdf", fs::copy_options::overwrite_existing);
}

// On a machine without the Greek and Cyrillic fonts the same export still compiles with
// the base packages, and their letters print as framed question marks.
TEST(Latex, PdflatexSinFuentesGriegasNiCirilicas) {
    if (!hay_programa("pdflatex") || !hay_programa("pdftotext")) GTEST_SKIP() << "pdflatex or pdftotext missing";
    const TablaDatos tabla = tabla_demo();
    const tabro::TablasEnlazadas enlaces;
    SeccionCompilada::BloqueLatex b{"", {}, false};
    b.elementos = renderizar_codigo_latex(corpus_alfabetos(), PlantillaVdss{}, tabla, enlaces, 100.0);
    std::string fuente = generar_documento_latex(reporte({b}));
    // The exported source asks with \IfFileExists whether each encoding file is installed.
    // Changing the name in that question makes the answer no, which reproduces a machine without
    // the fonts and leaves the real installation alone. The fatal check also catches an export
    // that stops asking, in which case replace would throw on npos.
    for (const char* archivo : {"lgrenc.def", "t2aenc.def"}) {
        const std::string prueba = std::string("\\IfFileExists{") + archivo + "}";
        const std::size_t p = fuente.find(prueba);
        ASSERT_NE(p, std::string::npos) << fuente;
        fuente.replace(p, prueba.size(), "\\IfFileExists{no-instalado-" + std::string(archivo) + "}");
    }
    CarpetaPrueba carpeta;
    ASSERT_TRUE(tabro::escribir_archivo_atomico(carpeta / "reporte.tex", fuente).has_value());
    OpcionesOrden en_carpeta;
    en_carpeta.carpeta = carpeta.ruta();
    const Salida s = ejecutar(
        {"/usr/bin/pdflatex", "-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape", "reporte.tex"},
        en_carpeta);
    ASSERT_EQ(s.codigo, 0) << s.texto.substr(s.texto.size() > 3000 ? s.texto.size() - 3000 : 0);
    const Salida texto = ejecutar({"/usr/bin/pdftotext", (carpeta / "reporte.pdf").string(), "-"});
    // A whole word shrinks to one mark, not one for each letter: the six letters of the word
    // inside print() leave a single "?". The Latin line has to survive intact, since its letters
    // do not depend on the two files hidden above.
    for (const char* esperado : {"Informe ? ?", "Łódź, İstanbul y Ærø;", "? ? ? ?.", "print(\" ? \")"})
        EXPECT_TRUE(contiene(texto.texto, esperado)) << esperado << "\n" << texto.texto;
    for (const char* perdido : {"Привет", "λόγος"}) EXPECT_FALSE(contiene(texto.texto, perdido)) << texto.texto;
}

// ---- Excel ----

constexpr const char* kLeerLibro = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print("HOJA", ws.title)
    for fila in ws.iter_rows():
        for c in fila:
            if c.value is not None:
                print(c.coordinate, type(c.value).__name__, repr(c.value))
)";

// Returns one line for each sheet and one for each non-empty cell, with coordinate, Python type
// and value, so tests can tell a number from text that looks like one. The exit code is checked
// with EXPECT because the fatal gtest assertions cannot be used in a function that returns a
// value.
std::string leer_libro(const CarpetaPrueba& c, const fs::path& libro) {
    const fs::path script = c.escribir("leer.py", kLeerLibro);
    const Salida s = ejecutar_shell("/usr/bin/python3 " + script.string() + " " + libro.string());
    EXPECT_EQ(s.codigo, 0) << s.texto;
    return s.texto;
}

TEST(Excel, NombresDeHoja) {
    // The characters that Excel forbids in sheet names are removed, and a name left empty becomes
    // "Hoja". The limit of 31 counts characters, not bytes: ñ takes two bytes in UTF-8, so a cut
    // by bytes would keep only 15 of them and split the next.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"Agrupacion_1", "Agrupacion_1"}, {"a*b/c:d?e[f]g\\h", "abcdefgh"}, {"*?", "Hoja"},
        {std::string(40, 'x'), std::string(31, 'x')}, {"ñññññññññññññññññññññññññññññññññ", "ñññññññññññññññññññññññññññññññ"},
    };
    for (const auto& [e, s] : casos) EXPECT_EQ(nombre_hoja_valido(e), s) << e;
}

TEST(Excel, HojasYTiposLeidosPorOpenpyxl) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 missing";
    CarpetaPrueba c;
    // All columns start as text. The second and third are converted before their cells are set, so
    // "12.5" and "verdadero" are read as a number and a boolean, while "0123" stays text and keeps
    // its leading zero in the workbook.
    TablaDatos t = TablaDatos::con_filas_vacias("t.csv", {"Codigo", "Importe", "Ok"}, 3, tabro::TipoColumna::Texto, "$");
    t.convertir_tipo_columna(1, tabro::TipoColumna::Numero);
    t.establecer_celda(0, 0, "0123");
    t.establecer_celda(0, 1, "12.5");
    t.convertir_tipo_columna(2, tabro::TipoColumna::Booleano);
    t.establecer_celda(0, 2, "verdadero");
    SecCompilada::Calidad q1{"Q1", {{"Codigo", "Texto", "", 66.66, 1, 2}}};
    // A second quality section, there to show that the workbook keeps only the first: the text
    // "Q2" must not appear on any sheet.
    SecCompilada::Calidad q2{"Q2", {{"Otra", "Texto", "", 10, 0, 0}}};
    // Grouped tables get sheets numbered among themselves, so the sections between G1 and G2 do
    // not shift the second from Agrupacion_2. In G1, 1 of 3 gives 33.3. In G2 the total is zero
    // and acts as 1, so 5 gives 500, and the NaN is written as text because a cell cannot hold it
    // as a number.
    ReporteCompilado r = reporte({SecCompilada::TablaAgrupada{"G1", "Región", "Ingreso", {{"a", 2, 1}}, 3, true},
                                  SecCompilada::Firmas{"Firmas", {}}, SecCompilada::Nota{"Nota", "texto"}, q1, q2,
                                  SecCompilada::TablaAgrupada{"G2", "R", "V", {{"b", 1, 5}, {"c", 1, std::nan("")}}, 0, true}});
    r.estilo_doc.acento_personalizado_hex = "#10B981";
    const fs::path libro = c.ruta() / "r.xlsx";
    ASSERT_TRUE(exportar_reporte_xlsx(libro, r, t).has_value());
    const std::string s = leer_libro(c, libro);
    // Each expected piece spans several printed lines, so it also proves that the cells between
    // them are empty: A5 followed directly by A7 means nothing was written in row 6. Whole numbers
    // come back from openpyxl as int, even where the column holds percentages.
    for (const char* linea : {
             "HOJA Resumen Ejecutivo\nA1 str 'Informe'\nA3 str 'Organización: Velto | Autor: Ana'\n",
             "A5 str 'Firmas'\nA7 str 'Nota'\nA8 str 'texto'\n",
             "HOJA Agrupacion_1\nA1 str 'G1'\nA2 str 'Región'\nB2 str 'Registros'\nC2 str 'Ingreso'\nD2 str '% Total'\n"
             "A3 str 'a'\nB3 int 2\nC3 int 1\nD3 float 33.3\n",
             "HOJA Agrupacion_2\n", "B3 int 1\nC3 int 5\nD3 int 500\n", "C4 str 'NaN'\nD4 str 'NaN'\n",
             "HOJA Calidad de Datos\nA1 str 'Q1'\n", "C3 float 66.7\n",
             "HOJA Datos\nA1 str 'Codigo'\n", "A2 str '0123'\nB2 float 12.5\nC2 bool True\n"}) {
        EXPECT_TRUE(contiene(s, linea)) << linea << "\n---\n" << s;
    }
    EXPECT_FALSE(contiene(s, "Q2"));
    // The custom accent colours the title and the header fills.
    const fs::path script = c.escribir("color.py", R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb["Resumen Ejecutivo"]["A1"].font.color.rgb, wb["Datos"]["A1"].fill.fgColor.rgb, wb["Datos"]["A1"].font.b)
)");
    const Salida col = ejecutar_shell("/usr/bin/python3 " + script.string() + " " + libro.string());
    // The colours are read as ARGB, so the six digits of the accent gain an opaque FF in front.
    EXPECT_TRUE(contiene(col.texto, "FF10B981 FF10B981 True")) << col.texto;
}

TEST(Excel, FallosNoTocanElDestino) {
    CarpetaPrueba c;
    const TablaDatos t = tabla_demo();
    const fs::path libro = c.escribir("r.xlsx", "anterior");
    struct Caso {
        const char* nombre;
        ReporteCompilado r;
        std::string mensaje;
    };
    // The failing case has to come first: the second one succeeds and replaces the old contents,
    // after which the comparison with "anterior" could no longer hold. The two texts differ by a
    // single character, so the limit itself is still allowed.
    const std::vector<Caso> casos = {
        {"texto demasiado largo", reporte({SecCompilada::Nota{"N", std::string(kMaxCaracteresCeldaXlsx + 1, 'x')}}),
         "supera los 32767 caracteres"},
        {"texto en el limite", reporte({SecCompilada::Nota{"N", std::string(kMaxCaracteresCeldaXlsx, 'x')}}), ""},
    };
    for (const auto& caso : casos) {
        const auto e = exportar_reporte_xlsx(libro, caso.r, t);
        if (caso.mensaje.empty()) {
            EXPECT_TRUE(e.has_value()) << caso.nombre;
            continue;
        }
        ASSERT_FALSE(e.has_value()) << caso.nombre;
        EXPECT_EQ(e.error().tipo, ErrorTabla::Tipo::Excel);
        EXPECT_TRUE(contiene(e.error().mensaje(), "Error al procesar archivo Excel: ")) << e.error().mensaje();
        EXPECT_TRUE(contiene(e.error().mensaje(), caso.mensaje)) << e.error().mensaje();
        // The old file must be whole after the failure, so the new workbook may not take its place
        // until it has been completed.
        EXPECT_EQ(leer_archivo(libro), "anterior");
    }
    // The parent folder does not exist, and the export reports an error instead of creating it.
    EXPECT_FALSE(exportar_reporte_xlsx(c.ruta() / "falta" / "r.xlsx", reporte({}), t).has_value());
}

TEST(Excel, TablaGrandeSeEscribeEntera) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 missing";
    CarpetaPrueba c;
    TablaDatos t = TablaDatos::con_filas_vacias("t.csv", {"n"}, 6000, tabro::TipoColumna::Numero, "$");
    // Row 1 of the sheet is the header, so value i lands in row i + 2 and the last one, 5999, in
    // A6001. The script reads that cell and the row count, which would both show a table cut
    // short.
    for (std::size_t i = 0; i < 6000; ++i) t.establecer_celda(i, 0, std::to_string(i));
    const fs::path libro = c.ruta() / "g.xlsx";
    ASSERT_TRUE(exportar_reporte_xlsx(libro, reporte({}), t).has_value());
    const fs::path script = c.escribir("g.py", R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["Datos"]
print(ws.max_row, ws["A6001"].value, ws.column_dimensions["A"].width)
)");
    const Salida s = ejecutar_shell("/usr/bin/python3 " + script.string() + " " + libro.string());
    EXPECT_TRUE(s.texto.starts_with("6001 5999 13.0")) << s.texto;
}

// LibreOffice takes the export as it is: every sheet converts to CSV with the cells written,
// and nothing is said about a damaged or repaired file.
TEST(Excel, LibreOfficeLoConvierteACsvSinReparar) {
    if (!hay_programa("soffice")) GTEST_SKIP() << "LibreOffice (soffice) missing";
    CarpetaPrueba c;
    const TablaDatos t = tabla_demo();
    const fs::path libro = c.ruta() / "reporte.xlsx";
    ASSERT_TRUE(exportar_reporte_xlsx(libro, reporte_demo(), t).has_value());
    // UTF-8, comma-separated, every sheet to its own file.
    const Salida s = convertir_con_libreoffice(
        libro, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", c.ruta());
    ASSERT_EQ(s.codigo, 0) << s.texto;
    // Both spellings are listed because the search is case-sensitive. The exit code alone is not
    // enough, since the words may appear in the output of a conversion that succeeds.
    for (const char* palabra : {"repair", "Repair", "corrupt", "Error", "error"}) EXPECT_FALSE(contiene(s.texto, palabra)) << s.texto;
    const std::string datos = leer_archivo(c.ruta() / "reporte-Datos.csv");
    ASSERT_FALSE(datos.empty()) << s.texto;
    // The expected text is built from the table itself, so a change to the sample data needs no
    // change here. The cells are joined without quoting, which holds only as long as no sample
    // value contains a comma, a quote or a line break.
    std::string esperado = "Region,Sucursal,Categoria,Unidades,Ingreso,Margen\n";
    for (const auto& fila : t.filas) {
        for (std::size_t j = 0; j < fila.size(); ++j) esperado += (j ? "," : "") + fila[j].a_texto();
        esperado += '\n';
    }
    EXPECT_EQ(datos, esperado);
    const std::string resumen = leer_archivo(c.ruta() / "reporte-Resumen Ejecutivo.csv");
    // The comma after the title belongs to the check: the CSV gives each row as many fields as the
    // sheet is wide, so the title row continues with empty ones.
    EXPECT_TRUE(resumen.starts_with(reporte_demo().titulo + ",")) << resumen;
    const std::string agrupacion = leer_archivo(c.ruta() / "reporte-Agrupacion_1.csv");
    EXPECT_TRUE(contiene(agrupacion, "Sucursal,Registros,Suma de Unidades,% Total\nGuadalajara,2,260,21.2\n")) << agrupacion;
}

// ---- output actions ----

AccionSalidaReporte accion(bool respaldo, std::string carpeta, bool eml = false, std::string para = "",
                           std::string asunto = "") {
    return {respaldo, std::move(carpeta), eml, std::move(para), std::move(asunto)};
}

TEST(AccionSalida, Respaldo) {
    CarpetaPrueba c;
    const ReporteCompilado r = reporte({});
    const fs::path exportado = c.escribir("ventas.pdf", "contenido");
    // The folder must really exist for the path "sub/.." in the cases to lead back to the export's
    // own folder.
    fs::create_directories(c.ruta() / "sub");
    fs::create_directory_symlink(c.ruta(), c.ruta() / "enlace");
    fs::create_directories(c.ruta() / "bloque");
    { std::ofstream(c.ruta() / "archivo") << "x"; }
    struct Caso {
        const char* nombre;
        std::string carpeta;
        std::vector<std::string> respaldos;
        std::string mensaje;  // start of the only message; empty for none
    };
    // Three spellings of the export's own folder, one of them through a symbolic link, must be
    // recognised as the same place and skipped in silence, since copying a file onto itself could
    // destroy it. The path below "archivo" cannot be created because "archivo" is a regular file.
    // A new folder is created with its missing parents, and the blanks around its name are
    // dropped.
    const std::vector<Caso> casos = {
        {"carpeta en blanco", "   ", {}, "Respaldo activo, pero falta indicar carpeta de respaldo."},
        {"la misma carpeta", c.ruta().string(), {}, ""},
        {"la misma con otra escritura", (c.ruta() / "sub" / "..").string() + "/", {}, ""},
        {"la misma por un enlace", (c.ruta() / "enlace").string(), {}, ""},
        {"no se puede crear", (c.ruta() / "archivo" / "x").string(), {}, "No se pudo crear carpeta de respaldo: "},
        {"carpeta nueva", "  " + (c.ruta() / "nueva" / "r").string() + " ", {(c.ruta() / "nueva" / "r" / "ventas.pdf").string()}, ""},
    };
    for (const auto& caso : casos) {
        const ResultadoAccionSalida res = ejecutar_accion_salida(exportado, r, accion(true, caso.carpeta));
        EXPECT_EQ(res.respaldos, caso.respaldos) << caso.nombre;
        if (caso.mensaje.empty()) {
            // Calling front() on an empty list would be undefined, but gtest evaluates the
            // streamed message only when the check fails, and then there is at least one message.
            EXPECT_TRUE(res.mensajes.empty()) << caso.nombre << ": " << res.mensajes.front();
        } else {
            ASSERT_EQ(res.mensajes.size(), 1u) << caso.nombre;
            EXPECT_TRUE(res.mensajes[0].starts_with(caso.mensaje)) << res.mensajes[0];
        }
        EXPECT_FALSE(res.borrador_eml) << caso.nombre;
        // Whatever happened, the export is whole.
        EXPECT_EQ(leer_archivo(exportado), "contenido") << caso.nombre;
    }
    EXPECT_EQ(leer_archivo(c.ruta() / "nueva" / "r" / "ventas.pdf"), "contenido");
    // With the backup off, the folder is not even looked at, and the result equals a default one:
    // no copies, no messages, no draft.
    EXPECT_EQ(ejecutar_accion_salida(exportado, r, accion(false, "x")), ResultadoAccionSalida{});
}

TEST(AccionSalida, DestinoAntesDeExportar) {
    struct Caso {
        AccionSalidaReporte a;
        bool fuera;
        std::string aviso;
    };
    // The question is answered before anything is written, and from the paths alone, so these
    // folders need not exist. A final slash makes no difference. A folder counts only while the
    // backup is on, and a blank one is no destination, so neither case gives a warning.
    const std::vector<Caso> casos = {
        {accion(true, " /srv/copias "), true, "Las acciones de salida copiarán el archivo exportado a la carpeta '/srv/copias'."},
        {accion(true, "/datos/informes"), false, ""},
        {accion(true, "/datos/informes/"), false, ""},
        {accion(false, "/srv/copias", true), false, ""},
        {accion(true, "  "), false, ""},
    };
    for (const auto& c : casos) {
        const DestinoAccionSalida d = destino_accion_salida("/datos/informes/ventas.pdf", c.a);
        EXPECT_EQ(d.fuera_de_carpeta_exportacion, c.fuera) << c.a.carpeta_respaldo;
        EXPECT_EQ(aviso_destino_accion_salida(d), c.aviso);
    }
}

TEST(AccionSalida, Resumen) {
    // The parts are joined with " + " and the messages among themselves with "; ". The number in
    // brackets is that of the copies, and the folder is the one that holds the copied file,
    // without its name.
    const std::vector<std::pair<ResultadoAccionSalida, std::string>> casos = {
        {{}, ""},
        {{{"/srv/copias/v.pdf"}, {}, std::nullopt}, "respaldo copiado (1) en '/srv/copias'"},
        {{{"/srv/copias/v.pdf"}, {}, "/d/v_borrador.eml"}, "respaldo copiado (1) en '/srv/copias' + borrador .eml generado"},
        {{{}, {"a", "b"}, "/d/v_borrador.eml"}, "borrador .eml generado + a; b"},
    };
    for (const auto& [r, texto] : casos) EXPECT_EQ(resumen_accion_salida(r), texto);
}

TEST(AccionSalida, CabecerasDeCorreo) {
    const std::vector<std::pair<std::string, std::string>> limpias = {
        {"  a@b.c  ", "a@b.c"},
        {"a@b.c\r\nBcc: x@y.z", "a@b.cBcc: x@y.z"},
        {"Hola\x01\x7F\tmundo", "Holamundo"},
        {"Hola\xC2\x85mundo", "Holamundo"},
        {"Año ñ", "Año ñ"},
    };
    for (const auto& [e, s] : limpias) EXPECT_EQ(limpiar_cabecera_correo(e), s);
    // One plain address and nothing more: no display name, no list, no blanks, no letters outside
    // ASCII. The domain is checked label by label, so an empty label is refused at its start,
    // "a@.b", and in the middle, "a@b..c".
    const std::vector<std::pair<std::string, bool>> direcciones = {
        {"ana@empresa.com", true}, {"a.b+c@d-e.org", true}, {"ana", false},         {"@b.c", false},
        {"a@", false},             {"a@b@c", false},        {"a b@c.d", false},     {"Ana <a@b.c>", false},
        {"a@b.c, x@y.z", false},   {"a@.b", false},         {"ñ@b.c", false},       {"a@b..c", false},
    };
    for (const auto& [d, ok] : direcciones) EXPECT_EQ(es_direccion_correo(d), ok) << d;
    EXPECT_EQ(codificar_asunto_correo("Entrega"), "Entrega");
    // Plain ASCII goes through as it is; anything else becomes an encoded word of RFC 2047 in
    // base64.
    EXPECT_EQ(codificar_asunto_correo("Año"), "=?UTF-8?B?" + codificar_base64("Año") + "?=");
    // A long subject: several encoded words, none over 75 characters, no character split.
    const std::string largo = [] {
        // Eighty letters of two bytes each make 160 bytes. The wrapper "=?UTF-8?B?" and "?=" takes
        // 12 of the 75 characters allowed, which leaves room for 60 base64 digits or 45 bytes, so
        // the subject cannot fit in one word.
        std::string s;
        for (int i = 0; i < 40; ++i) s += "ñá";
        return s;
    }();
    const std::string cod = codificar_asunto_correo(largo);
    std::size_t inicio = 0;
    while (inicio < cod.size()) {
        std::size_t fin = cod.find("\r\n ", inicio);
        if (fin == std::string::npos) fin = cod.size();
        EXPECT_LE(fin - inicio, 75u);
        // The fold is three characters long, CR, LF and a blank, and is skipped so that it does
        // not count towards the next word. At the last word inicio is set to the end of the text,
        // which stops the loop.
        inicio = fin == cod.size() ? fin : fin + 3;
    }
}

// The default policy decodes the headers and the body, so tests compare readable text. Header
// names are sorted to make their order irrelevant. The body goes to a file of its own because it
// spans many lines and has to be compared whole.
constexpr const char* kLeerCorreo = R"(
import sys, email
from email import policy
m = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=policy.default)
print("CLAVES", sorted(m.keys()))
print("TO", m["To"])
print("SUBJECT", str(m["Subject"]))
open(sys.argv[2], "w", encoding="utf-8").write(m.get_content())
)";

TEST(AccionSalida, BorradorLeidoPorPython) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 missing";
    CarpetaPrueba c;
    const ReporteCompilado r = reporte_demo();
    const fs::path exportado = c.escribir("ventas.pdf", "pdf");
    const fs::path script = c.escribir("correo.py", kLeerCorreo);
    struct Caso {
        const char* nombre;
        AccionSalidaReporte a;
        std::string to, subject;
    };
    // An empty recipient in the expectation marks the case to be refused. A blank subject in the
    // action falls back to the title of the report and a blank recipient to the default address;
    // given values are trimmed.
    const std::vector<Caso> casos = {
        {"titulo", accion(false, "", true, "ana@empresa.com", ""), "ana@empresa.com", "SUBJECT " + r.titulo},
        {"asunto recortado", accion(false, "", true, " ana@empresa.com ", "  Entrega  "), "ana@empresa.com", "SUBJECT Entrega"},
        {"inyeccion", accion(false, "", true, "ana@empresa.com\r\nBcc: espia@x.org", "Hola\r\nBcc: espia@x.org"), "",
         ""},
        {"asunto sin ascii", accion(false, "", true, "", "Reporte de año — Bajío"), kCorreoDestinoPorDefecto.data(),
         "SUBJECT Reporte de año — Bajío"},
    };
    for (const auto& caso : casos) {
        // The cases share one exported file and so one draft name. Without this removal a draft
        // from the case before could pass for a new one.
        fs::remove(c.ruta() / "ventas_borrador.eml");
        const ResultadoAccionSalida res = ejecutar_accion_salida(exportado, r, caso.a);
        if (caso.to.empty()) {
            // The header-injected recipient, once cleaned, is no address: refused, nothing written.
            EXPECT_FALSE(res.borrador_eml) << caso.nombre;
            ASSERT_EQ(res.mensajes.size(), 1u);
            EXPECT_TRUE(contiene(res.mensajes[0], "destinatario no válido")) << res.mensajes[0];
            EXPECT_FALSE(fs::exists(c.ruta() / "ventas_borrador.eml"));
            continue;
        }
        ASSERT_TRUE(res.borrador_eml) << caso.nombre << (res.mensajes.empty() ? "" : res.mensajes[0]);
        EXPECT_EQ(*res.borrador_eml, (c.ruta() / "ventas_borrador.eml").string());
        const fs::path cuerpo = c.ruta() / "cuerpo.txt";
        const Salida s = ejecutar_shell("/usr/bin/python3 " + script.string() + " " + *res.borrador_eml + " " + cuerpo.string());
        ASSERT_EQ(s.codigo, 0) << s.texto;
        // The full list of headers is compared, not just the expected ones, so an added Bcc would
        // fail here.
        EXPECT_TRUE(contiene(s.texto, "CLAVES ['Content-Type', 'MIME-Version', 'Subject', 'To', 'X-Unsent']")) << s.texto;
        EXPECT_TRUE(contiene(s.texto, "TO " + caso.to + "\n")) << s.texto;
        EXPECT_TRUE(contiene(s.texto, caso.subject + "\n")) << s.texto;
        // The summary in the body is exactly what the Markdown writer gives for the same report,
        // so a change in that writer changes the drafts as well.
        const std::string esperado = "Estimado/a,\n\nSe adjunta o refiere el reporte '" + r.titulo +
                                     "' generado con Velto Dossa.\nArchivo exportado: " + exportado.string() +
                                     "\n\nResumen ejecutivo:\n\n" + generar_markdown_reporte(r);
        EXPECT_EQ(leer_archivo(cuerpo), esperado) << caso.nombre;
    }
    // A subject with a line break cannot add a header either.
    const auto res = ejecutar_accion_salida(exportado, r, accion(false, "", true, "a@b.co", "Hola\r\nBcc: espia@x.org"));
    ASSERT_TRUE(res.borrador_eml);
    const std::string eml = leer_archivo(*res.borrador_eml);
    // The raw bytes are read this time, without a mail parser. The line breaks on both sides of
    // the subject show that the text after it stayed on the same line and that the next header is
    // the expected one.
    EXPECT_TRUE(contiene(eml, "\r\nSubject: HolaBcc: espia@x.org\r\nX-Unsent: 1\r\n"));
}

TEST(AccionSalida, BorradorYRespaldoJuntos) {
    CarpetaPrueba c;
    const ReporteCompilado r = reporte({});
    const fs::path exportado = c.escribir("informe.md", "md");
    // A failed backup does not stop the draft.
    const auto res = ejecutar_accion_salida(exportado, r, accion(true, " ", true, "a@b.co"));
    EXPECT_EQ(res.mensajes, std::vector<std::string>{"Respaldo activo, pero falta indicar carpeta de respaldo."});
    ASSERT_TRUE(res.borrador_eml);
    EXPECT_TRUE(fs::exists(c.ruta() / "informe_borrador.eml"));
    // A bare file name: the draft goes into the current folder.
    const fs::path antes = fs::current_path();
    // The current folder belongs to the whole process, so it is restored right after the call and
    // before the checks; the later tests would otherwise inherit it.
    fs::current_path(c.ruta());
    // Deletes the draft of the previous step, which has the same name, so that the check on its
    // existence proves a new write.
    fs::remove("informe_borrador.eml");
    const auto suelto = ejecutar_accion_salida("informe.md", r, accion(false, "", true, "a@b.co"));
    fs::current_path(antes);
    EXPECT_EQ(suelto.borrador_eml, std::optional<std::string>("./informe_borrador.eml"));
    EXPECT_TRUE(fs::exists(c.ruta() / "informe_borrador.eml"));
    // A draft that cannot be written is a message, not a failure.
    const auto sin = ejecutar_accion_salida(c.ruta() / "falta" / "x.pdf", r, accion(false, "", true, "a@b.co"));
    // The folder "falta" does not exist, and a draft does not create it, unlike a backup, which
    // creates its destination. The failure is reported through the list of messages, and the
    // caller still gets a normal result.
    EXPECT_FALSE(sin.borrador_eml);
    ASSERT_EQ(sin.mensajes.size(), 1u);
    EXPECT_TRUE(sin.mensajes[0].starts_with("No se pudo escribir borrador .eml: "));
}

}  // namespace
}  // namespace dossa
