// Entry point of velto_rivel, the suite's visual automation program: the headless task
// mode when the command line names a scheduled task, else the window.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rivel_ui/app.hpp"
#include "rivel_ui/modo_tarea.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

int main(int argc, char** argv) {
    // Declared first, so it goes last: after the window state (which joins its own job),
    // the threads handed to the process are stopped and joined before static objects go.
    velto::GuardiaTrabajos guardia_trabajos;
    velto::instalar_reporte_fallos("Velto Rivel");
    const std::vector<std::string> argumentos(argv, argv + argc);
    if (auto pedida = rivel_ui::tarea_pedida(argumentos)) {
        // No window and no display in this mode.
        return rivel_ui::ejecutar_tarea_sin_ventana(*pedida, rivel::ruta_catalogo_tareas(), std::cerr);
    }
    // The document to open, byte for byte; the rest of the command line is ignored.
    std::optional<std::string> documento;
    if (argumentos.size() > 1) documento = argumentos[1];
    const velto::IconoVentana icono = velto::crear_icono_ventana(velto::TipoModuloSuite::Rivel);
    const velto::OpcionesVentanaSuite opciones =
        velto::opciones_ventana_suite(460.0f, 260.0f, icono, velto::tam_pantalla_principal());
    std::unique_ptr<rivel_ui::AppFlujos> app;
    return velto::ejecutar_ventana_suite(opciones, "Velto Rivel", [&](velto::ContextoVentana& ventana) {
        if (!app) app = std::make_unique<rivel_ui::AppFlujos>(std::move(documento));
        app->actualizar(ventana);
    });
}
