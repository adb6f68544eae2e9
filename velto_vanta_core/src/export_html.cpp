// The offline HTML page of a dashboard: head and style sheet, one section per page with its
// filter chips and cards in grid or free layout, and the body of every card.
#include "velto_vanta_core/export_html.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vanta {

namespace {

// ---- Texts and numbers ----------------------------------------------------------------------

// A text from the document or the data, ready for the page: ill-formed UTF-8 replaced, the
// special characters escaped.
std::string esc(std::string_view s) {
    // Repair comes before escaping, so the escape always works on well-formed text; a valid text
    // skips the extra copy. Texts are measured and cut before they reach this function, because an
    // escaped "&amp;" would count as five characters and could be split in the middle.
    if (!tabro::utf8_valido(s)) return tabro::escapar_html(tabro::utf8_con_reemplazo(s));
    return tabro::escapar_html(s);
}

// Fixed decimals for coordinates and sizes; a value that is not finite is drawn at 0.
std::string fijo(double x, unsigned decimales) { return tabro::numero_fijo(std::isfinite(x) ? x : 0.0, decimales); }

// A number a reader sees, grouped in thousands; "—" when it is not finite.
std::string agrupado(double x, unsigned decimales) {
    // The result goes into the page without esc, so it has to stay free of characters that are
    // special in HTML.
    return std::isfinite(x) ? tabro::formatear_numero_miles(x, decimales) : "—";
}

// ---- Text widths in the pictures -------------------------------------------------------------

// Advance widths (in ems) of DejaVu Sans, the sans face a desktop without Segoe UI draws the
// page in and wider than most, for the printable ASCII characters from the space on.
constexpr double kAnchosAscii[95] = {
    0.318, 0.401, 0.460, 0.838, 0.636, 0.950, 0.780, 0.275, 0.390, 0.390, 0.500, 0.838, 0.318, 0.361, 0.318, 0.337,
    0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.337, 0.337, 0.838, 0.838, 0.838, 0.531,
    1.000, 0.684, 0.686, 0.698, 0.770, 0.632, 0.575, 0.775, 0.752, 0.295, 0.295, 0.656, 0.557, 0.863, 0.748, 0.787,
    0.603, 0.787, 0.695, 0.635, 0.611, 0.732, 0.684, 0.989, 0.685, 0.611, 0.685, 0.390, 0.337, 0.390, 0.838, 0.500,
    0.500, 0.613, 0.635, 0.550, 0.635, 0.615, 0.352, 0.635, 0.634, 0.278, 0.278, 0.579, 0.278, 0.974, 0.634, 0.612,
    0.635, 0.635, 0.411, 0.521, 0.392, 0.634, 0.592, 0.818, 0.592, 0.592, 0.525, 0.636, 0.337, 0.636, 0.838};

// An estimate of a text's width in a picture's units at a font size; any other character
// counts as a wide letter. Labels and captions are thinned or shortened by it, so none runs
// into the next or past the picture's edge.
double ancho_svg(std::string_view texto, double tam) {
    // The loop has no step of its own: siguiente_codigo moves i past the character it reads. At
    // size 11, "10" measures (0.636 + 0.636) * 11 = 13.992. An empty text measures 0.
    double ems = 0;
    for (std::size_t i = 0; i < texto.size();) {
        const char32_t c = tabro::siguiente_codigo(texto, i);
        // The test keeps the index between 0 and 94, the bounds of the table. Control characters,
        // DEL and everything beyond ASCII take the flat 0.7.
        ems += c >= 0x20 && c < 0x7F ? kAnchosAscii[c - 0x20] : 0.7;
    }
    return ems * tam;
}

// The text as it fits in `ancho` at that size: whole, or shortened with "..." (at least the
// "..." stays).
std::string ajustado_svg(std::string_view texto, double tam, double ancho) {
    if (ancho_svg(texto, tam) <= ancho) return std::string(texto);
    // The longest beginning that fits with "..." after it, at most four characters short of
    // the whole, found in one walk: the widths add up letter by letter.
    const double punto = kAnchosAscii['.' - 0x20];
    // Counted in characters, not bytes, as k is, so that the limit and the final cut use the same
    // unit for accented letters.
    const std::size_t total = tabro::contar_caracteres(texto);
    double ems = 0;
    std::size_t k = 0;
    // With ten characters k can reach 6 at most, which gives nine with the dots. A text of four
    // characters or fewer does not enter the loop, so when it does not fit it comes back as the
    // bare "...".
    for (std::size_t i = 0; k + 5 <= total;) {
        const char32_t c = tabro::siguiente_codigo(texto, i);
        // The same width rule as in ancho_svg. The two have to change together, or a text
        // shortened here would no longer measure within the limit there.
        const double con = ems + (c >= 0x20 && c < 0x7F ? kAnchosAscii[c - 0x20] : 0.7);
        // No width is negative, so once a character does not fit no longer beginning can fit
        // either. A negative `ancho` stops at the first character and leaves "...".
        if ((con + punto + punto + punto) * tam > ancho) break;
        ems = con;
        ++k;
    }
    return std::string(tabro::primeros_caracteres(texto, k)) + "...";
}

// A caption measured with its bullets as "•", written with them as "&bull;".
std::string con_bull(std::string_view t) {
    // This escapes nothing except the bullet, so it suits captions built from fixed words and
    // numbers, not texts taken from the data.
    std::string r;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // The bullet takes three bytes in UTF-8: two are skipped here and the third by the loop's
        // own step. Near the end substr returns a shorter piece, which simply does not match.
        if (t.substr(i, 3) == "•") {
            r += "&bull;";
            i += 2;
        } else {
            r += t[i];
        }
    }
    return r;
}

// The widest a caption at the foot of a 560-wide picture may be from its left end at `x`.
double hueco_pie(double x) { return 560 - x - 4; }

// ---- Export colours ----------------------------------------------------------------------

struct ColoresExport {
    // The rows of kColoresExport are filled by position, so this order is also the order of the
    // colours in each row.
    ColorRgb elev, borde, texto, tenue, vanta;
};

