/*
 * Exercises the editing operations of a table in memory: cells, rows and columns, pasting,
 * filtering, sorting, removing rows, text changes, type conversion and formulas. Tests build a
 * small table with tabla(), call an operation, and compare its return value and the resulting
 * cells, which columna() and claves() turn into lists of texts. Sorting and duplicate removal are
 * also run on seeded random rows against slow, plain reference versions written in the tests. Much
 * of the checking concerns rows shorter than the header and formula keys, which must follow their
 * cells when rows or columns move.
 */
#include "tabro_core/tabla.hpp"

#include "celdas_prueba.hpp"
#include "nucleos_prueba.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tabro;
using T = TipoColumna;

using namespace prueba;

// Normalises after filling, so there is one type per header and tests may write tipos_columnas[0]
// directly. Rows are not widened: a row of one cell under two headers keeps its single cell.
TablaDatos tabla(std::vector<std::string> encabezados, std::vector<Fila> filas) {
    TablaDatos t = TablaDatos::nueva();
    t.encabezados = std::move(encabezados);
    t.filas = Filas(std::move(filas));
    t.normalizar();
    return t;
}

// One column's cells as display texts, "_" for an empty or missing cell.
std::vector<std::string> columna(const TablaDatos& t, std::size_t c) {
    // The kind of a cell is lost in this form: the number 1 and the text "1" both give "1". Tests
    // that care about the kind ask the cell itself.
    std::vector<std::string> r;
    for (std::size_t i = 0; i < t.filas.size(); ++i) {
        const ValorCelda& v = t.celda(i, c);
        r.push_back(v.es_vacia() ? "_" : v.a_texto());
    }
    return r;
}

// Entries come in the map's text order. The formula brings its own equals sign, hence the doubled
// one in expected values such as "0:0==A".
std::vector<std::string> claves(const std::map<std::string, std::string>& m) {
    std::vector<std::string> r;
    for (const auto& [k, v] : m) r.push_back(k + "=" + v);
    return r;
}

using Vs = std::vector<std::string>;

TEST(Tabla, NuevaYNormalizar) {
    TablaDatos t = TablaDatos::nueva();
    EXPECT_EQ(t.simbolo_moneda, "$");
    EXPECT_EQ(simbolo_moneda_por_defecto(), "$");
    t.encabezados = {"a", "b", "c"};
    // One type for three headers: normalizar keeps it and fills the other two with Automatico.
    // Further down, five types are cut back to three.
    t.tipos_columnas = {T::Moneda};
    t.simbolo_moneda = "  ";
    t.normalizar();
    EXPECT_EQ(t.tipos_columnas, (std::vector<T>{T::Moneda, T::Automatico, T::Automatico}));
    EXPECT_EQ(t.simbolo_moneda, "$");
    t.tipos_columnas.resize(5, T::Texto);
    // Only a wholly blank symbol is replaced by the default; blanks around a real one are kept.
    t.simbolo_moneda = " € ";
    t.normalizar();
    EXPECT_EQ(t.tipos_columnas.size(), 3u);
    EXPECT_EQ(t.simbolo_moneda, " € ");
    // Asking beyond the last column gives Automatico instead of failing.
    EXPECT_EQ(t.tipo_columna(7), T::Automatico);
}

TEST(Tabla, EstablecerCeldaExtiendeLaFila) {
    TablaDatos t = tabla({"a", "b", "c", "d", "e"}, {{N(1), N(2)}});
    // The row has two cells and column 4 is set, so the row grows to five. The typed text is read
    // as a value: " 7 " becomes the number 7.
    EXPECT_TRUE(t.establecer_celda(0, 4, " 7 "));
    EXPECT_EQ(t.filas[0].size(), 5u);
    EXPECT_EQ(t.celda(0, 4).como_numero(), 7);
    // Column 5 of five and row 1 of one are both just past the end. The copy shows that a refused
    // call leaves the table untouched.
    TablaDatos antes = t;
    EXPECT_FALSE(t.establecer_celda(0, 5, "x"));
    EXPECT_FALSE(t.establecer_celda(1, 0, "x"));
    EXPECT_EQ(t, antes);
    // The column's type takes part in reading the text: as Moneda, the symbol and the thousands
    // comma are dropped.
    t.tipos_columnas[1] = T::Moneda;
    EXPECT_TRUE(t.establecer_celda(0, 1, "$1,234.50"));
    EXPECT_EQ(t.celda(0, 1).como_numero(), 1234.5);
}

