// The report designer's parts of the frame shell: the splash, the shortcuts, the
// compilation, then the bars, the side panels, the central area, the status bar, the
// floating windows and the output actions' confirmation, each one's requests applied right
// after it is drawn, the replacement question and the close.
#include <imgui.h>

#include <algorithm>

#include "dossa_ui/edicion.hpp"
#include "dossa_ui/paneles.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "dossa_ui/vista_previa.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/teclas.hpp"
#include "velto_ui_common/tema.hpp"

namespace dossa_ui {

namespace {

// Lays out each frame of the report designer and routes what the user asks for back into
// `AppReportes`. The panel functions return request structures, which are applied as soon as the
// panel has been drawn, so the parts drawn later in the frame already see the change. The central
// area shows the start screen, the split code view or the preview, depending on whether a report
// is compiled and which mode the template uses. Saving is shared by the shortcut, the close
// question and the replacement question.
constexpr const char* kGuardarPlantilla = "Guardar plantilla .vdss y continuar";

void vista_dividida_codigo(AppReportes& app, const PaletaDiseno& paleta) {
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    // The editor takes 44% of the width, kept between 280 and 560. With 1000 available it gets
    // 440; with 1400 the 616 is cut to 560; with 400 the floor of 520 gives about 229, raised to
    // 280.
    const float ancho = std::clamp(0.44f * std::max(disponible.x, 520.0f), 280.0f, 560.0f);
    const float alto = std::max(disponible.y, 320.0f);
    ImGui::BeginChild("##dossa_editor_codigo", ImVec2(ancho, alto), false);
    const SolicitudesEditorCodigo editor = marco_editor_codigo(app, paleta);
    ImGui::EndChild();
    // Applied between the two halves, so the preview drawn next works with the code as just
    // edited.
    app.aplicar_solicitudes_editor_codigo(editor);
    ImGui::SameLine();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // Drawing on the list does not advance the layout, so the `Dummy` below reserves the one-pixel
    // column for this divider.
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 0.5f, p.y), ImVec2(p.x + 0.5f, p.y + alto), paleta.borde.u32());
    ImGui::Dummy(ImVec2(1.0f, alto));
    ImGui::SameLine();
    // A width of 0 takes all the space left in the row.
    ImGui::BeginChild("##dossa_vista_codigo", ImVec2(0.0f, alto), false);
    const SolicitudesVistaPrevia hoja = panel_vista_previa(app, app.vista_previa, paleta);
    ImGui::EndChild();
    app.aplicar_solicitudes_vista_previa(hoja);
}

void area_central(AppReportes& app, const PaletaDiseno& paleta, float ancho, float alto) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    ImGui::BeginChild("##dossa_central", ImVec2(ancho, alto), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    // Tested first, so without a compiled report the start screen appears even when code mode is
    // on.
    if (!app.reporte_compilado) {
        app.aplicar_solicitudes_inicio(pantalla_inicio(app, paleta));
    } else if (app.plantilla.modo_codigo_latex) {
        vista_dividida_codigo(app, paleta);
    } else {
        app.aplicar_solicitudes_vista_previa(panel_vista_previa(app, app.vista_previa, paleta));
    }
    // Dear ImGui needs `EndChild` on every path and each push matched by a pop, so no branch above
    // may return early.
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

}  // namespace

AtajosTeclado leer_atajos_teclado() {
    AtajosTeclado a;
    a.abrir = velto::atajo_ctrl('O');
    a.guardar = velto::atajo_ctrl('S');
    a.pdf = velto::atajo_ctrl('P');
    a.recompilar = velto::tecla_pulsada(velto::kTeclaF5);
    a.ayuda = velto::tecla_pulsada(velto::kTeclaF1);
    return a;
}

void AppReportes::atajos_teclado() {
    // A text field being edited keeps its keys.
    if (ImGui::GetIO().WantTextInput) return;
    const AtajosTeclado a = leer_atajos_teclado();
    // The chain runs at most one command per frame, in this order, even if several keys arrive
    // together.
    if (a.abrir) {
        abrir_con_dialogo();
    } else if (a.guardar) {
        guardar_plantilla(false);
    } else if (a.pdf) {
        exportar_pdf();
    } else if (a.recompilar) {
        // Only raises the flag; the compilation itself happens elsewhere in the frame.
        recompilar = true;
    } else if (a.ayuda) {
        abrir_ayuda();
    }
}

