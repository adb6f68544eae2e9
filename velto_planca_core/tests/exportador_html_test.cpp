// The offline HTML form: its helpers, the page text, and the page as real tools read it:
// Python's html.parser and libxml2 parse it, and headless Chromium runs its script, fills and
// submits the form and downloads the responses.
#include "velto_planca_core/exportador_html.hpp"
#include "velto_planca_core/mascaras.hpp"
#include "velto_planca_core/plantillas.hpp"

#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"

#include "carpeta_temporal.hpp"
#include "formularios_prueba.hpp"
#include "html_prueba.hpp"
#include "ordenes_prueba.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace planca {
namespace {

using prueba::campo;

TEST(ExportadorHtml, Ayudantes) {
    // Existing entities are not recognised: the ampersand of "&amp;" is escaped again, so the
    // reader of the page sees exactly the text that was typed.
    const std::vector<std::pair<std::string, std::string>> escapes = {
        {"", ""},
        {"a & b", "a &amp; b"},
        {"&amp;", "&amp;amp;"},
        {"<script>\"x\" 'y'</script>", "&lt;script&gt;&quot;x&quot; &#39;y&#39;&lt;/script&gt;"},
        {"Teléfono — ñ", "Teléfono — ñ"},
    };
    for (const auto& [texto, esperado] : escapes) EXPECT_EQ(escapar_texto_html(texto), esperado) << texto;

    // After trimming, only "#" with three or six hexadecimal digits is accepted, and the letter
    // case is kept. Everything else gives the default, including "abcdef", which lacks the "#",
    // and "#12345", which has five digits.
    const std::vector<std::pair<std::string, std::string>> colores = {
        {"#abc", "#abc"},   {" #9CCC65 ", "#9CCC65"}, {"#12g", "#000000"},    {"red", "#000000"},
        {"#12345", "#000000"}, {"#12G45Z", "#000000"}, {"", "#000000"},       {"#1234567", "#000000"},
        {"abcdef", "#000000"}, {"#ABCDEF", "#ABCDEF"}, {"\t#fff\n", "#fff"},  {"#\xC3\xA9\xC3\xA9", "#000000"},
    };
    for (const auto& [texto, esperado] : colores) EXPECT_EQ(color_hex_o_defecto(texto, "#000000"), esperado) << texto;

    // ASCII letters are lowered and each character outside letters and digits becomes "_", so
    // "Alta de Cliente 2026" and "alta-de-cliente-2026" give the same key. "Ñu é" becomes "_u__"
    // after the prefix. A character beyond U+FFFF, like the emoji, counts as two, while a stray
    // byte counts as one. An empty name uses "form".
    const std::vector<std::pair<std::string, std::string>> claves = {
        {"Alta de Cliente 2026", "velto_form_resp_alta_de_cliente_2026"},
        {"alta-de-cliente-2026", "velto_form_resp_alta_de_cliente_2026"},
        {"Alta de Clientes", "velto_form_resp_alta_de_clientes"},
        {"", "velto_form_resp_form"},
        {"Ñu é", "velto_form_resp__u__"},
        {"a\xF0\x9F\x98\x80", "velto_form_resp_a__"},
        {"a\xFF", "velto_form_resp_a_"},
    };
    for (const auto& [nombre, esperado] : claves) EXPECT_EQ(clave_respuestas_html(nombre), esperado) << nombre;
}

// A template that tries every way out of its texts, with one field of each kind the page
// treats apart.
PlantillaFormulario plantilla_hostil() {
    PlantillaFormulario p;
    // The name appears in the title, in the heading and in the storage key, so one text tests
    // three ways of writing it.
    p.nombre = "<script>alert(2)</script> Alta \"de\" Cliente 2026";
    p.categoria = "Cat 'q' <b>";
    // Contains U+2028, a line separator that has to be escaped in the script but may stay as it is
    // in the body.
    p.descripcion = "desc & <i>\xE2\x80\xA8 http-less";
    // Out of range on purpose; the page is expected to show 2 columns.
    p.visual.columnas_cuadricula = 0;
    // Two colours are valid once trimmed and two are not, so both the kept value and the fallback
    // of each setting appear in the page.
    p.visual.color_acento_hex = "#abc";
    p.visual.color_fondo_hex = " #9CCC65 ";
    p.visual.color_tarjeta_hex = "red";
    p.visual.color_texto_hex = "#12G45Z";
    // A blank button text must fall back to "Guardar respuesta".
    p.visual.texto_boton_enviar = "  ";
    CampoFormulario seccion = campo("", TipoCampo::Seccion);
    // Inside a script element this sequence makes an HTML parser treat the next closing script tag
    // as text, so written as it is it would swallow the rest of the page.
    seccion.etiqueta = "<!--<script";
    seccion.ayuda = "a & b";
    CampoFormulario texto = campo("Texto");
    // Tries to close the page's script element early and to start another one.
    texto.etiqueta = "</script><script>alert(1)</script>";
    texto.obligatorio = true;
    CampoFormulario folio = campo("Folio", TipoCampo::FolioCodigo);
    folio.mascara = "TCK-9999-9999";
    folio.forzar_mayusculas = true;
    folio.obligatorio = true;
    CampoFormulario correo = campo("Correo", TipoCampo::Correo);
    correo.obligatorio = true;
    CampoFormulario acepta = campo("Acepta", TipoCampo::Casilla);
    acepta.obligatorio = true;
    CampoFormulario multi = campo("Multi", TipoCampo::SeleccionMultiple);
    multi.opciones = {"Uno", "Dos \"2\"", "Tres"};
    multi.obligatorio = true;
    CampoFormulario escala1 = campo("Escala1", TipoCampo::Escala);
    // The page draws at least two buttons, so a maximum of 1 still shows 1 and 2, and the default
    // "2" can be selected.
    escala1.escala_max = 1;
    escala1.valor_defecto = "2";
    CampoFormulario escala25 = campo("Escala25", TipoCampo::Escala);
    // Above the upper limit: the page stops at 10 buttons.
    escala25.escala_max = 25;
    CampoFormulario lista = campo("Lista", TipoCampo::ListaOpciones);
    lista.opciones = {"x", "a\"b"};
    // The default has to match the option after escaping, quote included, or the list would not
    // show it selected.
    lista.valor_defecto = "a\"b";
    CampoFormulario ancho = campo("Ancho");
    ancho.ancho_cols = 2;
    CampoFormulario nota = campo("", TipoCampo::NotaInformativa);
    nota.etiqueta = "Nota";
    // C3 starts a two-byte sequence that the following blank does not complete.
    nota.ayuda = "mal \xC3 formado";
    // The position in this list is the number in the page's element ids: "Texto" is f_1, "Multi"
    // is 6 and "__proto__" is f_12. Inserting a field shifts the ids used by the browser test. The
    // last column name is special in JavaScript: a plain assignment to it on an ordinary object
    // would change the prototype or be ignored, and the answer would be lost.
    p.campos = {seccion, texto, folio,    correo, acepta, campo("Opcional", TipoCampo::Casilla), multi,
                escala1, escala25, lista, ancho,  nota,   campo("__proto__")};
    return p;
}

bool contiene(const std::string& texto, std::string_view parte) { return texto.find(parte) != std::string::npos; }

TEST(ExportadorHtml, TextoDeLaPagina) {
    const std::string h = exportar_formulario_html(plantilla_hostil());
    const std::vector<std::string> presentes = {
        "<!DOCTYPE html>\n<html lang=\"es\">",
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
        "<title>&lt;script&gt;alert(2)&lt;/script&gt; Alta &quot;de&quot; Cliente 2026 — Vudiv Velto</title>",
        "<span class=\"cat\">Cat &#39;q&#39; &lt;b&gt; • Vudiv Velto</span>",
        "<h1>&lt;script&gt;alert(2)&lt;/script&gt; Alta &quot;de&quot; Cliente 2026</h1>",
        "<p class=\"desc\">desc &amp; &lt;i&gt;\xE2\x80\xA8 http-less</p>",
        "--acento: #abc;", "--fondo: #9CCC65;", "--tarjeta: #1E2530;", "--texto: #E6EDF5;",
        "<button type=\"submit\" class=\"btn btn-primary\">Guardar respuesta</button>",
        "<form id=\"velto-form\" novalidate>",
        "0 respuestas guardadas en este navegador",
        "Descargar respuestas (.csv)",
        "Respuesta guardada correctamente en la sesión local.",
        "const CLAVE_LS = \"velto_form_resp__script_alert_2___script__alta__de__cliente_2026\";",
        "\"etiqueta\":\"\\u003c/script\\u003e\\u003cscript\\u003ealert(1)\\u003c/script\\u003e\"",
        "\"etiqueta\":\"\\u003c!--\\u003cscript\"",
        "\"ayuda\":\"a \\u0026 b\"",
        "\"descripcion\":\"desc \\u0026 \\u003ci\\u003e\\u2028 http-less\"",
    };
    for (const std::string& s : presentes) EXPECT_TRUE(contiene(h, s)) << s;
    // Ill-formed UTF-8 in a text reaches the page as U+FFFD.
    EXPECT_TRUE(tabro::utf8_valido(h));
    EXPECT_TRUE(contiene(h, "\"ayuda\":\"mal \xEF\xBF\xBD formado\""));

    // Inside the script no text of the template holds "<", ">", "&" or a line separator.
    const std::size_t inicio = h.find("const ESQUEMA = ");
    // The schema is written on a single line, so everything up to the next newline is the whole
    // literal.
    const std::string esquema = h.substr(inicio, h.find('\n', inicio) - inicio);
    for (const std::string_view prohibido : {"<", ">", "&", "\xE2\x80\xA8", "\xE2\x80\xA9"})
        EXPECT_FALSE(contiene(esquema, prohibido)) << prohibido;
    // One script element that nothing ends early, no outside resource.
    const std::size_t guion = h.find("<script>");
    // The first opening script tag is also the last one, so the page has exactly one script
    // element.
    EXPECT_EQ(guion, h.rfind("<script"));
    // The first closing sequence after the script starts has to be the script's own end, right
    // before the end of the body.
    EXPECT_EQ(h.find("</", guion), h.find("</script>\n</body>"));
    EXPECT_FALSE(contiene(h, "http://"));
    EXPECT_FALSE(contiene(h, "https://"));

    prueba::CarpetaPrueba carpeta("planca_html");
    const auto ruta = carpeta.escribir("hostil.html", h);
    EXPECT_TRUE(prueba::html_equilibrado(carpeta, ruta));
    // An empty report means that xmllint had nothing to complain about.
    EXPECT_EQ(prueba::errores_xmllint(ruta, "-"), "");
}

// ---- The page in a browser ----

// Percent-decoding of what encodeURIComponent wrote.
std::string decodificar(std::string_view t) {
    std::string r;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // A percent sign counts only when two hexadecimal digits follow inside the text; otherwise
        // it is copied like any other character. "%C3%B1" gives the bytes C3 and B1, which
        // together are "ñ".
        if (t[i] == '%' && i + 2 < t.size() && tabro::valor_hex(t[i + 1]) >= 0 && tabro::valor_hex(t[i + 2]) >= 0) {
            r.push_back(static_cast<char>(tabro::valor_hex(t[i + 1]) * 16 + tabro::valor_hex(t[i + 2])));
            // Skips the two digits; the loop itself steps over the percent sign.
            i += 2;
        } else {
            r.push_back(t[i]);
        }
    }
    return r;
}

