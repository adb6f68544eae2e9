// What the diagram's node operations need besides the window state: the kinds of advanced
// block the palette and the canvas menu add, and the column names new nodes start from.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tabro_core/tabla.hpp"
#include "velto_rivel_core/modelo.hpp"

namespace rivel_ui {

// The advanced block kinds, in the order of the block variants.
enum class TipoBloqueAvanzado : std::uint8_t {
    CondicionalSi = 0,
    PuertaLogica,
    SelectorSwitch,
    BifurcarRama,
    UnirRamas,
    CicloBucle,
    CompuertaValidacion,
    EtiquetarRama,
};
inline constexpr std::uint8_t kCantidadTiposBloque = 8;
// The recipe-step kinds a new step node can be made of (0 to 11).
inline constexpr std::uint8_t kCantidadTiposPaso = 12;

// The column names new nodes refer to: the table's headers, or "Columna 1" alone when
// there is no table or it has no columns.
std::vector<std::string> columnas_por_defecto(const tabro::TablaDatos* tabla);
// The first column whose lower-cased name holds "cant", "total", "precio", "importe" or
// "monto"; else the last column. `columnas` is never empty.
const std::string& columna_numerica(std::span<const std::string> columnas);

// The title the palette gives a node whose title names one of its parameters ("Ordenar
// (Importe)", "Unir con Catalogo"), from the node's present parameters; none for the kinds
// whose title is fixed. A card whose title is still this one follows its parameters.
std::optional<std::string> titulo_de_parametros(const rivel::NodoRivel& nodo);

}  // namespace rivel_ui
