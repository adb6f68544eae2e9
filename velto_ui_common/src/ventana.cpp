// Window shell pieces drawn by every program: caption buttons, drag zone, resize edges.
#include "velto_ui_common/ventana.hpp"

#include <algorithm>

#include <imgui_internal.h>

#include "velto_servicios/lanzador.hpp"

namespace velto {

// The requested inner size is also the minimum, so the user can enlarge the window but never
// shrink it below its starting size. The icon is taken by value and moved into the result.
OpcionesVentanaSuite opciones_ventana_suite(float ancho, float alto, IconoVentana icono,
                                            std::optional<ImVec2> tam_pantalla) {
    OpcionesVentanaSuite o;
    o.tam_interior = ImVec2(ancho, alto);
    o.tam_minimo = ImVec2(ancho, alto);
    // A missing screen size, or one under a pixel, leaves posicion_exterior unset, and
    // preparar_ventana then doesn't place the window itself.
    if (tam_pantalla && tam_pantalla->x >= 1.0f && tam_pantalla->y >= 1.0f) {
        // Centres the window: 1200x800 on a 1920x1080 screen goes to (360, 140). A window larger
        // than the screen would get a negative offset, so 0 keeps its top left corner visible.
        o.posicion_exterior = ImVec2(std::max((tam_pantalla->x - ancho) * 0.5f, 0.0f),
                                     std::max((tam_pantalla->y - alto) * 0.5f, 0.0f));
    }
    o.icono = std::move(icono);
    return o;
}

namespace {

constexpr TextoBilingue kRestaurar{"Restaurar", "Restore"};
constexpr TextoBilingue kMaximizar{"Maximizar", "Maximize"};
constexpr TextoBilingue kMinimizar{"Minimizar", "Minimize"};

// Reads the hover state of the last item submitted, so it has to follow its button with no other
// item between. The "%s" keeps a percent sign in the text from being read as a format.
void ayuda(const char* texto) {
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", texto);
}

}  // namespace

// Draws the three buttons and reports the one clicked in this frame, or Ninguna. It changes
// nothing in the window: the caller hands the result to aplicar_accion_boton_ventana. `maximizada`
// only picks the middle button's drawing and tooltip.
AccionBotonVentana botones_ventana(const PaletaSuite& paleta, bool maximizada, std::string_view texto_cerrar) {
    const ImVec2 tam(32.0f, 24.0f);
    AccionBotonVentana accion = AccionBotonVentana::Ninguna;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::PushID("botones_ventana");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    // Laid out right to left from the right edge of the group: minimise, maximise, close.
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    // Slots count from the left edge of the group: 0 is at `origen`, and 2 starts 64 pixels to its
    // right.
    auto colocar = [&](int posicion) { ImGui::SetCursorScreenPos(ImVec2(origen.x + 32.0f * posicion, origen.y)); };

    // Close.
    colocar(2);
    if (ImGui::InvisibleButton("cerrar", tam)) accion = AccionBotonVentana::Cerrar;
    {
        const ImVec2 a = ImGui::GetItemRectMin();
        const ImVec2 b = ImGui::GetItemRectMax();
        const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        const bool encima = ImGui::IsItemHovered();
        if (encima) dl->AddRectFilled(a, b, rgb(0xC42B1C).u32(), 4.0f);
        const ImU32 trazo = encima ? kBlanco.u32() : paleta.texto.u32();
        dl->AddLine(ImVec2(c.x - 4.5f, c.y - 4.5f), ImVec2(c.x + 4.5f, c.y + 4.5f), trazo, 1.5f);
        dl->AddLine(ImVec2(c.x + 4.5f, c.y - 4.5f), ImVec2(c.x - 4.5f, c.y + 4.5f), trazo, 1.5f);
        // A string_view need not end in a null character, so the text goes to the tooltip with its
        // end pointer and not through ayuda.
        if (encima && !texto_cerrar.empty()) {
            ImGui::BeginTooltip();
            ImGui::TextUnformatted(texto_cerrar.data(), texto_cerrar.data() + texto_cerrar.size());
            ImGui::EndTooltip();
        }
    }
    // Maximise / restore.
    colocar(1);
    if (ImGui::InvisibleButton("maximizar", tam)) accion = AccionBotonVentana::MaximizarRestaurar;
    {
        const ImVec2 a = ImGui::GetItemRectMin();
        const ImVec2 b = ImGui::GetItemRectMax();
        const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        if (ImGui::IsItemHovered()) dl->AddRectFilled(a, b, paleta.fondo_control.u32(), 4.0f);
        const float l = c.x - 4.5f, t = c.y - 4.5f, r = c.x + 4.5f, bo = c.y + 4.5f;
        dl->AddRect(ImVec2(l, t), ImVec2(r, bo), paleta.texto.u32(), 0.0f, 0, 1.3f);
        if (maximizada) {
            // Only the top and right edges of the rear square are drawn, shifted two pixels up and
            // right, as the front square hides the rest.
            dl->AddLine(ImVec2(l + 2, t - 2), ImVec2(r + 2, t - 2), paleta.texto_suave.u32(), 1.1f);
            dl->AddLine(ImVec2(r + 2, t - 2), ImVec2(r + 2, bo - 2), paleta.texto_suave.u32(), 1.1f);
        }
        ayuda(maximizada ? kRestaurar() : kMaximizar());
    }
    // Minimise.
    colocar(0);
    if (ImGui::InvisibleButton("minimizar", tam)) accion = AccionBotonVentana::Minimizar;
    {
        const ImVec2 a = ImGui::GetItemRectMin();
        const ImVec2 b = ImGui::GetItemRectMax();
        const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        if (ImGui::IsItemHovered()) dl->AddRectFilled(a, b, paleta.fondo_control.u32(), 4.0f);
        dl->AddLine(ImVec2(c.x - 5.0f, c.y + 1.0f), ImVec2(c.x + 5.0f, c.y + 1.0f), paleta.texto.u32(), 1.5f);
        ayuda(kMinimizar());
    }
    // The buttons were placed by moving the cursor by hand. Going back to the origin and
    // submitting one 96x24 item (three slots of 32) makes the layout go on after the whole group
    // and not after the minimise button, drawn last.
    ImGui::SetCursorScreenPos(origen);
    ImGui::Dummy(ImVec2(96.0f, 24.0f));
    ImGui::PopStyleVar();
    ImGui::PopID();
    return accion;
}

// Maximise and minimise are only queued here; aplicar_comandos carries them out after the frame. A
// maximised window sends `valor` false, which restores it.
void aplicar_accion_boton_ventana(ContextoVentana& ventana, AccionBotonVentana accion, bool maximizada) {
    switch (accion) {
        // The same request as the window manager's close: the program decides.
        case AccionBotonVentana::Cerrar: ventana.cierre_solicitado = true; break;
        case AccionBotonVentana::MaximizarRestaurar:
            ventana.pedir({ComandoVentana::Tipo::Maximizar, 0, 0, !maximizada});
            break;
        case AccionBotonVentana::Minimizar: ventana.pedir({ComandoVentana::Tipo::Minimizar}); break;
        case AccionBotonVentana::Ninguna: break;
    }
}

// Lays an invisible button over the bar and puts the cursor back, so the caller's layout doesn't
// move. Widgets on the bar must be submitted after this call to take the pointer from it.
void zona_arrastre_ventana(ContextoVentana& ventana, ImVec2 min, ImVec2 max, const char* id) {
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(min);
    const ImVec2 tam(std::max(max.x - min.x, 1.0f), std::max(max.y - min.y, 1.0f));
    ImGui::InvisibleButton(id, tam, static_cast<int>(ImGuiButtonFlags_MouseButtonLeft) | ImGuiButtonFlags_AllowItemOverlap);
    ImGui::SetItemAllowOverlap();
    // The button's ID doubles as the key of a stored flag that says whether this press has already
    // asked for a drag.
    const ImGuiID clave = ImGui::GetItemID();
    // A widget drawn later on the zone that was under the pointer in the last frame owns the
    // pointer: its double click is its own, not a maximise.
    const ImGuiID previo = GImGui->HoveredIdPreviousFrame;
    const bool encima = ImGui::IsItemHovered() && (previo == 0 || previo == clave);
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        // One request per press: each IniciarArrastre makes aplicar_comandos start the gesture
        // afresh from the current position. The flag is cleared once the button is up.
        if (!memoria->GetBool(clave, false)) {
            memoria->SetBool(clave, true);
            ventana.pedir({ComandoVentana::Tipo::IniciarArrastre});
        }
    } else if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        memoria->SetBool(clave, false);
    }
    if (encima && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        ventana.pedir({ComandoVentana::Tipo::Maximizar, 0, 0, !ventana.maximizada.value_or(false)});
    }
    ImGui::SetCursorScreenPos(cursor);
}

