// The dashboard of velto_vanta: the document with its pages, cards, slicers, look and data
// plan, and the small operations that create and edit them (ids, free-canvas re-layout,
// theme accents, KPI value text, theme colours). Plain data, copied freely; columns are
// referred to by name.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tabro {
// A forward declaration is enough here because the type appears only inside function declarations.
// Code that calls those functions or looks into their std::expected needs the full definition,
// which this header does not bring in.
struct ErrorTabla;
namespace json {
struct ValorJson;
}
}  // namespace tabro

namespace vanta {

// An aggregate with one byte per channel, so constants can be written as brace triples, as
// kPaletaSeries does in motor.hpp. A default value is black, which is a real colour; "no colour"
// has to be an empty optional, as in EstiloDashboard.
struct ColorRgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const ColorRgb&, const ColorRgb&) = default;
};

enum class ModoLienzo : std::uint8_t { Cuadricula, Libre };
enum class AgregacionKpi : std::uint8_t { Conteo, Suma, Promedio, Minimo, Maximo, Mediana, Unicos };
// The five values repeat the first five of AgregacionKpi in the same order, but the types are
// separate and do not convert into each other. Median and distinct count exist for KPIs alone.
enum class AgregacionCruce : std::uint8_t { Conteo, Suma, Promedio, Minimo, Maximo };
enum class FormatoValorKpi : std::uint8_t { Automatico, Numero, Moneda, Porcentaje, Entero };
enum class GranularidadTiempo : std::uint8_t { Dia, Semana, Mes, Trimestre, Anio };
enum class ColorAcentoWidget : std::uint8_t {
    Azul, Verde, Ambar, Coral, Morado, Cian, Indigo, Naranja, Rosa, Lima, Turquesa, Grafito,
};
enum class TemaTablero : std::uint8_t {
    VudivVeltoOscuro,
    EjecutivoClaro,
    AzulCorporativo,
    EsmeraldaFinanciero,
    AmbarIndustrial,
    ContrastePresentacion,
    VeltoAzulCalido,
    VeltoVerdeBosque,
    VeltoTurquesaAnalitico,
    VeltoNaranjaTerracota,
    VeltoCoralEjecutivo,
    VeltoVioletaMarvo,
    VeltoEscalaGrises,
    VeltoPapelEditorial,
};
// Written by hand, not derived from the enumeration, so a new theme must raise it too. The
// enumerators start at 0, so the last one, VeltoPapelEditorial, is 13 = kNumTemas - 1.
inline constexpr std::size_t kNumTemas = 14;

// "Conteo", "Suma", "Promedio", "Mínimo", "Máximo" (and "Mediana", "Únicos" for KPIs).
std::string_view nombre_agregacion(AgregacionCruce a);
std::string_view nombre_agregacion(AgregacionKpi a);

ColorRgb color_acento(ColorAcentoWidget c);
// "#" and two upper-case hexadecimal digits per channel: {13, 17, 23} -> "#0D1117".
std::string color_hex(ColorRgb c);

// Background, card, then the six colours of the accent cycle.
using PaletaTema = std::array<ColorRgb, 8>;
// The accent at position i of the cycle sits at index 2 + i, because the background and the card
// colour come first: the sixth accent (i = 5) is entry 7, the last one.
PaletaTema paleta(TemaTablero t);
const std::array<ColorAcentoWidget, 6>& ciclo_acentos(TemaTablero t);
// The argument is the theme alone, so a colour set in EstiloDashboard::color_fondo_custom cannot
// show up here; the caller has to look at that override itself. The same holds for the card colour
// below.
std::string color_fondo_hex(TemaTablero t);
std::string color_tarjeta_hex(TemaTablero t);

// ---- Card kinds ---------------------------------------------------------------------------

namespace modo_kpi {
struct ColumnaAgregada {
    std::string columna;
    AgregacionKpi agregacion = AgregacionKpi::Conteo;
    friend bool operator==(const ColumnaAgregada&, const ColumnaAgregada&) = default;
};
// The formula is kept as text and compared as text, so two spellings that differ by one space
// count as different cards.
struct FormulaPersonalizada {
    std::string formula;
    friend bool operator==(const FormulaPersonalizada&, const FormulaPersonalizada&) = default;
};
}  // namespace modo_kpi

