// ArchivoEnMemoria: read with pread(2) into anonymous pages, given back with madvise.
#include "tabro_core/archivo_memoria.hpp"

#include "tabro_core/paralelo.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <new>

namespace tabro {

namespace {

// Files up to this size are read by one thread; larger ones in pieces of at least this
// size, each a whole number of large pages.
constexpr std::size_t kBytesPorPiezaDeLectura = std::size_t{8} << 20;
constexpr unsigned kPiezasDeLectura = 8;
constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;

}  // namespace

bool ArchivoEnMemoria::abrir(const std::filesystem::path& ruta, bool conservar) {
    liberar();
    int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<std::uintmax_t>(st.st_size) > SIZE_MAX / 2) {
        ::close(fd);
        return false;
    }
    const auto capacidad = static_cast<std::size_t>(st.st_size);
    void* mapa = ::mmap(nullptr, capacidad, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapa == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    mapa_ = static_cast<char*>(mapa);
    capacidad_ = capacidad;
#ifdef MADV_HUGEPAGE
    ::madvise(mapa_, capacidad_, MADV_HUGEPAGE);
#endif
    // Large files are read in pieces side by side: copying from the system's cache and
    // taking fresh pages both cost processor time, which one thread would spend alone.
    // A file that shrinks while it is read gives what it still held, up to the first
    // piece that came short; one that grows gives what it held when it was measured.
    const unsigned cortes = piezas_para(capacidad_, kBytesPorPiezaDeLectura, kPiezasDeLectura);
    const std::size_t por_pieza = ((capacidad_ + cortes - 1) / cortes + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande;
    const std::size_t piezas = (capacidad_ + por_pieza - 1) / por_pieza;
    std::array<std::size_t, kPiezasDeLectura> leidos_en{};
    std::array<bool, kPiezasDeLectura> fallo_en{};
    const auto leido = en_paralelo(piezas, [&](std::size_t k) {
        const std::size_t desde = std::min(capacidad_, k * por_pieza);
        const std::size_t hasta = std::min(capacidad_, desde + por_pieza);
#ifdef MADV_POPULATE_WRITE
        ::madvise(mapa_ + desde, hasta - desde, MADV_POPULATE_WRITE);
#endif
        std::size_t leidos = 0;
        while (desde + leidos < hasta) {
            const ssize_t n = ::pread(fd, mapa_ + desde + leidos, hasta - desde - leidos,
                                      static_cast<off_t>(desde + leidos));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fallo_en[k] = true;
            if (n <= 0) break;
            leidos += static_cast<std::size_t>(n);
        }
        leidos_en[k] = leidos;
    });
    bool fallo = !leido.has_value();
    std::size_t leidos = 0;
    for (std::size_t k = 0; k < piezas && !fallo; ++k) {
        fallo = fallo_en[k];
        leidos += leidos_en[k];
        if (leidos_en[k] < por_pieza) break;
    }
    if (fallo || leidos == 0) {
        ::close(fd);
        liberar();
        return false;
    }
    if (conservar) {
        fd_ = fd;
        const auto pagina = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        try {
            devueltas_.assign((leidos + pagina - 1) / pagina, false);
        } catch (const std::bad_alloc&) {
            liberar();
            return false;
        }
    } else {
        ::close(fd);
    }
    largo_ = leidos;
    return true;
}

void ArchivoEnMemoria::devolver(const char* desde, const char* hasta) noexcept {
    if (!mapa_) return;
    const auto pagina = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto a = (reinterpret_cast<std::uintptr_t>(desde) + pagina - 1) / pagina * pagina;
    const auto b = reinterpret_cast<std::uintptr_t>(hasta) / pagina * pagina;
    if (a >= b) return;
    ::madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED);
    if (fd_ < 0) return;
    const auto primera = (a - reinterpret_cast<std::uintptr_t>(mapa_)) / pagina;
    for (std::size_t k = primera; k < primera + (b - a) / pagina; ++k) devueltas_[k] = true;
    alguna_devuelta_ = true;
}

bool ArchivoEnMemoria::asegurar(const char* desde, const char* hasta) noexcept {
    if (!alguna_devuelta_) return true;
    const auto pagina = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t fin = std::min(largo_, static_cast<std::size_t>(hasta - mapa_));
    for (std::size_t p = static_cast<std::size_t>(desde - mapa_) / pagina; p * pagina < fin; ++p) {
        if (!devueltas_[p]) continue;
        // The run of pages given back from here on, read at once.
        std::size_t q = p + 1;
        while (q * pagina < fin && devueltas_[q]) ++q;
        for (std::size_t a = p * pagina, b = std::min(largo_, q * pagina); a < b;) {
            const ssize_t n = ::pread(fd_, mapa_ + a, b - a, static_cast<off_t>(a));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            a += static_cast<std::size_t>(n);
        }
        for (std::size_t k = p; k < q; ++k) devueltas_[k] = false;
        p = q - 1;
    }
    return true;
}

void pedir_paginas_grandes([[maybe_unused]] void* inicio, [[maybe_unused]] std::size_t n) noexcept {
#ifdef MADV_HUGEPAGE
    const auto pagina = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Every page the bytes touch: the request changes no byte, and a block that fills whole
    // large pages (bytes_en_paginas_grandes) has its own header on its first page.
    const auto a = reinterpret_cast<std::uintptr_t>(inicio) & ~(pagina - 1);
    const auto b = (reinterpret_cast<std::uintptr_t>(inicio) + n + pagina - 1) & ~(pagina - 1);
    // Less than a large page cannot be one.
    if (b - a < kPaginaGrande) return;
    ::madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE);
#endif
}

std::size_t bytes_en_paginas_grandes(std::size_t n) noexcept {
    // The C library keeps 16 bytes of its own before the block and maps the block's rounded
    // size plus 8 bytes, rounded up to a page: a whole number of large pages less 24 bytes
    // maps exactly that many large pages.
    constexpr std::size_t kAjeno = 24;
    if (n < kPaginaGrande || n > SIZE_MAX - 2 * kPaginaGrande) return n;
    return (n + kAjeno + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande - kAjeno;
}

void ArchivoEnMemoria::liberar() noexcept {
    if (mapa_) ::munmap(mapa_, capacidad_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    devueltas_.clear();
    alguna_devuelta_ = false;
    mapa_ = nullptr;
    largo_ = 0;
    capacidad_ = 0;
}

}  // namespace tabro
