// The order of a table's rows by one column, in four stages: one 16-byte key a row, computed
// and sorted side by side; the rows of runs these keys cannot tell apart marked; those rows'
// texts gathered; the runs put in order by their texts. Ties fall back to the row, so the
// order is stable and every comparison a strict total order.
#include "orden_filas.hpp"

#include "clave_orden.hpp"
#include "tabro_core/agregacion.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/paralelo.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tabro::detalle {

namespace {

// The cell a row too short for the column holds.
const ValorCelda kCeldaAusente;

// Sort key of one row in 16 bytes, ordered as the 128-bit number alto:bajo. From the most
// significant bit down: the kind (2 bits), the value (64 bits: the totalOrder image of a
// number, or the primary text's first 8 bytes), the primary text's length saturated at 9
// (4 bits), and the row (58 bits: more rows than memory could hold), so that keys otherwise
// equal keep the rows' order.
struct ClaveFila {
    std::uint64_t alto;
    std::uint64_t bajo;
    friend bool operator<(const ClaveFila& a, const ClaveFila& b) noexcept {
        return a.alto < b.alto || (a.alto == b.alto && a.bajo < b.bajo);
    }
};
constexpr int kBitsFila = 58;
constexpr std::uint64_t kMascaraFila = (std::uint64_t{1} << kBitsFila) - 1;

// Sorts by a total order (no two keys equal) in pieces side by side, one per core, then
// merges them pairwise, the merges of a round side by side too. Any failure to start the
// pieces leaves the one-piece sort.
template <class T, class Menor>
void ordenar_por_piezas(std::span<T> v, const Menor& menor) {
    constexpr std::size_t kPorPieza = std::size_t{1} << 16;
    const std::size_t piezas = piezas_para(v.size(), kPorPieza);
    const auto corte = [&](std::size_t k) { return v.begin() + static_cast<std::ptrdiff_t>(k * v.size() / piezas); };
    if (piezas <= 1 || !en_paralelo(piezas, [&](std::size_t k) { std::sort(corte(k), corte(k + 1), menor); })) {
        std::sort(v.begin(), v.end(), menor);
        return;
    }
    for (std::size_t paso = 1; paso < piezas; paso *= 2) {
        const std::size_t mezclas = (piezas + 2 * paso - 1) / (2 * paso);
        const auto mezclar = [&](std::size_t m) {
            const std::size_t a = m * 2 * paso;
            const std::size_t b = std::min(piezas, a + paso), c = std::min(piezas, a + 2 * paso);
            if (b < c) std::inplace_merge(corte(a), corte(b), corte(c), menor);
        };
        if (!en_paralelo(mezclas, mezclar)) {
            for (std::size_t m = 0; m < mezclas; ++m) mezclar(m);
        }
    }
}

// Bytes from `desde` on of a text, as a big-endian word, zero padded.
std::uint64_t bytes_desde(std::string_view t, std::size_t desde) { return prefijo_be(t.substr(std::min(desde, t.size()))); }

// Eight bytes at a time, each word multiplied in: the table of distinct texts only needs
// texts spread, as equal texts are found by comparing them.
std::uint64_t hash_textos(std::string_view a, std::string_view b) {
    std::uint64_t h = a.size() * 0x9E3779B97F4A7C15ULL ^ b.size();
    for (const std::string_view t : {a, b}) {
        std::size_t i = 0;
        for (; i + 8 <= t.size(); i += 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, t.data() + i, 8);
            h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
            h ^= h >> 29;
        }
        std::uint64_t w = 0;
        std::memcpy(&w, t.data() + i, t.size() - i);
        h = (h ^ w) * 0x94D049BB133111EBULL;
        h ^= h >> 32;
    }
    return h;
}

// One sort by one column: the stages, in the order orden_por_columna calls them, share the
// keys and the texts gathered for them.
class OrdenColumna {
public:
    OrdenColumna(const Filas& filas, std::size_t columna, bool descendente)
        : filas_(filas), columna_(columna), descendente_(descendente), n_(filas.size()),
          tramos_((n_ + kFilasTramo - 1) / kFilasTramo), piezas_(piezas_para(n_, kFilasTramo)),
          tipo_texto_(descendente ? 0 : 1),
          // Left unwritten here: the pieces that fill them touch their pages first, side by side.
          claves_reservadas_(std::make_unique_for_overwrite<ClaveFila[]>(n_)), claves_(claves_reservadas_.get(), n_) {}

