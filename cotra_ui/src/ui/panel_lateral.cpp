// The side panel: sources, key columns, comparison rules and schema differences. The options
// are edited in place; the edit is recorded, and once applied marks the document unsaved
// and compares again (a click at once, typing once it pauses).
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "tabro_core/texto.hpp"
#include "cotra_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace cotra_ui {

namespace {

// Each call needs a velto::terminar_marco after the card's content. The margin of 11 is the same
// one tarjeta_clave subtracts to find the card's inner width, so the two change together.
void comenzar_tarjeta(const velto::PaletaSuite& paleta) {
    velto::MarcoTarjeta m = velto::marco_tarjeta(paleta);
    m.margen_interior = 11.0f;
    velto::comenzar_marco(m, ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
}

// For example "120 filas • 8 columnas".
std::string cuenta(const tabro::TablaDatos& t) {
    return std::to_string(t.filas.size()) + " filas • " + std::to_string(t.encabezados.size()) + " columnas";
}

// A side whose table could not be loaded: the reason, in place of the table; one that holds
// none yet says so, not the placeholder's name and single column.
void fuente_de_lado(const AppComparador& app, bool es_base, const velto::PaletaSuite& paleta) {
    const tabro::TablaDatos& tabla = es_base ? app.proyecto.tabla_base : app.proyecto.tabla_comparada;
    const std::optional<std::string>& error = es_base ? app.error_carga_base : app.error_carga_comparada;
    // The error is tested before the table, so a failed load shows its reason rather than the
    // plain "Sin tabla cargada".
    if (error) {
        velto::texto_estilo("Sin tabla: no se pudo cargar.", 12.0f, velto::EstiloFuente::Normal, velto::kRojoSuite);
        velto::texto_estilo(*error, 11.0f, velto::EstiloFuente::Normal, velto::kRojoSuite);
        return;
    }
    if (!app.lado_con_tabla(es_base)) {
        velto::texto_estilo("Sin tabla cargada", 12.0f, velto::EstiloFuente::Normal, paleta.texto);
        velto::texto_estilo("Abre CSV / Excel / .vtbr", 11.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
        return;
    }
    velto::texto_estilo(tabla.nombre_archivo, 12.0f, velto::EstiloFuente::Normal, paleta.texto);
    velto::texto_estilo(cuenta(tabla), 11.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
}

// The buttons only note which dialog is wanted; opening it and loading the table are left to
// whoever applies the requests.
void tarjeta_fuentes(const AppComparador& app, const velto::PaletaSuite& paleta, SolicitudesPanelLateral& s) {
    velto::texto_estilo("Fuentes de Comparación", 13.0f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    velto::texto_estilo("Tabla Base (A)", 11.5f, velto::EstiloFuente::Negrita, velto::kAzulSuite);
    fuente_de_lado(app, true, paleta);
    if (ImGui::Button("Cambiar Base A...")) s.dialogo = DialogoPendiente::TablaBase;
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
    velto::texto_estilo("Tabla Comparada (B)", 11.5f, velto::EstiloFuente::Negrita, kColorModulo);
    fuente_de_lado(app, false, paleta);
    if (ImGui::Button("Cambiar Comparada B...")) s.dialogo = DialogoPendiente::TablaComparada;
}

// `clave` refers to the project's own list, so ticks edit it in place. An empty list is the
// positional mode. `cambio` is only ever raised here, never lowered, so the caller can share one
// flag between cards.
void tarjeta_clave(AppComparador& app, const velto::PaletaSuite& paleta, bool& cambio) {
    auto& clave = app.proyecto.opciones.columnas_clave;
    // The card's inner width: what is left of the panel minus the card's right margin.
    const float x0 = ImGui::GetCursorPosX();
    const float ancho_tarjeta = ImGui::GetContentRegionAvail().x - 11.0f;
    velto::texto_estilo("Clave de Emparejamiento", 13.0f, velto::EstiloFuente::Negrita, paleta.texto, false);
    if (!clave.empty()) {
        // The width SmallButton will have, its text plus the horizontal padding on both sides, is
        // needed beforehand to align it to the right. With x0 = 11, a card 260 wide and a button
        // of 70 it starts at 201; the max keeps it from starting left of the card's content.
        const float ancho = ImGui::CalcTextSize("Posicional").x + ImGui::GetStyle().FramePadding.x * 2.0f;
        ImGui::SameLine(std::max(x0, x0 + ancho_tarjeta - ancho));
        if (ImGui::SmallButton("Posicional")) {
            clave.clear();
            cambio = true;
        }
    }
    // Read after the button, so a click on "Posicional" already changes this text in the same
    // frame.
    velto::texto_estilo(clave.empty() ? "Modo actual: por posición (# de fila)." : "Empareja filas aunque cambie el orden:",
                        11.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    const std::vector<std::string> candidatas = app.resultado.columnas_comparadas;
    for (std::size_t i = 0; i < candidatas.size(); ++i) {
        const std::string& nombre = candidatas[i];
        // Names match without regard to ASCII case: a key stored as "sku" ticks the box of a
        // column called "SKU".
        const auto es_nombre = [&](const std::string& c) { return tabro::iguales_sin_mayusculas_ascii(c, nombre); };
        bool marcada = std::any_of(clave.begin(), clave.end(), es_nombre);
        // All the boxes share the id "columna"; the index keeps them apart, even if two columns
        // had the same name.
        ImGui::PushID(static_cast<int>(i));
        if (velto::casilla_entera("columna", nombre, &marcada)) {
            if (marcada) {
                if (std::none_of(clave.begin(), clave.end(), es_nombre)) {
                    // New names go to the end, so the key's columns stand in the order they were
                    // ticked, not in the table's order.
                    clave.push_back(nombre);
                }
            } else {
                // Removal ignores case just as the tick does; an exact comparison would leave
                // "sku" in the key after unticking "SKU".
                quitar_nombre_sin_mayusculas(clave, nombre);
            }
            cambio = true;
        }
        ImGui::PopID();
    }
}

// `cambio`: a click changed an option; `tecleo`: a typed field did.
void tarjeta_reglas(AppComparador& app, const velto::PaletaSuite& paleta, bool& cambio, bool& tecleo) {
    auto& o = app.proyecto.opciones;
    velto::texto_estilo("Reglas de Comparación", 13.0f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    // `|=` always evaluates its right side, so every box is drawn even when `cambio` is already
    // true, and a change raised by the key card is kept.
    cambio |= ImGui::Checkbox("Ignorar mayúsculas / minúsculas", &o.ignorar_mayusculas);
    cambio |= ImGui::Checkbox("Recortar espacios al inicio/fin", &o.recortar_espacios);
    cambio |= ImGui::Checkbox("Alertar columnas exclusivas", &o.reportar_columnas_extras);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Tolerancia ±:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    // A stored tolerance outside the limits is corrected before it is shown. It counts as a click,
    // not as typing, so it does not wait for a pause.
    if (const double dentro = limitar_tolerancia(o.tolerancia_numerica); dentro != o.tolerancia_numerica) {
        o.tolerancia_numerica = dentro;
        cambio = true;
    }
    double tolerancia = o.tolerancia_numerica;
    const double minimo = 0.0;
    const double maximo = 1000.0;
    // The field edits a copy between 0 and 1000. AlwaysClamp applies the range to values typed
    // with Ctrl+click too, not only to dragging; what is stored still goes through
    // limitar_tolerancia.
    if (ImGui::DragScalar("##tolerancia", ImGuiDataType_Double, &tolerancia, 0.001f, &minimo, &maximo, "%.4f",
                          ImGuiSliderFlags_AlwaysClamp)) {
        o.tolerancia_numerica = limitar_tolerancia(tolerancia);
        tecleo = true;
    }
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    ImGui::TextUnformatted("Ignorar columnas (separadas por coma):");
    ImGui::SetNextItemWidth(-1.0f);
    // A working copy for the edit. ImGui gets capacity() + 1 because the buffer's size includes
    // the terminator, and al_editar_texto resizes the string when the text outgrows it. The state
    // is touched only when an edit is reported.
    std::string texto = app.texto_columnas_ignoradas;
    if (ImGui::InputTextWithHint("##ignoradas", "Ej. UpdatedAt, Timestamp, Usuario", texto.data(), texto.capacity() + 1,
                                 ImGuiInputTextFlags_CallbackResize, al_editar_texto, &texto)) {
        // The raw text and the list parsed from it are stored together: the field keeps showing
        // exactly what was typed, such as a comma with nothing after it yet, while the comparison
        // uses the list. Changing one without the other would make them disagree.
        app.texto_columnas_ignoradas = texto;
        app.proyecto.opciones.columnas_ignoradas = dividir_columnas_ignoradas(texto);
        tecleo = true;
    }
}

// Each list gets its line only when it has names; mostrar_panel_lateral leaves out the whole card
// when both are empty.
void tarjeta_esquema(const AppComparador& app, const velto::PaletaSuite& paleta) {
    const auto& r = app.resultado;
    velto::texto_estilo("Diferencias de Esquema", 13.0f, velto::EstiloFuente::Negrita, paleta.texto);
    if (!r.columnas_solo_base.empty()) {
        velto::texto_estilo("Solo en Base A: " + unir(r.columnas_solo_base, ", "), 11.0f, velto::EstiloFuente::Normal,
                            velto::kRojoSuite);
    }
    if (!r.columnas_solo_comparada.empty()) {
        velto::texto_estilo("Nuevas en B: " + unir(r.columnas_solo_comparada, ", "), 11.0f, velto::EstiloFuente::Normal,
                            velto::kVerdeSuite);
    }
}

}  // namespace

// Draws the cards from top to bottom inside one scrolling child and gathers two kinds of change:
// `cambio` for clicks and `tecleo` for typed fields. They are returned separately because the
// first compares at once and the second after a pause.
SolicitudesPanelLateral mostrar_panel_lateral(AppComparador& app, const velto::PaletaSuite& paleta) {
    SolicitudesPanelLateral s;
    bool cambio = false;
    bool tecleo = false;
    ImGui::BeginChild("##cotra_lateral_scroll", ImVec2(0.0f, 0.0f), false);
    comenzar_tarjeta(paleta);
    tarjeta_fuentes(app, paleta, s);
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    comenzar_tarjeta(paleta);
    tarjeta_clave(app, paleta, cambio);
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    comenzar_tarjeta(paleta);
    tarjeta_reglas(app, paleta, cambio, tecleo);
    velto::terminar_marco();
    if (!app.resultado.columnas_solo_base.empty() || !app.resultado.columnas_solo_comparada.empty()) {
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        comenzar_tarjeta(paleta);
        tarjeta_esquema(app, paleta);
        velto::terminar_marco();
    }
    // EndChild is due whatever BeginChild returned, unlike EndTable or EndPopup.
    ImGui::EndChild();
    // The time of the latest edit in seconds; each further edit brings a later one, which restarts
    // the pause.
    if (tecleo) s.tecleo_en = ImGui::GetTime();
    s.opciones_cambiadas = cambio;
    return s;
}

}  // namespace cotra_ui