// The row number is the numeric value of the theme, so a new theme needs its row at the matching
// place. A row missing at the end would still compile and leave that theme with default colours.
constexpr ColoresExport kColoresExport[kNumTemas] = {
    {{0x1F, 0x27, 0x32}, {0x2D, 0x38, 0x46}, {0xED, 0xF2, 0xF7}, {0x8B, 0x9B, 0xAF}, {0x38, 0x98, 0xEC}},
    {{0xEA, 0xEF, 0xF5}, {0xCB, 0xD5, 0xE1}, {0x1E, 0x29, 0x3B}, {0x64, 0x74, 0x8B}, {0x25, 0x63, 0xEB}},
    {{0x1B, 0x31, 0x57}, {0x26, 0x42, 0x70}, {0xED, 0xF2, 0xF7}, {0x94, 0xAE, 0xD6}, {0x00, 0xB8, 0xD4}},
    {{0x18, 0x39, 0x31}, {0x22, 0x52, 0x45}, {0xED, 0xF2, 0xF7}, {0x8B, 0xB8, 0xAA}, {0x28, 0xB4, 0x72}},
    {{0x2E, 0x26, 0x1C}, {0x47, 0x3A, 0x2A}, {0xED, 0xF2, 0xF7}, {0xBA, 0xA8, 0x92}, {0xF5, 0x7C, 0x00}},
    {{0x1D, 0x22, 0x30}, {0x38, 0x43, 0x59}, {0xFF, 0xFF, 0xFF}, {0xB8, 0xC4, 0xD8}, {0xE5, 0xA9, 0x3B}},
    {{0x24, 0x2E, 0x52}, {0x32, 0x40, 0x6E}, {0xED, 0xF2, 0xF7}, {0xA5, 0xB4, 0xFC}, {0x5C, 0x6B, 0xC0}},
    {{0x21, 0x36, 0x2A}, {0x2F, 0x4C, 0x3C}, {0xED, 0xF2, 0xF7}, {0x86, 0xEF, 0xAC}, {0x9C, 0xCC, 0x65}},
    {{0x1C, 0x36, 0x3E}, {0x29, 0x4C, 0x57}, {0xED, 0xF2, 0xF7}, {0x8C, 0xE0, 0xEB}, {0x2D, 0xC4, 0xC4}},
    {{0x36, 0x24, 0x1C}, {0x52, 0x37, 0x2B}, {0xED, 0xF2, 0xF7}, {0xFD, 0xBA, 0x74}, {0xF5, 0x7C, 0x00}},
    {{0x35, 0x21, 0x2C}, {0x4F, 0x31, 0x42}, {0xED, 0xF2, 0xF7}, {0xFD, 0xA4, 0xAF}, {0xE0, 0x64, 0x7A}},
    {{0x2B, 0x25, 0x49}, {0x40, 0x37, 0x6B}, {0xED, 0xF2, 0xF7}, {0xC4, 0xB5, 0xFD}, {0xA8, 0x7C, 0xF0}},
    {{0x27, 0x2B, 0x33}, {0x3B, 0x41, 0x4D}, {0xED, 0xF2, 0xF7}, {0x9C, 0xA3, 0xAF}, {0x78, 0x90, 0x9C}},
    {{0xEC, 0xE5, 0xD5}, {0xD2, 0xC7, 0xB0}, {0x2B, 0x26, 0x1E}, {0x6E, 0x64, 0x54}, {0xF5, 0x7C, 0x00}},
};

// These seven become the variables of the :root rule, through which the style sheet gets its
// colours. The pictures get theirs as hex values instead, apart from the patch behind the bar
// figures.
struct ColoresPagina {
    ColorRgb bg, card, elev, border, text, muted, vanta;
};

// A custom colour of the dashboard wins over the theme for background, card, text and accent. The
// raised surface, the border and the muted text have no override and come straight from the
// theme's row.
ColoresPagina colores_pagina(const EstiloDashboard& e) {
    // A theme value past the end of the table takes its last row instead of reading beyond it.
    const auto i = std::min<std::size_t>(static_cast<std::size_t>(e.tema), kNumTemas - 1);
    const PaletaTema p = paleta(e.tema);
    const ColoresExport& x = kColoresExport[i];
    // The first two entries of the palette serve as page background and card; the other colours
    // come from the export table.
    return {e.color_fondo_custom.value_or(p[0]), e.color_tarjeta_custom.value_or(p[1]), x.elev, x.borde,
            e.color_texto_custom.value_or(x.texto), x.tenue, e.color_acento_custom.value_or(x.vanta)};
}

// Indexed by the position of the active alternative in the widget type's variant. The order here
// must follow that variant, and an alternative added there needs a label here.
constexpr std::string_view kEtiquetasTipo[] = {
    "Tarjeta KPI", "Barras", "Pareto 80/20", "Dona", "Tendencia", "Línea de Tiempo", "Histograma",
    "Barras por Segmento", "Matriz de Calor 2D", "Dispersión", "Tabla Dinámica",
};

// Indexed by the numeric value of the granularity, from the finest to the coarsest.
constexpr std::string_view kNombresGranularidad[] = {"Día", "Semana", "Mes", "Trimestre", "Año"};

// The grid-N and span-N classes are put together by exportar_dashboard_html from numbers between 1
// and 3, so a wider grid would need new rules here. The `!important` marks in the narrow layout
// are needed because free cards carry position and size in inline styles, which would otherwise
// win. Pictures have `overflow: visible`, so whatever leaves the viewBox is still drawn and can
// run over its neighbours.
constexpr std::string_view kHojaEstilo = R"(    * { box-sizing: border-box; }
    body { margin: 0; padding: 24px; background: var(--bg); color: var(--text); font-family: "Segoe UI", system-ui, -apple-system, sans-serif; line-height: 1.45; }
    .contenedor { max-width: 1440px; margin: 0 auto; }
    .cabecera { display: flex; flex-wrap: wrap; justify-content: space-between; align-items: center; gap: 12px; padding: 18px 22px; background: var(--card); border: 1px solid var(--border); border-radius: 10px; margin-bottom: 22px; }
    .marca { display: inline-block; padding: 3px 10px; border-radius: 999px; background: rgba(56, 152, 236, 0.16); color: var(--vanta); font-size: 12px; font-weight: 700; letter-spacing: 0.4px; margin-bottom: 4px; }
    h1 { margin: 0; font-size: 22px; font-weight: 700; }
    .meta-origen { color: var(--muted); font-size: 13px; }
    .pagina { margin-bottom: 32px; }
    .titulo-pagina { font-size: 17px; font-weight: 600; margin: 0 0 10px 0; padding-bottom: 6px; border-bottom: 1px solid var(--border); display: flex; justify-content: space-between; flex-wrap: wrap; gap: 8px; }
    .chips-filtros { display: flex; flex-wrap: wrap; gap: 6px; margin-bottom: 14px; }
    .chip { font-size: 12px; background: var(--elev); border: 1px solid var(--border); padding: 3px 9px; border-radius: 999px; color: var(--muted); }
    .grid-1 { display: grid; grid-template-columns: minmax(0, 1fr); gap: 16px; }
    .grid-2 { display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); gap: 16px; }
    .grid-3 { display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); gap: 16px; }
    .span-1 { grid-column: span 1; }
    .span-2 { grid-column: span 2; }
    .span-3 { grid-column: span 3; }
    .lienzo-libre { position: relative; width: 100%; overflow-x: auto; }
    .lienzo-libre-track { position: relative; }
    .widget-libre { position: absolute; overflow: hidden; }
    @media (max-width: 960px) {
      .grid-2, .grid-3 { grid-template-columns: minmax(0, 1fr); }
      .span-1, .span-2, .span-3 { grid-column: span 1; }
    }
    @media (max-width: 860px) {
      .lienzo-libre-track { min-width: 0 !important; min-height: auto !important; display: flex; flex-direction: column; gap: 16px; }
      .widget-libre { position: static !important; width: 100% !important; height: auto !important; }
    }
    .widget { background: var(--card); border: 1px solid var(--border); border-radius: 10px; padding: 16px; display: flex; flex-direction: column; gap: 8px; min-width: 0; }
    .grid-1 > .widget, .grid-2 > .widget, .grid-3 > .widget { overflow-x: auto; }
    .w-head { display: flex; justify-content: space-between; align-items: baseline; gap: 8px; }
    .w-titulo { font-size: 15px; font-weight: 600; margin: 0; }
    .w-tipo { font-size: 11px; color: var(--muted); }
    .w-sub { font-size: 12px; color: var(--muted); margin: 0; }
    .kpi-val { font-size: 32px; font-weight: 700; margin: 4px 0; }
    .kpi-det { font-size: 12px; color: var(--muted); }
    .barra-meta-bg { height: 7px; border-radius: 4px; background: var(--elev); overflow: hidden; margin-top: 4px; }
    .barra-meta-fill { height: 100%; border-radius: 4px; }
    svg { width: 100%; height: auto; display: block; overflow: visible; }
    .fondo-valor { fill: var(--card); }
    table.pivot { width: 100%; border-collapse: collapse; font-size: 13px; }
    table.pivot th, table.pivot td { padding: 7px 8px; border-bottom: 1px solid var(--border); text-align: left; }
    table.pivot th { color: var(--muted); font-weight: 600; font-size: 12px; }
    table.pivot td.num, table.pivot th.num { text-align: right; font-variant-numeric: tabular-nums; }
    .dona-wrap { display: flex; flex-wrap: wrap; align-items: center; gap: 16px; }
    .dona-svg { flex: 0 0 180px; width: 180px; }
    .dona-leyenda { flex: 1 1 180px; display: flex; flex-direction: column; gap: 5px; font-size: 12.5px; }
    .ley-fila { display: flex; align-items: center; justify-content: space-between; gap: 8px; }
    .ley-izq { display: flex; align-items: center; gap: 7px; min-width: 0; }
    .ley-dot { width: 10px; height: 10px; border-radius: 50%; flex-shrink: 0; }
    .ley-etiq { overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
    .pie-suite { text-align: center; color: var(--muted); font-size: 12px; margin-top: 24px; }
)";

