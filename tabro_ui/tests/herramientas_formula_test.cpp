// The formula tools' actions: the step debugger, the dictionary's function choice and the
// formula-engine window's KPI formula.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entorno_prueba.hpp"

namespace tabro_ui::prueba {
namespace {

// Three rows whose numbers the expected results rely on: row 1 has Cantidad 0, so Precio /
// Cantidad fails there, row 2 gives 9 / 4 = 2.25, and Precio adds up to 26. Changing a value here
// breaks tests below.
tabro::TablaDatos tabla_precios() {
    tabro::TablaDatos t = tabro::TablaDatos::con_filas_vacias("precios.csv", {"Cantidad", "Precio"}, 3,
                                                             tabro::TipoColumna::Automatico, "$");
    // Given as text, yet the formulas below compute with them as numbers.
    const char* valores[3][2] = {{"2", "10"}, {"0", "7"}, {"4", "9"}};
    for (std::size_t f = 0; f < 3; ++f) {
        t.establecer_celda(f, 0, valores[f][0]);
        t.establecer_celda(f, 1, valores[f][1]);
    }
    return t;
}

class Herramientas : public EntornoHoja {};

// Each case drops one more source from the front: the bar wins only if its trimmed text is a
// formula, so "12" falls through to the calculated column, and a blank column to the KPI. The last
// case sets no source, so its expected text is the debugger formula that crear() leaves; without a
// new app per case it would be the KPI of the case before.
TEST_F(Herramientas, F9EligeLaFormulaADepurar) {
    struct Caso {
        const char* nombre;
        std::string barra, columna_calculada, kpi;
        std::string esperada;
    };
    const std::vector<Caso> casos = {
        {"fórmula en la barra", "  =[Precio] * 2", "=1", "=2", "=[Precio] * 2"},
        {"valor en la barra: la columna calculada", "12", " =[Cantidad] + 1 ", "=2", "=[Cantidad] + 1"},
        {"después el KPI", "12", "   ", "=SUMA([Precio])", "=SUMA([Precio])"},
        {"si no, la última depurada", "", "", "", "=SI([Cantidad] > 0, REDONDEAR([Precio] / [Cantidad], 2), 0)"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        AppHoja& a = crear();
        a.tabla_activa = tabla_precios();
        a.barra_fx.texto_barra_fx = caso.barra;
        a.herramientas_formula.formula_columna_calculada = caso.columna_calculada;
        a.herramientas_formula.formula_kpi_ventana = caso.kpi;
        a.depurar_formula_barra_fx();
        EXPECT_EQ(a.herramientas_formula.formula_depurador, caso.esperada);
        EXPECT_TRUE(a.herramientas_formula.ventana_diccionario_abierta && a.herramientas_formula.diccionario_en_depurador);
        // Stops the test here, since the next line dereferences the state.
        ASSERT_TRUE(a.herramientas_formula.estado_depurador);
        EXPECT_EQ(a.herramientas_formula.estado_depurador->formula, caso.esperada);
    }
}

TEST_F(Herramientas, ElDepuradorAnalizaLaFilaSeleccionada) {
    AppHoja& a = crear();
    a.tabla_activa = tabla_precios();
    // Row 1 has Cantidad 0, so the division 7 / 0 fails: the debugger takes its row from this
    // selection, stops on the failing step and has no result.
    a.seleccionar_celda(1, 0, false, false);
    a.enviar_formula_a_depurador("=[Precio] / [Cantidad]");
    EXPECT_EQ(a.herramientas_formula.fila_depurador, 1u);
    ASSERT_TRUE(a.herramientas_formula.estado_depurador);
    ASSERT_TRUE(a.herramientas_formula.estado_depurador->paso_error);
    EXPECT_EQ(a.herramientas_formula.paso_depurador, *a.herramientas_formula.estado_depurador->paso_error);
    EXPECT_FALSE(a.herramientas_formula.estado_depurador->resultado);

    // A blank formula keeps the previous one; a row past the end is read as the last row
    // and kept as entered.
    a.seleccion.celda_seleccionada.reset();
    // With no cell selected, nothing replaces this row, so 40 survives the call even though the
    // table has three rows.
    a.herramientas_formula.fila_depurador = 40;
    a.enviar_formula_a_depurador("   ");
    EXPECT_EQ(a.herramientas_formula.formula_depurador, "=[Precio] / [Cantidad]");
    EXPECT_EQ(a.herramientas_formula.fila_depurador, 40u);
    ASSERT_TRUE(a.herramientas_formula.estado_depurador);
    ASSERT_TRUE(a.herramientas_formula.estado_depurador->resultado);
    // Row 2, the last one: 9 / 4.
    EXPECT_EQ(a.herramientas_formula.estado_depurador->resultado->a_texto(), "2.25");
    EXPECT_FALSE(a.herramientas_formula.estado_depurador->paso_error);
    // Without an error the current step is the last one. The subtraction needs at least one step,
    // as the size is unsigned.
    EXPECT_EQ(a.herramientas_formula.paso_depurador, a.herramientas_formula.estado_depurador->pasos.size() - 1);

    // These fields are written directly, so the analysis has to be run by hand. The total covers
    // the whole column, 10 + 7 + 9, whatever row is set.
    a.herramientas_formula.modo_global_depurador = true;
    a.herramientas_formula.formula_depurador = "=SUMA([Precio])";
    a.analizar_pasos_depurador();
    ASSERT_TRUE(a.herramientas_formula.estado_depurador->resultado);
    EXPECT_EQ(a.herramientas_formula.estado_depurador->resultado->a_texto(), "26");
}

// Sending a formula without a table still trims and stores it and opens the debugger, but leaves
// no state. The message is checked after the explicit analysis.
TEST_F(Herramientas, SinTablaElDepuradorGuardaLaFormulaYLoDice) {
    AppHoja& a = crear();
    a.enviar_formula_a_depurador(" =1 + 1 ");
    EXPECT_EQ(a.herramientas_formula.formula_depurador, "=1 + 1");
    EXPECT_TRUE(a.herramientas_formula.ventana_diccionario_abierta && a.herramientas_formula.diccionario_en_depurador);
    EXPECT_FALSE(a.herramientas_formula.estado_depurador);
    a.analizar_pasos_depurador();
    EXPECT_EQ(a.mensaje_estado, "Carga o crea una tabla para depurar fórmulas.");
    EXPECT_FALSE(a.herramientas_formula.estado_depurador);
}

// Choosing the function already chosen keeps the arguments typed so far; choosing another clears
// them and goes back to the first. No function is set beforehand, so the test relies on SUMA being
// the initial one.
TEST_F(Herramientas, ElegirFuncionDelDiccionario) {
    AppHoja& a = crear();
    a.herramientas_formula.argumentos_asistente = {"[Precio]"};
    a.herramientas_formula.argumento_activo = 1;
    a.seleccionar_funcion_diccionario("SUMA");
    EXPECT_EQ(a.herramientas_formula.argumentos_asistente, std::vector<std::string>{"[Precio]"});
    EXPECT_EQ(a.herramientas_formula.argumento_activo, 1u);
    a.seleccionar_funcion_diccionario("PROMEDIO");
    EXPECT_EQ(a.herramientas_formula.funcion_diccionario, "PROMEDIO");
    EXPECT_TRUE(a.herramientas_formula.argumentos_asistente.empty());
    EXPECT_EQ(a.herramientas_formula.argumento_activo, 0u);
}

TEST_F(Herramientas, EvaluarLaFormulaDeLaVentana) {
    AppHoja& a = crear();
    // A marker: evaluating, whether it works or fails, must report only through the window's
    // result and leave the status message alone, as the last check confirms.
    a.mensaje_estado = "antes";
    a.evaluar_formula_ventana();
    EXPECT_EQ(a.herramientas_formula.resultado_ventana_formula, (std::unexpected(std::string("No hay tabla activa para evaluar."))));

    a.tabla_activa = tabla_precios();
    a.herramientas_formula.formula_kpi_ventana = "=PROMEDIO([Precio])";
    a.evaluar_formula_ventana();
    // 26 / 3 compared as exact text, so a change in number formatting also fails here.
    EXPECT_EQ(a.herramientas_formula.resultado_ventana_formula, std::string("8.666666666666666"));
    a.herramientas_formula.formula_kpi_ventana = "=[Precio]";
    a.evaluar_formula_ventana();
    // Two layers: the outer one says that an evaluation took place, the inner one whether it gave
    // a value or an error.
    ASSERT_TRUE(a.herramientas_formula.resultado_ventana_formula);
    EXPECT_FALSE(*a.herramientas_formula.resultado_ventana_formula);
    EXPECT_TRUE(a.herramientas_formula.resultado_ventana_formula->error().starts_with("Argumentos inválidos: La referencia '[Precio]'"));
    EXPECT_EQ(a.mensaje_estado, "antes");
}

}  // namespace
}  // namespace tabro_ui::prueba
