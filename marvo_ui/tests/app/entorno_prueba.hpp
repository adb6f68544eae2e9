// Test surroundings of the control centre's window: the programs' shared fixture over its
// state, stand-in programs that record their arguments, a stand-in xdg-open on the search
// path, the shared configuration file, and polling the network jobs as the frame does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "entorno_programa.hpp"
#include "marvo_ui/app.hpp"
#include "plataforma_prueba.hpp"
#include "velto_servicios/config.hpp"
#include "velto_servicios/trabajo.hpp"

namespace marvo_ui::prueba {

namespace fs = std::filesystem;

using namespace velto::prueba;

class EntornoMarvo : public EntornoPrograma<AppCentro> {
protected:
    EntornoMarvo() : EntornoPrograma("marvo_ui") {}

    void SetUp() override {
        EntornoPrograma::SetUp();
        programas = raiz / "programas";
        // xdg-open and the suite's programs are looked for in the test's own folders.
        fs::create_directories(raiz / "bin");
        crear_programa(raiz / "bin", "xdg-open", raiz / "xdg-open.txt");
        ruta_busqueda.emplace("PATH", (raiz / "bin").string() + ":/usr/bin:/bin");
    }
    // The threads handed to the process (the reaper of the programs it started, the
    // network jobs) are joined as the program's exit joins them: none outlives its test.
    void TearDown() override {
        EntornoPrograma::TearDown();
        velto::detener_trabajos_del_proceso();
        ruta_busqueda.reset();
    }

    fs::path ruta_config() const { return velto::ruta_config_usuario(); }

    // Writes the shared configuration the next state starts from.
    void configurar(const std::function<void(velto::ConfigUsuario&)>& cambiar) {
        velto::ConfigUsuario c;
        if (fs::exists(ruta_config())) c = *velto::ConfigUsuario::cargar(ruta_config());
        cambiar(c);
        ASSERT_TRUE(c.guardar(ruta_config()));
    }
    velto::ConfigUsuario config_en_disco() const { return *velto::ConfigUsuario::cargar(ruta_config()); }

    // The state for a command line, past its splash, with fake dialogs, the test's program
    // folder and a packages state whose program lives in that folder.
    AppCentro& crear(std::vector<std::string> argumentos = {}) {
        marvo::EntornoPaquetes entorno;
        entorno.programa = programas / "velto_marvo";
        entorno.carpeta_trabajo = raiz;
        entorno.desarrollo = false;
        app = std::make_unique<AppCentro>(argumentos, ruta_config(), entorno);
        preparar(*app);
        app->splash.activo = false;
        return *app;
    }

    // A stand-in program in the program folder that writes its arguments to <id>.txt.
    fs::path programa_falso(std::string_view id) {
        const fs::path salida = raiz / (std::string(id) + ".txt");
        crear_programa(programas, id, salida);
        return salida;
    }
    // The arguments a stand-in received, one a line in brackets, after its path.
    static std::vector<std::string> argumentos_de(const fs::path& salida) {
        auto texto = esperar_archivo(salida);
        if (!texto) return {"(no arrancó)"};
        std::vector<std::string> r = lineas(*texto);
        if (!r.empty()) r.erase(r.begin());
        return r;
    }

    // Polls the network jobs as the frame does until none is out.
    void esperar_red(AppCentro& a) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (a.atender_red() && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    fs::path programas;
    std::optional<VariableEntorno> ruta_busqueda;
};

}  // namespace marvo_ui::prueba
