// The dashboard as JSON: the .vdsh document (pretty text, members in declaration order) and
// the value a sheet project keeps under `dashboard_vanta` (members in byte order, floats
// widened). Every record, kind and enumeration is described once here, on the suite's strict
// JSON reader and writer; the value road writes the value compactly and reads it back with
// the same readers in the reader's value mode, so both roads accept the same things.
#include "velto_vanta_core/modelo.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_core/texto.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vanta {

namespace json = tabro::json;
using tabro::ErrorTabla;

// ---- enumerations: the name as a string --------------------------------------------------

namespace {

// Position in the list is the enum's value, and the text is what documents store. Reordering the
// names changes the meaning of saved files, and renaming one makes the old name unknown.
constexpr std::string_view kNombresTemas[] = {
    "VudivVeltoOscuro",      "EjecutivoClaro",        "AzulCorporativo",     "EsmeraldaFinanciero", "AmbarIndustrial",
    "ContrastePresentacion", "VeltoAzulCalido",       "VeltoVerdeBosque",    "VeltoTurquesaAnalitico",
    "VeltoNaranjaTerracota", "VeltoCoralEjecutivo",   "VeltoVioletaMarvo",   "VeltoEscalaGrises",
    "VeltoPapelEditorial",
};
constexpr std::string_view kAcentos[] = {"Azul",   "Verde",  "Ambar",   "Coral", "Morado",   "Cian",
                                         "Indigo", "Naranja", "Rosa",   "Lima",  "Turquesa", "Grafito"};
constexpr std::string_view kModosLienzo[] = {"Cuadricula", "Libre"};
// The first five names match those of kAgregacionesCruce; the median and the count of unique
// values exist for KPI cards alone.
constexpr std::string_view kAgregacionesKpi[] = {"Conteo", "Suma", "Promedio", "Minimo", "Maximo", "Mediana", "Unicos"};
constexpr std::string_view kAgregacionesCruce[] = {"Conteo", "Suma", "Promedio", "Minimo", "Maximo"};
constexpr std::string_view kFormatos[] = {"Automatico", "Numero", "Moneda", "Porcentaje", "Entero"};
constexpr std::string_view kGranularidades[] = {"Dia", "Semana", "Mes", "Trimestre", "Anio"};

// Must follow the order of the variant's alternatives and of kRegistrosWidget: writing takes the
// name by the variant's index, and reading uses the position of the name to choose the
// alternative.
constexpr std::string_view kTiposWidget[] = {"TarjetaKpi",   "BarrasCategoria", "Pareto",      "DonaComposicion",
                                             "LineaTendencia", "LineaTiempo",   "Histograma",  "BarrasSegmentadas",
                                             "MatrizCruce",  "Dispersion",      "TablaPivot"};
constexpr std::string_view kModosKpi[] = {"ColumnaAgregada", "FormulaPersonalizada"};
// Same order as kRegistrosOperacion. Two neighbours swapped in one list alone would still compile
// and would read one operation as the other.
constexpr std::string_view kOperaciones[] = {"Resta", "MargenPorcentaje", "Multiplicacion", "Division", "Suma"};
constexpr std::string_view kTiposSlicer[] = {"Categorias", "RangoNumerico", "TextoContiene"};

// Writes the name at the enum's position. The remainder keeps a value out of range inside the
// table: 7 in a list of five names writes the third.
template <class E, std::size_t N>
void escribir_nombre(json::Escritor& e, E v, const std::string_view (&nombres)[N]) {
    e.cadena(nombres[static_cast<std::size_t>(v) % N]);
}

}  // namespace

// These overloads are what the member tables rely on to write and read an enum member, so a new
// enumeration needs its pair here as well as its list of names.
void serializar(TemaTablero v, json::Escritor& e) { escribir_nombre(e, v, kNombresTemas); }
bool deserializar(json::Lector& l, TemaTablero& v) { return json::leer_nombre(l, kNombresTemas, v); }
void serializar(ColorAcentoWidget v, json::Escritor& e) { escribir_nombre(e, v, kAcentos); }
bool deserializar(json::Lector& l, ColorAcentoWidget& v) { return json::leer_nombre(l, kAcentos, v); }
void serializar(ModoLienzo v, json::Escritor& e) { escribir_nombre(e, v, kModosLienzo); }
bool deserializar(json::Lector& l, ModoLienzo& v) { return json::leer_nombre(l, kModosLienzo, v); }
void serializar(AgregacionKpi v, json::Escritor& e) { escribir_nombre(e, v, kAgregacionesKpi); }
bool deserializar(json::Lector& l, AgregacionKpi& v) { return json::leer_nombre(l, kAgregacionesKpi, v); }
void serializar(AgregacionCruce v, json::Escritor& e) { escribir_nombre(e, v, kAgregacionesCruce); }
bool deserializar(json::Lector& l, AgregacionCruce& v) { return json::leer_nombre(l, kAgregacionesCruce, v); }
void serializar(FormatoValorKpi v, json::Escritor& e) { escribir_nombre(e, v, kFormatos); }
bool deserializar(json::Lector& l, FormatoValorKpi& v) { return json::leer_nombre(l, kFormatos, v); }
void serializar(GranularidadTiempo v, json::Escritor& e) { escribir_nombre(e, v, kGranularidades); }
bool deserializar(json::Lector& l, GranularidadTiempo& v) { return json::leer_nombre(l, kGranularidades, v); }

// ---- colours: [r, g, b] ------------------------------------------------------------------

void serializar(const ColorRgb& c, json::Escritor& e) {
    // Written by position without member names, so the order red, green, blue is part of the
    // format.
    e.abrir_arreglo();
    for (const std::uint8_t x : {c.r, c.g, c.b}) e.natural(x);
    e.cerrar_arreglo();
}

