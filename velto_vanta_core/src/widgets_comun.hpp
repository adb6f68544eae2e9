// What the computations of the card kinds share: reading cells of the selected rows,
// column settings, value labels, per-key statistics and the sorts on a total order.
#pragma once

#include "velto_vanta_core/motor.hpp"

#include "tabro_core/agregacion.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace vanta::detalle {

using tabro::TablaDatos;
using tabro::ValorCelda;

inline const ValorCelda* celda_en(const TablaDatos& t, std::size_t fila, std::size_t columna) {
    if (fila >= t.filas.size()) return nullptr;
    const tabro::VistaFila f = t.filas[fila];
    return columna < f.size() ? &f[columna] : nullptr;
}

// A number is a Numero cell holding a finite value.
inline std::optional<double> numero_de(const ValorCelda* c) {
    if (!c || !c->es_numero() || !std::isfinite(c->como_numero())) return std::nullopt;
    return c->como_numero();
}

// An optional column setting that is present and not blank.
inline const std::string* columna_opcional(const std::optional<std::string>& col) {
    return col && !tabro::recortar(*col).empty() ? &*col : nullptr;
}

inline std::uint64_t sumar_saturado(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// "Conteo" without a value column, else "<aggregation> de <header>".
inline std::string etiqueta_valor(AgregacionCruce a, const TablaDatos& t, std::optional<std::size_t> col_valor) {
    if (!col_valor) return "Conteo";
    return std::string(nombre_agregacion(a)) + " de " + t.encabezados[*col_valor];
}

inline DatosWidget sin_datos(std::string m) { return {DatosWidget::SinDatos{std::move(m)}}; }
inline DatosWidget error(std::string m) { return {DatosWidget::Error{std::move(m)}}; }
inline std::string con_columna(std::string_view antes, std::string_view col, std::string_view despues) {
    return std::string(antes) + std::string(col) + std::string(despues);
}

// The median of numbers sorted ascending (not empty): the middle one, or the mean of the two.
inline double mediana_ordenada(const std::vector<double>& v) {
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) * 0.5;
}

// Running statistics of one key.
struct EstadisticasVudiv {
    bool tiene_min = false;
    double min = 0;
    bool tiene_max = false;
    double max = 0;
    std::uint64_t filas = 0;
    std::uint64_t numericos = 0;
    double suma = 0;

    void contar(std::optional<double> v) {
        filas = sumar_saturado(filas, 1);
        if (!v) return;
        numericos = sumar_saturado(numericos, 1);
        suma += *v;
        if (!tiene_min || *v < min) min = *v, tiene_min = true;
        if (!tiene_max || *v > max) max = *v, tiene_max = true;
    }
    double valor(AgregacionCruce a) const {
        switch (a) {
            case AgregacionCruce::Conteo: return static_cast<double>(filas);
            case AgregacionCruce::Suma: return suma;
            case AgregacionCruce::Promedio: return numericos > 0 ? suma / static_cast<double>(numericos) : 0;
            case AgregacionCruce::Minimo: return tiene_min ? min : 0;
            case AgregacionCruce::Maximo: return tiene_max ? max : 0;
        }
        return 0;
    }
};

// Whether a selected row takes part in a card's statistics: every row, or with a value
// column only those holding a number, unless the card counts rows.
struct FilaConValor {
    static constexpr bool kSoloGrupos = true;
    std::optional<std::size_t> valor;
    bool todas = true;

    bool cuenta(tabro::VistaFila f) const noexcept { return todas || valor_de_fila(f, valor).has_value(); }
    void nuevo() noexcept {}
    void sumar(std::uint32_t, tabro::VistaFila) noexcept {}

    static std::optional<double> valor_de_fila(tabro::VistaFila f, std::optional<std::size_t> valor) {
        if (!valor || *valor >= f.size()) return std::nullopt;
        return numero_de(&f[*valor]);
    }
};

using GruposSeleccion = tabro::Agrupacion<FilaConValor>;

