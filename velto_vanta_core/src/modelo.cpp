// The dashboard model's operations: constructors, ids, re-layout, accents, slicer state,
// the data plan test, KPI value text and the theme tables.
#include "velto_vanta_core/modelo.hpp"

#include "tabro_core/celda.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vanta {

namespace {

using A = ColorAcentoWidget;

// The position of an entry is the numeric value of its accent, so the order must follow the
// enumerators of ColorAcentoWidget. The count is repeated as the 12 in color_acento, and the two
// have to change together.
constexpr ColorRgb kColoresAcento[] = {
    {0x38, 0x98, 0xEC}, {0x28, 0xB4, 0x72}, {0xE5, 0xA9, 0x3B}, {0xE0, 0x64, 0x7A},
    {0xA8, 0x7C, 0xF0}, {0x2D, 0xC4, 0xC4}, {0x5C, 0x6B, 0xC0}, {0xF5, 0x7C, 0x00},
    {0xEC, 0x40, 0x7A}, {0x9C, 0xCC, 0x65}, {0x00, 0xB8, 0xD4}, {0x78, 0x90, 0x9C},
};

struct Tema {
    ColorRgb fondo;
    ColorRgb tarjeta;
    // The order matters: aplicar_acentos_tema hands these to the cards in turn, and paleta copies
    // them out in the same order.
    std::array<ColorAcentoWidget, 6> ciclo;
};

// Rows are found by the numeric value of the theme. A row missing at the end would still compile
// and give a black theme with six accents of value zero, so a new theme needs its row here as well
// as a larger kNumTemas.
constexpr Tema kTemas[kNumTemas] = {
    {{0x0D, 0x11, 0x17}, {0x16, 0x1C, 0x24}, {A::Azul, A::Verde, A::Ambar, A::Coral, A::Morado, A::Cian}},
    {{0xF4, 0xF7, 0xFA}, {0xFF, 0xFF, 0xFF}, {A::Indigo, A::Azul, A::Verde, A::Naranja, A::Rosa, A::Grafito}},
    {{0x0A, 0x19, 0x2F}, {0x11, 0x22, 0x40}, {A::Turquesa, A::Azul, A::Indigo, A::Cian, A::Ambar, A::Lima}},
    {{0x09, 0x1C, 0x18}, {0x11, 0x2A, 0x24}, {A::Verde, A::Lima, A::Turquesa, A::Azul, A::Ambar, A::Grafito}},
    {{0x17, 0x13, 0x0E}, {0x22, 0x1C, 0x15}, {A::Naranja, A::Ambar, A::Coral, A::Grafito, A::Verde, A::Azul}},
    {{0x05, 0x07, 0x0B}, {0x12, 0x15, 0x1F}, {A::Ambar, A::Turquesa, A::Rosa, A::Lima, A::Morado, A::Naranja}},
    {{0x11, 0x16, 0x29}, {0x19, 0x21, 0x3B}, {A::Indigo, A::Azul, A::Morado, A::Cian, A::Turquesa, A::Coral}},
    {{0x0F, 0x1A, 0x14}, {0x17, 0x27, 0x1E}, {A::Lima, A::Verde, A::Turquesa, A::Cian, A::Ambar, A::Azul}},
    {{0x0B, 0x1A, 0x1E}, {0x13, 0x27, 0x2D}, {A::Turquesa, A::Cian, A::Azul, A::Verde, A::Lima, A::Grafito}},
    {{0x1C, 0x12, 0x0E}, {0x28, 0x1A, 0x14}, {A::Naranja, A::Coral, A::Ambar, A::Rosa, A::Lima, A::Grafito}},
    {{0x1B, 0x10, 0x16}, {0x27, 0x18, 0x20}, {A::Coral, A::Rosa, A::Naranja, A::Ambar, A::Morado, A::Cian}},
    {{0x15, 0x12, 0x26}, {0x1F, 0x1B, 0x36}, {A::Morado, A::Indigo, A::Rosa, A::Turquesa, A::Azul, A::Lima}},
    {{0x12, 0x14, 0x17}, {0x1C, 0x1F, 0x24}, {A::Grafito, A::Cian, A::Azul, A::Verde, A::Ambar, A::Coral}},
    {{0xF6, 0xF2, 0xE9}, {0xFF, 0xFD, 0xF8}, {A::Naranja, A::Azul, A::Verde, A::Coral, A::Morado, A::Grafito}},
};

// A value beyond the table falls back to the first theme instead of reading past the end. The
// result refers to static storage, which is what lets ciclo_acentos return a reference into it.
const Tema& tema(TemaTablero t) {
    const auto i = static_cast<std::size_t>(t);
    return kTemas[i < kNumTemas ? i : 0];
}

bool en_blanco(std::string_view s) { return tabro::recortar(s).empty(); }

}  // namespace

