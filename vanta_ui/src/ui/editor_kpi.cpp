// The KPI card's editors in the inspector's data card: the source switch, the formula with its
// example and lookup templates towards the linked tables, the column and aggregation, the
// number format, prefix and suffix and the target. The formula is stored as typed: only the
// engine reads it, when the card is computed.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "tabro_core/texto.hpp"
#include "ui/desplegable_local.hpp"
#include "ui/inspector.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

// Draws the controls of one KPI card and writes each edit straight into the card's model,
// reporting it through a flag that is raised on a change and never lowered here. The mode is a
// variant: the switch at the top replaces the whole alternative, and the controls below then
// follow whichever one it holds. The helpers outside the anonymous namespace hold the text and
// state rules and draw nothing. Both lists cast between position and enum value, so their entries
// must stay in the order of the enumerators.
constexpr std::array<std::string_view, 7> kAgregacionesKpi = {"Conteo", "Suma",    "Promedio",      "Mínimo",
                                                              "Máximo", "Mediana", "Valores únicos"};
constexpr std::array<std::string_view, 5> kFormatosKpi = {"Automático", "Número (2 dec.)", "Moneda", "Porcentaje (%)",
                                                          "Entero"};

// The editors sit inside a card frame: their right edge stops at its inner margin.

bool editor_modo_kpi(vanta::ModoKpi& modo, std::span<const std::string> columnas) {
    const bool formula = std::holds_alternative<vanta::ModoKpi::FormulaPersonalizada>(modo.variante);
    bool cambiado = false;
    // Two halves with one gap between them fill the row: a field width of 208 with a spacing of 8
    // gives 100 each.
    const float ancho = (ancho_campo() - ImGui::GetStyle().ItemSpacing.x) * 0.5f;
    if (ImGui::Selectable("Por columna", !formula, 0, ImVec2(ancho, 0.0f)))
        cambiado = cambiar_modo_kpi(modo, false, columnas);
    ImGui::SameLine();
    if (ImGui::Selectable("Fórmula fx", formula, 0, ImVec2(ancho, 0.0f)))
        cambiado = cambiar_modo_kpi(modo, true, columnas);
    return cambiado;
}

// Draws one button per linked table, wrapping like words in a paragraph. A click extends `formula`
// in place and returns true so that the caller can mark the card as changed.
bool fila_plantillas_buscarx(std::span<const std::string> columnas, std::span<const std::string> alias,
                             std::string& formula) {
    bool cambiado = false;
    for (std::size_t i = 0; i < alias.size(); ++i) {
        const std::string texto = "+" + alias[i];
        ImGui::PushID(static_cast<int>(i));
        if (i > 0) {
            // Where this button would end if it followed the previous one. It reads the last drawn
            // item, so nothing else may be drawn between two buttons before this point.
            const float fin = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x +
                              ImGui::CalcTextSize(texto.c_str()).x + ImGui::GetStyle().FramePadding.x * 2.0f;
            if (fin <=
                ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - velto::MarcoTarjeta{}.margen_interior)
                ImGui::SameLine();
        }
        ImGui::PushFont(velto::fuente_suite(11.0f));
        if (ImGui::SmallButton(texto.c_str())) {
            insertar_plantilla_buscarx(formula, plantilla_buscarx(columnas, alias[i]));
            cambiado = true;
        }
        ImGui::PopFont();
        if (ImGui::IsItemHovered()) {
            // The "%s" keeps a percent sign inside an alias from being read as a format specifier.
            ImGui::SetTooltip("%s", ("Inserta plantilla BUSCARX hacia la tabla enlazada '" + alias[i] + "'").c_str());
        }
        ImGui::PopID();
    }
    return cambiado;
}

}  // namespace

// Asking for the mode already in use returns false and leaves the typed formula or chosen column
// alone. A real switch discards the other mode's content and starts from a default on the first
// column: with "Ingreso" first, formula mode starts as =SUMA([Ingreso]). Without columns the
// formula names "Col" and the column mode gets an empty name.
bool cambiar_modo_kpi(vanta::ModoKpi& modo, bool formula, std::span<const std::string> columnas) {
    const bool es_formula = std::holds_alternative<vanta::ModoKpi::FormulaPersonalizada>(modo.variante);
    if (es_formula == formula) return false;
    if (formula) {
        modo.variante = vanta::ModoKpi::FormulaPersonalizada{
            "=SUMA([" + (columnas.empty() ? std::string("Col") : columnas.front()) + "])"};
    } else {
        modo.variante = vanta::ModoKpi::ColumnaAgregada{columnas.empty() ? std::string() : columnas.front(),
                                                        vanta::AgregacionKpi::Suma};
    }
    return true;
}

// Uses the first column as the key on both sides of the lookup: "Cliente" and the alias "zonas"
// give BUSCARX([Cliente], "zonas", "Cliente", "Valor"). There is no leading "=", because the
// insertion adds it only when the template starts the formula.
std::string plantilla_buscarx(std::span<const std::string> columnas, std::string_view alias) {
    const std::string clave = columnas.empty() ? std::string("Clave") : columnas.front();
    return "BUSCARX([" + clave + "], \"" + std::string(alias) + "\", \"" + clave + "\", \"Valor\")";
}

