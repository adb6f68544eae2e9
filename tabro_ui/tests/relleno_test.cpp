// Filling a column: the fill-series dialog, the fill handle's drag and its double click.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entorno_prueba.hpp"

namespace tabro_ui::prueba {
namespace {

// Checks three ways of filling a column, the series dialog (rellenar_serie), a drag
// (rellenar_por_arrastre) and a double click (autocompletar_hacia_abajo), and two functions that
// build and split numbered text. The fixture tests put a three-column table in an AppHoja, set the
// state the user would have set, run the action and read back cells, status text, selection and
// undo stack. Dialog fields and messages count rows from 1, while the drag and double-click
// arguments count from 0, so one row shows up under two numbers. A fill that fails must leave both
// the table and the undo stack as they were.
constexpr std::size_t kValor = 1;  // the column every case fills

// Columns Vecina, Valor, Otra; Valor holds the given texts (typed, so "5" is a number).
tabro::TablaDatos tabla_con_valores(const std::vector<std::string>& valores) {
    tabro::TablaDatos t = tabro::TablaDatos::con_filas_vacias("relleno.csv", {"Vecina", "Valor", "Otra"},
                                                             valores.size(), tabro::TipoColumna::Automatico, "$");
    for (std::size_t f = 0; f < valores.size(); ++f) t.establecer_celda(f, kValor, valores[f]);
    return t;
}

// Reads cells as text, so a number 5 and a text "5" compare equal; the expected lists say nothing
// about cell types.
std::vector<std::string> columna(const tabro::TablaDatos& t, std::size_t c) {
    std::vector<std::string> r;
    for (std::size_t f = 0; f < t.filas.size(); ++f) r.push_back(t.celda(f, c).a_texto());
    return r;
}

class Relleno : public EntornoHoja {
protected:
    // The table is assigned straight to tabla_activa, without going through an undoable action.
    // The checks for exactly one undo entry depend on starting here with an empty history.
    AppHoja& con_valores(const std::vector<std::string>& valores) {
        AppHoja& a = crear();
        a.tabla_activa = tabla_con_valores(valores);
        return a;
    }
};

// Sets the dialog fields by hand and runs the numeric branch. desde and hasta are inclusive and
// count from 1, so 2 to 4 means table indexes 1 to 3.
void serie(AppHoja& a, std::size_t desde, std::size_t hasta, double inicio, double paso, std::uint32_t ceros,
           std::string prefijo) {
    a.relleno.rellenar_columna = kValor;
    a.relleno.rellenar_desde = desde;
    a.relleno.rellenar_hasta = hasta;
    a.relleno.rellenar_inicio = inicio;
    a.relleno.rellenar_paso = paso;
    a.relleno.rellenar_ceros = ceros;
    a.relleno.rellenar_prefijo = std::move(prefijo);
    a.relleno.rellenar_con_formula = false;
    a.relleno.modal_rellenar_serie = true;
    // nullopt means success; an error would come back as text. EXPECT rather than ASSERT lets the
    // caller go on to compare the cells too.
    EXPECT_EQ(a.rellenar_serie(), std::nullopt);
}

struct CasoRelleno {
    const char* nombre;
    std::vector<std::string> valores;
    std::function<void(AppHoja&)> accion;
    std::vector<std::string> esperados;
    std::string estado;  // empty: nothing may change
};

// Drag arguments are the source row, the row where the drag ends, the column and whether ctrl is
// held. Dragging row 1 to row 4 over 4, 5 takes the step from the neighbour above, 5 - 4 = 1, and
// writes 6, 7, 8. Dragging row 3 up to row 0 uses the 6 below the 5, so the values fall to 4, 3,
// 2.
TEST_F(Relleno, SeriesYArrastres) {
    // The count covers the cells written and leaves out the source cell.
    const std::string kRapido3 = "Relleno rápido aplicado a 3 celda(s).";
    const std::vector<CasoRelleno> casos = {
        {"serie con prefijo y tres ceros", {"", "", "", ""}, [](AppHoja& a) { serie(a, 1, 4, 1, 1, 3, "  F-"); },
         {"F-001", "F-002", "F-003", "F-004"}, "Rellenadas 4 fila(s) en 'Valor' (filas 1..4)."},
        {"paso 0.5 rellena con ceros solo los enteros", {"", "", "", ""},
         [](AppHoja& a) { serie(a, 1, 4, 1, 0.5, 3, ""); }, {"001", "1.5", "002", "2.5"},
         "Rellenadas 4 fila(s) en 'Valor' (filas 1..4)."},
        {"serie más allá de la última fila agrega filas", {"a", "b"},
         [](AppHoja& a) { serie(a, 2, 4, 10, -2.5, 0, ""); }, {"a", "10", "7.5", "5"},
         "Rellenadas 3 fila(s) en 'Valor' (filas 2..4)."},
        {"5 con 4 encima hacia abajo", {"4", "5", "", "", ""},
         [](AppHoja& a) { a.rellenar_por_arrastre(1, 4, kValor, false); }, {"4", "5", "6", "7", "8"}, kRapido3},
        {"hacia arriba toma la fila de abajo", {"", "", "", "5", "6"},
         [](AppHoja& a) { a.rellenar_por_arrastre(3, 0, kValor, false); }, {"2", "3", "4", "5", "6"}, kRapido3},
        {"dos números seleccionados a dos filas", {"10", "", "20", "", "", ""},
         [](AppHoja& a) {
             // The selected numbers are two rows apart, so the step is (20 - 10) / 2 = 5 per row
             // and rows 3 to 5 get 25, 30, 35. The empty row 1 between them stays empty, and the
             // selected cell in column 0 must not disturb the calculation.
             a.seleccion.seleccion_multiple = {{0, kValor}, {2, kValor}, {1, 0}};
             a.rellenar_por_arrastre(2, 5, kValor, false);
         },
         {"10", "", "20", "25", "30", "35"}, kRapido3},
        {"ctrl copia el número", {"4", "5", "", ""},
         [](AppHoja& a) { a.rellenar_por_arrastre(1, 3, kValor, true); }, {"4", "5", "5", "5"},
         "Relleno rápido aplicado a 2 celda(s)."},
        {"un número sin vecino se copia", {"7", "", ""},
         [](AppHoja& a) { a.rellenar_por_arrastre(0, 2, kValor, false); }, {"7", "7", "7"},
         "Relleno rápido aplicado a 2 celda(s)."},
        {"FOL-0007 sigue con sus ceros", {"FOL-0007", "", "", ""},
         [](AppHoja& a) { a.rellenar_por_arrastre(0, 3, kValor, false); },
         {"FOL-0007", "FOL-0008", "FOL-0009", "FOL-0010"}, kRapido3},
        {"contar hacia atrás no baja de cero", {"", "", "", "FOL-0002"},
         [](AppHoja& a) { a.rellenar_por_arrastre(3, 0, kValor, false); },
         {"FOL-0000", "FOL-0000", "FOL-0001", "FOL-0002"}, kRapido3},
        {"A9 sin ceros crece de ancho", {"A9", "", ""},
         [](AppHoja& a) { a.rellenar_por_arrastre(0, 2, kValor, false); }, {"A9", "A10", "A11"}, "Relleno rápido aplicado a 2 celda(s)."},
        {"ctrl copia el texto numerado", {"FOL-0007", "", ""},
         [](AppHoja& a) { a.rellenar_por_arrastre(0, 2, kValor, true); }, {"FOL-0007", "FOL-0007", "FOL-0007"},
         "Relleno rápido aplicado a 2 celda(s)."},
        {"un texto sin número se copia", {"abc", ""}, [](AppHoja& a) { a.rellenar_por_arrastre(0, 1, kValor, false); },
         {"abc", "abc"}, "Relleno rápido aplicado a 1 celda(s)."},
        {"arrastre hasta la misma fila", {"4", "5"}, [](AppHoja& a) { a.rellenar_por_arrastre(1, 1, kValor, false); },
         {"4", "5"}, ""},
        {"arrastre fuera de la tabla", {"4", "5"}, [](AppHoja& a) { a.rellenar_por_arrastre(1, 2, kValor, false); },
         {"4", "5"}, ""},
    };
    for (const CasoRelleno& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        AppHoja& a = con_valores(caso.valores);
        a.errores_formula_celda[{0, kValor}] = "viejo";
        // A marker text: a case that does nothing has to leave it there, which an empty status
        // could not prove.
        a.mensaje_estado = "antes";
        caso.accion(a);
        EXPECT_EQ(columna(*a.tabla_activa, kValor), caso.esperados);
        // An empty estado picks the no-op checks: status untouched and no undo entry, so undo
        // never has a step that changes nothing.
        if (caso.estado.empty()) {
            EXPECT_EQ(a.mensaje_estado, "antes");
            EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
        } else {
            EXPECT_EQ(a.mensaje_estado, caso.estado);
            // The whole fill is one undo step, however many cells it wrote. ASSERT is needed
            // because the next line calls back() on this stack.
            ASSERT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
            // The undo entry must hold the table from before the fill. The upward drag shows it
            // best: row 0 goes from empty to "2", so a copy taken too late would give "2" here.
            EXPECT_EQ(columna(a.documento.historial.pila_deshacer.back(), kValor).front(), caso.valores.front());
            EXPECT_TRUE(a.documento.cambios_sin_guardar);
            // Filled values can change which rows pass a filter, so the list of visible rows has
            // to be marked for recalculation.
            EXPECT_TRUE(a.filas_visibles_sucias);
        }
    }
}

// After a drag the selection covers the source and the filled rows, and the active cell is the one
// where the drag ended. The formula bar follows that cell: two rows below FOL-0007 is FOL-0009.
TEST_F(Relleno, ElArrastreSeleccionaLoRellenado) {
    AppHoja& a = con_valores({"", "FOL-0007", "", ""});
    a.rellenar_por_arrastre(1, 3, kValor, false);
    EXPECT_EQ(a.seleccion.seleccion_multiple, (std::set<Celda>{{1, kValor}, {2, kValor}, {3, kValor}}));
    EXPECT_EQ(a.seleccion.celda_seleccionada, (Celda{3, kValor}));
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "FOL-0009");
}

TEST_F(Relleno, ArrastreConFormula) {
    AppHoja& a = con_valores({"1", "", "", ""});
    // N is the row number counted from 1 and [ANTERIOR] the value one row up. The rows give 1*2+2
    // = 4, 4*2+3 = 11 and 11*2+4 = 26, so they must be calculated from top to bottom, each reading
    // the result just made.
    a.tabla_activa->establecer_formula_celda(0, kValor, "=[ANTERIOR] * 2 + N");
    a.rellenar_por_arrastre(0, 3, kValor, false);
    EXPECT_EQ(columna(*a.tabla_activa, kValor), (std::vector<std::string>{"1", "4", "11", "26"}));
    // The formula text is copied unchanged; N and [ANTERIOR] take their meaning from the row they
    // are in.
    EXPECT_EQ(a.tabla_activa->formula_de_celda(3, kValor), "=[ANTERIOR] * 2 + N");
    EXPECT_EQ(a.mensaje_estado, "Arrastre con fórmula aplicado a 3 celda(s).");

    // Without live formulas only the values stay.
    AppHoja& b = con_valores({"", "", "x"});
    // The source row has no formula of its own here, so the drag has to pick up the column's
    // formula. Rows 0 and 1 become 10 and 20, while the source keeps its "x".
    b.tabla_activa->establecer_formula_columna(kValor, "=N * 10");
    b.barra_fx.mantener_formula = false;
    b.rellenar_por_arrastre(2, 0, kValor, false);
    EXPECT_EQ(columna(*b.tabla_activa, kValor), (std::vector<std::string>{"10", "20", "x"}));
    // Keys of formulas_celda are "row:column", both from 0, so "0:1" is the first row of Valor.
    EXPECT_FALSE(b.tabla_activa->formulas_celda.contains("0:1"));

    // A failing row applies nothing and opens the debugger on it.
    AppHoja& c = con_valores({"2", "0", "5"});
    // This drag fills column 0 from the numbers in Valor. Row 1 reads a 0 there and divides by
    // zero, although row 2, with its 5, could be calculated.
    c.tabla_activa->establecer_formula_celda(0, 0, "=10 / [Valor]");
    // Copied after the formula is set, so the comparison below covers stored formulas as well as
    // values.
    const tabro::TablaDatos antes = *c.tabla_activa;
    c.rellenar_por_arrastre(0, 2, 0, false);
    EXPECT_EQ(*c.tabla_activa, antes);
    EXPECT_TRUE(c.documento.historial.pila_deshacer.empty());
    EXPECT_EQ(c.herramientas_formula.formula_depurador, "=10 / [Valor]");
    // The debugger's row counts from 0 and the message's from 1: index 1 is "fila 2".
    EXPECT_EQ(c.herramientas_formula.fila_depurador, 1u);
    EXPECT_EQ(c.mensaje_estado, "Error al rellenar fila 2: División por cero en fórmula — Pulsa F9 para depurar.");

    AppHoja& d = con_valores({"", ""});
    // Written straight into the map to place a formula that does not parse. The drag must stop at
    // the source formula, before it reaches any target row.
    d.tabla_activa->formulas_celda["0:1"] = "=SUMA(";
    d.rellenar_por_arrastre(0, 1, kValor, false);
    EXPECT_TRUE(d.mensaje_estado.starts_with("Error en fórmula origen: "));
    EXPECT_TRUE(d.documento.historial.pila_deshacer.empty());
}

TEST_F(Relleno, SerieConFormula) {
    // Rows 1 to the last row: one column formula.
    AppHoja& a = con_valores({"", "", ""});
    // A cell formula inside the range to be filled. Once the column formula takes over it must be
    // gone, otherwise row 1 would still have a rule of its own.
    a.tabla_activa->establecer_formula_celda(1, kValor, "=0");
    a.relleno.rellenar_columna = kValor;
    a.relleno.rellenar_desde = 1;
    a.relleno.rellenar_hasta = 3;
    a.relleno.rellenar_con_formula = true;
    // The leading blank and the doubled equals sign are cleaned up: the stored formula is "=N *
    // 10".
    a.relleno.formula_relleno = " ==N * 10";
    EXPECT_EQ(a.rellenar_serie(), std::nullopt);
    EXPECT_EQ(columna(*a.tabla_activa, kValor), (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_EQ(a.tabla_activa->formulas_columna.at(kValor), "=N * 10");
    EXPECT_TRUE(a.tabla_activa->formulas_celda.empty());
    EXPECT_EQ(a.seleccion.celda_seleccionada, (Celda{0, kValor}));

    // A part of the column: each cell keeps its own formula, "[ANTERIOR]" reads the row above.
    AppHoja& b = con_valores({"5", "", "", ""});
    b.relleno.rellenar_columna = 9;  // clamped to the last column
    b.relleno.rellenar_desde = 2;
    b.relleno.rellenar_hasta = 3;
    b.relleno.rellenar_con_formula = true;
    // Column 2 is empty, so [ANTERIOR] counts as 0 for the first filled row and the results are 1
    // and 2. The 5 sits in Valor and plays no part.
    b.relleno.formula_relleno = "=[ANTERIOR] + 1";
    b.relleno.modal_rellenar_serie = true;
    EXPECT_EQ(b.rellenar_serie(), std::nullopt);
    EXPECT_FALSE(b.relleno.modal_rellenar_serie);
    EXPECT_EQ(columna(*b.tabla_activa, 2), (std::vector<std::string>{"", "1", "2", ""}));
    // One entry for each filled row: a partial range must not turn into a column formula, which
    // would also reach rows 1 and 4.
    EXPECT_EQ(b.tabla_activa->formulas_celda.size(), 2u);
    EXPECT_EQ(b.mensaje_estado, "Rellenadas 2 fila(s) en 'Otra' (filas 2..3).");
}

TEST_F(Relleno, LosErroresDelDialogoNoCambianNada) {
    AppHoja& sin_tabla = crear();
    EXPECT_EQ(sin_tabla.rellenar_serie(), "No hay tabla activa.");

    struct Caso {
        std::string formula;
        std::string error;
    };
    // The third formula works for row 1, 10 / (1 - 2) = -10, and fails only at N = 2. It shows
    // that results already calculated are dropped when a later row fails.
    const std::vector<Caso> casos = {
        {"   ", "Escribe una fórmula (por ejemplo =N o =[ANTERIOR] + 1)."},
        {"=N +", "Error de sintaxis en fórmula"},
        {"=10 / (N - 2)", "Error en fila 2: División por cero en fórmula"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.formula);
        AppHoja& a = con_valores({"1", "2"});
        const tabro::TablaDatos antes = *a.tabla_activa;
        a.relleno.modal_rellenar_serie = true;
        a.relleno.rellenar_con_formula = true;
        a.relleno.rellenar_desde = 1;
        // The range runs past the two rows of the table, so a failed fill must not leave added
        // rows behind either.
        a.relleno.rellenar_hasta = 5;
        a.relleno.formula_relleno = caso.formula;
        const auto error = a.rellenar_serie();
        ASSERT_TRUE(error);
        // Only the start is compared, since details may follow it; the full text is printed on
        // failure.
        EXPECT_TRUE(error->starts_with(caso.error)) << *error;
        EXPECT_EQ(*a.tabla_activa, antes);
        // The dialog stays open on an error so the formula can be corrected.
        EXPECT_TRUE(a.relleno.modal_rellenar_serie);
        EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
    }
}

TEST_F(Relleno, AbrirElDialogo) {
    AppHoja& sin_tabla = crear();
    sin_tabla.abrir_modal_rellenar_serie(false, 0);
    EXPECT_EQ(sin_tabla.mensaje_estado, "Carga o crea una tabla antes de rellenar datos.");
    EXPECT_FALSE(sin_tabla.relleno.modal_rellenar_serie);

    AppHoja& a = con_valores({"", "", "", "", ""});
    // The cell at index 1 is selected, so the dialog should propose row 2 as its start and row 5,
    // the last one, as its end.
    a.seleccionar_celda(1, 2, false, false);
    a.barra_fx.mantener_formula = false;
    a.abrir_modal_rellenar_serie(true, 7);
    EXPECT_TRUE(a.relleno.modal_rellenar_serie);
    EXPECT_EQ(a.relleno.rellenar_columna, 2u);
    EXPECT_EQ(a.relleno.rellenar_desde, 2u);
    EXPECT_EQ(a.relleno.rellenar_hasta, 5u);
    // The dialog's choice about keeping formulas must agree with the formula bar's, switched off
    // above.
    EXPECT_FALSE(a.relleno.rellenar_mantener_formula);
}

TEST_F(Relleno, DobleClicRellenaHastaDondeLlegaLaVecina) {
    struct Caso {
        const char* nombre;
        std::size_t fila;
        std::size_t ultima_vecina;  // 0: the neighbour is empty
        std::size_t hasta;          // last row filled; 0: nothing filled
    };
    const std::vector<Caso> casos = {
        {"datos vecinos hasta la fila 40", 0, 39, 39},
        {"sin datos vecinos llega a la última fila", 0, 0, 49},
        {"en la última fila no hace nada", 49, 0, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        AppHoja& a = con_valores(std::vector<std::string>(50, ""));
        a.tabla_activa->establecer_celda(caso.fila, kValor, "1");
        // The neighbour gets a value only in every third row, so gaps in it must not stop the fill
        // early. The test on ultima_vecina keeps row 0 from being written when the neighbour
        // should be empty.
        for (std::size_t f = 0; caso.ultima_vecina && f <= caso.ultima_vecina; f += 3)
            a.tabla_activa->establecer_celda(f, 2, "x");
        // Makes the last neighbour row certain even for a value that is not a multiple of three.
        if (caso.ultima_vecina) a.tabla_activa->establecer_celda(caso.ultima_vecina, 2, "x");
        a.autocompletar_hacia_abajo(caso.fila, kValor);
        for (std::size_t f = 0; f < 50; ++f) {
            // The source row always holds "1". With hasta at 0 nothing else may, and with 39 rows
            // 40 to 49 must stay empty.
            const bool lleno = f == caso.fila || (caso.hasta && f > caso.fila && f <= caso.hasta);
            EXPECT_EQ(a.tabla_activa->celda(f, kValor).a_texto(), lleno ? "1" : "") << f;
        }
    }

    AppHoja& a = con_valores({"", "1", ""});
    // Here the neighbour has data, but none below the source row. That differs from a wholly empty
    // neighbour, which lets the fill run to the last row: this one fills nothing and says why. It
    // also shows that the column on the left counts.
    a.tabla_activa->establecer_celda(1, 0, "vecina");
    a.autocompletar_hacia_abajo(1, kValor);
    EXPECT_EQ(a.mensaje_estado, "No hay filas inferiores con datos vecinos para autocompletar.");
}

TEST(TextoSerie, NumerosConPrefijoYCeros) {
    struct Caso {
        double valor;
        const char* prefijo;
        std::uint32_t digitos;
        const char* texto;
    };
    // Padding applies to whole, non-negative values and never cuts digits: 1234 with width 2 stays
    // whole, and -4 and 2.5 stay unpadded. 5.0000000001 is close enough to 5 to become "05",
    // blanks around the prefix are dropped, and 1e30 stops at the largest unsigned 64-bit value.
    const std::vector<Caso> casos = {
        {3, "", 0, "3"},           {2.5, "", 0, "2.5"},          {7, " F- ", 3, "F-007"},
        {7, "F-", 0, "F-7"},       {1234, "", 2, "1234"},        {-4, "", 3, "-4"},
        {2.5, "", 3, "2.5"},       {5.0000000001, "", 2, "05"},  {1e30, "", 2, "18446744073709551615"},
    };
    for (const Caso& c : casos) EXPECT_EQ(texto_serie_numerica(c.valor, c.prefijo, c.digitos), c.texto) << c.texto;
}

TEST(TextoSerie, SepararPrefijoYNumero) {
    struct Caso {
        const char* texto;
        std::optional<PrefijoNumero> partes;
    };
    // The parts are prefix, number and width. Width is 0 unless there are leading zeros, so A9 can
    // grow to A10 while FOL-0007 keeps four digits. The digits must end the text, and the number
    // must fit 64 bits: the long run of nines is rejected, yet thirty digits with value 1 are
    // accepted, because the value decides and not the length.
    const std::vector<Caso> casos = {
        {"FOL-0007", PrefijoNumero{"FOL-", 7, 4}},
        {"A9", PrefijoNumero{"A", 9, 0}},
        {"0", PrefijoNumero{"", 0, 0}},
        {"00", PrefijoNumero{"", 0, 2}},
        {"123", PrefijoNumero{"", 123, 0}},
        {"x1y", std::nullopt},
        {"", std::nullopt},
        {"n99999999999999999999", std::nullopt},
        {"n000000000000000000000000000001", PrefijoNumero{"n", 1, 30}},
    };
    for (const Caso& c : casos) EXPECT_EQ(separar_prefijo_numero(c.texto), c.partes) << c.texto;
}

}  // namespace
}  // namespace tabro_ui::prueba
