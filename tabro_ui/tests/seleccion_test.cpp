// Cell selection with Ctrl and Shift, and the fx bar: applying, preparing, inserting at
// the cursor, freezing formulas, adding rows and columns.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "entorno_prueba.hpp"

namespace tabro_ui::prueba {
namespace {

using tabro::ValorCelda;

// A: 1..5, B: texts, C: empty; rows 0..4 visible in order.
tabro::TablaDatos tabla_seleccion() {
    // The file name and automatic column types are set by hand, so no CSV import takes part in
    // these tests.
    tabro::TablaDatos t;
    t.nombre_archivo = "datos.csv";
    t.encabezados = {"A", "B", "C"};
    t.tipos_columnas = {tabro::TipoColumna::Automatico, tabro::TipoColumna::Automatico, tabro::TipoColumna::Automatico};
    for (int i = 1; i <= 5; ++i) {
        // Row index i - 1 holds number i in A and "t" + i in B, so cell (2, 1) reads "t3" and cell
        // (3, 0) reads "4". C stays empty so that a formula's result there is easy to tell from
        // existing data.
        t.filas.push_back({ValorCelda::numero(i), ValorCelda::texto("t" + std::to_string(i)), ValorCelda::vacia()});
    }
    return t;
}

// Fixture that puts the table straight into a new application state. Loops call con_tabla() once
// per case, and expectations such as "exactly one undo step" rely on no history or selection
// carrying over from the previous case.
class Seleccion : public EntornoHoja {
protected:
    AppHoja& con_tabla() {
        AppHoja& a = crear();
        a.tabla_activa = tabla_seleccion();
        // Set by hand because Shift ranges walk this list and prepared formulas take their row
        // from it. Its values are row indices of the table, in shown order.
        a.filas_visibles = {0, 1, 2, 3, 4};
        return a;
    }
};

// One call to seleccionar_celda. fila is the row index in the table, not its position on screen.
struct Clic {
    std::size_t fila, columna;
    bool ctrl, shift;
};

// visibles gives the shown row order, esperada the whole selected set, and seleccionada the single
// active cell that the fx bar follows after the last click.
struct CasoSeleccion {
    const char* nombre;
    std::vector<std::size_t> visibles;
    std::vector<Clic> clics;
    std::set<Celda> esperada;
    std::optional<Celda> seleccionada;
};

TEST_F(Seleccion, CtrlYShiftComponenLaSeleccion) {
    // Shift takes the rectangle between the active cell and the click, measured by position in
    // visibles. With {4, 2, 0}, going from row 4 to row 0 picks 4, 2 and 0. Row 3 is absent from
    // {0, 2, 4}, so that click selects just itself. The first Shift makes (1, 0) active, so the
    // second covers rows 1 to 3 and drops row 0. Ctrl toggles a cell but keeps the last one;
    // removing the active (0, 2) from {(0, 2), (2, 0), (4, 1)} activates the greatest left, (4,
    // 1).
    const std::vector<CasoSeleccion> casos = {
        {"clic simple", {0, 1, 2, 3, 4}, {{1, 0, false, false}, {3, 1, false, false}}, {{3, 1}}, Celda{3, 1}},
        {"shift en rectángulo",
         {0, 1, 2, 3, 4},
         {{1, 0, false, false}, {2, 1, false, true}},
         {{1, 0}, {1, 1}, {2, 0}, {2, 1}},
         Celda{2, 1}},
        {"shift con ctrl es shift",
         {0, 1, 2, 3, 4},
         {{3, 1, false, false}, {2, 0, true, true}},
         {{2, 0}, {2, 1}, {3, 0}, {3, 1}},
         Celda{2, 0}},
        {"shift sigue el orden mostrado",
         {4, 2, 0},
         {{4, 0, false, false}, {0, 0, false, true}},
         {{0, 0}, {2, 0}, {4, 0}},
         Celda{0, 0}},
        {"fila oculta por el filtro", {0, 2, 4}, {{0, 0, false, false}, {3, 1, false, true}}, {{3, 1}}, Celda{3, 1}},
        {"dos shift seguidos parten del primero",
         {0, 1, 2, 3, 4},
         {{0, 0, false, false}, {1, 0, false, true}, {3, 0, false, true}},
         {{1, 0}, {2, 0}, {3, 0}},
         Celda{3, 0}},
        {"ctrl agrega", {0, 1, 2, 3, 4}, {{0, 0, false, false}, {2, 2, true, false}}, {{0, 0}, {2, 2}}, Celda{2, 2}},
        {"ctrl sobre el único miembro lo mantiene",
         {0, 1, 2, 3, 4},
         {{1, 1, false, false}, {1, 1, true, false}},
         {{1, 1}},
         Celda{1, 1}},
        {"ctrl quita la seleccionada y pasa a la mayor",
         {0, 1, 2, 3, 4},
         {{2, 0, false, false}, {4, 1, true, false}, {0, 2, true, false}, {0, 2, true, false}},
         {{2, 0}, {4, 1}},
         Celda{4, 1}},
        {"ctrl quita otra y la seleccionada queda",
         {0, 1, 2, 3, 4},
         {{2, 0, false, false}, {4, 1, true, false}, {2, 0, true, false}},
         {{4, 1}},
         Celda{4, 1}},
    };
    for (const CasoSeleccion& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        AppHoja& a = con_tabla();
        // Must come before the clicks, since it replaces the natural order that con_tabla() set.
        a.filas_visibles = caso.visibles;
        // With "Solo en:" on, the filter follows the selected column.
        a.solo_columna_activa = true;
        // The clicks run in sequence on the same state, so each one starts from the active cell
        // and set left by the one before.
        for (const Clic& c : caso.clics) a.seleccionar_celda(c.fila, c.columna, c.ctrl, c.shift);
        EXPECT_EQ(a.seleccion.seleccion_multiple, caso.esperada);
        EXPECT_EQ(a.seleccion.celda_seleccionada, caso.seleccionada);
        // Stops here when there is no active cell, because the lines below dereference it.
        ASSERT_TRUE(a.seleccion.celda_seleccionada);
        EXPECT_EQ(a.seleccion.columna_seleccionada, a.seleccion.celda_seleccionada->second);
        const auto [fila, col] = *a.seleccion.celda_seleccionada;
        // The table has no formulas here, so the bar must show the plain text of the active cell.
        EXPECT_EQ(a.barra_fx.texto_barra_fx, a.tabla_activa->celda(fila, col).a_texto());
        EXPECT_TRUE(a.resumen_sucio);
        EXPECT_TRUE(a.filas_visibles_sucias);
    }
}

TEST_F(Seleccion, CtrlSinCeldaSeleccionadaSoloCambiaLaColumna) {
    AppHoja& a = con_tabla();
    // Written directly into the state because a normal click would also set the active cell. Ctrl
    // on (1, 1) then removes it from the set, but the survivor (0, 0) is not made active and the
    // bar keeps its text.
    a.seleccion.seleccion_multiple = {{0, 0}, {1, 1}};
    a.barra_fx.texto_barra_fx = "sin tocar";
    a.seleccionar_celda(1, 1, true, false);
    EXPECT_EQ(a.seleccion.seleccion_multiple, (std::set<Celda>{{0, 0}}));
    EXPECT_FALSE(a.seleccion.celda_seleccionada);
    EXPECT_EQ(a.seleccion.columna_seleccionada, 1u);
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "sin tocar");
}

// The bar looks for the cell's own formula first, then its column's formula, then the cell's text.
TEST_F(Seleccion, LaBarraMuestraLaFormulaDeLaCeldaOLaDeSuColumna) {
    AppHoja& a = con_tabla();
    a.tabla_activa->establecer_formula_columna(2, "=[A] * 2");
    // Covers just (1, 1). Its neighbour (2, 1) has no formula of its own or from its column, so
    // the bar falls back to "t3".
    a.tabla_activa->establecer_formula_celda(1, 1, "=\"x\"");
    a.seleccionar_celda(3, 2, false, false);
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "=[A] * 2");
    a.seleccionar_celda(1, 1, false, false);
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "=\"x\"");
    a.seleccionar_celda(2, 1, false, false);
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "t3");
    // Row 9 is past the five rows: the selection is accepted and the bar is emptied.
    a.seleccionar_celda(9, 1, false, false);
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "");
}

