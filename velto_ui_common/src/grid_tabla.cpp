// Grid model of a table.
#include "velto_ui_common/grid_tabla.hpp"

#include "tabro_core/celda.hpp"

namespace velto {

ModeloGrid modelo_grid_tabla(const tabro::TablaDatos& tabla, std::span<const float> anchos) {
    ModeloGrid m;
    m.filas = tabla.filas.size();
    m.columnas = tabla.columnas();
    m.anchos = anchos;
    m.texto_celda = [&tabla](std::size_t f, std::size_t c, std::string& t) {
        t = tabro::formatear_celda_para_mostrar(tabla.celda(f, c), tabla.tipo_columna(c), tabla.simbolo_moneda);
    };
    m.texto_encabezado = [&tabla](std::size_t c, std::string& t) { t = tabla.encabezados[c]; };
    return m;
}

}  // namespace velto