// Corners are tested before plain sides, since a point in a corner meets both conditions. With a
// window from (0, 0) to (800, 600), the point (797, 3) passes 797 >= 795 and 3 <= 5 and gives
// NorEste. A point beyond an edge counts as on it.
std::optional<ZonaBorde> zona_borde(ImVec2 p, ImVec2 min, ImVec2 max) {
    constexpr float m = 5.0f;
    const bool izq = p.x <= min.x + m;
    const bool der = p.x >= max.x - m;
    const bool arr = p.y <= min.y + m;
    const bool aba = p.y >= max.y - m;
    using D = DireccionRedimension;
    if (izq && arr) return ZonaBorde{D::NorOeste, ImGuiMouseCursor_ResizeNWSE};
    if (izq && aba) return ZonaBorde{D::SurOeste, ImGuiMouseCursor_ResizeNESW};
    if (izq) return ZonaBorde{D::Oeste, ImGuiMouseCursor_ResizeEW};
    if (der && arr) return ZonaBorde{D::NorEste, ImGuiMouseCursor_ResizeNESW};
    if (der && aba) return ZonaBorde{D::SurEste, ImGuiMouseCursor_ResizeNWSE};
    if (der) return ZonaBorde{D::Este, ImGuiMouseCursor_ResizeEW};
    if (arr) return ZonaBorde{D::Norte, ImGuiMouseCursor_ResizeNS};
    if (aba) return ZonaBorde{D::Sur, ImGuiMouseCursor_ResizeNS};
    return std::nullopt;
}

