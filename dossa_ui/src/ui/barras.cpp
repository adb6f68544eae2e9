// The top bar (brand, document commands, title, hand-off and window controls), the tool
// bar's document row and the status bar. The bars record what was clicked.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "dossa_ui/paneles.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/barra_estado.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_servicios/modulos.hpp"
#include "velto_ui_common/tema.hpp"

namespace dossa_ui {

namespace {

// Size at which icon button labels are measured ahead of layout and at which "Paquete Completo" is
// drawn. The wrap tests and the room kept for the right group rest on it, so a change here moves
// where rows break.
constexpr float kTamEtiquetaBoton = 12.5f;

using velto::glifo;

// Continues the current line, so an item must come before it. It takes 6 + 1 + 6 = 13 pixels
// across, the 13 that ancho_grupo_derecho adds for it; change the two together.
void separador_vertical(float alto, const PaletaDiseno& paleta) {
    ImGui::SameLine(0.0f, 6.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 2.0f), ImVec2(p.x, p.y + alto - 2.0f), paleta.borde.u32());
    // AddLine only paints. The dummy gives the line its place in the layout, so the next item
    // starts beyond it.
    ImGui::Dummy(ImVec2(1.0f, alto));
    ImGui::SameLine(0.0f, 6.0f);
}

// Gives the width before the button exists, which lets a row decide on wrapping and the top bar
// reserve room from the right.
float ancho_boton_texto(std::string_view etiqueta) {
    return velto::tamano_boton_icono_texto(velto::medir_texto(etiqueta, kTamEtiquetaBoton)).x;
}

// Right to left as they are laid out, each button in the program's own colour.
constexpr velto::TipoModuloSuite kDestinos[] = {velto::TipoModuloSuite::Vanta, velto::TipoModuloSuite::Tabro};

// Width the right group takes.
float ancho_grupo_derecho(bool con_tabla) {
    const float espacio = ImGui::GetStyle().ItemSpacing.x;
    // Window buttons, the 13 pixel separator and three 24 pixel icons with one item spacing each.
    // With a spacing of 8 that is 13 + 3 * 32 = 109 pixels besides the window buttons. A button
    // added to grupo_derecho has to be added here too, or the group runs past the bar's margin.
    float ancho = velto::kAnchoBotonesVentana + 13.0f + 3.0f * (24.0f + espacio);
    // Mirrors the table test in grupo_derecho: the hand-off buttons take up room only when they
    // are drawn.
    if (con_tabla) {
        for (const velto::TipoModuloSuite d : kDestinos) ancho += ancho_boton_texto(velto::titulo(d)) + espacio;
    }
    return ancho;
}

// Clicks go into `s` for the caller to act on; the one thing changed directly in `app` is the flag
// that shows the shortcuts. Callers place the cursor first, since the group starts wherever it
// stands.
void grupo_derecho(AppReportes& app, const PaletaDiseno& paleta, bool maximizada, SolicitudesBarraSuperior& s) {
    // Laid out left to right in the reverse of the order they read from the right edge.
    if (app.tabla) {
        // kDestinos holds Vanta, then Tabro, so the reverse walk draws Tabro first and Vanta ends
        // up nearer the right edge.
        for (auto it = std::rbegin(kDestinos); it != std::rend(kDestinos); ++it) {
            const std::string_view id = velto::id_programa(*it);
            // The id is passed as a begin and end pair because a string_view need not end in a
            // null character.
            ImGui::PushID(id.data(), id.data() + id.size());
            if (velto::boton_icono_texto(glifo(38), velto::titulo(*it), velto::color_modulo(*it), paleta).clic) {
                s.enviar_a = *it;
            }
            ImGui::PopID();
            ImGui::SameLine();
        }
    }
    if (velto::boton_solo_icono(glifo(21), "Ver atajos de teclado", paleta.texto_suave, true, paleta).clic) {
        app.mostrar_atajos = true;
    }
    ImGui::SameLine();
    if (velto::boton_solo_icono(glifo(47), "Centro de Ayuda y Guías Prácticas en Velto Marvo (F1)", kAcento, true,
                                paleta)
            .clic) {
        s.comando = ComandoBarra::Ayuda;
    }
    ImGui::SameLine();
    // The hint names the theme a click leads to, not the current one: with Claro active it offers
    // the dark theme.
    const char* ayuda_tema =
        app.config->tema == velto::TemaSuite::Claro ? "Cambiar a tema oscuro" : "Cambiar a tema claro";
    if (velto::boton_solo_icono(glifo(20), ayuda_tema, paleta.ambar, true, paleta).clic) {
        s.comando = ComandoBarra::AlternarTema;
    }
    separador_vertical(24.0f, paleta);
    // Assigned on each call, clicked or not, unlike the command and the destination, which are set
    // only by a click.
    s.ventana = velto::botones_ventana(paleta, maximizada, "Cerrar Velto Dossa");
}

}  // namespace

