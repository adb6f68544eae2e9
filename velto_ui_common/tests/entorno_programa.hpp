// The fixture the programs' headless tests share: a fresh folder standing for the user's
// configuration and cache folders, Spanish texts, the program's state, and the fake file
// dialogs that state was given. Each program derives its own fixture and builds the state.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "carpeta_prueba.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_servicios/lanzador.hpp"

namespace velto::prueba {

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

    // The state goes before its folder.
    void TearDown() override {
        app.reset();
        carpeta.reset();
    }

    // New fake dialogs for a state to own; `dialogos` points at them.
    std::unique_ptr<DialogosFalsos> dialogos_falsos() {
        auto falsos = std::make_unique<DialogosFalsos>();
        dialogos = falsos.get();
        return falsos;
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
