// The sheet's editing operations: every operation undone and redone exactly (compared by
// the table's JSON form), formulas staying on their records, the guards, the status texts
// and the selection afterwards, and the row filter seeing every edit.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <functional>

#include "entorno_prueba.hpp"
#include "tabro_core/tabla_json.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/teclas.hpp"

namespace tabro_ui::prueba {
namespace {

using tabro::TipoColumna;
using tabro::ValorCelda;

// Shorthands that keep the table rows below readable. A cell left as {} in those rows is an empty
// cell, which several expected counts depend on.
ValorCelda t(std::string_view s) { return ValorCelda::texto(s); }
ValorCelda n(double x) { return ValorCelda::numero(x); }

// Formulas name columns by their heading in brackets. kFormulaPera belongs to a single cell and
// kFormulaColumna to a whole column, so the tests can tell apart how each kind survives an edit.
constexpr std::string_view kFormulaPera = "=[Cantidad] / 2";
constexpr std::string_view kFormulaColumna = "=[Cantidad] * [Precio]";

// Producto, Cantidad, Precio, Total: an empty row, a duplicate of "Manzana", a formula on
// Pera's Precio cell and one on the Total column, every cleaning moving Pera's record.
TablaDatos tabla_ventas() {
    TablaDatos tb;
    tb.nombre_archivo = "ventas.csv";
    tb.encabezados = {"Producto", "Cantidad", "Precio", "Total"};
    // The stored numbers already agree with the formulas set further down: 3 * 1.5 = 4.5 here, 2 *
    // 1 = 2 for Pera's Total, 10 * 0.25 = 2.5 for Uva, and 2 / 2 = 1 for Pera's Precio.
    tb.filas.push_back({t("Manzana"), n(3), n(1.5), n(4.5)});
    tb.filas.push_back({{}, {}, {}, {}});
    tb.filas.push_back({t("Manzana"), n(3), n(1.5), n(4.5)});
    // The trailing space is deliberate data: trimming the column has exactly one cell to change,
    // and lookups of this record must use "pera " with the space.
    tb.filas.push_back({t("pera "), n(2), n(1), n(2)});
    tb.filas.push_back({t("Uva"), n(10), n(0.25), n(2.5)});
    tb.normalizar();
    // Formulas are addressed by zero-based position: column 3 is Total, and cell (3, 2) is Pera's
    // Precio. Adding or reordering rows above means updating these indices and the ones used
    // throughout the tests.
    tb.establecer_formula_columna(3, kFormulaColumna);
    tb.establecer_formula_celda(3, 2, kFormulaPera);
    return tb;
}

// Fixture for the editing tests. It puts a known table into an app made by the base fixture and
// offers the JSON text as the yardstick for "same table". That text covers the table only, so
// selection, sort mark, status and undo stacks need checks of their own.
class Edicion : public EntornoHoja {
protected:
    // The default argument is evaluated on each call, so every caller starts from a fresh sales
    // table. The table is put in place directly, not through an operation, which is why the
    // derived views are marked dirty and rebuilt here by hand. Tests that call this twice copy
    // what they need from the first app beforehand.
    AppHoja& con_tabla(TablaDatos tabla = tabla_ventas()) {
        AppHoja& a = crear();
        a.tabla_activa = std::move(tabla);
        a.marcar_vistas_sucias();
        a.actualizar_vistas_derivadas();
        return a;
    }
    // Needs an active table, since the pointer-like member is dereferenced without a check.
    static std::string json(const AppHoja& a) { return tabro::tabla_a_json(*a.tabla_activa); }
};

// One operation with its setup. preparar only sets selection, filter or dialog fields, so the
// snapshot taken after it still shows the unedited table; operar makes the edit, and estado is the
// exact status text expected afterwards.
struct CasoOperacion {
    const char* nombre;
    std::function<void(AppHoja&)> preparar;
    std::function<void(AppHoja&)> operar;
    std::string estado;
};

// The list is built once and returned by reference, so begin() and end() taken from two separate
// calls belong to the same vector. The large-table test relies on that, and also looks cases up by
// nombre.
const std::vector<CasoOperacion>& casos_operacion() {
    static const std::vector<CasoOperacion> casos = {
        {"ordenar", [](AppHoja&) {}, [](AppHoja& a) { a.ordenar_por_columna(0, true); },
         "Tabla ordenada por 'Producto' (Descendente (Z->A / 9->0))."},
        {"tipo", [](AppHoja&) {}, [](AppHoja& a) { a.cambiar_tipo_columna(2, TipoColumna::Moneda); },
         "Columna 'Precio' convertida a tipo Moneda."},
        {"fila",
         [](AppHoja& a) {
             // Row index 1 is the empty row; the status text counts from one, hence "Fila 2".
             a.seleccion.celda_seleccionada = Celda{1, 0};
         },
         [](AppHoja& a) { a.eliminar_fila_seleccionada(); }, "Fila 2 eliminada."},
        {"columna", [](AppHoja& a) { a.seleccion.columna_seleccionada = 1; }, [](AppHoja& a) { a.eliminar_columna(); },
         "Columna 'Cantidad' eliminada."},
        {"renombrar",
         [](AppHoja& a) {
             a.renombrar_columna_pendiente = 2;
             // The spaces around the name are trimmed before it becomes the heading, as the
             // expected status text shows.
             a.texto_renombrar_columna = "  Precio unitario ";
         },
         [](AppHoja& a) { a.renombrar_columna(); }, "Columna renombrada a 'Precio unitario'."},
        {"duplicadas", [](AppHoja&) {}, [](AppHoja& a) { a.eliminar_filas_duplicadas(); },
         "Se eliminaron 1 filas duplicadas."},
        {"vacias", [](AppHoja&) {}, [](AppHoja& a) { a.eliminar_filas_vacias(); }, "Se eliminaron 1 filas vacías."},
        {"filtro",
         [](AppHoja& a) {
             // Setting the filter text directly does not rebuild the row list, so the dirty flag
             // is raised by hand. "manz" matches rows 0 and 2 whatever the case, leaving 5 - 2 = 3
             // rows to discard.
             a.filtro_texto = "manz";
             a.filas_visibles_sucias = true;
         },
         [](AppHoja& a) { a.aplicar_filtro_permanente(); }, "Filtro aplicado: se descartaron 3 filas."},
        {"transformar", [](AppHoja& a) { a.seleccion.columna_seleccionada = 0; },
         [](AppHoja& a) {
             // Four cells, not five: the Producto cell of the empty row has no text to change and
             // is not counted.
             a.transformar_texto_columna({tabro::TransformacionTexto::Tipo::Mayusculas, {}});
         },
         "Convertir a MAYÚSCULAS: 4 celdas actualizadas."},
        {"reemplazar",
         [](AppHoja& a) {
             // The lowercase search finds both "Manzana" cells, so matching ignores case with the
             // dialog's default options.
             a.buscar_reemplazar.texto_buscar = "manzana";
             a.buscar_reemplazar.texto_reemplazar = "Kiwi";
         },
         [](AppHoja& a) { a.buscar_y_reemplazar(); }, "Buscar y reemplazar: 2 celdas actualizadas."},
        {"vaciar",
         [](AppHoja& a) {
             // Three cells are selected but only two are counted: (1, 3) is already empty, and the
             // formula of its column does not make it count.
             a.seleccion.seleccion_multiple = {{0, 0}, {1, 3}, {2, 1}};
         },
         [](AppHoja& a) { a.vaciar_celdas_seleccionadas(); }, "2 celda(s) vaciadas."},
        {"pegar",
         [](AppHoja& a) {
             // The pasted block is two by two and starts on the last row, so its second line lands
             // on row index 5 and the table has to grow. Undo must take that added row away again.
             a.seleccion.celda_seleccionada = Celda{4, 1};
         },
         [](AppHoja& a) { a.pegar_desde_portapapeles("7\t8\n9\t10\n"); }, "Pegadas 4 celdas desde portapapeles."},
    };
    return casos;
}

TEST_F(Edicion, CadaOperacionSeDeshaceYRehaceExactamente) {
    for (const CasoOperacion& caso : casos_operacion()) {
        SCOPED_TRACE(caso.nombre);
        AppHoja& a = con_tabla();
        caso.preparar(a);
        // Taken after preparar and before operar, so it is exactly the state that undo has to
        // bring back.
        const std::string antes = json(a);
        caso.operar(a);
        EXPECT_EQ(a.mensaje_estado, caso.estado);
        const std::string despues = json(a);
        // Without this check an operation that did nothing would pass all the undo and redo
        // comparisons below, because both snapshots would be equal.
        ASSERT_NE(antes, despues);
        EXPECT_TRUE(a.documento.cambios_sin_guardar);
        EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
        EXPECT_TRUE(a.filas_visibles_sucias);

        // Cleared as if the document had just been saved, so the check after deshacer() proves
        // that undoing raises the flag by itself.
        a.documento.cambios_sin_guardar = false;
        a.deshacer();
        EXPECT_EQ(a.mensaje_estado, "Última acción deshecha.");
        EXPECT_EQ(json(a), antes);
        EXPECT_TRUE(a.documento.cambios_sin_guardar);
        a.rehacer();
        EXPECT_EQ(a.mensaje_estado, "Acción reaplicada.");
        EXPECT_EQ(json(a), despues);
        // The two stacks trade the same copies back and forth.
        a.deshacer();
        EXPECT_EQ(json(a), antes);
        a.rehacer();
        EXPECT_EQ(json(a), despues);
        // After the last redo nothing is left to reapply. Selection and sort mark are dropped as
        // well, since they may refer to positions or an order that the restored table no longer
        // has; in the "ordenar" case the mark stays off although the sorted table is back.
        EXPECT_TRUE(a.documento.historial.pila_rehacer.empty());
        EXPECT_FALSE(a.seleccion.celda_seleccionada);
        EXPECT_TRUE(a.seleccion.seleccion_multiple.empty());
        EXPECT_FALSE(a.orden_actual);
    }
}

// Sorting, removing duplicates and changing a type run as a job from the threshold on,
// leaving the table as it is until the result, and end as they do at once below it: the
// same table, status text and undo step.
TEST_F(Edicion, OperacionesDeTablaGrandeComoTrabajo) {
    // titulo and mensaje are what the running job shows; the final status text comes from the
    // matching CasoOperacion.
    struct Caso {
        const char* nombre;
        const char* titulo;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"ordenar", "Ordenando tabla", "Ordenando 5 filas por 'Producto'..."},
        {"tipo", "Cambiando tipo de columna", "Convirtiendo la columna 'Precio' a tipo Moneda..."},
        {"duplicadas", "Eliminando filas duplicadas", "Comparando 5 filas..."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // One side is turned into a string_view so that the characters are compared. Comparing two
        // const char* would compare addresses, and equal names need not share one.
        const auto es_este = [&](const CasoOperacion& o) { return o.nombre == std::string_view(c.nombre); };
        // The iterator is dereferenced directly, so each nombre in the list above must also exist
        // in casos_operacion().
        const CasoOperacion& op = *std::find_if(casos_operacion().begin(), casos_operacion().end(), es_este);
        AppHoja& al_momento = con_tabla();
        const std::string antes = json(al_momento);
        op.operar(al_momento);
        // With the default threshold five rows are few enough to finish within the call, without a
        // job. The resulting table becomes the reference for the background run.
        EXPECT_FALSE(al_momento.trabajo);
        EXPECT_EQ(al_momento.mensaje_estado, op.estado);
        const std::string esperado = json(al_momento);

        AppHoja& a = con_tabla();
        // The threshold equals the row count, which pins the boundary: 5 rows with a threshold of
        // 5 already run as a job.
        a.filas_edicion_en_segundo_plano = a.tabla_activa->filas.size();
        const std::string estado = a.mensaje_estado;
        op.operar(a);
        ASSERT_TRUE(a.trabajo);
        EXPECT_EQ(a.trabajo->estado.titulo, c.titulo);
        EXPECT_EQ(a.trabajo->estado.mensaje, c.mensaje);
        // While the job is pending nothing may be visible yet: same table, same status text and no
        // undo step. All three change only once the result is applied.
        EXPECT_EQ(json(a), antes);
        EXPECT_EQ(a.mensaje_estado, estado);
        EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
        esperar_trabajo(a);
        EXPECT_EQ(json(a), esperado);
        EXPECT_EQ(a.mensaje_estado, op.estado);
        EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
        EXPECT_TRUE(a.documento.cambios_sin_guardar);
        a.deshacer();
        EXPECT_EQ(json(a), antes);
        a.rehacer();
        EXPECT_EQ(json(a), esperado);
    }
}

// A result computed from a table that changed while the job ran (a shortcut under the
// overlay) is dropped: the change stays and nothing is undone twice.
TEST_F(Edicion, ResultadoSobreUnaTablaCambiadaSeDescarta) {
    AppHoja& a = con_tabla();
    // With a threshold of 1 the sort of this small table becomes a job, which leaves room for an
    // edit before its result arrives.
    a.filas_edicion_en_segundo_plano = 1;
    a.ordenar_por_columna(0, true);
    ASSERT_TRUE(a.trabajo);
    // Cell (0, 1) holds 3, so emptying it really changes the table that the job started from.
    a.seleccion.seleccion_multiple = {{0, 1}};
    a.vaciar_celdas_seleccionadas();
    const std::string editada = json(a);
    esperar_trabajo(a);
    EXPECT_EQ(json(a), editada);
    EXPECT_EQ(a.mensaje_estado, "La tabla cambió mientras se calculaba la operación: no se aplicó.");
    EXPECT_FALSE(a.orden_actual);
    // The single step belongs to the emptied cell; the dropped sort adds none, and it does not
    // leave a sort mark either.
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
}

// Where Pera's record ended up, found by its product.
std::optional<std::size_t> fila_de(const TablaDatos& tb, std::string_view producto) {
    // Returns the first row whose product text matches exactly, spaces included, or nullopt when
    // there is none.
    for (std::size_t i = 0; i < tb.filas.size(); ++i)
        if (tb.celda(i, 0).a_texto() == producto) return i;
    return std::nullopt;
}

TEST_F(Edicion, LasFormulasSiguenASusRegistros) {
    // Each case moves Pera away from row 3. The ascending sort brings its Cantidad of 2 ahead of
    // 3, 3 and 10; the filter leaves it alone at row 0; each of the other cases removes one row
    // above it and puts it at row 2. The status texts are empty because this test does not read
    // them.
    const std::vector<CasoOperacion> casos = {
        {"ordenar", [](AppHoja&) {}, [](AppHoja& a) { a.ordenar_por_columna(1, false); }, ""},
        {"filtro",
         [](AppHoja& a) {
             a.filtro_texto = "pera";
             a.filas_visibles_sucias = true;
         },
         [](AppHoja& a) { a.aplicar_filtro_permanente(); }, ""},
        {"duplicadas", [](AppHoja&) {}, [](AppHoja& a) { a.eliminar_filas_duplicadas(); }, ""},
        {"vacias", [](AppHoja&) {}, [](AppHoja& a) { a.eliminar_filas_vacias(); }, ""},
        {"fila",
         [](AppHoja& a) {
             a.seleccion.celda_seleccionada = Celda{0, 0};
         },
         [](AppHoja& a) { a.eliminar_fila_seleccionada(); }, ""},
    };
    for (const CasoOperacion& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        AppHoja& a = con_tabla();
        caso.preparar(a);
        caso.operar(a);
        const TablaDatos& tb = *a.tabla_activa;
        const auto pera = fila_de(tb, "pera ");
        ASSERT_TRUE(pera);
        // If Pera stayed on row 3, a formula that merely kept its old position would pass the next
        // check too.
        EXPECT_NE(*pera, 3u);
        EXPECT_EQ(tb.formula_de_celda(*pera, 2), kFormulaPera);
        // Exactly one cell formula: the move must not leave a second copy at the old row. The
        // column formula is keyed by column, so row edits leave it under 3.
        EXPECT_EQ(tb.formulas_celda.size(), 1u);
        ASSERT_EQ(tb.formulas_columna.count(3), 1u);
        EXPECT_EQ(tb.formulas_columna.at(3), kFormulaColumna);
    }
}

// Operations that find nothing to do leave no undo step and no change flag.
TEST_F(Edicion, SinCambiosNoHayPasoDeDeshacer) {
    struct Caso {
        const char* nombre;
        std::function<void(AppHoja&)> operar;
        std::string estado;
    };
    // The paired calls matter for the status text, which comes from the last call: the first one
    // does the work and the second reports zero. The replace cases find nothing from the start, so
    // one call is enough.
    const std::vector<Caso> casos = {
        {"duplicadas",
         [](AppHoja& a) {
             a.eliminar_filas_duplicadas();
             a.eliminar_filas_duplicadas();
         },
         "Se eliminaron 0 filas duplicadas."},
        {"vacias",
         [](AppHoja& a) {
             a.eliminar_filas_vacias();
             a.eliminar_filas_vacias();
         },
         "Se eliminaron 0 filas vacías."},
        {"transformar",
         [](AppHoja& a) {
             a.seleccion.columna_seleccionada = 0;
             a.transformar_texto_columna({tabro::TransformacionTexto::Tipo::Minusculas, {}});
             a.transformar_texto_columna({tabro::TransformacionTexto::Tipo::Minusculas, {}});
         },
         "Convertir a minúsculas: 0 celdas actualizadas."},
        {"reemplazar",
         [](AppHoja& a) {
             a.buscar_reemplazar.texto_buscar = "no está";
             a.buscar_y_reemplazar();
         },
         "Buscar y reemplazar: 0 celdas actualizadas."},
        {"reemplazar sin columna activa",
         [](AppHoja& a) {
             a.buscar_reemplazar.texto_buscar = "Manzana";
             // The search is limited to the active column while only a cell is selected. That must
             // find nothing, not fall back to the whole table, even though "Manzana" is there
             // twice.
             a.buscar_reemplazar.buscar_solo_columna = true;
             a.buscar_y_reemplazar();
         },
         "Buscar y reemplazar: 0 celdas actualizadas."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        AppHoja& a = con_tabla();
        a.seleccion.celda_seleccionada = Celda{0, 0};
        caso.operar(a);
        // The first call of each pair changed the table; from then on there is nothing to do.
        a.documento.historial.limpiar();
        // History and flag are reset after the first run, so whatever they hold at the end was
        // caused by the second run alone.
        a.documento.cambios_sin_guardar = false;
        const std::string antes = json(a);
        caso.operar(a);
        EXPECT_EQ(a.mensaje_estado, caso.estado);
        EXPECT_EQ(json(a), antes);
        EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
        EXPECT_FALSE(a.documento.cambios_sin_guardar);
    }
}

TEST_F(Edicion, QuitarFilasLimpiaLaSeleccionAunqueNoQuiteNinguna) {
    AppHoja& a = con_tabla();
    // This first call removes the one duplicate, so the second call below has none left to remove.
    a.eliminar_filas_duplicadas();
    a.seleccion.celda_seleccionada = Celda{1, 1};
    a.seleccion.seleccion_multiple = {{1, 1}};
    a.barra_fx.edicion_celda_pendiente = Celda{1, 1};
    // The views are brought up to date first, so the dirty flag checked at the end is the work of
    // the second call.
    a.actualizar_vistas_derivadas();
    a.eliminar_filas_duplicadas();
    EXPECT_EQ(a.mensaje_estado, "Se eliminaron 0 filas duplicadas.");
    EXPECT_FALSE(a.seleccion.celda_seleccionada);
    EXPECT_TRUE(a.seleccion.seleccion_multiple.empty());
    EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
    EXPECT_TRUE(a.filas_visibles_sucias);
}

TEST_F(Edicion, LaUltimaColumnaNoSeElimina) {
    TablaDatos tb;
    tb.encabezados = {"Solo"};
    tb.filas.push_back({t("x")});
    tb.normalizar();
    // con_tabla takes its table by value, so tb stays as it was and can be compared with the app's
    // table afterwards.
    AppHoja& a = con_tabla(tb);
    a.seleccion.columna_seleccionada = 0;
    a.eliminar_columna();
    EXPECT_EQ(a.mensaje_estado, "La tabla debe conservar al menos una columna.");
    EXPECT_EQ(*a.tabla_activa, tb);
    EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
}

TEST_F(Edicion, EliminarColumnaMueveLaSeleccionYLasReferencias) {
    AppHoja& a = con_tabla();
    // A blank heading makes the status text fall back to the column's position counted from one:
    // index 3 gives 'Columna 4'.
    a.tabla_activa->encabezados[3] = "";
    // Everything that can hold a column index is pointed at the column about to go. With four
    // columns, index 3 is also the last one, so the selected column has to step back to 2 to stay
    // in range.
    a.seleccion.columna_seleccionada = 3;
    a.seleccion.celda_seleccionada = Celda{0, 3};
    a.seleccion.seleccion_multiple = {{0, 3}};
    a.barra_fx.texto_barra_fx = "4.5";
    a.columna_eje_x = 3;
    a.orden_actual = std::pair{3, false};
    a.cruces.ventanas_cruce.push_back(VentanaCruce{});
    // The two references of a window follow different rules when their column is deleted:
    // columna_vudiv moves to a column that still exists, from 3 to 2, while columna_valor is
    // cleared.
    a.cruces.ventanas_cruce[0].columna_vudiv = 3;
    a.cruces.ventanas_cruce[0].columna_valor = 3;
    a.cruces.ventanas_cruce.push_back(VentanaCruce{});
    a.cruces.ventanas_cruce[1].columna_vudiv = 0;
    // This window refers only to columns before the deleted one, so its columna_valor must stay at
    // 2.
    a.cruces.ventanas_cruce[1].columna_valor = 2;
    a.eliminar_columna();
    EXPECT_EQ(a.mensaje_estado, "Columna 'Columna 4' eliminada.");
    EXPECT_EQ(a.seleccion.columna_seleccionada, 2u);
    EXPECT_FALSE(a.seleccion.celda_seleccionada);
    EXPECT_TRUE(a.seleccion.seleccion_multiple.empty());
    EXPECT_TRUE(a.barra_fx.texto_barra_fx.empty());
    EXPECT_FALSE(a.columna_eje_x);
    EXPECT_FALSE(a.orden_actual);
    EXPECT_EQ(a.cruces.ventanas_cruce[0].columna_vudiv, 2u);
    EXPECT_FALSE(a.cruces.ventanas_cruce[0].columna_valor);
    EXPECT_EQ(a.cruces.ventanas_cruce[1].columna_valor, 2u);

    // A column before the chart's X column and the sort column moves them down by one.
    a.seleccion.columna_seleccionada = 0;
    a.columna_eje_x = 2;
    a.orden_actual = std::pair{1, true};
    a.eliminar_columna();
    EXPECT_EQ(a.columna_eje_x, 1u);
    EXPECT_EQ(a.orden_actual, (std::pair<std::size_t, bool>{0, true}));
    // Index 0 is still valid, so the selection keeps its position and now stands on the column
    // that followed the deleted one.
    EXPECT_EQ(a.seleccion.columna_seleccionada, 0u);
}

TEST_F(Edicion, EliminarFilaDejaLaSeleccionEnUnaCeldaQueExiste) {
    AppHoja& a = con_tabla();
    // Row 4 is the last one. After deleting it the selection moves up to row 3 in the same column,
    // the multiple selection shrinks to that cell, and the bar loads its value, Pera's Precio of
    // 1. The unapplied text must go, or it could be written to a different record.
    a.seleccion.celda_seleccionada = Celda{4, 2};
    a.barra_fx.edicion_celda_pendiente = Celda{4, 2};
    a.barra_fx.texto_barra_fx = "sin aplicar";
    a.eliminar_fila_seleccionada();
    EXPECT_EQ(a.seleccion.celda_seleccionada, (Celda{3, 2}));
    EXPECT_EQ(a.seleccion.seleccion_multiple, (std::set<Celda>{{3, 2}}));
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "1");
    EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
    EXPECT_EQ(a.tabla_activa->filas.size(), 4u);

    TablaDatos una;
    una.encabezados = {"A", "B"};
    una.filas.push_back({t("x"), t("y")});
    una.normalizar();
    // Unlike the last column, the last row may be deleted. With no cell left to move to, the
    // selection and the bar are emptied.
    AppHoja& b = con_tabla(una);
    b.seleccion.celda_seleccionada = Celda{0, 1};
    b.barra_fx.texto_barra_fx = "y";
    b.eliminar_fila_seleccionada();
    EXPECT_EQ(b.mensaje_estado, "Fila 1 eliminada.");
    EXPECT_FALSE(b.seleccion.celda_seleccionada);
    EXPECT_TRUE(b.barra_fx.texto_barra_fx.empty());
    EXPECT_TRUE(b.tabla_activa->filas.empty());
}

TEST_F(Edicion, OrdenarMarcaLaColumnaYRenombrarConsumeLaPeticion) {
    AppHoja& a = con_tabla();
    // A pending edit is tied to a position, and after sorting that position may hold another
    // record, so the sort has to discard it.
    a.barra_fx.edicion_celda_pendiente = Celda{0, 0};
    a.ordenar_por_columna(1, false);
    // The second value is true for descending, so false here goes with the "Ascendente" text
    // below.
    EXPECT_EQ(a.orden_actual, (std::pair<std::size_t, bool>{1, false}));
    EXPECT_EQ(a.seleccion.columna_seleccionada, 1u);
    EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
    EXPECT_EQ(a.mensaje_estado, "Tabla ordenada por 'Cantidad' (Ascendente (A->Z / 0->9)).");

    // A blank rename text: the request is used up and the box emptied, nothing renamed.
    a.renombrar_columna_pendiente = 0;
    a.texto_renombrar_columna = "   ";
    const std::string antes = json(a);
    a.renombrar_columna();
    EXPECT_FALSE(a.renombrar_columna_pendiente);
    EXPECT_TRUE(a.texto_renombrar_columna.empty());
    EXPECT_EQ(json(a), antes);
    // Without a request nothing happens, not even to the box.
    a.texto_renombrar_columna = "Nuevo";
    a.renombrar_columna();
    EXPECT_EQ(a.texto_renombrar_columna, "Nuevo");
}

// After a sort, a replace or a column transformation the selected cell holds another
// value: the formula bar shows it, and "Aplicar" writes back what the cell holds.
TEST_F(Edicion, LaBarraFxMuestraLaCeldaTrasOrdenarOReemplazar) {
    AppHoja& a = con_tabla();
    // ASSERT_EQ needs a function returning void, which this lambda is. A failure leaves only the
    // lambda, not the test around it.
    const auto seleccionar = [&](std::size_t fila, std::size_t columna) {
        a.seleccionar_celda(fila, columna, false, false);
        ASSERT_EQ(a.barra_fx.texto_barra_fx, a.tabla_activa->celda(fila, columna).a_texto());
    };
    seleccionar(0, 0);
    const std::string antes = a.barra_fx.texto_barra_fx;
    a.ordenar_por_columna(0, true);
    // Makes sure the sort really put another value under the selection; otherwise a bar that was
    // never refreshed would still match.
    ASSERT_NE(a.tabla_activa->celda(0, 0).a_texto(), antes);
    EXPECT_EQ(a.barra_fx.texto_barra_fx, a.tabla_activa->celda(0, 0).a_texto());
    const std::string ordenada = json(a);
    // Applying without typing must be harmless. A bar still holding the text from before the sort
    // would overwrite the product of the record now in row 0.
    a.aplicar_barra_fx();
    EXPECT_EQ(json(a), ordenada);

    seleccionar(1, 0);
    // Searching for the bar's own text guarantees that the selected cell matches, whichever record
    // the sort placed there. Matching the complete cell means the whole content is replaced.
    a.buscar_reemplazar.texto_buscar = a.barra_fx.texto_barra_fx;
    a.buscar_reemplazar.texto_reemplazar = "Reemplazado";
    a.buscar_reemplazar.buscar_solo_columna = false;
    a.buscar_reemplazar.buscar_celda_completa = true;
    a.buscar_y_reemplazar();
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "Reemplazado");

