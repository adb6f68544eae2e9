// The grid over a table: counts, headers and each cell's display text by its column type.
#pragma once

#include <cstddef>
#include <span>

#include "tabro_core/tabla.hpp"
#include "velto_ui_common/grid.hpp"

namespace velto {

// The model reads the table at drawing time: the table must outlive the frame.
ModeloGrid modelo_grid_tabla(const tabro::TablaDatos& tabla, std::span<const float> anchos = {});
// The same over the table rows `filas`, in that order (a filter's visible rows): grid row i
// shows table row filas[i]. The list must outlive the frame too.
ModeloGrid modelo_grid_tabla(const tabro::TablaDatos& tabla, std::span<const std::size_t> filas,
                             std::span<const float> anchos = {});

}  // namespace velto
