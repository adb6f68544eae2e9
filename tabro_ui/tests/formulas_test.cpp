// Live formulas: a formula applied to a column, the full recalculation, the refresh after
// an edit (with its large-table limit) and the calculated column.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "entorno_prueba.hpp"

namespace tabro_ui::prueba {
namespace {

using tabro::ValorCelda;

// Importe: 10, 20, ..., Nombre: r1, r2, ..., Parte and Extra empty.
tabro::TablaDatos tabla_importes(std::size_t filas) {
    tabro::TablaDatos t;
    t.nombre_archivo = "importes.csv";
    t.encabezados = {"Importe", "Nombre", "Parte", "Extra"};
    t.tipos_columnas.assign(4, tabro::TipoColumna::Automatico);
    for (std::size_t i = 0; i < filas; ++i) {
        t.filas.push_back({ValorCelda::numero(static_cast<double>((i + 1) * 10)),
                           ValorCelda::texto("r" + std::to_string(i + 1)), ValorCelda::vacia(), ValorCelda::vacia()});
    }
    return t;
}

class Formulas : public EntornoHoja {
protected:
    AppHoja& con_tabla(std::size_t filas = 5) {
        AppHoja& a = crear();
        a.tabla_activa = tabla_importes(filas);
        for (std::size_t i = 0; i < filas; ++i) a.filas_visibles.push_back(i);
        return a;
    }
    // Types a value into a cell through the fx bar, as the grid does.
    static void editar(AppHoja& a, std::size_t fila, std::size_t columna, const std::string& texto) {
        a.seleccionar_celda(fila, columna, false, false);
        a.barra_fx.edicion_celda_pendiente = Celda{fila, columna};
        a.barra_fx.texto_barra_fx = texto;
        a.aplicar_barra_fx();
    }
    static std::string texto(const AppHoja& a, std::size_t fila, std::size_t columna) {
        return a.tabla_activa->celda(fila, columna).a_texto();
    }
};

TEST_F(Formulas, AnteriorMasUnoCreceFilaAFila) {
    AppHoja& a = con_tabla(6);
    a.seleccionar_celda(0, 2, false, false);
    a.barra_fx.texto_barra_fx = " ==[ANTERIOR] + 1";
    a.aplicar_formula_columna();
    for (std::size_t f = 0; f < 6; ++f) EXPECT_EQ(texto(a, f, 2), std::to_string(f + 1));
    EXPECT_EQ(a.tabla_activa->formulas_columna.at(2), "=[ANTERIOR] + 1");
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "=[ANTERIOR] + 1");
    EXPECT_EQ(a.mensaje_estado, "Fórmula aplicada a 6 fila(s) en 'Parte' (fórmula activa).");
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
}

// A column formula that reads its own column would add up again at every "Recalcular": it
// is refused in the engine's words, also through another column's formula, and one stored
// in an older project is an error of its cells instead of a value that keeps growing.
TEST_F(Formulas, UnaColumnaQueSeLeeASiMismaSeRechaza) {
    AppHoja& a = con_tabla(3);
    a.seleccionar_celda(0, 1, false, false);
    a.barra_fx.texto_barra_fx = "=[Parte] + 1";
    a.aplicar_formula_columna();
    ASSERT_EQ(a.tabla_activa->formulas_columna.at(1), "=[Parte] + 1");
    struct Caso {
        std::size_t columna;
        std::string formula;
        std::string mensaje;  // empty: applied
    };
    const Caso casos[] = {
        {2, "=[Parte] + 1", "Error en fórmula (Referencia circular en fórmula: [Parte] -> [Parte])."},
        {2, "=SUMA([parte])", "Error en fórmula (Referencia circular en fórmula: [Parte] -> [Parte])."},
        {2, "=[Nombre] + [Importe]", "Error en fórmula (Referencia circular en fórmula: [Parte] -> [Nombre] -> [Parte])."},
        {2, "=[ANTERIOR] + [Importe]", ""},
    };
    for (const Caso& c : casos) {
        const tabro::TablaDatos antes = *a.tabla_activa;
        const std::size_t pasos = a.documento.historial.pila_deshacer.size();
        a.seleccionar_celda(0, c.columna, false, false);
        a.barra_fx.texto_barra_fx = c.formula;
        a.aplicar_formula_columna();
        if (c.mensaje.empty()) {
            EXPECT_EQ(a.tabla_activa->formulas_columna.at(c.columna), c.formula);
            continue;
        }
        EXPECT_EQ(a.mensaje_estado, c.mensaje) << c.formula;
        EXPECT_EQ(*a.tabla_activa, antes) << c.formula;
        EXPECT_EQ(a.documento.historial.pila_deshacer.size(), pasos) << c.formula;
    }

    // Stored by a project of before: "Recalcular" marks its cells and leaves their values.
    a.tabla_activa->formulas_columna[3] = "=[Extra] + 1";
    a.recalcular_formulas();
    const std::string error = "Referencia circular en fórmula: [Extra] -> [Extra]";
    for (std::size_t f = 0; f < 3; ++f) {
        EXPECT_EQ(a.errores_formula_celda.at(Celda{f, 3}), error);
        EXPECT_EQ(texto(a, f, 3), "");
    }
    a.recalcular_formulas();
    EXPECT_EQ(texto(a, 0, 3), "");
    EXPECT_EQ(a.mensaje_estado, "Recálculo completado: 6 celda(s) OK, 3 con error.");
    editar(a, 1, 0, "15");
    EXPECT_EQ(a.errores_formula_celda.at(Celda{1, 3}), error);
}

// The same for a formula kept live in one cell: refused when typed, and an error of its
// cell at "Recalcular" when an older project holds it. Evaluated once as a value it is fine.
TEST_F(Formulas, UnaCeldaQueLeeSuColumnaSeRechaza) {
    AppHoja& a = con_tabla(3);
    a.seleccionar_celda(0, 0, false, false);
    a.barra_fx.texto_barra_fx = "=[Importe] + 1";
    a.aplicar_barra_fx();
    EXPECT_TRUE(a.mensaje_estado.starts_with(
        "Error en fórmula (Referencia circular en fórmula: [Importe] -> [Importe])"))
        << a.mensaje_estado;
    EXPECT_EQ(texto(a, 0, 0), "10");
    EXPECT_TRUE(a.tabla_activa->formulas_celda.empty());

    a.barra_fx.mantener_formula = false;
    a.barra_fx.texto_barra_fx = "=[Importe] + 1";
    a.aplicar_barra_fx();
    EXPECT_EQ(texto(a, 0, 0), "11");

    a.tabla_activa->establecer_formula_celda(1, 0, "=[Importe] * 2");
    a.recalcular_formulas();
    a.recalcular_formulas();
    EXPECT_EQ(texto(a, 1, 0), "20");
    EXPECT_EQ(a.errores_formula_celda.at(Celda{1, 0}), "Referencia circular en fórmula: [Importe] -> [Importe]");
}

TEST_F(Formulas, AplicarSoloValoresQuitaLaFormulaDeLaColumna) {
    AppHoja& a = con_tabla();
    a.tabla_activa->establecer_formula_columna(2, "=1");
    a.errores_formula_celda[{3, 2}] = "viejo";
    a.barra_fx.mantener_formula = false;
    a.seleccionar_celda(1, 2, false, false);
    a.barra_fx.texto_barra_fx = "=[Importe] / 10";
    a.aplicar_formula_columna();
    EXPECT_TRUE(a.tabla_activa->formulas_columna.empty());
    EXPECT_EQ(texto(a, 4, 2), "5");
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "2");
    EXPECT_TRUE(a.errores_formula_celda.empty());
    EXPECT_EQ(a.mensaje_estado, "Fórmula aplicada a 5 fila(s) en 'Parte' (solo valores).");
}

