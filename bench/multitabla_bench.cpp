// A left join of 1M rows with 100k rows on a text key, against sqlite3 doing the same join
// in memory with an index on the right key.
#include "par.hpp"

#include "tabro_core/multitabla.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace {

constexpr std::size_t kFilasIzquierda = 1'000'000;
constexpr std::size_t kFilasDerecha = 100'000;
// Left keys are drawn from 150k codes, so about two thirds of the left rows find a match.
constexpr std::size_t kCodigos = 150'000;

std::string codigo(std::size_t n) { return "sku-" + std::to_string(n); }

struct Datos {
    tabro::TablaDatos izquierda, derecha;
    std::string csv_izquierda, csv_derecha;
};

// Left: sku, cantidad, nota. Right: sku, nombre, precio. The same values go to the CSV files
// sqlite3 reads.
Datos construir() {
    Datos d;
    velto_bench::Aleatorio r;
    const std::string dir = velto_bench::directorio_temporal();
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
    d.csv_izquierda = dir + "/izquierda.csv";
    d.csv_derecha = dir + "/derecha.csv";
    velto_bench::escribir_csv(d.csv_izquierda, d.izquierda);
    velto_bench::escribir_csv(d.csv_derecha, d.derecha);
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
BENCHMARK(union_velto)->Name("union_izquierda_1M_100k/velto")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer loads both files into an in-memory database, indexes the right key and builds the
// joined table with CREATE TABLE AS SELECT; only that statement is timed (".timer on"). Keys
// are compared as stored (they are already trimmed and lower case, so the matches are ours).
void union_par(benchmark::State& state) {
    const Datos& d = datos();
    std::ostringstream sql;
    sql << "CREATE TABLE l(sku TEXT, cantidad REAL, nota TEXT);\n"
        << "CREATE TABLE r(sku TEXT, nombre TEXT, precio REAL);\n"
        << ".import --csv " << d.csv_izquierda << " l\n"
        << ".import --csv " << d.csv_derecha << " r\n"
        << "CREATE INDEX r_sku ON r(sku);\n"
        << ".timer on\n"
        << "CREATE TABLE u AS SELECT l.sku, l.cantidad, l.nota, r.nombre, r.precio"
        << " FROM l LEFT JOIN r ON r.sku = l.sku;\n"
        << ".timer off\n"
        << "SELECT count(*) FROM u;\n";
    velto_bench::medir_sqlite(state, "union", sql.str(), 1);
}
BENCHMARK(union_par)->Name("union_izquierda_1M_100k/par")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
