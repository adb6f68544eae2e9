// Entry point of velto_tabro, the suite's sheet program.
#include <filesystem>
#include <memory>
#include <optional>

#include "tabro_ui/app.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

int main(int argc, char** argv) {
    // Declared first, so it goes last: after the application (which joins its own job),
    // the threads handed to the process are stopped and joined before static objects go.
    velto::GuardiaTrabajos guardia_trabajos;
    velto::instalar_reporte_fallos("Velto Tabro");
    // The first argument after the program is the document to open, byte for byte;
    // the rest are ignored.
    std::optional<std::filesystem::path> ruta_inicial;
    if (argc > 1) ruta_inicial = std::filesystem::path(argv[1]);
    const velto::IconoVentana icono = velto::crear_icono_ventana(velto::TipoModuloSuite::Tabro);
    const velto::OpcionesVentanaSuite opciones =
        velto::opciones_ventana_suite(460.0f, 260.0f, icono, velto::tam_pantalla_principal());
    std::unique_ptr<tabro_ui::AppHoja> app;
    return velto::ejecutar_ventana_suite(opciones, "Velto Tabro", [&](velto::ContextoVentana& ventana) {
        if (!app) app = std::make_unique<tabro_ui::AppHoja>(std::move(ruta_inicial));
        app->actualizar(ventana);
    });
}