// Runs the page in headless Chromium with `guion` after its own script; the guion calls
// __anotar(name, value), and what it noted comes back by name. Alerts, the downloaded file and
// its name are caught: window.__alertas, window.__csv, window.__tipo, window.__descarga.
std::map<std::string, std::string> en_chromium(const prueba::CarpetaPrueba& carpeta, const std::string& nombre,
                                               std::string pagina, const std::string& guion) {
    // Goes into the head, ahead of the page's own script, so that an alert raised while the page
    // loads is caught as well.
    const std::string espia =
        "<script>window.__alertas = []; window.alert = function (m) { window.__alertas.push(String(m)); };</script>\n";
    pagina.insert(pagina.find("<meta charset"), espia);
    const std::string prueba_js = R"JS(<script>
const __notas = [];
function __anotar(k, v) { __notas.push(k + "=" + encodeURIComponent(String(v))); }
window.Blob = function (partes, opciones) { window.__csv = partes.join(""); window.__tipo = opciones && opciones.type; };
URL.createObjectURL = function () { return "about:blank"; };
URL.revokeObjectURL = function () {};
HTMLAnchorElement.prototype.click = function () { window.__descarga = this.download; };
function __valor(id, v) { const e = document.getElementById(id); e.value = v; e.dispatchEvent(new Event("input")); }
function __texto(sel) { const e = document.querySelector(sel); return e ? e.textContent : "(ninguno)"; }
function __enviar() { document.querySelector(".btn-primary").click(); }
try {
)JS" + guion + R"JS(
} catch (e) { __anotar("excepcion", e && e.stack ? e.stack : e); }
const __pre = document.createElement("pre");
__pre.id = "resultado-prueba";
__pre.textContent = "\n" + __notas.join("\n") + "\n";
document.body.appendChild(__pre);
</script>
)JS";
    // Placed before the last closing body tag, after the page's script, because the guion uses
    // names which that script defines, such as setEscala and ESQUEMA.
    pagina.insert(pagina.rfind("</body>"), prueba_js);
    const auto ruta = carpeta.escribir(nombre + ".html", pagina);
    // Chromium's own complaints (no D-Bus, no GPU) go to standard error and are dropped.
    const prueba::Salida s = prueba::ejecutar_shell(
        "/usr/bin/chromium --headless --no-sandbox --disable-gpu --dump-dom --user-data-dir=" +
        prueba::citar_shell((carpeta / ("perfil_" + nombre)).string()) + " " + prueba::citar_shell("file://" + ruta.string()) +
        " 2>/dev/null");
    std::map<std::string, std::string> notas;
    // The dump also contains the source of the added script, but there the id stands alone in
    // quotes; only the real element matches this complete tag.
    const std::size_t inicio = s.texto.find("<pre id=\"resultado-prueba\">");
    if (inicio == std::string::npos) {
        // Without the element the whole output is returned under one name, so the failed
        // comparison shows what Chromium printed.
        notas["salida"] = s.texto;
        return notas;
    }
    const std::size_t fin = s.texto.find("</pre>", inicio);
    std::string_view resto = std::string_view(s.texto).substr(inicio, fin - inicio);
    // The element's text begins with a newline, so this drops the tag and leaves the first note at
    // the front.
    resto.remove_prefix(resto.find('\n') + 1);
    while (!resto.empty()) {
        const std::size_t salto = resto.find('\n');
        const std::string_view linea = resto.substr(0, salto);
        // The first "=" separates name and value, since encodeURIComponent leaves none in the
        // value. A line without one is skipped.
        if (const std::size_t igual = linea.find('='); igual != std::string_view::npos)
            notas[std::string(linea.substr(0, igual))] = decodificar(linea.substr(igual + 1));
        // Has to come before the next line: npos + 1 is 0, so nothing would be removed and the
        // loop would never end.
        if (salto == std::string_view::npos) break;
        resto.remove_prefix(salto + 1);
    }
    return notas;
}

