// The top bar: drag zone, title row with the document label and the title-bar controls
// (window buttons, help, theme switch, suite hand-off group), and the toolbar row under it.
// What is clicked is recorded.
#include <imgui.h>

#include <array>

#include "cotra_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/barra_estado.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_servicios/modulos.hpp"

namespace cotra_ui {

namespace {

constexpr float kMargenX = 12.0f;
constexpr float kMargenY = 8.0f;
constexpr float kAltoFilaTitulo = 26.0f;
constexpr float kTamEtiquetaBoton = 12.5f;

// The module supplies the button's ImGui id, its colour and the target of the hand-off, so each
// module can appear only once in the group.
struct AccesoSuite {
    velto::IconoSuite glifo;
    const char* etiqueta;
    velto::TipoModuloSuite modulo;
    const char* ayuda;
    bool con_diferencias;  // false: the program starts without a document
};
// Left to right as they read in the title row.
constexpr std::array<AccesoSuite, 4> kAccesos = {{
    {static_cast<velto::IconoSuite>(38), "Marvo", velto::TipoModuloSuite::Marvo, "Volver a Velto Marvo", false},
    {static_cast<velto::IconoSuite>(0), "Tabro", velto::TipoModuloSuite::Tabro, "Abrir diferencias en Velto Tabro",
     true},
    {static_cast<velto::IconoSuite>(44), "Dossa", velto::TipoModuloSuite::Dossa,
     "Enviar tabla de diferencias a Velto Dossa", true},
    {static_cast<velto::IconoSuite>(14), "Planca", velto::TipoModuloSuite::Planca, "Abrir Velto Planca", false},
}};

float ancho_boton_texto(std::string_view etiqueta) {
    return velto::tamano_boton_icono_texto(velto::medir_texto(etiqueta, kTamEtiquetaBoton)).x;
}

// Takes 13 pixels across: a gap of 6, the line and another 6. ancho_controles_titulo counts on
// that total. The draw list does not move the cursor, so the Dummy reserves the space. The cursor
// is left on the same line for the next item.
void separador_vertical(float alto, const velto::PaletaSuite& paleta) {
    ImGui::SameLine(0.0f, 6.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 2.0f), ImVec2(p.x, p.y + alto - 2.0f), paleta.borde.u32());
    ImGui::Dummy(ImVec2(1.0f, alto));
    ImGui::SameLine(0.0f, 6.0f);
}

// A saved project shows its file name, such as "ventas.vctr • Sin guardar" with changes pending.
// Without a path, or if no name can be taken from it, the project's own name stays.
std::string etiqueta_documento(const AppComparador& app) {
    std::string nombre = app.proyecto.nombre;
    if (app.ruta_proyecto) {
        if (auto n = nombre_archivo_ruta(*app.ruta_proyecto)) nombre = std::move(*n);
    }
    if (app.sin_guardar) nombre += " • Sin guardar";
    return nombre;
}

// The 12 is the frame's inner margin, 6 on each side. With four buttons of 70 and a spacing of 8,
// the result is 12 + 280 + 24 = 316.
float ancho_grupo_accesos() {
    float ancho = 12.0f;
    for (const AccesoSuite& a : kAccesos) ancho += ancho_boton_texto(a.etiqueta);
    return ancho + ImGui::GetStyle().ItemSpacing.x * static_cast<float>(kAccesos.size() - 1);
}

// Width of the title-bar controls, laid out from the right edge.
float ancho_controles_titulo() {
    // The terms repeat, in order, what controles_barra_titulo places: group, theme button, help
    // button, separator and window buttons. For a group of 316 and a spacing of 8 that is 399 plus
    // the window buttons. A control added there must be added here, or the row runs past the right
    // margin.
    const float espacio = ImGui::GetStyle().ItemSpacing.x;
    return ancho_grupo_accesos() + espacio + 6.0f + 24.0f + espacio + 24.0f + 13.0f + velto::kAnchoBotonesVentana;
}

}  // namespace

