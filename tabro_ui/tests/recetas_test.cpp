// The cleaning recipe of the sheet: an all-or-nothing run with one undo step, saving and
// loading the recipe document, linked recipes and the automation tab's requests in order.
#include <gtest/gtest.h>

#include "entorno_prueba.hpp"

namespace tabro_ui::prueba {
namespace {

using tabro::PasoReceta;

// Ids run 0 to 6 and then 0, 1, 2, so rows 7, 8 and 9 repeat rows 0, 1 and 2 in full: the name
// depends on the same i % 7 and "nota" is always empty. Removing duplicates therefore leaves 7 of
// the 10 rows, the figure the tests below count on.
tabro::TablaDatos diez_filas() {
    tabro::TablaDatos t;
    t.nombre_archivo = "datos.csv";
    t.encabezados = {"id", "nombre", "nota"};
    for (int i = 0; i < 10; ++i) {
        t.filas.push_back(tabro::Fila{tabro::ValorCelda::numero(i % 7), tabro::ValorCelda::texto(i % 7 ? " ana " : ""),
                                      tabro::ValorCelda::vacia()});
    }
    return t;
}

PasoReceta paso(PasoReceta::Variante v) { return PasoReceta{std::move(v)}; }

class Recetas : public EntornoHoja {
protected:
    // Each call asks for an app through crear() and gives it a fresh ten-row table, so a loop can
    // call it once per case without carrying over an already reduced table.
    AppHoja& con_tabla() {
        AppHoja& a = crear();
        a.tabla_activa = diez_filas();
        return a;
    }
};

// The bad step sits in the middle on purpose. The step before it would succeed and shrink the
// table to 7 rows, so comparing the whole table with its earlier copy shows that a failed run
// discards the work of the steps that did pass.
TEST_F(Recetas, UnPasoQueFallaNoDejaNadaAplicado) {
    AppHoja& a = con_tabla();
    const tabro::TablaDatos antes = *a.tabla_activa;
    // Seeding the log with a line tells an untouched log apart from one that was cleared or partly
    // written: after the failure exactly this line must remain.
    a.recetas.registro_receta = {"registro anterior"};
    a.recetas.receta_en_edicion.nombre = "Limpieza";
    a.recetas.receta_en_edicion.pasos = {paso(PasoReceta::EliminarDuplicados{}),
                                 paso(PasoReceta::RenombrarColumna{"no_existe", "otra"}),
                                 paso(PasoReceta::EliminarColumna{"nota"})};
    a.ejecutar_receta();
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al ejecutar receta: ")) << a.mensaje_estado;
    EXPECT_NE(a.mensaje_estado.find("no_existe"), std::string::npos) << a.mensaje_estado;
    // The first step's removal of duplicates does not stay behind.
    EXPECT_EQ(*a.tabla_activa, antes);
    EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    EXPECT_EQ(a.recetas.registro_receta, std::vector<std::string>{"registro anterior"});
}

// A run adds one undo entry however many steps it has, and that entry holds the complete table
// from before the first step.
TEST_F(Recetas, EjecutarEsUnPasoDeshacer) {
    struct Caso {
        std::vector<PasoReceta> pasos;
        std::string mensaje;
        std::size_t filas_despues;
        std::size_t lineas;
    };
    // The empty recipe still counts as a run: it adds an undo entry and marks the document as
    // changed although the rows stay at 10. In the second case the three repeated rows go, 10 - 3
    // = 7, and the log gets one line per step.
    const Caso casos[] = {
        {{}, "Receta 'Nueva receta' ejecutada: 0 pasos (10 -> 10 filas).", 10, 0},
        {{paso(PasoReceta::EliminarDuplicados{}), paso(PasoReceta::EliminarColumna{"nota"})},
         "Receta 'Nueva receta' ejecutada: 2 pasos (10 -> 7 filas).", 7, 2},
    };
    for (const Caso& c : casos) {
        AppHoja& a = con_tabla();
        const tabro::TablaDatos antes = *a.tabla_activa;
        a.recetas.receta_en_edicion.pasos = c.pasos;
        // Row 9 no longer exists once 7 rows remain. The selection must also be cleared in the
        // zero-step case, where the row is still there.
        a.seleccion.celda_seleccionada = Celda{9, 0};
        a.seleccion.seleccion_multiple = {{9, 0}};
        a.cruces.ventanas_cruce.push_back(VentanaCruce{});
        // Set to false beforehand so that the check after the run can only pass if the run itself
        // marked the window as out of date.
        a.cruces.ventanas_cruce.back().desactualizada = false;
        a.ejecutar_receta();
        EXPECT_EQ(a.mensaje_estado, c.mensaje);
        EXPECT_EQ(a.tabla_activa->filas.size(), c.filas_despues);
        EXPECT_EQ(a.recetas.registro_receta.size(), c.lineas);
        ASSERT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
        EXPECT_EQ(a.documento.historial.pila_deshacer.back(), antes);
        EXPECT_TRUE(a.documento.cambios_sin_guardar);
        EXPECT_FALSE(a.seleccion.celda_seleccionada);
        EXPECT_TRUE(a.seleccion.seleccion_multiple.empty());
        EXPECT_TRUE(a.filas_visibles_sucias && a.perfil_sucio && a.metricas_sucias && a.cruces.cruce_desactualizado);
        EXPECT_TRUE(a.cruces.ventanas_cruce.back().desactualizada);
    }
    // Without a table the run stops with a message asking for one.
    AppHoja& a = crear();
    a.ejecutar_receta();
    EXPECT_EQ(a.mensaje_estado, "Carga o crea una tabla para ejecutar la receta.");
}

// The step asks for "EXTRA" while the linked table is called "Extra", so the lookup must ignore
// case. Its single row is appended to the ten: 10 + 1 = 11.
TEST_F(Recetas, LasTablasEnlazadasLleganALaReceta) {
    AppHoja& a = con_tabla();
    tabro::TablaDatos extra;
    extra.encabezados = {"id", "nombre", "nota"};
    extra.filas.push_back(tabro::Fila{tabro::ValorCelda::numero(99), tabro::ValorCelda::texto("z"), tabro::ValorCelda::vacia()});
    a.cruces.tablas_enlazadas = {{"Extra", std::nullopt, extra}};
    a.recetas.receta_en_edicion.pasos = {paso(PasoReceta::AnexarTabla{"EXTRA"})};
    a.ejecutar_receta();
    EXPECT_EQ(a.tabla_activa->filas.size(), 11u) << a.mensaje_estado;
}

TEST_F(Recetas, GuardarYCargar) {
    AppHoja& a = crear();
    a.recetas.receta_en_edicion.nombre = "Limpieza semanal";
    a.recetas.receta_en_edicion.pasos = {paso(PasoReceta::EliminarFilasVacias{}),
                                 paso(PasoReceta::FiltrarContiene{"nombre", "ana"})};
    const tabro::RecetaVrcp receta = a.recetas.receta_en_edicion;
    // The path has no extension; saving adds ".vrcp". The status message names the file, whereas
    // the one after loading names the recipe.
    a.guardar_receta_en(raiz / "recetas" / "limpieza");
    EXPECT_EQ(a.mensaje_estado, "Receta 'limpieza.vrcp' guardada.");
    ASSERT_TRUE(fs::exists(raiz / "recetas" / "limpieza.vrcp"));
    // Saving a recipe does not link it to the project; linking is a separate action.
    EXPECT_TRUE(a.documento.recetas_vinculadas.empty());
    EXPECT_TRUE(json_valido_para_python(raiz / "recetas" / "limpieza.vrcp"));

    // Replacing the recipe with a new one first means the equality below can only come from what
    // was read from the file.
    a.recetas.receta_en_edicion = tabro::RecetaVrcp::nueva();
    a.cargar_receta(raiz / "recetas" / "limpieza.vrcp");
    EXPECT_EQ(a.mensaje_estado, "Receta 'Limpieza semanal' cargada (2 pasos).");
    EXPECT_EQ(a.recetas.receta_en_edicion, receta);

    // Failures keep the recipe in edition.
    struct Caso {
        fs::path ruta;
        std::string prefijo;
    };
    // Two different rejections: the first text is JSON cut off midway, the second is complete JSON
    // with a version the loader does not accept.
    escribir_archivo(raiz / "mala.vrcp", "{\"version\": 1, ");
    escribir_archivo(raiz / "futura.vrcp", "{\"version\": 99, \"nombre\": \"x\", \"descripcion\": \"\", \"pasos\": []}");
    const Caso casos[] = {
        {raiz / "falta.vrcp", "Error al cargar receta: Error de entrada/salida en receta: "},
        {raiz / "mala.vrcp", "Error al cargar receta: "},
        {raiz / "futura.vrcp", "Error al cargar receta: "},
    };
    for (const Caso& c : casos) {
        a.cargar_receta(c.ruta);
        EXPECT_TRUE(a.mensaje_estado.starts_with(c.prefijo)) << a.mensaje_estado;
        EXPECT_EQ(a.recetas.receta_en_edicion, receta) << c.ruta;
    }
    // "archivo" is a regular file, so nothing can be created beneath it and the save has to report
    // an error.
    escribir_archivo(raiz / "archivo", "x");
    a.guardar_receta_en(raiz / "archivo" / "r.vrcp");
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al guardar receta: ")) << a.mensaje_estado;
}

TEST_F(Recetas, VincularYDesvincular) {
    AppHoja& a = crear();
    // Text made only of spaces counts as empty and links nothing.
    a.recetas.texto_receta_vincular = "   ";
    a.vincular_receta();
    EXPECT_TRUE(a.documento.recetas_vinculadas.empty());
    a.recetas.texto_receta_vincular = " recetas/limpieza.vrcp ";
    a.vincular_receta();
    EXPECT_EQ(a.mensaje_estado, "Receta 'recetas/limpieza.vrcp' vinculada al proyecto.");
    EXPECT_TRUE(a.recetas.texto_receta_vincular.empty());
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    // Lowering the flag lets the repeat below be checked: linking a path already in the list
    // empties the text box but neither adds an entry nor marks the document as changed. The first
    // link was stored without its surrounding spaces, which is why the two match.
    a.documento.cambios_sin_guardar = false;
    a.recetas.texto_receta_vincular = "recetas/limpieza.vrcp";
    a.vincular_receta();
    EXPECT_EQ(a.documento.recetas_vinculadas, std::vector<std::string>{"recetas/limpieza.vrcp"});
    EXPECT_TRUE(a.recetas.texto_receta_vincular.empty());
    EXPECT_FALSE(a.documento.cambios_sin_guardar);

    // With one entry the only valid index is 0, so index 1 is ignored and the document stays
    // unchanged.
    a.desvincular_receta(1);
    EXPECT_EQ(a.documento.recetas_vinculadas.size(), 1u);
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    a.desvincular_receta(0);
    EXPECT_EQ(a.mensaje_estado, "Receta 'recetas/limpieza.vrcp' desvinculada del proyecto.");
    EXPECT_TRUE(a.documento.recetas_vinculadas.empty());
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
}

TEST_F(Recetas, SolicitudesDeLaPestanaEnSuOrden) {
    AppHoja& a = con_tabla();
    // A filter of only spaces is reported to the panel as no filter.
    a.filtro_texto = "  ";
    DatosPanelAutomatizacion d = a.datos_panel_automatizacion();
    EXPECT_TRUE(d.hay_tabla);
    EXPECT_FALSE(d.hay_filtro);
    EXPECT_EQ(d.columnas, a.tabla_activa->encabezados);

    // A step added in the same frame is part of the run; removing step 5 of 1 does nothing.
    SolicitudesPanelAutomatizacion s;
    s.agregar_paso = paso(PasoReceta::EliminarDuplicados{});
    s.quitar_paso = 5;
    s.ejecutar_receta = true;
    s.guardar_receta_en = raiz / "r";
    // This names the file that the save request above produces, since "r" gains the extension, so
    // loading it depends on the save going first.
    s.cargar_receta = raiz / "r.vrcp";
    a.aplicar_solicitudes_automatizacion(std::move(s));
    EXPECT_EQ(a.recetas.receta_en_edicion.pasos.size(), 1u);
    EXPECT_EQ(a.tabla_activa->filas.size(), 7u);
    EXPECT_TRUE(a.documento.recetas_vinculadas.empty());
    // The load ran after the save of the same frame.
    EXPECT_EQ(a.mensaje_estado, "Receta 'Nueva receta' cargada (1 pasos).");

    SolicitudesPanelAutomatizacion quitar;
    quitar.quitar_paso = 0;
    // Removing a step edits only the recipe, so the project must not become marked as changed.
    a.documento.cambios_sin_guardar = false;
    a.aplicar_solicitudes_automatizacion(std::move(quitar));
    EXPECT_TRUE(a.recetas.receta_en_edicion.pasos.empty());
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
}

}  // namespace
}  // namespace tabro_ui::prueba
