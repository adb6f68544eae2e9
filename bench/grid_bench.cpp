// Frame cost of the virtualised grid over a 1M x 200 table in the headless toolkit context:
// one iteration is one whole frame (new frame, grid, render) at 1920 x 1080, scrolled to a
// different place every frame. No peer: the bound is 4 ms of CPU per frame.
#include <benchmark/benchmark.h>

#if __has_include("velto_ui_common/grid.hpp")

#include <charconv>
#include <string>
#include <vector>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/grid.hpp"

namespace {

using namespace velto;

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
    for (auto _ : state) {
        estado.primera_fila = (paso * 9973) % 999'000;
        estado.desplazamiento_x = static_cast<double>((paso * 137) % 18000);
        ++paso;
        arnes.cuadro_en_ventana([&] { benchmark::DoNotOptimize(grid_virtual("grid", m, estado, paleta)); });
    }
}
BENCHMARK(cuadro_grid)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