    // Every row's key, in stretches side by side, and what each stretch's texts will take.
    void calcular_claves();
    void ordenar_claves() { ordenar_por_piezas(claves_, std::less<>()); }
    // Which rows' texts the runs of equal keys need (kSinTextos elsewhere), row by row.
    std::vector<std::uint8_t> marcar_rachas() const;
    // The texts of the rows `que` marks, read only now and only for those rows, so the sort's
    // peak is the keys and its merges, the texts' the keys and the texts.
    void reunir_textos(const std::vector<std::uint8_t>& que);
    // Every run of equal keys in order, side by side in pieces cut where a run ends.
    void ordenar_rachas();
    // The texts go before the order is asked for: the sort's peak is the keys and the texts,
    // or the keys and the order, not all three.
    std::vector<std::size_t> orden_final();

private:
    // The keys are computed in stretches of rows side by side. Stretches are small enough that
    // the cores share out even a table of a hundred thousand rows evenly.
    static constexpr std::size_t kBitsTramo = 14, kFilasTramo = std::size_t{1} << kBitsTramo;
    // Descending, numbers and texts swap places and values and lengths are turned around;
    // empty cells stay last.
    enum : std::uint64_t { kClaseNumero, kClaseTexto, kClaseVacia };
    enum : std::uint8_t { kSinTextos, kSoloPropio, kAmbos };
    // What a text cell's texts take at most below: a length of 64 bits in 7 bits a byte, the
    // cell's own bytes and its primary text.
    static constexpr std::size_t kBytesLargo = 10;

    // A run is ordered through its distinct texts (primary and own bytes together).
    struct Distinto {
        std::uint64_t hash;
        // Bytes 8 to 15 and 16 to 23 of the primary text, big-endian, zero padded.
        std::uint64_t siguientes[2];
        std::string_view primaria, propio;
    };
    // The working vectors of the runs' ordering, kept from one run to the next.
    struct Rachas {
        std::vector<Distinto> distintos;
        std::vector<std::uint32_t> casillas, ids, por_rango, rangos, cuentas;
        std::vector<ClaveFila> copia;
    };

    ClaveFila clave(std::uint64_t clase, std::uint64_t valor, std::uint64_t largo, std::size_t fila) const {
        const std::uint64_t tipo = clase == kClaseVacia ? 2 : std::uint64_t{(clase == kClaseTexto) != descendente_};
        if (descendente_) {
            valor = ~valor;
            largo = 9 - largo;
        }
        return ClaveFila{tipo << 62 | valor >> 2, (valor & 3) << 62 | largo << kBitsFila | fila};
    }
    bool es_texto(const ClaveFila& k) const { return k.alto >> 62 == tipo_texto_; }
    static std::size_t fila_de(const ClaveFila& k) { return k.bajo & kMascaraFila; }
    // A text longer than 8 bytes: past its key, its whole primary text decides.
    bool largas(const ClaveFila& k) const { return ((k.bajo >> kBitsFila) & 0xF) == (descendente_ ? 0 : 9); }
    static bool misma_racha(const ClaveFila& a, const ClaveFila& b) {
        return a.alto == b.alto && a.bajo >> kBitsFila == b.bajo >> kBitsFila;
    }
    bool en_misma_racha(std::size_t i, std::size_t j) const {
        return es_texto(claves_[j]) && misma_racha(claves_[i], claves_[j]);
    }
    const ValorCelda& celda_de(const Filas::const_iterator& f) const {
        return columna_ < f->size() ? (*f)[columna_] : kCeldaAusente;
    }

    // Each stretch, one after another on each thread, until all are done. Any failure side by
    // side leaves the stretches to be done again here, one after another.
    template <class F>
    void por_tramos(const F& hacer_tramo) const {
        std::atomic<std::size_t> siguiente{0};
        const auto hacer = [&](std::size_t) {
            for (std::size_t t; (t = siguiente.fetch_add(1, std::memory_order_relaxed)) < tramos_;) hacer_tramo(t);
        };
        if (piezas_ <= 1 || !en_paralelo(piezas_, hacer)) {
            for (std::size_t t = 0; t < tramos_; ++t) hacer_tramo(t);
        }
    }

