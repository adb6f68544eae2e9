// The automation tab's panel and its recipe builder card. Both only record requests in
// SolicitudesPanelAutomatizacion; text edits write their AppHoja fields directly.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "tabro_ui/app.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

// The tab's body: heading, calculated-column card, recipe builder card, then the cleaning
// and linked-recipe cards side by side.
void mostrar_panel_automatizacion(AppHoja& app, const DatosPanelAutomatizacion& datos, const velto::PaletaSuite& paleta,
                                  SolicitudesPanelAutomatizacion& s);
// The recipe builder card's content, `ancho` wide.
void mostrar_constructor_pasos(AppHoja& app, const DatosPanelAutomatizacion& datos, const velto::PaletaSuite& paleta,
                               SolicitudesPanelAutomatizacion& s, float ancho);

// The steps the builder's buttons make from the current settings; none where the click
// does nothing.
std::optional<tabro::PasoReceta> paso_columna_calculada(const AppHoja& app);
std::optional<tabro::PasoReceta> paso_unir_tabla(const AppHoja& app);
std::optional<tabro::PasoReceta> paso_anexar_tabla(const AppHoja& app);
std::optional<tabro::PasoReceta> paso_filtro_contiene(const AppHoja& app, std::span<const std::string> columnas);
// What the filter-column combo shows: the chosen header, else "Toda la fila".
std::string texto_columna_filtro(std::optional<std::size_t> columna, std::span<const std::string> columnas);

}  // namespace tabro_ui
