// The SQL dump: its exact text, literals, batches, and dumps read back by this engine and
// by sqlite3.
#include "velto_sulko_core/volcado_sql.hpp"

#include "arbol_sql.hpp"
#include "herramientas.hpp"
#include "velto_sulko_core/proyecto_vslk.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sulko {
namespace {

using namespace prueba;

// Expected first line of a dump, kept apart so that the cases below spell out just the text that
// follows it.
constexpr std::string_view kCabecera = "-- Exportación SQL generada por Velto Sulko (Vudiv Velto S.A. de C.V.)\n";

// Pins the whole layout: a quote inside a text is doubled, 12 is written without decimals although
// its column is REAL, and a blank line closes both the CREATE and the INSERT.
TEST(VolcadoSql, EjemploCompleto) {
    const TablaDatos t = tabla("ventas", {"producto", "monto"}, {{T("Tornillo"), N(12)}, {T("O'Brien"), N(3.5)}},
                               {TipoColumna::Texto, TipoColumna::Moneda});
    EXPECT_EQ(exportar_volcado_sql("ventas", t),
              std::string(kCabecera) +
                  "CREATE TABLE IF NOT EXISTS \"ventas\" (\n"
                  "  \"producto\" TEXT,\n"
                  "  \"monto\" REAL\n"
                  ");\n"
                  "\n"
                  "INSERT INTO \"ventas\" (\"producto\", \"monto\") VALUES\n"
                  "  ('Tornillo', 12),\n"
                  "  ('O''Brien', 3.5);\n"
                  "\n");
}

// Numbers are expected in plain decimal form: 1e20 and 1e-7 are written out with no exponent, and
// negative zero loses its sign. NaN and infinity have no number literal in SQL, so they are
// written as quoted texts. The text made of two quotes becomes six: each one doubled, plus the
// enclosing pair.
TEST(VolcadoSql, Literales) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        ValorCelda valor;
        const char* literal;
    } casos[] = {
        {V(), "NULL"},
        {B(true), "TRUE"},
        {B(false), "FALSE"},
        {T(""), "''"},
        {T("O'Brien"), "'O''Brien'"},
        {T("''"), "''''''"},
        {N(2.0), "2"},
        {N(-0.0), "0"},
        {N(-3), "-3"},
        {N(1e15), "1000000000000000"},
        {N(999999999999999.0), "999999999999999"},
        {N(0.25), "0.25"},
        {N(0.1), "0.1"},
        {N(1e20), "100000000000000000000"},
        {N(1e-7), "0.0000001"},
        {N(-1.5e-10), "-0.00000000015"},
        {N(123456.789), "123456.789"},
        {N(std::nan("")), "'NaN'"},
        {N(-inf), "'-inf'"},
    };
    for (const auto& c : casos) EXPECT_EQ(valor_a_literal_sql(c.valor), c.literal) << valor(c.valor);
}

// Builds a table with rows but no headers. The dump then has no columns to write, so even a row
// that holds a value comes out as an empty pair of parentheses.
TablaDatos sin_encabezados(std::vector<tabro::Fila> filas) {
    TablaDatos t;
    for (auto& f : filas) t.filas.push_back(std::move(f));
    return t;
}

