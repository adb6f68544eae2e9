// TablaDatos: the one table type of the suite, its editing operations and ErrorTabla.
//
// Rows live in blocks of kBloque rows whose cells lie in one array, shared between
// copies of a table: copying a table (an undo snapshot, a hand-off) copies only the list
// of blocks, and the first write into a shared block copies that block alone. Reading is
// through VistaFila; writing a cell goes through `Filas::mut` or `Filas::mutables`, and a
// row's length changes only by a Filas operation, so a read never copies a block by
// accident. Copies of a table may live on different threads (a snapshot handed to a
// worker): each block counts its holders atomically.
#pragma once

#include "tabro_core/celda.hpp"

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabro {

// A row as it is built and handed in: `filas.push_back(Fila{...})`.
using Fila = std::vector<ValorCelda>;

// A row of a table read in place: its cells stay in the table's block. Valid until the
// table changes. A Fila is seen through one too, so a function taking a VistaFila takes both.
class VistaFila {
public:
    using value_type = ValorCelda;
    using size_type = std::size_t;
    using iterator = const ValorCelda*;
    using const_iterator = const ValorCelda*;

    VistaFila() noexcept = default;
    VistaFila(const ValorCelda* celdas, std::size_t n) noexcept : celdas_(celdas), n_(n) {}
    VistaFila(const Fila& fila) noexcept : celdas_(fila.data()), n_(fila.size()) {}  // NOLINT: a view of it

    std::size_t size() const noexcept { return n_; }
    bool empty() const noexcept { return n_ == 0; }
    const ValorCelda& operator[](std::size_t j) const noexcept { return celdas_[j]; }
    const ValorCelda* begin() const noexcept { return celdas_; }
    const ValorCelda* end() const noexcept { return celdas_ + n_; }
    const ValorCelda* data() const noexcept { return celdas_; }
    std::span<const ValorCelda> celdas() const noexcept { return {celdas_, n_}; }
    // A copy of the row's cells.
    Fila a_fila() const { return Fila(begin(), end()); }

    friend bool operator==(VistaFila a, VistaFila b) noexcept {
        return a.n_ == b.n_ && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    const ValorCelda* celdas_ = nullptr;
    std::size_t n_ = 0;
};

// A row of a table written in place: its cells may change, its length may not (that is
// a Filas operation). Valid until the table changes otherwise.
class FilaMutable {
public:
    using value_type = ValorCelda;
    using size_type = std::size_t;
    using iterator = ValorCelda*;

    FilaMutable() noexcept = default;
    FilaMutable(ValorCelda* celdas, std::size_t n) noexcept : celdas_(celdas), n_(n) {}

    std::size_t size() const noexcept { return n_; }
    bool empty() const noexcept { return n_ == 0; }
    ValorCelda& operator[](std::size_t j) const noexcept { return celdas_[j]; }
    ValorCelda* begin() const noexcept { return celdas_; }
    ValorCelda* end() const noexcept { return celdas_ + n_; }
    ValorCelda* data() const noexcept { return celdas_; }
    operator VistaFila() const noexcept { return {celdas_, n_}; }  // NOLINT: reading a writable row
    Fila a_fila() const { return Fila(begin(), end()); }

private:
    ValorCelda* celdas_ = nullptr;
    std::size_t n_ = 0;
};

namespace detalle {
void* reservar_paginas(std::size_t bytes);
void liberar_paginas(void* p, std::size_t bytes) noexcept;
// Cell arrays of at least this size (a block of 1,024 rows of 8 cells) get pages of their own.
inline constexpr std::size_t kBytesEnPaginasPropias = std::size_t{1} << 16;
// For tests: the `n`-th cell array asked for from now on, on this thread, fails as memory
// running out would (0: none fails).
void fallar_reserva_de_celdas(std::size_t n) noexcept;
void contar_reserva_de_celdas();
// The bytes of whole pages an array of `bytes` takes.
std::size_t bytes_en_paginas(std::size_t bytes) noexcept;

struct Tramo;

// While one lives, the large cell arrays this thread asks for are cut from one stretch of
// pages asked for at once, as long as it has room, instead of each getting pages of its
// own: one request to the system for all of them, and one to give them back when the
// last goes. `bytes` is what those arrays will take, counted with bytes_en_paginas.
// An array freed while others of its stretch live keeps its pages a while; they go back
// in runs once a quarter of the stretch waits so.
// `parte_en_uso` is the share of each array its rows fill at once: only that share's pages
// are asked for when it is cut, the rest (room to grow) stays untouched.
class TramoDeBloques {
public:
    explicit TramoDeBloques(std::size_t bytes, double parte_en_uso = 1.0);
    ~TramoDeBloques();
    TramoDeBloques(const TramoDeBloques&) = delete;
    TramoDeBloques& operator=(const TramoDeBloques&) = delete;

private:
    Tramo* tramo_ = nullptr;
};
}  // namespace detalle

// The allocator of a block's cells: a large array gets pages of its own, exactly as many
// as it needs, and gives them back to the system whole when it goes.
template <class T>
struct AsignadorCeldas {
    using value_type = T;
    AsignadorCeldas() noexcept = default;
    template <class U>
    AsignadorCeldas(const AsignadorCeldas<U>&) noexcept {}  // NOLINT: allocators rebind
    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        detalle::contar_reserva_de_celdas();
        if (n * sizeof(T) >= detalle::kBytesEnPaginasPropias)
            return static_cast<T*>(detalle::reservar_paginas(n * sizeof(T)));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) >= detalle::kBytesEnPaginasPropias) {
            detalle::liberar_paginas(p, n * sizeof(T));
        } else {
            ::operator delete(p);
        }
    }
    template <class U>
    friend bool operator==(const AsignadorCeldas&, const AsignadorCeldas<U>&) noexcept {
        return true;
    }
};