// The remainder keeps any stored number inside the array: 7 would give 7 % 5 = 2, "Promedio".
// Adding a name means changing the 5 too, or the new name is not reached.
std::string_view nombre_agregacion(AgregacionCruce a) {
    static constexpr std::string_view kNombres[] = {"Conteo", "Suma", "Promedio", "Mínimo", "Máximo"};
    return kNombres[static_cast<std::size_t>(a) % 5];
}

// Same lookup for the KPI aggregations, with seven names. calcular_kpi puts the result in the
// detail line of a card, so a change of wording here shows there.
std::string_view nombre_agregacion(AgregacionKpi a) {
    static constexpr std::string_view kNombres[] = {"Conteo", "Suma", "Promedio", "Mínimo",
                                                    "Máximo", "Mediana", "Únicos"};
    return kNombres[static_cast<std::size_t>(a) % 7];
}

// The remainder wraps a number outside the table back into it, so 13 gives entry 1, the colour
// 28B472.
ColorRgb color_acento(ColorAcentoWidget c) { return kColoresAcento[static_cast<std::size_t>(c) % 12]; }

std::string color_hex(ColorRgb c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string r = "#";
    // Each byte gives two digits, high half first: 0x38 becomes '3' then '8', so the first accent
    // reads "#3898EC".
    for (const std::uint8_t b : {c.r, c.g, c.b}) {
        r.push_back(kHex[b >> 4]);
        r.push_back(kHex[b & 15]);
    }
    return r;
}

PaletaTema paleta(TemaTablero t) {
    const Tema& x = tema(t);
    // Slots 0 and 1 hold the background and the card colour; the six accents follow in slots 2 to
    // 7, hence the i + 2 below.
    PaletaTema p{x.fondo, x.tarjeta};
    for (std::size_t i = 0; i < 6; ++i) p[i + 2] = color_acento(x.ciclo[i]);
    return p;
}

const std::array<ColorAcentoWidget, 6>& ciclo_acentos(TemaTablero t) { return tema(t).ciclo; }
std::string color_fondo_hex(TemaTablero t) { return color_hex(tema(t).fondo); }
std::string color_tarjeta_hex(TemaTablero t) { return color_hex(tema(t).tarjeta); }

WidgetDashboard WidgetDashboard::nuevo(std::string id, std::string titulo, std::string subtitulo,
                                       ColorAcentoWidget color_acento, TipoWidget tipo) {
    // Fields not set here, such as the position and the sizes, keep the defaults of the type until
    // a layout or an edit fills them.
    WidgetDashboard w;
    w.id = std::move(id);
    w.titulo = std::move(titulo);
    w.subtitulo = std::move(subtitulo);
    w.color_acento = color_acento;
    w.tipo = std::move(tipo);
    return w;
}

// Tells whether the slicer narrows the rows at all. It uses the same criteria as
// filtrar_filas_por_slicers, which skips a slicer without them, so both have to change together.
bool TipoSlicer::tiene_filtro() const {
    struct V {
        bool operator()(const Categorias& c) const { return !c.seleccionadas.empty(); }
        // The test is for the presence of a bound, not its value: a minimum of 0 is a filter, and
        // one bound alone is enough.
        bool operator()(const RangoNumerico& r) const { return r.min || r.max; }
        // A query of blanks only counts as none, since the row filter trims the query before using
        // it.
        bool operator()(const TextoContiene& t) const { return !en_blanco(t.consulta); }
    };
    return std::visit(V{}, variante);
}

// Drops the criteria but keeps the column and the kind of slicer, so tiene_filtro is false
// afterwards and the slicer can be filled again.
void TipoSlicer::limpiar() {
    struct V {
        void operator()(Categorias& c) const { c.seleccionadas.clear(); }
        void operator()(RangoNumerico& r) const {
            r.min.reset();
            r.max.reset();
        }
        void operator()(TextoContiene& t) const { t.consulta.clear(); }
    };
    std::visit(V{}, variante);
}

