// Rich paragraph layout and painting, and rows of small widgets that wrap.
#include "velto_ui_common/parrafo_rico.hpp"

#include <algorithm>

#include <imgui_internal.h>

namespace velto {

namespace {

// Breaks styled text into lines that fit a width, paints the result, and wraps rows of small
// buttons. fichas_de cuts the spans into words, blanks and newlines; Maquetador places these
// tokens in order and stops at the line limit, giving positions relative to the paragraph's
// corner. pintar_parrafo needs that layout together with the same spans, because pieces refer to
// their span by index. FilaEnvuelta works apart from this, deciding before an item is drawn
// whether it stays beside the previous one.
constexpr std::string_view kElipsis = "\u2026";
// How far an italic glyph leans: horizontal shift per unit of height.
constexpr float kInclinacionCursiva = 0.2f;

// UTF-8 continuation bytes have the form 10xxxxxx. In the ellipsis, E2 80 A6, the last two match
// and E2 starts the character.
bool es_continuacion(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the first character of `t`.
std::size_t largo_primer_caracter(std::string_view t) {
    // Starting at 1 guarantees progress even on malformed text, but it also means the text must
    // not be empty.
    std::size_t n = 1;
    while (n < t.size() && es_continuacion(static_cast<unsigned char>(t[n]))) ++n;
    return n;
}

// Bytes of the last character of `t`.
std::size_t largo_ultimo_caracter(std::string_view t) {
    std::size_t n = 1;
    while (n < t.size() && es_continuacion(static_cast<unsigned char>(t[t.size() - n]))) ++n;
    return n;
}

enum class TipoFicha : unsigned char { Palabra, Blancos, Salto };

struct Ficha {
    TipoFicha tipo;
    std::size_t tramo;
    std::string_view texto;
};

// Tokens never cross a span, so a word whose styling changes midway becomes two tokens and may be
// broken between them. "ab  c\n" gives a word, one run of two blanks, a word and a newline. The
// tokens are views into the spans' text, which must outlive them.
std::vector<Ficha> fichas_de(std::span<const TramoRico> tramos) {
    std::vector<Ficha> fichas;
    for (std::size_t i = 0; i < tramos.size(); ++i) {
        const std::string_view t = tramos[i].texto;
        std::size_t p = 0;
        while (p < t.size()) {
            if (t[p] == '\n') {
                fichas.push_back({TipoFicha::Salto, i, t.substr(p, 1)});
                ++p;
                continue;
            }
            const bool blanco = t[p] == ' ' || t[p] == '\t';
            std::size_t q = p;
            while (q < t.size() && t[q] != '\n' && (t[q] == ' ' || t[q] == '\t') == blanco) ++q;
            fichas.push_back({blanco ? TipoFicha::Blancos : TipoFicha::Palabra, i, t.substr(p, q - p)});
            p = q;
        }
    }
    return fichas;
}

class Maquetador {
public:
    // Spans and measure function are referenced, not copied, so both must outlive this object. A
    // limit of 0 lines counts as 1.
    Maquetador(std::span<const TramoRico> tramos, float ancho, const MedidaTramo& medir, std::size_t max_lineas)
        : tramos_(tramos), ancho_(ancho), medir_(medir), max_lineas_(std::max<std::size_t>(max_lineas, 1)) {}

    DisposicionParrafo ejecutar() {
        const std::vector<Ficha> fichas = fichas_de(tramos_);
        // actual() needs a line to exist before the first token. Empty text therefore still yields
        // one line, as tall as the first span.
        d_.lineas.push_back(linea_vacia(fichas.empty() ? 0 : fichas.front().tramo));
        for (std::size_t i = 0; i < fichas.size() && !detenido_; ++i) {
            const Ficha& f = fichas[i];
            switch (f.tipo) {
                case TipoFicha::Salto:
                    if (!nueva_linea(fichas, i + 1, f.tramo)) detenido_ = true;
                    break;
                case TipoFicha::Blancos:
                    if (actual().piezas.empty()) break;  // no blanks at the start of a line
                    // Blanks that would overflow cause the break and are dropped, so the next line
                    // starts with a word.
                    if (actual().ancho + medir_(f.texto, tramos_[f.tramo]) > ancho_) {
                        if (!nueva_linea(fichas, i + 1, f.tramo)) detenido_ = true;
                        break;
                    }
                    agregar(f.tramo, f.texto);
                    break;
                case TipoFicha::Palabra: colocar_palabra(fichas, i); break;
            }
        }
        cerrar();
        return std::move(d_);
    }

private:
    LineaParrafo& actual() { return d_.lineas.back(); }

    LineaParrafo linea_vacia(std::size_t tramo) const {
        LineaParrafo l;
        l.alto = tramos_.empty() ? 0.0f : tramos_[std::min(tramo, tramos_.size() - 1)].tam;
        return l;
    }

    // Starts a new line; at the limit, stops instead and marks the cut when words remain.
    bool nueva_linea(const std::vector<Ficha>& fichas, std::size_t desde, std::size_t tramo) {
        // Only a remaining word counts as a cut; trailing blanks or newlines past the limit bring
        // no ellipsis. Callers pass the first token not yet placed: the word itself when it has
        // not been started, otherwise the one after.
        if (d_.lineas.size() >= max_lineas_) {
            for (std::size_t j = desde; j < fichas.size(); ++j)
                if (fichas[j].tipo == TipoFicha::Palabra) {
                    d_.recortado = true;
                    break;
                }
            return false;
        }
        quitar_blancos_finales(actual());
        d_.lineas.push_back(linea_vacia(tramo));
        return true;
    }

    void agregar(std::size_t tramo, std::string_view texto) {
        LineaParrafo& l = actual();
        const float w = medir_(texto, tramos_[tramo]);
        // The height given to an empty line is provisional. A line begun by a 20-high span but
        // filled with 12-high text becomes 12 high.
        if (l.piezas.empty()) l.alto = 0.0f;
        if (!l.piezas.empty() && l.piezas.back().tramo == tramo) {
            l.piezas.back().texto += texto;
            l.piezas.back().ancho += w;
        } else {
            l.piezas.push_back({tramo, std::string(texto), l.ancho, w});
        }
        l.ancho += w;
        l.alto = std::max(l.alto, tramos_[tramo].tam);
    }

    // Tries the word on the current line, then whole on a new one, and splits it only when it is
    // wider than an empty line. With width 100 and characters 10 wide, a 25-character word becomes
    // pieces of 10, 10 and 5. At least one character is placed per line, so the loop ends even at
    // width 0.
    void colocar_palabra(const std::vector<Ficha>& fichas, std::size_t i) {
        const Ficha& f = fichas[i];
        std::string_view resto = f.texto;
        while (!resto.empty()) {
            const float w = medir_(resto, tramos_[f.tramo]);
            if (actual().ancho + w <= ancho_) {
                agregar(f.tramo, resto);
                return;
            }
            if (!actual().piezas.empty()) {
                if (!nueva_linea(fichas, i, f.tramo)) {
                    detenido_ = true;
                    return;
                }
                continue;
            }
            // Wider than a whole line: the longest prefix that fits, at least one character.
            std::size_t corte = largo_primer_caracter(resto);
            while (corte < resto.size()) {
                const std::size_t siguiente = corte + largo_primer_caracter(resto.substr(corte));
                if (medir_(resto.substr(0, siguiente), tramos_[f.tramo]) > ancho_) break;
                corte = siguiente;
            }
            agregar(f.tramo, resto.substr(0, corte));
            resto.remove_prefix(corte);
            if (!resto.empty() && !nueva_linea(fichas, i + 1, f.tramo)) {
                // The rest of this word is itself text that does not fit.
                d_.recortado = true;
                detenido_ = true;
                return;
            }
        }
    }

    void quitar_blancos_finales(LineaParrafo& l) {
        // Loops because trailing blanks may lie in several pieces from different spans; an emptied
        // piece is removed and the one before it is checked.
        while (!l.piezas.empty()) {
            PiezaParrafo& p = l.piezas.back();
            std::size_t n = p.texto.size();
            while (n > 0 && (p.texto[n - 1] == ' ' || p.texto[n - 1] == '\t')) --n;
            if (n == p.texto.size()) break;
            p.texto.resize(n);
            p.ancho = medir_(p.texto, tramos_[p.tramo]);
            if (p.texto.empty()) {
                l.piezas.pop_back();
                continue;
            }
            break;
        }
        l.ancho = l.piezas.empty() ? 0.0f : l.piezas.back().x + l.piezas.back().ancho;
    }

    // Ends the last line with "…", taking characters off until the mark fits.
    void poner_elipsis() {
        LineaParrafo& l = actual();
        quitar_blancos_finales(l);
        // Remembered before characters are removed, so the mark keeps the style of the last text
        // even if that whole piece disappears.
        const std::size_t tramo = l.piezas.empty() ? 0 : l.piezas.back().tramo;
        if (tramos_.empty()) return;
        const float w_elipsis = medir_(kElipsis, tramos_[tramo]);
        // With width 100, a line of 95, a mark of 10 and characters 10 wide, one character goes:
        // 85 + 10 fits. If the line runs empty, the mark is added even when it is wider than the
        // limit.
        while (!l.piezas.empty() && l.ancho + w_elipsis > ancho_) {
            PiezaParrafo& p = l.piezas.back();
            p.texto.resize(p.texto.size() - largo_ultimo_caracter(p.texto));
            if (p.texto.empty()) {
                l.piezas.pop_back();
            } else {
                p.ancho = medir_(p.texto, tramos_[p.tramo]);
            }
            l.ancho = l.piezas.empty() ? 0.0f : l.piezas.back().x + l.piezas.back().ancho;
        }
        // Removing characters can leave a blank at the end, which would separate the mark from the
        // last word.
        quitar_blancos_finales(l);
        if (!l.piezas.empty() && l.piezas.back().tramo == tramo) {
            l.piezas.back().texto += kElipsis;
            l.piezas.back().ancho += w_elipsis;
        } else {
            l.piezas.push_back({tramo, std::string(kElipsis), l.ancho, w_elipsis});
        }
        l.ancho += w_elipsis;
        l.alto = std::max(l.alto, tramos_[tramo].tam);
    }

    void cerrar() {
        // Earlier lines were trimmed when the next one began, so only the last still needs it.
        if (d_.recortado) {
            poner_elipsis();
        } else {
            quitar_blancos_finales(actual());
        }
        float y = 0.0f;
        for (LineaParrafo& l : d_.lineas) {
            l.y = y;
            y += l.alto;
            d_.ancho = std::max(d_.ancho, l.ancho);
        }
        d_.alto = y;
    }

    std::span<const TramoRico> tramos_;
    float ancho_;
    const MedidaTramo& medir_;
    std::size_t max_lineas_;
    DisposicionParrafo d_;
    bool detenido_ = false;
};

}  // namespace

DisposicionParrafo disponer_parrafo(std::span<const TramoRico> tramos, float ancho, const MedidaTramo& medir,
                                    std::size_t max_lineas) {
    return Maquetador(tramos, ancho, medir, max_lineas).ejecutar();
}

float medida_fuentes_suite(std::string_view texto, const TramoRico& tramo) {
    return medir_texto(texto, tramo.tam, tramo.estilo).x;
}

void pintar_parrafo(ImDrawList* lista, ImVec2 origen, std::span<const TramoRico> tramos,
                    const DisposicionParrafo& disposicion) {
    for (const LineaParrafo& l : disposicion.lineas) {
        for (const PiezaParrafo& p : l.piezas) {
            if (p.tramo >= tramos.size()) continue;
            const TramoRico& t = tramos[p.tramo];
            // Pieces of one line share its bottom edge.
            const ImVec2 pos(origen.x + p.x, origen.y + l.y + (l.alto - t.tam));
            if (t.fondo) lista->AddRectFilled(pos, ImVec2(pos.x + p.ancho, pos.y + t.tam), t.fondo->u32(), 2.0f);
            // Marks where this piece's glyph vertices begin, so the slant below leaves the
            // background and earlier text upright. A vertex 20 above the bottom edge moves right
            // by 4, one on the edge by 0.
            const int inicio = lista->VtxBuffer.Size;
            dibujar_texto(lista, pos, p.texto, t.tam, t.estilo, t.color);
            if (t.cursiva) {
                const float base = pos.y + t.tam;
                for (int v = inicio; v < lista->VtxBuffer.Size; ++v)
                    lista->VtxBuffer[v].pos.x += (base - lista->VtxBuffer[v].pos.y) * kInclinacionCursiva;
            }
            if (t.subrayado) {
                const float y = pos.y + t.tam + 0.5f;
                lista->AddLine(ImVec2(pos.x, y), ImVec2(pos.x + p.ancho, y), t.subrayado->u32(), 1.0f);
            }
        }
    }
}

DisposicionParrafo parrafo_rico(std::span<const TramoRico> tramos, float ancho, std::size_t max_lineas,
                                bool ocupar_ancho) {
    DisposicionParrafo d = disponer_parrafo(tramos, ancho, medida_fuentes_suite, max_lineas);
    colocar_parrafo(tramos, d, ocupar_ancho ? ancho : 0.0f);
    return d;
}

void colocar_parrafo(std::span<const TramoRico> tramos, const DisposicionParrafo& disposicion, float ancho_minimo) {
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    // Moves the cursor past the paragraph, which is why the origin is read first. Sizes are at
    // least 1, even for empty text.
    ImGui::Dummy(ImVec2(std::max(ancho_minimo, std::max(disposicion.ancho, 1.0f)), std::max(disposicion.alto, 1.0f)));
    pintar_parrafo(ImGui::GetWindowDrawList(), origen, tramos, disposicion);
}

// ---- rows that wrap ---------------------------------------------------------------------------

bool cabe_en_la_linea(float x_fin_anterior, float espacio, float ancho_item, float limite) {
    return x_fin_anterior + espacio + ancho_item <= limite;
}

// The right edge is fixed here in screen coordinates, so create the row before drawing its first
// item.
FilaEnvuelta::FilaEnvuelta() { limite_ = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x; }

// Call right before drawing each item, since it reads the rectangle of the last one drawn. With
// that ending at 180, spacing 8 and limit 230, an item 50 wide needs 238, so SameLine is skipped
// and ImGui puts it on the next line.
void FilaEnvuelta::siguiente(float ancho_item) {
    if (primero_) {
        primero_ = false;
        return;
    }
    const float espacio = ImGui::GetStyle().ItemSpacing.x;
    const float fin = ImGui::GetItemRectMax().x;
    if (cabe_en_la_linea(fin, espacio, ancho_item, limite_)) ImGui::SameLine();
}

bool boton_pequeno_envuelto(FilaEnvuelta& fila, const char* etiqueta, std::optional<ColorRgba> color_texto) {
    const ImVec2 tam = ImGui::CalcTextSize(etiqueta, nullptr, true);
    // Must match the width SmallButton will take: the visible label, without any "##" suffix, plus
    // padding on both sides.
    fila.siguiente(tam.x + ImGui::GetStyle().FramePadding.x * 2.0f);
    if (color_texto) ImGui::PushStyleColor(ImGuiCol_Text, color_texto->vec4());
    const bool clic = ImGui::SmallButton(etiqueta);
    if (color_texto) ImGui::PopStyleColor();
    return clic;
}

}  // namespace velto
