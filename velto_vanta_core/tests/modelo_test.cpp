// The dashboard model: defaults, ids, free-canvas re-layout, plan test, slicer state, KPI
// value text, themes and accent cycles.
#include "velto_vanta_core/modelo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vanta {
namespace {

// Pins the starting values of a new dashboard and of a new widget, so a changed default shows up
// here rather than as a different first screen.
TEST(Modelo, ValoresDeUnDashboardNuevo) {
    DashboardVanta d = DashboardVanta::nuevo();
    EXPECT_EQ(d.version, 1U);
    EXPECT_EQ(d.nombre, "Dashboard Principal");
    EXPECT_FALSE(d.ruta_origen_sugerida);
    // The size check is an ASSERT because the next line takes a reference to the first page, which
    // would be invalid on an empty vector.
    ASSERT_EQ(d.paginas.size(), 1U);
    const PaginaDashboard& p = d.paginas[0];
    EXPECT_EQ(p.id, "pag-1");
    EXPECT_EQ(p.nombre, "Resumen Ejecutivo");
    EXPECT_EQ(p.columnas_cuadricula, 3);
    EXPECT_EQ(p.modo_lienzo, ModoLienzo::Cuadricula);
    EXPECT_EQ(p.tamano_rejilla, 20);
    EXPECT_TRUE(p.ajustar_a_rejilla);
    // The first page already took sequence 1 for "pag-1", so the next id handed out must use 2.
    EXPECT_EQ(d.siguiente_secuencia, 2U);
    EXPECT_EQ(d.estilo, EstiloDashboard{});
    EXPECT_EQ(d.estilo.tema, TemaTablero::VudivVeltoOscuro);
    EXPECT_TRUE(d.plan_datos.es_neutro());
    EXPECT_EQ(DashboardVanta::con_nombre("X").nombre, "X");

    const WidgetDashboard w = WidgetDashboard::nuevo("w-3", "T", "S", ColorAcentoWidget::Coral,
                                                     TipoWidget{TipoWidget::Histograma{"v"}});
    EXPECT_EQ(w.ancho_columnas, 1);
    EXPECT_EQ(w.altura_px, 135.0F);
    EXPECT_EQ(w.ancho_libre_px, 320.0F);
    EXPECT_EQ(w.pos_x, 0.0F);
    EXPECT_EQ(w.color_acento, ColorAcentoWidget::Coral);
}

// An id is the prefix, a hyphen and the current counter, which then moves on by one. The counter
// is shared by all prefixes, so a widget added to a new dashboard gets "w-2", not "w-1".
TEST(Modelo, IdsNuevos) {
    DashboardVanta d = DashboardVanta::nuevo();
    EXPECT_EQ(d.nuevo_id("w"), "w-2");
    struct Caso {
        std::uint64_t antes;
        std::string prefijo, id;
        std::uint64_t despues;
    };
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // A counter of 0 is treated as 1, which gives "w-1" and leaves 2. At the 64-bit maximum the
    // number is still issued but the counter stays put.
    const Caso casos[] = {
        {0, "w", "w-1", 2},
        {2, "sl", "sl-2", 3},
        {41, "pag", "pag-41", 42},
        // The counter never wraps round to ids already handed out.
        {kMax, "w", "w-18446744073709551615", kMax},
    };
    for (const Caso& c : casos) {
        // Each case overwrites the counter, so the rows share one dashboard without depending on
        // their order.
        d.siguiente_secuencia = c.antes;
        EXPECT_EQ(d.nuevo_id(c.prefijo), c.id);
        EXPECT_EQ(d.siguiente_secuencia, c.despues);
    }
}

// Builds a page from (column span, height) pairs and leaves every other widget field at its
// default. The re-layout therefore starts with all cards at the same position and has to place
// each one itself.
PaginaDashboard pagina_con(std::vector<std::pair<std::uint8_t, float>> tarjetas, bool snap, std::uint16_t paso = 20,
                           std::uint8_t columnas = 3) {
    PaginaDashboard p;
    p.ajustar_a_rejilla = snap;
    p.tamano_rejilla = paso;
    p.columnas_cuadricula = columnas;
    for (auto [span, alto] : tarjetas) {
        WidgetDashboard w;
        w.ancho_columnas = span;
        w.altura_px = alto;
        p.widgets.push_back(w);
    }
    return p;
}

// The float comparison is exact. That works because each expected coordinate and size is a whole
// number, which a float holds without error.
struct Caja {
    float x, y, w, h;
    friend bool operator==(const Caja&, const Caja&) = default;
};

// Keeps the order of the widgets, so box i can be compared with expected box i. The width comes
// from the free-canvas field, while the height is the widget's single height field.
std::vector<Caja> cajas(const PaginaDashboard& p) {
    std::vector<Caja> r;
    for (const auto& w : p.widgets) r.push_back({w.pos_x, w.pos_y, w.ancho_libre_px, w.altura_px});
    return r;
}

TEST(Modelo, ReacomodoDelLienzoLibre) {
    struct Caso {
        const char* que;
        PaginaDashboard pagina;
        float ancho;
        std::vector<Caja> esperado;
    };
    // With width 640 and 3 columns, margins and gaps of 16 leave (640 - 64) / 3 = 192 per column,
    // raised to 200, and the card itself to 220. The second card starts at 16 + 220 + 16 = 252. A
    // third would end at 488 + 220 = 708, past 624, so it wraps to y = 16 + 200 + 16 = 232. With
    // width 1120 a column is 352, and a full span is 3 * 352 + 2 * 16 = 1088.
    const Caso casos[] = {
        {"640 wide, 3 columns, no snap: column 200 (192 raised), cards 220, wrap under the taller",
         pagina_con({{1, 135}, {1, 200}, {1, 135}}, false), 640,
         {{16, 16, 220, 135}, {252, 16, 220, 200}, {16, 232, 220, 135}}},
        {"width 0 lays out as 640", pagina_con({{1, 135}, {1, 200}, {1, 135}}, false), 0,
         {{16, 16, 220, 135}, {252, 16, 220, 200}, {16, 232, 220, 135}}},
        {"a width that is not a number lays out as 640", pagina_con({{1, 135}}, false),
         std::numeric_limits<float>::quiet_NaN(), {{16, 16, 220, 135}}},
        {"snap with step 20: 16 rounds to one step", pagina_con({{1, 135}}, true), 640, {{20, 20, 220, 140}}},
        {"heights clamped without snap", pagina_con({{1, 50}, {1, 900}}, false), 640,
         {{16, 16, 220, 110}, {252, 16, 220, 560}}},
        {"heights clamped with step 20", pagina_con({{1, 50}, {1, 900}}, true), 640,
         {{20, 20, 220, 120}, {260, 20, 220, 560}}},
        {"a height that is not a number takes 110", pagina_con({{1, std::numeric_limits<float>::quiet_NaN()}}, false),
         640, {{16, 16, 220, 110}}},
        {"step 3 behaves as 5", pagina_con({{1, 133}}, true, 3), 640, {{15, 15, 220, 135}}},
        {"0 columns behave as 1: one card per row", pagina_con({{1, 135}, {1, 135}}, false, 20, 0), 640,
         {{16, 16, 608, 135}, {16, 167, 608, 135}}},
        {"span 0 as 1, span 9 as the column count", pagina_con({{0, 135}, {9, 135}}, false, 20, 3), 1120,
         {{16, 16, 352, 135}, {16, 167, 1088, 135}}},
    };
    for (const Caso& c : casos) {
        // Works on a copy because the re-layout changes the page in place, and the untouched
        // original is needed for the mode check below.
        PaginaDashboard p = c.pagina;
        p.reacomodar_lienzo_libre(c.ancho);
        const auto r = cajas(p);
        ASSERT_EQ(r.size(), c.esperado.size()) << c.que;
        for (std::size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i], c.esperado[i]) << c.que << " card " << i << ": " << r[i].x << "," << r[i].y << " "
                                           << r[i].w << "x" << r[i].h;
        }
        // Re-layout only moves and sizes cards; it must not switch the page to another canvas
        // mode.
        EXPECT_EQ(p.modo_lienzo, c.pagina.modo_lienzo);
    }
    // With no widgets the call must leave the page equal to the default one, so the width passed
    // in is not stored anywhere.
    PaginaDashboard vacia;
    vacia.reacomodar_lienzo_libre(900);
    EXPECT_EQ(vacia, PaginaDashboard::predeterminada());
}

