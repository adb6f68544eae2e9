// The "Programador y Reportes" tab: the side list of scheduled tasks ("Nueva tarea",
// "Eliminar", one card a task) and the editor of the selected one with its header, the
// field sections and the run log. The fields are edited in place; the buttons record
// requests that the window applies after drawing (what a run produced opens with the
// desktop's default program).
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>

#include "rivel_ui/solicitudes.hpp"
#include "ui/vista_programador.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

// Limits in pixels handed to the handle between the list and the editor.
constexpr float kAnchoListaMinimo = 235.0f;
constexpr float kAnchoListaMaximo = 340.0f;
// Indexed by the numeric value of the task's frequency, so the order must follow the enum; a new
// frequency needs its name at the matching place.
constexpr std::array<const char*, 5> kNombresFrecuencia = {"Solo manual", "Cada hora", "Diaria", "Semanal", "Mensual"};
// Indexed by the numeric value of the report format, under the same ordering rule.
constexpr std::array<const char*, 4> kNombresFormato = {"PDF Nativo (.pdf)", "Web HTML5 (.html)",
                                                        "Excel Multi-hoja (.xlsx)", "Markdown (.md)"};

// Builds the card's second line, such as "Diaria (08:00) • PDF Nativo (.pdf)". A task not linked
// to a report shows "Solo Excel" and its stored format is not looked up. The array index is
// unchecked, so both enum values must lie within their tables.
std::string resumen_tarea(const rivel::TareaProgramadaRivel& t) {
    const char* formato =
        t.vincular_dossa ? kNombresFormato[static_cast<std::size_t>(t.formato_reporte)] : "Solo Excel";
    return std::string(kNombresFrecuencia[static_cast<std::size_t>(t.frecuencia)]) + " (" + t.hora_hhmm + ") • " +
           formato;
}

