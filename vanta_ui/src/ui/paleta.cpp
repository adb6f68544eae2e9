// The dashboard palette from the style, and the theme window "Temas de Velto", which gives
// back the theme chosen, its copy of the custom colours and its buttons.
#include "vanta_ui/paleta.hpp"

#include <algorithm>

#include "vanta_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

using velto::rgb;
using T = vanta::TemaTablero;

// Variant order.
constexpr FilaTema kTemas[vanta::kNumTemas] = {
    {T::VudivVeltoOscuro, "Velto Clásico Oscuro", rgb(0x0D1117), rgb(0x161C24), rgb(0x1F2732), rgb(0x2D3846),
     rgb(0xEDF2F7), rgb(0x8B9BAF), rgb(0x3898EC)},
    {T::EjecutivoClaro, "Velto Ejecutivo Claro", rgb(0xF4F7FA), rgb(0xFFFFFF), rgb(0xEAEFF5), rgb(0xCBD5E1),
     rgb(0x1E293B), rgb(0x64748B), rgb(0x2563EB)},
    {T::AzulCorporativo, "Velto Azul Corporativo", rgb(0x0A192F), rgb(0x112240), rgb(0x1B3157), rgb(0x264270),
     rgb(0xEDF2F7), rgb(0x94AED6), rgb(0x00B8D4)},
    {T::EsmeraldaFinanciero, "Velto Esmeralda Financiero", rgb(0x091C18), rgb(0x112A24), rgb(0x183931),
     rgb(0x225245), rgb(0xEDF2F7), rgb(0x8BB8AA), rgb(0x28B472)},
    {T::AmbarIndustrial, "Velto Ámbar Industrial", rgb(0x17130E), rgb(0x221C15), rgb(0x2E261C), rgb(0x473A2A),
     rgb(0xEDF2F7), rgb(0xBAA892), rgb(0xF57C00)},
    {T::ContrastePresentacion, "Velto Contraste Presentación", rgb(0x05070B), rgb(0x12151F), rgb(0x1D2230),
     rgb(0x384359), rgb(0xFFFFFF), rgb(0xB8C4D8), rgb(0xE5A93B)},
    {T::VeltoAzulCalido, "Velto Azul Cálido", rgb(0x111629), rgb(0x19213B), rgb(0x242E52), rgb(0x32406E),
     rgb(0xEDF2F7), rgb(0xA5B4FC), rgb(0x5C6BC0)},
    {T::VeltoVerdeBosque, "Velto Verde Bosque", rgb(0x0F1A14), rgb(0x17271E), rgb(0x21362A), rgb(0x2F4C3C),
     rgb(0xEDF2F7), rgb(0x86EFAC), rgb(0x9CCC65)},
    {T::VeltoTurquesaAnalitico, "Velto Turquesa Analítico", rgb(0x0B1A1E), rgb(0x13272D), rgb(0x1C363E),
     rgb(0x294C57), rgb(0xEDF2F7), rgb(0x8CE0EB), rgb(0x2DC4C4)},
    {T::VeltoNaranjaTerracota, "Velto Naranja Terracota", rgb(0x1C120E), rgb(0x281A14), rgb(0x36241C),
     rgb(0x52372B), rgb(0xEDF2F7), rgb(0xFDBA74), rgb(0xF57C00)},
    {T::VeltoCoralEjecutivo, "Velto Coral Ejecutivo", rgb(0x1B1016), rgb(0x271820), rgb(0x35212C), rgb(0x4F3142),
     rgb(0xEDF2F7), rgb(0xFDA4AF), rgb(0xE0647A)},
    {T::VeltoVioletaMarvo, "Velto Violeta Marvo", rgb(0x151226), rgb(0x1F1B36), rgb(0x2B2549), rgb(0x40376B),
     rgb(0xEDF2F7), rgb(0xC4B5FD), rgb(0xA87CF0)},
    {T::VeltoEscalaGrises, "Velto Escala de Grises", rgb(0x121417), rgb(0x1C1F24), rgb(0x272B33), rgb(0x3B414D),
     rgb(0xEDF2F7), rgb(0x9CA3AF), rgb(0x78909C)},
    {T::VeltoPapelEditorial, "Velto Papel Editorial", rgb(0xF6F2E9), rgb(0xFFFDF8), rgb(0xECE5D5), rgb(0xD2C7B0),
     rgb(0x2B261E), rgb(0x6E6454), rgb(0xF57C00)},
};

