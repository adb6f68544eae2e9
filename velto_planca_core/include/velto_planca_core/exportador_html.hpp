// The offline HTML form: one self-contained page per template (inline style sheet and script,
// no outside resource) that draws the form from a copy of the template, checks each answer,
// keeps the accepted answers in the browser's local storage and downloads them as the CSV
// file of responses that the program imports.
#pragma once

#include "velto_planca_core/modelo.hpp"

#include <string>
#include <string_view>

namespace planca {

// The whole page. It cannot fail: a bad colour gives its default, an empty button text
// "Guardar respuesta".
std::string exportar_formulario_html(const PlantillaFormulario& plantilla);

// &, <, >, " and ' as &amp;, &lt;, &gt;, &quot; and &#39;; every other byte copied.
std::string escapar_texto_html(std::string_view texto);

// The trimmed text when it reads "#rgb" or "#rrggbb" (hexadecimal digits of either case);
// otherwise the default.
std::string color_hex_o_defecto(std::string_view texto, std::string_view defecto);

// The browser's local-storage key of a form's responses: "velto_form_resp_" and the name
// ("form" when empty) with every UTF-16 unit that is not an ASCII letter or digit made "_",
// lower-cased.
std::string clave_respuestas_html(std::string_view nombre);

}  // namespace planca
