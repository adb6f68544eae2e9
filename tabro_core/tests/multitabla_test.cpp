// Append, join and key index; every join kind is also checked against sqlite3.
#include "tabro_core/multitabla.hpp"

#include "tabro_core/numeros.hpp"

#include "celdas_prueba.hpp"
#include "sqlite_prueba.hpp"
#include "tablas_prueba.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>

namespace tabro {
namespace {

using namespace ::prueba;

std::string texto(const ValorCelda& v) { return v.a_texto(); }

// Turns a table into plain text so that a whole result is compared, and printed on failure, in one
// expectation. The cell's type is lost on the way: the number 1 reads as "1" just as the text
// does, and an empty cell reads as "". A test that cares about the type has to look at the cell
// itself.
std::vector<std::vector<std::string>> textos(const TablaDatos& t) {
    std::vector<std::vector<std::string>> r;
    for (const VistaFila& f : t.filas) {
        std::vector<std::string> fila;
        for (const ValorCelda& c : f) fila.push_back(texto(c));
        r.push_back(std::move(fila));
    }
    return r;
}

// The rules of the key text that the index and the joins rest on: blanks at both ends go, Unicode
// ones included, and letters are folded to lower case beyond ASCII. An empty or blank cell and a
// number that is not finite have no key at all, which is not the same as having an empty one.
TEST(TextoClave, Casos) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        ValorCelda valor;
        std::optional<std::string> esperado;
    };
    // Numbers are written out as plain decimals, so 1e21 becomes a 1 with 21 zeros and not
    // exponent notation, and both zeros share the key "0".
    const Caso casos[] = {
        {X(" abc "), "abc"},
        {X("ABC"), "abc"},
        {X("\u00a0ÁRBOL\u3000"), "árbol"},
        {X("STRASSE"), "strasse"},
        {X("   "), std::nullopt},
        {X(""), std::nullopt},
        {N(1), "1"},
        {N(2.5), "2.5"},
        {N(0), "0"},
        {N(-0.0), "0"},
        {N(-3), "-3"},
        {N(1e21), "1000000000000000000000"},
        {N(inf), std::nullopt},
        {N(-inf), std::nullopt},
        {N(std::nan("")), std::nullopt},
        {B(true), "true"},
        {B(false), "false"},
        {V(), std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(texto_clave(c.valor), c.esperado) << c.valor.a_texto();

    // Same key or not, pairwise.
    const auto misma = [](const ValorCelda& a, const ValorCelda& b) {
        const auto ka = texto_clave(a), kb = texto_clave(b);
        // Both keys must exist before they are compared. Two empty optionals are equal to each
        // other, so comparing ka with kb directly would pair two empty cells, which the last check
        // below forbids.
        return ka && kb && *ka == *kb;
    };
    EXPECT_TRUE(misma(N(1), X("1")));
    // Text is never read as a number for its key: "1.0" stays "1.0" and "01" stays "01", while the
    // number 1 gives "1".
    EXPECT_FALSE(misma(N(1), X("1.0")));
    EXPECT_FALSE(misma(X("1"), X("01")));
    EXPECT_TRUE(misma(N(2.5), X("2.5")));
    // A truth value has the key "true" or "false", so only that word matches it, in upper or lower
    // case; the Spanish word folds to "verdadero" and stays apart.
    EXPECT_TRUE(misma(B(true), X("TRUE")));
    EXPECT_FALSE(misma(B(true), X("Verdadero")));
    EXPECT_FALSE(misma(V(), V()));
}

TEST(IndiceClave, FilasPorClave) {
    // Rows 0 and 1 share the key "a", rows 4 and 7 share "0" (negative zero and zero), row 5 has
    // "b", and rows 2, 3 and 6 have no key. Each lookup below follows from this layout.
    const TablaDatos t = tabla("stock", {"k", "v"},
                               {{X("a")}, {X(" A ")}, {V()}, {}, {N(-0.0)}, {X("b")}, {X("  ")},
                                {N(0)}});
    const auto indice = indexar_columna_clave(t, 0);
    ASSERT_TRUE(indice);
    EXPECT_EQ(indice->filas_sin_clave, 3u);  // empty cell, short row, blank text
    // The rows of a key come in table order, which is what makes the first match of a join well
    // defined. They are copied to a vector only to compare them.
    const auto a = indice->filas(X("a"));
    EXPECT_EQ(std::vector<std::size_t>(a.begin(), a.end()), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(indice->primera_fila(X("0")), 4u);
    EXPECT_EQ(indice->contar(N(0)), 2u);
    // The value looked up goes through the same key rules as the column, so "B" finds the "b" of
    // row 5.
    EXPECT_TRUE(indice->contiene(X("B")));
    EXPECT_FALSE(indice->contiene(X("c")));
    // A value without a key finds nothing, even though the column itself has three rows without
    // one; those are only counted.
    EXPECT_FALSE(indice->contiene(V()));
    EXPECT_EQ(indice->primera_fila(V()), std::nullopt);
    EXPECT_EQ(indice->contar(X("")), 0u);

    const auto vacia = indexar_columna_clave(tabla("x", {"k"}, {}), 0);
    ASSERT_TRUE(vacia);
    EXPECT_TRUE(vacia->filas_por_clave.empty());
    EXPECT_EQ(vacia->filas_sin_clave, 0u);

    // The table has no rows, so the error can only come from checking the column against the
    // headers: 3 is past the two it has.
    const auto mal = indexar_columna_clave(tabla("stock", {"a", "b"}, {}), 3);
    ASSERT_FALSE(mal);
    EXPECT_EQ(mal.error(),
              ErrorTabla::operacion_invalida("La columna clave (3) está fuera de rango en 'stock'"));
}

TEST(TipoUnion, NombresDeVariante) {
    const char* nombres[] = {"Izquierda", "Interna", "Derecha", "Completa", "AntiIzquierda",
                             "SemiIzquierda"};
    // The names are matched by position, and the loop is bounded by kTiposUnion alone: a new kind
    // of join needs its name added above at the same place.
    for (std::size_t i = 0; i < std::size(kTiposUnion); ++i) {
        EXPECT_EQ(nombre_variante(kTiposUnion[i]), nombres[i]);
        TipoUnion t{};
        ASSERT_TRUE(tipo_union_desde_variante(nombres[i], t));
        EXPECT_EQ(t, kTiposUnion[i]);
    }
    TipoUnion t{};
    // Variant names are matched exactly, case included, unlike column names and keys.
    EXPECT_FALSE(tipo_union_desde_variante("izquierda", t));
    ASSERT_EQ(nombres_variante_tipo_union().size(), 6u);
    EXPECT_EQ(nombres_variante_tipo_union()[4], "AntiIzquierda");
}

TEST(AnexarTablas, ColumnasPorNombre) {
    // The first row has a cell, and the type list an entry, beyond the two headers; neither may
    // reach the result.
    const TablaDatos base = tabla("ventas.csv", {"Sku", "Precio"},
                                  {{X("a"), N(1), X("sobra")}, {X("b")}},
                                  {TipoColumna::Texto, TipoColumna::Moneda, TipoColumna::Numero});
    // " SKU " is the base's "Sku" once blanks and case are set aside. "Stock" is new and opens a
    // third column, and "stock" then finds that column instead of opening a fourth.
    const TablaDatos otra = tabla("otra.csv", {" SKU ", "Stock", "stock"},
                                  {{X("c"), N(5), N(6)}, {X("d")}}, {TipoColumna::Texto});
    // A blank name counts as none, so the result is named after the base table with " (Anexada)"
    // added.
    auto r = anexar_tablas(base, otra, "  ");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nombre_archivo, "ventas.csv (Anexada)");
    EXPECT_EQ(r->encabezados, (std::vector<std::string>{"Sku", "Precio", "Stock"}));
    // The columns of the base keep their types. The new one is Automatico because the other table
    // gives a type for its first column only.
    EXPECT_EQ(r->tipos_columnas, (std::vector<TipoColumna>{TipoColumna::Texto, TipoColumna::Moneda,
                                                           TipoColumna::Automatico}));
    // "stock" goes to the new "Stock" column, and the later cell wins.
    EXPECT_EQ(textos(*r), (std::vector<std::vector<std::string>>{
                              {"a", "1", ""}, {"b", "", ""}, {"c", "", "6"}, {"d", "", ""}}));
    // Rows leave with exactly as many cells as there are headers, whether they came in longer or
    // shorter.
    for (const VistaFila& f : r->filas) EXPECT_EQ(f.size(), 3u);
    // The texts above cannot tell an empty cell from an empty text, so the padding is checked on
    // the cell.
    EXPECT_TRUE(r->filas[1][1].es_vacia());
    EXPECT_TRUE(r->formulas_columna.empty());

    EXPECT_EQ(anexar_tablas(base, otra, " Todo ")->nombre_archivo, "Todo");
}

TEST(AnexarTablas, TablasSinColumnas) {
    // The second table does have a row, but without a header on either side there is no column to
    // put it in, and the append fails.
    const auto mal = anexar_tablas(tabla("a", {}, {}), tabla("b", {}, {{X("x")}}), "");
    ASSERT_FALSE(mal);
    EXPECT_EQ(mal.error(), ErrorTabla::operacion_invalida(
                               "Ambas tablas no tienen columnas definidas para anexar"));

    // One table with columns is enough. The two rows of the base are kept as blank rows under the
    // other's headers, and the "x", which has no header, is dropped.
    const auto r = anexar_tablas(tabla("a", {}, {{X("x")}, {}}), tabla("b", {"U", "V"}, {{N(1), N(2)}}),
                                 "r");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->encabezados, (std::vector<std::string>{"U", "V"}));
    EXPECT_EQ(textos(*r), (std::vector<std::vector<std::string>>{{"", ""}, {"", ""}, {"1", "2"}}));
}

// Appending many tables at once gives what appending them pair by pair gives, on random
// tables with overlapping headers (case and blanks aside), ragged rows and repeated names.
TEST(AnexarTablas, AnexadorIgualQuePorPares) {
    // A fixed seed makes the tables the same on each run with a given C library, so a failing
    // round can be run again.
    std::srand(7);
    // Seven names but five distinct columns, since "A " and " B" fold onto "a" and "b". With up to
    // three headers drawn freely, names repeat both inside a table and between tables.
    const std::vector<std::string> nombres = {"a", "A ", "b", " B", "c", "d", "e"};
    // Builds a table of 0 to 3 columns and 0 to 3 rows, each row with 0 to 4 cells, so that a row
    // may be shorter or longer than the headers and a table may have no columns.
    auto aleatoria = [&](int k) {
        std::vector<std::string> enc;
        const int ncol = std::rand() % 4;
        for (int j = 0; j < ncol; ++j) enc.push_back(nombres[static_cast<std::size_t>(std::rand()) % nombres.size()]);
        std::vector<Fila> filas;
        for (int i = std::rand() % 4; i > 0; --i) {
            Fila f;
            // The value tells where the cell came from: 213 is table 2, i = 1, j = 3. Both
            // counters run down, so the first row and the first cell carry the highest numbers.
            for (int j = std::rand() % 5; j > 0; --j) f.push_back(N(k * 100 + i * 10 + j));
            filas.push_back(std::move(f));
        }
        return tabla("t" + std::to_string(k), enc, filas, {TipoColumna::Numero});
    };
    for (int ronda = 0; ronda < 200; ++ronda) {
        const int cuantas = 1 + std::rand() % 5;
        std::vector<TablaDatos> tablas;
        for (int k = 0; k < cuantas; ++k) tablas.push_back(aleatoria(k));
        std::expected<TablaDatos, ErrorTabla> por_pares = tablas[0];
        AnexadorTablas anexador(tablas[0]);
        bool fallo = false;
        for (int k = 1; k < cuantas; ++k) {
            const auto r = anexador.anexar(tablas[static_cast<std::size_t>(k)]);
            por_pares = anexar_tablas(*por_pares, tablas[static_cast<std::size_t>(k)], "Todas");
            // Both ways must accept or refuse the same table at the same step, not merely agree at
            // the end.
            ASSERT_EQ(r.has_value(), por_pares.has_value());
            // The round ends here because por_pares now holds an error, and the next step would
            // dereference it.
            if (!r) {
                fallo = true;
                break;
            }
        }
        // With a single table nothing was appended, and por_pares is still that table under its
        // own name, not "Todas", so there is nothing to compare.
        if (fallo || cuantas == 1) continue;
        EXPECT_EQ(std::move(anexador).terminar("Todas"), *por_pares) << "ronda " << ronda;
    }
}

// Left: SKU, Precio, Nombre. Right: SKU, Precio, Stock.
TablaDatos izquierda_precios() {
    // Row 0 has the key "a1" once trimmed and lowered, row 1 has no key, and the key of row 2 is
    // missing from the right table. The third header is there to clash with a right "Precio" that
    // takes the prefix "R_".
    return tabla("ventas.csv", {"SKU", "Precio", "R_Precio"},
                 {{X("A1 "), N(10), X("x")}, {V(), N(20), X("y")}, {X("b2"), N(30), X("z")}});
}
TablaDatos derecha_precios() {
    // The key "a1" is in rows 0, 2 and 3, written in two ways; "C3" has no partner on the left,
    // and the last row has no key.
    return tabla("catalogo.csv", {"sku", "Precio", "Stock"},
                 {{X("a1"), N(1), N(100)},
                  {X("C3"), N(3), N(300)},
                  {X("A1"), N(2), N(200)},
                  {X("a1"), N(4), N(400)},
                  {V(), N(5), N(500)}});
}

TEST(UnirTablas, ClaveRepetidaYPrimeraCoincidencia) {
    // The expectations below also pin the defaults: a left join on the first column of each table,
    // every match taken, all right columns but the key brought, and "Der_" put before a name that
    // clashes.
    OpcionesUnion o;
    auto r = unir_tablas(izquierda_precios(), derecha_precios(), o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tabla.nombre_archivo, "ventas.csv + catalogo.csv");
    EXPECT_EQ(r->tabla.encabezados,
              (std::vector<std::string>{"SKU", "Precio", "R_Precio", "Der_Precio", "Stock"}));
    EXPECT_EQ(textos(r->tabla), (std::vector<std::vector<std::string>>{
                                    {"A1 ", "10", "x", "1", "100"},
                                    {"A1 ", "10", "x", "2", "200"},
                                    {"A1 ", "10", "x", "4", "400"},
                                    {"", "20", "y", "", ""},
                                    {"b2", "30", "z", "", ""},
                                }));
    // The counts are of result rows, not of keys: one left row with three matches gives 3. The
    // left row without a key counts among the 2 unmatched, and 3 + 2 + 0 gives the 5 rows of the
    // result.
    EXPECT_EQ(r->emparejadas, 3u);
    EXPECT_EQ(r->solo_izquierda, 2u);
    // "C3" and the keyless right row have no partner, but a left join does not put them in the
    // result, so they are not counted.
    EXPECT_EQ(r->solo_derecha, 0u);
    EXPECT_EQ(r->claves_vacias_izquierda, 1u);
    EXPECT_EQ(r->claves_vacias_derecha, 1u);
    EXPECT_EQ(r->filas_izquierda, 3u);
    EXPECT_EQ(r->filas_derecha, 5u);
    EXPECT_EQ(r->filas_resultado, 5u);
    EXPECT_EQ(r->columnas_resultado, 5u);

    o.solo_primera_coincidencia = true;
    o.tipo_union = TipoUnion::Interna;
    r = unir_tablas(izquierda_precios(), derecha_precios(), o);
    ASSERT_TRUE(r);
    EXPECT_EQ(textos(r->tabla),
              (std::vector<std::vector<std::string>>{{"A1 ", "10", "x", "1", "100"}}));
    // Empty keys are counted over the input, so the left one shows here though an inner join drops
    // its row.
    EXPECT_EQ(r->claves_vacias_izquierda, 1u);
}

TEST(UnirTablas, DerechaConPrimeraCoincidencia) {
    OpcionesUnion o;
    o.tipo_union = TipoUnion::Derecha;
    o.solo_primera_coincidencia = true;
    // Only "Stock" is brought, which leaves three left columns and one right one.
    o.columnas_derecha = {2};
    const auto r = unir_tablas(izquierda_precios(), derecha_precios(), o);
    ASSERT_TRUE(r);
    // With the first match only, the left "a1" takes right row 0. Right rows 2 and 3 have the same
    // key but were not taken, so they come out as right-only rows, in right order along with "C3"
    // and the keyless one.
    EXPECT_EQ(textos(r->tabla), (std::vector<std::vector<std::string>>{
                                    {"A1 ", "10", "x", "100"},
                                    {"", "", "", "300"},
                                    {"", "", "", "200"},
                                    {"", "", "", "400"},
                                    {"", "", "", "500"},
                                }));
    EXPECT_EQ(r->emparejadas, 1u);
    EXPECT_EQ(r->solo_derecha, 4u);
    EXPECT_EQ(r->solo_izquierda, 0u);
}

TEST(UnirTablas, FormulasVivasSiguenASusFilas) {
    TablaDatos izq = izquierda_precios();
    // The keys are "row:column", both counted from 0 in the left table.
    izq.formulas_celda = {{"0:1", "=[Precio]*2"}, {"1:1", "=7"}, {"2:0", "=1"},
                          // A row and a column the table lacks, and a key that is no cell: dropped.
                          {"5:1", "=9"}, {"0:9", "=9"}, {"x", "=9"}};
    izq.formulas_columna = {{1, "=[Precio]+1"}, {9, "=2"}};
    const std::string a = "=[Precio]*2", b = "=7", c = "=1";
    struct Caso {
        TipoUnion tipo;
        // The row in an expected key is that of the result. In a left join, left row 0 fills
        // result rows 0 to 2, so its formula is there three times, and "2:0" moves to "4:0". In
        // the anti join, rows 1 and 2 move up to 0 and 1.
        std::map<std::string, std::string> formulas;
    };
    // Left row 0 matches three right rows, row 1 has no key, row 2 no match; the rows made
    // from the right table alone get none.
    const Caso casos[] = {
        {TipoUnion::Izquierda, {{"0:1", a}, {"1:1", a}, {"2:1", a}, {"3:1", b}, {"4:0", c}}},
        {TipoUnion::Interna, {{"0:1", a}, {"1:1", a}, {"2:1", a}}},
        {TipoUnion::Derecha, {{"0:1", a}, {"1:1", a}, {"2:1", a}}},
        {TipoUnion::Completa, {{"0:1", a}, {"1:1", a}, {"2:1", a}, {"3:1", b}, {"4:0", c}}},
        {TipoUnion::AntiIzquierda, {{"0:1", b}, {"1:0", c}}},
        {TipoUnion::SemiIzquierda, {{"0:1", a}}},
    };
    for (const Caso& caso : casos) {
        OpcionesUnion o;
        o.tipo_union = caso.tipo;
        const auto r = unir_tablas(izq, derecha_precios(), o);
        ASSERT_TRUE(r) << nombre_variante(caso.tipo);
        EXPECT_EQ(r->tabla.formulas_celda, caso.formulas) << nombre_variante(caso.tipo);
        // Left columns keep their positions in the result, so a column formula keeps its index for
        // every kind of join. The one for column 9 has no column and is dropped.
        EXPECT_EQ(r->tabla.formulas_columna, (std::map<std::uint64_t, std::string>{{1, "=[Precio]+1"}}))
            << nombre_variante(caso.tipo);
    }
    // The right table's formulas stay behind: its columns may be renamed in the result.
    TablaDatos der = derecha_precios();
    der.formulas_columna = {{2, "=[Precio]*100"}};
    der.formulas_celda = {{"0:1", "=1"}};
    const auto r = unir_tablas(izquierda_precios(), der, OpcionesUnion{});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->tabla.formulas_celda.empty());
    EXPECT_TRUE(r->tabla.formulas_columna.empty());
}

