// Fuzz target: the documentation viewer's reading of a manual or a legal text. Any bytes
// give elements in one pass: blocks numbered 1, 2, ... in order, no backtick left outside
// code blocks (bold marks are removed before backticks, so "*`*" rightly leaves "**"),
// tables with a header row, and legal lines that are the body's lines as written.
#include "comun.hpp"

#include "marvo_ui/clasificador_docs.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    using T = marvo::TipoElementoDoc;
    const auto elementos = marvo::clasificar_markdown(texto);
    int bloque = 0;
    for (const auto& e : elementos) {
        if (e.tipo == T::Codigo || e.tipo == T::Tabla) {
            if (e.bloque != ++bloque) velto_fuzz::fallo("blocks not numbered in document order");
        } else if (e.bloque != 0) {
            velto_fuzz::fallo("a numbered element that is neither a code block nor a table");
        }
        if (e.tipo == T::Tabla && e.filas.empty()) velto_fuzz::fallo("a table without its header row");
        const auto marcado = [](std::string_view s) { return s.find('`') != std::string_view::npos; };
        if (e.tipo != T::Codigo && marcado(e.texto)) velto_fuzz::fallo("a backtick left in a text");
        for (const auto& fila : e.filas) {
            for (const auto& celda : fila)
                if (marcado(celda)) velto_fuzz::fallo("a backtick left in a table cell");
        }
        if (e.texto.size() > largo) velto_fuzz::fallo("an element longer than the body");
    }
    const auto lineas = marvo::dividir_lineas(texto);
    const auto legal = marvo::clasificar_legal(texto);
    if (legal.size() != lineas.size()) velto_fuzz::fallo("legal lines are not the body's lines");
    for (std::size_t i = 0; i < legal.size(); ++i) {
        if (legal[i].texto != lineas[i]) velto_fuzz::fallo("a legal line changed");
    }
    velto_fuzz::detalle(std::to_string(elementos.size()) + " elementos, " + std::to_string(bloque) + " bloques");
    return 0;
}
