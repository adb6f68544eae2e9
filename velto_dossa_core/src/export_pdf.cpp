// The compiled report laid out on PDF pages: set-up from the report's style, the header
// block and the contents box on the first page, every section kind, the elements of
// Velto-TeX blocks, and a footer on every page. One top-to-bottom pass with a cursor; a
// new page opens whenever the next item would go below the bottom margin.
#include "velto_dossa_core/export_pdf.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dossa {

namespace {

// Text made only of blanks counts as absent, which lets the callers skip both its drawing and the
// space it would take.
bool en_blanco(std::string_view t) { return tabro::recortar(t).empty(); }

// The conversion ignores the locale, so the decimal mark is always a point, as PDF operators
// require. The largest float has 39 digits before the point, so 64 characters leave ample room for
// the two decimals asked for below.
std::string fijo(float v, int decimales) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimales);
    return std::string(buf, r.ptr);
}

// The buffer is larger than in the float overload because a double can have 309 digits before the
// point in fixed notation. One decimal, as the callers here ask for, fits easily.
std::string fijo(double v, int decimales) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimales);
    return std::string(buf, r.ptr);
}

// Fragment styles are lost in this join, so a caller that wants bold or italics must choose one
// face for the whole text.
std::string texto_de(std::span<const FragmentoTexto> fragmentos) {
    std::string r;
    for (const FragmentoTexto& f : fragmentos) r += f.texto;
    return r;
}

// The casts keep the low eight bits after each shift, so 0xF8FAFC splits into 0xF8, 0xFA and 0xFC
// for red, green and blue.
ColorPdf de_hex(std::uint32_t hex) {
    return ColorPdf::de_bytes({std::uint8_t(hex >> 16), std::uint8_t(hex >> 8), std::uint8_t(hex)});
}

// This must run before the first page is opened and before anything is drawn, because page size,
// margins, fonts, colours and density are all read from the document afterwards.
void configurar(DocumentoPdf& doc, const ReporteCompilado& r) {
    if (r.orientacion == OrientacionReporte::Horizontal) {
        // Sizes are in points, 72 to the inch: Letter paper of 8.5 by 11 inches is 612 by 792, and
        // the horizontal layout swaps the two.
        doc.ancho = 792;
        doc.alto = 612;
    } else {
        doc.ancho = 612;
        doc.alto = 792;
    }
    switch (r.estilo_doc.tipografia_efectiva()) {
        case TipografiaReporte::Sans: doc.fuente_regular = "F1", doc.fuente_negrita = "F2", doc.fuente_cursiva = "F3"; break;
        case TipografiaReporte::Serif: doc.fuente_regular = "F5", doc.fuente_negrita = "F6", doc.fuente_cursiva = "F7"; break;
        case TipografiaReporte::MonoTecnico:
            // Only the regular face changes for this typeface; bold and italics stay the same as
            // in the Sans case.
            doc.fuente_regular = "F4", doc.fuente_negrita = "F2", doc.fuente_cursiva = "F3";
            break;
    }
    doc.margen_x = 40;
    doc.margen_superior = 42;
    doc.margen_inferior = 44;
    doc.color_acento = ColorPdf::de_bytes(r.estilo_doc.color_acento(r.estilo));
    // These two values serve every theme not named below. The themes that are named replace the
    // surface colour, and only ArenaElegante also replaces the text colour.
    std::uint32_t superficie = 0xF8FAFC;
    std::uint32_t texto = 0x0F172A;
    if (r.estilo_doc.tema == TemaReporte::BorgonaEditorial) {
        superficie = 0xFDF7F8;
    } else if (r.estilo_doc.tema == TemaReporte::AcademicoLatex) {
        superficie = 0xF9FAFB;
    } else if (r.estilo_doc.tema == TemaReporte::ArenaElegante) {
        superficie = 0xFBF6EA;
        texto = 0x292524;
    }
    doc.color_superficie = de_hex(superficie);
    doc.color_texto = de_hex(texto);
    // The factor scales the vertical gaps between items in this code, not the text sizes. A gap of
    // 12 points becomes 15 with the wide setting and 9.36 with the compact one.
    switch (r.estilo_doc.densidad) {
        case DensidadReporte::Amplia: doc.factor_densidad = 1.25f; break;
        case DensidadReporte::Estandar: doc.factor_densidad = 1.0f; break;
        case DensidadReporte::Compacta: doc.factor_densidad = 0.78f; break;
    }
}