    // Where row i's texts start and end, as reunir_textos keeps them.
    std::pair<std::size_t, std::size_t> extremos(std::size_t i) const {
        const std::size_t t = i / kFilasTramo, r = i % kFilasTramo;
        const std::vector<std::size_t>& ancho = fin_ancho_[t];
        const auto fin_de = [&](std::size_t k) -> std::size_t { return ancho.empty() ? fin_[i - r + k] : ancho[k]; };
        return {r == 0 ? 0 : fin_de(r - 1), fin_de(r)};
    }
    // Row i's primary text (empty where its run does not need it) and own bytes.
    std::pair<std::string_view, std::string_view> textos_de_fila(std::size_t i) const {
        const auto [inicio, final] = extremos(i);
        const std::string_view todo = std::string_view(textos_[i / kFilasTramo]).substr(inicio, final - inicio);
        std::size_t largo = 0, p = 0;
        for (int desplazamiento = 0; p < todo.size(); desplazamiento += 7) {
            const auto b = static_cast<unsigned char>(todo[p++]);
            largo |= static_cast<std::size_t>(b & 0x7F) << desplazamiento;
            if (b < 0x80) break;
        }
        return {todo.substr(std::min(todo.size(), p + largo)), todo.substr(p, largo)};
    }
    void traer_fin(std::size_t i) const { pedir_memoria(fin_.get() + i); }
    void traer_textos(std::size_t i) const {
        const std::size_t t = i / kFilasTramo, r = i % kFilasTramo;
        if (!fin_ancho_[t].empty()) return;
        const char* const p = textos_[t].data() + (r == 0 ? 0 : fin_[i - 1]);
        pedir_memoria(p);
        pedir_memoria(p + 63);
    }

    void ordenar_rachas(std::size_t desde, std::size_t hasta);
    void ordenar_racha(std::size_t i, std::size_t j, Rachas& r);

    const Filas& filas_;
    const std::size_t columna_;
    const bool descendente_;
    const std::size_t n_, tramos_, piezas_;
    const std::uint64_t tipo_texto_;
    const std::unique_ptr<ClaveFila[]> claves_reservadas_;
    const std::span<ClaveFila> claves_;
    // What the texts of each stretch's text cells take at most.
    std::vector<std::size_t> bytes_textos_ = std::vector<std::size_t>(tramos_);
    // Each stretch keeps its rows' texts in a string of its own, read row by row, so the cells
    // are visited once and in order: the length of the cell's own bytes (7 bits a byte, the
    // last byte's high bit clear), those bytes, then the primary text (only in runs of texts
    // past 8 bytes, whose keys hold just their start). fin_[i] is where row i's texts end in
    // it, or fin_ancho_[t][i % kFilasTramo] for a stretch whose texts pass 4 GiB.
    std::vector<std::string> textos_;
    std::unique_ptr<std::uint32_t[]> fin_;
    std::vector<std::vector<std::size_t>> fin_ancho_;
};

void OrdenColumna::calcular_claves() {
    por_tramos([&](std::size_t t) {
        const std::size_t desde = t * kFilasTramo, hasta = std::min(n_, desde + kFilasTramo);
        std::string texto;
        std::size_t bytes = 0;
        auto f = filas_.desde(desde);
        for (std::size_t i = desde; i < hasta; ++i, ++f) {
            const ValorCelda& v = celda_de(f);
            if (v.es_vacia()) {
                claves_[i] = clave(kClaseVacia, 0, 0, i);
            } else if (v.es_numero()) {
                claves_[i] = clave(kClaseNumero, clave_orden_total(v.como_numero()), 0, i);
            } else {
                texto.clear();
                anexar_primaria(v, texto);
                // Texts of up to 8 bytes with equal prefixes are ordered by length (the
                // shorter is a prefix of the longer); longer ones need their whole text.
                claves_[i] = clave(kClaseTexto, prefijo_be(texto), std::min<std::size_t>(texto.size(), 9), i);
                bytes += kBytesLargo + secundaria(v).size() + texto.size();
            }
        }
        bytes_textos_[t] = bytes;
    });
}

