// The profile of a 1M-row numeric column against one sort of the same numbers, and of
// 1M-row text columns of many and of few distinct values.
#include "tabro_core/perfil.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFilas = 1'000'000;

struct Datos {
    tabro::TablaDatos tabla;
    std::vector<double> numeros;
};

// Amounts with two decimals, mostly distinct, as a sales column holds them; one text column
// beside it so the rows are not one cell wide.
Datos construir() {
    Datos d;
    std::uint64_t s = 0x9E3779B97F4A7C15ULL;
    d.tabla.encabezados = {"cliente", "importe"};
    std::vector<tabro::Fila> filas;
    filas.reserve(kFilas);
    for (std::size_t i = 0; i < kFilas; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        const double x = static_cast<double>(s % 10'000'000) / 100.0;
        d.numeros.push_back(x);
        filas.push_back({tabro::ValorCelda::texto("c"), tabro::ValorCelda::numero(x)});
    }
    d.tabla.filas = tabro::Filas(std::move(filas));
    return d;
}

Datos& datos() {
    static Datos d = construir();
    return d;
}

void perfil_velto(benchmark::State& state) {
    const tabro::TablaDatos& t = datos().tabla;
    for (auto _ : state) {
        auto p = tabro::calcular_perfil_columna(t, 1);
        benchmark::DoNotOptimize(p->q3);
    }
}
BENCHMARK(perfil_velto)->Name("perfil_numerico_1M/velto")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer: std::sort of a copy of the column's numbers (the copy is not timed).
void perfil_par(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> copia = datos().numeros;
        state.ResumeTiming();
        std::sort(copia.begin(), copia.end());
        benchmark::DoNotOptimize(copia.data());
    }
}
BENCHMARK(perfil_par)->Name("perfil_numerico_1M/par")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// A text column of `distintos` values drawn at random (client codes, most longer than a
// cell's own word), a number column beside it.
tabro::TablaDatos construir_textos(std::size_t distintos) {
    tabro::TablaDatos t;
    t.encabezados = {"importe", "cliente"};
    std::vector<tabro::Fila> filas;
    filas.reserve(kFilas);
    std::uint64_t s = 0x2545F4914F6CDD1DULL;
    for (std::size_t i = 0; i < kFilas; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        const std::size_t v = s % distintos;
        filas.push_back({tabro::ValorCelda::numero(static_cast<double>(i)),
                         tabro::ValorCelda::texto((v % 3 == 0 ? "C" : "cliente-") + std::to_string(v))});
    }
    t.filas = tabro::Filas(std::move(filas));
    return t;
}

void perfil_textos(benchmark::State& state, std::size_t distintos) {
    static std::vector<std::pair<std::size_t, tabro::TablaDatos>> tablas;
    auto it = std::find_if(tablas.begin(), tablas.end(), [&](const auto& e) { return e.first == distintos; });
    if (it == tablas.end()) it = tablas.insert(tablas.end(), {distintos, construir_textos(distintos)});
    for (auto _ : state) {
        auto p = tabro::calcular_perfil_columna(it->second, 1);
        benchmark::DoNotOptimize(p->valores_unicos);
    }
}
BENCHMARK_CAPTURE(perfil_textos, muchos, kFilas)
    ->Name("perfil_texto_1M/muchos_distintos")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(perfil_textos, pocos, 8)
    ->Name("perfil_texto_1M/pocos_distintos")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
