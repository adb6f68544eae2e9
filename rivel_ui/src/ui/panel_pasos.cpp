// The cards of the "Pasos" side panel: the step palette, the linked tables and the step
// sequence. Their clicks are recorded while the panel is drawn and applied after it.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rivel_ui/paleta.hpp"
#include "rivel_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

// A filled button whose label has its own size, style and colour; `alto` is its least height.
bool boton_lleno(const char* etiqueta, float ancho, float alto, float tam, velto::EstiloFuente estilo,
                 velto::ColorRgba texto, velto::ColorRgba relleno) {
    // Draws the label in the face that `fuente_suite` returns and corrects its size through the
    // window's font scale. The size, both colours and the font are put back before returning, so
    // the click is kept in a local first.
    ImFont* f = velto::fuente_suite(tam, estilo);
    ImGui::PushFont(f);
    // The face may have been built at a size other than the one asked for. One built at 24 and
    // wanted at 12 gives a scale of 0.5.
    const float escala = tam / f->FontSize;
    ImGui::SetWindowFontScale(escala);
    ImGui::PushStyleColor(ImGuiCol_Text, texto.vec4());
    ImGui::PushStyleColor(ImGuiCol_Button, relleno.vec4());
    const bool clic = ImGui::Button(etiqueta, ImVec2(ancho, alto));
    ImGui::PopStyleColor(2);
    // The scale belongs to the window and not to the font stack, so popping the font would not
    // undo it. It goes back to 1 and not to an earlier value: a caller that had set its own scale
    // must set it again.
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
    return clic;
}

using velto::espacio;

// The inner margin of the panel's cards and of a sequence row.
constexpr float kMargenFila = 6.0f;

// Screen x of the right end of the card's content: the cards fill the panel's width.
float derecha_tarjeta() {
    // The content region is relative to the window, so the window's position turns it into a
    // screen x: a window at 100 with a region ending at 300 and a margin of 10 gives 390. The
    // margin is that of a default-built frame, not of the one now open.
    return ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - velto::MarcoTarjeta{}.margen_interior;
}
// The width from the cursor to the right end of the card's content.
float ancho_en_tarjeta() { return std::max(derecha_tarjeta() - ImGui::GetCursorScreenPos().x, 1.0f); }

// A small button on the current row placed so that it ends at screen x `fin`.
bool boton_a_la_derecha(const char* etiqueta, float fin) {
    // The width `SmallButton` will take: its text plus the side padding. The `true` leaves out
    // whatever follows "##" in the label, which is not drawn.
    const float ancho = ImGui::CalcTextSize(etiqueta, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2.0f;
    ImGui::SameLine();
    const float x = fin - ancho;
    // The cursor only moves to the right. When the row is already too full, the button follows the
    // last item and ends past `fin` instead of covering what is there.
    if (x > ImGui::GetCursorScreenPos().x) ImGui::SetCursorScreenPos(ImVec2(x, ImGui::GetCursorScreenPos().y));
    return ImGui::SmallButton(etiqueta);
}

}  // namespace

// Two buttons share the width less a gap of 6, so 206 gives 100 each. Under 166 the floor of 80
// wins and the pair becomes wider than the room given.
float ancho_botones_modo_paleta(float disponible) { return std::max((disponible - 6.0f) * 0.5f, 80.0f); }

void selector_modo_paleta(velto::ColorRgba acento, bool& avanzados, float ancho, const velto::PaletaSuite& paleta) {
    // The active mode gets white text on its own colour, the other one the palette's plain control
    // colours.
    const auto colores = [&](bool activo, velto::ColorRgba color) {
        return activo ? std::pair{velto::kBlanco, color} : std::pair{paleta.texto, paleta.fondo_control};
    };
    auto [texto_b, fondo_b] = colores(!avanzados, acento);
    if (boton_lleno("Básico", ancho, 26.0f, 12.0f, velto::EstiloFuente::Negrita, texto_b, fondo_b)) avanzados = false;
    ImGui::SameLine();
    // Worked out after the first button, so a click on "Básico" already counts here. In that
    // single frame both buttons have the inactive colours.
    auto [texto_a, fondo_a] = colores(avanzados, velto::kVioletaSuite);
    if (boton_lleno("Avanzado", ancho, 26.0f, 12.0f, velto::EstiloFuente::Negrita, texto_a, fondo_a)) avanzados = true;
}

