// The records panel (count, search box, errors-only switch, the records table and the row
// requests it leaves), the records table itself (number, actions, display values: a grid of
// any number of columns, only the cells in view built) and the context menu of a value cell.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "planca_ui/solicitudes.hpp"
#include "tabro_core/celda.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/grid.hpp"

namespace planca_ui {

using velto::EstiloFuente;

// Changes no data itself: each choice is left in solicitudes as an index into tabla.filas, for the
// caller to act on once drawing is over, so removing a row cannot disturb lines still being drawn.
// It draws into the popup the caller has already opened.
void menu_contextual_registro(std::size_t fila, std::string_view texto_celda, const tabro::TablaDatos& tabla,
                              SolicitudesRegistros& solicitudes) {
    if (ImGui::Selectable("Editar registro")) solicitudes.fila_a_editar = fila;
    if (ImGui::Selectable("Duplicar como borrador nuevo")) solicitudes.fila_a_duplicar = fila;
    ImGui::Separator();
    // SetClipboardText takes a null-ended string, which a view does not promise; the temporary
    // copy lives until the call returns.
    if (ImGui::Selectable("Copiar valor")) ImGui::SetClipboardText(std::string(texto_celda).c_str());
    // The menu stays open over several frames and its row is remembered between them, so the index
    // is checked against the table again here. The test comes after the Selectable so that the
    // item is drawn either way.
    if (ImGui::Selectable("Copiar fila completa (TSV)") && fila < tabla.filas.size()) {
        ImGui::SetClipboardText(texto_fila_tsv(tabla, fila).c_str());
    }
    ImGui::Separator();
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kRojoSuite.vec4());
    if (ImGui::Selectable("Eliminar registro")) solicitudes.fila_a_eliminar = fila;
    ImGui::PopStyleColor();
}

namespace {

// Grid columns: the number, the actions, then one per header.
constexpr std::size_t kColumnaNumero = 0;
constexpr std::size_t kColumnaAcciones = 1;
// Grid column c from here on shows header c - 2: grid column 5 is header 3. Code that goes from a
// grid column to a table column must subtract this constant first.
constexpr std::size_t kPrimeraColumnaValor = 2;
constexpr std::array<float, 2> kAnchosFijos{46.0f, 118.0f};
constexpr std::array<float, 2> kMinimosFijos{40.0f, 108.0f};
constexpr float kAnchoValor = 125.0f;
constexpr float kMinimoValor = 70.0f;
constexpr float kTamValor = 12.0f;

// A cell's display text as a cell shows it: a text value is not copied past what its cell
// can show.
void texto_celda_visible(const tabro::TablaDatos& tabla, std::size_t fila, std::size_t columna, std::string& t) {
    // A row may hold fewer values than there are headers, so both indices are checked; t is then
    // left as the caller passed it.
    if (fila >= tabla.filas.size() || columna >= tabla.filas[fila].size()) return;
    const tabro::ValorCelda& v = tabla.filas[fila][columna];
    if (v.es_texto()) {
        t = velto::parte_visible(v.como_texto(), kTamValor);
        return;
    }
    t = texto_celda_mostrada(tabla, fila, columna);
}

// Where a visible line's actions go: its cell and the body's clip, as the grid drew them.
struct CeldaAcciones {
    // Row of the table, already translated from the line of the grid, so it can go into a request
    // as it is.
    std::size_t fila = 0;
    ImVec2 a;
    ImVec2 b;
};

}  // namespace

