/*
 * Checks the HTML audit page at several levels, from the exact text of the sample's page to how a
 * browser prints it. Most tests build a project and two tables, pass them through
 * `comparar_tablas` and search the string that `generar_auditoria_html` returns; the chips are
 * also tested on a result written by hand. The last two tests hand the page to outside programs:
 * Python parses its structure, and Chromium with pdftotext measures the printed layout. The sample
 * project is shared by several tests, so a change in its data changes the expected texts here.
 */
#include "velto_cotra_core/auditoria_html.hpp"
#include "velto_cotra_core/comparacion.hpp"

#include "carpeta_temporal.hpp"
#include "celdas_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "tablas_prueba.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace cotra;
using prueba::N;
using prueba::X;

namespace {

// Puts a line break between lines but none after the last, so the expected page ends right at the
// closing html tag.
std::string unir_lineas(const std::vector<std::string>& lineas) {
    std::string r;
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        if (i) r += '\n';
        r += lineas[i];
    }
    return r;
}

// Generates the page anew on each call, from the sample tables and their own options, so the tests
// share no state.
std::string pagina_ejemplo() {
    const ProyectoVctr p = crear_tablas_ejemplo();
    return generar_auditoria_html(p, comparar_tablas(p.tabla_base, p.tabla_comparada, p.opciones), p.nombre);
}

}  // namespace