// The palette mode and the auto-connect option are changed in `app` at once, while adding steps,
// connecting them or loading the demo is only noted in `s`. The mode is chosen before the list is
// drawn, so the new list appears in the same frame.
void mostrar_paleta_pasos(AppFlujos& app, const velto::PaletaSuite& paleta, velto::ColorRgba acento,
                         SolicitudesPanelPasos& s) {
    velto::texto_estilo("Agregar Paso al Flujo", 13.0f, velto::EstiloFuente::Negrita, paleta.texto);
    espacio(5.0f);
    selector_modo_paleta(acento, app.mostrar_bloques_avanzados,
                         ancho_botones_modo_paleta(ancho_en_tarjeta()), paleta);
    espacio(6.0f);
    // Measured with the cursor at the left edge of the card, then shared by the full-width buttons
    // below.
    const float ancho = ancho_en_tarjeta();
    if (!app.mostrar_bloques_avanzados) {
        for (std::size_t i = 0; i < kEtiquetasPasosPaleta.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            // The label is passed as a bare pointer, so the table's texts must end in a null
            // character. The pushed index keeps the ids apart even if two labels were equal.
            if (boton_lleno(kEtiquetasPasosPaleta[i].data(), ancho, 24.0f, 12.0f, velto::EstiloFuente::Normal,
                            paleta.texto, paleta.fondo_control)) {
                // This is a position in `kEtiquetasPasosPaleta`, not a node id, so whoever applies
                // it must read the same table.
                s.agregar_paso = i;
            }
            ImGui::PopID();
        }
    } else {
        velto::texto_estilo("Lógica, condicionales, ramas y ciclos DAG", 11.0f, velto::EstiloFuente::Normal,
                            paleta.texto_suave);
        espacio(4.0f);
        for (std::size_t i = 0; i < kBloquesPaleta.size(); ++i) {
            const BloquePaleta& b = kBloquesPaleta[i];
            ImGui::PushID(static_cast<int>(i));
            // `acento` is itself an index into `kAcentosPaleta` and is not checked here: a new
            // block needs an accent that exists in that table.
            if (boton_lleno(b.etiqueta.data(), ancho, 25.0f, 12.0f, velto::EstiloFuente::Normal,
                            velto::rgb(kAcentosPaleta[b.acento]), paleta.fondo_control)) {
                // Counts within `kBloquesPaleta`. It has a field of its own because the same
                // number means another entry in the basic table.
                s.agregar_bloque = i;
            }
            // The hover test refers to the last item drawn, so it has to stay right after the
            // button. The "%s" keeps a percent sign in the description from being read as a
            // format.
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", b.descripcion.data());
            ImGui::PopID();
        }
    }
    espacio(5.0f);
    // The option is stored in the flow itself, so changing it counts as an edit of the flow.
    if (ImGui::Checkbox("Auto-conectar al paso anterior", &app.flujo.auto_conectar_basico)) s.flujo_editado = true;
    if (!app.mostrar_bloques_avanzados) {
        // With no nodes the button is greyed out and cannot report a click. The matching end call
        // is needed whether or not the condition held.
        ImGui::BeginDisabled(app.flujo.nodos.empty());
        if (boton_lleno("Conectar flujo automáticamente", ancho, 24.0f, 11.5f, velto::EstiloFuente::Normal,
                        paleta.texto, paleta.fondo_control)) {
            s.conectar_automaticamente = true;
        }
        ImGui::EndDisabled();
    } else {
        if (boton_lleno("Cargar Demo Avanzado (Ramas)", ancho, 26.0f, 11.5f, velto::EstiloFuente::Negrita,
                        velto::kBlanco, velto::kVioletaSuite)) {
            s.demo_ramas = true;
        }
        if (ImGui::IsItemHovered()) {
            ImGui::SetTooltip("Carga un flujo completo con Condicional SI/NO, 2 ramas, Merge y Ciclo por sucursal");
        }
    }
}

