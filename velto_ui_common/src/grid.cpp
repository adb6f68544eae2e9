// The virtualised grid: own scrolling by row index (pixel offsets of a million rows do not
// fit a float), cells drawn with per-cell clipping, own scroll bars.
#include "velto_ui_common/grid.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include "velto_ui_common/fuentes.hpp"

namespace velto {

// Builds the table of left edges when per-column widths are given: columnas + 1 entries, the last
// one holding the total. With no widths the table stays empty and positions are a plain
// multiplication. The sums are kept in double, so small widths still add up correctly after many
// columns. Widths {50, 0.2} with a uniform width of 80 and 3 columns give 0, 50, 51, 131.
PosicionesColumnas::PosicionesColumnas(std::span<const float> anchos, float ancho_uniforme, std::size_t columnas)
    : uniforme_(ancho_uniforme), columnas_(columnas) {
    if (!anchos.empty()) {
        inicios_.resize(columnas + 1);
        double x = 0.0;
        for (std::size_t c = 0; c < columnas; ++c) {
            inicios_[c] = x;
            // A given width is raised to at least 1, so its edge lies strictly before the next
            // one; columna_en searches the table by bisection and needs it sorted. Columns past
            // the end of the widths take the uniform width.
            x += c < anchos.size() ? static_cast<double>(std::max(anchos[c], 1.0f)) : ancho_uniforme;
        }
        inicios_[columnas] = x;
    }
}

// The index is capped at the column count, so asking for the edge after the last column, or any
// later one, gives the total width.
double PosicionesColumnas::izquierda(std::size_t c) const {
    if (!inicios_.empty()) return inicios_[std::min(c, columnas_)];
    return static_cast<double>(std::min(c, columnas_)) * uniforme_;
}

// Since izquierda caps its index, the last column ends at the total, and an index at or past the
// column count has width 0.
double PosicionesColumnas::ancho(std::size_t c) const { return izquierda(c + 1) - izquierda(c); }

double PosicionesColumnas::total() const { return izquierda(columnas_); }

// Inverse of izquierda. A negative x gives column 0, and an x at or past the right end gives the
// column count, which is no real column, so callers compare the result with it before using it as
// an index.
std::size_t PosicionesColumnas::columna_en(double x) const {
    if (x < 0.0) return 0;
    if (!inicios_.empty()) {
        // upper_bound finds the first edge beyond x, and the column holding x is the one before
        // it. With edges 0, 50, 51, 131, x = 50 stops at index 2 and gives column 1, so a border
        // belongs to the column on its right; x = 131 runs to the end and gives 3, the column
        // count.
        const auto it = std::upper_bound(inicios_.begin(), inicios_.end(), x);
        const auto i = static_cast<std::size_t>(it - inicios_.begin());
        return i == 0 ? 0 : std::min(i - 1, columnas_);
    }
    // A uniform width of zero would make the division below meaningless, so any x counts as past
    // the last column.
    if (uniforme_ <= 0.0) return columnas_;
    return std::min(static_cast<std::size_t>(x / uniforme_), columnas_);
}

// Cuts at the first CR or LF, whichever comes first, and marks the cut with an ellipsis: "a\r\nb"
// becomes "a…". Text that starts with a break becomes the ellipsis alone, and text without breaks
// is untouched.
void cortar_en_primera_linea(std::string& texto) {
    const std::size_t salto = texto.find_first_of("\r\n");
    if (salto == std::string::npos) return;
    texto.erase(salto);
    texto += "…";
}

// Spreadsheet letters are a base 26 without a zero digit, which is why 1 is subtracted before both
// the remainder and the division. Column 25 gives Z and column 26 gives AA. For column 27, n is
// 28: the remainder 1 gives B, n becomes 1, the remainder 0 puts A in front, and the result is AB.
std::string nombre_columna_letras(std::size_t columna) {
    std::string s;
    std::size_t n = columna + 1;
    while (n > 0) {
        const std::size_t r = (n - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + r));
        n = (n - 1) / 26;
    }
    return s;
}

// The selection spans the anchor and the cursor in whatever order they lie, both corners included.
// Without an anchor it is the cursor's single cell, and without a cursor there is none. Anchor
// (5,1) and cursor (2,3) give rows 2 to 5 and columns 1 to 3.
std::optional<RangoGrid> rango_seleccionado(const EstadoGrid& e) {
    if (!e.cursor) return std::nullopt;
    const CeldaGrid a = e.ancla.value_or(*e.cursor);
    const CeldaGrid& b = *e.cursor;
    return RangoGrid{{std::min(a.fila, b.fila), std::min(a.columna, b.columna)},
                     {std::max(a.fila, b.fila), std::max(a.columna, b.columna)}};
}

