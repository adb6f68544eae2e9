// The top panel (title row with logo, names, document label and on the right the caption
// buttons, help, theme switch and send-to bar; then the toolbar), which records what was
// clicked, and the status line.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>

#include "planca_ui/solicitudes.hpp"
#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/barra_estado.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/parrafo_rico.hpp"
#include "velto_ui_common/ventana.hpp"

namespace planca_ui {

namespace {

using velto::EstiloFuente;
using velto::IconoSuite;

// Height of the title row in pixels. Items are centred against it: a 22 px logo starts (30 - 22) /
// 2 = 4 px below the row's top.
constexpr float kAltoFilaTitulo = 30.0f;

IconoSuite glifo(int n) { return static_cast<IconoSuite>(n); }

// Accepts null or empty text and shows nothing, so table rows without a hint can pass their field
// straight in.
void ayuda(const velto::RespuestaWidget& r, const char* texto) {
    if (r.encima && texto && *texto) ImGui::SetTooltip("%s", texto);
}

// Measures with the 12.5 size that the width sums rely on. The result must match what
// boton_icono_texto() draws, or the right-hand bar and the toolbar's line breaks shift.
float ancho_boton_icono_texto(std::string_view etiqueta) {
    return velto::tamano_boton_icono_texto(velto::medir_texto(etiqueta, 12.5f, EstiloFuente::Normal)).x;
}

struct DestinoEnvio {
    const char* texto;
    int glifo;
    velto::ColorRgba color;
    const char* ayuda;
    const char* id_programa;
    const char* nombre;  // none: the program only starts
};
// Listed in drawing order, left to right. Cotra and Marvo have no nombre, so a click starts the
// program; the other three receive the captured table.
constexpr std::array<DestinoEnvio, 5> kDestinosEnvio = {{
    {"Cotra", 19, velto::color_modulo(velto::TipoModuloSuite::Cotra), "Comparar datos en Velto Cotra", "velto_cotra",
     nullptr},
    {"Dossa", 44, velto::color_modulo(velto::TipoModuloSuite::Dossa), "Enviar tabla capturada a Velto Dossa",
     "velto_dossa", "Velto Dossa"},
    {"Vanta", 35, velto::color_modulo(velto::TipoModuloSuite::Vanta), "Enviar tabla capturada a Velto Vanta",
     "velto_vanta", "Velto Vanta"},
    {"Tabro", 0, velto::color_modulo(velto::TipoModuloSuite::Tabro), "Abrir tabla capturada en Velto Tabro",
     "velto_tabro", "Velto Tabro"},
    {"Marvo", 38, velto::color_modulo(velto::TipoModuloSuite::Marvo), "Volver a Velto Marvo", "velto_marvo", nullptr},
}};

void barra_enviar_a(const velto::PaletaSuite& paleta, SolicitudesBarraSuperior& s) {
    bool primero = true;
    for (const DestinoEnvio& d : kDestinosEnvio) {
        if (!primero) ImGui::SameLine(0.0f, 4.0f);
        primero = false;
        const velto::RespuestaWidget r = velto::boton_icono_texto(glifo(d.glifo), d.texto, d.color, paleta);
        ayuda(r, d.ayuda);
        // A click is recorded and nothing more. The program is started or the table sent after
        // drawing, in aplicar_solicitudes_barra_superior().
        if (!r.clic) continue;
        // The null test is needed because a string_view must not be built from a null pointer. The
        // views point at string literals, so they stay valid after this function returns.
        s.enviar_a = DestinoPrograma{d.id_programa, d.nombre ? std::optional<std::string_view>(d.nombre)
                                                             : std::nullopt};
    }
}

float ancho_barra_enviar_a() {
    float ancho = 0.0f;
    for (const DestinoEnvio& d : kDestinosEnvio) ancho += ancho_boton_icono_texto(d.texto) + 4.0f;
    // The loop adds a 4 px gap after each button, one too many, so 4 is taken off; 12 is the
    // frame's inner margin, 6 on either side. Five buttons totalling 300 px give 300 + 20 - 4 + 12
    // = 328. Changing the gap in barra_enviar_a() or margen_interior means changing this sum.
    return ancho - 4.0f + 12.0f;
}

// The right-hand controls, from the right edge inwards; gives their left edge.
float controles_barra_titulo(const velto::PaletaSuite& paleta, bool maximizada, SolicitudesBarraSuperior& s,
                             float derecha, float y) {
    velto::DesdeLaDerecha fila(derecha, y, 6.0f);
    // siguiente() is given the width of the control drawn right after it, since a row built from
    // the right must know a control's width to find its left edge. Calls and controls therefore
    // stay paired and in right-to-left order.
    fila.siguiente(velto::kAnchoBotonesVentana);
    s.ventana = velto::botones_ventana(paleta, maximizada, "Cerrar Velto Planca");
    fila.siguiente(1.0f, 8.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The divider goes straight to the draw list and takes no layout space; the 1 px step above
    // reserved its place.
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 3.0f), ImVec2(p.x, p.y + 21.0f), paleta.borde.u32());
    fila.siguiente(24.0f, 8.0f);
    if (velto::boton_solo_icono(glifo(47), "Guías de uso y documentación en Velto Marvo (F1)", kAcentoPlanca, true,
                                paleta)
            .clic) {
        s.comando = ComandoBarra::Ayuda;
    }
    fila.siguiente(24.0f);
    if (velto::boton_solo_icono(glifo(20), "Cambiar tema claro/oscuro", paleta.acento_secundario, true, paleta).clic) {
        s.comando = ComandoBarra::AlternarTema;
    }
    // The send-to bar in its frame.
    fila.siguiente(ancho_barra_enviar_a(), 10.0f);
    velto::MarcoTarjeta marco;
    marco.relleno = paleta.fondo_control;
    marco.color_borde = paleta.borde;
    marco.radio = 6.0f;
    // Counted twice in ancho_barra_enviar_a(), once for each side, so both must change together.
    marco.margen_interior = 6.0f;
    marco.margen_vertical = 2.0f;
    velto::comenzar_marco(marco);
    barra_enviar_a(paleta, s);
    velto::terminar_marco();
    // The last control placed is the leftmost, so the row's position is now the limit for the
    // title texts.
    return fila.x();
}

}  // namespace

