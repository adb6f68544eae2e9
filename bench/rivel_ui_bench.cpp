// The automation window in the headless toolkit context, each case one whole frame's CPU
// time unless it says otherwise:
// - an idle frame with the basic example loaded and run (bound 4 ms);
// - F5 over a 1M x 10 input table: the frame of the key press, which starts the run job
//   (the job's copy of the table shares its row blocks; bound one frame, 16 ms, aim 4 ms);
// - a 200-node flow, run once, on the diagram tab with its run badges (bound 4 ms);
// - the same flow with the inspector and the step sequence open and a node selected
//   (bound 4 ms);
// - the preview panel over a 1M x 50 input table (bound 2 ms);
// - typing into a script of 20,000 lines on the script tab, a character a frame (bound 4 ms);
// - typing into the function catalogue's search on the laboratory tab, a character a frame
//   (bound 1 ms);
// - a flow of 100,000 steps (as the script tab compiles them) on the diagram tab with every
//   panel open and a node selected: a frame with the pointer moving over the canvas, a frame
//   at rest, which asks for no repaint, and a click on a card, press and release frames
//   (bound 4 ms a frame).
#include <benchmark/benchmark.h>

#if __has_include("rivel_ui/app.hpp")

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <thread>

#include "clics_prueba.hpp"
#include "cuadros.hpp"
#include "rivel_ui/app.hpp"
#include "velto_rivel_core/script.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/teclas.hpp"