namespace {

constexpr float kBarra = 12.0f;

// A scroll bar over [0, maximo] with a thumb for `visible` of `total`; returns the new value.
double barra_desplazamiento(const char* id, ImVec2 a, ImVec2 b, bool vertical, double valor, double maximo,
                            double visible, double total, const PaletaSuite& paleta) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, b, paleta.fondo_base.u32());
    // With nothing to scroll there is neither thumb nor button, and the value goes back to 0. This
    // also keeps the divisions by maximo and total below from dividing by zero.
    if (maximo <= 0.0 || total <= 0.0) return 0.0;
    const float largo = vertical ? b.y - a.y : b.x - a.x;
    // The thumb is as long as the visible share of the track but at least 24 points, so it can
    // still be grabbed in a huge grid. On a 400-point track with 20 of 100000 rows visible the
    // share is 0.08 points, so the thumb takes 24 and its travel is 376.
    const float pulgar = std::max(static_cast<float>(largo * std::min(visible / total, 1.0)), 24.0f);
    const float recorrido = std::max(largo - pulgar, 1.0f);
    const float pos = static_cast<float>(std::clamp(valor / maximo, 0.0, 1.0)) * recorrido;

    ImGui::SetCursorScreenPos(a);
    ImGui::InvisibleButton(id, ImVec2(std::max(b.x - a.x, 1.0f), std::max(b.y - a.y, 1.0f)));
    const ImGuiID clave = ImGui::GetItemID();
    // The grab point has to outlast this call, because a drag runs over many frames; it is kept in
    // the window's storage under the button's own ID, so each bar has its own.
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    const float raton = vertical ? ImGui::GetIO().MousePos.y - a.y : ImGui::GetIO().MousePos.x - a.x;
    if (ImGui::IsItemActivated()) {
        // Grabbing the thumb keeps the grab point; a click elsewhere centres the thumb there.
        const bool en_pulgar = raton >= pos && raton <= pos + pulgar;
        memoria->SetFloat(clave, en_pulgar ? raton - pos : pulgar * 0.5f);
    }
    if (ImGui::IsItemActive()) {
        const float agarre = memoria->GetFloat(clave, pulgar * 0.5f);
        // Maps the thumb's start along its travel to the value. With a travel of 376, the pointer
        // at 200 and a grab point of 12, the thumb starts at 188, which is half of maximo.
        valor = std::clamp(static_cast<double>((raton - agarre) / recorrido), 0.0, 1.0) * maximo;
    }
    // The position is worked out again from the new value, so a dragged thumb is drawn under the
    // pointer in this frame and not one frame late.
    const float nueva = static_cast<float>(std::clamp(valor / maximo, 0.0, 1.0)) * recorrido;
    const ImU32 color = (ImGui::IsItemActive() || ImGui::IsItemHovered()) ? paleta.texto_suave.u32() : paleta.borde.u32();
    if (vertical) {
        dl->AddRectFilled(ImVec2(a.x + 2, a.y + nueva), ImVec2(b.x - 2, a.y + nueva + pulgar), color, 4.0f);
    } else {
        dl->AddRectFilled(ImVec2(a.x + nueva, a.y + 2), ImVec2(a.x + nueva + pulgar, b.y - 2), color, 4.0f);
    }
    return valor;
}

// The grid's areas in screen points and its scroll limits for one frame: header band,
// number band, body, scroll bars.
struct GeometriaGrid {
    ImVec2 tam, origen, fin;
    ImVec2 cuerpo_a, cuerpo_b;
    float ancho_cuerpo, alto_cuerpo, alto_fila;
    std::size_t filas_enteras, max_primera;
    double max_x;
    PosicionesColumnas cols;
};

// Fixes the frame's geometry before any input is handled, so all stages measure with the same
// numbers. Scrolling is not part of it: the stages read that from the state, which changes during
// the frame. A size that is not positive means the space left in the window, at least 50 points.
// The grid's rectangle is also left in the state.
GeometriaGrid medir_grid(const ModeloGrid& m, EstadoGrid& e, ImVec2 tamano) {
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    const ImVec2 tam(tamano.x > 0 ? tamano.x : std::max(disponible.x, 50.0f),
                     tamano.y > 0 ? tamano.y : std::max(disponible.y, 50.0f));
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    const ImVec2 fin(origen.x + tam.x, origen.y + tam.y);
    e.rect = RectGrid{origen, fin};
    // The user's widths, where there are any, over the model's.
    std::vector<float> anchos_efectivos;
    if (!e.anchos_usuario.empty()) {
        anchos_efectivos.resize(m.columnas);
        for (std::size_t c = 0; c < m.columnas; ++c) {
            const float propio = c < e.anchos_usuario.size() ? e.anchos_usuario[c] : 0.0f;
            // User widths are stored as multiples of the model's base column width, so they scale
            // when that width changes: 1.5 with a base of 80 gives 120. Zero or a missing entry
            // means the user has not resized that column.
            anchos_efectivos[c] = propio > 0.0f ? propio * m.ancho_columna
                                                : (c < m.anchos.size() ? m.anchos[c] : m.ancho_columna);
        }
    }
    // The span may point into the local vector; that is enough, because the constructor turns the
    // widths into its own table and keeps no reference to them.
    PosicionesColumnas cols(anchos_efectivos.empty() ? m.anchos : std::span<const float>(anchos_efectivos),
                            m.ancho_columna, m.columnas);
    const ImVec2 cuerpo_a(origen.x + m.ancho_numeros, origen.y + m.alto_encabezado);
    // The strips for both scroll bars are reserved even when there is nothing to scroll, so the
    // body does not change size as rows or columns come and go.
    const ImVec2 cuerpo_b(fin.x - kBarra, fin.y - kBarra);
    const float ancho_cuerpo = std::max(cuerpo_b.x - cuerpo_a.x, 1.0f);
    const float alto_cuerpo = std::max(cuerpo_b.y - cuerpo_a.y, 1.0f);
    const float alto_fila = std::max(m.alto_fila, 1.0f);
    // Only whole rows count for the scroll limit, so at the end the last row is fully in view. A
    // body of 410 points with rows of 20 holds 20 whole rows; with 1000 rows the last allowed
    // first row is 980, showing 980 to 999. The comparison keeps the unsigned subtraction from
    // wrapping when all rows fit.
    const std::size_t filas_enteras = static_cast<std::size_t>(alto_cuerpo / alto_fila);
    const std::size_t max_primera = m.filas > filas_enteras ? m.filas - filas_enteras : 0;
    const double max_x = std::max(cols.total() - ancho_cuerpo, 0.0);
    return GeometriaGrid{tam,         origen,        fin,         cuerpo_a, cuerpo_b, ancho_cuerpo, alto_cuerpo,
                         alto_fila,   filas_enteras, max_primera, max_x,    std::move(cols)};
}