    a.seleccion.columna_seleccionada = 0;
    a.transformar_texto_columna({tabro::TransformacionTexto::Tipo::Mayusculas, ""});
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "REEMPLAZADO");
}

TEST_F(Edicion, VaciarQuitaTambienLaFormulaYSePuedeDeshacer) {
    AppHoja& a = con_tabla();
    // Pera's Precio emptied before: only its formula is left in the cell.
    a.tabla_activa->filas.mut(3)[2] = ValorCelda::vacia();
    // An error entry is planted for the cell, because it must disappear together with the formula
    // it belongs to.
    a.errores_formula_celda[{3, 2}] = "#REF!";
    a.seleccion.celda_seleccionada = Celda{3, 2};
    const std::string antes = json(a);
    a.vaciar_celdas_seleccionadas();
    EXPECT_FALSE(a.tabla_activa->formula_de_celda(3, 2));
    EXPECT_EQ(a.tabla_activa->formulas_columna.size(), 1u);
    EXPECT_TRUE(a.errores_formula_celda.empty());
    // The cell had no value left, yet it counts as emptied because it had a formula of its own.
    // Total's column formula is untouched.
    EXPECT_EQ(a.mensaje_estado, "1 celda(s) vaciadas.");
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    a.deshacer();
    EXPECT_EQ(json(a), antes);

    // Nothing selected: nothing happens.
    AppHoja& b = con_tabla();
    const std::string mensaje = b.mensaje_estado;
    b.vaciar_celdas_seleccionadas();
    EXPECT_EQ(b.mensaje_estado, mensaje);
    EXPECT_TRUE(b.documento.historial.pila_deshacer.empty());
}

