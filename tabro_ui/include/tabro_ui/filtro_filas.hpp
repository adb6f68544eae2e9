// The sheet's row filter with its memory: the lower-cased texts each cell offers to the
// filter, kept column by column, so that typing into the filter box searches flat text
// instead of lower-casing every cell again on every key. The rows found are exactly those
// of TablaDatos::indices_filas_filtradas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabro_core/tabla.hpp"

namespace tabro_ui {

class FiltroFilas {
public:
    // Rows whose cell in `columna` (every cell of the row when absent) contains the trimmed
    // text, case aside, in ascending order; every row when the text is blank.
    std::vector<std::size_t> filtrar(const tabro::TablaDatos& tabla, std::optional<std::size_t> columna,
                                     std::string_view texto);
    // Forgets every kept text; the next search builds what it needs from the table.
    void invalidar();
    // Columns whose texts are kept (for tests).
    std::size_t columnas_guardadas() const;

private:
    // One column: the texts of every row one after the other, each text followed by a
    // zero byte (a number offers two texts); row r's texts start at inicio[r].
    struct Columna {
        bool lista = false;
        bool demasiado_grande = false;  // over 4 GiB of text: searched cell by cell
        std::string texto;
        std::vector<std::uint32_t> inicio;  // filas + 1 entries
    };

    void preparar(const tabro::TablaDatos& tabla);
    const Columna& columna(const tabro::TablaDatos& tabla, std::size_t j);
    static void construir(const tabro::TablaDatos& tabla, std::size_t j, Columna& c);
    // Marks the rows whose cell j contains the needle.
    void marcar(const tabro::TablaDatos& tabla, std::size_t j, std::string_view aguja, std::vector<std::uint8_t>& marcas);

    bool preparado_ = false;
    std::size_t filas_ = 0;
    std::size_t encabezados_ = 0;
    std::size_t ancho_ = 0;  // widest row
    std::vector<Columna> columnas_;
};

}  // namespace tabro_ui
