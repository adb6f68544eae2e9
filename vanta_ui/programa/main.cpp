// Entry point of velto_vanta, the suite's dashboard program.
#include <memory>
#include <optional>
#include <string>

#include "vanta_ui/app.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

int main(int argc, char** argv) {
    // Declared first, so it goes last: after the window state (which joins its own job),
    // the threads handed to the process are stopped and joined before static objects go.
    velto::GuardiaTrabajos guardia_trabajos;
    velto::instalar_reporte_fallos("Velto Vanta");
    // The document to open, byte for byte; the rest of the command line is ignored.
    std::optional<std::string> ruta_inicial;
    if (argc > 1) ruta_inicial = argv[1];
    const velto::IconoVentana icono = velto::crear_icono_ventana(velto::TipoModuloSuite::Vanta);
    const velto::OpcionesVentanaSuite opciones =
        velto::opciones_ventana_suite(460.0f, 260.0f, icono, velto::tam_pantalla_principal());
    std::unique_ptr<vanta_ui::AppTablero> app;
    return velto::ejecutar_ventana_suite(opciones, "Velto Vanta", [&](velto::ContextoVentana& ventana) {
        if (!app) app = std::make_unique<vanta_ui::AppTablero>(std::move(ruta_inicial));
        app->actualizar(ventana);
    });
}