// Accepts exactly three channels. They are written straight into `c`, so after a failure it may
// hold a mix of new and old values.
bool deserializar(json::Lector& l, ColorRgb& c) {
    static constexpr std::string_view kEsperado = "an array of length 3";
    if (!l.abrir_arreglo(kEsperado)) return false;
    std::uint8_t* canales[] = {&c.r, &c.g, &c.b};
    for (std::size_t i = 0; i < 3; ++i) {
        bool hay = false;
        if (!l.siguiente_elemento(hay)) return false;
        // `i` is the number of channels found so far: for [10, 20] the array ends at i = 2 and the
        // message reports a length of 2.
        if (!hay) return l.fallar(json::mensajes::longitud_invalida(i, kEsperado));
        if (!l.leer(*canales[i])) return false;
    }
    return l.cerrar_arreglo_registro(3);
}

// Declared here for the record tables below; defined after them.
void serializar(const ModoKpi& m, json::Escritor& e);
bool deserializar(json::Lector& l, ModoKpi& m);
void serializar(const TipoWidget& t, json::Escritor& e);
bool deserializar(json::Lector& l, TipoWidget& t);
void serializar(const TipoSlicer& t, json::Escritor& e);
bool deserializar(json::Lector& l, TipoSlicer& t);
void serializar(const OperacionColumnaCalculada& o, json::Escritor& e);
bool deserializar(json::Lector& l, OperacionColumnaCalculada& o);
void serializar(const WidgetDashboard& w, json::Escritor& e);
bool deserializar(json::Lector& l, WidgetDashboard& w);
void serializar(const SlicerDashboard& s, json::Escritor& e);
bool deserializar(json::Lector& l, SlicerDashboard& s);
void serializar(const PaginaDashboard& p, json::Escritor& e);
bool deserializar(json::Lector& l, PaginaDashboard& p);
void serializar(const EstiloDashboard& s, json::Escritor& e);
bool deserializar(json::Lector& l, EstiloDashboard& s);
void serializar(const ReglaExclusionCategoria& r, json::Escritor& e);
bool deserializar(json::Lector& l, ReglaExclusionCategoria& r);
void serializar(const ColumnaCalculadaVanta& c, json::Escritor& e);
bool deserializar(json::Lector& l, ColumnaCalculadaVanta& c);
void serializar(const PlanDatosVanta& p, json::Escritor& e);
bool deserializar(json::Lector& l, PlanDatosVanta& p);

