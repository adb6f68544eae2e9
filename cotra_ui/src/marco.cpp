// The comparison window's parts of the frame shell: the splash, F1, then the top bar, the
// side panel, the central panel and the status bar, each view's requests applied right
// after it is drawn, the typed options' comparison, the replacement question and the close.
#include <imgui.h>

#include "cotra_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/teclas.hpp"
#include "velto_ui_common/tema.hpp"

namespace cotra_ui {

namespace {

constexpr float kMinLateral = 250.0f;
constexpr float kMaxLateral = 360.0f;

void panel_lateral(AppComparador& app, const velto::PaletaSuite& paleta, float alto) {
    SolicitudesPanelLateral s;
    velto::panel_lateral(
        {"##cotra_lateral", kMinLateral, kMaxLateral, true, paleta.fondo_base, ImGuiWindowFlags_NoScrollbar},
        app.ancho_panel_lateral, alto, paleta.borde, [&] { s = mostrar_panel_lateral(app, paleta); });
    app.aplicar_solicitudes_panel_lateral(s);
}

}  // namespace

void copiar_al_portapapeles(std::string_view texto) {
    ImGui::SetClipboardText(std::string(texto).c_str());
}

void AppComparador::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    cierre.atender(ventana, sin_guardar, ocupado(), {"cerrar Velto Cotra", "Guardar comparación .vctr y continuar"},
                   paleta, [this] { pedir_dialogo(DialogoPendiente::GuardarVctr); });
}

void AppComparador::preguntar_reemplazo(const velto::PaletaSuite& paleta) {
    reemplazo.preguntar_en_pantalla("reemplazar la comparación actual", "Guardar comparación .vctr y continuar", paleta,
                                    acciones_reemplazo());
}

void AppComparador::actualizar(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppComparador::splash_programa() {
    return {splash, velto::TipoModuloSuite::Cotra, "Comparación y Auditoría de Tablas",
            "Inicializando comparador estructural offline..."};
}

velto::ColorRgba AppComparador::color_carga() const { return kColorModulo; }

void AppComparador::atender_teclado() {
    if (!ImGui::GetIO().WantTextInput && velto::tecla_pulsada(velto::kTeclaF1)) abrir_ayuda();
}

void AppComparador::dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    velto::comenzar_ventana_principal("##velto_cotra", paleta.fondo_base);

    aplicar_solicitudes_barra_superior(mostrar_barra_superior(*this, ventana, paleta), ventana);

    const float alto_estado = velto::medir_texto("Ag", 11.5f).y + 10.0f + 1.0f;
    const float alto_medio = std::max(0.0f, ImGui::GetContentRegionAvail().y - alto_estado);
    if (!mostrar_bienvenida) panel_lateral(*this, paleta, alto_medio);

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 10.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    // On a small window the detail card may fall below the edge: the panel then scrolls.
    ImGui::BeginChild("##cotra_central", ImVec2(0.0f, alto_medio), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    if (mostrar_bienvenida) {
        aplicar_solicitudes_bienvenida(pantalla_bienvenida(*this, paleta));
    } else {
        aplicar_solicitudes_resultados(mostrar_resultados(*this, paleta));
        aplicar_solicitudes_detalle(mostrar_tarjeta_detalle(*this, paleta));
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();

    mostrar_barra_estado(*this, paleta);
    ImGui::End();

    // Options typed in the side panel, once typing pauses or the field is left.
    atender_opciones_pendientes(ImGui::GetTime(), ImGui::IsAnyItemActive());
}

}  // namespace cotra_ui