// ---- Card bodies -----------------------------------------------------------------------------

struct Cuerpo {
    // A reference to the caller's page, which is why the const call operators can append to it.
    // Each overload serves one alternative of the data variant, and std::visit does not compile if
    // an alternative has no matching overload.
    std::string& h;
    // Also a reference: the colours have to outlive the visit. The accent belongs to the widget
    // being drawn, the rest to the page.
    const ColoresCuerpo& c;

    void operator()(const DatosWidget::TarjetaKpi& d) const {
        h += "<div class=\"kpi-val\" style=\"color: " + color_hex(c.acento) + ";\">" + esc(d.texto_valor) +
             "</div>\n<div class=\"kpi-det\">" + esc(d.detalle) + "</div>\n";
        // The bar needs both the goal and the progress; with either one missing the card ends at
        // its detail line.
        if (d.meta_objetivo && d.progreso) {
            // A progress that is not a number counts as none.
            const double p = std::isnan(*d.progreso) ? 0.0 : std::clamp(static_cast<double>(*d.progreso) * 100, 0.0, 999.9);
            // The fill stops at 100 % while the text may go on to 999.9. A progress of 1.25 draws
            // a full bar and reads "125.0%"; a negative one draws an empty bar and reads "0.0%".
            h += "<div class=\"barra-meta-bg\"><div class=\"barra-meta-fill\" style=\"width: " + fijo(std::min(p, 100.0), 1) +
                 "%; background: " + color_hex(c.acento) + ";\"></div></div>\n<div class=\"kpi-det\">Meta: " +
                 agrupado(*d.meta_objetivo, 2) + " (" + fijo(p, 1) + "%)</div>\n";
        }
    }

    void operator()(const DatosWidget::BarrasCategoria& d) const {
        const std::size_t n = d.filas.size();
        // Each row takes 24 units and 24 more at the foot hold the caption of the average: three
        // rows give 96, one row is raised from 48 to 60.
        const double H = std::max(24.0 * static_cast<double>(n) + 24, 60.0);
        double S = 0;
        // The scale starts from the largest magnitude, so negative values count too. fmax passes
        // over values that are not numbers.
        for (const auto& f : d.filas) S = std::fmax(S, std::fabs(f.valor));
        // Goal and average may widen the scale, so their lines fall inside the area of the bars.
        // With bars up to 80 and a goal of 100, S is 100 and the longest bar covers four fifths of
        // the width.
        if (d.meta_referencia && *d.meta_referencia > S) S = *d.meta_referencia;
        if (d.promedio > S) S = d.promedio;
        // Keeps the divisions by S defined when there are no rows or every value is zero.
        S = std::fmax(S, 1e-9);
        // A bar at full scale is 334 long; with S = 200 a value of 50 gives 83.5. Negative values
        // and very small ones get a stub of 2, so the row still shows a mark.
        const auto ancho_barra = [&](const auto& f) { return std::max(std::max(f.valor, 0.0) / S * 334, 2.0); };
        h += "<svg viewBox=\"0 0 560 " + fijo(H, 0) + "\">";
        // First pass, labels and bars. A label is cut to 21 characters, then to the width that is
        // really free, and escaped last.
        for (std::size_t i = 0; i < n; ++i) {
            const auto& f = d.filas[i];
            const double y = 24.0 * static_cast<double>(i);
            // Ending at 140, a label wider than that would leave the picture at its left edge.
            h += "<text x=\"140\" y=\"" + fijo(y + 18, 1) + "\" text-anchor=\"end\" fill=\"" + color_hex(c.tenue) +
                 "\" font-size=\"11\">" + esc(ajustado_svg(truncar_etiqueta(f.categoria, 21), 11, 136)) + "</text>";
            h += "<rect x=\"148\" y=\"" + fijo(y + 7, 1) + "\" width=\"" + fijo(ancho_barra(f), 1) +
                 "\" height=\"15\" rx=\"3\" fill=\"" + color_hex(c.acento) + "\"></rect>";
        }
        // Receives the same S and H as the bars, without which the lines would not line up with
        // them.
        lineas_referencia_barras(d, S, H);
        // The values last, each on a patch of the card's colour: the average and goal lines
        // pass over the bars but behind every figure, which stays readable.
        for (std::size_t i = 0; i < n; ++i) {
            const auto& f = d.filas[i];
            const double y = 24.0 * static_cast<double>(i);
            // The figure starts 6 past the end of its bar, which itself starts at 148.
            const double x = 154 + ancho_barra(f);
            const std::string valor = agrupado(f.valor, 2);
            // The patch reaches 3 units past the estimated text on both sides: it starts at x - 3
            // and is 6 wider than the figure. Its colour comes from the style sheet, so it follows
            // a custom card colour.
            h += "<rect class=\"fondo-valor\" x=\"" + fijo(x - 3, 1) + "\" y=\"" + fijo(y + 6, 1) + "\" width=\"" +
                 fijo(ancho_svg(valor, 11) + 6, 1) + "\" height=\"17\" rx=\"3\"></rect>";
            h += "<text x=\"" + fijo(x, 1) + "\" y=\"" + fijo(y + 18, 1) + "\" fill=\"" + color_hex(c.texto) +
                 "\" font-size=\"11\">" + valor + "</text>";
        }
        h += "</svg>\n";
    }

