// The per-frame update: the job's outcome, theme and palette, the splash, the resize edges,
// the shortcuts and dropped files, then the four panels (title row, mode-tab row, status
// bar, central panel), the unsaved-profile question and the loading overlay on top.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/carga.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/ventana.hpp"

namespace ferzo_ui {

namespace {

// How often the frame looks at the job channel while a job runs.
constexpr double kSondeoTrabajo = 1.0 / 30.0;
// GLFW key codes, which the toolkit's backend uses as key indexes.
constexpr int kTeclaO = 'O';
constexpr int kTeclaS = 'S';
constexpr int kTeclaF1 = 290;

bool pulsada(int tecla) { return ImGui::IsKeyPressed(tecla, false); }

constexpr const char* kGuardarYContinuar = "Guardar perfil .vfrz y continuar";

}  // namespace

void AppConector::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    cierre.atender(ventana, perfil_modificado(), dialogos && dialogos->abierto(), {"cerrar Velto Ferzo", kGuardarYContinuar},
                   paleta, [this] { guardar_perfil(); });
}

void AppConector::actualizar(velto::ContextoVentana& ventana) {
    // 1. The job's result, also while the splash shows.
    if (trabajo && atender_trabajo()) ventana.pedir_repintado(0.0);

    // 2-3. The theme installed once per change, and the frame's palette.
    if (tema_aplicado != config->tema) {
        velto::aplicar_tema_suite(config->tema);
        tema_aplicado = config->tema;
    }
    const velto::PaletaSuite paleta = this->paleta();

    // 4. Splash.
    if (splash.activo) {
        velto::mostrar_splash(ventana, splash, paleta, velto::TipoModuloSuite::Ferzo,
                              "Conectores, Extractor PDF, Conversor y Carpetas", estado);
        if (trabajo) ventana.pedir_repintado(kSondeoTrabajo);
        atender_cierre(ventana, paleta);
        return;
    }

    // 5.1-5.3. Resize edges; the shortcuts unless a text field has the keyboard, the first
    // that applies winning; the first dropped file.
    velto::bordes_redimension_ventana(ventana);
    if (!ImGui::GetIO().WantTextInput && !cierre.preguntando() && !reemplazo.preguntando()) {
        const bool ctrl = ImGui::GetIO().KeyCtrl;
        if (ctrl && pulsada(kTeclaO)) {
            dialogo_abrir_archivo();
        } else if (ctrl && pulsada(kTeclaS)) {
            guardar_perfil();
        } else if (pulsada(kTeclaF1)) {
            abrir_ayuda();
        }
    }
    if (!ventana.archivos_soltados.empty() && !ventana.archivos_soltados.front().empty()) {
        abrir_ruta(fs::path(ventana.archivos_soltados.front()));
    }

    // 5.4-5.5. The panels.
    const bool maximizada = ventana.maximizada.value_or(false);
    velto::comenzar_ventana_principal("##velto_ferzo", paleta.fondo_base,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    mostrar_fila_titulo(*this, ventana, paleta, maximizada);
    mostrar_fila_modos(*this, paleta);
    mostrar_panel_central(*this, paleta);
    mostrar_barra_estado(*this, paleta);
    ImGui::PopStyleVar();
    ImGui::End();

    reemplazo.preguntar_en_pantalla("reemplazar el perfil actual", kGuardarYContinuar, paleta, acciones_reemplazo());
    if (dialogos) dialogos->dibujar(paleta);
    atender_dialogos();
    reemplazo.atender_tras_guardar(acciones_reemplazo());
    atender_cierre(ventana, paleta);

    // 5.6. The loading overlay.
    if (trabajo) {
        if (trabajo->estado.activo) velto::mostrar_carga(ventana, trabajo->estado, paleta, kAcentoFerzo);
        ventana.pedir_repintado(kSondeoTrabajo);
    }
    if (dialogos && dialogos->abierto()) ventana.pedir_repintado(0.1);
}

}  // namespace ferzo_ui
