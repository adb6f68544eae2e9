// The forms window in the headless toolkit context over 100,000 records of 10 columns:
// - a frame of the capture view with the records panel, CPU time (bound 4 ms), with no
//   search and with a search that lists one row in ten;
// - saving one more record, the audit of every record included (bound 50 ms);
// - the frame right after such a save, with a search shown (bound 4 ms);
// - in the designer over 10,000 records, a character typed each frame into the selected
//   component's mask box, which revalidates the working record and audits every record
//   (bound 16 ms of CPU, every thread counted);
// - a form of 1,000 fields over 20,000 records (a table of 1,000 columns turned into a form):
//   the capture view's frame with the pointer moving over the records table, and a frame at
//   rest, which asks for no repaint (bound 4 ms each).
#include <benchmark/benchmark.h>

#if __has_include("planca_ui/app.hpp")

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <imgui_internal.h>

#include "cuadros.hpp"
#include "planca_ui/app.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/teclas.hpp"

namespace {

using namespace planca_ui;

constexpr std::size_t kFilas = 100'000;
constexpr std::size_t kFilasDisenador = 10'000;
constexpr std::size_t kColumnas = 10;

// A folio column, then texts and numbers.
tabro::TablaDatos tabla_registros(std::size_t filas = kFilas, std::size_t columnas = kColumnas) {
    std::vector<std::string> encabezados{"Folio"};
    for (std::size_t c = 1; c < columnas; ++c) encabezados.push_back("Dato " + std::to_string(c));
    tabro::TablaDatos t = tabro::TablaDatos::con_filas_vacias("registros.csv", std::move(encabezados), 0,
                                                              tabro::TipoColumna::Automatico, "$");
    std::vector<tabro::ValorCelda> fila(columnas);
    for (std::size_t f = 0; f < filas; ++f) {
        fila[0] = tabro::ValorCelda::texto("F-" + std::to_string(f));
        for (std::size_t c = 1; c < columnas; ++c) {
            fila[c] = c % 2 ? tabro::ValorCelda::texto("valor " + std::to_string((f * 7 + c) % 1000))
                            : tabro::ValorCelda::numero(static_cast<double>(f + c));
        }
        t.filas.push_back(fila);
    }
    return t;
}

std::unique_ptr<AppFormularios> app_con_registros(std::size_t filas = kFilas, std::size_t columnas = kColumnas) {
    const auto carpeta = std::filesystem::temp_directory_path() / "planca_ui_bench";
    std::filesystem::create_directories(carpeta);
    setenv("APPDATA", carpeta.c_str(), 1);
    auto app = std::make_unique<AppFormularios>(std::nullopt, carpeta / "config.json");
    app->dialogos = std::make_unique<velto::DialogosFalsos>();
    app->splash.activo = false;
    app->mostrar_bienvenida = false;
    app->instalar_resultado(
        ResultadoTrabajoFormulario::TablaExterna{carpeta / "registros.csv", tabla_registros(filas, columnas)});
    return app;
}

void cuadro_captura(benchmark::State& state, const char* busqueda) {
    auto app = app_con_registros();
    app->texto_busqueda = busqueda;
    velto::ArnesImGui arnes(ImVec2(1600.0f, 1000.0f));
    for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    if (app->proyecto.registros.filas.size() != kFilas) state.SkipWithError("la tabla no se instaló");
    for (auto _ : state) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
}
void cuadro_captura_100k_x_10(benchmark::State& state) { cuadro_captura(state, ""); }
void cuadro_captura_100k_x_10_busqueda(benchmark::State& state) { cuadro_captura(state, "valor 7"); }
BENCHMARK(cuadro_captura_100k_x_10)->Unit(benchmark::kMillisecond);
BENCHMARK(cuadro_captura_100k_x_10_busqueda)->Unit(benchmark::kMillisecond);

// Bound: 50 ms.
void guardar_registro_100k(benchmark::State& state) {
    auto app = app_con_registros();
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app->registro_actual[0] = "N-" + std::to_string(n++);
        state.ResumeTiming();
        app->guardar_registro();
    }
    if (app->proyecto.registros.filas.size() != kFilas + n) state.SkipWithError("el registro no se guardó");
}
BENCHMARK(guardar_registro_100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame that follows a save, with a search shown: the new row joins the kept search
// texts. Bound: 4 ms of CPU for the frame.
void cuadro_tras_guardar_100k(benchmark::State& state) {
    auto app = app_con_registros();
    app->texto_busqueda = "valor 7";
    velto::ArnesImGui arnes(ImVec2(1600.0f, 1000.0f));
    for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app->registro_actual[0] = "N-" + std::to_string(n++);
        app->guardar_registro();
        state.ResumeTiming();
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    }
}
BENCHMARK(cuadro_tras_guardar_100k)->Unit(benchmark::kMillisecond);

