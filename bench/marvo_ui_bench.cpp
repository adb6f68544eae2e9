// The control centre's template gallery in the headless toolkit context with 2,000
// templates, CPU time of a frame (bound 1 ms):
// - cuadro_galeria_2000_busqueda: a frame with a search text standing;
// - teclear_busqueda_galeria_2000: the search text changing every frame, as while typing
//   ("p", "pr", ... "presupuesto" and back), so every frame filters the whole list.
#include <benchmark/benchmark.h>

#if __has_include("marvo_ui/app.hpp")

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "marvo_ui/app.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/dialogos.hpp"

namespace {

using namespace marvo_ui;

constexpr std::size_t kPlantillas = 2000;

// Everything derives from the index, so each run gets the same list. Names starting with
// "Presupuesto anual" fall on multiples of 7, which makes 286 of the 2,000 (0, 7, ... 1995).
std::vector<marvo::PlantillaGaleria> galeria() {
    const char* categorias[] = {"Finanzas y Presupuestos", "Inventarios y Compras", "Seguimiento y Calendarios",
                                "BI y Reportes", "SQL y Auditoría", "Personalizado"};
    std::vector<marvo::PlantillaGaleria> g;
    for (std::size_t i = 0; i < kPlantillas; ++i) {
        marvo::PlantillaGaleria p;
        p.nombre = (i % 7 == 0 ? "Presupuesto anual " : "Control de almacén ") + std::to_string(i);
        p.descripcion = "Plantilla de archivo compatible con Velto Tabro, número " + std::to_string(i);
        p.categoria = categorias[i % std::size(categorias)];
        p.ruta = "/plantillas/p" + std::to_string(i) + ".csv";
        p.id_modulo = "velto_tabro";
        // The cast value cycles from 1 to 8, so 0 is not used.
        p.indice_modulo = static_cast<velto::TipoModuloSuite>(1 + i % 8);
        g.push_back(std::move(p));
    }
    return g;
}

std::unique_ptr<AppCentro> app_con_galeria() {
    const auto carpeta = std::filesystem::temp_directory_path() / "marvo_ui_bench";
    std::filesystem::create_directories(carpeta);
    // Set before the app is constructed, so that whatever it reads from APPDATA while starting
    // already points to the scratch folder.
    setenv("APPDATA", carpeta.c_str(), 1);
    auto app = std::make_unique<AppCentro>(std::vector<std::string>{}, carpeta / "config.json");
    app->dialogos = std::make_unique<velto::DialogosFalsos>();
    app->splash.activo = false;
    app->seccion = Seccion::Plantillas;
    app->fijar_galeria(galeria());
    return app;
}

void cuadro_galeria_2000_busqueda(benchmark::State& state) {
    auto app = app_con_galeria();
    app->busqueda_galeria = "presupuesto";
    velto::ArnesImGui arnes(ImVec2(1600.0f, 1000.0f));
    // Three untimed frames let first-frame work finish before the measurement.
    for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    // An error raised before the loop makes the library run no iterations, so a search without
    // results is reported instead of being timed as a very cheap frame.
    if (app->plantillas_visibles().empty()) state.SkipWithError("la búsqueda no halló plantillas");
    for (auto _ : state) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
}
BENCHMARK(cuadro_galeria_2000_busqueda)->Unit(benchmark::kMillisecond);

void teclear_busqueda_galeria_2000(benchmark::State& state) {
    auto app = app_con_galeria();
    const std::string palabra = "presupuesto";
    velto::ArnesImGui arnes(ImVec2(1600.0f, 1000.0f));
    for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    std::size_t paso = 0;
    for (auto _ : state) {
        // For 11 letters the cycle is 22 frames. Steps 0 to 10 give lengths 1 to 11, and steps 11
        // to 21 give 22 - n, that is 11 down to 1. The search text is therefore never empty, and
        // the full word and "p" each stand for two frames in a row. The letters are ASCII, so
        // substr cannot split a character.
        const std::size_t n = paso % (2 * palabra.size());
        app->busqueda_galeria = palabra.substr(0, n < palabra.size() ? n + 1 : 2 * palabra.size() - n);
        ++paso;
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    }
}
BENCHMARK(teclear_busqueda_galeria_2000)->Unit(benchmark::kMillisecond);

}  // namespace

#endif

BENCHMARK_MAIN();
