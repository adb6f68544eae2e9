// The top bar, row 1 of the toolbar: the page tabs with their menu, the rename field or the
// page icons, the active page's canvas settings, the linked tables, the workbook's sheet and
// at the right end the document group (save menu, HTML export, presentation). The tabs'
// requests are applied after the last tab, so the rest of the row draws the page they made
// active; the row's own requests go back to the frame.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "tabro_core/texto.hpp"
#include "ui/listas_opciones.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

using velto::EstiloFuente;

using velto::glifo;

// Gives the width ImGui::Button will take for this label before it is drawn: the visible text,
// without any part after "##", plus the horizontal frame padding on both sides. Right-to-left
// placement needs it in advance.
float ancho_boton(const char* etiqueta) {
    return ImGui::CalcTextSize(etiqueta, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

// Plain text would otherwise sit higher than the buttons and fields of the same row; the alignment
// call lowers it to their baseline.
void texto_fila(std::string_view texto, float tam, velto::ColorRgba color) {
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(texto, tam, EstiloFuente::Normal, color, false);
}

// A label that can be chosen, as wide as its text; true when clicked.
bool seleccionable_fila(const char* texto, bool seleccionado, const char* ayuda = nullptr) {
    // The explicit size matters: with a zero width a Selectable stretches over the rest of the
    // line and leaves no room for the items that follow with SameLine.
    const bool r = ImGui::Selectable(texto, seleccionado, 0, ImGui::CalcTextSize(texto, nullptr, true));
    if (ayuda && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ayuda);
    return r;
}

// Step 2: one tab per page; the click and the menu's request.
SolicitudesPestanas pestanas(AppTablero& app, const velto::PaletaSuite& paleta) {
    // Clicks and menu choices are only recorded here, because the loop holds a reference into the
    // page vector and a count taken before it. Adding or removing a page inside the loop could
    // invalidate both.
    SolicitudesPestanas s;
    const std::size_t n = app.dashboard.paginas.size();
    for (std::size_t i = 0; i < n; ++i) {
        const vanta::PaginaDashboard& p = app.dashboard.paginas[i];
        const bool activa = app.dashboard.pagina_activa == i;
        // The button and the popup use the same fixed ids on every tab, so the index is what keeps
        // them apart, even for two pages with the same name.
        ImGui::PushID(static_cast<int>(i));
        ImGui::SameLine();
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_Button, (activa ? kAcentoVanta : paleta.fondo_tarjeta).vec4());
        ImGui::PushStyleColor(ImGuiCol_Border, (activa ? kAcentoVanta : paleta.borde).vec4());
        ImGui::PushStyleColor(ImGuiCol_Text, (activa ? velto::kBlanco : paleta.texto).vec4());
        ImGui::PushFont(velto::fuente_suite(12.0f, activa ? EstiloFuente::Negrita : EstiloFuente::Normal));
        const bool pulsada = velto::boton_entero("pestana", p.nombre);
        ImGui::PopFont();
        ImGui::PopStyleColor(3);
        ImGui::PopStyleVar();
        // The release that ends a double click is not a click of its own: it would close the
        // rename field the double click opened.
        if (pulsada && ImGui::GetIO().MouseClickedLastCount[ImGuiMouseButton_Left] < 2) s.seleccionar = i;
        // Only the active tab reacts, yet a double click on another tab works too: the release of
        // the first click selects it, and by the second press it is already the active one. This
        // branch writes the rename state straight to the application instead of going through the
        // returned requests.
        if (activa && ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            app.nombre_pagina_editado = p.nombre;
            app.renombrando_pagina = true;
        }
        // The popup attaches to the last submitted item, so no other widget may be placed between
        // the tab's button and this call. Its actions carry index i, the tab that was
        // right-clicked, which need not be the active page.
        if (ImGui::BeginPopupContextItem("##menu_pagina")) {
            velto::cerrar_popup_con_escape();
            velto::texto_estilo(p.nombre, ImGui::GetFontSize(), EstiloFuente::Negrita, paleta.texto, false);
            ImGui::Separator();
            using T = AccionPagina::Tipo;
            if (ImGui::MenuItem("Renombrar página")) s.accion = AccionPagina{T::Renombrar, i};
            if (ImGui::MenuItem("Duplicar página")) s.accion = AccionPagina{T::Duplicar, i};
            if (ImGui::MenuItem("Nueva página")) s.accion = AccionPagina{T::Nueva, i};
            // With a single page the delete entry is not offered, the same limit that hides the
            // delete icon further along the row.
            if (n >= 2) {
                ImGui::Separator();
                if (ImGui::MenuItem("Eliminar página")) s.accion = AccionPagina{T::Eliminar, i};
            }
            ImGui::EndPopup();
        }
        ImGui::PopID();
    }
    return s;
}

// Steps 3 and 4: the rename field, or the three page icons.
void renombrar_o_iconos(AppTablero& app, const velto::PaletaSuite& paleta, SolicitudesBarraSuperior& s) {
    ImGui::SameLine();
    if (app.renombrando_pagina) {
        ImGui::SetNextItemWidth(130.0f);
        ImGui::InputText("##nombre_pagina", &app.nombre_pagina_editado);
        ImGui::SameLine();
        // Confirming is returned as a command for the frame to carry out, while cancelling just
        // clears the flag here, leaving the page's name as it was.
        if (ImGui::SmallButton("OK")) {
            s.pagina = ComandoPagina::ConfirmarNombre;
        } else {
            ImGui::SameLine();
            if (ImGui::SmallButton("Cancelar")) app.renombrando_pagina = false;
        }
        // While the field is open it replaces the icons, so no page can be added or deleted from
        // them in the middle of a rename.
        return;
    }
    if (velto::boton_solo_icono(glifo(14), "Renombrar página activa", paleta.texto_suave, true, paleta).clic) {
        s.pagina = ComandoPagina::Renombrar;
    }
    ImGui::SameLine();
    if (velto::boton_solo_icono(glifo(12), "Agregar nueva página al dashboard", paleta.verde, true, paleta).clic) {
        s.pagina = ComandoPagina::Agregar;
    }
    if (app.dashboard.paginas.size() >= 2) {
        ImGui::SameLine();
        if (velto::boton_solo_icono(glifo(13), "Eliminar página activa", velto::kRojoSuite, true, paleta).clic) {
            s.pagina = ComandoPagina::EliminarActiva;
        }
    }
}

// Step 6: the active page's canvas: grid columns, or free mode with its grid step.
void ajustes_lienzo(const AppTablero& app, const velto::PaletaSuite& paleta, SolicitudesBarraSuperior& s) {
    // The page's canvas settings alone (its cards are not copied): without a page, grid,
    // 3 columns, step 20, snapping on.
    struct Ajustes {
        vanta::ModoLienzo modo_lienzo = vanta::ModoLienzo::Cuadricula;
        std::uint8_t columnas_cuadricula = 3;
        std::uint16_t tamano_rejilla = 20;
        bool ajustar_a_rejilla = true;
    } mostrada;
    // The braces fill the fields by position, so their order has to match the declaration of
    // Ajustes.
    if (const std::optional<std::size_t> i = app.indice_pagina_activa()) {
        const vanta::PaginaDashboard& p = app.dashboard.paginas[*i];
        mostrada = {p.modo_lienzo, p.columnas_cuadricula, p.tamano_rejilla, p.ajustar_a_rejilla};
    }
    // Unlike the other fields, this one is filled on every call, clicked or not, from the current
    // display width.
    s.ancho_lienzo = app.ancho_lienzo_para(ImGui::GetIO().DisplaySize.x);
    const bool libre = mostrada.modo_lienzo == vanta::ModoLienzo::Libre;
    ImGui::SameLine();
    texto_fila("Lienzo:", 12.0f, paleta.texto_suave);
    ImGui::SameLine();
    // A Selectable also reports a click on the option already chosen, so a request may repeat the
    // current mode. The copy in mostrada is not touched, and the row keeps drawing the old mode
    // for the rest of this call.
    if (seleccionable_fila("Cuadrícula", !libre, "Acomoda widgets automáticamente en columnas fijas")) {
        s.modo_lienzo = vanta::ModoLienzo::Cuadricula;
    }
    ImGui::SameLine();
    if (seleccionable_fila("Libre", libre, "Arrastra y redimensiona cada gráfica libremente con ajuste a rejilla")) {
        s.modo_lienzo = vanta::ModoLienzo::Libre;
    }
    if (libre) {
        ImGui::SameLine();
        texto_fila("Paso:", 11.5f, paleta.texto_suave);
        // The steps are presets, not the full range of the field: a page whose step is 25 shows
        // none of the three as selected until one is clicked.
        static constexpr std::pair<const char*, std::uint16_t> kPasos[] = {{"10px", 10}, {"20px", 20}, {"40px", 40}};
        for (const auto& [texto, paso] : kPasos) {
            ImGui::SameLine();
            if (seleccionable_fila(texto, mostrada.tamano_rejilla == paso)) s.paso_rejilla = paso;
        }
        ImGui::SameLine();
        // The checkbox flips a local copy, and the new value is requested only in the frame in
        // which it changes.
        bool iman = mostrada.ajustar_a_rejilla;
        if (ImGui::Checkbox("Imán", &iman)) s.iman = iman;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Ajusta posición y tamaño al múltiplo de rejilla al soltar");
        ImGui::SameLine();
        if (ImGui::SmallButton("Auto-organizar")) s.reacomodar = true;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Reacomoda los widgets del lienzo libre sin traslapes");
    } else {
        static constexpr std::pair<const char*, std::uint8_t> kColumnas[] = {{"1 col", 1}, {"2 col", 2}, {"3 col", 3}};
        for (const auto& [texto, columnas] : kColumnas) {
            ImGui::SameLine();
            if (seleccionable_fila(texto, mostrada.columnas_cuadricula == columnas)) s.columnas = columnas;
        }
    }
}

// The line goes to the draw list, which does not move the cursor, so the Dummy reserves its space:
// 5 points wide and one frame high. With a frame height of 20 the line runs from 2 to 18 points
// below the top.
void separador_fila(const velto::PaletaSuite& paleta) {
    ImGui::SameLine();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float alto = ImGui::GetFrameHeight();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 2.0f, p.y + 2.0f), ImVec2(p.x + 2.0f, p.y + alto - 2.0f),
                                        paleta.borde.u32());
    ImGui::Dummy(ImVec2(5.0f, alto));
}

}  // namespace

