// The one hash aggregate of the suite: the rows of a table grouped by the cells of some of its
// columns, the groups numbered in order of their first row, and what the caller gathers per
// group added up row after row. SQL's GROUP BY, the dashboard's figures and the sheet's
// cross-tabs group through it.
//
// A key is its cells' own words (ValorCelda::palabra): equal words are equal cells, and only
// texts of more than six bytes are compared by their bytes. So numbers go by their bits (the
// caller may ask for -0 to be 0), texts byte for byte, and a key never becomes a string.
//
// On several threads each group belongs to one of them, which meets the group's rows in row
// order: what a group gathers (a floating sum above all) is exactly what one walk over the
// rows gathers, and the groups are numbered by their first row as one walk numbers them.
// How the rows reach the threads depends on how many groups there are:
// - few: each thread finds the groups of its own stretch of rows, the stretches' groups are
//   merged in row order, and then each thread gathers its share of the groups over all rows;
// - many (a stretch finds more than OpcionesAgrupacion::grupos_por_tramo): the rows go by
//   their key's hash to partitions, each grouped and gathered by one thread in a table small
//   enough to stay in its cache, and the partitions' groups are numbered by their first rows.
// Memory is taken only as it is written and little of it: fresh pages are most of what
// grouping a million rows costs.
#pragma once

#include "tabro_core/celda.hpp"
#include "tabro_core/paginas_grandes.hpp"
#include "tabro_core/tabla.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tabro {

// The rows an aggregation visits, in this order: every row, or a list of row indexes. A row
// is known by its position k in the list (0 to size() - 1).
class SeleccionFilas {
public:
    static SeleccionFilas todas(std::size_t filas) noexcept { return SeleccionFilas(filas, nullptr, nullptr); }
    static SeleccionFilas de(std::span<const std::size_t> filas) noexcept {
        return SeleccionFilas(filas.size(), filas.data(), nullptr);
    }
    static SeleccionFilas de(std::span<const std::uint32_t> filas) noexcept {
        return SeleccionFilas(filas.size(), nullptr, filas.data());
    }

    std::size_t size() const noexcept { return n_; }
    std::size_t fila(std::size_t k) const noexcept { return largas_ ? largas_[k] : cortas_ ? cortas_[k] : k; }

private:
    SeleccionFilas(std::size_t n, const std::size_t* largas, const std::uint32_t* cortas) noexcept
        : n_(n), largas_(largas), cortas_(cortas) {}
    std::size_t n_;
    const std::size_t* largas_;
    const std::uint32_t* cortas_;
};

// No group: a row that takes no part, or a group mapped to nothing.
inline constexpr std::uint32_t kSinGrupo = UINT32_MAX;

struct OpcionesAgrupacion {
    // -0 groups with 0 (GROUP BY); otherwise every number goes by its bits.
    bool cero_negativo_es_cero = false;
    // Keep each position's group (GruposFilas::de_posicion).
    bool grupo_por_posicion = false;
    // Threads; 0 chooses by the rows and the cores this process may use.
    unsigned partes = 0;
    // Past this many groups in one thread's stretch of rows, the rows go to partitions
    // instead (see the head of this file).
    std::size_t grupos_por_tramo = std::size_t{1} << 13;
    // Keep the tables that found the groups, for GruposFilas::buscar_texto.
    bool conservar_claves = false;
    // With grupo_por_posicion, keep each position's number in this column as well
    // (GruposFilas::numeros): reunir_por_clases then reads it in place of the row.
    std::optional<std::size_t> columna_numero;
    // The columns a state's sumar_guardadas reads (see agrupar_filas), in its order.
    std::vector<std::size_t> columnas_guardadas;
};

// A state for a grouping where every row takes part and nothing is gathered as the groups
// are found (what the groups gather comes after, by reunir_por_clases).
struct TodasLasFilas {
    static constexpr bool kSoloGrupos = true;
    bool cuenta(VistaFila) const noexcept { return true; }
    void nuevo() noexcept {}
    void sumar(std::uint32_t, VistaFila) noexcept {}
};

namespace detalle {

template <class T>
using VectorPaginas = std::vector<T, AsignadorCeldas<T>>;

// Memory handed out unset (a large block comes from the system as fresh pages, taken only as
// they are written), or zeroed the same way; `n` elements. A block of a large page or more is
// laid on large pages: a fault per 4 KiB page, on the threads that first write them, costs
// more than the work on them.
template <class T>
struct SinIniciar {
    std::unique_ptr<T, void (*)(void*)> p{nullptr, std::free};
    std::size_t n = 0;
    SinIniciar() = default;
    explicit SinIniciar(std::size_t cuantos, bool en_cero = false) : n(cuantos) {
        if (cuantos > SIZE_MAX / sizeof(T) - 1) throw std::bad_alloc();
        const std::size_t bytes = bytes_en_paginas_grandes((cuantos ? cuantos : 1) * sizeof(T));
        p.reset(static_cast<T*>(en_cero ? std::calloc(bytes, 1) : std::malloc(bytes)));
        if (!p) throw std::bad_alloc();
        pedir_paginas_grandes(p.get(), bytes);
    }
    T& operator[](std::size_t i) const noexcept { return p.get()[i]; }
    std::span<T> todo() const noexcept { return {p.get(), n}; }
};

// A state that gathers a row from the words of OpcionesAgrupacion::columnas_guardadas says so.
template <class Estado>
inline constexpr bool kSumaGuardadas = requires { requires Estado::kSumaGuardadas; };

// The words of the columns a state reads, kept per position as its row is read for its key,
// so that the thread that gathers the position's group after reads them and not the row: a
// row costs a cache line, and with several threads nearly every row's line is read by each.
struct CeldasGuardadas {
    std::span<const std::size_t> columnas;  // none: nothing kept
    SinIniciar<std::uint64_t> palabras;