using CeldasContiguas = std::vector<ValorCelda, AsignadorCeldas<ValorCelda>>;

class Filas {
public:
    static constexpr std::size_t kBloque = 1024;
    // Room for this many more cells a row that a large block's array keeps when it is
    // built: a column added later then fits in place. The room is pages never touched, so
    // it costs address space, not memory; arrays too small for pages of their own keep none.
    static constexpr std::size_t kColumnasDeHolgura = 2;
    // The cells to reserve for a block of `filas` rows holding `celdas` cells.
    static std::size_t celdas_con_holgura(std::size_t celdas, std::size_t filas) noexcept;

    // A block's row layout: where each row ends or, with `fines` empty, `filas` rows of
    // `ancho` cells each.
    struct Forma {
        std::vector<std::uint32_t> fines;
        std::size_t filas = 0;
        std::size_t ancho = 0;
        std::size_t cuantas() const noexcept { return fines.empty() ? filas : fines.size(); }
        std::size_t inicio(std::size_t r) const noexcept {
            return fines.empty() ? r * ancho : (r == 0 ? 0 : fines[r - 1]);
        }
        std::size_t fin(std::size_t r) const noexcept { return fines.empty() ? (r + 1) * ancho : fines[r]; }
    };

    // The rows of one block: their cells one after another, and where each row ends. When
    // every row has the same width only that width is kept.
    class CeldasBloque {
    public:
        CeldasContiguas celdas;

        std::size_t filas() const noexcept { return fines_.empty() ? filas_iguales_ : fines_.size(); }
        std::size_t inicio(std::size_t r) const noexcept {
            return fines_.empty() ? r * ancho_ : (r == 0 ? 0 : fines_[r - 1]);
        }
        std::size_t fin(std::size_t r) const noexcept { return fines_.empty() ? (r + 1) * ancho_ : fines_[r]; }
        VistaFila fila(std::size_t r) const noexcept {
            const std::size_t a = inicio(r);
            return {celdas.data() + a, fin(r) - a};
        }
        FilaMutable fila_mutable(std::size_t r) noexcept {
            const std::size_t a = inicio(r);
            return {celdas.data() + a, fin(r) - a};
        }
        // `filas` rows of `ancho` cells each, their cells in `celdas`.
        void filas_iguales(std::size_t filas, std::size_t ancho) noexcept {
            fines_.clear();
            filas_iguales_ = filas;
            ancho_ = ancho;
        }
        // Where each row ends (one past its last cell), written out to be edited.
        std::vector<std::uint32_t>& fines();
        // Keeps the first `filas` rows.
        void recortar(std::size_t filas) noexcept;
        // Forgets the row ends again when every row has the same width.
        void compactar() noexcept;
        // The row ends rise and the last one is the cell count.
        bool coherente() const noexcept;
        // Adds a row at the end, its cells moved from `celdas_fila` when `mover`, else copied.
        void agregar(std::span<ValorCelda> celdas_fila, bool mover);
        // The row layout, copied; and exchanged with `otra` (the cells stay where they are).
        Forma forma() const { return {fines_, filas_iguales_, ancho_}; }
        void cambiar_forma(Forma& otra) noexcept {
            fines_.swap(otra.fines);
            std::swap(filas_iguales_, otra.filas);
            std::swap(ancho_, otra.ancho);
        }

