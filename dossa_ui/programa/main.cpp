// Entry point of velto_dossa, the suite's report designer.
#include <memory>
#include <optional>
#include <string>

#include "dossa_ui/app.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

int main(int argc, char** argv) {
    // Declared first, so it goes last: after the window state (which joins its own job),
    // the threads handed to the process are stopped and joined before static objects go.
    velto::GuardiaTrabajos guardia_trabajos;
    velto::instalar_reporte_fallos("Velto Dossa");
    // The document to open, byte for byte; the rest of the command line is ignored.
    std::optional<std::string> ruta_inicial;
    if (argc > 1) ruta_inicial = std::string(argv[1]);
    const velto::IconoVentana icono = velto::crear_icono_ventana(velto::TipoModuloSuite::Dossa);
    const velto::OpcionesVentanaSuite opciones =
        velto::opciones_ventana_suite(460.0f, 260.0f, icono, velto::tam_pantalla_principal());
    std::unique_ptr<dossa_ui::AppReportes> app;
    return velto::ejecutar_ventana_suite(opciones, "Velto Dossa", [&](velto::ContextoVentana& ventana) {
        if (!app) app = dossa_ui::AppReportes::nueva(std::move(ruta_inicial));
        app->actualizar(ventana);
    });
}
