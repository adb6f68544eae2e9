// The row filter over kept lower-cased texts. A column's texts are one flat string with a
// zero byte after each text, so one substring search runs over the whole column and each
// hit is mapped to its row. A needle without zero bytes cannot match across two texts;
// a needle with one is searched cell by cell, as are columns too large to keep.
#include "tabro_ui/filtro_filas.hpp"

#include <string.h>

#include <algorithm>
#include <limits>

#include "tabro_core/texto.hpp"

namespace tabro_ui {

namespace {

constexpr std::size_t kMaxTextoColumna = std::numeric_limits<std::uint32_t>::max();

// The texts a cell offers to the filter, as ValorCelda::contiene_texto looks at them.
void anexar_textos(const tabro::ValorCelda& v, std::string& destino) {
    switch (v.tipo()) {
        case tabro::ValorCelda::Tipo::Vacia: return;
        case tabro::ValorCelda::Tipo::Texto:
            destino += tabro::a_minusculas(v.como_texto());
            destino.push_back('\0');
            return;
        case tabro::ValorCelda::Tipo::Numero: {
            std::string plano = tabro::a_minusculas(v.a_texto());
            std::string mostrado = tabro::a_minusculas(v.texto_mostrado());
            destino += plano;
            destino.push_back('\0');
            if (mostrado != plano) {
                destino += mostrado;
                destino.push_back('\0');
            }
            return;
        }
        case tabro::ValorCelda::Tipo::Booleano:
            destino += v.como_booleano() ? "verdadero" : "falso";
            destino.push_back('\0');
            destino += v.como_booleano() ? "true" : "false";
            destino.push_back('\0');
            return;
    }
}

}  // namespace

void FiltroFilas::invalidar() {
    preparado_ = false;
    columnas_.clear();
}

std::size_t FiltroFilas::columnas_guardadas() const {
    return static_cast<std::size_t>(std::count_if(columnas_.begin(), columnas_.end(),
                                                  [](const Columna& c) { return c.lista && !c.demasiado_grande; }));
}

void FiltroFilas::preparar(const tabro::TablaDatos& tabla) {
    // A table of another shape cannot be the one the texts were taken from.
    if (preparado_ && filas_ == tabla.filas.size() && encabezados_ == tabla.columnas()) return;
    columnas_.clear();
    filas_ = tabla.filas.size();
    encabezados_ = tabla.columnas();
    ancho_ = 0;
    for (const auto& fila : tabla.filas) ancho_ = std::max(ancho_, fila.size());
    columnas_.resize(ancho_);
    preparado_ = true;
}

void FiltroFilas::construir(const tabro::TablaDatos& tabla, std::size_t j, Columna& c) {
    c = Columna{};
    c.lista = true;
    c.inicio.reserve(tabla.filas.size() + 1);
    for (const auto& fila : tabla.filas) {
        c.inicio.push_back(static_cast<std::uint32_t>(c.texto.size()));
        if (j < fila.size()) anexar_textos(fila[j], c.texto);
        if (c.texto.size() > kMaxTextoColumna) {
            c.demasiado_grande = true;
            c.texto = std::string();
            c.inicio = {};
            return;
        }
    }
    c.inicio.push_back(static_cast<std::uint32_t>(c.texto.size()));
}

const FiltroFilas::Columna& FiltroFilas::columna(const tabro::TablaDatos& tabla, std::size_t j) {
    Columna& c = columnas_[j];
    if (!c.lista) construir(tabla, j, c);
    return c;
}

void FiltroFilas::marcar(const tabro::TablaDatos& tabla, std::size_t j, std::string_view aguja,
                         std::vector<std::uint8_t>& marcas) {
    const Columna& c = columna(tabla, j);
    if (c.demasiado_grande || aguja.find('\0') != std::string_view::npos) {
        std::size_t r = 0;
        for (const auto& fila : tabla.filas) {
            if (!marcas[r] && j < fila.size() && fila[j].contiene_texto(aguja)) marcas[r] = 1;
            ++r;
        }
        return;
    }
    const char* base = c.texto.data();
    const std::size_t total = c.texto.size();
    const auto& inicio = c.inicio;
    std::size_t desde = 0;
    std::size_t r = 0;
    while (desde < total) {
        const void* hallado = memmem(base + desde, total - desde, aguja.data(), aguja.size());
        if (hallado == nullptr) break;
        const auto pos = static_cast<std::uint32_t>(static_cast<const char*>(hallado) - base);
        // Hits come in ascending order: the row is most often the next one.
        if (pos >= inicio[r + 1]) {
            if (pos < inicio[r + 2]) {
                ++r;
            } else {
                r = static_cast<std::size_t>(std::upper_bound(inicio.begin() + static_cast<std::ptrdiff_t>(r) + 2,
                                                              inicio.end(), pos) -
                                             inicio.begin()) -
                    1;
            }
        }
        marcas[r] = 1;
        desde = inicio[r + 1];
    }
}

std::vector<std::size_t> FiltroFilas::filtrar(const tabro::TablaDatos& tabla, std::optional<std::size_t> columna,
                                              std::string_view texto) {
    const std::string aguja = tabro::a_minusculas(tabro::recortar(texto));
    std::vector<std::size_t> r;
    const std::size_t n = tabla.filas.size();
    if (aguja.empty()) {
        r.resize(n);
        for (std::size_t i = 0; i < n; ++i) r[i] = i;
        return r;
    }
    preparar(tabla);
    std::vector<std::uint8_t> marcas(n, 0);
    if (columna) {
        if (*columna < ancho_) marcar(tabla, *columna, aguja, marcas);
    } else {
        for (std::size_t j = 0; j < ancho_; ++j) marcar(tabla, j, aguja, marcas);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (marcas[i]) r.push_back(i);
    return r;
}

}  // namespace tabro_ui
