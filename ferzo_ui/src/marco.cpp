// The connector window's parts of the frame shell: the splash, the shortcuts, then the four
// panels (title row, mode-tab row, central panel, status bar) and the question before a
// rename of many files, each one's requests applied right after it is drawn, the
// unsaved-profile question and the close.
#include <imgui.h>

#include "ferzo_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/teclas.hpp"
#include "velto_ui_common/ventana.hpp"

namespace ferzo_ui {

namespace {

constexpr const char* kGuardarYContinuar = "Guardar perfil .vfrz y continuar";

}  // namespace

void AppConector::actualizar(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppConector::splash_programa() {
    return {splash, velto::TipoModuloSuite::Ferzo, "Conectores, Extractor PDF, Conversor y Carpetas", estado};
}

void AppConector::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    cierre.atender(ventana, perfil_modificado(), ocupado(), {"cerrar Velto Ferzo", kGuardarYContinuar},
                   paleta, [this] { guardar_perfil(); });
}

void AppConector::preguntar_reemplazo(const velto::PaletaSuite& paleta) {
    reemplazo.preguntar_en_pantalla("reemplazar el perfil actual", kGuardarYContinuar, paleta, acciones_reemplazo());
}

void AppConector::tras_dialogos() { reemplazo.atender_tras_guardar(acciones_reemplazo()); }

void AppConector::atender_teclado() {
    if (ImGui::GetIO().WantTextInput) return;
    if (velto::atajo_ctrl('O')) {
        dialogo_abrir_archivo();
    } else if (velto::atajo_ctrl('S')) {
        guardar_perfil();
    } else if (velto::tecla_pulsada(velto::kTeclaF1)) {
        abrir_ayuda();
    }
}

void AppConector::dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    const bool maximizada = ventana.maximizada.value_or(false);
    velto::comenzar_ventana_principal("##velto_ferzo", paleta.fondo_base,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    aplicar_solicitudes_fila_titulo(mostrar_fila_titulo(*this, ventana, paleta, maximizada), ventana);
    aplicar_solicitudes_fila_modos(mostrar_fila_modos(*this, paleta));
    mostrar_panel_central(*this, paleta);
    mostrar_barra_estado(*this, paleta);
    ImGui::PopStyleVar();
    ImGui::End();
    aplicar_solicitudes_pregunta_renombrado(mostrar_pregunta_renombrado(*this, paleta));
}

}  // namespace ferzo_ui
