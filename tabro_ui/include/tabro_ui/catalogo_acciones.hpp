// The display catalogue of the quick actions: label, description, shortcut text, glyph
// and glyph colour of every AccionRapida, and the two texts composed from them. Every
// place that shows a quick action (the quick-access bar, its menu, the customisation
// dialog) takes them from here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tabro_core/acciones_rapidas.hpp"
#include "velto_ui_common/color.hpp"
#include "velto_ui_common/iconos.hpp"

namespace tabro_ui::accion_rapida {

using tabro::AccionRapida;

// The fifteen actions in declaration order; every list that offers them all uses it.
std::span<const AccionRapida> todas();
std::string_view etiqueta(AccionRapida accion);
std::string_view descripcion(AccionRapida accion);
std::optional<std::string_view> atajo(AccionRapida accion);
velto::IconoSuite glifo(AccionRapida accion);
velto::ColorRgba color(AccionRapida accion);
// The bar button's hover text: "<label> (<shortcut>)", or the label alone.
std::string texto_ayuda(AccionRapida accion);
// The bar menu's entry: "<label>  (<shortcut>)", or the label alone.
std::string texto_menu(AccionRapida accion);

}  // namespace tabro_ui::accion_rapida
