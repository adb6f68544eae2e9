// The designer's recompilation while typing: every keystroke in the code editor or the
// inspector compiles the template again over the loaded table. Over 200k rows x 20 columns
// with a data-quality section (every column profiled), a grouped table, indicators and a
// sample, a recompilation with the profiles learnt by the previous one must stay under
// 30 ms so that typing never stalls a frame. The first, cold compilation is shown beside it.
#include "velto_dossa_core/compilador.hpp"

#include "par.hpp"
#include "tabro_core/celda.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The report benchmarks' sales table at 200k rows, built once.
const tabro::TablaDatos& tabla_200k() {
    static const tabro::TablaDatos tabla = velto_bench::ventas_reporte(200000);
    return tabla;
}

dossa::PlantillaVdss plantilla_con_calidad(bool modo_codigo) {
    dossa::PlantillaVdss p =
        dossa::PlantillaVdss::predeterminada_por_tipo(dossa::EstiloPlantillaReporte::AuditoriaCalidad, tabla_200k());
    p.modo_codigo_latex = modo_codigo;
    if (modo_codigo)
        p.codigo_latex_documento =
            "\\section{Resumen}\nTotal: \\sum{Cifra0} en \\var{filas} filas.\n\\groupby{Texto0}{Cifra1}[10]\n\\table[12]\n";
    return p;
}

// One keystroke: the template changes, the table does not.
void teclear(benchmark::State& state, bool modo_codigo) {
    const tabro::TablaDatos& t = tabla_200k();
    dossa::PlantillaVdss p = plantilla_con_calidad(modo_codigo);
    dossa::CacheCompilacion cache;
    benchmark::DoNotOptimize(dossa::compilar_reporte(p, t, {}, cache));
    std::size_t n = 0;
    for (auto _ : state) {
        p.titulo += "x";
        if (modo_codigo) p.codigo_latex_documento += (++n % 2) ? "a" : "\n";
        benchmark::DoNotOptimize(dossa::compilar_reporte(p, t, {}, cache));
    }
}

void BM_recompilar_visual_200k(benchmark::State& state) { teclear(state, false); }
BENCHMARK(BM_recompilar_visual_200k)->Unit(benchmark::kMillisecond);

void BM_recompilar_codigo_200k(benchmark::State& state) { teclear(state, true); }
BENCHMARK(BM_recompilar_codigo_200k)->Unit(benchmark::kMillisecond);

// For reference: the same compilation with nothing learnt.
void BM_compilar_en_frio_200k(benchmark::State& state) {
    const tabro::TablaDatos& t = tabla_200k();
    const dossa::PlantillaVdss p = plantilla_con_calidad(false);
    for (auto _ : state) benchmark::DoNotOptimize(dossa::compilar_reporte(p, t, {}));
}
BENCHMARK(BM_compilar_en_frio_200k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