// The text as it is when it fits the width (at about 0.55 of the size per character),
// else wrapped to it.
std::vector<std::string> lineas_de_cabecera(const std::string& texto, float ancho, float tamano) {
    // A width of 532 points at size 18 gives 532 / 9.9 = 53.7, so 53 characters. The lower bound
    // of 1 keeps a very narrow width or a large size from giving a limit of zero.
    const auto maximo = static_cast<std::size_t>(std::max(1.0f, std::floor(ancho / (0.55f * tamano))));
    if (tabro::contar_caracteres(texto) <= maximo) return {texto};
    std::vector<std::string> lineas = envolver_texto(texto, maximo);
    // The result always has at least one line, so the header spacing stays the same even when
    // wrapping returns nothing.
    if (lineas.empty()) lineas.push_back(texto);
    return lineas;
}

void encabezado(DocumentoPdf& doc, const ReporteCompilado& r) {
    const float x0 = doc.margen_x;
    // The starting height is kept because the organisation name and the classification label share
    // this line; the cursor moves only after both are drawn.
    const float y0 = doc.cursor_y;
    doc.texto(x0, y0, 8.5f, doc.fuente_negrita, doc.color_acento, tabro::a_mayusculas(r.organizacion));
    const std::string_view clasificacion = tabro::recortar(r.estilo_doc.etiqueta_clasificacion);
    if (!clasificacion.empty()) {
        const std::string l = tabro::a_mayusculas(clasificacion);
        // The label grows with its text plus 14 points of padding, but stays between 64 and 150
        // points wide. The left margin is used again as the right one, so the box ends at the
        // right edge of the content.
        const float b = std::clamp(doc.ancho_texto(l, 7.5f, doc.fuente_negrita, 5.4f) + 14.0f, 64.0f, 150.0f);
        doc.rect_relleno(doc.ancho - x0 - b, y0 - 3.5f, b, 14.0f, doc.color_acento);
        doc.texto(doc.ancho - x0 - b + 6.0f, y0 + 0.5f, 7.5f, doc.fuente_negrita, {1.0f, 1.0f, 1.0f}, l);
    }
    doc.cursor_y = y0 - 20.0f;
    // A title or subtitle wider than the page continues on further lines instead of running
    // off the right edge; a short one is drawn exactly where a single line goes.
    const std::vector<std::string> titulo = lineas_de_cabecera(r.titulo, doc.ancho_contenido(), 18.0f);
    for (std::size_t i = 0; i < titulo.size(); ++i) {
        // The cursor moves before each further line and not after it, so it ends on the last line
        // drawn. From y0, a title of two lines is drawn at y0 - 20 and y0 - 41, and the next text
        // starts at y0 - 56.
        if (i > 0) doc.cursor_y -= 21.0f;
        doc.texto(x0, doc.cursor_y, 18.0f, doc.fuente_negrita, doc.color_texto, titulo[i]);
    }
    doc.cursor_y -= 15.0f;
    if (!en_blanco(r.subtitulo)) {
        // Here the cursor moves after each line, so it already stands at the author line when the
        // loop ends. A blank subtitle takes no space.
        for (const std::string& l : lineas_de_cabecera(r.subtitulo, doc.ancho_contenido(), 10.0f)) {
            doc.texto(x0, doc.cursor_y, 10.0f, doc.fuente_regular, {0.35f, 0.42f, 0.50f}, l);
            doc.cursor_y -= 14.0f;
        }
    }
    std::string autor = "Autor: " + r.autor + "  |  Tema: ";
    autor += r.estilo_doc.nombre_tema(r.estilo);
    doc.texto(x0, doc.cursor_y, 8.5f, doc.fuente_regular, {0.45f, 0.50f, 0.58f}, autor);
    doc.cursor_y -= 10.0f;
    doc.linea(x0, doc.cursor_y, doc.ancho - x0, doc.cursor_y, 0.8f, {0.85f, 0.88f, 0.92f});
    doc.cursor_y -= 14.0f;
}

