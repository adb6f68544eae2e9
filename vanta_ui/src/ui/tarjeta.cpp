// A widget card on the canvas: its frame (fill, border, accent strip, context menu, resize
// handle) and its content (header, subtitle, body). The card changes nothing itself: it
// reports clicks, header drags, resizes and the menu's entry to the canvas.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tabro_core/celda.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"
#include "comunes.hpp"
#include "ui/lienzo_pagina.hpp"
#include "vanta_ui/cuerpos.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

using detalle::Sobrecarga;

// The body's message is wrapped, measured and drawn at this one size; a different size in any of
// those steps would let lines overrun the box.
constexpr float kTamMensaje = 12.5f;
// The KPI figure starts at this size and shrinks towards the minimum below, where it is cut
// instead.
constexpr float kTamValorKpi = 30.0f;
constexpr float kTamValorKpiMinimo = 15.0f;

std::string elementos(std::size_t n, const char* nombre) { return std::to_string(n) + " " + nombre; }

// Header row: the title, and the kind's label right-aligned; clickable, draggable when the
// card may move.
void encabezado_tarjeta(const vanta::WidgetDashboard& w, const velto::PaletaSuite& paleta, float ancho, bool movible,
                        InteraccionTarjeta& r) {
    // The button is the only item submitted for the header. The title and label are painted over
    // it through the draw list, which leaves the layout cursor under the button.
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    const ImVec2 tam_titulo = velto::medir_texto(w.titulo, 14.0f, velto::EstiloFuente::Negrita);
    const float alto = std::max(tam_titulo.y, 18.0f);
    // ImGui asserts on an invisible button of zero size, hence the floor of 1.
    ImGui::InvisibleButton("##cabecera", ImVec2(std::max(ancho, 1.0f), alto));
    // Activation is the frame the press begins, so the click is reported on press, not on release.
    if (ImGui::IsItemActivated()) r.clic = true;
    // The resize handle and the menu write to the same r, so the flag is accumulated here rather
    // than overwritten.
    r.en_uso = r.en_uso || ImGui::IsItemActive();
    if (movible) {
        if (ImGui::IsItemActive()) {
            // The movement of this frame alone, not the distance since the press; whoever moves
            // the card has to add the frames up.
            const ImVec2 d = ImGui::GetIO().MouseDelta;
            r.mover_x = d.x;
            r.mover_y = d.y;
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
        } else if (ImGui::IsItemHovered()) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        }
        // True for one frame, when the button is let go, and also after a press that moved
        // nothing: the end of a move can arrive without any movement before it.
        if (ImGui::IsItemDeactivated()) r.fin_mover = true;
    }
    const bool sobre_cabecera = ImGui::IsItemHovered();
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const std::string_view tipo = nombre_corto_widget(w.tipo);
    const ImVec2 tam_tipo = velto::medir_texto(tipo, 10.5f);
    // The title stops short of the kind's label, cut with an ellipsis; the pointer over the
    // header shows it whole.
    const float hueco = std::max(ancho - tam_tipo.x - 8.0f, 0.0f);
    // With ancho 200 and a label 40 wide, the title gets 200 - 40 - 8 = 152; where the label takes
    // all the room, hueco is 0 and the clip below leaves nothing of the title.
    const std::string titulo = velto::cortar_texto_a_ancho(w.titulo, hueco, 14.0f, velto::EstiloFuente::Negrita);
    lista->PushClipRect(inicio, ImVec2(inicio.x + hueco, inicio.y + alto), true);
    velto::dibujar_texto(lista, ImVec2(inicio.x, inicio.y + (alto - tam_titulo.y) * 0.5f), titulo, 14.0f,
                         velto::EstiloFuente::Negrita, paleta.texto);
    lista->PopClipRect();
    // No tooltip while the left button is down, so it does not follow the pointer through a drag.
    if (sobre_cabecera && titulo.size() != w.titulo.size() && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
        velto::texto_estilo(w.titulo, 13.0f, velto::EstiloFuente::Normal, paleta.texto);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
    velto::dibujar_texto(lista, ImVec2(inicio.x + ancho - tam_tipo.x, inicio.y + (alto - tam_tipo.y) * 0.5f), tipo,
                         10.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
}

}  // namespace

