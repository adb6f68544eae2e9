// The forms window's parts of the frame shell: the splash, F1, then the top panel, the
// central panel, the status line and the templates window, each view's requests applied
// right after it is drawn, the replacement question and the close.
#include <imgui.h>

#include <algorithm>

#include "planca_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/teclas.hpp"
#include "velto_ui_common/ventana.hpp"

namespace planca_ui {

void AppFormularios::actualizar(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppFormularios::splash_programa() {
    return {splash, velto::TipoModuloSuite::Planca, "Formularios y Captura Estructurada",
            "Cargando motor de validación offline..."};
}

velto::ColorRgba AppFormularios::color_carga() const { return kAcentoPlanca; }

void AppFormularios::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    // The working record is looked at only while a close is asked for: it costs a pass over
    // the fields.
    std::optional<std::string> registro;
    if (ventana.cierre_solicitado || cierre.preguntando()) registro = registro_sin_guardar();
    cierre.atender(ventana, sin_guardar || registro.has_value(), ocupado(),
                   {"cerrar Velto Planca", "Guardar formulario .vplc y continuar", registro.value_or("")}, paleta,
                   [this] { guardar_trabajo(); });
}

void AppFormularios::preguntar_reemplazo(const velto::PaletaSuite& paleta) {
    if (!reemplazo.preguntando()) return;
    reemplazo.preguntar_en_pantalla("reemplazar el formulario actual", "Guardar formulario .vplc y continuar", paleta,
                                    acciones_reemplazo(), registro_sin_guardar().value_or(""));
}

void AppFormularios::atender_teclado() {
    if (!ImGui::GetIO().WantTextInput && velto::tecla_pulsada(velto::kTeclaF1)) abrir_ayuda();
}

void AppFormularios::dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    velto::comenzar_ventana_principal("##velto_planca", paleta.fondo_base,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    aplicar_solicitudes_barra_superior(mostrar_barra_superior(*this, ventana, paleta), ventana);
    const float alto = std::max(0.0f, ImGui::GetContentRegionAvail().y - kAltoBarraEstado);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    ImGui::BeginChild("##planca_central", ImVec2(0.0f, alto), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    // Only the central panel takes the window's fill: the areas inside it keep the theme's
    // clear child fill and show the card or panel they stand on.
    ImGui::PopStyleColor();
    if (mostrar_bienvenida) {
        aplicar_solicitudes_bienvenida(mostrar_pantalla_bienvenida(*this, paleta));
    } else if (modo_diseno) {
        mostrar_disenador(*this, paleta);
    } else {
        vista_captura(*this, paleta);
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    mostrar_barra_estado(*this, paleta);
    ImGui::End();

    // The templates window over the panels.
    if (ventana_plantillas) aplicar_solicitudes_plantillas(mostrar_ventana_plantillas(*this, paleta));
}

}  // namespace planca_ui
