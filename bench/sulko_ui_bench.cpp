// The SQL workbench in the headless toolkit context: one run of "SELECT 1" through the
// background job over a workspace of 2M cells (the job's copy of the tables shares their
// rows; bound 50 ms), and one whole frame of the console tab over a 1M-row result scrolled
// to a different place every frame (bound 4 ms of CPU).
#include <benchmark/benchmark.h>

#if __has_include("sulko_ui/app.hpp")

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "sulko_ui/app.hpp"
#include "velto_ui_common/arnes.hpp"

namespace {

using namespace sulko_ui;

tabro::TablaDatos tabla_grande(std::size_t filas, std::size_t columnas) {
    std::vector<std::string> encabezados;
    for (std::size_t c = 0; c < columnas; ++c) {
        std::string nombre = "c";
        nombre += std::to_string(c);
        encabezados.push_back(std::move(nombre));
    }
    tabro::TablaDatos t = tabro::TablaDatos::con_filas_vacias("grande", std::move(encabezados), 0,
                                                              tabro::TipoColumna::Automatico, "$");
    std::vector<std::vector<tabro::ValorCelda>> v(filas);
    for (std::size_t f = 0; f < filas; ++f) {
        v[f].reserve(columnas);
        for (std::size_t c = 0; c < columnas; ++c) v[f].push_back(tabro::ValorCelda::numero(static_cast<double>(f + c)));
    }
    t.filas = std::move(v);
    return t;
}

std::unique_ptr<AppSulko> app_de_prueba() {
    const auto carpeta = std::filesystem::temp_directory_path() / "sulko_ui_bench";
    std::filesystem::create_directories(carpeta);
    setenv("APPDATA", carpeta.c_str(), 1);
    auto app = std::make_unique<AppSulko>(std::nullopt, std::make_unique<velto::DialogosFalsos>());
    while (app->trabajo) {
        if (!app->atender_trabajo()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    app->splash.activo = false;
    return app;
}

void select_uno_sobre_2m_celdas(benchmark::State& state) {
    auto app = app_de_prueba();
    app->proyecto.tablas["grande"] = tabla_grande(200'000, 10);
    app->proyecto.script_sql = "SELECT 1;";
    for (auto _ : state) {
        app->ejecutar_sql();
        while (app->trabajo) {
            if (!app->atender_trabajo()) std::this_thread::yield();
        }
    }
}
BENCHMARK(select_uno_sobre_2m_celdas)->Unit(benchmark::kMillisecond)->UseRealTime();

void cuadro_resultado_1m(benchmark::State& state) {
    velto::ArnesImGui arnes(ImVec2(1920.0f, 1080.0f));
    auto app = app_de_prueba();
    app->mostrar_bienvenida = false;
    sulko::ResultadoScriptSql r;
    r.tabla_resultado = tabla_grande(1'000'000, 8);
    app->resultado = std::move(r);
    std::size_t paso = 0;
    for (auto _ : state) {
        app->vista_resultado.grid.primera_fila = (paso++ * 9973) % 999'000;
        arnes.cuadro([&] { app->update(arnes.ventana); });
    }
}
BENCHMARK(cuadro_resultado_1m)->Unit(benchmark::kMillisecond);

}  // namespace

#endif

BENCHMARK_MAIN();
