// Record validation shared by the audit, saving and the CSV import, and the duplicate index
// that lets the audit and the import look a value up without scanning every row.
#pragma once

#include "velto_planca_core/modelo.hpp"

#include <optional>
#include <span>
#include <string>
#include <cstdint>
#include <utility>
#include <vector>

namespace planca::detalle {

// For some columns of a table, the first two rows (in row order) holding each key: the cell's
// text trimmed, ASCII letters in lower case. Rows without a cell at the column are left out.
// The first row of a key that is not the excluded one is then what a scan in row order finds.
// An open-addressing table of the keys' hashes and rows; a key is compared through its first
// row's cell, so nothing is allocated per row or per look-up.
class IndiceDuplicados {
public:
    // The table must outlive the index; rows appended to it later are given by agregar_fila.
    IndiceDuplicados(const tabro::TablaDatos& tabla, std::vector<std::size_t> columnas);
    // Whether the column is indexed.
    bool tiene(std::size_t columna) const;
    // The first row, other than `excluida`, whose key equals the trimmed value's.
    std::optional<std::size_t> buscar(std::size_t columna, std::string_view valor_recortado,
                                      std::optional<std::size_t> excluida) const;
    // The row about to be appended to the table as row `indice`.
    void agregar_fila(tabro::VistaFila fila, std::size_t indice);

private:
    static constexpr std::uint32_t kNinguna = UINT32_MAX;
    struct Ranura {
        std::uint64_t hash = 0;
        std::uint32_t primera = kNinguna;  // kNinguna: a free slot
        std::uint32_t segunda = kNinguna;
    };
    struct Columna {
        std::size_t columna = 0;
        std::vector<Ranura> ranuras;  // a power of two, at most half used
        std::size_t usadas = 0;
    };
    // The slot of the key, or the free slot where it would go.
    std::size_t hallar(const Columna& c, std::uint64_t hash, std::string_view valor) const;
    // The key of the row `fila`, its hash given.
    void agregar(Columna& c, std::string_view texto, std::uint64_t hash, std::size_t fila);

    const tabro::TablaDatos* tabla_;
    std::vector<Columna> columnas_;
};

// The columns whose duplicates the template's fields refuse.
std::vector<std::size_t> columnas_sin_duplicados(const PlantillaFormulario& plantilla, const tabro::TablaDatos& tabla);

// ProyectoVplc::validar_registro, looking duplicates up in the index where it holds the column.
ResultadoValidacion validar(const ProyectoVplc& documento, const Registro& registro, const tabro::TablaDatos& tabla,
                            std::optional<std::size_t> excluida, const IndiceDuplicados* indice);

}  // namespace planca::detalle