struct ModoKpi {
    using ColumnaAgregada = modo_kpi::ColumnaAgregada;
    using FormulaPersonalizada = modo_kpi::FormulaPersonalizada;
    // A default ModoKpi holds the first alternative: a ColumnaAgregada with an empty column name
    // and Conteo. Swapping the alternatives would change that default.
    std::variant<ColumnaAgregada, FormulaPersonalizada> variante;
    friend bool operator==(const ModoKpi&, const ModoKpi&) = default;
};

namespace tipo_widget {
struct TarjetaKpi {
    ModoKpi modo;
    FormatoValorKpi formato = FormatoValorKpi::Automatico;
    std::string prefijo;
    std::string sufijo;
    // No value means no target, which differs from a target of 0. A NaN here would make the card
    // unequal to its own copy, since the defaulted comparison compares doubles with ==.
    std::optional<double> meta_objetivo;
    friend bool operator==(const TarjetaKpi&, const TarjetaKpi&) = default;
};
// The reference value, the average line, the orientation and the sort flag reappear in
// datos_widget::BarrasCategoria, because html_cuerpo_widget receives the computed data and colours
// but not these settings.
struct BarrasCategoria {
    std::string col_categoria;
    std::optional<std::string> col_valor;
    AgregacionCruce agregacion = AgregacionCruce::Conteo;
    std::uint64_t top_n = 0;
    bool ordenar_desc = false;
    bool mostrar_linea_promedio = false;
    std::optional<double> meta_referencia;
    bool orientacion_horizontal = false;
    friend bool operator==(const BarrasCategoria&, const BarrasCategoria&) = default;
};
// Grouping uses the untrimmed cell text, so " Norte" and "Norte" make two categories here, while a
// category slicer trims both to one key. Bars, doughnut and pivot group the same way.
struct Pareto {
    std::string col_categoria;
    std::optional<std::string> col_valor;
    AgregacionCruce agregacion = AgregacionCruce::Conteo;
    std::uint64_t max_categorias = 0;
    friend bool operator==(const Pareto&, const Pareto&) = default;
};
struct DonaComposicion {
    std::string col_categoria;
    std::optional<std::string> col_valor;
    AgregacionCruce agregacion = AgregacionCruce::Conteo;
    // Slices are coloured by position modulo 7, so with more than seven of them the colours
    // repeat: position 7 gives 7 % 7 = 0, the colour of the first slice.
    std::uint64_t max_segmentos = 0;
    friend bool operator==(const DonaComposicion&, const DonaComposicion&) = default;
};
struct LineaTendencia {
    std::optional<std::string> col_x;
    std::string col_y;
    // The switch and the window are separate fields, so hiding the moving average does not lose
    // the chosen width.
    bool mostrar_media_movil = false;
    std::uint64_t ventana_media_movil = 0;
    std::uint64_t max_puntos = 0;
    friend bool operator==(const LineaTendencia&, const LineaTendencia&) = default;
};
struct LineaTiempo {
    // Cells of this column count as dates when leer_fecha_celda accepts them: a serial number from
    // 20000 to 80000 or one of its text forms. It can return a day the month lacks, so code that
    // groups by period must cope with 2023-02-30.
    std::string col_fecha;
    std::optional<std::string> col_valor;
    AgregacionCruce agregacion = AgregacionCruce::Conteo;
    GranularidadTiempo granularidad = GranularidadTiempo::Dia;
    bool mostrar_promedio = false;
    bool mostrar_acumulado = false;
    friend bool operator==(const LineaTiempo&, const LineaTiempo&) = default;
};
struct Histograma {
    std::string col_valor;
    std::uint64_t num_intervalos = 0;
    bool mostrar_media_mediana = false;
    friend bool operator==(const Histograma&, const Histograma&) = default;
};
// Crosses two columns, so both are mandatory while the value column is optional. Like the matrix,
// it can take its groups from the trimmed category keys in CacheColumnas, where blank cells share
// the key "(Vacío)".
struct BarrasSegmentadas {
    std::string col_categoria;
    std::string col_segmento;
    std::optional<std::string> col_valor;
    AgregacionCruce agregacion = AgregacionCruce::Conteo;
    std::uint64_t top_categorias = 0;
    std::uint64_t top_segmentos = 0;
    bool apiladas = false;
    bool ordenar_desc = false;
    friend bool operator==(const BarrasSegmentadas&, const BarrasSegmentadas&) = default;
};
struct MatrizCruce {
    std::string col_fila;
    std::string col_columna;
    std::optional<std::string> col_valor;
    AgregacionCruce agregacion = AgregacionCruce::Conteo;
    std::uint64_t max_filas = 0;
    std::uint64_t max_columnas = 0;
    bool mostrar_resumen_extremos = false;
    friend bool operator==(const MatrizCruce&, const MatrizCruce&) = default;
};
struct Dispersion {
    std::string col_x;
    std::string col_y;
    std::uint64_t max_puntos = 0;
    friend bool operator==(const Dispersion&, const Dispersion&) = default;
};
// Groups by one row column and has no column dimension; crossing two columns is the work of
// MatrizCruce.
struct TablaPivot {
    std::string col_fila;
    std::optional<std::string> col_valor;
    AgregacionCruce agregacion = AgregacionCruce::Conteo;
    std::uint64_t max_filas = 0;
    friend bool operator==(const TablaPivot&, const TablaPivot&) = default;
};
}  // namespace tipo_widget

