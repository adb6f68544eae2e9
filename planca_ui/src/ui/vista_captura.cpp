// The capture view: its placement beside the records panel (or alone, or floating), the
// framed form panel with its header, the fields in the grid or free layout, and the submit
// bar; the window-mode buttons of its header. The fields edit the working record in place;
// the panel's and the records panel's requests are applied once each is drawn.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include <fmt/format.h>

#include "planca_ui/solicitudes.hpp"
#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace planca_ui {

namespace {

using velto::EstiloFuente;

// A pill or badge: text in a small frame.
void insignia(std::string_view texto, velto::ColorRgba color_texto, velto::ColorRgba relleno, velto::ColorRgba borde,
              float radio, float margen_x) {
    velto::MarcoTarjeta m;
    m.relleno = relleno;
    m.color_borde = borde;
    m.radio = radio;
    m.margen_interior = margen_x;
    m.margen_vertical = 2.0f;
    velto::comenzar_marco(m);
    velto::texto_estilo(texto, 10.5f, EstiloFuente::Negrita, color_texto, false);
    velto::terminar_marco();
}

void cabecera_formulario(AppFormularios& app, const PaletaCaptura& pc, float ancho) {
    const planca::PlantillaFormulario& p = app.proyecto.plantilla;
    velto::MarcoTarjeta marco;
    marco.relleno = pc.tarjeta;
    marco.color_borde = pc.borde;
    marco.margen_interior = 12.0f;
    marco.radio = 8.0f;
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    // The frame's width less its margin of 12 on both sides. Together with x0 it gives the right
    // edge that both the mode buttons and the progress bar line up with.
    const float interior = ancho - 24.0f;
    const float x0 = ImGui::GetCursorScreenPos().x;
    insignia(p.categoria, pc.acento, escalar_color(pc.acento, 0.18f), pc.acento, 99.0f, 8.0f);
    ImGui::SameLine();
    // Amber while an existing row is being edited, the form's accent for a new one.
    const velto::ColorRgba color_estado = app.fila_editando ? velto::kAmbarSuite : pc.acento;
    insignia(texto_insignia_estado(app.fila_editando), color_estado, pc.fondo, color_estado, 5.0f, 7.0f);
    // The window-mode buttons at the row's right end, or below the badges when narrow.
    const float ancho_modos = 212.0f;
    // Moves to the end of the badges only to learn where they stop. With ancho = 500 the interior
    // is 476, so the buttons start 264 px from the left edge if the badges end by there.
    ImGui::SameLine();
    const float x = ImGui::GetCursorScreenPos().x;
    if (x + ancho_modos <= x0 + interior) {
        ImGui::SetCursorScreenPos(ImVec2(x0 + interior - ancho_modos, ImGui::GetCursorScreenPos().y));
    } else {
        // Cancels the SameLine above, so the buttons start on the line below the badges.
        ImGui::NewLine();
    }
    // Both flags are passed by reference and change on a click, but the placement for this frame
    // is already chosen; the new mode takes effect when vista_captura next reads them.
    botones_modo_ventana(app.modo_encuesta, app.ventana_separada);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + interior);
    velto::texto_estilo(p.nombre, 16.0f, EstiloFuente::Negrita, pc.texto);
    // A description made only of blanks is left out, so it leaves no empty line.
    if (!tabro::recortar(p.descripcion).empty())
        velto::texto_estilo(p.descripcion, 11.5f, EstiloFuente::Normal, pc.texto_suave);
    ImGui::PopTextWrapPos();
    if (p.visual.mostrar_barra_progreso) {
        // When no progress comes back, neither the text nor the bar is drawn.
        if (const auto avance = avance_captura(app.proyecto, app.registro_actual)) {
            ImGui::Dummy(ImVec2(0.0f, 6.0f));
            const std::string texto = fmt::format("Avance de captura: {}/{}", avance->llenos, avance->contados);
            velto::texto_estilo(texto, 10.5f, EstiloFuente::Normal, pc.texto_suave, false);
            ImGui::SameLine();
            const ImVec2 a = ImGui::GetCursorScreenPos();
            // From the end of the text to the right edge of the interior, but at least 40 px.
            const float ancho_barra = std::max(x0 + interior - a.x, 40.0f);
            const float y = a.y + (ImGui::GetTextLineHeight() - 7.0f) * 0.5f;
            // 3 filled of 4 give 0.75, which on a bar of 200 px fills 150. The cap keeps the fill
            // inside its track.
            const float fraccion =
                std::min(1.0f, static_cast<float>(avance->llenos) / static_cast<float>(avance->contados));
            ImDrawList* lista = ImGui::GetWindowDrawList();
            lista->AddRectFilled(ImVec2(a.x, y), ImVec2(a.x + ancho_barra, y + 7.0f),
                                 escalar_color(pc.texto, 0.15f).u32(), 3.5f);
            if (fraccion > 0.0f) {
                lista->AddRectFilled(ImVec2(a.x, y), ImVec2(a.x + ancho_barra * fraccion, y + 7.0f), pc.acento.u32(),
                                     3.5f);
            }
            // The two rectangles go straight to the draw list and take no layout space; this
            // reserves it, so the frame closes around the bar.
            ImGui::Dummy(ImVec2(ancho_barra, ImGui::GetTextLineHeight()));
        }
    }
    velto::terminar_marco();
}