    // The dashed average line with its caption under the bars, and the goal line.
    void lineas_referencia_barras(const DatosWidget::BarrasCategoria& d, double S, double H) const {
        // The comparison also leaves out an average that is not a number.
        if (d.promedio > 0 && d.mostrar_linea_promedio) {
            // The same mapping as the bars: 148 is the zero of the scale and 334 its length. An
            // average of 50 on a scale of 200 stands at 231.5, exactly where a bar of 50 ends.
            const double x = std::min(d.promedio / S, 1.0) * 334 + 148;
            h += "<line x1=\"" + fijo(x, 1) + "\" y1=\"4.0\" x2=\"" + fijo(x, 1) + "\" y2=\"" + fijo(H - 14, 1) +
                 "\" stroke=\"#E5A93B\" stroke-dasharray=\"4 3\" stroke-width=\"1.4\"></line>";
            // The caption is centred under its line, in the strip that H keeps free below the last
            // row.
            h += "<text x=\"" + fijo(x, 1) + "\" y=\"" + fijo(H - 3, 1) +
                 "\" text-anchor=\"middle\" fill=\"#E5A93B\" font-size=\"9.5\">Prom: " + agrupado(d.promedio, 1) + "</text>";
        }
        // The goal does not depend on the switch for the average line and carries no caption;
        // colour and dash pattern tell the two lines apart.
        if (d.meta_referencia && *d.meta_referencia > 0) {
            const double x = std::min(*d.meta_referencia / S, 1.0) * 334 + 148;
            h += "<line x1=\"" + fijo(x, 1) + "\" y1=\"4.0\" x2=\"" + fijo(x, 1) + "\" y2=\"" + fijo(H - 14, 1) +
                 "\" stroke=\"#28B472\" stroke-dasharray=\"3 3\" stroke-width=\"1.4\"></line>";
        }
    }

