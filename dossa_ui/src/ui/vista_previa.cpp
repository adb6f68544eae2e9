// The report preview: the compiled report drawn as one long sheet of paper with the
// toolkit's own widgets, an approximation of the exports that follows every edit.
#include "dossa_ui/vista_previa.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "dossa_ui/edicion.hpp"
#include "dossa_ui/paneles.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "dossa_ui/ventanas.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/texto.hpp"

namespace dossa_ui {

namespace {

using velto::ColorRgba;
using velto::EstiloFuente;

ColorRgba color_de(dossa::ColorRgb c) { return ColorRgba{c.r, c.g, c.b, 255}; }

bool en_blanco(std::string_view t) { return tabro::recortar(t).empty(); }

// The gap on screen is `alto` plus the style's item spacing, which ImGui adds after the empty item
// as after any other.
void espacio(float alto) { ImGui::Dummy(ImVec2(0.0f, alto)); }

// The grid in the sheet's colours.
velto::PaletaSuite paleta_rejilla(const ColoresHoja& c) {
    // Starting from the light palette keeps the colours not replaced below matched to the paper,
    // whatever theme the application itself is using.
    velto::PaletaSuite p = velto::PaletaSuite::para_tema(velto::TemaSuite::Claro);
    p.fondo_base = c.papel;
    p.fondo_panel = c.fondo_suave;
    p.fondo_control = c.fondo_suave;
    p.borde = c.contorno;
    p.texto = c.texto_secundario;  // the cells; the headers take the ink
    p.texto_suave = c.texto_secundario;
    p.acento = c.acento;
    return p;
}

// Draws one report in one frame: contenido goes down the page and hands each section to seccion,
// which sends LaTeX blocks on to elementos and its elemento overloads. Both references must
// outlive the object, which is made on the stack for a single pass. The methods are const, yet
// they write through `vista`, where column counts and grid states last from one frame to the next
// under each table's id.
struct Hoja {
    const ColoresHoja& c;
    float W;  // content width
    EstadoVistaPrevia& vista;

    void texto(std::string_view t, float tam, ColorRgba color, EstiloFuente estilo = EstiloFuente::Normal,
               bool envolver = true) const {
        velto::texto_estilo(t, tam, estilo, color, envolver);
    }

    // Shapes put on the draw list do not move the cursor, so the Dummy of the same size reserves
    // their room; without it the next item would be drawn over the rule. The bars and marks
    // further down follow the same pattern.
    void regla(float alto) const {
        const ImVec2 p = ImGui::GetCursorScreenPos();
        ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + W, p.y + alto), c.contorno.u32());
        ImGui::Dummy(ImVec2(W, alto));
    }

    velto::MarcoTarjeta caja(ColorRgba relleno, float margen_x, float margen_y, float radio, float borde) const {
        velto::MarcoTarjeta m;
        m.relleno = relleno;
        m.margen_interior = margen_x;
        m.margen_vertical = margen_y;
        m.radio = radio;
        m.grosor_borde = borde;
        m.color_borde = c.contorno;
        return m;
    }

