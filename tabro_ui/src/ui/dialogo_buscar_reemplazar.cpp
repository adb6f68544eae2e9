// The find-and-replace dialog: the texts, the column restriction and the two options are
// AppHoja fields edited in place; "Reemplazar todo" is a request, which runs
// AppHoja::buscar_y_reemplazar after the window and leaves the dialog open for another one.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"

namespace tabro_ui {

// Draws one frame of the search dialog and reports the replace and close clicks to the caller. The
// text boxes and checkboxes write into app.buscar_reemplazar as the user edits, so only the
// buttons need the returned value. The column label comes from the current selection and falls
// back to "Sin columna" when there is no selection, no active table or an index past the headers.
std::string etiqueta_columna_busqueda(const AppHoja& app) {
    if (app.seleccion.columna_seleccionada && app.tabla_activa && *app.seleccion.columna_seleccionada < app.tabla_activa->encabezados.size())
        return app.tabla_activa->encabezados[*app.seleccion.columna_seleccionada];
    return "Sin columna";
}

SolicitudesDialogos dialogo_buscar_reemplazar(AppHoja& app, const velto::PaletaSuite&) {
    const std::string columna = etiqueta_columna_busqueda(app);
    const bool hay_columna = app.seleccion.columna_seleccionada.has_value();
    bool abierta = true;
    SolicitudesDialogos s;
    ImGui::SetNextWindowSize(ImVec2(400.0f, 0.0f), ImGuiCond_FirstUseEver);
    ImGui::Begin("Buscar y Reemplazar", &abierta,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize);
    const bool escape = escape_en_dialogo();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Buscar texto:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(240.0f);
    ImGui::InputTextWithHint("##buscar_texto", "Valor a localizar...", &app.buscar_reemplazar.texto_buscar);
    espacio_vertical(6.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Reemplazar por:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(225.0f);
    ImGui::InputTextWithHint("##reemplazar_texto", "Nuevo valor (puede ir vacío)...", &app.buscar_reemplazar.texto_reemplazar);
    espacio_vertical(8.0f);
    // Without a selected column the box is only greyed out; its stored value is kept and shows
    // again unchanged.
    ImGui::BeginDisabled(!hay_columna);
    velto::casilla_entera("solo_columna", "Aplicar solo en la columna activa (" + columna + ")", &app.buscar_reemplazar.buscar_solo_columna);
    ImGui::EndDisabled();
    ImGui::Checkbox("Distinguir MAYÚSCULAS / minúsculas", &app.buscar_reemplazar.buscar_distinguir_mayusculas);
    ImGui::Checkbox("Coincidencia exacta de celda completa", &app.buscar_reemplazar.buscar_celda_completa);
    espacio_vertical(10.0f);
    ImGui::Separator();
    espacio_vertical(6.0f);
    // Needs a table and something to look for. An empty replacement does not disable the button,
    // as the hint of its box announces.
    ImGui::BeginDisabled(!app.tabla_activa || app.buscar_reemplazar.texto_buscar.empty());
    // Button is true only in the frame of the click, so each press yields a single request.
    s.reemplazar_todo = ImGui::Button("Reemplazar todo");
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Cerrar") || escape) s.cerrar = DialogoHoja::BuscarReemplazar;
    ImGui::End();
    // The title bar's close button reports through abierta, so it needs its own check beside
    // "Cerrar" and Escape.
    if (!abierta) s.cerrar = DialogoHoja::BuscarReemplazar;
    return s;
}

}  // namespace tabro_ui
