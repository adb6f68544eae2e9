// The title row: logo and names, the file tools, and from the right edge the caption
// buttons, help, theme and, with a table, the send-to-program buttons. The whole row drags
// the window; what its buttons ask for is recorded.
#include <imgui.h>

#include <array>

#include "ferzo_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/ventana.hpp"

namespace ferzo_ui {

namespace {

using velto::EstiloFuente;

// A file tool with the command it asks for. As the command travels with the entry, the tools can
// be reordered without touching the loop that draws them.
struct BotonHerramienta {
    int glifo;
    velto::ColorRgba color;
    const char* ayuda;
    ComandoTitulo comando;
};

// The right-hand part, from the right edge inwards.
void controles_derecha(const AppConector& app, const velto::PaletaSuite& paleta, bool maximizada, float derecha,
                       float centro_y, SolicitudesFilaTitulo& s) {
    // The slots are claimed from right to left, so the order of the siguiente calls is the order
    // on screen read backwards. Each width has to match the piece drawn in its slot.
    velto::DesdeLaDerecha fila(derecha, centro_y - 12.0f, 6.0f);
    fila.siguiente(velto::kAnchoBotonesVentana);
    // The caption buttons' result is only stored; acting on the window is left to the caller.
    s.ventana = velto::botones_ventana(paleta, maximizada, "Cerrar Velto Ferzo");
    fila.siguiente(13.0f);
    separador_vertical(paleta, 24.0f);
    fila.siguiente(24.0f);
    ImGui::SetCursorScreenPos(ImVec2(fila.x(), centro_y - 11.0f));
    if (velto::boton_solo_icono(glifo(47), "Guías de uso y documentación en Velto Marvo (F1)", kAcentoFerzo, true,
                                paleta)
            .clic) {
        // One field holds the row's command, so help, theme and the file tools share it, and a
        // later assignment in the same frame replaces an earlier one.
        s.comando = ComandoTitulo::Ayuda;
    }
    fila.siguiente(24.0f);
    ImGui::SetCursorScreenPos(ImVec2(fila.x(), centro_y - 11.0f));
    if (velto::boton_solo_icono(glifo(20), ayuda_boton_tema(app.config->tema), paleta.acento_secundario, true, paleta)
            .clic) {
        s.comando = ComandoTitulo::AlternarTema;
    }
    // Without a table there is nothing to send, and leaving early moves nothing else, as these
    // buttons are the leftmost.
    if (!app.tabla) return;
    for (const DestinoEnvio& d : kDestinosEnvio) {
        // The size comes before the button is drawn: the width claims the slot and the height
        // centres it in the row.
        const ImVec2 tam = velto::tamano_boton_icono_texto(velto::medir_texto(d.etiqueta, 12.5f));
        fila.siguiente(tam.x);
        ImGui::SetCursorScreenPos(ImVec2(fila.x(), centro_y - tam.y * 0.5f));
        // Keeps the IDs of these buttons apart, since they are drawn in a loop with the same
        // glyph.
        ImGui::PushID(d.id_programa);
        const velto::RespuestaWidget r = velto::boton_icono_texto(glifo(38), d.etiqueta, d.color, paleta);
        ImGui::PopID();
        if (r.encima) ImGui::SetTooltip("Enviar tabla actual a %s", d.etiqueta);
        // Records both the program's id and its label, so the caller needs no second look at
        // kDestinosEnvio.
        if (r.clic) s.enviar_a = EnvioPrograma{d.id_programa, d.etiqueta};
    }
}

}  // namespace

// The application is only read here; the window context is passed as mutable for the drag area.
// The left part advances x, the right part is filled from the opposite edge, and the requests of
// both end up in the one value returned.
SolicitudesFilaTitulo mostrar_fila_titulo(const AppConector& app, velto::ContextoVentana& ventana,
                                          const velto::PaletaSuite& paleta, bool maximizada) {
    SolicitudesFilaTitulo s;
    comenzar_panel("##ferzo_titulo", kAltoFilaTitulo, ImVec2(10.0f, 4.0f), paleta.fondo_panel);
    // Taken inside the panel's child, so they describe the row and not the whole window.
    const ImVec2 a = ImGui::GetWindowPos();
    const ImVec2 t = ImGui::GetWindowSize();
    // The whole row moves the window; its buttons lie on top and take their own clicks.
    velto::zona_arrastre_ventana(ventana, a, ImVec2(a.x + t.x, a.y + t.y), "##ferzo_titulo_arrastre_ferzo");
    const float centro_y = a.y + t.y * 0.5f;
    ImDrawList* lista = ImGui::GetWindowDrawList();

    // Left part, left to right.
    float x = a.x + 10.0f;
    // The logo is painted straight into the draw list, which reserves no room; the box for it is
    // laid at the same place first.
    ImGui::SetCursorScreenPos(ImVec2(x, centro_y - 11.0f));
    // An area that only senses hovering: a press on the logo still drags the window.
    ImGui::Dummy(ImVec2(22.0f, 22.0f));
    velto::pintar_icono_modulo(lista, ImVec2(x, centro_y - 11.0f), ImVec2(x + 22.0f, centro_y + 11.0f),
                               velto::TipoModuloSuite::Ferzo);
    x += 26.0f;
    // The names are painted, not laid out as items, so x has to advance by their measured widths.
    // Size and style must equal those used to draw them.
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
    // The width that separador_vertical reserves, added by hand because the next button is placed
    // from x and not from the cursor.
    x += 13.0f;
    const std::array<BotonHerramienta, 3> herramientas = {{
        {1, velto::kGlifoAbrir, "Abrir PDF, CSV, Excel, JSON, XML, ZIP o .vfrz (Ctrl+O)", ComandoTitulo::AbrirArchivo},
        {43, kAcentoFerzo, "Seleccionar carpeta para consolidar o normalizar", ComandoTitulo::ElegirCarpeta},
        {2, velto::kGlifoGuardar, "Guardar perfil .vfrz (Ctrl+S)", ComandoTitulo::GuardarPerfil},
    }};
    // Steps of 28 pixels: a 22-pixel button with a gap of 6. Three tools therefore take 84 pixels
    // from the separator on.
    for (const BotonHerramienta& b : herramientas) {
        ImGui::SetCursorScreenPos(ImVec2(x, centro_y - 11.0f));
        if (velto::boton_solo_icono(glifo(b.glifo), b.ayuda, b.color, true, paleta).clic) s.comando = b.comando;
        x += 28.0f;
    }

    // The right edge is pulled in by 10, the same margin the left part starts with.
    controles_derecha(app, paleta, maximizada, a.x + t.x - 10.0f, centro_y, s);
    terminar_panel(paleta, true);
    return s;
}

}  // namespace ferzo_ui