    void operator()(const DatosWidget::Pareto& d) const {
        const std::size_t n = d.filas.size();
        // Starting just above zero keeps the division by M defined for an empty list or one of
        // zeros.
        double M = 1e-9;
        for (const auto& f : d.filas) M = std::fmax(M, f.valor);
        // The plot runs from 46 to 520 and every bar gets an equal slot of it. The max avoids a
        // division by zero when there are no rows.
        const double s = 474.0 / static_cast<double>(std::max<std::size_t>(n, 1));
        // A bar fills 68 % of its slot but is at least 4 wide, so with a great many rows
        // neighbouring bars overlap rather than disappear.
        const double w = std::max(0.68 * s, 4.0);
        h += "<svg viewBox=\"0 0 560 220\">";
        // The height of this line is the 80 % point of the cumulative curve below: (1 - 0.8) * 162
        // + 14 = 46.4. It has to move with the curve's scale.
        h += "<line x1=\"46\" y1=\"46.4\" x2=\"520.0\" y2=\"46.4\" stroke=\"#E5A93B\" stroke-dasharray=\"4 3\" "
             "stroke-width=\"1.2\"></line><text x=\"524.0\" y=\"49.4\" fill=\"#E5A93B\" font-size=\"10\">80%</text>";
        // Every bar, or every second past ten; more bars between labels where these would
        // run together (a label has the room of its bars up to the next label, less 4).
        std::vector<std::string> etiquetas(n);
        // The widest label decides the step for the whole axis, so the labels kept are evenly
        // spaced.
        double mas_ancha = 0;
        for (std::size_t i = 0; i < n; ++i) {
            etiquetas[i] = truncar_etiqueta(d.filas[i].categoria, 8);
            mas_ancha = std::max(mas_ancha, ancho_svg(etiquetas[i], 9.5));
        }
        // With 30 bars the slot is 15.8 wide. At a step of 2 a label has 2 * 15.8 - 4 = 27.6, too
        // little for one that measures 40; a step of 3 gives 43.4 and is taken. The loop ends at n
        // at the latest, where the first label alone remains.
        std::size_t paso = n <= 10 ? 1 : 2;
        while (paso < n && static_cast<double>(paso) * s - 4 < mas_ancha) ++paso;
        std::string puntos;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& f = d.filas[i];
            // The middle of slot i, shared by the bar, the point of the curve and the label. With
            // ten bars the slot is 47.4 and the first centre is 69.7.
            const double centro = (static_cast<double>(i) + 0.5) * s + 46;
            // Bars stand on y = 176 and the largest reaches up 162, to y = 14. The cumulative
            // curve uses the same span.
            const double alto = f.valor / M * 162;
            // Rows marked as vital take the accent, the others the border colour. The mark arrives
            // with the data and is not worked out again here.
            h += "<rect x=\"" + fijo(centro - w / 2, 1) + "\" y=\"" + fijo(176 - alto, 1) + "\" width=\"" + fijo(w, 1) +
                 "\" height=\"" + fijo(alto, 1) + "\" rx=\"2\" fill=\"" + color_hex(f.vital ? c.acento : c.borde) +
                 "\"></rect>";
            // The cumulative share arrives in percent. The test for NaN has to come first, because
            // clamp would hand a NaN on unchanged.
            const double a = std::isnan(f.acumulado) ? 0.0 : std::clamp(f.acumulado / 100, 0.0, 1.0);
            puntos += fijo(centro, 1) + "," + fijo((1 - a) * 162 + 14, 1) + " ";
            if (i % paso == 0)
                h += "<text x=\"" + fijo(centro, 1) + "\" y=\"198.0\" text-anchor=\"middle\" fill=\"" + color_hex(c.tenue) +
                     "\" font-size=\"9.5\">" + esc(etiquetas[i]) + "</text>";
        }
        // Removes the separator after the last point. The guard matters, since pop_back on an
        // empty string is undefined behaviour.
        if (!puntos.empty()) puntos.pop_back();
        h += "<polyline fill=\"none\" stroke=\"#E5A93B\" stroke-width=\"2\" points=\"" + puntos + "\"></polyline>";
        h += "<text x=\"46\" y=\"214.0\" fill=\"" + color_hex(c.tenue) + "\" font-size=\"10.5\">Vitales (80%): " +
             std::to_string(d.vitales) + " categorías</text></svg>\n";
    }

    void operator()(const DatosWidget::DonaComposicion& d) const {
        h += "<div class=\"dona-wrap\"><div class=\"dona-svg\"><svg viewBox=\"0 0 180 180\">";
        // A full turn cannot be drawn as one arc, because SVG leaves out an arc whose two ends
        // coincide. A stroke of 32 on radius 62 covers 46 to 78, the same ring as the paths of the
        // other branch.
        if (d.segmentos.size() == 1) {
            h += "<circle cx=\"90\" cy=\"90\" r=\"62\" fill=\"none\" stroke=\"" + color_hex(d.segmentos[0].color) +
                 "\" stroke-width=\"32\"></circle>";
        } else {
            // A point of the ring as "x y" round the centre (90, 90), at angle a and radius r.
            const auto punto = [](double a, double r) { return fijo(std::cos(a) * r + 90, 2) + " " + fijo(std::sin(a) * r + 90, 2); };
            // Starts at twelve o'clock. SVG's y axis points down, so growing angles run clockwise.
            double a0 = -std::numbers::pi / 2;
            for (const auto& sg : d.segmentos) {
                // With a total of zero every share is zero and the ring stays empty, while legend
                // and total are still written.
                const double f0 = d.total != 0 ? sg.valor / d.total : 0.0;
                // Just under a full turn, so that a segment holding the whole total beside empty
                // ones still has two distinct ends and gets drawn. A share that is not a number
                // becomes 0.
                const double f = std::isnan(f0) ? 0.0 : std::clamp(f0, 0.0, 0.9999);
                const double barrido = 2 * std::numbers::pi * f;
                const double a1 = a0 + barrido;
                // The large-arc flag: past half a turn SVG would otherwise take the shorter way
                // round. A share of 0.6 sweeps 216 degrees and needs "1".
                const char* grande = barrido > std::numbers::pi ? "1" : "0";
                // Along the outer edge clockwise, in to the inner radius, back the other way
                // (sweep flag 0), and closed to the start.
                h += "<path d=\"M " + punto(a0, 78) + " A 78 78 0 " + grande + " 1 " + punto(a1, 78) + " L " + punto(a1, 46) +
                     " A 46 46 0 " + grande + " 0 " + punto(a0, 46) + " Z\" fill=\"" + color_hex(sg.color) + "\"></path>";
                // The next segment begins where this one ended, so the order of the list is the
                // order round the ring.
                a0 = a1;
            }
        }
        // A long total shrinks, down to 7, to stay inside the hole (46 round the centre: 82
        // wide at the figure's top, less a margin) instead of running over the ring; past
        // that it is shortened. Bold figures are up to 15 % wider than ancho_svg counts.
        constexpr double kHueco = 82, kNegrita = 1.15;
        const std::string total = agrupado(d.total, 0);
        // Worked in tenths of a unit and rounded down, so rounding cannot make the figure too
        // wide. A total measuring 100 at size 13 gives 130 * 82 / 115 = 92.7, so size 9.2; up to
        // about 71 it keeps the full 13.
        const double tam = std::floor(std::clamp(130 * kHueco / (ancho_svg(total, 13) * kNegrita), 70.0, 130.0)) / 10;
        // The limit is divided by the allowance for bold because ajustado_svg measures with the
        // regular widths.
        h += "<text x=\"90\" y=\"92.0\" text-anchor=\"middle\" fill=\"" + color_hex(c.texto) + "\" font-size=\"" +
             tabro::numero_texto_plano(tam) + "\" font-weight=\"700\">" + ajustado_svg(total, tam, kHueco / kNegrita) +
             "</text><text x=\"90\" y=\"106.0\" "
             "text-anchor=\"middle\" fill=\"" + color_hex(c.tenue) + "\" font-size=\"10\">Total</text></svg></div>"
             "<div class=\"dona-leyenda\">";
        // The legend prints the percentage that comes with each segment, while the arcs are
        // computed from value and total.
        for (const auto& sg : d.segmentos)
            h += "<div class=\"ley-fila\"><div class=\"ley-izq\"><span class=\"ley-dot\" style=\"background:" +
                 color_hex(sg.color) + ";\"></span><span class=\"ley-etiq\">" + esc(sg.categoria) +
                 "</span></div><span>" + fijo(sg.porcentaje, 1) + "%</span></div>";
        h += "</div></div>\n";
    }

    // The vertical range comes with the data here; the timeline below works out its own.
    void operator()(const DatosWidget::LineaTendencia& d) const {
        svg_serie_lineas(h, d.puntos, d.media_movil, d.min_y, d.max_y, d.etiqueta_x, d.etiqueta_y, c);
    }

    // Points are placed by their index, so they are evenly spaced whatever time lies between them.
    void operator()(const DatosWidget::LineaTiempo& d) const {
        std::vector<Punto> principal, segunda;
        for (std::size_t i = 0; i < d.puntos.size(); ++i)
            principal.emplace_back(static_cast<double>(i), d.mostrar_acumulado ? d.puntos[i].acumulado : d.puntos[i].valor);
        // The average is a horizontal line through two points, at the first and the last index. It
        // is left out over cumulative values, and with fewer than two points there is no stretch
        // to draw it on.
        if (d.mostrar_promedio && !d.mostrar_acumulado && d.puntos.size() >= 2) {
            segunda.emplace_back(0.0, d.promedio);
            segunda.emplace_back(static_cast<double>(d.puntos.size() - 1), d.promedio);
        }
        // The range covers the main series. The first point sets both ends, since starting from 0
        // would pull zero into the range; after that fmin and fmax pass over values that are not
        // numbers.
        double lo = 0, hi = 0;
        for (std::size_t i = 0; i < principal.size(); ++i) {
            lo = i == 0 ? principal[i].second : std::fmin(lo, principal[i].second);
            hi = i == 0 ? principal[i].second : std::fmax(hi, principal[i].second);
        }
        // Gives captions such as "Mes (A -> F)", from the first and last labels, both empty when
        // there are no points. The remainder keeps the index inside the table of names. The text
        // stays unescaped, because svg_serie_lineas measures it and escapes it.
        const std::string leyenda_x =
            std::string(kNombresGranularidad[static_cast<std::size_t>(d.granularidad) % 5]) + " (" +
            (d.puntos.empty() ? "" : d.puntos.front().etiqueta) + " -> " + (d.puntos.empty() ? "" : d.puntos.back().etiqueta) + ")";
        svg_serie_lineas(h, principal, segunda, lo, hi, leyenda_x, d.etiqueta_valor, c);
    }

    void operator()(const DatosWidget::Histograma& d) const {
        const std::size_t n = d.intervalos.size();
        std::uint64_t C = 0;
        for (const auto& i : d.intervalos) C = std::max(C, i.conteo);
        // Without intervals, or with empty ones, every bar gets height 0 instead of a division by
        // zero.
        if (C == 0) C = 1;
        // The slots share the width from 40 to 544.
        const double s = 504.0 / static_cast<double>(std::max<std::size_t>(n, 1));
        // 84 % of the slot, at least 6. From 85 intervals on the slot is narrower than that, and
        // the bars overlap.
        const double w = std::max(0.84 * s, 6.0);
        h += "<svg viewBox=\"0 0 560 210\">";
        for (std::size_t i = 0; i < n; ++i) {
            // The fullest interval is 158 high and stands on y = 172, so its top is at 14.
            const double alto = static_cast<double>(d.intervalos[i].conteo) / static_cast<double>(C) * 158;
            // The bar is centred in its slot: with ten intervals the slot is 50.4, the bar 42.3,
            // and the first one starts at 44.0.
            h += "<rect x=\"" + fijo(static_cast<double>(i) * s + 40 + (s - w) / 2, 1) + "\" y=\"" + fijo(172 - alto, 1) +
                 "\" width=\"" + fijo(w, 1) + "\" height=\"" + fijo(alto, 1) + "\" rx=\"2\" fill=\"" + color_hex(c.acento) +
                 "\"></rect>";
        }
        // Written with the plain bullet so that it is measured as one character; texto turns it
        // into the entity when it writes the line.
        const std::string inicio = "Media: " + agrupado(d.media, 2) + " • Mediana: " + agrupado(d.mediana, 2);
        const std::string de = "DE: " + agrupado(d.desviacion, 2);
        const auto texto = [&](double y, std::string_view t) {
            return "<text x=\"40\" y=\"" + fijo(y, 1) + "\" fill=\"" + color_hex(c.tenue) + "\" font-size=\"10.5\">" +
                   con_bull(t) + "</text>";
        };
        // With the statistics switched off the caption gives the number of intervals instead.
        if (!d.mostrar_media_mediana) {
            h += texto(200, std::to_string(n) + " intervalos");
        } else if (ancho_svg(inicio + " • " + de, 10.5) <= hueco_pie(40)) {
            h += texto(200, inicio + " • " + de);
        } else {
            // Too long for one line inside the picture: two.
            h += texto(193, inicio) + texto(206, de);
        }
        h += "</svg>\n";
    }

    // This type is exported as a table with one column per series. Stacked or grouped changes the
    // word in the heading, not the layout.
    void operator()(const DatosWidget::BarrasSegmentadas& d) const {
        h += "<table class=\"pivot\"><thead><tr><th>Categoría (";
        h += d.apiladas ? "Apilado" : "Agrupado";
        h += ")</th>";
        for (const auto& s : d.series)
            h += "<th class=\"num\"><span style=\"color:" + color_hex(s.color) + ";\">&#9679;</span> " + esc(s.segmento) + "</th>";
        h += "</tr></thead><tbody>";
        for (std::size_t i = 0; i < d.categorias.size(); ++i) {
            h += "<tr><td>" + esc(d.categorias[i]) + "</td>";
            // A series shorter than the list of categories counts as 0 in the rows it lacks, so
            // every row has the same number of cells.
            for (const auto& s : d.series)
                h += "<td class=\"num\">" + agrupado(i < s.valores.size() ? s.valores[i] : 0.0, 2) + "</td>";
            h += "</tr>";
        }
        h += "</tbody></table>\n";
    }

    void operator()(const DatosWidget::MatrizCruce& d) const {
        h += "<table class=\"pivot\"><thead><tr><th>" + esc(d.etiqueta_fila) + "</th>";
        for (const auto& col : d.columnas) h += "<th class=\"num\">" + esc(truncar_etiqueta(col, 14)) + "</th>";
        // The same switch adds two headings here and two cells to each row below; the two places
        // have to agree or the columns shift.
        if (d.mostrar_resumen_extremos) h += "<th>&#9733; Más Alto</th><th>&#9660; Más Bajo</th>";
        h += "</tr></thead><tbody>";
        // The shading divides by this, so a matrix whose maximum is zero, negative or not a number
        // still gets a usable divisor.
        const double maximo = std::fmax(d.maximo, 1e-9);
        // A row without a highest or lowest cell shows a dash. The name comes from the data and is
        // escaped here, so callers add the result as it is.
        const auto extremo = [](const std::optional<std::pair<std::string, double>>& e) {
            return e ? esc(e->first) + " (" + agrupado(e->second, 0) + ")" : std::string("—");
        };
        for (const auto& f : d.filas) {
            h += "<tr><td><strong>" + esc(f.fila) + "</strong></td>";
            for (const double v : f.valores) {
                // Opacity grows with the value up to 0.38 at the maximum, which leaves the figure
                // legible on top: 100 in a matrix with maximum 200 gets 0.19. Negative values stay
                // transparent, and NaN is caught before clamp would pass it on.
                const double alfa = std::isnan(v / maximo) ? 0.0 : std::clamp(v / maximo, 0.0, 1.0) * 0.38;
                h += "<td class=\"num\" style=\"background: rgba(56,152,236," + fijo(alfa, 2) + ");\">" + agrupado(v, 2) + "</td>";
            }
            if (d.mostrar_resumen_extremos) h += "<td>" + extremo(f.maximo) + "</td><td>" + extremo(f.minimo) + "</td>";
            h += "</tr>";
        }
        h += "</tbody></table>\n";
    }

    void operator()(const DatosWidget::Dispersion& d) const {
        h += "<svg viewBox=\"0 0 560 210\"><rect x=\"34\" y=\"12\" width=\"509.0\" height=\"164.0\" fill=\"none\" stroke=\"" +
             color_hex(c.borde) + "\"></rect>";
        // The range is taken over all the points, including those past the drawing limit below, so
        // the scale does not depend on how many are drawn. The first point sets the ends and NaN
        // is passed over afterwards.
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (std::size_t i = 0; i < d.puntos.size(); ++i) {
            const auto [x, y] = d.puntos[i];
            x0 = i == 0 ? x : std::fmin(x0, x);
            x1 = i == 0 ? x : std::fmax(x1, x);
            y0 = i == 0 ? y : std::fmin(y0, y);
            y1 = i == 0 ? y : std::fmax(y1, y);
        }
        // With one point, or several on the same x or y, the spread is zero; the floor keeps the
        // division defined and places them on the left or bottom edge.
        const double sx = std::fmax(x1 - x0, 1e-9), sy = std::fmax(y1 - y0, 1e-9);
        // At most the first 500 points become circles, which bounds the size of the page.
        const std::size_t n = std::min<std::size_t>(d.puntos.size(), 500);
        for (std::size_t i = 0; i < n; ++i) {
            const auto [x, y] = d.puntos[i];
            // The frame runs from x = 34 to 543 and from y = 12 to 176. The y axis is turned over,
            // as SVG counts downwards, so the smallest value lies on the bottom edge.
            h += "<circle cx=\"" + fijo((x - x0) / sx * 509 + 34, 1) + "\" cy=\"" + fijo(176 - (y - y0) / sy * 164, 1) +
                 "\" r=\"2.6\" fill=\"" + color_hex(c.acento) + "\" fill-opacity=\"0.72\"></circle>";
        }
        // A correlation that is absent or not finite reads "N/D".
        const std::string r = d.correlacion && std::isfinite(*d.correlacion) ? "r = " + fijo(*d.correlacion, 3) : "r = N/D";
        // The two column names share what the caption's fixed words leave of the width.
        const double nombres = (hueco_pie(34) - ancho_svg(" vs  • " + r, 10.5)) / 2;
        h += "<text x=\"34\" y=\"200.0\" fill=\"" + color_hex(c.tenue) + "\" font-size=\"10.5\">" +
             esc(ajustado_svg(d.etiqueta_x, 10.5, nombres)) + " vs " + esc(ajustado_svg(d.etiqueta_y, 10.5, nombres)) +
             " &bull; " + r + "</text></svg>\n";
    }

    void operator()(const DatosWidget::TablaPivot& d) const {
        h += "<table class=\"pivot\"><thead><tr><th>" + esc(d.etiqueta_fila) + "</th><th class=\"num\">Reg.</th><th class=\"num\">" +
             esc(d.etiqueta_valor) + "</th><th class=\"num\">%</th></tr></thead><tbody>";
        // A total of practically zero, or one that is not a number, is replaced by 1 so that the
        // division stays defined. A negative total is kept, with its sign.
        const double T = std::fabs(d.total) > 1e-12 ? d.total : 1.0;
        // The percentage is worked out here from value and total; the record count is printed
        // without thousands grouping.
        for (const auto& f : d.filas)
            h += "<tr><td>" + esc(f.categoria) + "</td><td class=\"num\">" + std::to_string(f.registros) +
                 "</td><td class=\"num\">" + agrupado(f.valor, 2) + "</td><td class=\"num\">" + porcentaje_texto(f.valor / T * 100) +
                 "</td></tr>";
        h += "</tbody></table>\n";
    }

    // Unlike fijo, which turns a value that is not finite into 0, this shows a dash: a reader
    // would take 0 for a real share.
    static std::string porcentaje_texto(double p) {
        return std::isfinite(p) ? tabro::numero_fijo(p, 1) + "%" : "—";
    }

    // A widget without data and one that failed look the same on the page: their message in place
    // of a chart.
    void operator()(const DatosWidget::SinDatos& d) const { h += "<p class=\"w-sub\">" + esc(d.mensaje) + "</p>\n"; }
    void operator()(const DatosWidget::Error& d) const { h += "<p class=\"w-sub\">" + esc(d.mensaje) + "</p>\n"; }
};

