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

// The blank form every new form starts from: Folio, Concepto and Importe, not laid out.
PlantillaFormulario plantilla_formulario_nuevo();

}  // namespace planca
