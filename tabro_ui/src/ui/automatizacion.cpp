// The automation tab ("Fórmulas y Recetas"): the calculated-column card, the recipe builder
// card, the one-click cleaning actions and the recipe files linked to the project. The
// panel records requests; the host carries them out after drawing, in their fixed order.
#include "ui/automatizacion.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "tabro_core/celda.hpp"
#include "ui/fila_envolvente.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

using velto::espacio;

// A card whose content is `ancho` wide and at least `alto` high.
void comenzar_tarjeta(const velto::PaletaSuite& p, float ancho, float alto = 0.0f) {
    // The vertical margin falls back to the interior one when the frame sets none. The frame is
    // given its outer size, so the margins are added to the content size; an `alto` of 0 goes
    // through as 0 and not as the margins alone.
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(p);
    const float mv = marco.margen_vertical.value_or(marco.margen_interior);
    velto::comenzar_marco(marco, ImVec2(ancho + 2.0f * marco.margen_interior, alto > 0.0f ? alto + 2.0f * mv : 0.0f));
}

// The zero-height dummy stretches the content to `ancho` before the frame closes, so a card with
// short lines ends as wide as its neighbours. Pass the same width as to comenzar_tarjeta.
void terminar_tarjeta(float ancho) {
    ImGui::Dummy(ImVec2(ancho, 0.0f));
    velto::terminar_marco();
}

// The calculated column's definition (name, formula, type) and its apply button.
void tarjeta_columna_calculada(AppHoja& app, const DatosPanelAutomatizacion& d, const velto::PaletaSuite& p,
                               SolicitudesPanelAutomatizacion& s, float ancho) {
    // Taken before anything is drawn, while the cursor still stands at the content's left edge; it
    // is a screen coordinate, not a window one.
    const float limite = ImGui::GetCursorScreenPos().x + ancho;
    velto::texto_estilo("Columna calculada", ImGui::GetFontSize(), velto::EstiloFuente::Negrita, p.texto, false);
    espacio(4.0f);
    FilaEnvolvente fila(limite);
    // The width covers the label, the gap left by SameLine and the field, so that the pair is
    // measured as one unit and the label is not parted from its field.
    fila.antes(ancho_texto("Nombre:") + 160.0f + ImGui::GetStyle().ItemSpacing.x);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Nombre:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(160.0f);
    ImGui::InputText("##nombre_columna_calculada", &app.herramientas_formula.nombre_columna_calculada);
    fila.antes(ancho_texto("Tipo:") + 130.0f + ImGui::GetStyle().ItemSpacing.x);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Tipo:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(130.0f);
    const std::string tipo(tabro::nombre_visible(app.herramientas_formula.tipo_columna_calculada));
    if (ImGui::BeginCombo("##tipo_columna_calculada", tipo.c_str())) {
        for (const tabro::TipoColumna t : tabro::kTiposColumna) {
            const std::string nombre(tabro::nombre_visible(t));
            // The choice goes to the request and not to the field, so the combo keeps showing the
            // old type until the host has applied it.
            if (ImGui::Selectable(nombre.c_str(), t == app.herramientas_formula.tipo_columna_calculada)) s.tipo_calculada = t;
        }
        ImGui::EndCombo();
    }
    ImGui::SetNextItemWidth(std::max(ancho, 120.0f));
    ImGui::InputTextWithHint("##formula_columna_calculada", "[Precio] * [Cantidad]", &app.herramientas_formula.formula_columna_calculada);
    // Only the button depends on a table: name, type and formula can be filled in before one is
    // open.
    ImGui::BeginDisabled(!d.hay_tabla);
    if (ImGui::Button("Aplicar columna calculada")) s.aplicar_columna_calculada = true;
    ImGui::EndDisabled();
}

void tarjeta_limpieza(const DatosPanelAutomatizacion& d, const velto::PaletaSuite& p,
                      SolicitudesPanelAutomatizacion& s) {
    velto::texto_estilo("Acciones rápidas de limpieza", ImGui::GetFontSize(), velto::EstiloFuente::Negrita, p.texto,
                        false);
    espacio(6.0f);
    ImGui::BeginDisabled(!d.hay_tabla);
    if (ImGui::Button("Eliminar filas vacías")) s.eliminar_filas_vacias = true;
    if (ImGui::Button("Eliminar duplicados")) s.eliminar_duplicados = true;
    // Disabled blocks nest by adding up: an inner block cannot enable what the outer one disabled.
    // The filter button therefore needs both a table and a filter.
    ImGui::BeginDisabled(!d.hay_filtro);
    if (ImGui::Button("Aplicar filtro actual permanentemente")) s.aplicar_filtro_permanente = true;
    ImGui::EndDisabled();
    ImGui::EndDisabled();
}

