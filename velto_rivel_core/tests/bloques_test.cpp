// The advanced blocks: what each sends to which port, its trace text and its failures; row
// subsets set against the table core's own way of keeping rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "celdas_prueba.hpp"
#include "tablas_prueba.hpp"
#include "tabro_engine/parser.hpp"
#include "velto_rivel_core/ejecutor.hpp"

namespace rivel {
namespace {

using B = OperacionAvanzadaRivel;
using P = PuertoSalida;
using tabro::Fila;
using tabro::TablaDatos;
using tabro::TipoColumna;
using tabro::ValorCelda;
using prueba::N;
using prueba::V;
using prueba::X;


// Takes the tables by value, so the test's own table stays intact for the comparison afterwards.
// The alias map is built from the same linked tables that are passed alongside it, and it lives
// until the block has returned.
std::expected<ResultadoBloque, std::string> correr_bloque(const B& bloque, std::optional<TablaDatos> a,
                                                   std::optional<TablaDatos> b = std::nullopt,
                                                   std::span<const tabro::TablaEnlazada> enlazadas = {}) {
    const tabro::TablasEnlazadas alias = mapa_alias(enlazadas);
    return ejecutar_bloque_avanzado(bloque, std::move(a), std::move(b), alias, enlazadas);
}

// Keeps the order in which the block emitted its outputs, so comparing against a vector checks
// order, count and repeated ports at once.
std::vector<P> puertos(const ResultadoBloque& r) {
    std::vector<P> v;
    for (const auto& [p, tabla] : r.salidas) v.push_back(p);
    return v;
}

// The reference points into r, so finish with it before r is assigned again. A missing port
// records a failure without ending the test; the static empty table is there so that a valid
// reference can still be returned.
const TablaDatos& salida(const ResultadoBloque& r, P puerto) {
    for (const auto& [p, tabla] : r.salidas)
        if (p == puerto) return tabla;
    static const TablaDatos ninguna;
    ADD_FAILURE() << "sin salida en el puerto " << static_cast<int>(puerto);
    return ninguna;
}

// The cells of one column, row by row.
std::vector<ValorCelda> valores_columna(const TablaDatos& tabla, std::size_t c) {
    std::vector<ValorCelda> v;
    for (std::size_t i = 0; i < tabla.filas.size(); ++i) v.push_back(tabla.celda(i, c));
    return v;
}

// The error of a formula over the whole table, and on its first row.
std::string error_de_formula(std::string_view formula, const TablaDatos& tabla) {
    // Expected messages come from the engine itself, so the tests check that a block passes the
    // error on unchanged without copying its wording.
    const auto r = tabro::evaluar_formula_texto(formula, tabla, {});
    EXPECT_FALSE(r) << formula;
    return r ? std::string() : r.error().mensaje();
}

std::string error_en_fila(std::string_view formula, const TablaDatos& tabla) {
    const auto arbol = tabro::parsear_formula(formula);
    // A syntax error is already the answer, since there is no tree to evaluate. Otherwise the
    // formula is evaluated on row 0, and the EXPECT below flags a formula that unexpectedly
    // succeeds.
    if (!arbol) return arbol.error().mensaje();
    const auto r = tabro::evaluar_en_fila(*arbol, tabla, 0, false, 0, {});
    EXPECT_FALSE(r) << formula;
    return r ? std::string() : r.error().mensaje();
}

// Equal tables, a NaN cell equal to a NaN cell.
testing::AssertionResult misma_tabla(const TablaDatos& a, const TablaDatos& b) {
    if (a.nombre_archivo != b.nombre_archivo || a.encabezados != b.encabezados ||
        a.tipos_columnas != b.tipos_columnas || a.simbolo_moneda != b.simbolo_moneda ||
        a.formulas_columna != b.formulas_columna || a.formulas_celda != b.formulas_celda)
        return testing::AssertionFailure() << "otra forma de tabla";
    if (a.filas.size() != b.filas.size())
        return testing::AssertionFailure() << a.filas.size() << " filas contra " << b.filas.size();
    for (std::size_t i = 0; i < a.filas.size(); ++i) {
        const tabro::VistaFila x = a.filas[i], y = b.filas[i];
        // The type is checked besides the key, so cells of different types never pass as equal
        // even if their keys should agree.
        const auto igual = [](const ValorCelda& p, const ValorCelda& q) {
            return p.tipo() == q.tipo() && p.misma_clave(q);
        };
        // ranges::equal also fails on different lengths, so a short row is not equal to the same
        // row padded with empty cells.
        if (!std::ranges::equal(x, y, igual)) return testing::AssertionFailure() << "fila " << i << " distinta";
    }
    return testing::AssertionSuccess();
}

// A table whose subsets must keep everything but the rows left out: a type, a symbol, a
// column formula, cell formulas on kept and dropped rows.
TablaDatos tabla_con_formulas() {
    // Read as a condition, column v is true on rows 0 (" Sí ") and 5 (-2) and false on 1 to 4 (no,
    // 0, empty, NaN). The cell formulas sit on rows 2 and 5, one on each side of that split, so a
    // subset has to move one and drop the other.
    TablaDatos tabla = prueba::tabla("ventas.csv", {"id", "v"}, {{N(0), X(" Sí ")}, {N(1), X("no")}, {N(2), X("0")},
                                                                  {N(3), V()}, {N(4), N(NAN)}, {N(5), N(-2)}},
                                     {TipoColumna::Numero, TipoColumna::Automatico});
    tabla.simbolo_moneda = "€";
    tabla.formulas_columna[0] = "=FILA()";
    tabla.establecer_formula_celda(2, 1, "=\"0\"");
    tabla.establecer_formula_celda(5, 1, "=-2");
    return tabla;
}

// Pins the truth rule the splitting blocks rest on. A number is true when it is finite and not
// zero; text is trimmed, compared without regard to case, and true only for the listed words. So a
// numeric 1 and the text " 1 " are both true, while the text "2" is false although it looks like a
// non-zero number.
TEST(Bloques, EsVerdadero) {
    struct Caso {
        ValorCelda valor;
        bool esperado;
    };
    const std::vector<Caso> casos{
        {V(), false},
        {N(1), true},
        {N(-0.5), true},
        {N(0), false},
        {N(-0.0), false},
        {N(NAN), false},
        {N(INFINITY), false},
        {N(-INFINITY), false},
        {prueba::B(true), true},
        {prueba::B(false), false},
        {X(" Sí "), true},
        {X("SI"), true},
        {X("sí"), true},
        {X("\tVERDADERO\n"), true},
        {X("True"), true},
        {X(" 1 "), true},
        {X("no"), false},
        {X("0"), false},
        {X("2"), false},
        {X("yes"), false},
        {X(""), false},
        {X("   "), false},
    };
    for (const Caso& c : casos) EXPECT_EQ(es_verdadero(c.valor), c.esperado) << c.valor.a_texto();
}

// Sets tabla_con_filas against conservar_filas on random tables, so the expected result is never
// written by hand. The generator has a fixed seed: a failing round comes up again with the same
// data.
TEST(Bloques, TablaConFilasComoConservarFilas) {
    std::mt19937 azar(7);
    for (int ronda = 0; ronda < 60; ++ronda) {
        const std::size_t filas = std::uniform_int_distribution<std::size_t>(0, 2500)(azar);
        TablaDatos tabla;
        tabla.nombre_archivo = "azar.csv";
        tabla.encabezados = {"a", "b", "c"};
        // Two types for three columns: a type list shorter than the headers has to survive the
        // copy as it is.
        tabla.tipos_columnas = {TipoColumna::Moneda, TipoColumna::Texto};
        tabla.simbolo_moneda = "£";
        tabla.formulas_columna[2] = "=[a] * 2";
        for (std::size_t i = 0; i < filas; ++i) {
            // Rows of every width, short ones among them.
            Fila fila;
            // The width cycles through 0, 1, 2 and 3 cells: row 7 gets 70, 71 and 72, row 8 gets
            // none.
            for (std::size_t c = 0; c < i % 4; ++c) fila.push_back(N(static_cast<double>(i * 10 + c)));
            tabla.filas.push_back(std::move(fila));
        }
        for (int k = 0; k < 20; ++k) {
            // Goes up to filas + 3, so some formulas belong to rows past the end of the table and
            // both ways must treat them alike.
            const std::size_t f = std::uniform_int_distribution<std::size_t>(0, filas + 3)(azar);
            tabla.formulas_celda[tabro::clave_formula_celda(f, k % 3)] = "=" + std::to_string(k);
        }
        // A key that does not name a cell; whatever conservar_filas does with it, tabla_con_filas
        // must do the same.
        tabla.formulas_celda["basura"] = "=1";
        std::vector<std::size_t> indices;
        // Up to filas + 5 draws from 0 to filas + 2 produce repeated indices, indices past the
        // last row and, with a draw of zero, an empty selection.
        const std::size_t cuantos = std::uniform_int_distribution<std::size_t>(0, filas + 5)(azar);
        for (std::size_t k = 0; k < cuantos; ++k)
            indices.push_back(std::uniform_int_distribution<std::size_t>(0, filas + 2)(azar));
        // One round in three passes ascending indices, 20 of the 60; the others keep the random
        // order, so both sorted and unsorted input are compared.
        if (ronda % 3 == 0) std::ranges::sort(indices);

        TablaDatos esperada = tabla;
        esperada.conservar_filas(indices);
        const TablaDatos hecha = tabla_con_filas(tabla, indices);
        // Plain equality is enough here, as the cells are finite numbers. ASSERT stops at the
        // first bad round and names it.
        ASSERT_EQ(hecha, esperada) << "ronda " << ronda;
    }
    // Every row: the table itself, its rows shared.
    const TablaDatos tabla = tabla_con_formulas();
    // Six rows named in reverse with row 0 twice: the selection acts as a set, so the result
    // equals the original in its original order and without a repeated row.
    const std::vector<std::size_t> todas{5, 4, 3, 2, 1, 0, 0};
    const TablaDatos copia = tabla_con_filas(tabla, todas);
    EXPECT_TRUE(misma_tabla(copia, tabla));
    // Equality alone would also hold for a full copy; this shows that the row storage is really
    // shared.
    EXPECT_GT(copia.filas.bloques_compartidos(), 0U);
}

// The second input carries a table on purpose: it must not stand in for the missing first one.
// UnirRamas is left out of the list because it accepts either input alone.
TEST(Bloques, SinTablaDeEntrada) {
    for (const B& bloque : {B{B::CondicionalSi{"=1", "", ""}}, B{B::PuertaLogica{}}, B{B::SelectorSwitch{}},
                            B{B::BifurcarRama{}}, B{B::CicloBucle{}}, B{B::CompuertaValidacion{}},
                            B{B::EtiquetarRama{}}}) {
        const auto r = correr_bloque(bloque, std::nullopt, prueba::tabla("b", {"x"}, {{N(1)}}));
        ASSERT_FALSE(r);
        // The index of the variant's alternative tells which block of the loop failed.
        EXPECT_EQ(r.error(), "Sin tabla de entrada.") << bloque.operacion.index();
    }
}

TEST(Bloques, CondicionalSi) {
    const TablaDatos tabla = tabla_con_formulas();
    auto r = correr_bloque(B{B::CondicionalSi{"=[v]", "Sí", "No"}}, tabla);
    ASSERT_TRUE(r) << r.error();
    // Rows 0 and 5 hold " Sí " and -2; the text "0", the empty cell and the NaN count as false
    // without making the block fail.
    EXPECT_EQ(r->texto, "Condicional SI: 2 filas en Sí • 4 filas en No.");
    EXPECT_EQ(puertos(*r), (std::vector<P>{P::Verdadero, P::Falso}));
    const std::vector<std::size_t> filas_si{0, 5}, filas_no{1, 2, 3, 4};
    EXPECT_TRUE(misma_tabla(salida(*r, P::Verdadero), tabla_con_filas(tabla, filas_si)));
    const TablaDatos& no = salida(*r, P::Falso);
    EXPECT_TRUE(misma_tabla(no, tabla_con_filas(tabla, filas_no)));
    // Everything but the rows comes along; the cell formula went with its row.
    EXPECT_EQ(no.tipos_columnas, tabla.tipos_columnas);
    EXPECT_EQ(no.simbolo_moneda, "€");
    EXPECT_EQ(no.formulas_columna, tabla.formulas_columna);
    // Original row 2 is the second row of the No branch, so its formula moves from cell (2, 1) to
    // (1, 1).
    EXPECT_EQ(no.formula_de_celda(1, 1), std::optional<std::string_view>("=\"0\""));
    EXPECT_EQ(valores_columna(no, 0), (std::vector<ValorCelda>{N(1), N(2), N(3), N(4)}));

    // With no rows both ports still deliver a table with its headers, so later blocks have an
    // input on either branch. The trace keeps the words Sí and No although both labels are empty
    // here.
    TablaDatos vacia = prueba::tabla("vacia.csv", {"v"}, {});
    r = correr_bloque(B{B::CondicionalSi{"=[v] > 1", "", ""}}, vacia);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->texto, "Condicional SI: 0 filas en Sí • 0 filas en No.");
    EXPECT_EQ(salida(*r, P::Verdadero), vacia);
    EXPECT_EQ(salida(*r, P::Falso), vacia);

