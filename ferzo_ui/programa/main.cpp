// Entry point of velto_ferzo, the suite's connector program: PDF extraction, OCR, the
// universal converter and folder batches, with settings kept as .vfrz profiles.
#include <memory>
#include <optional>
#include <string>

#include "ferzo_ui/app.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

int main(int argc, char** argv) {
    // Declared first, so it goes last: after the window state (which joins its own job),
    // the threads handed to the process are stopped and joined before static objects go.
    velto::GuardiaTrabajos guardia_trabajos;
    velto::instalar_reporte_fallos("Velto Ferzo");
    // The first argument, byte for byte; the rest of the command line is ignored.
    std::optional<std::string> archivo_inicial;
    if (argc > 1) archivo_inicial = argv[1];
    const velto::IconoVentana icono = velto::crear_icono_ventana(velto::TipoModuloSuite::Ferzo);
    const velto::OpcionesVentanaSuite opciones =
        velto::opciones_ventana_suite(460.0f, 260.0f, icono, velto::tam_pantalla_principal());
    std::unique_ptr<ferzo_ui::AppConector> app;
    return velto::ejecutar_ventana_suite(opciones, "Velto Ferzo", [&](velto::ContextoVentana& ventana) {
        if (!app) app = std::make_unique<ferzo_ui::AppConector>(std::move(archivo_inicial));
        app->actualizar(ventana);
    });
}
