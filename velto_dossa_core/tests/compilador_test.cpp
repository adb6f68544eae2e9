// The report compiler: sections over the sample table, indicators and their failure texts,
// grouping cuts and order, quality rows, sample limits, completeness, code mode.
#include "velto_dossa_core/demo.hpp"

#include "velto_dossa_core/compilador.hpp"

#include "tabro_engine/evaluador.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dossa {
namespace {

using tabro::ValorCelda;
using Sec = SeccionReporte;

// Starts from the default template so that title, author and style hold known values, then swaps
// its blocks for the given sections, all visible. Ids come from the template's own counter, which
// clearing the list does not set back.
PlantillaVdss por_defecto_con_bloques(std::vector<Sec::Variante> secciones) {
    PlantillaVdss p = PlantillaVdss::por_defecto();
    p.bloques.clear();
    for (auto& s : secciones) p.bloques.push_back({p.nuevo_id_bloque(), true, {std::move(s)}});
    return p;
}

// Compiles with no linked tables and no cache, so its result is the fresh reference that the cache
// tests compare against.
ReporteCompilado compilar(const PlantillaVdss& p, const TablaDatos& t) { return compilar_reporte(p, t, {}); }

// A copy: callers often pass a temporary report.
template <class S>
S unica(const ReporteCompilado& r) {
    // An EXPECT lets the function run on after a wrong count; with an empty list the `.at(0)`
    // below then throws, which fails the test instead of reading past the end.
    EXPECT_EQ(r.secciones.size(), 1u);
    const S* s = std::get_if<S>(&r.secciones.at(0).variante);
    // The throw ends the calling test with a readable reason. Going on would dereference a null
    // pointer, and an ASSERT cannot stand in a function that returns a value.
    if (!s) throw std::runtime_error("otra clase de sección");
    return *s;
}

TEST(Compilador, PlantillaPorDefectoSobreLaTablaDeMuestra) {
    const ReporteCompilado r = compilar(PlantillaVdss::por_defecto(), tabla_demo());
    // `unica` returns by value, and binding that value to a const reference keeps it alive to the
    // end of the scope. The later tests that pass a temporary report rely on the same rule.
    const auto& portada = unica<SeccionCompilada::Portada>(r);
    EXPECT_EQ(portada.fuente, "resultados_comerciales_2026.csv");
    EXPECT_EQ(portada.filas, 10u);
    EXPECT_EQ(portada.columnas, 6u);
    EXPECT_DOUBLE_EQ(portada.completitud, 100.0);
    // The only section here is the cover, and a cover gives no entry to the contents list.
    EXPECT_TRUE(r.indice_contenido.empty());
    EXPECT_EQ(r.titulo, PlantillaVdss::por_defecto().titulo);
}

TEST(Compilador, PlantillasPredeterminadasSinAvisosSobreLaMuestra) {
    for (EstiloPlantillaReporte e : kEstilosPlantilla) {
        // The same table serves to build the template and to compile it. A template that named
        // columns of another table would give notices in place of sections.
        const TablaDatos t = tabla_demo();
        const ReporteCompilado r = compilar(PlantillaVdss::predeterminada_por_tipo(e, t), t);
        EXPECT_FALSE(r.secciones.empty());
        for (const SeccionCompilada& s : r.secciones)
            EXPECT_FALSE(std::holds_alternative<SeccionCompilada::Aviso>(s.variante)) << nombre_variante(e);
    }
}

TEST(Compilador, TituloEnBlancoYBloquesOcultos) {
    // Both blocks would enter the contents list if shown, so the empty list below comes from
    // hiding them and not from their kind.
    PlantillaVdss p = por_defecto_con_bloques({Sec::NotaConclusiones{"Notas", "x"}, Sec::BloqueLatex{"Latex", "Hola", true}});
    p.titulo = "   ";
    for (BloqueReporte& b : p.bloques) b.visible = false;
    const ReporteCompilado r = compilar(p, tabla_demo());
    // A title made only of blanks counts as missing and takes the fallback. One with some text
    // keeps even its leading blanks, as the code mode test shows.
    EXPECT_EQ(r.titulo, "Reporte Velto");
    EXPECT_TRUE(r.secciones.empty());
    EXPECT_TRUE(r.indice_contenido.empty());
}

TEST(Compilador, CompletitudCuentaCeldasFaltantesYTextosVacios) {
    TablaDatos t;
    t.encabezados = {"a", "b", "c", "d"};
    // The empty text counts as a filled cell: this row gives 2 filled of 4. Only empty cells and
    // cells missing from a short row count against completeness.
    t.filas.push_back({ValorCelda::texto(""), ValorCelda::numero(1)});  // short row: two missing cells
    t.filas.push_back({ValorCelda::vacia(), ValorCelda::numero(2), ValorCelda::booleano(true), ValorCelda::texto("x")});
    // Four headers by two rows make 8 cells. The first row fills 2 and the second 3, since its
    // first cell is empty, so 5 / 8 gives 62.5 percent.
    EXPECT_DOUBLE_EQ(completitud_global(t), 5.0 / 8.0 * 100.0);
    TablaDatos sin_filas;
    sin_filas.encabezados = {"a"};
    // With no rows or no headers there are no cells to divide by, and the result is defined as 100
    // and not as 0 or NaN.
    EXPECT_DOUBLE_EQ(completitud_global(sin_filas), 100.0);
    EXPECT_DOUBLE_EQ(completitud_global(TablaDatos{}), 100.0);
}

TablaDatos tabla_importes() {
    TablaDatos t;
    t.nombre_archivo = "x.csv";
    t.encabezados = {"Importe", "Nombre"};
    // The two amounts add up to 1234567.891 and average 617283.9455, so their texts show both the
    // rounding to two decimals and the thousands commas. The last row is wholly empty: it counts
    // as a row but not as a numeric value, and leaves 4 of 6 cells filled, 66.7 percent.
    t.filas.push_back({ValorCelda::numero(1234567.0), ValorCelda::texto("Ana")});
    t.filas.push_back({ValorCelda::numero(0.891), ValorCelda::texto("Luis")});
    t.filas.push_back({ValorCelda::vacia(), ValorCelda::vacia()});
    return t;
}

TEST(Compilador, Indicadores) {
    using M = ModoKpiReporte;
    struct Caso {
        KpiReporte kpi;
        std::string valor;
        std::string detalle;
    };
    // Rules the cases fix: column names match without regard to case, and the detail repeats the
    // name as the indicator wrote it; completeness adds "%" only when no suffix is given; prefix
    // and suffix surround numbers and formula texts but not "N/D" or the dash; a formula is
    // trimmed before it is shown, and one of only blanks is undefined, not an error.
    const Caso casos[] = {
        {{"Filas", M::conteo_filas(), "", " reg"}, "3 reg", "2 columnas analizadas"},
        {{"Comp", M::completitud_global(), "", ""}, "66.7%", "Celdas no vacías en toda la tabla"},
        {{"Comp", M::completitud_global(), "", " pts"}, "66.7 pts", "Celdas no vacías en toda la tabla"},
        {{"Suma", M::suma_columna("importe"), "$", " MXN"}, "$1,234,567.89 MXN", "2 valores numéricos en importe"},
        {{"Prom", M::promedio_columna("Importe"), "", ""}, "617,283.95", "2 valores numéricos en Importe"},
        {{"Suma", M::suma_columna("Falta"), "$", ""}, "N/D", "Columna 'Falta' no encontrada"},
        {{"Suma", M::suma_columna("Nombre"), "$", ""}, "N/D", "'Nombre' no contiene valores numéricos"},
        {{"Fx", M::formula_fx("   "), "$", ""}, "—", "Fórmula sin definir"},
        {{"Fx", M::formula_fx(" SUM([Importe]) * 2 "), "$", "!"}, "$2,469,135.78!", "fx: SUM([Importe]) * 2"},
        {{"Fx", M::formula_fx("\"uno\""), "<", ">"}, "<uno>", "fx: \"uno\""},
    };
    const TablaDatos t = tabla_importes();
    const tabro::TablasEnlazadas enlaces;
    for (const Caso& c : casos) {
        // Completeness is worked out by the caller and handed in, so `calcular_valor_kpi` takes
        // the figure as given.
        const KpiCompilado k = calcular_valor_kpi(c.kpi, t, enlaces, completitud_global(t));
        EXPECT_EQ(k.titulo, c.kpi.titulo);
        EXPECT_EQ(k.valor, c.valor) << c.kpi.modo.texto;
        EXPECT_EQ(k.detalle, c.detalle) << c.kpi.modo.texto;
    }
    // A formula over an unknown column gives "Error" without the "$" prefix. The detail must say
    // something, but its wording belongs to the evaluator and is not fixed here.
    const KpiCompilado error =
        calcular_valor_kpi({"Fx", M::formula_fx("[NoExiste] + 1"), "$", ""}, t, enlaces, 100.0);
    EXPECT_EQ(error.valor, "Error");
    EXPECT_FALSE(error.detalle.empty());
    // A table with neither headers nor rows still has a count, "0", and not "N/D".
    const KpiCompilado vacia = calcular_valor_kpi({"n", M::conteo_filas(), "", ""}, TablaDatos{}, enlaces, 100.0);
    EXPECT_EQ(vacia.valor, "0");
}

TEST(Compilador, CompletitudConUnDecimal) {
    // 87.26 percent: 8726 of 10000 cells of one row filled.
    TablaDatos u;
    // The row holds 8726 cells under 10000 headers, and the 1274 it lacks count as empty. Rounding
    // 87.26 gives 87.3, where cutting off the digits would give 87.2.
    u.encabezados = std::vector<std::string>(10000, "c");
    std::vector<ValorCelda> celdas(8726, ValorCelda::numero(1));
    u.filas.push_back(celdas);
    const KpiCompilado k = calcular_valor_kpi({"c", ModoKpiReporte::completitud_global(), "", ""}, u, {}, completitud_global(u));
    EXPECT_EQ(k.valor, "87.3%");
}

TablaDatos tabla_grupos(std::size_t grupos) {
    TablaDatos t;
    t.encabezados = {"Grupo", "Valor", "Texto"};
    // Group number i is labelled g(100 + i) and holds the single value i + 1. Starting at 100
    // keeps the labels at three digits for these sizes, so their text order is also their numeric
    // order.
    for (std::size_t i = 0; i < grupos; ++i)
        t.filas.push_back({ValorCelda::texto("g" + std::to_string(100 + i)), ValorCelda::numero(double(i + 1)),
                           ValorCelda::texto("t")});
    return t;
}

TEST(Compilador, TablaAgrupadaAvisos) {
    using A = AgregacionReporte;
    struct Caso {
        Sec::TablaAgrupada bloque;
        std::string mensaje;
    };
    // The grouping column is looked up first, then the value column. A value column of only blanks
    // is treated like an absent one, and absence is an error only for aggregations that need
    // numbers: counting works without it, as the ordering test shows.
    const Caso casos[] = {
        {{"T", "Falta", std::nullopt, A::Conteo, 10, true}, "No existe la columna de agrupación 'Falta'."},
        {{"T", "Grupo", "Otra", A::Suma, 10, true}, "No existe la columna de valor 'Otra'."},
        {{"T", "Grupo", "  ", A::Suma, 10, true}, "Selecciona una columna numérica de valor para esta agregación."},
        {{"T", "Grupo", std::nullopt, A::Maximo, 10, true},
         "Selecciona una columna numérica de valor para esta agregación."},
    };
    for (const Caso& c : casos) {
        // The note after the failing block proves that a notice replaces only its own section and
        // compilation goes on.
        const ReporteCompilado r = compilar(por_defecto_con_bloques({c.bloque, Sec::NotaConclusiones{"Luego", "sigue"}}), tabla_grupos(3));
        ASSERT_EQ(r.secciones.size(), 2u);
        const auto* aviso = std::get_if<SeccionCompilada::Aviso>(&r.secciones[0].variante);
        // An ASSERT, because the next lines dereference the pointer.
        ASSERT_NE(aviso, nullptr) << c.mensaje;
        EXPECT_EQ(aviso->titulo, "T");
        EXPECT_EQ(aviso->mensaje, c.mensaje);
        // The notice keeps the block's title and its place in the contents list.
        EXPECT_EQ(r.indice_contenido, (std::vector<std::string>{"T", "Luego"}));
    }
}

TEST(Compilador, TablaAgrupadaRecorteYTotal) {
    struct Caso {
        std::uint64_t top_n;
        std::size_t esperadas;
    };
    // The requested number of groups is held between 1 and 50: 0 becomes 1 and 80 becomes 50, even
    // though the table has 60 groups.
    const Caso casos[] = {{0, 1}, {1, 1}, {7, 7}, {50, 50}, {80, 50}};
    for (const Caso& c : casos) {
        const ReporteCompilado r = compilar(
            por_defecto_con_bloques({Sec::TablaAgrupada{"T", "Grupo", "Valor", AgregacionReporte::Suma, c.top_n, true}}),
            tabla_grupos(60));
        const auto& s = unica<SeccionCompilada::TablaAgrupada>(r);
        EXPECT_EQ(s.filas.size(), c.esperadas) << c.top_n;
        // The total covers all 60 groups, 1 + 2 + ... + 60 = 1830, whatever number of rows is
        // shown.
        EXPECT_DOUBLE_EQ(s.total, 60.0 * 61.0 / 2.0);
        // Groups go by value from high to low, so the cut keeps the largest: g159 holds 60 and
        // leads even when only one row is left.
        EXPECT_EQ(s.filas.front().etiqueta, "g159");
        EXPECT_EQ(s.etiqueta_valor, "Suma de Valor");
        EXPECT_EQ(s.col_vudiv, "Grupo");
    }
}

TEST(Compilador, TablaAgrupadaOrdenYVacios) {
    TablaDatos t;
    t.encabezados = {"Nombre", "Vacia", "N"};
    // Three names that differ in case or letters, a column with nothing in it, and a value column
    // holding only text.
    for (const char* n : {"ana", "Luis", "Ana"}) t.filas.push_back({ValorCelda::texto(n), ValorCelda::vacia(), ValorCelda::texto("x")});
    const ReporteCompilado r = compilar(
        por_defecto_con_bloques({Sec::TablaAgrupada{"A", "Nombre", std::nullopt, AgregacionReporte::Conteo, 10, false},
                     Sec::TablaAgrupada{"B", "vacia", std::nullopt, AgregacionReporte::Conteo, 10, false},
                     Sec::TablaAgrupada{"C", "Nombre", "N", AgregacionReporte::Promedio, 10, false}}),
        t);
    ASSERT_EQ(r.secciones.size(), 3u);
    const auto& a = std::get<SeccionCompilada::TablaAgrupada>(r.secciones[0].variante);
    ASSERT_EQ(a.filas.size(), 3u);
    // Values are not merged across case, so each of the three groups counts 1. Ties go by the
    // label's bytes, where capitals precede small letters: "Ana", "Luis", "ana".
    EXPECT_EQ(a.filas[0].etiqueta, "Ana");
    EXPECT_EQ(a.filas[1].etiqueta, "Luis");
    EXPECT_EQ(a.filas[2].etiqueta, "ana");
    EXPECT_EQ(a.etiqueta_valor, "Conteo");
    const auto& b = std::get<SeccionCompilada::TablaAgrupada>(r.secciones[1].variante);
    ASSERT_EQ(b.filas.size(), 1u);
    // Empty cells form a group of their own instead of being dropped. The block asks for "vacia"
    // and finds the header "Vacia", so the lookup ignores case here too.
    EXPECT_EQ(b.filas[0].etiqueta, "(Vacío)");
    EXPECT_EQ(b.filas[0].conteo, 3u);
    const auto& c = std::get<SeccionCompilada::TablaAgrupada>(r.secciones[2].variante);
    // A group without numeric values averages to 0, not to NaN from a division by zero, and the
    // section is still a table and not a notice.
    for (const FilaAgrupada& f : c.filas) EXPECT_EQ(f.valor, 0.0);
    EXPECT_EQ(c.etiqueta_valor, "Promedio de N");
}

TEST(Compilador, Calidad) {
    TablaDatos ancha;
    ancha.encabezados.resize(120, "c");
    ancha.filas.push_back(std::vector<ValorCelda>(120, ValorCelda::numero(1)));
    struct Caso {
        std::uint64_t max;
        std::size_t filas;
    };
    // The column limit is held between 1 and 100: 0 gives one row and 500 gives 100, although the
    // table is 120 columns wide.
    for (const Caso& c : {Caso{0, 1}, Caso{5, 5}, Caso{500, 100}}) {
        const auto& s = unica<SeccionCompilada::Calidad>(compilar(por_defecto_con_bloques({Sec::CalidadDeDatos{"Q", c.max}}), ancha));
        EXPECT_EQ(s.filas.size(), c.filas);
    }

    TablaDatos t;
    t.encabezados = {"Num", "Fecha", "Texto", "Nada"};
    // Only the first column has a declared type; the list may be shorter than the headers, and the
    // columns beyond it are reported as "Automático".
    t.tipos_columnas = {tabro::TipoColumna::Moneda};
    // Rows have three cells under four headers, so "Nada" never receives a value and counts as
    // empty in each row.
    t.filas.push_back({ValorCelda::numero(-1500.5), ValorCelda::texto("2024-01-05"), ValorCelda::texto("b")});
    t.filas.push_back({ValorCelda::numero(2), ValorCelda::texto("2023-12-31"), ValorCelda::texto("b")});
    t.filas.push_back({ValorCelda::vacia(), ValorCelda::vacia(), ValorCelda::texto("a")});
    const auto& s = unica<SeccionCompilada::Calidad>(compilar(por_defecto_con_bloques({Sec::CalidadDeDatos{"Q", 24}}), t));
    ASSERT_EQ(s.filas.size(), 4u);
    EXPECT_EQ(s.filas[0].tipo, "Moneda");
    // A numeric column shows its lowest and highest value, here -1500.5 and 2, with commas and two
    // decimals.
    EXPECT_EQ(s.filas[0].rango_top, "-1,500.50 .. 2.00");
    EXPECT_NEAR(s.filas[0].completitud, 200.0 / 3.0, 1e-9);
    EXPECT_EQ(s.filas[0].vacios, 1u);
    EXPECT_EQ(s.filas[1].tipo, "Automático");
    // Dates held as text are given a range too, in date order and not in row order.
    EXPECT_EQ(s.filas[1].rango_top, "2023-12-31 .. 2024-01-05");
    // Other text has no range, so the most frequent value stands in its place with its count: "b"
    // appears twice against one "a".
    EXPECT_EQ(s.filas[2].rango_top, "Frec.: b (2)");
    EXPECT_EQ(s.filas[2].unicos, 2u);
    EXPECT_EQ(s.filas[3].rango_top, "—");
    EXPECT_EQ(s.filas[3].vacios, 3u);
    EXPECT_DOUBLE_EQ(s.filas[3].completitud, 0.0);
}

TEST(Compilador, Muestra) {
    TablaDatos t;
    for (int c = 0; c < 15; ++c) t.encabezados.push_back("c" + std::to_string(c));
    // Each row fills two of the fifteen columns, so the sample must pad the rest.
    for (int f = 0; f < 1000; ++f) t.filas.push_back({ValorCelda::numero(f), ValorCelda::texto("x")});
    {
        // An empty column list means the first columns, at most 10. The 200 rows asked for are
        // held to 120, while the total still tells the table's 1000. Missing cells come out as
        // empty texts, which keeps each row as wide as the headings, and 7.0 is written "7".
        const auto& s = unica<SeccionCompilada::Muestra>(compilar(por_defecto_con_bloques({Sec::MuestraTabular{"M", 200, {}}}), t));
        EXPECT_EQ(s.encabezados.size(), 10u);
        EXPECT_EQ(s.filas.size(), 120u);
        EXPECT_EQ(s.total_filas, 1000u);
        EXPECT_EQ(s.filas[7], (std::vector<std::string>{"7", "x", "", "", "", "", "", "", "", ""}));
    }
    {
        // Zero rows is raised to one. Unknown names are dropped without a notice while some name
        // is valid; repeated names stay repeated, and headings take the table's spelling, so "C1"
        // and "c1" both give "c1".
        const auto& s =
            unica<SeccionCompilada::Muestra>(compilar(por_defecto_con_bloques({Sec::MuestraTabular{"M", 0, {"C1", "zz", "c1"}}}), t));
        EXPECT_EQ(s.encabezados, (std::vector<std::string>{"c1", "c1"}));
        EXPECT_EQ(s.filas.size(), 1u);
    }
    // Names were given but none exists. This is not the empty list: it yields a notice and does
    // not fall back to the first columns.
    const ReporteCompilado r = compilar(por_defecto_con_bloques({Sec::MuestraTabular{"M", 10, {"zz", "yy"}}}), t);
    const auto& aviso = unica<SeccionCompilada::Aviso>(r);
    EXPECT_EQ(aviso.mensaje, "No hay columnas válidas para mostrar en la muestra.");
    EXPECT_EQ(r.indice_contenido, (std::vector<std::string>{"M"}));
}

TEST(Compilador, BloquesLatexYContenido) {
    const ReporteCompilado r = compilar(por_defecto_con_bloques({Sec::BloqueLatex{"Visible", "Hola \\var{filas}", true},
                                                     Sec::BloqueLatex{"  ", "x", true},
                                                     Sec::BloqueLatex{"Sin titulo", "y", false},
                                                     Sec::SaltoPagina{"corte"}, Sec::PortadaYResumen{}}),
                                        tabla_demo());
    // Only a block that shows a title with some text in it enters the contents list. The blank
    // title, the hidden title, the page break and the cover stay out, yet each still gives its
    // section, in template order.
    EXPECT_EQ(r.indice_contenido, (std::vector<std::string>{"Visible"}));
    ASSERT_EQ(r.secciones.size(), 5u);
    const auto& b = std::get<SeccionCompilada::BloqueLatex>(r.secciones[0].variante);
    ASSERT_EQ(b.elementos.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<SeccionCompilada::SaltoPagina>(r.secciones[3].variante));
    EXPECT_EQ(std::get<SeccionCompilada::Portada>(r.secciones[4].variante).fuente, "resultados_comerciales_2026.csv");
    TablaDatos sin_nombre;
    // A blank file name counts as none, so the cover names its source with a fixed text.
    sin_nombre.nombre_archivo = "  ";
    const ReporteCompilado s = compilar(por_defecto_con_bloques({Sec::PortadaYResumen{}}), sin_nombre);
    EXPECT_EQ(unica<SeccionCompilada::Portada>(s).fuente, "Tabla en memoria");
}

TEST(Compilador, ModoCodigoDaUnaSeccion) {
    PlantillaVdss p = PlantillaVdss::predeterminada_por_tipo(EstiloPlantillaReporte::EjecutivoCorporativo,
                                                            tabla_demo());
    // In code mode the whole document becomes one LaTeX section, whatever number of blocks the
    // template holds.
    p.modo_codigo_latex = true;
    p.titulo = "  Mi titulo";
    {
        const ReporteCompilado r = compilar(p, tabla_demo());
        const auto& b = unica<SeccionCompilada::BloqueLatex>(r);
        // The section carries the title as written but does not show it, so the document's own
        // headings are the only visible ones.
        EXPECT_EQ(b.titulo, "  Mi titulo");
        EXPECT_FALSE(b.mostrar_titulo);
        EXPECT_FALSE(b.elementos.empty());
        EXPECT_FALSE(r.indice_contenido.empty());
    }
    p.codigo_latex_documento = "\\section{Uno}\n\\subsection{Dos}\n\\subsubsection{Tres}\nTexto\n";
    const ReporteCompilado r = compilar(p, tabla_demo());
    // Contents go down two levels: the `\subsubsection` becomes an element of the body but not an
    // entry. The four elements are the three headings and the paragraph.
    EXPECT_EQ(r.indice_contenido, (std::vector<std::string>{"Uno", "Dos"}));
    EXPECT_EQ(unica<SeccionCompilada::BloqueLatex>(r).elementos.size(), 4u);
}

}  // namespace
}  // namespace dossa