TEST_F(Formulas, AplicarAColumnaEsTodoONada) {
    AppHoja& a = con_tabla();
    a.tabla_activa->establecer_celda(3, 1, "0");
    const tabro::TablaDatos antes = *a.tabla_activa;
    a.seleccionar_celda(0, 2, false, false);
    a.barra_fx.texto_barra_fx = "=[Importe] / [Nombre]";
    a.aplicar_formula_columna();
    EXPECT_EQ(*a.tabla_activa, antes);
    EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
    EXPECT_EQ(a.herramientas_formula.formula_depurador, "=[Importe] / [Nombre]");
    EXPECT_EQ(a.herramientas_formula.fila_depurador, 0u);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error aplicando columna en fila 1: "));

    a.barra_fx.texto_barra_fx = "no es fórmula";
    a.aplicar_formula_columna();
    EXPECT_EQ(a.mensaje_estado, "Escribe una fórmula que inicie con '=' en la barra fx.");
    a.seleccionar_celda(2, 2, false, false);
    a.barra_fx.texto_barra_fx = "=SUMA(";
    a.aplicar_formula_columna();
    EXPECT_EQ(a.herramientas_formula.formula_depurador, "=SUMA(");
    EXPECT_EQ(a.herramientas_formula.fila_depurador, 2u);
    EXPECT_TRUE(a.mensaje_estado.ends_with(") — Pulsa F9 para depurar paso a paso."));
    EXPECT_EQ(*a.tabla_activa, antes);
}

