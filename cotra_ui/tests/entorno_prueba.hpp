// Test surroundings of the comparison window: a fresh folder standing for the user's
// configuration and cache folders, fake file dialogs, an empty program folder, and
// waiting for the background job.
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

#include "cotra_ui/app.hpp"
#include "entorno_programa.hpp"

namespace cotra_ui::prueba {

namespace fs = std::filesystem;

using velto::prueba::escribir_archivo;
using velto::prueba::leer_archivo;
inline std::string leer(const fs::path& ruta) { return leer_archivo(ruta); }
inline void escribir(const fs::path& ruta, std::string_view bytes) { escribir_archivo(ruta, bytes); }

// A CSV file with a key column and `filas` rows.
inline void escribir_csv(const fs::path& ruta, std::size_t filas, int desplazamiento = 0) {
    std::string t = "id,valor\n";
    for (std::size_t i = 0; i < filas; ++i) {
        t += std::to_string(i + 1) + "," + std::to_string(static_cast<int>(i) + desplazamiento) + "\n";
    }
    escribir(ruta, t);
}

// Polls the job as the frame does until it is over.
inline void esperar_trabajo(AppComparador& app) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app.trabajo && std::chrono::steady_clock::now() < limite) {
        if (!app.atender_trabajo()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(app.trabajo) << "el trabajo no terminó";
}

class EntornoCotra : public velto::prueba::EntornoPrograma<AppComparador> {
protected:
    EntornoCotra() : EntornoPrograma("cotra_ui") {}

    fs::path ruta_config() const { return raiz / "appdata" / "config.json"; }

    AppComparador& crear(std::optional<fs::path> a = std::nullopt, std::optional<fs::path> b = std::nullopt) {
        app = std::make_unique<AppComparador>(std::move(a), std::move(b), ruta_config());
        app->dialogos = dialogos_falsos();
        app->carpeta_programas = raiz / "programas";
        return *app;
    }
};

}  // namespace cotra_ui::prueba
