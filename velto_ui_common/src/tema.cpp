// Themes, palette, card frame and the suite's icon buttons.
#include "velto_ui_common/tema.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "velto_ui_common/fuentes.hpp"
#include "tabro_core/texto.hpp"
#include "velto_servicios/lanzador.hpp"

namespace velto {

// Supplies the suite's look: the palette of each theme, the toolkit style built from it, and the
// frames, buttons, menus and combos that share it. The palette is the source of colour, passed by
// the caller to the widgets and turned into style entries by estilo_suite. Frames are opened and
// closed in pairs through a stack kept between the two calls. The icon buttons let the toolkit
// handle an invisible item and then paint over its rectangle, so their state is read right after
// that item.
const char* TextoBilingue::operator()() const { return idioma_global_ingles() ? en : es; }

ColorRgba multiplicar_gamma(ColorRgba c, float factor) {
    auto canal = [factor](std::uint8_t v) {
        const float x = static_cast<float>(v) * factor + 0.5f;
        return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 255.0f));
    };
    return ColorRgba{canal(c.r), canal(c.g), canal(c.b), canal(c.a)};
}

// The values are positional and must follow the order in which the palette declares its fields. A
// theme other than Oscuro gets the light palette.
PaletaSuite PaletaSuite::para_tema(TemaSuite tema) {
    if (tema == TemaSuite::Oscuro) {
        return PaletaSuite{rgb(0x12161C), rgb(0x171C24), rgb(0x1E2530), rgb(0x263040), rgb(0x2E3A4D),
                           rgb(0x3898EC), rgb(0xE5A93B), rgb(0xE6EDF5), rgb(0x8E9DB0), rgb(0x6CC4FF),
                           rgb(0x5EC29A), rgb(0x6E7B8B), rgb(0x3FB97D), rgb(0xE5A93B)};
    }
    return PaletaSuite{rgb(0xF2F4F7), rgb(0xE9EDF2), rgb(0xFFFFFF), rgb(0xDCE3EC), rgb(0xC4CEDB),
                       rgb(0x1565C0), rgb(0xC77700), rgb(0x18202B), rgb(0x526072), rgb(0x155FA8),
                       rgb(0x1E7A56), rgb(0x8A96A6), rgb(0x1E824C), rgb(0xC77700)};
}

namespace {
// The position here is the index that operator[] takes. If the count grew without a new entry, the
// last pointers would be null.
constexpr ColorRgba PaletaSuite::* kEntradasPaleta[PaletaSuite::kEntradas] = {
    &PaletaSuite::fondo_base,  &PaletaSuite::fondo_panel,       &PaletaSuite::fondo_tarjeta, &PaletaSuite::fondo_control,
    &PaletaSuite::borde,       &PaletaSuite::acento,            &PaletaSuite::acento_secundario, &PaletaSuite::texto,
    &PaletaSuite::texto_suave, &PaletaSuite::azul_claro,        &PaletaSuite::verde_menta,   &PaletaSuite::gris,
    &PaletaSuite::verde,       &PaletaSuite::ambar,
};
}  // namespace

// An index past the end falls back to entry 0, so writing through it changes fondo_base.
ColorRgba& PaletaSuite::operator[](std::size_t i) { return this->*kEntradasPaleta[i < kEntradas ? i : 0]; }
const ColorRgba& PaletaSuite::operator[](std::size_t i) const {
    return this->*kEntradasPaleta[i < kEntradas ? i : 0];
}

