// Test helpers: a temporary folder, whole files, and outside tools run through the shell
// (sqlite3, Debian's Python) with their output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace sulko::prueba {

class Carpeta {
public:
    Carpeta() {
        std::string plantilla = (std::filesystem::path(testing::TempDir()) / "velto-sulko-XXXXXX").string();
        if (::mkdtemp(plantilla.data())) ruta_ = plantilla;
    }
    ~Carpeta() {
        std::error_code ec;
        if (!ruta_.empty()) std::filesystem::remove_all(ruta_, ec);
    }
    Carpeta(const Carpeta&) = delete;
    Carpeta& operator=(const Carpeta&) = delete;

    const std::filesystem::path& ruta() const { return ruta_; }
    std::filesystem::path operator/(std::string_view nombre) const { return ruta_ / nombre; }
    std::filesystem::path escribir(std::string_view nombre, std::string_view bytes) const {
        auto r = ruta_ / nombre;
        std::ofstream f(r, std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return r;
    }

private:
    std::filesystem::path ruta_;
};

inline std::string leer_bytes(const std::filesystem::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Salida {
    int estado = -1;
    std::string texto;  // stdout and stderr together
};

inline Salida ejecutar_orden(const std::string& orden) {
    Salida s;
    FILE* p = ::popen((orden + " 2>&1").c_str(), "r");
    if (!p) return s;
    char bufer[4096];
    for (std::size_t n; (n = std::fread(bufer, 1, sizeof bufer, p)) > 0;) s.texto.append(bufer, n);
    s.estado = ::pclose(p);
    return s;
}

inline std::string entre_comillas(const std::filesystem::path& ruta) { return "'" + ruta.string() + "'"; }

inline constexpr const char* kPython = "/usr/bin/python3";

}  // namespace sulko::prueba
