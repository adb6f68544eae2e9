// The dashboard engine: the data plan applied to a loaded table, the rows a page's slicers
// let through with the column summaries the slicer panel offers, and what each card shows
// (DatosWidget) computed from the selected rows.
#pragma once

#include "velto_vanta_core/modelo.hpp"

#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_engine/fechas.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace vanta {

// ---- Data plan ------------------------------------------------------------------------------

// A new table: the source itself when the plan is neutral, else its kept columns and rows
// followed by the calculated columns, without formulas.
tabro::TablaDatos aplicar_plan_datos(const tabro::TablaDatos& fuente, const PlanDatosVanta& plan);
// The same over the start of the source, for a look at the result without the cost of all of
// it: the source's rows are read in order until `conservar` rows are kept or `leer` rows are
// read. The headers and types are those of the whole result; the rows are its first ones (all
// of them when the plan keeps `conservar` rows among the first `leer`).
tabro::TablaDatos muestra_plan_datos(const tabro::TablaDatos& fuente, const PlanDatosVanta& plan,
                                     std::size_t conservar, std::size_t leer);

// ---- What the engine learns of a column ----------------------------------------------------

// What the engine learns of the columns of one version of the working table, kept between
// slicer changes: each row's category (an id into the column's category keys) and each
// row's display text as an id into the column's distinct texts lower-cased, which the text
// slicer searches once per distinct text. Slicer filtering, the KPI of distinct values and
// the cards that cross two columns use it when given one and read the cells otherwise; the
// results are the same. (Bars, Pareto, doughnut and pivot group by the untrimmed cell text
// of the table's cross-tab, not by the category key, and read the cells.)
//
// A table carries no version and an unshared block is written in place, so neither the
// table nor its blocks can tell that it changed. The owner of the working table numbers
// its versions instead: it calls `usar_version` with a number it changes whenever the table
// is replaced or edited (a load, an edit, another data plan), and the cache forgets every
// column learnt under another number. A column whose row count no longer matches is learnt
// again as well. One thread at a time.
class CacheColumnas {
public:
    struct Categorias {
        std::vector<std::uint32_t> ids;  // per row
        std::vector<std::string> claves;
    };
    struct Textos {
        std::vector<std::uint32_t> ids;  // per row
        std::vector<std::string> minusculas;
    };

    void usar_version(std::uint64_t version);
    std::uint64_t version() const noexcept { return version_; }
    // The column's categories and texts, learnt on first use under the present version.
    const Categorias& categorias(const tabro::TablaDatos& tabla, std::size_t columna);
    const Textos& textos(const tabro::TablaDatos& tabla, std::size_t columna);

private:
    struct Columna {
        std::vector<std::uint32_t> ids;  // per row, into `mostrados`
        std::vector<std::string> mostrados;
        std::optional<Categorias> categorias;
        std::optional<Textos> textos;
    };
    Columna& columna(const tabro::TablaDatos& tabla, std::size_t columna);

    std::uint64_t version_ = 0;
    std::unordered_map<std::size_t, Columna> columnas_;
};

// ---- Slicers and column summaries ----------------------------------------------------------

inline constexpr std::string_view kCategoriaVacia = "(Vacío)";

// The category key of a cell (none: the row has no cell there): its display text trimmed,
// "(Vacío)" for a missing, empty or blank cell.
std::string categoria_de_celda(const tabro::ValorCelda* celda);

// Ascending indexes of the rows that pass every active slicer of a page.
std::vector<std::size_t> filtrar_filas_por_slicers(const tabro::TablaDatos& tabla,
                                                   std::span<const SlicerDashboard> slicers,
                                                   CacheColumnas* cache = nullptr);

// Category keys with their row counts, most frequent first, equal counts by key in byte
// order; limite 0 keeps them all. Empty for an unknown column.
std::vector<std::pair<std::string, std::uint64_t>> contar_categorias(const tabro::TablaDatos& tabla,
                                                                    std::string_view columna, std::size_t limite);

// Smallest and largest finite number of a column.
std::optional<std::pair<double, double>> rango_numerico_columna(const tabro::TablaDatos& tabla,
                                                                std::string_view columna);

std::vector<tabro::Fila> filas_por_indices(const tabro::TablaDatos& tabla, std::span<const std::size_t> indices);