    void encabezado_seccion(std::string_view titulo) const {
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const float alto = std::max(ImGui::GetTextLineHeight(), 17.0f);
        // The 17-point bar is centred on the title's line. With a text line of 21 points it runs
        // from 2 to 19; with one of 13 the line is taken as 17 and the bar fills it.
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(p.x, p.y + (alto - 17.0f) * 0.5f),
                                                  ImVec2(p.x + 4.0f, p.y + (alto + 17.0f) * 0.5f), c.acento.u32(), 1.0f);
        ImGui::Dummy(ImVec2(4.0f, alto));
        ImGui::SameLine(0.0f, 8.0f);
        texto(titulo, 15.5f, c.tinta, EstiloFuente::Negrita);
        espacio(8.0f);
    }

    void parrafo(std::span<const dossa::FragmentoTexto> f, float tam, ColorRgba color, float ancho) const {
        const std::vector<velto::TramoRico> tramos = tramos_parrafo(f, tam, color, c.acento);
        velto::parrafo_rico(tramos, std::max(ancho, 120.0f));
    }

    void cabecera(const dossa::ReporteCompilado& r) const {
        const ImVec2 inicio = ImGui::GetCursorScreenPos();
        ImGui::BeginGroup();
        texto(tabro::a_mayusculas(r.organizacion), 11.5f, c.acento, EstiloFuente::Negrita);
        texto(r.titulo, 24.0f, c.tinta, EstiloFuente::Negrita);
        ImGui::EndGroup();
        const ImVec2 fin = ImGui::GetCursorScreenPos();
        const std::string_view etiqueta = tabro::recortar(r.estilo_doc.etiqueta_clasificacion);
        // The label is painted on the draw list at the height of the organisation's name, so it
        // takes no room in the layout. Its box adds 8 points on each side of the text and 3 above
        // and below, and starts at W - t.x - 16 so that it ends exactly at the right edge of the
        // content. A label of spaces alone draws nothing.
        if (!etiqueta.empty()) {
            const std::string mayus = tabro::a_mayusculas(etiqueta);
            const ImVec2 t = velto::medir_texto(mayus, 10.0f, EstiloFuente::Negrita);
            const ImVec2 a(inicio.x + W - t.x - 16.0f, inicio.y);
            ImDrawList* dl = ImGui::GetWindowDrawList();
            dl->AddRectFilled(a, ImVec2(a.x + t.x + 16.0f, a.y + t.y + 6.0f), c.acento.u32(), 4.0f);
            velto::dibujar_texto(dl, ImVec2(a.x + 8.0f, a.y + 3.0f), mayus, 10.0f, EstiloFuente::Negrita, velto::kBlanco);
        }
        ImGui::SetCursorScreenPos(fin);
    }

    void indice(const std::vector<std::string>& entradas) const {
        velto::comenzar_marco(caja(c.fondo_suave, 12.0f, 12.0f, 5.0f, 1.0f), ImVec2(W, 0.0f));
        texto("Contenido del Documento", 12.5f, c.tinta, EstiloFuente::Negrita);
        espacio(4.0f);
        for (std::size_t i = 0; i < entradas.size(); ++i)
            texto(std::to_string(i + 1) + ". " + entradas[i], 11.5f, c.texto_secundario);
        velto::terminar_marco();
    }

    void tarjetas_kpi(const dossa::compilada::Kpis& k) const {
        // The width depends on the whole number of cards and not on those in a row, so a shorter
        // last row keeps the width of the rows above.
        const float ancho = ancho_tarjeta_kpi(W, k.valores.size());
        std::size_t i = 0;
        for (std::size_t en_fila : filas_tarjetas_kpi(k.valores.size())) {
            // `j` counts within the row and `i` runs on across rows: with 6 indicators the first
            // row draws 0 to 3 and the second 4 and 5.
            for (std::size_t j = 0; j < en_fila; ++j, ++i) {
                if (j > 0) ImGui::SameLine(0.0f, 10.0f);
                const dossa::KpiCompilado& v = k.valores[i];
                ImGui::PushID(static_cast<int>(i));
                velto::comenzar_marco(caja(c.fondo_suave, 10.0f, 10.0f, 6.0f, 1.0f), ImVec2(ancho, 84.0f));
                // Text wraps 22 points short of the card's width: the two margins of 10 and 2 to
                // spare. tamano_valor_kpi measures the value against this same limit, so the two
                // figures have to change together.
                ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ancho - 22.0f);
                texto(v.titulo, 11.5f, c.texto_secundario, EstiloFuente::Negrita);
                texto(v.valor, tamano_valor_kpi(v.valor, ancho), c.tinta, EstiloFuente::Negrita);
                texto(v.detalle, 10.5f, c.texto_secundario);
                ImGui::PopTextWrapPos();
                // The accent strip has to wait for the frame to close, which is what yields its
                // rectangle; painted then, it lies over the fill.
                const velto::RectMarco r = velto::terminar_marco();
                ImGui::GetWindowDrawList()->AddRectFilled(r.min, ImVec2(r.max.x, r.min.y + 3.0f), c.acento.u32(), 6.0f,
                                                          ImDrawFlags_RoundCornersTop);
                ImGui::PopID();
            }
            espacio(10.0f);
        }
        espacio(10.0f);
    }

    void tabla_agrupada(const dossa::compilada::TablaAgrupada& t, std::size_t indice) const {
        // The headers are always prepared for five columns, with the bars' one last, so leaving
        // the bars out only means stopping at the fourth.
        const int columnas = t.incluir_barras_visuales ? 5 : 4;
        const std::string id = "rep_agr_" + std::to_string(indice);
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6.0f, 3.0f));
        if (ImGui::BeginTable(id.c_str(), columnas, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchSame,
                              ImVec2(W, 0.0f))) {
            ImGui::TableNextRow();
            const char* fijos[] = {"Reg.", "%", "Peso"};
            const std::string cabeceras[] = {t.col_vudiv, fijos[0], t.etiqueta_valor, fijos[1], fijos[2]};
            for (int k = 0; k < columnas; ++k) {
                ImGui::TableNextColumn();
                texto(cabeceras[k], 12.0f, c.tinta, EstiloFuente::Negrita, false);
            }
            // Both divisors are worked out once before the rows and are never zero, so neither the
            // percentages nor the bars divide by zero. For a total of 200, a value of 25 gives
            // 12.5 in the percentage column.
            const double maximo = maximo_barras(t.filas);
            const double total = divisor_porcentaje(t.total);
            for (const dossa::FilaAgrupada& f : t.filas) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                texto(f.etiqueta, 12.0f, c.tinta, EstiloFuente::Normal, false);
                ImGui::TableNextColumn();
                texto(std::to_string(f.conteo), 12.0f, c.texto_secundario, EstiloFuente::Normal, false);
                ImGui::TableNextColumn();
                texto(tabro::formatear_numero_miles(f.valor, 2), 12.0f, c.tinta, EstiloFuente::Normal, false);
                ImGui::TableNextColumn();
                texto(tabro::formatear_numero_miles(f.valor / total * 100.0, 1) + "%", 12.0f, c.texto_secundario,
                      EstiloFuente::Normal, false);
                if (t.incluir_barras_visuales) {
                    ImGui::TableNextColumn();
                    const ImVec2 p = ImGui::GetCursorScreenPos();
                    // Centres the 10-point bar on the text line. The track is 105 points wide, the
                    // same figure that caps ancho_barra, so the fill never runs past it.
                    const float y = p.y + (ImGui::GetTextLineHeight() - 10.0f) * 0.5f;
                    ImDrawList* dl = ImGui::GetWindowDrawList();
                    dl->AddRectFilled(ImVec2(p.x, y), ImVec2(p.x + 105.0f, y + 10.0f), c.contorno.u32(), 4.0f);
                    dl->AddRectFilled(ImVec2(p.x, y), ImVec2(p.x + ancho_barra(f.valor, maximo), y + 10.0f),
                                      c.acento.u32(), 4.0f);
                    // Gives the cell the bar's width and a text line's height, since the two
                    // rectangles took no room of their own.
                    ImGui::Dummy(ImVec2(105.0f, ImGui::GetTextLineHeight()));
                }
            }
            ImGui::EndTable();
        }
        // Outside the `if` because the padding was pushed before BeginTable and must be popped
        // even when the table is not drawn; EndTable, on the other hand, belongs only to a
        // BeginTable that returned true.
        ImGui::PopStyleVar();
    }

    void tabla_calidad(const dossa::compilada::Calidad& t, std::size_t indice) const {
        const std::string id = "rep_cal_" + std::to_string(indice);
        // Leaving early here unbalances nothing: no style has been pushed yet, and EndTable must
        // not follow a BeginTable that returned false.
        if (!ImGui::BeginTable(id.c_str(), 6, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchSame, ImVec2(W, 0.0f)))
            return;
        ImGui::TableNextRow();
        for (const char* h : {"Columna", "Tipo", "Completitud", "Vacíos", "Únicos", "Resumen"}) {
            ImGui::TableNextColumn();
            texto(h, 12.0f, c.tinta, EstiloFuente::Negrita, false);
        }
        for (const dossa::FilaCalidad& f : t.filas) {
            ImGui::TableNextRow();
            // One entry per column, in the order of the headers above. A seventh entry would spill
            // into a new row, because the table is opened with six columns. Cells here wrap,
            // unlike those of the grouped table, so a long summary makes its row taller.
            const std::pair<std::string, ColorRgba> celdas[] = {
                {f.columna, c.tinta},
                {f.tipo, c.texto_secundario},
                {tabro::formatear_numero_miles(f.completitud, 1) + "%", c.tinta},
                {std::to_string(f.vacios), c.texto_secundario},
                {std::to_string(f.unicos), c.texto_secundario},
                {f.rango_top, c.texto_secundario}};
            for (const auto& [t_celda, color] : celdas) {
                ImGui::TableNextColumn();
                texto(t_celda, 11.5f, color);
            }
        }
        ImGui::EndTable();
    }

    // Header and rows, each row as wide as it is; a horizontal scroll area around it. Past
    // the toolkit's column limit the grid shows it. Only the rows in view are laid out: a
    // sample of a million rows costs what its visible rows cost.
    void tabla_simple(const std::string& id, const std::vector<std::string>& encabezados,
                      const std::vector<std::vector<std::string>>& filas) const {
        // The count covers rows longer than the header, so their extra cells get a column as well;
        // it also decides between this table and the grid.
        const std::size_t columnas = columnas_tabla(id, encabezados, filas);
        if (!tabla_cabe_en_hoja(columnas)) {
            tabla_ancha(id, encabezados, filas, columnas);
            return;
        }
        // Every row one whole number of points high, the header's included: the rows out of
        // view are stepped over by that height, and the area is as tall as its rows.
        const float fila = std::ceil(12.0f + 2.0f * ImGui::GetStyle().CellPadding.y);
        // One row more than the data for the header, plus room for the horizontal scroll bar so
        // that it does not cover the last row. With a vertical cell padding of 2 a row is 12 + 4 =
        // 16 points, and 10 rows take 11 * 16 = 176 before the bar and the 6 spare points.
        const float alto = fila * static_cast<float>(filas.size() + 1) + ImGui::GetStyle().ScrollbarSize + 6.0f;
        ImGui::BeginChild((id + "_scr").c_str(), ImVec2(W, alto), false, ImGuiWindowFlags_HorizontalScrollbar);
        if (ImGui::BeginTable(id.c_str(), static_cast<int>(columnas), ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
            ImGui::TableNextRow(0, fila);
            for (std::size_t k = 0; k < columnas; ++k) {
                ImGui::TableNextColumn();
                if (k < encabezados.size()) texto(encabezados[k], 12.0f, c.tinta, EstiloFuente::Negrita, false);
            }
            ImGuiListClipper recorte;
            // The clipper counts in int, hence the cap. It is given no row height, so it measures
            // the first row and steps over the others by that figure, which is right only while
            // the rows are equally high; wrapping the text of a cell would break it.
            recorte.Begin(static_cast<int>(std::min<std::size_t>(filas.size(), INT_MAX)));
            while (recorte.Step()) {
                for (int i = recorte.DisplayStart; i < recorte.DisplayEnd; ++i) {
                    const std::vector<std::string>& f = filas[static_cast<std::size_t>(i)];
                    ImGui::TableNextRow(0, fila);
                    for (std::size_t k = 0; k < columnas; ++k) {
                        ImGui::TableNextColumn();
                        // A row shorter than the table leaves its last cells empty; the column is
                        // still advanced so that the next row starts in the right place.
                        if (k < f.size()) texto(f[k], 11.5f, c.texto_secundario, EstiloFuente::Normal, false);
                    }
                }
            }
            ImGui::EndTable();
        }
        ImGui::EndChild();
    }

    // The widest of the header and the rows, at least 1; counted once per compiled report.
    std::size_t columnas_tabla(const std::string& id, const std::vector<std::string>& encabezados,
                               const std::vector<std::vector<std::string>>& filas) const {
        // The entry is created on first use and lives in `vista`. It holds as long as the rows are
        // the same vector, compared by address alone, with the same length; otherwise the widest
        // row is looked for again. A header of 3 with rows of 2 and 5 cells gives 5. Without this
        // memo, each frame would walk the whole sample even though only the visible rows are
        // drawn.
        ColumnasTablaHoja& memo = vista.columnas_tablas[id];
        if (memo.filas != &filas || memo.cuantas_filas != filas.size()) {
            memo = {&filas, filas.size(), std::max<std::size_t>(encabezados.size(), 1)};
            for (const auto& f : filas) memo.columnas = std::max(memo.columnas, f.size());
        }
        return memo.columnas;
    }

    // Up to 15 rows in view, the rest and every column scrolled in the grid.
    void tabla_ancha(const std::string& id, const std::vector<std::string>& encabezados,
                     const std::vector<std::vector<std::string>>& filas, std::size_t columnas) const {
        velto::ModeloGrid m;
        m.filas = filas.size();
        m.columnas = columnas;
        m.ancho_columna = 120.0f;
        m.ancho_numeros = 0.0f;
        m.tam_texto = 11.5f;
        m.tam_encabezado = 12.0f;
        m.color_encabezado = c.tinta;
        m.seleccion_externa = true;
        // Both callbacks capture by reference, which holds because the model is used and dropped
        // within this call. A cell past the end of a short row, or a column past the header,
        // leaves `t` as it came.
        m.texto_celda = [&](std::size_t f, std::size_t k, std::string& t) {
            if (k < filas[f].size()) t = filas[f][k];
        };
        m.texto_encabezado = [&](std::size_t k, std::string& t) {
            if (k < encabezados.size()) t = encabezados[k];
        };
        // The height follows the rows up to 15 and stops there: 4 rows ask for 4, while 40 ask for
        // 15 and scroll inside the grid. Its state is kept in `vista` under the table's id, so the
        // id must stay the same between frames.
        const float alto = m.alto_encabezado + m.alto_fila * static_cast<float>(std::min<std::size_t>(filas.size(), 15)) + 14.0f;
        (void)velto::grid_virtual(id.c_str(), m, vista.rejillas[id], paleta_rejilla(c), ImVec2(W, alto));
    }

    void destacado(dossa::NivelDestacado nivel, std::string_view titulo, std::string_view contenido) const {
        // The level indexes both the colours and the labels, so anything above 4 is brought down
        // to the last entry rather than read past it.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(nivel), 4);
        const ColorRgba color = velto::kNivelesDestacado[n];
        velto::comenzar_marco(caja(c.fondo_suave, 16.0f, 10.0f, 5.0f, 1.0f), ImVec2(std::max(W - 30.0f, 160.0f), 0.0f));
        std::string cabecera = "[";
        cabecera.append(kEntradasNivel[n]).append("] ").append(titulo);
        texto(cabecera, 12.5f, color, EstiloFuente::Negrita);
        espacio(3.0f);
        texto(contenido, 12.0f, c.tinta);
        // The frame's height depends on how the text wraps, so the stripe down its left side can
        // only be drawn once the frame is closed.
        const velto::RectMarco r = velto::terminar_marco();
        ImGui::GetWindowDrawList()->AddRectFilled(r.min, ImVec2(r.min.x + 4.0f, r.max.y), color.u32(), 5.0f,
                                                  ImDrawFlags_RoundCornersLeft);
    }

    void firmas(const std::vector<dossa::FirmanteReporte>& firmantes) const {
        const float ancho = ancho_columna_firmas(W, firmantes.size());
        for (std::size_t i = 0; i < firmantes.size(); ++i) {
            // Each signatory is a group, which ImGui treats as a single item, so SameLine puts the
            // next one beside it at the same height. Up to three go in a row, the same figure
            // ancho_columna_firmas divides by.
            if (i % 3 != 0) ImGui::SameLine(0.0f, 14.0f);
            const dossa::FirmanteReporte& f = firmantes[i];
            ImGui::PushID(static_cast<int>(i));
            ImGui::BeginGroup();
            const ImVec2 p = ImGui::GetCursorScreenPos();
            // Leaves 24 points blank for the signature; the line is drawn just under them, 16
            // points shorter than the column so that neighbouring lines do not touch.
            ImGui::Dummy(ImVec2(ancho, 24.0f));
            ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(p.x, p.y + 24.0f),
                                                      ImVec2(p.x + std::max(ancho - 16.0f, 80.0f), p.y + 25.0f),
                                                      c.texto_secundario.u32());
            espacio(4.0f);
            texto(f.nombre, 12.0f, c.tinta, EstiloFuente::Negrita, false);
            texto(f.cargo, 11.0f, c.texto_secundario, EstiloFuente::Normal, false);
            if (!en_blanco(f.area)) texto(f.area, 10.0f, c.texto_secundario, EstiloFuente::Normal, false);
            // Brings each group to about the same height whether or not it has an area, so the
            // rows stay even. If the text ended 60 points down, 12 more are added.
            const float usado = ImGui::GetCursorScreenPos().y - p.y;
            if (usado < 72.0f) ImGui::Dummy(ImVec2(ancho, 72.0f - usado));
            ImGui::EndGroup();
            ImGui::PopID();
            // Closes a row after its third signatory or after the last one: with 4 signatories,
            // after indices 2 and 3.
            if (i % 3 == 2 || i + 1 == firmantes.size()) espacio(8.0f);
        }
    }

    void salto_pagina() const {
        texto("──────── Salto de página (PDF / Impresión) ────────", 10.5f, c.texto_secundario, EstiloFuente::Normal,
              false);
    }

    void elementos(const std::vector<dossa::ElementoLatex>& lista, std::size_t seccion) const {
        std::size_t n = 0;
        for (const dossa::ElementoLatex& e : lista) {
            ImGui::PushID(static_cast<int>(n));
            // The variant's type picks the overload, so an element type without one does not
            // compile. `n` is the position in the block; the table overload needs it, together
            // with the section, to name its table.
            std::visit([&](const auto& v) { elemento(v, seccion, n); }, e.variante);
            ImGui::PopID();
            ++n;
        }
    }

    void elemento(const dossa::elemento::Titulo& t, std::size_t, std::size_t) const {
        // A level of 1 or less looks like a section's own heading, 2 takes the accent colour, and
        // 3 or deeper share the smallest form.
        if (t.nivel <= 1) {
            espacio(6.0f);
            encabezado_seccion(t.texto);
        } else if (t.nivel == 2) {
            espacio(4.0f);
            texto(t.texto, 14.0f, c.acento, EstiloFuente::Negrita);
            espacio(4.0f);
        } else {
            texto(t.texto, 12.5f, c.tinta, EstiloFuente::Negrita);
            espacio(2.0f);
        }
    }
    void elemento(const dossa::elemento::Parrafo& p, std::size_t, std::size_t) const {
        parrafo(p.fragmentos, 12.5f, c.tinta, W);
        espacio(6.0f);
    }
    void elemento(const dossa::elemento::Lista& l, std::size_t, std::size_t) const {
        for (std::size_t i = 0; i < l.items.size(); ++i) {
            std::vector<dossa::FragmentoTexto> con_marca;
            // The number or bullet goes in as a first fragment with the default style, so it is
            // laid out and wrapped with the item's text. The item's fragments are copied because
            // the marker must precede them and the report is read-only.
            con_marca.push_back({l.ordenada ? std::to_string(i + 1) + ". " : std::string("• "), {}});
            con_marca.insert(con_marca.end(), l.items[i].begin(), l.items[i].end());
            ImGui::Dummy(ImVec2(14.0f, 1.0f));
            ImGui::SameLine(0.0f, 0.0f);
            // The 14-point indent and 4 to spare come off the width, so a wrapped line ends inside
            // the sheet: with W at 720 the text gets 702.
            parrafo(con_marca, 12.0f, c.tinta, std::max(W - 18.0f, 160.0f));
            if (i + 1 < l.items.size()) espacio(2.0f);
        }
        espacio(6.0f);
    }
    void elemento(const dossa::elemento::Cita& q, std::size_t, std::size_t) const {
        velto::comenzar_marco(caja(c.fondo_suave, 14.0f, 8.0f, 0.0f, 0.0f));
        // The width leaves out the two margins of 14 and 4 points more: 688 for a W of 720.
        parrafo(q.fragmentos, 12.0f, c.texto_secundario, std::max(W - 32.0f, 150.0f));
        const velto::RectMarco r = velto::terminar_marco();
        ImGui::GetWindowDrawList()->AddRectFilled(r.min, ImVec2(r.min.x + 3.0f, r.max.y), c.acento.u32());
        espacio(6.0f);
    }
    void elemento(const dossa::elemento::Destacado& d, std::size_t, std::size_t) const {
        destacado(d.nivel, d.titulo, d.contenido);
        espacio(6.0f);
    }
    void elemento(const dossa::elemento::Tabla& t, std::size_t seccion, std::size_t n) const {
        // The name carries both section and position because it is also the key into the maps in
        // `vista`, which know nothing of ImGui's ID stack. Two tables with one name would share
        // their column count and grid state.
        tabla_simple("rep_tex_grid_" + std::to_string(seccion) + "_" + std::to_string(n), t.encabezados, t.filas);
        espacio(8.0f);
    }
    void elemento(const dossa::elemento::Ecuacion& e, std::size_t, std::size_t) const {
        const float ancho = std::max(W - 30.0f, 160.0f);
        velto::comenzar_marco(caja(c.fondo_suave, 14.0f, 10.0f, 5.0f, 1.0f), ImVec2(ancho, 0.0f));
        const std::vector<velto::TramoRico> t = {{e.texto, 14.0f, EstiloFuente::Normal, true, c.tinta, {}, {}}};
        // The text is laid out once just to learn its real width, and half of what is left over
        // becomes an indent. With W at 720 the box is 690 and its inside 662, so a formula 200
        // wide starts 231 points in. One that fills the width gets no indent. The measuring width
        // has to match the one given to parrafo_rico, or the centring would be off.
        const velto::DisposicionParrafo d =
            velto::disponer_parrafo(t, ancho - 28.0f, velto::medida_fuentes_suite);
        ImGui::Dummy(ImVec2(std::max((ancho - 28.0f - d.ancho) * 0.5f, 0.0f), 1.0f));
        ImGui::SameLine(0.0f, 0.0f);
        velto::parrafo_rico(t, ancho - 28.0f);
        velto::terminar_marco();
        espacio(6.0f);
    }
    void elemento(const dossa::elemento::Codigo& k, std::size_t, std::size_t) const {
        velto::MarcoTarjeta m = caja(velto::kFondoBloqueCodigo, 10.0f, 10.0f, 5.0f, 0.0f);
        velto::comenzar_marco(m, ImVec2(std::max(W - 22.0f, 160.0f), 0.0f));
        // Not wrapped, so the lines of code break only where the text itself breaks.
        texto(k.texto, 11.5f, velto::kTextoBloqueCodigo, EstiloFuente::Mono, false);
        velto::terminar_marco();
        espacio(6.0f);
    }
    void elemento(const dossa::elemento::Firmas& f, std::size_t, std::size_t) const {
        firmas(f.firmantes);
        espacio(8.0f);
    }
    void elemento(const dossa::elemento::Centrado& f, std::size_t, std::size_t) const {
        const std::vector<velto::TramoRico> t = tramos_parrafo(f.fragmentos, 12.5f, c.tinta, c.acento);
        // As with equations, half the spare width becomes the indent: a layout 500 wide in 720
        // starts at 110. Here the layout already worked out is handed to colocar_parrafo, which
        // must get the same fragments it was made from.
        const velto::DisposicionParrafo d = velto::disponer_parrafo(t, W, velto::medida_fuentes_suite);
        ImGui::Dummy(ImVec2(std::max((W - d.ancho) * 0.5f, 0.0f), 1.0f));
        ImGui::SameLine(0.0f, 0.0f);
        velto::colocar_parrafo(t, d);
        espacio(6.0f);
    }
    void elemento(const dossa::elemento::Regla&, std::size_t, std::size_t) const {
        regla(1.0f);
        espacio(8.0f);
    }
    void elemento(const dossa::elemento::SaltoPagina&, std::size_t, std::size_t) const {
        salto_pagina();
        espacio(8.0f);
    }

    void seccion(const dossa::SeccionCompilada& s, std::size_t i) const {
        ImGui::PushID(static_cast<int>(i));
        // Each type of section has its branch, and the static_assert in the last one stops the
        // build if the variant gains a type not handled here. Most branches end with their own
        // gap, because contenido adds none between sections; for the indicators that gap comes
        // from tarjetas_kpi.
        std::visit(
            [&]<class S>(const S& v) {
                namespace cp = dossa::compilada;
                if constexpr (std::is_same_v<S, cp::Portada>) {
                    if (!en_blanco(v.texto_introduccion)) {
                        texto(v.texto_introduccion, 13.0f, c.tinta);
                        espacio(8.0f);
                    }
                    if (v.mostrar_metadatos) {
                        velto::comenzar_marco(caja(c.fondo_suave, 12.0f, 8.0f, 5.0f, 1.0f), ImVec2(W, 0.0f));
                        texto("Origen: " + v.fuente + "   |   Registros: " +
                                  tabro::formatear_numero_miles(double(v.filas), 0) +
                                  "   |   Columnas: " + std::to_string(v.columnas) + "   |   Completitud: " +
                                  tabro::formatear_numero_miles(v.completitud, 1) + "%",
                              12.0f, c.texto_secundario);
                        velto::terminar_marco();
                    }
                    espacio(18.0f);
                } else if constexpr (std::is_same_v<S, cp::Kpis>) {
                    encabezado_seccion(v.titulo);
                    tarjetas_kpi(v);
                } else if constexpr (std::is_same_v<S, cp::TablaAgrupada>) {
                    encabezado_seccion(v.titulo);
                    tabla_agrupada(v, i);
                    espacio(18.0f);
                } else if constexpr (std::is_same_v<S, cp::Calidad>) {
                    encabezado_seccion(v.titulo);
                    tabla_calidad(v, i);
                    espacio(18.0f);
                } else if constexpr (std::is_same_v<S, cp::Muestra>) {
                    // The heading sets the rows included in the sample against those of the
                    // source, for instance 50 of 1200.
                    encabezado_seccion(v.titulo + " (" + std::to_string(v.filas.size()) + " de " +
                                       std::to_string(v.total_filas) + " filas)");
                    // The section's index keeps the name unique among samples, and the prefix
                    // keeps it apart from the tables inside LaTeX blocks, which share the same
                    // maps in `vista`.
                    tabla_simple("rep_mue_" + std::to_string(i), v.encabezados, v.filas);
                    espacio(18.0f);
                } else if constexpr (std::is_same_v<S, cp::Nota>) {
                    encabezado_seccion(v.titulo);
                    velto::comenzar_marco(caja(c.fondo_suave, 12.0f, 12.0f, 5.0f, 1.0f), ImVec2(W, 0.0f));
                    texto(v.contenido, 12.5f, c.tinta);
                    velto::terminar_marco();
                    espacio(18.0f);
                } else if constexpr (std::is_same_v<S, cp::Destacado>) {
                    destacado(v.nivel, v.titulo, v.contenido);
                    espacio(16.0f);
                } else if constexpr (std::is_same_v<S, cp::Firmas>) {
                    encabezado_seccion(v.titulo);
                    firmas(v.firmantes);
                    espacio(18.0f);
                } else if constexpr (std::is_same_v<S, cp::SaltoPagina>) {
                    espacio(6.0f);
                    salto_pagina();
                    espacio(10.0f);
                } else if constexpr (std::is_same_v<S, cp::BloqueLatex>) {
                    if (v.mostrar_titulo && !en_blanco(v.titulo)) encabezado_seccion(v.titulo);
                    elementos(v.elementos, i);
                    espacio(14.0f);
                } else {
                    static_assert(std::is_same_v<S, cp::Aviso>);
                    encabezado_seccion(v.titulo);
                    texto(v.mensaje, 13.0f, c.texto_secundario);
                    espacio(14.0f);
                }
            },
            s.variante);
        ImGui::PopID();
    }

    void contenido(const dossa::ReporteCompilado& r) const {
        // An item of full width and no height makes the sheet's content W wide even when the texts
        // that follow are short.
        ImGui::Dummy(ImVec2(W, 0.0f));
        cabecera(r);
        if (!en_blanco(r.subtitulo)) texto(r.subtitulo, 13.0f, c.texto_secundario);
        texto("Autor: " + r.autor + "   •   Tema: " + std::string(r.estilo_doc.nombre_tema(r.estilo)), 11.5f,
              c.texto_secundario);
        espacio(10.0f);
        regla(1.5f);
        espacio(16.0f);
        if (r.estilo_doc.mostrar_indice_contenido && !r.indice_contenido.empty()) {
            indice(r.indice_contenido);
            espacio(16.0f);
        }
        for (std::size_t i = 0; i < r.secciones.size(); ++i) seccion(r.secciones[i], i);
        espacio(8.0f);
        regla(1.0f);
        espacio(6.0f);
        // The position is taken before the footer's text is drawn, so the mark can share its line.
        // The mark is painted from the right: 150 points wide in a W of 720, it starts at 570. The
        // footer does not wrap, which keeps both on one line.
        const ImVec2 p = ImGui::GetCursorScreenPos();
        texto(r.pie_pagina, 11.0f, c.texto_secundario, EstiloFuente::Normal, false);
        const std::string marca = "Velto Dossa • Vista Previa";
        const float ancho_marca = velto::medir_texto(marca, 11.0f).x;
        velto::dibujar_texto(ImGui::GetWindowDrawList(), ImVec2(p.x + W - ancho_marca, p.y), marca, 11.0f,
                             EstiloFuente::Normal, c.texto_secundario);
    }
};

}  // namespace