std::optional<CeldaGrid> celda_bajo(const GeometriaGrid& g, const ModeloGrid& m, const EstadoGrid& e, ImVec2 p) {
    // The left and top edges belong to the body, the right and bottom ones do not. The check must
    // come first: a pointer above the body would give a negative offset, which must not be
    // converted to an unsigned row.
    if (p.x < g.cuerpo_a.x || p.y < g.cuerpo_a.y || p.x >= g.cuerpo_b.x || p.y >= g.cuerpo_b.y) return std::nullopt;
    // The row is counted from the first one in view: with first row 100, rows of 20 points and the
    // pointer 45 points down, it is 100 + 2 = 102. Empty space past the last row or column gives
    // no cell.
    const std::size_t f = e.primera_fila + static_cast<std::size_t>((p.y - g.cuerpo_a.y) / g.alto_fila);
    const std::size_t c = g.cols.columna_en(e.desplazamiento_x + (p.x - g.cuerpo_a.x));
    if (f >= m.filas || c >= m.columnas) return std::nullopt;
    return CeldaGrid{f, c};
}

// The pointer over the body: wheel, clicks, dragging the selection, focus.
void atender_cuerpo(const GeometriaGrid& g, const ModeloGrid& m, EstadoGrid& e, RespuestaGrid& r) {
    const bool externa = m.seleccion_externa;
    // Items drawn over the body later (the fill handle, editors) take the pointer from it.
    ImGui::SetCursorScreenPos(g.cuerpo_a);
    // The button's own answer, not IsItemClicked: an item over the body that had the
    // pointer in the last frame keeps the click.
    const bool pulsado = ImGui::InvisibleButton("##cuerpo", ImVec2(g.ancho_cuerpo, g.alto_cuerpo),
                                                ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                                    ImGuiButtonFlags_AllowItemOverlap | ImGuiButtonFlags_PressedOnClick);
    ImGui::SetItemAllowOverlap();
    // PressedOnClick makes the button answer on the press, not on the release, and it accepts both
    // mouse buttons, so the click state tells which one it was.
    const bool clic_izquierdo = pulsado && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    const bool clic_derecho = pulsado && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    const bool encima = ImGui::IsItemHovered();
    const ImGuiIO& io = ImGui::GetIO();
    // Ctrl with the wheel belongs to the caller (zoom).
    if (encima && !io.KeyCtrl) {
        r.encima = celda_bajo(g, m, e, io.MousePos);
        if (io.MouseWheel != 0.0f && !io.KeyShift) {
            // A positive wheel value scrolls up, three rows per unit. The sum is made and clamped
            // in double because the row index is unsigned: one unit up from row 1 gives -2, which
            // becomes 0 and does not wrap.
            const double filas = -io.MouseWheel * 3.0;
            const double nueva =
                std::clamp(static_cast<double>(e.primera_fila) + filas, 0.0, static_cast<double>(g.max_primera));
            e.primera_fila = static_cast<std::size_t>(nueva);
        }
        // A horizontal wheel has priority; otherwise Shift turns the vertical wheel into sideways
        // scrolling, which is why the row scroll above is skipped while Shift is held.
        const float rueda_h = io.MouseWheelH != 0.0f ? io.MouseWheelH : (io.KeyShift ? io.MouseWheel : 0.0f);
        if (rueda_h != 0.0f) e.desplazamiento_x = std::clamp(e.desplazamiento_x - rueda_h * 60.0, 0.0, g.max_x);
    } else if (encima) {
        r.encima = celda_bajo(g, m, e, io.MousePos);
    }
    if (clic_izquierdo || clic_derecho) e.enfocado = true;
    // A left press away from the body drops the keyboard focus, unless some item is already active
    // at this point in the frame.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !encima && !ImGui::IsAnyItemActive()) e.enfocado = false;
    if (clic_izquierdo) {
        if (auto c = celda_bajo(g, m, e, io.MousePos)) {
            if (!externa) {
                if (io.KeyShift && e.cursor) {
                    // The old cursor becomes the anchor only if there is none yet, so repeated
                    // Shift clicks pivot on the same cell. From cursor (2,1), Shift and a click on
                    // (5,3) selects rows 2 to 5 and columns 1 to 3; another on (1,1) then selects
                    // rows 1 to 2 of column 1. A click without Shift drops the anchor, leaving one
                    // cell.
                    if (!e.ancla) e.ancla = e.cursor;
                } else {
                    e.ancla.reset();
                }
                e.cursor = c;
                r.seleccion_cambiada = true;
            }
            r.clic = c;
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) r.doble_clic = c;
        }
    } else if (!externa && ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        // Dragging extends the selection.
        if (auto c = celda_bajo(g, m, e, io.MousePos); c && e.cursor && !(*c == *e.cursor)) {
            if (!e.ancla) e.ancla = e.cursor;
            e.cursor = c;
            r.seleccion_cambiada = true;
        }
    }
    if (clic_derecho) r.clic_secundario = celda_bajo(g, m, e, io.MousePos);
    // This reads the raw button state and checks only the height, not whether the body is hovered.
    // The row is therefore still reported while another item, such as the fill handle, holds the
    // pointer, or when the pointer has moved off to the side.
    if (io.MouseDown[ImGuiMouseButton_Left] && io.MousePos.y >= g.cuerpo_a.y && io.MousePos.y < g.cuerpo_b.y) {
        const std::size_t f = e.primera_fila + static_cast<std::size_t>((io.MousePos.y - g.cuerpo_a.y) / g.alto_fila);
        if (f < m.filas) r.fila_bajo_puntero = f;
    }
}