TEST(Tabla, AgregarRenombrarFilasYColumnas) {
    TablaDatos t = TablaDatos::nueva();
    // A blank name is replaced by one made from the position counted from 1, while the returned
    // index counts from 0.
    EXPECT_EQ(t.agregar_columna("  "), 0u);
    EXPECT_EQ(t.encabezados[0], "Columna 1");
    EXPECT_EQ(t.agregar_fila(), 0u);
    EXPECT_EQ(t.filas[0].size(), 1u);
    // A row with no cells beside one that is full. The new column adds one cell to both, so they
    // reach sizes 2 and 1.
    t.filas.push_back(Fila{});
    EXPECT_EQ(t.agregar_columna(" Precio "), 1u);
    EXPECT_EQ(t.encabezados[1], "Precio");
    EXPECT_EQ(t.filas[0].size(), 2u);
    EXPECT_EQ(t.filas[1].size(), 1u);  // a short row stays that much shorter
    EXPECT_EQ(t.tipos_columnas.size(), 2u);
    EXPECT_TRUE(t.renombrar_columna(1, " Costo "));
    EXPECT_EQ(t.encabezados[1], "Costo");
    EXPECT_FALSE(t.renombrar_columna(1, "   "));
    EXPECT_FALSE(t.renombrar_columna(2, "x"));
    EXPECT_EQ(t.encabezados[1], "Costo");
}

// Formula keys are text, "row:column", so deleting a row means rewriting them. With row 1 gone,
// "1:2" disappears and "2:1" becomes "1:1". "+03:4" is read as row 3 and written back in plain
// form as "2:4", the unreadable "x:1" is dropped, and "9:9" moves to "8:9" although the table
// never had that row. Column formulas do not depend on rows and stay.
TEST(Tabla, EliminarFilaReasignaFormulas) {
    TablaDatos t = tabla({"a", "b", "c"}, {{N(0)}, {N(1)}, {N(2)}});
    t.formulas_celda = {{"0:0", "=A"}, {"1:2", "=B"}, {"2:1", "=C"}, {"+03:4", "=D"}, {"x:1", "=E"}, {"9:9", "=F"}};
    t.formulas_columna = {{1, "=COL"}};
    EXPECT_TRUE(t.eliminar_fila(1));
    EXPECT_EQ(claves(t.formulas_celda), (Vs{"0:0==A", "1:1==C", "2:4==D", "8:9==F"}));
    EXPECT_EQ(t.formulas_columna.size(), 1u);
    EXPECT_EQ(columna(t, 0), (Vs{"0", "2"}));
    EXPECT_FALSE(t.eliminar_fila(2));
}

// The same shift for columns, in both maps: the column formula at 2 moves to 1 and "4:3" becomes
// "4:2", while entries of column 0 and the unreadable key go away.
TEST(Tabla, EliminarColumnaReasignaFormulas) {
    TablaDatos t = tabla({"a", "b", "c", "d"}, {{N(0), N(1), N(2), N(3)}, {N(9)}});
    t.tipos_columnas = {T::Texto, T::Numero, T::Moneda, T::Fecha};
    t.formulas_columna = {{0, "=X"}, {2, "=Y"}};
    t.formulas_celda = {{"4:0", "=P"}, {"4:3", "=Q"}, {"1:1", "=R"}, {"bad", "=S"}};
    EXPECT_TRUE(t.eliminar_columna(0));
    EXPECT_EQ(t.encabezados, (Vs{"b", "c", "d"}));
    EXPECT_EQ(t.tipos_columnas, (std::vector<T>{T::Numero, T::Moneda, T::Fecha}));
    EXPECT_EQ(t.filas[0].size(), 3u);
    EXPECT_EQ(t.filas[1].size(), 0u);
    EXPECT_EQ(t.formulas_columna.size(), 1u);
    EXPECT_EQ(t.formulas_columna.at(1), "=Y");
    EXPECT_EQ(claves(t.formulas_celda), (Vs{"1:0==R", "4:2==Q"}));
    // The row has no cell in the deleted column, so it must keep the one it has.
    TablaDatos corta = tabla({"a", "b"}, {{N(1)}});
    EXPECT_TRUE(corta.eliminar_columna(1));
    EXPECT_EQ(corta.filas[0].size(), 1u);
    EXPECT_FALSE(corta.eliminar_columna(1));
}

TEST(Tabla, VaciarCeldas) {
    TablaDatos t = tabla({"a", "b", "c"}, {{N(1), V(), X("x")}, {N(2)}});
    // Only cells that change are counted: (0,0) and (0,2). The others are already empty, missing
    // from a short row, outside the table, or a repeat of a cell emptied earlier in the same call.
    std::vector<std::pair<std::size_t, std::size_t>> celdas = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {5, 0}, {0, 0}};
    EXPECT_EQ(t.vaciar_celdas(celdas), 2u);
    EXPECT_EQ(columna(t, 2), (Vs{"_", "_"}));
    EXPECT_EQ(t.filas[1].size(), 1u);
}