// Counts the visible blocks only. Five blocks with two hidden, on a vertical page, give "3
// secciones activas  |  Vertical (Carta)".
std::string texto_secciones_activas(const dossa::PlantillaVdss& plantilla) {
    const auto n = std::count_if(plantilla.bloques.begin(), plantilla.bloques.end(),
                                 [](const dossa::BloqueReporte& b) { return b.visible; });
    const char* orientacion = plantilla.orientacion == dossa::OrientacionReporte::Horizontal ? "Horizontal (Apaisada)"
                                                                                            : "Vertical (Carta)";
    return std::to_string(n) + " secciones activas  |  " + orientacion;
}

// Lays the bar out from both ends: logo, names and commands from the left, then grupo_derecho at a
// reserved position, with the document title in whatever is left between. The returned requests
// start empty on each call, so a click is reported in the frame it happens and must be handled
// then.
SolicitudesBarraSuperior barra_superior(AppReportes& app, velto::ContextoVentana& ventana,
                                        const PaletaDiseno& paleta) {
    SolicitudesBarraSuperior s;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    // Taken before anything moves the cursor. The later vertical positions are computed from a.y,
    // so the rows don't drift with the height of the items.
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetWindowWidth();
    const ImVec2 b(a.x + ancho, a.y + kAltoBarraSuperior);
    lista->AddRectFilled(a, b, paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, b.y - 0.5f), ImVec2(b.x, b.y - 0.5f), paleta.borde.u32());
    // The whole bar moves the window; its controls stay clickable on top.
    velto::zona_arrastre_ventana(ventana, a, b, "dossa_barra_superior");
    // When the window state is not known it counts as not maximized.
    const bool maximizada = ventana.maximizada.value_or(false);
    // The usable row leaves 4 pixels above and 4 below, which is why positions in the bar start at
    // a.y + 4.
    const float fila = kAltoBarraSuperior - 8.0f;
    // Changes only the cursor's height and keeps its x. SameLine goes back to the height of the
    // line, so this is called again before items of a different height. In a row of 32, an item 22
    // high starts 4 + 5 = 9 pixels below the top of the bar.
    auto centrado = [&](float alto_item) {
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, a.y + 4.0f + (fila - alto_item) * 0.5f));
    };

    ImGui::SetCursorScreenPos(ImVec2(a.x + 10.0f, a.y + 4.0f));
    const ImVec2 logo(ImGui::GetCursorScreenPos().x, a.y + (kAltoBarraSuperior - 22.0f) * 0.5f);
    velto::pintar_icono_modulo(lista, logo, ImVec2(logo.x + 22.0f, logo.y + 22.0f), velto::TipoModuloSuite::Dossa);
    // The logo is painted straight into the draw list, so this dummy keeps its 22 pixels free for
    // it.
    ImGui::Dummy(ImVec2(22.0f, fila));
    ImGui::SameLine(0.0f, 4.0f);
    // "Ag" has both a tall letter and a descender, so the height is that of a full line whatever
    // the real text is.
    centrado(velto::medir_texto("Ag", 14.5f, velto::EstiloFuente::Negrita).y);
    velto::texto_estilo("Velto Dossa", 14.5f, velto::EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine();
    centrado(velto::medir_texto("Ag", 11.0f).y);
    velto::texto_estilo("Reportes & Salidas", 11.0f, velto::EstiloFuente::Normal, kAcento, false);
    ImGui::SameLine();
    // The separator is as tall as the row, so the cursor returns to the row's top from the centred
    // text.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, a.y + 4.0f));
    separador_vertical(fila, paleta);
    centrado(22.0f);
    // Besides the state of the PDF and recompile buttons, this decides how much room the right
    // group reserves.
    const bool con_tabla = app.tabla.has_value();
    if (velto::boton_solo_icono(glifo(1), "Abrir datos o plantilla .vdss (Ctrl+O)", velto::kGlifoAbrir, true, paleta)
            .clic) {
        s.comando = ComandoBarra::Abrir;
    }
    ImGui::SameLine();
    if (velto::boton_solo_icono(glifo(2), "Guardar plantilla .vdss (Ctrl+S)", velto::kGlifoGuardar, true, paleta)
            .clic) {
        s.comando = ComandoBarra::Guardar;
    }
    ImGui::SameLine();
    if (velto::boton_solo_icono(glifo(44), "Exportar documento PDF nativo (Ctrl+P)", kAcento, con_tabla, paleta).clic) {
        s.comando = ComandoBarra::ExportarPdf;
    }
    ImGui::SameLine();
    if (velto::boton_solo_icono(glifo(37), "Recompilar vista previa (F5)", velto::kVerdeSuite, con_tabla, paleta)
            .clic) {
        s.comando = ComandoBarra::Recompilar;
    }
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, a.y + 4.0f));
    separador_vertical(fila, paleta);

    // The right group keeps its place; the document label gives way.
    const float x_derecho = std::max(ImGui::GetCursorScreenPos().x, b.x - 10.0f - ancho_grupo_derecho(con_tabla));
    std::string etiqueta = app.plantilla.titulo;
    if (app.plantilla_modificada) etiqueta += " *";
    const float ancho_etiqueta = x_derecho - ImGui::GetCursorScreenPos().x - 8.0f;
    // With the cursor at 600 and the group at 790 the title gets 790 - 600 - 8 = 182 pixels and is
    // cut to that. At 24 or less it is left out altogether.
    if (ancho_etiqueta > 24.0f) {
        centrado(velto::medir_texto("Ag", 12.0f).y);
        velto::texto_estilo(velto::cortar_texto_a_ancho(etiqueta, ancho_etiqueta, 12.0f), 12.0f,
                            velto::EstiloFuente::Normal, paleta.texto_suave, false);
    }
    ImGui::SetCursorScreenPos(ImVec2(x_derecho, a.y + 4.0f + (fila - 24.0f) * 0.5f));
    grupo_derecho(app, paleta, maximizada, s);
    // Leaves the cursor at the bar's lower left corner, so what is drawn next starts right below
    // it.
    ImGui::SetCursorScreenPos(ImVec2(a.x, b.y));
    return s;
}