TEST(UnirTablas, NombresQueChocan) {
    struct Caso {
        std::string prefijo;
        bool incluir_clave;
        std::vector<std::size_t> columnas;
        std::vector<std::string> esperado;
    };
    // A blank prefix falls back to "Der_" and a given one is trimmed. The prefix goes only on
    // names already taken, case aside ("sku" against "SKU"), and a number follows if the prefixed
    // name is taken too. Listed columns come in the order asked, once each, and the key column is
    // left out, even when listed, unless incluir_clave is set.
    const Caso casos[] = {
        {"", false, {}, {"SKU", "Precio", "R_Precio", "Der_Precio", "Stock"}},
        {"  ", true, {}, {"SKU", "Precio", "R_Precio", "Der_sku", "Der_Precio", "Stock"}},
        {" R_ ", false, {}, {"SKU", "Precio", "R_Precio", "R_Precio_2", "Stock"}},
        {"", false, {2, 1, 2, 0}, {"SKU", "Precio", "R_Precio", "Stock", "Der_Precio"}},
        {"", true, {1, 1, 0}, {"SKU", "Precio", "R_Precio", "Der_Precio", "Der_sku"}},
    };
    for (const Caso& c : casos) {
        OpcionesUnion o;
        o.prefijo_derecha = c.prefijo;
        o.incluir_clave_derecha = c.incluir_clave;
        o.columnas_derecha = c.columnas;
        const auto r = unir_tablas(izquierda_precios(), derecha_precios(), o);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->tabla.encabezados, c.esperado) << c.prefijo;
    }

    // Numbering goes on while the numbered name is taken too.
    const TablaDatos izq = tabla("i", {"k", "v", "Der_v", "der_V_2"}, {});
    const TablaDatos der = tabla("d", {"k", "V", "v"}, {}, {TipoColumna::Texto, TipoColumna::Numero});
    const std::size_t traidas[] = {1, 2};
    // "V" clashes with "v", then "Der_V" with "Der_v", then "Der_V_2" with "der_V_2", which leaves
    // "Der_V_3". The right "v" must also avoid the name just given, so it ends at 4.
    const auto e = encabezados_union(izq, der, traidas, "Der_");
    EXPECT_EQ(e.encabezados,
              (std::vector<std::string>{"k", "v", "Der_v", "der_V_2", "Der_V_3", "Der_v_4"}));
    // Types follow the column brought, not its place in the list: right column 1 is Numero, and
    // column 2 has no type given, so it is Automatico.
    EXPECT_EQ(e.tipos, (std::vector<TipoColumna>{TipoColumna::Automatico, TipoColumna::Automatico,
                                                 TipoColumna::Automatico, TipoColumna::Automatico,
                                                 TipoColumna::Numero, TipoColumna::Automatico}));
}