// Keyboard while the grid has the focus: with the caller's selection only the page keys,
// which scroll; otherwise the keys move the grid's own cursor.
void atender_teclado_grid(const GeometriaGrid& g, const ModeloGrid& m, EstadoGrid& e, RespuestaGrid& r) {
    const ImGuiIO& io = ImGui::GetIO();
    // The early return on an empty grid is needed by the code below, where the row or column count
    // minus 1 would wrap at zero. While a text field takes the keyboard, the grid leaves the keys
    // alone.
    if (!e.enfocado || m.filas == 0 || m.columnas == 0 || io.WantTextInput) return;
    // At least one row, so the page keys still move when the body is too low for a whole row.
    const std::size_t pagina = std::max<std::size_t>(g.filas_enteras, 1);
    if (m.seleccion_externa) {
        if (ImGui::IsKeyPressed(GLFW_KEY_PAGE_DOWN)) e.primera_fila = std::min(e.primera_fila + pagina, g.max_primera);
        if (ImGui::IsKeyPressed(GLFW_KEY_PAGE_UP)) e.primera_fila = e.primera_fila > pagina ? e.primera_fila - pagina : 0;
        if (io.KeyCtrl && ImGui::IsKeyPressed(GLFW_KEY_HOME)) e.primera_fila = 0;
        if (io.KeyCtrl && ImGui::IsKeyPressed(GLFW_KEY_END)) e.primera_fila = g.max_primera;
        return;
    }
    CeldaGrid c = e.cursor.value_or(CeldaGrid{0, 0});
    // The keys below work on a copy. Comparing it with the starting cell at the end means that a
    // key pressed against an edge, such as Up on row 0, neither drops the anchor nor reports a
    // change.
    const CeldaGrid antes = c;
    if (ImGui::IsKeyPressed(GLFW_KEY_DOWN)) c.fila = std::min(c.fila + 1, m.filas - 1);
    if (ImGui::IsKeyPressed(GLFW_KEY_UP)) c.fila = c.fila > 0 ? c.fila - 1 : 0;
    if (ImGui::IsKeyPressed(GLFW_KEY_RIGHT)) c.columna = std::min(c.columna + 1, m.columnas - 1);
    if (ImGui::IsKeyPressed(GLFW_KEY_LEFT)) c.columna = c.columna > 0 ? c.columna - 1 : 0;
    if (ImGui::IsKeyPressed(GLFW_KEY_PAGE_DOWN)) c.fila = std::min(c.fila + pagina, m.filas - 1);
    if (ImGui::IsKeyPressed(GLFW_KEY_PAGE_UP)) c.fila = c.fila > pagina ? c.fila - pagina : 0;
    if (ImGui::IsKeyPressed(GLFW_KEY_HOME)) {
        c.columna = 0;
        if (io.KeyCtrl) c.fila = 0;
    }
    if (ImGui::IsKeyPressed(GLFW_KEY_END)) {
        c.columna = m.columnas - 1;
        if (io.KeyCtrl) c.fila = m.filas - 1;
    }
    if (!(c == antes) || (!e.cursor && !(c == antes))) {
        if (io.KeyShift) {
            if (!e.ancla) e.ancla = e.cursor.value_or(antes);
        } else {
            e.ancla.reset();
        }
        e.cursor = c;
        r.seleccion_cambiada = true;
        // Keep the cursor in view.
        if (c.fila < e.primera_fila) e.primera_fila = c.fila;
        // Scrolls just far enough to show the cursor as the last whole row. With first row 10 and
        // 20 whole rows, a cursor on row 30 moves the first row to 11, so rows 11 to 30 are in
        // view.
        if (g.filas_enteras > 0 && c.fila >= e.primera_fila + g.filas_enteras) e.primera_fila = c.fila + 1 - g.filas_enteras;
        const double izq = g.cols.izquierda(c.columna);
        const double der = izq + g.cols.ancho(c.columna);
        if (izq < e.desplazamiento_x) e.desplazamiento_x = izq;
        if (der > e.desplazamiento_x + g.ancho_cuerpo) e.desplazamiento_x = der - g.ancho_cuerpo;
    }
}

