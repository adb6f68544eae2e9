// Reading and writing a sheet project of 1M x 10 cells, warm (repeated in one process):
// ProyectoVtbr::desde_json over the file's bytes, ProyectoVtbr::serializar and one write of
// the text, and the real save (temporary file, fsync, rename). The comparison of both ways
// of writing with Python's json.dump(indent=2) is a whole-process case in bench/comparar.py.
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

// A missing variable gives one million rows, while text that strtoull cannot read as a number
// gives 0 rows, not the default.
std::size_t filas_pedidas() {
    const char* v = std::getenv("VELTO_BENCH_FILAS");
    return v ? static_cast<std::size_t>(std::strtoull(v, nullptr, 10)) : 1'000'000;
}

struct Entrada {
    std::string archivo;
    std::size_t bytes = 0;
};

// The static is filled by the first benchmark that asks for it, so the project is generated,
// serialised and written once and all three cases use the same file. `bytes` holds the length of
// that text, which the cases multiply by their iterations to report a byte rate.
const Entrada& entrada() {
    static const Entrada e = [] {
        Entrada x;
        x.archivo = velto_bench::directorio_temporal() + "/proyecto.vtbr";
        auto p = velto_bench::proyecto(filas_pedidas());
        auto texto = p.serializar();
        x.bytes = texto->size();
        (void)tabro::escribir_archivo_atomico(x.archivo, *texto);
        return x;
    }();
    return e;
}

// Each iteration times the file read as well as the parse, and also the release of `bytes` and
// `p`, which go out of scope inside the loop.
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

void escribir_vtbr_1M_velto(benchmark::State& state) {
    const Entrada& e = entrada();
    // Parsed before the loop, so neither the read nor the parse enters the measured time.
    auto p = tabro::ProyectoVtbr::desde_json(*tabro::leer_archivo(e.archivo));
    std::string salida = velto_bench::directorio_temporal() + "/salida.vtbr";
    for (auto _ : state) {
        // The clock covers serialising, opening, writing and closing. `texto` is freed at the end
        // of the loop body, after `fin` is taken, so its release is not counted.
        auto inicio = std::chrono::steady_clock::now();
        auto texto = p->serializar();
        int fd = ::open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // There is a single write call, so a short count is treated as a failure just like an
        // error.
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
        // The path stays the same, so from the second iteration on the save replaces the file left
        // by the previous one.
        if (!p->guardar(salida)) state.SkipWithError("no se guardó");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * e.bytes));
}

}  // namespace

BENCHMARK(leer_vtbr_1M_velto)->Name("leer_vtbr_1M_caliente")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// UseManualTime makes the library report the values given to SetIterationTime, so the two must be
// kept together.
BENCHMARK(escribir_vtbr_1M_velto)->Name("escribir_vtbr_1M_caliente")->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(guardar_vtbr_1M)->Name("guardar_vtbr_1M_caliente")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