// The bar needs both a goal and a progress; lacking either, only the detail line is filled in.
// Progress is a fraction, not a percentage: 0.5 is half the goal.
FiguraKpi figura_kpi(const vanta::DatosWidget::TarjetaKpi& k) {
    FiguraKpi f;
    if (!k.meta_objetivo || !k.progreso) {
        f.linea = k.detalle;
        return f;
    }
    // A NaN or infinite progress counts as 0, which keeps it out of the clamp, the comparison and
    // the text below.
    const float p = std::isfinite(*k.progreso) ? *k.progreso : 0.0f;
    f.barra = true;
    // Only the bar is clamped; the text keeps the real figure. A progress of 1.25 fills the bar to
    // 1 and is written as 125 percent.
    f.fraccion = std::clamp(p, 0.0f, 1.0f);
    // The test uses the unrounded progress, so 0.9996 (99.96 percent) does not count as reaching
    // the goal.
    f.meta_cumplida = p * 100.0f >= 100.0f;
    f.linea = "Meta: " + tabro::formatear_numero_miles(*k.meta_objetivo, 2) + " (" +
              tabro::numero_fijo(static_cast<double>(p) * 100.0, 1) + "%)";
    return f;
}

// Returns tam when the text already fits, otherwise the first smaller half-point step that does.
// The minimum comes back without being measured, so the caller must still cut the text to the
// width.
float tam_que_cabe(std::string_view texto, float ancho, float tam, float tam_minimo, velto::EstiloFuente estilo) {
    const float w = velto::medir_texto(texto, tam, estilo).x;
    if (w <= ancho || w <= 0.0f) return tam;
    // A width follows the size nearly in proportion; the next step down makes up for the
    // rounding of the baked faces.
    for (float t = std::floor(tam * ancho / w * 2.0f) * 0.5f; t > tam_minimo; t -= 0.5f) {
        // With tam 30, ancho 100 and a measured width of 170, the estimate is 17.6, rounded down
        // to 17.5; then 17, 16.5 and so on are measured until one fits.
        if (velto::medir_texto(texto, t, estilo).x <= ancho) return t;
    }
    // Also reached with no step tried, when the first estimate is already at or under the minimum:
    // tam 30, ancho 40 and a width of 100 give 12, under a minimum of 15.
    return tam_minimo;
}

float tam_valor_kpi(std::string_view valor, float ancho) {
    return tam_que_cabe(valor, ancho, kTamValorKpi, kTamValorKpiMinimo, velto::EstiloFuente::Negrita);
}

void cuerpo_kpi(const vanta::DatosWidget::TarjetaKpi& k, velto::ColorRgba acento, velto::ColorRgba exito,
                const velto::PaletaSuite& paleta, float ancho) {
    // A figure cut short reads as another figure: it shrinks to show whole, and where even
    // the smallest size is too wide it ends in "…" and shows whole on hover.
    const float tam = tam_valor_kpi(k.texto_valor, ancho);
    const std::string valor = velto::cortar_texto_a_ancho(k.texto_valor, ancho, tam, velto::EstiloFuente::Negrita);
    velto::texto_estilo(valor, tam, velto::EstiloFuente::Negrita, acento, false);
    // The hover test refers to the last item submitted, so it has to stay right after the value's
    // text.
    if (valor.size() != k.texto_valor.size() && ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        velto::texto_estilo(k.texto_valor, 13.0f, velto::EstiloFuente::Normal, paleta.texto, false);
        ImGui::EndTooltip();
    }
    const FiguraKpi f = figura_kpi(k);
    if (f.barra) {
        // The draw list does not move the cursor: the track and the fill share this corner, and
        // the Dummy after them reserves the 7 pixels that keep the line of text below the bar.
        const ImVec2 a = ImGui::GetCursorScreenPos();
        ImDrawList* lista = ImGui::GetWindowDrawList();
        lista->AddRectFilled(a, ImVec2(a.x + ancho, a.y + 7.0f), paleta.fondo_control.u32(), 3.5f);
        lista->AddRectFilled(a, ImVec2(a.x + ancho * f.fraccion, a.y + 7.0f),
                             (f.meta_cumplida ? exito : acento).u32(), 3.5f);
        ImGui::Dummy(ImVec2(ancho, 7.0f));
    }
    // The line under the value ends in "…" where the card is narrower, whole on hover.
    const float tam_linea = f.barra ? 11.0f : 11.5f;
    const std::string linea = velto::cortar_texto_a_ancho(f.linea, ancho, tam_linea);
    velto::texto_estilo(linea, tam_linea, velto::EstiloFuente::Normal, paleta.texto_suave, false);
    if (linea.size() != f.linea.size() && ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        velto::texto_estilo(f.linea, 13.0f, velto::EstiloFuente::Normal, paleta.texto, false);
        ImGui::EndTooltip();
    }
}

