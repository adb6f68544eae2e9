// Entry point of velto_marvo, the suite's control centre: programs, recents, templates,
// documentation, telemetry, versions, packages and settings.
#include <memory>
#include <string>
#include <vector>

#include "marvo_ui/app.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

int main(int argc, char** argv) {
    // Declared first, so it goes last: the threads handed to the process (the network jobs)
    // are stopped and joined before static objects go.
    velto::GuardiaTrabajos guardia_trabajos;
    velto::instalar_reporte_fallos("Velto Marvo");
    marvo_ui::devolver_memoria_al_liberar();
    const std::vector<std::string> argumentos(argv + (argc > 0 ? 1 : 0), argv + argc);
    const velto::IconoVentana icono = velto::crear_icono_ventana(velto::TipoModuloSuite::Marvo);
    const velto::OpcionesVentanaSuite opciones =
        velto::opciones_ventana_suite(460.0f, 260.0f, icono, velto::tam_pantalla_principal());
    std::unique_ptr<marvo_ui::AppCentro> app;
    return velto::ejecutar_ventana_suite(opciones, "Velto Marvo", [&](velto::ContextoVentana& ventana) {
        if (!app) app = std::make_unique<marvo_ui::AppCentro>(argumentos);
        app->actualizar(ventana);
    });
}
