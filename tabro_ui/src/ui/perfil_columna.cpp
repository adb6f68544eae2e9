// The column profile side panel on the right of the data tab: the figures of the selected
// column, its type selector, "Cerrar" and the way to the statistics tab. The panel shows
// the profile the derived views keep; its requests run right after it.
#include <imgui.h>

#include <algorithm>
#include <utility>

#include "tabro_core/numeros.hpp"
#include "ui/analisis.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/doble_clic.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

using velto::EstiloFuente;

// Panel width limits in pixels. The minimum is also the starting width, used until the handle has
// been dragged.
constexpr float kAnchoMinimo = 250.0f;
constexpr float kAnchoMaximo = 340.0f;
constexpr float kAnchoAsa = 5.0f;

using velto::espacio;

void seccion(const char* titulo, const velto::PaletaSuite& c, float antes = 8.0f) {
    espacio(antes);
    ImGui::Separator();
    velto::texto_estilo(titulo, 13.0f, EstiloFuente::Negrita, c.texto, false);
}

std::string dos(double x) { return tabro::numero_fijo(x, 2); }

// Draws the panel and leaves what the user asks for in `s`, without touching the application. `p`
// refers to the live profile, so acting on a click halfway through would change the figures still
// being drawn.
void panel_perfil(const tabro::PerfilColumna& p, std::optional<std::size_t> columna, const velto::PaletaSuite& c,
                  SolicitudesPerfil& s) {
    espacio(6.0f);
    const float x0 = ImGui::GetCursorPosX();
    const float ancho = ImGui::GetContentRegionAvail().x;
    velto::texto_estilo("Perfil de Columna", 16.0f, EstiloFuente::Negrita, c.texto, false);
    // The button's width is worked out before it is drawn (its text plus the frame padding on both
    // sides), because the cursor has to be placed so that the button ends at the right edge.
    const float ancho_cerrar = ImGui::CalcTextSize("Cerrar").x + 2.0f * ImGui::GetStyle().FramePadding.x;
    a_la_derecha(x0 + ancho - ancho_cerrar);
    if (ImGui::Button("Cerrar")) s.cerrar = true;
    velto::texto_estilo(velto::cortar_texto_a_ancho(p.nombre, ancho, 14.0f, EstiloFuente::Negrita), 14.0f,
                        EstiloFuente::Negrita, c.acento, false);
    espacio(4.0f);
    // A type request carries the index of its column, so without a selected column the selector is
    // left out while the rest of the profile still shows.
    if (columna) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Tipo:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(140.0f);
        if (ImGui::BeginCombo("##perfil_tipo_columna", tabro::nombre_visible(p.tipo).data())) {
            for (const tabro::TipoColumna t : tabro::kTiposColumna)
                if (ImGui::Selectable(tabro::nombre_visible(t).data(), t == p.tipo)) s.tipo = std::pair{*columna, t};
            velto::cerrar_popup_con_escape();
            ImGui::EndCombo();
        }
    }
    espacio(3.0f);
    ImGui::Separator();
    espacio(3.0f);
    // The layout is recovered from these lines by exact title text and by position. A title
    // reworded in lineas_perfil_columna must be reworded in kTitulos too, or it is drawn as a
    // plain line and its section loses the separator.
    const std::vector<std::string> lineas = lineas_perfil_columna(p);
    // The first three lines are plain, the fourth muted; titles are strong; the frequent
    // values are rows with the count on the right.
    static constexpr std::string_view kTitulos[] = {"Longitud de Texto", "Rango de Fechas", "Métricas Booleanas",
                                                    "Métricas Numéricas", "Top 5 Frecuentes"};
    bool en_frecuentes = false;
    std::size_t indice_frecuente = 0;
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        const std::string& l = lineas[i];
        // A frequent value cannot pass for a title even when its text is one: "Rango de Fechas"
        // seen 3 times arrives as "Rango de Fechas | 3", which matches none of them.
        if (std::find(std::begin(kTitulos), std::end(kTitulos), l) != std::end(kTitulos)) {
            seccion(l.c_str(), c);
            en_frecuentes = l == "Top 5 Frecuentes";
            continue;
        }
        // After the last title there is one line per entry of p.frecuentes, in the same order, so
        // the index keeps step with the lines. The row is drawn from the entry and not from its
        // line, since the value itself may contain " | ".
        if (en_frecuentes && indice_frecuente < p.frecuentes.size()) {
            const tabro::ValorFrecuente& f = p.frecuentes[indice_frecuente++];
            const std::string n = std::to_string(f.conteo);
            const float ancho_n = velto::medir_texto(n, 13.0f, EstiloFuente::Negrita).x;
            const float fila_x = ImGui::GetCursorPosX();
            // The value gets what the count leaves, less a gap of 12: with 230 available and a
            // count 20 wide, it is cut at 198. The floor of 30 keeps the width positive in a very
            // narrow panel.
            ImGui::TextUnformatted(velto::cortar_texto_a_ancho(f.texto, std::max(ancho - ancho_n - 12.0f, 30.0f), 13.0f).c_str());
            a_la_derecha(fila_x + ancho - ancho_n);
            velto::texto_estilo(n, 13.0f, EstiloFuente::Negrita, c.texto, false);
            continue;
        }
        // Index 3 is the line with the text, number and empty counts. It holds three figures, so
        // it wraps at the panel's edge.
        if (i == 3) {
            ImGui::PushTextWrapPos(0.0f);
            ImGui::TextColored(c.texto_suave.vec4(), "%s", l.c_str());
            ImGui::PopTextWrapPos();
        } else {
            ImGui::TextUnformatted(l.c_str());
        }
    }
    espacio(12.0f);
    ImGui::Separator();
    if (ImGui::Button("Ver análisis completo ->")) s.abrir_analisis = true;
}

}  // namespace

