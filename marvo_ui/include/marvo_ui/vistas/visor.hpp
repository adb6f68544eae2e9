// The documentation viewer: the body of one document of the library as a small Markdown
// layout (guides, manuals, change log), an example preview or a legal text. A document is
// classified into elements once, when it is first shown; each frame draws only the
// elements inside the scroll area that holds the viewer and steps over the rest by their
// measured heights.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "marvo_ui/visor_docs.hpp"
#include "velto_ui_common/tema.hpp"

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

// What the viewer keeps between frames: the elements of the document it shows and their
// heights (estimated until drawn once at the current width).
struct EstadoVisorDocs {
    const char* datos = nullptr;
    std::size_t tamano = 0;
    CategoriaDocumento categoria = CategoriaDocumento::Guias;
    std::string id;
    std::vector<ElementoDoc> elementos;
    std::vector<float> alturas;
    float ancho = -1.0f;
    // Elements drawn in the last frame (the rest were stepped over).
    std::size_t dibujados = 0;
    // Drops the classification: the next frame classifies the document again.
    void invalidar() { datos = nullptr; id.clear(); }
};

// Draws the body of `documento` inside the current window (the caller's scroll area), with
// the control centre's palette and accent colour. "Copiar" puts a block's text on the
// clipboard.
void dibujar_visor_documentos(EstadoVisorDocs& estado, const DocumentoAyuda& documento,
                              const velto::PaletaSuite& paleta, velto::ColorRgba acento);

}  // namespace marvo