// A pending edit belongs to the cell stored in edicion_celda_pendiente. Selecting a different cell
// writes the bar's text to that stored cell, not to the new one.
TEST_F(Seleccion, UnaEdicionPendienteSeAplicaAntesDeMoverse) {
    AppHoja& a = con_tabla();
    a.seleccionar_celda(0, 1, false, false);
    a.barra_fx.edicion_celda_pendiente = Celda{0, 1};
    a.barra_fx.texto_barra_fx = "nuevo";
    a.seleccionar_celda(0, 1, false, false);  // the same cell: the edit stays pending
    EXPECT_EQ(a.tabla_activa->celda(0, 1).a_texto(), "t1");
    // Set again so that the next step doesn't depend on what the repeated click left in the bar.
    a.barra_fx.texto_barra_fx = "nuevo";
    a.seleccionar_celda(2, 0, false, false);
    EXPECT_EQ(a.tabla_activa->celda(0, 1).a_texto(), "nuevo");
    EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
    // "3" is column A of row index 2. The edit has to be written before the bar loads this text,
    // or "nuevo" would be lost.
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "3");
}

// mantener says whether a formula stays live in the cell. valor is the cell's text after applying,
// and an empty formula means the cell must end up with none.
struct CasoAplicar {
    const char* texto;
    bool mantener;
    std::string valor;
    std::optional<std::string> formula;
    std::string estado;
};

