// The quick-action customisation dialog and the keyboard-shortcut guide. The
// customisation shows the configured list and asks for changes, which the application
// carries out after the window and writes to the configuration at once.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tabro_ui/catalogo_acciones.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace tabro_ui {

namespace {

// Draws one frame of two dialogs and returns what the user asked for, leaving the configuration
// untouched. The customisation dialog puts two child panes side by side: the left one ticks
// actions on or off, the right one orders those already active. Both read the same configured list
// and write into one SolicitudesPersonalizacion that lives inside the returned value. The shortcut
// guide shares the closing scheme, where the button, Escape and the title bar all end in the same
// cerrar request.
constexpr float kAltoListas = 280.0f;

void lista_disponibles(const std::vector<tabro::AccionRapida>& lista, SolicitudesPersonalizacion& s,
                       const velto::PaletaSuite& p) {
    for (tabro::AccionRapida accion : accion_rapida::todas()) {
        ImGui::PushID(static_cast<int>(accion));
        const ImVec2 a = ImGui::GetCursorScreenPos();
        const float y = a.y + (ImGui::GetFrameHeight() - 16.0f) * 0.5f;
        // The glyph goes straight to the draw list and takes no layout space, so this Dummy
        // reserves its 16 pixels and keeps the checkbox from landing on top of it.
        ImGui::Dummy(ImVec2(16.0f, ImGui::GetFrameHeight()));
        velto::pintar_glifo_icono(ImGui::GetWindowDrawList(), ImVec2(a.x, y), ImVec2(a.x + 16.0f, y + 16.0f),
                                  accion_rapida::glifo(accion), color_glifo_legible(accion_rapida::color(accion), p));
        ImGui::SameLine();
        // A local copy worked out afresh in each frame: the click flips only this bool, and the
        // tick changes for good once the list itself has changed.
        bool activa = std::find(lista.begin(), lista.end(), accion) != lista.end();
        const std::string etiqueta(accion_rapida::etiqueta(accion));
        if (ImGui::Checkbox(etiqueta.c_str(), &activa)) s.alternar = accion;
        if (ImGui::IsItemHovered()) {
            const std::string descripcion(accion_rapida::descripcion(accion));
            ImGui::SetTooltip("%s", descripcion.c_str());
        }
        ImGui::PopID();
    }
}

void lista_orden(const std::vector<tabro::AccionRapida>& lista, SolicitudesPersonalizacion& s) {
    if (lista.empty()) {
        ImGui::TextDisabled("Sin botones activos.");
        return;
    }
    // The buttons keep their column; a label longer than its own goes on under itself, so
    // the whole name shows at any width of the dialog.
    if (!ImGui::BeginTable("##filas_orden", 3, ImGuiTableFlags_SizingFixedFit)) return;
    ImGui::TableSetupColumn("accion", ImGuiTableColumnFlags_WidthStretch);
    for (std::size_t i = 0; i < lista.size(); ++i) {
        // Each row has a "Subir" and a "Bajar", so the row index is what tells their ids apart.
        ImGui::PushID(static_cast<int>(i));
        const std::string texto = std::to_string(i + 1) + ". " + std::string(accion_rapida::etiqueta(lista[i]));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        // Zero wraps at the right edge of the current column, whose stretched width is what the
        // two button columns leave over.
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(texto.c_str());
        ImGui::PopTextWrapPos();
        ImGui::TableNextColumn();
        ImGui::BeginDisabled(i == 0);
        // Holds the row and its displacement: "Subir" on the third row asks for {2, -1}. The list
        // stays as it is during the loop, so the remaining rows still draw in the old order.
        if (ImGui::SmallButton("Subir")) s.mover = {{i, -1}};
        ImGui::EndDisabled();
        ImGui::TableNextColumn();
        // The ends are disabled so that no request points outside the list; with three rows,
        // "Bajar" is off at i = 2.
        ImGui::BeginDisabled(i + 1 == lista.size());
        if (ImGui::SmallButton("Bajar")) s.mover = {{i, +1}};
        ImGui::EndDisabled();
        ImGui::PopID();
    }
    ImGui::EndTable();
}

}  // namespace

SolicitudesDialogos dialogo_acciones_rapidas(AppHoja& app, const velto::PaletaSuite& p) {
    const std::vector<tabro::AccionRapida>& lista = app.config->acciones_rapidas;
    SolicitudesDialogos pedido;
    // A reference into pedido, so whatever the two panes record leaves with the return value.
    SolicitudesPersonalizacion& s = pedido.personalizacion;
    bool abierta = true;
    ImGui::SetNextWindowSize(ImVec2(520.0f, 430.0f), ImGuiCond_FirstUseEver);
    ImGui::Begin("Personalizar Botones de Acción Rápida", &abierta, ImGuiWindowFlags_NoCollapse);
    const bool escape = escape_en_dialogo();
    velto::texto_estilo("Activa y reordena los accesos directos que aparecen en la barra superior de la ventana.", 12.0f,
                        velto::EstiloFuente::Normal, p.texto_suave, true);
    espacio_vertical(8.0f);
    if (ImGui::BeginTable("##personalizar", 2, ImGuiTableFlags_SizingStretchSame)) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        etiqueta_fuerte("Acciones disponibles", p);
        espacio_vertical(4.0f);
        // Fits one row for each action and stops at the cap: with rows of 23 pixels, 10 actions
        // give 238, while 13 would give 307 and are held at 280, where the pane scrolls. Both
        // panes share the value to stay level.
        const float alto = std::min(kAltoListas, static_cast<float>(accion_rapida::todas().size()) *
                                                     ImGui::GetFrameHeightWithSpacing() + 8.0f);
        ImGui::BeginChild("##disponibles", ImVec2(0.0f, alto));
        lista_disponibles(lista, s, p);
        ImGui::EndChild();
        ImGui::TableNextColumn();
        etiqueta_fuerte("Orden en barra superior", p);
        espacio_vertical(4.0f);
        ImGui::BeginChild("##orden", ImVec2(0.0f, alto));
        lista_orden(lista, s);
        ImGui::EndChild();
        ImGui::EndTable();
    }
    espacio_vertical(10.0f);
    ImGui::Separator();
    espacio_vertical(6.0f);
    if (ImGui::Button("Restablecer por defecto")) s.restablecer = true;
    ImGui::SameLine();
    if (ImGui::Button("Cerrar") || escape) pedido.cerrar = DialogoHoja::AccionesRapidas;
    ImGui::End();
    // Begin clears abierta when the title bar's close button is pressed, which is why it is read
    // apart from "Cerrar" and Escape.
    if (!abierta) pedido.cerrar = DialogoHoja::AccionesRapidas;
    return pedido;
}

SolicitudesDialogos dialogo_atajos(const velto::PaletaSuite& p) {
    SolicitudesDialogos s;
    bool abierta = true;
    ImGui::Begin("Atajos de Teclado de Velto Tabro", &abierta,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize);
    const bool escape = escape_en_dialogo();
    // An item without height that sets the least width for the auto-resized window: with a padding
    // of 8 it is 454 wide, and the window comes to 470.
    ImGui::Dummy(ImVec2(470.0f - 2.0f * ImGui::GetStyle().WindowPadding.x, 0.0f));
    mostrar_filas_guia_atajos(p);
    espacio_vertical(10.0f);
    if (ImGui::Button("Cerrar") || escape) s.cerrar = DialogoHoja::Atajos;
    ImGui::End();
    if (!abierta) s.cerrar = DialogoHoja::Atajos;
    return s;
}

}  // namespace tabro_ui
