// Where a cell keeps a text longer than itself: its own heap block, shared by the cell's
// copies, or its place among the texts of a batch. Apart from the rest of the cell's work, so
// that what holds texts in cells (TextoFijo among them) needs nothing of comparing or
// formatting them.
#include "tabro_core/textos_en_lote.hpp"

#include "tabro_core/celda.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>

#include <sys/mman.h>

namespace tabro {

namespace {

// Stretches of batch texts are aligned to their size and cut in pages, each page counting the
// cells that hold its texts and the stretch counting its live pages: a text finds both counts
// from its own address, and cells copied on many threads at once mostly count on different
// pages. A page's count starts with a bias that the open batch takes back, less the texts it
// made there, when it leaves the page; the stretch counts one page more while the batch
// fills it. Meanwhile no copy or release elsewhere can bring a count to 0.
constexpr std::size_t kBytesTramo = std::size_t{1} << 20;
constexpr std::size_t kBytesPagina = 4096;
constexpr std::size_t kPaginasPorTramo = kBytesTramo / kBytesPagina;
constexpr std::uint64_t kSesgo = std::uint64_t{1} << 40;
constexpr std::size_t kMaxTextoEnLote = 255;

struct CabeceraPagina {
    std::atomic<std::uint64_t> usos;
};

// At the start of the stretch's first page, whose own count comes first.
struct CabeceraTramo {
    CabeceraPagina primera;
    std::atomic<std::uint64_t> paginas;
};

std::atomic<std::size_t> g_tramos_vivos{0};
thread_local TextosEnLote* t_lote = nullptr;

template <std::size_t kAlineacion>
char* inicio_de(const char* p) noexcept {
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t{kAlineacion} - 1));
}
CabeceraPagina* pagina_de(const char* texto) noexcept {
    return reinterpret_cast<CabeceraPagina*>(inicio_de<kBytesPagina>(texto));
}
CabeceraTramo* tramo_de(const char* texto) noexcept {
    return reinterpret_cast<CabeceraTramo*>(inicio_de<kBytesTramo>(texto));
}

// A cell holds the address of a longer text in its low 47 bits (see ValorCelda), all a
// process's addresses on x86-64; memory placed above cannot hold cell texts.
constexpr std::uintptr_t kFueraDeCelda = ~((std::uintptr_t{1} << 47) - 1);