TEST_F(Seleccion, AplicarLaBarraFx) {
    // The target is row index 1, where A is 2: "=[A] + 10" gives 12 and "==[A]*3 " gives 6. Outer
    // spaces are trimmed and a doubled "=" becomes one. "x = 1" doesn't begin with "=", so it is
    // stored as text. The messages count rows and columns from 1.
    const std::vector<CasoAplicar> casos = {
        {"  =[A] + 10", true, "12", "=[A] + 10", "Fórmula aplicada y activa en fila 2."},
        {"==[A]*3 ", true, "6", "=[A]*3", "Fórmula aplicada y activa en fila 2."},
        {"=[A] + 10", false, "12", std::nullopt, "Fórmula evaluada como valor fijo en fila 2."},
        {"x = 1", true, "x = 1", std::nullopt, "Celda (2, col 3) actualizada."},
        {"42", true, "42", std::nullopt, "Celda (2, col 3) actualizada."},
    };
    for (const CasoAplicar& caso : casos) {
        SCOPED_TRACE(caso.texto);
        AppHoja& a = con_tabla();
        // An old formula and an old error are planted so that each case also proves they are
        // replaced or removed, including when a plain value is typed.
        a.tabla_activa->establecer_formula_celda(1, 2, "=1");
        a.errores_formula_celda[{1, 2}] = "viejo";
        a.barra_fx.mantener_formula = caso.mantener;
        a.seleccionar_celda(1, 2, false, false);
        // Written after the click, because selecting the cell loads its "=1" into the bar.
        a.barra_fx.texto_barra_fx = caso.texto;
        a.aplicar_barra_fx();
        EXPECT_EQ(a.tabla_activa->celda(1, 2).a_texto(), caso.valor);
        const auto f = a.tabla_activa->formula_de_celda(1, 2);
        // Copied into an optional string so that a missing formula and a present one can be
        // checked by the same comparison.
        EXPECT_EQ(f ? std::optional<std::string>(*f) : std::nullopt, caso.formula);
        EXPECT_EQ(a.barra_fx.texto_barra_fx, caso.formula.value_or(caso.valor));
        EXPECT_EQ(a.mensaje_estado, caso.estado);
        EXPECT_FALSE(a.errores_formula_celda.contains(Celda{1, 2}));
        EXPECT_TRUE(a.documento.cambios_sin_guardar);
        EXPECT_TRUE(a.metricas_sucias);
        // One application is one undo step, even though it changes the value, the formula and the
        // error record together.
        EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
    }
}

