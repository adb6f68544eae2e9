// Test surroundings of the sheet: a fresh folder standing for the user's configuration,
// runtime and cache folders, fake file dialogs, and waiting for the background job.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tabro_ui/app.hpp"
#include "carpeta_prueba.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_servicios/lanzador.hpp"

namespace tabro_ui::prueba {

namespace fs = std::filesystem;

using velto::prueba::escribir_archivo;
using velto::prueba::leer_archivo;
inline std::string leer(const fs::path& ruta) { return leer_archivo(ruta); }
inline void escribir(const fs::path& ruta, std::string_view bytes) { escribir_archivo(ruta, bytes); }

// Runs the frame-side job receipt until the job is over.
inline void esperar_trabajo(AppHoja& app) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app.trabajo && std::chrono::steady_clock::now() < limite) {
        if (!app.atender_trabajo()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(app.trabajo) << "el trabajo no terminó";
}

class EntornoHoja : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta.emplace(fs::path(::testing::TempDir()), "tabro_ui");
        raiz = carpeta->raiz();
        velto::fijar_idioma_global(false);
    }

    void TearDown() override {
        app.reset();
        velto::fijar_idioma_global(false);
        carpeta.reset();
    }

    fs::path ruta_config() const { return raiz / "appdata" / "VudivVelto" / "VeltoTabro" / "config.json"; }

    // The state with fake dialogs and the temporary program folder.
    AppHoja& crear(std::optional<fs::path> ruta_inicial = std::nullopt) {
        app = std::make_unique<AppHoja>(std::move(ruta_inicial));
        auto falsos = std::make_unique<velto::DialogosFalsos>();
        dialogos = falsos.get();
        app->dialogos = std::move(falsos);
        app->carpeta_programas = raiz / "programas";
        return *app;
    }

    std::optional<velto::prueba::CarpetaPrueba> carpeta;
    fs::path raiz;
    std::unique_ptr<AppHoja> app;
    velto::DialogosFalsos* dialogos = nullptr;
};

}  // namespace tabro_ui::prueba