namespace {

// ---- member formats particular to dashboards -------------------------------------------

// Counts and indexes of machine width: integers named usize in messages.
struct FormatoCuenta {
    // The limit is the whole 64-bit range, so no size is refused here; a page index too large for
    // the document is brought back later, in desde_json.
    static bool leer(json::Lector& l, std::uint64_t& v) {
        return l.leer_natural(v, std::numeric_limits<std::uint64_t>::max(), "usize");
    }
    static void escribir(json::Escritor& e, std::uint64_t v) { e.natural(v); }
};

// A card's size or place: a float that no reader accepts as null, so one that is not
// finite is written as the value a missing member reads as.
template <float kPredeterminado>
struct FormatoMedida {
    // Reads with no substitution of its own; the default in the template parameter matters for
    // writing alone.
    static bool leer(json::Lector& l, float& v) { return l.leer_f32(v); }
    // JSON has no NaN or infinity. A height that is NaN goes out as 280 and so reads back like a
    // document without the member.
    static void escribir(json::Escritor& e, float v) { e.numero_f32(std::isfinite(v) ? v : kPredeterminado); }
};

// A set of texts: an array of strings in byte order; read in any order, repeats kept once.
struct FormatoConjunto {
    // Replaces the set's contents instead of adding to them, and clears once the array has opened,
    // so a value of another type leaves the set as it was.
    static bool leer(json::Lector& l, std::set<std::string>& v) {
        if (!l.abrir_arreglo(json::esperado::kSecuencia)) return false;
        v.clear();
        std::string s;
        // The end of the array is the one successful way out; a bad element returns at once with
        // the earlier ones already inserted.
        for (bool hay = true;;) {
            if (!l.siguiente_elemento(hay)) return false;
            if (!hay) return true;
            if (!l.leer_cadena(s)) return false;
            // Inserts a copy, because `s` is reused as the buffer for the next element.
            v.insert(s);
        }
    }
    static void escribir(json::Escritor& e, const std::set<std::string>& v) {
        e.abrir_arreglo();
        // The set iterates in order, so equal sets give the same text whatever the order in which
        // they were filled.
        for (const std::string& s : v) e.cadena(s);
        e.cerrar_arreglo();
    }
};

// ---- kinds: {"<Variante>": {members}} ----------------------------------------------------

namespace tw = tipo_widget;
namespace ts = tipo_slicer;
namespace oc = operacion_columna;
namespace mk = modo_kpi;

// One table serves both directions: the order of its rows is the order of writing, and kRequerido
// marks the members whose absence makes reading fail. The others keep the value they had before
// reading.
constexpr json::CampoDe<tw::TarjetaKpi> kCamposKpi[] = {
    json::campo<&tw::TarjetaKpi::modo>("modo", json::kRequerido),
    json::campo<&tw::TarjetaKpi::formato>("formato", json::kRequerido),
    json::campo<&tw::TarjetaKpi::prefijo>("prefijo"),
    json::campo<&tw::TarjetaKpi::sufijo>("sufijo"),
    json::campo<&tw::TarjetaKpi::meta_objetivo>("meta_objetivo"),
};
// The value column may be missing because a card that counts rows has none; the aggregation, which
// tells the two cases apart, is required.
constexpr json::CampoDe<tw::BarrasCategoria> kCamposBarras[] = {
    json::campo<&tw::BarrasCategoria::col_categoria>("col_categoria", json::kRequerido),
    json::campo<&tw::BarrasCategoria::col_valor>("col_valor"),
    json::campo<&tw::BarrasCategoria::agregacion>("agregacion", json::kRequerido),
    json::campo<&tw::BarrasCategoria::top_n, FormatoCuenta>("top_n", json::kRequerido),
    json::campo<&tw::BarrasCategoria::ordenar_desc>("ordenar_desc", json::kRequerido),
    json::campo<&tw::BarrasCategoria::mostrar_linea_promedio>("mostrar_linea_promedio"),
    json::campo<&tw::BarrasCategoria::meta_referencia>("meta_referencia"),
    json::campo<&tw::BarrasCategoria::orientacion_horizontal>("orientacion_horizontal"),
};
constexpr json::CampoDe<tw::Pareto> kCamposPareto[] = {
    json::campo<&tw::Pareto::col_categoria>("col_categoria", json::kRequerido),
    json::campo<&tw::Pareto::col_valor>("col_valor"),
    json::campo<&tw::Pareto::agregacion>("agregacion", json::kRequerido),
    json::campo<&tw::Pareto::max_categorias, FormatoCuenta>("max_categorias", json::kRequerido),
};
constexpr json::CampoDe<tw::DonaComposicion> kCamposDona[] = {
    json::campo<&tw::DonaComposicion::col_categoria>("col_categoria", json::kRequerido),
    json::campo<&tw::DonaComposicion::col_valor>("col_valor"),
    json::campo<&tw::DonaComposicion::agregacion>("agregacion", json::kRequerido),
    json::campo<&tw::DonaComposicion::max_segmentos, FormatoCuenta>("max_segmentos", json::kRequerido),
};
// The x column is optional, as the executive generator may have neither a date nor a second
// numeric column to give.
constexpr json::CampoDe<tw::LineaTendencia> kCamposTendencia[] = {
    json::campo<&tw::LineaTendencia::col_x>("col_x"),
    json::campo<&tw::LineaTendencia::col_y>("col_y", json::kRequerido),
    json::campo<&tw::LineaTendencia::mostrar_media_movil>("mostrar_media_movil"),
    json::campo<&tw::LineaTendencia::ventana_media_movil, FormatoCuenta>("ventana_media_movil", json::kRequerido),
    json::campo<&tw::LineaTendencia::max_puntos, FormatoCuenta>("max_puntos", json::kRequerido),
};
// A missing `granularidad` reads as Mes, set by valores_de_lectura before the members are read.
constexpr json::CampoDe<tw::LineaTiempo> kCamposTiempo[] = {
    json::campo<&tw::LineaTiempo::col_fecha>("col_fecha", json::kRequerido),
    json::campo<&tw::LineaTiempo::col_valor>("col_valor"),
    json::campo<&tw::LineaTiempo::agregacion>("agregacion", json::kRequerido),
    json::campo<&tw::LineaTiempo::granularidad>("granularidad"),
    json::campo<&tw::LineaTiempo::mostrar_promedio>("mostrar_promedio"),
    json::campo<&tw::LineaTiempo::mostrar_acumulado>("mostrar_acumulado"),
};
constexpr json::CampoDe<tw::Histograma> kCamposHistograma[] = {
    json::campo<&tw::Histograma::col_valor>("col_valor", json::kRequerido),
    json::campo<&tw::Histograma::num_intervalos, FormatoCuenta>("num_intervalos", json::kRequerido),
    json::campo<&tw::Histograma::mostrar_media_mediana>("mostrar_media_mediana"),
};
// Unlike in kCamposBarras, `ordenar_desc` may be missing here and then reads as true.
constexpr json::CampoDe<tw::BarrasSegmentadas> kCamposSegmentadas[] = {
    json::campo<&tw::BarrasSegmentadas::col_categoria>("col_categoria", json::kRequerido),
    json::campo<&tw::BarrasSegmentadas::col_segmento>("col_segmento", json::kRequerido),
    json::campo<&tw::BarrasSegmentadas::col_valor>("col_valor"),
    json::campo<&tw::BarrasSegmentadas::agregacion>("agregacion", json::kRequerido),
    json::campo<&tw::BarrasSegmentadas::top_categorias, FormatoCuenta>("top_categorias", json::kRequerido),
    json::campo<&tw::BarrasSegmentadas::top_segmentos, FormatoCuenta>("top_segmentos", json::kRequerido),
    json::campo<&tw::BarrasSegmentadas::apiladas>("apiladas"),
    json::campo<&tw::BarrasSegmentadas::ordenar_desc>("ordenar_desc"),
};
// Rows and columns are both required, as is a limit for each. A missing `mostrar_resumen_extremos`
// reads as true.
constexpr json::CampoDe<tw::MatrizCruce> kCamposMatriz[] = {
    json::campo<&tw::MatrizCruce::col_fila>("col_fila", json::kRequerido),
    json::campo<&tw::MatrizCruce::col_columna>("col_columna", json::kRequerido),
    json::campo<&tw::MatrizCruce::col_valor>("col_valor"),
    json::campo<&tw::MatrizCruce::agregacion>("agregacion", json::kRequerido),
    json::campo<&tw::MatrizCruce::max_filas, FormatoCuenta>("max_filas", json::kRequerido),
    json::campo<&tw::MatrizCruce::max_columnas, FormatoCuenta>("max_columnas", json::kRequerido),
    json::campo<&tw::MatrizCruce::mostrar_resumen_extremos>("mostrar_resumen_extremos"),
};
// Both axes are required, unlike the trend's: a scatter has no meaning with a single column.
constexpr json::CampoDe<tw::Dispersion> kCamposDispersion[] = {
    json::campo<&tw::Dispersion::col_x>("col_x", json::kRequerido),
    json::campo<&tw::Dispersion::col_y>("col_y", json::kRequerido),
    json::campo<&tw::Dispersion::max_puntos, FormatoCuenta>("max_puntos", json::kRequerido),
};
constexpr json::CampoDe<tw::TablaPivot> kCamposPivot[] = {
    json::campo<&tw::TablaPivot::col_fila>("col_fila", json::kRequerido),
    json::campo<&tw::TablaPivot::col_valor>("col_valor"),
    json::campo<&tw::TablaPivot::agregacion>("agregacion", json::kRequerido),
    json::campo<&tw::TablaPivot::max_filas, FormatoCuenta>("max_filas", json::kRequerido),
};

// The aggregation sits inside the mode and not in the card, because a formula has no use for it.
constexpr json::CampoDe<mk::ColumnaAgregada> kCamposColumnaAgregada[] = {
    json::campo<&mk::ColumnaAgregada::columna>("columna", json::kRequerido),
    json::campo<&mk::ColumnaAgregada::agregacion>("agregacion", json::kRequerido),
};
constexpr json::CampoDe<mk::FormulaPersonalizada> kCamposFormula[] = {
    json::campo<&mk::FormulaPersonalizada::formula>("formula", json::kRequerido),
};

// A missing selection reads as an empty set, the state in which the generators create the slicer.
constexpr json::CampoDe<ts::Categorias> kCamposCategorias[] = {
    json::campo<&ts::Categorias::col>("col", json::kRequerido),
    json::campo<&ts::Categorias::seleccionadas, FormatoConjunto>("seleccionadas"),
};
// Each limit can be missing on its own, so a range may be open at either end.
constexpr json::CampoDe<ts::RangoNumerico> kCamposRango[] = {
    json::campo<&ts::RangoNumerico::col>("col", json::kRequerido),
    json::campo<&ts::RangoNumerico::min>("min"),
    json::campo<&ts::RangoNumerico::max>("max"),
};
constexpr json::CampoDe<ts::TextoContiene> kCamposTexto[] = {
    json::campo<&ts::TextoContiene::col>("col", json::kRequerido),
    json::campo<&ts::TextoContiene::consulta>("consulta"),
};

// Shared by the three operations whose operands are called `col_a` and `col_b`. It is a template
// because a member pointer belongs to one type, even when the names agree.
template <class T>
constexpr json::CampoDe<T> kCamposDosColumnas[] = {
    json::campo<&T::col_a>("col_a", json::kRequerido),
    json::campo<&T::col_b>("col_b", json::kRequerido),
};
// Operands are stored under their role, so a document says which column is the income and which
// the cost without relying on order.
constexpr json::CampoDe<oc::MargenPorcentaje> kCamposMargen[] = {
    json::campo<&oc::MargenPorcentaje::col_ingreso>("col_ingreso", json::kRequerido),
    json::campo<&oc::MargenPorcentaje::col_costo>("col_costo", json::kRequerido),
};
// Named by role too: swapping numerator and denominator gives another result, not the same one.
constexpr json::CampoDe<oc::Division> kCamposDivision[] = {
    json::campo<&oc::Division::col_numerador>("col_numerador", json::kRequerido),
    json::campo<&oc::Division::col_denominador>("col_denominador", json::kRequerido),
};

// The reader writes "struct " before these names.
constexpr auto kRegistrosWidget = std::make_tuple(
    json::RegistroDe<tw::TarjetaKpi>{"variant TipoWidget::TarjetaKpi", kCamposKpi},
    json::RegistroDe<tw::BarrasCategoria>{"variant TipoWidget::BarrasCategoria", kCamposBarras},
    json::RegistroDe<tw::Pareto>{"variant TipoWidget::Pareto", kCamposPareto},
    json::RegistroDe<tw::DonaComposicion>{"variant TipoWidget::DonaComposicion", kCamposDona},
    json::RegistroDe<tw::LineaTendencia>{"variant TipoWidget::LineaTendencia", kCamposTendencia},
    json::RegistroDe<tw::LineaTiempo>{"variant TipoWidget::LineaTiempo", kCamposTiempo},
    json::RegistroDe<tw::Histograma>{"variant TipoWidget::Histograma", kCamposHistograma},
    json::RegistroDe<tw::BarrasSegmentadas>{"variant TipoWidget::BarrasSegmentadas", kCamposSegmentadas},
    json::RegistroDe<tw::MatrizCruce>{"variant TipoWidget::MatrizCruce", kCamposMatriz},
    json::RegistroDe<tw::Dispersion>{"variant TipoWidget::Dispersion", kCamposDispersion},
    json::RegistroDe<tw::TablaPivot>{"variant TipoWidget::TablaPivot", kCamposPivot});
// Writing finds a record by type and reading finds it by position. Each kind must therefore appear
// once, in the order of the variant; a type listed twice would not compile.
constexpr auto kRegistrosModoKpi = std::make_tuple(
    json::RegistroDe<mk::ColumnaAgregada>{"variant ModoKpi::ColumnaAgregada", kCamposColumnaAgregada},
    json::RegistroDe<mk::FormulaPersonalizada>{"variant ModoKpi::FormulaPersonalizada", kCamposFormula});
constexpr auto kRegistrosSlicer = std::make_tuple(
    json::RegistroDe<ts::Categorias>{"variant TipoSlicer::Categorias", kCamposCategorias},
    json::RegistroDe<ts::RangoNumerico>{"variant TipoSlicer::RangoNumerico", kCamposRango},
    json::RegistroDe<ts::TextoContiene>{"variant TipoSlicer::TextoContiene", kCamposTexto});
// Resta, Multiplicacion and Suma take their own instance of the two-column table; the other two
// have tables with named operands.
constexpr auto kRegistrosOperacion = std::make_tuple(
    json::RegistroDe<oc::Resta>{"variant OperacionColumnaCalculada::Resta", kCamposDosColumnas<oc::Resta>},
    json::RegistroDe<oc::MargenPorcentaje>{"variant OperacionColumnaCalculada::MargenPorcentaje", kCamposMargen},
    json::RegistroDe<oc::Multiplicacion>{"variant OperacionColumnaCalculada::Multiplicacion",
                                         kCamposDosColumnas<oc::Multiplicacion>},
    json::RegistroDe<oc::Division>{"variant OperacionColumnaCalculada::Division", kCamposDivision},
    json::RegistroDe<oc::Suma>{"variant OperacionColumnaCalculada::Suma", kCamposDosColumnas<oc::Suma>});

// What a missing member of a kind reads as where it is not the model's own default.
template <class T>
T valores_de_lectura() {
    // Builds the starting value over which the members are read. A member present in the text
    // replaces it, so these settings show just where one is missing.
    T v{};
    if constexpr (std::is_same_v<T, tw::LineaTiempo>) v.granularidad = GranularidadTiempo::Mes;
    // Keeps the bars in descending order when the document does not say.
    if constexpr (std::is_same_v<T, tw::BarrasSegmentadas>) v.ordenar_desc = true;
    if constexpr (std::is_same_v<T, tw::MatrizCruce>) v.mostrar_resumen_extremos = true;
    return v;
}

// Writes an object with a single member, whose name is the kind and whose value holds the kind's
// own members, as in {"Pareto": {...}}.
template <class Variante, class Registros>
void escribir_tipo(json::Escritor& e, const Variante& v, const Registros& registros,
                   std::span<const std::string_view> nombres) {
    e.abrir_objeto();
    // Taken by position and not by type, which is why the list of names must follow the variant.
    e.clave(nombres[v.index()]);
    // The visit recovers the concrete type, and that type picks the record, so members and value
    // cannot belong to different kinds.
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            json::escribir_registro(e, std::get<json::RegistroDe<T>>(registros), x);
        },
        v);
    e.cerrar_objeto();
}