namespace {

// Places the next item of a wrapping row: on the same line when it fits before `limite`,
// else at the start of the next line (the enclosing group's left edge).
void siguiente_en_fila(float ancho, float limite) {
    // SameLine comes first because only then does the cursor show where the item would begin;
    // NewLine undoes it. At x = 900 with a limit of 1000, a width of 120 wraps, while one of
    // exactly 100 stays.
    ImGui::SameLine();
    if (ImGui::GetCursorScreenPos().x + ancho > limite) ImGui::NewLine();
}

float ancho_boton_paquete() {
    // This is a plain ImGui button with bold text, so its width is text plus frame padding and not
    // that of the icon buttons.
    return velto::medir_texto("Paquete Completo", kTamEtiquetaBoton, velto::EstiloFuente::Negrita).x +
           2.0f * ImGui::GetStyle().FramePadding.x;
}

}  // namespace

// Writes `comando` only on a click, so a command recorded earlier in the frame by the mode row
// survives.
void dibujar_menu_exportacion(const AppReportes& app, const PaletaDiseno& paleta,
                              std::optional<ComandoBarra>& comando) {
    // The row wraps at the window's right margin.
    const float limite = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - 12.0f;
    // Without a table the whole export row is dimmed and takes no clicks, up to EndDisabled.
    ImGui::BeginDisabled(!app.tabla);
    ImGui::PushStyleColor(ImGuiCol_Button, kAcento.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, velto::multiplicar_gamma(kAcento, 1.1f).vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, velto::multiplicar_gamma(kAcento, 0.9f).vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kBlanco.vec4());
    // The height of an icon button, given to the plain button so that it lines up with its
    // neighbours.
    const float alto = velto::tamano_boton_icono_texto(velto::medir_texto("Ag", kTamEtiquetaBoton)).y;
    ImGui::PushFont(velto::fuente_suite(kTamEtiquetaBoton, velto::EstiloFuente::Negrita));
    const bool paquete = ImGui::Button("Paquete Completo", ImVec2(ancho_boton_paquete(), alto));
    ImGui::PopFont();
    ImGui::PopStyleColor(4);
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) && app.tabla) {
        ImGui::SetTooltip("Exporta simultáneamente PDF + HTML + Excel multi-hoja + Markdown en una carpeta");
    }
    if (paquete) comando = ComandoBarra::ExportarPaquete;
    struct Boton {
        int glifo;
        const char* texto;
        velto::ColorRgba color;
        // Null means the button has no tooltip.
        const char* ayuda;
        ComandoBarra orden;
    };
    const Boton botones[] = {
        {44, "Exportar PDF", kAcento, nullptr, ComandoBarra::ExportarPdf},
        {32, "HTML Imprimible", velto::kAzulSuite, nullptr, ComandoBarra::ExportarHtml},
        {5, "Excel Multi-Hoja", velto::kVerdeSuite, nullptr, ComandoBarra::ExportarExcel},
        {26, "Markdown (.md)", velto::kAmbarSuite, nullptr, ComandoBarra::ExportarMarkdown},
        {15, "LaTeX (.tex)", velto::kGlifoLatex, "Exportar código fuente estándar .tex compilable con LaTeX",
         ComandoBarra::ExportarLatex},
    };
    for (const Boton& b : botones) {
        // Has to be given the width of the very button drawn next, or the row breaks in the wrong
        // place.
        siguiente_en_fila(ancho_boton_texto(b.texto), limite);
        const velto::RespuestaWidget r = velto::boton_icono_texto(glifo(b.glifo), b.texto, b.color, paleta);
        if (b.ayuda && r.encima) ImGui::SetTooltip("%s", b.ayuda);
        if (r.clic) comando = b.orden;
    }
    ImGui::EndDisabled();
}

