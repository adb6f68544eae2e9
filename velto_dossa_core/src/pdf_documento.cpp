// The PDF writer: the drawing primitives, the text encoding into WinAnsi literal strings,
// truncation and word wrap by character counts, the layout components shared by the report
// layout and the markup elements, and the serialisation of the file.
// All geometry is float arithmetic (this file is compiled without contraction into fused
// multiply-adds) so that every position prints the same on every build.
#include "velto_dossa_core/export_pdf.hpp"

#include "export_texto_comun.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dossa {

namespace {

// ---- numbers as the file prints them ----

void anexar_fijo(std::string& s, float v, int decimales) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimales);
    s.append(buf, r.ptr);
}
void anexar_entero(std::string& s, std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}
void anexar_2(std::string& s, float v) { anexar_fijo(s, v, 2); }
void anexar_color(std::string& s, ColorPdf c) {
    anexar_fijo(s, c.r, 3);
    s += ' ';
    anexar_fijo(s, c.g, 3);
    s += ' ';
    anexar_fijo(s, c.b, 3);
}
// "x y", the form of every point and size.
void anexar_par(std::string& s, float x, float y) {
    anexar_2(s, x);
    s += ' ';
    anexar_2(s, y);
}
void anexar_rect(std::string& s, float x, float y, float w, float h) {
    anexar_par(s, x, y);
    s += ' ';
    anexar_par(s, w, h);
    s += " re\n";
}
// Line width and stroke colour.
void anexar_trazo(std::string& s, float grosor, ColorPdf color) {
    anexar_2(s, grosor);
    s += " w\n";
    anexar_color(s, color);
    s += " RG\n";
}

// floor(a / b) as a character count, never negative.
std::size_t caracteres_en(float ancho, float por_caracter) {
    const float q = std::floor(ancho / por_caracter);
    return q > 0 ? static_cast<std::size_t>(q) : 0;
}

struct Sustituto {
    char32_t cp;
    std::string_view bytes;
};
// Characters outside Latin-1 that WinAnsi holds, and the ASCII stand-ins; sorted by code point.
constexpr Sustituto kSustitutos[] = {
    {U'\u0394', "Delta"}, {U'\u03B1', "alpha"}, {U'\u03B2', "beta"},   {U'\u03B3', "gamma"},  {U'\u03B4', "delta"},
    {U'\u03B8', "theta"}, {U'\u03BB', "lambda"}, {U'\u03C0', "pi"},    {U'\u03C3', "sigma"},  {U'\u03C9', "omega"},
    {U'\u2013', "\x96"},  {U'\u2014', "\x97"},   {U'\u2022', "\x95"},  {U'\u20AC', "\x80"},   {U'\u2190', "<-"},
    {U'\u2192', "->"},    {U'\u21D2', "=>"},     {U'\u220F', "Prod"},  {U'\u2211', "Sum"},    {U'\u221A', "sqrt"},
    {U'\u221E', "inf"},   {U'\u2248', "~="},     {U'\u2260', "!="},    {U'\u2264', "<="},     {U'\u2265', ">="},
    {U'\u2713', "[ok]"},
};

const ColorPdf kTextoTitulo{0.08f, 0.12f, 0.20f};

}  // namespace

// ---- text ----

std::string codificar_texto_pdf(std::string_view texto) {
    std::string r;
    r.reserve(texto.size() + 8);
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const unsigned char b = static_cast<unsigned char>(texto[pos]);
        if (b < 0x80) {
            ++pos;
            if (b == '\t' || b == '\n' || b == '\r') {
                r += ' ';
            } else if (b == '(' || b == ')' || b == '\\') {
                r += '\\';
                r += char(b);
            } else if (b >= 0x20 && b <= 0x7E) {
                r += char(b);
            } else {
                r += '?';
            }
            continue;
        }
        const char32_t cp = tabro::siguiente_codigo(texto, pos);
        if (cp >= 0xA0 && cp <= 0xFF) {
            r += static_cast<char>(cp);
            continue;
        }
        const auto it = std::lower_bound(std::begin(kSustitutos), std::end(kSustitutos), cp,
                                         [](const Sustituto& s, char32_t c) { return s.cp < c; });
        if (it != std::end(kSustitutos) && it->cp == cp) {
            r += it->bytes;
        } else {
            r += '?';
        }
    }
    return r;
}

