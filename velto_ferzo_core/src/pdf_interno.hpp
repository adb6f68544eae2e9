// Steps of the PDF extractor that tests reach alone.
#pragma once

#include "velto_ferzo_core/pdf_extractor.hpp"

#include <cstddef>
#include <expected>
#include <optional>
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
                                                           const OpcionesPdf& opciones, std::size_t memoria);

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

private:
    // The row of the fragments from `desde` to `hasta` of the stream's order (en(i) the i-th).
    template <class En>
    void cerrar_fila(std::size_t desde, std::size_t hasta, const En& en);

    float tolerancia_;
    float hueco_;
    FilasPdf filas_;
    std::vector<const FragmentoPdf*> orden_;
    std::vector<const FragmentoPdf*> fila_;
    std::vector<std::size_t> inicios_;  // of the cells of the row being closed
};

FilasPdf disponer_filas_pdf(const std::vector<FragmentoPdf>& fragmentos, const OpcionesPdf& opciones);
tabro::TablaDatos tabla_de_filas_pdf(const FilasPdf& filas, std::string_view nombre, const OpcionesPdf& opciones);

}  // namespace ferzo::detalle
