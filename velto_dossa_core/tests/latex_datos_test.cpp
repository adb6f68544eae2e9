// Velto-TeX data macros and data tables over small tables; the grouped table checked
// against sqlite3 running the same grouping as SQL.
#include "celdas_cortas.hpp"
#include "latex_describir.hpp"

#include "velto_dossa_core/latex.hpp"

#include "tabro_core/celda.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_engine/evaluador.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"
#include "tablas_prueba.hpp"

namespace dossa {
namespace {

using prueba::describir;
using tabro::ValorCelda;

using prueba::n;
using prueba::t;

// Takes its arguments by value and moves them on, then runs normalizar() before handing the table
// out. The tests get their small tables through here, except the fixture's `grande` and `vacia`,
// which are built without this step. The default name is the text the \var{archivo} case expects.
TablaDatos tabla_con(std::vector<std::string> encabezados, std::vector<tabro::Fila> filas, std::string nombre = "ventas.csv") {
    TablaDatos d = ::prueba::tabla(std::move(nombre), std::move(encabezados), std::move(filas));
    d.normalizar();
    return d;
}

// 30 rows over 12 regions R00..R11 (R00 to R05 three times, the others twice), sales of
// 1000 to 30000.
TablaDatos ventas() {
    std::vector<tabro::Fila> filas;
    for (int i = 0; i < 30; ++i) {
        // The two digits come from i % 12, so i = 11 gives "R11" and i = 12 starts again at "R00".
        // The closing 0 ends the string that t() reads.
        char region[4] = {'R', static_cast<char>('0' + (i % 12) / 10), static_cast<char>('0' + (i % 12) % 10), 0};
        // The amounts add up to 465,000 with a mean of 15,500, which the \sum, \avg and \fx cases
        // expect. R05 gets i = 5, 17 and 29, that is 6,000 + 18,000 + 30,000 = 54,000, or 11.6% of
        // the total.
        filas.push_back({t(region), n((i + 1) * 1000.0), t("x")});
    }
    return tabla_con({"Region", "Ventas", "Nota"}, std::move(filas));
}

// Larger than what \table shows in both directions: 100 rows against the 80 expected for "[500]",
// and 20 columns against the 8 expected in the output.
TablaDatos ancha() {
    std::vector<std::string> enc;
    for (int c = 0; c < 20; ++c) enc.push_back("C" + std::to_string(c));
    std::vector<tabro::Fila> filas;
    for (int f = 0; f < 100; ++f) {
        tabro::Fila fila;
        // The value encodes its position, so a misplaced cell shows up in the expected text: row
        // 1, column 2 is 102.5.
        for (int c = 0; c < 20; ++c) fila.push_back(n(f * 100 + c + 0.5));
        filas.push_back(std::move(fila));
    }
    filas[0].resize(3);  // a short row: its missing cells show empty
    return tabla_con(std::move(enc), std::move(filas));
}

// std::get throws if the element is not a table, and at() throws if the row does not exist, so a
// wrong result fails the test instead of reading out of bounds.
std::string celdas_de(const ElementoLatex& e, std::size_t fila) {
    const auto& tabla = std::get<ElementoLatex::Tabla>(e.variante);
    return prueba::unir(tabla.filas.at(fila), ";");
}

std::size_t filas_de(const ElementoLatex& e) { return std::get<ElementoLatex::Tabla>(e.variante).filas.size(); }

// GoogleTest builds a new fixture for each TEST_F, so the tables start the same in every test.
struct Fixture : ::testing::Test {
    // Each field holds a different text, so a macro that reads the wrong field is noticed. The
    // subtitle keeps its outer spaces because the expected expansion keeps them too.
    PlantillaVdss plantilla = [] {
        PlantillaVdss p;
        p.titulo = "Informe Q1";
        p.subtitulo = " Sub ";
        p.organizacion = "Vudiv";
        p.autor = "Ana";
        p.pie_pagina = "Pie";
        p.estilo_doc.etiqueta_clasificacion = "Confidencial";
        return p;
    }();
    tabro::TablasEnlazadas enlaces;
    TablaDatos tventas = ventas();
    TablaDatos tancha = ancha();
    // Ten rows, of which seven hold text and three hold nothing: one row without cells and two
    // with an empty cell. Hence \count gives 7 while the numeric macros give N/D. The name made
    // only of spaces leads to "Tabla activa" for \var{origen}.
    TablaDatos montos = tabla_con({"Monto"}, {{t("a")}, {t("b")}, {}, {t("c")}, {ValorCelda{}}, {t("d")}, {t("e")},
                                              {t("f")}, {ValorCelda{}}, {t("g")}},
                                  "   ");
    // Only its size matters: 12,345 rows check the thousands separator, and twelve columns sharing
    // the header "X" must still count as 12.
    TablaDatos grande = TablaDatos::con_filas_vacias("g.csv", std::vector<std::string>(12, "X"), 12345,
                                                     tabro::TipoColumna::Automatico, "$");
    TablaDatos vacia;
    // An empty text, a blank text and an empty cell must fall into one group "(Vacío)" of 3 rows.
    // All sales are 0, so the percentage has a zero total and must still read 0.0%.
    TablaDatos vacios = tabla_con({"Region", "Ventas"}, {{t(""), n(0)}, {t("  "), n(0)}, {ValorCelda{}, n(0)},
                                                         {t("Norte"), n(0)}});

