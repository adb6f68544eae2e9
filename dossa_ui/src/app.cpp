// The designer's state: start-up, the job slot, recompilation, recent files and the
// commands of the bars that are neither opening nor exporting.
#include "dossa_ui/app.hpp"

#include <utility>

#include "tabro_core/rutas.hpp"
#include "velto_servicios/lanzador.hpp"

namespace dossa_ui {

AppReportes::AppReportes(std::optional<fs::path> ruta_config_usuario)
    : config(ruta_config_usuario ? std::move(*ruta_config_usuario) : velto::ruta_config_usuario()) {
    // A missing or unreadable configuration gives the defaults, silently.
    velto::fijar_idioma_global(config->idioma);
    plantilla = dossa::PlantillaVdss::por_defecto();
    if (!plantilla.bloques.empty()) bloque_seleccionado = plantilla.bloques.front().id;
    acento_hex = plantilla.estilo_doc.acento_hex(plantilla.estilo);
    asistente = dossa::AsistenteReporte::por_defecto();
    carpeta_programas = velto::carpeta_programas_suite();
    dialogos = velto::crear_dialogos_archivo();
}

AppReportes::~AppReportes() = default;

std::unique_ptr<AppReportes> AppReportes::nueva(std::optional<std::string> ruta_inicial,
                                                std::optional<fs::path> ruta_config_usuario) {
    auto app = std::make_unique<AppReportes>(std::move(ruta_config_usuario));
    // The bridge document handed over by another program arrives here like any project.
    if (ruta_inicial) app->abrir_ruta(fs::path(std::move(*ruta_inicial)));
    return app;
}

bool AppReportes::rechazar_si_ocupado() {
    if (!trabajo) return false;
    mensaje_estado = std::string(kTextoEspera);
    return true;
}

void AppReportes::iniciar_trabajo(std::string titulo, std::string detalle, std::function<void(EmisorDossa&)> cuerpo) {
    // A body that throws ends as every program's job does: a crash report, and the slot's
    // text for a job without a result.
    trabajo.iniciar(std::move(titulo), std::move(detalle), [c = std::move(cuerpo)](EmisorDossa& e) { c(e); });
}

bool AppReportes::atender_trabajo() {
    return trabajo.atender([this](ResultadoTrabajo final) { aplicar_resultado_trabajo(std::move(final)); },
                           [this](std::string_view aviso) { mensaje_estado = aviso; });
}

void AppReportes::recompilar_si_hace_falta() {
    if (!recompilar) return;
    vista_previa.columnas_tablas.clear();
    if (tabla) {
        reporte_compilado = dossa::compilar_reporte(plantilla, *tabla, tablas_enlazadas, cache_compilacion);
    } else {
        reporte_compilado.reset();
    }
    recompilar = false;
}

void AppReportes::alternar_tema() {
    config->tema = config->tema == velto::TemaSuite::Oscuro ? velto::TemaSuite::Claro : velto::TemaSuite::Oscuro;
    marco.tema_aplicado.reset();
    (void)config.guardar();
}

void AppReportes::lanzar_programa(std::string_view id) {
    if (auto r = velto::lanzar_modulo_en(carpeta_programas, id, std::nullopt); !r) mensaje_estado = r.error();
}

void AppReportes::abrir_ayuda() {
    if (auto r = velto::abrir_ayuda_centro_control_en(carpeta_programas, "dossa"); !r) mensaje_estado = r.error();
}

void AppReportes::marcar_modificada() {
    plantilla_modificada = true;
    recompilar = true;
}

std::array<float, 4> AppReportes::color_fondo() const {
    const velto::ColorRgba c = PaletaDiseno::para_tema(config->tema).fondo_base;
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f, 1.0f};
}

}  // namespace dossa_ui