    private:
        std::vector<std::uint32_t> fines_;  // empty when every row has ancho_ cells
        std::size_t filas_iguales_ = 0;
        std::size_t ancho_ = 0;
    };

    Filas() = default;
    Filas(std::vector<Fila> filas);  // NOLINT: a list of rows is a natural Filas
    Filas(std::initializer_list<Fila> filas);
    // Takes blocks built elsewhere (a loader's pieces) without copying their cells. Empty
    // blocks are dropped; a block's row ends must rise and end at its cell count.
    static Filas de_bloques(std::vector<CeldasBloque> bloques);

    std::size_t size() const noexcept { return total_; }
    bool empty() const noexcept { return total_ == 0; }

    VistaFila operator[](std::size_t i) const noexcept {
        auto [b, o] = ubicar(i);
        return bloques_[b]->fila(o);
    }
    VistaFila back() const noexcept { return (*this)[total_ - 1]; }
    // Writable row; copies its block first when another table shares it.
    FilaMutable mut(std::size_t i);

    void push_back(Fila fila);
    // A copy of a row of this or another table.
    template <std::same_as<VistaFila> V>
    void push_back(const V& fila) {
        agregar_copia(fila);
    }
    template <class... A>
    FilaMutable emplace_back(A&&... args) {
        push_back(Fila(std::forward<A>(args)...));
        return mut(total_ - 1);
    }
    void pop_back();
    void clear() noexcept;
    void erase(std::size_t i);
    void insert(std::size_t i, Fila fila);
    void resize(std::size_t n);  // new rows are empty

    // Row `i` gets exactly `ancho` cells: empty ones added at its end, or its last ones dropped.
    void ajustar_ancho(std::size_t i, std::size_t ancho);
    // Every row gets an empty cell at `columna`, or at its end when it is shorter.
    void insertar_columna(std::size_t columna);
    // Every row holding more than `columna` cells loses the cell at `columna`.
    void quitar_columna(std::size_t columna);
    // Row i's cell `columna` takes valores[i] (moved), for every row that has a value; such
    // a row narrower than `ancho` (or than columna + 1) is first widened with empty cells.
    void poner_columna(std::size_t columna, std::span<ValorCelda> valores, std::size_t ancho = 0);
    // Every row narrower than `ancho` gets empty cells at its end up to `ancho`.
    void ensanchar(std::size_t ancho);

    // Keeps the rows for which keep(index, row) is true, in order; returns how many went.
    std::size_t retener(const std::function<bool(std::size_t, VistaFila)>& conservar);
    // New order: row k becomes the old row orden[k] (a permutation or a selection; an
    // index may repeat, one past the end is skipped).
    void reordenar(std::span<const std::size_t> orden);

    // Read-only walk over all rows, block by block.
    class const_iterator {
    public:
        using value_type = VistaFila;
        using difference_type = std::ptrdiff_t;
        using reference = const VistaFila&;
        using pointer = const VistaFila*;
        using iterator_category = std::forward_iterator_tag;
        const_iterator() = default;
        reference operator*() const noexcept { return vista_; }
        pointer operator->() const noexcept { return &vista_; }
        const_iterator& operator++() noexcept {
            if (++o_ == dueno_->bloques_[b_]->filas()) {
                ++b_;
                o_ = 0;
            }
            leer();
            return *this;
        }
        const_iterator operator++(int) noexcept {
            auto c = *this;
            ++*this;
            return c;
        }
        bool operator==(const const_iterator& o) const noexcept { return b_ == o.b_ && o_ == o.o_; }