// The pointer over the header band: clicks on a header, dragging a column's border.
void atender_encabezado(const GeometriaGrid& g, const ModeloGrid& m, EstadoGrid& e, RespuestaGrid& r) {
    ImGui::SetCursorScreenPos(ImVec2(g.cuerpo_a.x, g.origen.y));
    if (m.alto_encabezado <= 0.0f) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::InvisibleButton("##encabezado", ImVec2(g.ancho_cuerpo, m.alto_encabezado),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_AllowItemOverlap);
    ImGui::SetItemAllowOverlap();
    // The pointer in the same coordinates as the column edges, with the scroll added. It is
    // computed even when the pointer is off the header, because a resize drag goes on there.
    const double x = e.desplazamiento_x + (io.MousePos.x - g.cuerpo_a.x);
    const std::size_t c = g.cols.columna_en(x);
    // A column's right border, within 4 points, can be dragged to resize the column.
    std::optional<std::size_t> borde;
    // The base width must be positive because a dragged width is stored divided by it.
    if (ImGui::IsItemHovered() && m.ancho_columna > 0.0f) {
        // A border can be caught from either side. With edges 0, 50, 131, x = 47 lies in column 0,
        // 3 points before its right border; x = 53 lies in column 1 but 3 points past its left
        // border, so both resize column 0. Allowing c to equal the column count lets the last
        // border be caught from the empty space beyond it.
        if (c < m.columnas && std::fabs(g.cols.izquierda(c + 1) - x) <= 4.0) {
            borde = c;
        } else if (c > 0 && c <= m.columnas && std::fabs(g.cols.izquierda(c) - x) <= 4.0) {
            borde = c - 1;
        }
    }
    if (borde || e.columna_redimensionada) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (borde && ImGui::IsItemClicked(ImGuiMouseButton_Left)) e.columna_redimensionada = borde;
    // The drag lives in the state from one frame to the next and ends when the button is up or the
    // column no longer exists. While it lasts, the branch for header hover and clicks is not
    // reached.
    if (e.columna_redimensionada) {
        const std::size_t k = *e.columna_redimensionada;
        if (!io.MouseDown[ImGuiMouseButton_Left] || k >= m.columnas) {
            e.columna_redimensionada.reset();
        } else {
            const float minimo = k < m.anchos_minimos.size() ? m.anchos_minimos[k] : m.ancho_minimo;
            // The new width runs from the column's left edge to the pointer, but not below the
            // minimum. With the edge at 50 and x at 170 it is 120, stored as 1.5 for a base of 80.
            // The geometry of this frame is already fixed, so medir_grid applies it in the next
            // one.
            const double ancho = std::max(x - g.cols.izquierda(k), static_cast<double>(minimo));
            if (e.anchos_usuario.size() < m.columnas) e.anchos_usuario.resize(m.columnas, 0.0f);
            e.anchos_usuario[k] = static_cast<float>(ancho / m.ancho_columna);
        }
    } else if (c < m.columnas && !borde) {
        if (ImGui::IsItemHovered()) r.encima_encabezado = c;
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
            r.clic_encabezado = c;
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) r.doble_clic_encabezado = c;
        }
        if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) r.clic_secundario_encabezado = c;
    }
}

void atender_barras(const GeometriaGrid& g, const ModeloGrid& m, EstadoGrid& e, const PaletaSuite& paleta) {
    // The bar works in double, and adding 0.5 before the conversion rounds to the nearest row;
    // plain truncation would make the last row position hard to reach by dragging. Without a drag
    // the value comes back as it went in, so the first row does not drift.
    e.primera_fila = static_cast<std::size_t>(
        barra_desplazamiento("##barra_v", ImVec2(g.cuerpo_b.x, g.cuerpo_a.y), ImVec2(g.fin.x, g.cuerpo_b.y), true,
                             static_cast<double>(e.primera_fila), static_cast<double>(g.max_primera),
                             static_cast<double>(g.filas_enteras), static_cast<double>(m.filas), paleta) +
        0.5);
    e.desplazamiento_x =
        barra_desplazamiento("##barra_h", ImVec2(g.cuerpo_a.x, g.cuerpo_b.y), ImVec2(g.cuerpo_b.x, g.fin.y), false,
                             e.desplazamiento_x, g.max_x, g.ancho_cuerpo, g.cols.total(), paleta);
}

// What every drawing stage of one frame shares: fonts, colours, the selection and the rows
// and columns in view.
struct PincelGrid {
    ImDrawList* dl;
    float tam_fuente;
    ImFont* fuente;
    ImFont* fuente_negrita;
    float y_texto, margen_texto;
    std::optional<RangoGrid> rango;
    ImU32 seleccion, linea, texto, texto_suave;
    std::size_t visibles, col_ini, col_fin;
};

PincelGrid preparar_pincel(const GeometriaGrid& g, const ModeloGrid& m, const EstadoGrid& e, const PaletaSuite& paleta) {
    PincelGrid p{};
    p.dl = ImGui::GetWindowDrawList();
    p.tam_fuente = m.tam_texto;
    p.fuente = fuente_suite(p.tam_fuente);
    p.fuente_negrita = fuente_suite(p.tam_fuente, EstiloFuente::Negrita);
    p.y_texto = (g.alto_fila - p.tam_fuente) * 0.5f;
    // The text margin grows with the font: 5 points at size 13, 10 at size 26, and no less than
    // 2.5.
    p.margen_texto = 5.0f * std::max(p.tam_fuente / 13.0f, 0.5f);
    // With the caller's own selection the range stays empty, which turns off the highlight in
    // cells, headers and row numbers alike.
    if (!m.seleccion_externa) p.rango = rango_seleccionado(e);
    p.seleccion = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
    p.linea = paleta.borde.u32();
    p.texto = paleta.texto.u32();
    p.texto_suave = paleta.texto_suave.u32();
    // Counts a partly shown row at the bottom plus one to spare, limited to the rows that remain.
    // A body of 410 points with rows of 20 gives 21 + 1 = 22, but from row 980 of 1000 only 20.
    // The inner min keeps the subtraction from wrapping if the first row is past the end.
    p.visibles = std::min(static_cast<std::size_t>(std::ceil(g.alto_cuerpo / g.alto_fila)) + 1,
                          m.filas - std::min(m.filas, e.primera_fila));
    p.col_ini = g.cols.columna_en(e.desplazamiento_x);
    // col_fin is exclusive: one past the column at the body's right edge, capped because
    // columna_en may already return the column count.
    p.col_fin = std::min(g.cols.columna_en(e.desplazamiento_x + g.ancho_cuerpo) + 1, m.columnas);
    return p;
}

