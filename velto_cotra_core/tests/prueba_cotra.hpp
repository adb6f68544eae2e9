// Shared by the engine's tests: a temporary folder, running a real tool over our output,
// and short builders of cells and tables.
#pragma once

#include "tabro_core/tabla.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace prueba {

class Carpeta {
public:
    Carpeta() {
        std::string plantilla = (std::filesystem::path(testing::TempDir()) / "velto-cotra-XXXXXX").string();
        if (char* r = mkdtemp(plantilla.data())) ruta_ = r;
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
        auto ruta = ruta_ / nombre;
        std::ofstream f(ruta, std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return ruta;
    }

private:
    std::filesystem::path ruta_;
};

inline std::string leer(const std::filesystem::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Runs `orden` through the shell with its output into a file of `carpeta`; the exit status
// and the output.
struct Salida {
    int estado;
    std::string texto;
};
inline Salida ejecutar(const Carpeta& carpeta, const std::string& orden) {
    const auto salida = carpeta / "salida_orden.txt";
    const int r = std::system((orden + " > '" + salida.string() + "' 2>&1").c_str());
    return {r, leer(salida)};
}

// A Python script run by Debian's Python (where openpyxl lives).
inline Salida python(const Carpeta& carpeta, std::string_view script) {
    const auto ruta = carpeta.escribir("prueba.py", script);
    return ejecutar(carpeta, "/usr/bin/python3 '" + ruta.string() + "'");
}

inline bool hay_orden(std::string_view nombre) {
    return std::system(("command -v " + std::string(nombre) + " >/dev/null 2>&1").c_str()) == 0;
}

inline tabro::ValorCelda n(double x) { return tabro::ValorCelda::numero(x); }
inline tabro::ValorCelda t(std::string_view s) { return tabro::ValorCelda::texto(s); }
inline tabro::ValorCelda b(bool x) { return tabro::ValorCelda::booleano(x); }
inline tabro::ValorCelda v() { return tabro::ValorCelda::vacia(); }

inline tabro::TablaDatos tabla(std::string nombre, std::vector<std::string> encabezados,
                               std::vector<tabro::Fila> filas) {
    tabro::TablaDatos d;
    d.nombre_archivo = std::move(nombre);
    d.encabezados = std::move(encabezados);
    for (auto& f : filas) d.filas.push_back(std::move(f));
    return d;
}

}  // namespace prueba
