/*
 * Checks how workbook cells become table values, headers and whole tables, and how a table
 * selection becomes tab-separated text. Cells built in memory or read from a test workbook are
 * converted singly, as a header row, or as a range whose first row gives the headers and whose
 * other rows give the data. The last test goes the other way, from a table to text. Results are
 * compared with values written by hand, and the tests share no state.
 */
#include "tabro_core/importacion.hpp"

#include "archivos_prueba.hpp"
#include "celdas_prueba.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tabro;

namespace {

using namespace prueba;

RangoHoja rango(std::size_t ancho, const std::vector<CeldaLibro>& celdas) {
    return RangoHoja::desde_celdas(ancho, celdas);
}

}  // namespace

TEST(CeldaExcelAValor, PorTipo) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Caso {
        CeldaLibro celda;
        ValorCelda valor;
    };
    // Text is trimmed before it is judged: "3.5" becomes a number, "0042" stays text because a
    // number would lose its zeros, and blanks alone give an empty cell. The flag of a date picks
    // the 1904 day count, which starts 1462 days later, so 45322 without it and 43860 with it are
    // the same day. The fraction 8.5/24 is 08:30. A negative date has no calendar form here and
    // stays a number, and ISO dates keep even their blanks.
    const Caso casos[] = {
        {CeldaLibro::vacia(), ValorCelda::vacia()},
        {CeldaLibro::de_entero(-12), N(-12)},
        {CeldaLibro::de_flotante(2.5), N(2.5)},
        {CeldaLibro::de_flotante(kInf), X("inf")},
        {CeldaLibro::de_flotante(-kInf), X("-inf")},
        {CeldaLibro::de_flotante(std::nan("")), X("NaN")},
        {CeldaLibro::de_texto("  0042 "), X("0042")},
        {CeldaLibro::de_texto("3.5"), N(3.5)},
        {CeldaLibro::de_texto("   "), ValorCelda::vacia()},
        {CeldaLibro::de_texto(""), ValorCelda::vacia()},
        {CeldaLibro::de_booleano(true), ValorCelda::booleano(true)},
        {CeldaLibro::de_fecha_hora(45322.0, false), X("2024-01-31")},
        {CeldaLibro::de_fecha_hora(45322.0 + 8.5 / 24, false), X("2024-01-31 08:30:00")},
        {CeldaLibro::de_fecha_hora(43860.0, true), X("2024-01-31")},
        {CeldaLibro::de_fecha_hora(-5.0, false), N(-5.0)},
        {CeldaLibro::de_fecha_hora_iso(" 2024-01-31T10:00:00 "), X(" 2024-01-31T10:00:00 ")},
        {CeldaLibro::de_duracion_iso("PT01H00M00S"), X("PT01H00M00S")},
        {CeldaLibro::de_error(ErrorCeldaLibro::NA), X("#NA")},
        {CeldaLibro::de_error(ErrorCeldaLibro::Div0), X("#Div0")},
        {CeldaLibro::de_error(ErrorCeldaLibro::GettingData), X("#GettingData")},
    };
    for (const auto& c : casos) EXPECT_EQ(celda_excel_a_valor(c.celda), c.valor) << c.valor.a_texto();
    // -0.0 compares equal to 0.0, so the table above could not show that the sign is dropped; only
    // signbit tells them apart.
    ValorCelda cero = celda_excel_a_valor(CeldaLibro::de_flotante(-0.0));
    ASSERT_TRUE(cero.es_numero());
    EXPECT_FALSE(std::signbit(cero.como_numero()));
}

TEST(EncabezadosDesdeFila, TextosRecortadosYNombresPorDefecto) {
    const std::vector<CeldaLibro> fila = {
        CeldaLibro::de_flotante(2024), CeldaLibro::de_texto("  Precio "), CeldaLibro::vacia(),
        CeldaLibro::de_fecha_hora(45322.0, false), CeldaLibro::de_fecha_hora(45322.0 + 8.5 / 24, false),
        CeldaLibro::de_texto("Precio"),
    };
    // The default name takes the column's position counted from 1, and a repeated header is kept
    // as it is, not renumbered.
    EXPECT_EQ(encabezados_desde_fila(fila),
              (std::vector<std::string>{"2024", "Precio", "Columna 3", "2024-01-31", "2024-01-31 08:30:00", "Precio"}));
}

