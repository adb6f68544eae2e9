// The widget inspector (appearance and data of the selected widget, edited on a working copy
// written back only in a frame where an editor reported a change) and its KPI editors. The
// rules the editors apply are plain functions, tested without a window.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vanta_ui/app.hpp"
#include "vanta_ui/solicitudes.hpp"
#include "velto_ui_common/tema.hpp"

namespace vanta_ui {

// The inspector's fields and lists: the card's width less its inner margin, at least 40 points.
inline float ancho_campo() {
    return std::max(40.0f, ImGui::GetContentRegionAvail().x - velto::MarcoTarjeta{}.margen_interior);
}
inline float ancho_lista() { return ancho_campo() - 4.0f; }

// ---- rules

// The 32-bit view of a stored count: saturated, never wrapped.
std::uint32_t vista_u32(std::uint64_t valor);
// A stored float as a drag field shows it: a value that is not finite shows the lower bound.
float vista_finita(float valor, float minimo);

// "Por columna" (false) or "Fórmula fx" (true); the other mode starts from the first column
// ("Col" in a formula, empty as a column). False, and nothing changed, for the mode in force.
bool cambiar_modo_kpi(vanta::ModoKpi& modo, bool formula, std::span<const std::string> columnas);
// BUSCARX([key], "alias", "key", "Valor") with the first column as key ("Clave" without columns).
std::string plantilla_buscarx(std::span<const std::string> columnas, std::string_view alias);
// A blank formula becomes "=" and the template; otherwise the template follows after one space.
void insertar_plantilla_buscarx(std::string& formula, std::string_view plantilla);
// A target switched on starts at `inicial`; switched off it is dropped.
void alternar_meta(std::optional<double>& meta, bool activa, double inicial);
// The aggregation editor's choice: a value column is filled from the first column when the
// aggregation needs one and has none.
void elegir_agregacion(vanta::AgregacionCruce& agregacion, std::optional<std::string>& col_valor,
                       vanta::AgregacionCruce nueva, std::span<const std::string> columnas);
// What "Columna de valor:" shows: the stored column, else the first column, else nothing.
std::string columna_valor_mostrada(const std::optional<std::string>& col_valor, std::span<const std::string> columnas);

// "Tarjeta KPI", "Barras", ... by the widget's kind.
std::string_view nombre_tipo_inspector(const vanta::TipoWidget& tipo);

// The hint the inspector shows in place of its editors: none selected, or the selected id not
// on the active page; none when a widget is there to edit.
std::optional<std::string_view> aviso_inspector(const AppTablero& app);

// ---- drawing

// A label, then a drop-down of the columns keyed by (widget id, key); true when one was chosen.
bool selector_columna(std::string_view id_widget, std::string_view clave, const char* etiqueta, std::string& valor,
                      std::span<const std::string> columnas);
// The KPI editors of the data card.
void editores_kpi(std::string_view id_widget, vanta::TipoWidget::TarjetaKpi& kpi, std::span<const std::string> columnas,
                  std::span<const std::string> alias, const velto::PaletaSuite& paleta, bool& cambiado);
// The inspector's action row: move, duplicate, remove.
void acciones_fila_inspector(const velto::PaletaSuite& paleta, SolicitudesInspector& s);
SolicitudesInspector cuerpo_inspector(const velto::PaletaSuite& paleta, const AppTablero& app, bool libre,
                                      std::span<const std::string> columnas, std::span<const std::string> alias);
// The inspector panel's contents: its inputs built from the state, then cuerpo_inspector.
SolicitudesInspector mostrar_inspector_widget(const AppTablero& app, const velto::PaletaSuite& paleta);

}  // namespace vanta_ui
