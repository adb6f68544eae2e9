// The per-frame update: the job's outcome, theme and palette, the splash, F1, then the top
// panel, the templates window, the status line, the central panel and the loading overlay.
#include <imgui.h>

#include <algorithm>

#include "ui/vistas.hpp"
#include "velto_ui_common/carga.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/ventana.hpp"

namespace planca_ui {

namespace {

// How often the frame looks at the job channel while a job runs.
constexpr double kSondeoTrabajo = 1.0 / 30.0;
// GLFW's key code, which the toolkit's backend uses as the key index.
constexpr int kTeclaF1 = 290;

}  // namespace

void AppFormularios::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    const bool ocupado = dialogos && dialogos->abierto();
    cierre.atender(ventana, sin_guardar, ocupado, {"cerrar Velto Planca", "Guardar formulario .vplc y continuar"},
                   paleta, [this] { guardar_formulario(false); });
}

void AppFormularios::actualizar(velto::ContextoVentana& ventana) {
    // 1. The job's result, also while the splash shows.
    if (trabajo && atender_trabajo()) ventana.pedir_repintado(0.0);

    // 2-3. Palette, and the theme installed once per change.
    const velto::PaletaSuite paleta = this->paleta();
    if (tema_aplicado != config->tema) {
        velto::aplicar_tema_suite(config->tema);
        tema_aplicado = config->tema;
    }

    // 4. Splash.
    if (splash.activo) {
        velto::mostrar_splash(ventana, splash, paleta, velto::TipoModuloSuite::Planca,
                              "Formularios y Captura Estructurada", "Cargando motor de validación offline...");
        if (trabajo) ventana.pedir_repintado(kSondeoTrabajo);
        atender_cierre(ventana, paleta);
        return;
    }

    // 5-6. Resize edges; F1 unless a widget has the keyboard.
    velto::bordes_redimension_ventana(ventana);
    if (!ImGui::GetIO().WantTextInput && !cierre.preguntando() && ImGui::IsKeyPressed(kTeclaF1, false)) abrir_ayuda();
    if (!ventana.archivos_soltados.empty() && !ventana.archivos_soltados.front().empty()) {
        abrir_ruta(fs::path(ventana.archivos_soltados.front()));
    }

    // 7, 9, 10. Top panel, status line and central panel in the main window.
    velto::comenzar_ventana_principal("##velto_planca", paleta.fondo_base,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    mostrar_barra_superior(*this, ventana, paleta);
    const float alto = std::max(0.0f, ImGui::GetContentRegionAvail().y - kAltoBarraEstado);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    ImGui::BeginChild("##planca_central", ImVec2(0.0f, alto), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    // Only the central panel takes the window's fill: the areas inside it keep the theme's
    // clear child fill and show the card or panel they stand on.
    ImGui::PopStyleColor();
    if (mostrar_bienvenida) {
        mostrar_pantalla_bienvenida(*this, paleta);
    } else if (modo_diseno) {
        mostrar_disenador(*this, paleta);
    } else {
        vista_captura(*this, paleta);
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    mostrar_barra_estado(*this, paleta);
    ImGui::End();

    // 8. The templates window over the panels.
    if (ventana_plantillas) {
        EleccionGaleria eleccion = mostrar_ventana_plantillas(*this, paleta);
        if (eleccion.plantilla || eleccion.cerrar) ventana_plantillas = false;
        if (eleccion.plantilla) aplicar_plantilla(std::move(*eleccion.plantilla));
    }

    reemplazo.preguntar_en_pantalla("reemplazar el formulario actual", "Guardar formulario .vplc y continuar", paleta,
                                    acciones_reemplazo());
    if (dialogos) dialogos->dibujar(paleta);
    atender_dialogos();
    atender_reemplazo_tras_guardar();
    atender_cierre(ventana, paleta);

    // 11. The loading overlay.
    if (trabajo) {
        if (trabajo->estado.activo) velto::mostrar_carga(ventana, trabajo->estado, paleta, kAcentoPlanca);
        ventana.pedir_repintado(kSondeoTrabajo);
    }
    if (dialogos && dialogos->abierto()) ventana.pedir_repintado(0.1);
}

}  // namespace planca_ui
