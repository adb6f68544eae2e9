// The PDF text and table extractor: the document's pages are read through its objects, each
// page's content followed with a small text state that decodes shown strings through their
// fonts' own maps, and the positioned pieces of text are laid out again into rows and
// columns. A file whose objects cannot be read has its raw bytes scanned for stream bodies
// instead, their strings decoded without fonts.
#pragma once

#include "velto_ferzo_core/perfil.hpp"

#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferzo {

// One piece of shown text: trimmed, never empty; `flujo` counts the streams that passed
// the text test from 1; (x, y) in the coordinates the current matrix gives. `columna`
// counts the vertical rules the page draws left of the piece at its height (a table's cell
// borders): two pieces of one row with different counts are in different cells.
struct FragmentoPdf {
    std::string texto;
    std::uint32_t flujo = 0;
    float x = 0.0F;
    float y = 0.0F;
    std::uint32_t columna = 0;

    friend bool operator==(const FragmentoPdf&, const FragmentoPdf&) = default;
};

// Whether the result keeps the pieces of text it was laid out from, or only counts them: each
// page is laid out as soon as it is read, and a caller that shows the table and its figures
// needs none of them.
enum class FragmentosPdf : unsigned char { Contar, Conservar };

struct ResultadoPdf {
    tabro::TablaDatos tabla;
    std::string texto_crudo;               // one line a row, cells separated by a tab
    std::vector<FragmentoPdf> fragmentos;  // in the order they were shown; with FragmentosPdf::Conservar
    std::size_t cantidad_fragmentos = 0;   // the pieces of text read, kept or not
    // Streams that passed the text test; in a document read through its objects, its pages
    // (each page's fragments are numbered by the page).
    std::size_t flujos = 0;
    std::size_t paginas = 0;                     // 0 when the raw streams were read
    std::vector<std::size_t> paginas_ilegibles;  // from 1: text that does not read, or only an image
    // What was left out, named for the user ("Texto no legible en N de M páginas: ..."); empty
    // when nothing was.
    std::string aviso;
};

// What a PDF without any shown text gives: a scan or an encrypted document.
inline constexpr std::string_view kPdfSinFragmentos =
    "No se encontraron fragmentos de texto extraíbles en el PDF (puede ser un PDF escaneado como imagen o "
    "cifrado).";

// What a PDF whose shown text decodes to nothing readable gives: fonts with encodings of
// their own, whose codes are glyph numbers (as LibreOffice and Chromium write them).
inline constexpr std::string_view kPdfTextoIlegible =
    "No se encontraron fragmentos de texto extraíbles en el PDF (su texto usa fuentes con codificación propia "
    "que no se pueden leer; procésalo con OCR).";

// What a document whose forms or streams together would have it read without end gives.
inline constexpr std::string_view kPdfDemasiadoContenido =
    "No se puede extraer el texto del PDF: su contenido dibujado supera lo que se puede leer (posible archivo "
    "malicioso).";

inline constexpr std::string_view kPdfSinMemoria = "Memoria insuficiente para extraer el texto del PDF.";

// The largest stream body kept after inflating; a stream that would inflate further counts
// as one that does not inflate.
inline constexpr std::size_t kBytesFlujoInflado = std::size_t{256} << 20;

// The table and plain text of a PDF file's bytes; the messages "El archivo no parece
// contener flujos PDF válidos (o está vacío)." and "No se encontraron fragmentos de texto
// extraíbles en el PDF (...)". Touches no file.
//
// Codes a font's map does not know, and fragments whose text holds control characters (codes
// of a font without a map), count as no text: they are left out and the pages holding them
// named in `aviso`. The inflated stream being read and the fragments kept, with the
// table they will make, stay within the memory the system has: past it the extraction ends
// with "No se puede extraer el texto del PDF: ..." naming both figures.
std::expected<ResultadoPdf, std::string> extraer_tabla_pdf(std::string_view datos, std::string_view nombre,
                                                           const OpcionesPdf& opciones,
                                                           FragmentosPdf fragmentos = FragmentosPdf::Contar);

// The same of the PDF file at `ruta`, read as it goes rather than held whole: qpdf reads the
// file through a window of it, and only a file it cannot open is read whole for its raw
// streams. "No se pudo leer el PDF '<ruta>': <the system's reason>" when the file cannot be
// opened or read.
std::expected<ResultadoPdf, std::string> extraer_tabla_pdf_de_archivo(const std::filesystem::path& ruta,
                                                                      std::string_view nombre,
                                                                      const OpcionesPdf& opciones,
                                                                      FragmentosPdf fragmentos = FragmentosPdf::Contar);

// Rows (pieces at about one height) and cells (pieces a wide enough gap apart) of the
// fragments, as a table and as tab-separated lines. Never fails.
std::pair<tabro::TablaDatos, std::string> reconstruir_tabla_pdf(const std::vector<FragmentoPdf>& fragmentos,
                                                                std::string_view nombre, const OpcionesPdf& opciones);

// The steps worth testing alone. A literal string from its "(" at `inicio`: its bytes and
// the position after it.
std::pair<std::string, std::size_t> leer_cadena_literal(std::string_view contenido, std::size_t inicio);
// A hexadecimal string from its "<" at `inicio`.
std::pair<std::string, std::size_t> leer_cadena_hex(std::string_view contenido, std::size_t inicio);
// String bytes to text: UTF-16 BE after FE FF, ASCII, UTF-8, else windows-1252.
std::string decodificar_texto_pdf(std::string_view bytes);

}  // namespace ferzo
