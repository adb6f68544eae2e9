// What several of the dashboard engine's tests build: the empty cell V and a slicer.
#pragma once

#include "velto_vanta_core/modelo.hpp"

#include "tabro_core/celda.hpp"

#include <utility>

namespace vanta {

inline const tabro::ValorCelda V{};

// The slicer "sl-1" over column "t".
inline SlicerDashboard slicer(TipoSlicer tipo, bool activo = true) { return {"sl-1", "t", activo, std::move(tipo)}; }

}  // namespace vanta
