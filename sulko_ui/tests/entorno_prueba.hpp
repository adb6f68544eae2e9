// Test surroundings of the workbench: a fresh folder for the user's configuration and
// caches, fake file dialogs, waiting for the background job, and running real tools.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "sulko_ui/app.hpp"
#include "entorno_programa.hpp"

namespace sulko_ui::prueba {

namespace fs = std::filesystem;

using velto::prueba::escribir_archivo;
using velto::prueba::leer_archivo;
inline std::string leer(const fs::path& ruta) { return leer_archivo(ruta); }
inline void escribir(const fs::path& ruta, std::string_view bytes) { escribir_archivo(ruta, bytes); }

// Runs the frame-side job receipt until the job is over.
inline void esperar(AppSulko& app) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app.trabajo && std::chrono::steady_clock::now() < limite) {
        if (!app.atender_trabajo()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(app.trabajo) << "el trabajo no terminó";
}

// Runs the job step until one final message (or the end of the worker) was taken.
inline void esperar_uno(AppSulko& app) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!app.atender_trabajo() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs the HTTP step until the reply is in.
inline void esperar_http(AppSulko& app) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app.receptor_http && std::chrono::steady_clock::now() < limite) {
        app.atender_respuesta_http();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(app.receptor_http) << "la petición no terminó";
}

// Exit code and standard output of a shell command line built by the test itself.
struct Salida {
    int codigo = -1;
    std::string texto;
};
inline Salida ejecutar(const std::string& orden) {
    Salida s;
    FILE* f = popen(orden.c_str(), "r");
    if (!f) return s;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) s.texto.append(buf.data(), n);
    const int r = pclose(f);
    s.codigo = WIFEXITED(r) ? WEXITSTATUS(r) : -1;
    return s;
}

inline std::string citar_shell(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') {
            r += "'\\''";
        } else {
            r.push_back(c);
        }
    }
    return r + "'";
}

class EntornoSulko : public velto::prueba::EntornoPrograma<AppSulko> {
protected:
    EntornoSulko() : EntornoPrograma("sulko_ui") {}

    fs::path ruta_config() const { return raiz / "appdata" / "VudivVelto" / "VeltoTabro" / "config.json"; }

    // The state with fake dialogs, after its first job.
    AppSulko& crear(std::optional<fs::path> documento = std::nullopt) {
        app = std::make_unique<AppSulko>(std::move(documento), dialogos_falsos());
        app->carpeta_programas = raiz / "programas";
        esperar(*app);
        return *app;
    }
};

}  // namespace sulko_ui::prueba