// Works for every alternative because each has a member col; a new one needs it too. The reference
// points into the variant and dies when another alternative is assigned.
const std::string& TipoSlicer::col() const {
    return std::visit([](const auto& v) -> const std::string& { return v.col; }, variante);
}

// Places the cards left to right in their stored order and starts a new row when one does not fit.
// Position, width and height of each card are overwritten, so an earlier manual placement is lost.
void PaginaDashboard::reacomodar_lienzo_libre(float ancho_disponible) {
    if (widgets.empty()) return;
    const double W = std::fmax(static_cast<double>(ancho_disponible), 640.0);  // NaN lays out as 640
    // The clamp keeps the divisor of the column width at 1 or more.
    const int cols = std::clamp<int>(columnas_cuadricula, 1, 3);
    const double g = tamano_rejilla < 6 ? 5.0 : static_cast<double>(tamano_rejilla);
    const bool snap = ajustar_a_rejilla;
    const auto a_rejilla = [&](double v) { return snap ? std::round(v / g) * g : std::round(v); };
    // Width of one column after two margins of 16 and the gaps between columns. For W = 1000 and 3
    // columns: (1000 - 32 - 32) / 3 = 312. At W = 640 the same sum gives 192, so the floor of 200
    // applies.
    const double c = std::max((W - 32 - (cols - 1) * 16.0) / cols, 200.0);
    const double L = W - 8;
    double x = 16, y = 16, b = 16;
    for (WidgetDashboard& w : widgets) {
        const int span = std::clamp<int>(w.ancho_columnas, 1, cols);
        // A card over several columns also takes the gaps it covers: with c = 312, a span of 2 is
        // 2 * 312 + 16 = 640. The cap W - 32 keeps it between the margins.
        double ancho = std::min(W - 32, std::max(220.0, span * c + (span - 1) * 16.0));
        if (snap) ancho = std::max(200.0, std::round(ancho / g) * g);
        // The first card of a row is placed whatever its width; without x > 16 a card too wide for
        // the limit would leave an empty row behind it. At W = 1000 the limit is 992: cards of 312
        // start at 16, 344 and 672, the third ends at 984 and fits, and the fourth wraps.
        if (x > 16 && x + ancho > L) {
            x = 16;
            y = b + 16;
            if (snap) y = std::round(y / g) * g;
            // b is the lowest bottom edge seen so far, and the next row starts 16 below it. It
            // restarts at the new y so that it follows the tallest card of this row.
            b = y;
        }
        const double px = a_rejilla(x);
        const double py = a_rejilla(y);
        // A height that is not a number takes the lower bound.
        double h = std::isnan(w.altura_px) ? 110.0 : std::clamp(static_cast<double>(w.altura_px), 110.0, 560.0);
        // Rounding to the grid can go below the minimum: with a step of 50, 110 becomes 100, so
        // the bound is applied again.
        h = std::max(a_rejilla(h), 110.0);
        w.pos_x = static_cast<float>(px);
        w.pos_y = static_cast<float>(py);
        w.ancho_libre_px = static_cast<float>(ancho);
        w.altura_px = static_cast<float>(h);
        // Advances from the rounded position px, not from x, so the gap is measured from where the
        // card really stands.
        x = a_rejilla(px + ancho + 16);
        b = std::max(b, py + h);
    }
}

// The two operands in the order the formula reads them, which matters for the difference, the
// margin and the division. The pair holds references into the current alternative, so it must not
// outlive the operation or a change of its variant.
std::pair<const std::string&, const std::string&> OperacionColumnaCalculada::columnas() const {
    struct V {
        std::pair<const std::string&, const std::string&> operator()(const Resta& o) const { return {o.col_a, o.col_b}; }
        std::pair<const std::string&, const std::string&> operator()(const MargenPorcentaje& o) const {
            return {o.col_ingreso, o.col_costo};
        }
        std::pair<const std::string&, const std::string&> operator()(const Multiplicacion& o) const {
            return {o.col_a, o.col_b};
        }
        std::pair<const std::string&, const std::string&> operator()(const Division& o) const {
            return {o.col_numerador, o.col_denominador};
        }
        std::pair<const std::string&, const std::string&> operator()(const Suma& o) const { return {o.col_a, o.col_b}; }
    };
    return std::visit(V{}, variante);
}