    const auto sintaxis = tabro::parsear_formula("=([v]");
    ASSERT_FALSE(sintaxis);
    r = correr_bloque(B{B::CondicionalSi{"=([v]", "", ""}}, tabla);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), sintaxis.error().mensaje());
    // Row 0 has id 0, so the division fails there. One failing row fails the whole block; it is
    // not quietly sent to the No branch.
    r = correr_bloque(B{B::CondicionalSi{"=1 / [id]", "", ""}}, tabla);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), tabro::ErrorFormula::division_por_cero().mensaje());
}

TEST(Bloques, CondicionalSiEnMuchasFilas) {
    // Enough rows for the evaluation to run in pieces; the split must not depend on them.
    std::mt19937 azar(11);
    std::uniform_real_distribution<double> valor(0.0, 1.0);
    TablaDatos tabla;
    tabla.encabezados = {"x"};
    std::vector<std::size_t> mayores, menores;
    // The expected split is worked out while the rows are added, so both index lists are ascending
    // and the comparisons below check row order as well as membership.
    for (std::size_t i = 0; i < 70'000; ++i) {
        const double x = valor(azar);
        tabla.filas.push_back(Fila{N(x)});
        (x > 0.5 ? mayores : menores).push_back(i);
    }
    const auto r = correr_bloque(B{B::CondicionalSi{"=[x] > 0.5", "", ""}}, tabla);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(salida(*r, P::Verdadero), tabla_con_filas(tabla, mayores));
    EXPECT_EQ(salida(*r, P::Falso), tabla_con_filas(tabla, menores));
}