// The page of a hostile template in Chromium: the texts show as written, nothing of them runs,
// the checks block a bad answer, a good one is stored and downloaded as CSV.
TEST(ExportadorHtml, PaginaHostilEnChromium) {
    if (!prueba::hay_programa("/usr/bin/chromium")) GTEST_SKIP() << "chromium no está instalado";
    prueba::CarpetaPrueba carpeta("planca_html");
    // The order of the steps matters. The export is tried first, while there is no answer, to get
    // its warning. Then a form with a bad folio and the other required fields empty is sent, which
    // must store nothing. After that the fields are filled, the answer is stored and exported, and
    // the form is cleared. The column count is changed to 7 just before clearing because
    // limpiarForm draws the fields again.
    const std::string guion = R"JS(
__anotar("alertas_inicio", __alertas.join("|"));
__anotar("cols", document.getElementById("grid-campos").style.getPropertyValue("--cols"));
__anotar("titulo", document.title);
__anotar("h1", __texto("h1"));
__anotar("seccion", __texto(".seccion strong"));
__anotar("etiqueta1", __texto('label[for="f_1"]'));
__anotar("escala1", Array.from(document.querySelectorAll("#esc_7 button")).map(function (b) { return b.textContent + (b.classList.contains("activo") ? "*" : ""); }).join(","));
__anotar("escala25", Array.from(document.querySelectorAll("#esc_8 button")).map(function (b) { return b.textContent; }).join(","));
__anotar("clase_ancho", document.querySelector('label[for="f_10"]').parentElement.className);
__anotar("clase_casilla", document.querySelector('label[for="f_4"]').parentElement.className);
__anotar("lista", document.getElementById("f_9").value);
descargarCsv();
__anotar("alerta_vacia", __alertas.join("|"));
__valor("f_2", "TCK-12");
__enviar();
for (const n of [1, 2, 3, 4, 6]) __anotar("err" + n, __texto("#err_" + n));
__anotar("contador_fallo", __texto("#contador"));
__valor("f_1", 'a, "b"');
__valor("f_2", "tck-2026-0001");
__anotar("mayus", document.getElementById("f_2").value);
__valor("f_3", "x@y.mx");
document.getElementById("f_4").checked = true;
document.querySelectorAll('input[name="m_6"]')[0].checked = true;
document.querySelectorAll('input[name="m_6"]')[1].checked = true;
setEscala(8, 4);
__valor("f_12", "proto");
__enviar();
__anotar("errores", Array.from(document.querySelectorAll(".err")).map(function (e) { return e.textContent; }).join(""));
__anotar("contador", __texto("#contador"));
__anotar("banner", getComputedStyle(document.getElementById("ok-msg")).display);
descargarCsv();
__anotar("csv", window.__csv);
__anotar("tipo", window.__tipo);
__anotar("descarga", window.__descarga);
let guardado = "";
try { guardado = localStorage.getItem(CLAVE_LS); } catch (e) { guardado = "(sin almacenamiento)"; }
__anotar("almacen", guardado);
ESQUEMA.visual.columnas_cuadricula = 7;
limpiarForm();
__anotar("cols7", document.getElementById("grid-campos").style.getPropertyValue("--cols"));
__anotar("tras_limpiar", document.getElementById("f_1").value + "|" + __texto("#contador") + "|" + getComputedStyle(document.getElementById("ok-msg")).display);
__anotar("alertas_fin", __alertas.length);
)JS";
    const auto n = en_chromium(carpeta, "hostil", exportar_formulario_html(plantilla_hostil()), guion);
    // The byte order mark the page puts at the front of the CSV, ahead of the first header.
    const std::string bom = "\xEF\xBB\xBF";
    // The one alert at the end is the warning about the empty export, so neither alert(1) nor
    // alert(2) ran. The column count 0 is shown as 2 and 7 as 3. Section and note have no column
    // in the CSV, an unticked Casilla is still stored as "false", and Escala1 keeps its default 2
    // because the guion never touches it. Several choices are joined with "; ", and quotes inside
    // a value are doubled. Clearing empties the field and hides the banner but keeps the stored
    // answer, so the counter stays at 1.
    const std::map<std::string, std::string> esperado = {
        {"alertas_inicio", ""},
        {"cols", "2"},
        {"titulo", "<script>alert(2)</script> Alta \"de\" Cliente 2026 — Vudiv Velto"},
        {"h1", "<script>alert(2)</script> Alta \"de\" Cliente 2026"},
        {"seccion", "<!--<script"},
        {"etiqueta1", "</script><script>alert(1)</script> *"},
        {"escala1", "1,2*"},
        {"escala25", "1,2,3,4,5,6,7,8,9,10"},
        {"clase_ancho", "campo full"},
        {"clase_casilla", "campo"},
        {"lista", "a\"b"},
        {"alerta_vacia", "Captura al menos una respuesta antes de exportar CSV."},
        {"err1", "Campo obligatorio."},
        {"err2", "Formato inválido. Máscara esperada: TCK-9999-9999"},
        {"err3", "Campo obligatorio."},
        {"err4", "Casilla obligatoria."},
        {"err6", "Selecciona al menos una opción."},
        {"contador_fallo", "0 respuesta(s) guardada(s) en este navegador"},
        {"mayus", "TCK-2026-0001"},
        {"errores", ""},
        {"contador", "1 respuesta(s) guardada(s) en este navegador"},
        {"banner", "block"},
        {"csv", bom + "Texto,Folio,Correo,Acepta,Opcional,Multi,Escala1,Escala25,Lista,Ancho,__proto__\r\n"
                      "\"a, \"\"b\"\"\",TCK-2026-0001,x@y.mx,true,false,\"Uno; Dos \"\"2\"\"\",2,4,\"a\"\"b\",,proto"},
        {"tipo", "text/csv;charset=utf-8;"},
        {"descarga", "respuestas_velto_planca.csv"},
        {"almacen", "[{\"Texto\":\"a, \\\"b\\\"\",\"Folio\":\"TCK-2026-0001\",\"Correo\":\"x@y.mx\",\"Acepta\":\"true\","
                    "\"Opcional\":\"false\",\"Multi\":\"Uno; Dos \\\"2\\\"\",\"Escala1\":\"2\",\"Escala25\":\"4\","
                    "\"Lista\":\"a\\\"b\",\"Ancho\":\"\",\"__proto__\":\"proto\"}]"},
        {"cols7", "3"},
        {"tras_limpiar", "|1 respuesta(s) guardada(s) en este navegador|none"},
        {"alertas_fin", "1"},
    };
    // Compares the complete map, so an unexpected "excepcion" or "salida" note fails the test too.
    EXPECT_EQ(n, esperado);
}

