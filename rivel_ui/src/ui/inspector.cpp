// The inspector side panel: the flow summary when nothing is selected; for the selected
// node, the summary folded, the node header and the node's parameters. The node is edited
// as a working copy taken each frame, handed back as a request when something changed.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "rivel_ui/solicitudes.hpp"
#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

// One swatch of the colour row. The hex text is what a click stores in the node, and it also
// serves as the swatch's ImGui id, so two entries must not share it; the name appears only as a
// tooltip.
struct Muestra {
    const char* hex;
    const char* nombre;
};
constexpr std::array<Muestra, 8> kMuestrasColor = {{{"#E5A93B", "Ámbar"},
                                                    {"#3898EC", "Azul"},
                                                    {"#2DC4C4", "Cian"},
                                                    {"#A87CF0", "Morado"},
                                                    {"#28B472", "Verde"},
                                                    {"#F59E0B", "Naranja"},
                                                    {"#EC4899", "Magenta"},
                                                    {"#E11D48", "Carmesí"}}};

using velto::espacio;

// A multi-line text box of two rows as wide as the panel.
bool texto_dos_filas(const char* id, std::string& texto) {
    // Two lines of text plus the frame padding above and below them. The width of -1 makes ImGui
    // stretch the box to the right edge of the content area.
    const float alto = ImGui::GetTextLineHeight() * 2.0f + ImGui::GetStyle().FramePadding.y * 2.0f;
    return ImGui::InputTextMultiline(id, &texto, ImVec2(-1.0f, alto));
}

}  // namespace

// The result is used unchecked as an index into kCategoriasNodo by mostrar_cabecera_nodo, so a
// category that is not in the list falls back to entry 2 instead of returning the end position.
// That fallback needs the list to keep at least three entries.
std::size_t indice_categoria_nodo(const rivel::NodoRivel& nodo) {
    const auto it = std::find(kCategoriasNodo.begin(), kCategoriasNodo.end(), categoria_nodo(nodo));
    return it == kCategoriasNodo.end() ? 2 : static_cast<std::size_t>(it - kCategoriasNodo.begin());
}