// The caller chooses the text for an absent bound, since a missing minimum and a missing maximum
// stand for opposite ends.
std::string texto_rango(const std::optional<double>& v, std::string_view ausente) {
    if (!v) return std::string(ausente);
    if (std::isnan(*v)) return "—";
    if (std::isinf(*v)) return *v < 0 ? "-∞" : "+∞";
    return tabro::numero_fijo(*v, 2);
}

}  // namespace

// The three dots count towards n: with n = 8 a longer text keeps its first 5 characters. Below n =
// 3 the dots stand alone and the result is longer than n. The result is not escaped.
std::string truncar_etiqueta(std::string_view texto, std::size_t n) {
    if (tabro::contar_caracteres(texto) <= n) return std::string(texto);
    return std::string(tabro::primeros_caracteres(texto, n >= 3 ? n - 3 : 0)) + "...";
}

// Draws both line charts. The caller supplies the vertical range, while the horizontal one comes
// from the main series. The two captions must arrive unescaped, because they are measured and
// shortened here before escaping.
void svg_serie_lineas(std::string& h, std::span<const Punto> principal, std::span<const Punto> secundaria, double y_min,
                      double y_max, std::string_view leyenda_x, std::string_view leyenda_y, const ColoresCuerpo& c) {
    double x0 = 0, x1 = 0;
    for (std::size_t i = 0; i < principal.size(); ++i) {
        x0 = i == 0 ? principal[i].first : std::fmin(x0, principal[i].first);
        x1 = i == 0 ? principal[i].first : std::fmax(x1, principal[i].first);
    }
    // The floors keep both scales defined when the series is empty, has a single point or is flat.
    const double sx = std::fmax(std::fabs(x1 - x0), 1e-9);
    const double sy = std::fmax(std::fabs(y_max - y_min), 1e-9);
    // Both series go through the same scale, so a second one that starts later than the first
    // still falls under the right points. On a range of 0 to 200 a value of 50 lies at 176 - 40.5
    // = 135.5.
    const auto puntos = [&](std::span<const Punto> serie) {
        std::string p;
        for (const auto& [x, y] : serie)
            p += fijo((x - x0) / sx * 502 + 42, 1) + "," + fijo(14 + 162 - (y - y_min) / sy * 162, 1) + " ";
        if (!p.empty()) p.pop_back();
        return p;
    };
    h += "<svg viewBox=\"0 0 560 210\"><rect x=\"42\" y=\"14\" width=\"502.0\" height=\"162.0\" fill=\"none\" stroke=\"" +
         color_hex(c.borde) + "\"></rect><polyline fill=\"none\" stroke=\"" + color_hex(c.acento) +
         "\" stroke-width=\"2\" points=\"" + puntos(principal) + "\"></polyline>";
    const std::string segunda = puntos(secundaria);
    // Without a second series the element is left out altogether, whereas the main one is written
    // even when it has no points.
    if (!segunda.empty())
        h += "<polyline fill=\"none\" stroke=\"#E5A93B\" stroke-dasharray=\"4 3\" stroke-width=\"1.8\" points=\"" + segunda +
             "\"></polyline>";
    const std::string rango = " (" + agrupado(y_min, 2) + " .. " + agrupado(y_max, 2) + ")";
    // This adds its text as it is: the callers below have already escaped the captions, and
    // escaping again would show the entities to the reader.
    const auto texto = [&](double y, std::string_view t) {
        return "<text x=\"42\" y=\"" + fijo(y, 1) + "\" fill=\"" + color_hex(c.tenue) + "\" font-size=\"10.5\">" + std::string(t) +
               "</text>";
    };
    // Used for measuring. It holds the raw captions, because entities such as "&amp;" would count
    // wider than the character the reader sees.
    const std::string una = "Eje X: " + std::string(leyenda_x) + " • Eje Y: " + std::string(leyenda_y) + rango;
    if (ancho_svg(una, 10.5) <= hueco_pie(42)) {
        h += texto(200, "Eje X: " + esc(leyenda_x) + " &bull; Eje Y: " + esc(leyenda_y) + rango);
    } else {
        // Too long for one line inside the picture: one line an axis, each caption shortened
        // to what its line leaves.
        const double x = hueco_pie(42) - ancho_svg("Eje X: ", 10.5);
        // The range is set aside first, so shortening takes from the name of the axis and the
        // figures stay whole.
        const double y = hueco_pie(42) - ancho_svg("Eje Y: " + rango, 10.5);
        h += texto(193, "Eje X: " + esc(ajustado_svg(leyenda_x, 10.5, x))) +
             texto(206, "Eje Y: " + esc(ajustado_svg(leyenda_y, 10.5, y)) + rango);
    }
    h += "</svg>\n";
}

