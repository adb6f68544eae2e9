// The comparison window over a result of a million rows: one frame in which nothing
// changed, and one keystroke in the search box (the visible list filtered again).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "cotra_ui/app.hpp"
#include "velto_ui_common/arnes.hpp"

namespace {

constexpr std::size_t kFilas = 1'000'000;

// Every third row from row 0 is modified, giving 333,334 modified and 666,666 identical rows,
// which together make up total_comparadas. A modified row i goes from i to i + 1.5, so row 3 holds
// 3 against 4.5 and the stored difference of 1.5 agrees with both values.
cotra::ResultadoComparacion resultado_grande() {
    cotra::ResultadoComparacion r;
    r.columnas_comparadas = {"Clave", "Precio", "Estado"};
    r.filas.reserve(kFilas);
    for (std::size_t i = 0; i < kFilas; ++i) {
        cotra::FilaComparada f;
        f.clave = "SKU-" + std::to_string(i);
        f.fila_base = i;
        f.fila_comparada = i;
        if (i % 3 == 0) {
            f.estado = cotra::EstadoFila::Modificada;
            f.cambios.push_back(cotra::CambioCelda{1, tabro::ValorCelda::numero(static_cast<double>(i)),
                                                   tabro::ValorCelda::numero(static_cast<double>(i) + 1.5), 1.5, {}});
            ++r.modificadas;
        } else {
            ++r.identicas;
        }
        r.filas.push_back(std::move(f));
    }
    r.total_comparadas = kFilas;
    return r;
}

// Shared by both benchmarks, so the million rows are built once. The harness is declared before
// the app and is therefore destroyed after it.
struct Ventana {
    Ventana() {
        const auto carpeta = std::filesystem::temp_directory_path() / "cotra_bench_config";
        app = std::make_unique<cotra_ui::AppComparador>(std::nullopt, std::nullopt, carpeta / "config.json");
        app->dialogos.reset();
        app->splash.activo = false;
        app->mostrar_bienvenida = false;
        app->guardar_resultado(resultado_grande());
        // One decision per row: this length has to follow the size of the result stored just
        // above.
        app->decisiones.assign(kFilas, cotra::DecisionConciliacion::UsarA);
    }
    velto::ArnesImGui arnes;
    std::unique_ptr<cotra_ui::AppComparador> app;
};

Ventana& ventana() {
    static Ventana v;
    return v;
}

void BM_CuadroSinCambios(benchmark::State& state) {
    Ventana& v = ventana();
    // The search benchmark leaves its text in the shared window, so it is cleared and one untimed
    // frame absorbs that change.
    v.app->texto_busqueda.clear();
    v.arnes.cuadro([&] { v.app->actualizar(v.arnes.ventana); });
    for (auto _ : state) v.arnes.cuadro([&] { v.app->actualizar(v.arnes.ventana); });
}
BENCHMARK(BM_CuadroSinCambios)->Unit(benchmark::kMillisecond);

void BM_TeclaEnBusqueda(benchmark::State& state) {
    Ventana& v = ventana();
    v.app->texto_busqueda = "sku-1";
    (void)v.app->filas_visibles();  // the texts of the result are lower-cased once
    bool largo = false;
    for (auto _ : state) {
        // Alternating texts keep the filter changing between iterations. Of the keys, 111,111
        // begin with "sku-1" once lower-cased and 11,111 with "sku-12".
        v.app->texto_busqueda = largo ? "sku-12" : "sku-1";
        largo = !largo;
        benchmark::DoNotOptimize(v.app->filas_visibles().size());
    }
}
BENCHMARK(BM_TeclaEnBusqueda)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