TEST_F(Edicion, PegarYDeshacerSinPasosNoHacenNada) {
    AppHoja& a = con_tabla();
    const std::string mensaje = a.mensaje_estado;
    const std::string antes = json(a);
    // An empty clipboard and two empty stacks: none of these calls may touch the status text, the
    // table or the change flag.
    a.pegar_desde_portapapeles("");
    a.deshacer();
    a.rehacer();
    EXPECT_EQ(a.mensaje_estado, mensaje);
    EXPECT_EQ(json(a), antes);
    EXPECT_FALSE(a.documento.cambios_sin_guardar);

    // Pasting without a selected cell starts at the first cell; rows are added as needed.
    a.pegar_desde_portapapeles("a\tb\nc\td\ne\tf\ng\th\ni\tj\nk\tl\n");
    // Six lines pasted from row 0 overwrite the five existing rows and add one; the last value,
    // "l", lands at (5, 1). The bar shows the cell where the paste began.
    EXPECT_EQ(a.tabla_activa->filas.size(), 6u);
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "a");
    EXPECT_EQ(a.tabla_activa->celda(5, 1).a_texto(), "l");
}

TEST_F(Edicion, FiltroPermanenteSinFiltroGuardaUnPaso) {
    AppHoja& a = con_tabla();
    a.aplicar_filtro_permanente();
    EXPECT_EQ(a.mensaje_estado, "Filtro aplicado: se descartaron 0 filas.");
    // Unlike the removals that find nothing, applying the filter stores an undo step and raises
    // the change flag even when it discards 0 of 5 rows.
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    EXPECT_EQ(a.tabla_activa->filas.size(), 5u);
    // An empty cell of a column with a column formula has nothing of its own to clear.
    a.seleccion.celda_seleccionada = Celda{1, 3};
    a.vaciar_celdas_seleccionadas();
    // The status text still comes from the filter, which shows that the emptying ended without
    // reporting anything or adding a step.
    EXPECT_EQ(a.mensaje_estado, "Filtro aplicado: se descartaron 0 filas.");
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
}

