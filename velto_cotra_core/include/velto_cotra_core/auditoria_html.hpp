// The HTML audit page of a comparison: self-contained (inline style, no scripts, images or
// external resources), one line per result row with its changed cells.
#pragma once

#include "velto_cotra_core/documento.hpp"
#include "velto_cotra_core/modelo.hpp"

#include "tabro_core/texto.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace cotra {

// The issuing organisation that opens the page's sub-heading.
inline constexpr std::string_view kOrganizacionAuditoria = "Vudiv Velto";

// The suite's HTML escaping: & < > " and the apostrophe as entities, so a text is safe in
// element content and in an attribute quoted either way; everything else as is.
inline std::string escapar_html_auditoria(std::string_view texto) { return tabro::escapar_html(texto); }
// One chip per change of a row of `resultado`: column, old and new value, and the delta
// when there is one.
std::vector<std::string> chips_cambios_html(const ResultadoComparacion& resultado,
                                            const std::vector<CambioCelda>& cambios);
// The whole page; `titulo` is the document's name.
std::string generar_auditoria_html(const ProyectoVctr& proyecto, const ResultadoComparacion& resultado,
                                   std::string_view titulo);

}  // namespace cotra
