// Steps of the PDF extractor that tests reach alone.
#pragma once

#include "velto_ferzo_core/pdf_extractor.hpp"

#include "pdf_fuentes.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferzo::detalle {

enum class FalloInflado : unsigned char {
    Roto,    // not zlib, broken or cut short
    Tope,    // more than the limit of output
};
// The zlib stream (RFC 1950) inflated whole.
std::expected<std::string, FalloInflado> inflar_zlib(std::string_view comprimido, std::size_t limite);

// The extractor with the memory its fragments may take given instead of asked of the system.
std::expected<ResultadoPdf, std::string> extraer_tabla_pdf(std::string_view datos, std::string_view nombre,
                                                           const OpcionesPdf& opciones, std::size_t memoria,
                                                           FragmentosPdf fragmentos = FragmentosPdf::Contar);

// The layout in two halves, so the extractor can weigh the table before building it: the
// plain text, then the table. No cell is copied out of the text: a row's cells are one tab
// apart in it and rows one line break, so the table cuts the text at those separators.
struct FilasPdf {
    // A row whose cells hold tabs or line breaks of their own, which the separators do not
    // tell apart: where each of its cells starts in the text and where it ends.
    struct FilaPropia {
        std::size_t fila = 0;
        std::size_t fin = 0;
        std::vector<std::size_t> inicios;
    };

    std::string texto;
    std::size_t filas = 0;
    std::size_t columnas = 1;
    std::size_t bytes_texto = 0;  // of the cells, without the separators
    std::vector<FilaPropia> propias;  // in row order
};

// The rows of a layout in order, each as its cells' texts.
class LectorFilasPdf {
public:
    explicit LectorFilasPdf(const FilasPdf& filas) : filas_(filas) {}
    // The next row's cells into `celdas`; false after the last row.
    bool siguiente(std::vector<std::string_view>& celdas);

private:
    const FilasPdf& filas_;
    std::size_t fila_ = 0;
    std::size_t pos_ = 0;
    std::size_t propia_ = 0;
};

// Lays fragments out into rows as they come, a stream or more at a time: each call's
// fragments are ordered by stream, then from the top down, then from left to right, and the
// rows are appended to what earlier calls laid out. A row never joins fragments of two
// streams, so handing the streams one by one gives the rows of handing them all at once.
class DisposicionPdf {
public:
    explicit DisposicionPdf(const OpcionesPdf& opciones);
    void disponer(std::span<const FragmentoPdf> fragmentos);
    FilasPdf& filas() noexcept { return filas_; }
    // The rows' text from here on goes after `previo` bytes held elsewhere (the text laid out
    // so far, moved out of `filas().texto`): the cells' places count from the whole text's start.
    void seguir_tras(std::size_t previo) noexcept { previo_ = previo; }

private:
    // The row of the fragments from `desde` to `hasta` of the stream's order (en(i) the i-th).
    template <class En>
    void cerrar_fila(std::size_t desde, std::size_t hasta, const En& en);

    float tolerancia_;
    float hueco_;
    std::size_t previo_ = 0;
    FilasPdf filas_;
    std::vector<const FragmentoPdf*> orden_;
    std::vector<const FragmentoPdf*> fila_;
    std::vector<std::size_t> inicios_;  // of the cells of the row being closed
};

// ---- fonts and resources of a document read through its objects ---------------------------

// How one font reads the codes of a shown string. A font with a map (its ToUnicode, its
// encoding by glyph names, or the built-in encoding of its program) reads code by code, and
// a code the map does not know is text left out; a font without one decodes the string's
// bytes as a whole, as a string without a font does.
struct FuentePdf {
    bool con_mapa = false;
    bool compuesta = false;             // Type0: codes of two bytes unless its map says otherwise
    std::optional<CMapUnicode> a_unicode;  // a composite font's; a simple font's is read into its codes
    // Widths in thousandths of the font size, when the font gives them.
    bool con_anchos = false;
    std::uint32_t primer_codigo = 0;
    std::vector<float> anchos;          // from primer_codigo on
    float ancho_ausente = 0.0F;
    struct AnchoCid {
        std::uint32_t desde = 0;
        std::uint32_t hasta = 0;
        float ancho = 0.0F;
    };
    std::vector<AnchoCid> anchos_cid;   // sorted, not overlapping
    float ancho_cid = 1000.0F;
    float escala = 1.0F;                // a Type 3 font's glyph space in thousandths