// Starts from the toolkit's own colours for the theme, so whatever is not set below keeps a
// fitting default.
ImGuiStyle estilo_suite(TemaSuite tema) {
    ImGuiStyle s;
    if (tema == TemaSuite::Oscuro) {
        ImGui::StyleColorsDark(&s);
    } else {
        ImGui::StyleColorsLight(&s);
    }
    const PaletaSuite p = PaletaSuite::para_tema(tema);
    ImVec4* c = s.Colors;
    // The selection fill is the accent gamma-multiplied by 0.3, given premultiplied; the
    // toolkit wants it unmultiplied.
    const ColorRgba sel = multiplicar_gamma(p.acento, 0.3f);
    // Dividing by alpha undoes the premultiplication and needs an accent that is not fully
    // transparent. For the dark accent, red 56 becomes 17 and alpha 77; 17/77 is about 0.22, the
    // same as 56/255.
    const float a = static_cast<float>(sel.a) / 255.0f;
    const ImVec4 seleccion(static_cast<float>(sel.r) / 255.0f / a, static_cast<float>(sel.g) / 255.0f / a,
                           static_cast<float>(sel.b) / 255.0f / a, a);

    c[ImGuiCol_Text] = p.texto.vec4();
    c[ImGuiCol_TextDisabled] = p.texto_suave.vec4();
    c[ImGuiCol_WindowBg] = p.fondo_panel.vec4();
    // Child windows are transparent, so the parent's background shows through.
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = p.fondo_tarjeta.vec4();
    c[ImGuiCol_MenuBarBg] = p.fondo_panel.vec4();
    c[ImGuiCol_Border] = p.borde.vec4();
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = p.fondo_base.vec4();
    c[ImGuiCol_FrameBgHovered] = p.fondo_control.vec4();
    c[ImGuiCol_FrameBgActive] = p.fondo_control.vec4();
    c[ImGuiCol_ScrollbarBg] = p.fondo_base.vec4();
    c[ImGuiCol_TableRowBgAlt] = p.fondo_control.vec4();
    c[ImGuiCol_TextSelectedBg] = seleccion;
    c[ImGuiCol_NavHighlight] = p.acento.vec4();
    c[ImGuiCol_Button] = p.fondo_tarjeta.vec4();
    c[ImGuiCol_ButtonHovered] = p.fondo_control.vec4();
    c[ImGuiCol_ButtonActive] = p.acento.vec4();
    c[ImGuiCol_Header] = seleccion;
    c[ImGuiCol_HeaderHovered] = p.fondo_control.vec4();
    c[ImGuiCol_HeaderActive] = p.acento.vec4();
    c[ImGuiCol_CheckMark] = p.acento.vec4();
    c[ImGuiCol_SliderGrab] = p.acento.vec4();
    c[ImGuiCol_SliderGrabActive] = p.acento.vec4();
    c[ImGuiCol_Separator] = p.borde.vec4();
    c[ImGuiCol_SeparatorHovered] = p.acento.vec4();
    c[ImGuiCol_SeparatorActive] = p.acento.vec4();
    c[ImGuiCol_Tab] = p.fondo_tarjeta.vec4();
    c[ImGuiCol_TabHovered] = p.fondo_control.vec4();
    c[ImGuiCol_TabActive] = p.acento.vec4();

    s.WindowRounding = 8.0f;
    s.WindowBorderSize = 1.0f;
    s.PopupBorderSize = 1.0f;
    s.FrameBorderSize = 1.0f;
    s.FrameRounding = 5.0f;
    s.GrabRounding = 5.0f;
    s.TabRounding = 5.0f;
    s.ItemSpacing = ImVec2(8.0f, 6.0f);
    s.FramePadding = ImVec2(10.0f, 5.0f);
    return s;
}

// Replaces the whole style of the current context, so sizes or colours changed earlier are lost
// and must be applied again afterwards.
void aplicar_tema_suite(TemaSuite tema) { ImGui::GetStyle() = estilo_suite(tema); }

MarcoTarjeta marco_tarjeta(const PaletaSuite& paleta) {
    MarcoTarjeta m;
    m.relleno = paleta.fondo_tarjeta;
    m.color_borde = paleta.borde;
    return m;
}

namespace {

// What terminar_marco needs from its comenzar_marco: the look, the top left corner, the minimum
// size and the split layers.
struct MarcoAbierto {
    MarcoTarjeta marco;
    ImVec2 inicio;
    ImVec2 minimo;
    ImDrawListSplitter capas;
};

// Innermost frame last, which lets frames nest. The entries are held by pointer so that growing
// the stack does not move a splitter in use.
std::vector<std::unique_ptr<MarcoAbierto>>& marcos_abiertos() {
    static std::vector<std::unique_ptr<MarcoAbierto>> pila;
    return pila;
}

}  // namespace

