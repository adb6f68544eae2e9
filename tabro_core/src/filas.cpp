// Rows in copy-on-write blocks, each block's cells in one array. Blocks start uniform
// (kBloque rows each); erasing or inserting one row touches only its block, after which
// rows are found through the table of block starts. Widening many rows (a column added)
// goes block by block, in place where the block's array has room, and puts the blocks done
// back when one fails; removing a column rebuilds every block in two steps: first
// everything that can fail (new arrays, copies out of shared blocks), then the moves,
// which cannot. A permutation of rows of one width moves them in place, its cycles cut into
// stretches that move side by side.
#include "tabro_core/tabla.hpp"

#include "tabro_core/paginas_grandes.hpp"
#include "tabro_core/paralelo.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

namespace tabro {

namespace detalle {

// A stretch of pages the cell arrays of a load are cut from. `vivos` counts the arrays cut
// from it and not yet freed, plus one while its TramoDeBloques lives; at zero the whole
// stretch goes back. Freed arrays wait in `esperando` until a quarter of the stretch does.
struct Tramo {
    char* inicio = nullptr;
    std::size_t bytes = 0;
    std::size_t cortados = 0;
    std::size_t vivos = 1;
    std::size_t bytes_esperando = 0;
    std::vector<std::pair<char*, std::size_t>> esperando;
    double parte_en_uso = 1.0;
};

namespace {

// Every stretch with arrays still alive, sorted by start; read and changed under
// `cerrojo_tramos`. Never destroyed: a table that outlives static destruction still frees
// its arrays through it.
std::mutex cerrojo_tramos;
std::vector<Tramo*>& tramos = *new std::vector<Tramo*>();
// The stretch this thread cuts from, while its TramoDeBloques lives.
thread_local Tramo* tramo_actual = nullptr;
// Cell arrays still to be asked for on this thread before one fails (0: none fails).
thread_local std::size_t reservas_hasta_fallo = 0;

std::size_t tamano_pagina() noexcept {
    static const auto pagina = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return pagina;
}

// Under `cerrojo_tramos`: the stretch holding `p`, if any.
std::vector<Tramo*>::iterator tramo_de(const void* p) {
    auto it = std::upper_bound(tramos.begin(), tramos.end(), p,
                               [](const void* q, const Tramo* t) { return std::less<>()(q, t->inicio); });
    if (it == tramos.begin()) return tramos.end();
    --it;
    const auto* c = static_cast<const char*>(p);
    return std::less<>()(c, (*it)->inicio + (*it)->bytes) ? it : tramos.end();
}

// Under `cerrojo_tramos`: one user fewer; the last gives the stretch back. Freed arrays
// waiting in a living stretch go back in runs once they add up to a quarter of it.
void soltar(std::vector<Tramo*>::iterator it) noexcept {
    Tramo* t = *it;
    if (--t->vivos == 0) {
        ::munmap(t->inicio, t->bytes);
        tramos.erase(it);
        delete t;
        return;
    }
    if (t->bytes_esperando < t->bytes / 4) return;
    std::sort(t->esperando.begin(), t->esperando.end());
    for (std::size_t i = 0; i < t->esperando.size();) {
        char* desde = t->esperando[i].first;
        char* hasta = desde + t->esperando[i].second;
        for (++i; i < t->esperando.size() && t->esperando[i].first == hasta; ++i) hasta += t->esperando[i].second;
        ::madvise(desde, static_cast<std::size_t>(hasta - desde), MADV_DONTNEED);
    }
    t->esperando.clear();
    t->bytes_esperando = 0;
}

}  // namespace

std::size_t bytes_en_paginas(std::size_t bytes) noexcept {
    const std::size_t pagina = tamano_pagina();
    return (bytes + pagina - 1) / pagina * pagina;
}

void fallar_reserva_de_celdas(std::size_t n) noexcept { reservas_hasta_fallo = n; }

void contar_reserva_de_celdas() {
    if (reservas_hasta_fallo != 0 && --reservas_hasta_fallo == 0) throw std::bad_alloc();
}

TramoDeBloques::TramoDeBloques(std::size_t bytes, double parte_en_uso) {
    if (bytes == 0 || tramo_actual) return;
    bytes = bytes_en_paginas(bytes);
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;  // each array then asks for its own pages
    // Ordinary pages, not large ones: an array given back alone would split a large page.
    try {
        auto t = std::make_unique<Tramo>();
        t->inicio = static_cast<char*>(p);
        t->bytes = bytes;
        t->esperando.reserve(8);
        t->parte_en_uso = std::clamp(parte_en_uso, 0.0, 1.0);
        const std::lock_guard<std::mutex> cierre(cerrojo_tramos);
        const auto it = std::upper_bound(tramos.begin(), tramos.end(), t->inicio,
                                         [](const char* q, const Tramo* x) { return std::less<>()(q, x->inicio); });
        tramos.insert(it, t.get());
        tramo_ = t.release();
    } catch (const std::bad_alloc&) {
        ::munmap(p, bytes);
        return;
    }
    tramo_actual = tramo_;
}

TramoDeBloques::~TramoDeBloques() {
    if (!tramo_) return;
    tramo_actual = nullptr;
    const std::lock_guard<std::mutex> cierre(cerrojo_tramos);
    Tramo* t = tramo_;
    // What was not cut goes back now.
    if (t->cortados < t->bytes && t->vivos > 1) {
        ::munmap(t->inicio + t->cortados, t->bytes - t->cortados);
        t->bytes = t->cortados;
    }
    const auto it = std::find(tramos.begin(), tramos.end(), t);
    if (it != tramos.end()) soltar(it);
}

void* reservar_paginas(std::size_t bytes) {
    if (Tramo* t = tramo_actual) {
        const std::size_t ocupa = bytes_en_paginas(bytes);
        if (t->bytes - t->cortados >= ocupa) {
            char* p = nullptr;
            {
                const std::lock_guard<std::mutex> cierre(cerrojo_tramos);
                p = t->inicio + t->cortados;
                t->cortados += ocupa;
                ++t->vivos;
            }
            // Each array's pages are asked for as it is cut, in one go (a fault at a time
            // costs more), not the whole stretch at once: a loader gives back what it has
            // read meanwhile, and the process never holds both.
#ifdef MADV_POPULATE_WRITE
            const auto en_uso = bytes_en_paginas(static_cast<std::size_t>(static_cast<double>(bytes) * t->parte_en_uso));
            if (en_uso != 0) ::madvise(p, std::min(en_uso, ocupa), MADV_POPULATE_WRITE);
#endif
            return p;
        }
    }
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // Such an array is written from its start: large pages over it take a fault each where
    // small ones would take hundreds, and the last one holds at most a large page unwritten.
    pedir_paginas_grandes(p, bytes);
    return p;
}

void liberar_paginas(void* p, std::size_t bytes) noexcept {
    {
        const std::lock_guard<std::mutex> cierre(cerrojo_tramos);
        const auto it = tramo_de(p);
        if (it != tramos.end()) {
            Tramo* t = *it;
            const std::size_t ocupa = bytes_en_paginas(bytes);
            try {
                t->esperando.emplace_back(static_cast<char*>(p), ocupa);
                t->bytes_esperando += ocupa;
            } catch (const std::bad_alloc&) {
                ::madvise(p, ocupa, MADV_DONTNEED);  // no room to wait: back at once
            }
            soltar(it);
            return;
        }
    }
    ::munmap(p, bytes);
}

}  // namespace detalle

namespace {

constexpr std::size_t kMaxCeldasBloque = std::numeric_limits<std::uint32_t>::max();
// Rebuilding blocks is cut into pieces of about this many bytes of cells.
constexpr std::size_t kBytesPorPieza = std::size_t{1} << 21;

std::uint32_t fin_de_fila(std::size_t fin) {
    if (fin > kMaxCeldasBloque) throw std::length_error("demasiadas celdas en un bloque de filas");
    return static_cast<std::uint32_t>(fin);
}

void fallar_pieza(const std::string& texto) {
    if (texto == "memoria insuficiente") throw std::bad_alloc();
    throw std::runtime_error(texto);
}

}  // namespace

std::vector<std::uint32_t>& Filas::CeldasBloque::fines() {
    if (fines_.empty() && filas_iguales_ > 0) {
        fines_.resize(filas_iguales_);
        for (std::size_t r = 0; r < filas_iguales_; ++r) fines_[r] = static_cast<std::uint32_t>((r + 1) * ancho_);
        filas_iguales_ = 0;
    }
    return fines_;
}

void Filas::CeldasBloque::recortar(std::size_t filas) noexcept {
    if (filas >= this->filas()) return;
    if (fines_.empty()) {
        celdas.resize(filas * ancho_);
        filas_iguales_ = filas;
    } else {
        celdas.resize(filas == 0 ? 0 : fines_[filas - 1]);
        fines_.resize(filas);
    }
}

void Filas::CeldasBloque::compactar() noexcept {
    if (fines_.empty()) return;
    const std::uint32_t ancho = fines_[0];
    for (std::size_t r = 1; r < fines_.size(); ++r)
        if (fines_[r] - fines_[r - 1] != ancho) return;
    filas_iguales(fines_.size(), ancho);
    std::vector<std::uint32_t>().swap(fines_);
}

bool Filas::CeldasBloque::coherente() const noexcept {
    if (fines_.empty()) return celdas.size() == filas_iguales_ * ancho_;
    std::uint32_t antes = 0;
    for (std::uint32_t fin : fines_) {
        if (fin < antes) return false;
        antes = fin;
    }
    return antes == celdas.size();
}

void Filas::CeldasBloque::agregar(std::span<ValorCelda> celdas_fila, bool mover) {
    const std::uint32_t fin = fin_de_fila(celdas.size() + celdas_fila.size());
    // Rows of one width keep the block without row ends.
    const bool iguales = fines_.empty() && (filas_iguales_ == 0 || celdas_fila.size() == ancho_);
    if (!iguales) fines().reserve(fines_.size() + 1);
    if (mover) {
        celdas.insert(celdas.end(), std::make_move_iterator(celdas_fila.begin()),
                      std::make_move_iterator(celdas_fila.end()));
    } else {
        celdas.insert(celdas.end(), celdas_fila.begin(), celdas_fila.end());
    }
    if (iguales) {
        filas_iguales(filas_iguales_ + 1, celdas_fila.size());
    } else {
        fines_.push_back(fin);
    }
}

std::size_t Filas::celdas_con_holgura(std::size_t celdas, std::size_t filas) noexcept {
    if (filas > (kMaxCeldasBloque - std::min(celdas, kMaxCeldasBloque)) / kColumnasDeHolgura) return celdas;
    const std::size_t con = celdas + filas * kColumnasDeHolgura;
    return con * sizeof(ValorCelda) >= detalle::kBytesEnPaginasPropias ? con : celdas;
}

Filas::Filas(std::vector<Fila> filas) { construir(std::move(filas)); }

Filas::Filas(std::initializer_list<Fila> filas) { construir(std::vector<Fila>(filas)); }

void Filas::construir(std::vector<Fila>&& filas) {
    bloques_.clear();
    inicios_.clear();
    uniforme_ = true;
    total_ = 0;
    if (filas.empty()) return;
    bloques_.reserve((filas.size() + kBloque - 1) / kBloque);
    for (std::size_t i = 0; i < filas.size(); i += kBloque) {
        auto b = nuevo_bloque();
        const std::size_t fin = std::min(filas.size(), i + kBloque);
        std::size_t celdas = 0;
        for (std::size_t k = i; k < fin; ++k) celdas += filas[k].size();
        b->celdas.reserve(celdas_con_holgura(celdas, fin - i));
        for (std::size_t k = i; k < fin; ++k) b->agregar(filas[k], true);
        bloques_.push_back(std::move(b));
    }
    total_ = filas.size();
}

Filas Filas::de_bloques(std::vector<CeldasBloque> bloques) {
    for (const CeldasBloque& b : bloques)
        if (!b.coherente()) throw std::invalid_argument("filas de un bloque que no cuadran con sus celdas");
    Filas r;
    r.bloques_.reserve(bloques.size());
    for (CeldasBloque& b : bloques) {
        if (b.filas() == 0) continue;
        auto p = nuevo_bloque();
        static_cast<CeldasBloque&>(*p) = std::move(b);
        r.total_ += p->filas();
        r.bloques_.push_back(std::move(p));
    }
    r.recalcular_inicios();
    return r;
}

std::pair<std::size_t, std::size_t> Filas::ubicar_lento(std::size_t i) const noexcept {
    auto it = std::upper_bound(inicios_.begin(), inicios_.end(), i);
    std::size_t b = static_cast<std::size_t>(it - inicios_.begin()) - 1;
    return {b, i - inicios_[b]};
}

void Filas::recalcular_inicios() {
    // Drop blocks left empty: the walking iterators rely on every block holding a row.
    std::erase_if(bloques_, [](const PunteroBloque& b) { return b->filas() == 0; });
    uniforme_ = true;
    for (std::size_t b = 0; b + 1 < bloques_.size(); ++b) {
        if (bloques_[b]->filas() != kBloque) {
            uniforme_ = false;
            break;
        }
    }
    inicios_.clear();
    if (uniforme_) return;
    inicios_.reserve(bloques_.size());
    std::size_t inicio = 0;
    for (const auto& b : bloques_) {
        inicios_.push_back(inicio);
        inicio += b->filas();
    }
}

Filas::Bloque& Filas::bloque_propio(std::size_t b) {
    auto& p = bloques_[b];
    if (!p.unico()) {
        PunteroBloque copia = nuevo_bloque();
        static_cast<CeldasBloque&>(*copia) = static_cast<const CeldasBloque&>(*p);
        p = std::move(copia);
    }
    return *p;
}

FilaMutable Filas::mut(std::size_t i) {
    auto [b, o] = ubicar(i);
    return bloque_propio(b).fila_mutable(o);
}

void Filas::push_back(Fila fila) { agregar_celdas(fila, true); }

void Filas::agregar_copia(VistaFila fila) {
    if (!bloques_.empty()) {
        // A row of the last block itself would move when that block's array grows.
        const auto& celdas = bloques_.back()->celdas;
        const std::less<const ValorCelda*> antes;
        if (!antes(fila.data(), celdas.data()) && antes(fila.data(), celdas.data() + celdas.size())) {
            push_back(fila.a_fila());
            return;
        }
    }
    agregar_celdas(std::span<ValorCelda>(const_cast<ValorCelda*>(fila.data()), fila.size()), false);
}

void Filas::agregar_celdas(std::span<ValorCelda> celdas, bool mover) {
    if (bloques_.empty() || bloques_.back()->filas() >= kBloque) {
        // A last block larger than kBloque (left by insert) stops being last: no longer uniform.
        const bool rompe = !bloques_.empty() && bloques_.back()->filas() != kBloque;
        auto nuevo = nuevo_bloque();
        nuevo->agregar(celdas, mover);
        if (!uniforme_) inicios_.push_back(total_);
        bloques_.push_back(std::move(nuevo));
        ++total_;
        if (uniforme_ && rompe) recalcular_inicios();
        return;
    }
    Bloque& ultimo = bloque_propio(bloques_.size() - 1);
    ultimo.agregar(celdas, mover);
    ++total_;
    // A full block built a row at a time keeps no spare room.
    if (ultimo.filas() == kBloque && ultimo.celdas.capacity() - ultimo.celdas.size() > ultimo.celdas.size() / 8) {
        try {
            ultimo.celdas.shrink_to_fit();
        } catch (const std::bad_alloc&) {
        }
    }
}

void Filas::pop_back() {
    if (total_ == 0) return;
    Bloque& ultimo = bloque_propio(bloques_.size() - 1);
    ultimo.recortar(ultimo.filas() - 1);
    --total_;
    if (ultimo.filas() == 0) {
        bloques_.pop_back();
        if (!uniforme_) inicios_.pop_back();
    }
}

void Filas::clear() noexcept {
    bloques_.clear();
    inicios_.clear();
    total_ = 0;
    uniforme_ = true;
}

void Filas::erase(std::size_t i) {
    if (i >= total_) return;
    auto [b, o] = ubicar(i);
    Bloque& bloque = bloque_propio(b);
    const std::size_t a = bloque.inicio(o);
    const std::size_t ancho = bloque.fin(o) - a;
    auto& fines = bloque.fines();
    bloque.celdas.erase(bloque.celdas.begin() + static_cast<std::ptrdiff_t>(a),
                        bloque.celdas.begin() + static_cast<std::ptrdiff_t>(a + ancho));
    fines.erase(fines.begin() + static_cast<std::ptrdiff_t>(o));
    for (std::size_t r = o; r < fines.size(); ++r) fines[r] -= static_cast<std::uint32_t>(ancho);
    --total_;
    if (b + 1 == bloques_.size() && bloque.filas() != 0) {
        // The last block may be short without breaking uniformity.
        if (!uniforme_) recalcular_inicios();
        return;
    }
    recalcular_inicios();
}

void Filas::insert(std::size_t i, Fila fila) {
    if (i >= total_) {
        push_back(std::move(fila));
        return;
    }
    auto [b, o] = ubicar(i);
    Bloque& bloque = bloque_propio(b);
    const std::size_t a = bloque.inicio(o);
    const std::uint32_t ancho = fin_de_fila(fila.size());
    fin_de_fila(bloque.celdas.size() + ancho);
    auto& fines = bloque.fines();
    fines.reserve(fines.size() + 1);
    bloque.celdas.insert(bloque.celdas.begin() + static_cast<std::ptrdiff_t>(a), std::make_move_iterator(fila.begin()),
                         std::make_move_iterator(fila.end()));
    fines.insert(fines.begin() + static_cast<std::ptrdiff_t>(o), static_cast<std::uint32_t>(a));
    for (std::size_t r = o; r < fines.size(); ++r) fines[r] += ancho;
    ++total_;
    if (bloque.filas() >= 2 * kBloque) {
        try {
            auto mitad = nuevo_bloque();
            const std::size_t corte = bloque.inicio(kBloque);
            mitad->celdas.assign(std::make_move_iterator(bloque.celdas.begin() + static_cast<std::ptrdiff_t>(corte)),
                                 std::make_move_iterator(bloque.celdas.end()));
            auto& fines_mitad = mitad->fines();
            fines_mitad.reserve(fines.size() - kBloque);
            for (std::size_t r = kBloque; r < fines.size(); ++r)
                fines_mitad.push_back(fines[r] - static_cast<std::uint32_t>(corte));
            bloques_.insert(bloques_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(mitad));
            bloque.celdas.resize(corte);
            fines.resize(kBloque);
        } catch (const std::bad_alloc&) {
            // The block stays whole: larger than usual, still correct.
        }
    }
    recalcular_inicios();
}

void Filas::resize(std::size_t n) {
    while (total_ > n) {
        const std::size_t en_ultimo = bloques_.back()->filas();
        const std::size_t sobran = total_ - n;
        if (sobran >= en_ultimo) {
            total_ -= en_ultimo;
            bloques_.pop_back();
            if (!uniforme_) inicios_.pop_back();
        } else {
            Bloque& propio = bloque_propio(bloques_.size() - 1);
            const std::size_t quedan = en_ultimo - sobran;
            propio.recortar(quedan);
            total_ = n;
        }
    }
    while (total_ < n) agregar_celdas({}, true);
}

template <class Ancho, class Llenar>
void Filas::rehacer(const Ancho& ancho, const Llenar& llenar) {
    const std::size_t nb = bloques_.size();
    if (nb == 0) return;
    std::vector<PunteroBloque> nuevos(nb);
    std::vector<std::uint8_t> propio(nb);
    std::size_t celdas = 0;
    for (std::size_t b = 0; b < nb; ++b) {
        propio[b] = bloques_[b].unico();
        celdas += bloques_[b]->celdas.size();
    }
    const auto copiar = [](const ValorCelda& origen, ValorCelda& destino) { destino = origen; };
    const auto mover = [](ValorCelda& origen, ValorCelda& destino) noexcept { destino = std::move(origen); };
    const std::size_t piezas = std::min<std::size_t>(nb, piezas_para(celdas * sizeof(ValorCelda), kBytesPorPieza));
    const auto llenar_bloque = [&](std::size_t b, const auto& pasar) {
        Bloque& viejo = *bloques_[b];
        Bloque& nuevo = *nuevos[b];
        const std::size_t base = primera_fila(b);
        for (std::size_t r = 0; r < viejo.filas(); ++r) {
            const std::size_t a = viejo.inicio(r);
            const std::size_t d = nuevo.inicio(r);
            llenar(base + r, std::span<ValorCelda>(viejo.celdas.data() + a, viejo.fin(r) - a),
                   std::span<ValorCelda>(nuevo.celdas.data() + d, nuevo.fin(r) - d), pasar);
        }
    };
    // First what can fail: the new arrays, and the copies out of shared blocks.
    auto preparado = en_paralelo(piezas, [&](std::size_t k) {
        for (std::size_t b = k * nb / piezas; b < (k + 1) * nb / piezas; ++b) {
            const Bloque& viejo = *bloques_[b];
            const std::size_t base = primera_fila(b);
            auto nuevo = nuevo_bloque();
            auto& fines = nuevo->fines();
            fines.resize(viejo.filas());
            std::size_t fin = 0;
            for (std::size_t r = 0; r < viejo.filas(); ++r) {
                fin += ancho(base + r, viejo.fin(r) - viejo.inicio(r));
                fines[r] = fin_de_fila(fin);
            }
            nuevo->compactar();
            nuevo->celdas.resize(fin);
            nuevos[b] = std::move(nuevo);
            if (!propio[b]) llenar_bloque(b, copiar);
        }
    });
    if (!preparado) fallar_pieza(preparado.error());
    // Then the moves out of this table's own blocks, which cannot fail.
    const auto mover_piezas = [&](std::size_t k) noexcept {
        for (std::size_t b = k * nb / piezas; b < (k + 1) * nb / piezas; ++b)
            if (propio[b]) llenar_bloque(b, mover);
    };
    if (!en_paralelo(piezas, mover_piezas)) {
        // Only the helper's own bookkeeping can fail, and it does so before any piece runs.
        for (std::size_t k = 0; k < piezas; ++k) mover_piezas(k);
    }
    for (std::size_t b = 0; b < nb; ++b) bloques_[b] = std::move(nuevos[b]);
}

template <class Ancho, class Posicion, class Colocar>
void Filas::ensanchar_bloques(const Ancho& ancho, const Posicion& posicion, std::size_t filas_colocadas,
                              const Colocar& colocar) {
    const std::size_t nb = bloques_.size();
    // What each block was, to put it back: the shared block it was copied from, or the
    // layout its cells were moved from in place.
    struct Antes {
        PunteroBloque compartido;
        Forma forma;
        bool ensanchado = false;
    };
    std::vector<Antes> antes(nb);
    const auto colocar_bloque = [&](std::size_t b) noexcept {
        Bloque& bloque = *bloques_[b];
        const std::size_t base = primera_fila(b);
        for (std::size_t r = 0; r < bloque.filas() && base + r < filas_colocadas; ++r)
            colocar(base + r, bloque.fila_mutable(r));
    };
    // Puts block b back as it was; nothing here can fail.
    const auto deshacer = [&](std::size_t b) noexcept {
        colocar_bloque(b);
        Antes& a = antes[b];
        if (a.compartido) {
            bloques_[b] = std::move(a.compartido);
            return;
        }
        if (!a.ensanchado) return;
        Bloque& bloque = *bloques_[b];
        bloque.cambiar_forma(a.forma);  // a.forma is now the wide layout
        auto& celdas = bloque.celdas;
        std::size_t total = 0;
        for (std::size_t r = 0; r < bloque.filas(); ++r) {
            const std::size_t desde = a.forma.inicio(r), hasta = bloque.inicio(r), w = bloque.fin(r) - hasta;
            for (std::size_t j = 0; j < w; ++j) celdas[hasta + j] = std::move(celdas[desde + posicion(w, j)]);
            total = hasta + w;
        }
        celdas.erase(celdas.begin() + static_cast<std::ptrdiff_t>(total), celdas.end());
    };
    std::size_t b = 0;
    try {
        for (; b < nb; ++b) {
            const std::size_t base = primera_fila(b);
            const Bloque& viejo = *bloques_[b];
            const std::size_t filas = viejo.filas();
            Forma nueva;
            nueva.filas = filas;
            std::size_t total = 0;
            bool iguales = true;
            for (std::size_t r = 0; r < filas; ++r) {
                const std::size_t w = ancho(base + r, viejo.fin(r) - viejo.inicio(r));
                if (r == 0) nueva.ancho = w;
                iguales = iguales && w == nueva.ancho;
                total += w;
            }
            const bool coloca = base < filas_colocadas;
            if (total != viejo.celdas.size() || (coloca && !bloques_[b].unico())) {
                fin_de_fila(total);
                if (!iguales) {
                    nueva.fines.resize(filas);
                    std::size_t fin = 0;
                    for (std::size_t r = 0; r < filas; ++r) {
                        fin += ancho(base + r, viejo.fin(r) - viejo.inicio(r));
                        nueva.fines[r] = static_cast<std::uint32_t>(fin);
                    }
                }
                const std::size_t capacidad = celdas_con_holgura(total, filas);
                if (!bloques_[b].unico()) {
                    auto copia = nuevo_bloque();
                    copia->celdas.reserve(capacidad);
                    copia->celdas.assign(viejo.celdas.begin(), viejo.celdas.end());
                    Forma forma = viejo.forma();
                    copia->cambiar_forma(forma);
                    antes[b].compartido = std::exchange(bloques_[b], std::move(copia));
                } else if (viejo.celdas.capacity() < total) {
                    CeldasContiguas celdas;
                    celdas.reserve(capacidad);
                    auto& propias = bloques_[b]->celdas;
                    celdas.insert(celdas.end(), std::make_move_iterator(propias.begin()),
                                  std::make_move_iterator(propias.end()));
                    propias.swap(celdas);  // the old array goes now
                }
                // From here on nothing fails: the array has room for every new cell.
                Bloque& bloque = *bloques_[b];
                bloque.cambiar_forma(nueva);  // `nueva` holds the old layout now
                antes[b].forma = std::move(nueva);
                antes[b].ensanchado = !antes[b].compartido;
                const Forma& vieja = antes[b].forma;
                auto& celdas = bloque.celdas;
                celdas.resize(total);
                for (std::size_t r = filas; r-- > 0;) {
                    const std::size_t desde = vieja.inicio(r), w = vieja.fin(r) - desde, hasta = bloque.inicio(r);
                    for (std::size_t j = w; j-- > 0;) {
                        ValorCelda& destino = celdas[hasta + posicion(w, j)];
                        if (&destino != &celdas[desde + j]) destino = std::move(celdas[desde + j]);
                    }
                }
            }
            if (coloca) colocar_bloque(b);
        }
    } catch (...) {
        while (b-- > 0) deshacer(b);
        throw;
    }
}

void Filas::ajustar_ancho(std::size_t i, std::size_t ancho) {
    if (i >= total_) return;
    auto [b, o] = ubicar(i);
    const Bloque& viejo = *bloques_[b];
    const std::size_t a = viejo.inicio(o);
    const std::size_t antes = viejo.fin(o) - a;
    if (antes == ancho) return;
    // Only this block changes: the others need no new array.
    auto nuevo = nuevo_bloque();
    const std::size_t total = viejo.celdas.size() - antes + ancho;
    fin_de_fila(total);
    auto& fines = nuevo->fines();
    fines.resize(viejo.filas());
    for (std::size_t r = 0; r < fines.size(); ++r)
        fines[r] = static_cast<std::uint32_t>(r < o ? viejo.fin(r) : viejo.fin(r) - antes + ancho);
    nuevo->compactar();
    nuevo->celdas.reserve(total);
    const bool mover = bloques_[b].unico();
    auto& origen = const_cast<CeldasContiguas&>(viejo.celdas);
    const auto pasar = [&](std::size_t desde, std::size_t hasta) {
        const auto p = origen.begin() + static_cast<std::ptrdiff_t>(desde);
        const auto q = origen.begin() + static_cast<std::ptrdiff_t>(hasta);
        if (mover) {
            nuevo->celdas.insert(nuevo->celdas.end(), std::make_move_iterator(p), std::make_move_iterator(q));
        } else {
            nuevo->celdas.insert(nuevo->celdas.end(), p, q);
        }
    };
    pasar(0, a + std::min(antes, ancho));
    nuevo->celdas.resize(a + ancho);
    pasar(a + antes, viejo.celdas.size());
    bloques_[b] = std::move(nuevo);
}

namespace {
const auto kSinCambio = [](std::size_t, std::size_t j) noexcept { return j; };
const auto kNadaQueColocar = [](std::size_t, FilaMutable) noexcept {};
}  // namespace

void Filas::insertar_columna(std::size_t columna) {
    ensanchar_bloques([](std::size_t, std::size_t w) { return w + 1; },
                      [columna](std::size_t, std::size_t j) noexcept { return j >= columna ? j + 1 : j; }, 0,
                      kNadaQueColocar);
}

void Filas::quitar_columna(std::size_t columna) {
    rehacer([columna](std::size_t, std::size_t w) { return w > columna ? w - 1 : w; },
            [columna](std::size_t, std::span<ValorCelda> vieja, std::span<ValorCelda> nueva, const auto& pasar) {
                const bool mengua = nueva.size() < vieja.size();
                for (std::size_t j = 0; j < vieja.size(); ++j) {
                    if (mengua && j == columna) continue;
                    pasar(vieja[j], nueva[mengua && j > columna ? j - 1 : j]);
                }
            });
}

void Filas::poner_columna(std::size_t columna, std::span<ValorCelda> valores, std::size_t ancho) {
    ancho = std::max(ancho, columna + 1);
    // The values are swapped in, so a second swap puts both back when a later block fails.
    ensanchar_bloques([&](std::size_t i, std::size_t w) { return i < valores.size() ? std::max(w, ancho) : w; },
                      kSinCambio, valores.size(),
                      [&](std::size_t i, FilaMutable fila) noexcept { std::swap(fila[columna], valores[i]); });
}

void Filas::ensanchar(std::size_t ancho) {
    const bool estrecha = std::any_of(bloques_.begin(), bloques_.end(), [ancho](const PunteroBloque& b) {
        for (std::size_t r = 0; r < b->filas(); ++r)
            if (b->fin(r) - b->inicio(r) < ancho) return true;
        return false;
    });
    if (!estrecha) return;
    ensanchar_bloques([ancho](std::size_t, std::size_t w) { return std::max(w, ancho); }, kSinCambio, 0,
                      kNadaQueColocar);
}

std::size_t Filas::retener(const std::function<bool(std::size_t, VistaFila)>& conservar) {
    std::vector<bool> queda(total_);
    std::size_t quedan = 0;
    {
        std::size_t i = 0;
        for (const VistaFila& f : *this) {
            queda[i] = conservar(i, f);
            quedan += queda[i];
            ++i;
        }
    }
    if (quedan == total_) return 0;
    const std::size_t antes_en_sitio = total_;
    if (conservar_en_sitio(queda, quedan)) return antes_en_sitio - quedan;
    std::vector<std::size_t> orden;
    orden.reserve(quedan);
    for (std::size_t i = 0; i < total_; ++i)
        if (queda[i]) orden.push_back(i);
    const std::size_t antes = total_;
    reordenar(orden);
    return antes - quedan;
}

bool Filas::conservar_en_sitio(const std::vector<bool>& queda, std::size_t quedan) {
    if (total_ == 0 || queda.size() != total_ || quedan > total_) return false;
    const std::size_t ancho = bloques_[0]->fin(0) - bloques_[0]->inicio(0);
    for (const auto& b : bloques_) {
        if (!b.unico() || b->celdas.size() != b->filas() * ancho) return false;
        for (std::size_t r = 0; r < b->filas(); ++r)
            if (b->fin(r) - b->inicio(r) != ancho) return false;
    }
    // Nothing below allocates: moving cells and dropping the rows past the last kept one
    // cannot fail halfway.
    std::size_t destino = 0;
    for (std::size_t i = 0; i < total_; ++i) {
        if (!queda[i]) continue;
        if (i != destino) {
            const auto [bo, oo] = ubicar(i);
            const auto [bd, od] = ubicar(destino);
            const FilaMutable origen = bloques_[bo]->fila_mutable(oo);
            std::move(origen.begin(), origen.end(), bloques_[bd]->fila_mutable(od).begin());
        }
        ++destino;
    }
    resize(quedan);
    return true;
}

bool Filas::permutar_en_sitio(std::span<const std::size_t> orden) {
    if (orden.size() != total_ || total_ == 0) return false;
    const std::size_t n = total_;
    const std::size_t ancho = bloques_[0]->fin(0) - bloques_[0]->inicio(0);
    for (const auto& b : bloques_) {
        if (!b.unico() || b->celdas.size() != b->filas() * ancho) return false;
        for (std::size_t r = 0; r < b->filas(); ++r)
            if (b->fin(r) - b->inicio(r) != ancho) return false;
    }
    const std::size_t piezas = piezas_para(n * std::max<std::size_t>(ancho, 1) * sizeof(ValorCelda), kBytesPorPieza);
    const auto corte = [&](std::size_t k) { return k * n / piezas; };
    // Per position: named by some orden[k] (kVista), then holding its new row (kPuesta). A
    // position is written by one thread only, but may be read meanwhile by another.
    constexpr std::uint8_t kVista = 1, kPuesta = 2;
    std::vector<std::uint8_t> estado(n, 0);
    const auto marca = [&](std::size_t i) { return std::atomic_ref<std::uint8_t>(estado[i]); };
    std::atomic<bool> fuera{false};
    const auto nombrar = [&](std::size_t k) noexcept {
        for (std::size_t j = corte(k); j < corte(k + 1); ++j) {
            if (orden[j] < n) {
                marca(orden[j]).store(kVista, std::memory_order_relaxed);
            } else {
                fuera.store(true, std::memory_order_relaxed);
            }
        }
    };
    if (!en_paralelo(piezas, nombrar)) {
        for (std::size_t k = 0; k < piezas; ++k) nombrar(k);
    }
    // n indexes below n that name all n positions: each once, a permutation.
    if (fuera.load() || static_cast<std::size_t>(std::count(estado.begin(), estado.end(), kVista)) != n) return false;
    if (ancho == 0) return true;

    // Each cycle of the permutation is cut at its leaders (every kPaso-th position): every
    // leader's row is set aside first, then the stretches from one leader to the next on its
    // cycle move side by side, none touching another's rows. A cycle without a leader is
    // short as a rule: the thread of its smallest position moves it, having walked it by
    // index alone to find that out; the rare longer ones are left to one thread at the end.
    constexpr std::size_t kPaso = 256, kTope = 64, kLideresPorTurno = 16;
    const std::size_t lideres = (n + kPaso - 1) / kPaso;
    // A row for each leader, then one for each piece's own cycles.
    std::vector<ValorCelda> aparte((lideres + piezas) * ancho);
    const auto fila_aparte = [&](std::size_t r) noexcept { return aparte.data() + r * ancho; };
    const auto fila = [this](std::size_t i) noexcept {
        auto [b, o] = ubicar(i);
        return bloques_[b]->fila_mutable(o).data();
    };
    const auto traer = [&](std::size_t i) noexcept {
        const char* const inicio = reinterpret_cast<const char*>(fila(i));
        const std::size_t bytes = ancho * sizeof(ValorCelda);
        for (std::size_t b = 0; b < bytes; b += 64) __builtin_prefetch(inicio + b, 1);
        __builtin_prefetch(inicio + bytes - 1, 1);
    };
    // Puts rows in place along chains (k takes orden[k]), several at once and a step of each
    // in turn, so that rows come in side by side: a chain's rows are in a random order, and
    // a cursor walks it a few rows ahead and fetches them. A chain ends where the row to take
    // is one `para` stops at, whose cells come from `aparte_de` instead; `empezar` gives the
    // start of the next chain, or leaves it dead when there is none.
    struct Cadena {
        std::size_t k = 0, delante = 0;
        bool viva = false;
    };
    const auto mover_cadenas = [&](const auto& empezar, const auto& para, const auto& aparte_de) noexcept {
        constexpr std::size_t kCadenas = 4, kAdelanto = 8;
        const auto avanzar = [&](Cadena& c) noexcept {
            if (para(orden[c.delante])) return;
            c.delante = orden[c.delante];
            traer(c.delante);
        };
        const auto arrancar = [&](Cadena& c) noexcept {
            empezar(c);
            c.delante = c.k;
            if (c.viva)
                for (std::size_t d = 0; d < kAdelanto; ++d) avanzar(c);
        };
        Cadena cadenas[kCadenas];
        std::size_t vivas = 0;
        for (Cadena& c : cadenas) {
            arrancar(c);
            vivas += c.viva;
        }
        while (vivas > 0) {
            for (Cadena& c : cadenas) {
                if (!c.viva) continue;
                const std::size_t origen = orden[c.k];
                ValorCelda* const destino = fila(c.k);
                marca(c.k).store(kPuesta, std::memory_order_relaxed);
                if (para(origen)) {
                    ValorCelda* const celdas = aparte_de(origen);
                    std::move(celdas, celdas + ancho, destino);
                    arrancar(c);
                    vivas -= !c.viva;
                    continue;
                }
                avanzar(c);
                ValorCelda* const celdas = fila(origen);
                std::move(celdas, celdas + ancho, destino);
                c.k = origen;
            }
        }
    };
    const auto es_lider = [](std::size_t i) noexcept { return i % kPaso == 0; };
    // A whole cycle from `p`, its first row set aside in `propia` while the others move up.
    const auto mover_ciclo = [&](std::size_t p, ValorCelda* propia) noexcept {
        ValorCelda* const primera = fila(p);
        std::move(primera, primera + ancho, propia);
        bool dado = false;
        const auto empezar = [&](Cadena& c) noexcept {
            c.k = p;
            c.viva = !std::exchange(dado, true);
        };
        mover_cadenas(empezar, [p](std::size_t i) noexcept { return i == p; },
                      [propia](std::size_t) noexcept { return propia; });
    };
    std::atomic<std::size_t> turno{0};
    // The leaders are handed out a few at a time to whichever piece asks.
    const std::function<void(std::size_t)> entre_lideres = [&](std::size_t) noexcept {
        std::size_t siguiente = 0, ultimo = 0;
        const auto empezar = [&](Cadena& c) noexcept {
            c.viva = false;
            while (!c.viva) {
                if (siguiente == ultimo) {
                    siguiente = turno.fetch_add(kLideresPorTurno, std::memory_order_relaxed);
                    if (siguiente >= lideres) {
                        siguiente = ultimo;
                        return;
                    }
                    ultimo = std::min(lideres, siguiente + kLideresPorTurno);
                }
                c.k = siguiente++ * kPaso;
                c.viva = orden[c.k] != c.k;
            }
        };
        mover_cadenas(empezar, es_lider, [&](std::size_t i) noexcept { return fila_aparte(i / kPaso); });
    };
    const std::function<void(std::size_t)> ciclos_cortos = [&](std::size_t k) noexcept {
        for (std::size_t p = corte(k); p < corte(k + 1); ++p) {
            if (orden[p] == p || marca(p).load(std::memory_order_relaxed) == kPuesta) continue;
            std::size_t q = orden[p];
            for (std::size_t pasos = 1; q > p && pasos < kTope; ++pasos) q = orden[q];
            if (q == p) mover_ciclo(p, fila_aparte(lideres + k));
        }
    };
    // Nothing below fails: a piece that cannot have a thread runs here.
    for (std::size_t l = 0; l < lideres; ++l) {
        const std::size_t p = l * kPaso;
        if (orden[p] == p) continue;
        ValorCelda* const celdas = fila(p);
        std::move(celdas, celdas + ancho, fila_aparte(l));
    }
    for (const auto* fase : {&entre_lideres, &ciclos_cortos}) {
        if (!en_paralelo(piezas, *fase)) {
            for (std::size_t k = 0; k < piezas; ++k) (*fase)(k);
        }
    }
    for (std::size_t p = 0; p < n; ++p)
        if (orden[p] != p && estado[p] != kPuesta) mover_ciclo(p, fila_aparte(lideres));
    return true;
}

void Filas::reordenar(std::span<const std::size_t> orden) {
    // A permutation of rows of one width, held by this table alone, moves in place: no
    // second copy of the table.
    if (permutar_en_sitio(orden)) return;
    // Rows used once and held by this table alone are moved; the others are copied. The new
    // blocks are built side by side, each from its own stretch of `orden`: cortes[b] is
    // where new block b's rows start in it.
    std::vector<std::uint8_t> usos(total_, 0);
    std::vector<std::size_t> cortes;
    cortes.reserve(orden.size() / kBloque + 2);
    std::size_t validos = 0;
    for (std::size_t k = 0; k < orden.size(); ++k) {
        const std::size_t i = orden[k];
        if (i >= total_) continue;
        if (validos % kBloque == 0) cortes.push_back(k);
        ++validos;
        if (usos[i] < 2) ++usos[i];
    }
    cortes.push_back(orden.size());
    const std::size_t nuevos_bloques = cortes.size() - 1;
    std::vector<std::uint8_t> propio(bloques_.size());
    std::size_t celdas = 0;
    for (std::size_t b = 0; b < bloques_.size(); ++b) {
        propio[b] = bloques_[b].unico();
        celdas += bloques_[b]->celdas.size();
    }
    const auto fila_en = [this](std::size_t i) noexcept {
        auto [b, o] = ubicar(i);
        return std::pair<std::size_t, FilaMutable>{b, bloques_[b]->fila_mutable(o)};
    };
    const auto se_mueve = [&](std::size_t i, std::size_t b) { return propio[b] && usos[i] == 1; };
    const std::size_t piezas =
        std::min(nuevos_bloques, std::size_t{piezas_para(celdas * sizeof(ValorCelda), kBytesPorPieza)});
    const auto bloques_de = [&](std::size_t k) {
        return std::pair{k * nuevos_bloques / piezas, (k + 1) * nuevos_bloques / piezas};
    };

    // First the new blocks' arrays and the copied rows, which may fail; then the moves.
    std::vector<PunteroBloque> nuevos(nuevos_bloques);
    auto preparado = en_paralelo(piezas, [&](std::size_t pieza) {
        const auto [primero, ultimo] = bloques_de(pieza);
        for (std::size_t nb = primero; nb < ultimo; ++nb) {
            std::size_t filas = 0, celdas_bloque = 0;
            for (std::size_t k = cortes[nb]; k < cortes[nb + 1]; ++k) {
                if (orden[k] >= total_) continue;
                ++filas;
                celdas_bloque += fila_en(orden[k]).second.size();
            }
            auto nuevo = nuevo_bloque();
            auto& fines = nuevo->fines();
            fines.reserve(filas);
            nuevo->celdas.resize(fin_de_fila(celdas_bloque));
            std::size_t fin = 0;
            for (std::size_t k = cortes[nb]; k < cortes[nb + 1]; ++k) {
                const std::size_t i = orden[k];
                if (i >= total_) continue;
                auto [b, fila] = fila_en(i);
                if (!se_mueve(i, b))
                    std::copy(fila.begin(), fila.end(), nuevo->celdas.begin() + static_cast<std::ptrdiff_t>(fin));
                fin += fila.size();
                fines.push_back(static_cast<std::uint32_t>(fin));
            }
            nuevo->compactar();
            nuevos[nb] = std::move(nuevo);
        }
    });
    if (!preparado) fallar_pieza(preparado.error());
    const auto mover = [&](std::size_t pieza) noexcept {
        constexpr std::size_t kAdelanto = 16;
        const auto [primero, ultimo] = bloques_de(pieza);
        for (std::size_t nb = primero; nb < ultimo; ++nb) {
            std::size_t r = 0;
            for (std::size_t k = cortes[nb]; k < cortes[nb + 1]; ++k) {
                // Rows are read in a random order: fetch a few ahead.
                if (k + kAdelanto < orden.size() && orden[k + kAdelanto] < total_)
                    __builtin_prefetch(fila_en(orden[k + kAdelanto]).second.data());
                const std::size_t i = orden[k];
                if (i >= total_) continue;
                auto [b, fila] = fila_en(i);
                if (se_mueve(i, b)) std::move(fila.begin(), fila.end(), nuevos[nb]->fila_mutable(r).begin());
                ++r;
            }
        }
    };
    if (!en_paralelo(piezas, mover)) {
        // Only the helper's own bookkeeping can fail, and it does so before any piece runs.
        for (std::size_t k = 0; k < piezas; ++k) mover(k);
    }
    bloques_ = std::move(nuevos);
    inicios_.clear();
    uniforme_ = true;
    total_ = validos;
}

Filas::RangoMutable Filas::mutables() {
    for (std::size_t b = 0; b < bloques_.size(); ++b) bloque_propio(b);
    return RangoMutable(this);
}

std::vector<Fila> Filas::a_vector() const {
    std::vector<Fila> r;
    r.reserve(total_);
    for (const VistaFila& f : *this) r.push_back(f.a_fila());
    return r;
}

bool operator==(const Filas& a, const Filas& b) {
    if (a.total_ != b.total_) return false;
    auto ia = a.begin();
    for (const VistaFila& f : b) {
        if (!(*ia == f)) return false;
        ++ia;
    }
    return true;
}

std::size_t Filas::bloques_compartidos() const noexcept {
    std::size_t n = 0;
    for (const auto& b : bloques_) n += b.usos() > 1;
    return n;
}

void ConstructorFilas::abrir_bloque(std::size_t filas) {
    fin_de_fila(Filas::kBloque * ancho_);
    Filas::CeldasBloque b;
    b.celdas.reserve(Filas::celdas_con_holgura(filas * ancho_, filas));
    bloques_.push_back(std::move(b));
}

void ConstructorFilas::reservar(std::size_t filas) {
    if (!bloques_.empty() || filas == 0) return;
    abrir_bloque(std::min(filas, Filas::kBloque));
}

std::span<ValorCelda> ConstructorFilas::nueva_fila() {
    if (bloques_.empty() || bloques_.back().filas() == Filas::kBloque) abrir_bloque(Filas::kBloque);
    Filas::CeldasBloque& b = bloques_.back();
    b.celdas.resize(b.celdas.size() + ancho_);
    b.filas_iguales(b.filas() + 1, ancho_);
    ++filas_;
    return {b.celdas.data() + b.celdas.size() - ancho_, ancho_};
}

std::vector<Filas::CeldasBloque> ConstructorFilas::terminar() && {
    if (!bloques_.empty()) {
        auto& celdas = bloques_.back().celdas;
        const std::size_t holgura = Filas::celdas_con_holgura(celdas.size(), bloques_.back().filas()) - celdas.size();
        if (celdas.capacity() - celdas.size() > holgura + celdas.size() / 8) {
            try {
                celdas.shrink_to_fit();
            } catch (const std::bad_alloc&) {
            }
        }
    }
    return std::move(bloques_);
}

}  // namespace tabro
