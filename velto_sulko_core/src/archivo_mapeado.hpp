// A file read in place: its bytes mapped read-only, so that a large document is parsed
// where it lies instead of being copied into fresh memory first.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace sulko {

// A regular file's bytes mapped read-only. Empty when the file cannot be mapped (the caller
// then reads it the ordinary way, which reports why).
class ArchivoMapeado {
public:
    explicit ArchivoMapeado(const std::filesystem::path& ruta) {
        const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            const auto largo = static_cast<std::size_t>(st.st_size);
            void* p = ::mmap(nullptr, largo, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (p != MAP_FAILED) {
                datos_ = static_cast<const char*>(p);
                largo_ = largo;
            }
        }
        ::close(fd);
    }
    ~ArchivoMapeado() {
        if (datos_) ::munmap(const_cast<char*>(datos_), largo_);
    }
    ArchivoMapeado(const ArchivoMapeado&) = delete;
    ArchivoMapeado& operator=(const ArchivoMapeado&) = delete;

    bool mapeado() const noexcept { return datos_ != nullptr; }
    std::string_view texto() const noexcept { return {datos_, largo_}; }

private:
    const char* datos_ = nullptr;
    std::size_t largo_ = 0;
};

}  // namespace sulko
