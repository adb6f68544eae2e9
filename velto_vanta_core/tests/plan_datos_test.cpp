// The data plan applied to a table: kept columns, dropped rows, calculated columns.
#include "velto_vanta_core/motor.hpp"

#include "celdas_prueba.hpp"
#include "tablas_prueba.hpp"
#include "tableros_prueba.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vanta {
namespace {

using tabro::Fila;
using tabro::TablaDatos;
using tabro::TipoColumna;
using tabro::ValorCelda;
using prueba::N;
using prueba::X;
using prueba::B;

// Rows as kind and text of each cell, so that a NaN cell equals itself.
std::vector<std::vector<std::string>> textos(const std::vector<Fila>& filas) {
    std::vector<std::vector<std::string>> r;
    for (const Fila& f : filas) {
        r.emplace_back();
        // The kind goes in front so that a number and a text that print alike still differ.
        for (const ValorCelda& c : f) r.back().push_back(std::to_string(static_cast<int>(c.tipo())) + ":" + c.a_texto());
    }
    return r;
}

// The source carries both kinds of formula, so one plan can show what is dropped. The column
// formula gives 150 for Norte, the stored cost, but 0 for Sur, where the cell holds 1; the test
// below expects that 1, so stored values pass through and are not recalculated.
TablaDatos con_formulas() {
    TablaDatos t = prueba::tabla("ventas.csv", {"Zona", "Ingreso", "Costo"},
                                 {{X("Norte"), N(200), N(150)}, {X("Sur"), N(0), N(1)}},
                                 {TipoColumna::Texto, TipoColumna::Moneda, TipoColumna::Numero});
    t.simbolo_moneda = "€";
    t.establecer_formula_columna(2, "[Ingreso] * 0.75");
    t.establecer_formula_celda(0, 1, "=200");
    return t;
}

TEST(PlanDatos, PlanNeutroDevuelveLaMismaTablaYUnoQueNoLoEsQuitaLasFormulas) {
    const TablaDatos t = con_formulas();
    EXPECT_EQ(aplicar_plan_datos(t, {}), t);
    // A neutral plan copies no cell: the result holds the source's blocks.
    const TablaDatos neutra = aplicar_plan_datos(t, {});
    // Sharing can be counted only while both tables are alive, so the result needs a name here;
    // the temporary compared above is gone by the end of its statement.
    EXPECT_EQ(neutra.filas.bloques_compartidos(), 1U);
    EXPECT_EQ(t.filas.bloques_compartidos(), 1U);

    PlanDatosVanta p;
    // The margin is a share of the first operand: (200 - 150) / 200 * 100 = 25. The spaces around
    // the name must be gone from the header that comes out.
    p.columnas_calculadas.push_back({" Margen ", {OperacionColumnaCalculada::MargenPorcentaje{"Ingreso", "Costo"}}});
    const TablaDatos r = aplicar_plan_datos(t, p);
    // Both formulas go although this plan leaves the rows and the source columns where they were.
    EXPECT_TRUE(r.formulas_columna.empty());
    EXPECT_TRUE(r.formulas_celda.empty());
    EXPECT_EQ(r.nombre_archivo, "ventas.csv");
    EXPECT_EQ(r.simbolo_moneda, "€");
    EXPECT_EQ(r.encabezados, (std::vector<std::string>{"Zona", "Ingreso", "Costo", "Margen"}));
    // The operation sets the type: a money column and a plain number give a percentage.
    EXPECT_EQ(r.tipos_columnas.back(), TipoColumna::Porcentaje);
    // 200/150 -> 25 %; revenue 0 leaves the cell empty.
    EXPECT_EQ(prueba::filas_de(r), (std::vector<Fila>{{X("Norte"), N(200), N(150), N(25)}, {X("Sur"), N(0), N(1), V}}));
}

TEST(PlanDatos, ColumnasConservadas) {
    const TablaDatos t = prueba::tabla("t", {"A", "B", " C"}, {{N(1), N(2), N(3)}, {N(4)}});
    struct Caso {
        std::set<std::string> excluidas;
        std::vector<std::string> encabezados;
        std::vector<Fila> filas;
    };
    // Without B the short row is read at positions 0 and 2, and the cell it lacks comes out empty:
    // {4, V}. Neither "C" nor "b" equals a header, so the last case keeps the three columns, yet
    // its short row is still filled up to their width.
    const Caso casos[] = {
        {{"B"}, {"A", " C"}, {{N(1), N(3)}, {N(4), V}}},
        {{"A", "B", " C"}, {"A"}, {{N(1)}, {N(4)}}},  // every header excluded keeps the first
        {{"C", "b"}, {"A", "B", " C"}, {{N(1), N(2), N(3)}, {N(4), V, V}}},  // byte for byte, untrimmed
    };
    for (const Caso& c : casos) {
        PlanDatosVanta p;
        p.columnas_excluidas = c.excluidas;
        const TablaDatos r = aplicar_plan_datos(t, p);
        EXPECT_EQ(r.encabezados, c.encabezados);
        EXPECT_EQ(prueba::filas_de(r), c.filas);
    }
    // With no headers there is no kept column in which a row could have content, so both rows
    // count as empty in spite of the 1 and the "x" in them.
    PlanDatosVanta vacias;
    vacias.descartar_filas_vacias = true;
    TablaDatos sin_encabezados = prueba::tabla("t", {}, {{N(1)}, {X("x")}});
    EXPECT_TRUE(aplicar_plan_datos(sin_encabezados, vacias).filas.empty());
}

TEST(PlanDatos, FilasDescartadas) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Column V: the zero filter; Zona: the category rules; Nota: a column left out.
    const TablaDatos t = prueba::tabla("t", {"Zona", "V", "Nota"},
                                       {
                                           {X("Norte"), N(0)},           // 0: zero
                                           {X("Norte"), N(-5)},          // 1: negative
                                           {X("Norte"), V},              // 2: empty
                                           {X("Norte"), X("12")},        // 3: text digits
                                           {X("Norte")},                 // 4: missing
                                           {X("Norte"), N(0.5)},         // 5: kept
                                           {X("  "), N(1)},              // 6: blank category
                                           {V, N(2)},                    // 7: empty category
                                           {X("norte"), N(3)},           // 8: other case
                                           {N(3), N(4)},                 // 9: number 3
                                           {N(3.5), N(5)},               // 10: number 3.5
                                           {X(" "), X(" "), X("x")},     // 11: kept cells blank
                                           {B(false)},                   // 12: a boolean is content
                                           {X("Sur"), N(kNaN)},          // 13
                                           {X("Sur"), N(kInf)},          // 14
                                       });
    struct Caso {
        const char* que;
        PlanDatosVanta plan;
        std::vector<std::size_t> quedan;  // source rows kept
    };
    std::vector<Caso> casos;
    {
        PlanDatosVanta p;
        p.descartar_ceros_en = " V ";
        // Passing the zero filter takes a finite number above zero. The 0.5 of row 5 is the
        // smallest that stays; zero, the negative, texts such as "12", empty or missing cells, NaN
        // and infinity go. Spaces around the column name do not count.
        casos.push_back({"zero filter", p, {5, 6, 7, 8, 9, 10}});
        // The case above holds its own copy of the plan, so p can be changed and used again.
        p.descartar_ceros_en = "No existe";
        casos.push_back({"zero filter on a missing column filters nothing", p,
                         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}});
    }
    {
        PlanDatosVanta p;
        p.exclusiones_categoria.push_back({"Zona", {"(Vacío)"}});
        // Rows 6, 7 and 11 go: blank text and an empty cell share this key. The boolean in row 12
        // has a category of its own and stays.
        casos.push_back({"(Vacío) drops empty and blank cells", p, {0, 1, 2, 3, 4, 5, 8, 9, 10, 12, 13, 14}});
        p.exclusiones_categoria = {{"Zona", {"NORTE", "3"}}};
        // "NORTE" matches neither "Norte" nor "norte", so row 9 is the one that goes: the rule
        // compares category text, where the number 3 is written "3".
        casos.push_back({"case matters; 3 drops the whole number 3", p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}});
        p.exclusiones_categoria = {{"Zona", {"3.5"}}, {"Otra", {"Norte"}}};
        casos.push_back({"3.5 is written 3.50; a rule on a missing column is ignored", p,
                         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}});
        p.exclusiones_categoria = {{"Zona", {"3.50"}}};
        casos.push_back({"3.50 drops 3.5", p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14}});
    }
    {
        PlanDatosVanta p;
        p.descartar_filas_vacias = true;
        p.columnas_excluidas = {"Nota"};
        // Row 11 goes because its one text with content sits in Nota, which the plan leaves out.
        // Row 7, with an empty Zona, stays for its 2.
        casos.push_back({"empty rows over the kept columns", p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14}});
    }
    for (const Caso& c : casos) {
        const TablaDatos r = aplicar_plan_datos(t, c.plan);
        std::vector<Fila> esperado;
        for (const std::size_t i : c.quedan) {
            Fila f;
            // celda(i, j) also answers past the end of a short row, so the expected row gets one
            // cell per kept header, as the result has.
            for (std::size_t j = 0; j < t.encabezados.size(); ++j)
                if (!c.plan.columnas_excluidas.contains(t.encabezados[j])) f.push_back(t.celda(i, j));
            esperado.push_back(f);
        }
        EXPECT_EQ(textos(prueba::filas_de(r)), textos(esperado)) << c.que;
    }
}