// The page's own checks of an answer, run by node over its script, beside the program's: a
// value against a mask (both trimmed, as the program trims, by its white space and its case
// rule), and the white space in an e-mail address (the page's e-mail rule is otherwise its
// own). The page must accept exactly what the program accepts when it imports the answers.
TEST(ExportadorHtml, ComprobacionesDeLaPaginaComoLasDelPrograma) {
    if (!prueba::hay_programa("/usr/bin/node")) GTEST_SKIP() << "node no está instalado";
    // The pairs carry no expected result. Each one is judged by the page and by validar_mascara,
    // and the test asks only that both agree, so a new row needs just a value and a mask.
    const std::pair<std::string, std::string> mascaras[] = {
        {"(331) 555-0192", "(999) 999-9999"}, {"3315550192", "(999) 999-9999"}, {"(331) 555-01A2", "(999) 999-9999"},
        {"sku-000101", "SKU-999999"}, {"LOT-2026-M1-010", "LOT-9999-AA-999"}, {"ALN-A01-01", "ALM-A99-99"},
        {"PN-AVN-2040-R_", "PN-AAA-9999-**"}, {"PN-AVN-2040-R2", "PN-AAA-9999-**"}, {"cualquier cosa", "   "},
        {" ABC-12 ", " AAA-99 "}, {"1-2", "#-#"}, {"", "99"},
        // Fixed letters: ASCII ones match in either case, no other letter does.
        {"ñ-123", "Ñ-999"}, {"Ñ-123", "Ñ-999"}, {"é", "É"}, {"ß", "ẞ"}, {"a", "\\A"}, {"B", "\\A"}, {"a", "a"},
        // Placeholders: ASCII letters and digits; anything visible.
        {"Ñ", "A"}, {"Ñ", "*"}, {"Ñ", "?"}, {"a b", "???"}, {"éé1x", "??9?"}, {"𝄞1", "?9"}, {"9", "\\9"},
        {"\\", "\\"}, {"x", "a\\"}, {"a\\", "a\\"},
        // White space: U+0085 is, U+FEFF and U+200B are not.
        {"\u0085" "123\u0085", "999"}, {"\uFEFF" "123", "999"}, {"123", "\u0085" "999"}, {"123", "\uFEFF" "999"},
        {"\u0085", "?"}, {"a\u0085" "b", "???"}, {"a\uFEFF" "b", "???"}, {"a\u00A0" "b", "???"},
        {"1\u200B" "2", "9?9"}, {"\t 12 \n", "99"}, {"12\u2028", "99"}, {"\u3000" "12", "99"},
    };
    const std::string correos[] = {"a@x.co", "a\u0085" "b@x.co", "\uFEFF" "a@x.co", "a@x.co\u0085",
                                   "a\u00A0" "b@x.co", "a\u200B" "b@x.co"};

    prueba::CarpetaPrueba carpeta("planca_comprobaciones");
    // An empty template is enough, because the functions under test do not depend on the fields.
    const std::string pagina = exportar_formulario_html(PlantillaFormulario{});
    // The 9 skips the opening tag and its newline: eight characters plus one.
    const std::size_t inicio = pagina.find("<script>\n") + 9;
    carpeta.escribir("guion.js", pagina.substr(inicio, pagina.rfind("</script>") - inicio));
    std::string casos = "{\"mascaras\": [";
    for (const auto& [valor, mascara] : mascaras) {
        // The last character tells whether this is the first pair: right after the opening bracket
        // no comma is needed.
        casos += casos.back() == '[' ? "[" : ", [";
        // Appends the text as a quoted and escaped JSON string, so quotes, backslashes and control
        // characters in a case reach node unchanged.
        tabro::json::anexar_cadena(casos, valor);
        casos += ", ";
        tabro::json::anexar_cadena(casos, mascara);
        casos += "]";
    }
    casos += "], \"correos\": [";
    for (const std::string& correo : correos) {
        // Same comma rule as above: a previous address ends in a quote, not in a bracket.
        if (casos.back() != '[') casos += ", ";
        tabro::json::anexar_cadena(casos, correo);
    }
    carpeta.escribir("casos.json", casos + "]}");
    // The page's script in a context of its own, with as much of a browser as it touches.
    carpeta.escribir("comprobar.js", R"JS(
const fs = require("fs"), vm = require("vm");
const elemento = () => ({ style: { setProperty() {} }, addEventListener() {}, querySelectorAll() { return []; } });
const ctx = vm.createContext({ document: { getElementById: elemento, querySelectorAll: () => [] },
                               localStorage: { getItem: () => null, setItem() {} } });
vm.runInContext(fs.readFileSync(process.argv[2], "utf8"), ctx);
const casos = JSON.parse(fs.readFileSync(process.argv[3], "utf8"));
const mascara = vm.runInContext("validarMascaraJS", ctx);
const correo = vm.runInContext("(v) => RE_CORREO.test(recortar(v))", ctx);
console.log(casos.mascaras.map(([v, m]) => (mascara(v, m) ? "1" : "0")).join(""));
console.log(casos.correos.map((v) => (correo(v) ? "1" : "0")).join(""));
)JS");
    // The order of the arguments is fixed by comprobar.js, which takes the page's script from
    // argv[2] and the cases from argv[3]. It prints two lines of 0 and 1, one character per mask
    // pair and one per address.
    const prueba::Salida s = prueba::ejecutar({"/usr/bin/node", (carpeta / "comprobar.js").string(),
                                               (carpeta / "guion.js").string(), (carpeta / "casos.json").string()});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::size_t salto = s.texto.find('\n');
    const std::string en_pagina = s.texto.substr(0, salto);
    const std::string correos_en_pagina = s.texto.substr(salto + 1, std::size(correos));
    // Checked before the loop, which reads one character per pair. The whole output is shown
    // because a different length usually means that something else was printed.
    ASSERT_EQ(en_pagina.size(), std::size(mascaras)) << s.texto;
    for (std::size_t i = 0; i < std::size(mascaras); ++i) {
        const auto& [valor, mascara] = mascaras[i];
        // validar_mascara returns a value when it refuses, so the page's "1" has to meet an empty
        // result.
        EXPECT_EQ(en_pagina[i] == '1', !validar_mascara(valor, mascara).has_value()) << "'" << valor << "' / '" << mascara << "'";
    }
    for (std::size_t i = 0; i < std::size(correos); ++i)
        EXPECT_EQ(correos_en_pagina[i] == '1', es_correo_valido(correos[i])) << "'" << correos[i] << "'";
}