TEST_F(Edicion, FiltroPermanenteUsaLasFilasQueElFiltroMuestraAhora) {
    AppHoja& a = con_tabla();
    a.filtro_texto = "uva";
    a.filas_visibles_sucias = true;
    // The list now holds only Uva's row 4, and it becomes outdated with the next edit. Using it as
    // it stands would discard four rows; evaluating the filter again keeps rows 0 and 4 and
    // discards three.
    a.actualizar_vistas_derivadas();
    // The table changes and the list has not been rebuilt yet: the rows kept are those
    // that hold "uva" now.
    a.tabla_activa->filas.mut(0)[0] = t("Uva verde");
    a.marcar_vistas_sucias();
    a.aplicar_filtro_permanente();
    EXPECT_EQ(a.mensaje_estado, "Filtro aplicado: se descartaron 3 filas.");
    ASSERT_EQ(a.tabla_activa->filas.size(), 2u);
    EXPECT_EQ(a.tabla_activa->celda(0, 0).a_texto(), "Uva verde");
    EXPECT_EQ(a.tabla_activa->celda(1, 0).a_texto(), "Uva");
    // The filter text is emptied once its effect is permanent.
    EXPECT_TRUE(a.filtro_texto.empty());
}

TEST_F(Edicion, TransformarSinColumnaLoDice) {
    AppHoja& a = con_tabla();
    a.transformar_texto_columna({tabro::TransformacionTexto::Tipo::RecortarEspacios, {}});
    EXPECT_EQ(a.mensaje_estado, "Selecciona una columna antes de transformarla.");
    a.seleccion.columna_seleccionada = 0;
    a.transformar_texto_columna({tabro::TransformacionTexto::Tipo::RecortarEspacios, {}});
    // Only "pera " has a space to trim, so one cell is counted.
    EXPECT_EQ(a.mensaje_estado, "Limpiar espacios extra (Trim): 1 celdas actualizadas.");
}

