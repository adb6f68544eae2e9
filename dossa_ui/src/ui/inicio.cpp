// The start screen: the suite's welcome panel with the designer's texts, recent files and
// template cards (the built-in example first), and the sheet picker window.
#include <imgui.h>

#include "dossa_ui/paneles.hpp"
#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_dossa_core/exportes.hpp"
#include "velto_ui_common/etiquetas.hpp"

namespace dossa_ui {

namespace {

velto::RespuestasBienvenida respuestas_inicio(AppReportes& app) {
    return {[&app] { app.nuevo_reporte(); }, [&app] { app.abrir_con_dialogo(); },
            [&app](const fs::path& ruta) { app.abrir_ruta(ruta); }, [&app] { app.cargar_demo(); }};
}

}  // namespace

void pantalla_inicio(AppReportes& app, const PaletaDiseno& paleta) {
    const velto::DatosBienvenida datos{
        velto::TipoModuloSuite::Dossa, "Velto Dossa — Generador de Reportes y Salidas",
        "Abre un proyecto .vtbr, datos CSV/Excel o una plantilla .vdss, arrastra tu archivo aquí o crea un reporte en "
        "blanco.",
        "Nuevo reporte en blanco", "Abrir archivo...",
        velto::TextoEntrada{"Ejemplo: Reporte Corporativo Ejecutivo",
                            "Datos comerciales de muestra con KPIs y tabla agrupada listos para PDF/HTML"}};
    velto::pantalla_bienvenida(paleta, datos, app.config->archivos_recientes, respuestas_inicio(app));
}

// The first card is the built-in example; a catalogue card opens its file.
void aplicar_eleccion_inicio(AppReportes& app, const velto::AccionBienvenida& eleccion,
                             const std::vector<velto::PlantillaBienvenida>& tarjetas) {
    velto::aplicar_eleccion_bienvenida(eleccion, tarjetas, true, respuestas_inicio(app));
}

void dibujar_selector_hoja(AppReportes& app, const PaletaDiseno& paleta) {
    const std::vector<std::string> hojas = app.hojas_libro;
    const std::optional<fs::path> libro = app.libro_pendiente;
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
            if (velto::boton_entero("hoja", hojas[i])) {
                app.selector_hoja_abierto = false;
                app.libro_pendiente.reset();
                if (libro) app.cargar_hoja(*libro, hojas[i]);
            }
            ImGui::PopID();
        }
    }
    ImGui::End();
    if (!abierta) {
        app.selector_hoja_abierto = false;
        app.libro_pendiente.reset();
    }
}

}  // namespace dossa_ui

namespace dossa_ui {

void dibujar_confirmacion_salida(AppReportes& app, const PaletaDiseno& paleta) {
    if (!app.salida_pendiente) return;
    const std::string aviso = dossa::aviso_destino_accion_salida(
        dossa::destino_accion_salida(app.salida_pendiente->ruta, app.plantilla.accion_salida));
    bool abierta = true;
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(460.0f, 0.0f));
    if (ImGui::Begin("Acciones de salida de la plantilla###dossa_confirmar_salida", &abierta,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoSavedSettings)) {
        velto::texto_estilo("La plantilla abierta desde archivo tiene acciones de salida activas.", 13.0f,
                            velto::EstiloFuente::Negrita, paleta.texto);
        velto::texto_estilo(aviso, 13.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        if (ImGui::Button("Ejecutar acciones")) app.confirmar_acciones_salida(true);
        ImGui::SameLine();
        if (ImGui::Button("Omitir")) app.confirmar_acciones_salida(false);
    }
    ImGui::End();
    if (!abierta) app.confirmar_acciones_salida(false);
}

}  // namespace dossa_ui

namespace dossa_ui {

void dibujar_confirmacion_plantilla(AppReportes& app, const PaletaDiseno& paleta) {
    if (!app.plantilla_por_abrir) return;
    bool abierta = true;
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(460.0f, 0.0f));
    if (ImGui::Begin("Cambios sin guardar###dossa_confirmar_plantilla", &abierta,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoSavedSettings)) {
        velto::texto_estilo("La plantilla actual tiene cambios sin guardar.", 13.0f, velto::EstiloFuente::Negrita,
                            paleta.texto);
        velto::texto_estilo("Abrir '" + tabro::nombre_archivo_unicode(*app.plantilla_por_abrir).value_or("plantilla") +
                                "' descarta esos cambios.",
                            13.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        if (ImGui::Button("Descartar cambios y abrir")) app.confirmar_abrir_plantilla(true);
        ImGui::SameLine();
        if (ImGui::Button("Conservar cambios")) app.confirmar_abrir_plantilla(false);
    }
    ImGui::End();
    if (!abierta) app.confirmar_abrir_plantilla(false);
}

}  // namespace dossa_ui
