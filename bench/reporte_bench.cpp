// The report compiler and the PDF writer: the default template and the ready-made executive
// template compiled over 100k × 20 and 1M × 20 tables (targets: 50 ms and 500 ms for the
// default template), and a code-mode report of about 100 pages written as PDF (target:
// under 100 ms). The executive template profiles every column (quality section): its time is
// that of the table core's column profile.
#include "velto_dossa_core/compilador.hpp"
#include "velto_dossa_core/export_pdf.hpp"

#include "par.hpp"
#include "tabro_core/celda.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

// The report benchmarks' sales table, built once per size.
const tabro::TablaDatos& tabla(std::size_t filas) {
    static std::map<std::size_t, tabro::TablaDatos> cache;
    auto it = cache.find(filas);
    if (it != cache.end()) return it->second;
    return cache.emplace(filas, velto_bench::ventas_reporte(filas)).first->second;
}

void BM_compilar_por_defecto(benchmark::State& state) {
    const tabro::TablaDatos& t = tabla(std::size_t(state.range(0)));
    const dossa::PlantillaVdss p = dossa::PlantillaVdss::por_defecto();
    for (auto _ : state) benchmark::DoNotOptimize(dossa::compilar_reporte(p, t, {}));
}
BENCHMARK(BM_compilar_por_defecto)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_compilar_ejecutivo(benchmark::State& state) {
    const tabro::TablaDatos& t = tabla(std::size_t(state.range(0)));
    const dossa::PlantillaVdss p =
        dossa::PlantillaVdss::predeterminada_por_tipo(dossa::EstiloPlantillaReporte::EjecutivoCorporativo, t);
    for (auto _ : state) benchmark::DoNotOptimize(dossa::compilar_reporte(p, t, {}));
}
BENCHMARK(BM_compilar_ejecutivo)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Headings, paragraphs, lists, tables and code: about 100 pages once laid out.
void BM_pdf_modo_codigo_100_paginas(benchmark::State& state) {
    std::string codigo;
    for (int i = 0; i < 200; ++i) {
        codigo += "\\section{Capítulo " + std::to_string(i) + "}\n";
        codigo += "Texto del capítulo con \\textbf{cifras} y $\\alpha \\le \\beta$ que ocupa varias líneas para que el "
                  "párrafo se envuelva como en un informe real de varias páginas con datos (y paréntesis).\n\n";
        codigo += "\\begin{itemize}\n\\item Primero\n\\item Segundo\n\\end{itemize}\n";
        codigo += "\\table[12]\n";
        codigo += "\\begin{verbatim}\nSELECT region, SUM(ventas)\nFROM ventas\nGROUP BY region\n\\end{verbatim}\n";
    }
    dossa::PlantillaVdss p = dossa::PlantillaVdss::por_defecto();
    p.modo_codigo_latex = true;
    p.codigo_latex_documento = codigo;
    const dossa::ReporteCompilado r = dossa::compilar_reporte(p, tabla(200), {});
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string pdf = dossa::generar_pdf_reporte(r);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    const std::string pdf = dossa::generar_pdf_reporte(r);
    std::size_t paginas = 0;
    for (std::size_t i = pdf.find("/Type /Page "); i != std::string::npos; i = pdf.find("/Type /Page ", i + 1)) ++paginas;
    state.counters["paginas"] = double(paginas);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_pdf_modo_codigo_100_paginas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
