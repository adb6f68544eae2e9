// Steps of the PDF extractor that tests reach alone.
#pragma once

#include "velto_ferzo_core/pdf_extractor.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferzo::detalle {

// The zlib stream (RFC 1950) inflated whole; none on any error, a stream cut short, or more
// than `limite` bytes of output.
std::optional<std::string> inflar_zlib(std::string_view comprimido, std::size_t limite);

// The layout in two halves, so the extractor can weigh the table before building it: the
// plain text with where each cell starts in it, then the table. No cell is copied out of
// the text: a row's cells are one tab apart in it, rows one line break.
struct FilasPdf {
    std::string texto;
    std::vector<std::size_t> inicios;  // of each cell in `texto`, row after row
    std::vector<std::size_t> filas;    // of each row, its first cell's place in `inicios`
    std::size_t columnas = 1;
    std::size_t bytes_texto = 0;  // of the cells, without the separators

    std::size_t cuantas_filas() const noexcept { return filas.size(); }
    // The cells of row `fila`, as a range of `inicios`.
    std::pair<std::size_t, std::size_t> celdas_de(std::size_t fila) const noexcept {
        return {filas[fila], fila + 1 < filas.size() ? filas[fila + 1] : inicios.size()};
    }
    std::string_view celda(std::size_t k) const noexcept {
        const std::size_t fin = k + 1 < inicios.size() ? inicios[k + 1] - 1 : texto.size();
        return std::string_view(texto).substr(inicios[k], fin - inicios[k]);
    }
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
    void cerrar_fila();

    float tolerancia_;
    float hueco_;
    FilasPdf filas_;
    std::vector<const FragmentoPdf*> orden_;
    std::vector<const FragmentoPdf*> fila_;
};

FilasPdf disponer_filas_pdf(const std::vector<FragmentoPdf>& fragmentos, const OpcionesPdf& opciones);
tabro::TablaDatos tabla_de_filas_pdf(const FilasPdf& filas, std::string_view nombre, const OpcionesPdf& opciones);

}  // namespace ferzo::detalle
