// The fixture the programs' headless tests share: a fresh folder standing for the user's
// configuration and cache folders, Spanish texts, the program's state, the fake file
// dialogs that state was given, and waiting for its background job. Each program derives
// its own fixture and builds the state; the common test helpers (folders, files, real
// tools) are at hand in velto::prueba.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "carpeta_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_servicios/lanzador.hpp"

namespace velto::prueba {

using namespace ::prueba;

// Polls the state's job as the frame does until it is over (chained jobs included).
template <class App>
void esperar_trabajo(App& app) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (app.trabajo && std::chrono::steady_clock::now() < limite) {
        if (!app.atender_trabajo()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(app.trabajo) << "el trabajo no terminó";
}

template <class App>
class EntornoPrograma : public ::testing::Test {
protected:
    // `prefijo` names the test folder.
    explicit EntornoPrograma(std::string prefijo) : prefijo_(std::move(prefijo)) {}

    void SetUp() override {
        carpeta.emplace(prefijo_);
        raiz = carpeta->raiz();
        fijar_idioma_global(false);
    }

    // The state goes before its folder; a test that switched the language leaves Spanish.
    void TearDown() override {
        app.reset();
        fijar_idioma_global(false);
        carpeta.reset();
    }

    // New fake dialogs for a state to own; `dialogos` points at them.
    std::unique_ptr<DialogosFalsos> dialogos_falsos() {
        auto falsos = std::make_unique<DialogosFalsos>();
        dialogos = falsos.get();
        return falsos;
    }

    // The state given fake dialogs and the test's empty program folder.
    void preparar(App& a) {
        a.dialogos = dialogos_falsos();
        a.carpeta_programas = raiz / "programas";
    }

    // The answer the fake dialog gives to the next request.
    void responder(std::optional<std::filesystem::path> ruta) { dialogos->respuestas.push_back(std::move(ruta)); }

    std::optional<CarpetaUsuario> carpeta;
    std::filesystem::path raiz;
    std::unique_ptr<App> app;
    DialogosFalsos* dialogos = nullptr;

private:
    std::string prefijo_;
};

}  // namespace velto::prueba