// Variant I's members, into the kind, which then holds that variant.
template <std::size_t I, class Variante, class Registros>
bool leer_cuerpo(json::Lector& l, Variante& v, const Registros& registros) {
    using T = std::variant_alternative_t<I, Variante>;
    const auto& registro = std::get<I>(registros);
    // From a value, the members come as an object and only so.
    if (l.como_valor() && l.mirar() != '{') return l.fallar_tipo(json::esperado::kVarianteRegistro);
    // The variant changes kind before its members are read, so a failure further on leaves it
    // holding the new kind half filled; callers must discard the value then.
    T& x = v.template emplace<I>(valores_de_lectura<T>());
    return json::leer_registro_sobre(l, registro, x);
}

// Turns the position of the name, known while running, into the template argument leer_cuerpo
// needs.
template <class Variante, class Registros, std::size_t... I>
bool leer_tipo(json::Lector& l, Variante& v, const Registros& registros, std::span<const std::string_view> nombres,
               std::index_sequence<I...>) {
    using Lectura = bool (*)(json::Lector&, Variante&, const Registros&);
    // One reader per alternative, in order, so entry i builds alternative i. The table is a
    // constant shared by all calls with the same types.
    static constexpr Lectura kLectores[] = {&leer_cuerpo<I, Variante, Registros>...};
    // Matches the name and hands over its position. `objeto` is false when the kind comes as a
    // bare name with no members, which is refused because each kind here has required ones.
    return json::leer_enum(l, nombres, [&](json::Lector& lec, std::size_t i, bool objeto) {
        if (!objeto)
            return lec.fallar(
                json::mensajes::tipo_invalido(json::mensajes::kVarianteUnidad, json::esperado::kVarianteRegistro));
        return kLectores[i](lec, v, registros);
    });
}

