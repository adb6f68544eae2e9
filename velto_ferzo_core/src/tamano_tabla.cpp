// The reason a table is not built, in the connector's words: every reader asks it, the PDF
// extractor too, which so links without the records' builder and the readers it calls.
#include "registros.hpp"

#include "tabro_core/cargadores.hpp"

namespace ferzo::detalle {

std::optional<std::string> demasiado_grande(std::size_t filas, std::size_t columnas, std::size_t celdas_presentes,
                                            std::size_t bytes_texto, std::size_t bytes_origen, std::size_t memoria) {
    auto motivo = tabro::tabla_demasiado_grande(filas, columnas, celdas_presentes, bytes_texto, bytes_origen, memoria);
    if (motivo) *motivo = "No se puede construir la tabla: " + *motivo + ".";
    return motivo;
}

std::optional<std::string> demasiado_grande(std::size_t filas, std::size_t columnas, std::size_t celdas_presentes,
                                            std::size_t bytes_texto, std::size_t bytes_origen) {
    return demasiado_grande(filas, columnas, celdas_presentes, bytes_texto, bytes_origen, tabro::memoria_disponible());
}

}  // namespace ferzo::detalle
