// The advanced blocks of a flow: conditions, gates, switch, fork, merge, loops, validation
// and labelling.
#include "velto_rivel_core/ejecutor.hpp"

namespace rivel {

std::expected<ResultadoBloque, std::string> ejecutar_bloque_avanzado(const OperacionAvanzadaRivel&,
                                                                     std::optional<tabro::TablaDatos>,
                                                                     std::optional<tabro::TablaDatos>,
                                                                     const tabro::TablasEnlazadas&,
                                                                     std::span<const tabro::TablaEnlazada>) {
    return std::unexpected(std::string("Bloque no disponible."));
}

bool es_verdadero(const tabro::ValorCelda&) { return false; }

tabro::TablaDatos tabla_con_filas(const tabro::TablaDatos& tabla, std::span<const std::size_t>) { return tabla; }

}  // namespace rivel