// The frame is drawn behind its content once the content's size is known: the content goes
// to the upper layer of a split draw list and the fill to the lower one.
void comenzar_marco(const MarcoTarjeta& marco, ImVec2 minimo) {
    auto m = std::make_unique<MarcoAbierto>();
    m->marco = marco;
    m->minimo = minimo;
    // The outer margin is vertical only, added here above the frame and in terminar_marco below
    // it.
    if (marco.margen_exterior > 0.0f) ImGui::Dummy(ImVec2(0.0f, marco.margen_exterior));
    m->inicio = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Each frame has its own splitter because the draw list's built-in one cannot be split again
    // while a frame is nested inside another.
    m->capas.Split(dl, 2);
    m->capas.SetCurrentChannel(dl, 1);
    const float mi = marco.margen_interior;
    const float mv = marco.margen_vertical.value_or(mi);
    ImGui::SetCursorScreenPos(ImVec2(m->inicio.x + mi, m->inicio.y + mv));
    // The group gathers the content into one item, whose rectangle gives the content's size at the
    // end.
    ImGui::BeginGroup();
    // Text wraps within the minimum width less both margins: 300 with a margin of 12 wraps 276
    // after the cursor. The pop in terminar_marco depends on the same condition.
    if (minimo.x > 0.0f) ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + minimo.x - 2.0f * mi);
    marcos_abiertos().push_back(std::move(m));
}

// Closes the innermost open frame and must run in the window where it was opened, since the group
// and the draw list belong to that window.
RectMarco terminar_marco() {
    auto& pila = marcos_abiertos();
    IM_ASSERT(!pila.empty());
    std::unique_ptr<MarcoAbierto> m = std::move(pila.back());
    pila.pop_back();
    if (m->minimo.x > 0.0f) ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    const float mi = m->marco.margen_interior;
    const float mv = m->marco.margen_vertical.value_or(mi);
    const ImVec2 contenido = ImGui::GetItemRectMax();
    // The far corner is the larger of content plus margin and start plus minimum. Starting at 100
    // with a minimum of 300, content ending at 350 with a margin of 12 gives 400; content ending
    // at 420 gives 432.
    const ImVec2 fin(std::max(contenido.x + mi, m->inicio.x + m->minimo.x),
                     std::max(contenido.y + mv, m->inicio.y + m->minimo.y));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    m->capas.SetCurrentChannel(dl, 0);
    dl->AddRectFilled(m->inicio, fin, m->marco.relleno.u32(), m->marco.radio);
    if (m->marco.grosor_borde > 0.0f) {
        // A stroke is centred on its path, so moving it in by half its thickness keeps it inside
        // the fill.
        const float g = m->marco.grosor_borde * 0.5f;
        dl->AddRect(ImVec2(m->inicio.x + g, m->inicio.y + g), ImVec2(fin.x - g, fin.y - g),
                    m->marco.color_borde.u32(), m->marco.radio, 0, m->marco.grosor_borde);
    }
    m->capas.Merge(dl);
    // Goes back to the corner and claims the full rectangle, margins included; otherwise the
    // layout would continue right after the content, over the frame's lower edge.
    ImGui::SetCursorScreenPos(m->inicio);
    ImGui::Dummy(ImVec2(fin.x - m->inicio.x, fin.y - m->inicio.y));
    if (m->marco.margen_exterior > 0.0f) ImGui::Dummy(ImVec2(0.0f, m->marco.margen_exterior));
    return RectMarco{m->inicio, fin};
}