TEST(RangoExcelATabla, VacioYUnaFila) {
    TablaDatos vacia = rango_excel_a_tabla(RangoHoja{}, "libro.xlsx");
    EXPECT_TRUE(vacia.encabezados.empty());
    EXPECT_TRUE(vacia.filas.empty());
    EXPECT_TRUE(vacia.tipos_columnas.empty());
    EXPECT_EQ(vacia.simbolo_moneda, "$");
    EXPECT_EQ(vacia.nombre_archivo, "libro.xlsx");

    // The only row is used up as headers, so no data rows remain, but each column still gets its
    // type entry.
    TablaDatos una = rango_excel_a_tabla(rango(2, {CeldaLibro::de_texto("a"), CeldaLibro::de_texto("b")}), "x");
    EXPECT_EQ(una.encabezados, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(una.filas.empty());
    EXPECT_EQ(una.tipos_columnas, (std::vector<TipoColumna>{TipoColumna::Automatico, TipoColumna::Automatico}));
}

TEST(RangoExcelATabla, FilasCompletasYFilaFinalCorta) {
    RangoHoja r = rango(3, {
        CeldaLibro::de_texto("a"), CeldaLibro::de_texto("a"), CeldaLibro::vacia(),
        CeldaLibro::de_flotante(1), CeldaLibro::de_texto("x"), CeldaLibro::de_booleano(false),
        CeldaLibro::vacia(), CeldaLibro::vacia(), CeldaLibro::vacia(),
        CeldaLibro::de_entero(7),
    });
    // Ten cells at width 3 are a header row, two full rows and a last row with one cell, which is
    // filled up with empty values. The row of empty cells in the middle is kept.
    TablaDatos t = rango_excel_a_tabla(r, "hoja.ods");
    EXPECT_EQ(t.encabezados, (std::vector<std::string>{"a", "a", "Columna 3"}));
    ASSERT_EQ(t.filas.size(), 3u);
    EXPECT_EQ(t.filas[0], (Fila{N(1), X("x"), ValorCelda::booleano(false)}));
    EXPECT_EQ(t.filas[1], (Fila{ValorCelda::vacia(), ValorCelda::vacia(), ValorCelda::vacia()}));
    EXPECT_EQ(t.filas[2], (Fila{N(7), ValorCelda::vacia(), ValorCelda::vacia()}));
    EXPECT_TRUE(t.formulas_columna.empty());
    EXPECT_TRUE(t.formulas_celda.empty());
}

// Rows and cells out of order, and a cell given twice (the last one counts), make the same
// table whether the range is kept or handed over.
TEST(RangoExcelATabla, CeldasDesordenadasDeUnLibro) {
    auto libro = abrir_libro(prueba::hostil("rango_desordenado.xlsx"));
    ASSERT_TRUE(libro) << libro.error();
    auto r = libro->leer_hoja("Hoja");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->fila_inicial, 1u);
    EXPECT_EQ(r->columna_inicial, 1u);
    EXPECT_EQ(r->celdas_guardadas(), 5u);
    // The copy must be converted first, because handing the range over leaves it empty.
    TablaDatos guardado = rango_excel_a_tabla(*r, "d.xlsx");
    TablaDatos entregado = rango_excel_a_tabla(std::move(*r), "d.xlsx");
    EXPECT_TRUE(r->vacio());
    for (const TablaDatos* t : {&guardado, &entregado}) {
        EXPECT_EQ(t->encabezados, (std::vector<std::string>{"uno", "Columna 2", "dos"}));
        ASSERT_EQ(t->filas.size(), 3u);
        const ValorCelda v = ValorCelda::vacia();
        EXPECT_EQ(t->filas[0], (Fila{v, N(2), v}));
        EXPECT_EQ(t->filas[1], (Fila{v, v, v}));
        EXPECT_EQ(t->filas[2], (Fila{N(52), N(53), v}));
    }
}

TEST(CopiarSeleccionTsv, Rectangulo) {
    TablaDatos t;
    t.encabezados = {"A", "B", "C"};
    t.filas = Filas({
        Fila{X("a"), N(1234.5), ValorCelda::booleano(true)},
        Fila{X("x\ty"), X("r\r\nn"), ValorCelda::vacia()},
        Fila{N(1), N(2), X("z")},
        Fila{X("corta")},
    });
    using Sel = std::vector<std::pair<std::size_t, std::size_t>>;
    struct Caso {
        Sel seleccion;
        std::string texto;
    };
    // Pairs are row and column. The text covers the smallest rectangle around the selected cells,
    // and places inside it that are not selected stay empty: {0,0} and {2,2} give three lines of
    // three fields. Cells outside the table are dropped before the rectangle is measured, so {9,9}
    // does not widen it. Each tab, CR or LF within a value turns into one blank, which keeps the
    // fields aligned.
    const Caso casos[] = {
        {{{0, 0}, {2, 2}}, "a\t\t\n\t\t\n\t\tz"},
        {{{1, 0}}, "x y"},
        {{{1, 1}}, "r  n"},
        {{{0, 1}, {0, 2}, {0, 1}}, "1234.5\tVerdadero"},
        {{{3, 0}, {3, 2}}, "corta\t\t"},
        {{{9, 0}, {0, 7}}, ""},
        {{}, ""},
        {{{2, 2}, {2, 0}, {9, 9}}, "1\t\tz"},
    };
    for (const auto& c : casos) EXPECT_EQ(copiar_seleccion_tsv(t, c.seleccion), c.texto);
}