struct TipoWidget {
    using TarjetaKpi = tipo_widget::TarjetaKpi;
    using BarrasCategoria = tipo_widget::BarrasCategoria;
    using Pareto = tipo_widget::Pareto;
    using DonaComposicion = tipo_widget::DonaComposicion;
    using LineaTendencia = tipo_widget::LineaTendencia;
    using LineaTiempo = tipo_widget::LineaTiempo;
    using Histograma = tipo_widget::Histograma;
    using BarrasSegmentadas = tipo_widget::BarrasSegmentadas;
    using MatrizCruce = tipo_widget::MatrizCruce;
    using Dispersion = tipo_widget::Dispersion;
    using TablaPivot = tipo_widget::TablaPivot;
    // The order is fixed: documents and the export's kind labels follow it.
    using Variante = std::variant<TarjetaKpi, BarrasCategoria, Pareto, DonaComposicion, LineaTendencia, LineaTiempo,
                                  Histograma, BarrasSegmentadas, MatrizCruce, Dispersion, TablaPivot>;
    // The index must also agree with DatosWidget::Variante, which lists the same eleven kinds
    // first: TarjetaKpi is 0 and TablaPivot 10 in both. There SinDatos and Error follow as 11 and
    // 12, so a kind appended here must go before SinDatos there.
    Variante variante;
    friend bool operator==(const TipoWidget&, const TipoWidget&) = default;
};

// Carries the grid size and the free-canvas position side by side, so a page can change its canvas
// mode without discarding the layout of the other one.
struct WidgetDashboard {
    std::string id;
    std::string titulo;
    std::string subtitulo;
    std::uint8_t ancho_columnas = 1;
    float altura_px = 135.0F;
    ColorAcentoWidget color_acento = ColorAcentoWidget::Azul;
    float pos_x = 0.0F;
    float pos_y = 0.0F;
    float ancho_libre_px = 320.0F;
    TipoWidget tipo;

    // Being static, it sees no page and cannot check the id against other cards; the caller
    // supplies a unique one, for example from DashboardVanta::nuevo_id.
    static WidgetDashboard nuevo(std::string id, std::string titulo, std::string subtitulo,
                                 ColorAcentoWidget color_acento, TipoWidget tipo);
    friend bool operator==(const WidgetDashboard&, const WidgetDashboard&) = default;
};

// ---- Slicers ------------------------------------------------------------------------------

namespace tipo_slicer {
struct Categorias {
    std::string col;
    // Holds category keys in the form categoria_de_celda gives: trimmed text, with "(Vacío)"
    // standing for a blank cell. As a set it ignores the order of the clicks, so equal selections
    // compare equal.
    std::set<std::string> seleccionadas;
    friend bool operator==(const Categorias&, const Categorias&) = default;
};
struct RangoNumerico {
    std::string col;
    // Each bound may be missing on its own, which leaves that side open; a bound of 0 is a real
    // limit and not the same as none.
    std::optional<double> min;
    std::optional<double> max;
    friend bool operator==(const RangoNumerico&, const RangoNumerico&) = default;
};
struct TextoContiene {
    std::string col;
    // The slicer searches display texts that were lower-cased, so the case of the cells does not
    // matter.
    std::string consulta;
    friend bool operator==(const TextoContiene&, const TextoContiene&) = default;
};
}  // namespace tipo_slicer