// The page of every built-in template reads cleanly in Python's html.parser and libxml2,
// names no outside resource, and its script holds the template's own texts.
TEST(ExportadorHtml, PaginasDeLasPlantillasIntegradas) {
    prueba::CarpetaPrueba carpeta("planca_html");
    for (const PlantillaFormulario& p : plantillas_formulario_integradas()) {
        // Each template overwrites the same file, which is fine because it is parsed before the
        // next one is written; a failure names the template.
        const std::string h = exportar_formulario_html(p);
        const auto ruta = carpeta.escribir("plantilla.html", h);
        EXPECT_TRUE(prueba::html_equilibrado(carpeta, ruta)) << p.nombre;
        EXPECT_EQ(prueba::errores_xmllint(ruta, "-"), "") << p.nombre;
        EXPECT_FALSE(contiene(h, "http://") || contiene(h, "https://")) << p.nombre;
        // The colour is searched for exactly as the template holds it, so a built-in template
        // needs an accent that is already a valid trimmed "#" colour; otherwise the page would
        // hold the default instead.
        EXPECT_TRUE(contiene(h, "--acento: " + p.visual.color_acento_hex + ";")) << p.nombre;
        // Takes the key from the helper, which ties the page to the same rule the helper test
        // checks.
        EXPECT_TRUE(contiene(h, "const CLAVE_LS = \"" + clave_respuestas_html(p.nombre) + "\";")) << p.nombre;
    }
}