void tabla_registros(const tabro::TablaDatos& tabla, const std::vector<std::size_t>& filas,
                     std::optional<std::size_t> fila_editando, const MapaAuditoria& auditoria,
                     const velto::PaletaSuite& paleta, SolicitudesRegistros& solicitudes, VistaTablaRegistros& vista,
                     float alto_maximo) {
    const std::size_t columnas = tabla.encabezados.size();
    velto::ModeloGrid m;
    m.filas = filas.size();
    m.columnas = columnas + kPrimeraColumnaValor;
    m.anchos = kAnchosFijos;
    m.ancho_columna = kAnchoValor;
    m.anchos_minimos = kMinimosFijos;
    m.ancho_minimo = kMinimoValor;
    m.alto_fila = 25.0f;
    m.alto_encabezado = 26.0f;
    m.ancho_numeros = 0.0f;
    m.tam_texto = kTamValor;
    m.tam_encabezado = 13.0f;
    m.color_encabezado = paleta.texto;
    // A line is never marked as selected: no cell cursor.
    m.seleccion_externa = true;
    m.texto_encabezado = [&](std::size_t c, std::string& t) {
        if (c == kColumnaNumero) {
            t = "#";
        } else if (c == kColumnaAcciones) {
            t = "Acciones";
        } else {
            t = velto::parte_visible(tabla.encabezados[c - kPrimeraColumnaValor], m.tam_encabezado);
        }
    };
    // The number shown is the row's place in the whole table plus one, so a search leaving rows 4
    // and 9 reads 5 and 10, not 1 and 2. The actions column writes no text.
    m.texto_celda = [&](std::size_t f, std::size_t c, std::string& t) {
        const std::size_t r = filas[f];
        if (c == kColumnaNumero) {
            t = std::to_string(r + 1);
        } else if (c >= kPrimeraColumnaValor) {
            texto_celda_visible(tabla, r, c - kPrimeraColumnaValor, t);
        }
    };
    // Filled by decorar_celda while grid_virtual runs and read after it returns. The callbacks
    // capture these locals by reference, so they have to be declared before the grid call and stay
    // in scope through it.
    std::vector<CeldaAcciones> acciones;
    ImVec2 recorte_a, recorte_b;
    m.decorar_celda = [&](std::size_t f, std::size_t c, ImDrawList* lista, ImVec2 a, ImVec2 b,
                          velto::EstiloCeldaGrid& e) {
        const std::size_t r = filas[f];
        if (c == kColumnaNumero) {
            e.negrita = true;
            // A row with an audit entry is red even while it is being edited; the accent of the
            // edited row only shows when the audit has nothing on it.
            e.color = auditoria.contains(r) ? velto::kRojoSuite
                      : fila_editando == r  ? acento_texto(kAcentoPlanca, paleta.fondo_tarjeta)
                                            : paleta.texto_suave;
        } else if (c == kColumnaAcciones) {
            // The buttons are real widgets, placed over the cell once the grid is drawn.
            e.sin_texto = true;
            acciones.push_back({r, a, b});
            // The clip is read while the grid draws, since it is no longer in force when the
            // buttons are placed. Each actions cell overwrites it with the clip of its own moment,
            // and the last one is used for all the buttons.
            recorte_a = lista->GetClipRectMin();
            recorte_b = lista->GetClipRectMax();
        }
    };
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    const velto::RespuestaGrid respuesta =
        velto::grid_virtual("##planca_registros", m, vista.grid, paleta, ImVec2(disponible.x, alto_maximo));
    // Taken before the buttons move the cursor over the grid's cells; the last line of the
    // function returns to it.
    const ImVec2 tras_grid = ImGui::GetCursorScreenPos();

    // The number and the actions columns have no data type, so only headers of value columns get
    // the tooltip.
    if (respuesta.encima_encabezado && *respuesta.encima_encabezado >= kPrimeraColumnaValor) {
        const std::size_t k = *respuesta.encima_encabezado - kPrimeraColumnaValor;
        ImGui::SetTooltip("Tipo: %s", std::string(tabro::nombre_visible(tabla.tipo_columna(k))).c_str());
    }
    // Only value cells open the row for editing by click. A click in the actions column is left to
    // its own buttons, or "X" would ask for an edit as well.
    if (respuesta.clic && respuesta.clic->columna >= kPrimeraColumnaValor) {
        solicitudes.fila_a_editar = filas[respuesta.clic->fila];
    }
    // The right click is reported in one frame but the menu is drawn in those that follow, so the
    // cell is kept in vista. It is kept as a row of the table, not a line, so that a changed
    // search does not point the open menu at another record.
    if (respuesta.clic_secundario && respuesta.clic_secundario->columna >= kPrimeraColumnaValor) {
        vista.celda_menu = velto::CeldaGrid{filas[respuesta.clic_secundario->fila],
                                            respuesta.clic_secundario->columna - kPrimeraColumnaValor};
        // OpenPopup and BeginPopup find each other by name and ID stack, so both are called at the
        // function's own level, outside the PushID of the button loop.
        ImGui::OpenPopup("##menu_celda");
    }

    // "Editar" and "X" of every visible line, clipped to the grid's body.
    if (!acciones.empty()) {
        ImGui::PushClipRect(recorte_a, recorte_b, true);
        // Frame height less its vertical padding is the font size, which is the height of a
        // SmallButton. In a cell 25 high with a 13 px font the buttons start 6 px down; the max
        // keeps them from starting above a cell lower than the text.
        const float alto_boton = ImGui::GetFrameHeight() - 2.0f * ImGui::GetStyle().FramePadding.y;
        for (const CeldaAcciones& c : acciones) {
            // The captions repeat on each line, so the row index tells the buttons apart, and it
            // stays with the record when the grid scrolls.
            ImGui::PushID(static_cast<int>(c.fila));
            ImGui::SetCursorScreenPos(ImVec2(c.a.x + 5.0f, c.a.y + std::max((c.b.y - c.a.y - alto_boton) * 0.5f, 0.0f)));
            if (ImGui::SmallButton("Editar")) solicitudes.fila_a_editar = c.fila;
            ImGui::SameLine();
            if (ImGui::SmallButton("X")) solicitudes.fila_a_eliminar = c.fila;
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Eliminar fila");
            ImGui::PopID();
        }
        ImGui::PopClipRect();
    }

    if (ImGui::BeginPopup("##menu_celda")) {
        if (vista.celda_menu) {
            // Read again from the table rather than taken from the grid, whose text values are cut
            // to what a cell shows; "Copiar valor" is then not limited by that cut.
            const std::string texto = texto_celda_mostrada(tabla, vista.celda_menu->fila, vista.celda_menu->columna);
            menu_contextual_registro(vista.celda_menu->fila, texto, tabla, solicitudes);
        } else {
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    ImGui::SetCursorScreenPos(tras_grid);
}

// Only gathers requests; the caller applies them after the panel is closed, because the table and
// the list of visible rows are used by reference while drawing. With no headers there is no grid,
// and the requests come back as they were constructed.
SolicitudesRegistros mostrar_panel_registros(AppFormularios& app, const velto::PaletaSuite& paleta) {
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.margen_interior = 12.0f;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, marco.relleno.vec4());
    ImGui::PushStyleColor(ImGuiCol_Border, marco.color_borde.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, marco.radio);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
    ImGui::BeginChild("##planca_panel_registros", ImVec2(0.0f, 0.0f), true,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    // BeginChild has already taken the colours, rounding and padding, so they are popped at once
    // and do not reach the widgets inside.
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);

    const tabro::TablaDatos& tabla = app.proyecto.registros;
    velto::texto_estilo(fmt::format("Registros Capturados ({})", tabla.filas.size()), 14.5f, EstiloFuente::Negrita,
                        paleta.texto, false);
    ImGui::SameLine(0.0f, 12.0f);
    ImGui::TextUnformatted("Buscar:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(180.0f);
    ImGui::InputTextWithHint("##planca_buscar", "Folio, texto, departamento...", &app.texto_busqueda);
    ImGui::SameLine();
    // ImGui takes the ID from "###" on, so the checkbox stays the same widget when the count in
    // its caption goes from 3 to 4.
    ImGui::Checkbox(fmt::format("Solo con errores ({})###planca_solo_errores", app.auditoria.size()).c_str(),
                    &app.solo_con_errores);
    // ImGui adds ItemSpacing.y after the Dummy, so it is made shorter by that much: with a spacing
    // of 4 it is 2 high and adds 6 px in all.
    ImGui::Dummy(ImVec2(0.0f, 6.0f - ImGui::GetStyle().ItemSpacing.y));

    SolicitudesRegistros solicitudes;
    if (tabla.encabezados.empty()) {
        ImGui::TextUnformatted("Sin columnas configuradas.");
    } else {
        const std::vector<std::size_t>& filas = app.filas_visibles();
        // Leaves 12 px under the grid but never goes below 200: 500 px available give 488, and 150
        // give 200.
        const float alto = std::max(ImGui::GetContentRegionAvail().y - 12.0f, 200.0f);
        tabla_registros(tabla, filas, app.fila_editando, app.auditoria, paleta, solicitudes, app.vista_registros, alto);
    }
    ImGui::EndChild();
    return solicitudes;
}

}  // namespace planca_ui
