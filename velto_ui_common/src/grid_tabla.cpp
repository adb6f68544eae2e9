// Grid model of a table.
#include "velto_ui_common/grid_tabla.hpp"

#include "tabro_core/celda.hpp"

namespace velto {

namespace {

// Builds a ModeloGrid whose text callbacks read a table on demand, so a cell is formatted when its
// callback runs, not when the model is built. Both overloads start from the same base and differ
// in how a grid row maps to a table row. The callbacks keep a reference to the table and a view of
// the row list, so both must outlive the model.
void texto_de_celda(const tabro::TablaDatos& tabla, std::size_t fila, std::size_t columna, std::string& t) {
    t = tabro::formatear_celda_para_mostrar(tabla.celda(fila, columna), tabla.tipo_columna(columna),
                                            tabla.simbolo_moneda);
}

ModeloGrid modelo_base(const tabro::TablaDatos& tabla, std::size_t filas, std::span<const float> anchos) {
    ModeloGrid m;
    m.filas = filas;
    m.columnas = tabla.columnas();
    m.anchos = anchos;
    m.texto_encabezado = [&tabla](std::size_t c, std::string& t) { t = tabla.encabezados[c]; };
    return m;
}

}  // namespace

ModeloGrid modelo_grid_tabla(const tabro::TablaDatos& tabla, std::span<const float> anchos) {
    ModeloGrid m = modelo_base(tabla, tabla.filas.size(), anchos);
    m.texto_celda = [&tabla](std::size_t f, std::size_t c, std::string& t) { texto_de_celda(tabla, f, c, t); };
    return m;
}

ModeloGrid modelo_grid_tabla(const tabro::TablaDatos& tabla, std::span<const std::size_t> filas,
                             std::span<const float> anchos) {
    ModeloGrid m = modelo_base(tabla, filas.size(), anchos);
    m.texto_celda = [&tabla, filas](std::size_t f, std::size_t c, std::string& t) {
        // With filas = {4, 0}, grid row 1 shows table row 0.
        texto_de_celda(tabla, filas[f], c, t);
    };
    return m;
}

}  // namespace velto