std::vector<std::uint8_t> OrdenColumna::marcar_rachas() const {
    std::vector<std::uint8_t> que(n_, kSinTextos);
    for (std::size_t i = 0; i < n_;) {
        std::size_t j = i + 1;
        while (j < n_ && en_misma_racha(i, j)) ++j;
        if (j - i > 1 && es_texto(claves_[i])) {
            const std::uint8_t textos = largas(claves_[i]) ? kAmbos : kSoloPropio;
            for (std::size_t k = i; k < j; ++k) que[fila_de(claves_[k])] = textos;
        }
        i = j;
    }
    return que;
}

void OrdenColumna::reunir_textos(const std::vector<std::uint8_t>& que) {
    textos_.resize(tramos_);
    fin_ = std::make_unique_for_overwrite<std::uint32_t[]>(n_);
    fin_ancho_.resize(tramos_);
    por_tramos([&](std::size_t t) {
        const std::size_t desde = t * kFilasTramo, hasta = std::min(n_, desde + kFilasTramo);
        // Pages reserved and never written cost no memory: the bound is asked for at once
        // rather than the string grown, copied and faulted in step by step. The string is the
        // stretch's own until it is done: side by side in `textos_`, the next stretch's, built
        // at the same time, would share a cache line that every row writes.
        std::string s;
        s.reserve(bytes_textos_[t]);
        std::vector<std::size_t> ancho;
        auto f = filas_.desde(desde);
        for (std::size_t i = desde; i < hasta; ++i, ++f) {
            if (const std::uint8_t textos = que[i]; textos != kSinTextos) {
                const std::string_view propio = secundaria(celda_de(f));
                for (std::size_t largo = propio.size();; largo >>= 7) {
                    s += static_cast<char>((largo & 0x7F) | (largo > 0x7F ? 0x80 : 0));
                    if (largo <= 0x7F) break;
                }
                s += propio;
                if (textos == kAmbos) anexar_primaria(celda_de(f), s);
            }
            if (!ancho.empty()) {
                ancho.push_back(s.size());
            } else if (s.size() <= std::numeric_limits<std::uint32_t>::max()) {
                fin_[i] = static_cast<std::uint32_t>(s.size());
            } else {
                ancho.assign(fin_.get() + desde, fin_.get() + i);
                ancho.push_back(s.size());
            }
        }
        textos_[t] = std::move(s);
        fin_ancho_[t] = std::move(ancho);
    });
}

