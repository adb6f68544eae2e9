// The example workspace: a small industrial supplier's branches and sales orders, a script
// that joins and groups them, four saved queries and a JSON draft with nested orders.
#include "velto_sulko_core/proyecto_vslk.hpp"

#include <initializer_list>
#include <string_view>

namespace sulko {

namespace {

// Every order in the demo data has a branch in sucursales, so the INNER JOIN drops none. The sums
// are 23300 for S04, 19800 for S01, 15750 for S03 and 15500 for S02, in that output order. With
// the threshold at 18000, the first two rows read 'Destacada' and the other two 'En desarrollo',
// so both arms of the CASE show; a change to the amounts or the threshold can lose that.
constexpr std::string_view kScriptDemo =
    "-- Resumen operativo de Vudiv Velto S.A. de C.V.\n"
    "SELECT\n"
    "  s.Sucursal,\n"
    "  s.Region,\n"
    "  COUNT(v.Folio) AS Pedidos,\n"
    "  SUM(v.Unidades) AS Total_Unidades,\n"
    "  SUM(v.Importe) AS Venta_Total,\n"
    "  CASE\n"
    "    WHEN SUM(v.Importe) >= 18000 THEN 'Destacada'\n"
    "    ELSE 'En desarrollo'\n"
    "  END AS Desempeno\n"
    "FROM ventas AS v\n"
    "INNER JOIN sucursales AS s ON v.Sucursal_ID = s.ID\n"
    "GROUP BY s.Sucursal, s.Region\n"
    "ORDER BY Venta_Total DESC;";

// HAVING filters after grouping: SKU 00142 sums 25500, 00780 sums 22400 and 00419 sums 15950,
// while 00910 with its single order of 10500 falls out. The limit is repeated in the description
// of this query in demo() and has to be changed in both places.
constexpr std::string_view kTopProductos =
    "SELECT SKU, Producto, SUM(Unidades) AS Piezas, SUM(Importe) AS Total, ROUND(AVG(Precio_Unitario), 2) AS "
    "Precio_Prom\n"
    "FROM ventas\n"
    "GROUP BY SKU, Producto\n"
    "HAVING SUM(Importe) >= 15000\n"
    "ORDER BY Total DESC;";

// The LEFT JOIN keeps a branch that has no orders, and COUNT(v.Folio) gives it 0 because it skips
// NULL, where COUNT(*) would give 1. With IF NOT EXISTS a second run leaves the stored rows as
// they are, so the closing SELECT shows the first result even if ventas has changed since.
constexpr std::string_view kMaterializar =
    "CREATE TABLE IF NOT EXISTS resumen_sucursales AS\n"
    "SELECT s.ID, s.Sucursal, COUNT(v.Folio) AS Pedidos, SUM(v.Importe) AS Ingresos\n"
    "FROM sucursales AS s\n"
    "LEFT JOIN ventas AS v ON s.ID = v.Sucursal_ID\n"
    "GROUP BY s.ID, s.Sucursal;\n"
    "SELECT * FROM resumen_sucursales ORDER BY Ingresos DESC;";

constexpr std::string_view kClientes =
    "CREATE TABLE IF NOT EXISTS clientes (\n"
    "  ID TEXT PRIMARY KEY,\n"
    "  Razon_Social TEXT NOT NULL,\n"
    "  Credito REAL,\n"
    "  Activo BOOLEAN\n"
    ");\n"
    "INSERT INTO clientes (ID, Razon_Social, Credito, Activo) VALUES\n"
    "  ('C001', 'Vudiv Velto S.A. de C.V.', 150000, TRUE),\n"
    "  ('C002', 'Logística Occidente S.A.', 85000, TRUE);\n"
    "SELECT * FROM clientes;";

// The records sit two keys down, under data.ordenes, and cliente is an object inside each one. The
// JSON import finds that array without being given a path and makes two rows of six columns, with
// cliente.nombre and cliente.zona as flattened names; empresa and api_version lie outside the
// array and give no column.
constexpr std::string_view kBorrador =
    "{\n"
    "  \"empresa\": \"Vudiv Velto S.A. de C.V.\",\n"
    "  \"api_version\": \"2.0\",\n"
    "  \"data\": {\n"
    "    \"ordenes\": [\n"
    "      {\n"
    "        \"folio\": \"OC-901\",\n"
    "        \"sku\": \"00142\",\n"
    "        \"cliente\": { \"nombre\": \"Planta Bajío\", \"zona\": \"Bajío\" },\n"
    "        \"subtotal\": 12450.50,\n"
    "        \"pagado\": true\n"
    "      },\n"
    "      {\n"
    "        \"folio\": \"OC-902\",\n"
    "        \"sku\": \"00419\",\n"
    "        \"cliente\": { \"nombre\": \"Cedis Norte\", \"zona\": \"Norte\" },\n"
    "        \"subtotal\": 8720.00,\n"
    "        \"pagado\": false\n"
    "      }\n"
    "    ]\n"
    "  }\n"
    "}";

using FilasTexto = std::initializer_list<std::initializer_list<std::string_view>>;

// Types are set before the cells are filled, so that each text is read by its column's type.
TablaDatos tabla_demo(std::string nombre, std::vector<std::string> encabezados,
                      std::initializer_list<std::pair<std::size_t, TipoColumna>> tipos, FilasTexto filas) {
    // All the rows exist, with empty cells, before any text is set, so the loops below only
    // address cells by position. The headers are moved away here and must be read from the table
    // afterwards.
    TablaDatos t = TablaDatos::con_filas_vacias(nombre, std::move(encabezados), filas.size(), TipoColumna::Automatico, "$");
    // Positions count from 0 and have to be below the number of headers. Columns not listed stay
    // Automatico.
    for (auto [columna, tipo] : tipos) t.tipos_columnas[columna] = tipo;
    std::size_t f = 0;
    for (const auto& fila : filas) {
        std::size_t c = 0;
        // The column is the position of the text in its row, so a row with fewer texts than
        // headers leaves its last cells empty, and no row may have more texts than headers.
        for (std::string_view texto : fila) t.establecer_celda(f, c++, texto);
        ++f;
    }
    return t;
}

}  // namespace

// Builds the workspace from the constants above, copying each one into strings the project owns.
// Only sucursales and ventas exist at the start; resumen_sucursales and clientes come into being
// when the third and fourth saved queries are run.
ProyectoVslk ProyectoVslk::demo() {
    ProyectoVslk p;
    p.version = kVersionSoportada;
    p.nombre = "Vudiv Velto — Espacio SQL Demo";
    // The map key and the table's own name are the same text, and the scripts above use that name
    // in FROM and JOIN, so the three change together. Column 4 is Meta_Mensual.
    p.tablas.emplace("sucursales",
                     tabla_demo("sucursales", {"ID", "Sucursal", "Region", "Gerente", "Meta_Mensual"},
                                {{4, TipoColumna::Moneda}},
                                {
                                    {"S01", "Matriz Guadalajara", "Occidente", "Gerente Occidente", "25000"},
                                    {"S02", "Cedis Monterrey", "Norte", "Gerente Norte", "22000"},
                                    {"S03", "Planta Querétaro", "Bajío", "Gerente Bajío", "18000"},
                                    {"S04", "Centro CDMX", "Centro", "Gerente Centro", "30000"},
                                }));
    // Columns 1, 6 and 7 are Fecha, Precio_Unitario and Importe. Importe is stored, not computed:
    // it has to equal Unidades times Precio_Unitario, as in 12 x 850 = 10200 for V-1001.
    // Sucursal_ID must match an ID of sucursales, or the joined summary loses the order.
    p.tablas.emplace(
        "ventas",
        tabla_demo("ventas",
                   {"Folio", "Fecha", "Sucursal_ID", "SKU", "Producto", "Unidades", "Precio_Unitario", "Importe"},
                   {{1, TipoColumna::Fecha}, {6, TipoColumna::Moneda}, {7, TipoColumna::Moneda}},
                   {
                       {"V-1001", "2026-10-02", "S01", "00142", "Sensor Industrial A1", "12", "850", "10200"},
                       {"V-1002", "2026-10-03", "S02", "00419", "Válvula Hidráulica V4", "6", "1450", "8700"},
                       {"V-1003", "2026-10-05", "S01", "00780", "Controlador PLC Mini", "3", "3200", "9600"},
                       {"V-1004", "2026-10-07", "S03", "00142", "Sensor Industrial A1", "10", "850", "8500"},
                       {"V-1005", "2026-10-09", "S04", "00910", "Kit Cableado Blindado", "25", "420", "10500"},
                       {"V-1006", "2026-10-12", "S04", "00780", "Controlador PLC Mini", "4", "3200", "12800"},
                       {"V-1007", "2026-10-15", "S02", "00142", "Sensor Industrial A1", "8", "850", "6800"},
                       {"V-1008", "2026-10-18", "S03", "00419", "Válvula Hidráulica V4", "5", "1450", "7250"},
                   }));
    p.script_sql = std::string(kScriptDemo);
    // Each entry is a title, its SQL and a description. The first repeats the text of script_sql
    // as a separate copy, so editing the open script leaves the saved query intact.
    p.consultas_guardadas = {
        {"Resumen por Sucursal (JOIN + GROUP BY)", std::string(kScriptDemo),
         "Cruza ventas con sucursales y evalúa nivel de desempeño."},
        {"Top Productos Vudiv Velto (HAVING)", std::string(kTopProductos),
         "Productos de mayor rotación con ventas acumuladas >= $15,000."},
        {"Materializar resumen_sucursales (CTAS)", std::string(kMaterializar),
         "Crea una tabla física en el espacio SQL a partir de un SELECT."},
        {"Crear e insertar catálogo de clientes (DDL + DML)", std::string(kClientes),
         "Ejemplo completo de creación de tabla SQL e inserción de registros."},
    };
    p.borrador_json = std::string(kBorrador);
    return p;
}

}  // namespace sulko