TEST(PlanDatos, ColumnasCalculadas) {
    using O = OperacionColumnaCalculada;
    // Row 1 has a tiny B and a text in M. Row 2 has the text "1" in A, which is not taken as a
    // number; the operations below all use A, so their lists end in an empty cell.
    const TablaDatos t = prueba::tabla("t", {"A", "B", "M"},
                                       {{N(10), N(4), N(2)}, {N(3), N(1e-13), X("x")}, {X("1"), N(2), N(1)}},
                                       {TipoColumna::Numero, TipoColumna::Numero, TipoColumna::Moneda});
    struct Caso {
        O op;
        TipoColumna tipo;
        std::vector<ValorCelda> valores;
    };
    // 10 and 4 give 6, 40, 2.5 and a margin of (10 - 4) / 10 * 100 = 60. One money operand, on
    // either side, makes a sum or difference money; a quotient with M stays a plain number. As a
    // divisor 1e-13 counts as zero and leaves the cell empty, while as a subtrahend or factor it
    // is used as it is. "m" finds M, so operand names ignore case.
    const Caso casos[] = {
        {{O::Resta{"A", "B"}}, TipoColumna::Numero, {N(6), N(3 - 1e-13), V}},
        {{O::Resta{"A", "m"}}, TipoColumna::Moneda, {N(8), V, V}},
        {{O::Suma{"M", "A"}}, TipoColumna::Moneda, {N(12), V, V}},
        {{O::Multiplicacion{"A", "B"}}, TipoColumna::Numero, {N(40), N(3 * 1e-13), V}},
        {{O::Division{"A", "B"}}, TipoColumna::Numero, {N(2.5), V, V}},  // denominator 1e-13
        {{O::Division{"A", "M"}}, TipoColumna::Numero, {N(5), V, V}},
        {{O::MargenPorcentaje{"A", "B"}}, TipoColumna::Porcentaje, {N(60), N((3 - 1e-13) / 3 * 100), V}},
    };
    for (const Caso& c : casos) {
        PlanDatosVanta p;
        p.columnas_excluidas = {"A"};  // an operand left out still computes
        p.columnas_calculadas.push_back({"X", c.op});
        p.columnas_calculadas.push_back({"  ", c.op});                       // blank name: left out
        p.columnas_calculadas.push_back({"Y", {O::Suma{"A", "No existe"}}});  // unknown operand: left out
        const TablaDatos r = aplicar_plan_datos(t, p);
        // This must hold before cells are read: column 2 is X only when A and the two unusable
        // columns are gone.
        ASSERT_EQ(r.encabezados, (std::vector<std::string>{"B", "M", "X"})) << c.op.formula_texto();
        EXPECT_EQ(r.tipos_columnas.back(), c.tipo) << c.op.formula_texto();
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r.celda(i, 2), c.valores[i]) << c.op.formula_texto() << " " << i;
    }
}

