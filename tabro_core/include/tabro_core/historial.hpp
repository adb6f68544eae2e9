// HistorialCambios: undo and redo by whole-table snapshots (blocks of rows are shared
// between snapshots, so a registration does not copy the rows).
#pragma once

#include "tabro_core/tabla.hpp"

#include <deque>
#include <optional>
#include <vector>

namespace tabro {

struct HistorialCambios {
    std::deque<TablaDatos> pila_deshacer;  // oldest first
    std::deque<TablaDatos> pila_rehacer;   // oldest first

    // Returns the snapshots it let go (the oldest past the limit, the redo stack), for a
    // caller that frees large tables elsewhere.
    std::vector<TablaDatos> registrar(const TablaDatos& antes);
    std::optional<TablaDatos> deshacer(TablaDatos actual);
    std::optional<TablaDatos> rehacer(TablaDatos actual);
    void limpiar();
};

}  // namespace tabro