void indice(DocumentoPdf& doc, const ReporteCompilado& r) {
    if (!r.estilo_doc.mostrar_indice_contenido || r.indice_contenido.empty()) return;
    // At most twelve entries are listed, which bounds the height of the box; the count is used for
    // its height, its lines and the cursor alike.
    const std::size_t n = std::min<std::size_t>(12, r.indice_contenido.size());
    const float x0 = doc.margen_x;
    const float w = doc.ancho_contenido();
    // Space is requested before the height is read, because the request may open a new page and
    // move the cursor. The same order is kept wherever a box is drawn from a saved height.
    doc.comprobar(13.0f * float(n) + 30.0f);
    const float y = doc.cursor_y;
    // Three entries give a height of 13 * 3 + 22 = 61. The box then runs from y - 55 to y + 6,
    // with its heading at y - 8 and the entries at y - 22, y - 35 and y - 48.
    const float h = 13.0f * float(n) + 22.0f;
    const float b = y - h + 6.0f;
    doc.rect_relleno(x0, b, w, h, doc.color_superficie);
    doc.rect_contorno(x0, b, w, h, 0.6f, {0.85f, 0.89f, 0.94f});
    doc.rect_relleno(x0, b, 3.0f, h, doc.color_acento);
    doc.texto(x0 + 9.0f, y - 8.0f, 9.5f, doc.fuente_negrita, doc.color_texto, "Contenido del Documento");
    for (std::size_t k = 1; k <= n; ++k) {
        doc.texto(x0 + 12.0f, y - 22.0f - 13.0f * float(k - 1), 8.5f, doc.fuente_regular, {0.25f, 0.30f, 0.38f},
                  std::to_string(k) + ". " + truncar_texto(r.indice_contenido[k - 1], 78));
    }
    // The cursor drops ten points more than the height of the box. Since the box starts six points
    // above y, 16 points remain below its lower edge.
    doc.cursor_y = y - (13.0f * float(n) + 32.0f);
}

void portada(DocumentoPdf& doc, const SeccionCompilada::Portada& s) {
    if (!en_blanco(s.texto_introduccion)) {
        doc.parrafo(s.texto_introduccion, 10.5f, {0.20f, 0.25f, 0.33f});
        doc.cursor_y -= 6.0f * doc.factor_densidad;
    }
    // Without metadata the section ends here, so a cover without introduction either draws nothing
    // and leaves the cursor where it was.
    if (!s.mostrar_metadatos) return;
    const std::string t = "Origen: " + s.fuente + "   |   " + tabro::formatear_numero_miles(double(s.filas), 0) +
                          " filas x " + std::to_string(s.columnas) + " columnas   |   Completitud global: " +
                          fijo(s.completitud, 1) + "%";
    // The band needs room on one page, so this check comes before its height is read. It covers y
    // - 16 to y + 6 with the text at y - 8.5.
    doc.comprobar(26.0f);
    const float y = doc.cursor_y;
    const float x0 = doc.margen_x;
    doc.rect_relleno(x0, y - 16.0f, doc.ancho_contenido(), 22.0f, {0.96f, 0.97f, 0.99f});
    doc.rect_contorno(x0, y - 16.0f, doc.ancho_contenido(), 22.0f, 0.6f, {0.85f, 0.89f, 0.94f});
    doc.texto(x0 + 8.0f, y - 8.5f, 8.5f, doc.fuente_regular, {0.22f, 0.27f, 0.35f}, t);
    doc.cursor_y = y - 24.0f - 12.0f * doc.factor_densidad;
}

// A card's value at 13.5 points when its `v` characters hold it; a longer value is set
// smaller, down to 7 points, so that it fits the card's inner width (7 points of padding on
// each side, 7.2 points per character at 13.5), and only what is still too long is cut.
std::pair<float, std::size_t> tamano_valor_kpi(std::string_view valor, float ancho, std::size_t v) {
    const std::size_t n = tabro::contar_caracteres(valor);
    // A value that fits keeps the full size, so the division below is reached only with at least
    // one character.
    if (n <= v) return {13.5f, v};
    const float interior = std::max(ancho - 14.0f, 1.0f);
    // On a card 127 points wide the interior is 113. A value of 20 characters gives 13.5 * 113 /
    // (7.2 * 20), about 10.6 points, while one of 40 would need 5.3 and is raised to the minimum
    // of 7.
    const float tamano = std::clamp(13.5f * interior / (7.2f * float(n)), 7.0f, 13.5f);
    // At 7 points a character takes about 3.73, so an interior of 113 holds 30 characters, and a
    // value of 40 is cut to that. The result never drops below the count allowed at full size.
    const std::size_t cabe = std::max(v, std::size_t(std::floor(interior / (7.2f * tamano / 13.5f))));
    return {tamano, cabe};
}