using Punto = std::pair<double, double>;
// At most n points spread evenly, first and last kept (n 0: all of them).
std::vector<Punto> reducir_puntos(std::vector<Punto> puntos, std::uint64_t n);

// ---- Computed data of a card ---------------------------------------------------------------

struct VudivAgregado {
    std::string categoria;
    std::uint64_t registros = 0;
    double valor = 0;
    friend bool operator==(const VudivAgregado&, const VudivAgregado&) = default;
};
struct FilaCategoria {
    std::string categoria;
    double valor = 0;
    std::uint64_t registros = 0;
    double porcentaje = 0;
    friend bool operator==(const FilaCategoria&, const FilaCategoria&) = default;
};
struct FilaPareto {
    std::string categoria;
    double valor = 0;
    double porcentaje = 0;
    double acumulado = 0;
    bool vital = false;
    friend bool operator==(const FilaPareto&, const FilaPareto&) = default;
};
struct SegmentoDona {
    std::string categoria;
    double valor = 0;
    double porcentaje = 0;
    ColorRgb color;
    friend bool operator==(const SegmentoDona&, const SegmentoDona&) = default;
};
struct PuntoTiempo {
    std::string etiqueta;
    double valor = 0;
    double acumulado = 0;
    std::uint64_t registros = 0;
    friend bool operator==(const PuntoTiempo&, const PuntoTiempo&) = default;
};
struct IntervaloHistograma {
    std::string etiqueta;
    double desde = 0;
    double hasta = 0;
    std::uint64_t conteo = 0;
    double porcentaje = 0;
    friend bool operator==(const IntervaloHistograma&, const IntervaloHistograma&) = default;
};
struct SerieSegmento {
    std::string segmento;
    std::vector<double> valores;
    ColorRgb color;
    friend bool operator==(const SerieSegmento&, const SerieSegmento&) = default;
};
struct FilaMatriz {
    std::string fila;
    std::vector<double> valores;
    std::optional<std::pair<std::string, double>> maximo;
    std::optional<std::pair<std::string, double>> minimo;
    double total = 0;
    friend bool operator==(const FilaMatriz&, const FilaMatriz&) = default;
};

// Colours of doughnut slices and segment series, by position modulo 7.
inline constexpr ColorRgb kPaletaSeries[7] = {
    {0x38, 0x98, 0xEC}, {0x28, 0xB4, 0x72}, {0xE5, 0xA9, 0x3B}, {0xE0, 0x64, 0x7A},
    {0xA8, 0x7C, 0xF0}, {0x2D, 0xC4, 0xC4}, {0xEE, 0x7D, 0x4E},
};
inline constexpr ColorRgb kColorOtros = {0x8B, 0x9B, 0xAF};