TEST_F(Edicion, CopiarPoneLaSeleccionEnElPortapapeles) {
    // The clipboard goes through ImGui, which needs a live context; the harness provides it and
    // must outlive the clipboard reads below.
    velto::ArnesImGui arnes;
    AppHoja& a = con_tabla();
    a.seleccion.seleccion_multiple = {{0, 0}, {0, 1}, {0, 2}};
    arnes.cuadro([&] { a.copiar_seleccion_tsv(); });
    EXPECT_EQ(a.mensaje_estado, "Copiadas 3 celda(s) al portapapeles (TSV).");
    // Cells of one row are joined by tabs, with no line break after the last one. Copying is not
    // an edit, so it leaves neither an undo step nor a change flag.
    EXPECT_STREQ(ImGui::GetClipboardText(), "Manzana\t3\t1.5");
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
}

TEST_F(Edicion, ElFiltroVeLosCambiosDeLaTabla) {
    AppHoja& a = con_tabla();
    a.solo_columna_activa = false;
    a.filtro_texto = "manzana";
    a.filas_visibles_sucias = true;
    a.actualizar_vistas_derivadas();
    EXPECT_EQ(a.filas_visibles, (std::vector<std::size_t>{0, 2}));
    a.buscar_reemplazar.texto_buscar = "Manzana";
    a.buscar_reemplazar.texto_reemplazar = "Kiwi";
    // From here on the test no longer raises the dirty flag itself: the replace and the undo have
    // to do it, or the next update would keep showing the old rows.
    a.buscar_y_reemplazar();
    a.actualizar_vistas_derivadas();
    EXPECT_TRUE(a.filas_visibles.empty());
    a.deshacer();
    a.actualizar_vistas_derivadas();
    EXPECT_EQ(a.filas_visibles, (std::vector<std::size_t>{0, 2}));
}

