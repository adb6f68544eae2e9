// Steps of the PDF extractor that tests reach alone.
#pragma once

#include "velto_ferzo_core/pdf_extractor.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ferzo::detalle {

// The zlib stream (RFC 1950) inflated whole; none on any error, a stream cut short, or more
// than `limite` bytes of output.
std::optional<std::string> inflar_zlib(std::string_view comprimido, std::size_t limite);

// The layout in two halves, so the extractor can weigh the table before building it: the
// rows' cell texts and the plain text, then the table.
struct FilasPdf {
    std::vector<std::vector<std::string>> celdas;
    std::string texto;
    std::size_t columnas = 1;
    std::size_t bytes_texto = 0;
};
FilasPdf disponer_filas_pdf(const std::vector<FragmentoPdf>& fragmentos, const OpcionesPdf& opciones);
tabro::TablaDatos tabla_de_filas_pdf(const FilasPdf& filas, std::string_view nombre, const OpcionesPdf& opciones);

}  // namespace ferzo::detalle
