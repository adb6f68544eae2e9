// The automation window's parts of the frame shell: the splash, the global keys, then the
// title bar, toolbar, work area, status bar and floating windows, each view's requests
// applied right after it is drawn, the replacement question and the close.
#include <imgui.h>

#include <algorithm>

#include "rivel_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/teclas.hpp"

namespace rivel_ui {

using velto::tecla_pulsada;

void AppFlujos::actualizar(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppFlujos::splash_programa() {
    return {splash, velto::TipoModuloSuite::Rivel, "IDE de Automatización, Scripts y Procesamiento por Lotes",
            mensaje_estado};
}

velto::ColorRgba AppFlujos::color_carga() const { return kAcentoRivel; }

void AppFlujos::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    cierre.atender(ventana, modificado, ocupado(), {"cerrar Velto Rivel", "Guardar flujo .vrvl y continuar"}, paleta,
                   [this] { guardar_flujo(); });
}

void AppFlujos::preguntar_reemplazo(const velto::PaletaSuite& paleta) {
    reemplazo.preguntar_en_pantalla("reemplazar el flujo actual", "Guardar flujo .vrvl y continuar", paleta,
                                    acciones_reemplazo());
}

void AppFlujos::atender_teclado() {
    // F1 whatever has the focus.
    if (tecla_pulsada(velto::kTeclaF1)) abrir_ayuda();
    if (conexion_pendiente && tecla_pulsada(velto::kTeclaEscape)) {
        conexion_pendiente.reset();
        mensaje_estado = "Conexión de puerto cancelada.";
    }
    // A text field being typed in keeps its keys.
    if (ImGui::GetIO().WantTextInput) return;
    // At most one action a frame: the first of the list whose key was pressed.
    if (velto::atajo_ctrl('O')) {
        abrir_archivo_dialogo();
    } else if (velto::atajo_ctrl('S')) {
        guardar_flujo();
    } else if (velto::atajo_ctrl('E')) {
        exportar_receta_vrcp();
    } else if (tecla_pulsada(velto::kTeclaF5)) {
        ejecutar_flujo_en_segundo_plano(std::nullopt);
    } else if (tecla_pulsada(velto::kTeclaF10)) {
        ejecutar_hasta_seleccion();
    }
}

void AppFlujos::dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    velto::comenzar_ventana_principal("##velto_rivel", paleta.fondo_base,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    aplicar_solicitudes_barra_titulo(mostrar_barra_titulo(*this, ventana, paleta), ventana);
    aplicar_solicitudes_barra_herramientas(mostrar_barra_herramientas(*this, paleta));
    const float alto = std::max(0.0f, ImGui::GetContentRegionAvail().y - kAltoBarraEstado);
    if (mostrar_bienvenida) {
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
        ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
        ImGui::BeginChild("##rivel_bienvenida", ImVec2(0.0f, alto), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
        const SolicitudesBienvenida eleccion = mostrar_pantalla_bienvenida(*this, paleta);
        ImGui::EndChild();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar();
        aplicar_solicitudes_bienvenida(eleccion);
    } else {
        mostrar_area_trabajo(*this, paleta, alto);
    }
    mostrar_barra_estado(*this, paleta);
    ImGui::End();

    aplicar_solicitudes_ventanas(mostrar_ventanas(*this, paleta));
}

}  // namespace rivel_ui