struct TipoSlicer {
    using Categorias = tipo_slicer::Categorias;
    using RangoNumerico = tipo_slicer::RangoNumerico;
    using TextoContiene = tipo_slicer::TextoContiene;
    std::variant<Categorias, RangoNumerico, TextoContiene> variante;

    // Whether the slicer restricts anything now.
    bool tiene_filtro() const;
    // Empties the selection, the bounds or the query; the column stays.
    void limpiar();
    // The reference points into the alternative now held by variante, so it dangles once another
    // kind of slicer is assigned; copy the name before replacing the slicer.
    const std::string& col() const;
    friend bool operator==(const TipoSlicer&, const TipoSlicer&) = default;
};

struct SlicerDashboard {
    std::string id;
    std::string titulo;
    // Separate from the filter itself: switching a slicer off keeps its selection, but it stops
    // restricting rows and yields no chip.
    bool activo = true;
    TipoSlicer tipo;
    friend bool operator==(const SlicerDashboard&, const SlicerDashboard&) = default;
};

// ---- Page, look, data plan, dashboard ----------------------------------------------------

struct PaginaDashboard {
    std::string id = "pag-1";
    std::string nombre = "Resumen Ejecutivo";
    std::uint8_t columnas_cuadricula = 3;
    ModoLienzo modo_lienzo = ModoLienzo::Cuadricula;
    std::uint16_t tamano_rejilla = 20;
    bool ajustar_a_rejilla = true;
    std::vector<WidgetDashboard> widgets;
    std::vector<SlicerDashboard> slicers;

    // Every call gives the same id, "pag-1", so a further page in a dashboard needs a fresh id
    // before it is added.
    static PaginaDashboard predeterminada() { return {}; }
    // Places every card on the free canvas, row by row, without overlaps.
    void reacomodar_lienzo_libre(float ancho_disponible);
    friend bool operator==(const PaginaDashboard&, const PaginaDashboard&) = default;
};

// The custom colours are stored beside the theme, not in place of it. Clearing an optional
// therefore leaves the chosen theme intact to fall back on.
struct EstiloDashboard {
    TemaTablero tema = TemaTablero::VudivVeltoOscuro;
    std::optional<ColorRgb> color_fondo_custom;
    std::optional<ColorRgb> color_tarjeta_custom;
    std::optional<ColorRgb> color_texto_custom;
    std::optional<ColorRgb> color_acento_custom;
    bool mostrar_rejilla_fondo = false;
    friend bool operator==(const EstiloDashboard&, const EstiloDashboard&) = default;
};

struct ReglaExclusionCategoria {
    std::string columna;
    std::set<std::string> valores_excluidos;
    friend bool operator==(const ReglaExclusionCategoria&, const ReglaExclusionCategoria&) = default;
};

namespace operacion_columna {
struct Resta {
    std::string col_a, col_b;
    friend bool operator==(const Resta&, const Resta&) = default;
};
// The operands are not interchangeable: income is [A] and cost is [B] in the formula. Income 200
// and cost 150 give (200 - 150) / 200 * 100 = 25.
struct MargenPorcentaje {
    std::string col_ingreso, col_costo;
    friend bool operator==(const MargenPorcentaje&, const MargenPorcentaje&) = default;
};
struct Multiplicacion {
    std::string col_a, col_b;
    friend bool operator==(const Multiplicacion&, const Multiplicacion&) = default;
};
struct Division {
    std::string col_numerador, col_denominador;
    friend bool operator==(const Division&, const Division&) = default;
};
struct Suma {
    std::string col_a, col_b;
    friend bool operator==(const Suma&, const Suma&) = default;
};
}  // namespace operacion_columna

struct OperacionColumnaCalculada {
    using Resta = operacion_columna::Resta;
    using MargenPorcentaje = operacion_columna::MargenPorcentaje;
    using Multiplicacion = operacion_columna::Multiplicacion;
    using Division = operacion_columna::Division;
    using Suma = operacion_columna::Suma;
    // Resta, Multiplicacion and Suma have identical members, so the alternative held is the sole
    // record of which operation is meant.
    std::variant<Resta, MargenPorcentaje, Multiplicacion, Division, Suma> variante;