// The label is the same on every row, so the caller must push an id for the row first, or the
// buttons would share one.
bool boton_quitar_fila() { return boton_a_la_derecha("X", derecha_tarjeta()); }

// The alias is edited in place, while linking and unlinking are left as requests. Erasing a table
// inside the loop would shift the list that is being walked.
void mostrar_tablas_enlazadas(AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesPanelPasos& s) {
    velto::texto_estilo("Tablas Enlazadas (Multi-Tabla)", 12.5f, velto::EstiloFuente::Negrita, paleta.texto);
    espacio(4.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Alias:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(110.0f);
    ImGui::InputText("##alias_tabla_enlazada", &app.alias_tabla_enlazada);
    if (velto::boton_icono_texto(static_cast<velto::IconoSuite>(18), "Enlazar CSV / Excel...", velto::kVerdeSuite,
                                 paleta)
            .clic) {
        s.enlazar_tabla = true;
    }
    // Without linked tables the card ends at the link button.
    if (app.tablas_enlazadas.empty()) return;
    espacio(4.0f);
    for (std::size_t i = 0; i < app.tablas_enlazadas.size(); ++i) {
        const tabro::TablaEnlazada& t = app.tablas_enlazadas[i];
        ImGui::PushID(static_cast<int>(i));
        // An alias "ventas" with 120 rows reads "ventas (120 f)".
        velto::texto_estilo(t.alias + " (" + std::to_string(t.tabla.filas.size()) + " f)", 11.5f,
                            velto::EstiloFuente::Normal, paleta.texto_suave, false);
        // The index is right only for the list as drawn in this frame, so it has to be applied
        // before anything else changes the list.
        if (boton_quitar_fila()) s.quitar_tabla = i;
        ImGui::PopID();
    }
}

// Gathers what one row shows from the node, the flow's index and the record of its last run. `k`
// must be a valid position in `nodos`, as it is not checked.
FilaSecuencia fila_secuencia(const AppFlujos& app, std::size_t k) {
    const IndiceFlujo& indice = app.indice();
    const rivel::NodoRivel& n = app.flujo.nodos[k];
    FilaSecuencia f;
    f.id = n.id;
    f.titulo = n.titulo;
    // A number set by hand wins over the position. The third node shows 3, or 7 if it was given 7,
    // so two rows can show the same number.
    f.numero = n.numero_paso_manual ? *n.numero_paso_manual : static_cast<std::uint32_t>(k + 1);
    f.habilitado = n.habilitado;
    const rivel::ColorRgb c = n.color();
    f.color = velto::ColorRgba{c.r, c.g, c.b, 255};
    f.nivel = indice.nivel(k);
    // A node without a record skips this block, and the row is then drawn without a badge.
    if (const rivel::RegistroNodo* r = indice.registro(k)) {
        f.fallo = r->estado == rivel::EstadoNodo::Error;
        // Rows in and rows out: a filter that keeps 87 of 120 rows reads "120->87".
        f.traza = std::to_string(r->filas_entrada) + "->" + std::to_string(r->filas_salida);
    }
    return f;
}

// Builds the rows of the whole flow in its order. The panel does not use it to draw, as it makes
// each row only when it comes into view.
std::vector<FilaSecuencia> filas_secuencia(const AppFlujos& app) {
    std::vector<FilaSecuencia> filas;
    filas.reserve(app.flujo.nodos.size());
    for (std::size_t k = 0; k < app.flujo.nodos.size(); ++k) filas.push_back(fila_secuencia(app, k));
    return filas;
}

namespace {

// Reads the padding in force, so it matches the real buttons only while the row's compact style is
// pushed.
float ancho_boton_pequeno(const char* etiqueta) {
    return ImGui::CalcTextSize(etiqueta).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}
// Where a sequence row's content ends, at the right of its "v" button.
float fin_fila_secuencia() { return derecha_tarjeta() - kMargenFila; }

}  // namespace

// Returns -1 for a move up, 1 for a move down and nothing without a click. The ends of the list
// are not looked at here: the first row can also return -1 and the last one 1.
std::optional<int> botones_orden_paso() {
    std::optional<int> mover;
    const float fin = fin_fila_secuencia();
    // The first button must stop one gap before the second. With `fin` at 300, a "v" 15 wide and a
    // spacing of 5, "^" ends at 280 and "v" takes 285 to 300.
    if (boton_a_la_derecha("^", fin - ancho_boton_pequeno("v") - ImGui::GetStyle().ItemSpacing.x)) mover = -1;
    if (boton_a_la_derecha("v", fin)) mover = 1;
    return mover;
}

// Clicks are noted by node id and not by position, so they still name the right node if the order
// changes before they are applied. The id, the two style values and the frame are closed in the
// reverse of the order they were opened.
void fila_secuencia_paso(const AppFlujos& app, const FilaSecuencia& f, const velto::PaletaSuite& paleta,
                         velto::ColorRgba acento, SolicitudesPanelPasos& s) {
    const bool elegido = app.nodo_seleccionado == f.id;
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.grosor_borde = 1.0f;
    marco.color_borde = elegido ? acento : paleta.borde;
    marco.relleno = elegido ? velto::multiplicar_gamma(acento, 0.18f) : paleta.fondo_control;
    // The same margin is taken off in `fin_fila_secuencia`; changing only one of them would
    // misplace the order buttons against the border.
    marco.margen_interior = kMargenFila;
    marco.margen_vertical = 4.0f;
    marco.radio = 5.0f;
    velto::comenzar_marco(marco, ImVec2(ancho_en_tarjeta(), 0.0f));
    // Compact controls: the row holds seven items in the panel's width.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(5.0f, 4.0f));
    ImGui::PushID(f.id.c_str());
    // The checkbox needs a value it can write to. It gets a copy, and the node changes only when
    // the request is applied.
    bool habilitado = f.habilitado;
    if (ImGui::Checkbox("##habilitado", &habilitado)) s.alternar = f.id;
    ImGui::SameLine();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // A circle in the draw list takes up no room, so this empty item reserves it. The centre is
    // lowered by half a frame height to line up with the checkbox: with a frame 15 high, 7.5 under
    // the top of the row.
    ImGui::Dummy(ImVec2(8.0f, 8.0f));
    const float medio_y = p.y + ImGui::GetFrameHeight() * 0.5f;
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(p.x + 4.0f, medio_y), 3.5f, f.color.u32());
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    // Level 2 reads "N2"; level 0 is shown as "Lib" in amber.
    if (f.nivel > 0) {
        velto::texto_estilo("N" + std::to_string(f.nivel), 9.5f, velto::EstiloFuente::Mono, paleta.texto_suave, false);
    } else {
        velto::texto_estilo("Lib", 9.5f, velto::EstiloFuente::Mono, paleta.ambar, false);
    }
    ImGui::SameLine();
    // The label gives way to the badge and the order buttons on a narrow panel.
    const std::string traza = f.traza ? (f.fallo ? std::string("ERR") : *f.traza) : std::string();
    const float separacion = ImGui::GetStyle().ItemSpacing.x;
    // What is left after both buttons, three gaps and, if there is one, the badge with its own
    // gap. With 190 to the end, buttons of 15, gaps of 5 and a badge of 40, the label gets 190 -
    // 30 - 15 - 45 = 100.
    const float libre = fin_fila_secuencia() - ImGui::GetCursorScreenPos().x - ancho_boton_pequeno("^") -
                        ancho_boton_pequeno("v") - 3.0f * separacion -
                        (f.traza ? velto::medir_texto(traza, 10.0f).x + separacion : 0.0f);
    // The floor of 12 keeps the width positive when the other items have used up the row.
    const std::string etiqueta =
        velto::cortar_texto_a_ancho(std::to_string(f.numero) + ". " + f.titulo, std::max(libre, 12.0f), 11.5f);
    ImFont* fuente = velto::fuente_suite(11.5f);
    ImGui::PushFont(fuente);
    ImGui::SetWindowFontScale(11.5f / fuente->FontSize);
    // Only the part from "###" on counts for the id, so it stays the same when the label is cut,
    // renumbered or renamed. The width is that of the text, since a selectable would otherwise
    // stretch over the badge and the buttons.
    if (ImGui::Selectable((etiqueta + "###paso").c_str(), elegido, 0, ImVec2(velto::medir_texto(etiqueta, 11.5f).x, 0.0f))) {
        s.seleccionar = f.id;
    }
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
    if (f.traza) {
        ImGui::SameLine();
        velto::texto_estilo(traza, 10.0f, velto::EstiloFuente::Normal, f.fallo ? velto::kRojoSuite : paleta.verde,
                            false);
    }
    // Drawn while the compact style is still pushed, so the buttons have the widths that were
    // taken off for the label.
    if (const std::optional<int> mover = botones_orden_paso()) s.mover = std::pair{f.id, *mover};
    ImGui::PopID();
    ImGui::PopStyleVar(2);
    velto::terminar_marco();
    espacio(3.0f);
}

