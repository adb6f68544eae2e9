// The floating cross-tab windows: each groups the active table by one column and
// aggregates another, shown as a pivot table, a bar chart or the figures of the selected
// cells. The controls change the window's own record and mark it stale; the frame's
// derived views recompute it.
#include <imgui.h>

#include <algorithm>
#include <set>
#include <span>

#include "tabro_core/numeros.hpp"
#include "ui/analisis.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/graficos.hpp"

namespace tabro_ui {

// The number of groups is the number of result rows, and the total is taken from the result rather
// than added up here from the rows.
std::string linea_resumen_cruce(const tabro::ResultadoCruce& r) {
    return std::to_string(r.filas.size()) + " grupos • Total general (" + std::string(tabro::nombre_visible(r.agregacion)) +
           "): " + tabro::numero_fijo(r.total, 2);
}

// Without a value column the heading is "Conteo", whatever aggregation the result carries.
std::string titulo_valor_cruce(const tabro::ResultadoCruce& r) {
    if (!r.columna_valor) return "Conteo";
    return std::string(tabro::nombre_visible(r.agregacion)) + " (" + *r.columna_valor + ")";
}

// The same three columns as tabla_cruce draws, in the same order and with the same two decimals; a
// change to one needs the same change in the other.
std::vector<std::array<std::string, 3>> filas_tabla_cruce(const tabro::ResultadoCruce& r) {
    std::vector<std::array<std::string, 3>> filas;
    filas.reserve(r.filas.size());
    for (const tabro::FilaCruce& f : r.filas) filas.push_back({f.vudiv, std::to_string(f.conteo), tabro::numero_fijo(f.valor, 2)});
    return filas;
}

// Takes the first kMaxBarrasCruce groups in the result's order and leaves out the rest. Names and
// heights are added in pairs, so one index serves both lists; the chart's tooltip relies on that.
BarrasGrafica barras_cruce(const tabro::ResultadoCruce& r) {
    BarrasGrafica b;
    for (std::size_t i = 0; i < r.filas.size() && i < kMaxBarrasCruce; ++i) {
        b.nombres.push_back(r.filas[i].vudiv);
        b.alturas.push_back(r.filas[i].valor);
    }
    return b;
}

// Gives two to five lines: the counts are always there, and a figure without a value is left out
// instead of being shown as zero. Minimum and maximum share a line and appear only when both
// exist.
std::vector<std::string> lineas_resumen_seleccion(const tabro::ResumenSeleccion& r) {
    std::vector<std::string> l{"Celdas seleccionadas: " + std::to_string(r.celdas),
                               "Numéricas: " + std::to_string(r.numericas) + " | Vacías: " + std::to_string(r.vacias)};
    if (r.suma) l.push_back("Suma: " + tabro::numero_fijo(*r.suma, 2));
    if (r.promedio) l.push_back("Promedio: " + tabro::numero_fijo(*r.promedio, 2));
    if (r.minimo && r.maximo)
        l.push_back("Mínimo: " + tabro::numero_fijo(*r.minimo, 2) + " | Máximo: " + tabro::numero_fijo(*r.maximo, 2));
    return l;
}

// Fits the window to the work area less a border of 32 by 48 points. With an area of 1280 by 800,
// a minimum of 420 by 300 and a default limit of 700 by 520, it opens at 700 by 520, 290 right and
// 140 down from the origin. `minimo` must not exceed `maximo_defecto` on either axis, as
// std::clamp requires.
GeometriaFlotante geometria_flotante(ImVec2 origen, ImVec2 area, ImVec2 minimo, ImVec2 maximo_defecto) {
    const ImVec2 util(area.x - 32.0f, area.y - 48.0f);
    GeometriaFlotante g;
    g.tam_minimo = minimo;
    g.tam_defecto = ImVec2(std::clamp(util.x, minimo.x, maximo_defecto.x), std::clamp(util.y, minimo.y, maximo_defecto.y));
    // In an area smaller than the minimum, the minimum wins, so the largest size never falls below
    // the smallest.
    g.tam_maximo = ImVec2(std::max(util.x, minimo.x), std::max(util.y, minimo.y));
    // Centred, but at least 16 points in and 24 down. In an area 400 wide, a window of 420 would
    // be centred at -10 and is placed at 16 instead, so its title bar starts inside the area.
    g.pos_defecto = ImVec2(std::max(origen.x + (area.x - g.tam_defecto.x) * 0.5f, origen.x + 16.0f),
                           std::max(origen.y + (area.y - g.tam_defecto.y) * 0.5f, origen.y + 24.0f));
    return g;
}

namespace {

using velto::EstiloFuente;

// The position is the value of VentanaCruce::modo: contenido_cruce tests 2 for the selection
// summary and 0 for the table, and draws the chart otherwise. Reordering the names means changing
// those tests.
constexpr const char* kModos[] = {"Tabla Cruzada (Pivot)", "Gráfica de Barras", "Resumen de Selección"};

// Counts rows, not cells: (2,0), (2,3) and (5,1) give 2.
std::size_t filas_distintas(const std::set<Celda>& celdas) {
    std::size_t n = 0;
    std::optional<std::size_t> previa;
    // The set is ordered by row first, so equal rows are neighbours.
    for (const Celda& c : celdas) {
        // An empty optional differs from every number, so the first cell is counted even when its
        // row is 0.
        if (previa != c.first) ++n;
        previa = c.first;
    }
    return n;
}

// Changes the window's settings and raises `desactualizada`; nothing is calculated here.
// `filas_seleccion` is only for the checkbox's label.
void controles_cruce(VentanaCruce& v, std::span<const std::string> encabezados, std::size_t filas_seleccion) {
    // A stored column may lie past the headers of the present table, so the index is checked and
    // "?" is shown in that case.
    auto nombre = [&](std::size_t k) { return k < encabezados.size() ? encabezados[k].c_str() : "?"; };
    const std::string id = std::to_string(v.id);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Agrupar:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(130.0f);
    if (velto::combo_entero(("##cruce_vudiv" + id).c_str(), nombre(v.columna_vudiv))) {
        for (std::size_t k = 0; k < encabezados.size(); ++k) {
            // The entries share the id text "columna", so the index keeps them distinct, even when
            // two headers have the same name.
            ImGui::PushID(static_cast<int>(k));
            if (velto::seleccionable_entero("columna", encabezados[k], v.columna_vudiv == k)) {
                v.columna_vudiv = k;
                v.desactualizada = true;
            }
            ImGui::PopID();
        }
        velto::cerrar_popup_con_escape();
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("Valor:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(130.0f);
    // Guards the header lookup below: a column that is unset or out of range isn't used as an
    // index.
    const bool valor_valido = v.columna_valor && *v.columna_valor < encabezados.size();
    if (velto::combo_entero(("##cruce_valor" + id).c_str(),
                            valor_valido ? encabezados[*v.columna_valor].c_str() : "Ninguna (conteo)")) {
        if (ImGui::Selectable("Ninguna (conteo)", !v.columna_valor)) {
            v.columna_valor.reset();
            // Counting is the one operation that needs no value column, so dropping the column
            // also resets the operation. Otherwise one that the third combo disables would stay
            // selected.
            v.agregacion = tabro::AgregacionCruceTabla::Conteo;
            v.desactualizada = true;
        }
        for (std::size_t k = 0; k < encabezados.size(); ++k) {
            ImGui::PushID(static_cast<int>(k));
            if (velto::seleccionable_entero("columna", encabezados[k], v.columna_valor == k)) {
                v.columna_valor = k;
                v.desactualizada = true;
            }
            ImGui::PopID();
        }
        velto::cerrar_popup_con_escape();
        ImGui::EndCombo();
    }
    // The third combo goes under the others when the window is narrow.
    if (cabe_en_fila(105.0f + ImGui::CalcTextSize("Operación:").x + 24.0f)) ImGui::SameLine();
    ImGui::TextUnformatted("Operación:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(105.0f);
    // ImGui reads up to a terminating zero, so the names returned by nombre_visible must be
    // null-terminated.
    if (ImGui::BeginCombo(("##cruce_agg" + id).c_str(), tabro::nombre_visible(v.agregacion).data())) {
        for (const tabro::AgregacionCruceTabla a : tabro::kAgregacionesCruce) {
            // Without a value column every operation but the count is greyed out and can't be
            // clicked, which keeps the pair of settings consistent.
            const bool habilitada = a == tabro::AgregacionCruceTabla::Conteo || v.columna_valor.has_value();
            if (ImGui::Selectable(tabro::nombre_visible(a).data(), v.agregacion == a,
                                  habilitada ? 0 : ImGuiSelectableFlags_Disabled)) {
                v.agregacion = a;
                v.desactualizada = true;
            }
        }
        velto::cerrar_popup_con_escape();
        ImGui::EndCombo();
    }
    // A fixed id: the count in the label changes with the selection.
    const std::string casilla =
        "Usar solo filas seleccionadas (" + std::to_string(filas_seleccion) + ")###solo_seleccion";
    if (ImGui::Checkbox(casilla.c_str(), &v.solo_seleccion)) v.desactualizada = true;
}

void tabla_cruce(const VentanaCruce& v, const tabro::ResultadoCruce& r, const velto::PaletaSuite& c) {
    // Fills the height left in the window, but never less than 120 points. A table that scrolls by
    // itself needs a definite height, and the frozen header depends on that scrolling.
    const float alto = std::max(ImGui::GetContentRegionAvail().y, 120.0f);
    const ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY |
                                  ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_BordersOuter;
    // EndTable is called only when BeginTable returned true, so this exit leaves without it.
    if (!ImGui::BeginTable(("##tabla_cruce" + std::to_string(v.id)).c_str(), 3, flags, ImVec2(0.0f, alto))) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn(r.columna_vudiv.c_str(), ImGuiTableColumnFlags_WidthFixed, 190.0f);
    ImGui::TableSetupColumn("Filas", ImGuiTableColumnFlags_WidthFixed, 80.0f);
    const std::string titulo = titulo_valor_cruce(r);
    ImGui::TableSetupColumn(titulo.c_str(), ImGuiTableColumnFlags_WidthFixed, 120.0f);
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, 24.0f);
    // These are views into `r` and `titulo`, so `titulo` has to stay a named string that outlives
    // the loop.
    const std::string_view cabeceras[] = {r.columna_vudiv, "Filas", titulo};
    for (int k = 0; k < 3; ++k) {
        ImGui::TableSetColumnIndex(k);
        ImGui::PushID(k);
        velto::cabecera_tabla_entera("cabecera", cabeceras[k]);
        ImGui::PopID();
    }
    // Only the rows in view are built.
    ImGuiListClipper clipper;
    // The clipper works out the visible rows from this height, so it must match the height given
    // to TableNextRow below. If they differed, the scroll range and the rows shown would drift
    // apart.
    clipper.Begin(static_cast<int>(r.filas.size()), 22.0f);
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const tabro::FilaCruce& f = r.filas[static_cast<std::size_t>(i)];
            ImGui::TableNextRow(0, 22.0f);
            ImGui::TableSetColumnIndex(0);
            ImGui::TextUnformatted(f.vudiv.c_str());
            ImGui::TableSetColumnIndex(1);
            ImGui::Text("%zu", f.conteo);
            ImGui::TableSetColumnIndex(2);
            const std::string valor = tabro::numero_fijo(f.valor, 2);
            ImGui::TextColored(c.azul_claro.vec4(), "%s", valor.c_str());
        }
    }
    ImGui::EndTable();
}

// Takes the window as non-const because the chart keeps its state in v.estado_grafica between
// frames.
void grafica_cruce(VentanaCruce& v, const tabro::ResultadoCruce& r, const velto::PaletaSuite& c) {
    if (r.filas.empty()) {
        ImGui::TextUnformatted("No hay datos para graficar.");
        return;
    }
    const BarrasGrafica b = barras_cruce(r);
    const velto::SerieGrafico serie{std::string(tabro::nombre_visible(r.agregacion)), {}, b.alturas, c.acento};
    velto::texto_estilo("↑ " + std::string(tabro::nombre_visible(r.agregacion)), 11.0f, EstiloFuente::Normal,
                        c.texto_suave, false);
    // Leaves 24 points under the chart for the group column's name, and keeps at least 180 for the
    // chart in a low window.
    const float alto = std::max(ImGui::GetContentRegionAvail().y - 24.0f, 180.0f);
    // Captures `b` by reference, so it must not be kept after this function returns. The first
    // argument is ignored because there is just one series.
    const velto::TextoPuntoGrafico hover = [&](std::size_t, std::size_t i) {
        return b.nombres[i] + "\nValor: " + tabro::numero_fijo(b.alturas[i], 2);
    };
    velto::grafico(("plot_cruce_ventana" + std::to_string(v.id)).c_str(), velto::TipoGrafico::Barras, std::span(&serie, 1),
                   v.estado_grafica, c, ImVec2(ImGui::GetContentRegionAvail().x, alto), b.nombres, hover);
    velto::texto_estilo(r.columna_vudiv + " →", 11.0f, EstiloFuente::Normal, c.texto_suave, false);
}

// Goes through the cases in order, each with its own exit: no headers, selection summary,
// calculation under way, no result. Only then is the result drawn, so the code at the end can rely
// on v.resultado being set.
void contenido_cruce(VentanaCruce& v, const AppHoja& app, std::span<const std::string> encabezados,
                     const velto::PaletaSuite& c) {
    if (encabezados.empty()) {
        ImGui::TextUnformatted("Carga o crea una tabla para realizar cruces de datos.");
        return;
    }
    ImGui::TextUnformatted("Modo:");
    for (std::uint8_t k = 0; k < 3; ++k) {
        ImGui::SameLine();
        // A Selectable spans the whole line by default; giving it the width of its text lets the
        // three modes share one.
        if (ImGui::Selectable(kModos[k], v.modo == k, 0, ImVec2(ImGui::CalcTextSize(kModos[k]).x, 0.0f))) v.modo = k;
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // The summary comes from the sheet's selection and not from the pivot, so it leaves before the
    // controls and needs no result.
    if (v.modo == 2) {
        if (app.resumen_seleccion) {
            for (const std::string& l : lineas_resumen_seleccion(*app.resumen_seleccion)) ImGui::TextUnformatted(l.c_str());
        } else {
            ImGui::PushTextWrapPos(0.0f);
            ImGui::TextColored(c.texto_suave.vec4(), "%s",
                               "Selecciona una o más celdas (Ctrl+Click o Shift+Click) en la tabla para ver el resumen.");
            ImGui::PopTextWrapPos();
        }
        return;
    }
    // The controls come before the checks on the result, so the settings can still be changed
    // while there is nothing to show.
    controles_cruce(v, encabezados, filas_distintas(app.seleccion.seleccion_multiple));
    ImGui::Separator();
    // The notice appears only when there is no result yet. During a recalculation the previous
    // result stays on screen, which avoids a flicker at each change.
    if (v.calculo_en_curso && !v.resultado) {
        ImGui::TextColored(c.texto_suave.vec4(), "Calculando cruce...");
        return;
    }
    // Here nothing is being calculated and there is still no result, so the user is told which
    // settings to change.
    if (!v.resultado) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextColored(c.texto_suave.vec4(), "%s",
                           "Selecciona una columna de valor numérica para esta agregación o cambia a Conteo.");
        ImGui::PopTextWrapPos();
        return;
    }
    const tabro::ResultadoCruce& r = *v.resultado;
    velto::texto_estilo(linea_resumen_cruce(r), 12.0f, EstiloFuente::Normal, c.texto_suave, false);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (v.modo == 0) {
        tabla_cruce(v, r, c);
    } else {
        grafica_cruce(v, r, c);
    }
}

}  // namespace

void mostrar_ventanas_cruce(AppHoja& app, const velto::PaletaSuite& c) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // Worked out once per frame from the main window's work area and shared by all the cross-tab
    // windows.
    const GeometriaFlotante g = geometria_flotante(vp->WorkPos, vp->WorkSize, kMinVentanaCruce, kMaxVentanaCruce);
    std::span<const std::string> encabezados;
    // With no active table the span stays empty, and contenido_cruce shows its notice instead of
    // the controls.
    if (app.tabla_activa) encabezados = app.tabla_activa->encabezados;
    for (VentanaCruce& v : app.cruces.ventanas_cruce) {
        // Default position and size apply only the first time, so what the user moves or resizes
        // is kept. The size limits are set on every frame and follow the main window as it
        // changes.
        ImGui::SetNextWindowPos(g.pos_defecto, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(g.tam_defecto, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSizeConstraints(g.tam_minimo, g.tam_maximo);
        // What follows ### alone identifies the window to ImGui, so a new title doesn't lose its
        // place and size.
        const std::string titulo = v.titulo + "###ventana_cruce" + std::to_string(v.id);
        // Begin returns false when nothing would be visible, and the content is skipped then, but
        // End is needed in both cases. The close button sets v.abierta to false.
        if (ImGui::Begin(titulo.c_str(), &v.abierta, ImGuiWindowFlags_NoCollapse)) contenido_cruce(v, app, encabezados, c);
        ImGui::End();
    }
    // Closed windows are removed after the loop, because erasing inside it would invalidate the
    // iteration over the same vector.
    std::erase_if(app.cruces.ventanas_cruce, [](const VentanaCruce& v) { return !v.abierta; });
}

}  // namespace tabro_ui