    // The first and the second operand column.
    std::pair<const std::string&, const std::string&> columnas() const;
    // The operation as a formula: "[A] - [B]", "([A] - [B]) / [A] * 100", ...
    std::string formula_texto() const;
    friend bool operator==(const OperacionColumnaCalculada&, const OperacionColumnaCalculada&) = default;
};

struct ColumnaCalculadaVanta {
    std::string nombre;
    OperacionColumnaCalculada operacion;
    friend bool operator==(const ColumnaCalculadaVanta&, const ColumnaCalculadaVanta&) = default;
};

// The plan shapes the working table that slicers and cards then read. After a change to it, the
// owner of a CacheColumnas must pass a new number to usar_version, or columns learnt from the old
// table may be reused.
struct PlanDatosVanta {
    std::set<std::string> columnas_excluidas;
    bool descartar_filas_vacias = false;
    std::optional<std::string> descartar_ceros_en;
    std::vector<ReglaExclusionCategoria> exclusiones_categoria;
    // A vector, unlike the excluded columns, so order is kept and counts in comparisons. The
    // results are appended after the kept source columns, as values without formulas.
    std::vector<ColumnaCalculadaVanta> columnas_calculadas;

    // Whether the plan leaves a table as it is.
    bool es_neutro() const;
    friend bool operator==(const PlanDatosVanta&, const PlanDatosVanta&) = default;
};

struct DashboardVanta {
    std::uint32_t version = 1;
    std::string nombre = "Dashboard Principal";
    std::optional<std::string> ruta_origen_sugerida;
    std::vector<PaginaDashboard> paginas{PaginaDashboard::predeterminada()};
    // A position in paginas, not a page id, so removing or moving an earlier page means adjusting
    // it. The initial 0 is valid because a new dashboard already has one page.
    std::uint64_t pagina_activa = 0;
    // Starts at 2 because the first page already uses "pag-1". The counter is shared by all
    // prefixes: nuevo_id("pag") gives "pag-2", and nuevo_id("kpi") after it gives "kpi-3". Setting
    // it back could repeat an id.
    std::uint64_t siguiente_secuencia = 2;
    EstiloDashboard estilo;
    PlanDatosVanta plan_datos;

    static DashboardVanta nuevo() { return {}; }
    static DashboardVanta con_nombre(std::string nombre);
    // "<prefijo>-<n>" with n taken from siguiente_secuencia, which then advances.
    std::string nuevo_id(std::string_view prefijo);
    // The cards of the active page take the accent cycle of the theme.
    void aplicar_acentos_tema();

    // The dashboard document (.vdsh) and the value a sheet project keeps: documento.cpp.
    std::expected<std::string, tabro::ErrorTabla> a_texto_json() const;
    // The same text handed to `destino` in pieces of about 64 KiB as it is written, each
    // ending at a closing bracket: the whole text never exists at once.
    void escribir_json(const std::function<void(std::string_view)>& destino) const;
    std::expected<void, tabro::ErrorTabla> guardar_archivo(const std::filesystem::path& ruta) const;
    // Returns a new dashboard or an error instead of filling an existing object, so a failed read
    // leaves the caller's current dashboard as it was.
    static std::expected<DashboardVanta, tabro::ErrorTabla> desde_json(std::string_view texto);
    static std::expected<DashboardVanta, tabro::ErrorTabla> abrir_archivo(const std::filesystem::path& ruta);
    std::expected<tabro::json::ValorJson, tabro::ErrorTabla> a_valor_json() const;
    static std::expected<DashboardVanta, tabro::ErrorTabla> desde_proyecto(const tabro::json::ValorJson& valor);
    // Compares every field, including the active page and the id counter, so merely switching
    // pages makes a dashboard differ from its saved copy.
    friend bool operator==(const DashboardVanta&, const DashboardVanta&) = default;
};

// The text of a KPI value; "—" for a number that is not finite.
std::string formatear_valor_kpi(FormatoValorKpi formato, double valor, std::string_view simbolo_moneda);

}  // namespace vanta