// A new stretch; null when the system gives none, or none a cell can point into: the texts
// then take blocks of their own.
char* reservar_tramo() noexcept {
    // Twice the size, then what lies outside the aligned middle goes back.
    void* p = mmap(nullptr, 2 * kBytesTramo, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto inicio = reinterpret_cast<std::uintptr_t>(p);
    if (((inicio + 2 * kBytesTramo - 1) & kFueraDeCelda) != 0) {
        munmap(p, 2 * kBytesTramo);
        return nullptr;
    }
    const std::uintptr_t alineado = (inicio + kBytesTramo - 1) & ~(std::uintptr_t{kBytesTramo} - 1);
    if (alineado > inicio) munmap(p, alineado - inicio);
    if (const std::uintptr_t fin = alineado + kBytesTramo; fin < inicio + 2 * kBytesTramo)
        munmap(reinterpret_cast<void*>(fin), inicio + 2 * kBytesTramo - fin);
    char* tramo = reinterpret_cast<char*>(alineado);
    new (tramo) CabeceraTramo{{0}, 1};
    g_tramos_vivos.fetch_add(1, std::memory_order_relaxed);
    return tramo;
}

void soltar_pagina(CabeceraTramo* tramo) noexcept {
    if (tramo->paginas.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    tramo->~CabeceraTramo();
    munmap(tramo, kBytesTramo);
    g_tramos_vivos.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

TextosEnLote::TextosEnLote() noexcept : anterior_(t_lote) { t_lote = this; }

TextosEnLote::~TextosEnLote() {
    cerrar_tramo();
    t_lote = anterior_;
}

bool TextosEnLote::abrir_pagina(Pagina& pagina) {
    static_assert(ValorCelda::kDireccion == ~kFueraDeCelda,
                  "a cell and its stretches agree on the addresses it holds");
    cerrar_pagina(pagina);
    if (!tramo_ || siguiente_ == kPaginasPorTramo) {
        // The stretch stays alive while any of its pages does, a lane's open page among them.
        if (tramo_) soltar_pagina(reinterpret_cast<CabeceraTramo*>(tramo_));
        tramo_ = reservar_tramo();
        if (!tramo_) return false;
        siguiente_ = 0;
    }
    char* inicio = tramo_ + siguiente_ * kBytesPagina;
    if (siguiente_ == 0) {
        pagina.usado = sizeof(CabeceraTramo);
    } else {
        new (inicio) CabeceraPagina{0};
        pagina.usado = sizeof(CabeceraPagina);
    }
    ++siguiente_;
    reinterpret_cast<CabeceraPagina*>(inicio)->usos.store(kSesgo, std::memory_order_relaxed);
    reinterpret_cast<CabeceraTramo*>(tramo_)->paginas.fetch_add(1, std::memory_order_relaxed);
    pagina.inicio = inicio;
    return true;
}

void TextosEnLote::cerrar_pagina(Pagina& pagina) noexcept {
    if (!pagina.inicio) return;
    const std::uint64_t devuelto = kSesgo - pagina.creados;
    if (reinterpret_cast<CabeceraPagina*>(pagina.inicio)->usos.fetch_sub(devuelto, std::memory_order_acq_rel) ==
        devuelto)
        soltar_pagina(tramo_de(pagina.inicio));
    pagina = Pagina{};
}

void TextosEnLote::cerrar_tramo() noexcept {
    for (Pagina& p : paginas_) cerrar_pagina(p);
    if (!tramo_) return;
    soltar_pagina(reinterpret_cast<CabeceraTramo*>(tramo_));
    tramo_ = nullptr;
}

std::uint64_t TextosEnLote::guardar(std::string_view t) {
    TextosEnLote* lote = t_lote;
    if (!lote || t.size() > kMaxTextoEnLote) return 0;
    Pagina& pagina = *lote->actual_;
    const std::size_t n = 1 + t.size();
    if ((!pagina.inicio || pagina.usado + n > kBytesPagina) && !lote->abrir_pagina(pagina)) return 0;
    char* p = pagina.inicio + pagina.usado;
    p[0] = static_cast<char>(static_cast<unsigned char>(t.size()));
    std::memcpy(p + 1, t.data(), t.size());
    pagina.usado += n;
    ++pagina.creados;
    return ValorCelda::kDeLote | reinterpret_cast<std::uintptr_t>(p);
}

std::size_t tramos_de_textos_vivos() noexcept { return g_tramos_vivos.load(std::memory_order_relaxed); }

std::atomic<std::uint32_t>* TextosEnLote::usos_propios(const ValorCelda& celda) noexcept {
    if (!celda.es_largo() || (celda.b_ & ValorCelda::kDeLote) != 0) return nullptr;
    return &reinterpret_cast<detalle::TextoCompartido*>(celda.b_ & ValorCelda::kDireccion)->usos;
}

std::uint32_t usos_de_texto_propio(const ValorCelda& celda) noexcept {
    const auto* usos = TextosEnLote::usos_propios(celda);
    return usos ? usos->load(std::memory_order_relaxed) : 0;
}

void fijar_usos_de_texto_propio(const ValorCelda& celda, std::uint32_t usos) noexcept {
    if (auto* propios = TextosEnLote::usos_propios(celda)) propios->store(usos, std::memory_order_relaxed);
}

namespace {

constexpr std::uint32_t kUsosMaximos = 0xFFFF'0000u;

// The parts one after another in a block of their own.
std::uint64_t texto_en_el_monton(std::span<const std::string_view> partes) {
    std::size_t total = 0;
    for (const std::string_view parte : partes) total += parte.size();
    // Cell texts beyond 4 GiB cannot be stored; they are cut there.
    const std::size_t n = std::min<std::size_t>(total, std::numeric_limits<std::uint32_t>::max());
    void* bloque = ::operator new(sizeof(detalle::TextoCompartido) + n);
    if ((reinterpret_cast<std::uintptr_t>(bloque) & kFueraDeCelda) != 0) {
        // Where no cell can point: the text cannot be held, as when there is no memory.
        ::operator delete(bloque);
        throw std::bad_alloc();
    }
    auto* cabecera = new (bloque) detalle::TextoCompartido{1, static_cast<std::uint32_t>(n)};
    char* destino = static_cast<char*>(bloque) + sizeof(detalle::TextoCompartido);
    for (std::size_t quedan = n; const std::string_view parte : partes) {
        const std::size_t k = std::min(parte.size(), quedan);
        if (k != 0) std::memcpy(destino, parte.data(), k);
        destino += k;
        quedan -= k;
    }
    return reinterpret_cast<std::uintptr_t>(cabecera);
}

std::uint64_t texto_en_el_monton(std::string_view t) { return texto_en_el_monton(std::span(&t, 1)); }

}  // namespace

ValorCelda ValorCelda::texto(std::string_view t) {
    if (t.size() <= kTextoEnCelda) {
        std::uint64_t b = 0;
        if (!t.empty()) std::memcpy(&b, t.data(), t.size());
        return ValorCelda(b | (static_cast<std::uint64_t>(t.size() + 1) << 48));
    }
    if (const std::uint64_t b = TextosEnLote::guardar(t)) return ValorCelda(b);
    return ValorCelda(texto_en_el_monton(t));
}

ValorCelda ValorCelda::texto_unido(std::span<const std::string_view> partes) {
    std::size_t total = 0;
    for (const std::string_view parte : partes) total += parte.size();
    if (total <= kMaxTextoEnLote) {
        std::string t;
        t.reserve(total);
        for (const std::string_view parte : partes) t += parte;
        return texto(t);
    }
    return ValorCelda(texto_en_el_monton(partes));
}

std::uint64_t ValorCelda::compartir(std::uint64_t b) {
    char* p = reinterpret_cast<char*>(b & kDireccion);
    if ((b & kDeLote) != 0) {
        pagina_de(p)->usos.fetch_add(1, std::memory_order_relaxed);
        return b;
    }
    auto* cabecera = reinterpret_cast<detalle::TextoCompartido*>(p);
    if (cabecera->usos.fetch_add(1, std::memory_order_relaxed) < kUsosMaximos) return b;
    cabecera->usos.fetch_sub(1, std::memory_order_relaxed);
    return texto_en_el_monton({p + sizeof(detalle::TextoCompartido), cabecera->largo});
}

void ValorCelda::soltar(std::uint64_t b) noexcept {
    char* p = reinterpret_cast<char*>(b & kDireccion);
    if ((b & kDeLote) != 0) {
        if (pagina_de(p)->usos.fetch_sub(1, std::memory_order_acq_rel) == 1)
            soltar_pagina(tramo_de(p));
        return;
    }
    auto* cabecera = reinterpret_cast<detalle::TextoCompartido*>(p);
    if (cabecera->usos.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        cabecera->~TextoCompartido();
        ::operator delete(cabecera);
    }
}

}  // namespace tabro