// An open-addressing table over the run's distinct texts gives each row its text, a sort of
// the distinct texts alone ranks them, and a counting pass places the rows, keeping row order
// among equal texts (a run is in row order: its keys end in the row). A run of one text
// repeated costs one pass; a run of distinct texts one sort, mostly decided by the 16 bytes
// that follow the key's, held beside each distinct text.
void OrdenColumna::ordenar_racha(std::size_t i, std::size_t j, Rachas& r) {
    const std::size_t m = j - i;
    const bool enteras = largas(claves_[i]);
    std::size_t capacidad = 4;
    while (capacidad < 2 * m) capacidad *= 2;
    r.casillas.assign(capacidad, 0);
    r.distintos.clear();
    r.ids.resize(m);
    // The rows of a run lie anywhere in the table: the texts of the rows a few places ahead
    // are fetched while this one is read, and where they lie a few more ahead.
    constexpr std::size_t kAdelanto = 8;
    for (std::size_t k = 0; k < m; ++k) {
        if (k + 2 * kAdelanto < m) traer_fin(fila_de(claves_[i + k + 2 * kAdelanto]));
        if (k + kAdelanto < m) traer_textos(fila_de(claves_[i + k + kAdelanto]));
        const std::size_t f = fila_de(claves_[i + k]);
        const auto [p, s] = textos_de_fila(f);
        const std::uint64_t h = hash_textos(p, s);
        for (std::size_t c = h & (capacidad - 1);; c = (c + 1) & (capacidad - 1)) {
            if (r.casillas[c] == 0) {
                r.distintos.push_back({h, {bytes_desde(p, 8), bytes_desde(p, 16)}, p, s});
                r.casillas[c] = static_cast<std::uint32_t>(r.distintos.size());
                r.ids[k] = r.casillas[c] - 1;
                break;
            }
            const Distinto& x = r.distintos[r.casillas[c] - 1];
            if (x.hash == h && x.primaria == p && x.propio == s) {
                r.ids[k] = r.casillas[c] - 1;
                break;
            }
        }
    }
    const std::size_t d = r.distintos.size();
    if (d == 1) return;
    r.por_rango.resize(d);
    for (std::uint32_t k = 0; k < d; ++k) r.por_rango[k] = k;
    // Two distinct texts never compare equal.
    std::sort(r.por_rango.begin(), r.por_rango.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Distinto &x = r.distintos[a], &y = r.distintos[b];
        int c = 0;
        if (enteras) {
            for (std::size_t q = 0; q < 2 && c == 0; ++q)
                c = x.siguientes[q] < y.siguientes[q] ? -1 : x.siguientes[q] > y.siguientes[q] ? 1 : 0;
            if (c == 0) c = x.primaria.compare(y.primaria);
        }
        if (c == 0) c = x.propio.compare(y.propio);
        return descendente_ ? c > 0 : c < 0;
    });
    r.rangos.resize(d);
    for (std::uint32_t k = 0; k < d; ++k) r.rangos[r.por_rango[k]] = k;
    r.cuentas.assign(d + 1, 0);
    for (std::size_t k = 0; k < m; ++k) ++r.cuentas[r.rangos[r.ids[k]] + 1];
    for (std::size_t k = 1; k <= d; ++k) r.cuentas[k] += r.cuentas[k - 1];
    r.copia.assign(claves_.begin() + static_cast<std::ptrdiff_t>(i), claves_.begin() + static_cast<std::ptrdiff_t>(j));
    for (std::size_t k = 0; k < m; ++k) claves_[i + r.cuentas[r.rangos[r.ids[k]]]++] = r.copia[k];
}

// Puts the runs within [desde, hasta) in order. Run again over runs already in order it
// leaves them as they are.
void OrdenColumna::ordenar_rachas(std::size_t desde, std::size_t hasta) {
    Rachas r;
    for (std::size_t i = desde; i < hasta;) {
        std::size_t j = i + 1;
        while (j < hasta && en_misma_racha(i, j)) ++j;
        if (j - i > 1 && es_texto(claves_[i])) ordenar_racha(i, j, r);
        i = j;
    }
}

void OrdenColumna::ordenar_rachas() {
    std::vector<std::size_t> cortes(piezas_ + 1, n_);
    for (std::size_t k = 0; k < piezas_; ++k) {
        std::size_t c = std::max(k == 0 ? 0 : cortes[k - 1], k * n_ / piezas_);
        while (c > 0 && c < n_ && en_misma_racha(c - 1, c)) ++c;
        cortes[k] = c;
    }
    if (piezas_ <= 1 || !en_paralelo(piezas_, [&](std::size_t k) { ordenar_rachas(cortes[k], cortes[k + 1]); }))
        ordenar_rachas(0, n_);
}

std::vector<std::size_t> OrdenColumna::orden_final() {
    fin_.reset();
    std::vector<std::string>().swap(textos_);
    std::vector<std::vector<std::size_t>>().swap(fin_ancho_);
    std::vector<std::size_t> orden(n_);
    for (std::size_t k = 0; k < n_; ++k) orden[k] = fila_de(claves_[k]);
    return orden;
}

}  // namespace

std::vector<std::size_t> orden_por_columna(const Filas& filas, std::size_t columna, bool descendente) {
    OrdenColumna orden(filas, columna, descendente);
    orden.calcular_claves();
    // A first sort uses only the integers of the keys; runs that these cannot tell apart are
    // then put in order by their texts, read only for the rows of those runs.
    orden.ordenar_claves();
    orden.reunir_textos(orden.marcar_rachas());
    orden.ordenar_rachas();
    return orden.orden_final();
}

}  // namespace tabro::detalle