RectGrid rect_celda_grid(const GeometriaGrid& g, const EstadoGrid& e, std::size_t f, std::size_t c) {
    // The row must not lie before the first one in view, since the subtraction is unsigned;
    // callers check this first. Subtracting before the conversion to float keeps distant rows
    // exact: 1000003 - 1000000 is simply 3. The column offset is likewise subtracted in double.
    const float y0 = g.cuerpo_a.y + static_cast<float>(f - e.primera_fila) * g.alto_fila;
    const float x0 = g.cuerpo_a.x + static_cast<float>(g.cols.izquierda(c) - e.desplazamiento_x);
    return RectGrid{ImVec2(x0, y0), ImVec2(x0 + static_cast<float>(g.cols.ancho(c)), y0 + g.alto_fila)};
}

bool celda_en_vista(const PincelGrid& p, const EstadoGrid& e, CeldaGrid c) {
    return c.fila >= e.primera_fila && c.fila < e.primera_fila + p.visibles && c.columna >= p.col_ini &&
           c.columna < p.col_fin;
}

// The body's rows in view: stripes, selection, the caller's decoration and text, the lines,
// and the cursor's frame. The hot loop of the grid: the geometry is read into locals first.
void dibujar_celdas(const GeometriaGrid& g, const ModeloGrid& m, const EstadoGrid& e, const PincelGrid& p,
                    const PaletaSuite& paleta, std::string& buf) {
    ImDrawList* dl = p.dl;
    const ImVec2 cuerpo_a = g.cuerpo_a, cuerpo_b = g.cuerpo_b;
    const float alto_fila = g.alto_fila;
    const PosicionesColumnas& cols = g.cols;
    const std::size_t primera = e.primera_fila;
    const double desplazamiento_x = e.desplazamiento_x;
    for (std::size_t i = 0; i < p.visibles; ++i) {
        const std::size_t f = primera + i;
        const float y0 = cuerpo_a.y + static_cast<float>(i) * alto_fila;
        // The stripe follows the row's own index, not its place on screen, so a row keeps its
        // shade while scrolling.
        if (f % 2 == 1) dl->AddRectFilled(ImVec2(cuerpo_a.x, y0), ImVec2(cuerpo_b.x, y0 + alto_fila), paleta.fondo_panel.u32());
        for (std::size_t c = p.col_ini; c < p.col_fin; ++c) {
            const float x0 = cuerpo_a.x + static_cast<float>(cols.izquierda(c) - desplazamiento_x);
            const float x1 = x0 + static_cast<float>(cols.ancho(c));
            if (p.rango && p.rango->contiene(f, c)) dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y0 + alto_fila), p.seleccion);
            // A fresh style for each cell, so nothing a decoration sets carries over to the next
            // one. The decoration is drawn over the selection and under the text.
            EstiloCeldaGrid estilo;
            if (m.decorar_celda) m.decorar_celda(f, c, dl, ImVec2(x0, y0), ImVec2(x1, y0 + alto_fila), estilo);
            if (estilo.sin_texto) continue;
            // One buffer serves all cells of the frame, which saves an allocation per cell; it is
            // emptied first so that a cell without text does not show its neighbour's.
            buf.clear();
            if (m.texto_celda) m.texto_celda(f, c, buf);
            cortar_en_primera_linea(buf);
            if (!buf.empty()) {
                // The clip is the cell cut down to the body, so long text does not run into the
                // next cell, nor does a half-scrolled column draw over the row numbers.
                const ImVec4 recorte(std::max(x0 + 4.0f, cuerpo_a.x), y0, std::min(x1 - 3.0f, cuerpo_b.x), y0 + alto_fila);
                dl->AddText(estilo.negrita ? p.fuente_negrita : p.fuente, p.tam_fuente,
                            ImVec2(x0 + p.margen_texto, y0 + p.y_texto), estilo.color ? estilo.color->u32() : p.texto,
                            buf.data(), buf.data() + buf.size(), 0.0f, &recorte);
            }
        }
        dl->AddLine(ImVec2(cuerpo_a.x, y0 + alto_fila - 0.5f), ImVec2(cuerpo_b.x, y0 + alto_fila - 0.5f), p.linea);
    }
    for (std::size_t c = p.col_ini; c < p.col_fin; ++c) {
        const float x1 = cuerpo_a.x + static_cast<float>(cols.izquierda(c + 1) - desplazamiento_x) - 0.5f;
        dl->AddLine(ImVec2(x1, cuerpo_a.y), ImVec2(x1, cuerpo_b.y), p.linea);
    }
    // Only the row is checked, because rect_celda_grid needs it; a cursor in a column out of view
    // is cut off by the body's clip rectangle that grid_virtual has set.
    if (!m.seleccion_externa && e.cursor && e.cursor->fila >= primera && e.cursor->fila < primera + p.visibles) {
        const RectGrid rc = rect_celda_grid(g, e, e.cursor->fila, e.cursor->columna);
        dl->AddRect(ImVec2(rc.min.x + 0.5f, rc.min.y + 0.5f), ImVec2(rc.max.x - 0.5f, rc.max.y - 0.5f),
                    paleta.acento.u32(), 0.0f, 0, 2.0f);
    }
}