namespace {

using namespace rivel_ui;


tabro::TablaDatos tabla_grande(std::size_t filas, std::size_t columnas) {
    std::vector<std::string> encabezados{"Cantidad"};
    for (std::size_t c = 1; c < columnas; ++c) encabezados.push_back(std::string("c").append(std::to_string(c)));
    tabro::TablaDatos t = tabro::TablaDatos::con_filas_vacias("grande.csv", std::move(encabezados), 0,
                                                              tabro::TipoColumna::Automatico, "$");
    std::vector<tabro::ValorCelda> fila(columnas);
    for (std::size_t f = 0; f < filas; ++f) {
        for (std::size_t c = 0; c < columnas; ++c) fila[c] = tabro::ValorCelda::numero(static_cast<double>(f + c));
        t.filas.push_back(fila);
    }
    return t;
}

// `pasos` chained filters, each keeping every row.
rivel::FlujoVrvl flujo_de_filtros(std::size_t pasos) {
    std::string script;
    for (std::size_t i = 0; i < pasos; ++i) script += "FILTRAR_FORMULA [Cantidad] >= 0\n";
    auto f = rivel::compilar_script(script);
    if (!f) std::abort();
    f->nombre = "Banco";
    return std::move(*f);
}

void esperar_trabajo(AppFlujos& app) {
    while (app.trabajo) {
        if (!app.atender_trabajo()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

std::unique_ptr<AppFlujos> app_de_prueba() {
    const auto carpeta = std::filesystem::temp_directory_path() / "rivel_ui_bench";
    std::filesystem::create_directories(carpeta);
    setenv("APPDATA", carpeta.c_str(), 1);
    auto app = std::make_unique<AppFlujos>(std::nullopt, carpeta / "config.json", carpeta / "tareas_rivel.json");
    app->dialogos = std::make_unique<velto::DialogosFalsos>();
    app->carpeta_programas = carpeta / "programas";
    esperar_trabajo(*app);
    app->splash.activo = false;
    app->mostrar_bienvenida = false;
    return app;
}

// A 200-node flow over a small table, run once, the diagram tab shown.
std::unique_ptr<AppFlujos> app_200_nodos() {
    auto app = app_de_prueba();
    app->tabla_entrada = tabla_grande(200, 5);
    app->flujo = flujo_de_filtros(200);
    app->ejecutar_flujo_en_segundo_plano(std::nullopt);
    esperar_trabajo(*app);
    if (!app->resultado) std::abort();
    return app;
}

void cuadros(benchmark::State& state, velto::ArnesImGui& arnes, AppFlujos& app) {
    // The window's renderer draws lists past 64K vertices, as the program's own does.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    // The first frames lay the windows out.
    for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app.actualizar(arnes.ventana); });
    for (auto _ : state) arnes.cuadro([&] { app.actualizar(arnes.ventana); });
    // What the frame hands the renderer; past 65536 in one list a renderer without vertex
    // offsets cannot draw it.
    const ImDrawData* datos = arnes.datos_dibujo();
    int mayor = 0;
    for (int i = 0; i < datos->CmdListsCount; ++i) mayor = std::max(mayor, datos->CmdLists[i]->VtxBuffer.Size);
    state.counters["vertices"] = datos->TotalVtxCount;
    state.counters["vertices_lista_mayor"] = mayor;
}

// Bound: 4 ms of CPU.
void cuadro_demo_basico(benchmark::State& state) {
    velto::ArnesImGui arnes(ImVec2(1920.0f, 1080.0f));
    auto app = app_de_prueba();
    app->cargar_demo_basico();
    esperar_trabajo(*app);
    cuadros(state, arnes, *app);
}
BENCHMARK(cuadro_demo_basico)->Unit(benchmark::kMillisecond);

// Bound: the press frame under one frame (16 ms), better under 4 ms.
void f5_sobre_1m_x_10(benchmark::State& state) {
    velto::ArnesImGui arnes(ImVec2(1920.0f, 1080.0f));
    auto app = app_de_prueba();
    app->tabla_entrada = tabla_grande(1'000'000, 10);
    app->flujo = flujo_de_filtros(1);
    for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    for (auto _ : state) {
        arnes.tecla(velto::kTeclaF5, true);
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
        state.PauseTiming();
        if (!app->trabajo) state.SkipWithError("F5 no inició el trabajo");
        arnes.tecla(velto::kTeclaF5, false);
        esperar_trabajo(*app);
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
        state.ResumeTiming();
    }
}
BENCHMARK(f5_sobre_1m_x_10)->Unit(benchmark::kMillisecond)->Iterations(20);

// Bound: 4 ms of CPU, the diagram alone or with the inspector and the step sequence open
// and a node selected.
void cuadro_200_nodos(benchmark::State& state, bool paneles) {
    velto::ArnesImGui arnes(ImVec2(1920.0f, 1080.0f));
    auto app = app_200_nodos();
    app->mostrar_inspector = paneles;
    app->mostrar_pasos = paneles;
    if (paneles) app->nodo_seleccionado = app->flujo.nodos[100].id;
    else app->nodo_seleccionado.reset();
    cuadros(state, arnes, *app);
}
BENCHMARK_CAPTURE(cuadro_200_nodos, diagrama, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cuadro_200_nodos, inspector, true)->Unit(benchmark::kMillisecond);

// Bound: 2 ms of CPU.
void cuadro_vista_previa_1m_x_50(benchmark::State& state) {
    velto::ArnesImGui arnes(ImVec2(1920.0f, 1080.0f));
    auto app = app_de_prueba();
    app->tabla_entrada = tabla_grande(1'000'000, 50);
    app->mostrar_previa = true;
    if (titulo_y_tabla_previa(*app, puerto_previa_actual(*app)).tabla != &*app->tabla_entrada)
        state.SkipWithError("la vista previa no muestra la tabla de entrada");
    cuadros(state, arnes, *app);
}
BENCHMARK(cuadro_vista_previa_1m_x_50)->Unit(benchmark::kMillisecond);


// Clicks the text field `campo` of the window `ventana`, then times frames each preceded by
// `tecla(i)`, the input of the i-th keystroke; false when the field was not found.
bool teclear_en(benchmark::State& state, velto::ArnesImGui& arnes, AppFlujos& app, const char* ventana,
                const char* campo, const std::function<void(std::int64_t)>& tecla) {
    const auto cuadro = [&] { app.actualizar(arnes.ventana); };
    for (int i = 0; i < 3; ++i) arnes.cuadro(cuadro);
    const ImGuiWindow* w = velto::prueba::ventana_llamada(ventana);
    velto::prueba::Clicador clicador(arnes, cuadro);
    if (w == nullptr || !clicador.pulsar(ventana, velto::prueba::id_en(w, campo))) {
        state.SkipWithError("no se encontró el campo");
        return false;
    }
    std::int64_t i = 0;
    for (auto _ : state) {
        tecla(i++);
        arnes.cuadro(cuadro);
    }
    return true;
}

// Bound: 4 ms of CPU a frame.
void teclear_script_20k_lineas(benchmark::State& state) {
    velto::ArnesImGui arnes(ImVec2(1920.0f, 1080.0f));
    auto app = app_de_prueba();
    app->tabla_entrada = tabla_grande(200, 5);
    app->flujo = flujo_de_filtros(3);
    std::string script;
    for (int i = 0; i < 20'000; ++i) script += "FILTRAR_FORMULA [Cantidad] >= " + std::to_string(i % 97) + "\n";
    app->texto_script = std::move(script);
    app->script_editado = true;
    app->pestana = Pestana::Script;
    const std::size_t antes = app->texto_script.size();
    const auto letra = [&](std::int64_t i) { arnes.caracter('a' + static_cast<unsigned int>(i % 26)); };
    if (teclear_en(state, arnes, *app, "##rivel_script_desplazable", "##rivel_texto_script", letra) &&
        app->texto_script.size() != antes + state.iterations())
        state.SkipWithError("el editor no recibió el texto");
}
BENCHMARK(teclear_script_20k_lineas)->Unit(benchmark::kMillisecond);

// The search typed and erased again, "s", "su", "sum", "suma", "sum", ... "": every keystroke
// filters the whole catalogue anew. Bound: 1 ms of CPU a frame.
void teclear_busqueda_catalogo(benchmark::State& state) {
    velto::ArnesImGui arnes(ImVec2(1920.0f, 1080.0f));
    auto app = app_de_prueba();
    app->tabla_entrada = tabla_grande(200, 5);
    app->pestana = Pestana::Laboratorio;
    bool soltar = false;
    const auto tecla = [&](std::int64_t i) {
        // The key's release is a frame of its own, untimed.
        if (soltar) {
            state.PauseTiming();
            arnes.tecla(velto::kTeclaRetroceso, false);
            arnes.cuadro([&] { app->actualizar(arnes.ventana); });
            state.ResumeTiming();
        }
        soltar = false;
        const auto paso = static_cast<std::size_t>(i % 8);
        if (paso < 4) {
            arnes.caracter(static_cast<unsigned char>("suma"[paso]));
        } else {
            arnes.tecla(velto::kTeclaRetroceso, true);
            soltar = true;
        }
    };
    if (teclear_en(state, arnes, *app, "##rivel_lab_catalogo", "##rivel_busqueda_catalogo", tecla) &&
        app->busqueda_catalogo.size() > 4)
        state.SkipWithError("la búsqueda no recibió el texto");
}
BENCHMARK(teclear_busqueda_catalogo)->Unit(benchmark::kMicrosecond);

// A 100,000-step flow on the diagram tab, every panel open, the last node selected.
std::unique_ptr<AppFlujos> app_100k_pasos() {
    auto app = app_de_prueba();
    app->tabla_entrada = tabla_grande(200, 5);
    app->flujo = flujo_de_filtros(100'000);
    app->nodo_seleccionado = app->flujo.nodos.back().id;
    return app;
}

// The canvas's on-screen rectangle, after the first frames.
std::optional<std::pair<ImVec2, ImVec2>> rect_lienzo() {
    const ImGuiWindow* w = velto::prueba::ventana_llamada("##rivel_lienzo");
    if (w == nullptr) return std::nullopt;
    return std::pair{w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y)};
}

// The 100,000-step flow in a 1920 x 1080 window after its first frames, and the canvas's
// rectangle then (none when the canvas is not drawn).
struct Lienzo100k {
    velto::ArnesImGui arnes{ImVec2(1920.0f, 1080.0f)};
    decltype(app_100k_pasos()) app = app_100k_pasos();
    std::optional<std::pair<ImVec2, ImVec2>> rect;

    Lienzo100k() {
        for (int i = 0; i < 3; ++i) cuadro();
        rect = rect_lienzo();
    }
    void cuadro() {
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    }
};

// With `raton` the pointer crosses the canvas a few points each frame; without it the pointer
// rests on the canvas and the frame must ask for no repaint. Bound: 4 ms of CPU a frame.
void cuadro_100k_pasos(benchmark::State& state, bool raton) {
    Lienzo100k l;
    if (!l.rect) {
        state.SkipWithError("sin lienzo");
        return;
    }
    const auto& [p0, p1] = *l.rect;
    velto_bench::medir_cuadros(
        state, l.arnes, [&] { l.cuadro(); }, ImVec2(p0.x + 20.0f, p0.y + 20.0f),
        ImVec2(p1.x - p0.x - 40.0f, p1.y - p0.y - 40.0f), raton);
}
BENCHMARK_CAPTURE(cuadro_100k_pasos, raton, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cuadro_100k_pasos, quieto, false)->Unit(benchmark::kMillisecond);

// A click on a card of the 100,000-step flow: its press frame and its release frame, each
// timed; the card clicked turns in turn between two of the first row. Bound: 4 ms a frame.
void clic_tarjeta_100k_pasos(benchmark::State& state) {
    Lienzo100k l;
    if (!l.rect) {
        state.SkipWithError("sin lienzo");
        return;
    }
    auto& arnes = l.arnes;
    const auto& app = l.app;
    const auto& rect = l.rect;
    const auto cuadro = [&] { l.cuadro(); };
    // The middle of the first two cards, at the canvas's scroll of the first frames.
    const auto centro = [&](std::size_t k) {
        const rivel::PosicionVisual p = app->flujo.nodos[k].pos_visual;
        return ImVec2(rect->first.x + (p.x + kAnchoTarjeta / 2.0f) * app->zoom,
                      rect->first.y + (p.y + kAltoTarjeta / 2.0f) * app->zoom);
    };
    std::size_t k = 0;
    for (auto _ : state) {
        arnes.mover_raton(centro(k));
        cuadro();
        arnes.boton_raton(0, true);
        cuadro();
        arnes.boton_raton(0, false);
        cuadro();
        k = 1 - k;
    }
    if (app->nodo_seleccionado != app->flujo.nodos[1 - k].id) state.SkipWithError("el clic no eligió la tarjeta");
}
BENCHMARK(clic_tarjeta_100k_pasos)->Unit(benchmark::kMillisecond);

}  // namespace

#endif

BENCHMARK_MAIN();
