// The field sections of the scheduled task editor: frequency and crontab registration,
// input data and flow, and the report made after the run. Each widget edits one field of
// the task in place and raises the editor's "modified" request; the "Examinar..." buttons
// request a dialog, whose answer comes back through the window's dialog handling.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "rivel_ui/solicitudes.hpp"
#include "tabro_core/texto.hpp"
#include "ui/vista_programador.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_rivel_core/programador.hpp"

namespace rivel_ui {

namespace {

// Each label carries its enum value, so the order here only sets the order of the menu and which
// label is the fallback.
constexpr std::array<std::pair<const char*, rivel::FrecuenciaTarea>, 5> kFrecuencias = {{
    {"Solo manual", rivel::FrecuenciaTarea::Manual},
    {"Cada hora", rivel::FrecuenciaTarea::CadaHora},
    {"Diaria", rivel::FrecuenciaTarea::Diaria},
    {"Semanal", rivel::FrecuenciaTarea::Semanal},
    {"Mensual", rivel::FrecuenciaTarea::Mensual},
}};
// The second item is the code stored in the task's `dia_semana`; the Spanish label is only shown.
constexpr std::array<std::pair<const char*, std::string_view>, 7> kDias = {{
    {"Lunes", "MON"}, {"Martes", "TUE"}, {"Miércoles", "WED"}, {"Jueves", "THU"},
    {"Viernes", "FRI"}, {"Sábado", "SAT"}, {"Domingo", "SUN"},
}};
constexpr std::array<std::pair<const char*, rivel::FormatoSalidaTarea>, 4> kFormatos = {{
    {"PDF Nativo (.pdf)", rivel::FormatoSalidaTarea::PdfNativo},
    {"Web HTML5 (.html)", rivel::FormatoSalidaTarea::HtmlOffline},
    {"Excel Multi-hoja (.xlsx)", rivel::FormatoSalidaTarea::ExcelMultiHoja},
    {"Markdown (.md)", rivel::FormatoSalidaTarea::Markdown},
}};
constexpr std::array<std::pair<const char*, dossa::EstiloPlantillaReporte>, 4> kEstilos = {{
    {"Ejecutivo Corporativo", dossa::EstiloPlantillaReporte::EjecutivoCorporativo},
    {"Auditoría y Calidad de Datos", dossa::EstiloPlantillaReporte::AuditoriaCalidad},
    {"Operativo Compacto", dossa::EstiloPlantillaReporte::OperativoCompacto},
    {"Resumen Financiero", dossa::EstiloPlantillaReporte::ResumenFinanciero},
}};

// A combo over a table of (label, value); a value the table lacks shows the first label.
// True when an entry was picked.
template <class T, std::size_t N>
bool combo(const char* id, float ancho, const std::array<std::pair<const char*, T>, N>& opciones, T& valor) {
    // The preview starts at the first label and is replaced when an entry equals `valor`. `valor`
    // itself is left alone, so drawing the combo never rewrites an unlisted value.
    const char* vista = opciones[0].first;
    for (const auto& [texto, v] : opciones)
        if (v == valor) vista = texto;
    bool elegido = false;
    ImGui::SetNextItemWidth(ancho);
    if (ImGui::BeginCombo(id, vista)) {
        for (const auto& [texto, v] : opciones) {
            // A click on the entry already chosen also counts as a pick, so the caller may mark
            // the task as modified with nothing changed.
            if (ImGui::Selectable(texto, v == valor)) {
                valor = v;
                elegido = true;
            }
        }
        ImGui::EndCombo();
    }
    return elegido;
}

// Returns true on a frame in which the text changed. `pista` is the grey text shown while the
// field is empty; without one the plain input is used.
bool texto(const char* id, float ancho, std::string& valor, const char* pista = nullptr) {
    ImGui::SetNextItemWidth(ancho);
    return pista ? ImGui::InputTextWithHint(id, pista, &valor) : ImGui::InputText(id, &valor);
}

// An optional path as text: trimmed, none when nothing is left.
bool texto_opcional(const char* id, float ancho, std::optional<std::string>& valor, const char* pista) {
    // The widget needs a real string, so it edits a local copy in which "none" is shown as empty
    // text.
    std::string t = valor.value_or("");
    // Returns before touching `valor` when nothing was typed, so merely showing a path does not
    // trim or clear it.
    if (!texto(id, ancho, t, pista)) return false;
    std::string recortado(tabro::recortar(t));
    // " a.vrvl " is stored as "a.vrvl", and three blanks become `nullopt`, so an emptied field is
    // the same as one never set.
    valor = recortado.empty() ? std::nullopt : std::optional<std::string>(std::move(recortado));
    return true;
}

// Goes on the line of the field just drawn, so it has to be called right after that field. It only
// names the dialog wanted.
void examinar(const char* etiqueta, DialogoProgramador dialogo, SolicitudesProgramador& p) {
    ImGui::SameLine();
    if (ImGui::Button(etiqueta)) p.dialogo = dialogo;
}

// Runs `filas` at once, inside a two-column table whose columns fit their content. When
// `BeginTable` returns false the rows are skipped with their widgets, while the padding is still
// popped.
template <class F>
void rejilla(const char* id, F&& filas) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6.0f, 3.0f));
    if (ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit)) {
        filas();
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

void titulo_seccion(const char* texto, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(texto, 13.5f, velto::EstiloFuente::Negrita, paleta.texto, false);
}

void seccion_frecuencia(const AppFlujos& app, rivel::TareaProgramadaRivel& t, SolicitudesProgramador& p,
                        const velto::PaletaSuite& paleta) {
    titulo_seccion("1. Programación de Frecuencia (cron)", paleta);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    rejilla("##prog_frecuencia", [&] {
        fila_rejilla("Nombre de tarea:");
        // The `|=` on a bool evaluates its right side whatever the flag holds. Writing this with a
        // short-circuiting `||` would stop drawing the later fields as soon as one had changed.
        p.modificado |= texto("##prog_nombre", 290.0f, t.nombre);
        ImGui::SameLine();
        p.modificado |= ImGui::Checkbox("Activa", &t.activa);
        fila_rejilla("Frecuencia y hora:");
        p.modificado |= combo("##prog_freq_combo", 145.0f, kFrecuencias, t.frecuencia);
        ImGui::SameLine();
        ImGui::TextUnformatted("Hora (HH:MM):");
        ImGui::SameLine();
        p.modificado |= texto("##prog_hora", 64.0f, t.hora_hhmm);
        // Reads the frequency after the combo above may have changed it, so the matching day field
        // appears in the same frame. The day of the other mode stays stored while it is hidden.
        if (t.frecuencia == rivel::FrecuenciaTarea::Semanal) {
            ImGui::SameLine();
            ImGui::TextUnformatted("Día:");
            ImGui::SameLine();
            // A stored code that is none of the seven shows "Lunes" and stays until a pick.
            std::string_view dia = t.dia_semana;
            // `dia` is a view of the stored string until a pick points it at a code in `kDias`;
            // picking "Martes" stores "TUE".
            if (combo("##prog_dia_sem", 95.0f, kDias, dia)) {
                t.dia_semana = std::string(dia);
                p.modificado = true;
            }
        } else if (t.frecuencia == rivel::FrecuenciaTarea::Mensual) {
            ImGui::SameLine();
            ImGui::TextUnformatted("Día del mes:");
            ImGui::SameLine();
            // `DragInt` works on an int and the field is narrower, hence the copy.
            int dia = t.dia_mes;
            ImGui::SetNextItemWidth(60.0f);
            // Day 28 is the last one every month has, February included. The flag clamps typed
            // values as well as dragged ones, so 31 becomes 28; at 0.25 a pixel, one day takes 4
            // px of dragging.
            if (ImGui::DragInt("##prog_dia_mes", &dia, 0.25f, 1, 28, "%d", ImGuiSliderFlags_AlwaysClamp)) {
                t.dia_mes = static_cast<std::uint8_t>(std::clamp(dia, 1, 28));
                p.modificado = true;
            }
        }
    });
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    boton_registrar_windows(t, p.registrar);
    ImGui::SameLine();
    // Removing and querying stay enabled for a manual task, so an entry registered under an
    // earlier frequency can still be taken out.
    if (ImGui::Button("Quitar de cron")) p.quitar = true;
    ImGui::SameLine();
    if (ImGui::Button("Consultar estado en cron")) p.consultar = true;
    ImGui::SameLine();
    // The name is derived from the task's ID, not from its editable name, so renaming the task
    // leaves it as it was.
    velto::texto_estilo("ID cron: " + rivel::nombre_tarea_windows(t.id), 11.0f, velto::EstiloFuente::Normal,
                        paleta.texto_suave, false);
    // This text belongs to the app rather than to the task and is drawn only when there is one.
    if (app.estado_windows) {
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
        velto::texto_estilo(*app.estado_windows, 11.0f, velto::EstiloFuente::Normal, paleta.texto);
    }
}

void seccion_datos(rivel::TareaProgramadaRivel& t, SolicitudesProgramador& p,
                   const velto::PaletaSuite& paleta) {
    titulo_seccion("2. Datos de Entrada y Flujo Velto Rivel", paleta);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    rejilla("##prog_datos", [&] {
        fila_rejilla("Archivo de datos origen:");
        // Stored exactly as typed.
        p.modificado |= texto("##prog_datos_ruta", 360.0f, t.ruta_datos_entrada,
                              "Opcional si ejecutas con la tabla cargada en Rivel");
        // The part after ## is not shown but counts in the ID; without it the two "Examinar..."
        // buttons of this grid would clash.
        examinar("Examinar...##prog_datos", DialogoProgramador::DatosTarea, p);
        fila_rejilla("Archivo de flujo (.vrvl):");
        p.modificado |= texto_opcional("##prog_flujo_ruta", 360.0f, t.ruta_flujo_vrvl, "Vacío = usar flujo actual del IDE");
        examinar("Examinar...##prog_flujo", DialogoProgramador::FlujoTarea, p);
        // Tested after the field above, so the button appears or goes in the frame in which the
        // path is typed or emptied.
        if (t.ruta_flujo_vrvl) {
            ImGui::SameLine();
            if (ImGui::Button("Limpiar##prog_flujo")) {
                t.ruta_flujo_vrvl.reset();
                p.modificado = true;
            }
        }
    });
}

void seccion_reporte(rivel::TareaProgramadaRivel& t, SolicitudesProgramador& p,
                     const velto::PaletaSuite& paleta) {
    titulo_seccion("3. Vínculo Automático con Velto Dossa", paleta);
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
    // Sits on the title line, outside the grid, so it stays reachable when the report rows are
    // hidden.
    p.modificado |= ImGui::Checkbox("Generar reporte corporativo al terminar", &t.vincular_dossa);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    rejilla("##prog_reporte", [&] {
        fila_rejilla("Carpeta de salida:");
        p.modificado |= texto("##prog_salida", 360.0f, t.carpeta_salida);
        examinar("Elegir...##prog_salida", DialogoProgramador::CarpetaSalidaTarea, p);
        fila_rejilla("Nombre base archivo:");
        p.modificado |= texto("##prog_nombre_base", 260.0f, t.nombre_base_salida);
        // Leaves only the lambda; `rejilla` still ends the table. The folder and base name come
        // before it because they are shown with or without a report, and the hidden fields keep
        // their values.
        if (!t.vincular_dossa) return;
        fila_rejilla("Formato y estilo:");
        p.modificado |= combo("##prog_rep_formato", 175.0f, kFormatos, t.formato_reporte);
        ImGui::SameLine();
        p.modificado |= combo("##prog_rep_estilo", 210.0f, kEstilos, t.estilo_reporte);
        fila_rejilla("Título del reporte:");
        p.modificado |= texto("##prog_titulo", 360.0f, t.titulo_reporte);
        fila_rejilla("Plantilla .vdss (opc.):");
        p.modificado |= texto_opcional("##prog_plantilla", 320.0f, t.ruta_plantilla_vdss, "Vacío = autogenerar con preset");
        examinar("Examinar...##prog_plantilla", DialogoProgramador::PlantillaTarea, p);
        fila_rejilla("Respaldo en carpeta (opc.):");
        p.modificado |= texto_opcional("##prog_respaldo", 320.0f, t.carpeta_respaldo,
                                       "Ej. /mnt/servidor-archivos/Respaldos/Reportes");
        examinar("Elegir...##prog_respaldo", DialogoProgramador::RespaldoTarea, p);
        fila_rejilla("Envío por correo offline:");
        // Passes the flag by reference because the function draws several widgets, any of which
        // may raise it.
        opciones_borrador_eml(t, p.modificado);
    });
}

}  // namespace

