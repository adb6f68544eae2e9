// The script tab: compile and regenerate (requests applied after the tab is drawn), the
// state of the text, the command inserts, the code editor and the syntax diagnostics.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "rivel_ui/comandos_cromo.hpp"
#include "rivel_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/parrafo_rico.hpp"

namespace rivel_ui {

namespace {

using velto::EstiloFuente;

// Fills the two request flags from this frame's clicks and then draws a one-line status. Nothing
// is compiled or regenerated here, so `app` can stay const; the caller hands `s` back once the
// whole tab is drawn.
void botones_compilacion_script(const AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesPestanaScript& s) {
    s.compilar =
        velto::boton_icono_texto(icono_rivel(39), "Compilar Script -> Diagrama", velto::kVerdeSuite, paleta).clic;
    ImGui::SameLine();
    s.regenerar = velto::boton_icono_texto(icono_rivel(37), "Regenerar desde Diagrama", kAcentoRivel, paleta).clic;
    separador_vertical(paleta);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    std::string estado;
    velto::ColorRgba color = paleta.verde;
    // Order decides the text: compile messages win over the edited flag. With 3 messages and a
    // text changed since, the line still reads "3 error(es) de compilación"; "Cambios sin
    // compilar" needs an empty message list.
    if (!app.mensajes_script.empty()) {
        estado = std::to_string(app.mensajes_script.size()) + " error(es) de compilación";
        color = velto::kRojoSuite;
    } else if (app.script_editado) {
        estado = "Cambios sin compilar";
        color = paleta.ambar;
    } else {
        estado = "Sincronizado con el diagrama";
    }
    // Centres the 12 px status text on a 24 px high row, using the `p.y` taken before it. For a
    // text 14 px high the offset is (24 - 14) * 0.5 = 5 px.
    ImGui::SetCursorScreenPos(
        ImVec2(ImGui::GetCursorScreenPos().x, p.y + (24.0f - velto::medir_texto("Ag", 12.0f).y) * 0.5f));
    velto::texto_estilo(estado, 12.0f, EstiloFuente::Normal, color, false);
}

void insertar_comando_script(AppFlujos& app, const velto::PaletaSuite& paleta) {
    // Right edge of the content area in screen coordinates, read before anything is placed because
    // the available width shrinks as the cursor moves right.
    const float limite = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    velto::FilaEnvuelta fila(limite);
    const char* titulo = "Insertar comando:";
    fila.siguiente(velto::medir_texto(titulo, 11.5f).x);
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(titulo, 11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
    for (const ComandoInsertable& c : kComandosInsertables) {
        // The row needs the width before the button exists, so it is worked out as the label plus
        // the frame padding on both sides: a 60 px label with 4 px padding counts as 68 px.
        fila.siguiente(ImGui::CalcTextSize(c.etiqueta).x + 2.0f * ImGui::GetStyle().FramePadding.x);
        // Unlike the two buttons above, an insert acts on the app at once, before the editor is
        // drawn in the same frame. The button ID comes from the label, so labels in the table must
        // differ.
        if (ImGui::Button(c.etiqueta)) anexar_comando_script(app, c.texto);
    }
}

void editor_texto_script(AppFlujos& app, float alto) {
    // Lines a whole pixel apart: at 12.5 px every other line sits on half a pixel and the
    // underscore's one-pixel stroke fades into the next line ("LIMPIAR VACIAS").
    ImGui::PushFont(velto::fuente_suite(13.0f, EstiloFuente::Mono));
    // The `std::string` overload lets the text grow as it is typed, and Tab writes a tab character
    // instead of moving the focus. True comes back only on a frame that changed the text; the flag
    // is raised here and never lowered.
    if (ImGui::InputTextMultiline("##rivel_texto_script", &app.texto_script,
                                  ImVec2(ImGui::GetContentRegionAvail().x, alto), ImGuiInputTextFlags_AllowTabInput)) {
        app.script_editado = true;
    }
    ImGui::PopFont();
}

void lista_diagnosticos_script(const AppFlujos& app) {
    velto::texto_estilo("Diagnósticos de Sintaxis", 12.5f, EstiloFuente::Negrita, velto::kRojoSuite, false);
    const float alto_linea = velto::medir_texto("Ag", 12.0f).y + ImGui::GetStyle().ItemSpacing.y;
    // One line per message plus 4 px of slack, capped at 80 px. With 18 px lines, 2 messages give
    // 40 px, while 5 would give 94 px and are held to 80 px, the rest being reached by scrolling.
    const float alto = std::min(80.0f, alto_linea * static_cast<float>(app.mensajes_script.size()) + 4.0f);
    ImGui::BeginChild("##rivel_diagnosticos_script", ImVec2(0.0f, alto), false);
    for (const rivel::ErrorScript& e : app.mensajes_script) {
        velto::texto_estilo("Línea " + std::to_string(e.linea) + ": " + e.mensaje, 12.0f, EstiloFuente::Normal,
                            velto::kRosaDiagnostico);
    }
    ImGui::EndChild();
}

}  // namespace

// Takes 10 px of slack, and 125 px more when the diagnostics card follows, but never goes below
// 160 px. From 600 px it gives 590 px, or 465 px with diagnostics; from 250 px with diagnostics,
// 115 px is raised to 160 px.
float alto_editor_script(float disponible, bool con_diagnosticos) {
    return std::max(disponible - (con_diagnosticos ? 125.0f : 0.0f) - 10.0f, 160.0f);
}

SolicitudesPestanaScript contenido_pestana_script(AppFlujos& app, const velto::PaletaSuite& paleta) {
    SolicitudesPestanaScript s;
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    botones_compilacion_script(app, paleta, s);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    insertar_comando_script(app, paleta);
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));

    // Read once so that the height reserved below and the decision to draw the card agree within
    // the frame.
    const bool diagnosticos = !app.mensajes_script.empty();
    // Must come after the button card: only then is the remaining height what the editor and the
    // diagnostics have to share.
    const float alto = alto_editor_script(ImGui::GetContentRegionAvail().y, diagnosticos);
    ImGui::BeginChild("##rivel_script_desplazable", ImVec2(0.0f, alto), false);
    editor_texto_script(app, alto);
    ImGui::EndChild();
    if (diagnosticos) {
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
        velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
        lista_diagnosticos_script(app);
        velto::terminar_marco();
    }
    return s;
}

}  // namespace rivel_ui