TEST_F(Seleccion, UnaFormulaErroneaVaAlDepuradorSinTocarLaTabla) {
    // Three ways to fail: incomplete syntax, a division by zero during evaluation, and a column
    // that doesn't exist.
    for (const std::string texto : {"=[A] +", "=[A] / 0", "=[Nada]"}) {
        SCOPED_TRACE(texto);
        AppHoja& a = con_tabla();
        // A full copy, so the comparison below catches a change in values, headers or formulas
        // alike.
        const tabro::TablaDatos antes = *a.tabla_activa;
        a.seleccionar_celda(3, 0, false, false);
        a.barra_fx.edicion_celda_pendiente = Celda{3, 0};
        a.barra_fx.texto_barra_fx = texto;
        a.aplicar_barra_fx();
        EXPECT_EQ(*a.tabla_activa, antes);
        EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
        EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
        // The failed text stays in the bar for correction, although the pending edit has ended.
        EXPECT_EQ(a.barra_fx.texto_barra_fx, texto);
        EXPECT_EQ(a.herramientas_formula.formula_depurador, texto);
        EXPECT_EQ(a.herramientas_formula.fila_depurador, 3u);
        // Just the start and end are compared, since the part between them depends on the error.
        EXPECT_TRUE(a.mensaje_estado.starts_with("Error en fórmula ("));
        EXPECT_TRUE(a.mensaje_estado.ends_with(") — Pulsa F9 para depurar paso a paso."));
    }
}

TEST_F(Seleccion, UnaCeldaFueraDeLaTablaNoCambiaNadaNiBorraElRehacer) {
    for (const std::string texto : {"7", "=1 + 1"}) {
        AppHoja& a = con_tabla();
        // A redo entry is planted to catch code that records history before it checks that the
        // cell exists.
        a.documento.historial.pila_rehacer.push_back(*a.tabla_activa);
        a.mensaje_estado = "antes";
        // No cell is selected, so the pending edit names the target. Row 7 is outside the five
        // rows, and neither a value nor a formula may add rows to reach it.
        a.barra_fx.edicion_celda_pendiente = Celda{7, 0};
        a.barra_fx.texto_barra_fx = texto;
        a.aplicar_barra_fx();
        EXPECT_EQ(a.tabla_activa->filas.size(), 5u);
        EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
        EXPECT_EQ(a.documento.historial.pila_rehacer.size(), 1u);
        EXPECT_EQ(a.mensaje_estado, "antes");
    }
}

TEST_F(Seleccion, PrepararFormulaEnLaBarra) {
    AppHoja& a = con_tabla();
    // Row 3 is shown first, so the target (3, 1) proves that the row comes from the shown order
    // and not from the lowest index.
    a.filas_visibles = {3, 1};
    a.seleccion.columna_seleccionada = 1;
    a.herramientas_formula.diccionario_maximizado = true;
    a.pestana_activa = tabro::PestanaActiva::Automatizacion;
    // This edit belongs to another cell. It must be dropped, or the prepared formula could later
    // be written to (0, 0).
    a.barra_fx.edicion_celda_pendiente = Celda{0, 0};
    a.preparar_formula_en_barra_fx("  ==SUMA([Ñandú]) ");
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "=SUMA([Ñandú])");
    EXPECT_EQ(a.barra_fx.cursor_barra_fx, 14u);  // characters, not bytes
    EXPECT_TRUE(a.barra_fx.enfocar_barra_fx && a.barra_fx.modo_formula_fx);
    EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
    EXPECT_EQ(a.seleccion.celda_seleccionada, (Celda{3, 1}));
    EXPECT_EQ(a.seleccion.seleccion_multiple, (std::set<Celda>{{3, 1}}));
    EXPECT_FALSE(a.herramientas_formula.diccionario_maximizado);
    EXPECT_EQ(a.pestana_activa, tabro::PestanaActiva::DatosYLimpieza);
    EXPECT_EQ(a.mensaje_estado, "Fórmula lista en barra fx: =SUMA([Ñandú]). Ajusta los argumentos y pulsa Aplicar.");

    // Without a table the formula is still normalised and placed in the bar, but the message asks
    // for a table first.
    AppHoja& b = crear();
    b.preparar_formula_en_barra_fx(" = ");
    EXPECT_EQ(b.barra_fx.texto_barra_fx, "=");
    EXPECT_EQ(b.mensaje_estado, "Fórmula preparada en barra fx: =. Crea o abre una tabla para aplicarla.");
}

// An empty cursor inserts at the end of the text. Both cursor values count characters, so "ñ"
// counts as one.
struct CasoInsertar {
    std::string texto;
    std::optional<std::size_t> cursor;
    std::string insertado;
    std::string resultado;
    std::size_t cursor_final;
};