// Draws from the current cursor position, which the caller must set so that the row ends at the
// right margin. Commands and hand-offs are recorded only on a click.
void controles_barra_titulo(const velto::PaletaSuite& paleta, bool maximizada, SolicitudesBarraSuperior& s) {
    const ImGuiStyle& estilo = ImGui::GetStyle();
    const float ancho_grupo = ancho_grupo_accesos();

    // Hand-off group in its frame.
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 g0 = ImGui::GetCursorScreenPos();
    // The text height plus 8, but at least 24: a text of 14 gives 24, one of 18 gives 26.
    const float alto_boton = std::max(velto::medir_texto("Ag", kTamEtiquetaBoton).y + 8.0f, 24.0f);
    // The frame is painted before the buttons because ImGui draws in call order; painted later, it
    // would cover them.
    lista->AddRectFilled(ImVec2(g0.x, g0.y - 2.0f), ImVec2(g0.x + ancho_grupo, g0.y + alto_boton + 2.0f),
                         paleta.fondo_control.u32(), 6.0f);
    lista->AddRect(ImVec2(g0.x, g0.y - 2.0f), ImVec2(g0.x + ancho_grupo, g0.y + alto_boton + 2.0f), paleta.borde.u32(),
                   6.0f);
    ImGui::SetCursorScreenPos(ImVec2(g0.x + 6.0f, g0.y));
    for (std::size_t i = 0; i < kAccesos.size(); ++i) {
        const AccesoSuite& a = kAccesos[i];
        if (i > 0) ImGui::SameLine();
        // The id is passed as a begin and end pair because a string_view need not end in a null
        // character.
        const std::string_view id = velto::id_programa(a.modulo);
        ImGui::PushID(id.data(), id.data() + id.size());
        const velto::RespuestaWidget r =
            velto::boton_icono_texto(a.glifo, a.etiqueta, velto::color_modulo(a.modulo), paleta);
        ImGui::PopID();
        if (r.encima) ImGui::SetTooltip("%s", a.ayuda);
        if (r.clic) s.acceso = AccesoPrograma{a.modulo, a.con_diferencias};
    }
    // The extra 6 crosses the frame's right inner margin before the normal gap begins.
    ImGui::SameLine(0.0f, estilo.ItemSpacing.x + 6.0f);
    if (velto::boton_solo_icono(static_cast<velto::IconoSuite>(20), "Cambiar tema claro/oscuro", paleta.acento_secundario,
                                true, paleta)
            .clic) {
        s.comando = ComandoBarra::AlternarTema;
    }
    ImGui::SameLine();
    if (velto::boton_solo_icono(velto::IconoSuite::Ayuda, "Guías de uso y documentación en Velto Marvo (F1)",
                                kColorModulo, true, paleta)
            .clic) {
        s.comando = ComandoBarra::Ayuda;
    }
    separador_vertical(24.0f, paleta);
    // Assigned on each frame, clicked or not, unlike the command and the hand-off.
    s.ventana = velto::botones_ventana(paleta, maximizada, "Cerrar Velto Cotra");
}

