// The sheet window's state, one record a concern, as AppHoja holds it (`app.relleno`, ...).
// A view may read any of them; what it may write is its request record and the fields its
// widgets edit in place. Each record's fields keep the names the rest of the code uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "velto_ui_common/grid.hpp"

namespace tabro_ui {

using Celda = std::pair<std::size_t, std::size_t>;  // (fila, columna), 0-based

// What the central sheet's grid keeps from frame to frame, written by the sheet view as any
// grid writes its own velto::EstadoGrid: its scroll and sizes, the cell and the column whose
// context menu is open, and the fill handle's drag in progress (origin row, target row,
// column).
struct EstadoVistaHoja {
    velto::EstadoGrid estado_grid;
    std::optional<Celda> celda_menu_contextual;
    std::optional<std::size_t> columna_menu_contextual;
    std::optional<std::tuple<std::size_t, std::size_t, std::size_t>> arrastre_relleno;
};

// The fill-series dialog: whether it is open, its last failure and the fields it edits.
struct EstadoRelleno {
    bool modal_rellenar_serie = false;
    // The fill dialog's last failure, shown until a fill succeeds or the dialog closes.
    std::optional<std::string> error_rellenar_serie;
    std::size_t rellenar_columna = 0;
    std::size_t rellenar_desde = 1;  // 1-based
    std::size_t rellenar_hasta = 100;
    double rellenar_inicio = 1.0;
    double rellenar_paso = 1.0;
    std::uint32_t rellenar_ceros = 0;
    bool rellenar_con_formula = false;
    bool rellenar_mantener_formula = true;
    std::string rellenar_prefijo;
    std::string formula_relleno = "=N";
};

}  // namespace tabro_ui