// Reads the toolkit's internal flag, since widgets painted by hand have to choose their own
// disabled colours.
bool ui_deshabilitada() {
    return (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
}

// The 35 is 8 of left padding, 14 of glyph, 5 of gap and 8 on the right, as painted in
// boton_icono_texto_estilo. A label of 60 by 15 gives 95 by 24, because 23 is under the minimum
// height.
ImVec2 tamano_boton_icono_texto(ImVec2 tamano_etiqueta) {
    return ImVec2(tamano_etiqueta.x + 35.0f, std::max(tamano_etiqueta.y + 8.0f, 24.0f));
}

namespace {

// Describes the item submitted last, so nothing else may be submitted in between. Hovering is
// reported for disabled items too, which lets them show help, while both double and secondary
// clicks need an enabled one. The plain click is left for the caller to fill in.
RespuestaWidget respuesta_ultimo_item() {
    RespuestaWidget r;
    r.min = ImGui::GetItemRectMin();
    r.max = ImGui::GetItemRectMax();
    r.encima = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    r.presionado = ImGui::IsItemActive();
    r.doble_clic = r.encima && !ui_deshabilitada() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    r.clic_secundario = ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
    return r;
}

}  // namespace

RespuestaWidget boton_icono_texto(IconoSuite icono, std::string_view texto, ColorRgba color_acento,
                                  const PaletaSuite& paleta) {
    return boton_icono_texto_estilo(icono, texto, false, color_acento, paleta);
}

RespuestaWidget boton_icono_texto_estilo(IconoSuite icono, std::string_view texto, bool destacado,
                                         ColorRgba color_acento, const PaletaSuite& paleta) {
    const bool deshabilitado = ui_deshabilitada();
    const ColorRgba color_texto = destacado ? kBlanco : (deshabilitado ? paleta.texto_suave : paleta.texto);
    const ImVec2 etiqueta = medir_texto(texto, 12.5f, EstiloFuente::Normal);
    const ImVec2 tam = tamano_boton_icono_texto(etiqueta);

    // The text is the identity: two buttons with the same text in one scope need an outer ID to
    // tell them apart.
    ImGui::PushID(texto.data(), texto.data() + texto.size());
    const bool clic = ImGui::InvisibleButton("##boton_icono_texto", tam);
    ImGui::PopID();
    RespuestaWidget r = respuesta_ultimo_item();
    r.clic = clic;
    // Out of view nothing is painted, but the item was still submitted and the layout keeps its
    // place.
    if (!ImGui::IsItemVisible()) return r;

    ColorRgba relleno;
    ColorRgba contorno;
    // Highlighting goes before the disabled state, so a highlighted button keeps its accent fill
    // even when disabled.
    if (destacado) {
        relleno = multiplicar_gamma(color_acento, 0.88f);
        contorno = color_acento;
    } else if (!deshabilitado) {
        relleno = (r.encima || r.presionado) ? paleta.fondo_control : paleta.fondo_tarjeta;
        contorno = r.encima ? paleta.acento : paleta.borde;
    } else {
        relleno = paleta.fondo_panel;
        contorno = paleta.borde;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(r.min, r.max, relleno.u32(), 4.0f);
    // Half a unit inwards keeps the one-unit outline within the button's rectangle.
    dl->AddRect(ImVec2(r.min.x + 0.5f, r.min.y + 0.5f), ImVec2(r.max.x - 0.5f, r.max.y - 0.5f), contorno.u32(),
                4.0f, 0, 1.0f);

    const float cy = (r.min.y + r.max.y) * 0.5f;
    const ImVec2 g_min(r.min.x + 8.0f, cy - 7.0f);
    const ColorRgba color_glifo =
        destacado ? kBlanco : (deshabilitado ? multiplicar_gamma(paleta.texto_suave, 0.6f) : color_acento);
    pintar_glifo_icono(dl, g_min, ImVec2(g_min.x + 14.0f, g_min.y + 14.0f), icono, color_glifo);
    dibujar_texto(dl, ImVec2(g_min.x + 14.0f + 5.0f, cy - etiqueta.y * 0.5f), texto, 12.5f, EstiloFuente::Normal,
                  color_texto);
    return r;
}

RespuestaWidget boton_solo_icono(IconoSuite icono, std::string_view texto_ayuda, ColorRgba color_icono,
                                 bool habilitado, const PaletaSuite& paleta) {
    const ImVec2 tam(24.0f, 22.0f);
    ImGui::PushID(static_cast<int>(icono));
    // The help text joins the icon in the identity, so the same icon can serve several actions
    // side by side.
    ImGui::PushID(texto_ayuda.data(), texto_ayuda.data() + texto_ayuda.size());
    bool clic = false;
    if (habilitado) {
        clic = ImGui::InvisibleButton("##boton_solo_icono", tam);
    } else {
        ImGui::BeginDisabled();
        ImGui::InvisibleButton("##boton_solo_icono", tam);
        ImGui::EndDisabled();
    }
    ImGui::PopID();
    ImGui::PopID();
    RespuestaWidget r = respuesta_ultimo_item();
    r.clic = habilitado && clic;
    // The disabled scope is already closed when the response is read, so the double click has to
    // be cleared by hand.
    if (!habilitado) r.doble_clic = false;
    if (ImGui::IsItemVisible()) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (habilitado && r.encima) dl->AddRectFilled(r.min, r.max, paleta.fondo_control.u32(), 4.0f);
        const ColorRgba color = habilitado ? color_icono : multiplicar_gamma(paleta.texto_suave, 0.42f);
        pintar_glifo_icono(dl, ImVec2(r.min.x + 3.5f, r.min.y + 3.5f), ImVec2(r.max.x - 3.5f, r.max.y - 3.5f),
                           icono, color);
    }
    // Shown for a disabled button too, so the user can still learn what it does.
    if (r.encima && !texto_ayuda.empty()) {
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(texto_ayuda.data(), texto_ayuda.data() + texto_ayuda.size());
        ImGui::EndTooltip();
    }
    return r;
}


// Returns true only while the menu is open; the caller then adds the items and must call EndPopup.
bool boton_menu(const char* etiqueta, const char* id_menu) {
    if (ImGui::Button(etiqueta)) ImGui::OpenPopup(id_menu);
    // Leaves before the position is set, because a pending position would otherwise go to the next
    // window begun.
    if (!ImGui::IsPopupOpen(id_menu)) return false;
    // The toolkit opens a popup at the pointer, over the button that opened it.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y + 2.0f));
    if (!ImGui::BeginPopup(id_menu)) return false;
    cerrar_popup_con_escape();
    return true;
}

// Acts on the popup being built, so it belongs between its begin and its end. Repeats are ignored:
// holding Escape does not go on closing popups.
void cerrar_popup_con_escape() {
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ImGui::CloseCurrentPopup();
}

// Gives the index only in the frame in which an entry is chosen. The node and widget IDs are
// nested, so the same widget can appear in many nodes.
std::optional<std::size_t> desplegable_nodo(std::string_view id_nodo, std::string_view id_widget, const char* cara,
                                            std::span<const std::string> entradas, float ancho) {
    std::optional<std::size_t> elegido;
    ImGui::PushID(id_nodo.data(), id_nodo.data() + id_nodo.size());
    ImGui::PushID(id_widget.data(), id_widget.data() + id_widget.size());
    ImGui::SetNextItemWidth(ancho);
    if (ImGui::BeginCombo("##desplegable_nodo", cara)) {
        for (std::size_t i = 0; i < entradas.size(); ++i) {
            // The index as ID keeps entries with equal text apart.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(entradas[i].c_str())) elegido = i;
            ImGui::PopID();
        }
        cerrar_popup_con_escape();
        ImGui::EndCombo();
    }
    ImGui::PopID();
    ImGui::PopID();
    return elegido;
}

std::string cortar_texto_a_ancho(std::string_view texto, float ancho, float tam, EstiloFuente estilo) {
    constexpr std::string_view kElipsis = "\u2026";
    // Walks the characters while they fit: the cost is the part shown, not the whole text.
    ImFont* f = fuente_suite(tam, estilo);
    // Counts the bytes that fit within a width. A cut falls before the character that overflows,
    // so a UTF-8 sequence is not split. Without a font the whole text counts as fitting.
    const auto cabe_hasta = [&](float limite) {
        if (f == nullptr) return texto.size();
        // Advances are stored at the font's own size and must be scaled to the requested one.
        const float escala = tam / f->FontSize;
        float x = 0.0f;
        std::size_t i = 0;
        while (i < texto.size()) {
            unsigned int c = 0;
            const int largo = ImTextCharFromUtf8(&c, texto.data() + i, texto.data() + texto.size());
            if (largo <= 0) break;
            // A text of several lines fits when its widest line does.
            x = c == '\n' ? 0.0f : x + f->GetCharAdvance(static_cast<ImWchar>(c)) * escala;
            if (x > limite) return i;
            i += static_cast<std::size_t>(largo);
        }
        return texto.size();
    };
    if (cabe_hasta(ancho) == texto.size()) return std::string(texto);
    const float ancho_elipsis = medir_texto(kElipsis, tam, estilo).x;
    // With no room even for the ellipsis the result is empty.
    if (ancho_elipsis > ancho) return {};
    // Measured again with the ellipsis's width set aside: for 100 with an ellipsis of 10, the
    // prefix may take 90. Spaces at its end are then dropped, so the ellipsis touches the last
    // word.
    std::string_view prefijo = texto.substr(0, cabe_hasta(ancho - ancho_elipsis));
    while (!prefijo.empty() && prefijo.back() == ' ') prefijo.remove_suffix(1);
    return std::string(prefijo) + std::string(kElipsis);
}

}  // namespace velto
