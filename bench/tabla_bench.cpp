// The table at a million rows: resident memory against the CSV size of the same data,
// sorting by a text column against GNU sort, and the cost of one undo registration.
#include "par.hpp"

#include "tabro_core/historial.hpp"
#include "tabro_core/tabla.hpp"

#include <benchmark/benchmark.h>
#include <malloc.h>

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
    std::size_t bytes_csv = 0;
    std::size_t bytes_tabla = 0;
    std::string archivo_columna;  // the sorted column's text, one line per row, for `sort`
};

Datos construir() {
    Datos d;
    Aleatorio r;
    std::string columna;
    {
        // The CSV text is measured first and dropped before the table is built.
        std::string csv;
        csv.reserve(kFilas * 70);
        for (std::size_t i = 0; i < kFilas; ++i) {
            auto f = registro(r);
            for (std::size_t c = 0; c < kColumnas; ++c) {
                if (c) csv.push_back(',');
                csv += f[c];
            }
            csv.push_back('\n');
            columna += f[kColumnaTexto];
            columna.push_back('\n');
        }
        d.bytes_csv = csv.size();
    }
    d.archivo_columna = velto_bench::directorio_temporal() + "/columna.txt";
    velto_bench::escribir_archivo(d.archivo_columna, columna);
    columna = std::string();
    malloc_trim(0);

    const std::size_t antes = velto_bench::memoria_residente();
    r = Aleatorio{};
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
    malloc_trim(0);
    d.bytes_tabla = velto_bench::memoria_residente() - antes;
    return d;
}

Datos& datos() {
    static Datos d = construir();
    return d;
}

void memoria_1M(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(datos().tabla.filas.size());
    }
    state.counters["ratio_memoria"] = static_cast<double>(datos().bytes_tabla) / static_cast<double>(datos().bytes_csv);
    state.counters["MB_tabla"] = static_cast<double>(datos().bytes_tabla) / 1e6;
    state.counters["MB_csv"] = static_cast<double>(datos().bytes_csv) / 1e6;
}
BENCHMARK(memoria_1M)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ours sorts the whole table (all ten columns move) by the text column; the peer sorts the
// column's text alone, read from a file and written to /dev/null, case-folded and stable.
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
BENCHMARK(ordenar_velto)->Name("ordenar_texto_1M/velto")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void ordenar_par(benchmark::State& state) {
    if (!velto_bench::hay_programa("sort")) {
        state.SkipWithError("GNU sort no está instalado");
        return;
    }
    const std::string& archivo = datos().archivo_columna;
    for (auto _ : state) {
        int estado = velto_bench::ejecutar({"sort", "-s", "-f", archivo}, "/dev/null", "/dev/null", {"LC_ALL=C"});
        if (estado != 0) {
            state.SkipWithError("sort falló");
            break;
        }
    }
}
BENCHMARK(ordenar_par)->Name("ordenar_texto_1M/par")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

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
