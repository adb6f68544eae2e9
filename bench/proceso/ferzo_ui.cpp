// velto_bench_ferzo_ui <case> <files...>: the connector window's whole-process cases, run
// through the window state's own actions and jobs without a window, printing "name=value"
// lines as the other drivers do (bench/comparar.py reads them).
//
//   datos D             writes into folder D (kept when there) exportar_100k.csv (100k x 10,
//                       texts and numbers)
//   exportar_xlsx F S   reads F as the window does (the convert job) and exports it as Excel to S
//                       (the export job)                                               rows
//   iniciar_exportacion S / iniciar_envio
//                       a 1M x 10 table built in memory; the seconds are the starter's call on
//                       the window's thread (the export to S, the hand-off to a program that
//                       is not there); the job then runs to its end untimed            rows
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "../par.hpp"
#include "ferzo_ui/app.hpp"
#include "informe.hpp"
#include "velto_ferzo_core/conversor.hpp"

namespace {

namespace fs = std::filesystem;
using velto_bench::entero;
using velto_bench::fallar;
using velto_bench::informar;

// The window state with a configuration and a private folder of the benchmark's own.
std::unique_ptr<ferzo_ui::AppConector> app_propia() {
    const fs::path carpeta = fs::temp_directory_path() / ("velto_bench_ferzo_ui_" + std::to_string(getpid()));
    fs::create_directories(carpeta);
    setenv("XDG_CACHE_HOME", carpeta.c_str(), 1);
    auto app = std::make_unique<ferzo_ui::AppConector>(std::nullopt, carpeta / "config.json");
    app->dialogos = std::make_unique<velto::DialogosFalsos>();
    app->carpeta_programas = carpeta / "programas";
    return app;
}

void esperar(ferzo_ui::AppConector& app) {
    while (app.trabajo) {
        if (!app.atender_trabajo()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

int datos(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path ruta = dir / "exportar_100k.csv";
    if (fs::exists(ruta)) return 0;
    velto_bench::Aleatorio r(0x510E527FADE682D1ULL);
    std::string csv = "id,cliente,ciudad,cantidad,importe,tasa,codigo,activo,nota,total\n";
    for (std::size_t i = 0; i < 100'000; ++i) {
        csv += entero(i) + ",Cliente " + velto_bench::palabra(r, 6) + ',';
        csv += velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())];
        csv += ',' + entero(r.hasta(500)) + ',' + entero(r.hasta(100000)) + '.' + entero(10 + r.hasta(90));
        csv += ",0." + entero(100 + r.hasta(900)) + ",C-" + entero(10000 + r.hasta(90000));
        csv += r.hasta(2) ? ",si" : ",no";
        csv += ",nota " + velto_bench::palabra(r, 10) + ',' + entero(r.hasta(1000000)) + '\n';
    }
    velto_bench::escribir_archivo(ruta.string(), csv);
    return 0;
}

int exportar_xlsx(const fs::path& entrada, const fs::path& salida) {
    const velto_bench::Cronometro reloj;
    auto app = app_propia();
    app->abrir_ruta(entrada);
    esperar(*app);
    if (!app->tabla) return fallar(app->estado);
    app->exportar_tabla_en(ferzo::FormatoSalidaConector::Excel, salida);
    esperar(*app);
    if (!app->estado.starts_with("Exportado correctamente")) return fallar(app->estado);
    reloj.informar_operacion();
    informar("control", static_cast<double>(app->tabla->filas.size()));
    return 0;
}

tabro::TablaDatos tabla_1m() {
    std::vector<std::string> encabezados;
    for (int c = 0; c < 10; ++c) encabezados.push_back("columna_" + std::to_string(c));
    tabro::TablaDatos t = tabro::TablaDatos::con_filas_vacias("ventas.csv", std::move(encabezados), 0,
                                                              tabro::TipoColumna::Automatico, "$");
    std::vector<tabro::ValorCelda> fila(10);
    for (std::size_t f = 0; f < 1'000'000; ++f) {
        for (std::size_t c = 0; c < 10; ++c) {
            if (c % 3 == 0) {
                std::string texto = "v";
                texto += std::to_string((f * 7 + c) % 5000);
                fila[c] = tabro::ValorCelda::texto(std::move(texto));
            } else {
                fila[c] = tabro::ValorCelda::numero(static_cast<double>(f + c));
            }
        }
        t.filas.push_back(fila);
    }
    return t;
}

int iniciar(bool envio, const fs::path& salida) {
    auto app = app_propia();
    app->splash.activo = false;
    app->tabla = tabla_1m();
    const velto_bench::Cronometro reloj;
    if (envio) {
        app->enviar_tabla_a_modulo("velto_tabro", "Velto Tabro");
    } else {
        app->exportar_tabla_en(ferzo::FormatoSalidaConector::Csv, salida);
    }
    reloj.informar_operacion();
    if (!app->trabajo) return fallar(app->estado);
    esperar(*app);
    informar("control", static_cast<double>(app->tabla->filas.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "datos" && argc == 3) return datos(argv[2]);
    if (caso == "exportar_xlsx" && argc == 4) return exportar_xlsx(argv[2], argv[3]);
    if (caso == "iniciar_exportacion" && argc == 3) return iniciar(false, argv[2]);
    if (caso == "iniciar_envio" && argc == 2) return iniciar(true, {});
    return fallar("uso: velto_bench_ferzo_ui <caso> <archivos...> (véase bench/README.md)");
}