void mostrar_secuencia_pasos(const AppFlujos& app, const velto::PaletaSuite& paleta, velto::ColorRgba acento,
                             SolicitudesPanelPasos& s) {
    velto::texto_estilo("Secuencia y Jerarquía (" + std::to_string(app.flujo.nodos.size()) + " nodos)", 13.0f,
                        velto::EstiloFuente::Negrita, paleta.texto);
    espacio(4.0f);
    if (app.flujo.nodos.empty()) {
        velto::texto_estilo("Sin pasos aún. Usa los botones de arriba.", 11.5f, velto::EstiloFuente::Normal,
                            paleta.texto_suave);
        return;
    }
    // Every row is as tall as the first: only those in view are built.
    ImGuiListClipper recorte;
    // The clipper measures the first row, its bottom gap included, and skips the rest by that
    // height. A row that could grow taller would make the scroll positions wrong.
    recorte.Begin(static_cast<int>(app.flujo.nodos.size()));
    while (recorte.Step()) {
        for (int k = recorte.DisplayStart; k < recorte.DisplayEnd; ++k)
            fila_secuencia_paso(app, fila_secuencia(app, static_cast<std::size_t>(k)), paleta, acento, s);
    }
}

// The cards share one set of requests, which is returned once all of them are drawn. The node and
// table lists therefore keep their contents while the cards walk them.
SolicitudesPanelPasos mostrar_panel_pasos(AppFlujos& app, const velto::PaletaSuite& paleta) {
    SolicitudesPanelPasos s;
    ImGui::BeginChild("##rivel_pasos_scroll", ImVec2(0.0f, 0.0f), false);
    // Closes the frame after the content, also when the content function returns early, as the
    // tables and the sequence do when empty.
    const auto tarjeta = [&](auto&& contenido) {
        velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
        contenido();
        velto::terminar_marco();
    };
    tarjeta([&] { mostrar_paleta_pasos(app, paleta, kAcentoRivel, s); });
    espacio(8.0f);
    tarjeta([&] { mostrar_tablas_enlazadas(app, paleta, s); });
    espacio(8.0f);
    tarjeta([&] { mostrar_secuencia_pasos(app, paleta, kAcentoRivel, s); });
    // A child must be ended whatever its begin call returned, which is why that result is not
    // looked at.
    ImGui::EndChild();
    return s;
}

}  // namespace rivel_ui