// Without a chosen sheet the text is "Hoja: Hoja".
std::string texto_combo_hoja(const std::optional<std::string>& hoja) { return "Hoja: " + hoja.value_or("Hoja"); }

std::string texto_cruces(std::size_t n) { return "• " + std::to_string(n) + " cruce(s)"; }

// The aliases follow the heading on one line, separated by commas: "A" and "B" give "A, B". An
// empty list would leave the heading alone; the bar asks for this text only when there are linked
// tables.
std::string ayuda_cruces(const std::vector<tabro::TablaEnlazada>& tablas) {
    std::string r = "Tablas disponibles para cruces BUSCARX en KPIs:\n";
    for (std::size_t i = 0; i < tablas.size(); ++i) {
        if (i > 0) r += ", ";
        r += tablas[i].alias;
    }
    return r;
}

// The command is written only on a click and otherwise keeps its value. Each tooltip test refers
// to the item just before it, so the pairs must stay together.
void menu_guardar(std::optional<ComandoDocumento>& comando) {
    if (ImGui::MenuItem("Guardar tablero (.vdsh)")) comando = ComandoDocumento::GuardarTablero;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Guarda únicamente el tablero reutilizable (.vdsh)");
    if (ImGui::MenuItem("Guardar proyecto completo (.vtbr)")) comando = ComandoDocumento::GuardarProyecto;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Guarda proyecto unificado completo (.vtbr)");
}