// The colours come from the compiled report, not from the template being edited. A report without
// a theme compares unequal to each of them and keeps the general values: white paper, slate ink
// and the plain soft background. The accent is worked out apart, from the document's style
// settings and the report's style.
ColoresHoja colores_hoja(const dossa::ReporteCompilado& reporte) {
    using T = dossa::TemaReporte;
    const std::optional<T> tema = reporte.estilo_doc.tema;
    ColoresHoja c;
    c.papel = tema == T::ArenaElegante ? velto::kPapelMarfil : velto::kPapelBlanco;
    c.contorno = velto::kContornoHoja;
    c.tinta = tema == T::ArenaElegante ? velto::kTintaSepia : velto::kTintaPizarra;
    c.texto_secundario = velto::kTextoSecundarioHoja;
    c.fondo_suave = velto::kFondoSuaveHoja;
    if (tema == T::BorgonaEditorial) c.fondo_suave = velto::kFondoSuaveBorgona;
    if (tema == T::AcademicoLatex) c.fondo_suave = velto::kFondoSuaveAcademico;
    if (tema == T::ArenaElegante) c.fondo_suave = velto::kFondoSuaveArena;
    c.acento = color_de(reporte.estilo_doc.color_acento(reporte.estilo));
    return c;
}

float ancho_pagina(dossa::OrientacionReporte orientacion) {
    return orientacion == dossa::OrientacionReporte::Horizontal ? 1040.0f : 790.0f;
}

