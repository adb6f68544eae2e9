// The form designer in the central panel: three columns (component palette, canvas, property
// panel), each column's requests applied once it is drawn; the canvas column with its
// toolbar, the form's header card and the canvas in grid or free mode; the component cards
// with their content and context menu. Cards are dragged and resized in place; clicks and
// menu choices are recorded.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "comunes.hpp"
#include "planca_ui/solicitudes.hpp"
#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace planca_ui {

namespace {

using planca::CampoFormulario;
using planca::ModoLienzoFormulario;
using planca::TipoCampo;
using velto::EstiloFuente;

using detalle::en_blanco;
using detalle::es_decorativo;

// Text drawn at a point of the current window, clipped to the current clip rectangle.
void texto_en(ImVec2 p, std::string_view texto, float tam, EstiloFuente estilo, velto::ColorRgba color) {
    velto::dibujar_texto(ImGui::GetWindowDrawList(), p, texto, tam, estilo, color);
}

// A column of the body: the suite's card frame with an inner margin of 10.
template <class Contenido>
void columna(const char* id, float ancho, float alto, const velto::PaletaSuite& paleta, Contenido&& contenido) {
    // The five style values are read when the child begins and popped before its content is drawn,
    // so they shape this frame only and do not leak into nested children.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_tarjeta.vec4());
    ImGui::PushStyleColor(ImGuiCol_Border, paleta.borde.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 10.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::BeginChild(id, ImVec2(ancho, alto), true, ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    // The content runs inside this call, so a lambda may capture the caller's locals by reference
    // and its result is ready when columna returns.
    contenido();
    ImGui::EndChild();
}

// ---- cards

// The kind label at the right end of a card's header, ending at x `derecha`.
// Gives the label's left edge.
float etiqueta_tipo_componente(const CampoFormulario& campo, bool resaltar, velto::ColorRgba color,
                               const PaletaCaptura& pc, float derecha, float y) {
    const std::string_view texto = nombre_corto_tipo(campo.tipo);
    const float ancho = velto::medir_texto(texto, 10.0f).x;
    // Right-aligned by starting one text width before `derecha`. The 1.5 lowers the 10 px label to
    // sit beside the 12 px title.
    texto_en(ImVec2(derecha - ancho, y + 1.5f), texto, 10.0f, EstiloFuente::Normal, resaltar ? color : pc.texto_suave);
    return derecha - ancho;
}

// The card's content inside its inner rectangle [a, b].
void contenido_tarjeta_componente(const PaletaCaptura& pc, velto::ColorRgba acento, std::size_t indice,
                                  const CampoFormulario& campo, bool seleccionado, ImVec2 a, ImVec2 b) {
    // Numbers shown to the user start at 1: index 2 with a mandatory "Nombre" reads "3. Nombre *".
    const std::string titulo =
        fmt::format("{}. {}{}", indice + 1, velto::parte_visible(campo.etiqueta, 12.0f), campo.obligatorio ? " *" : "");
    // The kind label goes first because its left edge decides how much width the title may take.
    const float tipo_x = etiqueta_tipo_componente(campo, seleccionado, acento, pc, b.x, a.y);
    // A long title ends in "…" before the kind label instead of running under it.
    texto_en(a, velto::cortar_texto_a_ancho(titulo, std::max(tipo_x - 8.0f - a.x, 0.0f), 12.0f, EstiloFuente::Negrita),
             12.0f, EstiloFuente::Negrita, pc.texto);
    const ImVec2 cuerpo(a.x, a.y + 19.0f);
    // The body shows one thing at most. For the kinds without a case of their own the mask wins
    // over the destination column, and with both blank only the title row is drawn.
    switch (campo.tipo) {
        case TipoCampo::Seccion:
            if (!en_blanco(campo.ayuda)) texto_en(cuerpo, campo.ayuda, 10.0f, EstiloFuente::Normal, pc.texto_suave);
            break;
        case TipoCampo::NotaInformativa:
            texto_en(cuerpo, en_blanco(campo.ayuda) ? std::string_view("Nota / Aviso al usuario...") : campo.ayuda,
                     10.5f, EstiloFuente::Normal, pc.texto_suave);
            break;
        case TipoCampo::Escala: {
            const int n = escala_tope(campo.escala_max);
            ImDrawList* lista = ImGui::GetWindowDrawList();
            float x = cuerpo.x;
            // Chips run left to right without wrapping, each 10 wider than its number and 4 apart:
            // a number 5 wide makes a chip of 15, and the next starts 19 further on. What passes
            // the card's edge is cut by the caller's clip rectangle.
            for (int k = 1; k <= n; ++k) {
                const std::string numero = std::to_string(k);
                const ImVec2 t = velto::medir_texto(numero, 9.5f);
                const ImVec2 p0(x, cuerpo.y);
                const ImVec2 p1(x + t.x + 10.0f, cuerpo.y + t.y + 2.0f);
                // Only the top value is filled with the accent, so its number takes a colour
                // chosen against that accent.
                const bool ultima = k == n;
                lista->AddRectFilled(p0, p1, (ultima ? acento : pc.fondo).u32(), 4.0f);
                lista->AddRect(p0, p1, escalar_color(acento, 0.45f).u32(), 4.0f);
                texto_en(ImVec2(x + 5.0f, cuerpo.y + 1.0f), numero, 9.5f, EstiloFuente::Normal,
                         ultima ? color_texto_sobre(acento) : pc.texto_suave);
                x = p1.x + 4.0f;
            }
            break;
        }
        default:
            if (!en_blanco(campo.mascara)) {
                texto_en(cuerpo, fmt::format("Máscara: {}", velto::parte_visible(campo.mascara, 10.5f)), 10.5f, EstiloFuente::Normal, acento);
            } else if (!en_blanco(campo.columna_destino)) {
                texto_en(cuerpo, fmt::format("Columna: [{}]", velto::parte_visible(campo.columna_destino, 10.5f)), 10.5f, EstiloFuente::Normal,
                         pc.texto_suave);
            }
            break;
    }
}

// The card's content clipped to `recorte`, laid out in the card shrunk by 8.
void contenido_tarjeta_recortado(ImVec2 recorte_min, ImVec2 recorte_max, const PaletaCaptura& pc,
                                 velto::ColorRgba acento, std::size_t indice, const CampoFormulario& campo,
                                 bool seleccionado, ImVec2 a, ImVec2 b) {
    // The final true intersects with the clip already in force, so a card cannot paint outside its
    // canvas. The layout below uses the whole card, not the clipped part, so text stays put while
    // the card is scrolled partly out of view.
    ImGui::PushClipRect(recorte_min, recorte_max, true);
    contenido_tarjeta_componente(pc, acento, indice, campo, seleccionado, ImVec2(a.x + 8.0f, a.y + 8.0f),
                                 ImVec2(b.x - 8.0f, b.y - 8.0f));
    ImGui::PopClipRect();
}

// The card's frame: fill by kind, outline by selection.
void marco_tarjeta_componente(const PaletaCaptura& pc, velto::ColorRgba acento, const CampoFormulario& campo,
                              bool seleccionado, ImVec2 a, ImVec2 b, float tinte_nota) {
    // The note's tint is a parameter because the two canvases use different strengths, 0.12 in the
    // grid and 0.14 in free mode.
    velto::ColorRgba relleno = pc.tarjeta;
    if (campo.tipo == TipoCampo::Seccion) relleno = pc.fondo;
    if (campo.tipo == TipoCampo::NotaInformativa) relleno = escalar_color(acento, tinte_nota);
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddRectFilled(a, b, relleno.u32(), 7.0f);
    lista->AddRect(a, b, (seleccionado ? acento : pc.borde).u32(), 7.0f, 0, seleccionado ? 2.0f : 1.0f);
}

// ImGui resolves this name within the current ID scope. One name serves all the cards as long as
// opening and drawing the menu both happen under the same PushID of the card's index.
constexpr const char* kMenuComponente = "##planca_menu_componente";

// A card's context menu, once opened (a secondary click on the card): records the chosen entry.
void menu_contextual_componente(std::size_t indice, std::size_t cantidad, const CampoFormulario& campo,
                                std::optional<AccionPendiente>& pendiente) {
    // Unlike a window's End, EndPopup may be called only when BeginPopup returned true, hence the
    // early return.
    if (!ImGui::BeginPopup(kMenuComponente)) return;
    for (const EntradaMenuComponente& e :
         entradas_menu_componente(indice, cantidad, !es_decorativo(campo.tipo), campo.obligatorio, campo.ancho_completo)) {
        if (e.es_separador()) {
            ImGui::Separator();
            continue;
        }
        // The flag is kept in a variable so that the colour's push and pop stay balanced around
        // the entry.
        const bool eliminar = e.accion == AccionComponente::Eliminar;
        if (eliminar) ImGui::PushStyleColor(ImGuiCol_Text, velto::kRojoSuite.vec4());
        const std::string etiqueta(e.texto);
        // Written only on a click, so the other entries and cards leave an earlier choice alone.
        // The index is a position in the list, which must not change before the action is applied.
        if (ImGui::MenuItem(etiqueta.c_str(), nullptr, false, e.habilitada)) pendiente = AccionPendiente{e.accion, indice};
        if (eliminar) ImGui::PopStyleColor();
    }
    ImGui::EndPopup();
}

// One grid card at the cursor; true when it was clicked with the primary button.
bool dibujar_tarjeta_componente(const PaletaCaptura& pc, std::size_t indice, std::size_t cantidad,
                                const CampoFormulario& campo, bool seleccionado, float ancho,
                                std::optional<AccionPendiente>& pendiente) {
    const velto::ColorRgba acento = acento_de_campo(campo, pc);
    // The corner is taken before the button, which moves the cursor; the frame and the content are
    // then painted over that same rectangle.
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 tam(ancho, alto_tarjeta_cuadricula(campo.tipo));
    const ImVec2 b(a.x + tam.x, a.y + tam.y);
    ImGui::PushID(static_cast<int>(indice));
    const bool clic = ImGui::InvisibleButton("##planca_tarjeta", tam, ImGuiButtonFlags_MouseButtonLeft);
    // This acts on the last item, so it has to follow the button directly. The button itself
    // answers only to the primary one, which leaves the secondary click to the menu.
    ImGui::OpenPopupOnItemClick(kMenuComponente, ImGuiPopupFlags_MouseButtonRight);
    menu_contextual_componente(indice, cantidad, campo, pendiente);
    ImGui::PopID();
    marco_tarjeta_componente(pc, acento, campo, seleccionado, a, b, 0.12f);
    contenido_tarjeta_recortado(ImVec2(a.x + 6.0f, a.y + 6.0f), ImVec2(b.x - 6.0f, b.y - 6.0f), pc, acento, indice,
                                campo, seleccionado, a, b);
    return clic;
}

// Scrolls the current canvas so that the card [a, b] shows whole, when it does not: a new card
// or a copy below the visible part would otherwise be added out of sight.
void mostrar_tarjeta(ImVec2 a, ImVec2 b) {
    const ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImRect vista = w->InnerRect;
    // Ratio 1 aligns the given point with the bottom of the view and ratio 0 with its top, in
    // coordinates relative to the window. A card ending at 700 in a window at 100 asks for 608,
    // which leaves 8 free below it. The scroll takes effect in the next frame.
    if (b.y > vista.Max.y) {
        ImGui::SetScrollFromPosY(b.y + 8.0f - w->Pos.y, 1.0f);
    } else if (a.y < vista.Min.y) {
        ImGui::SetScrollFromPosY(a.y - 8.0f - w->Pos.y, 0.0f);
    }
    if (b.x > vista.Max.x) {
        // For a card wider than the view the left edge wins. From 300 to 900 in a view 400 wide,
        // the smaller of 908 and 700 is 700, so the view starts exactly at the card's left edge.
        ImGui::SetScrollFromPosX(std::min(b.x + 8.0f, a.x + vista.GetWidth()) - w->Pos.x, 1.0f);
    } else if (a.x < vista.Min.x) {
        ImGui::SetScrollFromPosX(a.x - 8.0f - w->Pos.x, 0.0f);
    }
}

// One row of the grid canvas.
void fila_tarjetas_cuadricula(const std::vector<std::size_t>& fila, float ancho_solo, float ancho_columna,
                              const PaletaCaptura& pc, const std::vector<CampoFormulario>& campos,
                              std::size_t seleccionado, std::optional<AccionPendiente>& pendiente,
                              std::optional<std::size_t>& pulsado, std::optional<std::size_t> a_mostrar) {
    for (std::size_t k = 0; k < fila.size(); ++k) {
        // The row holds positions in `campos`, and that position is also the card's ID, its shown
        // number and the value reported on a click.
        const std::size_t c = fila[k];
        if (k > 0) ImGui::SameLine(0.0f, 8.0f);
        // A card alone in its row takes the full width, whatever the number of columns.
        if (dibujar_tarjeta_componente(pc, c, campos.size(), campos[c], c == seleccionado,
                                       fila.size() == 1 ? ancho_solo : ancho_columna, pendiente)) {
            pulsado = c;
        }
        // The card's own button is the last item drawn.
        if (a_mostrar == c) mostrar_tarjeta(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
}

// ---- canvases

void lienzo_cuadricula(const AppFormularios& app, const PaletaCaptura& pc, SolicitudesLienzoDisenador& s) {
    const std::vector<CampoFormulario>& campos = app.proyecto.plantilla.campos;
    const std::size_t c = columnas_de_cuadricula(app.proyecto.plantilla.visual.columnas_cuadricula);
    const auto [completo, celda] = anchos_cuadricula_disenador(ImGui::GetContentRegionAvail().x, c);
    // The row builder works on a list of indices. The designer gives it every component in order,
    // so each index it returns is a direct position in `campos`.
    std::vector<std::size_t> todos(campos.size());
    for (std::size_t i = 0; i < todos.size(); ++i) todos[i] = i;
    // This sets the 7 between rows; the 8 between cards of a row is passed to SameLine explicitly.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 7.0f));
    for (const std::vector<std::size_t>& fila : filas_cuadricula(campos, todos, c)) {
        fila_tarjetas_cuadricula(fila, completo, celda, pc, campos, app.campo_seleccionado, s.accion_menu,
                                 s.seleccionar, app.componente_a_mostrar);
    }
    ImGui::PopStyleVar();
}

// A later card is drawn over an earlier one, so it takes the pointer where they overlap: the
// toolkit gives the pointer to the first item submitted unless that item lets later ones take
// it, which they do from the next frame on.
constexpr ImGuiButtonFlags kSobreponible =
    static_cast<int>(ImGuiButtonFlags_MouseButtonLeft) | static_cast<int>(ImGuiButtonFlags_AllowItemOverlap);

// Whether the pointer is over the last item and no later item overlapping it took the pointer
// in the last frame.
bool encima_sin_tapar(ImGuiHoveredFlags flags = 0) {
    // An ID of 0 means nothing was hovered in the last frame, so the first frame over a card
    // counts at once.
    const ImGuiID previo = GImGui->HoveredIdPreviousFrame;
    return ImGui::IsItemHovered(flags) && (previo == 0 || previo == ImGui::GetItemID());
}

// Moving and resizing change the component in place, while selection and menu choices are only
// recorded. Each card's rectangle is computed before its input is handled, so a drag shows in the
// next frame. The order of `campos` is also the stacking order.
void lienzo_libre(AppFormularios& app, const PaletaCaptura& pc, SolicitudesLienzoDisenador& solicitudes) {
    auto& campos = app.proyecto.plantilla.campos;
    const planca::ConfigVisualForm& visual = app.proyecto.plantilla.visual;
    const auto [ancho, alto] = tam_lienzo_disenador(campos, ImGui::GetContentRegionAvail().x);
    const ImVec2 o = ImGui::GetCursorScreenPos();
    // Reserves the whole canvas so that the scroll range covers it; the cards are then placed over
    // it by absolute position.
    ImGui::Dummy(ImVec2(ancho, alto));
    const ImVec2 fin(o.x + ancho, o.y + alto);
    // The loops below advance by s, so it must be greater than zero for them to end.
    const float s = paso_rejilla(visual.paso_rejilla_libre);
    ImDrawList* lista = ImGui::GetWindowDrawList();
    if (visual.mostrar_rejilla_libre) {
        const ImU32 color = pc.rejilla.u32();
        // Lines start one step in and stop before the far edge: a step of 20 over a width of 100
        // draws at 20, 40, 60 and 80.
        for (float x = o.x + s; x < fin.x; x += s) lista->AddLine(ImVec2(x, o.y), ImVec2(x, fin.y), color, 1.0f);
        for (float y = o.y + s; y < fin.y; y += s) lista->AddLine(ImVec2(o.x, y), ImVec2(fin.x, y), color, 1.0f);
    }
    const ImVec2 vis_min = ImGui::GetWindowPos();
    const ImVec2 vis_max(vis_min.x + ImGui::GetWindowWidth(), vis_min.y + ImGui::GetWindowHeight());
    // Rectangles that do not meet come out reversed, which `vacio` detects: a card starting at x
    // 50 in a view ending at 40 gives a left of 50 and a right of 40.
    auto recortar = [&](ImVec2 a, ImVec2 b) {
        return std::pair{ImVec2(std::max(a.x, vis_min.x), std::max(a.y, vis_min.y)),
                         ImVec2(std::min(b.x, vis_max.x), std::min(b.y, vis_max.y))};
    };
    auto vacio = [](ImVec2 a, ImVec2 b) { return b.x <= a.x || b.y <= a.y; };
    const ImGuiIO& io = ImGui::GetIO();
    for (std::size_t i = 0; i < campos.size(); ++i) {
        CampoFormulario& campo = campos[i];
        const CajaCampo caja = caja_tarjeta_libre(campo);
        // The stored box is relative to the canvas, and `o` moves with the scroll, so adding it
        // gives the position on screen.
        const ImVec2 a(o.x + caja.x, o.y + caja.y);
        const ImVec2 b(a.x + caja.ancho, a.y + caja.alto);
        // This comes before the visibility test because the card to be shown is usually one that
        // the test would skip.
        if (app.componente_a_mostrar == i) mostrar_tarjeta(a, b);
        // A card wholly out of view is neither painted nor given any buttons in this frame.
        if (const auto [va, vb] = recortar(a, b); vacio(va, vb)) continue;
        const bool seleccionado = i == app.campo_seleccionado;
        const velto::ColorRgba acento = acento_de_campo(campo, pc);
        marco_tarjeta_componente(pc, acento, campo, seleccionado, a, b, 0.14f);
        const auto [ca, cb] = recortar(ImVec2(a.x + 6.0f, a.y + 6.0f), ImVec2(b.x - 6.0f, b.y - 6.0f));
        if (!vacio(ca, cb)) contenido_tarjeta_recortado(ca, cb, pc, acento, i, campo, seleccionado, a, b);

        ImGui::PushID(static_cast<int>(i));
        // Resize grip.
        bool asa_encima = false;
        // The grip is a 16 by 16 corner cut to the visible part. The emptiness test also guards
        // the button, as ImGui asserts on an invisible button with a zero side.
        const auto [ra, rb] = recortar(ImVec2(b.x - 16.0f, b.y - 16.0f), b);
        if (!vacio(ra, rb)) {
            ImGui::SetCursorScreenPos(ra);
            ImGui::PushID("planca_resize");
            ImGui::InvisibleButton("##asa", ImVec2(rb.x - ra.x, rb.y - ra.y), kSobreponible);
            ImGui::SetItemAllowOverlap();
            ImGui::PopID();
            // Being active counts as well, so the highlight and the cursor shape hold when a fast
            // drag leaves the grip behind.
            asa_encima = encima_sin_tapar() || ImGui::IsItemActive();
            if (asa_encima) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
            // Selection happens on the press, not on the release, so a card is already selected
            // while it is being resized.
            if (ImGui::IsItemActivated()) solicitudes.seleccionar = i;
            // A press held still has no delta and so changes nothing here.
            if (ImGui::IsItemActive() && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
                redimensionar_tarjeta(campo, io.MouseDelta.x, io.MouseDelta.y);
                solicitudes.modificado = true;
            }
            if (ImGui::IsItemDeactivated()) {
                // The grid step comes in only on release. Until then the size follows the pointer
                // by its raw movement, frame by frame.
                soltar_redimension(campo, visual.paso_rejilla_libre);
                solicitudes.modificado = true;
            }
        }
        // The strokes are drawn even when the grip has no visible part; the window's own clipping
        // hides them.
        const ImU32 color_asa = (seleccionado || asa_encima ? acento : escalar_color(pc.texto_suave, 0.55f)).u32();
        lista->AddLine(ImVec2(b.x - 11.0f, b.y - 3.0f), ImVec2(b.x - 3.0f, b.y - 11.0f), color_asa, 1.5f);
        lista->AddLine(ImVec2(b.x - 6.0f, b.y - 3.0f), ImVec2(b.x - 3.0f, b.y - 6.0f), color_asa, 1.5f);
        // Drag area: the card but the grip's column and a strip at the bottom.
        const auto [da, db] = recortar(a, ImVec2(b.x - 16.0f, b.y - 4.0f));
        if (!vacio(da, db)) {
            ImGui::SetCursorScreenPos(da);
            ImGui::PushID("planca_drag");
            ImGui::InvisibleButton("##area", ImVec2(db.x - da.x, db.y - da.y), kSobreponible);
            ImGui::SetItemAllowOverlap();
            ImGui::PopID();
            if (encima_sin_tapar() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            if (ImGui::IsItemActivated()) solicitudes.seleccionar = i;
            if (ImGui::IsItemActive() && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
                mover_tarjeta(campo, io.MouseDelta.x, io.MouseDelta.y);
                solicitudes.modificado = true;
            }
            if (ImGui::IsItemDeactivated()) {
                // As with the grip, the step is applied once the card is let go.
                soltar_tarjeta(campo, visual.paso_rejilla_libre);
                solicitudes.modificado = true;
            }
            // The button takes only the primary click, so the secondary one is read by hand. The
            // hover test picks the uppermost of overlapping cards, and the flag lets a click on
            // another card work while a menu is still open.
            if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) &&
                encima_sin_tapar(ImGuiHoveredFlags_AllowWhenBlockedByPopup)) {
                // The "planca_drag" scope is already popped here, so the popup opens under the
                // card's index alone, the same scope in which the menu is drawn below.
                ImGui::OpenPopup(kMenuComponente);
            }
            menu_contextual_componente(i, campos.size(), campo, solicitudes.accion_menu);
        }
        ImGui::PopID();
    }
    // The cards left the cursor wherever the last button ended. It returns to the canvas's far
    // corner, and the empty item there settles the layout.
    ImGui::SetCursorScreenPos(fin);
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

// ---- canvas column

void separador_vertical() {
    ImGui::SameLine();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The line is inset by 2 at both ends and takes no room by itself, so the Dummy after it
    // advances the row by one pixel.
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 2.0f), ImVec2(p.x, p.y + ImGui::GetFrameHeight() - 2.0f),
                                        ImGui::GetColorU32(ImGuiCol_Separator));
    ImGui::Dummy(ImVec2(1.0f, ImGui::GetFrameHeight()));
    ImGui::SameLine();
}

// The four buttons of the selected component, at the right end of the toolbar row.
void botones_componente_seleccionado(const AppFormularios& app, float derecha, float y,
                                     std::optional<AccionComponente>& pulsado) {
    const auto botones = botones_componente(app.proyecto.plantilla.campos.size(), app.campo_seleccionado);
    velto::DesdeLaDerecha fila(derecha, y, 4.0f);
    // The row fills from the right, so going backwards leaves the buttons reading in their listed
    // order.
    for (auto it = botones.rbegin(); it != botones.rend(); ++it) {
        const std::string texto(it->texto);
        // This must equal the width ImGui gives the button, text plus both paddings, or the
        // buttons would overlap or leave gaps.
        fila.siguiente(ImGui::CalcTextSize(texto.c_str()).x + ImGui::GetStyle().FramePadding.x * 2.0f);
        ImGui::BeginDisabled(!it->habilitado);
        // The part after ## is not shown; it only makes the ID differ from that of another widget
        // with the same label.
        if (ImGui::Button(fmt::format("{}##planca_boton_componente", texto).c_str())) pulsado = it->accion;
        ImGui::EndDisabled();
    }
}

// Grid mode, the grid's visibility, its step and the column count are written straight into the
// form. Free mode, auto-arranging and the component buttons are only recorded in s, to be applied
// once the column is drawn.
void barra_lienzo(AppFormularios& app, const velto::PaletaSuite& paleta, SolicitudesLienzoDisenador& s) {
    planca::ConfigVisualForm& v = app.proyecto.plantilla.visual;
    // The right edge and the top are measured before anything is drawn, because the component
    // buttons return to this row later.
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    const float y = ImGui::GetCursorScreenPos().y;
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo("Lienzo:", 12.5f, EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine();
    // Read once, before the clicks: after a switch to the grid the rest of this row still shows
    // the free mode's tools for one frame, while the canvas below already follows the new mode.
    const bool libre = v.modo_lienzo == ModoLienzoFormulario::Libre;
    if (seleccionable("Cuadrícula", !libre)) {
        v.modo_lienzo = ModoLienzoFormulario::Cuadricula;
        s.modificado = true;
    }
    ImGui::SameLine();
    if (seleccionable("Modo Libre", libre)) s.modo_libre = true;
    separador_vertical();
    if (libre) {
        if (ImGui::Checkbox("Rejilla", &v.mostrar_rejilla_libre)) s.modificado = true;
        ImGui::SameLine();
        ImGui::TextUnformatted("Imán:");
        for (const float paso : {10.0f, 20.0f, 40.0f}) {
            ImGui::SameLine();
            const std::string texto = fmt::format("{}px", static_cast<int>(paso));
            // The step is a float, so it is matched within half a pixel: 19.8 lights up "20px",
            // while 15 lights up none.
            if (seleccionable(texto.c_str(), std::abs(v.paso_rejilla_libre - paso) < 0.5f)) {
                v.paso_rejilla_libre = paso;
                s.modificado = true;
            }
        }
        ImGui::SameLine();
        if (ImGui::Button("Auto-organizar")) s.auto_organizar = true;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Acomoda los componentes ordenadamente sin traslapes");
    } else {
        for (std::uint8_t n = 1; n <= 3; ++n) {
            if (n > 1) ImGui::SameLine();
            // fmt prints this 8-bit type as a number, so 2 gives "2 col".
            const std::string texto = fmt::format("{} col", n);
            if (seleccionable(texto.c_str(), v.columnas_cuadricula == n)) {
                v.columnas_cuadricula = n;
                s.modificado = true;
            }
        }
    }
    // Taken from the last widget of whichever branch ran, so nothing may be drawn between that
    // branch and this line.
    const float fin_fila = ImGui::GetItemRectMax().x;
    // The component buttons on the right, when the row leaves room for them; below it else.
    float ancho_botones = 0.0f;
    // Only the labels matter for measuring, hence the zero arguments. The sum fits the real row as
    // long as the labels do not depend on the component count or the selection.
    for (const BotonComponente& b : botones_componente(0, 0)) {
        ancho_botones += ImGui::CalcTextSize(std::string(b.texto).c_str()).x + ImGui::GetStyle().FramePadding.x * 2.0f + 4.0f;
    }
    const ImVec2 despues = ImGui::GetCursorScreenPos();
    // With the row ending at 500 and buttons needing 300, they stay on it when the right edge is
    // at 812 or beyond. They are placed by absolute position, so the cursor is put back
    // afterwards, one row lower when they took a row of their own.
    if (fin_fila + 12.0f + ancho_botones <= derecha) {
        botones_componente_seleccionado(app, derecha, y, s.accion_seleccionado);
        ImGui::SetCursorScreenPos(despues);
    } else {
        botones_componente_seleccionado(app, derecha, despues.y, s.accion_seleccionado);
        ImGui::SetCursorScreenPos(ImVec2(despues.x, despues.y + ImGui::GetFrameHeightWithSpacing()));
    }
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

void tarjeta_cabecera(const planca::PlantillaFormulario& p, const PaletaCaptura& pc) {
    velto::MarcoTarjeta m;
    m.relleno = pc.tarjeta;
    m.color_borde = escalar_color(pc.acento, 0.55f);
    m.radio = 7.0f;
    m.margen_interior = 12.0f;
    m.margen_vertical = 8.0f;
    // The frame stays 24 short of the available width, and the content loses the inner margin of
    // 12 on each side: 600 gives a frame of 576 and a content of 552. The floor of 200 holds in a
    // narrow column.
    const float marco = std::max(ImGui::GetContentRegionAvail().x - 24.0f, 200.0f);
    const float ancho = marco - 24.0f;
    velto::comenzar_marco(m, ImVec2(marco, 0.0f));
    const float x0 = ImGui::GetCursorScreenPos().x;
    velto::texto_estilo(p.nombre, 14.5f, EstiloFuente::Negrita, pc.texto, false);
    // The category at the row's right end, as stored (blanks kept, an empty one drawn empty).
    const float ancho_cat = velto::medir_texto(p.categoria, 10.5f).x;
    ImGui::SameLine();
    // A long name pushes the category to the right instead of being drawn over: the start is never
    // left of where the name ended.
    ImGui::SetCursorScreenPos(ImVec2(std::max(x0 + ancho - ancho_cat, ImGui::GetCursorScreenPos().x),
                                     ImGui::GetCursorScreenPos().y + 3.0f));
    velto::texto_estilo(p.categoria, 10.5f, EstiloFuente::Normal, pc.acento, false);
    if (!en_blanco(p.descripcion)) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ancho);
        velto::texto_estilo(p.descripcion, 11.0f, EstiloFuente::Normal, pc.texto_suave);
        ImGui::PopTextWrapPos();
    }
    // An item without height but with the full inner width, so the content spans the frame even
    // when its texts are short.
    ImGui::Dummy(ImVec2(ancho, 0.0f));
    velto::terminar_marco();
}

SolicitudesLienzoDisenador dibujar_columna_lienzo(AppFormularios& app, const velto::PaletaSuite& paleta) {
    SolicitudesLienzoDisenador s;
    // Built once per frame, before the toolbar, and shared by the header and the canvas.
    const PaletaCaptura pc = PaletaCaptura::desde_visual(app.proyecto.plantilla.visual, paleta);
    ImGui::PushStyleColor(ImGuiCol_Text, paleta.texto.vec4());
    barra_lienzo(app, paleta, s);
    ImGui::PopStyleColor();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6.0f));
    ImGui::Separator();
    ImGui::PopStyleVar();

    // The form's own colours around the header card and the canvas.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, pc.fondo.vec4());
    ImGui::PushStyleColor(ImGuiCol_Border, pc.borde.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 10.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    // The outer child draws the form's background and holds the header. Scrolling belongs to the
    // child nested in it, so the header stays in place while the cards move.
    ImGui::BeginChild("##planca_marco_lienzo", ImVec2(0.0f, 0.0f), true,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    tarjeta_cabecera(app.proyecto.plantilla, pc);
    ImGui::Dummy(ImVec2(0.0f, 8.0f - ImGui::GetStyle().ItemSpacing.y));
    // The canvas has no fill of its own, so the form's background from the outer child shows
    // through.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, velto::kTransparente.vec4());
    if (app.proyecto.plantilla.visual.modo_lienzo == ModoLienzoFormulario::Libre) {
        // Free mode needs the horizontal bar because its cards can lie beyond the column's width.
        // The two modes use different IDs, so each keeps its own scroll position.
        ImGui::BeginChild("##planca_lienzo_disenador_libre", ImVec2(0.0f, 0.0f), false,
                          ImGuiWindowFlags_HorizontalScrollbar);
        lienzo_libre(app, pc, s);
    } else {
        ImGui::BeginChild("##planca_lienzo_disenador", ImVec2(0.0f, 0.0f), false);
        lienzo_cuadricula(app, pc, s);
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::EndChild();
    // The card asked to be shown has been scrolled into view.
    app.componente_a_mostrar.reset();
    return s;
}

}  // namespace

void mostrar_disenador(AppFormularios& app, const velto::PaletaSuite& paleta) {
    // Measured once, before the first column: afterwards the available width would no longer be
    // that of the whole body.
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    const AnchosDisenador anchos = anchos_columnas_disenador(disponible.x);
    SolicitudesPaletaComponentes insertar;
    columna("##planca_columna_paleta", anchos.paleta, disponible.y, paleta,
            [&] { insertar = paleta_componentes(paleta); });
    // Applied before the canvas is drawn, so an inserted component already appears there in this
    // frame.
    app.aplicar_solicitudes_paleta_componentes(insertar);
    ImGui::SameLine(0.0f, 10.0f);
    SolicitudesLienzoDisenador lienzo;
    columna("##planca_columna_lienzo", anchos.lienzo, disponible.y, paleta,
            [&] { lienzo = dibujar_columna_lienzo(app, paleta); });
    // Waiting until the canvas is finished keeps the component list stable while its cards are
    // being walked, and the recorded indices valid. The property panel, drawn next, already sees
    // the new selection.
    app.aplicar_solicitudes_lienzo_disenador(lienzo);
    ImGui::SameLine(0.0f, 10.0f);
    SolicitudesPropiedades propiedades;
    columna("##planca_columna_propiedades", anchos.propiedades, disponible.y, paleta,
            [&] { propiedades = panel_propiedades(app, paleta); });
    app.aplicar_solicitudes_propiedades(propiedades);
}

}  // namespace planca_ui