void kpis(DocumentoPdf& doc, const SeccionCompilada::Kpis& s) {
    doc.titulo_seccion(s.titulo);
    if (s.valores.empty()) {
        doc.parrafo("Sin indicadores configurados.", 9.5f, {0.40f, 0.45f, 0.52f});
    } else {
        // The number of indicators, up to four, sets the cards per row. Two indicators share the
        // full width, while five give a row of four and then a single card that keeps the quarter
        // width. The empty case is handled above, so n is never zero.
        const std::size_t n = std::min<std::size_t>(4, s.valores.size());
        // The gaps of 8 points between cards are taken off first. With four cards over 532 points
        // each one is (532 - 24) / 4 = 127 wide.
        const float ancho = (doc.ancho_contenido() - float(n - 1) * 8.0f) / float(n);
        // Character limits follow from the card width: 127 points hold 26 characters of the title
        // and 17 of the value. The minimums of 8 and 6 apply to narrow cards.
        const std::size_t t = std::max<std::size_t>(8, std::size_t(std::max(0.0f, std::floor(ancho / 4.8f))));
        const std::size_t v = std::max<std::size_t>(6, std::size_t(std::max(0.0f, std::floor(ancho / 7.2f))));
        for (std::size_t inicio = 0; inicio < s.valores.size(); inicio += n) {
            // Room is requested for the whole row at once, so cards side by side never end up on
            // different pages.
            doc.comprobar(56.0f);
            const float y = doc.cursor_y;
            for (std::size_t i = 0; i < n && inicio + i < s.valores.size(); ++i) {
                const KpiCompilado& k = s.valores[inicio + i];
                const float x = doc.margen_x + float(i) * (ancho + 8.0f);
                doc.rect_relleno(x, y - 40.0f, ancho, 48.0f, {0.97f, 0.98f, 0.99f});
                doc.rect_contorno(x, y - 40.0f, ancho, 48.0f, 0.6f, {0.86f, 0.90f, 0.94f});
                // The accent strip lies along the upper edge: the card spans y - 40 to y + 8, and
                // the strip covers its top 2.5 points.
                doc.rect_relleno(x, y + 5.5f, ancho, 2.5f, doc.color_acento);
                doc.texto(x + 7.0f, y - 5.0f, 8.0f, doc.fuente_negrita, {0.40f, 0.45f, 0.53f}, truncar_texto(k.titulo, t));
                const auto [tamano, cabe] = tamano_valor_kpi(k.valor, ancho, v);
                doc.texto(x + 7.0f, y - 24.0f, tamano, doc.fuente_negrita, {0.06f, 0.09f, 0.16f}, truncar_texto(k.valor, cabe));
                doc.texto(x + 7.0f, y - 35.0f, 7.0f, doc.fuente_regular, {0.45f, 0.50f, 0.58f},
                          truncar_texto(k.detalle, t + 3));
            }
            // The row takes 48 points of card and 8 of gap, so the next row's cards start 8 points
            // below these.
            doc.cursor_y = y - 56.0f;
        }
    }
    doc.cursor_y -= 12.0f * doc.factor_densidad;
}