    // The default 87.26 has two decimals so that the expected "87.3%" also proves the rounding to
    // one.
    std::string expandir(const std::string& texto, const TablaDatos& tabla, double completitud = 87.26) {
        return expandir_macros_datos(texto, plantilla, tabla, enlaces, completitud);
    }
};

TEST_F(Fixture, EjemplosDeMacrosYTablasDeDatos) {
    struct Caso {
        const TablaDatos* tabla;
        std::string entrada;
        // Usually the exact text, with three special forms read by the loop below: "N filas"
        // compares only the row count, "nada" means \groupby returned no element, and "[Error fx:
        // " compares only the start and end of the message.
        std::string esperado;
    };
    // Unknown or malformed \var macros stay in the text as written, whereas an unknown column in
    // \avg gives a bracketed notice. In \groupby an unknown grouping column gives a warning box,
    // but an unknown value column such as "Ventsa" falls back to counting rows.
    const Caso casos[] = {
        {&tventas, "\\var{TITULO}", "Informe Q1"},
        {&tventas, "\\var{ titulo }", "Informe Q1"},
        {&tventas, "\\var{Título}", "\\var{Título}"},
        {&tventas, "\\var {autor}", "Ana"},
        {&tventas, "fin \\var", "fin \\var"},
        {&tventas, "\\var{subtitulo}|\\var{org}|\\var{pie}|\\var{clasificacion}|\\var{archivo}",
         " Sub |Vudiv|Pie|Confidencial|ventas.csv"},
        {&montos, "\\var{origen}", "Tabla activa"},
        {&grande, "\\var{filas} \\var{registros} \\var{columnas}", "12,345 12,345 12"},
        {&tventas, "\\var{completitud}", "87.3%"},
        {&tventas, "\\var{Total}", "\\var{Total}"},
        {&montos, "\\sum{Monto}|\\avg{Monto}|\\min{Monto}|\\max{Monto}", "N/D|N/D|N/D|N/D"},
        {&montos, "\\count{Monto}", "7"},
        {&tventas, "\\avg{NoExiste}", "[Columna 'NoExiste' no hallada]"},
        {&tventas, "\\sum{ventas} \\avg{Ventas} \\min{Ventas} \\max{Ventas}",
         "465,000.00 15,500.00 1,000.00 30,000.00"},
        {&tventas, "\\fx{=SUMA([Ventas])}", "465,000.00"},
        {&tventas, "\\fx{SUMA([Ventas]) / 0}", "[Error fx: "},
        {&tventas, "\\fx{=SUMA(}", "[Error fx: "},
        {&tventas, "\\fx{MAYUS(\"ab\")} \\fx{1/4}", "AB 0.25"},
        {&tventas, "\\var{titulo", "\\var{titulo"},
        {&tventas, "\\var x{titulo}", "\\var x{titulo}"},
        {&tventas, "\\variable{titulo} \\Var{titulo}", "\\variable{titulo} \\Var{titulo}"},
        {&tventas, "\\var{ti\\}tulo}", "\\var{ti}tulo}"},
        {&tventas, "\\textbf{\\var{autor}}", "\\textbf{Ana}"},
        {&tventas, "\\table", "12 filas"},
        {&tventas, "\\table[0]", "1 filas"},
        {&tancha, "\\table[500]", "80 filas"},
        {&tventas, "\\table[x]", "12 filas"},
        {&tventas, "\\tablero", "12 filas"},
        {&tancha, "\\table[2]", "Tabla(C0;C1;C2;C3;C4;C5;C6;C7/0.50;1.50;2.50;;;;;/100.50;101.50;102.50;103.50;104.50;105.50;106.50;107.50)"},
        {&vacia, "\\table", "Tabla(Tabla/Sin datos disponibles)"},
        {&tventas, "\\groupby{Region}[3]", "Tabla(Region;Reg.;Conteo;%/R00;3;3.00;10.0%/R01;3;3.00;10.0%/R02;3;3.00;10.0%)"},
        {&tventas, "\\groupby{Region}", "10 filas"},
        {&tventas, "\\groupby{Region}{Ventas}[3]",
         "Tabla(Region;Reg.;Suma de Ventas;%/R05;3;54,000.00;11.6%/R04;3;51,000.00;11.0%/R03;3;48,000.00;10.3%)"},
        {&tventas, "\\groupby{ region }{Ventsa}[1]", "Tabla( region ;Reg.;Conteo;%/R00;3;3.00;10.0%)"},
        {&tventas, "\\groupby{Region}{Nota}[1]", "Tabla(Region;Reg.;Suma de Nota;%/R00;0;0.00;0.0%)"},
        {&tventas, "\\groupby{Region}{*}[1]", "Tabla(Region;Reg.;Conteo;%/R00;3;3.00;10.0%)"},
        {&tventas, "\\groupby{Regoin}", "Destacado(Advertencia|Tabla \\groupby|No existe la columna 'Regoin'.)"},
        {&tventas, "\\groupby{Region}{Ventas", "nada"},
        {&tventas, "\\groupby{Region", "nada"},
        {&tventas, "\\groupby Region", "nada"},
        {&vacios, "\\groupby{Region}{Ventas}", "Tabla(Region;Reg.;Suma de Ventas;%/(Vacío);3;0.00;0.0%/Norte;1;0.00;0.0%)"},
    };
    for (const Caso& c : casos) {
        std::string obtenido;
        // The command is chosen by prefix, so "\tablero" also goes to comando_table and is
        // expected to give the default 12 rows.
        if (c.entrada.starts_with("\\table")) {
            const ElementoLatex e = comando_table(c.entrada, *c.tabla);
            obtenido = c.esperado.ends_with(" filas") ? std::to_string(filas_de(e)) + " filas" : describir(e);
        } else if (c.entrada.starts_with("\\groupby")) {
            const auto e = comando_groupby(c.entrada, *c.tabla);
            // The empty result is tested first because both other branches dereference `e`.
            obtenido = !e ? "nada" : c.esperado.ends_with(" filas") ? std::to_string(filas_de(*e)) + " filas" : describir(*e);
        } else {
            obtenido = expandir(c.entrada, *c.tabla);
        }
        if (c.esperado == "[Error fx: ") {
            // The prefix has 11 characters and the closing bracket makes 12, so a size above 12
            // requires some message between them. Its wording is left open.
            EXPECT_TRUE(obtenido.starts_with("[Error fx: ") && obtenido.ends_with("]") && obtenido.size() > 12)
                << c.entrada << " -> " << obtenido;
        } else {
            EXPECT_EQ(obtenido, c.esperado) << c.entrada;
        }
    }
    EXPECT_EQ(expandir("\\var{completitud}", tventas, 100), "100.0%");
    // Index 11 is the last of the 12 default rows. It holds i = 11, so region R11 and 12 * 1000,
    // shown without decimals or thousands separator.
    EXPECT_EQ(celdas_de(comando_table("\\table", tventas), 11), "R11;12000;x");
}

// "[N]" is an optional "+" and decimal digits held in 64 bits; anything else is the default.
TEST_F(Fixture, ArgumentosEnterosDeTablas) {
    // 18446744073709551615 is the largest 64-bit value and the next number must give nullopt
    // instead of wrapping round to 0. Only ASCII digits count. The reader itself rejects a leading
    // space, although "\table[ 7 ]" below is expected to give 7 rows.
    const std::pair<std::string, std::optional<std::uint64_t>> lecturas[] = {
        {"0", 0},
        {"+5", 5},
        {"007", 7},
        {"18446744073709551615", 18446744073709551615u},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"-3", std::nullopt},
        {"++5", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"7a", std::nullopt},
        {"1e3", std::nullopt},
        {"٣", std::nullopt},
        {" 7", std::nullopt},
    };
    for (const auto& [texto, valor] : lecturas) EXPECT_EQ(leer_natural_argumento(texto), valor) << texto;