// Compares the page character by character, so any change to the markup, the styles or the sample
// data has to be repeated here.
TEST(AuditoriaHtml, PaginaDelEjemplo) {
    // Rows found in A come first, in A's order, followed by those only in B. The two number
    // columns count from 1 on each side: 00501 is 5 in A and 4 in B, and a side without the row
    // shows a dash. 00208 counts as identical although B has a revision date for it, because that
    // column exists only in B. Each row ends with a line break, the last included, which puts the
    // closing tbody tag at the start of a line.
    const std::string filas =
        R"(<tr class="mod"><td><span class="badge mod">Modificada</span></td><td><code>00142</code></td><td>1</td><td>1</td><td><span class="chip"><strong>CostoUnitario:</strong> 1480 &rarr; 1595 <strong>(+115.00)</strong></span> <span class="chip"><strong>Stock:</strong> 42 &rarr; 38 <strong>(-4.00)</strong></span></td></tr>
<tr class="ok"><td><span class="badge ok">Idéntica</span></td><td><code>00208</code></td><td>2</td><td>2</td><td>Sin diferencias</td></tr>
<tr class="mod"><td><span class="badge mod">Modificada</span></td><td><code>00315</code></td><td>3</td><td>3</td><td><span class="chip"><strong>Stock:</strong> 85 &rarr; 120 <strong>(+35.00)</strong></span></td></tr>
<tr class="del"><td><span class="badge del">Eliminada (solo A)</span></td><td><code>00419</code></td><td>4</td><td>-</td><td>No existe en Comparada B</td></tr>
<tr class="mod"><td><span class="badge mod">Modificada</span></td><td><code>00501</code></td><td>5</td><td>4</td><td><span class="chip"><strong>CostoUnitario:</strong> 890 &rarr; 845 <strong>(-45.00)</strong></span> <span class="chip"><strong>Estatus:</strong> Activo &rarr; Revisado</span></td></tr>
<tr class="del"><td><span class="badge del">Eliminada (solo A)</span></td><td><code>00612</code></td><td>6</td><td>-</td><td>No existe en Comparada B</td></tr>
<tr class="add"><td><span class="badge add">Nueva (solo B)</span></td><td><code>00740</code></td><td>-</td><td>5</td><td>Registro agregado en Comparada B</td></tr>
<tr class="add"><td><span class="badge add">Nueva (solo B)</span></td><td><code>00805</code></td><td>-</td><td>6</td><td>Registro agregado en Comparada B</td></tr>
)";
    const std::string titulo = "Auditoría Inventario Oct vs Nov — Vudiv Velto";
    // The file names and row counts in the header are those of each table, 6 and 6, while the
    // first counter gives compared rows: 1 identical + 3 modified + 2 removed + 2 added = 8.
    const std::vector<std::string> lineas = {
        R"(<!DOCTYPE html>)",
        R"(<html lang="es">)",
        R"(<head>)",
        R"(<meta charset="utf-8">)",
        "<title>" + titulo + "</title>",
        R"(<style>)",
        R"(  body { font-family: "Segoe UI", system-ui, sans-serif; background: #0f131a; color: #e5e9f0; margin: 28px; })",
        R"(  .hdr { border-bottom: 2px solid #EC407A; padding-bottom: 12px; margin-bottom: 20px; })",
        R"(  .hdr h1 { margin: 0 0 6px 0; font-size: 22px; })",
        R"(  .sub { color: #9aa5b8; font-size: 13px; overflow-wrap: anywhere; })",
        R"(  .kpis { display: grid; grid-template-columns: repeat(5, minmax(120px, 1fr)); gap: 12px; margin-bottom: 20px; })",
        R"(  .kpi { background: #181e29; border: 1px solid #2b3344; border-radius: 8px; padding: 12px; })",
        R"(  .kpi .v { font-size: 22px; font-weight: 700; margin-top: 4px; })",
        R"(  .k-mod .v { color: #ffb74d; } .k-add .v { color: #81c784; } .k-del .v { color: #e57373; } .k-ok .v { color: #64b5f6; })",
        R"(  table { width: 100%; border-collapse: collapse; background: #161b25; border-radius: 8px; overflow: hidden; })",
        R"(  th, td { text-align: left; padding: 9px 12px; border-bottom: 1px solid #262e3d; font-size: 13px; vertical-align: top; })",
        R"(  th { background: #1f2634; color: #f1f5f9; })",
        R"(  .badge { display: inline-block; padding: 2px 8px; border-radius: 4px; font-size: 11px; font-weight: 600; })",
        R"(  .badge.ok { background: #1c3547; color: #90caf9; })",
        R"(  .badge.mod { background: #463218; color: #ffcc80; })",
        R"(  .badge.add { background: #1e3e29; color: #a5d6a7; })",
        R"(  .badge.del { background: #482026; color: #ef9a9a; })",
        R"(  .chip { display: inline-block; background: #222938; padding: 2px 7px; border-radius: 4px; margin: 2px 4px 2px 0; font-size: 12px; overflow-wrap: anywhere; })",
        R"(  code { color: #f8bbd0; font-weight: 600; overflow-wrap: anywhere; })",
        R"(  @media print { body { background: #fff; color: #111; } .kpi, table, th { background: #f8f9fa; color: #111; border-color: #ddd; } .chip, .badge.ok, .badge.mod, .badge.add, .badge.del { background: #eef0f3; color: #111; } .badge.ok { color: #1565c0; } .badge.mod { color: #8a4b00; } .badge.add { color: #1b5e20; } .badge.del { color: #b71c1c; } code { color: #ad1457; } })",
        R"(</style>)",
        R"(</head>)",
        R"(<body>)",
        R"(  <div class="hdr">)",
        "    <h1>" + titulo + "</h1>",
        R"(    <div class="sub">Vudiv Velto &bull; Base A: <strong>Inventario_Octubre_VudivVelto.xlsx</strong> (6 filas) vs Comparada B: <strong>Inventario_Noviembre_VudivVelto.xlsx</strong> (6 filas) &bull; Claves: <code>SKU</code></div>)",
        R"(  </div>)",
        R"(  <div class="kpis">)",
        R"(    <div class="kpi"><div>Comparadas</div><div class="v">8</div></div>)",
        R"(    <div class="kpi k-ok"><div>Idénticas</div><div class="v">1</div></div>)",
        R"(    <div class="kpi k-mod"><div>Modificadas</div><div class="v">3</div></div>)",
        R"(    <div class="kpi k-del"><div>Eliminadas (solo A)</div><div class="v">2</div></div>)",
        R"(    <div class="kpi k-add"><div>Nuevas (solo B)</div><div class="v">2</div></div>)",
        R"(  </div>)",
        R"(  <table>)",
        R"(    <thead><tr><th>Estado</th><th>Clave / Fila</th><th>Fila A</th><th>Fila B</th><th>Variaciones detectadas</th></tr></thead>)",
        "    <tbody>" + filas + "</tbody>",
        R"(  </table>)",
        R"(</body>)",
        R"(</html>)",
    };
    // Guards the list itself. A comma lost between two literals would join them into one element
    // without a compile error; this stops the test with a clear count before the long comparison.
    ASSERT_EQ(lineas.size(), 45u);
    EXPECT_EQ(pagina_ejemplo(), unir_lineas(lineas));
}