void agrupada(DocumentoPdf& doc, const SeccionCompilada::TablaAgrupada& s) {
    doc.titulo_seccion(s.titulo);
    const float w = doc.ancho_contenido();
    const bool barras = s.incluir_barras_visuales;
    // Both sets of fractions add up to 1, so the table fills the content width. Changing one share
    // means adjusting another, and the widths must match the headers in number.
    std::vector<float> anchos = barras ? std::vector<float>{0.36f * w, 0.12f * w, 0.20f * w, 0.12f * w, 0.20f * w}
                                       : std::vector<float>{0.44f * w, 0.14f * w, 0.26f * w, 0.16f * w};
    std::vector<std::string> encabezados{s.col_vudiv, "Reg.", s.etiqueta_valor, "%"};
    if (barras) encabezados.emplace_back("Peso");
    doc.encabezado_tabla(encabezados, anchos);

    // The tiny starting value keeps the bar division defined when every value is zero. NaN is left
    // out, and absolute values are compared, so a large negative one also sets the scale.
    double m = 0.000000001;
    for (const FilaAgrupada& f : s.filas)
        if (!std::isnan(f.valor)) m = std::max(m, std::abs(f.valor));
    // A total that is practically zero is replaced by 1, so the percentage column never divides by
    // zero. Other totals keep their sign.
    const double divisor = std::abs(s.total) > 0.000000000001 ? s.total : 1.0;
    const ColorPdf color_celda{0.14f, 0.18f, 0.25f};
    const ColorPdf gris{0.90f, 0.92f, 0.95f};
    for (std::size_t i = 0; i < s.filas.size(); ++i) {
        const FilaAgrupada& f = s.filas[i];
        float y = doc.cursor_y - 17.0f;
        // A row that would cross the bottom margin goes to a new page, where the header is drawn
        // again. The height has to be worked out afresh there, because both calls move the cursor.
        if (doc.margen_inferior > y) {
            doc.nueva_pagina();
            doc.encabezado_tabla(encabezados, anchos);
            y = doc.cursor_y - 17.0f;
        }
        // The row's background is shifted up five points from the height tested above: it covers
        // cursor - 12 to cursor + 5, with the text at cursor - 7.
        y += 5.0f;
        // Every second row is shaded, counted over the whole table, so the pattern carries on
        // across a page break.
        if (i % 2 == 1) doc.rect_relleno(doc.margen_x, y, w, 17.0f, {0.98f, 0.98f, 0.99f});
        const std::string celdas[] = {truncar_texto(f.etiqueta, 28), std::to_string(f.conteo),
                                      tabro::formatear_numero_miles(f.valor, 2), fijo(f.valor / divisor * 100.0, 1) + "%"};
        float x = doc.margen_x;
        // Only the four text columns are walked here. When the loop ends, x stands at the left
        // edge of the fifth column, which is where the bar starts.
        for (std::size_t c = 0; c < 4; ++c) {
            doc.texto(x + 5.0f, y + 5.0f, 8.5f, doc.fuente_regular, color_celda, celdas[c]);
            x += anchos[c];
        }
        if (barras) {
            const float bx = x + 5.0f;
            const float largo = anchos[4] - 12.0f;
            // The bar compares a value with the largest in the table, not with the total. If the
            // maximum is 200, a value of 50 fills a quarter of the track; negative values and NaN
            // give zero.
            double q = f.valor > 0 ? f.valor / m : 0.0;
            // The test is negated on purpose: "q > 1.0" would be false for NaN, which infinity
            // divided by infinity produces, and the NaN would then reach the bar's width.
            if (!(q <= 1.0)) q = 1.0;  // NaN or an infinite maximum
            // The lower bound of one point leaves a sliver visible even for zero, and the upper
            // bound keeps the bar within its grey track.
            const float l = std::clamp(float(q) * largo, 1.0f, largo);
            doc.rect_relleno(bx, y + 5.5f, largo, 5.5f, gris);
            doc.rect_relleno(bx, y + 5.5f, l, 5.5f, doc.color_acento);
        }
        doc.linea(doc.margen_x, y, doc.margen_x + w, y, 0.4f, gris);
        doc.cursor_y -= 17.0f;
    }
    doc.cursor_y -= 12.0f * doc.factor_densidad;
}

void calidad(DocumentoPdf& doc, const SeccionCompilada::Calidad& s) {
    doc.titulo_seccion(s.titulo);
    const float w = doc.ancho_contenido();
    // The six shares add up to 1 and must stay in step with the headers and with the cells built
    // for each row.
    const float anchos[] = {0.25f * w, 0.14f * w, 0.13f * w, 0.10f * w, 0.10f * w, 0.28f * w};
    // The headers are built once and reused by later calls; they are constant, so nothing is
    // carried from one report to the next.
    static const std::string kEncabezados[] = {"Columna", "Tipo", "Completa", "Vacíos", "Únicos", "Resumen / Rango"};
    doc.encabezado_tabla(kEncabezados, anchos);
    for (std::size_t i = 0; i < s.filas.size(); ++i) {
        const FilaCalidad& f = s.filas[i];
        // The break is decided before the row's height is read, so y belongs to the page on which
        // the row is drawn. The headers are repeated on each new page.
        if (doc.margen_inferior > doc.cursor_y - 16.5f) {
            doc.nueva_pagina();
            doc.encabezado_tabla(kEncabezados, anchos);
        }
        const float y = doc.cursor_y - 11.5f;
        if (i % 2 == 1) doc.rect_relleno(doc.margen_x, y, w, 16.5f, {0.98f, 0.98f, 0.99f});
        // Long names, types and ranges are cut to a fixed number of characters chosen per column,
        // while numbers are written in full.
        const std::string celdas[] = {truncar_texto(f.columna, 20), truncar_texto(f.tipo, 12),
                                      fijo(f.completitud, 1) + "%", std::to_string(f.vacios),
                                      std::to_string(f.unicos), truncar_texto(f.rango_top, 24)};
        float x = doc.margen_x;
        for (std::size_t c = 0; c < 6; ++c) {
            doc.texto(x + 4.0f, y + 4.5f, 8.0f, doc.fuente_regular, {0.15f, 0.19f, 0.26f}, celdas[c]);
            x += anchos[c];
        }
        doc.cursor_y -= 16.5f;
    }
    doc.cursor_y -= 12.0f * doc.factor_densidad;
}