// Gives one line of text for any state of a widget: the KPI's figure, a count of elements, the
// engine's message, or kCalculando while no result is stored under the widget's id.
std::string resumen_widget(const AppTablero& app, const vanta::WidgetDashboard& widget) {
    auto it = app.resultados_widgets.find(widget.id);
    if (it == app.resultados_widgets.end()) return std::string(kCalculando);
    using D = vanta::DatosWidget;
    // The visit compiles only if every alternative of the variant has a lambda and all of them
    // return the same type, so a new kind of result needs its own entry here.
    return std::visit(Sobrecarga{
                          [](const D::TarjetaKpi& k) { return k.texto_valor; },
                          [](const D::BarrasCategoria& b) { return elementos(b.filas.size(), "categorías"); },
                          [](const D::Pareto& p) { return elementos(p.filas.size(), "categorías"); },
                          [](const D::DonaComposicion& d) { return elementos(d.segmentos.size(), "segmentos"); },
                          [](const D::LineaTendencia& l) { return elementos(l.puntos.size(), "puntos"); },
                          [](const D::LineaTiempo& l) { return elementos(l.puntos.size(), "periodos"); },
                          [](const D::Histograma& h) { return elementos(h.intervalos.size(), "intervalos"); },
                          [](const D::BarrasSegmentadas& b) { return elementos(b.categorias.size(), "categorías"); },
                          [](const D::MatrizCruce& m) { return elementos(m.filas.size(), "filas"); },
                          [](const D::Dispersion& d) { return elementos(d.puntos.size(), "puntos"); },
                          [](const D::TablaPivot& t) { return elementos(t.filas.size(), "filas"); },
                          [](const D::SinDatos& s) { return s.mensaje; },
                          [](const D::Error& e) { return e.mensaje; },
                      },
                      it->second.variante);
}

// Takes one of three paths: a KPI drawn straight into the card's window, another result drawn in a
// child region, or a centred message. The box from a to b is in screen coordinates.
void dibujar_cuerpo_tarjeta(const AppTablero& app, const vanta::WidgetDashboard& w, ImVec2 a, ImVec2 b,
                            const velto::PaletaSuite& paleta) {
    ImDrawList* lista = ImGui::GetWindowDrawList();
    // Each of the three exits must pop this clip; a return added without it would leave later
    // drawing clipped to this body.
    lista->PushClipRect(a, b, true);
    const auto it = app.resultados_widgets.find(w.id);
    if (it != app.resultados_widgets.end()) {
        if (const auto* k = std::get_if<vanta::DatosWidget::TarjetaKpi>(&it->second.variante)) {
            ImGui::SetCursorScreenPos(a);
            cuerpo_kpi(*k, color_acento_tarjeta(w.color_acento), paleta.verde, paleta, b.x - a.x);
            lista->PopClipRect();
            return;
        }
        // Charts, doughnuts and tables in their own region; the card's header takes the clicks.
        if (!std::holds_alternative<vanta::DatosWidget::SinDatos>(it->second.variante) &&
            !std::holds_alternative<vanta::DatosWidget::Error>(it->second.variante)) {
            ImGui::SetCursorScreenPos(a);
            // BeginChild reads a size of zero or less as "the room left in the window", so both
            // sides are held to at least 1.
            ImGui::BeginChild("##cuerpo", ImVec2(std::max(b.x - a.x, 1.0f), std::max(b.y - a.y, 1.0f)), false,
                              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                  ImGuiWindowFlags_NoBackground);
            // When this returns false nothing is returned yet: the child is closed and control
            // falls through to the message, which then shows the text resumen_widget gives for
            // that result.
            const bool dibujado = cuerpo_widget(it->second, w.id, color_acento_tarjeta(w.color_acento), paleta);
            ImGui::EndChild();
            if (dibujado) {
                lista->PopClipRect();
                return;
            }
        }
    }
    // A message of the engine, or "Calculando...": centred both ways in the rest of the box,
    // wrapped to its width so that a long one (a formula's error) stays readable.
    const std::string mensaje = resumen_widget(app, w);
    const std::vector<std::string> lineas = lineas_mensaje(mensaje, b.x - a.x, kTamMensaje);
    // One height for all lines, taken from a sample with an ascender and a descender, so the
    // spacing does not depend on the letters in each line.
    const float alto_linea = velto::medir_texto("Ag", kTamMensaje).y;
    // In a card too low for all of it, the pointer over the body shows it whole.
    if (alto_linea * static_cast<float>(lineas.size()) > b.y - a.y && ImGui::IsWindowHovered() &&
        ImGui::IsMouseHoveringRect(a, b)) {
        // Passed through "%s" so that a percent sign in the message is not read as a format.
        ImGui::SetTooltip("%s", mensaje.c_str());
    }
    // In a box from 100 to 200, three lines of 15 start at 127.5. Ten lines would start at 75, so
    // they are held at 100 and the clip cuts the end, not the beginning.
    float y = std::max(a.y, (a.y + b.y) * 0.5f - alto_linea * static_cast<float>(lineas.size()) * 0.5f);
    for (const std::string& l : lineas) {
        const float x = std::max(a.x, (a.x + b.x) * 0.5f - velto::medir_texto(l, kTamMensaje).x * 0.5f);
        velto::dibujar_texto(lista, ImVec2(x, y), l, kTamMensaje, velto::EstiloFuente::Normal, paleta.texto_suave);
        y += alto_linea;
    }
    lista->PopClipRect();
}

