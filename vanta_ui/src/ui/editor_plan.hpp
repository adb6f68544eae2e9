// The data-plan editor: the columns to use, the cleaning rules and the calculated metrics of
// one PlanDatosVanta, drawn in the data-plan window and in the wizard's step 2. The rules
// that change the plan are plain functions, tested without a window.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vanta_ui/app.hpp"
#include "velto_ui_common/tema.hpp"

namespace vanta_ui {

// The operations offered for a new calculated column, in list order (EstadoEditorPlan's index).
inline constexpr std::array<std::string_view, 5> kOperacionesCalculadas = {
    "A - B (Resta)", "Margen % ((A - B) / A)", "A × B (Mult.)", "A / B (División)", "A + B (Suma)"};

// The operation of that list index (clamped to the list) with its two operands in order.
vanta::OperacionColumnaCalculada operacion_por_indice(unsigned indice, std::string a, std::string b);

// The first header, keyword order first, then column order, whose lower-case form holds a
// keyword; returned as written.
std::optional<std::string> buscar_columna_por_claves(std::span<const std::string> encabezados,
                                                     std::span<const std::string_view> claves);

// Replaces the operation of the calculated column of that name (ASCII letters compared
// without case, the stored name kept), else appends a new one.
void insertar_columna_calculada(vanta::PlanDatosVanta& plan, std::string_view nombre,
                                vanta::OperacionColumnaCalculada operacion);

// A preset metric button: its label and the column it inserts.
struct PresetCalculada {
    std::string_view etiqueta;
    std::string nombre;
    vanta::OperacionColumnaCalculada operacion;
};
// The presets the headers allow: the two margins with a sales and a cost column, the amount
// with a price and a quantity column.
std::vector<PresetCalculada> presets_calculadas(std::span<const std::string> encabezados);

// "Agregar exclusión": the comma-separated values, trimmed, blanks dropped, joined to the rule
// of that column or to a new one; the typed text is emptied. False when nothing was added.
bool agregar_exclusion(vanta::PlanDatosVanta& plan, EstadoEditorPlan& estado);

// The defaults the editor fills every frame: the exclusion column, then the two operands.
void completar_campos_editor(EstadoEditorPlan& estado, std::span<const std::string> encabezados);

// "1. Columnas a usar (3 de 7 incluidas)".
std::string titulo_columnas_plan(const vanta::PlanDatosVanta& plan, std::span<const std::string> encabezados);
// "• Excluir en 'Estado': Cancelado, Prueba".
std::string texto_regla_exclusion(const vanta::ReglaExclusionCategoria& regla);
// "• Margen ($) = [Venta] - [Costo]".
std::string texto_columna_calculada(const vanta::ColumnaCalculadaVanta& columna);
// "Nombre (Tipo)" of a header's check box.
std::string etiqueta_columna_plan(const tabro::TablaDatos& tabla, std::size_t columna);

// Draws the editor; `id` keeps its drop-downs apart from the other editor's.
void mostrar_editor_plan(const tabro::TablaDatos& tabla, vanta::PlanDatosVanta& plan, EstadoEditorPlan& estado,
                         const velto::PaletaSuite& paleta, velto::ColorRgba acento, std::string_view id);

}  // namespace vanta_ui