TEST(AuditoriaHtml, Escapado) {
    // The ampersand of an entity already in the text is escaped again, "&amp;" to "&amp;amp;", so
    // the browser shows the data exactly as it was. Letters outside ASCII pass through unchanged.
    EXPECT_EQ(escapar_html_auditoria(R"(a&b <c> "d" 'e' ñ &amp;)"),
              "a&amp;b &lt;c&gt; &quot;d&quot; &#39;e&#39; ñ &amp;amp;");
    ProyectoVctr p = ProyectoVctr::nuevo();
    p.nombre = "<T&>";
    // The page takes the file name from the project, while the rows come from `a` and `b`, which
    // are compared separately. That lets the test place special characters in each part of the
    // page on its own.
    p.tabla_base.nombre_archivo = "a\"b.csv";
    p.opciones.columnas_clave = {"<k>", "x&y"};
    const auto a = prueba::tabla("a", {"<k>", "x&y", "v"}, {{X("<1>"), X("&"), X("<b>")}});
    const auto b = prueba::tabla("b", {"<k>", "x&y", "v"}, {{X("<1>"), X("&"), X("\"q\"")}});
    const std::string h = generar_auditoria_html(p, comparar_tablas(a, b, p.opciones), p.nombre);
    EXPECT_NE(h.find("<title>&lt;T&amp;&gt;</title>"), std::string::npos);
    EXPECT_NE(h.find("<strong>a&quot;b.csv</strong>"), std::string::npos);
    // Key column names are joined with a comma in the header, and the key values of a row with a
    // bar. The separators stay as they are and the data around them is escaped.
    EXPECT_NE(h.find("<code>&lt;k&gt;, x&amp;y</code>"), std::string::npos);
    EXPECT_NE(h.find("<code>&lt;1&gt; | &amp;</code>"), std::string::npos);
    // Both values of a change are checked, the old one with angle brackets and the new one with
    // double quotes.
    EXPECT_NE(h.find("<strong>v:</strong> &lt;b&gt; &rarr; &quot;q&quot;</span>"), std::string::npos);
}

// An apostrophe from the data would close an attribute quoted with it: the page carries none
// of the data's apostrophes as they are.
TEST(AuditoriaHtml, EscapaElApostrofo) {
    ProyectoVctr p = ProyectoVctr::nuevo();
    p.nombre = "O'Brien";
    // The name would add an event attribute if it landed unescaped inside an attribute quoted with
    // apostrophes. The equals sign and the parentheses are expected unchanged; only the
    // apostrophes are replaced.
    p.tabla_comparada.nombre_archivo = "x' onmouseover='alert(1).csv";
    p.opciones.columnas_clave = {"k'"};
    const auto a = prueba::tabla("a", {"k'", "v"}, {{X("1'"), X("a")}});
    const auto b = prueba::tabla("b", {"k'", "v"}, {{X("1'"), X("' autofocus='")}});
    const std::string h = generar_auditoria_html(p, comparar_tablas(a, b, p.opciones), p.nombre);
    EXPECT_NE(h.find("<title>O&#39;Brien</title>"), std::string::npos);
    EXPECT_NE(h.find("<strong>x&#39; onmouseover=&#39;alert(1).csv</strong>"), std::string::npos);
    EXPECT_NE(h.find("<code>k&#39;</code>"), std::string::npos);
    EXPECT_NE(h.find("<code>1&#39;</code>"), std::string::npos);
    EXPECT_NE(h.find("a &rarr; &#39; autofocus=&#39;</span>"), std::string::npos);
    // Each fragment joins an apostrophe to text from the data, so the search does not depend on
    // whether the page's own markup uses apostrophes. The positive checks above show that the data
    // did reach the page, which this absence alone would not prove.
    for (const char* crudo : {"O'Brien", "x'", "k'", "1'", "' autofocus"})
        EXPECT_EQ(h.find(crudo), std::string::npos) << crudo;
}

