// The designer's sample table.
#include "velto_dossa_core/demo.hpp"

#include <array>
#include <string_view>

namespace dossa {

namespace {

// The sample sales are kept as text, and tabla_demo copies them cell by cell into a new table.
// Each row follows the order of the headers given there: region, branch, category, units, income
// and margin. A column added to one must be added to the other.
constexpr std::array<std::array<std::string_view, 6>, 10> kFilasDemo = {{
    {"Centro", "CDMX Sur", "Bebidas", "210", "7560", "2150"},
    {"Norte", "Monterrey", "Bebidas", "172", "6190", "1840"},
    {"Occidente", "Guadalajara", "Bebidas", "145", "5220", "1480"},
    {"Centro", "CDMX Norte", "Botanas", "126", "4030", "1120"},
    {"Bajío", "León", "Bebidas", "112", "4120", "1190"},
    {"Occidente", "Zapopan", "Botanas", "98", "3140", "920"},
    {"Occidente", "Guadalajara", "Lácteos", "115", "3980", "1050"},
    {"Bajío", "Querétaro", "Lácteos", "90", "3240", "850"},
    {"Norte", "Monterrey", "Lácteos", "84", "2890", "710"},
    {"Sur", "Mérida", "Higiene", "73", "2780", "790"},
}};

}  // namespace

tabro::TablaDatos tabla_demo() {
    tabro::TablaDatos t = tabro::TablaDatos::con_filas_vacias(
        "resultados_comerciales_2026.csv", {"Region", "Sucursal", "Categoria", "Unidades", "Ingreso", "Margen"},
        kFilasDemo.size(), tabro::TipoColumna::Automatico, "$");
    // Income and margin are marked as money by position, so these indexes must move if the headers
    // are reordered. The other columns keep the automatic type.
    t.tipos_columnas[4] = tabro::TipoColumna::Moneda;
    t.tipos_columnas[5] = tabro::TipoColumna::Moneda;
    for (std::size_t f = 0; f < kFilasDemo.size(); ++f) {
        for (std::size_t c = 0; c < kFilasDemo[f].size(); ++c) t.establecer_celda(f, c, kFilasDemo[f][c]);
    }
    return t;
}

}  // namespace dossa