// The order is part of the contract with panel_perfil: four general lines, the section of the
// column's type, the numeric figures, and the frequent values last.
std::vector<std::string> lineas_perfil_columna(const tabro::PerfilColumna& p) {
    std::vector<std::string> l{
        "Total filas: " + std::to_string(p.total_filas),
        "Completitud: " + decimal_uno(completitud_perfil(p)) + "%",
        "Valores únicos: " + std::to_string(p.valores_unicos),
        "Texto: " + std::to_string(p.textos) + " | Números: " + std::to_string(p.numericas) +
            " | Vacíos: " + std::to_string(p.vacias),
    };
    switch (p.tipo) {
        case tabro::TipoColumna::Texto:
            l.emplace_back("Longitud de Texto");
            // The three lengths go together; if one is missing, the title stands alone.
            if (p.longitud_minima && p.longitud_maxima && p.longitud_promedio)
                l.push_back("Mín: " + std::to_string(*p.longitud_minima) + " | Máx: " + std::to_string(*p.longitud_maxima) +
                            " | Prom: " + decimal_uno(*p.longitud_promedio));
            break;
        case tabro::TipoColumna::Fecha:
            l.emplace_back("Rango de Fechas");
            l.push_back("Más antigua: " + p.fecha_minima.value_or("N/A"));
            l.push_back("Más reciente: " + p.fecha_maxima.value_or("N/A"));
            break;
        case tabro::TipoColumna::Booleano:
            l.emplace_back("Métricas Booleanas");
            l.push_back("Verdadero: " + std::to_string(p.verdaderos));
            l.push_back("Falso: " + std::to_string(p.falsos));
            break;
        default: break;
    }
    // This depends on the figures present and not on the type, so it can follow one of the
    // sections above. The median is optional by itself: without it the other four lines still
    // appear.
    if (p.suma && p.promedio && p.minimo && p.maximo) {
        l.emplace_back("Métricas Numéricas");
        l.push_back("Suma: " + dos(*p.suma));
        l.push_back("Promedio: " + dos(*p.promedio));
        if (p.mediana) l.push_back("Mediana: " + dos(*p.mediana));
        l.push_back("Mínimo: " + dos(*p.minimo));
        l.push_back("Máximo: " + dos(*p.maximo));
    }
    // Added even when there are no frequent values, in which case it is the last line.
    l.emplace_back("Top 5 Frecuentes");
    for (const tabro::ValorFrecuente& f : p.frecuentes) l.push_back(f.texto + " | " + std::to_string(f.conteo));
    return l;
}