    CeldasGuardadas(std::span<const std::size_t> c, std::size_t posiciones) : columnas(c) {
        if (!c.empty()) palabras = SinIniciar<std::uint64_t>(c.size() * posiciones);
    }
    void guardar(std::size_t k, VistaFila fila) noexcept {
        std::uint64_t* w = palabras.p.get() + k * columnas.size();
        for (std::size_t j = 0; j < columnas.size(); ++j) w[j] = columnas[j] < fila.size() ? fila[columnas[j]].palabra() : 0;
    }
    // Position k (row `fila` of `filas`) into group g of `e`.
    template <class Estado>
    void sumar(Estado& e, std::uint32_t g, const Filas& filas, std::size_t fila, std::size_t k) const {
        if constexpr (kSumaGuardadas<Estado>) {
            if (!columnas.empty()) {
                e.sumar_guardadas(g, palabras.p.get() + k * columnas.size(), [&] { return filas[fila]; });
                return;
            }
        }
        e.sumar(g, filas[fila]);
    }
};

// The finite number in cell `c` of a row, NaN for any other cell or none.
inline double numero_finito(VistaFila fila, std::size_t c) noexcept {
    if (c < fila.size() && fila[c].es_numero()) {
        if (const double x = fila[c].como_numero(); std::isfinite(x)) return x;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

inline std::uint64_t mezclar_palabra(std::uint64_t x) noexcept {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

inline std::uint64_t leer_8(const char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline std::uint64_t leer_4(const char* p) noexcept {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A hash of a text of 4 bytes or more (a longer text's key has 7), reading only its bytes.
[[gnu::always_inline]] inline std::uint64_t hash_texto(std::string_view t) noexcept {
    const char* p = t.data();
    std::size_t n = t.size();
    const char* fin = p + n;
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ (n * 0xA0761D6478BD642FULL);
    if (n < 8) return mezclar_palabra(h ^ (leer_4(p) | (leer_4(fin - 4) << 32)));
    if (n > 16) {
        for (; n > 16; p += 16, n -= 16) h = mezclar_palabra(h ^ leer_8(p)) ^ leer_8(p + 8);
        p = fin - 16;  // the last 16 bytes, over some already read
        return mezclar_palabra(mezclar_palabra(h ^ leer_8(p)) ^ leer_8(p + 8));
    }
    return mezclar_palabra(mezclar_palabra(h ^ leer_8(p)) ^ leer_8(fin - 8));
}

// Two texts of 4 bytes or more, byte for byte; short ones without a call.
inline bool textos_iguales(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    if (n < 8) return leer_4(x) == leer_4(y) && leer_4(x + n - 4) == leer_4(y + n - 4);
    if (n <= 16) return leer_8(x) == leer_8(y) && leer_8(x + n - 8) == leer_8(y + n - 8);
    return std::memcmp(x, y, n) == 0;
}

// The hash of one key word.
[[gnu::always_inline]] inline std::uint64_t hash_palabra(const std::uint64_t& w) noexcept {
    if (ValorCelda::palabra_de_texto_largo(w)) return hash_texto(ValorCelda::texto_de_palabra(w));
    return mezclar_palabra(w);
}

// The hash of a key of `ancho` words. The hashes are inlined into the walks: a call per row
// costs as much as the hash.
[[gnu::always_inline]] inline std::uint64_t hash_clave(const std::uint64_t* w, std::size_t ancho) noexcept {
    std::uint64_t h = hash_palabra(w[0]);
    for (std::size_t j = 1; j < ancho; ++j) h = mezclar_palabra(h * 0x9E3779B97F4A7C15ULL + hash_palabra(w[j]));
    return h;
}

inline bool palabras_iguales(const std::uint64_t& a, const std::uint64_t& b) noexcept {
    if (a == b) return true;
    return ValorCelda::palabra_de_texto_largo(a) && ValorCelda::palabra_de_texto_largo(b) &&
           textos_iguales(ValorCelda::texto_de_palabra(a), ValorCelda::texto_de_palabra(b));
}

// Asks for the cache line at `p` ahead of reading it. As an instruction of its own: the
// compiler drops a __builtin_prefetch it thinks useless, which these, far ahead of the read
// in other loops, are not.
inline void pedir_memoria(const void* p) noexcept {
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

// One table of groups: open addressing over 64-bit slots (the key hash's low half beside the
// group number plus one, 0 when free), and per group its key words and first position.
struct TablaGrupos {
    VectorPaginas<std::uint64_t> casillas = VectorPaginas<std::uint64_t>(64, 0);
    VectorPaginas<std::uint64_t> claves;  // `ancho` per group
    VectorPaginas<std::uint32_t> primeras;
    std::size_t ancho = 1;

    std::size_t size() const noexcept { return primeras.size(); }
    void anticipar(std::uint64_t h) const noexcept { pedir_memoria(&casillas[h & (casillas.size() - 1)]); }
    // The group of the key `w` hashed `h`, or a new one first met at position `pos`.
    [[gnu::always_inline]] std::uint32_t grupo(std::uint64_t h, const std::uint64_t* w, std::uint32_t pos,
                                               bool& nuevo) {
        const std::size_t mascara = casillas.size() - 1;
        for (std::size_t c = h & mascara;; c = (c + 1) & mascara) {
            const std::uint64_t s = casillas[c];
            if (s == 0) {
                const std::size_t g = primeras.size();
                claves.insert(claves.end(), w, w + ancho);
                primeras.push_back(pos);
                casillas[c] = (h << 32) | (g + 1);
                if (2 * primeras.size() > casillas.size()) crecer();
                nuevo = true;
                return static_cast<std::uint32_t>(g);
            }
            if ((s >> 32) != (h & 0xFFFF'FFFFu)) continue;
            const std::size_t g = (s & 0xFFFF'FFFFu) - 1;
            if (iguales(g, w)) {
                nuevo = false;
                return static_cast<std::uint32_t>(g);
            }
        }
    }
    bool iguales(std::size_t g, const std::uint64_t* w) const noexcept {
        if (ancho == 1) return palabras_iguales(claves[g], w[0]);
        const std::uint64_t* k = claves.data() + g * ancho;
        for (std::size_t j = 0; j < ancho; ++j)
            if (!palabras_iguales(k[j], w[j])) return false;
        return true;
    }
    // The group whose key is `w` hashed `h`, kSinGrupo when there is none.
    std::uint32_t buscar(std::uint64_t h, const std::uint64_t* w) const noexcept;
    void crecer();
    // No group any more; the memory stays for the next ones.
    void vaciar() noexcept {
        std::fill(casillas.begin(), casillas.end(), 0);
        claves.clear();
        primeras.clear();
    }
};

inline const std::uint64_t kPalabraMenosCero = ValorCelda::numero(-0.0).palabra();
inline const std::uint64_t kPalabraCero = ValorCelda::numero(0.0).palabra();

// The key word of cell `c` of a row (an empty cell's past its end), -0 as 0 with `cero`.
inline std::uint64_t palabra_de_clave(VistaFila fila, std::size_t c, bool cero) noexcept {
    const std::uint64_t x = c < fila.size() ? fila[c].palabra() : 0;
    return cero && x == kPalabraMenosCero ? kPalabraCero : x;
}

// Walks positions [desde, hasta) of `sel` in batches of three steps, so that what each step
// reads far away has been asked for ahead: the key words of the batch after next are read
// (their longer texts asked for), the next batch's keys hashed (`elegir(h)` keeps a row, and
// `anticipar(h)` asks for its slot), this batch's rows handed to `usar(k, fila, palabras, h)`,
// which returns false to stop. A row for which `cuenta(fila)` is false is handed to
// `sin_parte(k)` instead, when it is read.
template <class Cuenta, class SinParte, class Elegir, class Anticipar, class Usar>
void recorrer_claves(const Filas& filas, SeleccionFilas sel, std::span<const std::size_t> columnas, bool cero,
                     std::size_t desde, std::size_t hasta, const Cuenta& cuenta, const SinParte& sin_parte,
                     const Elegir& elegir, const Anticipar& anticipar, const Usar& usar) {
    const std::size_t ancho = columnas.size();
    constexpr std::size_t kLote = 32;
    // Each batch's rows side by side in plain arrays: a record of them built field by field
    // and read back whole would wait on its own stores.
    struct Lote {
        const ValorCelda* celdas[kLote];
        std::uint32_t anchos[kLote];
        std::uint32_t pos[kLote];
        std::uint64_t h[kLote];
        std::size_t n = 0;
    };
    Lote lotes[3];
    std::vector<std::uint64_t> palabras(3 * kLote * ancho);
    const auto leer = [&](std::size_t base, std::size_t b) {
        Lote& l = lotes[b];
        l.n = 0;
        std::uint64_t* w = palabras.data() + b * kLote * ancho;
        for (std::size_t k = base, fin = std::min(hasta, base + kLote); k < fin; ++k) {
            const VistaFila fila = filas[sel.fila(k)];
            if (!cuenta(fila)) {
                sin_parte(k);
                continue;
            }
            for (std::size_t j = 0; j < ancho; ++j) {
                const std::uint64_t x = palabra_de_clave(fila, columnas[j], cero);
                if (ValorCelda::palabra_de_texto_largo(x)) pedir_memoria(ValorCelda::memoria_de_texto_largo(x));
                w[l.n * ancho + j] = x;
            }
            l.celdas[l.n] = fila.data();
            l.anchos[l.n] = static_cast<std::uint32_t>(fila.size());
            l.pos[l.n++] = static_cast<std::uint32_t>(k);
        }
    };
    const auto cifrar = [&](std::size_t b) {
        Lote& l = lotes[b];
        std::uint64_t* w = palabras.data() + b * kLote * ancho;
        std::size_t m = 0;
        for (std::size_t i = 0; i < l.n; ++i) {
            const std::uint64_t* x = w + i * ancho;
            const std::uint64_t h = hash_clave(x, ancho);
            if (!elegir(h)) continue;
            anticipar(h);
            if (m != i) {
                std::copy(x, x + ancho, w + m * ancho);
                l.celdas[m] = l.celdas[i];
                l.anchos[m] = l.anchos[i];
                l.pos[m] = l.pos[i];
            }
            l.h[m++] = h;
        }
        l.n = m;
    };
    const auto dar = [&](std::size_t b) {
        const Lote& l = lotes[b];
        const std::uint64_t* w = palabras.data() + b * kLote * ancho;
        for (std::size_t i = 0; i < l.n; ++i)
            if (!usar(l.pos[i], VistaFila(l.celdas[i], l.anchos[i]), w + i * ancho, l.h[i])) return false;
        return true;
    };
    const std::size_t lotes_total = (hasta - desde + kLote - 1) / kLote;
    for (std::size_t b = 0; b < lotes_total + 2; ++b) {
        if (b < lotes_total) leer(desde + b * kLote, b % 3);
        if (b >= 1 && b - 1 < lotes_total) cifrar((b - 1) % 3);
        if (b >= 2 && !dar((b - 2) % 3)) return;
    }
}

// Walks positions [desde, hasta) of `sel` one row after another, handing each row with its
// key words and hash to usar(k, fila, palabras, h), which returns false to stop; a row for which
// `cuenta(fila)` is false goes to sin_parte(k). For a table of groups that stays in the
// cache, where asking for memory ahead (recorrer_claves) costs more than it saves.
template <class Cuenta, class SinParte, class Usar>
void recorrer_claves_seguidas(const Filas& filas, SeleccionFilas sel, std::span<const std::size_t> columnas, bool cero,
                              std::size_t desde, std::size_t hasta, const Cuenta& cuenta, const SinParte& sin_parte,
                              const Usar& usar) {
    const std::size_t ancho = columnas.size();
    std::vector<std::uint64_t> w(ancho);
    // Rows some way ahead are asked for: a row is more than a cache line, and the walk would
    // otherwise wait on most of them.
    constexpr std::size_t kAdelante = 8;
    for (std::size_t k = desde; k < hasta; ++k) {
        if (k + kAdelante < hasta) {
            const VistaFila lejos = filas[sel.fila(k + kAdelante)];
            if (!lejos.empty()) {
                pedir_memoria(lejos.data());
                pedir_memoria(lejos.data() + (lejos.size() - 1));
            }
        }
        const VistaFila fila = filas[sel.fila(k)];
        if (!cuenta(fila)) {
            sin_parte(k);
            continue;
        }
        for (std::size_t j = 0; j < ancho; ++j) w[j] = palabra_de_clave(fila, columnas[j], cero);
        if (!usar(k, fila, w.data(), hash_clave(w.data(), ancho))) return;
    }
}

// The threads for `posiciones` rows (`pedidas` when not 0), at least one.
unsigned partes_de_agrupacion(std::size_t posiciones, unsigned pedidas);
// Runs parte(0) ... parte(n - 1) side by side and waits for all; a failure of any (memory
// running out) is thrown here, as std::bad_alloc.
void en_partes(unsigned n, const std::function<void(unsigned)>& parte);

// Hands usar(k, v), in order, each position k of [0, n) for which `de(k)` gives a value v
// other than kSinGrupo: the positions a thread keeps, with what it keeps each by (its group's
// number there, say). The positions are picked a block at a time without a jump: a thread
// that keeps every other row at random would otherwise wait on a mispredicted branch at
// nearly every row. `de` is best a plain lookup or selection, with no branch of its own.
template <class De, class Usar>
void recorrer_propias(std::size_t n, const De& de, const Usar& usar) {
    constexpr std::size_t kBloque = 512;
    std::uint32_t propias[kBloque];
    std::uint32_t valores[kBloque];
    for (std::size_t base = 0; base < n; base += kBloque) {
        const std::size_t fin = std::min(n, base + kBloque);
        std::size_t m = 0;
        for (std::size_t k = base; k < fin; ++k) {
            const std::uint32_t v = de(k);
            propias[m] = static_cast<std::uint32_t>(k);
            valores[m] = v;
            m += static_cast<std::size_t>(v != kSinGrupo);
        }
        for (std::size_t i = 0; i < m; ++i) usar(propias[i], valores[i]);
    }
}

// The thread a key hashed `h` falls to.
inline unsigned parte_de_hash(std::uint64_t h, unsigned partes) noexcept {
    return static_cast<unsigned>(((h >> 32) * partes) >> 32);
}

struct AccesoGrupos;

}  // namespace detalle

// The groups of one aggregation, numbered in order of their first position.
class GruposFilas {
public:
    std::size_t size() const noexcept { return primeras_.size(); }
    // Group g's first position.
    std::uint32_t primera(std::size_t g) const noexcept { return primeras_[g]; }
    // The thread that gathered group g, and the group's number among that thread's.
    unsigned parte(std::size_t g) const noexcept {
        return modulo_ ? static_cast<unsigned>(g % modulo_) : parte_[g];
    }
    std::uint32_t local(std::size_t g) const noexcept {
        return modulo_ ? static_cast<std::uint32_t>(g / modulo_) : local_[g];
    }
    // Per position: its group, kSinGrupo for a row that took no part (with grupo_por_posicion).
    std::span<const std::uint32_t> de_posicion() const noexcept { return posiciones_; }
    // Per position of a row that took part, its finite number in columna_numero, NaN for
    // none; empty without columna_numero.
    std::span<const double> numeros() const noexcept { return numeros_.todo(); }
    // The group whose one-cell key is the text `texto` (with conservar_claves); none when no
    // row holds that text.
    std::optional<std::size_t> buscar_texto(std::string_view texto) const;

private:
    friend struct detalle::AccesoGrupos;

    detalle::VectorPaginas<std::uint32_t> primeras_;
    // Where each group was gathered: thread g % modulo_, number g / modulo_ there; or, with
    // modulo_ 0, as these say.
    std::size_t modulo_ = 1;
    std::vector<std::uint8_t> parte_;
    detalle::VectorPaginas<std::uint32_t> local_;
    std::vector<std::uint32_t> posiciones_;
    detalle::SinIniciar<double> numeros_;
    // With conservar_claves: the tables that find keys (one, or one per partition) and, per
    // partition, its groups' numbers here.
    std::vector<detalle::TablaGrupos> tablas_;
    std::vector<std::vector<std::uint32_t>> global_;
};

// What a grouping gives its caller: the groups, and each thread's gathered state.
template <class Estado>
struct Agrupacion {
    GruposFilas grupos;
    std::vector<Estado> estados;  // per thread
    // The state of group g; g's number within it is grupos.local(g).
    Estado& estado(std::size_t g) noexcept { return estados[grupos.parte(g)]; }
    const Estado& estado(std::size_t g) const noexcept { return estados[grupos.parte(g)]; }
};

namespace detalle {

// A state whose sumar does nothing says so (kSoloGrupos = true), sparing the walk that would
// hand it every row once its groups are known.
template <class Estado>
inline constexpr bool kReuneFilas = !requires { requires Estado::kSoloGrupos; };

// A state may be told ahead how many groups it may get (an upper bound), to reserve room.
template <class Estado>
void reservar_grupos(Estado& e, std::size_t grupos) {
    if constexpr (requires { e.reservar(grupos); }) e.reservar(grupos);
}

struct AccesoGrupos {
    // One table found every group: its numbers are the groups', `posiciones` each
    // position's group (when kept).
    static void de_una(GruposFilas& g, TablaGrupos tabla, std::vector<std::uint32_t> posiciones, bool conservar);
    // Each thread's table holds the groups of its own stretch of positions (`de_tramo`: their
    // numbers there): the stretches' groups merged in position order into one table, and
    // `de_tramo` rewritten to the groups' numbers. False (nothing done) when the merged groups
    // would not fit in `de_tramo`'s numbers.
    template <class Numero>
    static bool por_tramos(GruposFilas& g, std::vector<TablaGrupos>& tablas, std::span<const std::size_t> inicios,
                           std::span<Numero> de_tramo, unsigned partes, bool conservar);
    // Each thread's groups, `primeras[t]` their first positions (distinct, below
    // `posiciones`, in any order): numbered by them and, with `duenos` (each position's
    // thread, UINT8_MAX for none), each position's group from `ids` (its number among its
    // thread's groups). With `tablas` (one per partition, partition q's group l numbered
    // base[q] + l by thread q % partes), the keys are kept to be looked for.
    static void por_hilos(GruposFilas& g, const std::vector<VectorPaginas<std::uint32_t>>& primeras,
                          const std::uint8_t* duenos, const SinIniciar<std::uint32_t>& ids,
                          std::size_t posiciones, std::vector<TablaGrupos> tablas, std::span<const std::uint32_t> base);
    static void poner_posiciones(GruposFilas& g, std::vector<std::uint32_t> p) noexcept { g.posiciones_ = std::move(p); }
    static void poner_numeros(GruposFilas& g, SinIniciar<double>& n) noexcept { g.numeros_ = std::move(n); }
};

template <class Numero>
bool AccesoGrupos::por_tramos(GruposFilas& g, std::vector<TablaGrupos>& tablas, std::span<const std::size_t> inicios,
                              std::span<Numero> de_tramo, unsigned partes, bool conservar) {
    constexpr std::size_t kSin = static_cast<Numero>(~Numero{0});
    TablaGrupos todas = tablas.front();
    std::vector<std::vector<Numero>> mapas(tablas.size());
    // A stretch's groups come in order of their first position, and the stretches in order:
    // added so, the merged groups are numbered as one walk would number them.
    for (std::size_t t = 1; t < tablas.size(); ++t) {
        const TablaGrupos& tramo = tablas[t];
        mapas[t].resize(tramo.size());
        for (std::size_t l = 0; l < tramo.size(); ++l) {
            const std::uint64_t* w = tramo.claves.data() + l * tramo.ancho;
            bool nuevo = false;
            const std::uint32_t x = todas.grupo(hash_clave(w, tramo.ancho), w, tramo.primeras[l], nuevo);
            if (x >= kSin) return false;
            mapas[t][l] = static_cast<Numero>(x);
        }
    }
    en_partes(static_cast<unsigned>(tablas.size()), [&](unsigned t) {
        if (t == 0) return;
        for (std::size_t k = inicios[t]; k < inicios[t + 1]; ++k)
            if (de_tramo[k] != kSin) de_tramo[k] = mapas[t][de_tramo[k]];
    });
    g.primeras_ = std::move(todas.primeras);
    g.modulo_ = partes;
    if (conservar) {
        todas.primeras.clear();
        g.tablas_.push_back(std::move(todas));
    }
    return true;
}

// The partitions of the rows of a grouping of many groups: enough that each one's groups fit
// in a core's cache, at most 255.
unsigned particiones_de_agrupacion(std::size_t posiciones, unsigned partes);

// One thread's rows of a grouping of many groups, by partition, `por_entrada` words each:
// each partition's first ones in its stretch of one block (on large pages: a fault for 2 MiB
// where an array a partition would take one for every 4 KiB), the rare ones past it in an
// array of their own.
struct CubosDeParticiones {
    SinIniciar<std::uint64_t> bloque;
    std::size_t cabida = 0;  // words a partition holds in the block
    std::vector<std::size_t> usados;
    std::vector<VectorPaginas<std::uint64_t>> desbordes;

    CubosDeParticiones(unsigned particiones, std::size_t palabras)
        : bloque(particiones * palabras), cabida(palabras), usados(particiones, 0), desbordes(particiones) {}
    std::uint64_t* sitio(unsigned q, std::size_t palabras) {
        if (usados[q] + palabras <= cabida) {
            std::uint64_t* p = &bloque[q * cabida + usados[q]];
            usados[q] += palabras;
            return p;
        }
        VectorPaginas<std::uint64_t>& d = desbordes[q];
        d.resize(d.size() + palabras);
        return d.data() + d.size() - palabras;
    }
    // Partition q's words, in the order they came.
    std::span<const std::uint64_t> primeros(unsigned q) const noexcept { return {&bloque[q * cabida], usados[q]}; }
    std::span<const std::uint64_t> ultimos(unsigned q) const noexcept { return desbordes[q]; }
    std::size_t palabras(unsigned q) const noexcept { return usados[q] + desbordes[q].size(); }
};

// Many groups: the rows go by their key's hash to partitions of the positions, kept in order
// and carrying their keys (and the words of the columns the state gathers from), and each
// partition is grouped in a table of its own, small enough to stay in the cache, by the
// thread it falls to (partition q to thread q % partes). A partition meets its rows in row
// order, and every row of a group falls to the group's partition: so the thread gathers each
// row into its group there and then, and its groups are numbered partition by partition.
// Then every group is numbered by its first position across the threads.
template <class Estado>
void agrupar_por_particiones(const Filas& filas, SeleccionFilas sel, std::span<const std::size_t> columnas,
                             const OpcionesAgrupacion& op, unsigned partes, Agrupacion<Estado>& r,
                             const Estado& modelo, double* numeros) {
    const std::size_t n = sel.size();
    const std::size_t ancho = columnas.size();
    const bool cero = op.cero_negativo_es_cero;
    const unsigned P = particiones_de_agrupacion(n, partes);
    // The words a state gathers from travel with the key: the row is not read again. Past four
    // words a row the row's own cache line costs no more.
    std::span<const std::size_t> llevadas;
    if (kSumaGuardadas<Estado> && op.columnas_guardadas.size() <= 4) llevadas = op.columnas_guardadas;
    // position << 32 | the hash's low half, then the key, then the carried words
    const std::size_t por_entrada = 1 + ancho + llevadas.size();
    const bool por_posicion = op.grupo_por_posicion;
    constexpr std::uint8_t kSinDueno = UINT8_MAX;
    // With grupo_por_posicion: each position's thread, kSinDueno for a row that takes no part,
    // and its group among its thread's.
    SinIniciar<std::uint8_t> dueno(por_posicion ? n : 0);
    SinIniciar<std::uint32_t> ids(por_posicion ? n : 0);
    // Per thread, the rows of its stretch by partition.
    std::vector<std::optional<CubosDeParticiones>> cubos(partes);
    en_partes(partes, [&](unsigned t) {
        const std::size_t desde = n * t / partes, hasta = n * (t + 1) / partes;
        // A partition's share and some more: the hash spreads the rows evenly.
        CubosDeParticiones& mios =
            cubos[t].emplace(P, ((hasta - desde) / P + (hasta - desde) / (8 * P) + 16) * por_entrada);
        Estado e = modelo;
        recorrer_claves(
            filas, sel, columnas, cero, desde, hasta, [&](VistaFila f) { return e.cuenta(f); },
            [&](std::size_t k) {
                if (por_posicion) dueno[k] = kSinDueno;
            },
            [](std::uint64_t) { return true; }, [](std::uint64_t) {},
            [&](std::size_t k, VistaFila fila, const std::uint64_t* w, std::uint64_t h) {
                if (numeros) numeros[k] = numero_finito(fila, *op.columna_numero);
                const unsigned q = parte_de_hash(h, P);
                if (por_posicion) dueno[k] = static_cast<std::uint8_t>(q % partes);
                std::uint64_t* c = mios.sitio(q, por_entrada);
                c[0] = (std::uint64_t{k} << 32) | (h & 0xFFFF'FFFFu);
                std::copy(w, w + ancho, c + 1);
                for (std::size_t j = 0; j < llevadas.size(); ++j)
                    c[1 + ancho + j] = llevadas[j] < fila.size() ? fila[llevadas[j]].palabra() : 0;
                return true;
            });
    });
    // Partition q's group l is its thread's group base[q] + l.
    std::vector<std::uint32_t> base(P, 0);
    std::vector<TablaGrupos> tablas(op.conservar_claves ? P : 0);
    r.estados.assign(partes, modelo);
    // Per thread, each of its groups' first position, in its numbering.
    std::vector<VectorPaginas<std::uint32_t>> primeras(partes);
    en_partes(partes, [&](unsigned t) {
        // The thread's state and first positions are its own until it is done: side by side
        // in their vectors they would share cache lines that every new group writes.
        Estado e = std::move(r.estados[t]);
        std::size_t cota = 0;
        for (unsigned q = t; q < P; q += partes)
            for (unsigned s = 0; s < partes; ++s) cota += cubos[s]->palabras(q) / por_entrada;
        reservar_grupos(e, cota);
        VectorPaginas<std::uint32_t> mias;
        mias.reserve(cota);
        // One table serves every partition of the thread, emptied in between: its memory is
        // taken once.
        TablaGrupos tab;
        tab.ancho = ancho;
        for (unsigned q = t; q < P; q += partes) {
            const auto desde = static_cast<std::uint32_t>(mias.size());
            base[q] = desde;
            for (unsigned s = 0; s < partes; ++s) {
                for (const std::span<const std::uint64_t> cubo : {cubos[s]->primeros(q), cubos[s]->ultimos(q)}) {
                    for (std::size_t i = 0; i < cubo.size(); i += por_entrada) {
                        const auto k = static_cast<std::uint32_t>(cubo[i] >> 32);
                        bool nuevo = false;
                        const std::uint32_t g = desde + tab.grupo(cubo[i] & 0xFFFF'FFFFu, cubo.data() + i + 1, k, nuevo);
                        if (nuevo) {
                            mias.push_back(k);
                            e.nuevo();
                        }
                        if (por_posicion) ids[k] = g;
                        if constexpr (kSumaGuardadas<Estado>) {
                            if (!llevadas.empty()) {
                                e.sumar_guardadas(g, cubo.data() + i + 1 + ancho, [&] { return filas[sel.fila(k)]; });
                                continue;
                            }
                        }
                        if constexpr (kReuneFilas<Estado>) e.sumar(g, filas[sel.fila(k)]);
                    }
                }
            }
            if (op.conservar_claves) tablas[q] = tab;
            tab.vaciar();
        }
        primeras[t] = std::move(mias);
        r.estados[t] = std::move(e);
    });
    cubos.clear();
    AccesoGrupos::por_hilos(r.grupos, primeras, por_posicion ? &dueno[0] : nullptr, ids, n, std::move(tablas), base);
}

}  // namespace detalle

// Groups the rows of `seleccion` by their cells in `columnas` (a missing cell is an empty
// one). Each thread starts from a copy of `modelo`, which gathers its groups:
//   bool cuenta(VistaFila)          whether the row takes part at all (the same answer on
//                                   every thread);
//   void nuevo()                    a new group of this thread, numbered from 0 in order;
//   void sumar(uint32_t, VistaFila) a row, in row order, into that group of this thread;
//   kSoloGrupos                     (optional) true when sumar does nothing;
//   void reservar(size_t)           (optional) at most this many groups are coming;
//   kSumaGuardadas, and
//   void sumar_guardadas(uint32_t, const uint64_t* w, F fila)
//                                   (optional) the same as sumar, from the words w[j] of the
//                                   row's cells in opciones.columnas_guardadas[j]; fila()
//                                   gives the row, for a longer text's cell, which only the
//                                   row holds. Used in place of sumar where it saves reading
//                                   the row again.
// Only memory running out fails (std::bad_alloc).
template <class Estado>
Agrupacion<Estado> agrupar_filas(const Filas& filas, SeleccionFilas seleccion, std::span<const std::size_t> columnas,
                                 const OpcionesAgrupacion& opciones, const Estado& modelo) {
    const std::size_t n = seleccion.size();
    // Positions and group numbers are 32 bits; so many rows would not fit in memory anyway.
    if (n >= UINT32_MAX || columnas.empty()) throw std::bad_alloc();
    const unsigned partes = detalle::partes_de_agrupacion(n, opciones.partes);
    const bool cero = opciones.cero_negativo_es_cero;
    const std::size_t tope = opciones.grupos_por_tramo;
    Agrupacion<Estado> r;
    const auto todas = [](std::uint64_t) { return true; };
    // Each position's number, written as its row is read for its key.
    detalle::SinIniciar<double> numeros;
    if (opciones.grupo_por_posicion && opciones.columna_numero) numeros = detalle::SinIniciar<double>(n);
    double* const numero = numeros.p.get();
    const std::size_t columna_numero = opciones.columna_numero.value_or(0);
    // A state's columns kept only where threads gather groups after finding them, and few:
    // past four words a row the row's own cache line costs no more.
    std::span<const std::size_t> a_guardar;
    if (detalle::kSumaGuardadas<Estado> && partes > 1 && opciones.columnas_guardadas.size() <= 4)
        a_guardar = opciones.columnas_guardadas;
    detalle::CeldasGuardadas guardadas(a_guardar, n);

    if (partes == 1) {
        // One thread: the groups gathered as the rows are walked.
        detalle::TablaGrupos t;
        t.ancho = columnas.size();
        r.estados.assign(1, modelo);
        Estado& e = r.estados[0];
        std::vector<std::uint32_t> ids(opciones.grupo_por_posicion ? n : 0);
        bool demasiados = false;
        detalle::recorrer_claves(
            filas, seleccion, columnas, cero, 0, n, [&](VistaFila f) { return e.cuenta(f); },
            [&](std::size_t k) {
                if (!ids.empty()) ids[k] = kSinGrupo;
            },
            todas, [&](std::uint64_t h) { t.anticipar(h); },
            [&](std::size_t k, VistaFila fila, const std::uint64_t* w, std::uint64_t h) {
                if (numero) numero[k] = detalle::numero_finito(fila, columna_numero);
                bool nuevo = false;
                const std::uint32_t g = t.grupo(h, w, static_cast<std::uint32_t>(k), nuevo);
                if (nuevo) {
                    if (t.size() > tope) return !(demasiados = true);
                    e.nuevo();
                }
                e.sumar(g, fila);
                if (!ids.empty()) ids[k] = g;
                return true;
            });
        if (!demasiados) {
            detalle::AccesoGrupos::de_una(r.grupos, std::move(t), std::move(ids), opciones.conservar_claves);
            detalle::AccesoGrupos::poner_numeros(r.grupos, numeros);
            return r;
        }
    } else {
        // Few groups: each thread groups its stretch, numbering its rows' groups in 16 bits;
        // a stretch of too many groups stops them all.
        std::vector<detalle::TablaGrupos> tablas(partes);
        for (auto& t : tablas) t.ancho = columnas.size();
        r.estados.assign(partes, modelo);
        constexpr std::uint16_t kSin16 = UINT16_MAX;
        // Written by the threads as they read their stretches.
        detalle::SinIniciar<std::uint16_t> de_tramo(n);
        std::vector<std::size_t> inicios(partes + 1);
        for (unsigned p = 0; p <= partes; ++p) inicios[p] = n * p / partes;
        const std::size_t tope16 = std::min<std::size_t>(tope, (kSin16 - 1) / partes);
        std::atomic<bool> demasiados{false};
        detalle::en_partes(partes, [&](unsigned p) {
            detalle::TablaGrupos& t = tablas[p];
            Estado& e = r.estados[p];
            detalle::recorrer_claves_seguidas(
                filas, seleccion, columnas, cero, inicios[p], inicios[p + 1],
                [&](VistaFila f) { return e.cuenta(f); }, [&](std::size_t k) { de_tramo[k] = kSin16; },
                [&](std::size_t k, VistaFila fila, const std::uint64_t* w, std::uint64_t h) {
                    if (numero) numero[k] = detalle::numero_finito(fila, columna_numero);
                    guardadas.guardar(k, fila);
                    bool nuevo = false;
                    de_tramo[k] = static_cast<std::uint16_t>(t.grupo(h, w, static_cast<std::uint32_t>(k), nuevo));
                    if (!nuevo) return true;
                    if (t.size() > tope16) demasiados.store(true, std::memory_order_relaxed);
                    return !demasiados.load(std::memory_order_relaxed);
                });
        });
        if (!demasiados.load() &&
            detalle::AccesoGrupos::por_tramos(r.grupos, tablas, inicios, de_tramo.todo(), partes,
                                              opciones.conservar_claves)) {
            for (std::size_t g = 0; g < r.grupos.size(); ++g) r.estados[g % partes].nuevo();
            if constexpr (detalle::kReuneFilas<Estado>) {
                // Per thread, each group's number there (kSinGrupo for another thread's),
                // looked up, not divided for; a row of no group (kSin16, past every group)
                // falls to none.
                const std::size_t total = r.grupos.size();
                detalle::en_partes(partes, [&](unsigned p) {
                    Estado& e = r.estados[p];
                    std::vector<std::uint32_t> local(total + 1, kSinGrupo);
                    for (std::size_t g = p; g < total; g += partes) local[g] = static_cast<std::uint32_t>(g / partes);
                    detalle::recorrer_propias(
                        n, [&](std::size_t k) { return local[std::min<std::size_t>(de_tramo[k], total)]; },
                        [&](std::size_t k, std::uint32_t g) { guardadas.sumar(e, g, filas, seleccion.fila(k), k); });
                });
            }
            if (opciones.grupo_por_posicion) {
                std::vector<std::uint32_t> ids(n);
                detalle::en_partes(partes, [&](unsigned p) {
                    for (std::size_t k = inicios[p]; k < inicios[p + 1]; ++k)
                        ids[k] = de_tramo[k] == kSin16 ? kSinGrupo : de_tramo[k];
                });
                detalle::AccesoGrupos::poner_posiciones(r.grupos, std::move(ids));
            }
            detalle::AccesoGrupos::poner_numeros(r.grupos, numeros);
            return r;
        }
        r.grupos = GruposFilas();
    }
    // The words kept for the stretches go: the partitions carry their own.
    guardadas.palabras = detalle::SinIniciar<std::uint64_t>();
    detalle::agrupar_por_particiones(filas, seleccion, columnas, opciones, partes, r, modelo, numero);
    detalle::AccesoGrupos::poner_numeros(r.grupos, numeros);
    return r;
}

// One way of putting groups in classes (keys of different cells that show as one
// category): clase[g] is group g's class among `clases`, kSinGrupo for none.
struct ClasesDeGrupos {
    std::span<const std::uint32_t> clase;
    std::size_t clases = 0;
};

// What each class gathers over its rows, in row order, for every way in `clasificaciones`:
// r[i][c] is class c of way i, sumar(T&, double) adding one row's number (GruposFilas::numeros;
// NaN without columna_numero) to it. Needs each position's group (grupo_por_posicion). The rows
// are not read again: a thread reads a few bytes a position, where the row would cost a cache
// line, and every thread meets every position. The ways spread over the threads (`partes`, 0
// to choose by the rows); with more threads than ways, a way's classes spread over several;
// either way each class is met by one thread.
template <class T, class Sumar>
std::vector<std::vector<T>> reunir_por_clases(const GruposFilas& grupos, std::span<const ClasesDeGrupos> clasificaciones,
                                              const Sumar& sumar, unsigned partes = 0) {
    const std::size_t vias = clasificaciones.size();
    const std::span<const std::uint32_t> de_posicion = grupos.de_posicion();
    if (partes == 0) partes = detalle::partes_de_agrupacion(de_posicion.size(), 0);
    // Per thread, what it gathers: way i's classes c with c % de == parte, at c / de.
    struct Destino {
        std::size_t via;
        unsigned parte, de;
    };
    std::vector<std::vector<Destino>> trabajos(vias >= partes ? partes : 0);
    std::vector<std::vector<std::vector<T>>> r_hilos(vias);  // [way][part][class / de]
    for (std::size_t i = 0; i < vias; ++i) {
        const std::size_t clases = clasificaciones[i].clases;
        const unsigned de = vias >= partes ? 1u
                                           : static_cast<unsigned>(std::clamp<std::size_t>(
                                                 partes / vias, 1, std::max<std::size_t>(clases, 1)));
        r_hilos[i].resize(de);
        for (unsigned p = 0; p < de; ++p) {
            r_hilos[i][p].resize(clases > p ? (clases - p + de - 1) / de : 0);
            if (vias >= partes) {
                trabajos[i % partes].push_back({i, p, de});
            } else {
                trabajos.push_back({{i, p, de}});
            }
        }
    }
    const std::span<const double> numeros = grupos.numeros();
    const auto numero = [&](std::size_t k) {
        return numeros.empty() ? std::numeric_limits<double>::quiet_NaN() : numeros[k];
    };
    const std::size_t total = grupos.size();
    detalle::en_partes(static_cast<unsigned>(trabajos.size()), [&](unsigned t) {
        const std::vector<Destino>& mios = trabajos[t];
        // Per way of this thread, each group's place among what it gathers (kSinGrupo for
        // none), looked up rather than divided for; a row of no group (kSinGrupo, past every
        // group) falls to none.
        std::vector<std::vector<std::uint32_t>> lugar(mios.size(), std::vector<std::uint32_t>(total + 1, kSinGrupo));
        for (std::size_t i = 0; i < mios.size(); ++i) {
            const Destino& d = mios[i];
            const std::span<const std::uint32_t> clase = clasificaciones[d.via].clase;
            for (std::size_t g = 0; g < total; ++g)
                if (const std::uint32_t c = clase[g]; c != kSinGrupo && c % d.de == d.parte) lugar[i][g] = c / d.de;
        }
        const auto grupo = [&](std::size_t k) { return std::min<std::size_t>(de_posicion[k], total); };
        if (mios.size() == 1) {
            // One way, often sharing its classes with other threads: the rows it keeps are
            // picked without a jump.
            const std::vector<std::uint32_t>& l = lugar.front();
            std::vector<T>& destino = r_hilos[mios.front().via][mios.front().parte];
            detalle::recorrer_propias(
                de_posicion.size(), [&](std::size_t k) { return l[grupo(k)]; },
                [&](std::size_t k, std::uint32_t c) { sumar(destino[c], numero(k)); });
            return;
        }
        for (std::size_t k = 0; k < de_posicion.size(); ++k) {
            const std::size_t g = grupo(k);
            for (std::size_t i = 0; i < mios.size(); ++i)
                if (const std::uint32_t c = lugar[i][g]; c != kSinGrupo)
                    sumar(r_hilos[mios[i].via][mios[i].parte][c], numero(k));
        }
    });
    std::vector<std::vector<T>> r(vias);
    for (std::size_t i = 0; i < vias; ++i) {
        const auto de = static_cast<unsigned>(r_hilos[i].size());
        r[i].reserve(clasificaciones[i].clases);
        for (std::size_t c = 0; c < clasificaciones[i].clases; ++c) r[i].push_back(std::move(r_hilos[i][c % de][c / de]));
    }
    return r;
}

}  // namespace tabro