// A plan is neutral when it would leave the data as it is. Blank or empty settings count as
// absent, except where a case below shows otherwise.
TEST(Modelo, PlanNeutro) {
    struct Caso {
        const char* que;
        PlanDatosVanta plan;
        bool neutro;
    };
    PlanDatosVanta ceros_blancos;
    ceros_blancos.descartar_ceros_en = "   ";
    PlanDatosVanta regla_vacia;
    regla_vacia.exclusiones_categoria.push_back({"Zona", {}});
    PlanDatosVanta excluida;
    excluida.columnas_excluidas = {"A"};
    PlanDatosVanta calculada;
    // The blank name does not make this entry ignorable: one calculated column is enough to stop
    // the plan being neutral.
    calculada.columnas_calculadas.push_back({"  ", {OperacionColumnaCalculada::Suma{"a", "b"}}});
    PlanDatosVanta ceros;
    ceros.descartar_ceros_en = "Ventas";
    PlanDatosVanta vacias;
    vacias.descartar_filas_vacias = true;
    const Caso casos[] = {
        {"new", {}, true},
        {"zero filter of blanks", ceros_blancos, true},
        {"rule without values", regla_vacia, true},
        {"an excluded column", excluida, false},
        {"a calculated column with a blank name", calculada, false},
        {"zero filter", ceros, false},
        {"drop empty rows", vacias, false},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.plan.es_neutro(), c.neutro) << c.que;
}