TEST(AuditoriaHtml, ChipsYCabecera) {
    // Filled in by hand, without a comparison, to reach cases such as a missing value or a tiny
    // delta directly. Only the column names are needed, since each change finds its name by index.
    ResultadoComparacion r;
    r.columnas_comparadas = {"N", "T", "P", "M", "V"};
    // Each entry holds the column index, the two values, the delta and a relative change in
    // percent: 10 to 12.5 is +2.5 and 25, while 12.5 back to 10 is -2.5 and -20. The percentage
    // does not appear in the chips expected below.
    std::vector<CambioCelda> cambios = {
        {0, N(10), N(12.5), 2.5, 25},     {0, N(12.5), N(10), -2.5, -20}, {1, X("a"), X("b"), {}, {}},
        {2, N(1), N(1.004), 0.004, 0.4},  {3, N(1), N(0.996), -0.004, {}}, {4, std::nullopt, N(3), {}, {}},
    };
    // A delta of 0.004 rounds to "+0.00" and -0.004 to "-0.00", because the sign is taken before
    // rounding. Without a delta there are no parentheses. A missing base value leaves an empty
    // text before the arrow, hence the two blanks after "V:", where the audit table would write a
    // dash.
    EXPECT_EQ(chips_cambios_html(r, cambios),
              (std::vector<std::string>{
                  R"(<span class="chip"><strong>N:</strong> 10 &rarr; 12.5 <strong>(+2.50)</strong></span>)",
                  R"(<span class="chip"><strong>N:</strong> 12.5 &rarr; 10 <strong>(-2.50)</strong></span>)",
                  R"(<span class="chip"><strong>T:</strong> a &rarr; b</span>)",
                  R"(<span class="chip"><strong>P:</strong> 1 &rarr; 1.004 <strong>(+0.00)</strong></span>)",
                  R"(<span class="chip"><strong>M:</strong> 1 &rarr; 0.996 <strong>(-0.00)</strong></span>)",
                  R"(<span class="chip"><strong>V:</strong>  &rarr; 3</span>)",
              }));

    // No key columns: positional; two empty tables: an empty body and zero counters.
    const ProyectoVctr blanco = ProyectoVctr::nuevo();
    // The blank project goes through the same path as a real one, so this also checks that
    // comparing two empty tables still yields a complete page.
    const std::string h =
        generar_auditoria_html(blanco, comparar_tablas(blanco.tabla_base, blanco.tabla_comparada, blanco.opciones), blanco.nombre);
    EXPECT_NE(h.find("<code>Posicional (# fila)</code>"), std::string::npos);
    // With no rows nothing may appear between the two tags, not even a line break.
    EXPECT_NE(h.find("    <tbody></tbody>\n"), std::string::npos);
    EXPECT_NE(h.find("<div>Comparadas</div><div class=\"v\">0</div>"), std::string::npos);
    // Key names the engine cannot use are still listed.
    ProyectoVctr p = blanco;
    p.opciones.columnas_clave = {"Nada"};
    EXPECT_NE(generar_auditoria_html(p, comparar_tablas(p.tabla_base, p.tabla_comparada, p.opciones), p.nombre)
                  .find("<code>Nada</code>"),
              std::string::npos);
}

