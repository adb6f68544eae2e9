// Record validation shared by the audit, saving and the CSV import, and the duplicate index
// that lets the audit and the import look a value up without scanning every row.
#pragma once

#include "velto_planca_core/modelo.hpp"

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace planca::detalle {

// For some columns of a table, the first two rows (in row order) holding each key: the cell's
// text trimmed, ASCII letters in lower case. Rows without a cell at the column are left out.
// The first row of a key that is not the excluded one is then what a scan in row order finds.
class IndiceDuplicados {
public:
    IndiceDuplicados(const tabro::TablaDatos& tabla, std::vector<std::size_t> columnas);
    // Whether the column is indexed.
    bool tiene(std::size_t columna) const;
    // The first row, other than `excluida`, whose key equals the trimmed value's.
    std::optional<std::size_t> buscar(std::size_t columna, std::string_view valor_recortado,
                                      std::optional<std::size_t> excluida) const;
    // A row appended to the table under this index.
    void agregar_fila(tabro::VistaFila fila, std::size_t indice);

private:
    struct Primeras {
        std::size_t primera = 0;
        std::optional<std::size_t> segunda;
    };
    struct Columna {
        std::size_t columna = 0;
        std::unordered_map<std::string, Primeras> filas;
    };
    std::vector<Columna> columnas_;
};

// The columns whose duplicates the template's fields refuse.
std::vector<std::size_t> columnas_sin_duplicados(const PlantillaFormulario& plantilla, const tabro::TablaDatos& tabla);

// ProyectoVplc::validar_registro, looking duplicates up in the index where it holds the column.
ResultadoValidacion validar(const ProyectoVplc& documento, const Registro& registro, const tabro::TablaDatos& tabla,
                            std::optional<std::size_t> excluida, const IndiceDuplicados* indice);

}  // namespace planca::detalle