void pies(DocumentoPdf& doc, const ReporteCompilado& r) {
    // The total is needed in every footer, so this can only run once all the content is laid out.
    // No pages are added here, and the count stays right.
    const std::size_t total = doc.paginas.size();
    const std::string_view pie = tabro::recortar(r.pie_pagina);
    for (std::size_t p = 0; p < total; ++p) {
        std::string t;
        if (r.mostrar_numero_pagina) {
            // With page numbers on, a blank footer is replaced by a default name, so the number
            // does not stand alone. With numbers off, the footer text is used by itself.
            t = pie.empty() ? std::string("Velto Dossa") : std::string(pie);
            t += "   \xE2\x80\xA2   P\xC3\xA1gina " + std::to_string(p + 1) + " de " + std::to_string(total);
        } else {
            t = std::string(pie);
        }
        // Without text the page gets no footer at all, and the rule above it is left out too.
        if (t.empty()) continue;
        std::string& c = doc.paginas[p];
        // The operators are appended straight to the content of a finished page, bypassing the
        // cursor. They set the line width and stroke colour and draw the rule at height 28, below
        // the bottom margin of 44 where the body ends.
        c += "0.5 w\n0.850 0.880 0.920 RG\n";
        c += fijo(doc.margen_x, 2) + " 28.00 m " + fijo(doc.ancho - doc.margen_x, 2) + " 28.00 l\nS\n";
        c += "BT\n/F1 8.00 Tf\n0.450 0.500 0.580 rg\n1 0 0 1 " + fijo(doc.margen_x, 2) + " 16.00 Tm\n(";
        // The text stands between the parentheses of a PDF string, so it must pass through the
        // encoder and not be appended raw.
        c += codificar_texto_pdf(t);
        c += ") Tj\nET\n";
    }
}

}  // namespace