// The order in which `lista_temas` shows the rows, independent of the variant order of `kTemas`.
// Each theme must appear once: one left out cannot be picked from the list, and a repeated one
// would give two rows the same ImGui ID.
constexpr std::array<T, vanta::kNumTemas> kOrden = {
    T::VudivVeltoOscuro,      T::EjecutivoClaro,        T::AzulCorporativo,     T::VeltoAzulCalido,
    T::VeltoTurquesaAnalitico, T::EsmeraldaFinanciero,  T::VeltoVerdeBosque,    T::AmbarIndustrial,
    T::VeltoNaranjaTerracota, T::VeltoCoralEjecutivo,   T::VeltoVioletaMarvo,   T::ContrastePresentacion,
    T::VeltoEscalaGrises,     T::VeltoPapelEditorial,
};

// Custom colours are stored as three channels, so the alpha is dropped on the way in;
// `paleta_estilo` goes the other way with `opaco`.
vanta::ColorRgb sin_alfa(velto::ColorRgba c) { return vanta::ColorRgb{c.r, c.g, c.b}; }

struct FilaEditor {
    const char* etiqueta;
    ColorPersonalizado color;
};
// The label is also the row's ImGui ID in `editor_colores_tema`, so no two rows may share a text.
constexpr FilaEditor kFilasEditor[] = {
    {"Fondo del lienzo / HTML:", ColorPersonalizado::Fondo},
    {"Fondo de tarjetas:", ColorPersonalizado::Tarjeta},
    {"Color de texto principal:", ColorPersonalizado::Texto},
    {"Color acento corporativo:", ColorPersonalizado::Acento},
};

}  // namespace

const FilaTema& fila_tema(vanta::TemaTablero tema) {
    const auto i = static_cast<std::size_t>(tema);
    // The enum value is used directly as the row index, so `kTemas` must stay in the enum's order;
    // the row's own theme field is not compared. A value outside the table, such as one cast from
    // a stored number, falls back to row 0 instead of reading past the end.
    return kTemas[i < vanta::kNumTemas ? i : 0];
}

const std::array<vanta::TemaTablero, vanta::kNumTemas>& orden_temas() { return kOrden; }

PaletaYAcento paleta_estilo(const vanta::EstiloDashboard& estilo, const PaletaTablero& suite) {
    const FilaTema& t = fila_tema(estilo.tema);
    // It starts from the suite's palette, so a slot not assigned below, such as 6, keeps the
    // suite's colour. The custom colours replace the theme's one by one: a style with only a
    // custom background still takes card, text and accent from the theme.
    PaletaYAcento r{suite, t.acento};
    PaletaTablero& p = r.paleta;
    p[0] = estilo.color_fondo_custom ? opaco(*estilo.color_fondo_custom) : t.fondo;
    // Slots 1 and 2 share the card colour, so a custom card colour reaches both.
    p[1] = p[2] = estilo.color_tarjeta_custom ? opaco(*estilo.color_tarjeta_custom) : t.tarjeta;
    p[3] = t.realce;
    p[4] = t.borde;
    p[8] = t.texto_secundario;
    // The accent goes to slot 5 and to `r.acento` in one assignment, so the two cannot drift
    // apart.
    r.acento = p[5] = estilo.color_acento_custom ? opaco(*estilo.color_acento_custom) : t.acento;
    p[7] = estilo.color_texto_custom ? opaco(*estilo.color_texto_custom) : t.texto;
    return r;
}