// The mode row and the export row write into the same `s` as the buttons here. The panel toggles
// are different: they flip their flags in `app` directly.
SolicitudesBarraHerramientas barra_herramientas(AppReportes& app, const PaletaDiseno& paleta) {
    SolicitudesBarraHerramientas s;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetWindowWidth();
    const float limite = a.x + ancho - 12.0f;
    // The fill goes under the rows once their height is known.
    lista->ChannelsSplit(2);
    // Widgets draw into channel 1, which leaves channel 0 free for a background that is drawn last
    // yet lies beneath them.
    lista->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(a.x + 12.0f, a.y + 7.0f));
    // The outer group makes wrapped rows start at the 12 pixel margin, and its rectangle later
    // gives the height of the whole bar.
    ImGui::BeginGroup();
    ImGui::PushItemWidth(-1.0f);
    ImGui::BeginGroup();
    dibujar_fila_modos(app, paleta, s);
    ImGui::EndGroup();
    // A group in which nothing was drawn has no height, and then no gap is added under it.
    const bool fila_modos = ImGui::GetItemRectSize().y > 0.0f;
    if (fila_modos) ImGui::Dummy(ImVec2(0.0f, 5.0f - ImGui::GetStyle().ItemSpacing.y));
    ImGui::BeginGroup();
    dibujar_menu_exportacion(app, paleta, s.comando);
    const float alto_boton = velto::tamano_boton_icono_texto(velto::medir_texto("Ag", kTamEtiquetaBoton)).y;
    // The separator goes only where the row goes on.
    ImGui::SameLine(0.0f, 6.0f);
    // The 7 pixels are the 1 pixel line and the 6 after it. At x = 800 with a button of 130 and a
    // limit of 930, 937 is too far, so the button wraps and the line is dropped.
    if (ImGui::GetCursorScreenPos().x + 7.0f + ancho_boton_texto("Guardar .vdss...") > limite) {
        ImGui::NewLine();
    } else {
        const ImVec2 p = ImGui::GetCursorScreenPos();
        lista->AddLine(ImVec2(p.x, p.y + 2.0f), ImVec2(p.x, p.y + alto_boton - 2.0f), paleta.borde.u32());
        ImGui::Dummy(ImVec2(1.0f, alto_boton));
        ImGui::SameLine(0.0f, 6.0f);
    }
    if (velto::boton_icono_texto(glifo(2), "Guardar .vdss...", velto::kVioletaSuite, paleta).clic) {
        s.comando = ComandoBarra::GuardarComo;
    }
    siguiente_en_fila(ancho_boton_texto("Demo Ejecutivo"), limite);
    if (velto::boton_icono_texto(glifo(22), "Demo Ejecutivo", paleta.ambar, paleta).clic) {
        s.comando = ComandoBarra::DemoEjecutivo;
    }
    // Panel toggles at the right edge: "Inspector" outermost, "Estructura" to its left.
    const float espacio = ImGui::GetStyle().ItemSpacing.x;
    // Both toggles are measured as one piece, so they move to the next line together and never
    // split.
    const float ancho_toggles = ancho_boton_texto("Estructura") + espacio + ancho_boton_texto("Inspector");
    siguiente_en_fila(ancho_toggles, limite);
    // With a limit of 988 and toggles 200 wide they start at 788; the maximum keeps them from
    // moving back over earlier buttons.
    const float x_toggles = std::max(ImGui::GetCursorScreenPos().x, limite - ancho_toggles);
    ImGui::SetCursorScreenPos(ImVec2(x_toggles, ImGui::GetCursorScreenPos().y));
    if (velto::boton_icono_texto_estilo(glifo(36), "Estructura", app.mostrar_panel_secciones, kAcento, paleta).clic) {
        app.mostrar_panel_secciones = !app.mostrar_panel_secciones;
    }
    ImGui::SameLine();
    if (velto::boton_icono_texto_estilo(glifo(15), "Inspector", app.mostrar_inspector, kAcento, paleta).clic) {
        app.mostrar_inspector = !app.mostrar_inspector;
    }
    ImGui::EndGroup();
    ImGui::PopItemWidth();
    ImGui::EndGroup();
    // Known only once the outer group is closed. The 7 pixels match the margin above the first
    // row.
    const float fin = ImGui::GetItemRectMax().y + 7.0f;

    // The draw list is still split when it is handed over here, so this must follow the last
    // widget of the bar.
    velto::cerrar_fondo_barra(lista, a, ancho, fin, paleta);
    return s;
}

