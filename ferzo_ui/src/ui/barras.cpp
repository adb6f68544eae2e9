// The window's four panels: the title row with its content, the mode-tab row, the central
// panel and the status bar, each with its fill, margins and border line.
#include <imgui.h>

#include <algorithm>
#include <array>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/ventana.hpp"

namespace ferzo_ui {

namespace {

using velto::EstiloFuente;
using velto::IconoSuite;

// A panel of fixed height with its fill and inner margins; its border line goes along the
// edge that faces the central panel.
void comenzar_panel(const char* id, float alto, ImVec2 margen, velto::ColorRgba fondo) {
    // The padding and the fill are read as the child window begins, so both are pushed before
    // BeginChild. They stay pushed until terminar_panel pops them, so each call here needs exactly
    // one terminar_panel after it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margen);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, fondo.vec4());
    // Width 0 takes the whole width left. A child without a border ignores WindowPadding unless
    // AlwaysUseWindowPadding is set, so without that flag the margins passed in would have no
    // effect.
    ImGui::BeginChild(id, ImVec2(0.0f, alto), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar |
                          ImGuiWindowFlags_NoScrollWithMouse);
}

// Call it while the panel's child is still the current window: position, size and draw list are
// read from that window. It then undoes comenzar_panel, the child first and its one colour and one
// style variable after.
void terminar_panel(const velto::PaletaSuite& paleta, bool borde_abajo) {
    const ImVec2 a = ImGui::GetWindowPos();
    const ImVec2 t = ImGui::GetWindowSize();
    // Half a pixel inwards centres the 1-pixel line on the panel's own edge row, so the child's
    // clipping does not cut it. A panel from y = 100 with height 40 gets its line at 139.5 below,
    // or at 100.5 above.
    const float y = borde_abajo ? a.y + t.y - 0.5f : a.y + 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, y), ImVec2(a.x + t.x, y), paleta.borde.u32(), 1.0f);
    // EndChild is called whatever BeginChild returned, as the toolkit requires for child windows.
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

void separador_vertical(const velto::PaletaSuite& paleta, float alto) {
    // Starts at the cursor, which the caller places beforehand. With a height of 24 the line runs
    // from 3 to 21, leaving 3 pixels free at each end.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 6.0f, p.y + 3.0f), ImVec2(p.x + 6.0f, p.y + alto - 3.0f),
                                        paleta.borde.u32());
    // The line is only painted and takes no room, so this reserves its box: 6 pixels, the line, 6
    // pixels, 13 in all. Callers advance by the same 13.
    ImGui::Dummy(ImVec2(13.0f, alto));
}

// One file tool of the title row: the number handed to glifo(), the icon's colour and the help
// text. The action is not held here; mostrar_fila_titulo picks it by the entry's position in the
// array.
struct BotonHerramienta {
    int glifo;
    velto::ColorRgba color;
    const char* ayuda;
};

// The right-hand part, from the right edge inwards.
void controles_derecha(AppConector& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta,
                       bool maximizada, float derecha, float centro_y) {
    // Each siguiente(width) claims the next slot to the left, and x() then gives that slot's left
    // edge. The calls therefore have to follow the order from right to left, each with the width
    // of what is drawn next.
    velto::DesdeLaDerecha fila(derecha, centro_y - 12.0f, 6.0f);
    fila.siguiente(velto::kAnchoBotonesVentana);
    velto::aplicar_accion_boton_ventana(ventana, velto::botones_ventana(paleta, maximizada, "Cerrar Velto Ferzo"),
                                        maximizada);
    fila.siguiente(13.0f);
    separador_vertical(paleta, 24.0f);
    fila.siguiente(24.0f);
    // The icon buttons are centred as 22-pixel boxes, hence 11 above the middle, while the slots
    // start 12 above it for 24-pixel pieces.
    ImGui::SetCursorScreenPos(ImVec2(fila.x(), centro_y - 11.0f));
    if (velto::boton_solo_icono(glifo(47), "Guías de uso y documentación en Velto Marvo (F1)", kAcentoFerzo, true,
                                paleta)
            .clic) {
        app.abrir_ayuda();
    }
    fila.siguiente(24.0f);
    ImGui::SetCursorScreenPos(ImVec2(fila.x(), centro_y - 11.0f));
    if (velto::boton_solo_icono(glifo(20), ayuda_boton_tema(app.config->tema), paleta.acento_secundario, true, paleta)
            .clic) {
        app.alternar_tema();
    }
    // The send buttons come last, so the controls to their right keep their place whether or not
    // there is a table.
    if (!app.tabla) return;
    for (const DestinoEnvio& d : kDestinosEnvio) {
        // Filling from the right needs the width before the button is drawn, so it is worked out
        // from the label's measured text first.
        const ImVec2 tam = velto::tamano_boton_icono_texto(velto::medir_texto(d.etiqueta, 12.5f));
        fila.siguiente(tam.x);
        ImGui::SetCursorScreenPos(ImVec2(fila.x(), centro_y - tam.y * 0.5f));
        // These buttons share one glyph, and the program's id gives each its own ID scope.
        ImGui::PushID(d.id_programa);
        const velto::RespuestaWidget r = velto::boton_icono_texto(glifo(38), d.etiqueta, d.color, paleta);
        ImGui::PopID();
        if (r.encima) ImGui::SetTooltip("Enviar tabla actual a %s", d.etiqueta);
        // The send is carried out at once, in the middle of drawing the row.
        if (r.clic) app.enviar_tabla_a_modulo(d.id_programa, d.etiqueta);
    }
}

}  // namespace

