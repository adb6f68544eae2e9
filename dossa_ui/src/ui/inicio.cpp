// The start screen: the suite's welcome panel with the designer's texts, recent files and
// template cards (the built-in example first), and the sheet picker window; then the
// confirmation of a template's output actions, asked modally. Each records the user's
// choice.
#include <imgui.h>

#include "dossa_ui/paneles.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_dossa_core/exportes.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/pregunta.hpp"

namespace dossa_ui {

namespace {

// The shared rule of what a choice means, recorded instead of carried out.
velto::RespuestasBienvenida respuestas_inicio(SolicitudesInicio& s) {
    return {[&s] { s.nuevo = true; }, [&s] { s.abrir_dialogo = true; },
            [&s](const fs::path& ruta) { s.abrir = ruta; }, [&s] { s.demo = true; }};
}

}  // namespace

SolicitudesInicio pantalla_inicio(const AppReportes& app, const PaletaDiseno& paleta) {
    SolicitudesInicio s;
    const velto::DatosBienvenida datos{
        velto::TipoModuloSuite::Dossa, "Velto Dossa — Generador de Reportes y Salidas",
        "Abre un proyecto .vtbr, datos CSV/Excel o una plantilla .vdss, arrastra tu archivo aquí o crea un reporte en "
        "blanco.",
        "Nuevo reporte en blanco", "Abrir archivo...",
        velto::TextoEntrada{"Ejemplo: Reporte Corporativo Ejecutivo",
                            "Datos comerciales de muestra con KPIs y tabla agrupada listos para PDF/HTML"}};
    velto::pantalla_bienvenida(paleta, datos, app.config->archivos_recientes, respuestas_inicio(s));
    return s;
}

// The first card is the built-in example; a catalogue card opens its file.
SolicitudesInicio solicitudes_inicio(const velto::AccionBienvenida& eleccion,
                                     const std::vector<velto::PlantillaBienvenida>& tarjetas) {
    SolicitudesInicio s;
    velto::aplicar_eleccion_bienvenida(eleccion, tarjetas, true, respuestas_inicio(s));
    return s;
}

SolicitudesSelectorHoja dibujar_selector_hoja(const AppReportes& app, const PaletaDiseno& paleta) {
    SolicitudesSelectorHoja s;
    const std::vector<std::string>& hojas = app.hojas_libro;
    bool abierta = true;
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (ImGui::Begin("Seleccionar hoja de Excel###dossa_selector_hoja", &abierta,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
        velto::texto_estilo("El libro Excel contiene múltiples hojas. Elige cuál reportar:", 13.0f,
                            velto::EstiloFuente::Normal, paleta.texto_suave, false);
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        for (std::size_t i = 0; i < hojas.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (velto::boton_entero("hoja", hojas[i])) s.hoja = hojas[i];
            ImGui::PopID();
        }
    }
    ImGui::End();
    if (!abierta) s.cerrar = true;
    return s;
}

}  // namespace dossa_ui

namespace dossa_ui {

namespace {

// A question that guards the files a template's output actions write: a bold line, the
// detail, and the two answers; Escape answers the second (the one that changes nothing).
std::optional<bool> confirmacion(const char* titulo, std::string_view linea, std::string_view detalle, const char* si,
                                 const char* no, const PaletaDiseno& paleta) {
    velto::comenzar_pregunta_modal(titulo);
    std::optional<bool> respuesta;
    if (velto::escape_en_pregunta()) respuesta = false;
    ImGui::Dummy(ImVec2(440.0f, 0.0f));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 440.0f);
    velto::texto_estilo(linea, 13.0f, velto::EstiloFuente::Negrita, paleta.texto);
    velto::texto_estilo(detalle, 13.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    if (ImGui::Button(si)) respuesta = true;
    ImGui::SameLine();
    if (ImGui::Button(no)) respuesta = false;
    velto::terminar_pregunta_modal();
    return respuesta;
}

}  // namespace

SolicitudesConfirmaciones dibujar_confirmacion_salida(const AppReportes& app, const PaletaDiseno& paleta) {
    SolicitudesConfirmaciones s;
    if (!app.salida_pendiente) return s;
    const std::string aviso = dossa::aviso_destino_accion_salida(
        dossa::destino_accion_salida(app.salida_pendiente->ruta, app.plantilla.accion_salida));
    s.acciones_salida = confirmacion("Acciones de salida de la plantilla###dossa_confirmar_salida",
                                     "La plantilla abierta desde archivo tiene acciones de salida activas.", aviso,
                                     "Ejecutar acciones", "Omitir", paleta);
    return s;
}

}  // namespace dossa_ui