// Breaks the text greedily: each pass takes as much as fits the width, trims it and resumes after
// the blanks. It works on pointers bounded by fin, since a string_view need not end in a null.
std::vector<std::string> lineas_mensaje(std::string_view texto, float ancho, float tam) {
    std::vector<std::string> lineas;
    ImFont* f = velto::fuente_suite(tam);
    const char* p = texto.data();
    const char* fin = texto.data() + texto.size();
    while (p < fin) {
        const char* corte = fin;
        // The font may be baked at another size, so the scale is the wanted size over its own.
        // With no font or no width, corte stays at the end and all the text goes in one line.
        if (f != nullptr && ancho > 0.0f) corte = f->CalcWordWrapPositionA(tam / f->FontSize, p, fin, ancho);
        // Without this step p would not advance and the loop would not end. Where the byte added
        // is the first of a two-byte "ñ", the next loop takes the second one too.
        if (corte == p) ++corte;  // a word wider than the box keeps at least one byte a line
        while (corte < fin && (static_cast<unsigned char>(*corte) & 0xC0) == 0x80) ++corte;  // whole characters
        // Blanks at the end of a line are dropped because the caller centres each line by its
        // measured width.
        std::string_view linea(p, static_cast<std::size_t>(corte - p));
        while (!linea.empty() && (linea.back() == ' ' || linea.back() == '\n')) linea.remove_suffix(1);
        lineas.emplace_back(linea);
        p = corte;
        while (p < fin && (*p == ' ' || *p == '\n')) ++p;
    }
    // An empty text still gives one empty line, so the caller can count on at least one.
    if (lineas.empty()) lineas.emplace_back();
    return lineas;
}

bool subtitulo_visible(std::string_view subtitulo) { return !tabro::recortar(subtitulo).empty(); }

// The accent has three channels, so the card's colour is made fully opaque here.
velto::ColorRgba color_acento_tarjeta(vanta::ColorAcentoWidget c) {
    const vanta::ColorRgb v = vanta::color_acento(c);
    return velto::ColorRgba{v.r, v.g, v.b, 255};
}

void mostrar_contenido_tarjeta(const AppTablero& app, const vanta::WidgetDashboard& w,
                               const velto::PaletaSuite& paleta, float ancho, float alto, bool movible,
                               InteraccionTarjeta& r) {
    // 26 is the margin of 13 on both sides, and must match the offset marco_tarjeta_lienzo gives
    // the cursor: a 300 by 200 card has a 274 by 174 box. Under 126 by 106 the floors make the box
    // exceed the inner area, and the card's clip holds it in.
    const float ancho_caja = std::max(ancho - 26.0f, 100.0f);
    const float alto_caja = std::max(alto - 26.0f, 80.0f);
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    ImGui::PushStyleColor(ImGuiCol_Text, paleta.texto_suave.vec4());
    ImGui::BeginGroup();
    encabezado_tarjeta(w, paleta, ancho_caja, movible, r);
    if (subtitulo_visible(w.subtitulo)) velto::texto_estilo(w.subtitulo, 11.5f, velto::EstiloFuente::Normal,
                                                            paleta.texto_suave, false);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // Read after the header and the subtitle, so the body gets whatever height they leave.
    const ImVec2 cuerpo = ImGui::GetCursorScreenPos();
    const ImVec2 fin(inicio.x + ancho_caja, inicio.y + alto_caja);
    // Where the header and subtitle have used up the box, the body is skipped rather than given a
    // negative height.
    if (fin.y > cuerpo.y) dibujar_cuerpo_tarjeta(app, w, cuerpo, fin, paleta);
    // The body can leave the cursor anywhere. Going back and reserving the rest of the box makes
    // the group cover it whichever path the body took.
    ImGui::SetCursorScreenPos(cuerpo);
    ImGui::Dummy(ImVec2(ancho_caja, std::max(fin.y - cuerpo.y, 0.0f)));
    ImGui::EndGroup();
    ImGui::PopStyleColor();
}

