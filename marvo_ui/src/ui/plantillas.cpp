// The templates section: the filters, "+ Guardar como plantilla", the blank-document cards
// and the template cards (only the rows on screen are drawn), and the question before a
// personal template is deleted. The filters and the save-as-template window's flag are
// edited in place; what else was pressed goes back to the state.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "tabro_core/texto.hpp"
#include "ui/miniaturas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/pregunta.hpp"

namespace marvo_ui {

namespace {

using marvo::FiltroCategoriaPlantilla;
using velto::EstiloFuente;

// Lays out the template gallery: a filter bar, a grid of blank-document cards and a grid of
// template cards that share one column width. filtros changes the filter fields of AppCentro
// directly and runs before the visible lists are requested. Presses on cards are only recorded in
// SolicitudesPlantillas, which seccion_plantillas returns for the caller to act on. Deletion takes
// two steps: a card's button records the request, and the question is shown while
// app.plantilla_por_eliminar is set, its answer going back in the same structure.
constexpr float kAltoTarjeta = 190.0f;
// Serves two purposes: 40 more than this is the width used to work out the number of columns, and
// 28 less, 170, is the least inner width of a template card.
constexpr float kAnchoMinimoTarjeta = 198.0f;
constexpr float kAltoMiniatura = 74.0f;
constexpr float kAltoMiniaturaBlanco = 64.0f;

// The index is a position in app.galeria, not in the filtered list. Used as the ID, it lets a card
// keep its identity when a filter moves it to another place.
void tarjeta_plantilla(const AppCentro& app, std::size_t indice, float ancho, const velto::PaletaSuite& paleta,
                       SolicitudesPlantillas& s) {
    const marvo::PlantillaGaleria& p = app.galeria[indice];
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.radio = 11.0f;
    ImGui::PushID(static_cast<int>(indice));
    ImGui::BeginGroup();
    // The frame is 180 high while a row takes 190 plus a gap of 12, which leaves 22 between the
    // frames of two rows.
    velto::comenzar_marco(marco, ImVec2(ancho, kAltoTarjeta - 10.0f));
    const float interior = std::max(ancho - 2.0f * marco.margen_interior, kAnchoMinimoTarjeta - 28.0f);
    marvo::miniatura_de_tarjeta(p.miniatura, velto::color_modulo(p.indice_modulo), kAltoMiniatura, interior);
    // The card's height is fixed, so the name, the description and the footer are each cut to the
    // inner width rather than left to run past it.
    velto::texto_estilo(velto::cortar_texto_a_ancho(p.nombre, interior, 13.0f, EstiloFuente::Negrita), 13.0f,
                        EstiloFuente::Negrita, paleta.texto, false);
    velto::texto_estilo(velto::cortar_texto_a_ancho(marvo::descripcion_mostrada(p, app.ingles()), interior, 11.0f),
                        11.0f, EstiloFuente::Normal, paleta.texto_suave, false);
    // A catalogue entry may leave its category empty: then the program alone.
    const std::string pie =
        tabro::recortar(p.categoria).empty()
            ? std::string(velto::titulo(p.indice_modulo))
            : fmt::format("{} • {}", marvo::categoria_mostrada(p.categoria, app.ingles()), velto::titulo(p.indice_modulo));
    velto::texto_estilo(velto::cortar_texto_a_ancho(pie, interior, 10.5f),
                        10.5f, EstiloFuente::Normal, velto::color_modulo(p.indice_modulo), false);
    if (ImGui::Button(app.tr("Usar plantilla", "Use template"))) s.usar = p;
    // Only personal templates offer deletion. The button just records which one; the file is
    // untouched until the question has been answered.
    if (p.origen == marvo::OrigenPlantilla::Personal) {
        ImGui::SameLine();
        if (ImGui::Button(app.tr("Eliminar", "Delete"))) s.eliminar = p;
    }
    velto::terminar_marco();
    ImGui::EndGroup();
    ImGui::PopID();
}

void filtros(AppCentro& app, const velto::PaletaSuite& paleta) {
    ImGui::SetNextItemWidth(210.0f);
    // The list is filled, and EndCombo called, only while the combo is open; an EndCombo without
    // an open combo breaks ImGui's window stack.
    if (velto::combo_entero("##marvo_filtro_categoria", marvo::etiqueta_filtro(app.filtro_categoria, app.ingles()))) {
        // The loop counts from 0 to RedCompartidaFiltro inclusive, so the enumerators must stay
        // contiguous. One added after it is not offered until this bound moves.
        for (std::uint8_t i = 0; i <= static_cast<std::uint8_t>(FiltroCategoriaPlantilla::RedCompartidaFiltro); ++i) {
            const auto f = static_cast<FiltroCategoriaPlantilla>(i);
            // All rows share the label "##cat", so the ID stack tells them apart.
            ImGui::PushID(i);
            if (velto::seleccionable_entero("##cat", marvo::etiqueta_filtro(f, app.ingles()), f == app.filtro_categoria))
                app.filtro_categoria = f;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(160.0f);
    // Zero stands for all programs; the other values are cast straight to TipoModuloSuite, so the
    // filter has to use the numbering of that enumeration.
    const std::string_view programa =
        app.filtro_modulo == 0 ? std::string_view(app.tr("Todos", "All"))
                               : velto::titulo(static_cast<velto::TipoModuloSuite>(app.filtro_modulo));
    if (velto::combo_entero("##marvo_filtro_programa", programa)) {
        for (std::uint8_t i = 0; i <= 8; ++i) {
            ImGui::PushID(i);
            const std::string_view texto =
                i == 0 ? std::string_view(app.tr("Todos", "All")) : velto::titulo(static_cast<velto::TipoModuloSuite>(i));
            if (velto::seleccionable_entero("##prog", texto, i == app.filtro_modulo)) app.filtro_modulo = i;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    // The search box takes what is left of the row after keeping 230 for the button beside it, but
    // at least 120: with 600 left it is 370 wide, with 300 left it is 120.
    ImGui::SetNextItemWidth(std::max(120.0f, ImGui::GetContentRegionAvail().x - 230.0f));
    ImGui::InputTextWithHint("##marvo_busqueda_galeria", app.tr("Buscar plantilla...", "Search templates..."),
                             &app.busqueda_galeria);
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Button, paleta.acento.vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kBlanco.vec4());
    // Only raises the flag of the save-as-template window; nothing of the form is drawn here.
    if (ImGui::Button(app.tr("+ Guardar como plantilla", "+ Save as template"))) app.nueva_plantilla.abierto = true;
    // Must match the two colours pushed above, or the accent would leak into the widgets that
    // follow.
    ImGui::PopStyleColor(2);
}

// The question before a personal template is deleted, modal: the answer, once given
// ("Cancelar" or Escape keep it).
std::optional<bool> confirmar_eliminar_plantilla(const AppCentro& app, const velto::PaletaSuite& paleta) {
    // Reads the pending template without a check, so the caller must make sure there is one.
    const std::string& nombre = app.plantilla_por_eliminar->nombre;
    const std::string texto =
        app.ingles() ? fmt::format("Delete the template '{}' from My Templates?\n\nIts file is deleted from the "
                                   "personal templates folder.",
                                   nombre)
                     : fmt::format("¿Eliminar la plantilla '{}' de Mis Plantillas?\n\nSu archivo se borra de la "
                                   "carpeta de plantillas personales.",
                                   nombre);
    // The order matters: the answer comes back as an index, and the return below takes 0 as the
    // consent to delete.
    const std::array<const char*, 2> botones = {app.tr("Eliminar", "Delete"), app.tr("Cancelar", "Cancel")};
    // In ImGui labels only the part after ### forms the ID, so the question keeps its identity
    // when the language changes its title.
    const std::optional<std::size_t> r =
        velto::pregunta_modal(app.tr("Eliminar plantilla###marvo_eliminar_plantilla",
                                     "Delete template###marvo_eliminar_plantilla"),
                              velto::parte_visible(texto, 13.0f), botones, 1, paleta);
    // No answer yet: the question stays open and is asked again in the next frame. This differs
    // from false, which means keep the template.
    if (!r) return std::nullopt;
    return *r == 0;
}

}  // namespace

SolicitudesPlantillas seccion_plantillas(AppCentro& app, const velto::PaletaSuite& paleta) {
    SolicitudesPlantillas s;
    encabezado_seccion(app.tr("Galería de Plantillas", "Template Gallery"),
                       app.tr("Cada plantilla se abre como copia de trabajo; la plantilla original no cambia.",
                              "Each template opens as a working copy; the template itself never changes."),
                       paleta);
    filtros(app, paleta);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    ImGui::BeginChild("##marvo_galeria", ImVec2(0.0f, 0.0f));
    const float disponible = ImGui::GetContentRegionAvail().x;
    const float espacio = 12.0f;
    // One gap is added to the width because n columns have only n - 1 gaps. With 1000 available,
    // 1012 / 250 gives 4 columns, and each card is then (1000 - 36) / 4 = 241 wide. The minimum of
    // 1 also protects the divisions by columnas below.
    const int columnas = std::max(1, static_cast<int>((disponible + espacio) / (kAnchoMinimoTarjeta + 40.0f + espacio)));
    const float ancho = (disponible - espacio * static_cast<float>(columnas - 1)) / static_cast<float>(columnas);

    const std::vector<marvo::OpcionDocumentoEnBlanco> blancos = app.documentos_en_blanco_visibles();
    if (!blancos.empty()) {
        velto::texto_estilo(app.tr("Crear documento nuevo en blanco", "Create a new blank document"), 13.5f,
                            EstiloFuente::Negrita, kAcentoMarvo);
        for (std::size_t i = 0; i < blancos.size(); ++i) {
            const marvo::OpcionDocumentoEnBlanco& o = blancos[i];
            if (i % static_cast<std::size_t>(columnas) != 0) ImGui::SameLine(0.0f, espacio);
            velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
            marco.radio = 10.0f;
            // The two-pointer form hashes exactly the characters of the identifier and does not
            // rely on a terminating null.
            ImGui::PushID(o.id_modulo.data(), o.id_modulo.data() + o.id_modulo.size());
            ImGui::BeginGroup();
            velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
            const float interior = ancho - 2.0f * marco.margen_interior;
            marvo::miniatura_de_tarjeta(marvo::MiniaturaPlantilla::DocumentoEnBlanco, velto::color_modulo(o.indice_modulo),
                                        kAltoMiniaturaBlanco, interior);
            // The identifier is copied into a string of its own, so the request does not depend on
            // the local list of blank documents.
            if (velto::boton_entero("##blanco", o.titulo_en_idioma(app.ingles()), ImVec2(interior, 0.0f)))
                s.lanzar = std::string(o.id_modulo);
            velto::terminar_marco();
            ImGui::EndGroup();
            ImGui::PopID();
        }
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
    }

    // Held by reference while the cards are drawn. They take the state as const and only record
    // requests, so the list is not changed under the loop.
    const std::vector<std::size_t>& visibles = app.plantillas_visibles();
    if (visibles.empty()) {
        // The notice is held back when blank-document cards are showing, because the page is then
        // not empty.
        if (blancos.empty())
            velto::texto_estilo(app.tr("Ninguna plantilla coincide con los filtros.", "No template matches the filters."),
                                12.5f, EstiloFuente::Normal, paleta.texto_suave);
    } else {
        // Rounds up so that a partly filled last row counts: 10 templates in 4 columns give 13 / 4
        // = 3 rows.
        const int filas = static_cast<int>((visibles.size() + static_cast<std::size_t>(columnas) - 1) /
                                           static_cast<std::size_t>(columnas));
        ImGuiListClipper clipper;
        // The clipper works out which rows are visible from this one height, so every row must
        // advance the cursor by exactly 202.
        clipper.Begin(filas, kAltoTarjeta + espacio);
        while (clipper.Step()) {
            for (int f = clipper.DisplayStart; f < clipper.DisplayEnd; ++f) {
                const float y0 = ImGui::GetCursorPosY();
                for (int c = 0; c < columnas; ++c) {
                    const std::size_t k = static_cast<std::size_t>(f) * static_cast<std::size_t>(columnas) +
                                          static_cast<std::size_t>(c);
                    // The last row may be short: with 10 templates in 4 columns, row 2 draws items
                    // 8 and 9 and stops at 10.
                    if (k >= visibles.size()) break;
                    if (c > 0) ImGui::SameLine(0.0f, espacio);
                    tarjeta_plantilla(app, visibles[k], ancho, paleta, s);
                }
                // Every row takes the clipper's height, whatever its cards measured.
                ImGui::SetCursorPosY(y0 + kAltoTarjeta + espacio);
            }
        }
    }
    ImGui::EndChild();
    // Asked after the child window is closed, so the question belongs to the section and not to
    // the scrolling gallery. The response stays empty in frames without an answer.
    if (app.plantilla_por_eliminar) s.respuesta_eliminar = confirmar_eliminar_plantilla(app, paleta);
    return s;
}

}  // namespace marvo_ui