// Tables without a column in common: the page carries the window's notice above its zero
// counters, so "Eliminadas 0 / Nuevas 0" for 5 rows against 7 does not read as a match.
TEST(AuditoriaHtml, AvisoDeTablasSinColumnasComunes) {
    ProyectoVctr p = ProyectoVctr::nuevo();
    // Leaves no key columns, so the missing common columns are the only reason for the notice.
    p.opciones.columnas_clave.clear();
    // Five one-column rows against seven two-column rows: the different sizes let the check on the
    // header tell which count belongs to which side.
    std::vector<std::vector<tabro::ValorCelda>> cinco(5, {N(1)}), siete(7, {X("x"), X("y")});
    p.tabla_base = prueba::tabla("a.csv", {"Monto"}, cinco);
    p.tabla_comparada = prueba::tabla("b.csv", {"Nombre", "Zona"}, siete);
    const std::string h = generar_auditoria_html(p, comparar_tablas(p.tabla_base, p.tabla_comparada, p.opciones), p.nombre);
    const std::string aviso = "Base A y Comparada B no comparten ninguna columna; no hay filas que comparar.";
    const std::size_t en = h.find(">" + aviso + "</div>\n");
    // Has to stop the test here: `npos` is the largest value, so with the notice missing the first
    // position check below would pass for the wrong reason.
    ASSERT_NE(en, std::string::npos) << h;
    // Together the two checks place the notice after the start of the header and before the
    // counters.
    EXPECT_LT(h.find("<div class=\"hdr\">"), en);
    EXPECT_LT(en, h.find("<div class=\"kpis\">"));
    EXPECT_NE(h.find("(5 filas) vs Comparada B: <strong>b.csv</strong> (7 filas)"), std::string::npos);
    // The columns of one side only are the schema's notices: the page does not repeat them.
    EXPECT_EQ(h.find("Columnas presentes solo en Base A"), std::string::npos);
    // The sample has a column only in B, yet its tables share the others, so it must not trigger
    // the notice.
    EXPECT_EQ(pagina_ejemplo().find("class=\"aviso\""), std::string::npos);
}

// Python's HTML parser walks the page: every element opened is closed, in order, and the
// body holds one table row per result row plus the head row.
TEST(AuditoriaHtml, PythonLaAnaliza) {
    prueba::CarpetaPrueba carpeta;
    // The folder object must outlive the Python run, which opens the page by this path.
    const auto ruta = carpeta.escribir("auditoria.html", pagina_ejemplo());
    // The script keeps a stack of open tags. An opening tag is pushed, except meta, which has no
    // closing tag, and a closing tag must match the one on top. The raw string is closed and
    // reopened around the path, the only value inserted from C++.
    const auto r = prueba::python(carpeta, R"py(
from html.parser import HTMLParser
vacios = {"meta"}
class P(HTMLParser):
    def __init__(self):
        super().__init__()
        self.pila, self.filas, self.errores, self.textos = [], 0, [], []
    def handle_starttag(self, tag, attrs):
        if tag == "tr": self.filas += 1
        if tag not in vacios: self.pila.append(tag)
    def handle_endtag(self, tag):
        if not self.pila or self.pila.pop() != tag: self.errores.append(tag)
    def handle_data(self, data):
        self.textos.append(data)
p = P()
p.feed(open(")py" + ruta.string() + R"py(", encoding="utf-8").read())
p.close()
texto = "".join(p.textos)
print(p.filas, len(p.pila), len(p.errores), "1480 \u2192 1595 (+115.00)" in texto)
)py");
    // Checked first so that a script failure shows Python's own message instead of a puzzling
    // difference in the numbers.
    ASSERT_EQ(r.codigo, 0) << r.texto;
    // 9 table rows are the head plus the 8 compared ones, followed by 0 elements left open and 0
    // mismatched closings. True means the change reads as one phrase once the tags are dropped and
    // the arrow entity is decoded.
    EXPECT_EQ(r.texto, "9 0 0 True\n");
}