GeometriaHoja geometria_hoja(float disponible, dossa::OrientacionReporte orientacion) {
    // Takes 16 points off the panel and never goes below 300, so a very narrow panel scrolls or
    // clips instead of crushing the sheet. With 1216 available the room is 1200 and an upright
    // sheet of 790 gets a left margin of 205; with 600 the sheet shrinks to 584 and the margin is
    // 0.
    const float sitio = std::max(disponible - 16.0f, 300.0f);
    GeometriaHoja g;
    g.ancho = std::min(ancho_pagina(orientacion), sitio);
    // The margin is rounded to the nearest 1/32 of a point, a step a float holds exactly: 197.05
    // becomes 197.0625.
    g.izquierda = std::max(std::round((sitio - g.ancho) * 0.5f * 32.0f) / 32.0f, 0.0f);
    return g;
}

// The 70 points are the two side margins of 34 that panel_vista_previa gives the sheet, plus 2;
// change them together. A sheet of 790 leaves 720, and one narrower than 270 still counts as 200.
float ancho_contenido_hoja(float ancho_hoja) { return std::max(ancho_hoja - 70.0f, 200.0f); }

// Fills rows of four and leaves the remainder for the last: 6 gives 4 and 2, 4 gives a single row,
// and 0 gives an empty list, so no card is drawn.
std::vector<std::size_t> filas_tarjetas_kpi(std::size_t kpis) {
    std::vector<std::size_t> filas;
    for (std::size_t resto = kpis; resto > 0; resto -= std::min<std::size_t>(resto, 4))
        filas.push_back(std::min<std::size_t>(resto, 4));
    return filas;
}

