// The two examples the automation program installs with one click: a linear cleaning flow
// over an order list with dirty rows, and an advanced flow with a condition, two branches,
// a merge and a loop over groups. Each is a sample table and a flow, built in memory.
#pragma once

#include "tabro_core/tabla.hpp"
#include "velto_rivel_core/modelo.hpp"

namespace rivel {

// "demo_pedidos_sucio.csv": padded and lower-case branches, a copied row, a blank row, a
// zero quantity and an empty remark.
tabro::TablaDatos tabla_demo_basica();
// "Pipeline Comercial Demo": seven cleaning steps in a chain.
FlujoVrvl flujo_demo_basico();

// "demo_ramas_comerciales.csv": four branches with two products each, quantities on both
// sides of 8.
tabro::TablaDatos tabla_demo_ramas();
// "Flujo Avanzado: Condicional + Ramas + Ciclo": wholesale and retail branches priced
// apart, merged, then totalled per branch.
FlujoVrvl flujo_demo_ramas();

}  // namespace rivel
