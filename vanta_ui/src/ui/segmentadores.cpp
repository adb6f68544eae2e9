// The slicer panel ("Filtros Cruzados"): the active-row count, the add-slicer card and one
// card per slicer of the active page. Each card edits a copy of its slicer; the panel gives
// back the copies that changed and the one to remove, which the state applies after
// drawing. The typed range bounds and the new slicer's column and kind are edited in place.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "tabro_core/celda.hpp"
#include "tabro_core/numeros.hpp"
#include "ui/listas_opciones.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/teclas.hpp"

namespace vanta_ui {

namespace {

constexpr float kAltoMaximoCategorias = 155.0f;

// A bound as the range boxes show it: its shortest text, empty when absent.
std::string texto_cota(const std::optional<double>& v) { return v ? tabro::numero_corto(*v) : std::string(); }

void cuerpo_categorias(AppTablero& app, vanta::TipoSlicer::Categorias& c, const std::string& id, float ancho,
                       const velto::PaletaSuite& paleta, bool& cambiado) {
    const std::vector<std::pair<std::string, std::uint64_t>>& lista = app.categorias_columna(c.col);
    if (lista.empty()) {
        velto::texto_estilo("Sin categorías disponibles", 11.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
        return;
    }
    const float alto_linea = ImGui::GetFrameHeightWithSpacing();
    // Short lists take just the height they need and long ones scroll. With lines of 24, three
    // categories take 72, while ten would need 240 and are held at 155.
    const float alto = std::min(kAltoMaximoCategorias, alto_linea * static_cast<float>(lista.size()));
    // The slicer's id is part of the child's name, so each card's list is a region of its own.
    ImGui::BeginChild(("##cats_" + id).c_str(), ImVec2(ancho, alto), false);
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const auto& [valor, cuenta] = lista[i];
        // The set is the real state and the checkbox edits this local bool. Only the ticked entry
        // is touched, so a selected value that is no longer in the list stays selected.
        bool marcado = c.seleccionadas.contains(valor);
        // Every checkbox uses "cat", so the position tells them apart.
        ImGui::PushID(static_cast<int>(i));
        if (velto::casilla_entera("cat", valor + " (" + std::to_string(cuenta) + ")", &marcado)) {
            if (marcado) {
                c.seleccionadas.insert(valor);
            } else {
                c.seleccionadas.erase(valor);
            }
            cambiado = true;
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
}

void cuerpo_rango(AppTablero& app, vanta::TipoSlicer::RangoNumerico& r, const std::string& id,
                  const velto::PaletaSuite& paleta, bool& cambiado) {
    if (const auto rango = app.rango_columna(r.col)) {
        velto::texto_estilo("Rango: " + tabro::formatear_numero_miles(rango->first, 2) + " .. " +
                                tabro::formatear_numero_miles(rango->second, 2),
                            11.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
    }
    auto [it, nuevo] = app.textos_rango.try_emplace(id, texto_cota(r.min), texto_cota(r.max));
    std::pair<std::string, std::string>& textos = it->second;
    bool aplicar = false;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Mín:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(60.0f);
    ImGui::InputText("##min", &textos.first);
    // Leaving the box with Tab or a click keeps the draft without applying it; only Enter applies.
    // The check refers to the last item submitted, so it must directly follow its `InputText`.
    if (ImGui::IsItemDeactivated() && velto::enter_pulsado()) aplicar = true;
    ImGui::SameLine();
    ImGui::TextUnformatted("Máx:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(60.0f);
    ImGui::InputText("##max", &textos.second);
    if (ImGui::IsItemDeactivated() && velto::enter_pulsado()) aplicar = true;
    if (ImGui::SmallButton("Aplicar rango")) aplicar = true;
    // Both bounds are read whichever box or button triggered it, so a draft waiting in the other
    // box is applied too.
    if (aplicar) {
        r.min = leer_numero_rango(textos.first);
        r.max = leer_numero_rango(textos.second);
        cambiado = true;
    }
}

void cuerpo_texto(vanta::TipoSlicer::TextoContiene& t, float ancho, bool& cambiado) {
    ImGui::SetNextItemWidth(ancho);
    // There is no draft here: each edit of the text counts as a change and filters at once.
    if (ImGui::InputTextWithHint("##consulta", "Contiene texto...", &t.consulta)) cambiado = true;
}

// One card; true when the copy changed.
bool tarjeta_slicer(AppTablero& app, vanta::SlicerDashboard& s, std::optional<std::string>& quitar,
                    const velto::PaletaSuite& paleta) {
    bool cambiado = false;
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    // Left edge and width are measured before the frame opens, since the cursor moves inward once
    // it has begun.
    const float x0 = ImGui::GetCursorScreenPos().x;
    const float ancho = ImGui::GetContentRegionAvail().x;
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    // The toolkit does not narrow the region for the frame's margins: the card's inner width.
    const float interior = std::max(1.0f, ancho - 2.0f * marco.margen_interior);
    const float derecha = x0 + ancho - marco.margen_interior;
    // The header line's top is noted before the checkbox, so the buttons placed later can return
    // to it.
    const float y = ImGui::GetCursorScreenPos().y;
    if (ImGui::Checkbox("##activo", &s.activo)) cambiado = true;
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    // The title stops short of the header's buttons ("Todo" and "X").
    const float ancho_titulo = std::max(12.0f, derecha - ImGui::GetCursorScreenPos().x - 72.0f);
    velto::texto_estilo(velto::cortar_texto_a_ancho(s.titulo, ancho_titulo, 12.5f), 12.5f, velto::EstiloFuente::Normal,
                        paleta.texto, false);
    // The position under the title is kept because the buttons are placed by hand on the header
    // line. Without restoring it, the body would start from wherever the last button left the
    // cursor.
    const ImVec2 tras_cabecera = ImGui::GetCursorScreenPos();
    botones_cabecera_slicer(quitar, s.id, s.tipo, app.textos_rango, cambiado, derecha, y);
    ImGui::SetCursorScreenPos(tras_cabecera);
    std::visit(
        [&](auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, vanta::TipoSlicer::Categorias>) {
                cuerpo_categorias(app, k, s.id, interior, paleta, cambiado);
            } else if constexpr (std::is_same_v<K, vanta::TipoSlicer::RangoNumerico>) {
                cuerpo_rango(app, k, s.id, paleta, cambiado);
            } else {
                cuerpo_texto(k, interior, cambiado);
            }
        },
        s.tipo.variante);
    velto::terminar_marco();
    return cambiado;
}

void tarjeta_agregar(AppTablero& app, const std::vector<std::string>& columnas, const velto::PaletaSuite& paleta,
                     bool& agregar) {
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    const float ancho = ImGui::GetContentRegionAvail().x;
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    const float interior = std::max(1.0f, ancho - 2.0f * marco.margen_interior);
    velto::texto_estilo("Agregar Segmentador", 12.0f, velto::EstiloFuente::Normal, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    // The remembered name may not exist in the current table, for example after another one is
    // loaded, and then the first column replaces it. With no columns the old name is left as it
    // is.
    if (!columnas.empty() && std::ranges::find(columnas, app.columna_nuevo_slicer) == columnas.end()) {
        app.columna_nuevo_slicer = columnas.front();
    }
    ImGui::SetNextItemWidth(interior - 6.0f);
    // `EndCombo` belongs inside the block: ImGui allows it only when the combo is open. The list's
    // result is not needed because it has already written the chosen name.
    if (velto::combo_entero("##combo_nuevo_slicer_col", app.columna_nuevo_slicer)) {
        (void)lista_columna_nuevo_slicer(columnas, app.columna_nuevo_slicer);
        ImGui::EndCombo();
    }
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    static constexpr const char* kTipos[] = {"Categorías", "Rango", "Texto"};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) ImGui::SameLine();
        // ImGui edits an int while the app holds an unsigned, so the value passes through a local.
        // The stored number is the position in `kTipos`, 0 to 2, so reordering the texts changes
        // what a stored number shows.
        int tipo = static_cast<int>(app.tipo_nuevo_slicer);
        if (ImGui::RadioButton(kTipos[i], &tipo, i)) app.tipo_nuevo_slicer = static_cast<unsigned>(tipo);
    }
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (velto::boton_icono_texto(static_cast<velto::IconoSuite>(33), "Añadir filtro", kAcentoVanta, paleta).clic) {
        agregar = true;
    }
    velto::terminar_marco();
}

}  // namespace

void botones_cabecera_slicer(std::optional<std::string>& quitar, const std::string& id, vanta::TipoSlicer& tipo,
                             std::map<std::string, std::pair<std::string, std::string>>& textos_rango,
                             bool& cambiado, float derecha, float y) {
    const ImGuiStyle& estilo = ImGui::GetStyle();
    // Matches the width of a `SmallButton`, which keeps the horizontal padding and drops the
    // vertical one.
    auto ancho = [&](const char* t) { return ImGui::CalcTextSize(t).x + estilo.FramePadding.x * 2.0f; };
    // The missing vertical padding is added to `y`, which puts the buttons' text level with the
    // title beside the checkbox.
    velto::DesdeLaDerecha fila(derecha, y + estilo.FramePadding.y);
    fila.siguiente(ancho("X"));
    if (ImGui::SmallButton("X")) quitar = id;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Quitar slicer");
    if (tipo.tiene_filtro()) {
        fila.siguiente(ancho("Todo"));
        if (ImGui::SmallButton("Todo")) {
            tipo.limpiar();
            // The typed bounds live outside the slicer, so clearing the filter alone would leave
            // the old numbers in the boxes.
            textos_rango.erase(id);
            cambiado = true;
        }
    }
}

void boton_limpiar_slicers(bool& limpiar) {
    if (ImGui::SmallButton("Limpiar todo")) limpiar = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Quitar selecciones de todos los slicers");
}

SolicitudesSegmentadores panel_lateral_filtros(AppTablero& app, const velto::PaletaSuite& paleta) {
    SolicitudesSegmentadores solicitudes;
    if (!app.tabla_efectiva) return solicitudes;
    const std::optional<std::size_t> activas = filas_activas_mostradas(app);
    const std::size_t total = app.tabla_efectiva->filas.size();
    const std::vector<std::string> columnas = app.tabla_efectiva->encabezados;

    const float y = ImGui::GetCursorScreenPos().y;
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    velto::texto_estilo("Filtros Cruzados", 14.0f, velto::EstiloFuente::Normal, paleta.texto, false);
    const ImVec2 tras = ImGui::GetCursorScreenPos();
    const float ancho_limpiar = ImGui::CalcTextSize("Limpiar todo").x + ImGui::GetStyle().FramePadding.x * 2.0f;
    // The button is set against the right edge on the heading's line, and the cursor then goes
    // back to just below the heading.
    ImGui::SetCursorScreenPos(ImVec2(derecha - ancho_limpiar, y));
    boton_limpiar_slicers(solicitudes.limpiar_todo);
    ImGui::SetCursorScreenPos(tras);
    // The count takes the accent colour only when rows are being left out: 40 of 100 is accented,
    // while 100 of 100 or an absent count stays soft.
    velto::texto_estilo(texto_filas_activas(activas, total), 11.5f, velto::EstiloFuente::Normal,
                        activas && *activas < total ? kAcentoVanta : paleta.texto_suave, false);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // The add card comes before the page's slicers are looked at, so it is there even when the
    // page has none.
    tarjeta_agregar(app, columnas, paleta, solicitudes.agregar);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));

    const vanta::PaginaDashboard* pagina = nullptr;
    if (const std::optional<std::size_t> i = app.indice_pagina_activa()) pagina = &app.dashboard.paginas[*i];
    if (!pagina || pagina->slicers.empty()) {
        velto::texto_estilo("Sin segmentadores en esta página. Agrega uno arriba para filtrar todo el tablero.", 12.0f,
                            velto::EstiloFuente::Normal, paleta.texto_suave);
        return solicitudes;
    }
    ImGui::BeginChild("##lista_slicers", ImVec2(0.0f, 0.0f), false);
    // The loop takes each slicer by value on purpose: the cards write into the copy while the page
    // stays constant during drawing. Only a changed copy is moved into the result, and it is not
    // used after that.
    for (vanta::SlicerDashboard s : pagina->slicers) {
        // The controls have the same labels in every card, such as "##activo" and "X", so the
        // slicer's id must surround them.
        ImGui::PushID(s.id.c_str());
        if (tarjeta_slicer(app, s, solicitudes.quitar, paleta)) solicitudes.editados.push_back(std::move(s));
        ImGui::PopID();
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
    }
    ImGui::EndChild();
    return solicitudes;
}

}  // namespace vanta_ui