namespace dossa {
namespace {

// The cache gives what a fresh compilation gives, computes each profile and grouping once
// per table, and starts over for a table with other cells, even one copied from the first.
TEST(CacheCompilacion, ReutilizaSoloSobreLasMismasCeldas) {
    PlantillaVdss p = PlantillaVdss::predeterminada_por_tipo(EstiloPlantillaReporte::AuditoriaCalidad,
                                                             tabla_demo());
    // Adds a grouping to the audit template, so that the cache is certain to meet a grouping over
    // known columns.
    p.bloques.push_back({p.nuevo_id_bloque(), true,
                         {Sec::TablaAgrupada{"Por región", "Region", "Ingreso", AgregacionReporte::Suma, 10, true}}});
    const TablaDatos t = tabla_demo();
    CacheCompilacion cache;
    const ReporteCompilado primero = compilar_reporte(p, t, {}, cache);
    // Comparing whole reports, and not single fields, makes a difference anywhere in a cached
    // result fail the test.
    EXPECT_EQ(primero, compilar(p, t));
    const std::size_t calculos = cache.calculos();
    // Without some work counted here, the unchanged counts expected below would prove nothing.
    EXPECT_GT(calculos, 0u);

    // Typing in the template: nothing is computed again.
    p.titulo = "Otro título";
    EXPECT_EQ(compilar_reporte(p, t, {}, cache), compilar(p, t));
    EXPECT_EQ(cache.calculos(), calculos);

    // A copy shares the blocks: the same cells.
    const TablaDatos copia = t;
    EXPECT_EQ(compilar_reporte(p, copia, {}, cache), compilar(p, copia));
    EXPECT_EQ(cache.calculos(), calculos);

    // One cell written in the copy: another table.
    TablaDatos cambiada = t;
    // `mut` is the writing access to a row. The write must reach only this copy, since `t` is
    // compiled again further down and must give its own figures.
    cambiada.filas.mut(0)[3] = tabro::ValorCelda::numero(1e6);
    const ReporteCompilado otro = compilar_reporte(p, cambiada, {}, cache);
    EXPECT_EQ(otro, compilar(p, cambiada));
    EXPECT_NE(otro, primero);
    EXPECT_GT(cache.calculos(), calculos);

    // Emptying the cache may cost work but must not change a result; the cache last served the
    // changed table, and the report is again that of `t`.
    cache.vaciar();
    EXPECT_EQ(compilar_reporte(p, t, {}, cache), compilar(p, t));

    // The data macros and data tables of code mode take the same profiles and groupings.
    p.modo_codigo_latex = true;
    p.codigo_latex_documento = "Total \\sum{Ingreso}, \\avg{Unidades}\n\\groupby{Region}{Ingreso}[5]\n";
    EXPECT_EQ(compilar_reporte(p, t, {}, cache), compilar(p, t));
    // The count is taken after the first pass in code mode, which may need profiles or groupings
    // not computed before. Only the pass after the added line of plain text must add nothing.
    const std::size_t en_codigo = cache.calculos();
    p.codigo_latex_documento += "Otra línea.\n";
    EXPECT_EQ(compilar_reporte(p, t, {}, cache), compilar(p, t));
    EXPECT_EQ(cache.calculos(), en_codigo);
}

}  // namespace
}  // namespace dossa
