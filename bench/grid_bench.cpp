// Frame cost of the virtualised grid over a 1M x 200 table in the headless toolkit context:
// one iteration is one whole frame (new frame, grid, render) at 1920 x 1080, scrolled to a
// different place every frame. No peer: the bound is 4 ms of CPU per frame. The sheet's
// whole central view over the same size of table: at most 2 ms per frame, and holding
// PageDown keeps every frame under 4 ms.
#include <benchmark/benchmark.h>

#if __has_include("velto_ui_common/grid.hpp")

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/grid.hpp"

#if __has_include("ui/vistas.hpp")
#include <GLFW/glfw3.h>
#include <stdlib.h>
#include <time.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "ui/vistas.hpp"
#endif

namespace {

using namespace velto;

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void cuadro_grid(benchmark::State& state) {
    ArnesImGui arnes(ImVec2(1920.0f, 1080.0f));
    const PaletaSuite paleta = PaletaSuite::para_tema(TemaSuite::Oscuro);
    std::vector<float> anchos(200);
    for (std::size_t c = 0; c < anchos.size(); ++c) anchos[c] = 90.0f + static_cast<float>(c % 4) * 15.0f;
    ModeloGrid m;
    m.filas = 1'000'000;
    m.columnas = 200;
    m.anchos = anchos;
    m.texto_celda = [](std::size_t f, std::size_t c, std::string& t) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, (f * 2654435761u + c * 40503u) % 1000003u);
        t.assign(buf, r.ptr);
    };
    EstadoGrid estado;
    estado.cursor = CeldaGrid{10, 3};
    estado.ancla = CeldaGrid{40, 9};
    arnes.mover_raton(ImVec2(900.0f, 500.0f));
    std::size_t paso = 0;
    double maximo = 0.0;
    for (auto _ : state) {
        estado.primera_fila = (paso * 9973) % 999'000;
        estado.desplazamiento_x = static_cast<double>((paso * 137) % 18000);
        ++paso;
        const double t0 = cpu_ms();
        arnes.cuadro_en_ventana([&] { benchmark::DoNotOptimize(grid_virtual("grid", m, estado, paleta)); });
        maximo = std::max(maximo, cpu_ms() - t0);
    }
    state.counters["max_ms"] = maximo;
}
BENCHMARK(cuadro_grid)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#if __has_include("ui/vistas.hpp")

// The sheet's central view over a 1M x 200 table: formula bar, filter row and grid, with a
// selection of 31 x 7 cells, scrolled to the middle.
struct HojaGrande {
    std::unique_ptr<tabro_ui::AppHoja> app;
    HojaGrande() {
        const std::filesystem::path carpeta = std::filesystem::temp_directory_path() / "velto_grid_bench";
        std::filesystem::create_directories(carpeta);
        setenv("APPDATA", carpeta.c_str(), 1);
        app = std::make_unique<tabro_ui::AppHoja>();
        app->estado_splash.activo = false;
        tabro::TablaDatos t;
        t.nombre_archivo = "grande.csv";
        for (std::size_t c = 0; c < 200; ++c) t.encabezados.push_back("Columna " + std::to_string(c + 1));
        t.tipos_columnas.assign(200, tabro::TipoColumna::Automatico);
        for (std::size_t f = 0; f < 1'000'000; ++f) {
            std::vector<tabro::ValorCelda> fila;
            fila.reserve(200);
            for (std::size_t c = 0; c < 200; ++c) {
                if (c % 5 == 0) {
                    fila.push_back(tabro::ValorCelda::texto(c % 10 == 0 ? "Norte" : "Sur"));
                } else {
                    fila.push_back(tabro::ValorCelda::numero(static_cast<double>((f * 2654435761u + c * 40503u) % 100003u) / 100.0));
                }
            }
            t.filas.push_back(std::move(fila));
        }
        app->tabla_activa = std::move(t);
        app->filas_visibles.resize(1'000'000);
        for (std::size_t f = 0; f < app->filas_visibles.size(); ++f) app->filas_visibles[f] = f;
        app->vista_hoja.estado_grid.primera_fila = 500'000;
        app->seleccionar_celda(500'010, 3, false, false);
        app->seleccionar_celda(500'040, 9, false, true);
    }
};

HojaGrande& hoja_grande() {
    static HojaGrande h;
    return h;
}

void cuadro_hoja(benchmark::State& state) {
    tabro_ui::AppHoja& app = *hoja_grande().app;
    ArnesImGui arnes(ImVec2(1920.0f, 1080.0f));
    const PaletaSuite paleta = PaletaSuite::para_tema(TemaSuite::Oscuro);
    app.vista_hoja.estado_grid.primera_fila = 500'000;
    arnes.mover_raton(ImVec2(900.0f, 500.0f));
    double maximo = 0.0;
    for (auto _ : state) {
        const double t0 = cpu_ms();
        arnes.cuadro_en_ventana([&] { tabro_ui::mostrar_vista_central(app, paleta); });
        maximo = std::max(maximo, cpu_ms() - t0);
    }
    state.counters["max_ms"] = maximo;
    if (!app.seleccion.celda_seleccionada || app.seleccion.seleccion_multiple.size() != 31 * 7) state.SkipWithError("la selección cambió");
}
BENCHMARK(cuadro_hoja)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// PageDown held over the sheet: every frame scrolls a page; the slowest frame is reported.
void avance_pagina_hoja(benchmark::State& state) {
    tabro_ui::AppHoja& app = *hoja_grande().app;
    ArnesImGui arnes(ImVec2(1920.0f, 1080.0f));
    const PaletaSuite paleta = PaletaSuite::para_tema(TemaSuite::Oscuro);
    app.vista_hoja.estado_grid.primera_fila = 0;
    app.vista_hoja.estado_grid.enfocado = true;
    arnes.mover_raton(ImVec2(900.0f, 500.0f));
    // The first frames create the windows and the fonts' glyph tables.
    for (int i = 0; i < 3; ++i) arnes.cuadro_en_ventana([&] { tabro_ui::mostrar_vista_central(app, paleta); });
    double maximo = 0.0;
    bool abajo = false;
    for (auto _ : state) {
        abajo = !abajo;
        arnes.tecla(GLFW_KEY_PAGE_DOWN, abajo);
        // CPU time of this thread: a busy machine's preemptions are not the frame's cost.
        const double t0 = cpu_ms();
        arnes.cuadro_en_ventana([&] { tabro_ui::mostrar_vista_central(app, paleta); });
        const double dt = cpu_ms() - t0;
        if (dt > 4.0 && getenv("VELTO_BENCH_DEPURAR") != nullptr) {
            rusage u{};
            getrusage(RUSAGE_THREAD, &u);
            fprintf(stderr, "cuadro lento %.1f ms en fila %zu, fallos %ld/%ld\n", dt, app.vista_hoja.estado_grid.primera_fila, u.ru_minflt, u.ru_majflt);
        }
        maximo = std::max(maximo, dt);
        if (app.vista_hoja.estado_grid.primera_fila + 100 >= app.filas_visibles.size()) app.vista_hoja.estado_grid.primera_fila = 0;
    }
    state.counters["max_ms"] = maximo;
}
BENCHMARK(avance_pagina_hoja)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#endif

}  // namespace

#else

static void cuadro_grid(benchmark::State& state) {
    for (auto _ : state) {
    }
    state.SkipWithError("velto_ui_common no se compiló (VELTO_GUI=OFF)");
}
BENCHMARK(cuadro_grid);

#endif

BENCHMARK_MAIN();
