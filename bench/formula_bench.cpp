// A row formula over a 1M-row table: [A]*[B]+1 evaluated row by row and summed, warm; the
// comparison with sqlite3's sum(a*b+1) is a whole-process case in bench/comparar.py. And a
// formula of 5,000 parenthesised sums over its first rows: each sum is looked up on every
// row, so the time per row must stay linear in the formula's length.
#include "par.hpp"

#include "tabro_engine/evaluador.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kFilas = 1'000'000;

struct Datos {
    tabro::TablaDatos tabla;
};

Datos construir() {
    Datos d;
    d.tabla.encabezados = {"A", "B", "C"};
    velto_bench::Aleatorio r;
    for (std::size_t i = 0; i < kFilas; ++i) {
        const std::uint64_t s = r();
        const double a = static_cast<double>(s % 10000) / 100;
        const double b = static_cast<double>((s >> 20) % 1000);
        const auto va = tabro::ValorCelda::numero(a), vb = tabro::ValorCelda::numero(b);
        d.tabla.filas.push_back({va, vb, tabro::ValorCelda::texto("x")});
    }
    return d;
}

Datos& datos() {
    static Datos d = construir();
    return d;
}

// Ours: one evaluation per row of the first `filas`, as the sheet fills a formula column;
// the results are summed.
void evaluar_filas(benchmark::State& state, const std::string& formula, std::size_t filas) {
    const Datos& d = datos();
    const tabro::TablasEnlazadas enlaces;
    const auto arbol = tabro::parsear_formula(formula);
    double suma = 0;
    for (auto _ : state) {
        tabro::EvaluacionEnFilas evaluacion(*arbol, d.tabla, enlaces);
        suma = 0;
        for (std::size_t fila = 0; fila < filas; ++fila) {
            const auto r = evaluacion.evaluar(fila);
            if (r && r->es_numero()) suma += r->como_numero();
        }
        benchmark::DoNotOptimize(suma);
    }
    state.counters["suma"] = suma;
}

void formula_velto(benchmark::State& state) { evaluar_filas(state, "[A]*[B]+1", kFilas); }
BENCHMARK(formula_velto)->Name("formula_fila_1M_caliente")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void formula_muchas_cadenas(benchmark::State& state) {
    std::string formula = "0";
    for (int i = 0; i < 5000; ++i) formula += " + ([A] + [B] + 1 + 1 + 1 + 1 + 1 + [A])";
    evaluar_filas(state, formula, 100);
}
BENCHMARK(formula_muchas_cadenas)
    ->Name("formula_5000_cadenas_100_filas")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
