// The documentation viewer's classifier: Markdown elements and legal lines of a body.
#include "marvo_ui/clasificador_docs.hpp"

#include "tabro_core/texto.hpp"

namespace marvo {
namespace {

using T = TipoElementoDoc;

bool empieza(std::string_view s, std::string_view prefijo) { return s.starts_with(prefijo); }
// Expects a line already trimmed. Text after the three backticks is allowed, so "```cpp" counts as
// a fence, both for opening a block and for closing one.
bool es_valla(std::string_view recortada) { return recortada.size() >= 3 && empieza(recortada, "```"); }

}  // namespace

// Copies the line without its "**" pairs, then drops the backticks. A pair is removed wherever it
// stands, with or without a partner, while a lone asterisk stays: "**a** * `b`" gives "a * b" and
// "***x***" gives "*x*".
std::string quitar_marcas_en_linea(std::string_view linea) {
    std::string sin_negrita;
    sin_negrita.reserve(linea.size());
    for (std::size_t i = 0; i < linea.size(); ++i) {
        if (linea[i] == '*' && i + 1 < linea.size() && linea[i + 1] == '*') {
            ++i;
            continue;
        }
        sin_negrita.push_back(linea[i]);
    }
    // Runs after the asterisks, so two that only become neighbours once a backtick goes are kept:
    // "*`*" ends as "**".
    std::erase(sin_negrita, '`');
    return sin_negrita;
}

// Takes a trimmed row. The pipes at both ends go first, so they open no empty cells: "| a | b |"
// becomes " a | b " and then the cells "a" and "b". A row of nothing but pipes still yields one
// empty cell.
std::vector<std::string> dividir_fila_tabla(std::string_view fila) {
    while (!fila.empty() && fila.front() == '|') fila.remove_prefix(1);
    while (!fila.empty() && fila.back() == '|') fila.remove_suffix(1);
    std::vector<std::string> celdas;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t fin = fila.find('|', inicio);
        // For the last cell fin is npos, and substr cuts the oversized count down to what is left.
        celdas.push_back(quitar_marcas_en_linea(tabro::recortar(fila.substr(inicio, fin - inicio))));
        // Must leave before the step below: npos + 1 wraps to 0 and the row would be read again
        // from its start.
        if (fin == std::string_view::npos) break;
        inicio = fin + 1;
    }
    return celdas;
}

// The lines are views into the body, so the body has to outlive them. A final line break opens no
// further line: "a\n" is one line, "a\n\n" is two, and an empty body has none.
std::vector<std::string_view> dividir_lineas(std::string_view cuerpo) {
    std::vector<std::string_view> lineas;
    std::size_t inicio = 0;
    while (inicio < cuerpo.size()) {
        std::size_t fin = cuerpo.find('\n', inicio);
        const bool ultima = fin == std::string_view::npos;
        if (ultima) fin = cuerpo.size();
        std::string_view linea = cuerpo.substr(inicio, fin - inicio);
        // Only a carriage return that stands before a line break is dropped; one at the very end
        // of the body stays in its line.
        if (!ultima && linea.ends_with('\r')) linea.remove_suffix(1);
        lineas.push_back(linea);
        inicio = fin + 1;
    }
    return lineas;
}

// One pass with the index i. Fences are tested first, so their contents are never read as
// Markdown, then blank lines, then tables, and what remains becomes one element per line. Code
// blocks and tables share one numbering from 1; the other elements carry 0.
std::vector<ElementoDoc> clasificar_markdown(std::string_view cuerpo) {
    const std::vector<std::string_view> lineas = dividir_lineas(cuerpo);
    std::vector<ElementoDoc> salida;
    int bloque = 0;
    const auto texto = [&](T tipo, std::string_view resto) {
        salida.push_back(ElementoDoc{tipo, quitar_marcas_en_linea(resto), {}, 0});
    };
    std::size_t i = 0;
    while (i < lineas.size()) {
        const std::string_view l = tabro::recortar(lineas[i]);
        if (es_valla(l)) {
            std::string codigo;
            std::size_t j = i + 1;
            // A fence without a closing line takes the rest of the body: j stops at the line
            // count, i lands one past it and the outer loop ends.
            for (; j < lineas.size() && !es_valla(tabro::recortar(lineas[j])); ++j) {
                // Decided by position and not by whether codigo is empty, so a blank first line of
                // the block is kept. The text ends without a line break of its own.
                if (j > i + 1) codigo.push_back('\n');
                codigo.append(lineas[j]);
            }
            salida.push_back(ElementoDoc{T::Codigo, std::move(codigo), {}, ++bloque});
            i = j + 1;
            continue;
        }
        if (l.empty()) {
            salida.push_back(ElementoDoc{T::Espacio, {}, {}, 0});
            ++i;
            continue;
        }
        if (empieza(l, "|") && i + 1 < lineas.size()) {
            const std::string_view siguiente = tabro::recortar(lineas[i + 1]);
            // A row opens a table only when the next line also starts with a pipe and holds "---".
            // Otherwise it falls through to the tests below and ends as a paragraph.
            if (!siguiente.empty() && empieza(siguiente, "|") && lineas[i + 1].find("---") != std::string_view::npos) {
                ElementoDoc tabla{T::Tabla, {}, {dividir_fila_tabla(l)}, ++bloque};
                // Starts two lines on, which leaves the dashes line out of the rows; the header is
                // already row 0.
                std::size_t j = i + 2;
                for (; j < lineas.size(); ++j) {
                    const std::string_view fila = tabro::recortar(lineas[j]);
                    if (fila.empty() || !empieza(fila, "|")) break;
                    tabla.filas.push_back(dividir_fila_tabla(fila));
                }
                salida.push_back(std::move(tabla));
                // The line that ended the table has not been consumed, so the outer loop
                // classifies it next.
                i = j;
                continue;
            }
        }
        // The line is trimmed, so indentation does not count and a bare "#" has lost its space and
        // is a paragraph. So are "----" and headings of four marks.
        if (l == "---") {
            salida.push_back(ElementoDoc{T::Regla, {}, {}, 0});
        } else if (empieza(l, "# ")) {
            texto(T::Titulo1, l.substr(2));
        } else if (empieza(l, "## ")) {
            texto(T::Titulo2, l.substr(3));
        } else if (l.size() > 3 && empieza(l, "### ")) {
            texto(T::Titulo3, l.substr(4));
        } else if (empieza(l, "> ")) {
            texto(T::Cita, l.substr(2));
        } else if (empieza(l, "- ") || empieza(l, "* ")) {
            texto(T::Vineta, l.substr(2));
        } else {
            texto(T::Parrafo, l);
        }
        ++i;
    }
    return salida;
}

// Gives one element for each line, with the text untouched: indentation and Markdown marks stay.
std::vector<ElementoDoc> clasificar_legal(std::string_view cuerpo) {
    std::vector<ElementoDoc> salida;
    for (const std::string_view linea : dividir_lineas(cuerpo)) {
        T tipo = T::LegalTexto;
        if (empieza(linea, "===")) {
            tipo = T::LegalSeparador;
        } else {
            const std::size_t p = linea.find_first_not_of(" \t\v\f\r");
            // A clause starts with a digit after any blanks and has a dot anywhere in the line,
            // such as "  1. Uso". The npos test comes first because a blank line has no character
            // to look at.
            if (p != std::string_view::npos && tabro::es_digito_ascii(linea[p]) &&
                linea.find('.') != std::string_view::npos)
                tipo = T::LegalClausula;
        }
        salida.push_back(ElementoDoc{tipo, std::string(linea), {}, 0});
    }
    return salida;
}

}  // namespace marvo