// Table names and column names follow different rules. A table name loses its double quotes and
// outer spaces, and falls back to tabla_velto when nothing is left; a column name is kept whole,
// so " d " keeps its spaces. Rows are fitted to the headers: a short one is filled with NULL and a
// long one is cut, so 1, 2, 3, 4 under three columns gives (1, 2, 3). The eighth column has no
// type in the list and is declared TEXT, like an empty Automatico one.
TEST(VolcadoSql, FormasDelTexto) {
    const struct {
        const char* nombre;
        TablaDatos tabla;
        std::string esperado;  // after the header comment
    } casos[] = {
        {"t", tabla("t", {"a", "b"}, {}), "CREATE TABLE IF NOT EXISTS \"t\" (\n  \"a\" TEXT,\n  \"b\" TEXT\n);\n\n"},
        {"  \"\"  ", tabla("t", {"a"}, {}), "CREATE TABLE IF NOT EXISTS \"tabla_velto\" (\n  \"a\" TEXT\n);\n\n"},
        {" ", tabla("t", {"a"}, {}), "CREATE TABLE IF NOT EXISTS \"tabla_velto\" (\n  \"a\" TEXT\n);\n\n"},
        {" mi \"tabla\" ", tabla("t", {"a"}, {}), "CREATE TABLE IF NOT EXISTS \"mi tabla\" (\n  \"a\" TEXT\n);\n\n"},
        {"t", sin_encabezados({{}, {N(1)}}),
         "CREATE TABLE IF NOT EXISTS \"t\" (\n);\n\nINSERT INTO \"t\" () VALUES\n  (),\n  ();\n\n"},
        {"t", tabla("t", {"a", "b", "c"}, {{N(1)}, {N(1), N(2), N(3), N(4)}}),
         "CREATE TABLE IF NOT EXISTS \"t\" (\n  \"a\" INTEGER,\n  \"b\" INTEGER,\n  \"c\" INTEGER\n);\n\n"
         "INSERT INTO \"t\" (\"a\", \"b\", \"c\") VALUES\n  (1, NULL, NULL),\n  (1, 2, 3);\n\n"},
        {"t",
         tabla("t", {"a", "b", "c", "d", "e", "f", "g", "h"}, {},
               {TipoColumna::Automatico, TipoColumna::Texto, TipoColumna::Numero, TipoColumna::Moneda,
                TipoColumna::Porcentaje, TipoColumna::Fecha, TipoColumna::Booleano}),
         "CREATE TABLE IF NOT EXISTS \"t\" (\n  \"a\" TEXT,\n  \"b\" TEXT,\n  \"c\" REAL,\n  \"d\" REAL,\n  \"e\" REAL,\n"
         "  \"f\" DATE,\n  \"g\" BOOLEAN,\n  \"h\" TEXT\n);\n\n"},
        // A name holding a double quote takes brackets, then backticks, so that it reads back.
        {"t", tabla("t", {"a\"b", "c\"]", " d "}, {{T("1"), T("2"), T("3")}}),
         "CREATE TABLE IF NOT EXISTS \"t\" (\n  [a\"b] TEXT,\n  `c\"]` TEXT,\n  \" d \" TEXT\n);\n\n"
         "INSERT INTO \"t\" ([a\"b], `c\"]`, \" d \") VALUES\n  ('1', '2', '3');\n\n"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(exportar_volcado_sql(c.nombre, c.tabla), std::string(kCabecera) + c.esperado) << c.nombre;
    // With a double quote, a closing bracket and a backtick all in the name, neither brackets nor
    // backticks can enclose it, so it goes back to double quotes with the inner one doubled.
    EXPECT_EQ(identificador_sql_delimitado("a\"]`"), "\"a\"\"]`\"");
}

// A column the type table writes as TEXT is declared by what it holds.
TEST(VolcadoSql, ColumnaDeNumerosDeclaradaPorSuContenido) {
    const double inf = std::numeric_limits<double>::infinity();
    // Whole numbers give INTEGER and NULLs do not count against it. One fraction, or a value as
    // large as 1e15, turns the column into REAL; a text, a truth value or an infinity among the
    // numbers leaves it TEXT, as does a column with nothing but NULLs or no rows. Contents also
    // decide for a column typed Texto, whereas Numero and Moneda stay REAL even when all their
    // values are whole.
    const struct {
        std::vector<ValorCelda> valores;
        TipoColumna tipo;
        const char* declarado;
    } casos[] = {
        {{N(1), N(-2), N(0)}, TipoColumna::Automatico, "INTEGER"},
        {{N(1), V(), N(3)}, TipoColumna::Automatico, "INTEGER"},
        {{N(1), N(2.5)}, TipoColumna::Automatico, "REAL"},
        {{N(1), N(1e15)}, TipoColumna::Automatico, "REAL"},
        {{N(7)}, TipoColumna::Texto, "INTEGER"},
        {{N(1), T("2")}, TipoColumna::Automatico, "TEXT"},
        {{N(1), B(true)}, TipoColumna::Automatico, "TEXT"},
        {{N(1), N(inf)}, TipoColumna::Automatico, "TEXT"},
        {{V(), V()}, TipoColumna::Automatico, "TEXT"},
        {{}, TipoColumna::Automatico, "TEXT"},
        {{N(1), N(2)}, TipoColumna::Numero, "REAL"},
        {{N(1), N(2)}, TipoColumna::Moneda, "REAL"},
        {{T("2026-10-02")}, TipoColumna::Fecha, "DATE"},
    };
    for (const auto& c : casos) {
        TablaDatos t = tabla("t", {"x"}, {}, {c.tipo});
        for (const ValorCelda& v : c.valores) t.filas.push_back({v});
        const std::string s = exportar_volcado_sql("t", t);
        // The leading spaces and the line break pin the entire declaration. No comma comes before
        // the break because x is the sole column.
        EXPECT_NE(s.find(std::string("  \"x\" ") + c.declarado + "\n"), std::string::npos) << c.declarado << "\n" << s;
    }
    // A row too short for the column gives NULL there, not a text.
    const TablaDatos corta = tabla("t", {"a", "b"}, {{N(1), N(2)}, {N(3)}});
    // Column b is the last one, so its declaration ends without a comma. Its second row has no
    // cell, and that gap must not turn the column into TEXT.
    EXPECT_NE(exportar_volcado_sql("t", corta).find("  \"b\" INTEGER\n"), std::string::npos);
}

// An imported table of ids and amounts (Automatico columns): sqlite3 compares and sorts
// them as numbers, and this engine reads the same values back.
TEST(VolcadoSql, NumerosSinTipoSeComparanComoNumeros) {
    TablaDatos t = tabla("cuentas", {"id", "saldo", "nombre"}, {});
    // Every tenth balance is NULL, to check that gaps do not spoil the REAL declaration. The
    // largest balance is therefore that of row 149, 149 * 10.25 = 1527.25, since row 150 has none.
    for (int i = 1; i <= 150; ++i)
        t.filas.push_back({N(i), i % 10 == 0 ? V() : N(i * 10.25), T("c" + std::to_string(i))});
    const std::string volcado = exportar_volcado_sql("cuentas", t);

    CarpetaPrueba c;
    // The queries give other answers if the columns are stored as text: just 1 and 10 would come
    // below 100, and the first four ids in order would be 1, 10, 100 and 101.
    const auto ruta = c.escribir("cuentas.sql",
                                 volcado +
                                     "SELECT count(*) FROM cuentas WHERE id < 100;\n"
                                     "SELECT group_concat(id) FROM (SELECT id FROM cuentas ORDER BY id LIMIT 4);\n"
                                     "SELECT max(saldo), typeof(id), typeof(saldo) FROM cuentas;\n"
                                     "SELECT count(*) FROM cuentas WHERE saldo > 1000;\n");
    OpcionesOrden desde_archivo;
    desde_archivo.entrada = ruta;
    const auto s = ejecutar({"sqlite3", "-batch", "-bail", ":memory:"}, desde_archivo);
    EXPECT_EQ(s.codigo, 0) << s.texto;
    // The final 47 counts the balances above 1000. They start at row 98 (1004.5), which leaves 53
    // rows up to 150, less the six multiples of ten that hold NULL.
    EXPECT_EQ(s.texto, "99\n1,2,3,4\n1527.25|integer|real\n"
                       "47\n");

    MapaTablas m;
    const auto r = ejecutar_script_sql(m, volcado);
    ASSERT_TRUE(r) << r.error();
    const TablaDatos& leida = m.at("cuentas");
    // Stops the test on a different row count, because the loop below indexes both tables by the
    // same row.
    ASSERT_EQ(leida.filas.size(), t.filas.size());
    for (std::size_t i = 0; i < t.filas.size(); ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(valor(leida.celda(i, j)), valor(t.celda(i, j))) << i << "," << j;
}

// Row i holds the number i and the text 'f' followed by i, so the row at the edge of a batch can
// be recognised by its content.
TablaDatos tabla_de(std::size_t filas) {
    TablaDatos t = tabla("t", {"n", "txt"}, {}, {TipoColumna::Numero, TipoColumna::Texto});
    for (std::size_t i = 0; i < filas; ++i) t.filas.push_back({N(static_cast<double>(i)), T("f" + std::to_string(i))});
    return t;
}

// The search moves on by one character after a match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t contar(std::string_view texto, std::string_view aguja) {
    std::size_t n = 0;
    for (std::size_t p = texto.find(aguja); p != std::string_view::npos; p = texto.find(aguja, p + 1)) ++n;
    return n;
}

TEST(VolcadoSql, LotesDeDoscientasFilas) {
    // The cases sit on both sides of each limit: 200 rows still fit in one INSERT, and row 201
    // opens a second. An empty table gets no INSERT at all.
    const struct {
        std::size_t filas, inserts;
    } casos[] = {{0, 0}, {1, 1}, {200, 1}, {201, 2}, {400, 2}, {401, 3}};
    for (const auto& c : casos) {
        const std::string s = exportar_volcado_sql("t", tabla_de(c.filas));
        EXPECT_EQ(contar(s, "INSERT INTO"), c.inserts) << c.filas;
        // The CREATE statement ends with the same characters as an INSERT, hence the one extra.
        EXPECT_EQ(contar(s, ");\n\n"), c.inserts + 1) << c.filas;
        // Two spaces before a parenthesis occur just at the start of a row of values; the CREATE
        // and INSERT headings have a single space there.
        EXPECT_EQ(contar(s, "  ("), c.filas) << c.filas;
    }
    const std::string s = exportar_volcado_sql("t", tabla_de(201));
    // Numbering starts at 0, so row 199 is the two hundredth and closes the first statement with a
    // semicolon instead of a comma.
    EXPECT_TRUE(s.ends_with("  (199, 'f199');\n\nINSERT INTO \"t\" (\"n\", \"txt\") VALUES\n  (200, 'f200');\n\n")) << s;
}

// Tables whose dumps both engines must load, each with its awkward names and cells.
std::vector<std::pair<std::string, TablaDatos>> tablas_dificiles() {
    std::vector<std::pair<std::string, TablaDatos>> v;
    // The four names call for brackets, backticks and plain double quotes. The cells add a doubled
    // quote, an empty text, negative zero and numbers that need many digits, and the last row is
    // three cells short.
    v.emplace_back("t", tabla("t", {"a\"b", "c\"]", "x y", "ñ"},
                              {{T("O'Brien"), N(-0.0), B(true), V()}, {T(""), N(1e20), B(false), N(1e-7)}, {N(0.1)}},
                              {TipoColumna::Texto, TipoColumna::Numero, TipoColumna::Booleano, TipoColumna::Moneda}));
    // 450 rows need three INSERT statements of 200, 200 and 50 rows, under a name whose double
    // quotes the dump removes.
    v.emplace_back("mi \"tabla\"", tabla_de(450));
    // The semicolon, the line break and the two dashes are inside a text, where they must neither
    // end the statement nor start a comment.
    v.emplace_back("fechas", tabla("f", {"d", "texto"}, {{T("2026-10-02"), T("a;b\n--c")}}, {TipoColumna::Fecha}));
    return v;
}

TEST(VolcadoSql, SeReleeEnEsteMotor) {
    for (const auto& [nombre, original] : tablas_dificiles()) {
        MapaTablas m;
        const auto r = ejecutar_script_sql(m, exportar_volcado_sql(nombre, original));
        ASSERT_TRUE(r) << nombre << ": " << r.error();
        ASSERT_EQ(m.size(), 1u) << nombre;
        // The table is taken as the sole entry of the map and not looked up by name, because the
        // dump may have changed the name: mi "tabla" is written as mi tabla.
        const TablaDatos& t = m.begin()->second;
        EXPECT_EQ(t.encabezados, original.encabezados) << nombre;
        ASSERT_EQ(t.filas.size(), original.filas.size()) << nombre;
        // The original cell is first converted to the column type that was read back, so the test
        // expects what such a column would hold for that value and not necessarily the cell as it
        // was first given.
        for (std::size_t i = 0; i < t.filas.size(); ++i)
            for (std::size_t j = 0; j < t.encabezados.size(); ++j)
                EXPECT_EQ(valor(t.celda(i, j)), valor(valor_para_columna(original.celda(i, j), t.tipo_columna(j))))
                    << nombre << " " << i << "," << j;
    }
}

// Not all types survive the trip. Numero, Moneda and Porcentaje are all written as REAL and return
// as Numero, and an Automatico column without rows is written as TEXT and returns as Texto.
TEST(VolcadoSql, TiposQueVuelven) {
    const TablaDatos t = tabla("t", {"a", "b", "c", "d", "e", "f", "g"}, {},
                               {TipoColumna::Automatico, TipoColumna::Texto, TipoColumna::Numero, TipoColumna::Moneda,
                                TipoColumna::Porcentaje, TipoColumna::Fecha, TipoColumna::Booleano});
    MapaTablas m;
    ASSERT_TRUE(ejecutar_script_sql(m, exportar_volcado_sql("t", t)));
    EXPECT_EQ(m.at("t").tipos_columnas,
              (std::vector{TipoColumna::Texto, TipoColumna::Texto, TipoColumna::Numero, TipoColumna::Numero,
                           TipoColumna::Numero, TipoColumna::Fecha, TipoColumna::Booleano}));
}

TEST(VolcadoSql, Sqlite3CargaCadaVolcado) {
    CarpetaPrueba c;
    for (const auto& [nombre, t] : tablas_dificiles()) {
        const auto ruta = c.escribir("volcado.sql", exportar_volcado_sql(nombre, t));
        // The first run stops at the first SQL error and gives a failing code. The second starts
        // only if that one succeeds, and loads the dump again with a .tables command added after
        // it; the final code is then that of the second sqlite3.
        const auto r = ejecutar_shell("sqlite3 -batch -bail :memory: < " + citar_shell(ruta.string()) + " && (cat " +
                                      citar_shell(ruta.string()) + "; echo '.tables') | sqlite3 -batch :memory:");
        EXPECT_EQ(r.codigo, 0) << nombre << "\n" << r.texto;
    }
}

TEST(VolcadoSql, DemoIgualEnAmbosMotores) {
    ProyectoVslk p = ProyectoVslk::demo();
    const std::string volcado = exportar_volcado_sql("ventas", p.tablas.at("ventas"));
    // One query runs on both engines, appended to the same dump, so a difference in the totals
    // would point to how the dump was loaded.
    constexpr std::string_view kConsulta = "SELECT count(*), sum(Unidades), sum(Importe) FROM ventas;";

    MapaTablas m;
    const auto r = ejecutar_script_sql(m, volcado + std::string(kConsulta));
    ASSERT_TRUE(r) << r.error();
    ASSERT_TRUE(r->tabla_resultado);
    EXPECT_EQ(filas_de(*r->tabla_resultado), "n:8,n:73,n:74350");

    CarpetaPrueba c;
    const auto ruta = c.escribir("demo.sql", volcado + std::string(kConsulta) + "\n");
    OpcionesOrden desde_volcado;
    desde_volcado.entrada = ruta;
    const auto s = ejecutar({"sqlite3", "-batch", "-bail", ":memory:"}, desde_volcado);
    EXPECT_EQ(s.codigo, 0) << s.texto;
    // Same totals as above, in sqlite3's own notation. The sum of a REAL column is shown with a
    // decimal, 74350.0, while the sum of whole numbers stays 73.
    EXPECT_EQ(s.texto, "8|73|74350.0\n");
}

}  // namespace
}  // namespace sulko