// Prefers the file's name and falls back to the form's own name when there is no path or the path
// yields no name. A changed document reads, for example, "ventas.vplc • Sin guardar".
std::string etiqueta_documento(const AppFormularios& app) {
    std::string etiqueta;
    if (app.ruta_actual) etiqueta = tabro::nombre_archivo_unicode(*app.ruta_actual).value_or(std::string());
    // The row shows one line of the name at most: a long name is not copied whole.
    if (etiqueta.empty()) etiqueta = velto::parte_visible(app.proyecto.plantilla.nombre, 12.0f);
    if (app.sin_guardar) etiqueta += " • Sin guardar";
    return etiqueta;
}

// Takes the application as const: drawing changes no document state, and clicks leave in the
// returned record to be applied afterwards.
SolicitudesBarraSuperior mostrar_barra_superior(const AppFormularios& app, velto::ContextoVentana& ventana,
                                                const velto::PaletaSuite& paleta) {
    SolicitudesBarraSuperior solicitudes;
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetWindowWidth();
    ImDrawList* lista = ImGui::GetWindowDrawList();
    // The toolbar's height is known only once drawn: a channel split puts the fill under it.
    ImDrawListSplitter capas;
    // Widgets are drawn into channel 1 now and the background into channel 0 later. Merging puts
    // channel 0 first, so the fill ends up underneath although it was drawn last.
    capas.Split(lista, 2);
    capas.SetCurrentChannel(lista, 1);

    // 1. Title row: the controls on the right first, the left part cut where they begin.
    const float y_fila = a.y + 8.0f;
    // The controls' left edge less 12 px of air. The 26 px controls sit (30 - 26) / 2 = 2 px below
    // the row's top.
    const float limite = controles_barra_titulo(paleta, ventana.maximizada.value_or(false), solicitudes,
                                                a.x + ancho - 12.0f, y_fila + (kAltoFilaTitulo - 26.0f) * 0.5f) -
                         12.0f;
    // Keeps the horizontal position and replaces the vertical one. It must run after SameLine(),
    // which sets the cursor's height again.
    auto centrado = [&](float alto_item) {
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, y_fila + (kAltoFilaTitulo - alto_item) * 0.5f));
    };
    ImGui::SetCursorScreenPos(ImVec2(a.x + 12.0f, y_fila));
    const ImVec2 logo(a.x + 12.0f, y_fila + (kAltoFilaTitulo - 22.0f) * 0.5f);
    velto::pintar_icono_modulo(lista, logo, ImVec2(logo.x + 22.0f, logo.y + 22.0f), velto::TipoModuloSuite::Planca);
    // The logo was painted at fixed coordinates and moved no cursor, so this empty item takes up
    // its width for the texts that follow.
    ImGui::Dummy(ImVec2(22.0f, kAltoFilaTitulo));
    ImGui::SameLine(0.0f, 6.0f);
    centrado(velto::medir_texto("Ag", 15.0f, EstiloFuente::Negrita).y);
    velto::texto_estilo("Velto Planca", 15.0f, EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine();
    centrado(velto::medir_texto("Ag", 11.5f).y);
    velto::texto_estilo("Vudiv Velto", 11.5f, EstiloFuente::Normal, acento_texto(kAcentoPlanca, paleta.fondo_panel),
                        false);
    ImGui::SameLine(0.0f, 10.0f);
    const ImVec2 s = ImGui::GetCursorScreenPos();
    lista->AddLine(ImVec2(s.x, y_fila + 6.0f), ImVec2(s.x, y_fila + kAltoFilaTitulo - 6.0f), paleta.borde.u32());
    ImGui::Dummy(ImVec2(1.0f, 1.0f));
    ImGui::SameLine(0.0f, 10.0f);
    const float ancho_etiqueta = limite - ImGui::GetCursorScreenPos().x;
    // With 24 px or less left the label is dropped, as a cut name would hardly show a letter.
    // Otherwise it is shortened to the free width, so it cannot run under the controls on the
    // right.
    if (ancho_etiqueta > 24.0f) {
        centrado(velto::medir_texto("Ag", 12.0f).y);
        velto::texto_estilo(velto::cortar_texto_a_ancho(etiqueta_documento(app), ancho_etiqueta, 12.0f), 12.0f,
                            EstiloFuente::Normal, paleta.texto_suave, false);
    }

    // 2. Toolbar row, 6 px below.
    ImGui::SetCursorScreenPos(ImVec2(a.x + 12.0f, y_fila + kAltoFilaTitulo + 6.0f));
    // The toolbar may take several rows. Grouping it makes it one item, whose lower edge gives the
    // panel's height just below.
    ImGui::BeginGroup();
    mostrar_barra_herramientas(app, paleta, solicitudes);
    ImGui::EndGroup();
    // Known only now, after drawing. A toolbar ending at y = 68 puts the panel's lower edge at 76,
    // where the background and the central panel meet.
    const float fin = ImGui::GetItemRectMax().y + 8.0f;

    capas.SetCurrentChannel(lista, 0);
    const ImVec2 b(a.x + ancho, fin);
    lista->AddRectFilled(a, b, paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, b.y - 0.5f), ImVec2(b.x, b.y - 0.5f), paleta.borde.u32());
    // The whole panel moves the window and a double click on it toggles maximised; its
    // buttons lie on top and take their own clicks.
    capas.Merge(lista);
    velto::zona_arrastre_ventana(ventana, a, b, "planca_drag_bar");
    // The drag zone was an item too and moved the cursor, so the position is set to the panel's
    // lower edge again.
    ImGui::SetCursorScreenPos(ImVec2(a.x, b.y));
    // An empty item makes ImGui count this position as part of the window's content; moving the
    // cursor alone does not.
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    // The empty item advanced the cursor by the item spacing. Setting it back lets the next panel
    // start flush with this one, without a gap.
    ImGui::SetCursorScreenPos(ImVec2(a.x, b.y));
    return solicitudes;
}