TEST(Bloques, PuertaLogica) {
    // Every pair of truth values once.
    const TablaDatos tabla =
        prueba::tabla("p.csv", {"a", "b"}, {{N(1), N(1)}, {N(1), N(0)}, {N(0), N(1)}, {N(0), N(0)}});
    struct Caso {
        OperadorLogico operador;
        std::string condicion_b;
        std::vector<std::size_t> cumplen;
        std::string texto;
    };
    // The rows are (1,1), (1,0), (0,1) and (0,0), so cumplen reads as a truth table: XOR holds on
    // rows 1 and 2, NOT looks at a alone and holds on rows 2 and 3.
    const std::vector<Caso> casos{
        {OperadorLogico::And, "=[b]", {0}, "Puerta AND: 1 cumplen • 3 no cumplen."},
        {OperadorLogico::Or, "=[b]", {0, 1, 2}, "Puerta OR: 3 cumplen • 1 no cumplen."},
        {OperadorLogico::Xor, "=[b]", {1, 2}, "Puerta XOR: 2 cumplen • 2 no cumplen."},
        // Not neither parses nor evaluates the second condition.
        {OperadorLogico::Not, "=((", {2, 3}, "Puerta NOT: 2 cumplen • 2 no cumplen."},
    };
    for (const Caso& c : casos) {
        // The last argument, a blank flag name, asks for no flag column, which is why the outputs
        // below equal plain row subsets.
        const auto r = correr_bloque(B{B::PuertaLogica{c.operador, "=[a]", c.condicion_b, "  "}}, tabla);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->texto, c.texto);
        EXPECT_EQ(puertos(*r), (std::vector<P>{P::Verdadero, P::Falso}));
        // The complement of cumplen, so each row must come out at exactly one of the two ports.
        std::vector<std::size_t> no_cumplen;
        for (std::size_t i = 0; i < 4; ++i)
            if (std::ranges::find(c.cumplen, i) == c.cumplen.end()) no_cumplen.push_back(i);
        EXPECT_EQ(salida(*r, P::Verdadero), tabla_con_filas(tabla, c.cumplen)) << r->texto;
        EXPECT_EQ(salida(*r, P::Falso), tabla_con_filas(tabla, no_cumplen)) << r->texto;
    }
}

