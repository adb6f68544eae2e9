// The hash aggregate's parts that are not templates; see agregacion.hpp.
#include "tabro_core/agregacion.hpp"

#include "tabro_core/paralelo.hpp"

#include <algorithm>

namespace tabro {

namespace detalle {

namespace {

// Rows under this many bytes of cells (64 a row) are grouped on one thread: starting more
// costs more than they save.
constexpr std::size_t kBytesPorParte = std::size_t{4} << 20;
constexpr unsigned kPartesMaximas = 8;

}  // namespace

std::uint32_t TablaGrupos::buscar(std::uint64_t h, const std::uint64_t* w) const noexcept {
    const std::size_t mascara = casillas.size() - 1;
    for (std::size_t c = h & mascara;; c = (c + 1) & mascara) {
        const std::uint64_t s = casillas[c];
        if (s == 0) return kSinGrupo;
        if ((s >> 32) != (h & 0xFFFF'FFFFu)) continue;
        const std::size_t g = (s & 0xFFFF'FFFFu) - 1;
        if (iguales(g, w)) return static_cast<std::uint32_t>(g);
    }
}

void TablaGrupos::crecer() {
    VectorPaginas<std::uint64_t> nuevas(casillas.size() * 2, 0);
    const std::size_t mascara = nuevas.size() - 1;
    for (const std::uint64_t s : casillas) {
        if (s == 0) continue;
        std::size_t c = (s >> 32) & mascara;
        while (nuevas[c] != 0) c = (c + 1) & mascara;
        nuevas[c] = s;
    }
    casillas = std::move(nuevas);
}

unsigned partes_de_agrupacion(std::size_t posiciones, unsigned pedidas) {
    if (pedidas > 0) return std::min(pedidas, 64u);
    return piezas_para(posiciones * 64, kBytesPorParte, kPartesMaximas);
}

void en_partes(unsigned n, const std::function<void(unsigned)>& parte) {
    if (n <= 1) {
        parte(0);
        return;
    }
    const auto hecho = en_paralelo(n, [&](std::size_t p) { parte(static_cast<unsigned>(p)); });
    // The pieces allocate and nothing else: their one failure is memory.
    if (!hecho) throw std::bad_alloc();
}

unsigned particiones_de_agrupacion(std::size_t posiciones, unsigned partes) {
    // About 4,096 rows a partition: their groups' table stays in a core's cache.
    return static_cast<unsigned>(std::clamp<std::size_t>(posiciones / 4096, std::max(partes, 1u), 255));
}

void AccesoGrupos::de_una(GruposFilas& g, TablaGrupos tabla, std::vector<std::uint32_t> posiciones, bool conservar) {
    g.primeras_ = std::move(tabla.primeras);
    g.modulo_ = 1;
    g.posiciones_ = std::move(posiciones);
    if (conservar) {
        tabla.primeras.clear();
        g.tablas_.push_back(std::move(tabla));
    }
}

void AccesoGrupos::por_hilos(GruposFilas& g, const std::vector<VectorPaginas<std::uint32_t>>& primeras,
                             const std::uint8_t* duenos, const SinIniciar<std::uint32_t>& ids,
                             std::size_t posiciones, std::vector<TablaGrupos> tablas,
                             std::span<const std::uint32_t> base) {
    const auto partes = static_cast<unsigned>(primeras.size());
    std::size_t total = 0;
    for (const auto& p : primeras) total += p.size();
    g.modulo_ = 0;
    g.primeras_.resize(total);
    g.parte_.resize(total);
    g.local_.resize(total);
    const bool global_de_hilo = duenos || !tablas.empty();
    std::vector<std::vector<std::uint32_t>> global(global_de_hilo ? partes : 0);
    for (std::size_t t = 0; t < global.size(); ++t) global[t].resize(primeras[t].size());
    // Per position, the group first met there (thread t's group l as l * partes + t + 1, 0
    // for none): walked in position order, the marks number the groups. Each thread marks
    // its own groups, then numbers the marks of its stretch of positions from where the
    // stretches before it end.
    const auto numerar = [&]<class Marca>(Marca) {
        SinIniciar<Marca> marcas(posiciones, true);
        en_partes(partes, [&](unsigned t) {
            const auto& mias = primeras[t];
            for (std::size_t l = 0; l < mias.size(); ++l) marcas[mias[l]] = static_cast<Marca>(l * partes + t + 1);
        });
        std::vector<std::size_t> cuantos(partes + 1, 0);
        const auto desde = [&](unsigned t) { return posiciones * t / partes; };
        en_partes(partes, [&](unsigned t) {
            std::size_t c = 0;
            for (std::size_t k = desde(t); k < desde(t + 1); ++k) c += marcas[k] != 0;
            cuantos[t + 1] = c;
        });
        for (unsigned t = 0; t < partes; ++t) cuantos[t + 1] += cuantos[t];
        en_partes(partes, [&](unsigned t) {
            std::size_t siguiente = cuantos[t];
            for (std::size_t k = desde(t); k < desde(t + 1); ++k) {
                const Marca m = marcas[k];
                if (m == 0) continue;
                const auto parte = static_cast<unsigned>((m - 1) % partes);
                const auto l = static_cast<std::uint32_t>((m - 1) / partes);
                g.primeras_[siguiente] = static_cast<std::uint32_t>(k);
                g.parte_[siguiente] = static_cast<std::uint8_t>(parte);
                g.local_[siguiente] = l;
                if (global_de_hilo) global[parte][l] = static_cast<std::uint32_t>(siguiente);
                ++siguiente;
            }
        });
    };
    if (total * partes < UINT32_MAX) numerar(std::uint32_t{});
    else numerar(std::uint64_t{});
    if (duenos) {
        g.posiciones_.assign(posiciones, kSinGrupo);
        for (std::size_t k = 0; k < posiciones; ++k)
            if (const std::uint8_t t = duenos[k]; t != UINT8_MAX) g.posiciones_[k] = global[t][ids[k]];
    }
    if (!tablas.empty()) {
        g.global_.resize(tablas.size());
        for (std::size_t q = 0; q < tablas.size(); ++q) {
            const std::size_t t = q % partes;
            g.global_[q].resize(tablas[q].size());
            for (std::size_t l = 0; l < tablas[q].size(); ++l) g.global_[q][l] = global[t][base[q] + l];
            tablas[q].primeras.clear();
        }
        g.tablas_ = std::move(tablas);
    }
}

}  // namespace detalle

std::optional<std::size_t> GruposFilas::buscar_texto(std::string_view texto) const {
    if (tablas_.empty() || tablas_.front().ancho != 1) return std::nullopt;
    const ValorCelda celda = ValorCelda::texto(texto);
    const std::uint64_t w = celda.palabra();
    const std::uint64_t h = detalle::hash_palabra(w);
    // One table numbers the groups itself; one per partition has its numbers in global_.
    if (global_.empty()) {
        const std::uint32_t g = tablas_.front().buscar(h, &w);
        if (g == kSinGrupo) return std::nullopt;
        return g;
    }
    const unsigned q = detalle::parte_de_hash(h, static_cast<unsigned>(tablas_.size()));
    const std::uint32_t l = tablas_[q].buscar(h & 0xFFFF'FFFFu, &w);
    if (l == kSinGrupo) return std::nullopt;
    return global_[q][l];
}

}  // namespace tabro
