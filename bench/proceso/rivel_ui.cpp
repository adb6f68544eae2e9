// velto_bench_rivel_ui <case> <n>: the automation window's whole-process cases, through the
// window state's own actions in the headless toolkit context (no display), printing
// "name=value" lines as the other drivers do (bench/hostiles.py reads them).
//
//   flujo N    a flow of N steps (a calculated column, then a filter keeping every row,
//              in turn) over a 10,000 x 10 project table, run as F5 runs it while frames are drawn
//              on the diagram tab; then four other nodes looked at in the preview panel,
//              each preview made again. The run's seconds (segundos), the peak resident
//              size over the start (pico_operacion) and what stays resident after it
//              (retenido)                                                       nodes run
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include <unistd.h>

#include "../par.hpp"
#include "informe.hpp"
#include "rivel_ui/app.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/dialogos.hpp"

#include <malloc.h>

namespace {

using velto_bench::fallar;
using velto_bench::informar;
using velto_bench::pico_residente;
using velto_bench::reiniciar_pico;
using velto_bench::residente;

rivel::FlujoVrvl flujo(std::size_t pasos) {
    rivel::FlujoVrvl f;
    f.nombre = "Largo";
    for (std::size_t i = 0; i < pasos; ++i) {
        rivel::NodoRivel n;
        const std::string numero = std::to_string(i + 1);
        n.id = std::string("n").append(numero);
        n.titulo = std::string("Paso ").append(numero);
        if (i % 2 == 0) {
            n.paso = {tabro::PasoReceta::AgregarColumnaCalculada{"id", "=[id] + 1", tabro::TipoColumna::Automatico}};
        } else {
            n.paso = {tabro::PasoReceta::FiltrarFormula{"=[importe] >= 0"}};
        }
        n.pos_visual = {static_cast<float>(40 + 300 * (i % 8)), static_cast<float>(200 + 160 * (i / 8))};
        f.nodos.push_back(std::move(n));
    }
    f.reconectar_en_cadena();
    return f;
}

int correr_flujo(std::size_t pasos) {
    const auto carpeta = std::filesystem::temp_directory_path() / ("velto_bench_rivel_ui_" + std::to_string(getpid()));
    std::filesystem::create_directories(carpeta);
    setenv("APPDATA", carpeta.c_str(), 1);
    velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    // The window's renderer draws a list of any length (OpenGL 3.2 and later): so many cards
    // and wires pass 16-bit indices.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    auto app = std::make_unique<rivel_ui::AppFlujos>(std::nullopt, carpeta / "config.json", carpeta / "tareas.json");
    app->dialogos = std::make_unique<velto::DialogosFalsos>();
    app->splash.activo = false;
    app->mostrar_bienvenida = false;
    app->tabla_entrada = std::move(*velto_bench::proyecto(10'000).tabla);
    app->flujo = flujo(pasos);
    app->nodo_seleccionado = app->flujo.nodos.back().id;
    const auto cuadro = [&] { arnes.cuadro([&] { app->actualizar(arnes.ventana); }); };
    cuadro();
    cuadro();
    malloc_trim(0);
    const double antes = residente();
    reiniciar_pico();
    const auto inicio = std::chrono::steady_clock::now();
    app->ejecutar_flujo_en_segundo_plano(std::nullopt);
    if (!app->trabajo) return fallar("la ejecución no empezó: " + app->mensaje_estado);
    while (app->trabajo) {
        cuadro();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    cuadro();
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    if (!app->resultado || !app->resultado->exito) return fallar(app->mensaje_estado);
    // Other nodes looked at: each preview made again while frames go on.
    for (const std::size_t i : {std::size_t{0}, pasos / 3, pasos / 2, pasos - 2}) {
        app->nodo_seleccionado = app->flujo.nodos[i].id;
        cuadro();
        app->previas.esperar(*app->resultado);
        cuadro();
        const rivel_ui::VistaPrevia v = rivel_ui::titulo_y_tabla_previa(*app, rivel_ui::puerto_previa_actual(*app));
        if (!v.tabla) return fallar("sin vista previa de " + app->flujo.nodos[i].id);
    }
    informar("segundos", segundos);
    informar("pico_operacion", pico_residente() - antes);
    malloc_trim(0);
    informar("retenido", residente() - antes);
    informar("control", static_cast<double>(app->resultado->registros.size()));
    std::filesystem::remove_all(carpeta);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "flujo" && argc == 3) return correr_flujo(static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10)));
    return fallar("uso: velto_bench_rivel_ui flujo <pasos>");
}
