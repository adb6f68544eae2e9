// A lookup column over 1M rows into a 100k-row linked table: BUSCARX([SKU], 'Catalogo',
// 'SKU', 'Precio') evaluated row by row (the key index built once in the operation) and
// the prices summed, against sqlite3 building an index on the catalogue's key and
// summing the prices of the same left join. Keys are distinct lower-case texts, so
// sqlite's binary comparison and our case-insensitive key text find the same rows;
// a fifth of the rows have no match (NULL in the join, empty for us).
#include "par.hpp"

#include "tabro_engine/evaluador.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr std::size_t kFilas = 1'000'000;
constexpr std::size_t kCatalogo = 100'000;

struct Datos {
    tabro::TablaDatos ventas;
    std::shared_ptr<const tabro::TablaDatos> catalogo;
    std::string csv_ventas;
    std::string csv_catalogo;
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
    const std::string dir = velto_bench::directorio_temporal();
    d.csv_ventas = dir + "/ventas.csv";
    d.csv_catalogo = dir + "/catalogo.csv";
    velto_bench::escribir_csv(d.csv_ventas, d.ventas);
    velto_bench::escribir_csv(d.csv_catalogo, *d.catalogo);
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
BENCHMARK(busqueda_velto)->Name("buscarx_1M_en_100k/velto")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer loads both tables into memory beforehand; the index creation and the join are
// timed (".timer on"), the sum of their times is the iteration's time.
void busqueda_par(benchmark::State& state) {
    const Datos& d = datos();
    std::ostringstream sql;
    sql << "CREATE TABLE v(sku TEXT, cantidad REAL);\n"
        << "CREATE TABLE c(sku TEXT, precio REAL, nombre TEXT);\n"
        << ".import --csv " << d.csv_ventas << " v\n"
        << ".import --csv " << d.csv_catalogo << " c\n"
        << ".timer on\n"
        << "CREATE INDEX c_sku ON c(sku);\n"
        << "SELECT sum(c.precio) FROM v LEFT JOIN c ON c.sku = v.sku;\n";
    velto_bench::medir_sqlite(state, "busqueda", sql.str(), 2);
}
BENCHMARK(busqueda_par)->Name("buscarx_1M_en_100k/par")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