void html_cuerpo_widget(std::string& salida, const DatosWidget& datos, const ColoresCuerpo& colores) {
    // Appends to `salida` and leaves what it already holds. The visitor keeps references to both
    // arguments but lives no longer than this call.
    std::visit(Cuerpo{salida, colores}, datos.variante);
}

// Gives no chip for a filter that is switched off or sets no condition, so the page does not
// announce a filter that restricts nothing. The label is plain text; whoever writes it into HTML
// has to escape it.
std::optional<std::string> etiqueta_chip_slicer(const SlicerDashboard& s) {
    if (!s.activo) return std::nullopt;
    if (const auto* c = std::get_if<TipoSlicer::Categorias>(&s.tipo.variante)) {
        if (c->seleccionadas.empty()) return std::nullopt;
        std::string r = c->col + ": ";
        std::size_t i = 0;
        // Lists up to three values and counts the rest: five selected read "col: a, b, c +2".
        for (const std::string& v : c->seleccionadas) {
            if (i == 3) break;
            if (i++ > 0) r += ", ";
            r += v;
        }
        if (c->seleccionadas.size() > 3) r += " +" + std::to_string(c->seleccionadas.size() - 3);
        return r;
    }
    if (const auto* r = std::get_if<TipoSlicer::RangoNumerico>(&s.tipo.variante)) {
        // One bound is enough for a chip; a minimum of 10 alone reads "10.00 .. +∞".
        if (!r->min && !r->max) return std::nullopt;
        return r->col + ": " + texto_rango(r->min, "-∞") + " .. " + texto_rango(r->max, "+∞");
    }
    // Reached when the two earlier kinds did not match. std::get throws if the variant holds yet
    // another alternative, so a new kind of filter needs its own branch above.
    const auto& t = std::get<TipoSlicer::TextoContiene>(s.tipo.variante);
    // A query of blanks counts as none, but the chip shows the query as it was typed, with its
    // outer spaces.
    if (tabro::recortar(t.consulta).empty()) return std::nullopt;
    return t.col + " contiene \"" + t.consulta + "\"";
}

// Keeps the order of the filters and drops those that yield no label, so the result may be shorter
// than the input.
std::vector<std::string> chips_filtros_pagina(std::span<const SlicerDashboard> slicers) {
    std::vector<std::string> r;
    for (const SlicerDashboard& s : slicers)
        if (auto chip = etiqueta_chip_slicer(s)) r.push_back(std::move(*chip));
    return r;
}

