// Entry point of velto_cotra, the suite's table comparison program.
#include <filesystem>
#include <memory>
#include <optional>

#include "cotra_ui/app.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

int main(int argc, char** argv) {
    // Declared first, so it goes last: after the window state (which joins its own job),
    // the threads handed to the process are stopped and joined before static objects go.
    velto::GuardiaTrabajos guardia_trabajos;
    velto::instalar_reporte_fallos("Velto Cotra");
    // A comparison document, or Base A then Comparada B, byte for byte; the rest is ignored.
    std::optional<std::filesystem::path> primero;
    std::optional<std::filesystem::path> segundo;
    if (argc > 1) primero = std::filesystem::path(argv[1]);
    if (argc > 2) segundo = std::filesystem::path(argv[2]);
    const velto::IconoVentana icono = velto::crear_icono_ventana(velto::TipoModuloSuite::Cotra);
    const velto::OpcionesVentanaSuite opciones =
        velto::opciones_ventana_suite(460.0f, 260.0f, icono, velto::tam_pantalla_principal());
    std::unique_ptr<cotra_ui::AppComparador> app;
    return velto::ejecutar_ventana_suite(opciones, "Velto Cotra", [&](velto::ContextoVentana& ventana) {
        if (!app) app = std::make_unique<cotra_ui::AppComparador>(std::move(primero), std::move(segundo));
        app->actualizar(ventana);
    });
}
