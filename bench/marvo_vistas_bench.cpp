// The control centre's views in the headless toolkit context, each case one whole frame's
// CPU time:
// - the telemetry section over a full local log of 1,500 events, the summary and the
//   filtered list recomputed in the frame (bound 0.5 ms);
// - the documentation viewer on a 20,000-line manual scrolled to the middle (bound 2 ms);
// - the packages section over an installation with a package source (bound 0.5 ms).
#include <benchmark/benchmark.h>

#if __has_include("ui/visor.hpp")

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "ui/visor.hpp"
#include "ui/vista_paquetes.hpp"
#include "ui/vista_telemetria.hpp"
#include "velto_ui_common/arnes.hpp"

namespace {

namespace fs = std::filesystem;

const velto::PaletaSuite kPaleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);

// Runs `ui` three times untimed and then once per iteration, so anything a view prepares in its
// first frames stays out of the result. The vertex counter describes the last frame drawn, not a
// sum; a sudden drop in it shows that a view stopped drawing its content.
void cuadros(benchmark::State& state, velto::ArnesImGui& arnes, const std::function<void()>& ui) {
    for (int i = 0; i < 3; ++i) arnes.cuadro_en_ventana(ui);
    for (auto _ : state) arnes.cuadro_en_ventana(ui);
    state.counters["vertices"] = arnes.datos_dibujo()->TotalVtxCount;
}

// Bound: 0.5 ms of CPU.
void cuadro_telemetria_1500(benchmark::State& state) {
    const char* modulos[] = {"Velto Marvo", "Velto Tabro", "Velto Vanta", "Velto Rivel", "Velto Dossa"};
    const char* acciones[] = {"inicio_sesion", "lanzar_modulo", "abrir_documento", "crash", "exportar"};
    std::vector<velto::EventoTelemetria> eventos;
    for (int i = 0; i < 1500; ++i) {
        velto::EventoTelemetria e;
        e.timestamp_utc = fmt::format("2026-03-{:02}T{:02}:{:02}:00Z", 1 + i % 28, i % 24, i % 60);
        e.equipo = "OFICINA-02";
        e.modulo = modulos[i % 5];
        // Dividing by 5 first makes the action change only after all five modules have had it, so
        // the 25 pairs appear equally, 60 times each. With i % 5 in both places each module would
        // have a single action. The "Velto Tabro" filter below matches 300 of the 1,500 events.
        e.accion = acciones[(i / 5) % 5];
        e.detalle = fmt::format("ventas_{}.csv", i);
        e.sincronizado_red = i % 3 == 0;
        eventos.push_back(std::move(e));
    }
    velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    const marvo::EntradaVistaTelemetria entrada{.eventos = eventos,
                                                .filtro_modulo = std::string_view("Velto Tabro"),
                                                .ruta_log = std::string_view("/home/ana/.config/telemetria_local.jsonl")};
    cuadros(state, arnes, [&] { benchmark::DoNotOptimize(marvo::mostrar_seccion_telemetria(entrada, kPaleta)); });
}
// Process CPU time counts the work of every thread, not just the one running the loop.
BENCHMARK(cuadro_telemetria_1500)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Bound: 2 ms of CPU.
void cuadro_visor_20k_lineas(benchmark::State& state) {
    marvo::DocumentoAyuda d;
    d.id = "manual";
    d.categoria = marvo::CategoriaDocumento::Manuales;
    for (int i = 0; i < 20000; ++i) {
        // Each block of ten lines has a heading, a list item, a quote and seven paragraphs, which
        // makes 2,000 sections and mixes the kinds of line throughout the document.
        switch (i % 10) {
            case 0: d.contenido += fmt::format("## Sección {}\n", i / 10); break;
            case 1: d.contenido += "- Un punto con **negrita** y `código`\n"; break;
            case 2: d.contenido += "> Una nota al margen\n"; break;
            default:
                d.contenido += fmt::format("Párrafo {} del manual, con texto suficiente para ocupar una línea larga "
                                           "de la vista del documento.\n", i);
        }
    }
    velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    marvo::EstadoVisorDocs estado;
    bool a_la_mitad = false;
    float fraccion = 0.0f;
    const auto ui = [&] {
        ImGui::BeginChild("cuerpo_documento", ImVec2(0.0f, 0.0f), false);
        // The middle can only be computed once `alturas` has entries, so the jump waits for them
        // and `a_la_mitad` keeps it from being repeated. ImGui applies SetScrollY at the window's
        // next Begin, so the new position shows one frame later; the warm-up frames in `cuadros`
        // leave room for both steps.
        if (!a_la_mitad && !estado.alturas.empty()) {
            float total = 0.0f;
            for (float a : estado.alturas) total += a;
            ImGui::SetScrollY(total / 2.0f);
            a_la_mitad = true;
        }
        marvo::dibujar_visor_documentos(estado, d, kPaleta, velto::color_modulo(velto::TipoModuloSuite::Marvo));
        // The lower limit of 1 avoids dividing by zero when the content fits and there is nothing
        // to scroll. A value near 0.5 confirms that the measured frames were drawn in the middle
        // of the manual.
        fraccion = ImGui::GetScrollY() / std::max(ImGui::GetScrollMaxY(), 1.0f);
        ImGui::EndChild();
    };
    cuadros(state, arnes, ui);
    state.counters["elementos_dibujados"] = static_cast<double>(estado.dibujados);
    state.counters["fraccion_desplazada"] = fraccion;
}
BENCHMARK(cuadro_visor_20k_lineas)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Bound: 0.5 ms of CPU.
void cuadro_paquetes(benchmark::State& state) {
    const fs::path raiz = fs::temp_directory_path() / "marvo_vistas_bench";
    // Clears what an interrupted run may have left, so both folders hold only the files created
    // below.
    fs::remove_all(raiz);
    const fs::path inst = raiz / "instalacion";
    const fs::path origen = raiz / "paquete";
    fs::create_directories(inst);
    fs::create_directories(origen);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before `refrescar` is called.
    for (const char* id : {"velto_marvo", "velto_tabro", "velto_vanta"}) std::ofstream(inst / id) << "x";
    for (const char* id : {"velto_rivel", "velto_dossa", "velto_ferzo", "velto_sulko"}) std::ofstream(origen / id) << "x";
    marvo::EstadoPaquetes paquetes;
    paquetes.carpeta_instalada = inst;
    paquetes.refrescar();
    paquetes.texto_origen = origen.string();
    paquetes.seleccion.modulos[4] = true;
    marvo::EstadoVistaPaquetes vista;
    // The view receives this by pointer in each frame, so it has to live until `cuadros` returns.
    const marvo::EntornoPaquetes entorno{std::nullopt, std::nullopt, false};
    velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    double ahora = 0.0;
    // Frames at 60 per second: the source search runs once a second, as in the window.
    cuadros(state, arnes, [&] {
        // Time advances by frames drawn, not by the real clock, so the share of frames that search
        // does not depend on the machine's speed: 600 frames are 10 seconds here, however long
        // they take.
        ahora += 1.0 / 60.0;
        benchmark::DoNotOptimize(marvo::dibujar_panel_paquetes(
            paquetes, vista, {.ahora = ahora, .entorno = &entorno}, kPaleta));
    });
    // Runs after the loop, so the deletion is not measured.
    fs::remove_all(raiz);
}
BENCHMARK(cuadro_paquetes)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

#endif

BENCHMARK_MAIN();
