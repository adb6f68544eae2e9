// The Velto-TeX renderer over 1 MB of report markup (target: under 50 ms), and over texts of
// deep nesting of growing size, whose time must grow with the length (reported as O(N)).
#include "velto_dossa_core/latex.hpp"

#include "tabro_core/celda.hpp"
#include "tabro_engine/evaluador.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Entrada {
    dossa::PlantillaVdss plantilla;
    tabro::TablaDatos tabla;
    tabro::TablasEnlazadas enlaces;
};

// A sales table of 200 rows over 8 regions, as the report's data.
Entrada& entrada() {
    static Entrada e = [] {
        Entrada r;
        r.plantilla.titulo = "Reporte Ejecutivo";
        r.plantilla.autor = "Analista";
        r.tabla.nombre_archivo = "ventas.csv";
        r.tabla.encabezados = {"Region", "Ventas", "Margen"};
        for (int i = 0; i < 200; ++i) {
            r.tabla.filas.push_back({tabro::ValorCelda::texto("Region " + std::to_string(i % 8)),
                                     tabro::ValorCelda::numero(1000.0 + i * 37.5),
                                     tabro::ValorCelda::numero(i % 13 * 1.25)});
        }
        r.tabla.normalizar();
        return r;
    }();
    return e;
}

// Everything a report's markup holds: headings, styled paragraphs with symbols and inline
// formulas, lists, a table, a callout, display formulas, data macros and data tables.
const std::string kBloque =
    "\\subsection{Resultados de \\var{titulo}}\n"
    "Elaborado por \\textbf{\\var{autor}} sobre \\var{filas} registros de \\texttt{\\var{origen}}: el margen\n"
    "medio es \\emph{estable} y la variación $\\Delta = \\frac{x_{1} - x_{0}}{x_{0}} \\approx 3\\%$ queda\n"
    "por debajo del objetivo \\textcolor{#2563EB}{\\alpha \\le 5\\%}. % nota interna\n"
    "\n"
    "\\begin{itemize}\n"
    "  \\item Ventas totales: \\sum{Ventas} con promedio \\avg{Margen}\n"
    "  \\item Regiones con \\underline{crecimiento} sostenido \\checkmark\n"
    "\\end{itemize}\n"
    "\\begin{tabular}{lrr}\n"
    "Región & Ventas & Margen \\\\ \\hline\n"
    "Norte & 1,250.00 & 12.5 \\\\\n"
    "Sur & 980.50 & 9.75 \\\\\n"
    "\\end{tabular}\n"
    "\\begin{callout}[Riesgo de inventario]{advertencia}\n"
    "Tres sucursales quedan bajo el stock mínimo.\n"
    "\\end{callout}\n"
    "$$ \\sigma = \\sqrt{\\frac{\\sum (x_{i} - \\mu)^{2}}{n}} $$\n"
    "\\groupby{Region}{Ventas}[5]\n"
    "\\hrule\n"
    "\n";

std::string documento(std::size_t bytes) {
    std::string s;
    s.reserve(bytes + kBloque.size());
    while (s.size() < bytes) s += kBloque;
    return s;
}

void renderizar_1MB(benchmark::State& state) {
    Entrada& e = entrada();
    const std::string texto = documento(1 << 20);
    for (auto _ : state) {
        auto elementos = dossa::renderizar_codigo_latex(texto, e.plantilla, e.tabla, e.enlaces, 97.5);
        benchmark::DoNotOptimize(elementos.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texto.size()));
}
BENCHMARK(renderizar_1MB)->Name("renderizar_1MB_caliente")->UseRealTime()->Unit(benchmark::kMillisecond);

std::string repetir(std::string_view s, std::size_t n) {
    std::string r;
    r.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) r += s;
    return r;
}

// Deep nesting of each kind, N levels.
std::string anidado(int tipo, std::size_t n) {
    switch (tipo) {
        case 0: return "$$" + repetir("\\frac{", n) + "x" + repetir("}{y}", n) + "$$";
        case 1: return "$$" + repetir("\\sqrt{\\frac{1}{", n) + "x" + repetir("}}", n) + "$$";
        case 2: return repetir("\\textbf{", n) + "a" + repetir("}", n);
        case 3: return "\\section{" + repetir("{", n) + "T" + repetir("}", n) + "}";
        case 4: return repetir("\\textbf{\\var{", n);
        // Texts built to be slow: parts that the parent must read again, escaped braces that
        // become real braces inside every group.
        case 5: return "$$" + repetir("\\frac{\\le ", n) + "x" + repetir("}{y}", n) + "$$";
        default: return "\\begin{callout}{info}\n" + repetir("\\emph{\\\\{} ", n) + "\n\\end{callout}";
    }
}

void anidamiento(benchmark::State& state) {
    Entrada& e = entrada();
    const std::string texto = anidado(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        auto elementos = dossa::renderizar_codigo_latex(texto, e.plantilla, e.tabla, e.enlaces, 97.5);
        benchmark::DoNotOptimize(elementos.data());
    }
    state.SetComplexityN(state.range(1));
}
BENCHMARK(anidamiento)
    ->Name("anidamiento_fracciones")
    ->ArgsProduct({{0}, {25'000, 50'000, 100'000, 200'000}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(anidamiento)
    ->Name("anidamiento_raices_y_fracciones")
    ->ArgsProduct({{1}, {25'000, 50'000, 100'000, 200'000}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(anidamiento)
    ->Name("anidamiento_estilos")
    ->ArgsProduct({{2}, {25'000, 50'000, 100'000, 200'000}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(anidamiento)
    ->Name("anidamiento_grupos_en_titulo")
    ->ArgsProduct({{3}, {25'000, 50'000, 100'000, 200'000}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(anidamiento)
    ->Name("anidamiento_comandos_sin_cerrar")
    ->ArgsProduct({{4}, {25'000, 50'000, 100'000, 200'000}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(anidamiento)
    ->Name("anidamiento_fracciones_con_comandos")
    ->ArgsProduct({{5}, {25'000, 50'000, 100'000, 200'000}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(anidamiento)
    ->Name("anidamiento_llaves_escapadas")
    ->ArgsProduct({{6}, {25'000, 50'000, 100'000, 200'000}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