// Draws one card and turns it into a button afterwards, since its height is known only once the
// two texts are laid out. `i` must be a valid index; it also serves as the ImGui ID and as the
// value of the selection request.
void tarjeta_tarea(const AppFlujos& app, std::size_t i, const velto::PaletaSuite& paleta, SolicitudesProgramador& s) {
    const rivel::TareaProgramadaRivel& t = app.catalogo_tareas.tareas[i];
    // The selection is an index, not a task ID, so it has to be kept in step when tasks are added
    // or removed.
    const bool elegida = i == app.tarea_seleccionada;
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.radio = 6.0f;
    marco.margen_interior = 8.0f;
    marco.relleno = elegida ? paleta.fondo_control : paleta.fondo_tarjeta;
    marco.color_borde = elegida ? kAcentoRivel : paleta.borde;
    marco.grosor_borde = elegida ? 1.5f : 1.0f;
    // Every card uses the same "##tarea" button name; the pushed index is what makes the IDs
    // differ.
    ImGui::PushID(static_cast<int>(i));
    velto::comenzar_marco(marco, ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo(t.nombre, 12.5f, velto::EstiloFuente::Negrita, paleta.texto);
    velto::texto_estilo(resumen_tarea(t), 11.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
    const velto::RectMarco r = velto::terminar_marco();
    // The whole card is the click target.
    ImGui::SetCursorScreenPos(r.min);
    // `InvisibleButton` does not accept a zero size, so each side is kept at 1 px or more. Being
    // the last item placed, it also leaves the layout cursor below the card for the next one.
    if (ImGui::InvisibleButton("##tarea", ImVec2(std::max(r.max.x - r.min.x, 1.0f), std::max(r.max.y - r.min.y, 1.0f)))) {
        s.seleccionar = i;
    }
    ImGui::PopID();
    ImGui::Dummy(ImVec2(0.0f, 5.0f));
}

void lista_tareas(const AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesProgramador& s) {
    velto::texto_estilo("Tareas Programadas", 14.5f, velto::EstiloFuente::Negrita, paleta.texto);
    velto::texto_estilo("Automatización offline + Velto Dossa", 11.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    s.nueva = velto::boton_icono_texto(static_cast<velto::IconoSuite>(12), "Nueva tarea", kAcentoRivel, paleta).clic;
    // Deleting is offered from two tasks up, so this button cannot ask to remove the last one.
    // With fewer, `s.eliminar` keeps its default.
    if (app.catalogo_tareas.tareas.size() >= 2) {
        ImGui::SameLine();
        s.eliminar = ImGui::Button("Eliminar");
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    ImGui::Separator();
    // A size of 0, 0 takes the rest of the panel, so the cards scroll while the title and buttons
    // above stay put.
    ImGui::BeginChild("##prog_lista", ImVec2(0.0f, 0.0f), false);
    for (std::size_t i = 0; i < app.catalogo_tareas.tareas.size(); ++i) tarjeta_tarea(app, i, paleta, s);
    ImGui::EndChild();
}

// Opens a produced file or folder.
void boton_abrir(const char* etiqueta, const fs::path& ruta, std::optional<fs::path>& abrir) {
    // The view only records the path. Several of these buttons share one `abrir`, which holds a
    // single path per frame.
    if (ImGui::Button(etiqueta)) abrir = ruta;
}

// `t` is used until the end of the function and edited through the pointer, so the task must stay
// in place while the editor is drawn; creating and deleting therefore go out as requests.
void editor(AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesProgramador& p) {
    rivel::TareaProgramadaRivel* t = app.tarea_actual();
    if (!t) {
        ImGui::TextUnformatted("Crea una tarea para comenzar.");
        // Leaves before `BeginChild`, so there is no `EndChild` to match.
        return;
    }
    ImGui::BeginChild("##prog_editor", ImVec2(0.0f, 0.0f), false);
    velto::texto_estilo(t->nombre, 17.0f, velto::EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine(0.0f, 16.0f);
    botones_ejecutar_tarea(p.ejecutar, p.usar_actual, kAcentoRivel);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    secciones_editor_tarea(app, *t, p, paleta);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    bitacora_tarea(app, *t, p, paleta);
    velto::terminar_marco();
    ImGui::EndChild();
}

}  // namespace

void bitacora_tarea(const AppFlujos& app, const rivel::TareaProgramadaRivel& t, SolicitudesProgramador& s,
                    const velto::PaletaSuite& paleta) {
    velto::texto_estilo("4. Bitácora y Último Archivo Generado", 13.5f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // Each optional field of the task is checked separately: a task may have a date and a result
    // text but no file, and then no open button appears.
    if (t.ultima_ejecucion) {
        velto::texto_estilo("Última ejecución: " + *t.ultima_ejecucion, 13.0f, velto::EstiloFuente::Normal, paleta.texto);
    } else {
        velto::texto_estilo("Esta tarea aún no se ha ejecutado.", 13.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
    }
    if (t.ultimo_resultado) velto::texto_estilo(*t.ultimo_resultado, 13.0f, velto::EstiloFuente::Normal, paleta.texto);
    if (t.ultimo_archivo_generado) {
        const fs::path archivo(*t.ultimo_archivo_generado);
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
        boton_abrir("Abrir reporte generado", archivo, s.abrir);
        // A bare file name has no folder to open: "salida/r.pdf" offers "salida", while "r.pdf"
        // offers only the report button.
        if (archivo.has_parent_path()) {
            ImGui::SameLine();
            boton_abrir("Abrir carpeta de salida", archivo.parent_path(), s.abrir);
        }
    }
    // The draft path comes from the app's run result, not from the task's stored fields, so it is
    // there only while that result is held.
    if (app.resultado_tarea && app.resultado_tarea->borrador_eml) {
        const fs::path borrador(*app.resultado_tarea->borrador_eml);
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
        ImGui::AlignTextToFramePadding();
        velto::texto_estilo("Borrador .eml: " + *app.resultado_tarea->borrador_eml, 13.0f, velto::EstiloFuente::Normal,
                            paleta.texto, false);
        ImGui::SameLine();
        boton_abrir("Abrir correo .eml", borrador, s.abrir);
    }
}

// Both flags are raised on a click and never lowered, so the caller has to pass them in as false.
void botones_ejecutar_tarea(bool& ejecutar, bool& usar_actual, velto::ColorRgba relleno) {
    ImGui::PushStyleColor(ImGuiCol_Button, relleno.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, velto::multiplicar_gamma(relleno, 1.1f).vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kNegro.vec4());
    ImGui::PushFont(velto::fuente_suite(ImGui::GetFontSize(), velto::EstiloFuente::Negrita));
    // Measured after the bold font is pushed, as bold text is wider. A 230 px label gives 246 px,
    // 8 px on each side; a 190 px one falls back to the 220 px minimum.
    const float ancho = std::max(220.0f, ImGui::CalcTextSize("Ejecutar ahora y generar reporte").x + 16.0f);
    if (ImGui::Button("Ejecutar ahora y generar reporte", ImVec2(ancho, 30.0f))) ejecutar = true;
    ImGui::PopFont();
    // The count has to match the three colours pushed above. Popping here, before the second
    // button, leaves that one in the normal style.
    ImGui::PopStyleColor(3);
    ImGui::SameLine();
    if (ImGui::Button("Usar flujo y datos actuales")) usar_actual = true;
    // Refers to the last item drawn, so it must stay right after the button it explains.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Asocia el archivo de origen y el flujo .vrvl abiertos en el IDE");
}

SolicitudesProgramador mostrar_pestana_programador(AppFlujos& app, const velto::PaletaSuite& paleta, ImVec2 tam) {
    SolicitudesProgramador s;
    // A reference to the app's own field, which is how the list width lasts from one frame to the
    // next.
    float& ancho = app.ancho_lista_tareas;
    // A child window takes its padding and background when it begins, so both are pushed first.
    // Without a border a child ignores the padding unless `AlwaysUseWindowPadding` is set.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 10.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_panel.vec4());
    ImGui::BeginChild("##prog_panel_lista", ImVec2(ancho, tam.y), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    lista_tareas(app, paleta, s);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    // Zero spacing leaves no gap between the list and the handle.
    ImGui::SameLine(0.0f, 0.0f);
    velto::asa_panel_lateral("##prog_lista_asa", ancho, kAnchoListaMinimo, kAnchoListaMaximo, tam.y, true, paleta.borde);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    // The centre takes what the list and the handle leave of `tam.x`. The 1 px floor matters in a
    // narrow window, because ImGui reads a zero or negative child size as relative to the
    // available space.
    ImGui::BeginChild("##prog_central", ImVec2(std::max(tam.x - ancho - velto::kGrosorAsaPanel, 1.0f), tam.y), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding);
    editor(app, paleta, s);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    return s;
}

}  // namespace rivel_ui
