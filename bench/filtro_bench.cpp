// The row filter while the user types, over 1M rows x 10 columns (7 of words with some
// upper-case letters, 3 of numbers), every column searched, warm: ours searches the kept
// lower-cased texts (FiltroFilas, built once before the loop, as after the first key); the
// peer is a plain loop that lower-cases each cell into a std::string and calls find. The
// target is at most 30 ns per cell for ours; "ns_por_celda" reports it. The cost of
// building the kept texts after an edit is measured on its own.
#include "par.hpp"

#include "tabro_core/filtro_filas.hpp"
#include "tabro_core/numeros.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFilas = 1'000'000;
constexpr std::size_t kColumnas = 10;
constexpr double kCeldas = static_cast<double>(kFilas * kColumnas);
// What the user types, one key at a time: each frame filters once more.
const std::vector<std::string> kTecleado = {"q", "qu", "qux", "quxa"};

tabro::TablaDatos construir() {
    tabro::TablaDatos t;
    for (std::size_t j = 0; j < kColumnas; ++j) {
        std::string& nombre = t.encabezados.emplace_back("C");
        nombre += std::to_string(j + 1);
    }
    velto_bench::Aleatorio r;
    for (std::size_t i = 0; i < kFilas; ++i) {
        tabro::Fila f;
        f.reserve(kColumnas);
        for (std::size_t j = 0; j < kColumnas; ++j) {
            if (j % 4 == 3) {
                f.push_back(tabro::ValorCelda::numero(static_cast<double>(r.hasta(1'000'000)) / 100.0));
            } else {
                f.push_back(tabro::ValorCelda::texto(velto_bench::palabra(r, 9, true)));
            }
        }
        t.filas.push_back(std::move(f));
    }
    t.normalizar();
    return t;
}

const tabro::TablaDatos& tabla() {
    static const tabro::TablaDatos t = construir();
    return t;
}

void filtro_velto(benchmark::State& state) {
    const tabro::TablaDatos& t = tabla();
    tabro::FiltroFilas filtro;
    // The first key builds the texts; the rows must be those of the table's own filter.
    if (filtro.filtrar(t, std::nullopt, "x") != t.indices_filas_filtradas(std::nullopt, "x")) {
        state.SkipWithError("¡resultados distintos!");
        return;
    }
    std::size_t filas = 0;
    for (auto _ : state) {
        for (const std::string& texto : kTecleado) filas += filtro.filtrar(t, std::nullopt, texto).size();
    }
    benchmark::DoNotOptimize(filas);
    const double busquedas = static_cast<double>(state.iterations() * kTecleado.size());
    state.counters["ns_por_celda"] =
        benchmark::Counter(busquedas * kCeldas, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["filas"] = static_cast<double>(filas) / busquedas;
}
BENCHMARK(filtro_velto)->Name("filtro_1Mx10/velto")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer: ASCII lower-casing into a std::string per cell (numbers through their text),
// then find; a row stops at its first match.
void filtro_par(benchmark::State& state) {
    const tabro::TablaDatos& t = tabla();
    std::size_t filas = 0;
    for (auto _ : state) {
        for (const std::string& texto : kTecleado) {
            std::vector<std::size_t> r;
            std::size_t i = 0;
            for (const auto& fila : t.filas) {
                for (std::size_t j = 0; j < fila.size(); ++j) {
                    std::string s = fila[j].es_numero() ? tabro::numero_texto_plano(fila[j].como_numero())
                                                        : std::string(fila[j].como_texto());
                    std::transform(s.begin(), s.end(), s.begin(),
                                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                    if (s.find(texto) != std::string::npos) {
                        r.push_back(i);
                        break;
                    }
                }
                ++i;
            }
            filas += r.size();
        }
    }
    benchmark::DoNotOptimize(filas);
    const double busquedas = static_cast<double>(state.iterations() * kTecleado.size());
    state.counters["ns_por_celda"] =
        benchmark::Counter(busquedas * kCeldas, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["filas"] = static_cast<double>(filas) / busquedas;
}
BENCHMARK(filtro_par)->Name("filtro_1Mx10/par")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// After an edit: the kept texts are dropped and the next key builds them again.
void filtro_tras_edicion(benchmark::State& state) {
    const tabro::TablaDatos& t = tabla();
    tabro::FiltroFilas filtro;
    std::size_t filas = 0;
    for (auto _ : state) {
        filtro.invalidar();
        filas += filtro.filtrar(t, std::nullopt, "qux").size();
    }
    benchmark::DoNotOptimize(filas);
    state.counters["ns_por_celda"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCeldas,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(filtro_tras_edicion)
    ->Name("filtro_1Mx10_tras_edicion")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
