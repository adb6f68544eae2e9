// Entry point of velto_colvo, the suite's installer (also started as velto_uninstall).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "colvo_ui/app.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

// Starts the installer window: it reads the command line once, builds the app state on the first
// frame and then hands each frame to the app.
int main(int argc, char** argv) {
    // Declared first, so it is destroyed last, after app and the job it holds.
    velto::GuardiaTrabajos guardia_trabajos;
    velto::instalar_reporte_fallos("Velto Colvo");
    const std::vector<std::string> argumentos(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The name it was started under: velto_uninstall uninstalls.
    const std::string nombre = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string();
    auto leidos = colvo::leer_argumentos(argumentos, nombre);
    const velto::IconoVentana icono = velto::crear_icono_ventana(colvo::kModuloColor);
    const velto::OpcionesVentanaSuite opciones =
        velto::opciones_ventana_suite(460.0f, 260.0f, icono, velto::tam_pantalla_principal());
    std::unique_ptr<colvo::AppInstalador> app;
    return velto::ejecutar_ventana_suite(opciones, "Velto Colvo", [&](velto::ContextoVentana& ventana) {
        // Built on the callback's first call. leidos is moved out there, so the null test also
        // keeps it from being used twice.
        if (!app) app = std::make_unique<colvo::AppInstalador>(std::move(leidos), colvo::EntornoInstalador::actual());
        app->actualizar(ventana);
    });
}
