// The documentation viewer's reading of a body, without drawing: a guide, manual or change
// log as Markdown elements (code blocks, tables, headings, quotes, bullets, paragraphs), a
// legal text as its lines. Pure functions over the text; the viewer classifies a document
// once and draws from the elements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marvo {

// Every "**" removed, then every backtick; everything else stays as typed.
std::string quitar_marcas_en_linea(std::string_view linea);
// A trimmed table row: the pipes at both ends removed, split at each "|", each piece
// trimmed and stripped of marks. Empty pieces stay.
std::vector<std::string> dividir_fila_tabla(std::string_view fila);
// Lines at line feeds, a carriage return before a line feed dropped. An empty body has none.
std::vector<std::string_view> dividir_lineas(std::string_view cuerpo);

enum class TipoElementoDoc : std::uint8_t {
    Codigo,     // texto: the block's lines as written, joined with line feeds
    Espacio,    // a blank line
    Tabla,      // filas: the header row, then the data rows
    Regla,      // "---"
    Titulo1,
    Titulo2,
    Titulo3,
    Cita,
    Vineta,
    Parrafo,
    // The legal layout.
    LegalSeparador,
    LegalClausula,
    LegalTexto,
};

struct ElementoDoc {
    TipoElementoDoc tipo = TipoElementoDoc::Parrafo;
    std::string texto;
    std::vector<std::vector<std::string>> filas;
    int bloque = 0;  // code blocks and tables, numbered together from 1 in document order
    friend bool operator==(const ElementoDoc&, const ElementoDoc&) = default;
};

// The Markdown layout's elements of a body, in order.
std::vector<ElementoDoc> clasificar_markdown(std::string_view cuerpo);
// The legal layout's lines of a body, as written.
std::vector<ElementoDoc> clasificar_legal(std::string_view cuerpo);

}  // namespace marvo
