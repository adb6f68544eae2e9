// Test surroundings of the workbench: the programs' shared fixture over its state, and
// waiting for a single job message or for the HTTP reply.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "entorno_programa.hpp"
#include "sulko_ui/app.hpp"

namespace sulko_ui::prueba {

namespace fs = std::filesystem;

using namespace velto::prueba;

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

class EntornoSulko : public EntornoPrograma<AppSulko> {
protected:
    EntornoSulko() : EntornoPrograma("sulko_ui") {}

    fs::path ruta_config() const { return raiz / "appdata" / "VudivVelto" / "VeltoTabro" / "config.json"; }

    // The state with fake dialogs, after its first job.
    AppSulko& crear(std::optional<fs::path> documento = std::nullopt) {
        app = std::make_unique<AppSulko>(std::move(documento), dialogos_falsos());
        app->carpeta_programas = raiz / "programas";
        esperar_trabajo(*app);
        return *app;
    }
};

}  // namespace sulko_ui::prueba