TEST_F(Seleccion, InsertarEnElCursorSeparaArgumentos) {
    // ", " is added when the text before the cursor ends in a complete argument: a "]", ")",
    // closing quote or digit. Nothing is added after "(", "+" or in an empty bar. Trailing spaces
    // are skipped for this decision but kept: "=SI([A] " has 8 characters, plus 2 for the
    // separator and 3 for "[B]", which leaves the cursor at 13. Cursor 99 is clamped to the 2
    // characters of "=(", giving 5.
    const std::vector<CasoInsertar> casos = {
        {"=SUMA(", std::nullopt, "[A]", "=SUMA([A]", 9},
        {"=SI([A] ", std::nullopt, "[B]", "=SI([A] , [B]", 13},
        {"=f(g(1)", std::nullopt, "[B]", "=f(g(1), [B]", 12},
        {"=\"x\"", std::nullopt, "[B]", "=\"x\", [B]", 9},
        {"=12", std::nullopt, "[B]", "=12, [B]", 8},
        {"=[A]+", std::nullopt, "[B]", "=[A]+[B]", 8},
        {"=(", 99, "[B]", "=([B]", 5},
        {"=ñ()", 3, "[B]", "=ñ([B])", 6},
        {"=[A])", 4, "[B]", "=[A], [B])", 9},
        {"", std::nullopt, "[B]", "[B]", 3},
    };
    for (const CasoInsertar& caso : casos) {
        SCOPED_TRACE(caso.texto);
        AppHoja& a = crear();
        a.barra_fx.texto_barra_fx = caso.texto;
        a.barra_fx.cursor_barra_fx = caso.cursor;
        a.insertar_texto_en_barra_fx(caso.insertado);
        EXPECT_EQ(a.barra_fx.texto_barra_fx, caso.resultado);
        EXPECT_EQ(a.barra_fx.cursor_barra_fx, caso.cursor_final);
        EXPECT_TRUE(a.barra_fx.enfocar_barra_fx && a.barra_fx.modo_formula_fx);
    }
}

TEST_F(Seleccion, ConvertirFormulaEnValor) {
    AppHoja& a = con_tabla();
    a.tabla_activa->establecer_formula_columna(2, "=[A] * 2");
    a.tabla_activa->establecer_formula_celda(0, 1, "=\"t1\"");
    a.errores_formula_celda[{0, 1}] = "e";

    // Its own formula: only that one goes.
    a.seleccionar_celda(0, 1, false, false);
    a.convertir_formula_en_valor();
    EXPECT_FALSE(a.tabla_activa->formula_de_celda(0, 1));
    // formula_de_celda also answers with the column's formula, so this shows that column C was
    // left alone.
    EXPECT_TRUE(a.tabla_activa->formula_de_celda(0, 2));
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "t1");
    EXPECT_TRUE(a.errores_formula_celda.empty());
    EXPECT_EQ(a.mensaje_estado, "Fórmula convertida a valor estático fijo.");

    // Its column's formula: the whole column freezes.
    a.tabla_activa->establecer_formula_celda(4, 2, "=7");
    a.seleccionar_celda(1, 2, false, false);
    a.convertir_formula_en_valor();
    EXPECT_TRUE(a.tabla_activa->formulas_columna.empty());
    EXPECT_TRUE(a.tabla_activa->formulas_celda.empty());
    // One step per conversion. The formulas above were set directly on the table and add none.
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 2u);

    // Nothing to convert: no undo step.
    a.convertir_formula_en_valor();
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 2u);
}

