// The slicers of the active page as the slicer panel edits them, its requests applied after
// it is drawn, and the column summaries the panel shows, computed once per column of the
// effective table.
#include <algorithm>
#include <cmath>

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"
#include "vanta_ui/solicitudes.hpp"

namespace vanta_ui {

namespace {

// A category slicer lists at most this many values, the most frequent first.
constexpr std::size_t kMaxCategoriasSlicer = 80;

}  // namespace

// Reads a range limit as typed: outer blanks and commas are dropped before parsing, so "1,250.5"
// is parsed as "1250.5". A comma is removed wherever it stands, so "1,5" becomes "15".
std::optional<double> leer_numero_rango(std::string_view texto) {
    std::string limpio;
    for (const char c : tabro::recortar(texto))
        if (c != ',') limpio.push_back(c);
    const std::optional<double> n = tabro::leer_numero_decimal(limpio);
    // An infinite or NaN limit is refused like unreadable text, since comparing rows with NaN
    // would be false for every value.
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return n;
}

// The order matters when several requests come in one frame: clearing goes first so that edits
// made in that frame survive it, and removal goes last so that an edit of the removed slicer
// cannot outlive it.
void AppTablero::aplicar_solicitudes_segmentadores(SolicitudesSegmentadores s) {
    if (s.limpiar_todo) limpiar_slicers();
    if (s.agregar) agregar_slicer();
    for (const vanta::SlicerDashboard& editado : s.editados) reemplazar_slicer(editado);
    if (s.quitar) quitar_slicer(*s.quitar);
}

void AppTablero::agregar_slicer() {
    if (tabro::recortar(columna_nuevo_slicer).empty()) return;
    vanta::SlicerDashboard s;
    // A kind other than 1 or 2 gives a category slicer. The new slicer starts with no limits, text
    // or chosen values.
    switch (tipo_nuevo_slicer) {
        case 1: s.tipo.variante = vanta::TipoSlicer::RangoNumerico{columna_nuevo_slicer, {}, {}}; break;
        case 2: s.tipo.variante = vanta::TipoSlicer::TextoContiene{columna_nuevo_slicer, {}}; break;
        default: s.tipo.variante = vanta::TipoSlicer::Categorias{columna_nuevo_slicer, {}}; break;
    }
    s.id = dashboard.nuevo_id("sl");
    s.titulo = columna_nuevo_slicer;
    s.activo = true;
    if (vanta::PaginaDashboard* p = pagina_activa_ajustada()) p->slicers.push_back(std::move(s));
    marcar_cambio();
    refiltrar = recalcular = true;
}

// The first request for a column counts its values and later ones read the cache. An empty list is
// stored too, even one made without an effective table, so the cache must be emptied when that
// table changes. The reference points into the cache and ends with its entry.
const std::vector<std::pair<std::string, std::uint64_t>>& AppTablero::categorias_columna(const std::string& columna) {
    auto it = cache_categorias.find(columna);
    if (it == cache_categorias.end()) {
        std::vector<std::pair<std::string, std::uint64_t>> lista;
        if (tabla_efectiva) lista = vanta::contar_categorias(*tabla_efectiva, columna, kMaxCategoriasSlicer);
        it = cache_categorias.emplace(columna, std::move(lista)).first;
    }
    return it->second;
}

std::optional<std::pair<double, double>> AppTablero::rango_columna(const std::string& columna) {
    auto it = cache_rangos.find(columna);
    if (it == cache_rangos.end()) {
        std::optional<std::pair<double, double>> rango;
        if (tabla_efectiva) rango = vanta::rango_numerico_columna(*tabla_efectiva, columna);
        // A column without a numeric range is remembered as nullopt, so its rows are not scanned
        // again on the next frame.
        it = cache_rangos.emplace(columna, rango).first;
    }
    return it->second;
}

void AppTablero::limpiar_slicers() {
    if (vanta::PaginaDashboard* p = pagina_activa_ajustada()) {
        // The slicers stay on the page; what is emptied is the condition each one holds, along
        // with the texts typed for ranges.
        for (vanta::SlicerDashboard& s : p->slicers) s.tipo.limpiar();
    }
    textos_rango.clear();
    refiltrar = recalcular = true;
}

void AppTablero::reemplazar_slicer(const vanta::SlicerDashboard& editado) {
    if (const std::optional<std::size_t> i = indice_pagina_activa()) {
        std::vector<vanta::SlicerDashboard>& lista = dashboard.paginas[*i].slicers;
        // Matching is by id, so the edited slicer keeps its place in the list. An id no longer on
        // the page changes nothing there.
        auto it = std::ranges::find(lista, editado.id, &vanta::SlicerDashboard::id);
        if (it != lista.end()) *it = editado;
    }
    marcar_cambio();
    refiltrar = recalcular = true;
}

void AppTablero::quitar_slicer(const std::string& id) {
    if (const std::optional<std::size_t> i = indice_pagina_activa()) {
        std::vector<vanta::SlicerDashboard>& lista = dashboard.paginas[*i].slicers;
        auto it = std::ranges::find(lista, id, &vanta::SlicerDashboard::id);
        if (it != lista.end()) lista.erase(it);
    }
    // The typed text is stored apart from the slicer, under the same id, so it has to be removed
    // separately.
    textos_rango.erase(id);
    marcar_cambio();
    refiltrar = recalcular = true;
}

}  // namespace vanta_ui