bool campos_en_cuadricula(AppFormularios& app, const PaletaCaptura& pc,
                          const std::vector<planca::CampoFormulario>& campos) {
    // The same column count goes into the widths and into the rows, so that the cards of a full
    // row fit side by side.
    const std::size_t c = columnas_de_cuadricula(app.proyecto.plantilla.visual.columnas_cuadricula);
    const auto [completo, columna] = anchos_cuadricula(ImGui::GetContentRegionAvail().x, c);
    // Indices into campos, which are also positions in the working record. The list is worked out
    // from the values before this frame's edits, so a field that an edit shows or hides follows in
    // the next frame.
    const std::vector<std::size_t> visibles = campos_visibles(app.proyecto, app.registro_actual, 0, campos.size());
    const std::vector<std::vector<std::size_t>> filas = filas_cuadricula(campos, visibles, c);
    // A row out of view is not built: it takes the height it had when last drawn (a guess
    // until then), so a form of a thousand fields costs what the rows on screen cost.
    std::vector<float>& alturas = app.alturas_filas_captura;
    // Heights are kept by row number, not by field. resize fills in only the added rows; those
    // already there keep their last height, even if other fields have moved into them, until the
    // row is drawn again.
    alturas.resize(filas.size(), 96.0f);
    const float espacio_y = ImGui::GetStyle().ItemSpacing.y;
    const ImRect vista = ImGui::GetCurrentWindow()->ClipRect;
    bool cambio = false;
    for (std::size_t r = 0; r < filas.size(); ++r) {
        const std::vector<std::size_t>& fila = filas[r];
        const float y = ImGui::GetCursorScreenPos().y;
        // In screen coordinates, so scrolling is already counted. With a view from 100 to 700, a
        // row at -50 with height 96 ends at 46 and is skipped.
        if (y > vista.Max.y || y + alturas[r] < vista.Min.y) {
            // ImGui adds the item spacing after the Dummy, so it is taken off first: a height of
            // 96 with a spacing of 4 becomes 92 + 4. A skipped row thus moves the cursor just as
            // far as a drawn one, and the scroll range does not jump.
            ImGui::Dummy(ImVec2(0.0f, std::max(alturas[r] - espacio_y, 0.0f)));
            continue;
        }
        // A field alone in its row takes the full width, whatever the number of columns.
        const bool sola = fila.size() == 1;
        for (std::size_t k = 0; k < fila.size(); ++k) {
            if (k > 0) ImGui::SameLine(0.0f, 8.0f);
            ImGui::BeginGroup();
            // With |= the card is drawn even when an earlier one has already changed; a
            // short-circuiting || would leave out the rest of the form for that frame.
            cambio |= tarjeta_campo_captura(app, pc, fila[k], campos[fila[k]], sola ? completo : columna);
            ImGui::EndGroup();
        }
        ImGui::Dummy(ImVec2(0.0f, 8.0f - espacio_y));
        // Measured after the gap, so the stored height includes it and a skipped row needs no gap
        // of its own.
        alturas[r] = ImGui::GetCursorScreenPos().y - y;
    }
    return cambio;
}