float tamano_valor_kpi(std::string_view valor, float ancho_tarjeta) {
    float tam = 21.0f;
    // Sizes go from largest to smallest and the first that fits is kept, so the order matters. If
    // none fits, `tam` is left at 12 and the value wraps in the card. A card of 172.5 points gives
    // the text 150.5.
    for (const float t : {21.0f, 15.5f, 13.5f, 12.0f}) {
        tam = t;
        if (velto::medir_texto(valor, t, EstiloFuente::Negrita).x <= ancho_tarjeta - 22.0f) break;
    }
    return tam;
}

float ancho_tarjeta_kpi(float ancho_contenido, std::size_t kpis) {
    // The clamp makes 0 cards count as 1, which avoids dividing by zero, and more than 4 count as
    // 4, the length of a full row. In 720 points, four cards share 720 - 30 = 690 and get 172.5
    // each; two get 355.
    const float k = static_cast<float>(std::clamp<std::size_t>(kpis, 1, 4));
    return std::max((ancho_contenido - (k - 1.0f) * 10.0f) / k, 120.0f);
}

float ancho_columna_firmas(float ancho_contenido, std::size_t firmantes) {
    // Same sum as for the indicators, with at most 3 columns and gaps of 14, the spacing firmas
    // uses: 720 points give three columns of about 230.7.
    const float k = static_cast<float>(std::clamp<std::size_t>(firmantes, 1, 3));
    return std::max((ancho_contenido - (k - 1.0f) * 14.0f) / k, 140.0f);
}

