// The row filter over kept lower-cased texts. A column's texts are flat strings (one per
// piece of rows) with a zero byte after each text, so one substring search runs over the
// whole piece and each hit is mapped to its row. A needle without zero bytes cannot match across two texts;
// a needle with one is searched cell by cell, as are columns too large to keep.
#include "tabro_core/filtro_filas.hpp"

#include <string.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "tabro_core/paralelo.hpp"
#include "tabro_core/texto.hpp"

namespace tabro {

namespace {

constexpr std::size_t kMaxTextoColumna = std::numeric_limits<std::uint32_t>::max();
// Below this many cells a piece is built faster than a thread starts.
constexpr std::size_t kCeldasPorPieza = 250'000;

// The texts a cell offers to the filter, as ValorCelda::contiene_texto looks at them,
// written straight into the column's text (this runs once per cell of the table).
void anexar_textos(const ValorCelda& v, std::string& destino) {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Vacia: return;
        case ValorCelda::Tipo::Texto: {
            const std::string_view texto = v.como_texto();
            if (solo_ascii(texto)) {
                anexar_minusculas_ascii(destino, texto);
            } else {
                destino += a_minusculas(texto);
            }
            destino.push_back('\0');
            return;
        }
        case ValorCelda::Tipo::Numero: {
            const double x = v.como_numero();
            if (!std::isfinite(x)) {
                destino += a_minusculas(v.a_texto());
                destino.push_back('\0');
                return;
            }
            // A finite number's texts hold no letters. The displayed form is the one of
            // ValorCelda::texto_mostrado, written here without a heap buffer.
            const std::string plano = v.a_texto();
            destino += plano;
            destino.push_back('\0');
            const double y = x == 0 ? 0.0 : x;
            const int decimales = std::trunc(y) == y ? 0 : 2;
            char buf[400];
            const auto r = std::to_chars(buf, buf + sizeof buf, y, std::chars_format::fixed, decimales);
            const std::string_view mostrado(buf, static_cast<std::size_t>(r.ptr - buf));
            if (mostrado != plano) {
                destino += mostrado;
                destino.push_back('\0');
            }
            return;
        }
        case ValorCelda::Tipo::Booleano:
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
    return static_cast<std::size_t>(
        std::count_if(columnas_.begin(), columnas_.end(), [](const Columna& c) { return c.lista && !c.por_celdas; }));
}

void FiltroFilas::preparar(const TablaDatos& tabla) {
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

void FiltroFilas::construir(const TablaDatos& tabla, std::span<const std::size_t> js) {
    if (js.empty()) return;
    const std::size_t n = tabla.filas.size();
    // Row by row, every wanted column at once: a row is read from memory once, not once
    // per column. Pieces of rows are built side by side; each is one segment per column.
    const std::size_t piezas = piezas_para(n * js.size(), kCeldasPorPieza);
    const std::size_t por_pieza = (n + piezas - 1) / piezas;
    std::vector<std::vector<Segmento>> hechos(piezas);
    std::vector<std::uint8_t> excedidos(piezas * js.size(), 0);
    const auto construido = en_paralelo(piezas, [&](std::size_t p) {
        const std::size_t desde = std::min(n, p * por_pieza);
        const std::size_t hasta = std::min(n, desde + por_pieza);
        // Made here and handed over when done: segments made on one thread lie side by side
        // with the next piece's, sharing cache lines that every row writes.
        std::vector<Segmento> segmentos(js.size());
        // Each text is reserved at once, from a sample of the piece's first rows: growing
        // it step by step would copy it and touch fresh memory at every step.
        const std::size_t muestra = std::min<std::size_t>(hasta - desde, 256);
        for (std::size_t k = 0; k < js.size(); ++k) {
            Segmento& s = segmentos[k];
            s.primera_fila = desde;
            s.inicio.reserve(hasta - desde + 1);
            std::string prueba;
            for (std::size_t i = desde; i < desde + muestra; ++i) {
                const auto& fila = tabla.filas[i];
                if (js[k] < fila.size()) anexar_textos(fila[js[k]], prueba);
            }
            const double por_fila =
                muestra == 0 ? 0.0 : static_cast<double>(prueba.size()) / static_cast<double>(muestra);
            s.texto.reserve(std::min(
                kMaxTextoColumna, static_cast<std::size_t>(por_fila * 1.15 * static_cast<double>(hasta - desde)) + 64));
        }
        for (std::size_t i = desde; i < hasta; ++i) {
            const auto& fila = tabla.filas[i];
            for (std::size_t k = 0; k < js.size(); ++k) {
                Segmento& s = segmentos[k];
                s.inicio.push_back(static_cast<std::uint32_t>(s.texto.size()));
                if (js[k] < fila.size()) anexar_textos(fila[js[k]], s.texto);
                if (s.texto.size() > kMaxTextoColumna) {
                    // Too large to keep: this column is searched cell by cell.
                    excedidos[p * js.size() + k] = 1;
                    s.texto.clear();
                    s.inicio.clear();
                }
            }
        }
        for (Segmento& s : segmentos) s.inicio.push_back(static_cast<std::uint32_t>(s.texto.size()));
        hechos[p] = std::move(segmentos);
    });
    for (std::size_t k = 0; k < js.size(); ++k) {
        Columna& c = columnas_[js[k]];
        c = Columna{};
        c.lista = true;
        // A piece that failed (memory) leaves the column to the search cell by cell.
        c.por_celdas = !construido;
        for (std::size_t p = 0; p < piezas; ++p) c.por_celdas = c.por_celdas || excedidos[p * js.size() + k];
        if (c.por_celdas) continue;
        for (std::size_t p = 0; p < piezas; ++p) c.segmentos.push_back(std::move(hechos[p][k]));
    }
}

void FiltroFilas::marcar(const TablaDatos& tabla, std::size_t j, std::string_view aguja,
                         std::vector<std::uint8_t>& marcas) {
    if (!columnas_[j].lista) {
        const std::size_t js[] = {j};
        construir(tabla, js);
    }
    const Columna& c = columnas_[j];
    if (c.por_celdas || aguja.find('\0') != std::string_view::npos) {
        std::size_t r = 0;
        for (const auto& fila : tabla.filas) {
            if (!marcas[r] && j < fila.size() && fila[j].contiene_texto(aguja)) marcas[r] = 1;
            ++r;
        }
        return;
    }
    for (const Segmento& s : c.segmentos) {
        const char* base = s.texto.data();
        const std::size_t total = s.texto.size();
        const auto& inicio = s.inicio;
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
                    r = static_cast<std::size_t>(
                            std::upper_bound(inicio.begin() + static_cast<std::ptrdiff_t>(r) + 2, inicio.end(), pos) -
                            inicio.begin()) -
                        1;
                }
            }
            marcas[s.primera_fila + r] = 1;
            desde = inicio[r + 1];
        }
    }
}

std::vector<std::size_t> FiltroFilas::filtrar(const TablaDatos& tabla, std::optional<std::size_t> columna,
                                              std::string_view texto) {
    const std::string aguja = a_minusculas(recortar(texto));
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
        std::vector<std::size_t> faltan;
        for (std::size_t j = 0; j < ancho_; ++j)
            if (!columnas_[j].lista) faltan.push_back(j);
        construir(tabla, faltan);
        for (std::size_t j = 0; j < ancho_; ++j) marcar(tabla, j, aguja, marcas);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (marcas[i]) r.push_back(i);
    return r;
}

}  // namespace tabro