bool campos_en_lienzo_libre(AppFormularios& app, const PaletaCaptura& pc,
                            const std::vector<planca::CampoFormulario>& campos) {
    const std::vector<std::size_t> dibujados = campos_visibles(app.proyecto, app.registro_actual, 0, campos.size());
    // The available width goes in along with the boxes of the visible fields; the size is reserved
    // at the end, whether or not each field was built.
    const auto [ancho, alto] = tam_lienzo_libre(campos, dibujados, ImGui::GetContentRegionAvail().x);
    // The origin moves with the scroll, so boxes placed relative to it scroll along, while the
    // window rectangle below stays put. The test for fields out of view compares the two.
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    const ImVec2 vis_min = ImGui::GetWindowPos();
    const ImVec2 vis_max(vis_min.x + ImGui::GetWindowWidth(), vis_min.y + ImGui::GetWindowHeight());
    bool cambio = false;
    for (std::size_t i : dibujados) {
        const CajaCampo caja = caja_libre(campos[i]);
        const ImVec2 a(origen.x + caja.x, origen.y + caja.y);
        const ImVec2 b(a.x + caja.ancho, a.y + caja.alto);
        // A field out of view is not built in this frame.
        if (b.x < vis_min.x || a.x > vis_max.x || b.y < vis_min.y || a.y > vis_max.y) continue;
        ImGui::SetCursorScreenPos(a);
        ImGui::BeginGroup();
        cambio |= tarjeta_campo_captura(app, pc, i, campos[i], caja.ancho - 4.0f);
        ImGui::EndGroup();
    }
    // The whole canvas is reserved, so the area scrolls over it.
    ImGui::SetCursorScreenPos(origen);
    ImGui::Dummy(ImVec2(ancho, alto));
    return cambio;
}

// Only records which buttons were pressed; app is const here, and the caller applies the requests
// after the panel is closed.
void barra_envio(const AppFormularios& app, const PaletaCaptura& pc, SolicitudesCaptura& s) {
    const std::string texto = texto_boton_enviar(app.proyecto.plantilla.visual, app.fila_editando);
    ImGui::PushStyleColor(ImGuiCol_Button, pc.acento.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, velto::multiplicar_gamma(pc.acento, 1.1f).vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, velto::multiplicar_gamma(pc.acento, 0.9f).vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, color_texto_sobre(pc.acento).vec4());
    ImGui::PushFont(velto::fuente_suite(ImGui::GetFontSize(), EstiloFuente::Negrita));
    // Measured after the bold font is pushed, since the button is drawn with it. A text 140 px
    // wide gives a button of 164; shorter ones stop at 150.
    const ImVec2 tam_texto = ImGui::CalcTextSize(texto.c_str());
    const bool guardar =
        ImGui::Button(fmt::format("{}###planca_enviar", texto).c_str(),
                      ImVec2(std::max(150.0f, tam_texto.x + 24.0f), std::max(30.0f, tam_texto.y + 12.0f)));
    ImGui::PopFont();
    ImGui::PopStyleColor(4);
    s.guardar = guardar;
    ImGui::SameLine();
    s.limpiar = ImGui::Button("Limpiar / Nuevo", ImVec2(0.0f, 30.0f));
    // Offered only while a row is being edited; otherwise desvincular keeps the value it had.
    if (app.fila_editando) {
        ImGui::SameLine();
        s.desvincular = ImGui::Button("Duplicar como nuevo", ImVec2(0.0f, 30.0f));
    }
}

}  // namespace

