// Real tools as judges of the HTML pages the suite writes: Python's html.parser (every
// opened element closed in order) and libxml2's HTML parser.
#pragma once

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace prueba {

inline constexpr const char* kComprobarHtml = R"(
import sys
from html.parser import HTMLParser
VACIOS = {"meta", "br", "hr", "img"}
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.pila = []
        self.errores = []
    def handle_starttag(self, tag, attrs):
        if tag not in VACIOS: self.pila.append(tag)
    def handle_endtag(self, tag):
        if not self.pila or self.pila[-1] != tag:
            self.errores.append("cierre inesperado " + tag + " con " + repr(self.pila[-3:]))
        else: self.pila.pop()
p = P()
p.feed(open(sys.argv[1], encoding="utf-8").read())
p.close()
if p.errores or p.pila:
    print(p.errores, p.pila); sys.exit(1)
print("ok")
)";

// Python's html.parser finds every element closed in order.
inline testing::AssertionResult html_equilibrado(const CarpetaPrueba& carpeta, const std::filesystem::path& pagina) {
    const Salida s = python(carpeta, kComprobarHtml, {pagina.string()});
    if (s.codigo == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << s.texto;
}

// The messages of libxml2's HTML parser other than the HTML5 elements it does not know
// (`etiquetas_html5`, alternatives of a regular expression); empty when xmllint is missing.
inline std::string errores_xmllint(const std::filesystem::path& pagina, const std::string& etiquetas_html5) {
    if (!hay_programa("xmllint")) return "";
    // libxml2 parses HTML 4: it names the HTML5 elements it does not know.
    return ejecutar_shell("/usr/bin/xmllint --html --noout " + citar_shell(pagina.string()) + " 2>&1" +
                          " | grep 'error' | grep -v -E 'Tag (" + etiquetas_html5 + ") invalid'")
        .texto;
}

}  // namespace prueba
