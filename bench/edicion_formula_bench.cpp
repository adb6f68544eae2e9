// One cell edit of the sheet with automatic recalculation, warm: a 25,000-row table whose
// column formula divides each amount by the column's total, the edit typed through the fx
// bar (undo copy, write, refresh of the live formula). The peer is the same arithmetic on
// plain vectors: write the amount, add the column up once, divide every row.
//
// memoria_20_ediciones_1M: twenty such edits of a 1M x 10 table; the counter
// ratio_memoria is the resident memory the table and its undo copies hold afterwards over
// what the table alone held (the aggregate is left to "Recalcular" at that size).
#include "par.hpp"

#include "tabro_ui/app.hpp"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFilas = 25'000;
constexpr std::size_t kImporte = 2;
constexpr std::size_t kTotal = 9;
constexpr const char* kFormula = "=[importe] / SUMA([importe])";

// The state reads its configuration from a scratch folder, never the user's.
std::unique_ptr<tabro_ui::AppHoja> crear_app(std::size_t filas) {
    const std::string carpeta = velto_bench::directorio_temporal() + "/appdata";
    setenv("APPDATA", carpeta.c_str(), 1);
    auto app = std::make_unique<tabro_ui::AppHoja>();
    app->tabla_activa = std::move(*velto_bench::proyecto(filas).tabla);
    app->tabla_activa->establecer_formula_columna(kTotal, kFormula);
    return app;
}

void editar(tabro_ui::AppHoja& app, std::size_t fila, std::uint64_t valor) {
    app.barra_fx.edicion_celda_pendiente = tabro_ui::Celda{fila, kImporte};
    app.barra_fx.texto_barra_fx = std::to_string(valor);
    app.aplicar_barra_fx();
}

void edicion_velto(benchmark::State& state) {
    auto app = crear_app(kFilas);
    app->recalcular_formulas();
    std::uint64_t i = 0;
    for (auto _ : state) {
        ++i;
        editar(*app, (i * 7919) % kFilas, 100 + i);
    }
    state.counters["total_fila_0"] = app->tabla_activa->celda(0, kTotal).como_numero();
}
BENCHMARK(edicion_velto)->Name("edicion_formula_agregado_25k/velto")->UseRealTime()->Unit(benchmark::kMillisecond);

void edicion_par(benchmark::State& state) {
    const auto tabla = *velto_bench::proyecto(kFilas).tabla;
    std::vector<double> importe(kFilas), total(kFilas);
    for (std::size_t f = 0; f < kFilas; ++f) importe[f] = tabla.celda(f, kImporte).como_numero();
    std::uint64_t i = 0;
    for (auto _ : state) {
        ++i;
        importe[(i * 7919) % kFilas] = static_cast<double>(100 + i);
        double suma = 0;
        for (double x : importe) suma += x;
        for (std::size_t f = 0; f < kFilas; ++f) total[f] = importe[f] / suma;
        benchmark::DoNotOptimize(total.data());
    }
    state.counters["total_fila_0"] = total[0];
}
BENCHMARK(edicion_par)->Name("edicion_formula_agregado_25k/par")->UseRealTime()->Unit(benchmark::kMillisecond);

std::size_t residente() {
    std::ifstream f("/proc/self/statm");
    std::size_t total = 0, paginas = 0;
    f >> total >> paginas;
    return paginas * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void memoria_ediciones(benchmark::State& state) {
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t antes = residente();
        auto app = crear_app(1'000'000);
        malloc_trim(0);
        const std::size_t con_tabla = residente();
        for (std::uint64_t i = 1; i <= 20; ++i) editar(*app, (i * 48611) % 1'000'000, 100 + i);
        malloc_trim(0);
        const std::size_t despues = residente();
        state.counters["ratio_memoria"] =
            static_cast<double>(despues - antes) / static_cast<double>(con_tabla - antes);
        const auto& filas = app->tabla_activa->filas;
        const std::size_t bloques = (filas.size() + tabro::Filas::kBloque - 1) / tabro::Filas::kBloque;
        state.counters["ratio_bloques_compartidos"] =
            static_cast<double>(filas.bloques_compartidos()) / static_cast<double>(bloques);
    }
}
BENCHMARK(memoria_ediciones)->Name("memoria_20_ediciones_1M")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
