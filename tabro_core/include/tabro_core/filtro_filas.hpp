// The sheet's row filter with its memory: the lower-cased texts each cell offers to the
// filter, kept column by column, so that typing into the filter box searches flat text
// instead of lower-casing every cell again on every key. The rows found are exactly those
// of TablaDatos::indices_filas_filtradas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabro_core/tabla.hpp"

namespace tabro {

class FiltroFilas {
public:
    // Rows whose cell in `columna` (every cell of the row when absent) contains the trimmed
    // text, case aside, in ascending order; every row when the text is blank.
    std::vector<std::size_t> filtrar(const TablaDatos& tabla, std::optional<std::size_t> columna,
                                     std::string_view texto);
    // Forgets every kept text; the next search builds what it needs from the table.
    void invalidar();
    // Columns whose texts are kept (for tests).
    std::size_t columnas_guardadas() const;

private:
    // The texts of a run of rows, one after the other, each text followed by a zero byte
    // (a number offers two texts); row primera_fila + r starts at inicio[r].
    struct Segmento {
        std::size_t primera_fila = 0;
        std::string texto;
        std::vector<std::uint32_t> inicio;  // rows + 1 entries
    };
    struct Columna {
        bool lista = false;
        bool por_celdas = false;  // too large to keep (4 GiB a piece): searched cell by cell
        std::vector<Segmento> segmentos;
    };

    void preparar(const TablaDatos& tabla);
    // Builds the columns js in one pass over the rows.
    void construir(const TablaDatos& tabla, std::span<const std::size_t> js);
    // Marks the rows whose cell j contains the needle.
    void marcar(const TablaDatos& tabla, std::size_t j, std::string_view aguja, std::vector<std::uint8_t>& marcas);

    bool preparado_ = false;
    std::size_t filas_ = 0;
    std::size_t encabezados_ = 0;
    std::size_t ancho_ = 0;  // widest row
    std::vector<Columna> columnas_;
};

}  // namespace tabro