GeometriaVentana geometria_ventana_temas(ImVec2 origen, ImVec2 area) {
    const ImVec2 minimo(320.0f, 380.0f);
    // The maximum is raised to the minimum when the area is small, so the constraints handed to
    // ImGui never have a maximum below the minimum.
    const ImVec2 maximo(std::max(area.x - 32.0f, minimo.x), std::max(area.y - 48.0f, minimo.y));
    // An area of 1280 by 720 gives a size of 368 by 510, placed 456 and 105 from the origin, with
    // a maximum of 1248 by 672. An area of 300 by 300 gives the minimum, 320 by 380; centring
    // would need negative offsets, so the margins of 16 and 24 apply and the window runs past the
    // area.
    const ImVec2 tamano(std::clamp(area.x - 32.0f, minimo.x, 368.0f), std::clamp(area.y - 48.0f, minimo.y, 510.0f));
    const ImVec2 posicion(origen.x + std::max((area.x - tamano.x) * 0.5f, 16.0f),
                          origen.y + std::max((area.y - tamano.y) * 0.5f, 24.0f));
    return GeometriaVentana{tamano, posicion, minimo, maximo};
}

std::optional<vanta::ColorRgb>& color_personalizado(vanta::EstiloDashboard& estilo, ColorPersonalizado c) {
    switch (c) {
        case ColorPersonalizado::Fondo: return estilo.color_fondo_custom;
        case ColorPersonalizado::Tarjeta: return estilo.color_tarjeta_custom;
        case ColorPersonalizado::Texto: return estilo.color_texto_custom;
        // The accent leaves the switch for the final return, which also takes any value outside
        // the enum, so a valid reference is returned on every path.
        case ColorPersonalizado::Acento: break;
    }
    return estilo.color_acento_custom;
}

velto::ColorRgba color_tema(vanta::TemaTablero tema, ColorPersonalizado c) {
    const FilaTema& t = fila_tema(tema);
    switch (c) {
        case ColorPersonalizado::Fondo: return t.fondo;
        case ColorPersonalizado::Tarjeta: return t.tarjeta;
        case ColorPersonalizado::Texto: return t.texto;
        case ColorPersonalizado::Acento: break;
    }
    return t.acento;
}

void usar_color_personalizado(vanta::EstiloDashboard& estilo, ColorPersonalizado c, bool usar) {
    std::optional<vanta::ColorRgb>& campo = color_personalizado(estilo, c);
    if (usar) {
        // Switching a custom colour on starts it from the current theme's own colour, so the
        // tablero does not jump before the user edits it. The value is a copy: a later change of
        // theme leaves it as it is.
        campo = sin_alfa(color_tema(estilo.tema, c));
    } else {
        // An empty field is what makes `paleta_estilo` use the theme's colour again. The custom
        // value is lost, and switching it back on starts from the theme.
        campo.reset();
    }
}

// Presentation mode hides the window without clearing its flag, so the window comes back when that
// mode ends.
bool ventana_temas_visible(const AppTablero& app) { return app.mostrar_ventana_temas && !app.modo_presentacion; }