TEST(Bloques, PuertaLogicaFallos) {
    const TablaDatos tabla =
        prueba::tabla("p.csv", {"a", "b"}, {{N(1), N(1)}, {N(1), N(0)}, {N(0), N(1)}, {N(0), N(0)}});
    const std::string division = tabro::ErrorFormula::division_por_cero().mensaje();
    // The missing-column message, taken from row 0 because the column is absent whatever the row.
    const std::string falta = error_en_fila("=[zz]", tabla);
    struct Caso {
        OperadorLogico operador;
        std::string condicion_a;
        std::string condicion_b;
        std::string error;
    };
    // Column a is 0 on rows 2 and 3, b on rows 1 and 3. In the fourth case the first condition
    // fails on row 2 but the second already on row 1, so the division is reported. In the fifth
    // both fail on row 1 and in the sixth both on row 2, so the first condition's missing column
    // wins.
    const std::vector<Caso> casos{
        // The second condition fails on row 1, where the first alone would decide.
        {OperadorLogico::Or, "=[a]", "=1 / [b]", division},
        {OperadorLogico::And, "=[a]", "=((", tabro::parsear_formula("=((").error().mensaje()},
        {OperadorLogico::Not, "=((", "=[b]", tabro::parsear_formula("=((").error().mensaje()},
        // The first failure in row order, the first condition's before the second's on one row.
        {OperadorLogico::And, "=SI([a] = 0, [zz], 1)", "=1 / [b]", division},
        {OperadorLogico::And, "=SI([b] = 0, [zz], 1)", "=1 / [b]", falta},
        {OperadorLogico::And, "=SI([a] = 0, [zz], 1)", "=1 / [a]", falta},
    };
    for (const Caso& c : casos) {
        const auto r = correr_bloque(B{B::PuertaLogica{c.operador, c.condicion_a, c.condicion_b, "Bandera"}}, tabla);
        ASSERT_FALSE(r) << c.condicion_a << " / " << c.condicion_b;
        EXPECT_EQ(r.error(), c.error) << c.condicion_a << " / " << c.condicion_b;
    }
}

TEST(Bloques, PuertaLogicaBandera) {
    // A short row is padded before its flag is set.
    const TablaDatos tabla = prueba::tabla("p.csv", {"a", "b", "c"}, {{N(1), N(1), X("x")}, {N(0)}, {N(1), N(0)}},
                                           {TipoColumna::Numero});
    auto r = correr_bloque(B{B::PuertaLogica{OperadorLogico::And, "=[a]", "=[b]", " Cumple "}}, tabla);
    ASSERT_TRUE(r) << r.error();
    // Both branches get the flag column, with its name trimmed. Only one type was given for three
    // columns, so the type list is filled with Automatico up to the new Booleano; without that the
    // type would land on the wrong column.
    for (const P puerto : {P::Verdadero, P::Falso}) {
        const TablaDatos& s = salida(*r, puerto);
        EXPECT_EQ(s.encabezados, (std::vector<std::string>{"a", "b", "c", "Cumple"}));
        EXPECT_EQ(s.tipos_columnas, (std::vector<TipoColumna>{TipoColumna::Numero, TipoColumna::Automatico,
                                                               TipoColumna::Automatico, TipoColumna::Booleano}));
    }
    EXPECT_EQ(prueba::filas_de(salida(*r, P::Verdadero)), (std::vector<Fila>{{N(1), N(1), X("x"), prueba::B(true)}}));
    // Row {0} grows by two empty cells and row {1, 0} by one, so that the flag lands in the fourth
    // column instead of right after the last filled cell.
    EXPECT_EQ(prueba::filas_de(salida(*r, P::Falso)),
              (std::vector<Fila>{{N(0), V(), V(), prueba::B(false)}, {N(1), N(0), V(), prueba::B(false)}}));

    // An existing column found by name takes the flags and the type.
    r = correr_bloque(B{B::PuertaLogica{OperadorLogico::Not, "=[a]", "", "C"}}, tabla);
    ASSERT_TRUE(r) << r.error();
    const TablaDatos& s = salida(*r, P::Verdadero);
    // "C" matched the header "c", so there is no fourth column; the type changes even though the
    // column held text before.
    EXPECT_EQ(s.columnas(), 3U);
    EXPECT_EQ(s.tipo_columna(2), TipoColumna::Booleano);
    // NOT is true only where a is 0, the second row. It had one cell and is padded to reach the
    // flag's column.
    EXPECT_EQ(prueba::filas_de(s), (std::vector<Fila>{{N(0), V(), prueba::B(true)}}));
}

