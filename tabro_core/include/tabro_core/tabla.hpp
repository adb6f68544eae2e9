// TablaDatos: the one table type of the suite, its editing operations and ErrorTabla.
//
// Rows live in blocks shared between copies of a table: copying a table (an undo
// snapshot, a hand-off) copies only the list of blocks, and the first write into a
// shared block copies that block alone. Reading is through `const Fila&`; writing
// always goes through `Filas::mut`, `Filas::mutables` or a whole-row operation, so a
// read can never copy a block by accident. Copies of a table may live on different
// threads (a snapshot handed to a worker): each block counts its holders atomically.
#pragma once

#include "tabro_core/celda.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabro {

using Fila = std::vector<ValorCelda>;

class Filas {
public:
    static constexpr std::size_t kBloque = 1024;

    Filas() = default;
    Filas(std::vector<Fila> filas);  // NOLINT: a list of rows is a natural Filas
    Filas(std::initializer_list<Fila> filas);

    std::size_t size() const noexcept { return total_; }
    bool empty() const noexcept { return total_ == 0; }

    const Fila& operator[](std::size_t i) const noexcept {
        auto [b, o] = ubicar(i);
        return bloques_[b]->filas[o];
    }
    const Fila& back() const noexcept { return (*this)[total_ - 1]; }
    // Writable row; copies its block first when another table shares it.
    Fila& mut(std::size_t i);

    void push_back(Fila fila);
    template <class... A>
    Fila& emplace_back(A&&... args) {
        push_back(Fila(std::forward<A>(args)...));
        return mut(total_ - 1);
    }
    void pop_back();
    void clear() noexcept;
    void erase(std::size_t i);
    void insert(std::size_t i, Fila fila);
    void resize(std::size_t n);  // new rows are empty

    // Keeps the rows for which keep(index, row) is true, in order; returns how many went.
    std::size_t retener(const std::function<bool(std::size_t, const Fila&)>& conservar);
    // New order: row k becomes the old row orden[k] (a permutation or a selection).
    void reordenar(std::span<const std::size_t> orden);

    // Read-only walk over all rows, block by block.
    class const_iterator {
    public:
        using value_type = Fila;
        using difference_type = std::ptrdiff_t;
        using reference = const Fila&;
        using pointer = const Fila*;
        using iterator_category = std::forward_iterator_tag;
        const_iterator() = default;
        reference operator*() const noexcept { return (*dueno_->bloques_[b_]).filas[o_]; }
        pointer operator->() const noexcept { return &**this; }
        const_iterator& operator++() noexcept {
            if (++o_ == dueno_->bloques_[b_]->filas.size()) {
                ++b_;
                o_ = 0;
            }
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
        const_iterator(const Filas* d, std::size_t b, std::size_t o) : dueno_(d), b_(b), o_(o) {}
        const Filas* dueno_ = nullptr;
        std::size_t b_ = 0, o_ = 0;
    };
    const_iterator begin() const noexcept { return {this, 0, 0}; }
    const_iterator end() const noexcept { return {this, bloques_.size(), 0}; }

    // Makes every block private to this table and walks the rows for writing.
    class RangoMutable {
    public:
        class iterator {
        public:
            using value_type = Fila;
            using difference_type = std::ptrdiff_t;
            using reference = Fila&;
            using iterator_category = std::forward_iterator_tag;
            iterator() = default;
            reference operator*() const noexcept { return (*dueno_->bloques_[b_]).filas[o_]; }
            iterator& operator++() noexcept {
                if (++o_ == dueno_->bloques_[b_]->filas.size()) {
                    ++b_;
                    o_ = 0;
                }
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
            iterator(Filas* d, std::size_t b, std::size_t o) : dueno_(d), b_(b), o_(o) {}
            Filas* dueno_ = nullptr;
            std::size_t b_ = 0, o_ = 0;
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
    struct Bloque {
        std::vector<Fila> filas;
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
    Bloque& bloque_propio(std::size_t b);
    void recalcular_inicios();
    void construir(std::vector<Fila>&& filas);

    static PunteroBloque nuevo_bloque() { return PunteroBloque(new Bloque); }

    std::vector<PunteroBloque> bloques_;
    std::vector<std::size_t> inicios_;  // first row of each block; only used when !uniforme_
    std::size_t total_ = 0;
    bool uniforme_ = true;  // every block but the last holds exactly kBloque rows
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