namespace datos_widget {
struct TarjetaKpi {
    std::optional<double> valor;
    std::optional<double> meta_objetivo;
    std::string texto_valor;
    std::string detalle;
    std::optional<float> progreso;
    friend bool operator==(const TarjetaKpi&, const TarjetaKpi&) = default;
};
struct BarrasCategoria {
    std::optional<double> meta_referencia;
    std::vector<FilaCategoria> filas;
    std::string etiqueta_valor;
    double total = 0;
    double promedio = 0;
    bool mostrar_linea_promedio = false;
    bool orientacion_horizontal = false;
    bool ordenar_desc = false;
    friend bool operator==(const BarrasCategoria&, const BarrasCategoria&) = default;
};
struct Pareto {
    std::vector<FilaPareto> filas;
    double total = 0;
    std::uint64_t vitales = 0;
    friend bool operator==(const Pareto&, const Pareto&) = default;
};
struct DonaComposicion {
    std::vector<SegmentoDona> segmentos;
    double total = 0;
    friend bool operator==(const DonaComposicion&, const DonaComposicion&) = default;
};
struct LineaTendencia {
    std::vector<Punto> puntos;
    std::vector<Punto> media_movil;
    std::string etiqueta_x;
    std::string etiqueta_y;
    std::uint64_t puntos_validos = 0;
    double min_y = 0;
    double max_y = 0;
    friend bool operator==(const LineaTendencia&, const LineaTendencia&) = default;
};
struct LineaTiempo {
    std::vector<PuntoTiempo> puntos;
    std::string etiqueta_valor;
    double total = 0;
    double promedio = 0;
    bool mostrar_promedio = false;
    bool mostrar_acumulado = false;
    GranularidadTiempo granularidad = GranularidadTiempo::Dia;
    friend bool operator==(const LineaTiempo&, const LineaTiempo&) = default;
};
struct Histograma {
    std::vector<IntervaloHistograma> intervalos;
    std::string etiqueta;
    std::uint64_t n = 0;
    double media = 0;
    double mediana = 0;
    double desviacion = 0;
    bool mostrar_media_mediana = false;
    friend bool operator==(const Histograma&, const Histograma&) = default;
};
struct BarrasSegmentadas {
    std::vector<std::string> categorias;
    std::vector<SerieSegmento> series;
    std::string etiqueta_valor;
    double total = 0;
    bool apiladas = false;
    friend bool operator==(const BarrasSegmentadas&, const BarrasSegmentadas&) = default;
};
struct MatrizCruce {
    std::string etiqueta_fila;
    std::string etiqueta_columna;
    std::vector<std::string> columnas;
    std::vector<FilaMatriz> filas;
    std::string etiqueta_valor;
    double maximo = 0;
    double total = 0;
    bool mostrar_resumen_extremos = false;
    friend bool operator==(const MatrizCruce&, const MatrizCruce&) = default;
};
struct Dispersion {
    std::optional<double> correlacion;
    std::vector<Punto> puntos;
    std::string etiqueta_x;
    std::string etiqueta_y;
    std::uint64_t pares_validos = 0;
    friend bool operator==(const Dispersion&, const Dispersion&) = default;
};
struct TablaPivot {
    std::string etiqueta_fila;
    std::string etiqueta_valor;
    std::vector<VudivAgregado> filas;
    double total = 0;
    friend bool operator==(const TablaPivot&, const TablaPivot&) = default;
};
// Nothing to draw under the current filters.
struct SinDatos {
    std::string mensaje;
    friend bool operator==(const SinDatos&, const SinDatos&) = default;
};
// The card's settings are wrong.
struct Error {
    std::string mensaje;
    friend bool operator==(const Error&, const Error&) = default;
};
}  // namespace datos_widget

struct DatosWidget {
    using TarjetaKpi = datos_widget::TarjetaKpi;
    using BarrasCategoria = datos_widget::BarrasCategoria;
    using Pareto = datos_widget::Pareto;
    using DonaComposicion = datos_widget::DonaComposicion;
    using LineaTendencia = datos_widget::LineaTendencia;
    using LineaTiempo = datos_widget::LineaTiempo;
    using Histograma = datos_widget::Histograma;
    using BarrasSegmentadas = datos_widget::BarrasSegmentadas;
    using MatrizCruce = datos_widget::MatrizCruce;
    using Dispersion = datos_widget::Dispersion;
    using TablaPivot = datos_widget::TablaPivot;
    using SinDatos = datos_widget::SinDatos;
    using Error = datos_widget::Error;
    // One variant per card kind in the order of TipoWidget, then the two messages.
    using Variante = std::variant<TarjetaKpi, BarrasCategoria, Pareto, DonaComposicion, LineaTendencia, LineaTiempo,
                                  Histograma, BarrasSegmentadas, MatrizCruce, Dispersion, TablaPivot, SinDatos, Error>;
    Variante variante;
    friend bool operator==(const DatosWidget&, const DatosWidget&) = default;
};

// What a card of kind `tipo` shows from the rows `filas` (ascending, no repeats) of the
// working table; the linked tables serve KPI formulas. Never fails: problems come back as
// SinDatos or Error.
DatosWidget calcular_datos_widget(const TipoWidget& tipo, const tabro::TablaDatos& tabla,
                                  std::span<const std::size_t> filas,
                                  std::span<const tabro::TablaEnlazada> enlazadas,
                                  CacheColumnas* cache = nullptr);

// A date read from a cell for the time line: a serial day number 20000..80000, or the text
// forms YYYY-MM-DD, DD-MM-YYYY, YYYY-MM (also with "/"), a time part ignored. The day may
// be one its month lacks (2023-02-30).
std::optional<tabro::FechaCivil> leer_fecha_celda(const tabro::ValorCelda& celda);

}  // namespace vanta