std::string truncar_texto(std::string_view texto, std::size_t maximo) {
    if (tabro::contar_caracteres(texto) <= maximo) return std::string(texto);
    if (maximo < 3) return std::string(tabro::primeros_caracteres(texto, maximo));
    std::string r(tabro::primeros_caracteres(texto, maximo - 2));
    r += "..";
    return r;
}

std::vector<std::string> envolver_texto(std::string_view texto, std::size_t maximo) {
    std::vector<std::string> lineas;
    const std::string_view t = tabro::recortar(texto);
    std::string actual;
    std::size_t largo_actual = 0;
    std::size_t pos = 0;
    while (pos < t.size()) {
        // One word: up to the next white-space character.
        std::size_t inicio = pos;
        std::size_t fin = pos;
        std::size_t largo = 0;
        while (pos < t.size()) {
            std::size_t p = pos;
            const char32_t cp = tabro::siguiente_codigo(t, p);
            if (tabro::es_espacio_blanco(cp)) break;
            pos = p;
            fin = p;
            ++largo;
        }
        // The run of white space after it.
        while (pos < t.size()) {
            std::size_t p = pos;
            if (!tabro::es_espacio_blanco(tabro::siguiente_codigo(t, p))) break;
            pos = p;
        }
        if (largo == 0) continue;
        const std::string_view palabra = t.substr(inicio, fin - inicio);
        if (actual.empty()) {
            actual.assign(palabra);
            largo_actual = largo;
        } else if (largo_actual + 1 + largo <= maximo) {
            actual += ' ';
            actual += palabra;
            largo_actual += 1 + largo;
        } else {
            lineas.push_back(std::move(actual));
            actual.assign(palabra);
            largo_actual = largo;
        }
    }
    if (!actual.empty()) lineas.push_back(std::move(actual));
    return lineas;
}

std::string_view etiqueta_destacado(NivelDestacado nivel) {
    static constexpr std::string_view kEtiquetas[] = {"Nota Informativa", "Logro / Cumplimiento",
                                                      "Advertencia / Atención", "Riesgo / Crítico", "Recomendación"};
    return kEtiquetas[static_cast<std::size_t>(nivel)];
}

ColorRgb color_destacado(NivelDestacado nivel) {
    static constexpr ColorRgb kColores[] = {
        {0x25, 0x63, 0xEB}, {0x16, 0xA3, 0x4A}, {0xD9, 0x77, 0x06}, {0xDC, 0x26, 0x26}, {0x7C, 0x3A, 0xED}};
    return kColores[static_cast<std::size_t>(nivel)];
}

// ---- primitives ----

void DocumentoPdf::nueva_pagina() {
    std::string& p = paginas.emplace_back();
    p.reserve(4096);
    anexar_color(p, color_acento);
    p += " rg\n0 ";
    anexar_2(p, alto - 5.0f);
    p += ' ';
    anexar_2(p, ancho);
    p += " 5 re\nf\n";
    cursor_y = alto - margen_superior;
}

std::string& DocumentoPdf::pagina_actual() {
    if (paginas.empty()) nueva_pagina();
    return paginas.back();
}

void DocumentoPdf::texto(float x, float y, float tamano, std::string_view nombre_fuente, ColorPdf color,
                         std::string_view t) {
    std::string& p = pagina_actual();
    const std::string codificado = codificar_texto_pdf(t);
    p.reserve(p.size() + codificado.size() + 64);
    p += "BT\n/";
    p += nombre_fuente;
    p += ' ';
    anexar_2(p, tamano);
    p += " Tf\n";
    anexar_color(p, color);
    p += " rg\n1 0 0 1 ";
    anexar_par(p, x, y);
    p += " Tm\n(";
    p += codificado;
    p += ") Tj\nET\n";
}

void DocumentoPdf::linea(float x1, float y1, float x2, float y2, float grosor, ColorPdf color) {
    std::string& p = pagina_actual();
    anexar_trazo(p, grosor, color);
    anexar_par(p, x1, y1);
    p += " m ";
    anexar_par(p, x2, y2);
    p += " l\nS\n";
}

