// Test surroundings of the dashboard window: the programs' shared fixture over its state,
// waiting for its job and its recompute, and small data files written at test time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entorno_programa.hpp"
#include "tablas_prueba.hpp"
#include "vanta_ui/app.hpp"
#include "velto_servicios/config.hpp"
#include "velto_servicios/trabajo.hpp"

namespace vanta_ui::prueba {

namespace fs = std::filesystem;

// Column names written as a list of texts.
inline std::vector<std::string> cols(std::initializer_list<const char*> c) { return {c.begin(), c.end()}; }

using namespace velto::prueba;

class EntornoVanta : public EntornoPrograma<AppTablero> {
protected:
    EntornoVanta() : EntornoPrograma("vanta_ui") {}

    fs::path ruta_config() const { return raiz / "appdata" / "config.json"; }

    // The recompute workers are handed to the process: none outlives its test.
    void TearDown() override {
        EntornoPrograma::TearDown();
        velto::detener_trabajos_del_proceso();
    }

    AppTablero& crear(std::optional<std::string> ruta_inicial = std::nullopt) {
        app = std::make_unique<AppTablero>(std::move(ruta_inicial), ruta_config());
        preparar(*app);
        return *app;
    }

    // The job to its end, then the page's figures as the next frame computes them.
    void terminar(AppTablero& a) {
        esperar_trabajo(a);
        a.recalcular_vista();
        a.esperar_recalculo();
    }

    fs::path escribir(const std::string& archivo, std::string_view texto) {
        const fs::path ruta = raiz / archivo;
        fs::create_directories(ruta.parent_path());
        escribir_archivo(ruta, texto);
        return ruta;
    }

    std::vector<std::string> recientes() {
        auto c = velto::ConfigUsuario::cargar(ruta_config());
        EXPECT_TRUE(c);
        return c ? c->archivos_recientes : std::vector<std::string>{};
    }

    static constexpr std::string_view kVentas =
        "Fecha,Ruta,Producto,Unidades,Venta\n2026-01-02,Norte,Sensor,5,100\n2026-01-03,Sur,Cable,0,40\n"
        "2026-02-01,Norte,Cable,12,300\n2026-02-09,Centro,Sensor,3,75\n";
};

}  // namespace vanta_ui::prueba