namespace {

void lista_temas(const AppTablero& app, const PaletaTablero& s, std::optional<vanta::TemaTablero>& elegido) {
    // With 2 between them, rows 26 high repeat every 28, the step that `ventana_temas` uses for
    // the list's minimum height. Change the two together.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2.0f));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (const vanta::TemaTablero tema : kOrden) {
        const FilaTema& t = fila_tema(tema);
        const bool actual = app.dashboard.estilo.tema == tema;
        // All rows use the label "##tema", so the theme's value has to make their IDs differ.
        ImGui::PushID(static_cast<int>(tema));
        const float ancho = std::clamp(ImGui::GetContentRegionAvail().x, 280.0f, 340.0f);
        const ImVec2 p = ImGui::GetCursorScreenPos();
        // The button comes first because it reserves the row's space and takes the input. What
        // follows is painted over it through the draw list, which does not move the layout cursor.
        const bool clic = ImGui::InvisibleButton("##tema", ImVec2(ancho, 26.0f));
        const bool encima = ImGui::IsItemHovered();
        // Rows scrolled out of view skip the painting only. Their button is still submitted, so
        // the scroll height stays right.
        if (ImGui::IsItemVisible()) {
            const float x = p.x, X = p.x + ancho, c = p.y + 13.0f;
            const ImVec2 q(X, p.y + 26.0f);
            if (actual) {
                dl->AddRectFilled(p, q, velto::multiplicar_gamma(t.acento, 0.24f).u32_recto(), 4.0f);
                dl->AddRect(p, q, t.acento.u32(), 4.0f, 0, 1.0f);
            } else if (encima) {
                dl->AddRectFilled(p, q, s.fondo_control.u32(), 4.0f);
                dl->AddRect(p, q, s.borde.u32(), 4.0f, 0, 1.0f);
            }
            // The frame runs from x + 7 to x + 120 and the samples start at x + 8, 13 wide and 14
            // apart. Eight samples end at 8 + 7 * 14 + 13 = 119, just inside; a ninth would need a
            // wider frame and the label moved right.
            dl->AddRect(ImVec2(x + 7.0f, c - 7.5f), ImVec2(x + 120.0f, c + 7.5f), s.borde.u32(), 2.0f, 0, 1.0f);
            const vanta::PaletaTema muestra = vanta::paleta(tema);
            for (std::size_t i = 0; i < muestra.size(); ++i) {
                const ImVec2 m(x + 8.0f + 14.0f * static_cast<float>(i), c - 6.5f);
                dl->AddRectFilled(m, ImVec2(m.x + 13.0f, m.y + 13.0f), opaco(muestra[i]).u32());
            }
            const velto::ColorRgba texto = actual ? s.texto : velto::multiplicar_gamma(s.texto, 0.92f);
            velto::dibujar_texto(dl, ImVec2(x + 130.0f, c - 8.0f), t.etiqueta, 12.5f, velto::EstiloFuente::Normal,
                                 texto);
            if (actual) dl->AddCircleFilled(ImVec2(X - 11.0f, c), 4.0f, t.acento.u32(), 12);
        }
        if (encima) {
            const std::string ayuda = std::string(t.etiqueta) + "\nLienzo: " + vanta::color_fondo_hex(tema) +
                                      "  |  Tarjeta: " + vanta::color_tarjeta_hex(tema) +
                                      "  |  Acento: " + vanta::color_hex(sin_alfa(t.acento));
            ImGui::SetTooltip("%s", ayuda.c_str());
        }
        // The choice is only reported, so all rows of this frame are marked against the same
        // theme. A click on the current theme is reported too.
        if (clic) elegido = tema;
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
}

// Edits a copy of the style; true when a row changed it.
bool editor_colores_tema(vanta::EstiloDashboard& e) {
    bool cambiado = false;
    for (const FilaEditor& f : kFilasEditor) {
        // Every row's colour box is called "##color", so the row's ID must surround it.
        ImGui::PushID(f.etiqueta);
        std::optional<vanta::ColorRgb>& campo = color_personalizado(e, f.color);
        // The checkbox needs a plain bool, while whether the optional holds a value is the real
        // state, so a click goes through `usar_color_personalizado`.
        bool usar = campo.has_value();
        if (ImGui::Checkbox(f.etiqueta, &usar)) {
            usar_color_personalizado(e, f.color, usar);
            cambiado = true;
        }
        // `campo` refers to the field itself, so this sees the checkbox's effect at once: the
        // colour box appears or disappears in the frame of the click.
        if (campo) {
            ImGui::SameLine();
            float c[3] = {static_cast<float>(campo->r) / 255.0f, static_cast<float>(campo->g) / 255.0f,
                          static_cast<float>(campo->b) / 255.0f};
            if (ImGui::ColorEdit3("##color", c, ImGuiColorEditFlags_NoInputs)) {
                // ImGui edits channels as floats from 0 to 1. The half makes the cast round
                // instead of cut: 0.5 gives 127.5 + 0.5 = 128, and a channel of 200 comes back as
                // 200 even if the division left it slightly below. The clamp keeps the cast within
                // a byte.
                auto canal = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
                *campo = vanta::ColorRgb{canal(c[0]), canal(c[1]), canal(c[2])};
                cambiado = true;
            }
        }
        ImGui::PopID();
    }
    // `|=` evaluates its right side in every case. A short-circuiting `cambiado || ...` would
    // leave this checkbox undrawn in each frame where a colour changed.
    cambiado |= ImGui::Checkbox("Mostrar rejilla también en Modo Presentación", &e.mostrar_rejilla_fondo);
    return cambiado;
}

}  // namespace

