// The connector window in the headless toolkit context:
// - a frame of the converter view over a 1,000,000-row table of 10 columns, CPU time (bound
//   2 ms; the preview builds at most 100 rows), and the first frame after the table changed
//   (its columns measured again);
// - a keystroke in "Prefijo:" over 10,000 listed files: the rename preview recomputed and
//   the frame that shows it (bound 10 ms).
#include <benchmark/benchmark.h>

#if __has_include("ferzo_ui/app.hpp")

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ferzo_ui/app.hpp"
#include "velto_ferzo_core/conversor.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/dialogos.hpp"

namespace {

using namespace ferzo_ui;

// Even columns hold numbers and odd ones text drawn from 1,000 distinct values: row 2, column 3
// gives (2 * 7 + 3) % 1000, so "valor 17".
tabro::TablaDatos tabla_grande() {
    std::vector<std::string> encabezados;
    for (int c = 0; c < 10; ++c) encabezados.push_back("Columna " + std::to_string(c + 1));
    tabro::TablaDatos t = ferzo::crear_tabla("grande.csv", std::move(encabezados), 0, tabro::TipoColumna::Automatico, "$");
    std::vector<tabro::ValorCelda> fila(10);
    for (std::size_t f = 0; f < 1'000'000; ++f) {
        for (std::size_t c = 0; c < 10; ++c) {
            fila[c] = c % 2 ? tabro::ValorCelda::texto("valor " + std::to_string((f * 7 + c) % 1000))
                            : tabro::ValorCelda::numero(static_cast<double>(f + c));
        }
        // The row buffer is copied, not moved, because the next pass assigns into its ten existing
        // cells by index.
        t.filas.push_back(fila);
    }
    return t;
}

std::unique_ptr<AppConector> app_lista() {
    const auto carpeta = std::filesystem::temp_directory_path() / "ferzo_ui_bench";
    std::filesystem::create_directories(carpeta);
    // APPDATA is redirected before the app is constructed, so anything its constructor reads from
    // there comes from the scratch folder. The setting stays in force for the whole process.
    setenv("APPDATA", carpeta.c_str(), 1);
    auto app = std::make_unique<AppConector>(std::nullopt, carpeta / "config.json");
    app->dialogos = std::make_unique<velto::DialogosFalsos>();
    app->splash.activo = false;
    app->mostrar_bienvenida = false;
    return app;
}

void cuadro_conversor_1M(benchmark::State& state) {
    auto app = app_lista();
    app->perfil.modo = ferzo::ModoTrabajoConector::ConversorUniversal;
    app->tabla = tabla_grande();
    velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    // Untimed frames take the cost of first creating the windows and measuring the columns,
    // leaving only steady frames in the loop.
    for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    for (auto _ : state) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
}
// CPU time is summed over the whole process, so work done on other threads counts too.
BENCHMARK(cuadro_conversor_1M)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void cuadro_tabla_nueva_1M(benchmark::State& state) {
    auto app = app_lista();
    app->perfil.modo = ferzo::ModoTrabajoConector::ConversorUniversal;
    app->tabla = tabla_grande();
    velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    for (auto _ : state) {
        // Cleared on every pass, since a single reset would make only the first timed frame
        // measure the columns again. The table itself stays in place, so building it is not timed.
        app->rejilla.medida_celda = nullptr;  // as a new table leaves it
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    }
}
BENCHMARK(cuadro_tabla_nueva_1M)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void tecla_prefijo_10k(benchmark::State& state) {
    auto app = app_lista();
    app->perfil.modo = ferzo::ModoTrabajoConector::Carpetas;
    app->carpetas_ver_renombrado = true;
    for (int i = 0; i < 10'000; ++i) {
        const std::string nombre = "Reporte de Ventas Sucursal " + std::to_string(i) + ".csv";
        // Entries go straight into the list; no files are created on disk.
        app->archivos_carpeta.push_back({"/datos/" + nombre, nombre, "csv", 2048});
    }
    app->recalcular_renombrado();
    velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    for (auto _ : state) {
        // The prefix gains one character per iteration and is never reset, so names grow slightly
        // longer as the run goes on. The preview is recomputed before the frame so that the frame
        // draws the new names.
        app->perfil.opciones_renombrado.prefijo += 'x';
        app->recalcular_renombrado();
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    }
}
BENCHMARK(tecla_prefijo_10k)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

#endif

// Kept outside the conditional so the program still has a main when the window's header is absent;
// it then registers no benchmarks.
BENCHMARK_MAIN();
