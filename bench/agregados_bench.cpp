// A row formula that divides by a whole-column aggregate, [Importe]/SUMA([Importe]), over
// 100k rows, beside the same row formula dividing by a constant, [Importe]/2. The
// aggregate is worked out once per operation, so the first should cost at most about
// twice the second; without that it would read the whole column on every row.
//
// The "par" side here is our own evaluator on the plain formula: the measure is the
// overhead of the aggregate, not a comparison with another program.
#include "par.hpp"

#include "tabro_engine/evaluador.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

namespace {

constexpr std::size_t kFilas = 100'000;

const tabro::TablaDatos& tabla() {
    static const tabro::TablaDatos t = [] {
        tabro::TablaDatos d;
        d.encabezados = {"Cliente", "Importe"};
        velto_bench::Aleatorio r;
        for (std::size_t i = 0; i < kFilas; ++i) {
            d.filas.push_back({tabro::ValorCelda::texto(i % 2 ? "Ana" : "Beto"),
                               tabro::ValorCelda::numero(static_cast<double>(r.hasta(100000)) / 100)});
        }
        return d;
    }();
    return t;
}

// One operation: the formula filled down every row, as the sheet fills a new column.
void llenar(benchmark::State& state, std::string_view formula) {
    const auto& t = tabla();
    const tabro::TablasEnlazadas enlaces;
    const auto arbol = tabro::parsear_formula(formula);
    if (!arbol) {
        state.SkipWithError("fórmula inválida");
        return;
    }
    double suma = 0;
    for (auto _ : state) {
        tabro::EvaluacionEnFilas evaluacion(*arbol, t, enlaces, true, t.columnas());
        suma = 0;
        for (std::size_t fila = 0; fila < kFilas; ++fila) {
            const auto r = evaluacion.evaluar(fila);
            if (r && r->es_numero()) suma += r->como_numero();
        }
        benchmark::DoNotOptimize(suma);
    }
    state.counters["suma"] = suma;
}

void dividir_por_suma(benchmark::State& state) { llenar(state, "[Importe] / SUMA([Importe])"); }
void dividir_por_constante(benchmark::State& state) { llenar(state, "[Importe] / 2"); }
void dividir_por_suma_si(benchmark::State& state) {
    llenar(state, "[Importe] / SUMA_SI([Cliente], [Cliente], [Importe])");
}

BENCHMARK(dividir_por_suma)->Name("fila_entre_agregado_100k/velto")->MinTime(0.5)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(dividir_por_constante)->Name("fila_entre_agregado_100k/par")->MinTime(0.5)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Each client's total is kept under its own key, so this stays close to the two above.
BENCHMARK(dividir_por_suma_si)->Name("fila_entre_total_del_cliente_100k")->MinTime(0.5)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