    private:
        friend class Filas;
        const_iterator(const Filas* d, std::size_t b, std::size_t o) : dueno_(d), b_(b), o_(o) { leer(); }
        void leer() noexcept {
            if (b_ < dueno_->bloques_.size()) vista_ = dueno_->bloques_[b_]->fila(o_);
        }
        const Filas* dueno_ = nullptr;
        std::size_t b_ = 0, o_ = 0;
        VistaFila vista_;
    };
    const_iterator begin() const noexcept { return {this, 0, 0}; }
    const_iterator end() const noexcept { return {this, bloques_.size(), 0}; }
    // The walk from row `i` on (end() past the last row).
    const_iterator desde(std::size_t i) const noexcept {
        if (i >= total_) return end();
        auto [b, o] = ubicar(i);
        return {this, b, o};
    }

    // Makes every block private to this table and walks the rows for writing.
    class RangoMutable {
    public:
        class iterator {
        public:
            using value_type = FilaMutable;
            using difference_type = std::ptrdiff_t;
            using reference = FilaMutable&;
            using iterator_category = std::forward_iterator_tag;
            iterator() = default;
            reference operator*() const noexcept { return vista_; }
            FilaMutable* operator->() const noexcept { return &vista_; }
            iterator& operator++() noexcept {
                if (++o_ == dueno_->bloques_[b_]->filas()) {
                    ++b_;
                    o_ = 0;
                }
                leer();
                return *this;
            }
            iterator operator++(int) noexcept {
                auto c = *this;
                ++*this;
                return c;
            }
            bool operator==(const iterator& o) const noexcept { return b_ == o.b_ && o_ == o.o_; }

        private:
            friend class RangoMutable;
            iterator(Filas* d, std::size_t b, std::size_t o) : dueno_(d), b_(b), o_(o) { leer(); }
            void leer() noexcept {
                if (b_ < dueno_->bloques_.size()) vista_ = dueno_->bloques_[b_]->fila_mutable(o_);
            }
            Filas* dueno_ = nullptr;
            std::size_t b_ = 0, o_ = 0;
            mutable FilaMutable vista_;
        };
        iterator begin() const noexcept { return {dueno_, 0, 0}; }
        iterator end() const noexcept { return {dueno_, dueno_->bloques_.size(), 0}; }

    private:
        friend class Filas;
        explicit RangoMutable(Filas* d) : dueno_(d) {}
        Filas* dueno_;
    };
    RangoMutable mutables();

    // A plain copy of all rows.
    std::vector<Fila> a_vector() const;

    friend bool operator==(const Filas& a, const Filas& b);

    // How many blocks this table shares with other tables (for tests and benchmarks).
    std::size_t bloques_compartidos() const noexcept;

private:
    struct Bloque : CeldasBloque {
        // How many tables hold this block: its own count, so the ordering that sharing
        // relies on is ours and not a standard library's.
        std::atomic<std::size_t> usos{1};
    };