TEST(Tabla, PegarTsv) {
    TablaDatos t = tabla({"a", "b"}, {{V(), V()}});
    // The final line break closes the second line and does not open a third. Three fields are
    // written, and a row is added for the second line.
    EXPECT_EQ(t.pegar_tsv(0, 0, "a\tb\r\nc\r\n"), 3u);
    EXPECT_EQ(t.filas.size(), 2u);
    EXPECT_EQ(columna(t, 0), (Vs{"a", "c"}));
    EXPECT_EQ(columna(t, 1), (Vs{"b", "_"}));
    // A lone carriage return also ends a line. Pasting starts in the last column, so 2 and 3 have
    // nowhere to go and only 1 and 4 count.
    EXPECT_EQ(t.pegar_tsv(0, 1, "1\t2\t3\r4"), 2u);  // the extra fields are ignored
    EXPECT_EQ(columna(t, 1), (Vs{"1", "4"}));
    EXPECT_EQ(t.pegar_tsv(0, 2, "x"), 0u);
    EXPECT_EQ(t.pegar_tsv(0, 0, ""), 0u);
    EXPECT_EQ(t.pegar_tsv(1, 0, "\n"), 1u);  // one empty line empties one cell
    EXPECT_EQ(columna(t, 0), (Vs{"a", "_"}));
    // The row after the largest index would wrap round to 0, so nothing is pasted and no row is
    // added.
    EXPECT_EQ(t.pegar_tsv(std::numeric_limits<std::size_t>::max(), 0, "a\nb"), 0u);
    EXPECT_EQ(t.filas.size(), 2u);

    TablaDatos grande = tabla({"n"}, std::vector<Fila>(10, Fila{V()}));
    std::string texto;
    for (int i = 0; i < 70000; ++i) texto += "1\n";
    // A paste takes at most 50000 lines. Starting at row 10, just past the end, it brings the
    // table to 50010 rows, the last being 50009.
    EXPECT_EQ(grande.pegar_tsv(10, 0, texto), 50000u);
    EXPECT_EQ(grande.filas.size(), 50010u);
    EXPECT_EQ(grande.celda(50009, 0).como_numero(), 1);
}