// Headless Chromium prints the page. The sample's page, and the same page with a key and a
// changed value far longer than a line: the texts of the header, the counters and the
// changes come out whole, nothing runs past the right edge, and the long texts wrap instead
// of making Chromium shrink the whole page to fit it.
TEST(AuditoriaHtml, ChromiumLaImprimeEntera) {
    // Both programs are needed, one to print and one to read the result back. Without either the
    // test is reported as skipped, not passed.
    if (!prueba::hay_programa("/usr/bin/chromium") || !prueba::hay_programa("/usr/bin/pdftotext"))
        GTEST_SKIP() << "chromium o poppler-utils no están instalados";
    prueba::CarpetaPrueba carpeta;
    // What one printed page is judged by. The lengths are in the units pdftotext reports and are
    // only compared with each other; 0 means the value was not found.
    struct Impresion {
        std::string texto;  // the text, lines joined
        double alto_titulo = 0.0;
        double x_maximo = 0.0;
        double ancho_pagina = 0.0;
    };
    // Writes the page, prints it to PDF and reads the PDF twice, once for its text and once for
    // the box of each word. `nombre` gives the file names, so each call needs its own or it would
    // overwrite the earlier PDF.
    const auto imprimir = [&](const std::string& nombre, const std::string& pagina) {
        Impresion i;
        const auto html = carpeta.escribir(nombre + ".html", pagina);
        const auto pdf = carpeta / (nombre + ".pdf");
        // The browser profile lives in the temporary folder, apart from the user's own. Chromium's
        // header and footer are turned off because their words would mix with the page's text and
        // count in the measured widths.
        const auto r = prueba::ejecutar_shell("/usr/bin/chromium --headless --no-sandbox --disable-gpu --user-data-dir='" +
                                                     (carpeta / "perfil").string() +
                                                     "' --no-pdf-header-footer --print-to-pdf='" + pdf.string() +
                                                     "' 'file://" + html.string() + "'");
        // An ASSERT cannot be used here, because it returns without a value and this lambda
        // returns an `Impresion`. After a failure the lambda goes on and the output is shown with
        // the error.
        EXPECT_TRUE(std::filesystem::exists(pdf)) << r.texto;
        // Optional: with the variable set, the PDFs are also copied to that folder to be looked
        // at. A failed copy is only stored in `ec` and does not fail the test.
        if (const char* destino = std::getenv("VELTO_GUARDAR_AUDITORIA")) {
            std::error_code ec;
            std::filesystem::copy_file(pdf, std::filesystem::path(destino) / (nombre + ".pdf"),
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        i.texto = prueba::ejecutar_shell("/usr/bin/pdftotext -enc UTF-8 '" + pdf.string() + "' -").texto;
        // A phrase may wrap at any blank when printed. Turning line breaks into blanks lets the
        // searches below find it wherever the line was cut.
        std::ranges::replace(i.texto, '\n', ' ');
        // One <word xMin=".." yMin=".." xMax=".." yMax="..">text</word> per word.
        const std::string cajas = prueba::ejecutar_shell("/usr/bin/pdftotext -bbox '" + pdf.string() + "' -").texto;
        // Finds the first such attribute from `desde` on and reads the number between its quotes.
        // The 2 skips the equals sign and the opening quote: for xMax="93.5" the value starts 6
        // characters after the x. The attribute must exist, since a failed search is not checked.
        const auto atributo = [&](std::size_t desde, std::string_view clave_atributo) {
            const std::size_t a = cajas.find(std::string(clave_atributo) + "=\"", desde) + clave_atributo.size() + 2;
            return std::stod(cajas.substr(a, cajas.find('"', a) - a));
        };
        for (std::size_t p = cajas.find("<word "); p != std::string::npos; p = cajas.find("<word ", p + 1)) {
            // Keeps the rightmost edge of all the words, on every page, so a single word past the
            // margin is enough to show in the final checks.
            i.x_maximo = std::max(i.x_maximo, atributo(p, "xMax"));
            const std::size_t texto = cajas.find('>', p) + 1;
            constexpr std::string_view kPrimera = "Auditoría</word>";
            // Takes the height of the first whole word that matches, which is in the main heading
            // at the top. The test for 0.0 keeps later matches from replacing it.
            if (i.alto_titulo == 0.0 && cajas.compare(texto, kPrimera.size(), kPrimera) == 0)
                i.alto_titulo = atributo(p, "yMax") - atributo(p, "yMin");
        }
        // The width is taken from the first page only and serves as the limit for the words of all
        // pages.
        if (const std::size_t p = cajas.find("<page "); p != std::string::npos) i.ancho_pagina = atributo(p, "width");
        return i;
    };

    const Impresion ejemplo = imprimir("ejemplo", pagina_ejemplo());
    // The phrases cross tag borders, such as a bold column name followed by its values, so they
    // also show that the pieces print next to each other and in reading order.
    for (const char* texto : {"Auditoría Inventario Oct vs Nov — Vudiv Velto", "Base A: Inventario_Octubre_VudivVelto.xlsx",
                              "Comparadas", "Idénticas", "Modificadas", "Nuevas (solo B)", "Variaciones detectadas",
                              "CostoUnitario: 1480 → 1595 (+115.00)", "Estatus: Activo → Revisado",
                              "Registro agregado en Comparada B"}) {
        EXPECT_NE(ejemplo.texto.find(texto), std::string::npos) << texto << "\n" << ejemplo.texto;
    }
    // A zero would mean the box output was not understood, and the comparisons below would then
    // say nothing about the layout.
    ASSERT_GT(ejemplo.ancho_pagina, 0.0);
    ASSERT_GT(ejemplo.alto_titulo, 0.0);
    EXPECT_LE(ejemplo.x_maximo, ejemplo.ancho_pagina);

    ProyectoVctr p = crear_tablas_ejemplo();
    ResultadoComparacion r = comparar_tablas(p.tabla_base, p.tabla_comparada, p.opciones);
    std::string clave;
    // 80 characters without a blank, so the browser has no ordinary place to break the line. It
    // goes into row 1, the identical 00208, whose key cell is otherwise short.
    for (int k = 0; k < 8; ++k) clave += "ABCDEFGHIJ";
    r.filas[1].clave = clave;
    const std::string valor = "https://ejemplo.invalid/" + std::string(90, 'x');
    // The column is added before the change that refers to it, so the size minus 1 is its index.
    // The change joins the two that row 4, SKU 00501, already has. The result is edited after the
    // comparison, and the tables themselves stay as they were.
    r.columnas_comparadas.push_back("Enlace");
    r.filas[4].cambios.push_back(CambioCelda{r.columnas_comparadas.size() - 1, X("-"), X(valor), std::nullopt, std::nullopt});
    const Impresion larga = imprimir("larga", generar_auditoria_html(p, r, p.nombre));
    std::string sin_blancos = larga.texto;
    // A long text that wraps comes out in pieces with blanks between them. Removing all blanks
    // joins it again, which works because neither searched string contains one.
    std::erase(sin_blancos, ' ');
    EXPECT_NE(sin_blancos.find(clave), std::string::npos) << larga.texto;
    EXPECT_NE(sin_blancos.find(valor), std::string::npos) << larga.texto;
    // This text belongs to the added rows at the end of the table, so finding it shows that the
    // long rows before them did not cut the page short.
    EXPECT_NE(larga.texto.find("Registro agregado en Comparada B"), std::string::npos) << larga.texto;
    EXPECT_LE(larga.x_maximo, larga.ancho_pagina);
    // The edge check alone is not enough, since a page shrunk to fit also stays inside the paper.
    // The heading is the same in both prints, so its height reveals the scale: a change of more
    // than 2 percent fails.
    EXPECT_NEAR(larga.alto_titulo, ejemplo.alto_titulo, ejemplo.alto_titulo * 0.02) << "la página se imprimió encogida";
}
