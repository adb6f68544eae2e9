// ArchivoEnMemoria: read with read(2) into anonymous pages, given back with madvise.
#include "tabro_core/archivo_memoria.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tabro {

bool ArchivoEnMemoria::abrir(const std::filesystem::path& ruta) {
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
#ifdef MADV_POPULATE_WRITE
    ::madvise(mapa_, capacidad_, MADV_POPULATE_WRITE);
#endif
    // A file that shrinks while it is read gives what it still held; one that grows
    // gives what it held when it was measured.
    std::size_t leidos = 0;
    bool fallo = false;
    while (leidos < capacidad_) {
        const ssize_t n = ::read(fd, mapa_ + leidos, capacidad_ - leidos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fallo = true;
        if (n <= 0) break;
        leidos += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (fallo || leidos == 0) {
        liberar();
        return false;
    }
    largo_ = leidos;
    return true;
}

void ArchivoEnMemoria::devolver(const char* desde, const char* hasta) noexcept {
    if (!mapa_) return;
    const auto pagina = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto a = (reinterpret_cast<std::uintptr_t>(desde) + pagina - 1) / pagina * pagina;
    const auto b = reinterpret_cast<std::uintptr_t>(hasta) / pagina * pagina;
    if (a < b) ::madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED);
}

void ArchivoEnMemoria::liberar() noexcept {
    if (mapa_) ::munmap(mapa_, capacidad_);
    mapa_ = nullptr;
    largo_ = 0;
    capacidad_ = 0;
}

}  // namespace tabro