double maximo_barras(std::span<const dossa::FilaAgrupada> filas) {
    // Starting just above zero keeps the result fit to divide by when the list is empty or holds
    // only zeros. Values that are not finite are skipped, as one infinity would flatten the other
    // bars. Magnitudes are compared, so 40 and -100 give 100.
    double m = 1e-9;
    for (const dossa::FilaAgrupada& f : filas)
        if (std::isfinite(f.valor)) m = std::max(m, std::abs(f.valor));
    return m;
}

// A total that is zero, nearly zero or not finite is replaced by 1; a negative one is kept as it
// is.
double divisor_porcentaje(double total) { return std::isfinite(total) && std::abs(total) > 1e-12 ? total : 1.0; }

float ancho_barra(double valor, double maximo) {
    // Negative and non-finite values count as 0 and still show a sliver of 2 points. Against a
    // maximum of 100, a value of 40 fills 42 of the 105 points. `maximo` must be above zero, which
    // maximo_barras guarantees.
    const double v = std::isfinite(valor) ? std::max(valor, 0.0) : 0.0;
    return static_cast<float>(std::max(2.0, std::min(105.0, v / maximo * 105.0)));
}

// Gives one run per fragment, in order, starting from size `s` and colour `c` and changing only
// what the fragment's style asks for. With `s` at 12.5, bold comes out at 12.9, monospaced at 12,
// large at 15 and small at 11. `a` is used only when a fragment's colour cannot be read.
std::vector<velto::TramoRico> tramos_parrafo(std::span<const dossa::FragmentoTexto> fragmentos, float s,
                                             velto::ColorRgba c, velto::ColorRgba a) {
    using T = dossa::EstiloFragmento::Tipo;
    std::vector<velto::TramoRico> tramos;
    tramos.reserve(fragmentos.size());
    for (const dossa::FragmentoTexto& f : fragmentos) {
        velto::TramoRico t;
        t.texto = f.texto;
        t.tam = s;
        t.color = c;
        switch (f.estilo.tipo) {
            case T::Normal: break;
            case T::Negrita:
                t.tam = s + 0.4f;
                // Bold text is black whatever colour the paragraph has, so in a quote it stands
                // out from the secondary tone around it.
                t.color = velto::kNegro;
                t.estilo = EstiloFuente::Negrita;
                break;
            case T::Cursiva: t.cursiva = true; break;
            case T::Subrayado: t.subrayado = c; break;
            case T::Monoespaciado:
                t.estilo = EstiloFuente::Mono;
                t.tam = s - 0.5f;
                t.fondo = velto::kFondoCodigoEnLinea;
                break;
            case T::Color: {
                const std::optional<dossa::ColorRgb> col = dossa::parsear_color_hex(f.estilo.color);
                t.color = col ? color_de(*col) : a;
                break;
            }
            case T::Grande: t.tam = s + 2.5f; break;
            case T::Pequena:
                // The floor of 9 comes into play when the paragraph's own size is under 10.5.
                t.tam = std::max(s - 1.5f, 9.0f);
                t.color = velto::kTextoPequenoHoja;
                break;
            case T::Matematica:
                t.cursiva = true;
                t.fondo = velto::kFondoCodigoEnLinea;
                break;
        }
        tramos.push_back(std::move(t));
    }
    return tramos;
}