TEST(UnirTablas, AntiYSemiSoloColumnasIzquierdas) {
    OpcionesUnion o;
    // The right table has no column 99. These two kinds bring no right columns, so the list is not
    // checked; a kind that does bring them fails, as the errors test shows.
    o.columnas_derecha = {99};
    // The left "a1" has three matches on the right and yet comes out once in the semi join, which
    // only asks whether there is one.
    for (const auto& [tipo, filas] :
         {std::pair{TipoUnion::AntiIzquierda,
                    std::vector<std::vector<std::string>>{{"", "20", "y"}, {"b2", "30", "z"}}},
          std::pair{TipoUnion::SemiIzquierda, std::vector<std::vector<std::string>>{{"A1 ", "10", "x"}}}}) {
        o.tipo_union = tipo;
        const auto r = unir_tablas(izquierda_precios(), derecha_precios(), o);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->tabla.encabezados, (std::vector<std::string>{"SKU", "Precio", "R_Precio"}));
        EXPECT_EQ(textos(r->tabla), filas);
    }
}

TEST(UnirTablas, Errores) {
    struct Caso {
        std::size_t izq, der;
        std::vector<std::size_t> columnas;
        std::string mensaje;
    };
    // Column 3 is one past the end of both tables. In the first case both keys are wrong and the
    // left one is reported; in the last, the message names the column at fault (7) and not the
    // valid one before it.
    const Caso casos[] = {
        {3, 9, {}, "La columna clave izquierda (3) no existe en 'ventas.csv'"},
        {0, 3, {}, "La columna clave derecha (3) no existe en 'catalogo.csv'"},
        {0, 0, {1, 7}, "La columna derecha (7) está fuera de rango en 'catalogo.csv'"},
    };
    for (const Caso& c : casos) {
        OpcionesUnion o;
        o.columna_izquierda = c.izq;
        o.columna_derecha = c.der;
        o.columnas_derecha = c.columnas;
        const auto r = unir_tablas(izquierda_precios(), derecha_precios(), o);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), ErrorTabla::operacion_invalida(c.mensaje));
        EXPECT_EQ(r.error().mensaje(), "Operación inválida: " + c.mensaje);
    }
}