std::string exportar_dashboard_html(const DashboardVanta& dashboard, const tabro::TablaDatos& tabla,
                                    std::span<const tabro::TablaEnlazada> enlazadas) {
    // Declared out here because `t` below may refer to it until the end of the function.
    tabro::TablaDatos aplicada;
    const bool neutro = dashboard.plan_datos.es_neutro();
    if (!neutro) aplicada = aplicar_plan_datos(tabla, dashboard.plan_datos);
    // A neutral plan reads the caller's table directly and saves a copy. From here on `t` is the
    // table to use; reading `tabla` would skip the plan in the counts and the widgets.
    const tabro::TablaDatos& t = neutro ? tabla : aplicada;

    const ColoresPagina col = colores_pagina(dashboard.estilo);
    // A view into the dashboard's own name, valid as long as the dashboard is. A name of blanks
    // counts as missing.
    const std::string_view nombre = tabro::recortar(dashboard.nombre);
    // Escaped once here and used twice, in the title of the document and in the heading.
    const std::string titulo = esc(nombre.empty() ? std::string_view("Dashboard — Velto Vanta") : nombre);
    const std::string origen = esc(t.nombre_archivo.empty() ? std::string_view("Tabla en memoria") : t.nombre_archivo);

    std::string h;
    // Room set aside to spare reallocations while the page grows; it does not limit its length.
    h.reserve(32 * 1024);
    h += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n  <meta charset=\"UTF-8\">\n"
         "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n  <title>" + titulo +
         "</title>\n  <style>\n    :root { --bg: " + color_hex(col.bg) + "; --card: " + color_hex(col.card) +
         "; --elev: " + color_hex(col.elev) + "; --border: " + color_hex(col.border) + "; --text: " + color_hex(col.text) +
         "; --muted: " + color_hex(col.muted) + "; --vanta: " + color_hex(col.vanta) + "; }\n";
    h += kHojaEstilo;
    h += "  </style>\n</head>\n<body>\n  <div class=\"contenedor\">\n    <header class=\"cabecera\">\n      <div>\n"
         "        <div class=\"marca\">VELTO VANTA &bull; REPORTE INTERACTIVO ESTÁTICO</div>\n        <h1>" + titulo +
         "</h1>\n      </div>\n      <div class=\"meta-origen\">Origen: " + origen + " &bull; " + std::to_string(t.filas.size()) +
         " filas &bull; " + std::to_string(t.encabezados.size()) + " columnas</div>\n    </header>\n";

    // The accent is left empty on purpose: each widget fills it in on its own copy.
    const ColoresCuerpo base{{}, col.text, col.muted, col.border};
    for (const PaginaDashboard& p : dashboard.paginas) {
        // Kept between 1 and 3, the column counts for which the style sheet has a grid class.
        const int columnas = std::clamp<int>(p.columnas_cuadricula, 1, 3);
        // Filtered once for the page and shared by all its widgets, so the count in the heading
        // and the figures in the cards rest on the same rows.
        const std::vector<std::size_t> filas = filtrar_filas_por_slicers(t, p.slicers);
        h += "    <section class=\"pagina\">\n      <h2 class=\"titulo-pagina\"><span>" + esc(p.nombre) +
             "</span><span class=\"meta-origen\">" + std::to_string(filas.size()) + " / " + std::to_string(t.filas.size()) +
             " filas activas</span></h2>\n";
        const std::vector<std::string> chips = chips_filtros_pagina(p.slicers);
        if (!chips.empty()) {
            h += "      <div class=\"chips-filtros\">\n";
            for (const std::string& chip : chips) h += "        <span class=\"chip\">" + esc(chip) + "</span>\n";
            h += "      </div>\n";
        }
        const bool libre = p.modo_lienzo == ModoLienzo::Libre;
        if (libre) {
            // The lower bounds also stand for values that are not numbers.
            double ancho = 960, alto = 360;
            // Widens the track to the furthest right and bottom edges of the cards. They are
            // positioned absolutely and would not stretch it themselves. A card at x = 800 with a
            // width of 300 gives 1100, and 1124 with the margin added below.
            for (const WidgetDashboard& w : p.widgets) {
                ancho = std::fmax(ancho, std::fmax(w.pos_x, 0.0F) + std::fmax(w.ancho_libre_px, 200.0F));
                alto = std::fmax(alto, std::fmax(w.pos_y, 0.0F) + std::fmax(w.altura_px, 110.0F));
            }
            h += "      <div class=\"lienzo-libre\">\n        <div class=\"lienzo-libre-track\" style=\"min-width: " +
                 fijo(ancho + 24, 0) + "px; min-height: " + fijo(alto + 24, 0) + "px;\">\n";
        } else {
            h += "      <div class=\"grid-" + std::to_string(columnas) + "\">\n";
        }
        const std::string sangria = libre ? "          " : "        ";
        for (const WidgetDashboard& w : p.widgets) {
            const ColorRgb acento = color_acento(w.color_acento);
            // Works on the rows that passed the page's filters, and is handed the linked tables as
            // well.
            const DatosWidget datos = calcular_datos_widget(w.tipo, t, filas, enlazadas);
            if (libre) {
                // The same lower bounds as in the size of the track above. If they differed, a
                // card could reach past the track.
                h += sangria + "<article class=\"widget widget-libre\" style=\"left: " + fijo(std::fmax(w.pos_x, 0.0F), 0) +
                     "px; top: " + fijo(std::fmax(w.pos_y, 0.0F), 0) + "px; width: " + fijo(std::fmax(w.ancho_libre_px, 200.0F), 0) +
                     "px; height: " + fijo(std::fmax(w.altura_px, 110.0F), 0) + "px; border-top: 3px solid " +
                     color_hex(acento) + ";\">\n";
            } else {
                // A card may not span more columns than the page has, since CSS would add columns
                // to the grid to make room: a width of 3 on a two-column page becomes 2.
                const int span = std::clamp<int>(w.ancho_columnas, 1, columnas);
                h += sangria + "<article class=\"widget span-" + std::to_string(span) +
                     "\" style=\"border-top: 3px solid " + color_hex(acento) + ";\">\n";
            }
            // The label follows the configured type of the widget, not the data computed, so a
            // card without data still says what it was meant to show.
            h += sangria + "  <div class=\"w-head\"><h3 class=\"w-titulo\">" + esc(w.titulo) + "</h3><span class=\"w-tipo\">" +
                 std::string(kEtiquetasTipo[w.tipo.variante.index()]) + "</span></div>\n";
            if (!tabro::recortar(w.subtitulo).empty()) h += sangria + "  <p class=\"w-sub\">" + esc(w.subtitulo) + "</p>\n";
            // A fresh copy for each widget, so one card's accent does not carry over to the next.
            ColoresCuerpo colores = base;
            colores.acento = acento;
            html_cuerpo_widget(h, datos, colores);
            h += sangria + "</article>\n";
        }
        // The free layout opened two containers, the scrolling one and its track, and the grid
        // opened one; the closing tags have to match.
        h += libre ? "        </div>\n      </div>\n" : "      </div>\n";
        h += "    </section>\n";
    }
    h += "    <footer class=\"pie-suite\">Generado sin conexión por Velto Vanta &bull; Suite Velto</footer>\n  </div>\n"
         "</body>\n</html>\n";
    return h;
}

std::expected<void, tabro::ErrorTabla> guardar_dashboard_html(const std::filesystem::path& ruta,
                                                              const DashboardVanta& dashboard,
                                                              const tabro::TablaDatos& tabla,
                                                              std::span<const tabro::TablaEnlazada> enlazadas) {
    // The whole page is built in memory before the write begins, and the outcome of the write goes
    // back to the caller unchanged.
    return tabro::escribir_archivo_atomico(ruta, exportar_dashboard_html(dashboard, tabla, enlazadas));
}

}  // namespace vanta
