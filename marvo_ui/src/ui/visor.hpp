// The documentation viewer: the body of one document of the library as a small Markdown
// layout (guides, manuals, change log), an example preview or a legal text. A document is
// classified into elements once, when it is first shown; each frame draws only the
// elements inside the scroll area that holds the viewer and steps over the rest by their
// measured heights.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "marvo_ui/clasificador_docs.hpp"
#include "marvo_ui/estado_vistas.hpp"
#include "marvo_ui/visor_docs.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo {

// Whether the viewer shows `documento` already (a frame has drawn it): the caller's scroll
// area opens another document at its top.
bool visor_muestra(const EstadoVisorDocs& estado, const DocumentoAyuda& documento);

// Draws the body of `documento` inside the current window (the caller's scroll area), with
// the control centre's palette and accent colour, its own labels in English when `ingles`.
// "Copiar" puts a block's text on the clipboard.
void dibujar_visor_documentos(EstadoVisorDocs& estado, const DocumentoAyuda& documento,
                              const velto::PaletaSuite& paleta, velto::ColorRgba acento, bool ingles = false);

}  // namespace marvo
