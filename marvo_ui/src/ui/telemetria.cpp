// The telemetry section's frame: the header, the local card with its actions, the module
// filter and the event list, and the network card (summary request, test heartbeat).
#include <imgui.h>

#include <array>

#include <fmt/format.h>

#include "ui/vistas.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace marvo_ui {

namespace {

using velto::EstiloFuente;

// Each name serves both as the label in the filter list and as the value stored in
// app.filtro_modulo_telemetria. The stored text is compared whole, so "Velto Sulko" and "Velto
// Sulko+" are two separate choices.
constexpr std::array<std::string_view, 10> kModulosFiltro = {
    "Velto Marvo", "Velto Tabro", "Velto Vanta",  "Velto Rivel",  "Velto Dossa", "Velto Ferzo",
    "Velto Sulko", "Velto Sulko+", "Velto Planca", "Velto Cotra",
};

void tarjeta_local(AppCentro& app, const velto::PaletaSuite& paleta) {
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo(app.tr("Telemetría local de este equipo", "Local telemetry of this computer"), 14.0f,
                        EstiloFuente::Negrita, paleta.texto, false);
    // The actions, right to left at the end of the title row.
    ImGui::SameLine();
    // The right edge of the row in window coordinates: where the cursor stands after the title
    // plus the width still free.
    const float derecha = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
    // The reports are listed again in each frame that draws the card, so the number on the button
    // follows the folder without a reload.
    const std::string crashes = fmt::format("Crashes ({})", velto::listar_reportes_fallo().size());
    const std::array<std::string, 4> botones = {"Recargar", "Exportar CSV...", "Limpiar historial", crashes};
    float ancho = 0.0f;
    // A button takes its text, the frame padding on both sides and a gap of 6. Four gaps are
    // counted although three lie between the buttons, so the row ends 6 pixels before the edge.
    // The texts in botones must match the labels drawn below, or the row is placed by the wrong
    // width.
    for (const std::string& b : botones) ancho += ImGui::CalcTextSize(b.c_str()).x + ImGui::GetStyle().FramePadding.x * 2 + 6.0f;
    // In a narrow window the buttons start right after the title instead of moving left over it.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), derecha - ancho));
    // The actions run in the middle of the frame, before the summary and the row indices are
    // computed below, so both are built from the events as the action left them.
    if (ImGui::Button("Recargar")) app.recargar_telemetria();
    ImGui::SameLine(0.0f, 6.0f);
    if (ImGui::Button("Exportar CSV...")) app.exportar_telemetria();
    ImGui::SameLine(0.0f, 6.0f);
    if (ImGui::Button("Limpiar historial")) app.limpiar_historial();
    ImGui::SameLine(0.0f, 6.0f);
    // The id is given apart from the label because the label holds the count: an id made from the
    // text would change whenever a report is added.
    if (velto::boton_entero("##crashes", crashes)) app.abrir_carpeta_crashes();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Abrir carpeta local de reportes de diagnóstico (.txt)");

    ImGui::SetNextItemWidth(220.0f);
    // An empty filter stands for all modules. The view may point into the filter string itself, so
    // it must not be read again after the list below has assigned a new value.
    const std::string_view vista = app.filtro_modulo_telemetria.empty() ? std::string_view("Todos")
                                                                        : std::string_view(app.filtro_modulo_telemetria);
    if (velto::combo_entero("##marvo_filtro_tel_mod", vista)) {
        if (velto::seleccionable_entero("##todos", "Todos", app.filtro_modulo_telemetria.empty()))
            app.filtro_modulo_telemetria.clear();
        for (std::string_view m : kModulosFiltro) {
            if (m.empty()) continue;
            if (velto::seleccionable_entero(std::string(m).c_str(), m, app.filtro_modulo_telemetria == m))
                app.filtro_modulo_telemetria = std::string(m);
        }
        ImGui::EndCombo();
    }
    // The summary counts app.eventos in full, so its figures stay the same whichever module the
    // filter selects.
    const velto::ResumenTelemetriaLocal resumen = velto::resumir_telemetria_local(app.eventos);
    ImGui::SameLine();
    velto::texto_estilo(fmt::format("{} eventos • {} sesiones del centro • {} fallos", resumen.total_eventos,
                                    resumen.sesiones_centro, resumen.fallos),
                        12.0f, EstiloFuente::Normal, paleta.texto_suave, false);
    // These are indices into app.eventos, taken after the combo so that a choice made in this
    // frame already applies. Nothing may change app.eventos between here and the end of the table,
    // or the indices would point at other events.
    const std::vector<std::size_t> filas = app.eventos_filtrados();
    // The scrolling area has a fixed height of 260, and EndTable belongs inside the branch because
    // ImGui requires it only when BeginTable returned true.
    if (ImGui::BeginTable("##eventos_telemetria", 4,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_ScrollY,
                          ImVec2(ImGui::GetContentRegionAvail().x - 14.0f, 260.0f))) {
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("Fecha (UTC)");
        ImGui::TableSetupColumn("Módulo");
        ImGui::TableSetupColumn("Acción");
        ImGui::TableSetupColumn("Detalle");
        ImGui::TableHeadersRow();
        // The clipper hands out just the range of rows in view, so a long history costs little per
        // frame. It reckons positions from one common row height.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(filas.size()));
        while (clipper.Step()) {
            for (int f = clipper.DisplayStart; f < clipper.DisplayEnd; ++f) {
                const velto::EventoTelemetria& e = app.eventos[filas[static_cast<std::size_t>(f)]];
                ImGui::TableNextRow();
                // Pointers avoid copying four strings per row. Their order must follow the columns
                // set up above.
                for (const std::string* t : {&e.timestamp_utc, &e.modulo, &e.accion, &e.detalle}) {
                    ImGui::TableNextColumn();
                    ImGui::TextUnformatted(t->c_str());
                }
            }
        }
        ImGui::EndTable();
    }
    velto::terminar_marco();
}

void tarjeta_red(AppCentro& app, const velto::PaletaSuite& paleta) {
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo(app.tr("Telemetría de red (servidor LAN)", "Network telemetry (LAN server)"), 14.0f,
                        EstiloFuente::Negrita, paleta.texto);
    // With the network functions off, the card ends here with a notice and a way to the settings.
    // This early return needs its own terminar_marco, since the frame is already open.
    if (!app.config->funciones_red_activas) {
        velto::texto_estilo("Las funciones de red están desactivadas.", 12.0f, EstiloFuente::Normal, paleta.texto_suave);
        if (ImGui::Button("Ir a Configuración de Red ->")) app.seccion = Seccion::Configuracion;
        velto::terminar_marco();
        return;
    }
    if (ImGui::Button("Actualizar equipos LAN")) app.consultar_resumen_red();
    ImGui::SameLine();
    if (ImGui::Button("Enviar pulso de prueba al servidor")) app.enviar_pulso();
    // No text appears until a pulse has left a result. The outer optional says whether there is
    // one, the inner value whether it succeeded.
    if (app.ultimo_pulso) {
        const bool ok = app.ultimo_pulso->has_value();
        // The first star opens the optional and the second the result inside it, so the second is
        // reached only when ok is true; otherwise the error text is shown in amber.
        velto::texto_estilo(ok ? **app.ultimo_pulso : app.ultimo_pulso->error(), 12.0f, EstiloFuente::Normal,
                            ok ? paleta.verde : paleta.ambar);
    }
    // Three states are told apart: no query yet draws nothing, a failed one draws its error, and a
    // successful one draws the totals followed by a line per computer.
    if (app.resumen_red) {
        if (!app.resumen_red->has_value()) {
            velto::texto_estilo(app.resumen_red->error(), 12.0f, EstiloFuente::Normal, paleta.ambar);
        } else {
            const velto::ResumenTelemetriaRed& r = **app.resumen_red;
            velto::texto_estilo(fmt::format("{} equipos • {} eventos en red", r.total_equipos, r.total_eventos_red),
                                12.5f, EstiloFuente::Normal, paleta.texto);
            for (const velto::EquipoTelemetriaRed& e : r.equipos) {
                velto::texto_estilo(fmt::format("• {} — v{} — {} ({} eventos)", e.equipo, e.version_suite,
                                                e.ultimo_contacto, e.eventos),
                                    12.0f, EstiloFuente::Normal, paleta.texto_suave);
            }
        }
    }
    velto::terminar_marco();
}

}  // namespace

void seccion_telemetria(AppCentro& app, const velto::PaletaSuite& paleta) {
    encabezado_seccion("Catálogo de Telemetría Local y Red — Suite Velto",
                       "Registro local 100% offline de uso por módulo en este equipo; al activar funciones de red "
                       "también sincroniza métricas consolidadas con el servidor LAN.",
                       paleta);
    tarjeta_local(app, paleta);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    tarjeta_red(app, paleta);
}

}  // namespace marvo_ui
