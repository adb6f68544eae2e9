// velto_bench_planca_ui <case> <args>: the forms window's whole-process cases, through the window
// state's own actions in the headless toolkit context (no display), printing "name=value"
// lines as the other drivers do.
//
//   etiqueta F MB   writes F: the purchase requisition whose second field's label, help and
//                   first option are MB megabytes of words, and whose form name is as long
//   abrir F N       opens the form F as the window opens a file (its job, polled by the
//                   frames drawn meanwhile), then draws N frames of the capture view, N of
//                   the designer with the long field selected on its "Componente" tab, and N
//                   of the capture view with a long error in the
//                   status line. The resident size before it opened (residente_inicio), the
//                   document's size (documento), the process's peak resident size while it
//                   opened (pico_carga) and then while it drew (pico_cuadros), and the
//                   longest frame's seconds (cuadro_mas_largo, segundos)                 fields
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include <malloc.h>
#include <unistd.h>

#include "informe.hpp"
#include "planca_ui/app.hpp"
#include "velto_planca_core/plantillas.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/dialogos.hpp"

namespace {

using velto_bench::fallar;
using velto_bench::informar;
using velto_bench::pico_residente;

// `bytes` of words and spaces, a line break every 200 words.
std::string palabras(std::size_t bytes) {
    static constexpr std::string_view kPalabras[] = {"solicitud ", "de ", "compra ", "urgente ", "almacén ", "norte "};
    std::string s;
    s.reserve(bytes + 16);
    for (std::size_t i = 0; s.size() < bytes; ++i) {
        s += kPalabras[i % std::size(kPalabras)];
        if (i % 200 == 199) s += '\n';
    }
    s.resize(bytes);
    return s;
}

int escribir_etiqueta(const std::filesystem::path& ruta, std::size_t megas) {
    planca::ProyectoVplc p = planca::ProyectoVplc::desde_plantilla(planca::plantilla_requisicion_compra());
    const std::string largo = palabras(megas * 1'000'000);
    planca::CampoFormulario& campo = p.plantilla.campos.at(1);
    campo.etiqueta = largo;
    campo.ayuda = largo;
    p.plantilla.nombre = largo;
    for (planca::CampoFormulario& c : p.plantilla.campos) {
        if (!c.opciones.empty()) c.opciones.front() = largo;
    }
    if (auto r = p.guardar_archivo(ruta); !r) return fallar(r.error().mensaje());
    return 0;
}

int abrir(const std::filesystem::path& ruta, int cuadros) {
    const auto carpeta = std::filesystem::temp_directory_path() / ("velto_bench_planca_ui_" + std::to_string(getpid()));
    std::filesystem::create_directories(carpeta);
    setenv("APPDATA", carpeta.c_str(), 1);
    velto::ArnesImGui arnes(ImVec2(1600.0f, 1000.0f));
    auto app = std::make_unique<planca_ui::AppFormularios>(std::nullopt, carpeta / "config.json");
    app->dialogos = std::make_unique<velto::DialogosFalsos>();
    app->splash.activo = false;
    app->mostrar_bienvenida = false;
    double mas_largo = 0.0;
    const auto cuadro = [&] {
        const auto inicio = std::chrono::steady_clock::now();
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
        mas_largo = std::max(mas_largo, std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
    };
    cuadro();
    malloc_trim(0);
    informar("residente_inicio", velto_bench::residente());
    app->abrir_ruta(ruta);
    // The frames drawn while it loads poll the job as the window does, the one that installs
    // the form among them.
    while (app->trabajo) {
        cuadro();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (app->estado_es_error) return fallar(app->estado);
    const double pico_carga = pico_residente();
    malloc_trim(0);
    informar("residente_abierto", velto_bench::residente());
    velto_bench::reiniciar_pico();
    for (int i = 0; i < cuadros; ++i) cuadro();
    app->ir_a_disenador();
    app->seleccionar_componente(1);
    for (int i = 0; i < cuadros; ++i) cuadro();
    app->ir_a_captura();
    app->guardar_en(carpeta / "no" / "existe" / std::string(300, 'x') / "f.vplc");
    for (int i = 0; i < cuadros; ++i) cuadro();
    informar("documento", static_cast<double>(std::filesystem::file_size(ruta)));
    informar("pico_carga", pico_carga);
    informar("pico_cuadros", pico_residente());
    informar("cuadro_mas_largo", mas_largo);
    informar("segundos", mas_largo);
    informar("control", static_cast<double>(app->proyecto.plantilla.campos.size()));
    app.reset();
    std::filesystem::remove_all(carpeta);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "etiqueta" && argc == 4) return escribir_etiqueta(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (caso == "abrir" && argc == 4) return abrir(argv[2], std::atoi(argv[3]));
    return fallar("uso: velto_bench_planca_ui etiqueta <archivo> <MB> | abrir <archivo> <cuadros>");
}