TEST(Modelo, FiltroYLimpiezaDeSlicers) {
    struct Caso {
        TipoSlicer tipo;
        bool filtra;
    };
    // A numeric bound counts by being present, not by its value, so an upper bound of 0.0 filters.
    // For text, a no-break space is as blank as an ordinary one.
    const Caso casos[] = {
        {{TipoSlicer::Categorias{"Zona", {}}}, false},
        {{TipoSlicer::Categorias{"Zona", {"Norte"}}}, true},
        {{TipoSlicer::RangoNumerico{"V", {}, {}}}, false},
        {{TipoSlicer::RangoNumerico{"V", {}, 0.0}}, true},
        {{TipoSlicer::RangoNumerico{"V", 1.0, {}}}, true},
        {{TipoSlicer::TextoContiene{"N", " \u00A0 "}}, false},
        {{TipoSlicer::TextoContiene{"N", " x "}}, true},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(c.tipo.tiene_filtro(), c.filtra) << c.tipo.variante.index();
        TipoSlicer t = c.tipo;
        // Clearing drops the selection but keeps the slicer's kind and column, so it can be used
        // again without being set up anew.
        t.limpiar();
        EXPECT_FALSE(t.tiene_filtro());
        EXPECT_EQ(t.col(), c.tipo.col());
        EXPECT_EQ(t.variante.index(), c.tipo.variante.index());
    }
}

