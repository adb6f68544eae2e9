// The table at a million rows, warm: sorting by a text column and the cost of one undo
// registration. Memory and the sort beside a peer are whole-process cases (bench/comparar.py).
#include "par.hpp"

#include "tabro_core/historial.hpp"
#include "tabro_core/tabla.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr std::size_t kFilas = 1'000'000;
constexpr std::size_t kColumnas = 10;
constexpr std::size_t kColumnaTexto = 0;

constexpr std::array<std::string_view, 12> kCiudades{"Puebla", "Oaxaca", "Mérida", "León", "Toluca", "Colima",
                                                     "Tepic", "Durango", "Morelia", "Saltillo", "Celaya", "Tlaxcala"};

using velto_bench::Aleatorio;

std::string entero(std::uint64_t n) { return std::to_string(n); }

// One record of ten fields: short texts, integers, two-decimal amounts and empties.
std::array<std::string, kColumnas> registro(Aleatorio& r) {
    std::array<std::string, kColumnas> f;
    f[0] = velto_bench::palabra(r, 9, true);
    f[1] = entero(1 + r.hasta(100000));
    f[2] = entero(r.hasta(100000)) + "." + entero(10 + r.hasta(90));
    f[3] = "A-" + entero(1000 + r.hasta(9000));
    f[4] = r.hasta(10) < 7 ? "" : entero(r.hasta(500));
    f[5] = std::string(kCiudades[r.hasta(kCiudades.size())]);
    f[6] = entero(r.hasta(4)) + "." + entero(25 * r.hasta(4));
    f[7] = r.hasta(2) ? "" : velto_bench::palabra(r, 9, true);
    f[8] = r.hasta(2) ? "si" : "no";
    f[9] = entero(r.hasta(1000000));
    return f;
}

struct Datos {
    tabro::TablaDatos tabla;
};

Datos construir() {
    Datos d;
    Aleatorio r;
    for (std::size_t c = 0; c < kColumnas; ++c) {
        std::string nombre = "c";
        nombre += entero(c);
        d.tabla.agregar_columna(nombre);
    }
    for (std::size_t i = 0; i < kFilas; ++i) {
        auto f = registro(r);
        tabro::Fila fila;
        fila.reserve(kColumnas);
        for (const auto& campo : f) fila.push_back(tabro::parsear_numero_o_texto(campo));
        d.tabla.filas.push_back(std::move(fila));
    }
    return d;
}

Datos& datos() {
    static Datos d = construir();
    return d;
}

// Sorting the whole table (all ten columns move) by the text column, warm, for reference
// beside the whole-process comparison with sqlite3 sorting whole rows (bench/comparar.py).
void ordenar_velto(benchmark::State& state) {
    const tabro::TablaDatos& base = datos().tabla;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<tabro::TablaDatos> t(base);
        for (auto& fila : t->filas.mutables()) benchmark::DoNotOptimize(fila.size());
        state.ResumeTiming();
        t->ordenar_por_columna(kColumnaTexto, false);
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ordenar_velto)->Name("ordenar_texto_1M_caliente")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// One edit as the sheet does it: register the table, then change one cell.
void registrar_deshacer_1M(benchmark::State& state) {
    tabro::TablaDatos t = datos().tabla;
    tabro::HistorialCambios historial;
    Aleatorio r;
    for (auto _ : state) {
        historial.registrar(t);
        t.establecer_celda(r.hasta(kFilas), 1, "42");
    }
    const double bloques = static_cast<double>((kFilas + tabro::Filas::kBloque - 1) / tabro::Filas::kBloque);
    state.counters["ratio_bloques_compartidos"] = static_cast<double>(t.filas.bloques_compartidos()) / bloques;
}
BENCHMARK(registrar_deshacer_1M)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