SolicitudesTemas ventana_temas(AppTablero& app, const PaletaTablero& s) {
    SolicitudesTemas solicitudes;
    if (!ventana_temas_visible(app)) return solicitudes;
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const GeometriaVentana g = geometria_ventana_temas(vp->WorkPos, vp->WorkSize);
    // Size and position are only starting values, so the user can move and resize the window
    // afterwards. The constraints below are set in every frame and follow the viewport.
    ImGui::SetNextWindowSize(g.tamano, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(g.posicion, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(g.minimo, g.maximo);
    bool abierta = true;
    if (ImGui::Begin("Temas de Velto", &abierta, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        velto::texto_estilo("Temas de Velto", 13.5f, velto::EstiloFuente::Negrita, s.texto, false);
        velto::texto_estilo("Selecciona una paleta Velto para el tablero y la exportación Web HTML.", 11.0f,
                            velto::EstiloFuente::Normal, s.texto_suave);
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
        // At most 318 high, and short enough that the customising header and the two
        // buttons below it show whole in the window.
        const ImGuiStyle& estilo = ImGui::GetStyle();
        // Counts what stands under the list: a gap of 6, the separator's 1, another gap of 6, the
        // header and the button row at one frame height each, and the five spacings between these
        // items. With frames of 20 and a spacing of 4 that is 13 + 40 + 20 = 73. Adding an item
        // below means adding it here.
        const float debajo = 6.0f + 1.0f + 6.0f + 2.0f * ImGui::GetFrameHeight() + 5.0f * estilo.ItemSpacing.y;
        // With 300 left and 73 needed below, the list gets 227. It never goes under 84, three rows
        // of 28, even if the buttons are then pushed out of view.
        const float alto_lista = std::clamp(ImGui::GetContentRegionAvail().y - debajo, 3.0f * 28.0f, 318.0f);
        ImGui::BeginChild("##vanta_lista_temas", ImVec2(0.0f, alto_lista), false);
        lista_temas(app, s, solicitudes.tema);
        ImGui::EndChild();
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
        ImGui::Separator();
        if (ImGui::CollapsingHeader("Personalizar colores y HTML...")) {
            // The editor works on a copy, so the app's style does not change while the window is
            // drawn. The whole style is handed back, and only when something changed.
            vanta::EstiloDashboard colores = app.dashboard.estilo;
            if (editor_colores_tema(colores)) solicitudes.colores = std::move(colores);
        }
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
        if (ImGui::Button("Restablecer colores del tema")) solicitudes.restablecer = true;
        ImGui::SameLine();
        if (ImGui::Button("Exportar HTML")) solicitudes.exportar_html = true;
    }
    // ImGui requires `End` even when `Begin` returned false, so it stays outside the block.
    ImGui::End();
    // The close button is the one change written straight to the app; the rest goes back as
    // requests.
    if (!abierta) app.mostrar_ventana_temas = false;
    return solicitudes;
}

}  // namespace vanta_ui