TEST(UnirTablas, FilasCortasYLargas) {
    // Right columns 0 and 2 are asked for, while the right row below has a single cell: the first
    // is copied and the other becomes an empty cell.
    const std::size_t traidas[] = {0, 2};
    const Fila izq = {X("a"), X("b"), X("c"), X("sobra")};
    const Fila der = {N(1)};
    // The 3 is the width of the left table. The fourth left cell is cut off, so the right cells
    // start at index 3 whatever the length of the row.
    const Fila r = fila_unida(izq, 3, der, traidas);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[2], X("c"));
    EXPECT_EQ(r[3], N(1));
    EXPECT_TRUE(r[4].es_vacia());
    // Without a left row its place is still filled, here with two empty cells, so right cells line
    // up with those of matched rows.
    const Fila solo_der = fila_unida(std::nullopt, 2, der, traidas);
    ASSERT_EQ(solo_der.size(), 4u);
    EXPECT_TRUE(solo_der[0].es_vacia());
    EXPECT_EQ(solo_der[2], N(1));
}

// A plain reference join: every left row against every right row by texto_clave, in left
// order, then the unmatched right rows.
std::vector<std::optional<std::string>> claves_de(const TablaDatos& t, std::size_t columna) {
    std::vector<std::optional<std::string>> claves;
    // A row too short to reach the key column counts as having an empty key. There is one entry
    // per row, so the position in the list is the row number.
    for (const VistaFila& f : t.filas) claves.push_back(texto_clave(columna < f.size() ? f[columna] : ValorCelda::vacia()));
    return claves;
}

