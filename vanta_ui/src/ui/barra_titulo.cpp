// The title-bar row: the program's logo and name, open, save and reload, the document
// label, and at the right end the window buttons, the light/dark switch, help, shortcuts
// and the hand-off to the sheet program. The window buttons answer at once through the
// window context; the commands are recorded for the frame to apply.
#include <imgui.h>

#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace vanta_ui {

namespace {

using velto::EstiloFuente;

using velto::glifo;

// From the right edge leftwards; gives the group's left edge.
float controles_ventana_titulo(AppTablero& app, const velto::PaletaSuite& paleta, bool maximizada,
                               velto::ContextoVentana& ventana, float derecha, float y, SolicitudesBarraTitulo& s) {
    using C = ComandoBarraTitulo;
    // Items are placed in call order from right to left, so moving a call moves its button on
    // screen. The second argument of siguiente, where present, is the gap before that item.
    velto::DesdeLaDerecha fila(derecha, y);
    fila.siguiente(velto::kAnchoBotonesVentana);
    velto::aplicar_accion_boton_ventana(ventana, velto::botones_ventana(paleta, maximizada, "Cerrar Velto Vanta"),
                                        maximizada);
    fila.siguiente(1.0f, 6.0f);
    // The divider goes straight to the draw list at the place siguiente has just set. It runs from
    // 3 to 21, which leaves 3 points free at both ends of the 24-point row.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 3.0f), ImVec2(p.x, p.y + 21.0f), paleta.borde.u32());
    fila.siguiente(24.0f, 6.0f);
    // config is dereferenced without a check, so it must be set before the bar is drawn.
    const bool oscuro = app.config->tema == velto::TemaSuite::Oscuro;
    if (velto::boton_solo_icono(glifo(20), oscuro ? "Cambiar a tema claro" : "Cambiar a tema oscuro",
                                paleta.acento_secundario, true, paleta)
            .clic) {
        s.comando = C::AlternarTema;
    }
    fila.siguiente(24.0f);
    if (velto::boton_solo_icono(glifo(47), "Centro de Ayuda y Guías Prácticas en Velto Marvo (F1)", kAcentoVanta, true,
                                paleta)
            .clic) {
        s.comando = C::AbrirAyuda;
    }
    fila.siguiente(24.0f);
    if (velto::boton_solo_icono(glifo(21), "Ver atajos de teclado", paleta.texto_suave, true, paleta).clic) {
        // Unlike its neighbours this button writes to app directly, so the frame finds no command
        // for it in s.
        app.mostrar_atajos = true;
    }
    // Without a table the button is left out rather than greyed. The group's left edge then lies
    // further right and the document label gains that room.
    if (app.tabla_efectiva) {
        // The width is worked out from the same text the button shows below. Change both together,
        // or the button no longer fits the place reserved for it.
        fila.siguiente(ancho_boton_icono_texto("Editar en Velto Tabro"));
        const velto::RespuestaWidget r =
            velto::boton_icono_texto(glifo(38), "Editar en Velto Tabro", velto::kVerdeSuite, paleta);
        if (r.encima) ImGui::SetTooltip("Guarda e inicia Velto Tabro con esta sesión .vtbr");
        if (r.clic) s.comando = C::EditarEnTabro;
    }
    return fila.x();
}

}  // namespace

// The project's file name comes first, then the table's own file name if it is not empty, then the
// fixed text. Unsaved changes add an asterisk in all three cases, as in "ventas.vtbr *".
std::string etiqueta_documento(const AppTablero& app) {
    std::optional<std::string> nombre;
    if (app.ruta_proyecto) nombre = tabro::nombre_archivo_unicode(*app.ruta_proyecto);
    if (!nombre && app.tabla_efectiva && !app.tabla_efectiva->nombre_archivo.empty()) {
        nombre = app.tabla_efectiva->nombre_archivo;
    }
    std::string r = nombre.value_or("Sin datos cargados");
    if (app.cambios_sin_guardar) r += " *";
    return r;
}

