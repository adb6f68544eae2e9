// Entry point of velto_planca, the suite's forms program: the window with the form designer
// and the guided capture.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "planca_ui/app.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

int main(int argc, char** argv) {
    // Declared first, so it goes last: after the window state (which joins its own job),
    // the threads handed to the process are stopped and joined before static objects go.
    velto::GuardiaTrabajos guardia_trabajos;
    velto::instalar_reporte_fallos("Velto Planca");
    const std::vector<std::string> argumentos(argv, argv + argc);
    // The document to open, byte for byte; the rest of the command line is ignored.
    std::optional<std::string> documento;
    if (argumentos.size() > 1) documento = argumentos[1];
    const velto::IconoVentana icono = velto::crear_icono_ventana(velto::TipoModuloSuite::Planca);
    const velto::OpcionesVentanaSuite opciones =
        velto::opciones_ventana_suite(460.0f, 260.0f, icono, velto::tam_pantalla_principal());
    std::unique_ptr<planca_ui::AppFormularios> app;
    return velto::ejecutar_ventana_suite(opciones, "Velto Planca", [&](velto::ContextoVentana& ventana) {
        if (!app) app = std::make_unique<planca_ui::AppFormularios>(std::move(documento));
        app->actualizar(ventana);
    });
}