// Draws the group from right to left, starting at the cursor, which the caller must first put at
// the right edge: save, then export, then presentation as the leftmost. The returned x tells the
// caller where the rest of the row has to stop. Without a table the three buttons are disabled.
float vudiv_guardar_exportar(const AppTablero& app, bool con_tabla, const velto::PaletaSuite& paleta,
                             std::optional<ComandoDocumento>& comando) {
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    velto::DesdeLaDerecha fila(inicio.x, inicio.y);
    // The width is needed before the button is drawn, so the label measured here must be the same
    // as the one drawn below.
    fila.siguiente(ancho_boton("Guardar..."));
    ImGui::BeginDisabled(!con_tabla);
    // At the window's right edge the menu opens leftwards, its right edge under the button's.
    if (ImGui::Button("Guardar...")) ImGui::OpenPopup("menu_guardar_vanta");
    // The position comes from the last item's rectangle, which must still be the save button's.
    // The pivot (1, 0) pins the menu's top right corner: with the button ending at x = 1200, a
    // menu 220 wide covers 980 to 1200.
    if (ImGui::IsPopupOpen("menu_guardar_vanta")) {
        ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y + 2.0f), ImGuiCond_Always,
                                ImVec2(1.0f, 0.0f));
        if (ImGui::BeginPopup("menu_guardar_vanta")) {
            velto::cerrar_popup_con_escape();
            menu_guardar(comando);
            ImGui::EndPopup();
        }
    }
    ImGui::EndDisabled();
    fila.siguiente(ancho_boton_icono_texto("Exportar HTML"));
    ImGui::BeginDisabled(!con_tabla);
    const velto::RespuestaWidget html =
        velto::boton_icono_texto(glifo(32), "Exportar HTML", velto::kVerdeSuite, paleta);
    if (html.encima) ImGui::SetTooltip("Exportar tablero a página web autocontenida offline (.html)");
    if (html.clic) comando = ComandoDocumento::ExportarHtml;
    ImGui::EndDisabled();
    fila.siguiente(ancho_boton_icono_texto("Presentación (F11)"));
    ImGui::BeginDisabled(!con_tabla);
    if (velto::boton_icono_texto_estilo(glifo(31), "Presentación (F11)", app.modo_presentacion, kAcentoVanta, paleta)
            .clic) {
        comando = ComandoDocumento::Presentacion;
    }
    ImGui::EndDisabled();
    return fila.x();
}

