// The offline HTML form: the page text around the template's texts, the style sheet, and the
// script that draws the fields from the embedded template, checks and stores the answers and
// downloads them as CSV.
#include "velto_planca_core/exportador_html.hpp"

#include "tabro_core/texto.hpp"

#include <array>

namespace planca {

namespace {

// A text of the template for the page: ill-formed UTF-8 replaced, then escaped.
std::string html(std::string_view s) {
    // The repair has to come before the escaping, so that the escape works on whole characters.
    // Text that is already valid skips the repaired copy. Either way the result can stand in
    // element content, which is where the name, category, description and button label go.
    if (!tabro::utf8_valido(s)) return tabro::escapar_html(tabro::utf8_con_reemplazo(s));
    return tabro::escapar_html(s);
}

// The template's JSON for the inside of the script element. Every "<", ">" and "&" becomes a
// \u escape: escaping "</" alone would let a text holding "<!--" and then "<script" change
// how the browser reads the rest of the script. U+2028 and U+2029 are escaped too, as older
// script engines end a string at them. All of them stand inside JSON strings only, where the
// escape reads back as the same character.
std::string esquema_para_script(const PlantillaFormulario& plantilla) {
    // The compact text has no line breaks or indentation, and as JSON it can be written straight
    // after "const ESQUEMA =" as an object literal. The copy is local, so the repair and the
    // escapes below never touch the template.
    std::string json = plantilla.a_json_compacto();
    // The page declares UTF-8, so ill-formed bytes are replaced before the scan. The scan can then
    // work byte by byte: in valid UTF-8 the bytes of "<", ">" and "&" never occur inside a longer
    // character.
    if (!tabro::utf8_valido(json)) json = tabro::utf8_con_reemplazo(json);
    std::string r;
    // Room for the escapes, a guess and not a limit. Each of the three ASCII characters grows from
    // one byte to six, so 1600 bytes of JSON reserve 1700 and take 20 such escapes before the
    // string has to grow.
    r.reserve(json.size() + json.size() / 16);
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') {
            r += "\\u003c";
        } else if (c == '>') {
            r += "\\u003e";
        } else if (c == '&') {
            r += "\\u0026";
        } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                   (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            // U+2028 is the bytes E2 80 A8 and U+2029 is E2 80 A9, so the third byte picks the
            // escape. Other characters that begin with E2 80, such as the long dash E2 80 94, fail
            // the test and are copied byte by byte in the last branch. The size check before it
            // keeps the look-ahead inside the text.
            r += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // With the loop's own step this passes all three bytes. Otherwise the two trailing
            // bytes would be copied after the escape and leave ill-formed UTF-8 in the page.
            i += 2;
        } else {
            r.push_back(c);
        }
    }
    return r;
}