// Valid only between `BeginTable` and `EndTable`. The label is lowered by the frame padding so
// that its baseline matches the framed field beside it.
void fila_rejilla(const char* etiqueta) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(etiqueta);
    ImGui::TableNextColumn();
}

void boton_registrar_windows(const rivel::TareaProgramadaRivel& tarea, bool& registrar) {
    // Begin and end are called on every frame, with the condition as the argument, so the pair
    // stays balanced. While disabled the button cannot be clicked and `registrar` is left
    // untouched.
    ImGui::BeginDisabled(tarea.frecuencia == rivel::FrecuenciaTarea::Manual);
    if (ImGui::Button("Registrar en cron (crontab)")) registrar = true;
    ImGui::EndDisabled();
}

void opciones_borrador_eml(rivel::TareaProgramadaRivel& tarea, bool& modificado) {
    modificado |= ImGui::Checkbox("Generar borrador listo .eml (Outlook / Thunderbird)", &tarea.generar_borrador_eml);
    // The tick itself has already been recorded in `modificado`. Recipient and subject are not
    // cleared, so ticking the box again brings them back.
    if (!tarea.generar_borrador_eml) return;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Para:");
    ImGui::SameLine();
    modificado |= texto("##prog_correo_para", 180.0f, tarea.correo_destino);
    ImGui::SameLine();
    ImGui::TextUnformatted("Asunto:");
    ImGui::SameLine();
    modificado |= texto("##prog_correo_asunto", 210.0f, tarea.correo_asunto);
}

// The sections share one `p`, so an edit in any card raises the same flag. Only the frequency
// section needs `app`, for the cron status text.
void secciones_editor_tarea(const AppFlujos& app, rivel::TareaProgramadaRivel& tarea, SolicitudesProgramador& p,
                            const velto::PaletaSuite& paleta) {
    tarjeta(paleta, [&] { seccion_frecuencia(app, tarea, p, paleta); });
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    tarjeta(paleta, [&] { seccion_datos(tarea, p, paleta); });
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    tarjeta(paleta, [&] { seccion_reporte(tarea, p, paleta); });
}

}  // namespace rivel_ui
