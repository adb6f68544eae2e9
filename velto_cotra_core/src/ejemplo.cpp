// The built-in sample comparison: an inventory audit of October against November that
// shows every row state, numeric deltas and a column present only in the newer table.
#include "velto_cotra_core/documento.hpp"

#include <initializer_list>
#include <string_view>

namespace cotra {

namespace {

using tabro::TipoColumna;
using tabro::ValorCelda;

// One row of the sample as a literal aggregate, so the order of the fields is the order of the
// values in each braced list below. The text fields are views that own nothing; here they point at
// string literals, which outlive the table being built. October rows leave `revision` empty, and
// it is not read for them.
struct Articulo {
    std::string_view sku, producto, almacen;
    double costo, stock;
    std::string_view estatus, revision;
};

// Headings, column types and cells are three parallel lists, and `con_revision` has to extend all
// of them together. With it false a table has 6 columns, with it true 7, the extra one last.
tabro::TablaDatos inventario(std::string nombre, std::initializer_list<Articulo> articulos, bool con_revision) {
    std::vector<std::string> encabezados = {"SKU", "Producto", "Almacen", "CostoUnitario", "Stock", "Estatus"};
    if (con_revision) encabezados.emplace_back("UltimaRevision");
    auto t = tabro::TablaDatos::con_filas_vacias(std::move(nombre), std::move(encabezados), 0, TipoColumna::Automatico,
                                                 "$");
    // Replaces the automatic types given at creation. The order is that of `encabezados`, so a
    // column inserted in the middle must be inserted here and in `fila` at the same position.
    t.tipos_columnas = {TipoColumna::Texto,  TipoColumna::Texto,  TipoColumna::Texto,
                        TipoColumna::Moneda, TipoColumna::Numero, TipoColumna::Texto};
    if (con_revision) t.tipos_columnas.push_back(TipoColumna::Fecha);
    for (const Articulo& a : articulos) {
        tabro::Fila fila = {ValorCelda::texto(a.sku),    ValorCelda::texto(a.producto), ValorCelda::texto(a.almacen),
                            ValorCelda::numero(a.costo), ValorCelda::numero(a.stock),   ValorCelda::texto(a.estatus)};
        if (con_revision) fila.push_back(ValorCelda::texto(a.revision));
        t.filas.push_back(std::move(fila));
    }
    return t;
}

}  // namespace

ProyectoVctr crear_tablas_ejemplo() {
    ProyectoVctr p = ProyectoVctr::nuevo();
    p.nombre = "Auditoría Inventario Oct vs Nov — Vudiv Velto";
    p.tabla_base = inventario("Inventario_Octubre_VudivVelto.xlsx",
                              {
                                  {"00142", "Sensor Industrial Óptico Velto", "Matriz CDMX", 1480, 42, "Activo", ""},
                                  {"00208", "Válvula Neumática 3/4", "Planta Bajío", 620, 110, "Activo", ""},
                                  {"00315", "Rodamiento Sellado SK-9", "Cedis Norte", 345, 85, "Activo", ""},
                                  {"00419", "Cable Blindado Cat6A (100m)", "Matriz CDMX", 2150, 14, "Descontinuado", ""},
                                  {"00501", "Fuente Conmutada 24V 10A", "Planta Bajío", 890, 28, "Activo", ""},
                                  {"00612", "Conector Estanco IP67", "Cedis Norte", 78.5, 300, "Activo", ""},
                              },
                              false);
    // Against October, 00142 changes cost (1480 to 1595) and stock (42 to 38), 00315 only stock,
    // 00501 cost and status, and 00208 nothing. 00419 and 00612 are gone, 00740 and 00805 are new.
    // That makes 3 modified, 1 identical, 2 removed and 2 added rows, numbers the HTML page test
    // spells out literally.
    p.tabla_comparada =
        inventario("Inventario_Noviembre_VudivVelto.xlsx",
                   {
                       {"00142", "Sensor Industrial Óptico Velto", "Matriz CDMX", 1595, 38, "Activo", "2026-11-18"},
                       {"00208", "Válvula Neumática 3/4", "Planta Bajío", 620, 110, "Activo", "2026-11-18"},
                       {"00315", "Rodamiento Sellado SK-9", "Cedis Norte", 345, 120, "Activo", "2026-11-18"},
                       {"00501", "Fuente Conmutada 24V 10A", "Planta Bajío", 845, 28, "Revisado", "2026-11-18"},
                       {"00740", "Variador de Frecuencia 2HP Velto", "Planta Bajío", 6450, 9, "Nuevo Ingreso", "2026-11-19"},
                       {"00805", "Escáner Código de Barras Industrial", "Matriz CDMX", 2390, 15, "Nuevo Ingreso",
                        "2026-11-20"},
                   },
                   true);
    // Rows are paired by SKU because their positions differ: 00501 is the fifth row in October and
    // the fourth in November.
    p.opciones.columnas_clave = {"SKU"};
    return p;
}

}  // namespace cotra