// The search text is trimmed and letter case is ignored; without a column, a match in either
// column keeps the row. "VERD" finds the boolean of row 0 through its display text "Verdadero".
TEST(Tabla, FiltrarFilas) {
    TablaDatos t = tabla({"a", "b"}, {{B(true), N(2.5)}, {X("Verde"), V()}, {X("rojo")}, {N(10), X("VERDAD")}});
    EXPECT_EQ(t.indices_filas_filtradas(std::nullopt, "  "), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(t.indices_filas_filtradas(std::nullopt, "VERD"), (std::vector<std::size_t>{0, 1, 3}));
    EXPECT_EQ(t.indices_filas_filtradas(0, " verd "), (std::vector<std::size_t>{0, 1}));
    // "2.50" finds the number 2.5 although its plain text is shorter than the query.
    EXPECT_EQ(t.indices_filas_filtradas(1, "2.50"), (std::vector<std::size_t>{0}));
    EXPECT_EQ(t.indices_filas_filtradas(1, "verdad"), (std::vector<std::size_t>{3}));
    EXPECT_EQ(t.indices_filas_filtradas(5, "x"), (std::vector<std::size_t>{}));
}

TEST(Tabla, OrdenarVaciasAlFinalEnAmbosSentidos) {
    struct Caso {
        std::vector<ValorCelda> celdas;
        bool descendente;
        Vs esperado;
    };
    // Numbers come before texts, with NaN after the other numbers, and booleans sort among the
    // texts by their display word. Texts compare without outer blanks or letter case; only when
    // that ties do the raw bytes decide, which is why " verdadero" precedes "Verdadero" and that
    // precedes "verdadero". Descending order turns all this round except the empty cells, which
    // stay last.
    const std::vector<Caso> casos = {
        {{N(1), V(), N(3)}, true, {"3", "1", "_"}},
        {{N(1), V(), N(3)}, false, {"1", "3", "_"}},
        {{N(2), X("b"), V(), X("a")}, true, {"b", "a", "2", "_"}},
        {{N(3), X("b"), B(true), X("A"), N(1)}, false, {"1", "3", "A", "b", "Verdadero"}},
        {{V(), N(std::nan("")), N(-std::numeric_limits<double>::infinity()), N(-0.0), N(0), V()},
         false,
         {"-inf", "0", "0", "NaN", "_", "_"}},
        {{X("verdadero"), B(true), X("Verdadero"), X(" verdadero"), B(false), X("g"), X(" z")},
         false,
         {"Falso", "g", " verdadero", "Verdadero", "Verdadero", "verdadero", " z"}},
    };
    for (const auto& c : casos) {
        std::vector<Fila> filas;
        // Empty cells are given as rows with no cells at all, so a missing cell must sort just
        // like an empty one.
        for (const auto& v : c.celdas) filas.push_back(v.es_vacia() ? Fila{} : Fila{v});
        TablaDatos t = tabla({"a"}, filas);
        EXPECT_TRUE(t.ordenar_por_columna(0, c.descendente));
        EXPECT_EQ(columna(t, 0), c.esperado);
    }
    TablaDatos t = tabla({"a"}, {});
    EXPECT_TRUE(t.ordenar_por_columna(0, false));
    EXPECT_FALSE(t.ordenar_por_columna(1, false));
}

TEST(Tabla, OrdenarEsEstable) {
    std::vector<Fila> filas;
    // The three spellings tie without blanks and letter case, with 1000 rows each. The second cell
    // keeps the original position, which must rise within each spelling. A descending sort made by
    // reversing an ascending one would fail here.
    for (int i = 0; i < 3000; ++i) filas.push_back({X(i % 3 == 0 ? "a" : (i % 3 == 1 ? "A" : " a")), N(i)});
    TablaDatos t = tabla({"k", "i"}, filas);
    ASSERT_TRUE(t.ordenar_por_columna(0, true));
    // Descending: " a" < "A" < "a" by their raw bytes, reversed; equal cells keep their order.
    double anterior = -1;
    std::string grupo = "a";
    for (std::size_t i = 0; i < t.filas.size(); ++i) {
        std::string k(t.celda(i, 0).como_texto());
        if (k != grupo) {
            grupo = k;
            anterior = -1;
        }
        EXPECT_LT(anterior, t.celda(i, 1).como_numero());
        anterior = t.celda(i, 1).como_numero();
    }
    EXPECT_EQ(t.celda(0, 0).como_texto(), "a");
    EXPECT_EQ(t.celda(2999, 0).como_texto(), " a");
}

// The table's sort (keys computed once, a fast integer pass) must give exactly the order
// of a stable sort with the cell comparison, empties last. The large rounds are sorted in
// pieces side by side (keys, runs of equal keys, rows moved), and again held to one core.
TEST(Tabla, OrdenarCoincideConLaComparacionDeCeldas) {
    // A fixed seed, and a generator whose sequence the standard defines, give the same rows on
    // each run, so a failure can be repeated.
    std::mt19937 azar(3);
    // Values chosen near the limits of a key of 8 bytes: texts of exactly 8 and just over, and
    // "ab" beside "ab" with a zero byte, which would look alike if padded with zeros. That text
    // needs its length given, or it would end at the zero. Both zeros and NaN of both signs are
    // here too.
    const std::vector<ValorCelda> muestras = {
        X("abcdefgh"), X("abcdefghi"), X("ABCDEFGHIJ"), X("abcdefghij"), X(" abcdefghij"), X("abcdefgh "),
        X("abc"),      X("ABC"),       X("ab"),         X(std::string("ab\0", 3)), X("ñandú"), X("Ñandú"),
        X("zz"),       X(""),          X("  "),         B(true), B(false), X("verdadero"), X("Falso"),
        N(1),          N(-1),          N(0),            N(-0.0), N(std::nan("")), N(-std::nan("")), N(1e300), V(),
    };
    // One text in three spellings: a single run of equal keys through the whole table.
    const std::vector<ValorCelda> una_racha = {X("a"), X("A"), X(" a")};
    // Hundreds of texts past 8 bytes that share their first 8, accented and in several
    // spellings (blanks around some): a run of mostly distinct texts their whole texts order.
    std::vector<ValorCelda> nombres;
    // Eleven names paired with each other, with and without outer blanks, make 242 texts.
    const char* const partes[] = {"Núñez", "núñez", "NÚÑEZ", "Peña", "PEÑA", "Ángel", "ángel", "Ana", "ana", "Ávila", "Zoë"};
    for (const char* a : partes)
        for (const char* b : partes)
            for (const char* borde : {"", " "}) nombres.push_back(X(std::string(borde) + "Señora de " + a + " " + b));
    for (int ronda = 0; ronda < 10; ++ronda) {
        std::vector<Fila> filas;
        // Long runs of equal keys too; the last rounds are large enough to be sorted in
        // pieces side by side and merged.
        const bool grande = ronda >= 7;
        // Rounds 0 to 6 alternate 3000 and 300 rows of the mixed samples. Rounds 7, 8 and 9 use
        // 140000 rows: the samples, the single run, and the long names.
        const int n = grande ? 140000 : (ronda % 2 ? 300 : 3000);
        const auto& valores = ronda == 8 ? una_racha : ronda == 9 ? nombres : muestras;
        for (int i = 0; i < n; ++i) {
            const ValorCelda& v = valores[azar() % valores.size()];
            // About one row in ten has no cells. The others carry their position in the second
            // column, so two rows with equal keys can still be told apart when swapped.
            filas.push_back(azar() % 10 == 0 ? Fila{} : Fila{v, N(i)});
        }
        for (bool descendente : {false, true}) {
            // The reference sorts row positions, not rows: esperado[k] is the original position of
            // the row that must end at k.
            std::vector<std::size_t> esperado(filas.size());
            for (std::size_t i = 0; i < esperado.size(); ++i) esperado[i] = i;
            auto celda = [&](std::size_t i) { return filas[i].empty() ? V() : filas[i][0]; };
            std::stable_sort(esperado.begin(), esperado.end(), [&](std::size_t a, std::size_t b) {
                ValorCelda ca = celda(a), cb = celda(b);
                // Emptiness is settled before the direction is looked at, so empty cells go last
                // both ways. Two empty cells compare as neither less, which keeps their order and
                // is required of a comparison given to a sort.
                if (ca.es_vacia() != cb.es_vacia()) return cb.es_vacia();
                if (ca.es_vacia()) return false;
                auto c = ca.comparar_para_ordenar(cb);
                return descendente ? c > 0 : c < 0;
            });
            // Rows are matched with misma_clave, under which NaN equals NaN; an ordinary
            // comparison of doubles would reject correctly placed NaN rows.
            auto misma = [](VistaFila a, VistaFila b) {
                if (a.size() != b.size()) return false;
                for (std::size_t i = 0; i < a.size(); ++i)
                    if (!a[i].misma_clave(b[i])) return false;
                return true;
            };
            for (const unsigned nucleos : grande ? std::vector<unsigned>{0, 1} : std::vector<unsigned>{0}) {
                // Stays empty on the pass with 0. Declared outside the if so that the object is
                // still alive while the table is sorted below.
                std::optional<Fijar> fijado;
                if (nucleos) {
                    ASSERT_TRUE(fijado.emplace(nucleos).hecho());
                }
                TablaDatos t = tabla({"v", "i"}, filas);
                ASSERT_TRUE(t.ordenar_por_columna(0, descendente));
                for (std::size_t k = 0; k < esperado.size(); ++k)
                    ASSERT_TRUE(misma(t.filas[k], filas[esperado[k]])) << ronda << " " << nucleos << " " << k;
            }
        }
    }
}

// Cell formulas belong to their rows: every operation that moves or removes rows carries
// them along, so a later recalculation writes into the same record.
TEST(Tabla, LasFormulasDeCeldaSiguenASusFilas) {
    // Five rows with ids 3, 1, empty, 2 and 1. The formula names its record by id and original
    // row, such as "=F2_3" for id 2 in row 3, so a formula left behind or given to another row is
    // visible. Row 2 has none.
    auto preparar = [] {
        TablaDatos t = tabla({"id", "v"}, {{N(3), X("c")}, {N(1), X("a")}, {V(), V()}, {N(2), X("b")}, {N(1), X("a")}});
        for (std::size_t i = 0; i < 5; ++i) {
            if (!t.celda(i, 0).es_vacia())
                t.establecer_formula_celda(i, 1, "=F" + t.celda(i, 0).a_texto() + "_" + std::to_string(i));
        }
        // A key beyond the last row, written straight into the map. Sorting leaves it alone
        // because the number of rows does not change, while removals before it shift it up.
        t.formulas_celda["7:1"] = "=MAS_ALLA";
        t.formulas_columna[0] = "=COL";
        return t;
    };
    // Each remaining row's id must still carry the formula written for that record.
    auto comprobar = [](const TablaDatos& t, const Vs& esperado) {
        // formula_de_celda falls back to the column's formula, but only column 0 has one, so "-"
        // here means the cell in column 1 has no formula.
        Vs r;
        for (std::size_t i = 0; i < t.filas.size(); ++i) {
            auto f = t.formula_de_celda(i, 1);
            r.push_back(t.celda(i, 0).a_texto() + ":" + (f ? std::string(*f) : "-"));
        }
        EXPECT_EQ(r, esperado);
        EXPECT_EQ(t.formulas_columna.at(0), "=COL");
    };

    TablaDatos t = preparar();
    ASSERT_TRUE(t.ordenar_por_columna(0, false));
    comprobar(t, {"1:=F1_1", "1:=F1_4", "2:=F2_3", "3:=F3_0", ":-"});
    EXPECT_EQ(t.formulas_celda.at("7:1"), "=MAS_ALLA");

    t = preparar();
    ASSERT_TRUE(t.ordenar_por_columna(0, true));
    comprobar(t, {"3:=F3_0", "2:=F2_3", "1:=F1_1", "1:=F1_4", ":-"});

    t = preparar();
    // Rows 1 and 4 have equal cells and different formulas. The formulas are not compared: the
    // later row goes and takes its own along, and key "7:1" becomes "6:1".
    EXPECT_EQ(t.quitar_duplicados(), 1u);
    comprobar(t, {"3:=F3_0", "1:=F1_1", ":-", "2:=F2_3"});
    EXPECT_EQ(t.formulas_celda.at("6:1"), "=MAS_ALLA");

    t = preparar();
    EXPECT_EQ(t.quitar_filas_vacias(), 1u);
    comprobar(t, {"3:=F3_0", "1:=F1_1", "2:=F2_3", "1:=F1_4"});

    t = preparar();
    // The list is a set of rows to keep, not a new order: repeats count once and the rows stay in
    // table order. Three rows go, so "7:1" ends at "4:1".
    std::vector<std::size_t> indices = {4, 0, 4};
    EXPECT_EQ(t.conservar_filas(indices), 3u);
    comprobar(t, {"3:=F3_0", "1:=F1_4"});
    EXPECT_EQ(t.formulas_celda.at("4:1"), "=MAS_ALLA");

    t = preparar();
    EXPECT_TRUE(t.eliminar_fila(0));
    comprobar(t, {"1:=F1_1", ":-", "2:=F2_3", "1:=F1_4"});
}

TEST(Tabla, QuitarDuplicadosYVacias) {
    // Three rows repeat an earlier one: 1.0 equals 1, -0.0 equals 0, and NaN equals NaN whatever
    // its sign. "A" differs from "a", and the last row differs from the first by having a third
    // cell, even though it is empty.
    TablaDatos t = tabla({"a", "b"}, {{N(1), X("a")}, {N(1.0), X("a")}, {N(1), X("A")}, {N(-0.0)}, {N(0)},
                                      {N(std::nan("")), V()}, {N(-std::nan("")), V()}, {N(1), X("a"), V()}});
    EXPECT_EQ(t.quitar_duplicados(), 3u);
    EXPECT_EQ(t.filas.size(), 5u);
    EXPECT_EQ(t.filas[1][1].como_texto(), "A");

    // The row of three empty cells and the row with no cells are removed. A row holding a 0 has
    // content and stays.
    TablaDatos v = tabla({"a", "b", "c"}, {{V(), V(), V()}, {}, {V(), N(0)}, {X("")}});
    EXPECT_EQ(v.quitar_filas_vacias(), 2u);
    EXPECT_EQ(v.filas.size(), 2u);
}

TEST(Tabla, QuitarDuplicadosComoLaComparacionFilaAFila) {
    // Few distinct values, so most rows repeat an earlier one; short rows and mixed kinds.
    std::mt19937 azar(7);
    const std::vector<ValorCelda> valores = {N(1), N(1.0), N(2), X("1"), X("a"), X("A"), V(), N(-0.0), N(0)};
    std::vector<Fila> filas;
    for (int i = 0; i < 3000; ++i) {
        Fila f;
        const std::size_t largo = 1 + azar() % 3;
        for (std::size_t k = 0; k < largo; ++k) f.push_back(valores[azar() % valores.size()]);
        filas.push_back(std::move(f));
    }
    // The reference keeps the first of each group of equal rows by comparing with all rows kept so
    // far. Size is compared first, so rows of different length are distinct and the cell loop
    // stays in range.
    std::vector<Fila> esperadas;
    for (const Fila& f : filas) {
        const bool vista = std::any_of(esperadas.begin(), esperadas.end(), [&](const Fila& e) {
            if (e.size() != f.size()) return false;
            for (std::size_t k = 0; k < e.size(); ++k)
                if (!e[k].misma_clave(f[k])) return false;
            return true;
        });
        if (!vista) esperadas.push_back(f);
    }
    TablaDatos t = tabla({"a", "b", "c"}, filas);
    EXPECT_EQ(t.quitar_duplicados(), filas.size() - esperadas.size());
    ASSERT_EQ(t.filas.size(), esperadas.size());
    for (std::size_t i = 0; i < esperadas.size(); ++i) EXPECT_EQ(t.filas[i].a_fila(), esperadas[i]) << i;
}

TEST(Tabla, ConservarFilas) {
    std::vector<Fila> filas;
    for (int i = 0; i < 6; ++i) filas.push_back({N(i)});
    TablaDatos t = tabla({"n"}, filas);
    // Index 99 does not exist and is ignored, and the repeated 4 counts once. Of six rows two
    // stay, hence 4 removed; the empty list then removes the rest.
    std::vector<std::size_t> indices = {4, 0, 4, 99};
    EXPECT_EQ(t.conservar_filas(indices), 4u);
    EXPECT_EQ(columna(t, 0), (Vs{"0", "4"}));
    EXPECT_EQ(t.conservar_filas({}), 2u);
    EXPECT_TRUE(t.filas.empty());
}

TEST(Tabla, TransformarTexto) {
    using TT = TransformacionTexto::Tipo;
    struct Caso {
        TransformacionTexto t;
        TipoColumna tipo;
        std::vector<ValorCelda> celdas;
        std::size_t cambiadas;
        Vs esperado;
    };
    // The count covers only cells whose value changed. Uppercase may lengthen a text (ß gives SS).
    // The result is read again under the column's type: "si" becomes "SI" and then true in a
    // Booleano column, while "ABC" is no boolean and stays text. In lowercase a number is left
    // alone, but a boolean turns into the text "verdadero".
    const std::vector<Caso> casos = {
        {{TT::RecortarEspacios, ""}, T::Texto, {X("  a   b "), X("c"), V()}, 1, {"a b", "c", "_"}},
        {{TT::Titulo, ""}, T::Texto, {X("hOLA  mUNDO"), X("ñandú ÁRBOL")}, 2, {"Hola Mundo", "Ñandú Árbol"}},
        {{TT::Mayusculas, ""}, T::Texto, {X("straße"), X("ABC")}, 1, {"STRASSE", "ABC"}},
        {{TT::Minusculas, ""}, T::Automatico, {X("ÁRBOL"), N(1.5), B(true)}, 2, {"árbol", "1.5", "verdadero"}},
        {{TT::RellenarVacios, ""}, T::Texto, {V(), X("x")}, 0, {"_", "x"}},
        {{TT::RellenarVacios, "0"}, T::Automatico, {V(), X("x"), V()}, 2, {"0", "x", "0"}},
        {{TT::Mayusculas, ""}, T::Booleano, {X("si"), X("abc")}, 2, {"Verdadero", "ABC"}},
    };
    for (const auto& c : casos) {
        std::vector<Fila> filas;
        for (const auto& v : c.celdas) filas.push_back({v});
        TablaDatos t = tabla({"a"}, filas);
        t.tipos_columnas[0] = c.tipo;
        EXPECT_EQ(t.transformar_texto_columna(0, c.t), c.cambiadas);
        EXPECT_EQ(columna(t, 0), c.esperado);
    }
    TablaDatos t = tabla({"a", "b"}, {{X("x")}});
    // Neither call changes a value: column 2 does not exist, and column 1 has only a missing cell.
    EXPECT_EQ(t.transformar_texto_columna(2, {TT::Mayusculas, ""}), 0u);
    EXPECT_EQ(t.transformar_texto_columna(1, {TT::Mayusculas, ""}), 0u);
    EXPECT_EQ(t.filas[0].size(), 2u);  // visited rows are extended
}

TEST(Tabla, ConvertirTipo) {
    TablaDatos t = tabla({"a"}, {{N(1.5)}, {X("1")}, {X("0")}, {B(true)}, {}});
    // With the type list empty, the conversion must restore it before setting the entry of column
    // 0.
    t.tipos_columnas.clear();
    EXPECT_TRUE(t.convertir_tipo_columna(0, T::Texto));
    EXPECT_EQ(t.tipos_columnas, (std::vector<T>{T::Texto}));
    EXPECT_TRUE(t.celda(0, 0).es_texto());
    EXPECT_EQ(t.celda(0, 0).como_texto(), "1.5");
    // The conversions run one after another on the same table, so this one reads the texts left by
    // the previous one: "1" gives true and "0" false.
    EXPECT_TRUE(t.convertir_tipo_columna(0, T::Booleano));
    EXPECT_TRUE(t.celda(1, 0) == B(true));
    EXPECT_TRUE(t.celda(2, 0) == B(false));
    EXPECT_TRUE(t.convertir_tipo_columna(0, T::Numero));
    // A boolean that cannot be read as a number is not lost: it stays as its display text.
    EXPECT_TRUE(t.celda(3, 0) == X("Verdadero"));
    EXPECT_EQ(t.filas[4].size(), 1u);
    EXPECT_FALSE(t.convertir_tipo_columna(1, T::Numero));
}

TEST(Tabla, BuscarYReemplazar) {
    struct Caso {
        std::vector<ValorCelda> celdas;
        TipoColumna tipo;
        std::string buscar, reemplazo;
        bool mayusculas, completa;
        std::size_t cambiadas;
        Vs esperado;
    };
    // Matches are taken from left to right without overlap, so "aaa" with "aa" for "b" gives "ba".
    // Replacing 1 by 1 counts nothing, since no cell changes. The new text is read again under the
    // column's type, so a cell left without text becomes empty. Ignoring case does not make ß
    // match "SS", unlike the uppercase transformation, which produces it.
    const std::vector<Caso> casos = {
        {{X("Casa"), X("ANA"), X("xyz")}, T::Texto, "a", "o", false, false, 2, {"Coso", "oNo", "xyz"}},
        {{X("ANA"), X("ana banana")}, T::Texto, "ana", "X", false, true, 1, {"X", "ana banana"}},
        {{X("ANA"), X("ana")}, T::Texto, "ana", "X", true, true, 1, {"ANA", "X"}},
        {{X("aaa"), X("Aaa")}, T::Texto, "aa", "b", true, false, 2, {"ba", "Ab"}},
        {{N(1), N(11)}, T::Numero, "1", "1", false, false, 0, {"1", "11"}},
        {{X("5"), N(5)}, T::Automatico, "5", "", true, false, 2, {"_", "_"}},
        {{N(15)}, T::Automatico, "1", "2", false, false, 1, {"25"}},
        {{X("ÁRBOL árbol")}, T::Texto, "árbol", "x", false, false, 1, {"x x"}},
        {{X("straße")}, T::Texto, "SS", "x", false, false, 0, {"straße"}},
        {{X("a")}, T::Texto, "ab", "x", false, false, 0, {"a"}},
        {{B(true)}, T::Automatico, "verdadero", "no", false, false, 1, {"no"}},
        {{V()}, T::Automatico, "", "x", false, false, 0, {"_"}},
    };
    for (const auto& c : casos) {
        std::vector<Fila> filas;
        for (const auto& v : c.celdas) filas.push_back({v});
        TablaDatos t = tabla({"a"}, filas);
        t.tipos_columnas[0] = c.tipo;
        EXPECT_EQ(t.buscar_y_reemplazar(std::nullopt, c.buscar, c.reemplazo, c.mayusculas, c.completa), c.cambiadas)
            << c.buscar;
        EXPECT_EQ(columna(t, 0), c.esperado) << c.buscar;
    }
    TablaDatos t = tabla({"a", "b"}, {{X("a"), X("a")}});
    EXPECT_EQ(t.buscar_y_reemplazar(1, "a", "b", true, false), 1u);
    EXPECT_EQ(columna(t, 0), (Vs{"a"}));
    EXPECT_EQ(t.buscar_y_reemplazar(2, "a", "b", true, false), 0u);
}

TEST(Tabla, Formulas) {
    TablaDatos t = tabla({"a", "b", "c"}, {});
    // The table has no rows, yet the formula is stored. Outer blanks are removed, and a missing
    // equals sign is added.
    t.establecer_formula_celda(0, 2, "  SUMA(1)  ");
    EXPECT_EQ(t.formulas_celda.at("0:2"), "=SUMA(1)");
    t.establecer_formula_celda(0, 2, " =A ");
    EXPECT_EQ(t.formulas_celda.at("0:2"), "=A");
    t.establecer_formula_celda(7, 2, "=B");
    t.establecer_formula_celda(2, 0, "=C");
    // Setting a column's formula deletes the cell formulas of that column, here "0:2" and "7:2";
    // "2:0" belongs to another column and remains.
    t.establecer_formula_columna(2, "  X  ");
    EXPECT_EQ(claves(t.formulas_celda), (Vs{"2:0==C"}));
    EXPECT_EQ(t.formulas_columna.at(2), "=X");
    // A cell formula set afterwards takes precedence over the column's, and blanking it makes the
    // column's formula show again.
    t.establecer_formula_celda(1, 2, "=Y");
    EXPECT_EQ(*t.formula_de_celda(1, 2), "=Y");
    EXPECT_EQ(*t.formula_de_celda(5, 2), "=X");
    EXPECT_FALSE(t.formula_de_celda(5, 1));
    t.establecer_formula_celda(1, 2, "   ");
    EXPECT_EQ(*t.formula_de_celda(1, 2), "=X");
    t.establecer_formula_celda(2, 0, std::nullopt);
    EXPECT_TRUE(t.formulas_celda.empty());
    t.establecer_formula_columna(2, std::nullopt);
    EXPECT_TRUE(t.formulas_columna.empty());
    t.formulas_celda = {{"10:0", "=a"}, {"2:0", "=b"}};
    // Keys are ordered as text, so row 10 comes before row 2: going through the map does not
    // follow row order.
    EXPECT_EQ(t.formulas_celda.begin()->first, "10:0");
}

TEST(Tabla, ClavesDeCelda) {
    EXPECT_EQ(clave_formula_celda(3, 12), "3:12");
    using P = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(parsear_clave_celda("3:4"), P(3, 4));
    EXPECT_EQ(parsear_clave_celda("+3:4"), P(3, 4));
    EXPECT_EQ(parsear_clave_celda("3:+4"), P(3, 4));
    EXPECT_EQ(parsear_clave_celda("18446744073709551615:0"), P(std::numeric_limits<std::size_t>::max(), 0));
    // Both parts must be digits with at most one leading plus: no blanks, no minus, no third part.
    // The largest size_t is accepted above, and one more overflows and is refused.
    for (const char* mala : {"3:", ":4", "-1:2", "3:4:5", "a:1", "34", " 3:4", "3 :4", "+:1", "18446744073709551616:0", ""})
        EXPECT_FALSE(parsear_clave_celda(mala)) << mala;
}

TEST(Tabla, IndiceColumna) {
    TablaDatos t = tabla({" Precio ", "precio", "ÁREA", "Nombre"}, {});
    // An exact match wins over an earlier loose one: header 0 also matches without blanks and
    // case, but "precio" is exactly header 1. With no exact match, the first loose one is
    // returned.
    EXPECT_EQ(t.indice_columna("precio"), 1u);
    EXPECT_EQ(t.indice_columna(" Precio"), 0u);
    EXPECT_EQ(t.indice_columna("PRECIO"), 0u);
    EXPECT_EQ(t.indice_columna("área"), 2u);
    EXPECT_EQ(t.indice_columna("nombre "), 3u);
    EXPECT_FALSE(t.indice_columna("Otra"));
}

TEST(ErrorTabla, Mensajes) {
    EXPECT_EQ(ErrorTabla::io("sin permiso").mensaje(), "Error de entrada/salida: sin permiso");
    EXPECT_EQ(ErrorTabla::csv("x").mensaje(), "Error al procesar CSV: x");
    EXPECT_EQ(ErrorTabla::json("y").mensaje(), "Error al procesar JSON: y");
    EXPECT_EQ(ErrorTabla::excel("z").mensaje(), "Error al procesar archivo Excel: z");
    // The version found comes first and the highest supported one second; swapped arguments would
    // still compile and show only in this text.
    EXPECT_EQ(ErrorTabla::version_incompatible(3, 2).mensaje(),
              "Versión de formato incompatible: se encontró v3 y la máxima soportada es v2");
    EXPECT_EQ(ErrorTabla::operacion_invalida("w").mensaje(), "Operación inválida: w");
}

}  // namespace