    float ancho(std::uint32_t codigo) const;
    // The text of a code of `largo` bytes: none when the font's map does not know it.
    std::optional<std::string_view> texto(std::uint32_t codigo, std::size_t largo) const;
    // How many bytes the code at the start of `bytes` takes.
    std::size_t largo_codigo(std::string_view bytes) const;
    // The texts of a simple font's one-byte codes (none where a code has none).
    void fijar_simples(const std::array<std::optional<std::string>, 256>& textos);

private:
    // A simple font's one-byte codes, their texts one after another: a document's hundred
    // fonts keep a few kB each, not a string for each of their 256 codes.
    struct Simple {
        std::uint32_t desde = 0;
        std::uint32_t largo = kSinTexto;
    };
    static constexpr std::uint32_t kSinTexto = 0xFFFFFFFFU;
    std::string simples_;
    std::array<Simple, 256> simple_{};
    mutable std::unordered_map<std::uint64_t, std::optional<std::string>> cache_;
};

struct RecursosPdf;

// A form XObject as the interpreter draws it: its content, matrix and resources.
struct FormaPdf {
    std::string_view contenido;
    std::array<float, 6> matriz{1, 0, 0, 1, 0, 0};
    RecursosPdf* recursos = nullptr;
    const void* identidad = nullptr;  // the same form drawn inside itself is not drawn again
};

// What a content finds by name in its resources.
struct RecursosPdf {
    enum class TipoObjeto : std::uint8_t { Ninguno, Imagen, Forma };
    virtual ~RecursosPdf() = default;
    // The font a Tf names; none when the resources have no such font.
    virtual const FuentePdf* fuente(std::string_view nombre) = 0;
    // What a Do draws; a form is filled in `forma`.
    virtual TipoObjeto objeto(std::string_view nombre, FormaPdf& forma) = 0;
};

// Where a document's bytes are read from: all of them in memory, or its file through a window
// of it, so a document is read without holding its whole file.
class BytesPdf {
public:
    virtual ~BytesPdf() = default;
    virtual std::size_t tamano() const = 0;
    // The bytes from `pos` (below tamano()) on, at least one, valid until the next call;
    // throws when the file cannot be read there any more.
    virtual std::string_view desde(std::size_t pos) = 0;
    // All the bytes, when they are held in memory anyway.
    virtual std::optional<std::string_view> en_memoria() const { return std::nullopt; }
};
std::unique_ptr<BytesPdf> bytes_en_memoria(std::string_view datos);
// The file opened, its size taken now; the system's error number when it cannot be opened.
std::expected<std::unique_ptr<BytesPdf>, int> bytes_de_archivo(const std::filesystem::path& ruta);

// A document opened through its objects (qpdf), read a page at a time in order: each page
// with its content (the page's streams inflated and joined) and resources. Bounded: every
// stream it inflates counts against `limite_total` bytes for the whole document.
class DocumentoPdf {
public:
    // Open on its first page; none when the library cannot open the data as a PDF, or it
    // has no pages.
    static std::unique_ptr<DocumentoPdf> abrir(std::unique_ptr<BytesPdf> bytes, std::size_t limite_total);
    static std::unique_ptr<DocumentoPdf> abrir(std::string_view datos, std::size_t limite_total) {
        return abrir(bytes_en_memoria(datos), limite_total);
    }
    virtual ~DocumentoPdf() = default;
    // On to the next page (the first one at the first call); false after the last. What the
    // page before it gave, its resources and the fonts and forms they found, is not to be
    // used past this.
    virtual bool siguiente() = 0;
    // The present page's content, at most `limite` bytes.
    virtual std::expected<std::string, FalloInflado> contenido(std::size_t limite) = 0;
    virtual RecursosPdf& recursos() = 0;
    // Whether the document's streams together inflated past the whole document's limit.
    virtual bool agotado() const = 0;
    // How many times the library opened the document so far (it is opened again so as not to
    // keep every object it parsed): for tests.
    virtual std::size_t aperturas() const = 0;
};

FilasPdf disponer_filas_pdf(const std::vector<FragmentoPdf>& fragmentos, const OpcionesPdf& opciones);
tabro::TablaDatos tabla_de_filas_pdf(const FilasPdf& filas, std::string_view nombre, const OpcionesPdf& opciones);

}  // namespace ferzo::detalle