void AppReportes::atender_cierre(velto::ContextoVentana& ventana, const PaletaDiseno& paleta) {
    // The save callback uses the plain save, which opens a dialog when the template has no file,
    // so it can return before anything is written.
    cierre.atender(ventana, plantilla_modificada, ocupado(), {"cerrar Velto Dossa", kGuardarPlantilla}, paleta,
                   [this] { guardar_plantilla(false); });
}

void AppReportes::preguntar_reemplazo(const PaletaDiseno& paleta) {
    // Also guards the access to `pendiente` below, which needs a replacement in progress.
    if (!reemplazo.preguntando()) return;
    const std::string_view accion =
        reemplazo.pendiente->plantilla ? "abrir otra plantilla .vdss" : "crear un nuevo reporte en blanco";
    responder_reemplazo(velto::dialogo_cambios_sin_guardar(velto::texto_cambios_sin_guardar(accion),
                                                           kGuardarPlantilla, paleta));
}

void AppReportes::tras_dialogos() { reemplazo.atender_tras_guardar(acciones_reemplazo()); }

void AppReportes::actualizar(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppReportes::splash_programa() {
    return {splash, velto::TipoModuloSuite::Dossa, "Compilador de Reportes PDF, HTML, Excel y Salidas", mensaje_estado};
}

void AppReportes::dibujar_programa(velto::ContextoVentana& ventana, const PaletaDiseno& paleta) {
    velto::comenzar_ventana_principal("##velto_dossa", paleta.fondo_base, ImGuiWindowFlags_NoScrollbar);

    aplicar_solicitudes_barra_superior(barra_superior(*this, ventana, paleta), ventana);
    aplicar_solicitudes_barra_herramientas(barra_herramientas(*this, paleta));

    // Leaves room for the status bar under the panels, and stays at zero in a window too short for
    // both.
    const float alto = std::max(0.0f, ImGui::GetContentRegionAvail().y - kAltoBarraEstado);
    // Both flags are read after the bars' requests, so a toggle there takes effect in this frame.
    // They are then fixed, so the width reserved for the inspector and the decision to draw it
    // agree even if a later request changes the state.
    const bool secciones = tabla && mostrar_panel_secciones;
    const bool inspector = tabla && mostrar_inspector;
    if (secciones) {
        SolicitudesPanelDocumento documento;
        // The panel's content is drawn inside the callback, but its requests are kept and applied
        // once the side panel has returned.
        velto::panel_lateral({"##dossa_secciones", 235.0f, 380.0f, true, paleta.fondo_panel}, ancho_secciones, alto,
                             paleta.borde, [&] { documento = panel_documento(*this, paleta); });
        aplicar_solicitudes_panel_documento(documento);
    }
    // Measured after the left panel, then reduced by the inspector and its handle. With 1200 left
    // and an inspector of 300, the centre gets 900 minus the handle.
    float ancho_central = ImGui::GetContentRegionAvail().x;
    if (inspector) ancho_central -= ancho_inspector + velto::kGrosorAsaPanel;
    // Never below 1, because Dear ImGui reads a child width of 0 or less as relative to the space
    // remaining.
    area_central(*this, paleta, std::max(ancho_central, 1.0f), alto);
    if (inspector) {
        ImGui::SameLine(0.0f, 0.0f);
        SolicitudesInspector editor;
        velto::panel_lateral({"##dossa_inspector", 245.0f, 420.0f, false, paleta.fondo_panel}, ancho_inspector, alto,
                             paleta.borde, [&] { editor = panel_inspector(*this, paleta); });
        aplicar_solicitudes_inspector(editor);
    }

    barra_estado(*this, paleta);
    // Closes the main window before the floating ones are drawn, so they are not submitted from
    // inside it.
    ImGui::End();

    // Floating windows, each while its flag is set.
    if (asistente_abierto) aplicar_solicitudes_asistente(dibujar_ventana_asistente(*this, paleta));
    if (mostrar_estilo) aplicar_solicitudes_estilo(dibujar_ventana_estilo(*this, paleta));
    if (selector_hoja_abierto) aplicar_solicitudes_selector_hoja(dibujar_selector_hoja(*this, paleta));
    if (mostrar_atajos) dibujar_ventana_atajos(*this, paleta);
    aplicar_solicitudes_confirmaciones(dibujar_confirmacion_salida(*this, paleta));
}

}  // namespace dossa_ui