// The document must be configured and have an open page before this is called. Elements are drawn
// in order, each from the cursor left by the one before, and the density factor is applied to the
// gaps after many of them.
void dibujar_elementos_latex(DocumentoPdf& doc, std::span<const ElementoLatex> elementos) {
    const float d = doc.factor_densidad;
    const float x0 = doc.margen_x;
    const float w = doc.ancho_contenido();
    for (const ElementoLatex& e : elementos) {
        std::visit(
            [&]<class E>(const E& el) {
                if constexpr (std::is_same_v<E, ElementoLatex::Titulo>) {
                    if (el.nivel < 2) {
                        doc.titulo_seccion(el.texto);
                    } else if (el.nivel == 2) {
                        // More room is requested than the heading uses, 24 points against 17, so
                        // it does not settle on the very last line of a page.
                        doc.comprobar(24.0f);
                        doc.texto(x0, doc.cursor_y, 11.0f, doc.fuente_negrita, doc.color_acento, el.texto);
                        doc.cursor_y -= 17.0f;
                    } else {
                        doc.comprobar(18.0f);
                        doc.texto(x0, doc.cursor_y, 9.8f, doc.fuente_negrita, doc.color_texto, el.texto);
                        doc.cursor_y -= 14.0f;
                    }
                } else if constexpr (std::is_same_v<E, ElementoLatex::Parrafo>) {
                    // A paragraph is drawn in a single face, so it is bold only when all of its
                    // fragments are; one plain fragment makes all of it regular. The emptiness
                    // test is needed because all_of is true for an empty range.
                    const bool negrita =
                        !el.fragmentos.empty() && std::ranges::all_of(el.fragmentos, [](const FragmentoTexto& f) {
                            return f.estilo.tipo == EstiloFragmento::Tipo::Negrita;
                        });
                    doc.parrafo_estilo(texto_de(el.fragmentos), 10.0f, negrita ? CaraFuente::Negrita : CaraFuente::Regular,
                                       doc.color_texto, 0.0f, false);
                    doc.cursor_y -= 5.0f * d;
                } else if constexpr (std::is_same_v<E, ElementoLatex::Lista>) {
                    for (std::size_t i = 0; i < el.items.size(); ++i) {
                        // The number or bullet is part of the paragraph text, so it wraps together
                        // with the item. Numbering starts at 1.
                        std::string t = el.ordenada ? std::to_string(i + 1) + ". " : std::string("\xE2\x80\xA2 ");
                        t += texto_de(el.items[i]);
                        doc.parrafo_estilo(t, 9.8f, CaraFuente::Regular, doc.color_texto, 12.0f, false);
                    }
                    doc.cursor_y -= 5.0f * d;
                } else if constexpr (std::is_same_v<E, ElementoLatex::Cita>) {
                    doc.comprobar(22.0f);
                    float arriba = doc.cursor_y + 8.0f;
                    // The page count is kept to find out afterwards whether drawing the text
                    // opened a new page, in which case the saved top height belongs to an earlier
                    // page.
                    const std::size_t paginas = doc.paginas.size();
                    doc.parrafo_estilo(texto_de(el.fragmentos), 9.8f, CaraFuente::Cursiva, {0.35f, 0.42f, 0.50f}, 14.0f,
                                       true);
                    // A quotation that ran onto a new page gets its bar from that page's top line.
                    if (doc.paginas.size() != paginas) arriba = doc.alto - doc.margen_superior + 8.0f;
                    const float fin = doc.cursor_y;
                    // The bar is drawn after the text because its length depends on where the text
                    // ended. It is left out when that leaves no positive height.
                    if (arriba > fin + 10.0f)
                        doc.rect_relleno(x0 + 4.0f, fin + 10.0f, 2.5f, arriba - (fin + 10.0f), doc.color_acento);
                    doc.cursor_y -= 6.0f * d;
                } else if constexpr (std::is_same_v<E, ElementoLatex::Destacado>) {
                    doc.destacado(el.titulo, el.nivel, el.contenido);
                    doc.cursor_y -= 4.0f * d;
                } else if constexpr (std::is_same_v<E, ElementoLatex::Tabla>) {
                    doc.tabla(el.encabezados, el.filas);
                    doc.cursor_y -= 8.0f * d;
                } else if constexpr (std::is_same_v<E, ElementoLatex::Ecuacion>) {
                    doc.comprobar(26.0f);
                    const float y = doc.cursor_y;
                    doc.rect_relleno(x0, y - 18.0f, w, 22.0f, doc.color_superficie);
                    doc.rect_contorno(x0, y - 18.0f, w, 22.0f, 0.5f, {0.85f, 0.89f, 0.94f});
                    const float c = doc.ancho_texto(el.texto, 10.0f, doc.fuente_cursiva, 4.8f);
                    // The formula is centred: one 100 points wide in 532 starts 216 points from
                    // the margin. One too wide for that starts 8 points inside the box, and the
                    // text is cut to 88 characters.
                    const float x = std::max(x0 + (w - c) / 2.0f, x0 + 8.0f);
                    doc.texto(x, y - 11.0f, 10.0f, doc.fuente_cursiva, doc.color_texto, truncar_texto(el.texto, 88));
                    doc.cursor_y = y - 26.0f;
                } else if constexpr (std::is_same_v<E, ElementoLatex::Codigo>) {
                    // The lines are views into the element's own text, which outlives this branch,
                    // so nothing is copied while splitting.
                    std::vector<std::string_view> lineas;
                    std::string_view t = el.texto;
                    std::size_t i = 0;
                    // At most 24 lines are taken, and the rest of the code is not drawn. A final
                    // line break adds no empty line: "a\nb\n" gives two lines, because the index
                    // has then reached the end.
                    while (i < t.size() && lineas.size() < 24) {
                        std::size_t j = t.find('\n', i);
                        std::string_view l = t.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
                        // The carriage return is removed only from lines that end in a line break,
                        // so text with CRLF endings shows no stray character.
                        if (l.ends_with('\r') && j != std::string_view::npos) l.remove_suffix(1);
                        lineas.push_back(l);
                        if (j == std::string_view::npos) break;
                        i = j + 1;
                    }
                    // Empty code still counts as one line, so its box keeps a visible height of 25
                    // points.
                    const float n = float(std::max<std::size_t>(1, lineas.size()));
                    const float h = 11.0f * n + 14.0f;
                    // The box is never split between pages. The limit of 24 lines makes it 278
                    // points at most, which fits between the margins of a horizontal page too.
                    doc.comprobar(h + 6.0f);
                    const float y = doc.cursor_y;
                    doc.rect_relleno(x0, y - h + 6.0f, w, h, {0.94f, 0.95f, 0.97f});
                    doc.rect_contorno(x0, y - h + 6.0f, w, h, 0.5f, {0.82f, 0.86f, 0.91f});
                    for (std::size_t j = 0; j < lineas.size(); ++j)
                        doc.texto(x0 + 8.0f, y - 6.0f - 11.0f * float(j), 8.2f, "F4", {0.14f, 0.18f, 0.25f},
                                  truncar_texto(lineas[j], 96));
                    doc.cursor_y = y - (h + 6.0f);
                } else if constexpr (std::is_same_v<E, ElementoLatex::Firmas>) {
                    doc.firmas(el.firmantes);
                } else if constexpr (std::is_same_v<E, ElementoLatex::Centrado>) {
                    const std::string t = texto_de(el.fragmentos);
                    const float c = doc.ancho_texto(t, 10.0f, doc.fuente_regular, 4.7f);
                    // Text wider than the content starts at the left margin instead of running off
                    // to the left, and it is cut to 95 characters when drawn.
                    const float x = std::max(x0 + (w - c) / 2.0f, x0);
                    doc.comprobar(15.0f);
                    doc.texto(x, doc.cursor_y, 10.0f, doc.fuente_regular, doc.color_texto, truncar_texto(t, 95));
                    doc.cursor_y -= 15.0f;
                } else if constexpr (std::is_same_v<E, ElementoLatex::Regla>) {
                    doc.comprobar(10.0f);
                    doc.linea(x0, doc.cursor_y, doc.ancho - x0, doc.cursor_y, 0.6f, {0.82f, 0.86f, 0.90f});
                    doc.cursor_y -= 10.0f;
                } else {
                    // A new kind of element fails to compile here until it has its own branch,
                    // instead of being drawn as a page break.
                    static_assert(std::is_same_v<E, ElementoLatex::SaltoPagina>);
                    doc.nueva_pagina();
                }
            },
            e.variante);
    }
}

