// Groups of equal keys, numbered by first appearance: GROUP BY's groups and a join's
// distinct key values. The table holds 32-bit slots and, per group, only its key's 32-bit
// hash: whoever calls tells whether group g holds a key, so a key made of stored cells is
// kept nowhere else than in the rows it came from.
#pragma once

#include "velto_sulko_core/sql_motor.hpp"

#include "tabro_core/tabla.hpp"

#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace sulko::interno {

// A large array on pages of its own, given back to the system whole when it goes: an
// outgrown table or a freed one leaves no resident hole in the heap behind.
template <class T>
using VectorPaginado = std::vector<T, tabro::AsignadorCeldas<T>>;

// The 32-bit hash of a key of values, under exact equality (iguales_exactos).
inline std::uint32_t hash_de_clave(std::span<const ValorCelda* const> valores) noexcept {
    std::uint64_t x = valores.size();
    for (const ValorCelda* v : valores) x = x * 1000003u ^ hash_exacto(*v);
    x ^= x >> 31;
    x *= 0x9e3779b97f4a7c15ULL;
    x ^= x >> 29;
    return static_cast<std::uint32_t>(x >> 32);
}

class IndiceGrupos {
public:
    // `cota`: how many groups there may be; room is reserved for them, and pages are taken
    // only as groups come.
    explicit IndiceGrupos(std::size_t cota = 0) : casillas_(kCasillasIniciales, 0) { hashes_.reserve(cota); }

    std::size_t size() const noexcept { return hashes_.size(); }

    // The group of the key hashed `h` for which `iguales(g)` holds, or a new group at the
    // end (then `nuevo` is true).
    template <class Iguales>
    std::size_t grupo(std::uint32_t h, Iguales&& iguales, bool& nuevo) {
        const std::size_t mascara = casillas_.size() - 1;
        std::size_t c = h & mascara;
        for (; casillas_[c] != 0; c = (c + 1) & mascara) {
            const std::uint32_t g = casillas_[c] - 1;
            if (hashes_[g] == h && iguales(static_cast<std::size_t>(g))) {
                nuevo = false;
                return g;
            }
        }
        // Group numbers fill 32 bits; so many groups would not fit in memory anyway.
        if (hashes_.size() >= UINT32_MAX - 1) throw std::bad_alloc();
        const std::size_t g = hashes_.size();
        hashes_.push_back(h);
        casillas_[c] = static_cast<std::uint32_t>(g + 1);
        if (2 * hashes_.size() > casillas_.size()) crecer();
        nuevo = true;
        return g;
    }

    // Asks for the slot where a key hashed `h` will be looked for, ahead of looking.
    void anticipar(std::uint32_t h) const noexcept { __builtin_prefetch(&casillas_[h & (casillas_.size() - 1)]); }

    // Once no more keys come: the table's memory goes back; size() stays.
    void soltar() noexcept {
        VectorPaginado<std::uint32_t>().swap(casillas_);
        VectorPaginado<std::uint32_t>().swap(hashes_);
    }

private:
    static constexpr std::size_t kCasillasIniciales = 64;

    void crecer() {
        VectorPaginado<std::uint32_t> nuevas(casillas_.size() * 2, 0);
        const std::size_t mascara = nuevas.size() - 1;
        for (std::size_t g = 0; g < hashes_.size(); ++g) {
            std::size_t c = hashes_[g] & mascara;
            while (nuevas[c] != 0) c = (c + 1) & mascara;
            nuevas[c] = static_cast<std::uint32_t>(g + 1);
        }
        casillas_ = std::move(nuevas);
    }

    VectorPaginado<std::uint32_t> casillas_;  // 0, or a group's number plus one
    VectorPaginado<std::uint32_t> hashes_;    // per group
};

}  // namespace sulko::interno