    // A counted reference to a block. Copying it (copying a table, on any thread) adds a
    // holder; dropping it releases what this table did with the block, and the last
    // holder frees it. A table writes in place only when it holds the block alone
    // (`unico`), and that check acquires what the other holders released.
    class PunteroBloque {
    public:
        PunteroBloque() noexcept = default;
        explicit PunteroBloque(Bloque* b) noexcept : b_(b) {}
        PunteroBloque(const PunteroBloque& o) noexcept : b_(o.b_) {
            // Relaxed: whoever copies already holds the block, so it cannot go meanwhile.
            if (b_) b_->usos.fetch_add(1, std::memory_order_relaxed);
        }
        PunteroBloque(PunteroBloque&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
        PunteroBloque& operator=(PunteroBloque o) noexcept {
            std::swap(b_, o.b_);
            return *this;
        }
        ~PunteroBloque() { soltar(); }

        Bloque& operator*() const noexcept { return *b_; }
        Bloque* operator->() const noexcept { return b_; }
        explicit operator bool() const noexcept { return b_ != nullptr; }
        bool unico() const noexcept { return b_->usos.load(std::memory_order_acquire) == 1; }
        std::size_t usos() const noexcept { return b_ ? b_->usos.load(std::memory_order_relaxed) : 0; }

    private:
        void soltar() noexcept {
            if (b_ && b_->usos.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b_;
        }
        Bloque* b_ = nullptr;
    };

    std::pair<std::size_t, std::size_t> ubicar(std::size_t i) const noexcept {
        if (uniforme_) return {i / kBloque, i % kBloque};
        return ubicar_lento(i);
    }
    std::pair<std::size_t, std::size_t> ubicar_lento(std::size_t i) const noexcept;
    std::size_t primera_fila(std::size_t b) const noexcept { return uniforme_ ? b * kBloque : inicios_[b]; }
    Bloque& bloque_propio(std::size_t b);
    void recalcular_inicios();
    void construir(std::vector<Fila>&& filas);
    void agregar_copia(VistaFila fila);
    void agregar_celdas(std::span<ValorCelda> celdas, bool mover);
    // Gives every row i the width ancho(i, w) >= w: its old cell j goes to posicion(w, j)
    // (rising with j), the other cells are empty; then colocar(i, row) runs on each row i below
    // `filas_colocadas`. Block by
    // block, in place where the block is this table's alone and its array has room, in a
    // new array otherwise (the old one freed at once when it was this table's). When a
    // block fails (memory) the blocks done are put back as they were, colocar run a second
    // time on their rows first: it must undo itself.
    template <class Ancho, class Posicion, class Colocar>
    void ensanchar_bloques(const Ancho& ancho, const Posicion& posicion, std::size_t filas_colocadas,
                           const Colocar& colocar);
    // The permutation `orden` applied to the rows by moving them in place, when every block
    // is this table's alone and every row has the same width; false (nothing done) otherwise.
    bool permutar_en_sitio(std::span<const std::size_t> orden);
    // The rows marked in `queda` (`quedan` of them) moved up in order and the rest dropped,
    // in place, under the same conditions; false (nothing done) otherwise.
    bool conservar_en_sitio(const std::vector<bool>& queda, std::size_t quedan);
    // Gives every row i the width ancho(i, w) and its cells through llenar(i, vieja, nueva,
    // pasar), where pasar(origen, destino) moves a cell of a private block or copies one of
    // a shared block. Either every block is rebuilt or, when memory runs out, none is.
    template <class Ancho, class Llenar>
    void rehacer(const Ancho& ancho, const Llenar& llenar);

    static PunteroBloque nuevo_bloque() { return PunteroBloque(new Bloque); }

    std::vector<PunteroBloque> bloques_;
    std::vector<std::size_t> inicios_;  // first row of each block; only used when !uniforme_
    std::size_t total_ = 0;
    bool uniforme_ = true;  // every block but the last holds exactly kBloque rows
};

// Builds blocks of rows of one width a row at a time, each block's arrays reserved once;
// Filas::de_bloques takes the result.
class ConstructorFilas {
public:
    explicit ConstructorFilas(std::size_t ancho) : ancho_(ancho) {}
    // Before the first row: room for the first `filas` rows (a block's at most) instead of a
    // whole block's, for a result known to be that small.
    void reservar(std::size_t filas);
    // The cells of a new last row, all empty, to be filled in place; valid until the next row.
    std::span<ValorCelda> nueva_fila();
    std::size_t filas() const noexcept { return filas_; }
    std::vector<Filas::CeldasBloque> terminar() &&;

private:
    // A new last block with room for `filas` rows; refused, as a row would be, when a whole
    // block of rows of this width would not fit (it may grow to one).
    void abrir_bloque(std::size_t filas);

    std::size_t ancho_;
    std::size_t filas_ = 0;
    std::vector<Filas::CeldasBloque> bloques_;
};

// How a column's texts are rewritten (also stored by cleaning recipes).
struct TransformacionTexto {
    enum class Tipo : std::uint8_t { RecortarEspacios, Mayusculas, Minusculas, Titulo, RellenarVacios };
    Tipo tipo = Tipo::RecortarEspacios;
    std::string relleno;  // only for RellenarVacios

    friend bool operator==(const TransformacionTexto&, const TransformacionTexto&) = default;
};

struct ErrorTabla {
    enum class Tipo : std::uint8_t { Io, Csv, Json, Excel, VersionIncompatible, OperacionInvalida };
    Tipo tipo = Tipo::OperacionInvalida;
    std::string detalle;              // payload text of every variant but VersionIncompatible
    std::uint32_t version_encontrada = 0;
    std::uint32_t version_maxima = 0;

