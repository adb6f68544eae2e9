// Texts of a bulk reading laid one after another. While a TextosEnLote lives, the cell texts
// of 7 to 255 bytes that its thread makes (ValorCelda::texto, and TextoFijo, which holds its
// text as a cell does) go into stretches of memory of 1 MiB shared by all of them, each
// preceded by its length, instead of one heap block each: a loader's million texts take
// little more than their bytes.
//
// What a caller keeps:
// - One on the stack of the thread that makes the texts, around the bulk reading (a loader, a
//   document reader, an import). Texts made on other threads meanwhile are not affected. One
//   made inside another serves until it ends, and ends first, as objects on a stack do.
// - The cells and records made meanwhile may outlive it, be copied and dropped on any thread:
//   a stretch goes back to the system with the last cell holding one of its texts.
// - The cost: a few such cells kept alive keep their whole stretch. So it is for readers whose
//   texts stay in what they build (a table, a catalogue), not for work that makes and drops
//   texts as it goes.
// Without one (or with no memory for a stretch) texts take blocks of their own, as always.
//
// A batch fills a page per lane: a reader that sends each column's texts to a lane of its own
// (carril) lays a column's texts side by side, so a walk down the column reads a few cache
// lines where it would read one per row.
//
// Every holder of a text is counted: in its stretch's page for a text of a batch (64 bits,
// which no number of holders can fill), in its own block otherwise (32 bits: once they would
// run out, a further copy takes a block of its own).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tabro {

class ValorCelda;

class TextosEnLote {
public:
    TextosEnLote() noexcept;
    ~TextosEnLote();
    TextosEnLote(const TextosEnLote&) = delete;
    TextosEnLote& operator=(const TextosEnLote&) = delete;

    // The lane the texts made next go to: lane c % kCarriles; lane 0 until told.
    static constexpr std::size_t kCarriles = 16;
    void carril(std::size_t c) noexcept { actual_ = &paginas_[c % kCarriles]; }

private:
    friend class ValorCelda;
    friend std::uint32_t usos_de_texto_propio(const ValorCelda& celda) noexcept;
    friend void fijar_usos_de_texto_propio(const ValorCelda& celda, std::uint32_t usos) noexcept;

    // A lane's page being filled.
    struct Pagina {
        char* inicio = nullptr;
        std::size_t usado = 0;      // of the page
        std::uint64_t creados = 0;  // texts made in the page
    };

    // The cell bits of `t` stored in the current lane, or 0 when it does not go in a batch.
    static std::uint64_t guardar(std::string_view t);
    bool abrir_pagina(Pagina& p);  // false when no stretch can be had
    void cerrar_pagina(Pagina& p) noexcept;
    void cerrar_tramo() noexcept;
    // The count of the block of its own that the cell's text has; null for any other cell.
    static std::atomic<std::uint32_t>* usos_propios(const ValorCelda& celda) noexcept;

    TextosEnLote* anterior_;
    char* tramo_ = nullptr;
    std::size_t siguiente_ = 0;  // the stretch's next page
    Pagina paginas_[kCarriles];
    Pagina* actual_ = &paginas_[0];
};

// For tests: how many stretches of batch texts are alive; and the holders counted for the
// text of a cell that keeps it in a block of its own (a text longer than six bytes made
// without a batch), read or set as if that many held it (0, and nothing set, for any other
// cell).
std::size_t tramos_de_textos_vivos() noexcept;
std::uint32_t usos_de_texto_propio(const ValorCelda& celda) noexcept;
void fijar_usos_de_texto_propio(const ValorCelda& celda, std::uint32_t usos) noexcept;

}  // namespace tabro