// Unlike the node, which is edited as a copy, the flow's name and description are written straight
// into app.flujo. The request therefore carries only a flag saying that they changed, not the new
// texts. It is drawn both on its own and inside the folded header.
void mostrar_resumen_flujo(AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesInspector& s) {
    const ResumenFlujo& r = app.indice().resumen();
    tarjeta(paleta, [&] {
        velto::texto_estilo("Información del Flujo", 12.5f, velto::EstiloFuente::Negrita, paleta.texto);
        espacio(4.0f);
        ImGui::TextUnformatted("Nombre del flujo:");
        ImGui::SetNextItemWidth(-1.0f);
        // ImGui reports a change on each edit of the text, so the flag can be raised in many
        // frames while the user types.
        if (ImGui::InputText("##nombre_flujo", &app.flujo.nombre)) s.flujo_editado = true;
        ImGui::TextUnformatted("Descripción:");
        if (texto_dos_filas("##descripcion_flujo", app.flujo.descripcion)) s.flujo_editado = true;
        espacio(4.0f);
        velto::texto_estilo("Modo: " + r.modo + "\nPasos: " + std::to_string(r.nodos) + " • Conexiones: " +
                                std::to_string(r.conexiones) + " • Profundidad: " + std::to_string(r.profundidad) +
                                " nivel(es)",
                            11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
        velto::texto_estilo("Nodos entrada: " + r.entrada, 11.0f, velto::EstiloFuente::Normal, paleta.verde);
        velto::texto_estilo("Nodos salida: " + r.salida, 11.0f, velto::EstiloFuente::Normal, paleta.acento);
        espacio(4.0f);
        // Only the wish is recorded here; no connection is touched while the panel is being drawn.
        if (ImGui::Button("Conectar flujo automáticamente")) s.conectar_automaticamente = true;
    });
}

// Edits the node it is given, which is the caller's working copy. The change flag is raised and
// never lowered, so it can be shared with the other sections drawn in the same frame. The position
// counts from zero, and the category must be a valid index of kCategoriasNodo.
void mostrar_cabecera_nodo(rivel::NodoRivel& nodo, std::size_t posicion, std::uint32_t nivel, velto::ColorRgba color,
                           std::size_t categoria, const velto::PaletaSuite& paleta, bool& cambiado) {
    ImDrawList* lista = ImGui::GetWindowDrawList();
    // 1. Colour, category and the enabled flag at the right end.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The draw list paints without moving the layout cursor, so the dummy item reserves the 10 by
    // 10 square first. The circle, centred at 5,5 with radius 4.5, then fits inside it.
    ImGui::Dummy(ImVec2(10.0f, 10.0f));
    lista->AddCircleFilled(ImVec2(p.x + 5.0f, p.y + 5.0f), 4.5f, color.u32());
    ImGui::SameLine();
    velto::texto_estilo(kCategoriasNodo[categoria], 12.5f, velto::EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine();
    const float ancho_activo = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x +
                               ImGui::CalcTextSize("Activo").x;
    // The checkbox is pushed to the right end, less the card's inner margin. The cursor only ever
    // moves rightwards: in a narrow panel the checkbox simply follows the category name instead of
    // being drawn over it.
    const float x_activo = ImGui::GetWindowContentRegionMax().x - ancho_activo - velto::MarcoTarjeta{}.margen_interior;
    if (x_activo > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(x_activo);
    if (ImGui::Checkbox("Activo", &nodo.habilitado)) cambiado = true;
    // 2. Title.
    espacio(4.0f);
    ImGui::TextUnformatted("Nombre / título del nodo:");
    ImGui::SetNextItemWidth(-velto::MarcoTarjeta{}.margen_interior);
    if (ImGui::InputText("##titulo_nodo", &nodo.titulo)) cambiado = true;
    // 3. Step number, editable while it is the user's own.
    espacio(4.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Nº paso:");
    ImGui::SameLine();
    // The automatic number is the place in the node list counted from one, so the node at position
    // 0 shows step 1.
    const int automatico = static_cast<int>(posicion) + 1;
    int numero = nodo.numero_paso_manual ? static_cast<int>(*nodo.numero_paso_manual) : automatico;
    // With no manual number the field still shows the automatic one, but greyed out. The checkbox
    // further down is what unlocks it, from the next frame on.
    ImGui::BeginDisabled(!nodo.numero_paso_manual);
    ImGui::SetNextItemWidth(70.0f);
    // At a speed of 0.25 the number moves by one for every four pixels dragged. The limits given
    // to DragInt hold for dragging, but a value typed with Ctrl+click can pass them, so it is
    // clamped again before the conversion to unsigned: 1500 is stored as 999 and -3 as 1.
    if (ImGui::DragInt("##numero_paso", &numero, 0.25f, 1, 999) && nodo.numero_paso_manual) {
        nodo.numero_paso_manual = static_cast<std::uint32_t>(std::clamp(numero, 1, 999));
        cambiado = true;
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    bool manual = nodo.numero_paso_manual.has_value();
    // Switching to manual starts from the automatic number, so what is shown does not jump.
    // Switching back drops the stored number, and the step follows its list position again.
    if (ImGui::Checkbox("Manual", &manual)) {
        nodo.numero_paso_manual = manual ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(automatico))
                                         : std::nullopt;
        cambiado = true;
    }
    // 4. Hierarchy.
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(nivel > 0 ? "Jerarquía (Nivel " + std::to_string(nivel) + "):" : "Jerarquía (Sin entrada):",
                        11.5f, velto::EstiloFuente::Normal, paleta.texto, false);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-velto::MarcoTarjeta{}.margen_interior);
    if (ImGui::InputTextWithHint("##jerarquia", "Ej. Fase 2 / Mayoreo", &nodo.jerarquia)) cambiado = true;
    // 5. Colour swatches and the automatic colour.
    espacio(4.0f);
    ImGui::TextUnformatted("Color de tarjeta:");
    for (const Muestra& m : kMuestrasColor) {
        // All the swatches use the same button name, so the hex text pushed here is what tells
        // them apart.
        ImGui::PushID(m.hex);
        // The corner has to be read before the button is submitted, because the button moves the
        // cursor. The invisible button takes the click and the hover, and the circles are painted
        // over its square afterwards.
        const ImVec2 a = ImGui::GetCursorScreenPos();
        if (ImGui::InvisibleButton("##muestra", ImVec2(18.0f, 18.0f))) {
            nodo.color_hex = m.hex;
            cambiado = true;
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", m.nombre);
        const ImVec2 centro(a.x + 9.0f, a.y + 9.0f);
        const rivel::ColorRgb c = rivel::color_hex_a_rgb(m.hex).value_or(rivel::ColorRgb{0xB4, 0xB4, 0xB4});
        lista->AddCircleFilled(centro, 7.0f, velto::ColorRgba{c.r, c.g, c.b, 255}.u32());
        // The comparison ignores case, so a colour typed by hand as "#e5a93b" still puts the ring
        // around the first swatch.
        if (nodo.color_hex && tabro::iguales_sin_mayusculas_ascii(*nodo.color_hex, m.hex)) {
            lista->AddCircle(centro, 8.5f, paleta.texto.u32(), 0, 1.5f);
        }
        ImGui::PopID();
        // This also follows the last swatch, which is what keeps the "Auto" button on the same
        // row.
        ImGui::SameLine(0.0f, 3.0f);
    }
    if (ImGui::SmallButton("Auto")) {
        nodo.color_hex.reset();
        cambiado = true;
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Usar color automático por categoría");
    // 6. The colour as text, stored trimmed.
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo("HEX:", 11.0f, velto::EstiloFuente::Normal, paleta.texto, false);
    ImGui::SameLine();
    // The box edits a temporary string, since the colour is optional and an absent one is shown as
    // empty. Clearing the box, or leaving only blanks, resets the optional instead of storing an
    // empty text. The format is not checked here, so a half-typed "#2D" is stored as it stands.
    std::string hex = nodo.color_hex.value_or("");
    ImGui::SetNextItemWidth(84.0f);
    if (ImGui::InputTextWithHint("##hex", "#RRGGBB", &hex)) {
        const std::string_view recortado = tabro::recortar(hex);
        nodo.color_hex = recortado.empty() ? std::nullopt : std::optional<std::string>(recortado);
        cambiado = true;
    }
    // 7. Notes.
    espacio(4.0f);
    ImGui::TextUnformatted("Notas / comentario:");
    if (texto_dos_filas("##notas_nodo", nodo.notas)) cambiado = true;
}

SolicitudesInspector mostrar_contenido_inspector(AppFlujos& app, const velto::PaletaSuite& paleta) {
    SolicitudesInspector s;
    velto::texto_estilo("Inspector del Flujo y Nodo", 14.0f, velto::EstiloFuente::Negrita, paleta.texto);
    espacio(4.0f);
    if (!app.nodo_seleccionado) {
        ImGui::BeginChild("##inspector_sin_seleccion");
        mostrar_resumen_flujo(app, paleta, s);
        espacio(8.0f);
        velto::texto_estilo(
            "Haz clic sobre cualquier nodo en el diagrama para editar sus propiedades, color, jerarquía y conexiones.",
            12.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
        ImGui::EndChild();
        return s;
    }
    const IndiceFlujo& indice = app.indice();
    const std::optional<std::size_t> encontrada = indice.posicion(*app.nodo_seleccionado);
    // A selected id that the index does not know leaves only the panel's title on screen and
    // returns an empty request.
    if (!encontrada) return s;
    const std::size_t posicion = *encontrada;
    rivel::NodoRivel copia = app.flujo.nodos[posicion];
    bool cambiado = false;
    // The id is filled in whether or not anything is edited, so the action flags set by the next
    // call always come with the node they refer to.
    s.nodo = copia.id;
    fila_acciones_nodo(s);
    // A node being deleted: nothing more is drawn for it this frame, and its working copy goes.
    if (s.eliminar) return s;
    espacio(6.0f);
    // The child region starts below the action row, so the four buttons stay in place while the
    // rest of the panel scrolls.
    ImGui::BeginChild("##inspector_nodo");
    if (ImGui::CollapsingHeader("Información General del Flujo##rivel_hdr_resumen_general")) {
        mostrar_resumen_flujo(app, paleta, s);
    }
    espacio(6.0f);
    // The colour is read before the header can change the copy, so a swatch clicked now does not
    // alter the header's dot until a later frame.
    const rivel::ColorRgb c = copia.color();
    tarjeta(paleta, [&] {
        mostrar_cabecera_nodo(copia, posicion, indice.nivel(posicion), velto::ColorRgba{c.r, c.g, c.b, 255},
                              indice_categoria_nodo(copia), paleta, cambiado);
    });
    espacio(8.0f);
    tarjeta(paleta, [&] { s.conexion = mostrar_conexiones_nodo(app.flujo, indice, copia, paleta); });
    espacio(8.0f);
    std::vector<std::string> columnas;
    // Without a current table the list stays empty, and the parameter editor then offers plain
    // text boxes in place of its column pickers.
    if (const tabro::TablaDatos* t = app.tabla_actual()) columnas = t->encabezados;
    std::vector<std::string> alias;
    for (const tabro::TablaEnlazada& t : app.tablas_enlazadas) alias.push_back(t.alias);
    tarjeta(paleta,
            [&] { s.probar_en_laboratorio = mostrar_parametros_nodo(copia, columnas, alias, paleta, cambiado); });
    ImGui::EndChild();
    // All the sections have written into the same copy, so one request carries every edit of the
    // frame. Moving it is fine because nothing reads the copy after this point.
    if (cambiado) s.nodo_editado = std::move(copia);
    return s;
}

}  // namespace rivel_ui