// Pairing, order and the first-match rule are worked out here on their own, while the columns to
// bring and the building of each row use the library's own functions, which other tests check. The
// left keys are passed in so that a caller trying many joins computes them once.
std::vector<Fila> union_de_referencia(const TablaDatos& izq, const std::vector<std::optional<std::string>>& claves_izq,
                                      const TablaDatos& der, const OpcionesUnion& o) {
    const auto traidas = *columnas_derecha_a_traer(der, o);
    std::map<std::string, std::vector<std::size_t>> por_clave;
    const auto claves_der = claves_de(der, o.columna_derecha);
    // Going through the right rows in order leaves each list of matches ascending, which gives the
    // order of the pairs and makes the first entry the first match.
    for (std::size_t d = 0; d < der.filas.size(); ++d) {
        if (claves_der[d]) por_clave[*claves_der[d]].push_back(d);
    }
    std::vector<bool> tomada(der.filas.size(), false);
    std::vector<Fila> filas;
    filas.reserve(2 * izq.filas.size());
    const std::size_t n = izq.columnas();
    for (std::size_t i = 0; i < izq.filas.size(); ++i) {
        const auto& k = claves_izq[i];
        std::vector<std::size_t> pares;
        // A left row without a key goes straight to the end iterator and gets no pairs, so it is
        // treated as unmatched.
        if (const auto it = k ? por_clave.find(*k) : por_clave.end(); it != por_clave.end()) pares = it->second;
        if (o.solo_primera_coincidencia && pares.size() > 1) pares.resize(1);
        switch (o.tipo_union) {
            case TipoUnion::AntiIzquierda:
                if (pares.empty()) filas.push_back(fila_unida(izq.filas[i], n, std::nullopt, traidas));
                break;
            case TipoUnion::SemiIzquierda:
                if (!pares.empty()) filas.push_back(fila_unida(izq.filas[i], n, std::nullopt, traidas));
                break;
            default:
                for (const std::size_t d : pares) {
                    filas.push_back(fila_unida(izq.filas[i], n, der.filas[d], traidas));
                    // Only the pairs really used are marked. When the first match alone is taken,
                    // the other right rows with that key stay unmarked and come out below as
                    // right-only rows.
                    tomada[d] = true;
                }
                // The default branch serves four kinds; the inner and the right join drop an
                // unmatched left row here.
                if (pares.empty() && (o.tipo_union == TipoUnion::Izquierda || o.tipo_union == TipoUnion::Completa)) {
                    filas.push_back(fila_unida(izq.filas[i], n, std::nullopt, traidas));
                }
        }
    }
    if (o.tipo_union == TipoUnion::Derecha || o.tipo_union == TipoUnion::Completa) {
        for (std::size_t d = 0; d < der.filas.size(); ++d) {
            if (!tomada[d]) filas.push_back(fila_unida(std::nullopt, n, der.filas[d], traidas));
        }
    }
    return filas;
}

