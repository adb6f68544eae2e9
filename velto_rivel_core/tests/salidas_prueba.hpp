// The rows of a workbook a run wrote, as openpyxl reads them: one line per row, the cells'
// Python texts between "|".
#pragma once

#include <filesystem>

#include "ordenes_prueba.hpp"

namespace rivel {

inline prueba::Salida filas_por_openpyxl(const prueba::CarpetaPrueba& carpeta, const std::filesystem::path& libro) {
    return prueba::python(carpeta, R"(
import sys, openpyxl
for fila in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True): print("|".join(str(c) for c in fila))
)",
                          {libro.string()});
}

}  // namespace rivel
