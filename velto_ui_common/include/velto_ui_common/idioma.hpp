// The interface-language toggle of the control centre's top bar and the installer's title
// bar: one small button that switches between Spanish and English and keeps the
// process-wide flag of the shared widgets in step with the caller's value.
#pragma once

#include "velto_servicios/config.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {

// "ES" or "EN" on the card fill, at least 30 x 22. A click sets `idioma` to the other
// language and the process-wide flag with it, and gives true; otherwise nothing changes.
bool boton_idioma(Idioma& idioma, const PaletaSuite& paleta);

// The button's text and its hover text for a language.
const char* texto_boton_idioma(Idioma idioma);
const char* ayuda_boton_idioma(Idioma idioma);

}  // namespace velto