// Takes the number of alternatives from the variant itself, so adding one without its record stops
// the build instead of leaving a kind unreadable.
template <class Variante, class Registros>
bool leer_tipo(json::Lector& l, Variante& v, const Registros& registros, std::span<const std::string_view> nombres) {
    return leer_tipo(l, v, registros, nombres, std::make_index_sequence<std::variant_size_v<Variante>>{});
}

// ---- records -----------------------------------------------------------------------------

constexpr json::CampoDe<WidgetDashboard> kCamposWidget[] = {
    json::campo<&WidgetDashboard::id>("id", json::kRequerido),
    json::campo<&WidgetDashboard::titulo>("titulo", json::kRequerido),
    json::campo<&WidgetDashboard::subtitulo>("subtitulo"),
    json::campo<&WidgetDashboard::ancho_columnas>("ancho_columnas"),
    json::campo<&WidgetDashboard::altura_px, FormatoMedida<280.0F>>("altura_px"),
    json::campo<&WidgetDashboard::color_acento>("color_acento"),
    json::campo<&WidgetDashboard::pos_x, FormatoMedida<0.0F>>("pos_x"),
    json::campo<&WidgetDashboard::pos_y, FormatoMedida<0.0F>>("pos_y"),
    json::campo<&WidgetDashboard::ancho_libre_px, FormatoMedida<420.0F>>("ancho_libre_px"),
    json::campo<&WidgetDashboard::tipo>("tipo", json::kRequerido),
};
// The name given here is the one that messages about this record use.
constexpr json::RegistroDe<WidgetDashboard> kRegistroWidget{"WidgetDashboard", kCamposWidget};