// The order is fixed: configuration before the first page, the header and contents box before the
// sections, and the footers last, once the page count is known.
std::string generar_pdf_reporte(const ReporteCompilado& r) {
    DocumentoPdf doc;
    configurar(doc, r);
    doc.nueva_pagina();
    encabezado(doc, r);
    indice(doc, r);
    // The factor is read after the configuration has set it, and it stays the same for the whole
    // report.
    const float d = doc.factor_densidad;
    for (const SeccionCompilada& seccion : r.secciones) {
        std::visit(
            [&]<class S>(const S& s) {
                if constexpr (std::is_same_v<S, SeccionCompilada::Portada>) {
                    portada(doc, s);
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Kpis>) {
                    kpis(doc, s);
                } else if constexpr (std::is_same_v<S, SeccionCompilada::TablaAgrupada>) {
                    agrupada(doc, s);
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Calidad>) {
                    calidad(doc, s);
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Muestra>) {
                    // The title tells how many rows are shown out of the total, so a cut sample is
                    // not taken for the complete data.
                    doc.titulo_seccion(s.titulo + " (" + std::to_string(s.filas.size()) + " de " +
                                       std::to_string(s.total_filas) + " filas)");
                    doc.tabla(s.encabezados, s.filas);
                    doc.cursor_y -= 12.0f * d;
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Nota>) {
                    doc.titulo_seccion(s.titulo);
                    doc.parrafo(s.contenido, 10.0f, {0.18f, 0.23f, 0.30f});
                    doc.cursor_y -= 12.0f * d;
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Destacado>) {
                    // This kind has no section title of its own; the title is handed to the
                    // highlighted box together with its level.
                    doc.destacado(s.titulo, s.nivel, s.contenido);
                    doc.cursor_y -= 10.0f * d;
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Firmas>) {
                    doc.titulo_seccion(s.titulo);
                    doc.firmas(s.firmantes);
                    doc.cursor_y -= 12.0f * d;
                } else if constexpr (std::is_same_v<S, SeccionCompilada::SaltoPagina>) {
                    doc.nueva_pagina();
                } else if constexpr (std::is_same_v<S, SeccionCompilada::BloqueLatex>) {
                    // The title is drawn only when it is wanted and not blank; the elements then
                    // continue from wherever the cursor stands.
                    if (s.mostrar_titulo && !en_blanco(s.titulo)) doc.titulo_seccion(s.titulo);
                    dibujar_elementos_latex(doc, s.elementos);
                    doc.cursor_y -= 10.0f * d;
                } else {
                    static_assert(std::is_same_v<S, SeccionCompilada::Aviso>);
                    doc.titulo_seccion(s.titulo);
                    doc.parrafo(s.mensaje, 9.5f, {0.45f, 0.48f, 0.54f});
                    doc.cursor_y -= 10.0f * d;
                }
            },
            seccion.variante);
    }
    // Nothing may be drawn after this step: a page added later would have no footer, and the
    // totals already written would be wrong.
    pies(doc, r);
    return doc.finalizar();
}

// The finished bytes are passed to the writer in one piece, and its success or error is returned
// to the caller unchanged.
std::expected<void, ErrorTabla> exportar_reporte_pdf(const std::filesystem::path& ruta, const ReporteCompilado& reporte) {
    return tabro::escribir_archivo_atomico(ruta, generar_pdf_reporte(reporte));
}

}  // namespace dossa