// The colours are variables defined in the :root block that exportar_formulario_html writes just
// before this text. The script sets only --cols on the grid, not the column template itself: an
// inline template would beat the media rule that drops to one column at 720 pixels or less. The
// class names are shared with the script, which builds the fields with them. The error lines and
// the saved banner start hidden and are shown by the script. The mayus class only changes how the
// text looks; the script changes the value.
constexpr std::string_view kEstilo = R"(
* { box-sizing: border-box; }
body { margin: 0; padding: 28px 16px 48px; font-family: "Segoe UI", system-ui, -apple-system, sans-serif; background: var(--fondo); color: var(--texto); }
.contenedor { max-width: 860px; margin: 0 auto; }
.cabecera { background: var(--tarjeta); border: 1px solid var(--borde); border-top: 4px solid var(--acento); border-radius: 10px; padding: 20px 24px; margin-bottom: 18px; }
.cat { display: inline-block; font-size: 11px; font-weight: 700; text-transform: uppercase; letter-spacing: 0.04em; padding: 3px 10px; border-radius: 999px; background: color-mix(in srgb, var(--acento) 20%, transparent); color: var(--acento); margin-bottom: 8px; }
h1 { font-size: 22px; margin: 0 0 6px; }
.desc { font-size: 13.5px; color: var(--tenue); margin: 0; }
.grid-campos { display: grid; grid-template-columns: repeat(var(--cols, 2), minmax(0, 1fr)); gap: 14px; }
@media (max-width: 720px) { .grid-campos { grid-template-columns: minmax(0, 1fr); } }
.campo { background: var(--tarjeta); border: 1px solid var(--borde); border-radius: 9px; padding: 14px 16px; display: flex; flex-direction: column; gap: 6px; }
.campo.full { grid-column: 1 / -1; }
.campo.seccion { grid-column: 1 / -1; background: transparent; border: none; border-bottom: 2px solid var(--acento); border-radius: 0; padding: 10px 4px 6px; }
.campo.nota { grid-column: 1 / -1; border-left: 4px solid var(--acento); background: color-mix(in srgb, var(--acento) 10%, var(--tarjeta)); }
.titulo { font-size: 13.5px; font-weight: 600; }
.ayuda { font-size: 11.5px; color: var(--tenue); }
.err { font-size: 11.5px; color: var(--peligro); font-weight: 600; display: none; }
input[type=text], input[type=number], input[type=email], input[type=date], select, textarea { width: 100%; padding: 9px 11px; border-radius: 6px; border: 1px solid var(--borde); background: var(--fondo); color: var(--texto); font-size: 13.5px; font-family: inherit; }
input[type=text]:focus, input[type=number]:focus, input[type=email]:focus, input[type=date]:focus, select:focus, textarea:focus { outline: none; border-color: var(--acento); }
.mayus { text-transform: uppercase; }
.escala { display: flex; flex-wrap: wrap; gap: 6px; }
.escala button { min-width: 36px; min-height: 34px; border-radius: 7px; font-weight: 700; border: 1px solid var(--borde); background: var(--fondo); color: var(--texto); cursor: pointer; }
.escala button.activo { background: var(--acento); border-color: var(--acento); color: #111; }
.multi { display: flex; flex-wrap: wrap; gap: 8px 14px; }
.multi label { display: inline-flex; align-items: center; gap: 6px; font-size: 13px; }
.acciones { margin-top: 18px; display: flex; flex-wrap: wrap; gap: 10px; justify-content: space-between; align-items: center; background: var(--tarjeta); border: 1px solid var(--borde); border-radius: 10px; padding: 14px 18px; }
.acciones > div { display: flex; flex-wrap: wrap; gap: 10px; align-items: center; }
.btn { padding: 10px 18px; border-radius: 7px; border: 1px solid var(--borde); background: var(--fondo); color: var(--texto); font-weight: 600; font-size: 13.5px; cursor: pointer; }
.btn-primary { background: var(--acento); border-color: var(--acento); color: #111; }
.ok-banner { margin-top: 12px; padding: 10px 14px; border-radius: 8px; border: 1px solid var(--acento); font-size: 13px; font-weight: 600; display: none; }
)";

// The page's behaviour. Its closing tags are written "<\/" so that no reader of the page
// takes one for the end of the script element. Template texts reach the page only through esc(); a response is an
// object without prototype and is read back by own members only, so a column named
// "__proto__" or "constructor" keeps its value.
constexpr std::string_view kGuion = R"JS(
let respuestas = [];
try {
  const guardadas = JSON.parse(localStorage.getItem(CLAVE_LS) || "[]");
  if (Array.isArray(guardadas)) respuestas = guardadas;
} catch (e) {
  respuestas = [];
}

function esc(t) {
  return texto(t).replace(/&/g, "&amp;").replace(/[<]/g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}
function texto(v) {
  return typeof v === "string" ? v : (v === null || v === undefined ? "" : String(v));
}
// White space as the program counts it when it imports the answers (Unicode White_Space),
// which is not JavaScript's own: U+0085 is white space, U+FEFF is not.
const BLANCOS = "\\t\\n\\v\\f\\r \\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000";
const RE_BLANCO = new RegExp("^[" + BLANCOS + "]$");
const RE_EXTREMOS = new RegExp("^[" + BLANCOS + "]+|[" + BLANCOS + "]+$", "g");
const RE_CORREO = new RegExp("^[^@" + BLANCOS + "]+@[^@" + BLANCOS + "]+\\.[A-Za-z]{2,}$");
function recortar(v) {
  return texto(v).replace(RE_EXTREMOS, "");
}
function campos() {
  return Array.isArray(ESQUEMA.campos) ? ESQUEMA.campos.filter(function (c) { return c && typeof c === "object"; }) : [];
}
function capturaDatos(c) {
  return c.tipo !== "Seccion" && c.tipo !== "NotaInformativa";
}
function nombreMiembro(c) {
  const columna = texto(c.columna_destino);
  return columna !== "" ? columna : texto(c.etiqueta);
}
function columnasCuadricula() {
  const visual = ESQUEMA.visual && typeof ESQUEMA.visual === "object" ? ESQUEMA.visual : {};
  const n = Math.floor(Number(visual.columnas_cuadricula)) || 2;
  return Math.min(3, Math.max(1, n));
}
function maximoEscala(c) {
  const n = Math.floor(Number(c.escala_max)) || 5;
  return Math.min(10, Math.max(2, n));
}

function control(c, n) {
  const id = "f_" + n;
  const defecto = texto(c.valor_defecto);
  const opciones = Array.isArray(c.opciones) ? c.opciones.map(texto) : [];
  switch (c.tipo) {
    case "ListaOpciones": {
      let h = '<select id="' + id + '"><option value="">-- Seleccionar --<\/option>';
      opciones.forEach(function (o) {
        h += '<option value="' + esc(o) + '"' + (o === defecto ? " selected" : "") + ">" + esc(o) + "<\/option>";
      });
      return h + "<\/select>";
    }
    case "SeleccionMultiple": {
      let h = '<div class="multi" id="' + id + '">';
      opciones.forEach(function (o) {
        h += '<label><input type="checkbox" name="m_' + n + '" value="' + esc(o) + '"> ' + esc(o) + "<\/label>";
      });
      return h + "<\/div>";
    }
    case "Escala": {
      let h = '<div class="escala" id="esc_' + n + '">';
      for (let k = 1; k <= maximoEscala(c); k++) {
        h += '<button type="button" data-valor="' + k + '"' + (String(k) === defecto.trim() ? ' class="activo"' : "") +
             ' onclick="setEscala(' + n + ", " + k + ')">' + k + "<\/button>";
      }
      return h + '<\/div><input type="hidden" id="' + id + '" value="' + esc(defecto) + '">';
    }
    case "Casilla":
      return '<label><input type="checkbox" id="' + id + '"' + (defecto.toLowerCase() === "true" ? " checked" : "") +
             "> Sí / Confirmado<\/label>";
    case "TextoLargo":
      return '<textarea id="' + id + '" rows="3">' + esc(defecto) + "<\/textarea>";
    case "Numero":
    case "Moneda":
      return '<input type="number" step="any" id="' + id + '" value="' + esc(defecto) + '">';
    case "Fecha":
      return '<input type="date" id="' + id + '" value="' + esc(defecto) + '">';
    default: {
      const tipo = c.tipo === "Correo" ? "email" : "text";
      return '<input type="' + tipo + '" id="' + id + '" value="' + esc(defecto) + '" placeholder="' + esc(c.mascara) + '"' +
             (c.forzar_mayusculas === true ? ' class="mayus"' : "") + ">";
    }
  }
}

function construirFormulario() {
  const grid = document.getElementById("grid-campos");
  const cols = columnasCuadricula();
  grid.style.setProperty("--cols", String(cols));
  let h = "";
  campos().forEach(function (c, n) {
    const ayuda = texto(c.ayuda);
    const lineaAyuda = '<span class="ayuda">' + esc(ayuda) + "<\/span>";
    if (c.tipo === "Seccion") {
      h += '<div class="campo seccion"><strong>' + esc(c.etiqueta) + "<\/strong>" + (ayuda !== "" ? lineaAyuda : "") + "<\/div>";
      return;
    }
    if (c.tipo === "NotaInformativa") {
      h += '<div class="campo nota"><strong>' + esc(c.etiqueta) + "<\/strong>" + lineaAyuda + "<\/div>";
      return;
    }
    const completo = c.ancho_completo === true || (Math.floor(Number(c.ancho_cols)) || 1) >= cols ||
                     c.tipo === "TextoLargo" || c.tipo === "SeleccionMultiple";
    h += '<div class="campo' + (completo ? " full" : "") + '">' +
         '<label class="titulo" for="f_' + n + '">' + esc(c.etiqueta) + (c.obligatorio === true ? " *" : "") + "<\/label>" +
         control(c, n) + (ayuda !== "" ? lineaAyuda : "") + '<span class="err" id="err_' + n + '"><\/span><\/div>';
  });
  grid.innerHTML = h;
  grid.querySelectorAll(".mayus").forEach(function (entrada) {
    entrada.addEventListener("input", function () {
      const mayusculas = entrada.value.toUpperCase();
      if (mayusculas === entrada.value) return;
      let inicio = null, fin = null;
      try { inicio = entrada.selectionStart; fin = entrada.selectionEnd; } catch (e) {}
      entrada.value = mayusculas;
      try { if (inicio !== null) entrada.setSelectionRange(inicio, fin); } catch (e) {}
    });
  });
  actualizarContador();
}

function setEscala(n, k) {
  const entrada = document.getElementById("f_" + n);
  if (entrada) entrada.value = String(k);
  const fila = document.getElementById("esc_" + n);
  if (!fila) return;
  fila.querySelectorAll("button").forEach(function (b) {
    b.classList.toggle("activo", b.getAttribute("data-valor") === String(k));
  });
}

function actualizarContador() {
  document.getElementById("contador").textContent = respuestas.length + " respuesta(s) guardada(s) en este navegador";
}

function parseMaskTokens(mascara) {
  const m = Array.from(recortar(mascara));
  const tokens = [];
  for (let i = 0; i < m.length; i++) {
    const ch = m[i];
    if (ch === "\\" && i + 1 < m.length) tokens.push({ tipo: "fijo", c: m[++i] });
    else if (ch === "9" || ch === "#") tokens.push({ tipo: "digito" });
    else if (ch === "A") tokens.push({ tipo: "letra" });
    else if (ch === "*") tokens.push({ tipo: "alfanumerico" });
    else if (ch === "?") tokens.push({ tipo: "visible" });
    else tokens.push({ tipo: "fijo", c: ch });
  }
  return tokens;
}

// A fixed character fits itself, or the same ASCII letter in the other case: Ñ and ñ differ.
function mismoFijo(ch, fijo) {
  const letra = /^[A-Za-z]$/;
  return ch === fijo || (letra.test(ch) && letra.test(fijo) && ch.toLowerCase() === fijo.toLowerCase());
}

// The program's check of a value against a mask, both trimmed, by the same rules.
function validarMascaraJS(valor, mascara) {
  const tokens = parseMaskTokens(mascara);
  if (tokens.length === 0) return true;
  const letras = Array.from(recortar(valor));
  if (letras.length !== tokens.length) return false;
  return tokens.every(function (t, i) {
    const ch = letras[i];
    switch (t.tipo) {
      case "digito": return /^[0-9]$/.test(ch);
      case "letra": return /^[A-Za-z]$/.test(ch);
      case "alfanumerico": return /^[A-Za-z0-9]$/.test(ch);
      case "visible": return !RE_BLANCO.test(ch);
      default: return mismoFijo(ch, t.c);
    }
  });
}

function enviarFormulario(evento) {
  evento.preventDefault();
  const respuesta = Object.create(null);
  let fallo = false;
  campos().forEach(function (c, n) {
    if (!capturaDatos(c)) return;
    const lineaError = document.getElementById("err_" + n);
    if (lineaError) { lineaError.textContent = ""; lineaError.style.display = "none"; }
    let valor = "";
    let error = "";
    if (c.tipo === "Casilla") {
      const caja = document.getElementById("f_" + n);
      valor = caja && caja.checked ? "true" : "false";
      if (c.obligatorio === true && valor !== "true") error = "Casilla obligatoria.";
    } else if (c.tipo === "SeleccionMultiple") {
      const marcadas = [];
      document.querySelectorAll('input[name="m_' + n + '"]').forEach(function (x) { if (x.checked) marcadas.push(x.value); });
      valor = marcadas.join("; ");
      if (c.obligatorio === true && valor === "") error = "Selecciona al menos una opción.";
    } else {
      const entrada = document.getElementById("f_" + n);
      valor = entrada ? recortar(entrada.value) : "";
      if (c.forzar_mayusculas === true) valor = valor.toUpperCase();
      const mascara = texto(c.mascara);
      if (c.obligatorio === true && valor === "") error = "Campo obligatorio.";
      else if (valor !== "" && recortar(mascara) !== "" && !validarMascaraJS(valor, mascara))
        error = "Formato inválido. Máscara esperada: " + mascara;
      else if (valor !== "" && c.tipo === "Correo" && !RE_CORREO.test(valor))
        error = "Correo electrónico inválido.";
    }
    if (error !== "") {
      fallo = true;
      if (lineaError) { lineaError.textContent = error; lineaError.style.display = "block"; }
    }
    respuesta[nombreMiembro(c)] = valor;
  });
  if (fallo) return;
  respuestas.push(respuesta);
  try { localStorage.setItem(CLAVE_LS, JSON.stringify(respuestas)); } catch (e) {}
  actualizarContador();
  document.getElementById("ok-msg").style.display = "block";
}

function limpiarForm() {
  document.getElementById("velto-form").reset();
  construirFormulario();
  document.getElementById("ok-msg").style.display = "none";
}

function celdaCsv(v) {
  const t = texto(v);
  return /[",\n\r]/.test(t) ? '"' + t.replace(/"/g, '""') + '"' : t;
}

function descargarCsv() {
  const columnas = campos().filter(capturaDatos).map(nombreMiembro);
  if (respuestas.length === 0) {
    alert("Captura al menos una respuesta antes de exportar CSV.");
    return;
  }
  const lineas = [columnas.map(celdaCsv).join(",")];
  respuestas.forEach(function (r) {
    const propio = function (k) { return r !== null && typeof r === "object" && Object.prototype.hasOwnProperty.call(r, k); };
    lineas.push(columnas.map(function (k) { return celdaCsv(propio(k) ? r[k] : ""); }).join(","));
  });
  const archivo = new Blob(["\uFEFF" + lineas.join("\r\n")], { type: "text/csv;charset=utf-8;" });
  const url = URL.createObjectURL(archivo);
  const enlace = document.createElement("a");
  enlace.href = url;
  enlace.download = "respuestas_velto_planca.csv";
  document.body.appendChild(enlace);
  enlace.click();
  document.body.removeChild(enlace);
  setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
}

document.getElementById("velto-form").addEventListener("submit", enviarFormulario);
document.getElementById("btn-limpiar").addEventListener("click", limpiarForm);
document.getElementById("btn-descargar").addEventListener("click", descargarCsv);
construirFormulario();
)JS";

}  // namespace

// Escapes without the UTF-8 repair that html() does first, so the caller is responsible for
// passing well-formed text.
std::string escapar_texto_html(std::string_view texto) { return tabro::escapar_html(texto); }

// The colours go into the style sheet without any escaping, so this check decides what a template
// can put there: a "#" followed by three or six hexadecimal digits, with blanks around it trimmed.
// Anything else, an empty text included, gives the default, which is returned as passed and not
// checked. The case of the digits is kept.
std::string color_hex_o_defecto(std::string_view texto, std::string_view defecto) {
    const std::string_view t = tabro::recortar(texto);
    // The size counts the "#": "#9CC" has 4 and "#9CCC65" has 7, while "#9CCC" has 5 and is
    // refused. It is tested first because front() needs a text that is not empty.
    bool valido = (t.size() == 4 || t.size() == 7) && t.front() == '#';
    // Starts after the "#" and stops at the first bad digit: "#12G" passes the size test and fails
    // here at index 3.
    for (std::size_t i = 1; valido && i < t.size(); ++i) valido = tabro::valor_hex(t[i]) >= 0;
    return std::string(valido ? t : defecto);
}

// Builds the browser storage key under which the page keeps its answers. ASCII letters are
// lowered, digits stay and the rest becomes underscores, so "Café 2" gives velto_form_resp_caf__2.
// The result needs no escaping inside the script's quoted string. Changing this mapping would make
// a newly exported page look under another key and no longer find the answers saved by an earlier
// export.
std::string clave_respuestas_html(std::string_view nombre) {
    // Only a name with no characters at all takes the substitute; a name of two blanks gives two
    // underscores after the prefix.
    if (nombre.empty()) nombre = "form";
    std::string clave = "velto_form_resp_";
    // The loop has no step of its own: siguiente_codigo moves pos past the character it reads.
    for (std::size_t pos = 0; pos < nombre.size();) {
        const char32_t cp = tabro::siguiente_codigo(nombre, pos);
        // The range test must come before the narrowing to char. U+0141 cut to one byte would be
        // 0x41, the letter A, and would pass as a plain letter instead of becoming an underscore.
        if (cp < 0x80 && tabro::es_alfanumerico_ascii(static_cast<char>(cp)))
            clave.push_back(tabro::minuscula_ascii(static_cast<char>(cp)));
        else
            clave += cp > 0xFFFF ? "__" : "_";  // a character past U+FFFF is two UTF-16 units in the page
    }
    return clave;
}

// Assembles the whole page in one string and leaves writing it to the caller. No field is written
// as HTML here: the grid is left empty and the script draws it from the embedded template when the
// page loads. Each value from the template takes the route its place needs: html() for visible
// texts, color_hex_o_defecto for colours, esquema_para_script for the JSON and
// clave_respuestas_html for the storage key. A new value must go through the one that fits its
// place.
std::string exportar_formulario_html(const PlantillaFormulario& plantilla) {
    const ConfigVisualForm& v = plantilla.visual;
    std::string boton(tabro::recortar(v.texto_boton_enviar));
    // Tested after the trim, so a label made only of blanks also gets the default text and the
    // button is never left without words.
    if (boton.empty()) boton = "Guardar respuesta";
    // Escaped once for both the title and the heading. The storage key further down is built from
    // the raw name instead.
    const std::string nombre = html(plantilla.nombre);

    std::string p;
    // An estimate that spares most regrowth: ten fields reserve 30000 bytes. A page that turns out
    // longer still grows as needed.
    p.reserve(24000 + plantilla.campos.size() * 600);
    // The encoding is declared ahead of the title because the text that follows holds characters
    // outside ASCII, in the fixed words as well as in the template's.
    p += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n";
    p += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    p += "<title>" + nombre + " — Vudiv Velto</title>\n<style>\n:root {\n";
    // Each colour falls back separately, so one unreadable value does not discard the other three.
    // The style sheet refers to these four by name, so renaming one here means renaming it there
    // too.
    p += "  --acento: " + color_hex_o_defecto(v.color_acento_hex, "#9CCC65") + ";\n";
    p += "  --fondo: " + color_hex_o_defecto(v.color_fondo_hex, "#12161C") + ";\n";
    p += "  --tarjeta: " + color_hex_o_defecto(v.color_tarjeta_hex, "#1E2530") + ";\n";
    p += "  --texto: " + color_hex_o_defecto(v.color_texto_hex, "#E6EDF5") + ";\n";
    // These three do not follow the theme. Border and dim text are translucent, so they blend with
    // whatever background the template chose.
    p += "  --borde: rgba(138, 155, 178, 0.28);\n  --tenue: rgba(155, 172, 195, 0.85);\n  --peligro: #E0647A;\n}";
    // The style text begins with a line break, which separates its first rule from the closing
    // brace above.
    p += kEstilo;
    p += "</style>\n</head>\n<body>\n<div class=\"contenedor\">\n<div class=\"cabecera\">\n";
    // The category keeps its own case in the page; the capitals a reader sees come from the style
    // of the cat class.
    p += "<span class=\"cat\">" + html(plantilla.categoria) + " • Vudiv Velto</span>\n";
    p += "<h1>" + nombre + "</h1>\n<p class=\"desc\">" + html(plantilla.descripcion) + "</p>\n</div>\n";
    // With novalidate the browser does not hold back the submit event, so enviarFormulario runs on
    // each attempt and shows its own messages beside the fields. The script looks up this form,
    // the grid, the counter, the banner and the two plain buttons by id and uses most of them
    // without testing for a missing one, so the ids here and in the script must change together.
    p += "<form id=\"velto-form\" novalidate>\n<div id=\"grid-campos\" class=\"grid-campos\"></div>\n";
    p += "<div class=\"acciones\">\n<div>\n<button type=\"submit\" class=\"btn btn-primary\">" + html(boton) + "</button>\n";
    // The explicit type matters: a button inside a form submits it by default, and clearing or
    // downloading would then also try to store an answer.
    p += "<button type=\"button\" class=\"btn\" id=\"btn-limpiar\">Limpiar</button>\n</div>\n<div>\n";
    // Stands only until the script runs; construirFormulario ends by writing the real count of
    // stored answers over it.
    p += "<span id=\"contador\" class=\"ayuda\">0 respuestas guardadas en este navegador</span>\n";
    p += "<button type=\"button\" class=\"btn\" id=\"btn-descargar\">Descargar respuestas (.csv)</button>\n</div>\n</div>\n";
    // Written into the page from the start but hidden by its style. A stored answer shows it, and
    // clearing the form hides it again.
    p += "<div id=\"ok-msg\" class=\"ok-banner\">Respuesta guardada correctamente en la sesión local.</div>\n";
    // The script element has to follow the form, because its last lines attach the listeners and
    // draw the fields at once, while the browser is still reading the page. ESQUEMA and CLAVE_LS
    // come before the rest of the script since that code reads both as it loads.
    p += "</form>\n</div>\n<script>\nconst ESQUEMA = " + esquema_para_script(plantilla) + ";\n";
    // Takes the raw name and not the escaped one: "A&B" gives the ending a_b, where the escaped
    // form would give a_amp_b.
    p += "const CLAVE_LS = \"" + clave_respuestas_html(plantilla.nombre) + "\";";
    // Appended unchanged, with no placeholders to fill in: all that varies between forms reaches
    // it through the two constants above.
    p += kGuion;
    p += "</script>\n</body>\n</html>\n";
    return p;
}

}  // namespace planca