// Draws both rows and returns what was clicked without acting on it. The bar's height is known
// only at the end, so it is stored in app for the next frame.
SolicitudesBarraSuperior mostrar_barra_superior(AppComparador& app, velto::ContextoVentana& ventana,
                                                const velto::PaletaSuite& paleta) {
    SolicitudesBarraSuperior s;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetWindowWidth();
    // The background is painted under the content once its height is known.
    lista->ChannelsSplit(2);
    // ImGui merges channel 1 above channel 0, so content goes here and channel 0 stays free for
    // the background.
    lista->ChannelsSetCurrent(1);
    // The whole bar, toolbar row included, moves and maximises the window; its height is the
    // last frame's, the title row's before the first. The controls drawn on it keep their clicks.
    const float alto_zona = app.alto_barra_superior > 0.0f ? app.alto_barra_superior : kMargenY + kAltoFilaTitulo;
    velto::zona_arrastre_ventana(ventana, a, ImVec2(a.x + ancho, a.y + alto_zona), "cotra_drag_bar");
    // An unknown window state counts as not maximised.
    const bool maximizada = ventana.maximizada.value_or(false);

    // Title row.
    ImGui::SetCursorScreenPos(ImVec2(a.x + kMargenX, a.y + kMargenY));
    const ImVec2 icono = ImGui::GetCursorScreenPos();
    velto::pintar_icono_modulo(lista, ImVec2(icono.x, icono.y + 2.0f), ImVec2(icono.x + 22.0f, icono.y + 24.0f),
                               velto::TipoModuloSuite::Cotra);
    // The icon is painted straight onto the draw list, so this item is what gives SameLine
    // something to follow.
    ImGui::Dummy(ImVec2(22.0f, kAltoFilaTitulo));
    ImGui::SameLine(0.0f, 6.0f);
    auto centrado = [&](float tam) {
        const float h = velto::medir_texto("Ag", tam).y;
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, a.y + kMargenY + (kAltoFilaTitulo - h) * 0.5f));
    };
    // The controls keep their place at the right edge; the texts before them give way.
    const float x_controles = std::max(a.x + kMargenX, a.x + ancho - kMargenX - ancho_controles_titulo());
    centrado(15.0f);
    velto::texto_estilo("Velto Cotra", 15.0f, velto::EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine(0.0f, 8.0f);
    constexpr std::string_view kEditor = "Vudiv Velto · Auditoría offline";
    const float ancho_editor = velto::medir_texto(kEditor, 11.5f).x;
    // The tagline is the first text to go: it needs its own width plus 120 pixels left over for
    // the separator and the document name. From x 150 with a width of 180, the controls must start
    // beyond 450.
    if (ImGui::GetCursorScreenPos().x + ancho_editor + 120.0f < x_controles) {
        centrado(11.5f);
        velto::texto_estilo(kEditor, 11.5f, velto::EstiloFuente::Normal, kColorModulo, false);
        ImGui::SameLine();
    }
    // centrado left the cursor lowered for the text, and the separator spans the full row, so y
    // returns to the row's top.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, a.y + kMargenY));
    separador_vertical(kAltoFilaTitulo, paleta);
    centrado(12.0f);
    // What remains before the controls, less a gap of 8. A longer name is cut to fit, and at 24
    // pixels or less it is left out.
    const float ancho_documento = x_controles - ImGui::GetCursorScreenPos().x - 8.0f;
    if (ancho_documento > 24.0f) {
        velto::texto_estilo(velto::cortar_texto_a_ancho(etiqueta_documento(app), ancho_documento, 12.0f), 12.0f,
                            velto::EstiloFuente::Normal, paleta.texto_suave, false);
    }
    // Placed by absolute position, so the length of the texts does not shift the controls.
    ImGui::SetCursorScreenPos(ImVec2(x_controles, a.y + kMargenY + 1.0f));
    controles_barra_titulo(paleta, maximizada, s);

    // Toolbar row.
    ImGui::SetCursorScreenPos(ImVec2(a.x + kMargenX, a.y + kMargenY + kAltoFilaTitulo + 6.0f));
    // Shares the command field with the title controls and runs after them, so a click here would
    // replace theirs.
    mostrar_barra_herramientas(paleta, s.comando);
    // The cursor already includes the spacing after the last item, so it is taken off and the
    // bottom margin added. With the bar at 0, one row of 24 starting at 40 and a spacing of 4, the
    // cursor is at 68 and fin is 72.
    const float fin = ImGui::GetCursorScreenPos().y + kMargenY - ImGui::GetStyle().ItemSpacing.y;
    app.alto_barra_superior = fin - a.y;

    velto::cerrar_fondo_barra(lista, a, ancho, fin, paleta);
    return s;
}

// Anchored to the window's bottom edge rather than to the cursor. AppComparador::actualizar
// reserves this same height plus one pixel, so the two formulas must change together.
void mostrar_barra_estado(const AppComparador& app, const velto::PaletaSuite& paleta) {
    const float alto = velto::medir_texto("Ag", 11.5f).y + 10.0f;
    const ImVec2 a(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y + ImGui::GetWindowHeight() - alto);
    velto::barra_estado_con_marca(a, ImVec2(a.x + ImGui::GetWindowWidth(), a.y + alto), app.mensaje_estado,
                                  app.estado_es_error ? velto::kRojoSuite : kColorModulo, paleta);
}

}  // namespace cotra_ui