// A formula of nothing but blanks is replaced by "=" and the template; otherwise the template goes
// at the end after a space, with no operator added. `plantilla` must not point into `formula`,
// which is overwritten or may reallocate before the template is copied.
void insertar_plantilla_buscarx(std::string& formula, std::string_view plantilla) {
    if (tabro::recortar(formula).empty()) {
        formula.assign(1, '=');
        formula += plantilla;
    } else {
        formula += " ";
        formula += plantilla;
    }
}

// Switching on overwrites any target already set with `inicial`; switching off drops the value, so
// a later switch on starts from `inicial` again.
void alternar_meta(std::optional<double>& meta, bool activa, double inicial) {
    if (activa) {
        meta = inicial;
    } else {
        meta.reset();
    }
}

void editores_kpi(std::string_view id_widget, vanta::TipoWidget::TarjetaKpi& kpi, std::span<const std::string> columnas,
                  std::span<const std::string> alias, const velto::PaletaSuite& paleta, bool& cambiado) {
    // Runs before the variant is examined, so a click on the switch shows the other mode's
    // controls in the same frame and the pointer taken below refers to the new alternative.
    if (editor_modo_kpi(kpi.modo, columnas)) cambiado = true;
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (auto* f = std::get_if<vanta::ModoKpi::FormulaPersonalizada>(&kpi.modo.variante)) {
        ImGui::TextUnformatted("Expresión agregada (`tabro_engine`):");
        ImGui::PushFont(velto::fuente_suite(13.0f, velto::EstiloFuente::Mono));
        // Two text lines plus the frame's padding, measured while the monospaced font is pushed so
        // that the height matches the text drawn in the box.
        const float alto = ImGui::GetTextLineHeight() * 2.0f + ImGui::GetStyle().FramePadding.y * 2.0f;
        if (ImGui::InputTextMultiline("##kpi_formula", &f->formula, ImVec2(ancho_campo(), alto))) cambiado = true;
        ImGui::PopFont();
        velto::texto_estilo("Ej: =SUMA([Ingreso]) / CONTAR([Cliente])", 11.0f, velto::EstiloFuente::Normal,
                            paleta.texto_suave);
        if (!alias.empty()) {
            ImGui::Dummy(ImVec2(0.0f, 3.0f));
            velto::texto_estilo("Cruces de datos (clic para insertar BUSCARX):", 11.0f, velto::EstiloFuente::Normal,
                                paleta.acento_secundario);
            if (fila_plantillas_buscarx(columnas, alias, f->formula)) cambiado = true;
        }
    } else {
        // Relies on the variant having just two alternatives: with a third one active, std::get
        // would throw here.
        auto& c = std::get<vanta::ModoKpi::ColumnaAgregada>(kpi.modo.variante);
        if (selector_columna(id_widget, "kpi_col", "Columna:", c.columna, columnas)) cambiado = true;
        ImGui::TextUnformatted("Agregación:");
        // The remainder keeps an out-of-range stored value from indexing past the names: 9 % 7
        // shows entry 2, "Promedio". The stored value itself stays until the user picks an entry.
        const auto actual = static_cast<std::size_t>(c.agregacion) % kAgregacionesKpi.size();
        if (auto e = desplegable_editor<std::string_view>({id_widget, "kpi_agr"}, std::string(kAgregacionesKpi[actual]),
                                                          kAgregacionesKpi, actual, ancho_lista())) {
            c.agregacion = static_cast<vanta::AgregacionKpi>(*e);
            cambiado = true;
        }
    }
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    ImGui::TextUnformatted("Formato de número:");
    const auto formato = static_cast<std::size_t>(kpi.formato) % kFormatosKpi.size();
    if (auto e = desplegable_editor<std::string_view>({id_widget, "kpi_fmt"}, std::string(kFormatosKpi[formato]),
                                                      kFormatosKpi, formato, ancho_lista())) {
        kpi.formato = static_cast<vanta::FormatoValorKpi>(*e);
        cambiado = true;
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Prefijo:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(48.0f);
    if (ImGui::InputText("##kpi_prefijo", &kpi.prefijo)) cambiado = true;
    ImGui::SameLine();
    ImGui::TextUnformatted("Sufijo:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(58.0f);
    if (ImGui::InputText("##kpi_sufijo", &kpi.sufijo)) cambiado = true;
    // The checkbox works on a copy because the model has no separate flag: having a target is what
    // turns the bar on.
    bool meta = kpi.meta_objetivo.has_value();
    if (ImGui::Checkbox("Mostrar barra de meta", &meta)) {
        alternar_meta(kpi.meta_objetivo, meta, 100.0);
        cambiado = true;
    }
    // Tested after the checkbox has acted, so the field appears or disappears in the frame of the
    // click.
    if (kpi.meta_objetivo) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Objetivo:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(ancho_campo());
        // A target that is not finite is shown as 0 and kept until the user changes it.
        double vista = std::isfinite(*kpi.meta_objetivo) ? *kpi.meta_objetivo : 0.0;
        // The drag edits the copy, and only a finite result is stored. Just drawing the field
        // therefore never rewrites the target, even when the copy differs from it.
        if (ImGui::DragScalar("##kpi_objetivo", ImGuiDataType_Double, &vista, 10.0f) && std::isfinite(vista)) {
            kpi.meta_objetivo = vista;
            cambiado = true;
        }
    }
}

}  // namespace vanta_ui
