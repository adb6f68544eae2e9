// velto_bench_vanta_ui <case> <files...>: the dashboard program's whole-process cases, run
// through the window state's own actions without a window, printing "name=value" lines as
// the other drivers do (bench/comparar.py reads them).
//
//   abrir F    opens F as the window does (the load job, the executive dashboard installed,
//              the data plan applied) and computes the executive page's figures     rows
//
// Besides the seconds it prints the peak resident size over the start (pico_operacion) and
// the resident bytes the installed tables hold (bytes_tabla).
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

#include "informe.hpp"
#include "vanta_ui/app.hpp"

namespace {

int abrir(const char* ruta) {
    using velto_bench::informar;
    // The recent files go to a configuration of the benchmark's own.
    const std::filesystem::path carpeta =
        std::filesystem::temp_directory_path() / ("velto_bench_vanta_ui_" + std::to_string(getpid()));
    std::filesystem::create_directories(carpeta);
    const double antes = velto_bench::residente();
    velto_bench::reiniciar_pico();
    const velto_bench::Cronometro reloj;
    int filas = 0;
    {
        vanta_ui::AppTablero app(std::nullopt, carpeta / "config.json");
        app.abrir_archivo(ruta);
        while (app.trabajo) {
            if (!app.atender_trabajo()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!app.tabla_efectiva) return velto_bench::fallar(app.mensaje_estado);
        informar("segundos_carga", reloj.segundos());
        app.recalcular_vista();
        app.esperar_recalculo();
        reloj.informar_operacion();
        informar("pico_operacion", velto_bench::pico_residente() - antes);
        informar("bytes_tabla", velto_bench::residente() - antes);
        informar("tarjetas", static_cast<double>(app.resultados_widgets.size()));
        filas = static_cast<int>(app.filas_activas.size());
        informar("control", filas);
    }
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
    return filas > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "abrir" && argc == 3) return abrir(argv[2]);
    return velto_bench::fallar("uso: velto_bench_vanta_ui <caso> <archivos...> (véase bench/README.md)");
}
