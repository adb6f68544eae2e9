// Entry point of velto_sulko, the suite's SQL workbench.
#include <filesystem>
#include <memory>
#include <optional>

#include "sulko_ui/app.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

int main(int argc, char** argv) {
    // Declared first, so it goes last: the application's job is joined before the
    // process's own threads, and all of them before static objects go.
    velto::GuardiaTrabajos guardia_trabajos;
    velto::instalar_reporte_fallos("Velto Sulko");
    // The first argument after the program is the document to open; the rest are ignored.
    std::optional<std::filesystem::path> documento;
    if (argc > 1) documento = std::filesystem::path(argv[1]);
    const velto::IconoVentana icono = velto::crear_icono_ventana(velto::TipoModuloSuite::Sulko);
    const velto::OpcionesVentanaSuite opciones =
        velto::opciones_ventana_suite(460.0f, 260.0f, icono, velto::tam_pantalla_principal());
    std::unique_ptr<sulko_ui::AppSulko> app;
    return velto::ejecutar_ventana_suite(opciones, "Velto Sulko", [&](velto::ContextoVentana& ventana) {
        if (!app) app = std::make_unique<sulko_ui::AppSulko>(std::move(documento));
        app->update(ventana);
    });
}