// The start of the result: the plan's first kept rows, reading stops at either bound; the
// headers and types are the whole result's, a neutral plan included.
TEST(PlanDatos, MuestraDelPrincipio) {
    // Even rows are Norte and odd rows Sur, with the row number as value. Without Norte the rows
    // 1, 3, 5, 7 and 9 remain, doubled to 2, 6, 10, 14 and 18.
    std::vector<Fila> fs;
    for (int i = 0; i < 10; ++i) fs.push_back({X(i % 2 ? "Sur" : "Norte"), N(i)});
    const TablaDatos t = prueba::tabla("t", {"Zona", "V"}, fs, {TipoColumna::Texto, TipoColumna::Moneda});
    PlanDatosVanta sin_norte;
    sin_norte.exclusiones_categoria.push_back({"Zona", {"Norte"}});
    sin_norte.columnas_calculadas.push_back({"Doble", {OperacionColumnaCalculada::Suma{"V", "V"}}});
    struct Caso {
        // A reference, so the plan must be a named object that outlives the array of cases.
        const PlanDatosVanta& plan;
        std::size_t conservar, leer;
        std::vector<double> dobles;  // the rows kept, by their last column
    };
    const PlanDatosVanta neutro;
    // A read limit of 6 covers source rows 0 to 5, of which 1, 3 and 5 are kept. A keep limit of 0
    // gives no rows, but the headers still have to match. In the neutral case the last column is V
    // itself.
    const Caso casos[] = {
        {sin_norte, 2, 100, {2, 6}},                 // stops at the kept rows
        {sin_norte, 100, 6, {2, 6, 10}},             // stops at the rows read
        {sin_norte, 100, 100, {2, 6, 10, 14, 18}},   // the whole result
        {sin_norte, 0, 100, {}},
        {neutro, 3, 100, {0, 1, 2}},
    };
    for (const Caso& c : casos) {
        const TablaDatos r = muestra_plan_datos(t, c.plan, c.conservar, c.leer);
        const TablaDatos entera = aplicar_plan_datos(t, c.plan);
        EXPECT_EQ(r.encabezados, entera.encabezados);
        EXPECT_EQ(r.tipos_columnas.back(), entera.tipo_columna(entera.columnas() - 1));
        std::vector<double> dobles;
        for (const tabro::VistaFila f : r.filas) dobles.push_back(f[f.size() - 1].como_numero());
        EXPECT_EQ(dobles, c.dobles) << c.conservar << " " << c.leer;
        for (std::size_t i = 0; i < r.filas.size(); ++i) EXPECT_EQ(r.filas[i], entera.filas[i]);
    }
}

}  // namespace
}  // namespace vanta
