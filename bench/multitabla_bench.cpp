// A left join of 1M rows with 100k rows on a text key, warm (repeated joins in one process),
// for reference beside the whole-process comparison with sqlite3 (bench/comparar.py), which
// is the one that counts.
#include "par.hpp"

#include "tabro_core/multitabla.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kFilasIzquierda = 1'000'000;
constexpr std::size_t kFilasDerecha = 100'000;
// Left keys are drawn from 150k codes, so about two thirds of the left rows find a match.
constexpr std::size_t kCodigos = 150'000;

std::string codigo(std::size_t n) { return "sku-" + std::to_string(n); }

struct Datos {
    tabro::TablaDatos izquierda, derecha;
};

// Left: sku, cantidad, nota. Right: sku, nombre, precio.
Datos construir() {
    Datos d;
    velto_bench::Aleatorio r;
    d.izquierda.nombre_archivo = "ventas";
    d.izquierda.encabezados = {"sku", "cantidad", "nota"};
    d.derecha.nombre_archivo = "catalogo";
    d.derecha.encabezados = {"sku", "nombre", "precio"};
    for (std::size_t i = 0; i < kFilasIzquierda; ++i) {
        const std::string k = codigo(r.hasta(kCodigos));
        const auto cantidad = tabro::ValorCelda::numero(static_cast<double>(1 + r.hasta(50)));
        const std::string nota = r.hasta(3) == 0 ? "urgente" : "normal";
        d.izquierda.filas.push_back(
            {tabro::ValorCelda::texto(k), cantidad, tabro::ValorCelda::texto(nota)});
    }
    for (std::size_t i = 0; i < kFilasDerecha; ++i) {
        const std::string k = codigo(i * kCodigos / kFilasDerecha);
        const std::string nombre = "producto numero " + std::to_string(i);
        const auto precio = tabro::ValorCelda::numero(static_cast<double>(r.hasta(100000)) / 100);
        d.derecha.filas.push_back({tabro::ValorCelda::texto(k), tabro::ValorCelda::texto(nombre), precio});
    }
    return d;
}

Datos& datos() {
    static Datos d = construir();
    return d;
}

void union_velto(benchmark::State& state) {
    const Datos& d = datos();
    tabro::OpcionesUnion o;
    o.tipo_union = tabro::TipoUnion::Izquierda;
    for (auto _ : state) {
        auto r = tabro::unir_tablas(d.izquierda, d.derecha, o);
        benchmark::DoNotOptimize(r->filas_resultado);
        state.PauseTiming();
        { const auto descartar = std::move(r); }
        state.ResumeTiming();
    }
}
BENCHMARK(union_velto)->Name("union_izquierda_1M_100k_caliente")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