void tarjeta_recetas_vinculadas(AppHoja& app, const velto::PaletaSuite& p, SolicitudesPanelAutomatizacion& s,
                                float ancho) {
    const float tam = ImGui::GetFontSize();
    velto::texto_estilo("Recetas vinculadas al proyecto (.vtbr)", tam, velto::EstiloFuente::Negrita, p.texto, false);
    espacio(6.0f);
    const float x_inicio = ImGui::GetCursorScreenPos().x;
    // Every "Quitar" button starts at this x, flush with the card's right edge, whatever the
    // length of its recipe's name.
    const float x_quitar = x_inicio + ancho - ancho_boton("Quitar");
    if (app.documento.recetas_vinculadas.empty()) {
        velto::texto_estilo("No hay recetas vinculadas todavía.", tam, velto::EstiloFuente::Normal, p.texto_suave);
    }
    for (std::size_t i = 0; i < app.documento.recetas_vinculadas.size(); ++i) {
        // The rows share the label "Quitar", and a name could occur twice, so the index keeps
        // their ids apart. The same index is the request's value; the list is not changed here,
        // which keeps the loop's indices valid.
        ImGui::PushID(static_cast<int>(i));
        const std::string linea = "• " + app.documento.recetas_vinculadas[i];
        const std::string cortada =
            velto::cortar_texto_a_ancho(linea, x_quitar - x_inicio - ImGui::GetStyle().ItemSpacing.x, tam);
        ImGui::TextUnformatted(cortada.c_str());
        // The full text is offered only where the line was cut. The "%s" keeps a percent sign in a
        // file name from being read as a format.
        if (cortada != linea && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", linea.c_str());
        misma_linea_en(x_quitar);
        if (ImGui::SmallButton("Quitar")) s.desvincular_receta = i;
        ImGui::PopID();
    }
    espacio(6.0f);
    // The field leaves room for the button within limits of 80 and 200: with a button 60 wide, a
    // card of 200 gives 132, while one of 320 would give 252 and is held to 200.
    ImGui::SetNextItemWidth(std::min(200.0f, std::max(ancho - ancho_boton("Vincular") - 8.0f, 80.0f)));
    ImGui::InputTextWithHint("##receta_a_vincular", "Ej. limpieza_erp.vrcp", &app.recetas.texto_receta_vincular);
    // Enter ends the edit (the toolkit then drops its focus) and links like the button.
    if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)) {
        s.vincular_receta = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Vincular")) s.vincular_receta = true;
}

}  // namespace

void mostrar_panel_automatizacion(AppHoja& app, const DatosPanelAutomatizacion& d, const velto::PaletaSuite& p,
                                  SolicitudesPanelAutomatizacion& s) {
    // Below 360 the panel stops shrinking, and the surrounding child window scrolls sideways
    // instead.
    const float ancho = std::max(ImGui::GetContentRegionAvail().x - 4.0f, 360.0f);
    const float interior = std::max(ancho - 24.0f, 320.0f);
    velto::texto_estilo("Automatización, Fórmulas y Recetas (.vrcp)", 20.0f, velto::EstiloFuente::Negrita, p.texto,
                        false);
    velto::texto_estilo(
        "Crea columnas calculadas con el motor tabro_engine, automatiza limpiezas y guarda recetas reproducibles.",
        ImGui::GetFontSize(), velto::EstiloFuente::Normal, p.texto_suave);

    espacio(12.0f);
    comenzar_tarjeta(p, interior);
    tarjeta_columna_calculada(app, d, p, s, interior);
    terminar_tarjeta(interior);

    espacio(12.0f);
    comenzar_tarjeta(p, interior);
    mostrar_constructor_pasos(app, d, p, s, interior);
    terminar_tarjeta(interior);

    // Two cards side by side, at least 155 high, their outer edges in line with the cards
    // above (which are the content width plus the frame's margins).
    espacio(12.0f);
    const float margenes = 2.0f * velto::marco_tarjeta(p).margen_interior;
    // With an interior of 776, margins of 24 in all and a spacing of 8, each outer width is 396
    // and each content 372; 396 + 8 + 396 is the 800 of the cards above. In a narrow panel the
    // floor of 200 wins and the pair grows wider than those cards.
    const float columna = (interior + margenes - ImGui::GetStyle().ItemSpacing.x) * 0.5f;
    const float contenido = std::max(columna - margenes, 200.0f);
    const float x0 = ImGui::GetCursorPosX();
    // The group turns the whole card into one item, so that the SameLine after it goes back to the
    // card's top and not to its last line.
    ImGui::BeginGroup();
    comenzar_tarjeta(p, contenido, 155.0f);
    tarjeta_limpieza(d, p, s);
    terminar_tarjeta(contenido);
    ImGui::EndGroup();
    // The offset is built from `contenido` and not from `columna`, so the second card still clears
    // the first when the floor of 200 applies.
    ImGui::SameLine(x0 + contenido + margenes + ImGui::GetStyle().ItemSpacing.x);
    ImGui::BeginGroup();
    comenzar_tarjeta(p, contenido, 155.0f);
    tarjeta_recetas_vinculadas(app, p, s, contenido);
    terminar_tarjeta(contenido);
    ImGui::EndGroup();
    espacio(12.0f);
}

// Each frame starts with empty requests, so a click is acted on once. The data is gathered before
// drawing and the requests are applied after it.
void AppHoja::mostrar_pestana_automatizacion(const velto::PaletaSuite& paleta) {
    const DatosPanelAutomatizacion datos = datos_panel_automatizacion();
    SolicitudesPanelAutomatizacion solicitudes;
    // The colour and the padding must be pushed before BeginChild, which reads them. A child
    // without a border ignores the padding unless AlwaysUseWindowPadding is set.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
    ImGui::BeginChild("##pestana_automatizacion", ImVec2(0.0f, 0.0f), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_HorizontalScrollbar);
    mostrar_panel_automatizacion(*this, datos, paleta, solicitudes);
    // EndChild is due whatever BeginChild returned, so the result is not tested.
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    // Applied last, once the child and its styles are closed, so that nothing the panel reads
    // changes while it is being drawn.
    aplicar_solicitudes_automatizacion(std::move(solicitudes));
}

}  // namespace tabro_ui
