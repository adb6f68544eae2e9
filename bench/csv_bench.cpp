// Loading a 1M x 10 CSV (about 58 MB) into a table, warm: repeated loads in one process, for
// reference beside the whole-process comparison with sqlite3 (bench/comparar.py), which is
// the one that counts.
#include "par.hpp"

#include "tabro_core/cargadores.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kFilas = 1'000'000;

const std::string& archivo_csv() {
    static const std::string ruta = [] {
        const std::string csv = velto_bench::csv_mixto(kFilas);
        std::string destino = velto_bench::directorio_temporal() + "/datos_1M.csv";
        velto_bench::escribir_archivo(destino, csv);
        return destino;
    }();
    return ruta;
}

void carga_csv_velto(benchmark::State& state) {
    const std::string& ruta = archivo_csv();
    for (auto _ : state) {
        auto tabla = tabro::cargar_tabla_csv(ruta, tabro::SeparadorPorDefecto::Coma);
        if (!tabla || tabla->filas.size() != kFilas) state.SkipWithError("carga fallida");
        benchmark::DoNotOptimize(tabla);
    }
}

}  // namespace

BENCHMARK(carga_csv_velto)->Name("carga_csv_1M_caliente")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
