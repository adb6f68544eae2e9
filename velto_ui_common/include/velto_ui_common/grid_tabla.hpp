// The grid over a table: counts, headers and each cell's display text by its column type.
#pragma once

#include <span>

#include "tabro_core/tabla.hpp"
#include "velto_ui_common/grid.hpp"

namespace velto {

// The model reads the table at drawing time: the table must outlive the frame.
ModeloGrid modelo_grid_tabla(const tabro::TablaDatos& tabla, std::span<const float> anchos = {});

}  // namespace velto