std::string OperacionColumnaCalculada::formula_texto() const {
    const auto [a, b] = columnas();
    const std::string A = "[" + a + "]", B = "[" + b + "]";
    // The case numbers are the positions of the alternatives in the variant. valor_calculado uses
    // the same numbers, so reordering the alternatives means changing both switches. For columns V
    // and C, case 1 reads "([V] - [C]) / [V] * 100".
    switch (variante.index()) {
        case 0: return A + " - " + B;
        case 1: return "(" + A + " - " + B + ") / " + A + " * 100";
        case 2: return A + " * " + B;
        case 3: return A + " / " + B;
        default: return A + " + " + B;
    }
}

// True when the plan would leave a table as it is; aplicar_plan_datos then skips the row pass. A
// blank column name and a rule without values count as nothing. A new option in the plan has to be
// tested here, or a plan with only that option would be ignored.
bool PlanDatosVanta::es_neutro() const {
    return columnas_excluidas.empty() && !descartar_filas_vacias &&
           (!descartar_ceros_en || en_blanco(*descartar_ceros_en)) &&
           std::all_of(exclusiones_categoria.begin(), exclusiones_categoria.end(),
                       [](const ReglaExclusionCategoria& r) { return r.valores_excluidos.empty(); }) &&
           columnas_calculadas.empty();
}

DashboardVanta DashboardVanta::con_nombre(std::string nombre) {
    DashboardVanta d;
    d.nombre = std::move(nombre);
    return d;
}

std::string DashboardVanta::nuevo_id(std::string_view prefijo) {
    // A stored counter of 0 is read as 1, so numbering starts at 1. With prefix "w" and counter 7
    // the id is "w-7" and the counter moves to 8.
    const std::uint64_t n = siguiente_secuencia == 0 ? 1 : siguiente_secuencia;
    // The counter stops at its largest value instead of wrapping round to ids already given.
    if (n < std::numeric_limits<std::uint64_t>::max()) siguiente_secuencia = n + 1;
    std::string id(prefijo);
    id += '-';
    id += std::to_string(n);
    return id;
}

// Recolours the cards of the active page only; the other pages keep their accents.
void DashboardVanta::aplicar_acentos_tema() {
    if (paginas.empty()) return;
    // An index past the last page is pulled back to it, and the corrected value is stored. The
    // subtraction relies on the test for an empty list above.
    pagina_activa = std::min<std::uint64_t>(pagina_activa, paginas.size() - 1);
    const auto& ciclo = ciclo_acentos(estilo.tema);
    auto& widgets = paginas[pagina_activa].widgets;
    // The six accents repeat: the seventh card, i = 6, gets the first one again.
    for (std::size_t i = 0; i < widgets.size(); ++i) widgets[i].color_acento = ciclo[i % 6];
}

std::string formatear_valor_kpi(FormatoValorKpi formato, double valor, std::string_view simbolo_moneda) {
    // Infinities and NaN show a dash, without symbol or percent sign.
    if (!std::isfinite(valor)) return "—";
    if (valor == 0) valor = 0;  // negative zero
    switch (formato) {
        case FormatoValorKpi::Automatico: {
            const double r = std::round(valor);
            // A value within a millionth of a whole number is shown without decimals, which hides
            // the residue of sums such as 11.9999999999. The rounded r is what gets formatted.
            return std::fabs(valor - r) < 1e-6 ? tabro::formatear_numero_miles(r, 0)
                                                : tabro::formatear_numero_miles(valor, 2);
        }
        case FormatoValorKpi::Numero: return tabro::formatear_numero_miles(valor, 2);
        case FormatoValorKpi::Moneda: {
            const std::string_view simbolo = tabro::recortar(simbolo_moneda);
            // The sign goes before the currency symbol, so it is written here and the number is
            // formatted from its absolute value; otherwise the minus would appear after the symbol
            // as well.
            std::string texto = valor < 0 ? "-" : "";
            texto += simbolo.empty() ? std::string_view("$") : simbolo;
            texto += tabro::formatear_numero_miles(std::fabs(valor), 2);
            return texto;
        }
        // The value is not multiplied by 100: it must already be a percentage, as the calculated
        // margin column is.
        case FormatoValorKpi::Porcentaje: return tabro::formatear_numero_miles(valor, 1) + "%";
        case FormatoValorKpi::Entero: return tabro::formatear_numero_miles(std::round(valor), 0);
    }
    // Reached only when formato holds a number that is none of the enumerators; it is then shown
    // as a plain number.
    return tabro::formatear_numero_miles(valor, 2);
}

}  // namespace vanta
