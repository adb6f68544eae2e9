// The document panel on the left: the document's identity, the section list with its row
// menus, and the output actions that follow every export. The fields are edited in place;
// the edits, clicks and dialogs are recorded for the window to apply after the panel.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "dossa_ui/edicion.hpp"
#include "dossa_ui/paneles.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "tabro_core/texto.hpp"
#include "ui/tarjetas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/parrafo_rico.hpp"

namespace dossa_ui {

namespace {

using velto::EstiloFuente;

constexpr float kAnchoCampoCorto = 110.0f;
// Shown as a hint while the recipient field is empty; it is not written to the template.
constexpr std::string_view kCorreoEjemplo = "direccion@empresa.com";

void etiqueta(const char* texto) { ImGui::TextUnformatted(texto); }

// Full-width text field that reports whether this frame changed the text; the caller decides which
// flag that raises.
bool campo_texto(const char* id, std::string& valor) {
    ImGui::SetNextItemWidth(ancho_restante());
    return ImGui::InputText(id, &valor);
}

// The file name part of a path given as text, the whole text without one.
std::string nombre_de_ruta(const std::string& ruta) {
    const fs::path p(ruta);
    std::string nombre = p.filename().string();
    // A path that ends in a separator has an empty file name: "img/logo.png" gives "logo.png",
    // while "img/" comes back whole so that the row still has something to show.
    return nombre.empty() ? ruta : nombre;
}

// Lays the label, buttons and file name in a row that wraps at the right edge; each item's width
// is announced before it is drawn. The return value covers only the removal of the logo, while
// choosing one is passed on as a request in `s`.
bool fila_logo(AppReportes& app, const PaletaDiseno& paleta, SolicitudesPanelDocumento& s) {
    bool cambio = false;
    velto::FilaEnvuelta fila(borde_derecho());
    const char* rotulo = "Logo (HTML):";
    fila.siguiente(ImGui::CalcTextSize(rotulo).x);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(rotulo);
    const char* boton = "Elegir logo...";
    fila.siguiente(ImGui::CalcTextSize(boton).x + ImGui::GetStyle().FramePadding.x * 2.0f);
    if (ImGui::Button(boton)) s.elegir_logo = true;
    // A path that is empty once trimmed counts as no logo, so neither the button nor the name
    // appears.
    if (!tabro::recortar(app.plantilla.ruta_logo).empty()) {
        if (velto::boton_pequeno_envuelto(fila, "Quitar")) {
            app.plantilla.ruta_logo.clear();
            cambio = true;
        }
        // Tested again because the button just above may have cleared the path in this same frame.
        if (!app.plantilla.ruta_logo.empty()) {
            const std::string nombre = nombre_de_ruta(app.plantilla.ruta_logo);
            fila.siguiente(velto::medir_texto(nombre, 10.5f).x);
            velto::texto_estilo(nombre, 10.5f, EstiloFuente::Normal, paleta.texto_suave, false);
        }
    }
    return cambio;
}

// Edits the template in place and gathers the result of the fields in one flag. The `|=` form
// makes sure each field is drawn even after an earlier one changed.
void tarjeta_identidad(AppReportes& app, const PaletaDiseno& paleta, SolicitudesPanelDocumento& s) {
    velto::texto_estilo("Identidad del Documento", 13.0f, EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    dossa::PlantillaVdss& p = app.plantilla;
    bool cambio = false;
    etiqueta("Título:");
    cambio |= campo_texto("##doc_titulo", p.titulo);
    etiqueta("Subtítulo:");
    cambio |= campo_texto("##doc_subtitulo", p.subtitulo);
    // Two columns: "Organización:" and "Autor:", each above its field.
    // 110 wide each, narrower only when the panel cannot hold both.
    const float espacio = ImGui::GetStyle().ItemSpacing.x;
    // With a spacing of 8, a width of 300 gives 146, cut to 110; a width of 200 gives 96, used as
    // it is; a width of 70 gives 31, raised to 40.
    const float corto = std::clamp((ancho_restante() - espacio) * 0.5f, 40.0f, kAnchoCampoCorto);
    const float x0 = ImGui::GetCursorPosX();
    // Position measured from the window's left edge, as SameLine expects, which is why the current
    // cursor x is included: 10 + 110 + 8 = 128. The labels and the fields both use it, so "Autor:"
    // stays above its own field.
    const float segunda = x0 + corto + espacio;
    etiqueta("Organización:");
    ImGui::SameLine(segunda);
    etiqueta("Autor:");
    ImGui::SetNextItemWidth(corto);
    cambio |= ImGui::InputText("##doc_org", &p.organizacion);
    ImGui::SameLine(segunda);
    ImGui::SetNextItemWidth(corto);
    cambio |= ImGui::InputText("##doc_autor", &p.autor);
    etiqueta("Pie de página:");
    cambio |= campo_texto("##doc_pie", p.pie_pagina);
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
    cambio |= ImGui::Checkbox("Numerar páginas en PDF", &p.mostrar_numero_pagina);
    cambio |= fila_logo(app, paleta, s);
    // A plain assignment, so this card alone decides the flag and overwrites what was there.
    s.identidad_modificada = cambio;
}

void fila_carpeta_respaldo(AppReportes& app, const PaletaDiseno& paleta, SolicitudesPanelDocumento& s) {
    ImGui::SetNextItemWidth(145.0f);
    if (ImGui::InputTextWithHint("##carpeta_respaldo", "Carpeta de respaldo...",
                                 &app.plantilla.accion_salida.carpeta_respaldo))
        s.salida_modificada = true;
    ImGui::SameLine();
    // The click is only recorded; `carpeta_respaldo` changes here just by typing in the field.
    if (velto::boton_icono_texto(velto::IconoSuite::Descargar, "Elegir", kAcento, paleta).clic) {
        s.elegir_carpeta_respaldo = true;
    }
}

// Each checkbox governs the rows under it. Unticking hides them but leaves the folder, recipient
// and subject stored, so ticking again brings them back.
void tarjeta_acciones_salida(AppReportes& app, const PaletaDiseno& paleta, SolicitudesPanelDocumento& s) {
    velto::texto_estilo("Acciones Automáticas de Salida", 12.5f, EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    dossa::AccionSalidaReporte& a = app.plantilla.accion_salida;
    if (ImGui::Checkbox("Copiar respaldo automático al exportar", &a.guardar_respaldo)) s.salida_modificada = true;
    // Read after the checkbox has updated it, so the folder row appears or disappears in the frame
    // of the click.
    if (a.guardar_respaldo) fila_carpeta_respaldo(app, paleta, s);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (ImGui::Checkbox("Generar borrador de correo (.eml)", &a.generar_borrador_correo_eml))
        s.salida_modificada = true;
    if (a.generar_borrador_correo_eml) {
        etiqueta("Destinatario:");
        ImGui::SetNextItemWidth(ancho_restante());
        // The example is a string_view, which promises no terminating zero; the temporary
        // std::string provides it and lives until the call ends.
        if (ImGui::InputTextWithHint("##correo_destino", std::string(kCorreoEjemplo).c_str(), &a.correo_destino))
            s.salida_modificada = true;
        etiqueta("Asunto:");
        if (campo_texto("##correo_asunto", a.correo_asunto)) s.salida_modificada = true;
    }
}

// ---- the section list ----------------------------------------------------------------------



void menu_insertar_debajo(const std::string& id, std::optional<AccionListaSecciones>& accion) {
    // The request pairs the kind of the new block with the id of the row whose menu is open, so it
    // does not depend on row positions.
    for (const EntradaInsertar& e : entradas_insertar_debajo()) {
        // A menu entry closes the whole menu, the parent included.
        if (ImGui::MenuItem(std::string(e.etiqueta).c_str())) accion = accion_lista::InsertarDebajo{e.tipo, id};
    }
}

// Contents of one row's popup. The entries only record requests carrying the row's id; the list is
// not altered while it is being drawn. `accion_lista` holds a single action, so a later one in the
// same frame replaces an earlier one.
void menu_contextual_seccion(std::size_t posicion, const FilaListaSecciones& fila, SolicitudesPanelDocumento& cx) {
    ImGui::PushFont(velto::fuente_suite(12.0f, EstiloFuente::Negrita));
    ImGui::TextUnformatted((std::to_string(posicion + 1) + ". " + fila.nombre_tipo).c_str());
    ImGui::PopFont();
    ImGui::Separator();
    if (ImGui::MenuItem("Editar en Inspector")) {
        // Selecting and asking for the inspector are separate requests, and both are needed here;
        // a plain click on the row sets only the first.
        cx.seleccionar = fila.id;
        cx.editar_en_inspector = true;
    }
    if (ImGui::MenuItem(fila.visible ? "Ocultar en el reporte" : "Mostrar en el reporte"))
        cx.accion_lista = accion_lista::AlternarVisible{fila.id};
    if (ImGui::MenuItem("Duplicar sección")) cx.accion_lista = accion_lista::Duplicar{fila.id};
    ImGui::Separator();
    // The offset is relative to the section's present place: -1 is one step towards the start, +1
    // one towards the end.
    if (ImGui::MenuItem("Subir sección")) cx.accion_lista = accion_lista::Mover{-1, fila.id};
    if (ImGui::MenuItem("Bajar sección")) cx.accion_lista = accion_lista::Mover{+1, fila.id};
    if (ImGui::BeginMenu("Insertar debajo...")) {
        menu_insertar_debajo(fila.id, cx.accion_lista);
        ImGui::EndMenu();
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Eliminar sección")) cx.accion_lista = accion_lista::Eliminar{fila.id};
}

void botones_mover_seccion(const std::string& id, std::optional<AccionListaSecciones>& accion) {
    const ImGuiStyle& s = ImGui::GetStyle();
    const float ancho_v = ImGui::CalcTextSize("v").x + s.FramePadding.x * 2.0f;
    const float ancho_arriba = ImGui::CalcTextSize("^").x + s.FramePadding.x * 2.0f;
    // The width reserved must equal what the two buttons take up. With glyphs 7 wide, a padding of
    // 2 and a spacing of 8 that is 11 + 8 + 11 = 30. A change to the buttons has to be repeated
    // here and in fila_seccion.
    a_la_derecha(ancho_v + s.ItemSpacing.x + ancho_arriba);
    if (ImGui::SmallButton("^")) accion = accion_lista::Mover{-1, id};
    ImGui::SameLine();
    if (ImGui::SmallButton("v")) accion = accion_lista::Mover{+1, id};
}

// Draws a row as checkbox, selectable label and move buttons, with the context menu attached to
// the label. The caller must push an id per row, because the widget and popup names are the same
// in all of them.
void fila_seccion(std::size_t posicion, const FilaListaSecciones& fila, bool seleccionada,
                  SolicitudesPanelDocumento& cx) {
    // Compact controls: a row holds its box, its label and two small buttons.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2.0f, 1.0f));
    // ImGui needs a variable to write to, but the row is read-only; the new value is dropped and a
    // toggle request sent instead.
    bool visible = fila.visible;
    if (ImGui::Checkbox("##visible", &visible)) cx.accion_lista = accion_lista::AlternarVisible{fila.id};
    ImGui::SameLine();
    const std::string texto = std::to_string(posicion + 1) + ". " + fila.nombre_tipo;
    const ImGuiStyle& s = ImGui::GetStyle();
    // Four paddings for the two sides of two buttons, and two gaps: one after the label, one
    // between the buttons. With glyphs 7 wide, a padding of 2 and a spacing of 8 this is 7 + 7 + 8
    // + 16 = 38, so 240 of free width leaves 202 for the label.
    const float botones = ImGui::CalcTextSize("^").x + ImGui::CalcTextSize("v").x + s.FramePadding.x * 4.0f +
                          s.ItemSpacing.x * 2.0f;
    const float ancho = std::max(ancho_restante() - botones, 40.0f);
    ImGui::PushFont(velto::fuente_suite(11.5f));
    const bool clic = ImGui::Selectable(texto.c_str(), seleccionada, 0, ImVec2(ancho, 0.0f));
    // Popped before the menu and the buttons, so these are drawn in the same font their widths
    // were measured with.
    ImGui::PopFont();
    if (clic) cx.seleccionar = fila.id;
    // Attaches to the last item drawn, so it must stay directly after the label; placed after the
    // move buttons it would open from those instead.
    if (ImGui::BeginPopupContextItem("menu_seccion")) {
        menu_contextual_seccion(posicion, fila, cx);
        velto::cerrar_popup_con_escape();
        ImGui::EndPopup();
    }
    botones_mover_seccion(fila.id, cx.accion_lista);
    ImGui::PopStyleVar();
}

}  // namespace

// Draws the buttons that add a block, then one card per section, the selected one in the accent
// colour. `app` is const, so adding, moving or deleting leaves only through `s`.
void tarjeta_secciones(const AppReportes& app, velto::ColorRgba acento, const PaletaDiseno& paleta,
                       SolicitudesPanelDocumento& s) {
    velto::texto_estilo("Secciones (" + std::to_string(app.plantilla.bloques.size()) + ")", 13.0f,
                        EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    {
        velto::FilaEnvuelta fila(borde_derecho());
        for (const EntradaInsertar& b : botones_agregar())
            if (velto::boton_pequeno_envuelto(fila, std::string(b.etiqueta).c_str())) s.agregar_bloque = b.tipo;
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));

    // Built once per frame from the blocks. Since the blocks cannot change during the loop,
    // positions and ids stay in step until the last row.
    const std::vector<FilaListaSecciones> filas = filas_lista_secciones(app.plantilla.bloques);
    for (std::size_t p = 0; p < filas.size(); ++p) {
        const bool seleccionada = app.bloque_seleccionado && *app.bloque_seleccionado == filas[p].id;
        velto::MarcoTarjeta marco;
        marco.margen_interior = 6.0f;
        marco.margen_vertical = 4.0f;
        marco.radio = 5.0f;
        marco.grosor_borde = 1.0f;
        marco.color_borde = seleccionada ? acento : paleta.borde;
        marco.relleno = seleccionada ? velto::multiplicar_gamma(acento, 0.18f) : paleta.fondo_control;
        // The position makes the identical widget names of the rows distinct.
        ImGui::PushID(static_cast<int>(p));
        abrir_tarjeta(marco, ancho_restante());
        fila_seccion(p, filas[p], seleccionada, s);
        cerrar_tarjeta();
        ImGui::PopID();
        ImGui::Dummy(ImVec2(0.0f, 3.0f));
    }
}

// Draws the three cards in one scrolling child and collects their requests in a single `s`,
// created empty on each call, so a request lasts one frame. `app` is not const because the
// identity and output cards write the typed text into the template directly.
SolicitudesPanelDocumento panel_documento(AppReportes& app, const PaletaDiseno& paleta) {
    SolicitudesPanelDocumento s;
    ImGui::BeginChild("panel_documento", ImVec2(0.0f, 0.0f));
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    abrir_tarjeta(marco);
    tarjeta_identidad(app, paleta, s);
    cerrar_tarjeta();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    abrir_tarjeta(marco);
    tarjeta_secciones(app, kAcento, paleta, s);
    cerrar_tarjeta();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    abrir_tarjeta(marco);
    tarjeta_acciones_salida(app, paleta, s);
    cerrar_tarjeta();
    // Needed even when the child is clipped, so it does not depend on the result of BeginChild.
    ImGui::EndChild();
    return s;
}

}  // namespace dossa_ui
