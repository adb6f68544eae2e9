// Test surroundings shared by the programs' headless tests: a fresh folder standing for the
// user's configuration, runtime and cache folders (the environment points at it while it
// lives), and whole-file reads and writes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velto::prueba {

inline std::string leer_archivo(const std::filesystem::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void escribir_archivo(const std::filesystem::path& ruta, std::string_view bytes) {
    std::filesystem::create_directories(ruta.parent_path());
    std::ofstream f(ruta, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A new folder under `base` with appdata/, runtime/ (owner only), cache/, data/ and
// programas/, and APPDATA, XDG_RUNTIME_DIR, XDG_CACHE_HOME and XDG_DATA_HOME set to them.
// Removed with everything in it when the object goes.
class CarpetaPrueba {
public:
    CarpetaPrueba(const std::filesystem::path& base, std::string_view prefijo) {
        std::string plantilla = (base / (std::string(prefijo) + "_XXXXXX")).string();
        if (!mkdtemp(plantilla.data())) throw std::runtime_error("no se pudo crear la carpeta de prueba");
        raiz_ = plantilla;
        for (const char* sub : {"appdata", "runtime", "cache", "data", "programas"})
            std::filesystem::create_directories(raiz_ / sub);
        std::filesystem::permissions(raiz_ / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("APPDATA", (raiz_ / "appdata").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (raiz_ / "runtime").c_str(), 1);
        setenv("XDG_CACHE_HOME", (raiz_ / "cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (raiz_ / "data").c_str(), 1);
    }
    ~CarpetaPrueba() {
        std::error_code ec;
        std::filesystem::remove_all(raiz_, ec);
    }
    CarpetaPrueba(const CarpetaPrueba&) = delete;
    CarpetaPrueba& operator=(const CarpetaPrueba&) = delete;

    const std::filesystem::path& raiz() const noexcept { return raiz_; }

private:
    std::filesystem::path raiz_;
};

}  // namespace velto::prueba