TEST(Modelo, TextoDeValorKpi) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    using F = FormatoValorKpi;
    struct Caso {
        F formato;
        double valor;
        std::string simbolo, esperado;
    };
    // Automatic drops the decimals when the value is whole or nearly so: 2.0000004 gives "2",
    // 1234.5 gives "1,234.50". Currency trims the symbol, falls back to "$" when it is blank and
    // puts the minus before it. Percentage does not multiply by 100, so 0.5 stays "0.5%". Integers
    // round halves away from zero, unlike the half-to-even result printf usually gives for 2.5.
    // Negative zero loses its sign, and values that are not finite become a dash.
    const Caso casos[] = {
        {F::Automatico, 2.0000004, "$", "2"},
        {F::Automatico, 1234.5, "$", "1,234.50"},
        {F::Automatico, -1234567, "$", "-1,234,567"},
        {F::Moneda, -1234.5, "", "-$1,234.50"},
        {F::Moneda, -1234.5, "  ", "-$1,234.50"},
        {F::Moneda, 1234.5, " € ", "€1,234.50"},
        {F::Porcentaje, 12.345, "$", "12.3%"},
        {F::Porcentaje, 0.5, "$", "0.5%"},
        {F::Entero, 2.5, "$", "3"},
        {F::Entero, -2.5, "$", "-3"},
        {F::Numero, -0.0, "$", "0.00"},
        {F::Moneda, -0.0, "$", "$0.00"},
        {F::Numero, kNaN, "$", "—"},
        {F::Moneda, kInf, "$", "—"},
        {F::Entero, -kInf, "$", "—"},
        {F::Automatico, kNaN, "$", "—"},
        {F::Porcentaje, kNaN, "$", "—"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(formatear_valor_kpi(c.formato, c.valor, c.simbolo), c.esperado) << c.valor;
}

TEST(Modelo, FormulaDeColumnaCalculada) {
    using O = OperacionColumnaCalculada;
    struct Caso {
        O op;
        std::string formula;
    };
    // Operand order matters for subtraction, division and margin. The margin divides by its first
    // operand, so swapping the two would change the base of the percentage.
    const Caso casos[] = {
        {{O::Resta{"Ingreso", "Costo"}}, "[Ingreso] - [Costo]"},
        {{O::MargenPorcentaje{"Ingreso", "Costo"}}, "([Ingreso] - [Costo]) / [Ingreso] * 100"},
        {{O::Multiplicacion{"P", "Q"}}, "[P] * [Q]"},
        {{O::Division{"N", "D"}}, "[N] / [D]"},
        {{O::Suma{"A", "B"}}, "[A] + [B]"},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.op.formula_texto(), c.formula);
}

TEST(Modelo, TemasYAcentos) {
    EXPECT_EQ(color_fondo_hex(TemaTablero::VudivVeltoOscuro), "#0D1117");
    EXPECT_EQ(color_tarjeta_hex(TemaTablero::VeltoPapelEditorial), "#FFFDF8");
    EXPECT_EQ(color_hex({0, 184, 212}), "#00B8D4");
    EXPECT_EQ(color_hex(color_acento(ColorAcentoWidget::Grafito)), "#78909C");
    // The palette holds two surface colours first and the accents from index 2 to 7, in the order
    // used to colour the widgets further down.
    const PaletaTema p = paleta(TemaTablero::EjecutivoClaro);
    EXPECT_EQ(color_hex(p[0]), "#F4F7FA");
    EXPECT_EQ(color_hex(p[1]), "#FFFFFF");
    EXPECT_EQ(color_hex(p[2]), "#5C6BC0");  // Indigo
    EXPECT_EQ(color_hex(p[7]), "#78909C");  // Grafito

    DashboardVanta d = DashboardVanta::nuevo();
    d.estilo.tema = TemaTablero::EjecutivoClaro;
    d.paginas.push_back(PaginaDashboard::predeterminada());
    // Eight widgets against six accents, so the last two show the cycle starting again: widget 6
    // takes accent 6 % 6 = 0, Indigo.
    for (int i = 0; i < 8; ++i) d.paginas[1].widgets.push_back({});
    d.paginas[0].widgets.push_back({});
    d.paginas[0].widgets[0].color_acento = ColorAcentoWidget::Lima;
    // Index 7 is out of range for two pages; applying the accents must first bring it down to the
    // last page, 1.
    d.pagina_activa = 7;
    d.aplicar_acentos_tema();
    EXPECT_EQ(d.pagina_activa, 1U);
    using A = ColorAcentoWidget;
    const A esperado[] = {A::Indigo, A::Azul, A::Verde, A::Naranja, A::Rosa, A::Grafito, A::Indigo, A::Azul};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d.paginas[1].widgets[i].color_acento, esperado[i]) << i;
    // Only the active page is recoloured, so the accent chosen on the first page survives.
    EXPECT_EQ(d.paginas[0].widgets[0].color_acento, A::Lima);

    // Without pages there is no last page to clamp to, so the call must return with the index
    // untouched.
    DashboardVanta sin_paginas;
    sin_paginas.paginas.clear();
    sin_paginas.pagina_activa = 3;
    sin_paginas.aplicar_acentos_tema();
    EXPECT_EQ(sin_paginas.pagina_activa, 3U);
}

}  // namespace
}  // namespace vanta