// The ticket template filled in Chromium: a bad folio and a missing e-mail are refused with
// the page's messages, a good answer is stored, and the downloaded file imports into a form
// document of the same template as one row without errors.
TEST(ExportadorHtml, PlantillaDeTicketsEnChromium) {
    if (!prueba::hay_programa("/usr/bin/chromium")) GTEST_SKIP() << "chromium no está instalado";
    prueba::CarpetaPrueba carpeta("planca_html");
    // Only the folio, the client, the e-mail and the detail are set by hand. The number in each id
    // is the field's position in the template, so reordering the template's fields breaks this
    // script.
    const std::string guion = R"JS(
__valor("f_1", "TCK-12");
__enviar();
for (const n of [1, 3, 4]) __anotar("err" + n, __texto("#err_" + n));
__valor("f_1", "tck-2026-0002");
__valor("f_3", "Cliente Uno");
__valor("f_4", "ana@cliente.mx");
__valor("f_10", 'Falla, "urgente"');
__enviar();
__anotar("errores", Array.from(document.querySelectorAll(".err")).map(function (e) { return e.textContent; }).join(""));
__anotar("contador", __texto("#contador"));
descargarCsv();
__anotar("csv", window.__csv);
__anotar("descarga", window.__descarga);
)JS";
    const PlantillaFormulario tickets = plantilla_tickets_csat();
    const auto n = en_chromium(carpeta, "tickets", exportar_formulario_html(tickets), guion);
    // The channel, the priority, the score and the other filled cells that the guion does not set
    // are the initial values the page gave them; the telephone has none and stays empty. The comma
    // and the quotes in the detail force a quoted cell with doubled quotes.
    const std::map<std::string, std::string> esperado = {
        {"err1", "Formato inválido. Máscara esperada: TCK-9999-9999"},
        {"err3", "Campo obligatorio."},
        {"err4", "Campo obligatorio."},
        {"errores", ""},
        {"contador", "1 respuesta(s) guardada(s) en este navegador"},
        {"csv", "\xEF\xBB\xBFTicket,Fecha,Cliente,Correo,Telefono,Canal,Prioridad,CSAT,Resuelto,Detalle\r\n"
                "TCK-2026-0002,2026-11-23,Cliente Uno,ana@cliente.mx,,Portal Web,Media,5,true,\"Falla, \"\"urgente\"\"\""},
        {"descarga", "respuestas_velto_planca.csv"},
    };
    // Has to stop on a difference, because the CSV noted here is the input of the import below.
    ASSERT_EQ(n, esperado);

    ProyectoVplc d = ProyectoVplc::desde_plantilla(tickets);
    const auto resumen = d.importar_respuestas_csv(carpeta.escribir("respuestas_velto_planca.csv", n.at("csv")));
    ASSERT_TRUE(resumen.has_value()) << resumen.error();
    // All ten columns match, which includes the first one, so the import does not take the byte
    // order mark as part of the header "Ticket".
    EXPECT_EQ(*resumen, (ResumenImportacionCsv{.filas_importadas = 1, .filas_con_errores = 0, .columnas_coincidentes = 10}));
    // Records are indexed by field, like the page's ids: entry 10 is what the guion typed into
    // f_10, although it is the tenth column. The quoting of the CSV is undone on the way in.
    EXPECT_EQ(d.registro_desde_fila(d.registros, 0)[10], "Falla, \"urgente\"");
}