TEST(Bloques, SelectorSwitch) {
    // A short last row reads as an empty value.
    const TablaDatos tabla = prueba::tabla(
        "s.csv", {"id", "Zona"},
        {{N(0), X("Norte")}, {N(1), X(" norte ")}, {N(2), X("Sur")}, {N(3), V()}, {N(4), X("NORTE")},
         {N(5), N(5)}, {N(6)}});
    struct Caso {
        std::string caso_a;
        std::string caso_b;
        bool sensible;
        std::vector<std::size_t> a, b, otros;
    };
    // Without case sensitivity, case and outer spaces are ignored: "Norte" takes rows 0, 1 and 4.
    // With it, only row 0 matches. An empty case matches nothing, not even the empty cells of rows
    // 3 and 6. When both cases fit, as with "Sur" and "SUR", branch A takes the row. The number 5
    // matches the text "5".
    const std::vector<Caso> casos{
        {"Norte", " sur ", false, {0, 1, 4}, {2}, {3, 5, 6}},
        {"Norte", "sur", true, {0}, {}, {1, 2, 3, 4, 5, 6}},
        {"", "norte", false, {}, {0, 1, 4}, {2, 3, 5, 6}},
        {"", "", false, {}, {}, {0, 1, 2, 3, 4, 5, 6}},
        {"Sur", "SUR", false, {2}, {}, {0, 1, 3, 4, 5, 6}},
        {"5", "NORTE", true, {5}, {4}, {0, 1, 2, 3, 6}},
    };
    for (const Caso& c : casos) {
        // The column is asked for as "zona" while the header is "Zona", so the lookup by name
        // ignores case even when the value comparison is case-sensitive.
        const auto r = correr_bloque(B{B::SelectorSwitch{"zona", c.caso_a, c.caso_b, c.sensible}}, tabla);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(puertos(*r), (std::vector<P>{P::RamaA, P::RamaB, P::RamaOtros}));
        EXPECT_EQ(salida(*r, P::RamaA), tabla_con_filas(tabla, c.a)) << c.caso_a << "/" << c.caso_b;
        EXPECT_EQ(salida(*r, P::RamaB), tabla_con_filas(tabla, c.b)) << c.caso_a << "/" << c.caso_b;
        EXPECT_EQ(salida(*r, P::RamaOtros), tabla_con_filas(tabla, c.otros)) << c.caso_a << "/" << c.caso_b;
    }
    auto r = correr_bloque(B{B::SelectorSwitch{"zona", "Norte", "Sur", false}}, tabla);
    ASSERT_TRUE(r);
    // A holds rows 0, 1 and 4, B row 2, and Otros rows 3, 5 and 6. The trace shows the column name
    // as configured, not as spelled in the header.
    EXPECT_EQ(r->texto, "Switch [zona]: A=3 f • B=1 f • Otros=3 f.");
    r = correr_bloque(B{B::SelectorSwitch{"Region", "Norte", "Sur", false}}, tabla);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Columna 'Region' no encontrada para Switch.");
}

TEST(Bloques, BifurcarRama) {
    const TablaDatos tabla = tabla_con_formulas();
    const auto r = correr_bloque(B{B::BifurcarRama{"Uno", "Dos"}}, tabla);
    ASSERT_TRUE(r) << r.error();
    // The count is that of one branch, not the sum of both: six rows go out twice. The branch
    // labels do not appear in the trace.
    EXPECT_EQ(r->texto, "Tabla replicada en 2 ramas (6 filas c/u).");
    EXPECT_EQ(puertos(*r), (std::vector<P>{P::RamaA, P::RamaB}));
    EXPECT_TRUE(misma_tabla(salida(*r, P::RamaA), tabla));
    EXPECT_TRUE(misma_tabla(salida(*r, P::RamaB), tabla));
}