// `activo` may be missing and then keeps the model's default; the kind carries the column and the
// selection.
constexpr json::CampoDe<SlicerDashboard> kCamposSlicer[] = {
    json::campo<&SlicerDashboard::id>("id", json::kRequerido),
    json::campo<&SlicerDashboard::titulo>("titulo", json::kRequerido),
    json::campo<&SlicerDashboard::activo>("activo"),
    json::campo<&SlicerDashboard::tipo>("tipo", json::kRequerido),
};
constexpr json::RegistroDe<SlicerDashboard> kRegistroSlicer{"SlicerDashboard", kCamposSlicer};

// A page needs an id and a name and nothing else: without `widgets` or `slicers` it keeps the
// model's own lists.
constexpr json::CampoDe<PaginaDashboard> kCamposPagina[] = {
    json::campo<&PaginaDashboard::id>("id", json::kRequerido),
    json::campo<&PaginaDashboard::nombre>("nombre", json::kRequerido),
    json::campo<&PaginaDashboard::columnas_cuadricula>("columnas_cuadricula"),
    json::campo<&PaginaDashboard::modo_lienzo>("modo_lienzo"),
    json::campo<&PaginaDashboard::tamano_rejilla>("tamano_rejilla"),
    json::campo<&PaginaDashboard::ajustar_a_rejilla>("ajustar_a_rejilla"),
    json::campo<&PaginaDashboard::widgets>("widgets"),
    json::campo<&PaginaDashboard::slicers>("slicers"),
};
constexpr json::RegistroDe<PaginaDashboard> kRegistroPagina{"PaginaDashboard", kCamposPagina};

// No member is required, so an empty object is a valid style made of the model's defaults.
constexpr json::CampoDe<EstiloDashboard> kCamposEstilo[] = {
    json::campo<&EstiloDashboard::tema>("tema"),
    json::campo<&EstiloDashboard::color_fondo_custom>("color_fondo_custom"),
    json::campo<&EstiloDashboard::color_tarjeta_custom>("color_tarjeta_custom"),
    json::campo<&EstiloDashboard::color_texto_custom>("color_texto_custom"),
    json::campo<&EstiloDashboard::color_acento_custom>("color_acento_custom"),
    json::campo<&EstiloDashboard::mostrar_rejilla_fondo>("mostrar_rejilla_fondo"),
};
constexpr json::RegistroDe<EstiloDashboard> kRegistroEstilo{"EstiloDashboard", kCamposEstilo};

// A rule without `valores_excluidos` is accepted and excludes nothing; the column it applies to
// must be given.
constexpr json::CampoDe<ReglaExclusionCategoria> kCamposRegla[] = {
    json::campo<&ReglaExclusionCategoria::columna>("columna", json::kRequerido),
    json::campo<&ReglaExclusionCategoria::valores_excluidos, FormatoConjunto>("valores_excluidos"),
};
constexpr json::RegistroDe<ReglaExclusionCategoria> kRegistroRegla{"ReglaExclusionCategoria", kCamposRegla};

// The order of these columns in the plan is kept, since they are stored as a list and not by name.
constexpr json::CampoDe<ColumnaCalculadaVanta> kCamposCalculada[] = {
    json::campo<&ColumnaCalculadaVanta::nombre>("nombre", json::kRequerido),
    json::campo<&ColumnaCalculadaVanta::operacion>("operacion", json::kRequerido),
};
constexpr json::RegistroDe<ColumnaCalculadaVanta> kRegistroCalculada{"ColumnaCalculadaVanta", kCamposCalculada};

// An empty object is a valid plan here, with the model's defaults. The excluded columns are a set
// and go out in byte order, while rules and calculated columns keep the order they have.
constexpr json::CampoDe<PlanDatosVanta> kCamposPlan[] = {
    json::campo<&PlanDatosVanta::columnas_excluidas, FormatoConjunto>("columnas_excluidas"),
    json::campo<&PlanDatosVanta::descartar_filas_vacias>("descartar_filas_vacias"),
    json::campo<&PlanDatosVanta::descartar_ceros_en>("descartar_ceros_en"),
    json::campo<&PlanDatosVanta::exclusiones_categoria>("exclusiones_categoria"),
    json::campo<&PlanDatosVanta::columnas_calculadas>("columnas_calculadas"),
};
constexpr json::RegistroDe<PlanDatosVanta> kRegistroPlan{"PlanDatosVanta", kCamposPlan};

// Eight members, written in this order.
constexpr json::CampoDe<DashboardVanta> kCamposDashboard[] = {
    json::campo<&DashboardVanta::version>("version", json::kRequerido),
    json::campo<&DashboardVanta::nombre>("nombre"),
    json::campo<&DashboardVanta::ruta_origen_sugerida>("ruta_origen_sugerida"),
    json::campo<&DashboardVanta::paginas>("paginas"),
    json::campo<&DashboardVanta::pagina_activa, FormatoCuenta>("pagina_activa"),
    json::campo<&DashboardVanta::siguiente_secuencia>("siguiente_secuencia"),
    json::campo<&DashboardVanta::estilo>("estilo"),
    json::campo<&DashboardVanta::plan_datos>("plan_datos"),
};
// The root record, shared by the text document and the project value, so a new member added to its
// table reaches both.
constexpr json::RegistroDe<DashboardVanta> kRegistroDashboard{"DashboardVanta", kCamposDashboard};