void bordes_redimension_ventana(ContextoVentana& ventana) {
    if (ventana.maximizada.value_or(false)) return;
    const ImGuiIO& io = ImGui::GetIO();
    // The toolkit marks an absent pointer with huge negative coordinates, which zona_borde would
    // take for the top left corner.
    if (!ImGui::IsMousePosValid(&io.MousePos)) return;
    const ImVec2 min = ImGui::GetMainViewport()->Pos;
    const ImVec2 max(min.x + io.DisplaySize.x, min.y + io.DisplaySize.y);
    const std::optional<ZonaBorde> z = zona_borde(io.MousePos, min, max);
    if (!z) return;
    ImGui::SetMouseCursor(z->cursor);
    // Only the press sends a request; from then on seguir_gesto resizes the window until the
    // button is released.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        ComandoVentana c{ComandoVentana::Tipo::IniciarRedimension};
        c.direccion = z->direccion;
        ventana.pedir(c);
    }
}

// Opens a window that covers the whole viewport and leaves it open: the caller must end it with
// ImGui::End.
void comenzar_ventana_principal(const char* id, ColorRgba fondo, ImGuiWindowFlags extra) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, fondo.vec4());
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollWithMouse | extra);
    // Begin has already taken these styles, so they are dropped here and child windows and popups
    // inside keep the normal ones.
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
}

void asa_panel_lateral(const char* id, float& ancho, float minimo, float maximo, float alto,
                       bool panel_a_la_izquierda, ColorRgba borde) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The toolkit refuses an empty button, so a panel squeezed to no height keeps a 1-pixel one.
    ImGui::InvisibleButton(id, ImVec2(kGrosorAsaPanel, std::max(alto, 1.0f)));
    if (ImGui::IsItemActive()) {
        const float d = ImGui::GetIO().MouseDelta.x;
        // Dragging 10 pixels right turns a width of 200 into 210 for a left panel and 190 for a
        // right one. clamp needs minimo <= maximo. Movement is added frame by frame, so after
        // overshooting a limit the width changes as soon as the pointer turns back.
        ancho = std::clamp(ancho + (panel_a_la_izquierda ? d : -d), minimo, maximo);
    }
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 1.5f, p.y), ImVec2(p.x + 1.5f, p.y + alto), borde.u32());
    ImGui::SameLine(0.0f, 0.0f);
}

// The handle sits on the panel's inner side. A right panel draws it first, so a drag changes the
// width in the same frame; a left panel shows it in the next one. `ancho_dibujado` replaces only
// the width drawn, while the handle goes on changing `ancho`.
void panel_lateral(const PanelLateral& panel, float& ancho, float alto, ColorRgba borde,
                   const std::function<void()>& contenido, std::optional<float> ancho_dibujado) {
    auto asa = [&] {
        // The panel's ID keeps the "##asa" handles of two panels in one window apart.
        ImGui::PushID(panel.id);
        asa_panel_lateral("##asa", ancho, panel.minimo, panel.maximo, alto, panel.a_la_izquierda, borde);
        ImGui::PopID();
    };
    if (!panel.a_la_izquierda) asa();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 10.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, panel.relleno.vec4());
    // A child without a border ignores the window padding unless AlwaysUseWindowPadding is set.
    ImGui::BeginChild(panel.id, ImVec2(ancho_dibujado.value_or(ancho), alto), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | panel.extra);
    contenido();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (panel.a_la_izquierda) {
        ImGui::SameLine(0.0f, 0.0f);
        asa();
    }
}

// Paints a bar's background once its content has fixed the bottom edge `fin`, a screen coordinate.
// The caller must have split the list into channels and drawn the content above channel 0, so that
// the merge puts this fill beneath it.
void cerrar_fondo_barra(ImDrawList* lista, ImVec2 a, float ancho, float fin, const PaletaSuite& paleta) {
    lista->ChannelsSetCurrent(0);
    lista->AddRectFilled(a, ImVec2(a.x + ancho, fin), paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, fin - 0.5f), ImVec2(a.x + ancho, fin - 0.5f), paleta.borde.u32());
    lista->ChannelsMerge();
    // The empty item records the bar's extent in the window, as the toolkit asks after a cursor move.
    ImGui::SetCursorScreenPos(ImVec2(a.x, fin));
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    ImGui::SetCursorScreenPos(ImVec2(a.x, fin));
}

}  // namespace velto