TEST(Bloques, UnirRamasAnexando) {
    const TablaDatos a = prueba::tabla("a.csv", {"k", "v"}, {{X("x"), N(1)}, {X("y"), N(2)}});
    // The columns come in another order than in a.csv, with one extra, so appending has to line
    // them up by name and not by position.
    const TablaDatos b = prueba::tabla("b.csv", {"v", "k", "w"}, {{N(2), X("y"), V()}, {N(3), X("z"), X("extra")}});
    const B anexar{B::UnirRamas{ModoUnirRamas::AnexarFilas, ""}};
    const B sin_duplicados{B::UnirRamas{ModoUnirRamas::AnexarSinDuplicados, ""}};

    auto r = correr_bloque(anexar, std::nullopt, std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Sin ramas conectadas.");
    // With a single branch connected the mode does not matter: the table passes unchanged, and
    // nothing is deduplicated.
    r = correr_bloque(sin_duplicados, std::nullopt, b);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->texto, "Solo entrada B conectada (2 filas conservadas).");
    EXPECT_EQ(puertos(*r), std::vector<P>{P::Principal});
    EXPECT_EQ(salida(*r, P::Principal), b);
    // Succeeds despite the empty key, because the key is only needed once both branches are
    // present.
    r = correr_bloque(B{B::UnirRamas{ModoUnirRamas::CruzarPorClave, ""}}, a, std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->texto, "Solo entrada A conectada (2 filas conservadas).");
    EXPECT_EQ(salida(*r, P::Principal), a);

    r = correr_bloque(anexar, a, b);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->texto, "Ramas anexadas: 2 + 2 = 4 filas.");
    // The table core's own append gives the expected rows; the third argument shows that the
    // result carries the name of the first branch.
    const auto anexadas = tabro::anexar_tablas(a, b, "a.csv");
    ASSERT_TRUE(anexadas);
    EXPECT_EQ(salida(*r, P::Principal), *anexadas);
    EXPECT_EQ(salida(*r, P::Principal).nombre_archivo, "a.csv");

    r = correr_bloque(sin_duplicados, a, b);
    ASSERT_TRUE(r) << r.error();
    // Row (y, 2) of A gets an empty w, and the row of B reads k = y, v = 2 with w empty: the same
    // row once aligned, so one of four goes.
    EXPECT_EQ(r->texto, "Ramas unidas (2 + 2) sin duplicados (1 elim.) -> 3 filas.");
    EXPECT_EQ(salida(*r, P::Principal).filas.size(), 3U);

    // Tables without columns make the append itself fail; both appending modes must hand on that
    // same message.
    const TablaDatos sin_columnas = prueba::tabla("nada.csv", {}, {});
    const auto rechazo = tabro::anexar_tablas(sin_columnas, sin_columnas, "nada.csv");
    ASSERT_FALSE(rechazo);
    for (const B& bloque : {anexar, sin_duplicados}) {
        r = correr_bloque(bloque, sin_columnas, sin_columnas);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), rechazo.error().mensaje());
    }
}

TEST(Bloques, UnirRamasCruzandoPorClave) {
    const TablaDatos a = prueba::tabla("a.csv", {"Clave", "v"}, {{X("k1"), N(1)}, {X("k2"), N(2)}, {X("k3"), N(3)}});
    const TablaDatos b = prueba::tabla("b.csv", {"clave", "v", "w"}, {{X("k1"), N(10), X("primera")},
                                                                       {X("k1"), N(20), X("segunda")},
                                                                       {X("K3"), N(30), X("tercera")}});
    // A linked table of the same alias gives way to the second branch.
    const std::vector<tabro::TablaEnlazada> enlazadas{
        {" __RAMA_B__ ", std::nullopt, prueba::tabla("otra.csv", {"clave", "w"}, {{X("k2"), X("enlazada")}})}};
    const auto r = correr_bloque(B{B::UnirRamas{ModoUnirRamas::CruzarPorClave, "Clave"}}, a, b, enlazadas);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->texto, "Unión Izquierda (LEFT JOIN) con '__rama_b__' (3 -> 3 filas).");
    const TablaDatos& unida = salida(*r, P::Principal);
    // A column of B whose name A has already takes the prefix.
    EXPECT_EQ(unida.encabezados, (std::vector<std::string>{"Clave", "v", "B_v", "w"}));
    // k1 occurs twice in B and takes the first match, so the row count stays at three. k2 has no
    // match and stays with empty cells, as a left join requires. "K3" joins with k3 because keys
    // are compared without regard to case.
    EXPECT_EQ(prueba::filas_de(unida), (std::vector<Fila>{{X("k1"), N(1), N(10), X("primera")},
                                                          {X("k2"), N(2), V(), V()},
                                                          {X("k3"), N(3), N(30), X("tercera")}}));

    // With both branches present a blank key is refused before any join, unlike the single-branch
    // case, and a named but absent column gives the engine's own error.
    auto fallo = correr_bloque(B{B::UnirRamas{ModoUnirRamas::CruzarPorClave, "   "}}, a, b);
    ASSERT_FALSE(fallo);
    EXPECT_EQ(fallo.error(), "Indica la columna clave para cruzar ambas ramas.");
    fallo = correr_bloque(B{B::UnirRamas{ModoUnirRamas::CruzarPorClave, "Codigo"}}, a, b);
    ASSERT_FALSE(fallo);
    EXPECT_EQ(fallo.error(), tabro::ErrorFormula::columna_no_encontrada("Codigo").mensaje());
}

// Each pass adds 1 to column [N], so the first row, which starts at 0, ends up holding the number
// of passes made.
B repetir(std::uint64_t iteraciones, std::string parada = "") {
    return B{B::CicloBucle{ModoCiclo::RepetirNVeces, iteraciones, "", "N", "=[N] + 1", std::move(parada)}};
}