// Enough left rows for the join to be cut into pieces that run side by side (two or more
// whenever the machine has two cores), with keys in
// every form (already in key form, upper case, blanks around, accents, numbers, truth
// values, empty, blank, short rows): the pieces laid end to end must be the plain join.
TEST(UnirTablas, TablaGrandeIgualQueLaReferencia) {
    // The first twelve go in pairs that share a key, six keys in all. The last three never match:
    // two have no key and the third is not in the right table.
    const std::vector<ValorCelda> formas = {
        X("sku-1"), X("SKU-1"), X(" sku-2 "), X("sku-2"), X("Árbol"), X("árbol "), X("una clave de más de catorce"),
        X("UNA CLAVE DE MÁS DE CATORCE"), N(7), X("7"), B(true), X("TRUE"), V(), X("   "), X("sin pareja"),
    };
    TablaDatos der = tabla("catalogo", {"k", "nombre", "precio"}, {});
    for (std::size_t d = 0; d < 40; ++d) {
        // 7 and 12 have no common factor, so d * 7 % 12 goes through the twelve matching forms in
        // a scattered order (0, 7, 2, 9...) before repeating. Over 40 rows each key gets six or
        // seven right rows, far apart from one another.
        der.filas.push_back({formas[(d * 7) % 12], X("producto número " + std::to_string(d)), N(static_cast<double>(d))});
    }
    // A key no left row has, so the right and full joins have a right-only row to place after all
    // the pieces.
    der.filas.push_back({X("solo a la derecha"), X("x"), N(1)});
    TablaDatos izq = tabla("ventas", {"id", "k", "nota"}, {});
    // State of a xorshift generator: it must not be zero, or it would stay zero. Starting from a
    // constant gives the same 40,000 rows on every run and platform.
    std::uint64_t s = 0x9E3779B97F4A7C15ULL;
    for (std::size_t i = 0; i < 40'000; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        if (s % 97 == 0) {
            izq.filas.push_back({N(static_cast<double>(i))});  // short row: no key cell
        } else {
            izq.filas.push_back({N(static_cast<double>(i)), formas[s % formas.size()], X(s % 3 ? "normal" : "urgente")});
        }
    }
    // Every thousandth row has a cell formula naming its row.
    for (std::size_t i = 0; i < izq.filas.size(); i += 1000) {
        // The formula goes in column 2 even when the row is a short one without that cell, since a
        // formula belongs to a row and a column of the table.
        izq.formulas_celda[clave_formula_celda(i, 2)] = "=" + std::to_string(i);
    }
    const auto claves_izq = claves_de(izq, 1);
    for (const TipoUnion tipo : kTiposUnion) {
        // Only the first match is a rule of its own for the kinds that bring right cells.
        const bool con_primera = tipo == TipoUnion::Izquierda || tipo == TipoUnion::Completa;
        for (const bool primera : {false, true}) {
            if (primera && !con_primera) continue;
            OpcionesUnion o;
            o.columna_izquierda = 1;
            o.tipo_union = tipo;
            o.solo_primera_coincidencia = primera;
            const auto r = unir_tablas(izq, der, o);
            ASSERT_TRUE(r);
            const std::vector<Fila> esperadas = union_de_referencia(izq, claves_izq, der, o);
            ASSERT_EQ(r->tabla.filas.size(), esperadas.size()) << nombre_variante(tipo) << primera;
            std::size_t i = 0;
            for (const VistaFila& f : r->tabla.filas) {
                // An assertion, so that a shift of one row stops at the first difference instead
                // of reporting thousands.
                ASSERT_EQ(f, esperadas[i]) << nombre_variante(tipo) << primera << " fila " << i;
                ++i;
            }
            EXPECT_EQ(r->filas_resultado, esperadas.size());
            // The formulas follow their rows across the pieces the join is cut into.
            std::map<std::string, std::string> formulas;
            for (std::size_t k = 0; k < esperadas.size(); ++k) {
                const ValorCelda& id = esperadas[k][0];
                // Column 0 holds the left row number that each result row came from. A right-only
                // row has an empty cell there; 1 takes its place because it is not a multiple of
                // 1000, so no formula is expected.
                const auto fila = static_cast<std::size_t>(id.es_numero() ? id.como_numero() : 1.0);
                // The key uses the result row k and the text the left row, so a left row with
                // seven matches is expected to repeat its formula seven times.
                if (fila % 1000 == 0) formulas[clave_formula_celda(k, 2)] = "=" + std::to_string(fila);
            }
            EXPECT_EQ(r->tabla.formulas_celda, formulas) << nombre_variante(tipo) << primera;
        }
    }
}

