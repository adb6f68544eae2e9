// The style window (theme, typography, density, accent, contents, classification), which
// edits the template in place and asks for it to be marked and compiled, and the shortcuts
// window, with the rules of the theme a template shows.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "dossa_ui/edicion.hpp"
#include "dossa_ui/paneles.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "dossa_ui/ventanas.hpp"
#include "tabro_core/texto.hpp"
#include "ui/tarjetas.hpp"
#include "velto_dossa_core/asistente.hpp"

namespace dossa_ui {

namespace {

using velto::EstiloFuente;

// A label's position is the numeric value of the enum entry it stands for: a clicked index is cast
// straight to TipografiaReporte, and kDensidades works the same way with DensidadReporte.
// Reordering either array changes what a click stores, and a new label also needs the count of 3
// passed to fila_opciones raised.
const char* const kTipografias[] = {"Moderna Sans", "Editorial Serif (Times)", "Técnica Monoespaciada"};
const char* const kDensidades[] = {"Amplia (Ejecutiva)", "Estándar", "Compacta (Más datos por hoja)"};

// A row of selectable labels; returns the index clicked.
std::optional<std::size_t> fila_opciones(const char* rotulo, const char* const* etiquetas, std::size_t n,
                                         std::size_t actual) {
    std::optional<std::size_t> elegida;
    ImGui::TextUnformatted(rotulo);
    for (std::size_t i = 0; i < n; ++i) {
        ImGui::SameLine();
        // The text's own size keeps each option as wide as its words; without it a Selectable
        // stretches to the end of the row. Clicking the option already marked returns its index
        // too. ImGui takes the ID from the label, so the labels of both rows have to differ.
        if (ImGui::Selectable(etiquetas[i], actual == i, 0, ImGui::CalcTextSize(etiquetas[i]))) elegida = i;
    }
    return elegida;
}

// Edits go straight into app.plantilla, and `cambiado` is only raised here, so the caller has to
// start it at false. The theme is a local copy that reaches the template through
// elegir_tema_documento, once a card was picked.
void contenido_dialogo_estilo(AppReportes& app, const PaletaDiseno& paleta, bool& cambiado) {
    dossa::PlantillaVdss& p = app.plantilla;
    dossa::EstiloDocumentoReporte& e = p.estilo_doc;
    dossa::TemaReporte tema = tema_mostrado(p);
    dossa::TipografiaReporte tipografia = e.tipografia_efectiva();

    velto::texto_estilo("Elige uno de los 10 temas editoriales:", 13.0f, EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    bool tema_elegido = false;
    tarjetas_tema(tema, true, tipografia, tema_elegido, paleta);
    if (tema_elegido) {
        elegir_tema_documento(p, app.acento_hex, tema);
        cambiado = true;
    }

    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    abrir_tarjeta(velto::marco_tarjeta(paleta));
    velto::texto_estilo("Tipografía y Densidad", 13.0f, EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    // The effective typeface is asked for again instead of reusing `tipografia`, because a theme
    // picked earlier in this same frame has already replaced it.
    if (auto i = fila_opciones("Fuente:", kTipografias, 3, static_cast<std::size_t>(e.tipografia_efectiva()))) {
        e.tipografia = static_cast<dossa::TipografiaReporte>(*i);
        cambiado = true;
    }
    if (auto i = fila_opciones("Densidad:", kDensidades, 3, static_cast<std::size_t>(e.densidad))) {
        e.densidad = static_cast<dossa::DensidadReporte>(*i);
        cambiado = true;
    }
    cerrar_tarjeta();

    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    abrir_tarjeta(velto::marco_tarjeta(paleta));
    velto::texto_estilo("Personalización Avanzada", 13.0f, EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Acento #HEX:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(92.0f);
    // aplicar_texto_acento runs only in a frame where the text changed. While the text is not a
    // colour, the box keeps what was typed, the template keeps its previous accent and no change
    // is reported.
    if (ImGui::InputText("##acento_hex", &app.acento_hex) && aplicar_texto_acento(p, app.acento_hex)) cambiado = true;
    ImGui::SameLine();
    if (ImGui::Button("Usar color del tema")) {
        usar_color_del_tema(p, app.acento_hex);
        cambiado = true;
    }
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    // With `|=` the widget on the right is drawn on each pass; a short-circuiting `||` would make
    // it vanish in a frame where something else had changed.
    cambiado |= ImGui::Checkbox("Mostrar tabla de contenido (Índice automático)", &e.mostrar_indice_contenido);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Etiqueta clasificación:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(220.0f);
    cambiado |= ImGui::InputTextWithHint("##etiqueta_clasif", "Ej. CONFIDENCIAL, USO INTERNO...", &e.etiqueta_clasificacion);
    cerrar_tarjeta();
}

}  // namespace

dossa::TemaReporte tema_mostrado(const dossa::PlantillaVdss& plantilla) {
    return plantilla.estilo_doc.tema.value_or(dossa::tema_de_estilo(plantilla.estilo));
}

// The style is replaced and the custom accent dropped before the last step, so the text box gets
// the accent worked out from the new style and not the old custom colour. A typeface chosen by
// hand earlier is overwritten by the theme's.
void elegir_tema_documento(dossa::PlantillaVdss& plantilla, std::string& texto_acento, dossa::TemaReporte tema) {
    dossa::EstiloDocumentoReporte& e = plantilla.estilo_doc;
    e.tema = tema;
    e.tipografia = datos_tema(tema).tipografia;
    plantilla.estilo = dossa::estilo_de_tema(tema);
    e.acento_personalizado_hex.reset();
    texto_acento = e.acento_hex(plantilla.estilo);
}

// On text that is not a colour nothing is written, so the last valid accent stays. What is stored
// is a trimmed copy; the caller's text is left as typed.
bool aplicar_texto_acento(dossa::PlantillaVdss& plantilla, std::string_view texto) {
    if (!dossa::parsear_color_hex(texto)) return false;
    plantilla.estilo_doc.acento_personalizado_hex = std::string(tabro::recortar(texto));
    return true;
}

void usar_color_del_tema(dossa::PlantillaVdss& plantilla, std::string& texto_acento) {
    plantilla.estilo_doc.acento_personalizado_hex.reset();
    texto_acento = plantilla.estilo_doc.acento_hex(plantilla.estilo);
}

std::string texto_chip_tema(const dossa::PlantillaVdss& plantilla) {
    return "Tema: " + std::string(nombre_visible_tema(tema_mostrado(plantilla)));
}

// An empty optional compares unequal to a theme, so a template with no theme set gets white paper
// and the general sheet tint, the same choice colores_hoja makes. The fourth sample goes through
// tema_mostrado instead and falls back to the theme of the style.
std::array<velto::ColorRgba, 4> muestras_chip_tema(const dossa::PlantillaVdss& plantilla) {
    using T = dossa::TemaReporte;
    const std::optional<T> tema = plantilla.estilo_doc.tema;
    const velto::ColorRgba papel = tema == T::ArenaElegante ? velto::kPapelMarfil : velto::kPapelBlanco;
    velto::ColorRgba tinte = velto::kFondoSuaveHoja;
    if (tema == T::ArenaElegante) tinte = velto::kFondoSuaveArena;
    if (tema == T::AcademicoLatex) tinte = velto::kFondoSuaveAcademico;
    if (tema == T::BorgonaEditorial) tinte = velto::kFondoSuaveBorgona;
    const dossa::ColorRgb a = plantilla.estilo_doc.color_acento(plantilla.estilo);
    return {papel, tinte, velto::ColorRgba{a.r, a.g, a.b, 255},
            velto::rgb(datos_tema(tema_mostrado(plantilla)).secundario)};
}

SolicitudesEstilo dibujar_ventana_estilo(AppReportes& app, const PaletaDiseno& paleta) {
    SolicitudesEstilo s;
    if (!app.mostrar_estilo) return s;
    const ImVec2 pantalla = ImGui::GetMainViewport()->Size;
    const GeometriaVentana g = geometria_ventana(pantalla, ImVec2(420.0f, 340.0f), ImVec2(580.0f, 490.0f));
    const ImVec2 origen = ImGui::GetMainViewport()->Pos;
    // Position and size count only until ImGui has remembered the window, so the user's own
    // arrangement wins; the limits below apply on each frame. The main viewport's origin is added
    // because the geometry was worked out from its size alone.
    ImGui::SetNextWindowPos(ImVec2(origen.x + g.posicion.x, origen.y + g.posicion.y), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(g.defecto, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(g.minimo, g.maximo);
    bool abierta = true;
    if (ImGui::Begin("Temas, Tipografía y Estilo — Velto Dossa###dossa_estilo", &abierta, ImGuiWindowFlags_NoCollapse)) {
        ImGui::BeginChild("estilo_contenido", ImVec2(0.0f, 0.0f));
        contenido_dialogo_estilo(app, paleta, s.modificada);
        ImGui::EndChild();
    }
    ImGui::End();
    // The contents were drawn before this test, so an edit made in the frame that closes the
    // window still travels in `s`.
    if (!abierta) app.mostrar_estilo = false;
    return s;
}

void dibujar_ventana_atajos(AppReportes& app, const PaletaDiseno& paleta) {
    if (!app.mostrar_atajos) return;
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    bool abierta = true;
    if (ImGui::Begin("Atajos de Velto Dossa###dossa_atajos", &abierta,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(10.0f, 3.0f));
        filas_atajos(paleta);
        ImGui::PopStyleVar();
    }
    ImGui::End();
    if (!abierta) app.mostrar_atajos = false;
}

}  // namespace dossa_ui