TEST_F(Formulas, RecalcularInformaCeldasCorrectasYErrores) {
    AppHoja& a = con_tabla(4);
    a.tabla_activa->formulas_columna[2] = "=[Importe] +";            // does not parse
    a.tabla_activa->formulas_columna[3] = "=100 / ([Importe] - 20)";  // fails on row 2
    a.tabla_activa->establecer_formula_celda(0, 2, "=[Importe] * 2");  // wins over its column's
    a.tabla_activa->formulas_celda["basura"] = "=1";
    a.recalcular_formulas();
    EXPECT_EQ(texto(a, 0, 2), "20");
    EXPECT_EQ(texto(a, 0, 3), "-10");
    EXPECT_EQ(texto(a, 3, 3), "5");
    std::set<Celda> con_error;
    for (const auto& [celda, mensaje] : a.errores_formula_celda) {
        con_error.insert(celda);
        EXPECT_TRUE(mensaje.starts_with(celda.second == 2 ? "Error de sintaxis en fórmula" : "División por cero"));
    }
    EXPECT_EQ(con_error, (std::set<Celda>{{1, 2}, {2, 2}, {3, 2}, {1, 3}}));
    EXPECT_EQ(a.mensaje_estado, "Recálculo completado: 4 celda(s) OK, 4 con error.");
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);

    AppHoja& b = con_tabla();
    b.recalcular_formulas();
    EXPECT_EQ(b.mensaje_estado, "No hay fórmulas activas para recalcular.");
    EXPECT_TRUE(b.documento.historial.pila_deshacer.empty());
}

TEST_F(Formulas, RecalcularTrasOrdenarDejaCadaFormulaEnSuRegistro) {
    AppHoja& a = con_tabla(6);
    // Each record's own formula names its record; the column formula is row-relative.
    for (std::size_t f = 0; f < 6; ++f) {
        a.tabla_activa->establecer_formula_celda(f, 3, "=CONCAT([Nombre], \"-\", [Importe])");
    }
    a.tabla_activa->establecer_formula_celda(4, 2, "=[Importe] + 1");
    ASSERT_TRUE(a.tabla_activa->ordenar_por_columna(0, true));
    a.recalcular_formulas();
    for (std::size_t f = 0; f < 6; ++f) {
        EXPECT_EQ(texto(a, f, 3), texto(a, f, 1) + "-" + texto(a, f, 0));
    }
    // The record of Importe 50 is now row 1.
    EXPECT_EQ(texto(a, 1, 0), "50");
    EXPECT_EQ(a.tabla_activa->formula_de_celda(1, 2), "=[Importe] + 1");
    EXPECT_EQ(texto(a, 1, 2), "51");
    EXPECT_EQ(a.mensaje_estado, "Recálculo completo: 7 celda(s) actualizadas.");
}

TEST_F(Formulas, UnaEdicionRefrescaLoQueDependeDeElla) {
    AppHoja& a = con_tabla();
    a.tabla_activa->establecer_formula_columna(2, "=[Importe] * 2");                 // row-local
    a.tabla_activa->establecer_formula_columna(3, "=[Importe] / SUMA([Importe])");  // whole column
    a.tabla_activa->establecer_formula_celda(4, 1, "=SUMA([Parte])");
    a.recalcular_formulas();

    editar(a, 1, 0, "170");  // total 300
    EXPECT_EQ(texto(a, 1, 2), "340");
    EXPECT_EQ(texto(a, 0, 3), "0.03333333333333333");
    EXPECT_EQ(texto(a, 1, 3), "0.5666666666666667");
    EXPECT_EQ(texto(a, 4, 1), "600");

    // A value typed into a row-local formula column stays until "Recalcular"; one typed
    // into a whole-column formula's column is replaced at once.
    editar(a, 2, 2, "7");
    EXPECT_EQ(texto(a, 2, 2), "7");
    editar(a, 2, 3, "7");
    EXPECT_EQ(texto(a, 2, 3), "0.1");

    a.recalculo_automatico = false;
    editar(a, 0, 0, "40");
    EXPECT_EQ(texto(a, 0, 2), "20");
}

