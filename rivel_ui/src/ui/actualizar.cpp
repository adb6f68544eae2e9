// The per-frame update: the job's outcome, theme and palette, the splash, the global keys
// and dropped files, then the title bar, toolbar, work area, floating windows, status bar
// and the loading overlay on top.
#include <imgui.h>

#include <algorithm>

#include "ui/vistas.hpp"
#include "velto_ui_common/carga.hpp"
#include "velto_ui_common/splash.hpp"

namespace rivel_ui {

namespace {

// How often the frame looks at the job channel while a job runs.
constexpr double kSondeoTrabajo = 1.0 / 30.0;

// GLFW key codes, which the toolkit's backend uses as key indexes.
constexpr int kTeclaEscape = 256;
constexpr int kTeclaF1 = 290;
constexpr int kTeclaF5 = 294;
constexpr int kTeclaF10 = 299;

bool pulsada(int tecla) { return ImGui::IsKeyPressed(tecla, false); }

}  // namespace

void AppFlujos::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    const bool ocupado = trabajo || (dialogos && dialogos->abierto());
    cierre.atender(ventana, modificado, ocupado, {"cerrar Velto Rivel", "Guardar flujo .vrvl y continuar"}, paleta,
                   [this] { guardar_flujo(); });
}

void AppFlujos::atender_teclado() {
    // F1 whatever has the focus.
    if (pulsada(kTeclaF1)) abrir_ayuda();
    if (conexion_pendiente && pulsada(kTeclaEscape)) {
        conexion_pendiente.reset();
        mensaje_estado = "Conexión de puerto cancelada.";
    }
    // A text field being typed in keeps its keys.
    if (ImGui::GetIO().WantTextInput) return;
    const bool ctrl = ImGui::GetIO().KeyCtrl;
    // At most one action a frame: the first of the list whose key was pressed.
    if (ctrl && pulsada('O')) {
        abrir_archivo_dialogo();
    } else if (ctrl && pulsada('S')) {
        guardar_flujo();
    } else if (ctrl && pulsada('E')) {
        exportar_receta_vrcp();
    } else if (pulsada(kTeclaF5)) {
        ejecutar_flujo_en_segundo_plano(std::nullopt);
    } else if (pulsada(kTeclaF10)) {
        ejecutar_hasta_seleccion();
    }
}

void AppFlujos::actualizar(velto::ContextoVentana& ventana) {
    // 1. The job's final message, also while the splash shows.
    if (trabajo && atender_trabajo()) ventana.pedir_repintado(0.0);

    // 2-3. Theme (once per change) and the frame's palette.
    if (tema_aplicado != config->tema) {
        velto::aplicar_tema_suite(config->tema);
        tema_aplicado = config->tema;
    }
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(config->tema);

    // 4. Splash.
    if (splash.activo) {
        velto::mostrar_splash(ventana, splash, paleta, velto::TipoModuloSuite::Rivel,
                              "IDE de Automatización, Scripts y Procesamiento por Lotes", mensaje_estado);
        if (trabajo) ventana.pedir_repintado(kSondeoTrabajo);
        atender_cierre(ventana, paleta);
        return;
    }

    // 5-9. Resize edges, keys (not while the close question is asked), the first dropped file.
    velto::bordes_redimension_ventana(ventana);
    if (!cierre.preguntando()) atender_teclado();
    if (!ventana.archivos_soltados.empty() && !ventana.archivos_soltados.front().empty()) {
        abrir_documento(fs::path(ventana.archivos_soltados.front()));
    }

    // 10-12, 14. The window.
    velto::comenzar_ventana_principal("##velto_rivel", paleta.fondo_base,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    mostrar_barra_titulo(*this, ventana, paleta);
    mostrar_barra_herramientas(*this, paleta);
    const float alto = std::max(0.0f, ImGui::GetContentRegionAvail().y - kAltoBarraEstado);
    if (mostrar_bienvenida) {
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
        ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
        ImGui::BeginChild("##rivel_bienvenida", ImVec2(0.0f, alto), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
        mostrar_pantalla_bienvenida(*this, paleta);
        ImGui::EndChild();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar();
    } else {
        mostrar_area_trabajo(*this, paleta, alto);
    }
    mostrar_barra_estado(*this, paleta);
    ImGui::End();

    // 13. Floating windows.
    mostrar_ventanas(*this, paleta);

    reemplazo.preguntar_en_pantalla("reemplazar el flujo actual", "Guardar flujo .vrvl y continuar", paleta,
                                    acciones_reemplazo());
    if (dialogos) dialogos->dibujar(paleta);
    atender_dialogos();
    atender_reemplazo_tras_guardar();
    atender_cierre(ventana, paleta);

    // 15. The loading overlay.
    if (trabajo) {
        if (trabajo->estado.activo) velto::mostrar_carga(ventana, trabajo->estado, paleta, kAcentoRivel);
        ventana.pedir_repintado(kSondeoTrabajo);
    }
    if (dialogos && dialogos->abierto()) ventana.pedir_repintado(0.1);
}

}  // namespace rivel_ui