    // With 100 rows available, the result tells the cases apart: 80 is the upper limit applied to
    // a readable number, 12 the default when the argument is unreadable or its bracket is not
    // closed.
    const std::pair<std::string, std::size_t> tablas[] = {
        {"\\table[+5]", 5},   {"\\table[ 7 ]", 7},  {"\\table[18446744073709551615]", 80},
        {"\\table[18446744073709551616]", 12}, {"\\table[-3]", 12}, {"\\table[]", 12},
        {"\\table[5", 12},   {"\\table [3] resto", 3},
    };
    for (const auto& [linea, filas] : tablas) EXPECT_EQ(filas_de(comando_table(linea, tancha)), filas) << linea;

    // ventas() has 12 regions, so 12 means every group was kept and 10 means the default was used.
    // A request for 0 still gives one row, and the largest 64-bit value gives all twelve, while a
    // number beyond 64 bits goes back to the default.
    const std::pair<std::string, std::size_t> grupos[] = {
        {"\\groupby{Region}[+2]", 2},
        {"\\groupby{Region}{}[0]", 1},
        {"\\groupby{Region}{-}[99999999999999999999]", 10},
        {"\\groupby{Region}[18446744073709551615]", 12},
        {"\\groupby{Region} [ 4 ] x", 4},
        {"\\groupby{Region}[4", 10},
        {"\\groupby{Region}x[4]", 10},
    };
    for (const auto& [linea, filas] : grupos) {
        const auto e = comando_groupby(linea, tventas);
        // ASSERT ends the test here, since the next line dereferences the optional.
        ASSERT_TRUE(e) << linea;
        EXPECT_EQ(filas_de(*e), filas) << linea;
    }
}

// ---- checked against sqlite3 ------------------------------------------------------------------

std::string sql_texto(std::string_view s) {
    std::string r = "'";
    // A quote inside an SQL literal is written twice: O'Higgins becomes 'O''Higgins'.
    for (const char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

// The rows sqlite3 prints for `consulta` over the table t(Region, Ventas) holding the cells:
// keys as text, values as numbers or text, empty cells as NULL. Fields and rows split by the
// ASCII unit and record separators.
std::vector<std::vector<std::string>> sqlite(const TablaDatos& tabla, const std::string& consulta) {
    const ::prueba::CarpetaPrueba dir("velto_groupby");
    const auto guion = dir / "consulta.sql";
    {
        // The inner block closes the stream, and so flushes the script to disk, before sqlite3 is
        // started on it.
        std::ofstream f(guion, std::ios::binary);
        // The columns have no declared type, so sqlite3 converts nothing on insertion: text stays
        // text and numbers stay numbers. The typeof() test in the second query depends on this.
        f << "CREATE TABLE t(Region, Ventas);\n";
        for (std::size_t i = 0; i < tabla.filas.size(); ++i) {
            f << "INSERT INTO t VALUES(";
            for (std::size_t c = 0; c < 2; ++c) {
                const ValorCelda& v = tabla.celda(i, c);
                f << (c ? ", " : "");
                if (v.es_vacia()) f << "NULL";
                else if (v.es_numero() && c == 1) f << tabro::numero_texto_plano(v.como_numero());
                else f << sql_texto(v.a_texto());
            }
            f << ");\n";
        }
        f << ".mode ascii\n" << consulta << ";\n";
    }
    ::prueba::OpcionesOrden o;
    o.entrada = guion;
    o.con_errores = false;
    const std::string salida = ::prueba::ejecutar({"/usr/bin/sqlite3", "-batch", "-noheader", ":memory:"}, o).texto;
    std::vector<std::vector<std::string>> filas;
    std::size_t i = 0;
    while (i < salida.size()) {
        std::size_t fin = salida.find('\x1e', i);
        // Accepts a last row that has no record separator after it.
        if (fin == std::string::npos) fin = salida.size();
        std::vector<std::string> campos;
        std::size_t a = i;
        for (;;) {
            const std::size_t b = salida.find('\x1f', a);
            // A unit separator found beyond `fin` belongs to a later row, so the field being read
            // is the last of this one. Empty fields, which is how NULL is printed, are kept as
            // empty strings and the positions do not shift.
            if (b == std::string::npos || b > fin) {
                campos.push_back(salida.substr(a, fin - a));
                break;
            }
            campos.push_back(salida.substr(a, b - a));
            a = b + 1;
        }
        filas.push_back(std::move(campos));
        // Skips the record separator. If it was the last character, `i` reaches the end and no
        // empty row is added.
        i = fin + 1;
    }
    return filas;
}

// The rows "\groupby" should give from sqlite's groups (text, count, sum) and grand total.
std::vector<std::vector<std::string>> esperadas(const std::vector<std::vector<std::string>>& grupos, double total,
                                                std::size_t n) {
    std::vector<std::vector<std::string>> r;
    // A total that is practically zero is replaced by 1, so the percentages come out as 0.0%
    // instead of dividing by zero.
    const double base = std::fabs(total) > 1e-12 ? total : 1.0;
    // The groups must arrive already sorted by the query, because this only keeps the first `n`.
    for (std::size_t i = 0; i < grupos.size() && i < n; ++i) {
        const double suma = std::strtod(grupos[i].at(2).c_str(), nullptr);
        // The percentage is taken from the grand total, not from the rows shown. Adding 0.0 turns
        // a negative zero, as from 0 / -3, into a plain zero, so no "-0.0%" is expected.
        r.push_back({grupos[i][0], grupos[i][1], tabro::formatear_numero_miles(suma, 2),
                     tabro::numero_fijo(suma / base * 100.0 + 0.0, 1) + "%"});
    }
    return r;
}

// The sample table the designer loads, with its income column as "Ventas".
TablaDatos demo() {
    // Ten rows in five regions, with a total of 43,150. Occidente leads with 5,220 + 3,140 + 3,980
    // = 12,340, which is 28.6%.
    const std::pair<const char*, double> filas[] = {
        {"Centro", 7560}, {"Norte", 6190}, {"Occidente", 5220}, {"Centro", 4030}, {"Bajío", 4120},
        {"Occidente", 3140}, {"Occidente", 3980}, {"Bajío", 3240}, {"Norte", 2890}, {"Sur", 2780},
    };
    std::vector<tabro::Fila> v;
    for (const auto& [region, ventas] : filas) v.push_back({t(region), n(ventas)});
    return tabla_con({"Region", "Ventas"}, std::move(v), "resultados_comerciales_2026.csv");
}

TEST(GroupbyContraSqlite, DemoIgualQueGroupBy) {
    // GTEST_SKIP leaves the test at once, so a machine without sqlite3 reports it as skipped, not
    // failed.
    if (!std::filesystem::exists("/usr/bin/sqlite3")) GTEST_SKIP() << "sqlite3 no instalado";
    const TablaDatos tabla = demo();
    // The numbers in GROUP BY and ORDER BY are positions in the SELECT list: largest sum first,
    // then region. Every sale here is a number, so plain COUNT and SUM are enough.
    const auto grupos =
        sqlite(tabla, "SELECT Region, COUNT(Ventas), SUM(Ventas) FROM t GROUP BY 1 ORDER BY 3 DESC, 1");
    const auto total = sqlite(tabla, "SELECT TOTAL(Ventas) FROM t");
    ASSERT_EQ(grupos.size(), 5u);
    // Asking for 3 of the 5 groups checks the cut as well as the order: Occidente, Centro and
    // Norte remain, with percentages still over all five.
    const auto e = comando_groupby("\\groupby{Region}{Ventas}[3]", tabla);
    ASSERT_TRUE(e);
    // This `t` hides the cell helper t() for the rest of the test.
    const auto& t = std::get<ElementoLatex::Tabla>(e->variante);
    EXPECT_EQ(t.encabezados, (std::vector<std::string>{"Region", "Reg.", "Suma de Ventas", "%"}));
    EXPECT_EQ(t.filas, esperadas(grupos, std::strtod(total.at(0).at(0).c_str(), nullptr), 3));
}

// Where the grouping of reports is not SQL's, the query says it: empty and blank keys are
// one group "(Vacío)", only numbers are counted and summed, ties go by the key's bytes.
TEST(GroupbyContraSqlite, ReglasPropiasEscritasEnSql) {
    if (!std::filesystem::exists("/usr/bin/sqlite3")) GTEST_SKIP() << "sqlite3 no instalado";
    // Five keys tie at 10: Este, Norte, Zeta, Árbol and Ñandú in byte order, since accented
    // capitals start with a higher byte in UTF-8. "(Vacío)" and Sur tie at 7.5. "Norte" and
    // "norte" are separate groups, and Oeste has no number at all.
    const TablaDatos tabla = tabla_con(
        {"Region", "Ventas"},
        {{t("Norte"), n(10)}, {t(""), n(5)}, {ValorCelda{}, n(2.5)}, {t("  "), t("doce")}, {t("Sur"), n(7.5)},
         {t("Este"), n(10)}, {t("Sur"), ValorCelda{}}, {t("Ñandú"), n(10)}, {t("norte"), n(-3)}, {n(7), n(1)},
         {t("Oeste"), t("x")}, {t("Este"), n(0)}, {t("Árbol"), n(10)}, {t("Zeta"), n(10)}});
    // The blank keys are replaced inside the selected expression, so GROUP BY 1 sees one common
    // key and joins them. Space, tab, line feed and carriage return count as blank.
    const std::string clave =
        "CASE WHEN Region IS NULL OR trim(Region, ' ' || char(9) || char(10) || char(13)) = '' "
        "THEN '(Vacío)' ELSE Region END";
    // Without an ELSE the CASE gives NULL for text and empty cells, which COUNT and TOTAL skip.
    // The blank group therefore has three rows but a count of 2 and a sum of 7.5.
    const std::string numero = "CASE WHEN typeof(Ventas) IN ('integer', 'real') THEN Ventas END";
    // TOTAL gives 0.0 for a group without numbers, where SUM would give NULL. NULL sorts lowest in
    // sqlite3, so with SUM the group Oeste would drop below norte and its -3.
    const auto grupos = sqlite(tabla, "SELECT " + clave + ", COUNT(" + numero + "), TOTAL(" + numero +
                                          ") FROM t GROUP BY 1 ORDER BY 3 DESC, 1");
    const auto total = sqlite(tabla, "SELECT TOTAL(" + numero + ") FROM t");
    ASSERT_EQ(grupos.size(), 10u);
    // A limit of 4 cuts inside the five-way tie and leaves out Ñandú, so the tie order decides the
    // result. A limit of 50 exceeds the ten groups and must return them all.
    for (const std::size_t n : {std::size_t{4}, std::size_t{50}}) {
        const auto e = comando_groupby("\\groupby{Region}{Ventas}[" + std::to_string(n) + "]", tabla);
        ASSERT_TRUE(e);
        EXPECT_EQ(std::get<ElementoLatex::Tabla>(e->variante).filas,
                  esperadas(grupos, std::strtod(total.at(0).at(0).c_str(), nullptr), n));
    }
}

}  // namespace
}  // namespace dossa