// The fill handle at the corner of the model's cell: drawn, and its own button.
void atender_asa_relleno(const GeometriaGrid& g, const ModeloGrid& m, const EstadoGrid& e, const PincelGrid& p,
                         const PaletaSuite& paleta, RespuestaGrid& r) {
    // Reads asa_relleno unchecked: grid_virtual calls this only when it is set and its cell is in
    // view. The button comes after the body's, which allows overlap, so the handle can take the
    // pointer.
    const RectGrid rc = rect_celda_grid(g, e, m.asa_relleno->fila, m.asa_relleno->columna);
    const ImVec2 a(rc.max.x - 7.5f, rc.max.y - 7.5f);
    const ImVec2 b(a.x + 7.0f, a.y + 7.0f);
    p.dl->AddRectFilled(a, b, paleta.acento.u32(), 1.0f);
    ImGui::SetCursorScreenPos(a);
    ImGui::PushID(static_cast<int>(m.asa_relleno->columna));
    ImGui::InvisibleButton("##asa_relleno", ImVec2(7.0f, 7.0f));
    ImGui::PopID();
    r.asa_activa = ImGui::IsItemHovered() || ImGui::IsItemActive();
    if (r.asa_activa) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
        if (m.ayuda_asa != nullptr && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", m.ayuda_asa);
    }
    // The second press of a double click also activates the button, so the double click is tested
    // first and that press does not start a drag as well.
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        r.asa_doble_clic = true;
    } else if (ImGui::IsItemActivated()) {
        r.asa_arrastre_inicio = true;
    }
}

// The column headers in view; the one under the caller's editor is left for it.
void dibujar_encabezados(const GeometriaGrid& g, const ModeloGrid& m, const EstadoGrid& e, const PincelGrid& p,
                         const PaletaSuite& paleta, std::string& buf, RespuestaGrid& r) {
    ImDrawList* dl = p.dl;
    const ImVec2 origen = g.origen, cuerpo_a = g.cuerpo_a, cuerpo_b = g.cuerpo_b;
    dl->PushClipRect(ImVec2(cuerpo_a.x, origen.y), ImVec2(cuerpo_b.x, cuerpo_a.y), true);
    dl->AddRectFilled(ImVec2(cuerpo_a.x, origen.y), ImVec2(cuerpo_b.x, cuerpo_a.y), paleta.fondo_control.u32());
    const float y_enc = origen.y + (m.alto_encabezado - m.tam_encabezado) * 0.5f;
    ImFont* fuente_enc = fuente_suite(m.tam_encabezado, EstiloFuente::Negrita);
    for (std::size_t c = p.col_ini; c < p.col_fin; ++c) {
        const float x0 = cuerpo_a.x + static_cast<float>(g.cols.izquierda(c) - e.desplazamiento_x);
        const float x1 = x0 + static_cast<float>(g.cols.ancho(c));
        if (p.rango && c >= p.rango->desde.columna && c <= p.rango->hasta.columna) {
            dl->AddRectFilled(ImVec2(x0, origen.y), ImVec2(x1, cuerpo_a.y), p.seleccion);
        }
        if (m.encabezado_editor && *m.encabezado_editor == c) {
            // The header under the editor gets no text; its rectangle goes back in the answer so
            // the caller can place the editor there.
            r.rect_encabezado_editor = RectGrid{ImVec2(x0, origen.y), ImVec2(x1, cuerpo_a.y)};
        } else {
            buf.clear();
            if (m.texto_encabezado) {
                m.texto_encabezado(c, buf);
            } else {
                buf = nombre_columna_letras(c);
            }
            const ImVec4 recorte(std::max(x0 + 4.0f, cuerpo_a.x), origen.y, std::min(x1 - 3.0f, cuerpo_b.x), cuerpo_a.y);
            dl->AddText(fuente_enc, m.tam_encabezado, ImVec2(x0 + p.margen_texto, y_enc),
                        m.color_encabezado ? m.color_encabezado->u32() : p.texto, buf.data(), buf.data() + buf.size(),
                        0.0f, &recorte);
        }
        dl->AddLine(ImVec2(x1 - 0.5f, origen.y), ImVec2(x1 - 0.5f, cuerpo_a.y), p.linea);
    }
    dl->AddLine(ImVec2(cuerpo_a.x, cuerpo_a.y - 0.5f), ImVec2(cuerpo_b.x, cuerpo_a.y - 0.5f), p.linea);
    dl->PopClipRect();
}