// Page tab requests are applied to the application inside this call, while the others are gathered
// in the result for the caller. The missing table affects only the document group; tabs and canvas
// settings stay usable.
SolicitudesBarraSuperior mostrar_barra_superior(AppTablero& app, const velto::PaletaSuite& paleta, bool con_tabla) {
    SolicitudesBarraSuperior s;
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    const float derecha = inicio.x + ImGui::GetContentRegionAvail().x;
    // Step 10 first, from the right edge, so the row knows where it ends.
    ImGui::SetCursorScreenPos(ImVec2(derecha, inicio.y));
    // Eight points are left free before the group: if it begins at 900, the row is cut at 892. In
    // a very narrow window the limit can fall left of the start, and the max below then keeps the
    // clip rectangle from turning inside out.
    const float limite = vudiv_guardar_exportar(app, con_tabla, paleta, s.documento) - 8.0f;
    // Drawing the group moved the cursor, so it goes back for the row to start on the same line.
    // The clip that follows also keeps the mouse from reaching widgets hidden beyond the limit.
    ImGui::SetCursorScreenPos(inicio);
    // The rest of the row is cut where the document group begins.
    ImGui::PushClipRect(ImVec2(inicio.x - 1.0f, inicio.y - 4.0f), ImVec2(std::max(inicio.x, limite), inicio.y + 40.0f),
                        true);

    texto_fila("Páginas:", 12.0f, paleta.texto_suave);
    // The tabs are drawn first, as the argument, and their requests applied before the next call,
    // which reads the page count and active page afresh.
    app.aplicar_solicitudes_pestanas(pestanas(app, paleta));
    renombrar_o_iconos(app, paleta, s);
    separador_fila(paleta);
    ajustes_lienzo(app, paleta, s);
    separador_fila(paleta);
    if (!app.tablas_enlazadas.empty()) {
        ImGui::SameLine();
        texto_fila(texto_cruces(app.tablas_enlazadas.size()), 11.5f, paleta.verde);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ayuda_cruces(app.tablas_enlazadas).c_str());
    }
    // A workbook with a single sheet leaves nothing to choose, so the selector is not drawn.
    if (app.hojas_excel.size() >= 2) {
        separador_fila(paleta);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(160.0f);
        if (velto::combo_entero("##vanta_hoja_excel", texto_combo_hoja(app.hoja_excel))) {
            lista_hojas(app.hojas_excel, app.hoja_excel, s.hoja);
            ImGui::EndCombo();
        }
    }
    ImGui::PopClipRect();
    return s;
}

}  // namespace vanta_ui
