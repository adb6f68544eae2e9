// The report compiler and the PDF writer: the default template and the ready-made executive
// template compiled over 100k × 20 and 1M × 20 tables (targets: 50 ms and 500 ms for the
// default template), and a code-mode report of about 100 pages written as PDF (target:
// under 100 ms). The executive template profiles every column (quality section): its time is
// that of the table core's column profile.
#include "velto_dossa_core/compilador.hpp"
#include "velto_dossa_core/export_pdf.hpp"

#include "tabro_core/celda.hpp"

#include <benchmark/benchmark.h>

#include <charconv>
#include <map>
#include <string>

namespace {

// Sales rows: 5 text columns (region, branch, category, ...) and 15 numeric ones.
const tabro::TablaDatos& tabla(std::size_t filas) {
    static std::map<std::size_t, tabro::TablaDatos> cache;
    auto it = cache.find(filas);
    if (it != cache.end()) return it->second;
    tabro::TablaDatos t;
    t.nombre_archivo = "ventas.csv";
    for (int c = 0; c < 5; ++c) t.encabezados.push_back("Texto" + std::to_string(c));
    for (int c = 0; c < 15; ++c) t.encabezados.push_back("Cifra" + std::to_string(c));
    static const char* kRegiones[] = {"Norte", "Sur", "Centro", "Occidente", "Bajío", "Oriente", "Golfo", "Sureste"};
    for (std::size_t f = 0; f < filas; ++f) {
        std::vector<tabro::ValorCelda> celdas;
        celdas.reserve(20);
        celdas.push_back(tabro::ValorCelda::texto(kRegiones[f % 8]));
        for (std::size_t c = 1; c < 5; ++c) {
            char texto[8] = {'v'};
            const auto r = std::to_chars(texto + 1, texto + sizeof texto, (f * 7 + c) % 40);
            celdas.push_back(tabro::ValorCelda::texto(std::string_view(texto, std::size_t(r.ptr - texto))));
        }
        for (int c = 0; c < 15; ++c) celdas.push_back(tabro::ValorCelda::numero(double((f * 31 + c * 17) % 1000) * 1.25));
        t.filas.push_back(std::move(celdas));
    }
    return cache.emplace(filas, std::move(t)).first->second;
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
