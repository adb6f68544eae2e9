// The sheet window's state, one record a concern, as AppHoja holds it (`app.relleno`, ...).
// A view may read any of them; what it may write is its request record and the fields its
// widgets edit in place. Each record's fields keep the names the rest of the code uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tabro_core/tabla.hpp"
#include "tabro_engine/depurador.hpp"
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

// The formula tools: the dictionary and step-debugger window (its page, filter, the function
// shown with the wizard's arguments, the debugger's formula, row, step and trace), the
// formula-engine window (its KPI and result) and the calculated column both edit.
struct EstadoHerramientasFormula {
    bool ventana_diccionario_abierta = false;
    bool diccionario_en_depurador = false;
    bool diccionario_maximizado = false;
    // The dictionary's filter: 0-6 a catalogue category, 7 all, 8 AutoSum, 9 recent.
    std::uint8_t diccionario_categoria = 7;
    std::string diccionario_busqueda;
    std::string funcion_diccionario = "SUMA";
    std::vector<std::string> argumentos_asistente;
    std::size_t argumento_activo = 0;
    std::string formula_depurador = "=SI([Cantidad] > 0, REDONDEAR([Precio] / [Cantidad], 2), 0)";
    std::size_t fila_depurador = 0;
    std::size_t paso_depurador = 0;
    bool modo_global_depurador = false;
    std::optional<tabro::ResultadoDepuracion> estado_depurador;
    bool ventana_motor_formulas_abierta = false;
    bool motor_formulas_maximizado = false;
    std::string formula_kpi_ventana;
    // "Resultado: <text>" (a value) or "Error: <text>" (an error); none before the first run.
    std::optional<std::expected<std::string, std::string>> resultado_ventana_formula;
    std::string nombre_columna_calculada = "Importe";
    std::string formula_columna_calculada;
    tabro::TipoColumna tipo_columna_calculada = tabro::TipoColumna::Numero;
};

}  // namespace tabro_ui
