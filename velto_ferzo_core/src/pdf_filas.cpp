// The second stage of the PDF extractor: positioned pieces of text laid out again into rows
// (pieces at about one height) and cells (pieces a wide enough gap apart).
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "pdf_interno.hpp"

#include "tabro_core/celda.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/textos_en_lote.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace ferzo {

namespace {

// Orders on one key that stay strict weak orders when a value is not a number: NaN after
// every number, equal to another NaN.
bool antes_descendente(float a, float b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a > b;
}
bool antes_ascendente(float a, float b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

}  // namespace

namespace detalle {

DisposicionPdf::DisposicionPdf(const OpcionesPdf& opciones)
    : tolerancia_(std::fmax(opciones.tolerancia_y, 0.5F)), hueco_(std::fmax(opciones.umbral_espacio_col, 1.0F)) {}

namespace {

bool antes_en_pagina(const FragmentoPdf& a, const FragmentoPdf& b) {
    if (a.flujo != b.flujo) return a.flujo < b.flujo;
    if (antes_descendente(a.y, b.y)) return true;
    if (antes_descendente(b.y, a.y)) return false;
    return antes_ascendente(a.x, b.x);
}

bool antes_en_fila(const FragmentoPdf& a, const FragmentoPdf& b) { return antes_ascendente(a.x, b.x); }

}  // namespace

void DisposicionPdf::disponer(std::span<const FragmentoPdf> fragmentos) {
    // Content is mostly shown in reading order already: then it is walked as it stands, with
    // no list of its own, and rows are stretches of it.
    const bool en_orden = std::is_sorted(fragmentos.begin(), fragmentos.end(), antes_en_pagina);
    orden_.clear();
    if (!en_orden) {
        orden_.reserve(fragmentos.size());
        for (const FragmentoPdf& f : fragmentos) orden_.push_back(&f);
        std::stable_sort(orden_.begin(), orden_.end(),
                         [](const FragmentoPdf* a, const FragmentoPdf* b) { return antes_en_pagina(*a, *b); });
    }
    const auto en = [&](std::size_t i) -> const FragmentoPdf& { return en_orden ? fragmentos[i] : *orden_[i]; };
    // A row is the fragments of one stream within the tolerance of its first one's height.
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < fragmentos.size(); ++i) {
        const FragmentoPdf& primero = en(inicio);
        const FragmentoPdf& f = en(i);
        if (i > inicio && (primero.flujo != f.flujo || !(std::fabs(primero.y - f.y) <= tolerancia_))) {
            cerrar_fila(inicio, i, en);
            inicio = i;
        }
    }
    if (!fragmentos.empty()) cerrar_fila(inicio, fragmentos.size(), en);
    // The room of a large stream's order is not kept for the next ones.
    if (orden_.capacity() > (std::size_t{1} << 20)) orden_ = {};
}

template <class En>
void DisposicionPdf::cerrar_fila(std::size_t desde, std::size_t hasta, const En& en) {
    bool en_orden = true;
    for (std::size_t i = desde + 1; i < hasta && en_orden; ++i) en_orden = !antes_en_fila(en(i), en(i - 1));
    fila_.clear();
    if (!en_orden) {
        for (std::size_t i = desde; i < hasta; ++i) fila_.push_back(&en(i));
        std::stable_sort(fila_.begin(), fila_.end(),
                         [](const FragmentoPdf* a, const FragmentoPdf* b) { return antes_en_fila(*a, *b); });
    }
    FilasPdf& r = filas_;
    if (r.filas > 0) r.texto += '\n';
    // A fragment a wide enough gap past the end of the text before it starts a cell, and so
    // does one across a rule the page draws; a nearer one joins the cell after a blank.
    float fin = -std::numeric_limits<float>::infinity();
    std::uint32_t columna = 0;
    bool propia = false;
    inicios_.clear();
    for (std::size_t k = 0; k < hasta - desde; ++k) {
        const FragmentoPdf* f = en_orden ? &en(desde + k) : fila_[k];
        const bool otra_columna = std::exchange(columna, f->columna) != f->columna;
        if (inicios_.empty() || f->x - fin >= hueco_ || otra_columna) {
            if (!inicios_.empty()) r.texto += '\t';
            inicios_.push_back(r.texto.size());
        } else if (r.texto.size() > inicios_.back()) {
            r.texto += ' ';
            ++r.bytes_texto;
        }
        r.texto += f->texto;
        r.bytes_texto += f->texto.size();
        propia = propia || f->texto.find_first_of("\t\n") != std::string::npos;
        const float extremo = f->x + 4.5F * static_cast<float>(tabro::contar_caracteres(f->texto));
        if (extremo > fin) fin = extremo;
    }
    if (propia) {
        for (std::size_t& i : inicios_) i += previo_;
        r.propias.push_back({r.filas, previo_ + r.texto.size(), inicios_});
    }
    r.columnas = std::max(r.columnas, inicios_.size());
    ++r.filas;
    if (fila_.capacity() > (std::size_t{1} << 20)) fila_ = {};
}

bool LectorFilasPdf::siguiente(std::vector<std::string_view>& celdas) {
    if (fila_ == filas_.filas) return false;
    celdas.clear();
    const std::string_view texto = filas_.texto;
    std::size_t fin = 0;
    if (propia_ < filas_.propias.size() && filas_.propias[propia_].fila == fila_) {
        const FilasPdf::FilaPropia& p = filas_.propias[propia_++];
        for (std::size_t k = 0; k < p.inicios.size(); ++k) {
            const std::size_t hasta = k + 1 < p.inicios.size() ? p.inicios[k + 1] - 1 : p.fin;
            celdas.push_back(texto.substr(p.inicios[k], hasta - p.inicios[k]));
        }
        fin = p.fin;
    } else {
        fin = std::min(texto.find('\n', pos_), texto.size());
        // Tabs are looked for in the row alone: a row without one costs its length, not the
        // rest of the text's.
        const std::string_view fila = texto.substr(0, fin);
        for (std::size_t inicio = pos_;;) {
            const std::size_t tab = std::min(fila.find('\t', inicio), fin);
            celdas.push_back(texto.substr(inicio, tab - inicio));
            if (tab == fin) break;
            inicio = tab + 1;
        }
    }
    pos_ = fin + 1;
    ++fila_;
    return true;
}

FilasPdf disponer_filas_pdf(const std::vector<FragmentoPdf>& fragmentos, const OpcionesPdf& opciones) {
    DisposicionPdf disposicion(opciones);
    disposicion.disponer(fragmentos);
    return std::move(disposicion.filas());
}

tabro::TablaDatos tabla_de_filas_pdf(const FilasPdf& filas, std::string_view nombre, const OpcionesPdf& opciones) {
    const std::size_t columnas = filas.columnas;
    const bool con_encabezados = opciones.primera_fila_encabezados && filas.filas >= 2;
    LectorFilasPdf lector(filas);
    std::vector<std::string_view> celdas;
    if (con_encabezados) lector.siguiente(celdas);
    std::vector<std::string> encabezados;
    encabezados.reserve(columnas);
    for (std::size_t i = 0; i < columnas; ++i) {
        std::string_view propio;
        if (con_encabezados && i < celdas.size()) propio = tabro::recortar(celdas[i]);
        encabezados.push_back(propio.empty() ? "Columna " + std::to_string(i + 1) : std::string(propio));
    }
    tabro::TablaDatos tabla = tabro::TablaDatos::con_filas_vacias(std::string(nombre), std::move(encabezados), 0,
                                                                  tabro::TipoColumna::Automatico, "$");
    tabro::ConstructorFilas constructor(columnas);
    // The cells' texts side by side in shared stretches, not a heap block each: a table of
    // short words takes little more than their bytes.
    const tabro::TextosEnLote textos;
    while (lector.siguiente(celdas)) {
        const auto fila = constructor.nueva_fila();
        for (std::size_t i = 0; i < celdas.size(); ++i) fila[i] = tabro::parsear_numero_o_texto(celdas[i]);
    }
    tabla.filas = tabro::Filas::de_bloques(std::move(constructor).terminar());
    return tabla;
}

}  // namespace detalle

std::pair<tabro::TablaDatos, std::string> reconstruir_tabla_pdf(const std::vector<FragmentoPdf>& fragmentos,
                                                                std::string_view nombre, const OpcionesPdf& opciones) {
    detalle::FilasPdf filas = detalle::disponer_filas_pdf(fragmentos, opciones);
    tabro::TablaDatos tabla = detalle::tabla_de_filas_pdf(filas, nombre, opciones);
    return {std::move(tabla), std::move(filas.texto)};
}

}  // namespace ferzo
