// The status bar: the status text, the selection's figures, the zoom control and where
// the user is. The texts are cut with "…" so that the zoom control always stays in view.
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

namespace {

constexpr float kTamMensaje = 12.5f;
constexpr float kTamLugar = 12.0f;
constexpr float kEspacioLugar = 12.0f;   // between the zoom control and the place label
constexpr float kEspacioGrupos = 16.0f;  // between the left texts and the zoom control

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

FilaBarraEstado disponer_barra_estado(std::string_view mensaje, std::string_view seleccion, std::string_view lugar,
                                      float ancho_zoom, float ancho) {
    FilaBarraEstado f;
    const float separador = 2.0f * ImGui::GetStyle().ItemSpacing.x + ImGui::CalcTextSize("|").x;
    const float ancho_seleccion = seleccion.empty() ? 0.0f : separador + velto::medir_texto(seleccion, kTamMensaje).x;
    // The place label takes what the left texts leave, but never less than 40% of the room
    // beside the zoom control.
    const float sitio = std::max(0.0f, ancho - ancho_zoom - kEspacioLugar);
    const float sobrante = sitio - kEspacioGrupos - velto::medir_texto(mensaje, kTamMensaje).x - ancho_seleccion;
    f.lugar = velto::cortar_texto_a_ancho(lugar, std::max(sitio * 0.4f, sobrante), kTamLugar);
    const float derecha = ancho_zoom + kEspacioLugar + velto::medir_texto(f.lugar, kTamLugar).x;
    f.x_derecha = std::max(0.0f, ancho - derecha);
    const float izquierda = std::max(0.0f, f.x_derecha - kEspacioGrupos);
    // The selection keeps at most half of the left side; the message takes what is left.
    const float reserva = std::min(ancho_seleccion, izquierda * 0.5f);
    f.mensaje = velto::cortar_texto_a_ancho(mensaje, izquierda - reserva, kTamMensaje);
    if (!seleccion.empty()) {
        const float resto = izquierda - velto::medir_texto(f.mensaje, kTamMensaje).x - separador;
        f.seleccion = velto::cortar_texto_a_ancho(seleccion, std::max(0.0f, resto), kTamMensaje);
    }
    return f;
}

void dibujar_barra_estado(AppHoja& app, const velto::PaletaSuite& paleta) {
    std::string seleccion;
    if (app.seleccion.seleccion_multiple.size() > 1 && app.resumen_seleccion) {
        const tabro::ResumenSeleccion& r = *app.resumen_seleccion;
        seleccion = "Sel: " + std::to_string(r.celdas) + " celdas";
        if (r.suma) seleccion += fmt::format(" | Suma: {:.2f}", *r.suma);
        if (r.promedio) seleccion += fmt::format(" | Prom: {:.2f}", *r.promedio);
    }
    std::string lugar = nombre_pestana(app.pestana_activa);
    if (app.documento.ruta_proyecto) {
        if (auto nombre = tabro::nombre_archivo_unicode(*app.documento.ruta_proyecto)) lugar = "Proyecto: " + *nombre + "  •  " + lugar;
    }
    const ImGuiStyle& estilo = ImGui::GetStyle();
    const std::string porcentaje = std::to_string(static_cast<int>(std::lround(app.config->zoom_tabla * 100.0f))) + "%";
    float ancho_zoom = 2.0f * estilo.ItemSpacing.x;
    for (const char* t : {"-", "+", porcentaje.c_str()}) ancho_zoom += ImGui::CalcTextSize(t).x + 2.0f * estilo.FramePadding.x;

    ImGui::Separator();
    ImGui::AlignTextToFramePadding();
    const float x0 = ImGui::GetCursorPosX();
    const FilaBarraEstado f =
        disponer_barra_estado(app.mensaje_estado, seleccion, lugar, ancho_zoom, ImGui::GetContentRegionAvail().x);
    velto::texto_estilo(f.mensaje, kTamMensaje, velto::EstiloFuente::Normal, paleta.texto, false);
    if (!f.seleccion.empty()) {
        ImGui::SameLine();
        ImGui::TextDisabled("|");
        ImGui::SameLine();
        velto::texto_estilo(f.seleccion, kTamMensaje, velto::EstiloFuente::Normal, paleta.acento, false);
    }
    ImGui::SameLine(x0 + f.x_derecha);
    SolicitudesChrome solicitudes;
    solicitudes.zoom = mostrar_zoom_barra_estado(app.config->zoom_tabla);
    ImGui::SameLine(0.0f, kEspacioLugar);
    velto::texto_estilo(f.lugar, kTamLugar, velto::EstiloFuente::Normal, paleta.texto_suave, false);
    app.aplicar_solicitudes_chrome(std::move(solicitudes));
}

}  // namespace tabro_ui