void DocumentoPdf::rect_relleno(float x, float y, float w, float h, ColorPdf color) {
    std::string& p = pagina_actual();
    anexar_color(p, color);
    p += " rg\n";
    anexar_rect(p, x, y, w, h);
    p += "f\n";
}

void DocumentoPdf::rect_contorno(float x, float y, float w, float h, float grosor, ColorPdf color) {
    std::string& p = pagina_actual();
    anexar_trazo(p, grosor, color);
    anexar_rect(p, x, y, w, h);
    p += "S\n";
}

std::string DocumentoPdf::finalizar() {
    static constexpr std::string_view kFuentes[] = {"Helvetica",  "Helvetica-Bold", "Helvetica-Oblique",
                                                    "Courier",    "Times-Roman",    "Times-Bold",
                                                    "Times-Italic"};
    const std::size_t p = paginas.size();
    const std::size_t n = 10 + 2 * p;
    std::vector<std::size_t> offsets(n, 0);
    std::size_t total = 32 * 1024;
    for (const std::string& pg : paginas) total += pg.size() + 400;
    std::string s;
    s.reserve(total);

    s += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    offsets[1] = s.size();
    s += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets[2] = s.size();
    s += "2 0 obj\n<< /Type /Pages /Kids [ ";
    for (std::size_t i = 0; i < p; ++i) {
        anexar_entero(s, 11 + 2 * i);
        s += " 0 R ";
    }
    s += "] /Count ";
    anexar_entero(s, p);
    s += " >>\nendobj\n";
    for (std::size_t f = 0; f < 7; ++f) {
        offsets[3 + f] = s.size();
        anexar_entero(s, 3 + f);
        s += " 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /";
        s += kFuentes[f];
        s += " /Encoding /WinAnsiEncoding >>\nendobj\n";
    }
    for (std::size_t i = 0; i < p; ++i) {
        const std::size_t contenido = 10 + 2 * i;
        offsets[contenido] = s.size();
        anexar_entero(s, contenido);
        s += " 0 obj\n<< /Length ";
        anexar_entero(s, paginas[i].size());
        s += " >>\nstream\n";
        s += paginas[i];
        s += "\nendstream\nendobj\n";
        offsets[contenido + 1] = s.size();
        anexar_entero(s, contenido + 1);
        s += " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        anexar_2(s, ancho);
        s += ' ';
        anexar_2(s, alto);
        s += "] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R /F6 8 0 R /F7 9 0 R >> >> "
             "/Contents ";
        anexar_entero(s, contenido);
        s += " 0 R >>\nendobj\n";
    }
    const std::size_t xref = s.size();
    s += "xref\n0 ";
    anexar_entero(s, n);
    s += "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < n; ++i) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, offsets[i]);
        s.append(10 - std::min<std::size_t>(10, std::size_t(r.ptr - buf)), '0');
        s.append(buf, r.ptr);
        s += " 00000 n \n";
    }
    s += "trailer\n<< /Size ";
    anexar_entero(s, n);
    s += " /Root 1 0 R >>\nstartxref\n";
    anexar_entero(s, xref);
    s += "\n%%EOF\n";
    paginas.clear();
    return s;
}

// ---- components ----

void DocumentoPdf::comprobar(float alto_item) {
    if (margen_inferior > cursor_y - alto_item) nueva_pagina();
}

const std::string& DocumentoPdf::fuente(CaraFuente cara) const {
    switch (cara) {
        case CaraFuente::Negrita: return fuente_negrita;
        case CaraFuente::Cursiva: return fuente_cursiva;
        case CaraFuente::Regular: break;
    }
    return fuente_regular;
}

void DocumentoPdf::titulo_seccion(std::string_view titulo) {
    comprobar(36.0f);
    rect_relleno(margen_x, cursor_y - 3.0f, 3.5f, 13.0f, color_acento);
    texto(margen_x + 9.0f, cursor_y, 12.0f, fuente_negrita, kTextoTitulo, titulo);
    cursor_y -= 20.0f;
}

