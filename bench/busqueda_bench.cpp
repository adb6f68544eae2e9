// A lookup column over 1M rows into a 100k-row linked table, warm: BUSCARX([SKU],
// 'Catalogo', 'SKU', 'Precio') evaluated row by row (the key index built once in the
// operation) and the prices summed; a fifth of the rows have no match. The comparison with
// sqlite3 (an index plus the equivalent left join) is a whole-process case in
// bench/comparar.py.
#include "par.hpp"

#include "tabro_engine/evaluador.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kFilas = 1'000'000;
constexpr std::size_t kCatalogo = 100'000;

struct Datos {
    tabro::TablaDatos ventas;
    std::shared_ptr<const tabro::TablaDatos> catalogo;
};

std::string sku(std::uint64_t i) { return "sku" + std::to_string(i); }

Datos construir() {
    Datos d;
    auto catalogo = std::make_shared<tabro::TablaDatos>();
    catalogo->encabezados = {"SKU", "Precio", "Nombre"};
    for (std::size_t i = 0; i < kCatalogo; ++i) {
        const auto precio = tabro::ValorCelda::numero(static_cast<double>(i % 997) + 0.5);
        catalogo->filas.push_back({tabro::ValorCelda::texto(sku(i)), precio, tabro::ValorCelda::texto("p")});
    }
    catalogo->normalizar();
    d.catalogo = catalogo;

    d.ventas.encabezados = {"SKU", "Cantidad"};
    velto_bench::Aleatorio r;
    for (std::size_t i = 0; i < kFilas; ++i) {
        const std::uint64_t clave = r.hasta(kCatalogo + kCatalogo / 4);  // some keys are missing
        d.ventas.filas.push_back({tabro::ValorCelda::texto(sku(clave)), tabro::ValorCelda::numero(1)});
    }
    d.ventas.normalizar();
    return d;
}

Datos& datos() {
    static Datos d = construir();
    return d;
}

// Ours: one operation as the sheet runs it: a fresh linked-tables context (empty cache),
// the formula evaluated on every row, the values summed.
void busqueda_velto(benchmark::State& state) {
    const Datos& d = datos();
    const auto arbol = tabro::parsear_formula("BUSCARX([SKU], 'Catalogo', 'SKU', 'Precio')");
    double suma = 0;
    for (auto _ : state) {
        tabro::TablasEnlazadas enlaces;
        enlaces.agregar("Catalogo", d.catalogo);
        tabro::EvaluacionEnFilas evaluacion(*arbol, d.ventas, enlaces);
        suma = 0;
        for (std::size_t fila = 0; fila < kFilas; ++fila) {
            const auto r = evaluacion.evaluar(fila);
            if (r && r->es_numero()) suma += r->como_numero();
        }
        benchmark::DoNotOptimize(suma);
    }
    state.counters["suma"] = suma;
}
BENCHMARK(busqueda_velto)->Name("buscarx_1M_en_100k_caliente")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
