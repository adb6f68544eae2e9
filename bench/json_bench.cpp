// Reading and writing a sheet project of 1M x 10 cells against Python's json module.
// Reading: ProyectoVtbr::desde_json over the file's bytes (file read included) against
// `json.load(open(F))`. Writing: ProyectoVtbr::serializar and one write of the text to a
// file, against `json.dump(d, f, indent=2)` of the same structure already loaded in Python
// (only the dump is timed, by Python itself); neither side forces the file to disk.
// `guardar_vtbr_1M` times the real save (temporary file, fsync, rename) without a peer.
// VELTO_BENCH_FILAS changes the row count.
#include "par.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/proyecto.hpp"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::size_t filas_pedidas() {
    const char* v = std::getenv("VELTO_BENCH_FILAS");
    return v ? static_cast<std::size_t>(std::strtoull(v, nullptr, 10)) : 1'000'000;
}

constexpr std::array<std::string_view, 8> kCiudades{"Puebla", "Oaxaca", "Mérida", "León",
                                                    "Toluca", "Colima", "Morelia", "Saltillo"};

// Ten columns: texts, whole numbers, amounts, empties, booleans.
tabro::ProyectoVtbr proyecto(std::size_t filas) {
    tabro::ProyectoVtbr p;
    p.nombre = "bench";
    tabro::TablaDatos t;
    t.nombre_archivo = "datos.csv";
    t.encabezados = {"nombre", "id", "importe", "codigo", "extra", "ciudad", "tasa", "nota", "activo", "total"};
    t.tipos_columnas.assign(t.encabezados.size(), tabro::TipoColumna::Automatico);
    velto_bench::Aleatorio r;
    for (std::size_t i = 0; i < filas; ++i) {
        tabro::Fila f;
        f.reserve(10);
        f.push_back(tabro::ValorCelda::texto(velto_bench::palabra(r, 12)));
        f.push_back(tabro::ValorCelda::numero(static_cast<double>(1 + r.hasta(100000))));
        f.push_back(tabro::ValorCelda::numero(static_cast<double>(r.hasta(10000000)) / 100.0));
        f.push_back(tabro::ValorCelda::texto("A-" + std::to_string(1000 + r.hasta(9000))));
        f.push_back(r.hasta(10) < 7 ? tabro::ValorCelda::vacia()
                                    : tabro::ValorCelda::numero(static_cast<double>(r.hasta(500))));
        f.push_back(tabro::ValorCelda::texto(kCiudades[r.hasta(kCiudades.size())]));
        f.push_back(tabro::ValorCelda::numero(static_cast<double>(r.hasta(4)) + 0.25 * static_cast<double>(r.hasta(4))));
        f.push_back(r.hasta(2) ? tabro::ValorCelda::vacia() : tabro::ValorCelda::texto(velto_bench::palabra(r, 12)));
        f.push_back(tabro::ValorCelda::booleano(r.hasta(2) != 0));
        f.push_back(tabro::ValorCelda::numero(static_cast<double>(r.hasta(1000000)) * 1.1));
        t.filas.push_back(std::move(f));
    }
    p.tabla = std::move(t);
    return p;
}

struct Entrada {
    std::string archivo;
    std::size_t bytes = 0;
};

const Entrada& entrada() {
    static const Entrada e = [] {
        Entrada x;
        x.archivo = velto_bench::directorio_temporal() + "/proyecto.vtbr";
        auto p = proyecto(filas_pedidas());
        auto texto = p.serializar();
        x.bytes = texto->size();
        (void)tabro::escribir_archivo_atomico(x.archivo, *texto);
        return x;
    }();
    return e;
}

void leer_vtbr_1M_velto(benchmark::State& state) {
    const Entrada& e = entrada();
    for (auto _ : state) {
        auto bytes = tabro::leer_archivo(e.archivo);
        auto p = tabro::ProyectoVtbr::desde_json(*bytes);
        if (!p) {
            state.SkipWithError("el proyecto no se leyó");
            return;
        }
        benchmark::DoNotOptimize(p->tabla->filas.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * e.bytes));
}

void leer_vtbr_1M_par(benchmark::State& state) {
    const Entrada& e = entrada();
    if (!velto_bench::hay_programa("/usr/bin/python3")) {
        state.SkipWithError("falta /usr/bin/python3");
        return;
    }
    for (auto _ : state) {
        int r = velto_bench::ejecutar(
            {"/usr/bin/python3", "-c", "import json, sys; json.load(open(sys.argv[1]))", e.archivo});
        if (r != 0) state.SkipWithError("python3 falló");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * e.bytes));
}

void escribir_vtbr_1M_velto(benchmark::State& state) {
    const Entrada& e = entrada();
    auto p = tabro::ProyectoVtbr::desde_json(*tabro::leer_archivo(e.archivo));
    std::string salida = velto_bench::directorio_temporal() + "/salida.vtbr";
    for (auto _ : state) {
        auto inicio = std::chrono::steady_clock::now();
        auto texto = p->serializar();
        int fd = ::open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool ok = fd >= 0 && ::write(fd, texto->data(), texto->size()) == static_cast<ssize_t>(texto->size());
        if (fd >= 0) ::close(fd);
        auto fin = std::chrono::steady_clock::now();
        if (!ok) state.SkipWithError("no se escribió");
        state.SetIterationTime(std::chrono::duration<double>(fin - inicio).count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * e.bytes));
}

void guardar_vtbr_1M(benchmark::State& state) {
    const Entrada& e = entrada();
    auto p = tabro::ProyectoVtbr::desde_json(*tabro::leer_archivo(e.archivo));
    std::string salida = velto_bench::directorio_temporal() + "/guardado.vtbr";
    for (auto _ : state) {
        if (!p->guardar(salida)) state.SkipWithError("no se guardó");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * e.bytes));
}

// Python loads the document untimed, then times json.dump with indent=2 into a file and
// writes the seconds to its output.
void escribir_vtbr_1M_par(benchmark::State& state) {
    const Entrada& e = entrada();
    if (!velto_bench::hay_programa("/usr/bin/python3")) {
        state.SkipWithError("falta /usr/bin/python3");
        return;
    }
    std::string salida = velto_bench::directorio_temporal() + "/salida_python.json";
    std::string tiempo = velto_bench::directorio_temporal() + "/tiempo.txt";
    for (auto _ : state) {
        int r = velto_bench::ejecutar(
            {"/usr/bin/python3", "-c",
             "import json, sys, time\n"
             "d = json.load(open(sys.argv[1]))\n"
             "t = time.perf_counter()\n"
             "with open(sys.argv[2], 'w', encoding='utf-8') as f:\n"
             "    json.dump(d, f, indent=2, ensure_ascii=False)\n"
             "print(time.perf_counter() - t)\n",
             e.archivo, salida},
            "/dev/null", tiempo);
        auto texto = tabro::leer_archivo(tiempo);
        if (r != 0 || !texto) {
            state.SkipWithError("python3 falló");
            return;
        }
        state.SetIterationTime(std::strtod(texto->c_str(), nullptr));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * e.bytes));
}

}  // namespace

BENCHMARK(leer_vtbr_1M_velto)->Name("leer_vtbr_1M/velto")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(leer_vtbr_1M_par)->Name("leer_vtbr_1M/par")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(escribir_vtbr_1M_velto)->Name("escribir_vtbr_1M/velto")->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(escribir_vtbr_1M_par)->Name("escribir_vtbr_1M/par")->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(guardar_vtbr_1M)->Name("guardar_vtbr_1M")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
