// Loading a 1M x 10 CSV (about 65 MB) into a table, against sqlite3's `.import` of the same
// file into an in-memory database. Both read the whole file, split it into records and
// fields and store typed values; sqlite3 stores them as text in a B-tree.
#include "par.hpp"

#include "tabro_core/cargadores.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kFilas = 1'000'000;

constexpr std::uint64_t kSemilla = 0x2545F4914F6CDD1DULL;

constexpr std::array<std::string_view, 8> kCiudades{"Puebla", "Oaxaca", "Mérida", "León",
                                                    "Toluca", "Colima", "Tepic", "Morelia"};

// Short texts, integers, decimals, empties and, in one record of a hundred, a quoted field.
const std::string& archivo_csv() {
    static const std::string ruta = [] {
        velto_bench::Aleatorio r(kSemilla);
        std::string csv = "nombre,cantidad,importe,codigo,opcional,ciudad,tasa,nota,activo,id\n";
        csv.reserve(kFilas * 68);
        for (std::size_t i = 0; i < kFilas; ++i) {
            csv += velto_bench::palabra(r);
            csv += ',' + std::to_string(1 + r.hasta(100000));
            csv += ',' + std::to_string(r.hasta(100000)) + '.' + std::to_string(10 + r.hasta(90));
            csv += ",A-" + std::to_string(1000 + r.hasta(9000));
            csv += ',' + (r.hasta(10) < 7 ? std::string() : std::to_string(r.hasta(500)));
            csv += ',';
            csv += kCiudades[r.hasta(kCiudades.size())];
            csv += ',' + std::to_string(r.hasta(4)) + '.' + std::to_string(25 * r.hasta(4));
            csv += ',' + (r.hasta(100) == 0 ? "\"con, coma\"" : r.hasta(2) ? std::string() : velto_bench::palabra(r));
            csv += r.hasta(2) ? ",si" : ",no";
            csv += ',' + std::to_string(r.hasta(1000000));
            csv += '\n';
        }
        std::string destino = velto_bench::directorio_temporal() + "/datos_1M.csv";
        velto_bench::escribir_archivo(destino, csv);
        return destino;
    }();
    return ruta;
}

void carga_csv_velto(benchmark::State& state) {
    const std::string& ruta = archivo_csv();
    for (auto _ : state) {
        auto tabla = tabro::cargar_tabla_csv(ruta, tabro::SeparadorPorDefecto::Coma);
        if (!tabla || tabla->filas.size() != kFilas) state.SkipWithError("carga fallida");
        benchmark::DoNotOptimize(tabla);
    }
}

void carga_csv_par(benchmark::State& state) {
    if (!velto_bench::hay_programa("sqlite3")) {
        state.SkipWithError("sqlite3 no está instalado");
        return;
    }
    const std::string& ruta = archivo_csv();
    for (auto _ : state) {
        int r = velto_bench::ejecutar({"sqlite3", ":memory:", ".import --csv " + ruta + " t"});
        if (r != 0) state.SkipWithError("sqlite3 falló");
    }
}

}  // namespace

BENCHMARK(carga_csv_velto)->Name("carga_csv_1M/velto")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(carga_csv_par)->Name("carga_csv_1M/par")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