// The two modes exclude each other: turning one on turns the other off. Both may be off, and then
// the form stands beside the table. The "###" IDs keep each button the same widget while its
// caption changes.
void botones_modo_ventana(bool& modo_encuesta, bool& ventana_separada) {
    ImGui::PushFont(velto::fuente_suite(11.0f));
    if (ImGui::Button(ventana_separada ? "Acoplar panel###planca_separar" : "Separar ventana###planca_separar")) {
        ventana_separada = !ventana_separada;
        if (ventana_separada) modo_encuesta = false;
    }
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("Desacopla o acopla el formulario como ventana flotante independiente sobre la tabla.");
    }
    ImGui::SameLine();
    if (ImGui::Button(modo_encuesta ? "Ver tabla###planca_encuesta" : "Modo Encuesta###planca_encuesta")) {
        modo_encuesta = !modo_encuesta;
        if (modo_encuesta) ventana_separada = false;
    }
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("Oculta o muestra la tabla derecha para captura limpia tipo encuesta o kiosko.");
    }
    ImGui::PopFont();
}

// Edits the working record directly but returns the rest as requests: save, clear, detach and
// revalidate. The order inside matters: the record's length is repaired before the header counts
// its progress and the cards read it.
SolicitudesCaptura panel_captura(AppFormularios& app, const velto::PaletaSuite& paleta) {
    SolicitudesCaptura s;
    const PaletaCaptura pc = PaletaCaptura::desde_visual(app.proyecto.plantilla.visual, paleta);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, pc.fondo.vec4());
    ImGui::PushStyleColor(ImGuiCol_Border, pc.borde.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 10.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::BeginChild("##planca_panel_captura", ImVec2(0.0f, 0.0f), true,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    // BeginChild has already taken these, so they are popped here and do not reach the nested
    // child areas and cards.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);

    // The first frame after the field list changed repairs the record's length, before
    // anything is drawn from it.
    if (app.registro_actual.size() != app.proyecto.plantilla.campos.size()) {
        // The whole record goes back to its defaults, text already typed included. The initial
        // copy is renewed with it, so both have the same length and the same values.
        app.registro_actual = app.proyecto.registro_por_defecto();
        app.registro_inicial = app.registro_actual;
    }
    cabecera_formulario(app, pc, ImGui::GetContentRegionAvail().x);
    ImGui::Dummy(ImVec2(0.0f, 8.0f - ImGui::GetStyle().ItemSpacing.y));
    // The fields edit the working record only, never the template they are drawn from.
    const std::vector<planca::CampoFormulario>& campos = app.proyecto.plantilla.campos;
    // Keeps 56 px for the gap and the submit bar: 600 px available give the fields 544, and they
    // never get less than 170.
    const float alto = std::max(ImGui::GetContentRegionAvail().y - 56.0f, 170.0f);
    bool cambio = false;
    // The two layouts use child areas with different names, so each keeps its own scroll position.
    // Only the free one scrolls sideways, as its canvas can be wider than the panel.
    if (app.proyecto.plantilla.visual.modo_lienzo == planca::ModoLienzoFormulario::Libre) {
        ImGui::BeginChild("##planca_lienzo_libre", ImVec2(0.0f, alto), false, ImGuiWindowFlags_HorizontalScrollbar);
        cambio = campos_en_lienzo_libre(app, pc, campos);
    } else {
        ImGui::BeginChild("##planca_cuadricula", ImVec2(0.0f, alto), false);
        cambio = campos_en_cuadricula(app, pc, campos);
    }
    ImGui::EndChild();
    s.revalidar = cambio;
    ImGui::Dummy(ImVec2(0.0f, 6.0f - ImGui::GetStyle().ItemSpacing.y));
    barra_envio(app, pc, s);
    ImGui::EndChild();
    return s;
}

void vista_captura(AppFormularios& app, const velto::PaletaSuite& paleta) {
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    if (app.ventana_separada) {
        // Applied before the form is drawn, so the floating form below already works from the
        // state these requests leave.
        app.aplicar_solicitudes_registros(mostrar_panel_registros(app, paleta));
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        const ImVec2 area = vp->WorkSize;
        // A work area of 1920 by 1080 gives a window of 580 by 600, placed 670 px from its left
        // and 240 px from its top. On a small area the lower limits win, and the position then
        // keeps 16 and 24 px from the corner.
        const ImVec2 tam(std::clamp(area.x - 32.0f, 380.0f, 580.0f), std::clamp(area.y - 48.0f, 320.0f, 600.0f));
        const ImVec2 pos(std::max(vp->WorkPos.x + (area.x - tam.x) * 0.5f, vp->WorkPos.x + 16.0f),
                         std::max(vp->WorkPos.y + (area.y - tam.y) * 0.5f, vp->WorkPos.y + 24.0f));
        // Applies only when ImGui has nothing stored for the window; after that, the place and
        // size the user gave it are kept.
        ImGui::SetNextWindowSize(tam, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowPos(pos, ImGuiCond_FirstUseEver);
        bool abierta = true;
        // The ID comes from the part after "###", so renaming the template changes the title but
        // not the window, which keeps its place.
        const std::string titulo =
            fmt::format("Formulario — {}###planca_formulario_flotante",
                        velto::parte_visible(app.proyecto.plantilla.nombre, ImGui::GetFontSize()));
        SolicitudesCaptura s;
        // When Begin returns false nothing is drawn and s stays as constructed, with no button
        // pressed. End has to be called in either case.
        if (ImGui::Begin(titulo.c_str(), &abierta, ImGuiWindowFlags_NoCollapse)) s = panel_captura(app, paleta);
        ImGui::End();
        app.aplicar_solicitudes_captura(s);
        // Closing the window from its title bar docks the form again in the next frame; what was
        // asked for in this one has been applied already.
        if (!abierta) app.ventana_separada = false;
        return;
    }
    if (app.modo_encuesta) {
        // Between 420 and 860 px, centred: 1200 available give 860 with 170 on each side, and 300
        // give 420 with no offset.
        const float ancho = std::min(860.0f, std::max(420.0f, disponible.x));
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (disponible.x - ancho) * 0.5f));
        ImGui::BeginChild("##planca_encuesta", ImVec2(ancho, disponible.y), false, ImGuiWindowFlags_NoScrollbar);
        const SolicitudesCaptura s = panel_captura(app, paleta);
        ImGui::EndChild();
        app.aplicar_solicitudes_captura(s);
        return;
    }
    // 46 percent of the width within limits: 1000 px give 460, while 800 would give 368 and are
    // raised to 410. The records panel takes what is left.
    const float ancho = std::clamp(0.46f * disponible.x, 410.0f, 620.0f);
    ImGui::BeginChild("##planca_columna_formulario", ImVec2(ancho, disponible.y), false, ImGuiWindowFlags_NoScrollbar);
    const SolicitudesCaptura s = panel_captura(app, paleta);
    ImGui::EndChild();
    // Applied between the two panels, after the form's child area is closed and before the records
    // panel reads app, so the table is drawn from the state the requests leave.
    app.aplicar_solicitudes_captura(s);
    ImGui::SameLine(0.0f, 10.0f);
    ImGui::BeginChild("##planca_columna_registros", ImVec2(0.0f, disponible.y), false, ImGuiWindowFlags_NoScrollbar);
    const SolicitudesRegistros registros = mostrar_panel_registros(app, paleta);
    ImGui::EndChild();
    // Comes last, when nothing drawn in this frame still uses the table or its visible rows; the
    // form picks up an edit request in the next frame.
    app.aplicar_solicitudes_registros(registros);
}

}  // namespace planca_ui
