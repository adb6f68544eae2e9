// Built-in content of velto_planca: the colour theme presets and the form templates, made in
// code on every call (nothing is read from or written to disk) and owned by the caller.
#pragma once

#include "velto_planca_core/modelo.hpp"

#include <array>
#include <vector>

namespace planca {

// The six theme presets, in the order the theme picker shows them; the first equals the
// visual defaults.
extern const std::array<TemaVisualForm, 6> TEMAS_VISUALES_FORM;

// The eight built-in templates in catalogue order, every one laid out on the free canvas.
std::vector<PlantillaFormulario> plantillas_formulario_integradas();

// The catalogue's templates one by one. The survey and the three templates with input masks
// come laid out; the other four keep every field at the new field's box.
PlantillaFormulario plantilla_requisicion_compra();
PlantillaFormulario plantilla_encuesta_marketing();
PlantillaFormulario plantilla_tickets_csat();
PlantillaFormulario plantilla_recepcion_materiales();
PlantillaFormulario plantilla_incidentes_seguridad();
PlantillaFormulario plantilla_alta_inventario();
PlantillaFormulario plantilla_directorio_socios();
// The blank form every new form starts from: Folio, Concepto and Importe.
PlantillaFormulario plantilla_formulario_nuevo();

}  // namespace planca