// Paints the frame, then the content, then handles the menu and the resize handle, and returns
// what happened in this frame. The menu depends on interactivo; moving and resizing both depend on
// redimensionable.
InteraccionTarjeta marco_tarjeta_lienzo(const AppTablero& app, const vanta::WidgetDashboard& w, bool resaltado,
                                        bool redimensionable, bool interactivo, float ancho, float alto,
                                        const velto::PaletaSuite& paleta) {
    InteraccionTarjeta r;
    // Names such as "##cabecera" and "##cuerpo" are the same in every card; the widget's id on the
    // stack keeps them apart.
    ImGui::PushID(w.id.c_str());
    const velto::ColorRgba acento = color_acento_tarjeta(w.color_acento);
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b(a.x + ancho, a.y + alto);
    lista->AddRectFilled(a, b, paleta.fondo_tarjeta.u32(), 8.0f);
    if (resaltado) {
        lista->AddRect(a, b, acento.u32(), 8.0f, 0, 1.8f);
    } else {
        lista->AddRect(a, b, paleta.borde.u32(), 8.0f, 0, 1.0f);
    }
    lista->AddRectFilled(a, ImVec2(b.x, a.y + 3.5f), acento.u32(), 8.0f, ImDrawFlags_RoundCornersTop);
    ImGui::SetCursorScreenPos(ImVec2(a.x + 13.0f, a.y + 13.0f));
    lista->PushClipRect(a, b, true);
    // redimensionable is passed as movible, so a card that cannot be resized cannot be dragged by
    // its header either.
    mostrar_contenido_tarjeta(app, w, paleta, ancho, alto, redimensionable, r);
    lista->PopClipRect();
    if (interactivo) {
        ImGui::SetCursorScreenPos(a);
        const std::string id_menu = "ctx_w_card" + w.id;
        // The card is not a single item, so the right click is tested by hand against its
        // rectangle. The flag lets the release count even while some item is active.
        if (ImGui::IsMouseHoveringRect(a, b) && ImGui::IsMouseReleased(ImGuiMouseButton_Right) &&
            ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
            ImGui::OpenPopup(id_menu.c_str());
        if (ImGui::BeginPopup(id_menu.c_str())) {
            // Set on every frame the menu stays open, not only when an entry is chosen.
            r.en_uso = true;
            std::vector<AccionTarjeta> elegidas;
            menu_contextual_tarjeta(w, elegidas);
            // One action at most is reported per frame: the first chosen. With none chosen, accion
            // keeps its initial value.
            if (!elegidas.empty()) r.accion = elegidas.front();
            ImGui::EndPopup();
        }
    }
    if (redimensionable) {
        // A square of 14 set 16 in from the corner, which leaves 2 pixels to the card's right and
        // bottom edges.
        const ImVec2 h(b.x - 16.0f, b.y - 16.0f);
        ImGui::SetCursorScreenPos(h);
        ImGui::InvisibleButton(("libre_resize" + w.id).c_str(), ImVec2(14.0f, 14.0f));
        const bool activo = ImGui::IsItemActive();
        if (ImGui::IsItemActivated()) r.clic = true;
        r.en_uso = r.en_uso || activo;
        if (activo) {
            const ImVec2 d = ImGui::GetIO().MouseDelta;
            r.redimensionar_x = d.x;
            r.redimensionar_y = d.y;
        }
        if (ImGui::IsItemDeactivated()) r.fin_redimensionar = true;
        // Being active counts as well as hovering, so the cursor and the colour hold when a fast
        // drag leaves the handle behind.
        const bool caliente = activo || ImGui::IsItemHovered();
        if (caliente) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
        const velto::ColorRgba grip = caliente ? acento : escalar(paleta.texto_suave, 0.7f);
        lista->AddLine(ImVec2(h.x + 4.0f, h.y + 12.0f), ImVec2(h.x + 12.0f, h.y + 4.0f), grip.u32(), 1.3f);
        lista->AddLine(ImVec2(h.x + 8.0f, h.y + 12.0f), ImVec2(h.x + 12.0f, h.y + 8.0f), grip.u32(), 1.3f);
    }
    // The content, menu and handle have all moved the cursor. Returning to the corner and
    // reserving the card's exact size last makes the layout advance by ancho and alto, whatever
    // was drawn inside.
    ImGui::SetCursorScreenPos(a);
    ImGui::Dummy(ImVec2(ancho, alto));
    ImGui::PopID();
    return r;
}

}  // namespace vanta_ui
