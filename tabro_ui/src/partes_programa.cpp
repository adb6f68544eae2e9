// The sheet's parts of the frame shell (velto::PartesPrograma): the splash, the keys (help
// and the shortcuts), the derived views, then the bars, the tab content, the status bar,
// the floating windows and the dialogs, and the close. What each view asked for is handed
// to the application right after that view.
#include <imgui.h>

#include "ui/analisis.hpp"
#include "ui/multitabla.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

namespace {

constexpr const char* kSubtituloSplash = "Plataforma de Datos, Limpieza y Análisis";

}  // namespace

void AppHoja::actualizar(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppHoja::splash_programa() {
    return {estado_splash, velto::TipoModuloSuite::Tabro, kSubtituloSplash, mensaje_estado};
}

velto::ColorRgba AppHoja::color_carga() const { return velto::color_modulo(velto::TipoModuloSuite::Tabro); }

void AppHoja::atender_teclado() {
    const bool escribiendo =
        barra_fx.edicion_celda_pendiente.has_value() || renombrar_columna_pendiente.has_value() || ImGui::GetIO().WantTextInput;
    aplicar_solicitudes_teclado(leer_atajos_teclado(escribiendo));
}

void AppHoja::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite&) {
    if (se_solicito_cerrar_ventana(ventana) && atender_cierre()) ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
    if (cerrar_ventana_pedido) {
        cerrar_ventana_pedido = false;
        ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
    }
}

void AppHoja::dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin("##velto_tabro", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoMove);
    ImGui::PopStyleVar();

    // Title bar and ribbon.
    mostrar_barra_acceso_rapido(*this, ventana, paleta);
    mostrar_cinta_superior(*this, paleta);
    actualizar_vistas_derivadas();

    elegir_columna_estadisticas();

    // Tab content above the status bar.
    const float alto_estado = config->mostrar_barra_estado ? ImGui::GetFrameHeightWithSpacing() + 8.0f : 0.0f;
    ImGui::BeginChild("##contenido", ImVec2(0.0f, -alto_estado), false, ImGuiWindowFlags_NoScrollbar);
    if (pestana_activa == tabro::PestanaActiva::ReportesYExportacion) {
        mostrar_pestana_reportes(paleta);
    } else if (pestana_activa == tabro::PestanaActiva::EstadisticasYGraficas) {
        mostrar_pestana_estadisticas(paleta);
    } else if (pestana_activa == tabro::PestanaActiva::Automatizacion) {
        mostrar_pestana_automatizacion(paleta);
    } else {
        mostrar_area_datos(*this, paleta);
    }
    ImGui::EndChild();
    if (config->mostrar_barra_estado) dibujar_barra_estado(*this, paleta);
    ImGui::End();

    // Join refresh while the multi-table window shows it.
    refrescar_cruce();
    if (cruces.ventana_multitabla_abierta) ajustar_cruce_a_tablas();
    // Floating windows: the join panel, the cross-tabs (once per frame), the formula
    // engine, the dictionary; then the dialogs.
    aplicar_solicitudes_multitabla(mostrar_ventana_multitabla(*this, paleta));
    mostrar_ventanas_cruce(*this, paleta);
    aplicar_solicitudes_motor_formulas(mostrar_ventana_motor_formulas(*this, paleta));
    aplicar_solicitudes_diccionario(mostrar_ventana_diccionario(*this, paleta));
    mostrar_modales(*this, paleta);
}

}  // namespace tabro_ui