TEST_F(Seleccion, AgregarFilaMuestraYCalculaLaFormulaDeColumna) {
    AppHoja& a = con_tabla();
    // N is the number of the row counting from 1, so the new row at index 5 must give 60.
    a.tabla_activa->establecer_formula_columna(2, "=N * 10");
    // Column 7 doesn't exist in this three-column table. The new active cell is clamped to column
    // 2, while columna_seleccionada keeps the 7, as the last check of this block shows.
    a.seleccionar_celda(1, 7, false, false);
    a.agregar_fila();
    EXPECT_EQ(a.tabla_activa->filas.size(), 6u);
    EXPECT_EQ(a.seleccion.celda_seleccionada, (Celda{5, 2}));  // clamped to the last column
    EXPECT_EQ(a.seleccion.seleccion_multiple, (std::set<Celda>{{5, 2}}));
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "=N * 10");
    EXPECT_EQ(a.tabla_activa->celda(5, 2).a_texto(), "60");
    EXPECT_EQ(a.mensaje_estado, "Fila 6 agregada.");
    EXPECT_EQ(a.seleccion.columna_seleccionada, 7u);

    // With automatic recalculation off the row is still added, at index 6, but its column formula
    // isn't evaluated.
    a.recalculo_automatico = false;
    a.agregar_fila();
    EXPECT_TRUE(a.tabla_activa->celda(6, 2).es_vacia());
}

TEST_F(Seleccion, AgregarColumnaAbreSuNombre) {
    AppHoja& a = con_tabla();
    a.agregar_columna();
    // Stops here if the column is missing, because encabezados[3] would then be out of range.
    ASSERT_EQ(a.tabla_activa->columnas(), 4u);
    EXPECT_EQ(a.tabla_activa->encabezados[3], "Columna 4");
    EXPECT_EQ(a.seleccion.columna_seleccionada, 3u);
    // The new column is queued for renaming with its default name as the starting text, so index 3
    // goes with "Columna 4".
    EXPECT_EQ(a.renombrar_columna_pendiente, 3u);
    EXPECT_EQ(a.texto_renombrar_columna, "Columna 4");
    EXPECT_EQ(a.mensaje_estado, "Columna 4 agregada.");
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);

    // Without a table both calls do nothing: no table is created and no undo step is recorded.
    AppHoja& b = crear();
    b.agregar_fila();
    b.agregar_columna();
    EXPECT_FALSE(b.tabla_activa);
    EXPECT_TRUE(b.documento.historial.pila_deshacer.empty());
}

TEST_F(Seleccion, CancelarVuelveAlTextoDeLaCelda) {
    AppHoja& a = con_tabla();
    a.seleccionar_celda(2, 1, false, false);
    a.barra_fx.edicion_celda_pendiente = Celda{2, 1};
    // The draft exists in the bar alone. Cancelling reloads "t3" from the cell, so the table needs
    // no undo.
    a.barra_fx.texto_barra_fx = "borrador";
    a.barra_fx.modo_formula_fx = true;
    a.cancelar_edicion_celda();
    EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "t3");
    EXPECT_FALSE(a.barra_fx.modo_formula_fx);
}

// A new document must not show the previous one's fx bar, errors or debugger analysis.
TEST_F(Seleccion, UnDocumentoNuevoLimpiaLaBarraYLosErrores) {
    AppHoja& a = con_tabla();
    a.seleccionar_celda(1, 0, false, false);
    a.texto_renombrar_columna = "A";
    a.barra_fx.cursor_barra_fx = 3;
    a.barra_fx.enfocar_barra_fx = a.barra_fx.modo_formula_fx = true;
    a.errores_formula_celda[{1, 0}] = "e";
    a.orden_actual = std::pair<std::size_t, bool>{0, true};
    a.vista_hoja.arrastre_relleno = std::tuple<std::size_t, std::size_t, std::size_t>{0, 3, 0};
    // These two calls fill the debugger state and the formula window's result, so the reset has
    // something to clear in both.
    a.enviar_formula_a_depurador("=[A]");
    a.evaluar_formula_ventana();
    a.reiniciar_estado_vista();
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "");
    EXPECT_EQ(a.texto_renombrar_columna, "");
    EXPECT_FALSE(a.barra_fx.cursor_barra_fx);
    // Joined with "or", so the check fails if either flag is still on.
    EXPECT_FALSE(a.barra_fx.enfocar_barra_fx || a.barra_fx.modo_formula_fx);
    EXPECT_TRUE(a.errores_formula_celda.empty());
    EXPECT_FALSE(a.orden_actual);
    EXPECT_FALSE(a.vista_hoja.arrastre_relleno);
    EXPECT_FALSE(a.herramientas_formula.estado_depurador);
    EXPECT_FALSE(a.herramientas_formula.resultado_ventana_formula);
}

}  // namespace
}  // namespace tabro_ui::prueba
