// Temporary folders and files for the tests of the loaders, readers and writers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace prueba {

// A fresh folder under the test temp dir, removed at the end of the test.
class CarpetaPrueba {
public:
    CarpetaPrueba() {
        std::string plantilla = (std::filesystem::path(testing::TempDir()) / "velto-h3-XXXXXX").string();
        char* r = mkdtemp(plantilla.data());
        if (r) ruta_ = r;
    }
    ~CarpetaPrueba() {
        std::error_code ec;
        if (!ruta_.empty()) std::filesystem::remove_all(ruta_, ec);
    }
    CarpetaPrueba(const CarpetaPrueba&) = delete;
    CarpetaPrueba& operator=(const CarpetaPrueba&) = delete;

    std::filesystem::path operator/(std::string_view nombre) const { return ruta_ / nombre; }
    std::filesystem::path escribir(std::string_view nombre, std::string_view bytes) const {
        auto ruta = ruta_ / nombre;
        std::ofstream f(ruta, std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return ruta;
    }

private:
    std::filesystem::path ruta_;
};

inline std::string leer_bytes(const std::filesystem::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline std::filesystem::path dato(std::string_view nombre) {
    return std::filesystem::path(VELTO_TEST_DATA) / "libros" / nombre;
}

}  // namespace prueba