bool tabla_cabe_en_hoja(std::size_t columnas) { return columnas <= IMGUI_TABLE_MAX_COLUMNS; }

SolicitudesVistaPrevia panel_vista_previa(const AppReportes& app, EstadoVistaPrevia& vista, const PaletaDiseno& paleta) {
    (void)paleta;
    SolicitudesVistaPrevia s;
    // Returns before BeginChild or any push, so there is nothing to close when no report has been
    // compiled.
    if (!app.reporte_compilado) return s;
    const dossa::ReporteCompilado& r = *app.reporte_compilado;
    const ColoresHoja colores = colores_hoja(r);
    ImGui::BeginChild("vista_previa_hoja", ImVec2(0.0f, 0.0f));
    const GeometriaHoja g = geometria_hoja(ImGui::GetContentRegionAvail().x, r.orientacion);
    if (g.izquierda > 0.0f) {
        // The empty item of the margin's width, followed by SameLine with no spacing, moves the
        // sheet to the right. With no margin it is skipped, since even an empty item would take
        // part in the layout.
        ImGui::Dummy(ImVec2(g.izquierda, 1.0f));
        ImGui::SameLine(0.0f, 0.0f);
    }
    // These hold while the sheet is drawn, and the count of 4 in PopStyleColor must match them.
    // Transparent rows and child areas let the paper show through tables and their scroll areas,
    // while alternate rows take the soft background.
    ImGui::PushStyleColor(ImGuiCol_TableRowBg, velto::kTransparente.vec4());
    ImGui::PushStyleColor(ImGuiCol_TableRowBgAlt, colores.fondo_suave.vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, colores.tinta.vec4());
    ImGui::PushStyleColor(ImGuiCol_ChildBg, velto::kTransparente.vec4());
    velto::MarcoTarjeta hoja;
    hoja.relleno = colores.papel;
    hoja.color_borde = colores.contorno;
    hoja.grosor_borde = 1.0f;
    hoja.margen_interior = 34.0f;
    hoja.margen_vertical = 28.0f;
    hoja.radio = 6.0f;
    velto::comenzar_marco(hoja, ImVec2(g.ancho, 20.0f));
    // Borrows `colores` and `vista` and is dropped at the end of this call, before either of them
    // goes away.
    const Hoja dibujo{colores, ancho_contenido_hoja(g.ancho), vista};
    dibujo.contenido(r);
    const velto::RectMarco rect = velto::terminar_marco();
    ImGui::PopStyleColor(4);
    ImGui::GetWindowDrawList()->AddRectFilled(rect.min, ImVec2(rect.max.x, rect.min.y + 5.0f), colores.acento.u32(),
                                              6.0f, ImDrawFlags_RoundCornersTop);
    // The menu attaches to the last item submitted, which is the one terminar_marco left behind;
    // popping colours and painting the band submit none. Adding a widget in between would move the
    // right click to that widget. The choice is only noted in `s`, because `app` is read-only here
    // and the caller has to carry it out.
    if (ImGui::BeginPopupContextItem("report_hoja_ctx")) {
        menu_contextual_hoja(app.plantilla.modo_codigo_latex, s.comando_hoja);
        velto::cerrar_popup_con_escape();
        ImGui::EndPopup();
    }
    ImGui::Dummy(ImVec2(1.0f, 12.0f));
    ImGui::EndChild();
    return s;
}

}  // namespace dossa_ui