void DocumentoPdf::parrafo(std::string_view t, float tamano, ColorPdf color) {
    const std::size_t maximo = std::max<std::size_t>(20, caracteres_en(ancho_contenido(), 0.5f * tamano));
    const float alto_linea = 1.38f * tamano;
    for (std::string_view fuente_linea : detalle::partir_lineas(t)) {
        const std::vector<std::string> lineas = envolver_texto(fuente_linea, maximo);
        if (lineas.empty()) {
            comprobar(alto_linea);
            cursor_y -= 0.6f * alto_linea;
            continue;
        }
        for (const std::string& l : lineas) {
            comprobar(alto_linea);
            texto(margen_x, cursor_y, tamano, fuente_regular, color, l);
            cursor_y -= alto_linea;
        }
    }
}

void DocumentoPdf::parrafo_estilo(std::string_view t, float tamano, CaraFuente cara, ColorPdf color, float sangria,
                                  bool forzar_cursiva) {
    const std::size_t maximo = std::max<std::size_t>(20, caracteres_en(ancho_contenido() - sangria, 0.5f * tamano));
    const float alto_linea = 1.38f * tamano;
    const std::string& f = forzar_cursiva ? fuente_cursiva : fuente(cara);
    for (std::string_view fuente_linea : detalle::partir_lineas(t)) {
        const std::vector<std::string> lineas = envolver_texto(fuente_linea, maximo);
        if (lineas.empty()) {
            comprobar(alto_linea);
            cursor_y -= 0.55f * alto_linea;
            continue;
        }
        for (const std::string& l : lineas) {
            comprobar(alto_linea);
            texto(margen_x + sangria, cursor_y, tamano, f, color, l);
            cursor_y -= alto_linea;
        }
    }
}

void DocumentoPdf::tabla(std::span<const std::string> encabezados, std::span<const std::vector<std::string>> filas) {
    const std::size_t n = encabezados.empty() ? 1 : std::min<std::size_t>(encabezados.size(), 8);
    const float w = ancho_contenido();
    const float ancho_col = w / float(n);
    const std::size_t maximo = std::max<std::size_t>(6, caracteres_en(ancho_col, 4.6f));
    const std::vector<float> anchos(n, ancho_col);
    const std::span<const std::string> visibles = encabezados.first(std::min(n, encabezados.size()));
    encabezado_tabla(visibles, anchos);
    const ColorPdf cebra{0.98f, 0.98f, 0.99f};
    const ColorPdf color_celda{0.15f, 0.19f, 0.26f};
    for (std::size_t i = 0; i < filas.size(); ++i) {
        float y = cursor_y - 15.5f;
        if (margen_inferior > y) {
            nueva_pagina();
            encabezado_tabla(visibles, anchos);
            y = cursor_y - 15.5f;
        }
        y += 5.0f;
        if (i % 2 == 1) rect_relleno(margen_x, y, w, 15.5f, cebra);
        const std::vector<std::string>& fila = filas[i];
        float x = margen_x;
        for (std::size_t c = 0; c < n; ++c) {
            if (c < fila.size()) texto(x + 4.0f, y + 4.5f, 7.8f, fuente_regular, color_celda, truncar_texto(fila[c], maximo));
            x += ancho_col;
        }
        cursor_y -= 15.5f;
    }
}

void DocumentoPdf::encabezado_tabla(std::span<const std::string> encabezados, std::span<const float> anchos) {
    comprobar(22.0f);
    float suma = 0;
    for (float a : anchos) suma += a;
    rect_relleno(margen_x, cursor_y - 13.0f, suma, 18.0f, {0.94f, 0.95f, 0.97f});
    linea(margen_x, cursor_y - 13.0f, margen_x + suma, cursor_y - 13.0f, 0.8f, color_acento);
    float x = margen_x;
    for (std::size_t i = 0; i < anchos.size(); ++i) {
        if (i < encabezados.size()) {
            const std::size_t maximo = std::max<std::size_t>(5, caracteres_en(anchos[i], 5.0f));
            texto(x + 4.0f, cursor_y - 7.5f, 8.2f, fuente_negrita, {0.12f, 0.16f, 0.24f},
                  truncar_texto(encabezados[i], maximo));
        }
        x += anchos[i];
    }
    cursor_y -= 18.0f;
}