TEST(Bloques, CicloRepetir) {
    const TablaDatos tabla =
        prueba::tabla("c.csv", {"N", "x"}, {{N(0), N(1)}, {N(10), N(2)}}, {TipoColumna::Moneda});
    struct Caso {
        B bloque;
        double primero;
        std::string texto;
    };
    // The count is held between 1 and 100: 0 runs once and 500 runs 100 times. The stop formula is
    // checked before each pass: MIN starts at 0 and reaches 4 after four passes, while MAX is
    // already 10, so nothing runs at all. A blank stop formula is ignored.
    const std::vector<Caso> casos{
        {repetir(0), 1, "Ciclo completado: 1 iteración(es) sobre [N]."},
        {repetir(3), 3, "Ciclo completado: 3 iteración(es) sobre [N]."},
        {repetir(500), 100, "Ciclo completado: 100 iteración(es) sobre [N]."},
        {repetir(50, "=MIN([N]) >= 4"), 4, "Ciclo completado: 4 iteración(es) sobre [N]."},
        {repetir(50, "=MAX([N]) >= 10"), 0, "Ciclo completado: 0 iteración(es) sobre [N]."},
        {repetir(2, "  "), 2, "Ciclo completado: 2 iteración(es) sobre [N]."},
    };
    for (const Caso& c : casos) {
        const auto r = correr_bloque(c.bloque, tabla);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->texto, c.texto);
        EXPECT_EQ(puertos(*r), std::vector<P>{P::Principal});
        const TablaDatos& s = salida(*r, P::Principal);
        EXPECT_EQ(s.celda(0, 0), N(c.primero)) << c.texto;
        // The second row starts at 10, so it must stay exactly 10 ahead: every row goes through
        // the same number of passes.
        EXPECT_EQ(s.celda(1, 0), N(c.primero + 10)) << c.texto;
        // The column keeps its type.
        EXPECT_EQ(s.tipo_columna(0), TipoColumna::Moneda);
    }

    // A new target column, typed automatically.
    auto r = correr_bloque(B{B::CicloBucle{ModoCiclo::RepetirNVeces, 1, "", " Doble ", "=[x] * 2", ""}}, tabla);
    ASSERT_TRUE(r) << r.error();
    // The trace quotes the target as configured, spaces included, while the header created for it
    // is trimmed.
    EXPECT_EQ(r->texto, "Ciclo completado: 1 iteración(es) sobre [ Doble ].");
    const TablaDatos& s = salida(*r, P::Principal);
    EXPECT_EQ(s.encabezados.back(), "Doble");
    EXPECT_EQ(s.tipo_columna(2), TipoColumna::Automatico);
    EXPECT_EQ(valores_columna(s, 2), (std::vector<ValorCelda>{N(2), N(4)}));

    r = correr_bloque(B{B::CicloBucle{ModoCiclo::RepetirNVeces, 1, "", " ", "=1", ""}}, tabla);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Indica la columna objetivo para el ciclo.");
    // The stop formula is evaluated over the whole table and the loop formula row by row, so the
    // two expected messages come from different helpers.
    r = correr_bloque(repetir(3, "=[zz] > 1"), tabla);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), error_de_formula("=[zz] > 1", tabla));
    r = correr_bloque(B{B::CicloBucle{ModoCiclo::RepetirNVeces, 3, "", "N", "=[zz]", ""}}, tabla);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), error_en_fila("=[zz]", tabla));
}

TEST(Bloques, CicloPorVudiv) {
    // Keys compared exactly: "b" and " B" are groups of their own.
    const TablaDatos tabla = prueba::tabla(
        "g.csv", {"k", "v"},
        {{X("B"), N(1)}, {X("A"), N(2)}, {X("B"), N(3)}, {X("b"), N(4)}, {X(" B"), N(5)}, {N(7), N(6)}, {}});
    auto r = correr_bloque(B{B::CicloBucle{ModoCiclo::IterarPorVudiv, 1, "k", "Total", "=SUMA([v])", ""}}, tabla);
    ASSERT_TRUE(r) << r.error();
    // Seven rows make six groups: B (rows 0 and 2), A, b, " B", the number 7 and the empty key of
    // the last row.
    EXPECT_EQ(r->texto, "Ciclo por vudiv [k]: 6 vudiv(s) procesados en [Total].");
    const TablaDatos& s = salida(*r, P::Principal);
    EXPECT_EQ(s.encabezados, (std::vector<std::string>{"k", "v", "Total"}));
    // The formula sees only the rows of its group, and the result goes to each of them: B gives 1
    // + 3 = 4 on rows 0 and 2. The empty row has no v, so its sum is 0.
    EXPECT_EQ(valores_columna(s, 2), (std::vector<ValorCelda>{N(4), N(2), N(4), N(4), N(5), N(6), N(0)}));
    // The row had no cells and is padded to three, or the total would not have landed in the third
    // column.
    EXPECT_EQ(s.filas[6].size(), 3U);
    EXPECT_EQ(s.tipo_columna(2), TipoColumna::Automatico);

    // Group B (rows 0 and 2) runs first: its failure is the one reported.
    r = correr_bloque(B{B::CicloBucle{ModoCiclo::IterarPorVudiv, 1, "k", "T", "=SI([k] = \"A\", [zz], 1 / 0)", ""}},
               prueba::tabla("g.csv", {"k"}, {{X("B")}, {X("A")}, {X("B")}}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), tabro::ErrorFormula::division_por_cero().mensaje());

    // An existing target column keeps its type and is rewritten in place.
    const TablaDatos con_total =
        prueba::tabla("g.csv", {"k", "Total", "v"}, {{X("x"), X("viejo"), N(2)}, {X("y"), V(), N(5)}, {X("x")}},
                      {TipoColumna::Texto, TipoColumna::Numero});
    r = correr_bloque(B{B::CicloBucle{ModoCiclo::IterarPorVudiv, 1, "k", "total", "=CONTAR([v])", ""}}, con_total);
    ASSERT_TRUE(r) << r.error();
    const TablaDatos& t2 = salida(*r, P::Principal);
    EXPECT_EQ(t2.encabezados, con_total.encabezados);
    EXPECT_EQ(t2.tipo_columna(1), TipoColumna::Numero);
    // Group x covers rows 0 and 2, but only row 0 has a v, so the count is 1 on both; the old text
    // "viejo" is replaced. The header stays "Total" although the block asked for "total".
    EXPECT_EQ(valores_columna(t2, 1), (std::vector<ValorCelda>{N(1), N(1), N(1)}));

    r = correr_bloque(B{B::CicloBucle{ModoCiclo::IterarPorVudiv, 1, "Grupo", "T", "=1", ""}}, tabla);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Columna de agrupación 'Grupo' no encontrada.");
    // Both names are wrong here; the target column is checked first, so its message is the one
    // returned.
    r = correr_bloque(B{B::CicloBucle{ModoCiclo::IterarPorVudiv, 1, "Grupo", "", "=1", ""}}, tabla);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Indica la columna objetivo para el ciclo.");
}