TEST_F(Formulas, LosErroresDeUnaEdicionSeMarcanYSeBorranAlCorregirse) {
    AppHoja& a = con_tabla(3);
    a.tabla_activa->establecer_formula_columna(2, "=100 / [Importe]");
    a.tabla_activa->establecer_formula_celda(0, 3, "=SUMA([Parte])");
    a.recalcular_formulas();
    editar(a, 1, 0, "0");
    EXPECT_EQ(a.errores_formula_celda, (std::map<Celda, std::string>{{{1, 2}, "División por cero en fórmula"}}));
    EXPECT_EQ(texto(a, 1, 2), "5");  // the cell keeps its last value
    editar(a, 1, 0, "25");
    EXPECT_TRUE(a.errores_formula_celda.empty());
    EXPECT_EQ(texto(a, 1, 2), "4");
    EXPECT_EQ(texto(a, 0, 3), "17.333333333333332");
}

// Two cell formulas of the same text in one column, with a cell of another column changed
// between them: the second must see the change.
TEST_F(Formulas, UnAgregadoSeVuelveALeerTrasCambiarSuColumna) {
    AppHoja& a = con_tabla(3);
    a.tabla_activa->establecer_formula_celda(0, 3, "=SUMA([Parte])");
    a.tabla_activa->establecer_formula_celda(1, 2, "=5");
    a.tabla_activa->establecer_formula_celda(2, 3, "=SUMA([Parte])");
    a.recalcular_formulas();
    EXPECT_EQ(texto(a, 0, 3), "0");
    EXPECT_EQ(texto(a, 2, 3), "5");
}

TEST_F(Formulas, MasDe25000FilasDejaLosAgregadosParaRecalcular) {
    AppHoja& a = con_tabla(25'001);
    a.tabla_activa->establecer_formula_celda(0, 2, "=SUMA([Importe])");
    a.tabla_activa->establecer_formula_columna(3, "=[Importe] + 1");
    a.recalcular_formulas();
    const std::string suma = texto(a, 0, 2);
    editar(a, 10, 0, "0");
    EXPECT_EQ(a.mensaje_estado,
              "Tabla > 25,000 filas: usa el botón 'Recalcular' en la barra fx para actualizar fórmulas agregadas.");
    EXPECT_EQ(texto(a, 0, 2), suma);
    EXPECT_EQ(texto(a, 10, 3), "1");  // row-local formulas still follow
    a.recalcular_formulas();
    EXPECT_EQ(texto(a, 0, 2), "3125374900");
}

// An edit copies only the block of rows it changes: the undo copy keeps the others.
TEST_F(Formulas, UnaEdicionComparteConElDeshacerLosBloquesQueNoCambia) {
    AppHoja& a = con_tabla(20'000);
    a.tabla_activa->establecer_formula_columna(2, "=[Importe] * 2");
    a.tabla_activa->establecer_formula_columna(3, "=MAX([Parte])");  // unchanged by the edit below
    a.recalcular_formulas();
    editar(a, 5000, 0, "1");
    const std::size_t bloques = (20'000 + tabro::Filas::kBloque - 1) / tabro::Filas::kBloque;
    EXPECT_EQ(a.tabla_activa->filas.bloques_compartidos(), bloques - 1);
    EXPECT_EQ(texto(a, 5000, 2), "2");
}

TEST_F(Formulas, ColumnaCalculada) {
    AppHoja& a = con_tabla(3);
    a.herramientas_formula.nombre_columna_calculada = "Doble";
    a.herramientas_formula.formula_columna_calculada = "=[Importe] * 2";
    a.aplicar_columna_calculada();
    ASSERT_EQ(a.tabla_activa->columnas(), 5u);
    EXPECT_EQ(texto(a, 2, 4), "60");
    EXPECT_TRUE(a.tabla_activa->formulas_columna.empty());
    EXPECT_EQ(a.seleccion.columna_seleccionada, 4u);
    EXPECT_EQ(a.mensaje_estado, "Columna calculada 'Doble' aplicada correctamente.");
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
    EXPECT_EQ(a.documento.historial.pila_deshacer.back().columnas(), 4u);

    a.herramientas_formula.nombre_columna_calculada = "  ";
    a.aplicar_columna_calculada();
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error en fórmula: "));
    EXPECT_TRUE(a.mensaje_estado.ends_with("El nombre de la columna calculada no puede estar vacío."));
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);

    AppHoja& b = crear();
    b.aplicar_columna_calculada();
    EXPECT_EQ(b.mensaje_estado, "Carga o crea una tabla antes de aplicar fórmulas.");
}

}  // namespace
}  // namespace tabro_ui::prueba
