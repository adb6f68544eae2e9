// The status bar: the status text, the selection's figures, the zoom control and where
// the user is.
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

constexpr float kZoomMinimo = 0.65f;
constexpr float kZoomMaximo = 2.0f;

// The zoom buttons; the new value when one was pressed.
std::optional<float> mostrar_zoom_barra_estado(float zoom) {
    std::optional<float> nuevo;
    if (ImGui::SmallButton("-")) nuevo = zoom - 0.1f;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Alejar tabla");
    ImGui::SameLine();
    const std::string porcentaje = std::to_string(static_cast<int>(std::lround(zoom * 100.0f))) + "%";
    if (ImGui::SmallButton(porcentaje.c_str())) nuevo = 1.0f;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Restablecer zoom a 100%%");
    ImGui::SameLine();
    if (ImGui::SmallButton("+")) nuevo = zoom + 0.1f;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Acercar tabla");
    return nuevo;
}

}  // namespace

const char* nombre_pestana(tabro::PestanaActiva pestana) {
    switch (pestana) {
        case tabro::PestanaActiva::DatosYLimpieza: return "Datos y Limpieza";
        case tabro::PestanaActiva::EstadisticasYGraficas: return "Estadísticas y Gráficas";
        case tabro::PestanaActiva::Automatizacion: return "Automatización";
        case tabro::PestanaActiva::ReportesYExportacion: return "Reportes y Exportación";
    }
    return "Datos y Limpieza";
}

void dibujar_barra_estado(AppHoja& app, const velto::PaletaSuite& paleta) {
    ImGui::Separator();
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(app.mensaje_estado, 12.5f, velto::EstiloFuente::Normal, paleta.texto, false);
    if (app.seleccion_multiple.size() > 1 && app.resumen_seleccion) {
        const tabro::ResumenSeleccion& r = *app.resumen_seleccion;
        std::string sel = "Sel: " + std::to_string(r.celdas) + " celdas";
        if (r.suma) sel += fmt::format(" | Suma: {:.2f}", *r.suma);
        if (r.promedio) sel += fmt::format(" | Prom: {:.2f}", *r.promedio);
        ImGui::SameLine();
        ImGui::TextDisabled("|");
        ImGui::SameLine();
        velto::texto_estilo(sel, 12.5f, velto::EstiloFuente::Normal, paleta.acento, false);
    }

    std::string lugar = nombre_pestana(app.pestana_activa);
    if (app.ruta_proyecto) {
        if (auto nombre = tabro::nombre_archivo_unicode(*app.ruta_proyecto)) lugar = "Proyecto: " + *nombre + "  •  " + lugar;
    }
    const ImGuiStyle& estilo = ImGui::GetStyle();
    const std::string porcentaje = std::to_string(static_cast<int>(std::lround(app.config.zoom_tabla * 100.0f))) + "%";
    float ancho_zoom = 2.0f * estilo.ItemSpacing.x;
    for (const char* t : {"-", "+", porcentaje.c_str()}) ancho_zoom += ImGui::CalcTextSize(t).x + 2.0f * estilo.FramePadding.x;
    const float ancho_lugar = velto::medir_texto(lugar, 12.0f).x + 12.0f;
    ImGui::SameLine(std::max(ImGui::GetCursorPosX() + 16.0f,
                             ImGui::GetWindowContentRegionMax().x - ancho_lugar - ancho_zoom - 16.0f));
    if (auto nuevo = mostrar_zoom_barra_estado(app.config.zoom_tabla)) {
        const float zoom = std::clamp(*nuevo, kZoomMinimo, kZoomMaximo);
        if (std::fabs(zoom - app.config.zoom_tabla) > 0.005f) {
            app.config.zoom_tabla = zoom;
            app.guardar_configuracion();
        }
    }
    ImGui::SameLine(0.0f, 12.0f);
    velto::texto_estilo(lugar, 12.0f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
}

}  // namespace tabro_ui