// The row numbers in view: the caller's number of the row (a table row under a filter),
// else its position.
void dibujar_numeros_fila(const GeometriaGrid& g, const ModeloGrid& m, const EstadoGrid& e, const PincelGrid& p,
                          const PaletaSuite& paleta) {
    ImDrawList* dl = p.dl;
    const ImVec2 origen = g.origen, cuerpo_a = g.cuerpo_a, cuerpo_b = g.cuerpo_b;
    const float alto_fila = g.alto_fila;
    dl->PushClipRect(ImVec2(origen.x, cuerpo_a.y), ImVec2(cuerpo_a.x, cuerpo_b.y), true);
    dl->AddRectFilled(ImVec2(origen.x, cuerpo_a.y), ImVec2(cuerpo_a.x, cuerpo_b.y), paleta.fondo_panel.u32());
    char numero[24];
    for (std::size_t i = 0; i < p.visibles; ++i) {
        const std::size_t f = e.primera_fila + i;
        const float y0 = cuerpo_a.y + static_cast<float>(i) * alto_fila;
        if (p.rango && f >= p.rango->desde.fila && f <= p.rango->hasta.fila) {
            dl->AddRectFilled(ImVec2(origen.x, y0), ImVec2(cuerpo_a.x, y0 + alto_fila), p.seleccion);
        }
        // to_chars writes no terminating zero, so the end pointer has to be passed on both to
        // measure and to draw the number.
        char* fin_numero = numero;
        if (m.numero_fila) {
            fin_numero = std::to_chars(numero, numero + sizeof numero, m.numero_fila(f)).ptr;
        } else {
            fin_numero = std::to_chars(numero, numero + sizeof numero, f + 1).ptr;
        }
        // The width is measured to align the numbers on the right. With the band ending at 60, a
        // margin of 5 and a number 14 wide, the text starts at 60 - 5 - 1 - 14 = 40.
        const float w = p.fuente->CalcTextSizeA(p.tam_fuente, 1e9f, 0.0f, numero, fin_numero).x;
        dl->AddText(p.fuente, p.tam_fuente, ImVec2(cuerpo_a.x - p.margen_texto - 1.0f - w, y0 + p.y_texto),
                    p.texto_suave, numero, fin_numero);
        dl->AddLine(ImVec2(origen.x, y0 + alto_fila - 0.5f), ImVec2(cuerpo_a.x, y0 + alto_fila - 0.5f), p.linea);
    }
    dl->PopClipRect();
    // Drawn after the clip is removed because it starts at the top of the grid and also separates
    // the corner from the headers.
    dl->AddLine(ImVec2(cuerpo_a.x - 0.5f, origen.y), ImVec2(cuerpo_a.x - 0.5f, cuerpo_b.y), p.linea);
}

// The corner above the row numbers, with the model's text, and the grid's frame.
void dibujar_esquina(const GeometriaGrid& g, const ModeloGrid& m, const PincelGrid& p, const PaletaSuite& paleta) {
    ImDrawList* dl = p.dl;
    dl->AddRectFilled(g.origen, ImVec2(g.cuerpo_a.x, g.cuerpo_a.y), paleta.fondo_control.u32());
    if (m.texto_esquina != nullptr && m.ancho_numeros > 0.0f && m.alto_encabezado > 0.0f) {
        const ImVec4 recorte(g.origen.x, g.origen.y, g.cuerpo_a.x, g.cuerpo_a.y);
        dl->AddText(fuente_suite(m.tam_encabezado, EstiloFuente::Negrita), m.tam_encabezado,
                    ImVec2(g.origen.x + p.margen_texto, g.origen.y + (m.alto_encabezado - m.tam_encabezado) * 0.5f),
                    p.texto, m.texto_esquina, nullptr, 0.0f, &recorte);
    }
    dl->AddRect(g.origen, g.fin, p.linea);
}

}  // namespace

RespuestaGrid grid_virtual(const char* id, const ModeloGrid& m, EstadoGrid& e, const PaletaSuite& paleta,
                           ImVec2 tamano) {
    RespuestaGrid r;
    // The inner buttons have fixed names, so the caller's id is what keeps two grids in one window
    // apart.
    ImGui::PushID(id);
    const GeometriaGrid g = medir_grid(m, e, tamano);
    ImGui::GetWindowDrawList()->AddRectFilled(g.origen, g.fin, paleta.fondo_base.u32());

    // Interaction first, so the frame draws the state it leaves.
    atender_cuerpo(g, m, e, r);
    atender_teclado_grid(g, m, e, r);
    // The scroll position survives between frames while the rows, columns or size may have shrunk,
    // so it is brought back into range before the header, the bars and the drawing use it.
    e.primera_fila = std::min(e.primera_fila, g.max_primera);
    e.desplazamiento_x = std::clamp(e.desplazamiento_x, 0.0, g.max_x);
    atender_encabezado(g, m, e, r);
    atender_barras(g, m, e, paleta);

    // Drawing.
    const PincelGrid p = preparar_pincel(g, m, e, paleta);
    r.filas_en_vista = p.visibles;
    std::string buf;
    p.dl->PushClipRect(g.cuerpo_a, g.cuerpo_b, true);
    dibujar_celdas(g, m, e, p, paleta, buf);
    if (m.asa_relleno && celda_en_vista(p, e, *m.asa_relleno)) atender_asa_relleno(g, m, e, p, paleta, r);
    p.dl->PopClipRect();
    // The editor's rectangle is set only while its cell is in view. It is the whole cell, so it
    // may reach beyond the body when the cell is partly scrolled out.
    if (m.celda_editor && celda_en_vista(p, e, *m.celda_editor)) {
        r.rect_editor = rect_celda_grid(g, e, m.celda_editor->fila, m.celda_editor->columna);
    }
    if (m.alto_encabezado > 0.0f) dibujar_encabezados(g, m, e, p, paleta, buf, r);
    if (m.ancho_numeros > 0.0f) dibujar_numeros_fila(g, m, e, p, paleta);
    dibujar_esquina(g, m, p, paleta);

    // The stages above have moved the layout cursor to place their buttons. It goes back to the
    // origin, and an empty item of the grid's full size makes the window's layout continue after
    // the grid.
    ImGui::SetCursorScreenPos(g.origen);
    ImGui::Dummy(g.tam);
    ImGui::PopID();
    return r;
}

}  // namespace velto