// A light and a dark template as Chromium draws them: the page takes the template's
// background. VELTO_GUARDAR_CAPTURAS names a folder that keeps the screenshots.
TEST(ExportadorHtml, CapturasDeChromium) {
    if (!prueba::hay_programa("/usr/bin/chromium") || !prueba::hay_programa("convert"))
        GTEST_SKIP() << "chromium o imagemagick no están instalados";
    prueba::CarpetaPrueba carpeta("planca_capturas");
    const std::vector<std::pair<std::string, PlantillaFormulario>> casos = {
        {"tickets_claro", plantilla_tickets_csat()}, {"incidentes_oscuro", plantilla_incidentes_seguridad()}};
    std::string orden;
    for (const auto& [nombre, p] : casos) {
        const auto html = carpeta.escribir(nombre + ".html", exportar_formulario_html(p));
        // Each browser runs in the background with a profile of its own, since two running
        // instances cannot share one profile folder.
        orden += "/usr/bin/chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1000,1100"
                 " --user-data-dir=" + prueba::citar_shell((carpeta / ("perfil_" + nombre)).string()) +
                 " --screenshot=" + prueba::citar_shell((carpeta / (nombre + ".png")).string()) + " " +
                 prueba::citar_shell("file://" + html.string()) + " >/dev/null 2>&1 &\n";
    }
    // The shell has to wait for the background browsers; without it the screenshots might not
    // exist yet when they are looked for.
    prueba::ejecutar_shell(orden + "wait");
    for (const auto& [nombre, p] : casos) {
        const auto png = carpeta / (nombre + ".png");
        // The browsers' output is discarded and their exit codes are not looked at, so the file
        // itself is the sign that the capture worked.
        ASSERT_TRUE(std::filesystem::exists(png)) << nombre;
        if (const char* destino = std::getenv("VELTO_GUARDAR_CAPTURAS")) {
            // A copy that fails, for example because the folder does not exist, is ignored and
            // does not fail the test.
            std::error_code ec;
            std::filesystem::copy_file(png, std::filesystem::path(destino) / png.filename(),
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        // The pixel at 3,3 lies in the top left corner, where the page's background shows and no
        // card covers it.
        std::string pixel = prueba::ejecutar_shell("convert " + prueba::citar_shell(png.string()) +
                                                   " -format '%[hex:p{3,3}]' info:").texto;
        while (!pixel.empty() && std::isspace(static_cast<unsigned char>(pixel.back()))) pixel.pop_back();
        // Only the first six digits are compared, which leaves out an alpha part if there is one.
        // The comparison respects case, so the template's colour has to be written in the same
        // case that convert prints.
        EXPECT_EQ("#" + pixel.substr(0, 6), p.visual.color_fondo_hex) << nombre;
    }
}

}  // namespace
}  // namespace planca
