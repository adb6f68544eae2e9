// Temporary folders and whole files for every library's tests: the one place that makes a
// fresh folder. A test folder lives under the test temp dir and goes, with everything in it,
// when its object goes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace prueba {

// A new folder `<prefijo>_XXXXXX` under `base`, owner-only, never removed by itself.
inline std::filesystem::path carpeta_unica(const std::filesystem::path& base, std::string_view prefijo) {
    std::string plantilla = (base / (std::string(prefijo) + "_XXXXXX")).string();
    if (mkdtemp(plantilla.data()) == nullptr)
        throw std::runtime_error("no se pudo crear la carpeta de prueba " + plantilla);
    return plantilla;
}

inline std::string leer_archivo(const std::filesystem::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Writes the bytes, making the folders on the way.
inline void escribir_archivo(const std::filesystem::path& ruta, std::string_view bytes) {
    if (ruta.has_parent_path()) std::filesystem::create_directories(ruta.parent_path());
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the test temp dir, removed with its contents at the end of its
// scope. A forked child that ends through exit() leaves it to the parent that made it.
class CarpetaPrueba {
public:
    explicit CarpetaPrueba(std::string_view prefijo = "velto")
        : ruta_(carpeta_unica(testing::TempDir(), prefijo)), creador_(getpid()) {}
    ~CarpetaPrueba() {
        std::error_code ec;
        if (getpid() == creador_) std::filesystem::remove_all(ruta_, ec);
    }
    CarpetaPrueba(const CarpetaPrueba&) = delete;
    CarpetaPrueba& operator=(const CarpetaPrueba&) = delete;

    const std::filesystem::path& ruta() const noexcept { return ruta_; }
    std::filesystem::path operator/(std::string_view nombre) const { return ruta_ / nombre; }

    // The file `nombre` in the folder with these bytes; its path.
    std::filesystem::path escribir(std::string_view nombre, std::string_view bytes) const {
        auto ruta = ruta_ / nombre;
        escribir_archivo(ruta, bytes);
        return ruta;
    }

private:
    std::filesystem::path ruta_;
    pid_t creador_;
};

}  // namespace prueba