// The root as a missing member leaves it: not a new dashboard's name, page and counter.
bool leer_dashboard(json::Lector& l, DashboardVanta& d) {
    // Starts from a fresh object, so nothing the caller's `d` held survives into the result.
    d = DashboardVanta{};
    d.nombre.clear();
    // Without this, a document with no `paginas` would show the page of a new dashboard as if it
    // had been saved.
    d.paginas.clear();
    // The counter for new ids starts at 1 when the document does not give it.
    d.siguiente_secuencia = 1;
    // Reads over the values set above and does not reset them, which is what makes them the
    // defaults.
    return json::leer_registro_sobre(l, kRegistroDashboard, d);
}

// Texts that came from outside (a header of a file in another encoding) may hold bytes that
// are not UTF-8; the reader refuses such a text, so they are written as U+FFFD instead.
std::string texto_utf8(std::string texto) {
    // Valid text, the usual case, passes through with no new copy; the replacement builds a new
    // string when it is needed.
    if (!tabro::utf8_valido(texto)) texto = tabro::utf8_con_reemplazo(texto);
    return texto;
}

// A card or a slicer rarely takes more of the document's text than reserved for it here: the
// text grows without copies, and the reserve costs only address space where it is shorter.
constexpr std::size_t kBytesPorTarjeta = 1536;
constexpr std::size_t kBytesPorSlicer = 768;
// The pieces of escribir_json (and so of the save) are of this size, each ending at a closing
// bracket.
constexpr std::size_t kPiezaGuardado = std::size_t{64} << 10;

// An estimate and not a limit, since the string grows if it falls short. One page with 7 cards and
// 3 slicers reserves 4096 + 7 * 1536 + 3 * 768 = 17152 bytes.
std::size_t reserva_texto(const DashboardVanta& d) {
    std::size_t n = 4096;
    for (const PaginaDashboard& p : d.paginas) n += p.widgets.size() * kBytesPorTarjeta + p.slicers.size() * kBytesPorSlicer;
    return n;
}

}  // namespace

// Each pair below hands the same record table and the same list of names to the writer and the
// reader, so a kind is read back under the name it was written with.
void serializar(const ModoKpi& m, json::Escritor& e) { escribir_tipo(e, m.variante, kRegistrosModoKpi, kModosKpi); }
bool deserializar(json::Lector& l, ModoKpi& m) { return leer_tipo(l, m.variante, kRegistrosModoKpi, kModosKpi); }
void serializar(const TipoWidget& t, json::Escritor& e) { escribir_tipo(e, t.variante, kRegistrosWidget, kTiposWidget); }
bool deserializar(json::Lector& l, TipoWidget& t) { return leer_tipo(l, t.variante, kRegistrosWidget, kTiposWidget); }
void serializar(const TipoSlicer& t, json::Escritor& e) { escribir_tipo(e, t.variante, kRegistrosSlicer, kTiposSlicer); }
bool deserializar(json::Lector& l, TipoSlicer& t) { return leer_tipo(l, t.variante, kRegistrosSlicer, kTiposSlicer); }
void serializar(const OperacionColumnaCalculada& o, json::Escritor& e) {
    escribir_tipo(e, o.variante, kRegistrosOperacion, kOperaciones);
}
bool deserializar(json::Lector& l, OperacionColumnaCalculada& o) {
    return leer_tipo(l, o.variante, kRegistrosOperacion, kOperaciones);
}

void serializar(const WidgetDashboard& w, json::Escritor& e) { json::escribir_registro(e, kRegistroWidget, w); }
bool deserializar(json::Lector& l, WidgetDashboard& w) {
    // Clears what the card held before, because leer_registro_sobre leaves missing members as it
    // finds them.
    w = WidgetDashboard{};
    // Height and free width must equal the defaults given to FormatoMedida in kCamposWidget, so
    // that a size written in place of a NaN and a missing one read alike.
    w.altura_px = 280.0F;
    w.ancho_libre_px = 420.0F;
    return json::leer_registro_sobre(l, kRegistroWidget, w);
}
// Slicers and the records after them need no starting values of their own, so they use
// leer_registro and not the variant that reads over prepared ones.
void serializar(const SlicerDashboard& s, json::Escritor& e) { json::escribir_registro(e, kRegistroSlicer, s); }
bool deserializar(json::Lector& l, SlicerDashboard& s) { return json::leer_registro(l, kRegistroSlicer, s); }
void serializar(const PaginaDashboard& p, json::Escritor& e) { json::escribir_registro(e, kRegistroPagina, p); }
bool deserializar(json::Lector& l, PaginaDashboard& p) { return json::leer_registro(l, kRegistroPagina, p); }
void serializar(const EstiloDashboard& s, json::Escritor& e) { json::escribir_registro(e, kRegistroEstilo, s); }
bool deserializar(json::Lector& l, EstiloDashboard& s) { return json::leer_registro(l, kRegistroEstilo, s); }
void serializar(const ReglaExclusionCategoria& r, json::Escritor& e) { json::escribir_registro(e, kRegistroRegla, r); }
bool deserializar(json::Lector& l, ReglaExclusionCategoria& r) { return json::leer_registro(l, kRegistroRegla, r); }
void serializar(const ColumnaCalculadaVanta& c, json::Escritor& e) {
    json::escribir_registro(e, kRegistroCalculada, c);
}
bool deserializar(json::Lector& l, ColumnaCalculadaVanta& c) { return json::leer_registro(l, kRegistroCalculada, c); }
void serializar(const PlanDatosVanta& p, json::Escritor& e) { json::escribir_registro(e, kRegistroPlan, p); }
bool deserializar(json::Lector& l, PlanDatosVanta& p) { return json::leer_registro(l, kRegistroPlan, p); }

// ---- the document ------------------------------------------------------------------------