// ---- Comparison with sqlite3 on the fixtures ----

// Fixture cells: empty, a number when the whole text reads as one, else the text as written.
TablaDatos cargar_fixture(const std::string& nombre) {
    const auto filas = leer_csv_simple(::prueba::leer_archivo(std::filesystem::path(VELTO_TEST_DATA) / "multitabla" / nombre));
    TablaDatos t;
    t.nombre_archivo = nombre;
    t.encabezados = filas.at(0);
    std::vector<Fila> cuerpo;
    for (std::size_t i = 1; i < filas.size(); ++i) {
        Fila f;
        for (const std::string& s : filas[i]) {
            if (s.empty()) {
                f.push_back(V());
            } else if (const auto x = leer_numero_decimal(s)) {
                f.push_back(N(*x));
            } else {
                f.push_back(X(s));
            }
        }
        cuerpo.push_back(std::move(f));
    }
    t.filas = Filas(std::move(cuerpo));
    return t;
}

// One join written twice: as options for unir_tablas and as the SQL that must give the same rows.
// The SQL has to call the tables l and r, because the column list and the order put around it use
// those names.
struct Consulta {
    TipoUnion tipo;
    bool primera;
    std::string desde;  // FROM ... JOIN ... part
};

TEST(UnirTablas, IgualQueSqlite) {
    if (!hay_sqlite()) GTEST_SKIP() << "sqlite3 no instalado";
    const TablaDatos izq = cargar_fixture("ventas.csv");
    const TablaDatos der = cargar_fixture("catalogo.csv");
    // The key columns sit at different positions in the two tables, so swapping them would show.
    const std::size_t kiz = 1, kder = 0;

    const CarpetaPrueba carpeta("velto_multitabla");
    const std::filesystem::path& dir = carpeta.ruta();
    // The queries need three things from these files: fila, the row number; kt, the key text, ''
    // when there is none; and c0, c1... for the cells.
    escribir_para_sqlite(izq, kiz, dir / "l.csv");
    escribir_para_sqlite(der, kder, dir / "r.csv");

    // A right row that is the first match of the left key (for solo_primera_coincidencia).
    const std::string primera =
        "r.fila = (SELECT min(r2.fila) FROM r r2 WHERE r2.kt = l.kt AND l.kt <> '')";
    // In SQL '' equals '', so without the second condition rows with no key would pair with one
    // another.
    const std::string igual = "r.kt = l.kt AND l.kt <> ''";
    // The anti and semi joins use a join on 0, which never matches: it gives each left row once
    // and keeps r in scope with nulls, so the same column list serves for them. The choice of rows
    // is left to the WHERE.
    const Consulta consultas[] = {
        {TipoUnion::Izquierda, false, "l LEFT JOIN r ON " + igual},
        {TipoUnion::Izquierda, true, "l LEFT JOIN r ON " + primera},
        {TipoUnion::Interna, false, "l JOIN r ON " + igual},
        {TipoUnion::Interna, true, "l JOIN r ON " + primera},
        {TipoUnion::Derecha, false, "l RIGHT JOIN r ON " + igual},
        {TipoUnion::Derecha, true, "l RIGHT JOIN r ON " + primera},
        {TipoUnion::Completa, false, "l FULL JOIN r ON " + igual},
        {TipoUnion::Completa, true, "l FULL JOIN r ON " + primera},
        {TipoUnion::AntiIzquierda, false,
         "l LEFT JOIN r ON 0 WHERE NOT EXISTS (SELECT 1 FROM r r2 WHERE r2.kt = l.kt AND l.kt <> '')"},
        {TipoUnion::SemiIzquierda, false,
         "l LEFT JOIN r ON 0 WHERE EXISTS (SELECT 1 FROM r r2 WHERE r2.kt = l.kt AND l.kt <> '')"},
    };

    // The columns are asked of the library so that each SELECT lists the same right columns, in
    // the same order, as the join it is compared with.
    const auto traidas_de = [&](TipoUnion tipo) {
        OpcionesUnion o;
        o.columna_izquierda = kiz;
        o.columna_derecha = kder;
        o.tipo_union = tipo;
        return *columnas_derecha_a_traer(der, o);
    };

    std::ostringstream sql;
    sql << ".import --csv " << (dir / "l.csv").string() << " l\n.import --csv "
        << (dir / "r.csv").string() << " r\n";
    // All the queries go in a single sqlite run. Each output row begins with its query number and
    // two flags, whether it has a left row and a right row; the cells come after them.
    for (std::size_t q = 0; q < std::size(consultas); ++q) {
        const Consulta& c = consultas[q];
        // Rows in the join's order: left-driven rows by left row then right row, then right-only rows.
        sql << "SELECT " << q << ", l.fila IS NOT NULL, r.fila IS NOT NULL";
        for (std::size_t k = 0; k < izq.columnas(); ++k) sql << ", l.c" << k;
        for (const std::size_t k : traidas_de(c.tipo)) sql << ", r.c" << k;
        // The row numbers are cast because an imported column is text, where "10" would sort
        // before "9".
        sql << " FROM " << c.desde
            << " ORDER BY l.fila IS NULL, CAST(l.fila AS INTEGER), CAST(r.fila AS INTEGER);\n";
    }
    const auto salida = ejecutar_sqlite(dir, sql.str());

    std::vector<std::vector<std::vector<std::string>>> por_consulta(std::size(consultas));
    for (const auto& s : salida) {
        ASSERT_GE(s.size(), 3u) << s.at(0);
        // Rows are filed by the query number in front, and at() throws on a number that belongs to
        // no query.
        por_consulta.at(std::stoul(s[0])).push_back(s);
    }
    for (std::size_t q = 0; q < std::size(consultas); ++q) {
        const Consulta& c = consultas[q];
        OpcionesUnion o;
        o.columna_izquierda = kiz;
        o.columna_derecha = kder;
        o.tipo_union = c.tipo;
        o.solo_primera_coincidencia = c.primera;
        const auto r = unir_tablas(izq, der, o);
        ASSERT_TRUE(r);
        const auto nuestras = textos(r->tabla);
        const auto& suyas = por_consulta[q];
        // An empty answer would agree with an empty result and prove nothing, so each query must
        // return rows from the fixtures.
        EXPECT_FALSE(suyas.empty());
        ASSERT_EQ(nuestras.size(), suyas.size()) << nombre_variante(c.tipo) << (c.primera ? " primera" : "");
        std::size_t emparejadas = 0, solo_izq = 0, solo_der = 0;
        // The semi join's query never has a right row, so its flags would say left only, whereas
        // unir_tablas counts each row it keeps as matched. The sums below make up for that.
        const bool semi = c.tipo == TipoUnion::SemiIzquierda;
        for (std::size_t i = 0; i < nuestras.size(); ++i) {
            const auto& s = suyas[i];
            const bool hay_izq = s[1] == "1", hay_der = s[2] == "1";
            emparejadas += (hay_izq && hay_der) || semi;
            solo_izq += hay_izq && !hay_der && !semi;
            solo_der += !hay_izq && hay_der;
            // The first three fields are the query number and the two flags. A null cell has to
            // come back as empty text to equal what textos gives for an empty cell.
            EXPECT_EQ(std::vector<std::string>(s.begin() + 3, s.end()), nuestras[i])
                << nombre_variante(c.tipo) << (c.primera ? " primera" : "") << " fila " << i;
        }
        EXPECT_EQ(r->emparejadas, emparejadas) << nombre_variante(c.tipo);
        EXPECT_EQ(r->solo_izquierda, solo_izq) << nombre_variante(c.tipo);
        EXPECT_EQ(r->solo_derecha, solo_der) << nombre_variante(c.tipo);
    }
    // Key rows without key text, counted the way sqlite sees them ('' in kt).
    const auto vacias = [](const TablaDatos& t, std::size_t k) {
        std::size_t n = 0;
        // Adds one for each row whose key is missing, short rows included, without going through
        // the join that is being checked.
        for (const VistaFila& f : t.filas) n += !texto_clave(k < f.size() ? f[k] : ValorCelda::vacia());
        return n;
    };
    OpcionesUnion o;
    o.columna_izquierda = kiz;
    o.columna_derecha = kder;
    const auto r = unir_tablas(izq, der, o);
    EXPECT_EQ(r->claves_vacias_izquierda, vacias(izq, kiz));
    EXPECT_EQ(r->claves_vacias_derecha, vacias(der, kder));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tabro
