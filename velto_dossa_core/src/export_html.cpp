// The compiled report as one self-contained, printable web page: its style sheet inside,
// the logo as a data URL, no script and no outside resource. Every report text goes
// through escapar_html.
#include "velto_dossa_core/exportes.hpp"

#include "export_texto_comun.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/rutas.hpp"
#include "velto_dossa_core/export_pdf.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

namespace dossa {

namespace {

using detalle::decimales;
using detalle::en_blanco;

// Builds the "#RRGGBB" form that CSS takes. The high nibble goes out before the low one, and each
// channel gives two digits even when it is small: (15, 23, 42) becomes "#0F172A".
std::string hex(ColorRgb c) {
    static constexpr char kDigitos[] = "0123456789ABCDEF";
    std::string r = "#";
    for (std::uint8_t v : {c.r, c.g, c.b}) {
        r.push_back(kDigitos[v >> 4]);
        r.push_back(kDigitos[v & 15]);
    }
    return r;
}

// The style choices of one report, resolved to text once and then read by the style sheet and the
// section writers. Apart from tema, which is shown to the reader and escaped there, the fields are
// pasted into CSS exactly as they stand, so each must be a complete CSS value without its closing
// semicolon.
struct Paleta {
    std::string pagina, texto, fondo, acento, superficie, fuentes, relleno, separacion, tema;
};

// Turns the enums of the report style into CSS values. The switches have no default, so an
// enumerator added later would leave its fields empty and produce declarations such as "padding:
// ;", which browsers ignore; extend the switches together with the enums.
Paleta paleta(const ReporteCompilado& r) {
    Paleta p;
    const auto tema = r.estilo_doc.tema;
    p.pagina = r.orientacion == OrientacionReporte::Horizontal ? "letter landscape" : "letter portrait";
    // This one theme changes three things at once: text colour, page background and surface
    // colour. The other themes share the dark text and white background and differ here at most in
    // the surface tint.
    const bool arena = tema == TemaReporte::ArenaElegante;
    p.texto = arena ? "#292524" : "#0F172A";
    p.fondo = arena ? "#FFFDF7" : "#FFFFFF";
    p.acento = r.estilo_doc.acento_hex(r.estilo);
    // The last arm is the fallback, so a theme without a tint of its own gets the neutral surface
    // rather than an empty value.
    p.superficie = tema == TemaReporte::BorgonaEditorial ? "#FDF7F8"
                   : tema == TemaReporte::AcademicoLatex ? "#F9FAFB"
                   : arena                               ? "#FBF6EA"
                                                         : "#F8FAFC";
    switch (r.estilo_doc.tipografia_efectiva()) {
        // Each list runs from the preferred font to a generic family. The page carries no font
        // files, so the reader's machine decides which entry is used. The inner quotes are CSS
        // quotes around names with spaces.
        case TipografiaReporte::Sans: p.fuentes = "\"Segoe UI\", system-ui, -apple-system, sans-serif"; break;
        case TipografiaReporte::Serif: p.fuentes = "\"Georgia\", \"Times New Roman\", Cambria, serif"; break;
        case TipografiaReporte::MonoTecnico: p.fuentes = "\"Cascadia Code\", \"Consolas\", \"Courier New\", monospace"; break;
    }
    switch (r.estilo_doc.densidad) {
        // The comma joins two assignments into one statement, so both values are set before the
        // break. relleno is the padding of the sheet, and separacion the gap below the sections
        // and the index box.
        case DensidadReporte::Amplia: p.relleno = "44px 48px", p.separacion = "30px"; break;
        case DensidadReporte::Estandar: p.relleno = "34px 40px", p.separacion = "24px"; break;
        case DensidadReporte::Compacta: p.relleno = "24px 28px", p.separacion = "16px"; break;
    }
    p.tema = std::string(r.estilo_doc.nombre_tema(r.estilo));
    return p;
}

// Writes the whole style sheet as text, one rule per line. The class names here are the contract
// with the functions below that emit the markup: renaming one means changing both sides. Rule
// order matters too, since the print block overrides earlier rules.
std::string hoja_estilo(const Paleta& p) {
    std::string s;
    // Appends one rule to s, adding the braces and the line end itself. Callers pass bare
    // declarations, each closed with a semicolon, and nothing is checked or escaped on the way.
    auto regla = [&](std::string_view selector, const std::string& declaraciones) {
        s += "  ";
        s += selector;
        s += " { " + declaraciones + " }\n";
    };
    regla("@page", "size: " + p.pagina + "; margin: 14mm;");
    regla("*", "box-sizing: border-box;");
    regla("body", "margin: 0; padding: 28px 16px; background: #EEF2F6; color: " + p.texto + "; font-family: " + p.fuentes +
                      "; line-height: 1.55;");
    // The white or tinted sheet that holds the report, centred on the grey body. On paper its
    // width limit, padding and shadow are taken away again by the print block.
    regla(".hoja", "max-width: 960px; margin: 0 auto; background: " + p.fondo + "; border-top: 6px solid " + p.acento +
                       "; border-radius: 6px; box-shadow: 0 10px 30px rgba(15, 23, 42, 0.08); padding: " + p.relleno + ";");
    regla(".encabezado", "display: flex; justify-content: space-between; align-items: flex-start; gap: 16px; "
                         "padding-bottom: 18px; border-bottom: 1px solid #E2E8F0; margin-bottom: 24px;");
    regla(".org", "font-size: 12px; font-weight: 700; letter-spacing: 0.6px; text-transform: uppercase; color: " +
                      p.acento + "; margin-bottom: 4px;");
    regla(".logo-portada", "max-height: 48px; max-width: 180px; object-fit: contain; margin-bottom: 8px; display: block;");
    regla("h1", "margin: 0; font-size: 26px; color: " + p.texto + ";");
    regla(".subtitulo", "margin: 4px 0 0 0; color: #475569; font-size: 14px;");
    regla(".autor-bloque", "text-align: right; font-size: 12.5px; color: #64748B;");
    regla(".badge-clasif", "display: inline-block; padding: 3px 9px; margin-bottom: 6px; border-radius: 4px; background: " +
                               p.acento + "; color: #FFFFFF; font-size: 10.5px; font-weight: 700; letter-spacing: 0.6px; "
                                          "text-transform: uppercase;");
    regla(".indice-box", "background: " + p.superficie + "; border: 1px solid #E2E8F0; border-left: 4px solid " + p.acento +
                             "; border-radius: 6px; padding: 12px 16px; margin-bottom: " + p.separacion + ";");
    regla(".indice-box h3", "margin: 0 0 6px 0; font-size: 13px; color: " + p.texto + ";");
    regla(".indice-box ol", "margin: 0; padding-left: 18px; font-size: 12.5px; color: #334155;");
    // Asks the printer to move a section to the next page rather than split it. A section taller
    // than a page is split all the same.
    regla("section", "margin-bottom: " + p.separacion + "; page-break-inside: avoid;");
    regla("h2", "font-size: 16px; color: " + p.texto + "; margin: 0 0 10px 0; padding-left: 10px; border-left: 4px solid " +
                    p.acento + ";");
    regla("h3.subtit", "font-size: 14px; color: #1E293B; margin: 14px 0 6px 0;");
    regla("h4.subsub", "font-size: 12.5px; color: #475569; margin: 10px 0 4px 0;");
    regla(".meta-grid", "display: flex; flex-wrap: wrap; gap: 10px; margin-top: 10px;");
    regla(".pill", "background: " + p.superficie + "; border: 1px solid #E2E8F0; padding: 5px 11px; border-radius: 6px; "
                                                   "font-size: 12.5px; color: #334155;");
    regla(".kpis", "display: grid; grid-template-columns: repeat(auto-fit, minmax(180px, 1fr)); gap: 12px;");
    regla(".kpi-card", "background: " + p.superficie + "; border: 1px solid #E2E8F0; border-top: 3px solid " + p.acento +
                           "; border-radius: 6px; padding: 12px 14px;");
    regla(".kpi-tit", "font-size: 12px; color: #64748B; font-weight: 600;");
    regla(".kpi-val", "font-size: 23px; font-weight: 700; color: " + p.texto + "; margin: 3px 0;");
    regla(".kpi-det", "font-size: 11.5px; color: #64748B;");
    regla("table", "width: 100%; border-collapse: collapse; font-size: 12.5px; margin: 8px 0;");
    regla("th, td", "padding: 8px 10px; border-bottom: 1px solid #E2E8F0; text-align: left;");
    regla("th", "background: #F1F5F9; color: #334155; font-weight: 600;");
    // Digits of equal width keep the figures of a right-aligned column lined up under each other.
    // Header cells need the class as well, or they would stay left-aligned above their numbers.
    regla("td.num, th.num", "text-align: right; font-variant-numeric: tabular-nums;");
    // The grey track has a fixed width and clips its content. The coloured fill inside gets its
    // width as a percentage of this track from an inline style on each table row.
    regla(".barra-wrap", "width: 110px; height: 8px; background: #E2E8F0; border-radius: 999px; overflow: hidden;");
    regla(".barra-fill", "height: 100%; background: " + p.acento + "; border-radius: 999px;");
    // With pre-wrap, line breaks in a note show up without being turned into br tags. For the same
    // reason the markup must put no stray line breaks between this box's tags and its text.
    regla(".nota-box", "background: " + p.superficie + "; border: 1px solid #E2E8F0; border-left: 4px solid " + p.acento +
                           "; border-radius: 6px; padding: 14px 16px; white-space: pre-wrap; font-size: 13.5px;");
    // No border or title colour is set here, because both depend on the level of the callout;
    // caja_destacado supplies them as inline styles.
    regla(".callout-box", "border: 1px solid #CBD5E1; border-left-width: 5px; border-radius: 6px; padding: 12px 16px; "
                          "margin: 10px 0;");
    regla(".callout-tit", "font-weight: 700; font-size: 13px; margin-bottom: 4px;");
    regla(".eq-box", "background: " + p.superficie + "; border: 1px solid #E2E8F0; border-radius: 6px; padding: 12px 16px; "
                                                     "text-align: center; font-family: \"Cambria Math\", \"Georgia\", serif; "
                                                     "font-size: 15px; font-style: italic; margin: 12px 0;");
    regla(".math-inline", "font-family: \"Cambria Math\", \"Georgia\", serif; font-style: italic; background: #F1F5F9; "
                          "padding: 1px 4px; border-radius: 3px;");
    regla(".quote-box", "border-left: 3px solid " + p.acento + "; margin: 10px 0; padding: 6px 14px; color: #475569; "
                                                               "font-style: italic; background: " + p.superficie + ";");
    regla(".code-box", "background: #0F172A; color: #E2E8F0; padding: 12px 14px; border-radius: 6px; font-family: "
                       "Consolas, monospace; font-size: 12px; white-space: pre-wrap; overflow-x: auto;");
    regla(".firmas-grid", "display: grid; grid-template-columns: repeat(auto-fit, minmax(220px, 1fr)); gap: 20px; "
                          "margin-top: 18px;");
    regla(".firma-card", "padding-top: 28px; border-top: 1px solid #334155; text-align: center; font-size: 12px;");
    regla(".page-break", "border-top: 1px dashed #CBD5E1; margin: 20px 0; height: 1px;");
    regla("footer", "margin-top: 30px; padding-top: 12px; border-top: 1px solid #E2E8F0; font-size: 11.5px; "
                    "color: #64748B; display: flex; justify-content: space-between;");
    // This block has to stay after the screen rules. Its selectors have the same specificity as
    // theirs, so the later rule wins, and moved to the front it would have no effect on the
    // properties that both set.
    s += "  @media print {\n";
    // The leading spaces in these selectors are indentation inside the media block and mean
    // nothing to CSS. The padding can drop to zero because the @page rule already supplies a 14mm
    // margin.
    regla("  body", "background: #FFFFFF; padding: 0;");
    regla("  .hoja", "box-shadow: none; max-width: none; padding: 0; border-radius: 0;");
    // On screen a page break is a dashed line; in print the line vanishes and the element forces a
    // new page. Both the current and the older property are given, so that browsers knowing just
    // one of them still break.
    regla("  .page-break", "break-before: page; page-break-before: always; border: none; height: 0; margin: 0;");
    s += "  }\n";
    return s;
}

// Shared by the callout sections and the callouts inside LaTeX blocks. lineas adds line breaks
// between the inner tags and changes nothing visible; the closing line break is written in both
// cases. superficie goes into the style attribute unescaped, so it must be a plain CSS colour such
// as the one from Paleta.
std::string caja_destacado(NivelDestacado nivel, const std::string& superficie, std::string_view titulo,
                           std::string_view contenido, bool lineas) {
    const std::string color = hex(color_destacado(nivel));
    // An empty string instead of a line break lets one concatenation serve both layouts.
    const char* nl = lineas ? "\n" : "";
    std::string h = "<div class=\"callout-box\" style=\"border-left-color:" + color + ";background:" + superficie + ";\">" +
                    nl + "<div class=\"callout-tit\" style=\"color:" + color + ";\">[" +
                    escapar_html(etiqueta_destacado(nivel)) + "] " + escapar_html(titulo) + "</div>" + nl + "<div>" +
                    escapar_html(contenido) + "</div>" + nl + "</div>\n";
    return h;
}

// Returns the cards alone; both callers wrap them in the firmas-grid element that lays them out.
// With no signatories the result is an empty string and the grid stays empty.
std::string tarjetas_firma(std::span<const FirmanteReporte> firmantes, bool lineas) {
    std::string h;
    for (const FirmanteReporte& f : firmantes) {
        h += "<div class=\"firma-card\"><strong>" + escapar_html(f.nombre) + "</strong><div>" + escapar_html(f.cargo) +
             "</div><div style=\"color:#64748B;\">" + escapar_html(f.area) + "</div></div>";
        if (lineas) h += '\n';
    }
    return h;
}

// Appends the parsed elements to h in list order. The visitor picks its branch at compile time
// from the variant's type, so each instantiation holds just the code for one kind of element. Rich
// text goes through fragmentos_a_html and plain strings through escapar_html, so neither may be
// escaped again here.
void elementos_html(std::string& h, std::span<const ElementoLatex> lista, const Paleta& p) {
    for (const ElementoLatex& e : lista) {
        std::visit(
            [&]<class E>(const E& x) {
                if constexpr (std::is_same_v<E, ElementoLatex::Titulo>) {
                    // Levels are shifted down by one because h1 belongs to the report title: level
                    // 1 becomes h2, level 2 becomes h3, and any other number, zero included,
                    // becomes h4.
                    if (x.nivel == 1) h += "<h2>" + escapar_html(x.texto) + "</h2>\n";
                    else if (x.nivel == 2) h += "<h3 class=\"subtit\">" + escapar_html(x.texto) + "</h3>\n";
                    else h += "<h4 class=\"subsub\">" + escapar_html(x.texto) + "</h4>\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Parrafo>) {
                    h += "<p>" + fragmentos_a_html(x.fragmentos) + "</p>\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Lista>) {
                    h += x.ordenada ? "<ol>\n" : "<ul>\n";
                    for (const auto& item : x.items) h += "<li>" + fragmentos_a_html(item) + "</li>\n";
                    h += x.ordenada ? "</ol>\n" : "</ul>\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Cita>) {
                    h += "<blockquote class=\"quote-box\">" + fragmentos_a_html(x.fragmentos) + "</blockquote>\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Destacado>) {
                    h += caja_destacado(x.nivel, p.superficie, x.titulo, x.contenido, false);
                } else if constexpr (std::is_same_v<E, ElementoLatex::Tabla>) {
                    h += "<table><thead><tr>";
                    for (const std::string& c : x.encabezados) h += "<th>" + escapar_html(c) + "</th>";
                    h += "</tr></thead><tbody>";
                    // Rows are written with the cells they have. They are neither padded nor cut
                    // to the number of headers, so a short row leaves the table ragged on the
                    // right.
                    for (const auto& fila : x.filas) {
                        h += "<tr>";
                        for (const std::string& c : fila) h += "<td>" + escapar_html(c) + "</td>";
                        h += "</tr>";
                    }
                    h += "</tbody></table>";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Ecuacion>) {
                    // The equation is shown as its escaped source text in a mathematical font;
                    // nothing typesets it, as the page carries no script.
                    h += "<div class=\"eq-box\">" + escapar_html(x.texto) + "</div>\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Codigo>) {
                    h += "<pre class=\"code-box\">" + escapar_html(x.texto) + "</pre>\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Firmas>) {
                    h += "<div class=\"firmas-grid\">" + tarjetas_firma(x.firmantes, false) + "</div>";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Centrado>) {
                    h += "<p style=\"text-align:center;\">" + fragmentos_a_html(x.fragmentos) + "</p>\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Regla>) {
                    h += "<hr style=\"border:none;border-top:1px solid #CBD5E1;margin:14px 0;\">";
                } else {
                    // The last branch takes whatever the others did not, and this assertion lets
                    // just one type through. A new alternative in the variant therefore stops the
                    // build here instead of being printed as a page break.
                    static_assert(std::is_same_v<E, ElementoLatex::SaltoPagina>);
                    h += "<div class=\"page-break\"></div>";
                }
            },
            e.variante);
    }
}

// Maps A to Z by arithmetic and leaves other bytes alone, so the result does not depend on the
// locale and UTF-8 sequences survive unchanged.
std::string minusculas_ascii(std::string_view t) {
    std::string r(t);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

}  // namespace

// Turns styled text runs into inline markup, one element per run and none for normal text. Runs
// are closed before the next one starts, so tags cannot overlap. The caller supplies the
// surrounding block, such as a paragraph or a list item.
std::string fragmentos_a_html(std::span<const FragmentoTexto> fragmentos) {
    std::string h;
    for (const FragmentoTexto& f : fragmentos) {
        std::string t;
        // Escaping comes first and the br tags are added to its result. In the opposite order the
        // tags themselves would be escaped and appear as text.
        for (char c : escapar_html(f.texto)) {
            if (c == '\n') t += "<br>";
            else t.push_back(c);
        }
        using T = EstiloFragmento::Tipo;
        switch (f.estilo.tipo) {
            case T::Normal: h += t; break;
            case T::Negrita: h += "<strong>" + t + "</strong>"; break;
            case T::Cursiva: h += "<em>" + t + "</em>"; break;
            case T::Subrayado: h += "<u>" + t + "</u>"; break;
            case T::Monoespaciado: h += "<code>" + t + "</code>"; break;
            case T::Color: {
                const std::string& c = f.estilo.color;
                // Accepts the colour with or without its hash: "1E293B" and "#1E293B" give the
                // same style. An empty colour becomes a lone "#", which browsers discard as
                // invalid, so that run keeps the inherited colour and is merely bolder.
                const std::string color = !c.empty() && c.front() == '#' ? c : "#" + c;
                h += "<span style=\"color:" + escapar_html(color) + ";font-weight:600;\">" + t + "</span>";
                break;
            }
            case T::Grande: h += "<span style=\"font-size:1.18em;\">" + t + "</span>"; break;
            case T::Pequena: h += "<span style=\"font-size:0.88em;color:#64748B;\">" + t + "</span>"; break;
            case T::Matematica: h += "<span class=\"math-inline\">" + t + "</span>"; break;
        }
    }
    return h;
}

// Standard base64 with padding: three bytes form a 24-bit number that is cut into four 6-bit
// indexes into the alphabet. "Man" gives "TWFu", and empty input gives an empty string.
std::string codificar_base64(std::string_view bytes) {
    static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    // Rounds up to whole groups of three, which is the exact output length: 4 bytes make (4 + 2) /
    // 3 = 2 groups, so 8 characters.
    r.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 3 <= size because size - 3 would wrap around to a huge unsigned number for
    // inputs shorter than three bytes.
    for (; i + 3 <= bytes.size(); i += 3) {
        // The inner cast to an unsigned byte is needed where char is signed: a byte such as 0x89
        // would otherwise widen with its upper bits set and spoil the neighbouring positions.
        const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16 | std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 |
                                std::uint8_t(bytes[i + 2]);
        r += kAlfabeto[v >> 18 & 63];
        r += kAlfabeto[v >> 12 & 63];
        r += kAlfabeto[v >> 6 & 63];
        r += kAlfabeto[v & 63];
    }
    const std::size_t resto = bytes.size() - i;
    // One byte left over gives 8 bits, so two characters and two padding signs. For "M" (77) the
    // indexes are 77 >> 2 = 19 and (77 & 3) << 4 = 16, hence "TQ==".
    if (resto == 1) {
        const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        r += kAlfabeto[v >> 18 & 63];
        r += kAlfabeto[v >> 12 & 63];
        r += "==";
    } else if (resto == 2) {
        // Two bytes left over give 16 bits, so three characters and one padding sign; the missing
        // low bits are zero. "Ma" becomes "TWE=".
        const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16 | std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        r += kAlfabeto[v >> 18 & 63];
        r += kAlfabeto[v >> 12 & 63];
        r += kAlfabeto[v >> 6 & 63];
        r += '=';
    }
    return r;
}

// Requires the extension and the first bytes to agree, so a PNG renamed to jpg yields nullopt. The
// extension is expected without its dot and in any letter case. The views returned point at string
// literals and stay valid after the call.
std::optional<std::string_view> tipo_medio_logo(std::string_view extension, std::string_view b) {
    const std::string ext = minusculas_ascii(extension);
    if (ext == "png") {
        if (b.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) return "image/png";
    } else if (ext == "jpg" || ext == "jpeg") {
        if (b.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    } else if (ext == "webp") {
        // A WebP file starts with "RIFF", four bytes of length and then "WEBP" at offset 8. The
        // size test must come first, since substr throws when the offset lies beyond the end.
        if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return "image/webp";
    } else if (ext == "svg") {
        std::string_view t = b;
        // SVG is text and has no fixed signature, so a UTF-8 byte order mark and leading white
        // space are skipped before looking for an opening. The mark can only stand at the very
        // start, which is why it is removed before the spaces.
        if (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
            t.remove_prefix(1);
        if (t.starts_with("<?xml") || t.starts_with("<svg") || t.starts_with("<!--")) return "image/svg+xml";
    }
    return std::nullopt;
}

// Returns the finished img tag, or an empty string as soon as any step fails. A missing, oversized
// or unrecognised logo therefore never stops the export; the report simply appears without it.
std::string etiqueta_logo(std::string_view ruta_logo) {
    const std::string_view recortada = tabro::recortar(ruta_logo);
    if (recortada.empty()) return {};
    const std::filesystem::path ruta{std::string(recortada)};
    // A path without an extension goes on with an empty one, which tipo_medio_logo matches to no
    // format, so it ends without a logo.
    const std::string ext = tabro::extension_de_ruta(ruta.native()).value_or("");
    std::error_code ec;
    // The overloads taking an error code report failure through ec instead of throwing, so an
    // unreadable path leads to the empty result as well.
    if (!std::filesystem::is_regular_file(ruta, ec)) return {};
    const auto tamano = std::filesystem::file_size(ruta, ec);
    // Refuses empty and too large files from their recorded size, before a buffer is allocated or
    // the file is opened.
    if (ec || tamano == 0 || tamano > kMaxBytesLogo) return {};
    std::ifstream entrada(ruta, std::ios::binary);
    if (!entrada) return {};
    // Never more than the limit, whatever the file grew to since its size was read.
    std::string bytes(kMaxBytesLogo + 1, '\0');
    // A file shorter than the buffer puts the stream in a failed state, which is the normal case
    // here. The count from gcount decides instead: a full buffer means limit + 1 bytes were there,
    // and the next check turns the file down.
    entrada.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(entrada.gcount()));
    if (bytes.empty() || bytes.size() > kMaxBytesLogo) return {};
    const auto tipo = tipo_medio_logo(ext, bytes);
    if (!tipo) return {};
    // Nothing here needs escaping: the media type is one of the fixed literals, and the base64
    // alphabet has no quotes or angle brackets.
    return "<img class=\"logo-portada\" src=\"data:" + std::string(*tipo) + ";base64," + codificar_base64(bytes) +
           "\" alt=\"Logo\">";
}

// Builds the page from top to bottom in a single string: style sheet, heading, optional index,
// sections in their given order, footer. Tags opened in one statement are often closed in a later
// one, so moving a block can unbalance the markup.
std::string generar_html_reporte(const ReporteCompilado& r, const OpcionesHtml& opciones) {
    const Paleta p = paleta(r);
    std::string h;
    // Just a starting capacity that saves early reallocations; an embedded logo or long tables
    // make the string grow past it.
    h.reserve(28 * 1024);
    // Declares UTF-8 because accented literals, such as the quality table's headers, and the
    // report's texts are copied in byte for byte.
    h += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"UTF-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n";
    h += "<title>" + escapar_html(r.titulo) + "</title>\n<style>\n" + hoja_estilo(p) + "</style>\n</head>\n<body>\n";
    h += "<main class=\"hoja\">\n  <header class=\"encabezado\">\n    <div>\n";
    // The logo file is touched on disk only if the caller has set logo_confirmado. Without it the
    // path is ignored, even a valid one, and the page has no image.
    const std::string logo = opciones.logo_confirmado ? etiqueta_logo(r.ruta_logo) : std::string();
    h += (logo.empty() ? std::string() : "      " + logo) + "\n";
    h += "      <div class=\"org\">" + escapar_html(r.organizacion) + "</div>\n";
    h += "      <h1>" + escapar_html(r.titulo) + "</h1>\n";
    h += "      <p class=\"subtitulo\">" + escapar_html(r.subtitulo) + "</p>\n    </div>\n";
    h += "    <div class=\"autor-bloque\">\n";
    const std::string_view etiqueta = tabro::recortar(r.estilo_doc.etiqueta_clasificacion);
    // The label is trimmed first, so one made of blanks counts as empty and draws no coloured
    // badge; a bare line break remains in its place.
    h += (etiqueta.empty() ? std::string()
                           : "      <div class=\"badge-clasif\">" + escapar_html(etiqueta) + "</div>") +
         "\n";
    h += "      <div><strong>Autor:</strong> " + escapar_html(r.autor) + "</div>\n";
    h += "      <div><strong>Tema:</strong> " + escapar_html(p.tema) + "</div>\n    </div>\n  </header>\n";
    // Both conditions matter: with the option on but no entries, an empty box titled "Contenido"
    // would be drawn. The ordered list numbers the entries, so the strings are written as they
    // are.
    if (r.estilo_doc.mostrar_indice_contenido && !r.indice_contenido.empty()) {
        h += "<nav class=\"indice-box\"><h3>Contenido</h3><ol>";
        for (const std::string& e : r.indice_contenido) h += "<li>" + escapar_html(e) + "</li>";
        h += "</ol></nav>\n";
    }
    for (const SeccionCompilada& seccion : r.secciones) {
        // Same scheme as elementos_html, one compile-time branch per section type. Each branch
        // must close the tags it opens, because the next section is appended straight after it.
        std::visit(
            [&]<class S>(const S& s) {
                if constexpr (std::is_same_v<S, SeccionCompilada::Portada>) {
                    h += "<section>\n";
                    if (!en_blanco(s.texto_introduccion)) h += "<p>" + escapar_html(s.texto_introduccion) + "</p>\n";
                    if (s.mostrar_metadatos) {
                        h += "<div class=\"meta-grid\">\n  <span class=\"pill\"><strong>Origen:</strong> " +
                             escapar_html(s.fuente) + "</span>\n  <span class=\"pill\"><strong>Registros:</strong> " +
                             tabro::formatear_numero_miles(double(s.filas), 0) +
                             "</span>\n  <span class=\"pill\"><strong>Columnas:</strong> " + std::to_string(s.columnas) +
                             "</span>\n  <span class=\"pill\"><strong>Completitud:</strong> " +
                             decimales(s.completitud, 1) + "%</span>\n</div>\n";
                    }
                    h += "</section>\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Kpis>) {
                    h += "<section>\n<h2>" + escapar_html(s.titulo) + "</h2>\n<div class=\"kpis\">\n";
                    for (const KpiCompilado& k : s.valores)
                        h += "<div class=\"kpi-card\">\n  <div class=\"kpi-tit\">" + escapar_html(k.titulo) +
                             "</div>\n  <div class=\"kpi-val\">" + escapar_html(k.valor) +
                             "</div>\n  <div class=\"kpi-det\">" + escapar_html(k.detalle) + "</div>\n</div>\n";
                    h += "</div>\n</section>\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::TablaAgrupada>) {
                    h += "<section>\n<h2>" + escapar_html(s.titulo) + "</h2>\n<table><thead><tr><th>" +
                         escapar_html(s.col_vudiv) + "</th><th class=\"num\">Reg.</th><th class=\"num\">" +
                         escapar_html(s.etiqueta_valor) + "</th><th class=\"num\">%</th>\n";
                    if (s.incluir_barras_visuales) h += "<th>Peso</th>";
                    h += "</tr></thead><tbody>\n";
                    // The percentage column divides by this value while the bars divide by m, so
                    // the two scales differ. With a divisor of 90, rows of 60 and 30 read 66.7%
                    // and 33.3%, yet their bars are 100.0% and 50.0% wide.
                    const double t = detalle::divisor_total(s.total);
                    double m = 0;
                    // Finds the largest magnitude, which becomes the full bar. Negative values
                    // count by their size: with 50 and -200, m is 200 and the row of 50 gets a
                    // quarter of the track.
                    for (const FilaAgrupada& f : s.filas)
                        if (!std::isnan(f.valor)) m = std::max(m, std::fabs(f.valor));
                    // Keeps the divisor above zero when the table is empty or holds nothing but
                    // zeros; those rows then get bars of zero width.
                    m = std::max(m, 1e-9);
                    for (const FilaAgrupada& f : s.filas) {
                        h += "<tr><td>" + escapar_html(f.etiqueta) + "</td><td class=\"num\">" +
                             std::to_string(f.conteo) + "</td><td class=\"num\">" +
                             escapar_html(tabro::formatear_numero_miles(f.valor, 2)) + "</td><td class=\"num\">" +
                             decimales(f.valor / t * 100.0, 1) + "%</td>";
                        if (s.incluir_barras_visuales) {
                            // Negative values are raised to zero, so they draw no bar, and the
                            // result is capped at the full track.
                            double ancho = std::min(std::max(f.valor, 0.0) / m * 100.0, 100.0);
                            // A NaN value passes through max and min in this argument order, and
                            // an infinite one gives infinity over infinity, which is NaN too. Both
                            // end as an empty bar instead of an invalid width in the style.
                            if (std::isnan(ancho)) ancho = 0;
                            h += "<td><div class=\"barra-wrap\"><div class=\"barra-fill\" style=\"width:" +
                                 decimales(ancho, 1) + "%;\"></div></div></td>";
                        }
                        h += "</tr>\n";
                    }
                    h += "</tbody></table>\n</section>\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Calidad>) {
                    h += "<section>\n<h2>" + escapar_html(s.titulo) +
                         "</h2>\n<table><thead><tr><th>Columna</th><th>Tipo</th><th class=\"num\">Completitud</th>"
                         "<th class=\"num\">Vacíos</th><th class=\"num\">Únicos</th><th>Resumen / Rango</th></tr></thead>"
                         "<tbody>\n";
                    for (const FilaCalidad& f : s.filas)
                        h += "<tr><td>" + escapar_html(f.columna) + "</td><td>" + escapar_html(f.tipo) +
                             "</td><td class=\"num\">" + decimales(f.completitud, 1) + "%</td><td class=\"num\">" +
                             std::to_string(f.vacios) + "</td><td class=\"num\">" + std::to_string(f.unicos) +
                             "</td><td>" + escapar_html(f.rango_top) + "</td></tr>\n";
                    h += "</tbody></table>\n</section>\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Muestra>) {
                    // Shows how much of the data the sample covers, for instance "(20 de 1500
                    // filas)": the first number counts the rows really printed, the second comes
                    // from the compiled report.
                    h += "<section>\n<h2>" + escapar_html(s.titulo) + " <small style=\"color:#64748B;font-weight:400;\">(" +
                         std::to_string(s.filas.size()) + " de " + std::to_string(s.total_filas) +
                         " filas)</small></h2>\n<table><thead><tr>\n";
                    for (const std::string& c : s.encabezados) h += "<th>" + escapar_html(c) + "</th>";
                    h += "</tr></thead><tbody>\n";
                    for (const auto& fila : s.filas) {
                        h += "<tr>";
                        for (const std::string& c : fila) h += "<td>" + escapar_html(c) + "</td>";
                        h += "</tr>\n";
                    }
                    h += "</tbody></table>\n</section>\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Nota>) {
                    h += "<section>\n<h2>" + escapar_html(s.titulo) + "</h2>\n<div class=\"nota-box\">" +
                         escapar_html(s.contenido) + "</div>\n</section>\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Destacado>) {
                    h += "<section>\n" + caja_destacado(s.nivel, p.superficie, s.titulo, s.contenido, true) +
                         "</section>\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Firmas>) {
                    h += "<section>\n<h2>" + escapar_html(s.titulo) + "</h2>\n<div class=\"firmas-grid\">\n" +
                         tarjetas_firma(s.firmantes, true) + "</div>\n</section>\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::SaltoPagina>) {
                    h += "<div class=\"page-break\"></div>\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::BloqueLatex>) {
                    h += "<section>\n";
                    // The heading needs the flag and a title that is not blank, so a block can run
                    // on without a heading or an empty accent bar.
                    if (s.mostrar_titulo && !en_blanco(s.titulo)) h += "<h2>" + escapar_html(s.titulo) + "</h2>\n";
                    elementos_html(h, s.elementos, p);
                    h += "</section>\n";
                } else {
                    // Guards the final branch as in elementos_html: a section type added to the
                    // variant fails to compile here until it gets a branch of its own.
                    static_assert(std::is_same_v<S, SeccionCompilada::Aviso>);
                    h += "<section>\n<h2>" + escapar_html(s.titulo) + "</h2>\n<p style=\"color:#64748B;\">" +
                         escapar_html(s.mensaje) + "</p>\n</section>\n";
                }
            },
            seccion.variante);
    }
    h += "  <footer><span>" + escapar_html(r.pie_pagina) +
         "</span><span>Suite Velto • Velto Dossa</span></footer>\n</main>\n</body>\n</html>\n";
    return h;
}

// The page is complete in memory before any writing begins, and the outcome of the write is handed
// to the caller unchanged. A logo that could not be embedded is not reported as an error.
std::expected<void, ErrorTabla> exportar_reporte_html(const std::filesystem::path& ruta, const ReporteCompilado& r,
                                                      const OpcionesHtml& opciones) {
    return tabro::escribir_archivo_atomico(ruta, generar_html_reporte(r, opciones));
}

}  // namespace dossa
