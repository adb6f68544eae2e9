// Test surroundings shared by the programs' headless tests: a fresh folder standing for the
// user's configuration, runtime and cache folders (the environment points at it while it
// lives), and whole-file reads and writes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string_view>

#include "carpeta_temporal.hpp"

namespace velto::prueba {

using ::prueba::escribir_archivo;
using ::prueba::leer_archivo;

// A new test folder with appdata/, runtime/ (owner only), cache/, data/ and programas/, and
// APPDATA, XDG_RUNTIME_DIR, XDG_CACHE_HOME and XDG_DATA_HOME set to them. Removed with
// everything in it when the object goes.
class CarpetaUsuario {
public:
    explicit CarpetaUsuario(std::string_view prefijo) : carpeta_(prefijo) {
        const std::filesystem::path& raiz = carpeta_.ruta();
        for (const char* sub : {"appdata", "runtime", "cache", "data", "programas"})
            std::filesystem::create_directories(raiz / sub);
        std::filesystem::permissions(raiz / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("APPDATA", (raiz / "appdata").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (raiz / "runtime").c_str(), 1);
        setenv("XDG_CACHE_HOME", (raiz / "cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (raiz / "data").c_str(), 1);
    }

    const std::filesystem::path& raiz() const noexcept { return carpeta_.ruta(); }

private:
    ::prueba::CarpetaPrueba carpeta_;
};

}  // namespace velto::prueba
