// The bridge between a table and spreadsheet data: a worksheet range read from a
// workbook becomes a table, and a cell selection becomes tab-separated clipboard text.
#pragma once

#include "tabro_core/libro.hpp"
#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tabro {

ValorCelda celda_excel_a_valor(const CeldaLibro& celda);
// Header texts of the range's first row: trimmed; an empty one is "Columna <j+1>".
std::vector<std::string> encabezados_desde_fila(std::span<const CeldaLibro> fila);
// The range's first row gives the headers, every further row one table row.
TablaDatos rango_excel_a_tabla(const RangoHoja& rango, std::string nombre_archivo);
// The same, giving the range's storage back as its rows are made: the range is empty
// afterwards, and the load never holds both whole.
TablaDatos rango_excel_a_tabla(RangoHoja&& rango, std::string nombre_archivo);

// The spanned rectangle of the selected cells, tab-separated; unselected places are empty.
std::string copiar_seleccion_tsv(const TablaDatos& tabla,
                                 std::span<const std::pair<std::size_t, std::size_t>> seleccion);

}  // namespace tabro