// The selected rows as the aggregate walks them: a selection as long as the table is every
// row (the slicers' selections hold each row once, in order), walked without the list.
inline tabro::SeleccionFilas seleccion_de(const TablaDatos& t, std::span<const std::size_t> filas) {
    return filas.size() == t.filas.size() ? tabro::SeleccionFilas::todas(filas.size()) : tabro::SeleccionFilas::de(filas);
}

// The selected rows that take part (FilaConValor) grouped by their cells in `columnas`
// through the suite's hash aggregate, each position's group and number in `valor` kept
// (estadisticas_por_clases reads them in place of the rows). None when an index is
// past the table: the callers' plain walk reads such a row as one of empty cells.
inline std::optional<GruposSeleccion> agrupar_seleccion(const TablaDatos& t, std::span<const std::size_t> filas,
                                                        std::span<const std::size_t> columnas,
                                                        std::optional<std::size_t> valor, AgregacionCruce a) {
    if (std::any_of(filas.begin(), filas.end(), [&](std::size_t i) { return i >= t.filas.size(); }))
        return std::nullopt;
    tabro::OpcionesAgrupacion op;
    op.grupo_por_posicion = true;
    op.columna_numero = valor;
    return tabro::agrupar_filas(t.filas, seleccion_de(t, filas), columnas, op,
                                FilaConValor{valor, !valor || a == AgregacionCruce::Conteo});
}

// The cell of column c of a group's first row; null past the row's end.
inline const ValorCelda* celda_primera(const TablaDatos& t, std::span<const std::size_t> filas,
                                       const tabro::GruposFilas& g, std::size_t grupo, std::size_t c) {
    const tabro::VistaFila f = t.filas[filas[g.primera(grupo)]];
    return c < f.size() ? &f[c] : nullptr;
}

// Per way of putting the groups in classes, the statistics of each class's rows in row order:
// the number each row holds in the value column, none for a row without one.
inline std::vector<std::vector<EstadisticasVudiv>> estadisticas_por_clases(
    const GruposSeleccion& g, std::span<const tabro::ClasesDeGrupos> clasificaciones) {
    return tabro::reunir_por_clases<EstadisticasVudiv>(g.grupos, clasificaciones, [](EstadisticasVudiv& e, double x) {
        e.contar(std::isfinite(x) ? std::optional(x) : std::nullopt);
    });
}

// Sorts items by a value on IEEE totalOrder (so NaN has a place), equal values by their
// text in ascending byte order; stable.
template <class T, class Valor, class Texto>
void ordenar_por_valor(std::vector<T>& v, bool descendente, Valor valor, Texto texto) {
    std::stable_sort(v.begin(), v.end(), [&](const T& a, const T& b) {
        const std::uint64_t ka = tabro::clave_orden_total(valor(a)), kb = tabro::clave_orden_total(valor(b));
        if (ka != kb) return descendente ? ka > kb : ka < kb;
        return std::string_view(texto(a)) < std::string_view(texto(b));
    });
}

DatosWidget calcular_tendencia(const TipoWidget::LineaTendencia& w, const TablaDatos& t,
                               std::span<const std::size_t> filas);
DatosWidget calcular_dispersion(const TipoWidget::Dispersion& w, const TablaDatos& t,
                                std::span<const std::size_t> filas);
DatosWidget calcular_histograma(const TipoWidget::Histograma& w, const TablaDatos& t,
                                std::span<const std::size_t> filas);
DatosWidget calcular_linea_tiempo(const TipoWidget::LineaTiempo& w, const TablaDatos& t,
                                  std::span<const std::size_t> filas);
DatosWidget calcular_segmentadas(const TipoWidget::BarrasSegmentadas& w, const TablaDatos& t,
                                 std::span<const std::size_t> filas, CacheColumnas* cache);
DatosWidget calcular_matriz(const TipoWidget::MatrizCruce& w, const TablaDatos& t, std::span<const std::size_t> filas,
                            CacheColumnas* cache);

}  // namespace vanta::detalle