SolicitudesBarraTitulo mostrar_barra_titulo(AppTablero& app, velto::ContextoVentana& ventana,
                                            const velto::PaletaSuite& paleta) {
    using C = ComandoBarraTitulo;
    SolicitudesBarraTitulo s;
    // A maximised state that is not known yet counts as not maximised.
    const bool maximizada = ventana.maximizada.value_or(false);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b(a.x + ImGui::GetContentRegionAvail().x, a.y + kAltoBarraTitulo);
    ImDrawList* lista = ImGui::GetWindowDrawList();
    // The background is painted before the buttons and texts so that they come out on top of it.
    lista->AddRectFilled(a, b, paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, b.y - 0.5f), ImVec2(b.x, b.y - 0.5f), paleta.borde.u32());
    // The whole bar moves the window; its buttons lie on top and take their own clicks.
    velto::zona_arrastre_ventana(ventana, a, b, "##arrastre_vanta");

    // The right-hand group first: the document label is cut where it begins.
    const float y_botones = a.y + (kAltoBarraTitulo - 24.0f) * 0.5f;
    const float limite = controles_ventana_titulo(app, paleta, maximizada, ventana, b.x - 10.0f, y_botones, s) - 12.0f;

    // Changes the height of the cursor and keeps its x. Call it after SameLine, which puts the
    // cursor back at the height of the previous item.
    auto centrado = [&](float alto_item) {
        ImGui::SetCursorScreenPos(
            ImVec2(ImGui::GetCursorScreenPos().x, a.y + (kAltoBarraTitulo - alto_item) * 0.5f));
    };
    // The right-hand group has moved the cursor, so the left side starts from an absolute
    // position.
    ImGui::SetCursorScreenPos(ImVec2(a.x + 10.0f, a.y + (kAltoBarraTitulo - 22.0f) * 0.5f));
    const ImVec2 logo = ImGui::GetCursorScreenPos();
    velto::pintar_icono_modulo(lista, logo, ImVec2(logo.x + 22.0f, logo.y + 22.0f), velto::TipoModuloSuite::Vanta);
    // Painting on the draw list does not advance the layout. This Dummy takes up the logo's 22 x
    // 22 points so that SameLine continues to its right.
    ImGui::Dummy(ImVec2(22.0f, 22.0f));
    ImGui::SameLine(0.0f, 4.0f);
    // "Ag" has a tall letter and a descender, so its height serves to centre the line whatever the
    // text is.
    centrado(velto::medir_texto("Ag", 14.5f, EstiloFuente::Negrita).y);
    velto::texto_estilo("Velto Vanta", 14.5f, EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine();
    centrado(velto::medir_texto("Ag", 11.0f).y);
    velto::texto_estilo("BI & Dashboards", 11.0f, EstiloFuente::Normal, kAcentoVanta, false);
    separador_vertical(paleta, 6.0f, a.y + (kAltoBarraTitulo - 24.0f) * 0.5f);

    const bool con_tabla = app.tabla_efectiva.has_value();
    centrado(24.0f);
    if (velto::boton_solo_icono(glifo(1), "Abrir proyecto .vtbr, .vdsh o CSV/Excel (Ctrl+O)", velto::kGlifoAbrir, true,
                                paleta)
            .clic) {
        s.comando = C::Abrir;
    }
    ImGui::SameLine();
    // Save and reload pass con_tabla where open passes true, since opening is how a table gets
    // here in the first place.
    if (velto::boton_solo_icono(glifo(2), "Guardar tablero / proyecto (Ctrl+S)", velto::kGlifoGuardar, con_tabla,
                                paleta)
            .clic) {
        s.comando = C::Guardar;
    }
    ImGui::SameLine();
    if (velto::boton_solo_icono(glifo(37), "Recargar datos de origen sin perder diseño (F5)", velto::kGlifoRecargar,
                                con_tabla, paleta)
            .clic) {
        s.comando = C::Recargar;
    }
    separador_vertical(paleta, 6.0f, a.y + (kAltoBarraTitulo - 24.0f) * 0.5f);
    // Room between the cursor and the right-hand group: with limite at 700 and the cursor at 320
    // the label may take 380 points. At 24 or less no label is drawn.
    const float ancho = limite - ImGui::GetCursorScreenPos().x;
    if (ancho > 24.0f) {
        centrado(velto::medir_texto("Ag", 12.0f).y);
        velto::texto_estilo(velto::cortar_texto_a_ancho(etiqueta_documento(app), ancho, 12.0f), 12.0f,
                            EstiloFuente::Normal, paleta.texto_suave, false);
    }
    ImGui::SetCursorScreenPos(ImVec2(a.x, b.y));
    // The empty item makes ImGui count the moved cursor in the window's content size. It also
    // advances the cursor by the item spacing, so the position is set again afterwards.
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    ImGui::SetCursorScreenPos(ImVec2(a.x, b.y));
    return s;
}

}  // namespace vanta_ui
