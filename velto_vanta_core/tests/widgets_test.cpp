// What each card shows: guards, the grouping kinds, KPI cards, numeric and time widgets,
// segmented bars and the cross matrix; every message; groupings checked against sqlite3
// and statistics against Python's statistics module.
#include "velto_vanta_core/motor.hpp"

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"
#include "sqlite_prueba.hpp"
#include "celdas_prueba.hpp"
#include "tablas_prueba.hpp"
#include "tableros_prueba.hpp"

#include "tabro_core/numeros.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <numeric>
#include <random>

namespace vanta {
namespace {

using tabro::Fila;
using tabro::TablaDatos;
using tabro::ValorCelda;
using prueba::N;
using prueba::X;
using D = DatosWidget;
using W = TipoWidget;
using AC = AgregacionCruce;

std::vector<std::size_t> todas(const TablaDatos& t) {
    std::vector<std::size_t> r(t.filas.size());
    std::iota(r.begin(), r.end(), 0);
    return r;
}

// No rows given means all of them; an empty vector means that none is selected, which has a
// message of its own. The card is computed twice and both results must be equal, so tests that go
// through here check the cached path as well.
DatosWidget calcular(const W& w, const TablaDatos& t, std::optional<std::vector<std::size_t>> filas = {},
                     std::span<const tabro::TablaEnlazada> enlazadas = {}) {
    const auto f = filas ? *filas : todas(t);
    DatosWidget r = calcular_datos_widget(w, t, f, enlazadas);
    // The same through a column cache.
    CacheColumnas cache;
    // The cache is new for each call, so nothing learnt from another table can be taken for this
    // one under version 1.
    cache.usar_version(1);
    EXPECT_EQ(calcular_datos_widget(w, t, f, enlazadas, &cache), r) << "with a cache";
    return r;
}

template <class X>
const X& como(const DatosWidget& d) {
    // The result is a reference into d. When d is a temporary, the caller has to copy what it
    // needs in the same statement.
    const X* x = std::get_if<X>(&d.variante);
    if (!x) {
        std::string m = "variant " + std::to_string(d.variante.index());
        if (const auto* s = std::get_if<D::SinDatos>(&d.variante)) m += ": " + s->mensaje;
        if (const auto* e = std::get_if<D::Error>(&d.variante)) m += ": " + e->mensaje;
        ADD_FAILURE() << m;
        // After the failure is recorded, an empty X lets the test go on instead of reading a null
        // pointer; being static, it outlives the call.
        static const X vacio{};
        return vacio;
    }
    return *x;
}

// Cards with the settings a test names and the rest as built.
W kpi_de(ModoKpi m) {
    W::TarjetaKpi k;
    k.modo = std::move(m);
    return {k};
}
W::BarrasCategoria barras(std::string cat, std::optional<std::string> valor = {}, AC a = AC::Conteo,
                          std::uint64_t top = 10, bool desc = true) {
    W::BarrasCategoria b;
    b.col_categoria = std::move(cat);
    b.col_valor = std::move(valor);
    b.agregacion = a;
    b.top_n = top;
    b.ordenar_desc = desc;
    return b;
}
W::LineaTiempo tiempo(std::string fecha) {
    W::LineaTiempo l;
    l.col_fecha = std::move(fecha);
    return l;
}
W::BarrasSegmentadas segmentadas(std::string c, std::string s) {
    W::BarrasSegmentadas b;
    b.col_categoria = std::move(c);
    b.col_segmento = std::move(s);
    return b;
}
W::MatrizCruce matriz(std::string f, std::string c) {
    W::MatrizCruce m;
    m.col_fila = std::move(f);
    m.col_columna = std::move(c);
    return m;
}

// Zona / Producto / Ventas / Fecha
TablaDatos ventas_por_zona() {
    // Norte's second sale is a text, so its sum is 30, and Este is the one zone with a negative
    // sum. Both date styles appear; rows 0 and 3 fall on the same day.
    return prueba::tabla("ventas.csv", {"Zona", "Producto", "Ventas", "Fecha"},
                         {
                             {X("Norte"), X("A"), N(30), X("2024-03-05")},
                             {X("Sur"), X("B"), N(20), X("2024-03-06")},
                             {X("Este"), X("A"), N(-10), X("2024-04-01")},
                             {X("Norte"), X("B"), X("n/a"), X("05/03/2024")},
                         });
}

TEST(Widgets, MensajesDeCadaTipo) {
    const TablaDatos t = ventas_por_zona();
    // It has a row, so the message about columns cannot come from a lack of rows.
    const TablaDatos sin_columnas = prueba::tabla("t", {}, {{N(1)}});
    const auto kpi = [](ModoKpi m) { return kpi_de(std::move(m)); };
    struct Caso {
        W widget;
        const TablaDatos* tabla;
        std::optional<std::vector<std::size_t>> filas;
        // The right text is not enough: it has to arrive as Error or as SinDatos, whichever this
        // says.
        bool es_error;
        std::string mensaje;
    };
    // A table without columns is reported before the unknown column that the first card names. A
    // column that is not found, or an aggregation without its value column, is an error; columns
    // that exist but hold nothing usable give SinDatos. Row 2 alone has the sum -10, which leaves
    // Pareto and the ring without a positive value. A time line with readable dates but no
    // numbers, as with Producto, ends in the message about dates.
    const Caso casos[] = {
        {{W::Histograma{"Ventas"}}, &sin_columnas, {}, false, "La tabla activa no tiene columnas definidas."},
        {{W::Histograma{"Ventas"}}, &t, std::vector<std::size_t>{}, false, "Ninguna fila coincide con los filtros activos."},
        {{barras("Nada")}, &t, {}, true, "Columna 'Nada' no encontrada."},
        {{W::Pareto{"Zona", "X"}}, &t, {}, true, "Columna de valor 'X' no encontrada."},
        {{W::DonaComposicion{"Zona", "   ", AC::Promedio}}, &t, {}, true,
         "Selecciona una columna numérica de valor para esta agregación."},
        {{W::Pareto{"Zona", "Ventas", AC::Suma}}, &t, std::vector<std::size_t>{2}, false,
         "Se requieren valores positivos para el análisis Pareto 80/20."},
        {{W::DonaComposicion{"Zona", "Ventas", AC::Minimo}}, &t, std::vector<std::size_t>{2}, false,
         "No hay valores positivos para construir la dona."},
        {kpi({ModoKpi::ColumnaAgregada{"Nada", AgregacionKpi::Suma}}), &t, {}, true,
         "Columna 'Nada' no encontrada en la tabla."},
        {kpi({ModoKpi::ColumnaAgregada{"Producto", AgregacionKpi::Suma}}), &t, {}, false,
         "Sin datos numéricos en 'Producto'."},
        {kpi({ModoKpi::FormulaPersonalizada{"  "}}), &t, {}, false, "Define una fórmula de KPI."},
        {{W::LineaTendencia{{}, "Nada"}}, &t, {}, true, "Columna Y 'Nada' no encontrada."},
        {{W::LineaTendencia{{}, "Producto"}}, &t, {}, false, "Sin valores numéricos válidos en 'Producto'."},
        {{W::Dispersion{"Nada", "Ventas"}}, &t, {}, true, "Columna X 'Nada' no encontrada."},
        {{W::Dispersion{"Ventas", "Nada"}}, &t, {}, true, "Columna Y 'Nada' no encontrada."},
        {{W::Dispersion{"Ventas", "Producto"}}, &t, {}, false, "Sin pares numéricos válidos entre 'Ventas' y 'Producto'."},
        {{W::Histograma{"Nada"}}, &t, {}, true, "Columna 'Nada' no encontrada."},
        {{W::Histograma{"Zona"}}, &t, {}, false, "Sin valores numéricos en 'Zona' para calcular el histograma."},
        {{tiempo("Nada")}, &t, {}, true, "Columna de fecha 'Nada' no encontrada."},
        {{W::LineaTiempo{"Fecha", "Nada"}}, &t, {}, true, "Columna 'Nada' no encontrada."},
        {{W::LineaTiempo{"Fecha", {}, AC::Suma}}, &t, {}, true, "Selecciona una columna numérica para la línea de tiempo."},
        {{tiempo("Zona")}, &t, {}, false,
         "No se reconocieron fechas válidas en 'Zona' (usa YYYY-MM-DD o DD/MM/YYYY)."},
        {{W::LineaTiempo{"Fecha", "Producto", AC::Suma}}, &t, {}, false,
         "No se reconocieron fechas válidas en 'Fecha' (usa YYYY-MM-DD o DD/MM/YYYY)."},
        {{segmentadas("Nada", "Zona")}, &t, {}, true, "Columna 'Nada' no encontrada."},
        {{segmentadas("Zona", "Nada")}, &t, {}, true, "Columna 'Nada' no encontrada."},
        {{W::BarrasSegmentadas{"Zona", "Producto", "X"}}, &t, {}, true, "Columna 'X' no encontrada."},
        {{W::BarrasSegmentadas{"Zona", "Producto", {}, AC::Suma}}, &t, {}, true, "Selecciona una columna de valor numérica."},
        {{W::BarrasSegmentadas{"Zona", "Producto", "Producto", AC::Suma}}, &t, {}, false,
         "Sin categorías ni segmentos suficientes."},
        {{matriz("Nada", "Zona")}, &t, {}, true, "Columna de fila 'Nada' no encontrada."},
        {{matriz("Zona", "Nada")}, &t, {}, true, "Columna de columna 'Nada' no encontrada."},
        {{W::MatrizCruce{"Zona", "Producto", " "}}, &t, {}, false, ""},  // blank value column: counts
        {{W::MatrizCruce{"Zona", "Producto", {}, AC::Maximo}}, &t, {}, true, "Selecciona una columna de valor numérica."},
        {{W::MatrizCruce{"Zona", "Producto", "Producto", AC::Promedio}}, &t, {}, false,
         "Sin cruces válidos para construir la matriz 2D."},
    };
    for (const Caso& c : casos) {
        const DatosWidget d = calcular(c.widget, *c.tabla, c.filas);
        // An empty message marks the case that must not end in one: the blank value column is
        // taken as none, and a count needs none.
        if (c.mensaje.empty()) {
            EXPECT_LT(d.variante.index(), 11U) << c.widget.variante.index();
            continue;
        }
        const std::string* m = nullptr;
        if (const auto* e = std::get_if<D::Error>(&d.variante); e && c.es_error) m = &e->mensaje;
        if (const auto* s = std::get_if<D::SinDatos>(&d.variante); s && !c.es_error) m = &s->mensaje;
        ASSERT_NE(m, nullptr) << c.mensaje << " got variant " << d.variante.index();
        EXPECT_EQ(*m, c.mensaje);
    }
}

TEST(Widgets, BarrasPorCategoria) {
    const TablaDatos cinco = prueba::tabla(
        "t", {"C", "V"}, {{X("e"), N(5)}, {X("a"), N(1)}, {X("c"), N(3)}, {X("b"), N(3)}, {X("d"), N(2)}});
    W::BarrasCategoria w = barras("C", "V", AC::Suma, 3, false);
    auto r = como<D::BarrasCategoria>(calcular({w}, cinco));
    std::vector<std::string> nombres;
    for (const auto& f : r.filas) nombres.push_back(f.categoria);
    // Ascending order keeps the smallest: a with 1, d with 2, then b, which ties with c at 3 and
    // comes first by name.
    EXPECT_EQ(nombres, (std::vector<std::string>{"a", "d", "b"}));
    // The total covers the five categories, 14, although three are shown; the average is over the
    // shown ones, (1 + 2 + 3) / 3 = 2.
    EXPECT_EQ(r.total, 14);
    EXPECT_DOUBLE_EQ(r.promedio, 2);
    EXPECT_EQ(r.etiqueta_valor, "Suma de V");

    // A limit of 0 is raised to 1.
    w.top_n = 0;
    EXPECT_EQ(como<D::BarrasCategoria>(calcular({w}, cinco)).filas.size(), 1U);

    // The negative sum lowers the total: 30 + 20 - 10 = 40, so the shares are 75, 50 and -25 and
    // still add up to 100.
    const TablaDatos tres = prueba::tabla("t", {"C", "V"}, {{X("x"), N(30)}, {X("y"), N(20)}, {X("z"), N(-10)}});
    r = como<D::BarrasCategoria>(calcular({barras("C", "V", AC::Suma, 10, true)}, tres));
    std::vector<double> pct;
    for (const auto& f : r.filas) pct.push_back(f.porcentaje);
    EXPECT_EQ(pct, (std::vector<double>{75, 50, -25}));

    // The total is 0 here and cannot be the divisor; the expected 100 and -100 are shares of 10.
    const TablaDatos nulo = prueba::tabla("t", {"C", "V"}, {{X("x"), N(10)}, {X("y"), N(-10)}});
    r = como<D::BarrasCategoria>(calcular({barras("C", "V", AC::Suma, 10, true)}, nulo));
    pct.clear();
    for (const auto& f : r.filas) pct.push_back(f.porcentaje);
    EXPECT_EQ(pct, (std::vector<double>{100, -100}));

    // Without a value column rows are counted; a NaN sum still sorts on a total order.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Infinity plus minus infinity makes the sum of n a NaN, for which a plain < is false both
    // ways; sorting with it would break the strict order a sort needs.
    const TablaDatos raro = prueba::tabla("t", {"C", "V"}, {{X("n"), N(kInf)}, {X("n"), N(-kInf)}, {X("m"), N(1)}, {X("o"), N(1)}});
    r = como<D::BarrasCategoria>(calcular({barras("C", "V", AC::Suma, 10, false)}, raro));
    nombres.clear();
    for (const auto& f : r.filas) nombres.push_back(f.categoria);
    // The NaN of n has a fixed place on the total order; equal values keep name order.
    ASSERT_EQ(nombres.size(), 3U);
    EXPECT_LT(std::find(nombres.begin(), nombres.end(), "m"), std::find(nombres.begin(), nombres.end(), "o"));
    EXPECT_EQ(como<D::BarrasCategoria>(calcular({barras("C")}, raro)).etiqueta_valor, "Conteo");
}

TEST(Widgets, ParetoDonaYPivot) {
    const TablaDatos t = prueba::tabla("t", {"C", "V"}, {{X("a"), N(50)}, {X("b"), N(30)}, {X("c"), N(15)}, {X("d"), N(5)}, {X("e"), N(-3)}});
    // Pareto leaves out e, which is negative, so the total is 100 and not 97. The running shares
    // are 50, 80, 95 and 100: b reaches exactly 80 and is still vital, c is past it.
    const auto p = como<D::Pareto>(calcular({W::Pareto{"C", "V", AC::Suma, 10}}, t));
    std::vector<bool> vital;
    std::vector<double> acumulado;
    for (const auto& f : p.filas) vital.push_back(f.vital), acumulado.push_back(f.acumulado);
    EXPECT_EQ(vital, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(acumulado, (std::vector<double>{50, 80, 95, 100}));
    EXPECT_EQ(p.vitales, 2U);
    EXPECT_EQ(p.total, 100);

    // The limit 0 becomes 1: a stays, and the rest, 30 + 15 + 5 = 50, is gathered in "Otros".
    const auto corto = como<D::Pareto>(calcular({W::Pareto{"C", "V", AC::Suma, 0}}, t));
    ASSERT_EQ(corto.filas.size(), 2U);
    EXPECT_EQ(corto.filas[1].categoria, "Otros");
    EXPECT_EQ(corto.filas[1].valor, 50);

    // Two segments stay, and c and d join as 15 + 5 = 20. The gathered segment has a colour of its
    // own instead of the next one in the palette.
    const auto dona = como<D::DonaComposicion>(calcular({W::DonaComposicion{"C", "V", AC::Suma, 2}}, t));
    ASSERT_EQ(dona.segmentos.size(), 3U);
    EXPECT_EQ(dona.segmentos[2].categoria, "Otros");
    EXPECT_EQ(dona.segmentos[2].valor, 20);
    EXPECT_EQ(dona.segmentos[2].color, kColorOtros);
    EXPECT_EQ(dona.segmentos[1].color, kPaletaSeries[1]);
    EXPECT_EQ(dona.total, 100);

    // Unlike Pareto and the ring, the pivot keeps negative groups: 50 + 30 + 15 + 5 - 3 = 97. That
    // total also covers the four groups the limit cuts off, for which no "Otros" row is added.
    auto pivot = como<D::TablaPivot>(calcular({W::TablaPivot{"C", "V", AC::Suma, 0}}, t));
    EXPECT_EQ(pivot.filas.size(), 1U);
    EXPECT_EQ(pivot.etiqueta_fila, "C");
    EXPECT_EQ(pivot.total, 97);
    pivot = como<D::TablaPivot>(calcular({W::TablaPivot{"C", "V", AC::Suma, 500}}, t));
    EXPECT_EQ(pivot.filas.size(), 5U);
}

TEST(Widgets, TarjetaKpi) {
    const TablaDatos t = prueba::tabla("t", {"C", "V"},
                                       {{X("  "), N(4)}, {V, N(1)}, {X("x"), N(3)}, {X(""), N(2)}, {X("x")}});
    struct Caso {
        AgregacionKpi a;
        std::string columna;
        double valor;
        std::string detalle;
    };
    // Counting C gives 4: texts count even when blank or "", and the empty cell does not. For
    // unique values the blank texts are one category, which with "x" makes 2. The median of 1, 2,
    // 3 and 4 is the mean of the middle pair, 2.5. The detail repeats the column name as the card
    // has it, "v" included.
    const Caso casos[] = {
        {AgregacionKpi::Conteo, "C", 4, "4 valores no vacíos en C"},
        {AgregacionKpi::Unicos, "C", 2, "Categorías únicas en C"},
        {AgregacionKpi::Mediana, "V", 2.5, "Mediana sobre 4 registros (V)"},
        {AgregacionKpi::Suma, "v", 10, "Suma sobre 4 registros (v)"},
        {AgregacionKpi::Promedio, "V", 2.5, "Promedio sobre 4 registros (V)"},
        {AgregacionKpi::Minimo, "V", 1, "Mínimo sobre 4 registros (V)"},
        {AgregacionKpi::Maximo, "V", 4, "Máximo sobre 4 registros (V)"},
    };
    for (const Caso& c : casos) {
        W::TarjetaKpi w{{ModoKpi::ColumnaAgregada{c.columna, c.a}}, FormatoValorKpi::Numero, "<", ">", 200.0};
        const auto r = como<D::TarjetaKpi>(calcular({w}, t));
        EXPECT_EQ(r.valor, c.valor);
        EXPECT_EQ(r.detalle, c.detalle);
        EXPECT_EQ(r.texto_valor, "<" + formatear_valor_kpi(FormatoValorKpi::Numero, c.valor, "$") + ">");
        // Progress is a float, so the expected ratio is narrowed in the same way; against a
        // double, a value such as 10 / 200 would not compare equal.
        EXPECT_EQ(r.progreso, static_cast<float>(c.valor / 200));
    }
    // A target of 0 or 1e-13 gives no progress.
    for (const double meta : {0.0, 1e-13}) {
        W::TarjetaKpi w{{ModoKpi::ColumnaAgregada{"V", AgregacionKpi::Suma}}, FormatoValorKpi::Numero, "", "", meta};
        EXPECT_FALSE(como<D::TarjetaKpi>(calcular({w}, t)).progreso);
    }
    // A formula sees only the selected rows; a text result has no value.
    W::TarjetaKpi f{{ModoKpi::FormulaPersonalizada{" SUMA([V]) "}}, FormatoValorKpi::Entero, "", " u", 10.0};
    auto r = como<D::TarjetaKpi>(calcular({f}, t, std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(r.valor, 7);
    EXPECT_EQ(r.texto_valor, "7 u");
    EXPECT_EQ(r.detalle, "Fórmula: SUMA([V])");
    r = como<D::TarjetaKpi>(calcular({f}, t));
    EXPECT_EQ(r.valor, 10);
    // A text result still gets the suffix, but with no number there is nothing to measure against
    // the target of 10.
    f.modo = {ModoKpi::FormulaPersonalizada{"\"hola\""}};
    r = como<D::TarjetaKpi>(calcular({f}, t));
    EXPECT_FALSE(r.valor);
    EXPECT_FALSE(r.progreso);
    EXPECT_EQ(r.texto_valor, "hola u");
    f.modo = {ModoKpi::FormulaPersonalizada{"SUMA([Nada])"}};
    const auto e = calcular({f}, t);
    ASSERT_TRUE(std::holds_alternative<D::Error>(e.variante));
    EXPECT_TRUE(std::get<D::Error>(e.variante).mensaje.starts_with("Error en fórmula: "));
    // Linked tables are reached by their alias.
    const tabro::TablaEnlazada enlazada{" Metas ", {}, prueba::tabla("m", {"K", "M"}, {{N(1), N(40)}})};
    // The alias is matched without its outer spaces and without regard to case. Key 1 finds the
    // linked row whose second column is 40, and 10 + 40 = 50.
    f.modo = {ModoKpi::FormulaPersonalizada{"SUMA([V]) + BUSCARV(1, 'metas', 2)"}};
    r = como<D::TarjetaKpi>(calcular({f}, t, {}, std::span(&enlazada, 1)));
    EXPECT_EQ(r.valor, 50);
}

TEST(Widgets, TendenciaDispersionEHistograma) {
    TablaDatos t = prueba::tabla("t", {"X", "Y"}, {});
    for (int i = 0; i < 10; ++i) t.filas.push_back(Fila{N(10 - i), N(i * 2.0)});
    // Without an x column, x is the row's number in the table counted from 1, not its place in the
    // selection: indexes 4, 7 and 9 give 5, 8 and 10. The moving average looks back over up to
    // three points: 8, then (8 + 14) / 2 = 11, then 40 / 3.
    auto r = como<D::LineaTendencia>(calcular({W::LineaTendencia{{}, "Y", true, 3, 0}}, t, std::vector<std::size_t>{4, 7, 9}));
    EXPECT_EQ(r.puntos, (std::vector<Punto>{{5, 8}, {8, 14}, {10, 18}}));
    EXPECT_EQ(r.media_movil, (std::vector<Punto>{{5, 8}, {8, 11}, {10, (8 + 14 + 18) / 3.0}}));
    EXPECT_EQ(r.etiqueta_x, "Fila");
    // With an x column of numbers the points are sorted by x; max 3 keeps positions 0, 4, 9.
    r = como<D::LineaTendencia>(calcular({W::LineaTendencia{"x", "Y", false, 0, 3}}, t));
    EXPECT_EQ(r.puntos, (std::vector<Punto>{{1, 18}, {5, 10}, {10, 0}}));
    // Valid points are counted before the cut: 10, with three drawn.
    EXPECT_EQ(r.puntos_validos, 10U);
    EXPECT_EQ(r.min_y, 0);
    EXPECT_EQ(r.max_y, 18);
    EXPECT_EQ(r.etiqueta_x, "X");

    const TablaDatos prop = prueba::tabla("t", {"X", "Y"}, {{N(1), N(3)}, {N(2), N(6)}, {N(3), N(9)}, {N(4), N(12)}});
    auto d = como<D::Dispersion>(calcular({W::Dispersion{"X", "Y"}}, prop));
    EXPECT_EQ(d.correlacion, 1.0);
    // Two points lie on a line whatever they are, so a coefficient would say nothing and none is
    // given.
    d = como<D::Dispersion>(calcular({W::Dispersion{"X", "Y"}}, prop, std::vector<std::size_t>{0, 1}));
    EXPECT_FALSE(d.correlacion);
    // With one repeated x the variance is 0 and r would be 0 / 0, so none is given.
    d = como<D::Dispersion>(calcular({W::Dispersion{"X", "X"}}, prueba::tabla("t", {"X"}, {{N(2)}, {N(2)}, {N(2)}})));
    EXPECT_FALSE(d.correlacion);

    const TablaDatos h = prueba::tabla("t", {"V"}, {{N(1)}, {N(2)}, {N(3)}, {N(4)}});
    const auto hi = como<D::Histograma>(calcular({W::Histograma{"V", 3, true}}, h));
    std::vector<std::uint64_t> conteos;
    std::vector<std::string> etiquetas;
    for (const auto& i : hi.intervalos) conteos.push_back(i.conteo), etiquetas.push_back(i.etiqueta);
    // Intervals are closed on the left: 2 falls in the second and 3 in the third, while the
    // maximum 4 has no interval after it and is counted in the last.
    EXPECT_EQ(conteos, (std::vector<std::uint64_t>{1, 1, 2}));
    EXPECT_EQ(etiquetas, (std::vector<std::string>{"1.0–2.0", "2.0–3.0", "3.0–4.0"}));
    EXPECT_EQ(hi.mediana, 2.5);
    // The squared distances from the mean 2.5 add up to 2.25 + 0.25 + 0.25 + 2.25 = 5, divided by
    // n = 4 and not by n - 1.
    EXPECT_DOUBLE_EQ(hi.desviacion, std::sqrt(1.25));
    // The number of intervals is held between 3 and 30; a request outside is moved to the nearer
    // bound.
    for (const std::uint64_t k : {0, 1, 2, 3}) EXPECT_EQ(como<D::Histograma>(calcular({W::Histograma{"V", k}}, h)).intervalos.size(), 3U);
    EXPECT_EQ(como<D::Histograma>(calcular({W::Histograma{"V", 100}}, h)).intervalos.size(), 30U);
    // Equal values leave no width to divide, so a single interval takes them all and is labelled
    // with the value itself.
    const auto uno = como<D::Histograma>(calcular({W::Histograma{"V"}}, prueba::tabla("t", {"V"}, {{N(7)}, {N(7)}})));
    ASSERT_EQ(uno.intervalos.size(), 1U);
    EXPECT_EQ(uno.intervalos[0].etiqueta, "7.00");
    EXPECT_EQ(uno.intervalos[0].porcentaje, 100);
    EXPECT_EQ(uno.desviacion, 0);
}

TEST(Widgets, LecturaDeFechas) {
    struct Caso {
        ValorCelda celda;
        std::optional<tabro::FechaCivil> fecha;
    };
    const tabro::FechaCivil m5{2024, 3, 5};
    const tabro::FechaCivil m1{2024, 3, 1};
    // Time of day is cut off, in texts after T or a space and in numbers as the fraction. A
    // missing day becomes 1. Years need four digits, and with the year last the day comes first:
    // "05/03/2024" is 5 March. Months stop at 12 and days at 31 without regard to the month, so 30
    // February passes as written. Numbers are day serials from 20000 to 80000, both included. A
    // sign inside a part, as in "+3", is accepted.
    const Caso casos[] = {
        {X("2024-03-05"), m5}, {X("2024-03-05T10:30:00"), m5}, {X(" 2024-03-05 10:30"), m5}, {X("05/03/2024"), m5},
        {X("2024/03/05"), m5}, {X("05-03-2024"), m5},          {N(45356), m5},               {N(45356.9), m5},
        {X("2024-03"), m1},    {X("2024/03"), m1},             {X("2024-+3-05"), m5},        {X("2023-02-30"), tabro::FechaCivil{2023, 2, 30}},
        {X("24-03-05"), {}},   {X("5/3/24"), {}},              {X("March 5"), {}},           {N(19999), {}},
        {N(80001), {}},        {N(20000), tabro::FechaCivil{1954, 10, 3}}, {N(80000), tabro::FechaCivil{2119, 1, 11}},
        {X("2024-13-05"), {}}, {X("2024-03-32"), {}},          {X("2024-03-x5"), {}},        {ValorCelda::booleano(true), {}},
        {V, {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(leer_fecha_celda(c.celda), c.fecha) << c.celda.a_texto();
}

TEST(Widgets, LineaDeTiempo) {
    // The rows are out of date order, one date is 30 February, one row has a text as value, and
    // the last date is unreadable: its 16 must not show up in any result.
    const TablaDatos t = prueba::tabla("t", {"F", "V"},
                                       {{X("2023-02-30"), N(1)},
                                        {X("2023-01-01"), N(2)},
                                        {X("2024-03-05"), N(4)},
                                        {X("2024-04-01"), X("x")},
                                        {X("2024-12-31"), N(8)},
                                        {X("nada"), N(16)}});
    using G = GranularidadTiempo;
    struct Caso {
        G g;
        AC a;
        std::vector<std::string> etiquetas;
        std::vector<double> valores;
    };
    // A sum skips 2024-04-01, whose value is text, while a count keeps it, so month and quarter
    // list it. Weeks are named by their Monday: 2023-01-01 is a Sunday and belongs to 2022-12-26.
    // 30 February keeps its label by day and month, but for weeks it counts as 2 March, in the
    // week of 27 February. By year, the maximum of 1 and 2 is 2, and of 4 and 8 it is 8.
    const Caso casos[] = {
        {G::Dia, AC::Suma, {"2023-01-01", "2023-02-30", "2024-03-05", "2024-12-31"}, {2, 1, 4, 8}},
        {G::Semana, AC::Suma, {"Sem 2022-12-26", "Sem 2023-02-27", "Sem 2024-03-04", "Sem 2024-12-30"}, {2, 1, 4, 8}},
        {G::Mes, AC::Conteo, {"2023-01", "2023-02", "2024-03", "2024-04", "2024-12"}, {1, 1, 1, 1, 1}},
        {G::Trimestre, AC::Conteo, {"2023-T1", "2024-T1", "2024-T2", "2024-T4"}, {2, 1, 1, 1}},
        {G::Anio, AC::Maximo, {"2023", "2024"}, {2, 8}},
    };
    for (const Caso& c : casos) {
        const auto r = como<D::LineaTiempo>(calcular({W::LineaTiempo{"F", "V", c.a, c.g, true, true}}, t));
        std::vector<std::string> e;
        std::vector<double> v;
        for (const auto& p : r.puntos) e.push_back(p.etiqueta), v.push_back(p.valor);
        EXPECT_EQ(e, c.etiquetas);
        EXPECT_EQ(v, c.valores);
        // The last running total has to close at the card's total for the maximum too, where the
        // points are not sums.
        EXPECT_EQ(r.puntos.back().acumulado, r.total);
        EXPECT_EQ(r.etiqueta_valor, std::string(nombre_agregacion(c.a)) + " de V");
    }
}

TEST(Widgets, BarrasSegmentadasYMatriz) {
    std::vector<Fila> filas;
    // No value gives the text "x": the row still brings its category and segment, but no number.
    const auto fila = [&](std::string_view c, std::string_view s, std::optional<double> v) {
        filas.push_back({X(c), X(s), v ? N(*v) : X("x")});
    };
    fila("Sur", "s1", 5);
    fila("Norte", "s1", 5);
    fila("Norte", "s2", 1);
    fila("Norte", "s3", std::nullopt);
    fila("  ", "s2", 2);
    for (int i = 0; i < 8; ++i) fila("Este", "t" + std::to_string(i), 1);
    const TablaDatos t = prueba::tabla("t", {"C", "S", "V"}, filas);

    auto s = como<D::BarrasSegmentadas>(calcular({W::BarrasSegmentadas{"C", "S", "V", AC::Conteo, 50, 50, true, true}}, t));
    EXPECT_EQ(s.categorias, (std::vector<std::string>{"Este", "Norte", "(Vacío)", "Sur"}));
    ASSERT_EQ(s.series.size(), 10U);
    EXPECT_EQ(s.series[0].segmento, "s1");
    // Values line up with categorias: s1 has one row in Norte and one in Sur, and the gaps are
    // filled with 0.
    EXPECT_EQ(s.series[0].valores, (std::vector<double>{0, 1, 0, 1}));
    // The palette starts again after its last colour, so the eighth series has the first one.
    EXPECT_EQ(s.series[7].color, kPaletaSeries[0]);
    // Ascending categories keep the smallest; segments stay the largest.
    s = como<D::BarrasSegmentadas>(calcular({W::BarrasSegmentadas{"C", "S", "V", AC::Suma, 0, 1, false, false}}, t));
    // Limits of 0 and 1 are both raised to 2. The sums kept are 2 and 5, below Norte's 6 and
    // Este's 8.
    EXPECT_EQ(s.categorias, (std::vector<std::string>{"(Vacío)", "Sur"}));
    ASSERT_EQ(s.series.size(), 2U);
    EXPECT_EQ(s.series[0].segmento, "s1");
    EXPECT_EQ(s.series[1].segmento, "s2");
    // The total is that of the two categories shown, 2 + 5, not the 21 of the whole table.
    EXPECT_EQ(s.total, 7);
    EXPECT_EQ(s.etiqueta_valor, "Suma de V");

    // Sums: Este 8, Norte 6, Sur 5, (Vacío) 2; s1 10, s2 3, t0..t7 1.
    const auto m = como<D::MatrizCruce>(calcular({W::MatrizCruce{"C", "S", "V", AC::Suma, 3, 3, true}}, t));
    // t0 to t7 tie at 1, and the name decides which gets the third column.
    EXPECT_EQ(m.columnas, (std::vector<std::string>{"s1", "s2", "t0"}));
    struct Esperada {
        std::string fila;
        std::vector<double> valores;
        std::pair<std::string, double> maximo, minimo;
        double total;
    };
    // Row totals include columns that are not shown: Este has 8 though its visible cells add up to
    // 1. A crossing without data shows as 0, but with two cells of data in the row it cannot be
    // the smallest: Norte's is s2 with 1, not t0 with 0.
    const Esperada esperadas[] = {
        {"Este", {0, 0, 1}, {"t0", 1}, {"s1", 0}, 8},   // one cell with data: smallest among all
        {"Norte", {5, 1, 0}, {"s1", 5}, {"s2", 1}, 6},  // two with data: smallest among them
        {"Sur", {5, 0, 0}, {"s1", 5}, {"s2", 0}, 5},
    };
    ASSERT_EQ(m.filas.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.filas[i].fila, esperadas[i].fila);
        EXPECT_EQ(m.filas[i].valores, esperadas[i].valores);
        EXPECT_EQ(m.filas[i].maximo, esperadas[i].maximo) << i;
        EXPECT_EQ(m.filas[i].minimo, esperadas[i].minimo) << i;
        EXPECT_EQ(m.filas[i].total, esperadas[i].total);
    }
    EXPECT_EQ(m.maximo, 5);
    // 8 + 6 + 5: the row (Vacío), cut by the limit of 3, does not count.
    EXPECT_EQ(m.total, 19);
    EXPECT_EQ(m.etiqueta_fila, "C");

    // Equal values: the largest names the right one, the smallest the left one; a matrix of
    // negative cells has maximo 0; with Promedio a row's total is its average.
    const TablaDatos iguales = prueba::tabla("t", {"F", "K", "V"},
                                             {{X("r"), X("a"), N(5)}, {X("r"), X("b"), N(5)}, {X("q"), X("a"), N(-1)}, {X("q"), X("b"), N(-3)}});
    const auto mi = como<D::MatrizCruce>(calcular({W::MatrizCruce{"F", "K", "V", AC::Promedio, 3, 3, true}}, iguales));
    ASSERT_EQ(mi.filas.size(), 2U);
    EXPECT_EQ(mi.filas[0].maximo, (std::pair<std::string, double>{"b", 5}));
    EXPECT_EQ(mi.filas[0].minimo, (std::pair<std::string, double>{"a", 5}));
    // The average of -1 and -3. The grand total below is then the sum of the row averages, 5 - 2 =
    // 3.
    EXPECT_EQ(mi.filas[1].total, -2);
    EXPECT_EQ(mi.total, 3);
    const std::vector<std::size_t> negativas = {2, 3};
    EXPECT_EQ(como<D::MatrizCruce>(calcular({W::MatrizCruce{"F", "K", "V", AC::Suma}}, iguales, negativas)).maximo, 0);
    // The last setting, true in the matrices above that check a row's extremes, is left at its
    // default here, and the row has no maximo.
    EXPECT_FALSE(como<D::MatrizCruce>(calcular({W::MatrizCruce{"F", "K", "V", AC::Suma}}, iguales)).filas[0].maximo);
}

// The grouping of the category kinds equals sqlite3's GROUP BY for the five aggregations.
TEST(Widgets, AgrupacionComoSqlite) {
    if (!prueba::hay_sqlite()) GTEST_SKIP() << "sqlite3 is not installed";
    std::mt19937 rng(11);
    const std::vector<std::string> zonas = {"Norte", "Sur", "Este", "Oeste", "Bajío", "  "};
    std::vector<Fila> filas;
    for (int i = 0; i < 400; ++i) {
        const unsigned r = rng() % 10;
        // About a tenth of the values is text that is no number and another tenth is empty. The
        // cast to int comes before the subtraction because rng() is unsigned, and a result below
        // zero would wrap around to a huge number.
        ValorCelda v = r == 0 ? X("n/a") : r == 1 ? V : N(static_cast<double>(static_cast<int>(rng() % 2000) - 500));
        filas.push_back({X(zonas[rng() % zonas.size()]), v});
    }
    const TablaDatos t = prueba::tabla("t", {"Zona", "V"}, filas);
    prueba::CarpetaPrueba carpeta("vanta_grupos");
    prueba::escribir_para_sqlite(t, 0, carpeta / "t.csv");
    struct Caso {
        AC a;
        const char* valor;
        const char* registros;
    };
    // total() and coalesce() give 0 for a zone without a number, where sum, avg, min and max give
    // NULL. In a count the value is the number of numeric cells, while registros counts the rows;
    // in the other four registros is the count of numbers used.
    const Caso casos[] = {
        {AC::Conteo, "count(n)", "count(*)"},
        {AC::Suma, "total(n)", "count(n)"},
        {AC::Promedio, "coalesce(avg(n), 0)", "count(n)"},
        {AC::Minimo, "coalesce(min(n), 0)", "count(n)"},
        {AC::Maximo, "coalesce(max(n), 0)", "count(n)"},
    };
    std::vector<std::size_t> subconjunto;
    for (std::size_t i = 0; i < t.filas.size(); i += 3) subconjunto.push_back(i);
    for (const bool todas_las_filas : {true, false}) {
        for (const Caso& c : casos) {
            const std::string donde = todas_las_filas ? "" : " WHERE CAST(fila AS INTEGER) % 3 = 0";
            // "n/a" and the empty value must become NULL before the cast, since CAST turns them
            // into 0 and they would enter averages and minima. %.17g prints enough digits to read
            // the same double back. The order is the card's: value downwards, then the bytes of
            // the key.
            const auto sql = prueba::ejecutar_sqlite(carpeta.ruta(), std::string(".import t.csv t\n") +
                "WITH d AS (SELECT CASE WHEN trim(c0) = '' THEN '(Vacío)' ELSE c0 END AS k, "
                "CASE WHEN c1 IN ('', 'n/a') THEN NULL ELSE CAST(c1 AS REAL) END AS n FROM t" + donde + ") "
                "SELECT k, " + c.registros + ", printf('%.17g', " + c.valor + ") AS v FROM d GROUP BY k "
                "ORDER BY " + c.valor + " DESC, CAST(k AS BLOB);\n");
            // A limit of 100 is far above the six zones, so no group is cut and the sizes can be
            // compared.
            const auto d = todas_las_filas ? calcular({W::TablaPivot{"Zona", "V", c.a, 100}}, t)
                                           : calcular({W::TablaPivot{"Zona", "V", c.a, 100}}, t, subconjunto);
            const auto& p = como<D::TablaPivot>(d);
            ASSERT_EQ(p.filas.size(), sql.size());
            for (std::size_t i = 0; i < sql.size(); ++i) {
                EXPECT_EQ(p.filas[i].categoria, sql[i][0]) << static_cast<int>(c.a);
                EXPECT_EQ(std::to_string(p.filas[i].registros), sql[i][1]) << p.filas[i].categoria;
                double esperado = 0;
                std::from_chars(sql[i][2].data(), sql[i][2].data() + sql[i][2].size(), esperado);
                EXPECT_DOUBLE_EQ(p.filas[i].valor, esperado) << p.filas[i].categoria << " " << static_cast<int>(c.a);
            }
        }
    }
}

// The time line and the matrix group the rows by their cells' words and name each group
// once; a selection holding an index past the table takes the plain walk, row by row, which
// skips that index for these cards. Both must give the very same figures on random tables
// of mixed cells (dates as text and as serial numbers, NaN, -0 and 0, "3" and 3, blanks,
// empty and missing cells), with the rows in any order and repeated.
TEST(Widgets, LineaYMatrizComoLaPasadaFilaAFila) {
    std::mt19937 rng(29);
    // Six of these can be read as dates and four cannot; rows with the latter have to drop out of
    // the time line on both paths.
    const std::vector<ValorCelda> fechas = {X("2024-01-31"), X("2024-02-01"), X(" 2024-02-29T10:00"), X("31/12/2023"),
                                            N(45300), N(45301.5), X("2024-13-01"), X(""), V, X("ayer")};
    // Several of these differ as cells but share a category: "3" and 3, -0.0 and 0, the blank text
    // and the empty cell, "Querétaro" with and without its last space. Grouping by the cells'
    // words alone would split them, so the groups have to be joined by key.
    const std::vector<ValorCelda> claves = {X("Norte"), X("Sur"), X("3"), N(3), N(-0.0), N(0), X("  "), V,
                                            N(std::nan("")), X("Querétaro"), X("Querétaro ")};
    // 1e300 swallows a 1.25 or 0.1 added to it, so a sum depends on the order of its terms: equal
    // results require both paths to add the rows of a group in the same order.
    const std::vector<ValorCelda> valores = {N(1.25), N(0.1), N(-7), N(1e300), N(-1e300), N(-0.0), X("5"), V,
                                             N(std::nan(""))};
    std::vector<Fila> filas;
    for (int i = 0; i < 1500; ++i) {
        if (rng() % 20 == 0) {
            filas.push_back({fechas[rng() % fechas.size()]});  // the other cells missing
            continue;
        }
        filas.push_back({fechas[rng() % fechas.size()], claves[rng() % claves.size()], claves[rng() % claves.size()],
                         valores[rng() % valores.size()]});
    }
    const TablaDatos t = prueba::tabla("t", {"Fecha", "Zona", "Canal", "V"}, filas);
    std::vector<std::size_t> elegidas;
    for (int i = 0; i < 2500; ++i) elegidas.push_back(rng() % t.filas.size());
    std::vector<std::size_t> con_fuera = elegidas;
    // The index lies past the end of the table and goes in the middle of the selection, so the
    // rows before and after it have to be counted alike.
    con_fuera.insert(con_fuera.begin() + 700, t.filas.size() + 3);
    std::vector<W> tarjetas;
    for (const AC a : {AC::Conteo, AC::Suma, AC::Promedio, AC::Minimo, AC::Maximo})
        for (const GranularidadTiempo g : {GranularidadTiempo::Dia, GranularidadTiempo::Semana, GranularidadTiempo::Mes,
                                           GranularidadTiempo::Trimestre, GranularidadTiempo::Anio})
            tarjetas.push_back({W::LineaTiempo{"Fecha", "V", a, g, false, false}});
    // A row past the table counts as one of empty cells in a matrix that counts rows.
    for (const AC a : {AC::Suma, AC::Promedio, AC::Minimo, AC::Maximo})
        tarjetas.push_back({W::MatrizCruce{"Zona", "Canal", "V", a, 30, 20, true}});
    for (const W& w : tarjetas) {
        const DatosWidget agrupada = calcular_datos_widget(w, t, elegidas, {});
        EXPECT_EQ(agrupada, calcular_datos_widget(w, t, con_fuera, {})) << w.variante.index();
        // Two equal messages would pass the comparison as well; this makes sure that figures were
        // compared.
        EXPECT_FALSE(std::holds_alternative<D::SinDatos>(agrupada.variante) ||
                     std::holds_alternative<D::Error>(agrupada.variante));
    }
}

// Median, population deviation and Pearson r equal Python's statistics module.
TEST(Widgets, EstadisticasComoPython) {
    std::mt19937 rng(5);
    // The standard leaves the algorithm of this distribution open, so the numbers can differ
    // between libraries; that does no harm, as Python reads the very numbers drawn here.
    std::normal_distribution<double> normal(100, 15);
    std::vector<Fila> filas;
    std::string csv;
    // 301 is odd, so the median is one of the values; the first 300, used at the end, take the
    // mean of the middle two.
    for (int i = 0; i < 301; ++i) {
        const double x = normal(rng), y = 0.5 * x + normal(rng);
        filas.push_back({N(x), N(y)});
        // The exact comparison of medians needs a text that reads back as the same double.
        csv += tabro::numero_texto_plano(x) + "," + tabro::numero_texto_plano(y) + "\n";
    }
    const TablaDatos t = prueba::tabla("t", {"X", "Y"}, filas);
    prueba::CarpetaPrueba carpeta("vanta_estadisticas");
    carpeta.escribir("datos.csv", csv);
    // repr prints a text that reads back as the same double. The four lines must keep their order,
    // since they are taken by position: median, population deviation, correlation, median of the
    // first 300.
    const prueba::Salida s = prueba::python(carpeta, R"(
import statistics
xs, ys = [], []
for linea in open('datos.csv'):
    x, y = linea.split(',')
    xs.append(float(x)); ys.append(float(y))
print(repr(statistics.median(xs)))
print(repr(statistics.pstdev(xs)))
print(repr(statistics.correlation(xs, ys)))
print(repr(statistics.median(xs[:300])))
)");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    std::vector<double> py;
    std::size_t inicio = 0;
    for (std::size_t p; (p = s.texto.find('\n', inicio)) != std::string::npos; inicio = p + 1) {
        double v = 0;
        std::from_chars(s.texto.data() + inicio, s.texto.data() + p, v);
        py.push_back(v);
    }
    ASSERT_EQ(py.size(), 4U) << s.texto;
    const auto h = como<D::Histograma>(calcular({W::Histograma{"X"}}, t));
    EXPECT_EQ(h.mediana, py[0]);
    // Medians must match exactly, but the deviation and r pass through long sums whose rounding
    // depends on the order of operations. The deviation gets a relative tolerance, and r, which
    // lies between -1 and 1, an absolute one.
    EXPECT_NEAR(h.desviacion, py[1], 1e-12 * py[1]);
    const auto d = como<D::Dispersion>(calcular({W::Dispersion{"X", "Y"}}, t));
    ASSERT_TRUE(d.correlacion);
    EXPECT_NEAR(*d.correlacion, py[2], 1e-12);
    std::vector<std::size_t> par(300);
    std::iota(par.begin(), par.end(), 0);
    const auto k = como<D::TarjetaKpi>(calcular({kpi_de({ModoKpi::ColumnaAgregada{"X", AgregacionKpi::Mediana}})}, t, par));
    EXPECT_EQ(k.valor, py[3]);
}

}  // namespace
}  // namespace vanta
