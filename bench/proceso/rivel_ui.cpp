// velto_bench_rivel_ui <case> <argument>: the automation window's whole-process cases, through the
// window state's own actions in the headless toolkit context (no display), printing
// "name=value" lines as the other drivers do (bench/hostiles.py reads them).
//
//   flujo N    a flow of N steps (a calculated column, then a filter keeping every row,
//              in turn) over a 10,000 x 10 project table, run as F5 runs it while frames are drawn
//              on the diagram tab; then four other nodes looked at in the preview panel,
//              each preview made again. The run's seconds (segundos), the peak resident
//              size over the start (pico_operacion) and what stays resident after it
//              (retenido)                                                       nodes run
//   datos C    writes into folder C flujo_apilado_100k.vrvl, 100,000 chained steps whose
//              cards all stand at one point, and flujo_separado_100k.vrvl, the same steps
//              laid out apart, eight to a row
//   abrir F    opens the flow document F as the window opens one, on the diagram tab of a
//              1920 x 1080 window: the seconds from the open to the end of the first frame
//              that draws it (segundos)                                          nodes
//   cuadro F   opens F the same way, then 120 frames with the pointer crossing the canvas:
//              the slowest frame's seconds (segundos) and the mean (segundos_medios); then,
//              the pointer at rest, whether a frame asks for a repaint or draws anything
//              new (reposo_dibuja), and the most vertices one draw list held in any of
//              those frames (vertices_lista)                                    nodes
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <unistd.h>

#include "../par.hpp"
#include "cuadro.hpp"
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

// With `apilado` every card stands at the same point.
rivel::FlujoVrvl flujo(std::size_t pasos, bool apilado = false) {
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
        n.pos_visual = apilado ? rivel::PosicionVisual{400.0f, 260.0f}
                               : rivel::PosicionVisual{static_cast<float>(40 + 300 * (i % 8)),
                                                       static_cast<float>(200 + 160 * (i / 8))};
        f.nodos.push_back(std::move(n));
    }
    f.reconectar_en_cadena();
    return f;
}

std::unique_ptr<rivel_ui::AppFlujos> ventana(const std::filesystem::path& carpeta) {
    setenv("APPDATA", carpeta.c_str(), 1);
    auto app = std::make_unique<rivel_ui::AppFlujos>(std::nullopt, carpeta / "config.json", carpeta / "tareas.json");
    app->dialogos = std::make_unique<velto::DialogosFalsos>();
    app->splash.activo = false;
    app->mostrar_bienvenida = false;
    return app;
}

std::filesystem::path carpeta_propia() {
    const auto carpeta = std::filesystem::temp_directory_path() / ("velto_bench_rivel_ui_" + std::to_string(getpid()));
    std::filesystem::create_directories(carpeta);
    return carpeta;
}

int datos(const std::filesystem::path& carpeta) {
    for (const bool apilado : {true, false}) {
        const auto ruta = carpeta / (apilado ? "flujo_apilado_100k.vrvl" : "flujo_separado_100k.vrvl");
        if (auto r = flujo(100'000, apilado).guardar_archivo(ruta); !r) return fallar(r.error().mensaje());
    }
    return 0;
}

// The flow document opened as the window opens one named to it, and drawn: the seconds to the
// end of its first frame, or with `cuadros` the frames that follow with the pointer moving.
int abrir(const std::filesystem::path& ruta, bool cuadros) {
    const auto carpeta = carpeta_propia();
    {
        velto::ArnesImGui arnes(ImVec2(1920.0f, 1080.0f));
        auto app = ventana(carpeta);
        const auto cuadro = [&] { arnes.cuadro([&] { app->actualizar(arnes.ventana); }); };
        cuadro();
        const velto_bench::Cronometro reloj;
        app->abrir_documento(ruta);
        cuadro();
        if (!cuadros) reloj.informar_operacion();
        if (app->flujo.nodos.empty()) return fallar(app->mensaje_estado);
        const auto lista_mayor = [&] {
            const ImDrawData* d = arnes.datos_dibujo();
            int mayor = 0;
            for (int i = 0; i < d->CmdListsCount; ++i) mayor = std::max(mayor, d->CmdLists[i]->VtxBuffer.Size);
            return mayor;
        };
        if (cuadros) {
            constexpr int kCuadros = 120;
            double peor = 0.0, suma = 0.0;
            int vertices = lista_mayor();
            // Over the canvas, below the toolbar and left of the side panels.
            for (int i = 0; i < kCuadros; ++i) {
                arnes.mover_raton(ImVec2(300.0f + static_cast<float>(i * 7 % 700), 200.0f + static_cast<float>(i * 5 % 500)));
                const double antes = velto_bench::segundos_reloj();
                cuadro();
                const double s = velto_bench::segundos_reloj() - antes;
                peor = std::max(peor, s);
                suma += s;
                vertices = std::max(vertices, lista_mayor());
            }
            for (int i = 0; i < 3; ++i) cuadro();
            const std::uint64_t anterior = velto_bench::huella(*arnes.datos_dibujo());
            cuadro();
            const bool pide = arnes.ventana.repintar_en.has_value() && *arnes.ventana.repintar_en < 0.5;
            const bool dibuja = pide || velto_bench::huella(*arnes.datos_dibujo()) != anterior;
            informar("segundos", peor);
            informar("segundos_medios", suma / kCuadros);
            informar("reposo_dibuja", dibuja ? 1.0 : 0.0);
            informar("vertices_lista", static_cast<double>(vertices));
            if (dibuja) return fallar("un cuadro en reposo pidió repintar o cambió lo dibujado");
            // Past it, a renderer without vertex offsets draws garbage.
            if (vertices >= 1 << 16) return fallar("una lista de dibujo pasó de 65.535 vértices");
        }
        informar("control", static_cast<double>(app->flujo.nodos.size()));
    }
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
    return 0;
}

int correr_flujo(std::size_t pasos) {
    const auto carpeta = carpeta_propia();
    velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    auto app = ventana(carpeta);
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
    if (caso == "datos" && argc == 3) return datos(argv[2]);
    if ((caso == "abrir" || caso == "cuadro") && argc == 3) return abrir(argv[2], caso == "cuadro");
    return fallar("uso: velto_bench_rivel_ui flujo <pasos> | datos <carpeta> | abrir <flujo.vrvl> | cuadro <flujo.vrvl>");
}
