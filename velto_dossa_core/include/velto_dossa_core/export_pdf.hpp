// The report as PDF, with a writer of our own: PDF 1.4, uncompressed content streams, the
// standard Type 1 fonts in WinAnsi encoding, and no images. Characters those fonts cannot
// carry (Ł, ś, Greek, Cyrillic, ...) are written in a DejaVu face embedded as a subset; a
// character DejaVu has no glyph for either keeps its text (it copies and searches) with the
// missing-glyph box in its place.
//
// `DocumentoPdf` keeps one content stream per page in memory while the layout draws on it,
// and `finalizar` serialises the whole file into one buffer. Sizes and positions are 32-bit
// floats printed with fixed decimals, so the bytes of a file depend only on the report.
// There are no metrics for the standard fonts: widths are estimated from character counts,
// those of DejaVu characters come from the font, and texts are kept inside their boxes by
// `truncar_texto` and `envolver_texto`.
#pragma once

#include "velto_dossa_core/compilador.hpp"
#include "velto_dossa_core/modelo.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dossa {

struct ColorPdf {
    float r = 0, g = 0, b = 0;
    // A byte colour, each channel divided by 255.
    static ColorPdf de_bytes(ColorRgb c) { return {float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f}; }
    friend bool operator==(const ColorPdf&, const ColorPdf&) = default;
};

enum class CaraFuente : std::uint8_t { Regular, Negrita, Cursiva };

// The DejaVu faces a document has drawn with so far, and the characters of each.
struct FuentesUnicodePdf;
inline constexpr const char* kCarpetaFuentesDejavu = "/usr/share/fonts/truetype/dejavu";

struct DocumentoPdf {
    std::vector<std::string> paginas;  // one content stream per page; the last is the current one
    std::string fuente_regular = "F1";
    std::string fuente_negrita = "F2";
    std::string fuente_cursiva = "F3";
    float ancho = 612;
    float alto = 792;
    float margen_x = 40;
    float margen_superior = 42;
    float margen_inferior = 44;  // lowest baseline allowed on a page
    ColorPdf color_acento;
    ColorPdf color_superficie;
    ColorPdf color_texto;
    float factor_densidad = 1;
    float cursor_y = 0;
    // Where the DejaVu faces are read from; without them such characters print as "?".
    std::filesystem::path carpeta_fuentes = kCarpetaFuentesDejavu;
    std::shared_ptr<FuentesUnicodePdf> fuentes_unicode;

    // ---- drawing primitives: operators appended to the current page ----
    // A new current page with the accent band along its top edge; the cursor goes to the top.
    void nueva_pagina();
    // The current page's stream, the first page opened when there is none yet.
    std::string& pagina_actual();
    void texto(float x, float y, float tamano, std::string_view fuente, ColorPdf color, std::string_view texto);
    void linea(float x1, float y1, float x2, float y2, float grosor, ColorPdf color);
    void rect_relleno(float x, float y, float ancho_rect, float alto_rect, ColorPdf color);
    void rect_contorno(float x, float y, float ancho_rect, float alto_rect, float grosor, ColorPdf color);
    // The bytes of the whole file; the document is left empty.
    std::string finalizar();
    // The width of a text in points: `por_caracter` for each character the standard fonts
    // carry (the layout's estimate for its size), the DejaVu advance for the others.
    float ancho_texto(std::string_view texto, float tamano, std::string_view fuente, float por_caracter);

    // ---- layout components: each draws at the cursor, may open a page first, and moves the
    // cursor below what it drew ----
    float ancho_contenido() const { return ancho - 2.0f * margen_x; }
    // Opens a new page when the next item, `alto_item` high, would go below the bottom margin.
    void comprobar(float alto_item);
    const std::string& fuente(CaraFuente cara) const;

    void titulo_seccion(std::string_view titulo);
    void parrafo(std::string_view texto, float tamano, ColorPdf color);
    void parrafo_estilo(std::string_view texto, float tamano, CaraFuente cara, ColorPdf color, float sangria,
                        bool forzar_cursiva);
    void tabla(std::span<const std::string> encabezados, std::span<const std::vector<std::string>> filas);
    void encabezado_tabla(std::span<const std::string> encabezados, std::span<const float> anchos);
    void firmas(std::span<const FirmanteReporte> firmantes);
    void destacado(std::string_view titulo, NivelDestacado nivel, std::string_view contenido);
};

// The bytes between the parentheses of a PDF literal string: WinAnsi for what it holds, a
// few ASCII stand-ins ("alpha", "<="), and "?" for every other character.
std::string codificar_texto_pdf(std::string_view texto);
// At most `maximo` characters; a longer text keeps `maximo` − 2 and "..", or just `maximo`
// characters when `maximo` is below 3.
std::string truncar_texto(std::string_view texto, std::size_t maximo);
// Greedy word wrap by character counts; a word longer than the line stands alone.
std::vector<std::string> envolver_texto(std::string_view texto, std::size_t maximo);

// Label and colour of a callout level, shared by the PDF and HTML writers.
std::string_view etiqueta_destacado(NivelDestacado nivel);
ColorRgb color_destacado(NivelDestacado nivel);

// The elements of a Velto-TeX block drawn at the cursor, one after the other.
void dibujar_elementos_latex(DocumentoPdf& doc, std::span<const ElementoLatex> elementos);

// The bytes of the report's PDF file. Never fails.
std::string generar_pdf_reporte(const ReporteCompilado& reporte);
// Builds the file in memory and writes it in one atomic replacement: a failure leaves no
// partial file and the previous file, if any, whole.
std::expected<void, ErrorTabla> exportar_reporte_pdf(const std::filesystem::path& ruta,
                                                     const ReporteCompilado& reporte);

}  // namespace dossa
