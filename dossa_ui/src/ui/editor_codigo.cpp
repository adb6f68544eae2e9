// The Velto-TeX code editor of code mode: the whole document's markup, a reminder of the
// data macros, snippet buttons that append at the end, and "Importar de Visual". The text is
// edited in place; the import and the edit are recorded.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "dossa_ui/edicion.hpp"
#include "dossa_ui/paneles.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "velto_ui_common/parrafo_rico.hpp"
#include "ui/vistas.hpp"

namespace dossa_ui {

namespace {

using velto::EstiloFuente;

void panel_editor_codigo(AppReportes& app, const PaletaDiseno& paleta, SolicitudesEditorCodigo& s) {
    velto::texto_estilo("Editor Velto-TeX (estilo LaTeX)", 13.5f, EstiloFuente::Negrita, paleta.texto, false);
    // The import button at the row's right end, or under the title when the column is narrow.
    const float ancho_boton = ImGui::CalcTextSize("Importar de Visual").x + ImGui::GetStyle().FramePadding.x * 2.0f;
    const float derecha = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    ImGui::SameLine();
    // The cursor is now where the button would start beside the title; if it would pass the
    // content edge, NewLine drops it to the row below.
    if (ImGui::GetCursorScreenPos().x + ancho_boton > derecha) {
        ImGui::NewLine();
    } else {
        ImGui::SetCursorScreenPos(ImVec2(derecha - ancho_boton, ImGui::GetCursorScreenPos().y));
    }
    s.importar_de_visual = boton_importar_de_visual();
    velto::texto_estilo(
        "Macros en vivo: \\var{filas}, \\var{completitud}, \\sum{Col}, \\avg{Col}, \\fx{=...}, "
        "\\groupby{Cat}{Val}[10], \\table[12]",
        10.5f, EstiloFuente::Normal, paleta.texto_suave);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    {
        // Passes a pointer to the table held in `app`, or null when none is loaded, so the
        // snippets can depend on the data.
        const std::vector<Fragmento> fragmentos = fragmentos_codigo(app.tabla ? &*app.tabla : nullptr);
        velto::FilaEnvuelta fila;
        ImGui::PushFont(velto::fuente_suite(10.5f));
        for (const Fragmento& f : fragmentos)
            if (velto::boton_pequeno_envuelto(fila, f.etiqueta.c_str(), kAcento)) {
                // Appended before the text box is drawn, so the box below gets the longer text in
                // the same frame. No line break is added between the old text and the fragment.
                app.plantilla.codigo_latex_documento += f.texto;
                s.modificada = true;
            }
        ImGui::PopFont();
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // Fills the column less 8 pixels but stays at least 200 high: 500 available gives 492, and 150
    // gives 200.
    const float alto = std::max(ImGui::GetContentRegionAvail().y - 8.0f, 200.0f);
    ImGui::BeginChild("editor_codigo_desplazable", ImVec2(0.0f, alto));
    ImGui::PushFont(velto::fuente_suite(12.5f, EstiloFuente::Mono));
    const float filas = ImGui::GetTextLineHeight() * 26.0f + ImGui::GetStyle().FramePadding.y * 2.0f;
    // The box is never shorter than 26 lines. When that exceeds the child window, the child
    // scrolls.
    const ImVec2 tam(ImGui::GetContentRegionAvail().x, std::max(ImGui::GetContentRegionAvail().y, filas));
    // The |= keeps a true already set by a snippet button; a plain assignment would lose that
    // change whenever nothing was typed in the same frame.
    s.modificada |= ImGui::InputTextMultiline("##codigo_documento", &app.plantilla.codigo_latex_documento, tam,
                                              ImGuiInputTextFlags_AllowTabInput);
    ImGui::PopFont();
    ImGui::EndChild();
}

}  // namespace

SolicitudesEditorCodigo marco_editor_codigo(AppReportes& app, const PaletaDiseno& paleta) {
    SolicitudesEditorCodigo s;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 10.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 6.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_panel.vec4());
    ImGui::PushStyleColor(ImGuiCol_Border, paleta.borde.vec4());
    ImGui::BeginChild("marco_editor_codigo", ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_AlwaysUseWindowPadding);
    // BeginChild has already taken these styles, so popping them now keeps them off the widgets
    // and the nested child inside. The counts must match the pushes above.
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    panel_editor_codigo(app, paleta, s);
    ImGui::EndChild();
    return s;
}

}  // namespace dossa_ui