void mostrar_area_datos(AppHoja& app, const velto::PaletaSuite& c) {
    // The panel opens with the first selected column, which narrows the sheet: the fx bar may
    // take another line and the grid go down. Between the presses of a double click it waits,
    // so that the second press lands on the cell the first one selected.
    const bool con_panel = velto::retener_en_doble_clic(ImGui::GetID("##con_panel_perfil"),
                                                        app.config->mostrar_panel_perfil && app.perfil_columna);
    // The double-click hold may still answer with an earlier state, so the profile is checked
    // again here: it is dereferenced below.
    if (!con_panel || !app.perfil_columna) {
        mostrar_vista_central(app, c);
        return;
    }
    // The panel's width lives in the toolkit's storage under a fixed id, like a side panel's.
    ImGuiStorage* almacen = ImGui::GetStateStorage();
    const ImGuiID id_ancho = ImGui::GetID("##ancho_panel_perfil");
    float ancho = std::clamp(almacen->GetFloat(id_ancho, kAnchoMinimo), kAnchoMinimo, kAnchoMaximo);
    const ImVec2 disp = ImGui::GetContentRegionAvail();
    const ImVec2 inicio = ImGui::GetCursorPos();
    // With 1000 available and a panel of 250, the sheet gets 745 and the handle 5. With 200
    // available the sheet stops at 1 and the panel takes the remaining 194, less than its minimum.
    const float ancho_hoja = std::max(disp.x - ancho - kAnchoAsa, 1.0f);

    // The panel first, on the right: the sheet is drawn after its requests took effect.
    ImGui::SetCursorPos(ImVec2(inicio.x + ancho_hoja, inicio.y));
    // The height is kept at 1 or more because ImGui does not accept an invisible button of zero
    // size.
    ImGui::InvisibleButton("##asa_panel_perfil", ImVec2(kAnchoAsa, std::max(disp.y, 1.0f)));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    // The handle is on the panel's left side, so moving left widens it: a delta of -30 takes 250
    // to 280. The sheet's width was fixed above, so this frame keeps its layout and the new width
    // shows in the next one.
    if (ImGui::IsItemActive()) ancho = std::clamp(ancho - ImGui::GetIO().MouseDelta.x, kAnchoMinimo, kAnchoMaximo);
    almacen->SetFloat(id_ancho, ancho);
    ImGui::GetWindowDrawList()->AddLine(ImVec2(ImGui::GetItemRectMax().x - 1.0f, ImGui::GetItemRectMin().y),
                                        ImVec2(ImGui::GetItemRectMax().x - 1.0f, ImGui::GetItemRectMax().y),
                                        c.borde.u32());
    ImGui::SameLine(0.0f, 0.0f);
    const tabro::PerfilColumna& perfil = *app.perfil_columna;
    SolicitudesPerfil s;
    // The padding is read when the child begins, so it is pushed before and popped right after;
    // the widgets inside do not inherit it. A child without a border ignores padding unless the
    // flag asks for it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 6.0f));
    ImGui::BeginChild("##panel_perfil_columna", ImVec2(disp.x - ancho_hoja - kAnchoAsa, disp.y), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar();
    panel_perfil(perfil, app.seleccion.columna_seleccionada, c, s);
    ImGui::EndChild();

    // Runs once the panel's child is closed. `perfil` refers into `app`, which this call may
    // change, so it must not be read from here on.
    app.aplicar_solicitudes_perfil(std::move(s));

    // The panel left the cursor on the right; the sheet goes back to the starting corner and ends
    // where the handle begins.
    ImGui::SetCursorPos(inicio);
    ImGui::BeginChild("##hoja_con_perfil", ImVec2(ancho_hoja, disp.y), false, ImGuiWindowFlags_NoScrollbar);
    mostrar_vista_central(app, c);
    ImGui::EndChild();
}

}  // namespace tabro_ui