// The frame's shortcuts reach the operations, and leave a text field's keys alone.
TEST_F(Edicion, LosAtajosLlamanALasOperaciones) {
    // One key press and what it should lead to. escribiendo marks a pending cell edit, during
    // which Ctrl+Z belongs to the text field and not to the table.
    struct Caso {
        const char* nombre;
        int tecla;
        bool ctrl;
        bool shift;
        bool escribiendo;
        std::function<void(AppHoja&)> comprobar;
    };
    const std::vector<Caso> casos = {
        {"deshacer", 'Z', true, false, false, [](AppHoja& a) { EXPECT_EQ(a.tabla_activa->filas.size(), 5u); }},
        {"deshacer escribiendo", 'Z', true, false, true,
         [](AppHoja& a) { EXPECT_EQ(a.tabla_activa->filas.size(), 4u); }},
        {"rehacer", 'Z', true, true, false,
         [](AppHoja& a) {
             EXPECT_EQ(a.mensaje_estado, "Acción reaplicada.");
             EXPECT_EQ(a.tabla_activa->filas.size(), 4u);
         }},
        {"suprimir", velto::kTeclaSuprimir, false, false, false,
         [](AppHoja& a) { EXPECT_TRUE(a.tabla_activa->celda(0, 1).es_vacia()); }},
        {"copiar", 'C', true, false, false, [](AppHoja&) { EXPECT_STREQ(ImGui::GetClipboardText(), "3"); }},
        {"pegar", 'V', true, false, false,
         [](AppHoja& a) { EXPECT_EQ(a.tabla_activa->celda(0, 1).a_texto(), "pegado"); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        velto::ArnesImGui arnes;
        // Set anew for each case: the paste case expects this text in the cell, and the copy case
        // must replace it with "3".
        ImGui::SetClipboardText("pegado");
        AppHoja& a = con_tabla();
        a.estado_splash.activo = false;
        // Gives the history one step to work with and takes the table from 5 rows to 4. So 5 rows
        // at the end means the undo ran, and 4 means it did not or was redone. The selection is
        // set afterwards because this call clears it.
        a.eliminar_filas_duplicadas();
        a.seleccion.celda_seleccionada = Celda{0, 1};
        if (caso.escribiendo) a.barra_fx.edicion_celda_pendiente = Celda{0, 1};
        // Redo needs something on its stack, so the Shift case undoes first and starts from 5
        // rows.
        if (caso.shift) a.deshacer();
        // Modifiers are set before the key goes down, so the frame sees the full combination. The
        // key is held for one frame and released for the next, and the result is checked after
        // both.
        arnes.modificadores(caso.ctrl, caso.shift);
        arnes.tecla(caso.tecla, true);
        arnes.cuadro([&] { a.actualizar(arnes.ventana); });
        arnes.tecla(caso.tecla, false);
        arnes.modificadores(false, false);
        arnes.cuadro([&] { a.actualizar(arnes.ventana); });
        caso.comprobar(a);
    }
}

}  // namespace
}  // namespace tabro_ui::prueba