// The designer's property panel: the mask box of the folio field takes one character a
// frame. Bound: 16 ms of CPU for the frame, the audit's threads included.
void teclear_propiedad_10k(benchmark::State& state) {
    auto app = app_con_registros(kFilasDisenador);
    app->ir_a_disenador();
    app->seleccionar_componente(0);
    velto::ArnesImGui arnes(ImVec2(1600.0f, 1000.0f));
    for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    // The box taken for text input, as a click would take it.
    ImGuiWindow* panel = nullptr;
    for (ImGuiWindow* w : GImGui->Windows) {
        if (std::string_view(w->Name).find("planca_propiedades") != std::string_view::npos) panel = w;
    }
    if (panel == nullptr) {
        state.SkipWithError("sin panel de propiedades");
        return;
    }
    const ImGuiID caja = ImHashStr("##planca_prop_mascara", 0, panel->ID);
    arnes.cuadro([&] {
        GImGui->NavActivateInputId = caja;
        app->actualizar(arnes.ventana);
    });
    for (int i = 0; i < 2; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    // A mask of a usual length, which every folio of the records breaks; then a digit typed
    // and erased in turn, each keystroke in the timed frame.
    for (char c : std::string_view("SKU-99999")) arnes.caracter(static_cast<unsigned char>(c));
    arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    if (app->proyecto.plantilla.campos[0].mascara != "SKU-99999") state.SkipWithError("la máscara no cambió");
    bool escribir = true;
    for (auto _ : state) {
        if (escribir) {
            arnes.caracter('9');
        } else {
            arnes.tecla(velto::kTeclaRetroceso, true);
        }
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
        if (!escribir) {
            state.PauseTiming();
            arnes.tecla(velto::kTeclaRetroceso, false);
            arnes.cuadro([&] { app->actualizar(arnes.ventana); });
            state.ResumeTiming();
        }
        escribir = !escribir;
    }
    if (app->proyecto.plantilla.campos[0].mascara.size() > 10) state.SkipWithError("el retroceso no borró");
    if (app->auditoria.size() != kFilasDisenador) state.SkipWithError("la auditoría no siguió a la máscara");
    if (app->proyecto.registros.filas.size() != kFilasDisenador) state.SkipWithError("la tabla no se instaló");
}
BENCHMARK(teclear_propiedad_10k)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A form of 1,000 fields over 20,000 records in the capture view, on a 1600 x 1000 window.
// With `raton` the pointer crosses the records table a few points each frame; without it
// the pointer rests there and the frame must ask for no repaint. Bound: 4 ms of CPU a frame.
void cuadro_registros_1000_campos(benchmark::State& state, bool raton) {
    constexpr std::size_t kCampos = 1'000, kRegistros = 20'000;
    auto app = app_con_registros(kRegistros, kCampos);
    if (app->proyecto.plantilla.campos.size() != kCampos || app->proyecto.registros.filas.size() != kRegistros)
        state.SkipWithError("el formulario no se generó");
    velto::ArnesImGui arnes(ImVec2(1600.0f, 1000.0f));
    const auto cuadro = [&] { arnes.cuadro([&] { app->actualizar(arnes.ventana); }); };
    ImGuiWindow* panel = nullptr;
    for (int i = 0; i < 3; ++i) cuadro();
    for (ImGuiWindow* w : GImGui->Windows) {
        if (std::string_view(w->Name).find("planca_panel_registros") != std::string_view::npos) panel = w;
    }
    if (panel == nullptr) {
        state.SkipWithError("sin panel de registros");
        return;
    }
    // Over the table's body, under its header row.
    const ImVec2 base(panel->Pos.x + 40.0f, panel->Pos.y + 120.0f);
    velto_bench::medir_cuadros(state, arnes, cuadro, base, ImVec2(panel->Size.x - 80.0f, 200.0f), raton);
}
BENCHMARK_CAPTURE(cuadro_registros_1000_campos, raton, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cuadro_registros_1000_campos, quieto, false)->Unit(benchmark::kMillisecond);

}  // namespace

#endif

BENCHMARK_MAIN();
