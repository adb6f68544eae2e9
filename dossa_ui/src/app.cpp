// The designer's state: start-up and the frame.
#include "dossa_ui/app_reportes.hpp"

#include <utility>

#include "dossa_ui/paneles.hpp"
#include "velto_ui_common/ventana.hpp"

namespace dossa_ui {

AppReportes::AppReportes(std::optional<fs::path> ruta_config_usuario)
    : ruta_config(ruta_config_usuario ? std::move(*ruta_config_usuario) : velto::ruta_config_usuario()) {
    plantilla = dossa::PlantillaVdss::por_defecto();
}

AppReportes::~AppReportes() = default;

std::unique_ptr<AppReportes> AppReportes::nueva(std::optional<std::string> ruta_inicial,
                                                std::optional<fs::path> ruta_config_usuario) {
    auto app = std::make_unique<AppReportes>(std::move(ruta_config_usuario));
    (void)ruta_inicial;
    return app;
}

void AppReportes::actualizar(velto::ContextoVentana& ventana) { (void)ventana; }

std::array<float, 4> AppReportes::color_fondo() const {
    if (config.tema == velto::TemaSuite::Claro) return {242.0f / 255.0f, 244.0f / 255.0f, 247.0f / 255.0f, 1.0f};
    return {18.0f / 255.0f, 22.0f / 255.0f, 28.0f / 255.0f, 1.0f};
}

}  // namespace dossa_ui