TEST(Bloques, CompuertaValidacion) {
    const TablaDatos tabla = prueba::tabla("v.csv", {"v"}, {{N(1)}, {N(2)}, {N(3)}});
    struct Caso {
        std::string formula;
        bool detener;
        std::string mensaje;
        std::optional<P> puerto;  // none: the block fails
        std::string texto;
    };
    // The formula is judged once for the whole table: 1 + 2 + 3 = 6. When it is false, detener
    // decides between failing the block and sending the table to the Falso port. The message is
    // trimmed, and a blank one is replaced by text quoting the formula. A formula that cannot be
    // evaluated fails the block even when detener is false.
    const std::vector<Caso> casos{
        {"=SUMA([v]) = 6", true, "", P::Verdadero, "Validación aprobada (3 filas)."},
        {"=SUMA([v]) > 100", false, "", P::Falso, "Validación fallida: =SUMA([v]) > 100 -> Desviado por rama No."},
        {"=SUMA([v]) > 100", false, "  Revisar totales ", P::Falso, "Revisar totales -> Desviado por rama No."},
        {"=SUMA([v]) > 100", true, "  Revisar totales ", std::nullopt, "Revisar totales"},
        {"=SUMA([v]) > 100", true, " ", std::nullopt, "Validación fallida: =SUMA([v]) > 100"},
        {"=SUMA([zz])", false, "", std::nullopt, error_de_formula("=SUMA([zz])", tabla)},
    };
    for (const Caso& c : casos) {
        const auto r = correr_bloque(B{B::CompuertaValidacion{c.formula, c.detener, c.mensaje}}, tabla);
        if (!c.puerto) {
            ASSERT_FALSE(r) << c.formula;
            EXPECT_EQ(r.error(), c.texto);
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->texto, c.texto);
        EXPECT_EQ(puertos(*r), std::vector<P>{*c.puerto});
        // The gate does not filter: the full table goes out, and through one port only.
        EXPECT_EQ(salida(*r, *c.puerto), tabla);
    }
}

TEST(Bloques, EtiquetarRama) {
    const TablaDatos tabla =
        prueba::tabla("e.csv", {"n", "x"}, {{N(1), N(1)}, {N(2)}, {}}, {TipoColumna::Numero, TipoColumna::Texto});
    struct Caso {
        std::string columna;
        std::string valor;
    };
    // Every row receives the label as typing it into the cell would give it.
    for (const Caso& c : {Caso{" Segmento ", "Mayoreo (-10%)"}, Caso{"N", "abc"}, Caso{"n", "12.5"},
                          Caso{"x", " 7 "}}) {
        const auto r = correr_bloque(B{B::EtiquetarRama{c.columna, c.valor}}, tabla);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->texto, "Etiquetadas 3 fila(s) con [" + c.columna + "] = '" + c.valor + "'.");
        // The expected table is built with the table core's own cell entry, so the test does not
        // restate how a text such as "12.5" is converted for the column's type.
        TablaDatos esperada = tabla;
        const auto existente = esperada.indice_columna(c.columna);
        // The search comes before the addition, so an existing column is overwritten instead of
        // gaining a twin. Short and empty rows are labelled too, which is why the trace counts 3.
        const std::size_t col = existente ? *existente : esperada.agregar_columna(c.columna);
        for (std::size_t i = 0; i < esperada.filas.size(); ++i) esperada.establecer_celda(i, col, c.valor);
        EXPECT_EQ(salida(*r, P::Principal), esperada) << c.columna;
    }
    const auto r = correr_bloque(B{B::EtiquetarRama{" ", "x"}}, tabla);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Indica el nombre de la columna de etiqueta.");
}

}  // namespace
}  // namespace rivel
