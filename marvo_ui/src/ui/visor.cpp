// The documentation viewer: the elements of a document drawn where they are in view.
#include "ui/visor.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tabro_core/rutas.hpp"
#include "ui/comun.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace marvo {
namespace {

using velto::EstiloFuente;
using T = TipoElementoDoc;

// These sizes are shared by the drawing code, the column measuring and estimar_alto. Using a
// different number in one place would make the measured widths or guessed heights disagree with
// what is drawn.
constexpr float kTamParrafo = 12.5f;
constexpr float kTamCodigo = 11.5f;
constexpr float kTamCelda = 12.0f;
constexpr float kTamDefecto = 13.0f;

// The code box (inset fill) and the quote box (card fill, quote border).
velto::MarcoTarjeta caja_codigo(const velto::PaletaSuite& p) {
    velto::MarcoTarjeta m = velto::marco_tarjeta(p);
    // caja_con_copiar takes 20 off the width for this margin on both sides, so the two numbers
    // change together.
    m.margen_interior = 10.0f;
    m.radio = 6.0f;
    m.relleno = p.fondo_panel;
    return m;
}

velto::MarcoTarjeta caja_cita(const velto::PaletaSuite& p) {
    velto::MarcoTarjeta m = velto::marco_tarjeta(p);
    m.margen_interior = 8.0f;
    m.radio = 6.0f;
    m.grosor_borde = 1.2f;
    m.color_borde = p.ambar;
    return m;
}

using velto::espacio;

// "Ag" has a capital and a descender, so its height stands for a full line of text at that size
// and style, without needing the real text.
float alto_linea(float tam, EstiloFuente estilo = EstiloFuente::Normal) {
    return velto::medir_texto("Ag", tam, estilo).y;
}

// A code box: "Copiar" at the right end of its top row, then the text in a sideways
// scrolling area that never wraps.
constexpr vistas::Bilingue kCopiar{"Copiar", "Copy"};
constexpr vistas::Bilingue kLineaEjemplo{"Ruta: {}  •  Formato listo para {}", "Path: {}  •  Ready for {}"};

void caja_con_copiar(const char* id_desplazable, const std::string& texto, const velto::PaletaSuite& paleta, bool en) {
    const float ancho = ImGui::GetContentRegionAvail().x;
    velto::comenzar_marco(caja_codigo(paleta), ImVec2(ancho, 0.0f));
    // The width inside the box: 20 is the inner margin of 10 set by caja_codigo, on the left and
    // on the right.
    const float interior = ancho - 20.0f;
    const float x0 = ImGui::GetCursorPosX();
    const float boton = ImGui::CalcTextSize(kCopiar(en)).x + ImGui::GetStyle().FramePadding.x * 2.0f;
    // Pushes the button to the right end of the row. When the box is narrower than the button the
    // offset stops at zero, so the button starts at the left margin instead of outside the box.
    ImGui::SetCursorPosX(x0 + std::max(0.0f, interior - boton));
    // All the code boxes of a document carry the same button label, so the box's own id is what
    // keeps their buttons apart for ImGui.
    ImGui::PushID(id_desplazable);
    if (ImGui::Button(kCopiar(en))) ImGui::SetClipboardText(texto.c_str());
    ImGui::PopID();
    const ImVec2 medida = velto::medir_texto(texto, kTamCodigo, EstiloFuente::Mono);
    // An empty text still gets the height of one line. Room for the scroll bar is added only when
    // the text is wider than the box: a text 500 wide in a 400 box needs it, one 300 wide does
    // not. Without that room the bar would cover the last line.
    const float alto = std::max(medida.y, alto_linea(kTamCodigo, EstiloFuente::Mono)) +
                       (medida.x > interior ? ImGui::GetStyle().ScrollbarSize : 0.0f) + 2.0f;
    // With NoScrollWithMouse on a child window, ImGui passes the wheel to the parent, so the
    // document keeps scrolling while the pointer is over a code box.
    ImGui::BeginChild(id_desplazable, ImVec2(interior, alto), false,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    velto::texto_estilo(texto, kTamCodigo, EstiloFuente::Mono, paleta.verde_menta, false);
    ImGui::EndChild();
    velto::terminar_marco();
}

// The widths of a table's columns, as wide as their widest cells: measured once per table,
// the first time it is drawn.
void medir_columnas(const ElementoDoc& e, std::vector<float>& anchos) {
    // A filled vector marks the table as measured. At least one column is assigned below, even for
    // a table without rows, so the measuring is not repeated. preparar swaps in empty vectors for
    // a new document, which starts it again.
    if (!anchos.empty()) return;
    std::size_t columnas = 1;
    // Rows may differ in their number of cells; the longest one sets the number of columns.
    for (const auto& fila : e.filas) columnas = std::max(columnas, fila.size());
    anchos.assign(columnas, 0.0f);
    for (std::size_t f = 0; f < e.filas.size(); ++f) {
        // The header is measured at its own larger size, the same choice dibujar_tabla makes when
        // it draws. Measuring all rows at one size would cut or loosen the columns.
        for (std::size_t c = 0; c < e.filas[f].size(); ++c)
            anchos[c] = std::max(anchos[c], velto::medir_texto(e.filas[f][c], f == 0 ? kTamDefecto : kTamCelda).x);
    }
}

// A table as a grid of its own, any number of columns wide: striped rows, 14 across and 6
// down between cells, the header in the accent colour. Only the cells inside the clip are
// drawn; the grid is as wide as its columns, so the sideways scroll bar shows only when it
// is wider than the card.
void dibujar_tabla(const ElementoDoc& e, std::vector<float>& anchos, const velto::PaletaSuite& paleta,
                   velto::ColorRgba acento) {
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.margen_interior = 8.0f;
    const float ancho = ImGui::GetContentRegionAvail().x;
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    medir_columnas(e, anchos);
    const ImVec2 relleno(7.0f, 3.0f);  // 14 across and 6 down between cells
    float ancho_rejilla = 0.0f;
    // Each column adds its widest cell and the padding on both sides: columns of 50 and 80 give 64
    // + 94 = 158.
    for (const float a : anchos) ancho_rejilla += a + 2.0f * relleno.x;
    // 16 is the inner margin of 8 set above, taken off on both sides.
    const float interior = ancho - 16.0f;
    const float alto_encabezado = alto_linea(kTamDefecto) + 2.0f * relleno.y;
    const float fila_alto = alto_linea(kTamCelda) + 2.0f * relleno.y;
    // The header row is taller than the others, so it is counted apart: four rows make one header
    // height and three row heights.
    const float alto_filas = alto_encabezado + static_cast<float>(e.filas.size() - 1) * fila_alto;
    const float alto = alto_filas + (ancho_rejilla > interior ? ImGui::GetStyle().ScrollbarSize : 0.0f) + 2.0f;
    // The block number gives each table a child window of its own, and with it a sideways scroll
    // position of its own.
    const std::string id_desplazable = fmt::format("doc_tbl_scroll{}", e.bloque);
    ImGui::BeginChild(id_desplazable.c_str(), ImVec2(interior, alto), false,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // A screen position that already includes the child's scrolling, so the cells drawn from it
    // move with the sideways bar.
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 clip_a = dl->GetClipRectMin(), clip_b = dl->GetClipRectMax();
    const ImU32 franja = ImGui::GetColorU32(ImGuiCol_TableRowBgAlt);
    float y = origen.y;
    for (std::size_t f = 0; f < e.filas.size(); ++f) {
        const float h = f == 0 ? alto_encabezado : fila_alto;
        // Tests whether the row meets the clip from above and below. A row outside is not drawn,
        // but y still advances below so that the next rows keep their places.
        if (y + h >= clip_a.y && y <= clip_b.y) {
            // Row 0 is the header, so the stripes fall on the first, third and fifth rows of data.
            if (f % 2 == 1)
                dl->AddRectFilled(ImVec2(origen.x, y), ImVec2(origen.x + ancho_rejilla, y + h), franja);
            float x = origen.x;
            const auto& fila = e.filas[f];
            // The loop runs over the columns of the grid, not the cells of the row, and stops at
            // the first column that starts beyond the right edge of the clip.
            for (std::size_t c = 0; c < anchos.size() && x <= clip_b.x; ++c) {
                const float w = anchos[c] + 2.0f * relleno.x;
                // A row shorter than the grid leaves its last columns blank; a column left of the
                // clip is passed over but still moves x on.
                if (c < fila.size() && x + w >= clip_a.x) {
                    velto::dibujar_texto(dl, ImVec2(x + relleno.x, y + relleno.y), fila[c],
                                         f == 0 ? kTamDefecto : kTamCelda, EstiloFuente::Normal,
                                         f == 0 ? acento : paleta.texto);
                }
                x += w;
            }
        }
        y += h;
    }
    // Drawing straight into the draw list tells ImGui nothing about size. This item reserves the
    // whole grid, skipped rows and columns included, and so gives the child the width it can
    // scroll.
    ImGui::Dummy(ImVec2(ancho_rejilla, alto_filas));
    ImGui::EndChild();
    velto::terminar_marco();
}

// estimar_alto counts the spacing of this line for both Regla and LegalSeparador, so a change here
// belongs there too.
void separador() {
    espacio(0.0f);
    ImGui::Separator();
    espacio(0.0f);
}

// Draws one element and the space around it, leaving the cursor where the next one starts;
// dibujar_en_vista takes the height from that movement. anchos_tabla is used by tables alone and
// stays empty for the other types.
void dibujar_elemento(const ElementoDoc& e, std::vector<float>& anchos_tabla, const velto::PaletaSuite& paleta,
                      velto::ColorRgba acento, bool en) {
    switch (e.tipo) {
        case T::Codigo:
            // The formatted id is a temporary that lives until the call ends, which is long enough
            // for its c_str.
            caja_con_copiar(fmt::format("doc_cod{}", e.bloque).c_str(), e.texto, paleta, en);
            espacio(6.0f);
            break;
        case T::Espacio: espacio(4.0f); break;
        case T::Tabla:
            dibujar_tabla(e, anchos_tabla, paleta, acento);
            espacio(8.0f);
            break;
        case T::Regla:
            espacio(4.0f);
            separador();
            espacio(4.0f);
            break;
        case T::Titulo1:
            velto::texto_estilo(e.texto, 21.0f, EstiloFuente::Normal, paleta.texto);
            espacio(4.0f);
            break;
        case T::Titulo2:
            espacio(8.0f);
            velto::texto_estilo(e.texto, 16.0f, EstiloFuente::Normal, acento);
            espacio(2.0f);
            break;
        case T::Titulo3:
            espacio(5.0f);
            velto::texto_estilo(e.texto, 13.5f, EstiloFuente::Normal, paleta.texto);
            break;
        case T::Cita:
            velto::comenzar_marco(caja_cita(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
            velto::texto_estilo(e.texto, kTamParrafo, EstiloFuente::Normal, paleta.texto);
            velto::terminar_marco();
            espacio(4.0f);
            break;
        case T::Vineta:
            velto::texto_estilo("  • ", kTamDefecto, EstiloFuente::Normal, acento, false);
            // No gap is added after the bullet, because the spaces in its own text already
            // separate it from the item.
            ImGui::SameLine(0.0f, 0.0f);
            velto::texto_estilo(e.texto, kTamParrafo, EstiloFuente::Normal, paleta.texto);
            break;
        case T::Parrafo: velto::texto_estilo(e.texto, kTamParrafo, EstiloFuente::Normal, paleta.texto); break;
        case T::LegalSeparador: separador(); break;
        case T::LegalClausula:
            espacio(4.0f);
            velto::texto_estilo(e.texto, kTamDefecto, EstiloFuente::Normal, acento);
            break;
        case T::LegalTexto:
            velto::texto_estilo(e.texto, kTamCelda, EstiloFuente::Mono, paleta.texto);
            break;
    }
}

// A first guess of an element's height, replaced by its measure once drawn.
float estimar_alto(const ElementoDoc& e) {
    // The guesses follow the spaces and sizes used in dibujar_elemento, plus the item spacing that
    // ImGui adds after each item. Wrapping is left out, so a long paragraph counts as one line
    // until it is drawn and measured.
    const float sep = ImGui::GetStyle().ItemSpacing.y;
    // One more than the number of line breaks: "a\nb\nc" gives 3 and an empty text gives 1.
    const auto lineas = [](const std::string& s) { return 1.0f + static_cast<float>(std::count(s.begin(), s.end(), '\n')); };
    switch (e.tipo) {
        case T::Codigo:
            return lineas(e.texto) * alto_linea(kTamCodigo, EstiloFuente::Mono) + ImGui::GetFrameHeight() + 40.0f + 3 * sep;
        case T::Espacio: return 4.0f + sep;
        case T::Tabla:
            // The 6 per row is the vertical padding of 3 above and below a cell in dibujar_tabla.
            return static_cast<float>(e.filas.size()) * (alto_linea(kTamCelda) + 6.0f) + 40.0f + 2 * sep;
        case T::Regla: return 12.0f + 4 * sep;
        case T::Titulo1: return alto_linea(21.0f) + 4.0f + 2 * sep;
        // The 10 is the 8 above the title and the 2 below it.
        case T::Titulo2: return alto_linea(16.0f) + 10.0f + 3 * sep;
        case T::Titulo3: return alto_linea(13.5f) + 5.0f + 2 * sep;
        case T::Cita: return alto_linea(kTamParrafo) + 16.0f + 4.0f + 2 * sep;
        case T::LegalSeparador: return 4.0f + 3 * sep;
        case T::LegalClausula: return alto_linea(kTamDefecto) + 4.0f + 2 * sep;
        // Bullets, paragraphs and legal text all count as a single line of paragraph size.
        default: return alto_linea(kTamParrafo) + sep;
    }
}

// Draws the elements that meet the visible band of the current window and steps over the
// others by their heights; an element drawn at this width keeps its measured height.
void dibujar_en_vista(EstadoVisorDocs& estado, const velto::PaletaSuite& paleta, velto::ColorRgba acento, bool en) {
    // At another width the wrapped elements change height: each is measured again when it
    // is next drawn, and its last height stands for it until then.
    const float arriba = ImGui::GetScrollY();
    // The band runs from the scroll offset to one window height below it, in the same scrolled
    // coordinates as GetCursorPosY, so the two can be compared directly.
    const float abajo = arriba + ImGui::GetWindowHeight();
    float y = ImGui::GetCursorPosY();
    estado.dibujados = 0;
    for (std::size_t i = 0; i < estado.elementos.size(); ++i) {
        const float alto = estado.alturas[i];
        // With a band from 1000 to 1600, an element at 900 that is 80 high ends at 980 and is
        // stepped over; at 120 high it ends at 1020 and is drawn. The height tested is the last
        // known one, guessed or measured.
        if (y + alto < arriba || y > abajo) {
            y += alto;
            continue;
        }
        // Skipped elements leave the cursor untouched, so it has to be set to the running position
        // before drawing.
        ImGui::SetCursorPosY(y);
        dibujar_elemento(estado.elementos[i], estado.anchos_tablas[i], paleta, acento, en);
        ++estado.dibujados;
        // The cursor's movement includes the item spacing after the element, which is why the
        // estimates count that spacing as well.
        const float medido = ImGui::GetCursorPosY() - y;
        estado.alturas[i] = medido;
        y += medido;
    }
    // The content ends where the last element does, drawn or not.
    ImGui::SetCursorPosY(y);
    // Moving the cursor alone does not extend a window's content in ImGui; an item must follow.
    // Without it the scroll range would stop at the last element drawn.
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

void preparar(EstadoVisorDocs& estado, const DocumentoAyuda& d) {
    // A document already prepared keeps its measured heights and column widths from one frame to
    // the next.
    if (visor_muestra(estado, d)) return;
    // Address and size identify the text for visor_muestra, which compares them without reading
    // the characters, so the check in each frame costs the same for a long text as for a short
    // one.
    estado.datos = d.contenido.data();
    estado.tamano = d.contenido.size();
    estado.categoria = d.categoria;
    estado.id = d.id;
    estado.elementos = d.categoria == CategoriaDocumento::Legales ? clasificar_legal(d.contenido)
                                                                  : clasificar_markdown(d.contenido);
    // elementos, alturas and anchos_tablas share one index and must keep the same length, since
    // dibujar_en_vista reads all three at i.
    estado.alturas.resize(estado.elementos.size());
    // New empty vectors replace the old ones, so no column widths of the previous document
    // survive.
    estado.anchos_tablas = std::vector<std::vector<float>>(estado.elementos.size());
    for (std::size_t i = 0; i < estado.elementos.size(); ++i) estado.alturas[i] = estimar_alto(estado.elementos[i]);
}

// The legal layout: every line inside one card, whose frame spans the whole text while
// only the lines in view are drawn.
void dibujar_texto_legal(EstadoVisorDocs& estado, const velto::PaletaSuite& paleta, velto::ColorRgba acento,
                         bool ingles) {
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImDrawListSplitter capas;
    // The height of the card is known only after the text is laid out, yet the card must lie
    // behind it. The text goes into channel 1 first, the card into channel 0 later, and Merge puts
    // channel 0 underneath.
    capas.Split(dl, 2);
    capas.SetCurrentChannel(dl, 1);
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    ImGui::Indent(marco.margen_interior);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + marco.margen_interior);
    // The cursor is already indented by one margin while ancho was taken before that, so two
    // margins come off. With a width of 600 and a margin of 14, lines wrap 572 after the indented
    // start, which leaves 14 free on the right.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ancho - 2.0f * marco.margen_interior);
    dibujar_en_vista(estado, paleta, acento, ingles);
    ImGui::PopTextWrapPos();
    ImGui::Unindent(marco.margen_interior);
    // The end includes guessed heights for lines not yet drawn, so the bottom of the card can
    // shift while the reader scrolls through the text for the first time.
    const float fin = ImGui::GetCursorScreenPos().y + marco.margen_interior;
    capas.SetCurrentChannel(dl, 0);
    dl->AddRectFilled(inicio, ImVec2(inicio.x + ancho, fin), marco.relleno.u32(), marco.radio);
    dl->AddRect(ImVec2(inicio.x + 0.5f, inicio.y + 0.5f), ImVec2(inicio.x + ancho - 0.5f, fin - 0.5f),
                marco.color_borde.u32(), marco.radio, 0, marco.grosor_borde);
    capas.Merge(dl);
    // The card itself is drawn without an item, so its bottom margin must be reserved here to
    // count as content.
    ImGui::Dummy(ImVec2(0.0f, marco.margen_interior));
}

void dibujar_ejemplo(const DocumentoAyuda& d, const velto::PaletaSuite& paleta, bool en) {
    // The heading card needs a suggested program for its icon and name; without one the preview
    // stands alone.
    if (d.programa_sugerido) {
        velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
        const ImVec2 logo = ImGui::GetCursorScreenPos();
        velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), logo, ImVec2(logo.x + 26.0f, logo.y + 26.0f),
                                   d.programa_sugerido->tipo);
        // The icon is painted directly into the draw list, so this item takes up its 26 by 26
        // space and lets the texts start beside it.
        ImGui::Dummy(ImVec2(26.0f, 26.0f));
        ImGui::SameLine();
        // The group keeps the second line under the title rather than under the icon.
        ImGui::BeginGroup();
        velto::texto_estilo(d.titulo, kTamDefecto, EstiloFuente::Negrita, paleta.texto);
        velto::texto_estilo(vistas::con_valores(kLineaEjemplo(en), tabro::ruta_como_texto(d.ruta),
                                                velto::titulo(d.programa_sugerido->tipo)),
                            kTamCodigo, EstiloFuente::Normal, paleta.texto_suave);
        ImGui::EndGroup();
        velto::terminar_marco();
        espacio(8.0f);
    }
    // The library's own text for a file it cannot show reads in the interface language.
    const bool no_textual = en && d.contenido == kEjemploNoTextual;
    // The copy button gets the same text that is shown, so in English it copies the translated
    // notice.
    caja_con_copiar("vista_previa_ejemplo", no_textual ? std::string(kEjemploNoTextualEn) : d.contenido, paleta, en);
}

}  // namespace

// The category and id are compared along with the text's address and size, so two entries that
// share one buffer still count as different documents.
bool visor_muestra(const EstadoVisorDocs& estado, const DocumentoAyuda& d) {
    return estado.datos == d.contenido.data() && estado.tamano == d.contenido.size() &&
           estado.categoria == d.categoria && estado.id == d.id;
}

void dibujar_visor_documentos(EstadoVisorDocs& estado, const DocumentoAyuda& documento,
                              const velto::PaletaSuite& paleta, velto::ColorRgba acento, bool ingles) {
    ImGui::PushID("visor_documentos");
    // Examples are drawn straight from the document, without classifying them or keeping heights,
    // so the elements held in estado are left as they were.
    if (documento.categoria == CategoriaDocumento::Ejemplos) {
        dibujar_ejemplo(documento, paleta, ingles);
    } else {
        // Must come before either drawing path, because both index the heights and widths that it
        // sets up.
        preparar(estado, documento);
        if (documento.categoria == CategoriaDocumento::Legales) {
            dibujar_texto_legal(estado, paleta, acento, ingles);
        } else {
            dibujar_en_vista(estado, paleta, acento, ingles);
        }
    }
    ImGui::PopID();
}

}  // namespace marvo