// Placed from the window's bottom edge and not from the layout cursor, so the content above
// doesn't shift it.
void barra_estado(const AppReportes& app, const PaletaDiseno& paleta) {
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 a(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y + ImGui::GetWindowHeight() - kAltoBarraEstado);
    const float ancho = ImGui::GetWindowWidth();
    lista->AddRectFilled(a, ImVec2(a.x + ancho, a.y + kAltoBarraEstado), paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, a.y + 0.5f), ImVec2(a.x + ancho, a.y + 0.5f), paleta.borde.u32());
    const std::string derecha = texto_secciones_activas(app.plantilla);
    const float ancho_derecha = velto::medir_texto(derecha, 11.5f).x;
    const float x_derecha = a.x + ancho - 12.0f - ancho_derecha;
    const float y = a.y + (kAltoBarraEstado - velto::medir_texto("Ag", 11.5f).y) * 0.5f;
    // The right text is measured first and the message gets the rest, less a 12 pixel margin and a
    // 12 pixel gap. In a window of 1000 with 220 on the right that is 768 - 24 = 744; in a very
    // narrow one it is zero rather than negative.
    const float ancho_estado = std::max(0.0f, x_derecha - a.x - 24.0f);
    velto::texto_estado_recortado(lista, ImVec2(a.x + 12.0f, y), app.mensaje_estado, ancho_estado, 11.5f,
                                  paleta.texto_suave);
    velto::dibujar_texto(lista, ImVec2(x_derecha, y), derecha, 11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
}

}  // namespace dossa_ui