void DocumentoPdf::firmas(std::span<const FirmanteReporte> firmantes) {
    if (firmantes.empty()) return;
    const std::size_t n = std::min<std::size_t>(3, firmantes.size());
    const float c = (ancho_contenido() - float(n - 1) * 14.0f) / float(n);
    const std::size_t e = std::max<std::size_t>(12, caracteres_en(c, 4.8f));
    for (std::size_t inicio = 0; inicio < firmantes.size(); inicio += n) {
        comprobar(68.0f);
        const float y = cursor_y;
        for (std::size_t i = 0; i < n && inicio + i < firmantes.size(); ++i) {
            const FirmanteReporte& f = firmantes[inicio + i];
            const float x = margen_x + float(i) * (c + 14.0f);
            linea(x + 6.0f, y - 22.0f, x + c - 6.0f, y - 22.0f, 0.7f, {0.35f, 0.40f, 0.48f});
            texto(x + 6.0f, y - 33.0f, 8.8f, fuente_negrita, color_texto, truncar_texto(f.nombre, e));
            texto(x + 6.0f, y - 43.0f, 7.8f, fuente_regular, {0.35f, 0.42f, 0.50f}, truncar_texto(f.cargo, e + 2));
            if (!tabro::recortar(f.area).empty())
                texto(x + 6.0f, y - 52.0f, 7.2f, fuente_regular, {0.48f, 0.52f, 0.58f}, truncar_texto(f.area, e + 4));
        }
        cursor_y -= 68.0f;
    }
}

void DocumentoPdf::destacado(std::string_view titulo, NivelDestacado nivel, std::string_view contenido) {
    const float w = ancho_contenido();
    const std::size_t maximo = std::max<std::size_t>(24, caracteres_en(w - 24.0f, 4.8f));
    std::vector<std::string> lineas;
    for (std::string_view l : detalle::partir_lineas(contenido))
        for (std::string& e : envolver_texto(l, maximo)) lineas.push_back(std::move(e));
    if (lineas.empty()) lineas.emplace_back();
    const ColorPdf color_nivel = ColorPdf::de_bytes(color_destacado(nivel));
    std::string cabeza = "[";
    cabeza += etiqueta_destacado(nivel);
    cabeza += "] ";
    cabeza += titulo;
    cabeza = truncar_texto(cabeza, 78);
    // A box and its lines; the cursor goes below it.
    const auto caja = [&](std::string_view cabecera, std::span<const std::string> parte) {
        const float h = 12.5f * float(parte.size()) + 26.0f;
        const float y = cursor_y;
        const float b = y - h + 6.0f;
        rect_relleno(margen_x, b, w, h, color_superficie);
        rect_contorno(margen_x, b, w, h, 0.6f, {0.84f, 0.88f, 0.93f});
        rect_relleno(margen_x, b, 4.0f, h, color_nivel);
        texto(margen_x + 10.0f, y - 8.0f, 9.5f, fuente_negrita, color_nivel, cabecera);
        for (std::size_t j = 0; j < parte.size(); ++j)
            texto(margen_x + 10.0f, y - 22.0f - 12.5f * float(j), 9.0f, fuente_regular, color_texto, parte[j]);
        cursor_y -= 6.0f + h;
    };
    // Lines that fit below the cursor in one box: 6 + 12.5 k + 26 points for k lines.
    const auto caben = [&] {
        const float k = std::floor((cursor_y - margen_inferior - 32.0f) / 12.5f);
        return k > 0 ? static_cast<std::size_t>(k) : std::size_t{0};
    };
    const float h = 12.5f * float(lineas.size()) + 26.0f;
    if (6.0f + h <= alto - margen_superior - margen_inferior) {
        comprobar(6.0f + h);
        caja(cabeza, lineas);
        return;
    }
    // Taller than a page: it goes on in further boxes on the next pages, each headed as the
    // first one and marked as a continuation.
    if (caben() < 3) nueva_pagina();
    const std::string continuacion = truncar_texto(cabeza, 66) + " (continúa)";
    std::span<const std::string> resto = lineas;
    bool primera = true;
    while (!resto.empty()) {
        if (!primera) nueva_pagina();
        const std::size_t k = std::min(resto.size(), std::max<std::size_t>(1, caben()));
        caja(primera ? std::string_view(cabeza) : std::string_view(continuacion), resto.first(k));
        resto = resto.subspan(k);
        primera = false;
    }
}

}  // namespace dossa