    static ErrorTabla io(std::string t) { return {Tipo::Io, std::move(t), 0, 0}; }
    static ErrorTabla csv(std::string t) { return {Tipo::Csv, std::move(t), 0, 0}; }
    static ErrorTabla json(std::string t) { return {Tipo::Json, std::move(t), 0, 0}; }
    static ErrorTabla excel(std::string t) { return {Tipo::Excel, std::move(t), 0, 0}; }
    static ErrorTabla version_incompatible(std::uint32_t encontrada, std::uint32_t maxima) {
        return {Tipo::VersionIncompatible, {}, encontrada, maxima};
    }
    static ErrorTabla operacion_invalida(std::string t) {
        return {Tipo::OperacionInvalida, std::move(t), 0, 0};
    }

    // The Spanish message the user sees.
    std::string mensaje() const;

    friend bool operator==(const ErrorTabla&, const ErrorTabla&) = default;
};

std::string_view simbolo_moneda_por_defecto();
std::string clave_formula_celda(std::size_t fila, std::size_t columna);
std::optional<std::pair<std::size_t, std::size_t>> parsear_clave_celda(std::string_view clave);

struct TablaDatos {
    std::string nombre_archivo;
    std::vector<std::string> encabezados;
    Filas filas;
    std::vector<TipoColumna> tipos_columnas;
    std::string simbolo_moneda = std::string(simbolo_moneda_por_defecto());
    std::map<std::uint64_t, std::string> formulas_columna;
    std::map<std::string, std::string> formulas_celda;

    static TablaDatos nueva() { return {}; }
    // `filas` empty rows under the given headers ("Columna 1" when none), every column of
    // type `tipo`, the symbol ("$" when blank), no formulas.
    static TablaDatos con_filas_vacias(std::string nombre, std::vector<std::string> encabezados,
                                       std::size_t filas, TipoColumna tipo, std::string_view simbolo_moneda);

    std::size_t columnas() const noexcept { return encabezados.size(); }
    // Declared type of a column; Automatico when it has no entry.
    TipoColumna tipo_columna(std::size_t columna) const noexcept;
    // Cell at (fila, columna); Vacia when the row or the cell is missing.
    const ValorCelda& celda(std::size_t fila, std::size_t columna) const noexcept;

    void normalizar();
    bool establecer_celda(std::size_t fila, std::size_t columna, std::string_view texto);
    std::size_t agregar_fila();
    std::size_t agregar_columna(std::string_view nombre);
    bool renombrar_columna(std::size_t columna, std::string_view nombre);
    bool eliminar_fila(std::size_t fila);
    std::size_t conservar_filas(std::span<const std::size_t> indices);
    bool eliminar_columna(std::size_t columna);
    std::size_t vaciar_celdas(std::span<const std::pair<std::size_t, std::size_t>> celdas);
    std::size_t pegar_tsv(std::size_t fila, std::size_t columna, std::string_view texto);
    std::vector<std::size_t> indices_filas_filtradas(std::optional<std::size_t> columna,
                                                     std::string_view texto) const;
    bool ordenar_por_columna(std::size_t columna, bool descendente);
    std::size_t quitar_duplicados();
    std::size_t quitar_filas_vacias();
    std::size_t transformar_texto_columna(std::size_t columna, const TransformacionTexto& t);
    bool convertir_tipo_columna(std::size_t columna, TipoColumna tipo);
    std::size_t buscar_y_reemplazar(std::optional<std::size_t> columna, std::string_view buscar,
                                    std::string_view reemplazo, bool distinguir_mayusculas,
                                    bool celda_completa);

    std::optional<std::string_view> formula_de_celda(std::size_t fila, std::size_t columna) const;
    void establecer_formula_celda(std::size_t fila, std::size_t columna,
                                  std::optional<std::string_view> formula);
    void establecer_formula_columna(std::size_t columna, std::optional<std::string_view> formula);

    // Column designated by a name: exact trimmed match first, then case-insensitive.
    std::optional<std::size_t> indice_columna(std::string_view nombre) const;

    // Extends a row with Vacia cells up to the column count.
    void extender_fila(std::size_t fila);

    friend bool operator==(const TablaDatos&, const TablaDatos&) = default;
};

}  // namespace tabro