// The row is laid out by absolute positions: x runs rightwards from the left margin for logo,
// names and tools, while controles_derecha fills in from the right edge. Neither part checks the
// other's extent.
void mostrar_fila_titulo(AppConector& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta,
                         bool maximizada) {
    comenzar_panel("##ferzo_titulo", kAltoFilaTitulo, ImVec2(10.0f, 4.0f), paleta.fondo_panel);
    // Inside the child these are the panel's own position and size, from which every position in
    // the row derives.
    const ImVec2 a = ImGui::GetWindowPos();
    const ImVec2 t = ImGui::GetWindowSize();
    // The whole row moves the window; its buttons lie on top and take their own clicks.
    velto::zona_arrastre_ventana(ventana, a, ImVec2(a.x + t.x, a.y + t.y), "##ferzo_titulo_arrastre_ferzo");
    const float centro_y = a.y + t.y * 0.5f;
    ImDrawList* lista = ImGui::GetWindowDrawList();

    // Left part, left to right.
    float x = a.x + 10.0f;
    ImGui::SetCursorScreenPos(ImVec2(x, centro_y - 11.0f));
    // An area that only senses hovering: a press on the logo still drags the window.
    ImGui::Dummy(ImVec2(22.0f, 22.0f));
    velto::pintar_icono_modulo(lista, ImVec2(x, centro_y - 11.0f), ImVec2(x + 22.0f, centro_y + 11.0f),
                               velto::TipoModuloSuite::Ferzo);
    x += 26.0f;
    // Measured with the size and style it is drawn with, since this width decides where the
    // subtitle starts.
    const ImVec2 titulo = velto::medir_texto("Velto Ferzo", 14.5f, EstiloFuente::Negrita);
    velto::dibujar_texto(lista, ImVec2(x, centro_y - titulo.y * 0.5f), "Velto Ferzo", 14.5f, EstiloFuente::Negrita,
                         paleta.texto);
    x += titulo.x + 8.0f;
    const ImVec2 sub = velto::medir_texto("Conectores y Extracción", 11.0f);
    velto::dibujar_texto(lista, ImVec2(x, centro_y - sub.y * 0.5f), "Conectores y Extracción", 11.0f,
                         EstiloFuente::Normal, kAcentoFerzo);
    x += sub.x + 2.0f;
    ImGui::SetCursorScreenPos(ImVec2(x, centro_y - 12.0f));
    separador_vertical(paleta, 24.0f);
    x += 13.0f;
    const std::array<BotonHerramienta, 3> herramientas = {{
        {1, velto::rgb(0xE5B85B), "Abrir PDF, CSV, Excel, JSON, XML, ZIP o .vfrz (Ctrl+O)"},
        {43, kAcentoFerzo, "Seleccionar carpeta para consolidar o normalizar"},
        {2, velto::rgb(0x52A8EC), "Guardar perfil .vfrz (Ctrl+S)"},
    }};
    // The position chooses the action: 0 opens a file, 1 picks a folder, 2 saves the profile.
    // Reordering the array without changing these tests would swap the actions behind the icons.
    for (std::size_t i = 0; i < herramientas.size(); ++i) {
        const BotonHerramienta& b = herramientas[i];
        ImGui::SetCursorScreenPos(ImVec2(x, centro_y - 11.0f));
        if (velto::boton_solo_icono(glifo(b.glifo), b.ayuda, b.color, true, paleta).clic) {
            if (i == 0) app.dialogo_abrir_archivo();
            if (i == 1) app.dialogo_elegir_carpeta();
            if (i == 2) app.guardar_perfil();
        }
        x += 28.0f;
    }

    controles_derecha(app, ventana, paleta, maximizada, a.x + t.x - 10.0f, centro_y);
    terminar_panel(paleta, true);
}

void mostrar_fila_modos(AppConector& app, const velto::PaletaSuite& paleta) {
    // The row grows when the tabs wrap onto more lines.
    const float alto = alto_fila_modos(app, ImGui::GetContentRegionAvail().x - 24.0f);
    // The side margins of 12 are the 24 taken off the width when the height was computed; the two
    // must change together or the tabs wrap at another width than the one measured.
    comenzar_panel("##ferzo_modos", alto, ImVec2(12.0f, 6.0f), paleta.fondo_panel);
    mostrar_pestanas_modo(app, kAcentoFerzo, paleta);
    terminar_panel(paleta, true);
}

void mostrar_panel_central(AppConector& app, const velto::PaletaSuite& paleta) {
    // The status bar is drawn after this panel, so its height is held back here. The floor of 1
    // matters in a very low window: for BeginChild a height of 0 or less would mean the space
    // left, not an empty panel.
    const float alto = std::max(1.0f, ImGui::GetContentRegionAvail().y - kAltoBarraEstado);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    // A stack taller than the panel scrolls; the preview takes the height left.
    ImGui::BeginChild("##ferzo_central", ImVec2(0.0f, alto), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    // The caller sets the item spacing to 0 so that the panels touch; the content inside gets its
    // own gaps back.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 6.0f));
    if (app.mostrar_bienvenida) {
        mostrar_pantalla_bienvenida(app, paleta);
    } else {
        mostrar_vista_modo(app, paleta);
    }
    // The spacing was pushed inside the child and is popped there; the fill and the padding were
    // pushed outside and are popped after EndChild.
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

void mostrar_barra_estado(const AppConector& app, const velto::PaletaSuite& paleta) {
    comenzar_panel("##ferzo_estado", kAltoBarraEstado, ImVec2(12.0f, 4.0f), paleta.fondo_panel);
    mostrar_etiqueta_estado(app, paleta);
    // With false the line goes along the top edge, the one towards the central panel.
    terminar_panel(paleta, false);
}

}  // namespace ferzo_ui