// Texts that came from outside (a header of a file in another encoding) may hold bytes that
// are not UTF-8: the writer puts U+FFFD for them as it writes each string, the bytes
// texto_utf8 would give, so the document's text needs no pass of its own afterwards.
constexpr json::OpcionesEscritor kOpcionesDocumento{.solo_utf8 = true};

// Builds the whole text in memory. It shares record and options with escribir_json, so the two
// must change together if the saved file and this text are to agree.
std::expected<std::string, ErrorTabla> DashboardVanta::a_texto_json() const {
    std::string texto;
    texto.reserve(reserva_texto(*this));
    // The writer appends to `texto` directly, so the reserve above has to come first to be of use.
    json::Escritor e(texto, kOpcionesDocumento);
    json::escribir_registro(e, kRegistroDashboard, *this);
    return texto;
}

// Hands the document to `destino` in order, piece by piece, so the whole text need not be held at
// once. Joining the pieces gives the document.
void DashboardVanta::escribir_json(const std::function<void(std::string_view)>& destino) const {
    json::escribir_en_piezas([this](json::Escritor& e) { json::escribir_registro(e, kRegistroDashboard, *this); },
                             destino, kPiezaGuardado, kOpcionesDocumento);
}

// The text goes to the file in pieces as it is written, already UTF-8.
std::expected<void, ErrorTabla> DashboardVanta::guardar_archivo(const std::filesystem::path& ruta) const {
    // The callback produces the content while the file is open; this object must not change until
    // it returns, because the pieces are written from its current state.
    return tabro::escribir_archivo_atomico(ruta, [this](tabro::SalidaArchivo& salida) -> std::expected<void, ErrorTabla> {
        escribir_json([&salida](std::string_view pieza) { salida.escribir(pieza); });
        return {};
    });
}

// Checks in a fixed order: the text has to read completely, then the version must be known, and
// only then are missing pages and the active page put right.
std::expected<DashboardVanta, ErrorTabla> DashboardVanta::desde_json(std::string_view texto) {
    json::Lector l(texto);
    l.saltar_sin_limite();
    DashboardVanta d;
    // Reading the root is not enough: terminar must also accept what follows it. Either failure
    // leaves its error in the reader, which is why one message serves both.
    if (!leer_dashboard(l, d) || !l.terminar()) return std::unexpected(ErrorTabla::json(l.error().texto()));
    // Versions 0 and 1 pass and 2 is refused. This comes after the reading, so a newer document
    // whose members do not read reports a JSON error and not its version.
    if (d.version > 1) return std::unexpected(ErrorTabla::version_incompatible(d.version, 1));
    // Guarantees at least one page, on which the subtraction in the next line depends: with none,
    // size() - 1 would wrap to the largest value.
    if (d.paginas.empty()) d.paginas.push_back(PaginaDashboard::predeterminada());
    // Brings a saved index back into range: with 3 pages, an active page of 9 becomes 2, the last
    // one.
    d.pagina_activa = std::min<std::uint64_t>(d.pagina_activa, d.paginas.size() - 1);
    return d;
}

// Passes the file's text through desde_json, so a file gets the same version check, default page
// and index correction as a text in memory.
std::expected<DashboardVanta, ErrorTabla> DashboardVanta::abrir_archivo(const std::filesystem::path& ruta) {
    // The reader checks every string as UTF-8, and nothing else may hold bytes outside ASCII.
    return tabro::leer_documento_json(ruta, [](std::string_view texto) { return desde_json(texto); });
}

// ---- the value of a sheet project ----------------------------------------------------------

// The compact text with floats widened, read into a tree whose objects order their members
// by name.
std::expected<json::ValorJson, ErrorTabla> DashboardVanta::a_valor_json() const {
    // These options do not ask the writer for UTF-8, so the finished text is repaired in one pass
    // before it is read. Widening writes a 32-bit float with the digits of its 64-bit value: 0.1
    // becomes 0.10000000149011612.
    const std::string texto = texto_utf8(json::escribir_documento(
        [this](json::Escritor& e) { json::escribir_registro(e, kRegistroDashboard, *this); },
        json::OpcionesEscritor{.sangria = "", .signo_exponente = true, .f32_como_f64 = true}));
    // The text just written is parsed again into a tree. This can fail, so the error is passed on
    // instead of assuming a good result.
    auto valor = json::leer_documento<json::ValorJson>(texto, [](json::Lector& l, json::ValorJson& v) { return l.leer(v); });
    if (!valor) return std::unexpected(ErrorTabla::json(valor.error().mensaje));
    // Moves the tree out of the local result, which avoids copying the whole dashboard.
    return std::move(*valor);
}

// The value is written out and read by the document's readers under the rules of values;
// nothing of the opening checks of a document applies.
std::expected<DashboardVanta, ErrorTabla> DashboardVanta::desde_proyecto(const json::ValorJson& valor) {
    // The text is compact because nothing but the reader below sees it. It must outlive that
    // reader, which works on a view of it.
    const std::string texto = json::escribir_documento([&valor](json::Escritor& e) { e.valor(valor); },
                                                       json::OpcionesEscritor{.sangria = ""});
    json::Lector l(texto);
    l.saltar_sin_limite();
    // Has to be set before the reading starts: leer_cuerpo looks at this mode and then takes the
    // members of a kind as an object alone.
    l.leer_como_valor();
    DashboardVanta d;
    // Shares leer_dashboard with the text document, so missing members get the same values on both
    // roads.
    if (!leer_dashboard(l, d) || !l.terminar()) return std::unexpected(ErrorTabla::json(l.error().mensaje));
    // Returned as read: the page list may be empty, the active page may lie past its end and the
    // version may be above 1. A caller that indexes the pages must check first.
    return d;
}

}  // namespace vanta