void mostrar_barra_herramientas(const AppFormularios& app, const velto::PaletaSuite& paleta,
                                SolicitudesBarraSuperior& s) {
    // Matches the 12 px margin the toolbar starts with on the left.
    const float derecha = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - 12.0f;
    velto::FilaEnvuelta fila(derecha);
    // Draws one of the two mode switches and tells whether it was clicked. The width is the text
    // plus 6 px on either side.
    auto selector = [&](const std::string& texto, bool seleccionado, const char* id) {
        const ImVec2 tam = velto::medir_texto(texto, 13.0f, EstiloFuente::Negrita);
        fila.siguiente(tam.x + 12.0f);
        // Read before the Selectable, which moves the cursor on; the text is then painted over it
        // at this position.
        const ImVec2 p = ImGui::GetCursorScreenPos();
        // The id starts with ## so ImGui shows no label of its own. It also stays the same while
        // the field count in the visible text changes, which keeps the widget's identity.
        const bool clic = ImGui::Selectable(id, seleccionado, 0, ImVec2(tam.x + 12.0f, 24.0f));
        velto::dibujar_texto(ImGui::GetWindowDrawList(), ImVec2(p.x + 6.0f, p.y + (24.0f - tam.y) * 0.5f), texto, 13.0f,
                             EstiloFuente::Negrita,
                             seleccionado ? acento_texto(kAcentoPlanca, paleta.fondo_panel) : paleta.texto);
        return clic;
    };
    if (selector("Captura Guiada", !app.modo_diseno, "##captura_guiada")) s.comando = ComandoBarra::IrACaptura;
    if (selector(fmt::format("Estudio Visual ({})", app.proyecto.plantilla.campos.size()), app.modo_diseno,
                 "##estudio_visual")) {
        // A click on the mode already active is recorded as well, so the designer's options text
        // is reloaded then too.
        s.comando = ComandoBarra::IrADisenador;
    }
    fila.siguiente(9.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 4.0f, p.y + 3.0f), ImVec2(p.x + 4.0f, p.y + 21.0f),
                                        paleta.borde.u32());
    // Reserves the 9 px announced above for the divider, which was drawn without taking layout
    // space.
    ImGui::Dummy(ImVec2(9.0f, 24.0f));

    struct Comando {
        const char* texto;
        int glifo;
        velto::ColorRgba color;
        const char* ayuda;
        ComandoBarra comando;
    };
    // Built on each call because one colour comes from the current palette and follows the theme.
    // The order here is the order on screen.
    const std::array<Comando, 9> comandos = {{
        {"En blanco", 0, kAcentoPlanca, nullptr, ComandoBarra::EnBlanco},
        {"Plantillas", 45, kAcentoPlanca, nullptr, ComandoBarra::Plantillas},
        {"Abrir / Importar", 1, kAcentoPlanca, nullptr, ComandoBarra::Abrir},
        {"Importar CSV", 1, kAcentoPlanca, "Importa respuestas desde un CSV alineando columnas con este formulario",
         ComandoBarra::ImportarCsv},
        {"Guardar .vplc", 2, kAcentoPlanca, nullptr, ComandoBarra::Guardar},
        {"Guardar como", 46, paleta.texto_suave, nullptr, ComandoBarra::GuardarComo},
        {"Exportar tabla", 5, velto::kVerdeSuite, nullptr, ComandoBarra::ExportarTabla},
        {"Exportar HTML", 32, kAcentoPlanca,
         "Exporta este formulario o encuesta como página HTML5 interactiva 100% offline", ComandoBarra::ExportarHtml},
        {"Auditar registros", 17, kAcentoPlanca, nullptr, ComandoBarra::AuditarRegistros},
    }};
    for (const Comando& c : comandos) {
        // The width is given before the button is drawn, so the row can settle its place against
        // the right limit first.
        fila.siguiente(ancho_boton_icono_texto(c.texto));
        const velto::RespuestaWidget r = velto::boton_icono_texto(glifo(c.glifo), c.texto, c.color, paleta);
        ayuda(r, c.ayuda);
        // Written into the same field as the title controls and mode switches, so a later click in
        // one frame would replace an earlier one.
        if (r.clic) s.comando = c.comando;
    }
}

void mostrar_barra_estado(const AppFormularios& app, const velto::PaletaSuite& paleta) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    velto::barra_estado_con_marca(
        a, ImVec2(a.x + ImGui::GetWindowWidth(), a.y + kAltoBarraEstado), app.estado,
        app.estado_es_error ? velto::kRojoSuite : acento_texto(kAcentoPlanca, paleta.fondo_panel), paleta);
    // The bar is painted at absolute coordinates, so its height is reserved here. The frame takes
    // the same kAltoBarraEstado off the central panel's height, which leaves exactly this strip
    // free.
    ImGui::Dummy(ImVec2(0.0f, kAltoBarraEstado));
}

}  // namespace planca_ui
