// The Velto-TeX renderer over 1 MB of report markup, warm (the 50 ms target is measured cold,
// in a fresh process, by bench/proceso/dossa.cpp), and over texts of deep nesting of growing
// size, whose time must grow with the length (reported as O(N)).
#include "velto_tex.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Entrada = velto_bench::EntradaLatex;

Entrada& entrada() {
    static Entrada e = velto_bench::entrada_latex();
    return e;
}

void renderizar_1MB(benchmark::State& state) {
    Entrada& e = entrada();
    const std::string texto = velto_bench::documento_latex(1 << 20);
    for (auto _ : state) {
        auto elementos =
            dossa::renderizar_codigo_latex(texto, e.plantilla, e.tabla, e.enlaces, velto_bench::kCompletitudLatex);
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
        auto elementos = dossa::renderizar_codigo_latex(texto, e.plantilla, e.tabla, e.enlaces, velto_bench::kCompletitudLatex);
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
