// The window state's commands and job results, driven without drawing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "entorno_prueba.hpp"
#include "tabro_core/archivo.hpp"
#include "tabro_core/proyecto.hpp"
#include "velto_cotra_core/comparacion.hpp"
#include "velto_ui_common/arnes.hpp"

namespace cotra_ui {
namespace {

using namespace prueba;
using cotra::DecisionConciliacion;

// Adds nothing to EntornoCotra, which supplies raiz, crear and dialogos. It gives these tests a
// suite name of their own, and googletest builds a fresh fixture object for each one.
class CotraApp : public EntornoCotra {};

// Follows a start with two tables from the command line to the finished comparison: loading runs
// as a job, and esperar_trabajo carries it to its end before the results are read.
TEST_F(CotraApp, DosTablasEnLineaDeComandoSeCarganYComparan) {
    escribir_csv(raiz / "a.csv", 4);
    escribir_csv(raiz / "b.csv", 5, 1);
    AppComparador& a = crear(raiz / "a.csv", raiz / "b.csv");
    EXPECT_FALSE(a.mostrar_bienvenida);
    // Read before esperar_trabajo, because the end of the load replaces this text with the one
    // checked next.
    EXPECT_EQ(a.mensaje_estado, "Cargando Base A y Comparada B en segundo plano...");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Tablas A y B cargadas.");
    EXPECT_FALSE(a.estado_es_error);
    EXPECT_EQ(a.proyecto.tabla_base.filas.size(), 4u);
    EXPECT_EQ(a.proyecto.tabla_comparada.filas.size(), 5u);
    // "id" is proposed as the key column and the comparison ran inline.
    EXPECT_EQ(a.proyecto.opciones.columnas_clave, std::vector<std::string>{"id"});
    // a.csv has 4 rows and b.csv 5, so one row of Comparada B finds no partner in Base A.
    EXPECT_EQ(a.resultado.nuevas, 1u);
    // Decisions are looked up by result row index, so the two lists must have the same length
    // after each comparison.
    EXPECT_EQ(a.decisiones.size(), a.resultado.filas.size());
    EXPECT_TRUE(leer_archivo(ruta_config()).find("b.csv") != std::string::npos);
}

// Another program saves its own key while the window is open: the tables named on the
// command line (relative to the working folder) and the theme go to the file, absolute, without
// undoing it.
TEST_F(CotraApp, ConfiguracionCompartidaConservaLasClavesAjenasYGuardaRutasAbsolutas) {
    escribir_csv(raiz / "a.csv", 4);
    escribir_csv(raiz / "b.csv", 5, 1);
    // The working folder belongs to the whole process, so the old one is kept here and put back
    // once the relative names have been used.
    const fs::path antes = fs::current_path();
    fs::current_path(raiz);
    // Read back from the system and not taken from raiz: the two can be spelled differently when a
    // symbolic link lies on the way, and the paths expected in the file are built from this one.
    const fs::path trabajo = fs::current_path();
    AppComparador& a = crear(fs::path("a.csv"), fs::path("b.csv"));
    // A second session on the same file plays the other program. It saves after the window was
    // created and before the window's load is attended, so the window's later writes meet a key
    // they did not set.
    velto::SesionConfig otra(ruta_config());
    otra->idioma = velto::Idioma::Ingles;
    ASSERT_TRUE(otra.guardar());
    esperar_trabajo(a);
    // Restored only after esperar_trabajo, so that a.csv and b.csv resolve against raiz for as
    // long as the load may need them.
    fs::current_path(antes);
    EXPECT_EQ(a.mensaje_estado, "Tablas A y B cargadas.");
    a.alternar_tema();

    auto disco = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(disco);
    EXPECT_EQ(disco->idioma, velto::Idioma::Ingles);
    EXPECT_EQ(disco->tema, velto::TemaSuite::Claro);
    // The newest entry comes first: B is recorded after A, so it stands ahead of it.
    EXPECT_EQ(disco->archivos_recientes,
              (std::vector<std::string>{(trabajo / "b.csv").string(), (trabajo / "a.csv").string()}));
    // The window's own copy must match the file too, including the language it never set itself; a
    // stale copy could write the old language back on a later save.
    EXPECT_EQ(*a.config, *disco);
}

TEST_F(CotraApp, ArranqueSinArgumentosMuestraBienvenida) {
    AppComparador& a = crear();
    EXPECT_TRUE(a.mostrar_bienvenida);
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.mensaje_estado, "Listo. Selecciona Base A y Comparada B, abre un .vctr o carga el ejemplo.");
    // The one-decision-per-row rule already holds before the user has loaded anything.
    EXPECT_EQ(a.decisiones.size(), a.resultado.filas.size());
    EXPECT_FALSE(a.marco.tema_aplicado);
}

// Pins the size at which a comparison moves to a job. Base A has 700 rows in both cases: with 800
// in Comparada B, 1500 together, it runs inline, and a single row more sends it to a job.
TEST_F(CotraApp, UmbralDeComparacionEnSegundoPlano) {
    struct Caso {
        std::size_t base, comparada;
        bool en_trabajo;
    };
    for (const Caso c : {Caso{700, 800, false}, Caso{700, 801, true}}) {
        AppComparador& a = crear();
        // The tables are put straight into the project, so no load takes the job slot and
        // ejecutar_comparacion is the one call that can start a job.
        a.proyecto.tabla_base = tabro::TablaDatos::con_filas_vacias("A", {"id"}, c.base, tabro::TipoColumna::Automatico, "$");
        a.proyecto.tabla_comparada =
            tabro::TablaDatos::con_filas_vacias("B", {"id"}, c.comparada, tabro::TipoColumna::Automatico, "$");
        // A marker text: the inline case must leave it untouched, while the job case overwrites it
        // when it starts and again when it ends.
        a.mensaje_estado = "previo";
        a.ejecutar_comparacion();
        ASSERT_EQ(static_cast<bool>(a.trabajo), c.en_trabajo) << c.comparada;
        if (c.en_trabajo) {
            EXPECT_EQ(a.trabajo->estado.titulo, "Comparando tablas");
            EXPECT_EQ(a.trabajo->estado.mensaje, "700 filas base vs 801 comparadas");
            EXPECT_EQ(a.mensaje_estado, "Comparando registros en segundo plano...");
            esperar_trabajo(a);
            EXPECT_EQ(a.mensaje_estado, "Comparación completada (801 filas analizadas).");
        } else {
            EXPECT_EQ(a.mensaje_estado, "previo");
            // The longer table sets the number of result rows: max(700, 800) = 800, ready as soon
            // as the call returns.
            EXPECT_EQ(a.resultado.filas.size(), 800u);
        }
    }
}

TEST_F(CotraApp, SegundaCargaMientrasCorreUnaSeRechaza) {
    escribir_csv(raiz / "a.csv", 3);
    escribir_csv(raiz / "b.csv", 3);
    AppComparador& a = crear();
    a.cargar_tabla_lado(raiz / "a.csv", true);
    // No wait between the two calls, so the first load still holds the job slot and this one is
    // refused.
    a.cargar_tabla_lado(raiz / "b.csv", false);
    EXPECT_EQ(a.mensaje_estado, "Espera a que termine la operación en curso.");
    EXPECT_TRUE(a.estado_es_error);
    esperar_trabajo(a);
    // The running load is not disturbed by the refusal; its end replaces the error text.
    EXPECT_EQ(a.mensaje_estado, "Base A actualizada: a.csv (3 filas).");
    // The refused load is dropped, not queued: Comparada B is still empty after the first job
    // ends.
    EXPECT_EQ(a.proyecto.tabla_comparada.filas.size(), 0u);
}

// A workbook renamed .csv is refused with what it looks like; the loaded side stays.
TEST_F(CotraApp, ArchivoQueNoEsTextoConservaLaTabla) {
    escribir_csv(raiz / "a.csv", 3);
    // The length is given because the text holds null bytes. Built from the literal alone, the
    // string would stop at the first of them, after five bytes.
    escribir_archivo(raiz / "b.csv", std::string("PK\x03\x04\x14\0\x06\0", 8));
    AppComparador& a = crear();
    a.cargar_tabla_lado(raiz / "a.csv", true);
    esperar_trabajo(a);
    // A copy, because the second load aims at the same side and the table has to be compared with
    // its earlier content.
    const tabro::TablaDatos antes = a.proyecto.tabla_base;
    ASSERT_EQ(antes.filas.size(), 3u);
    a.cargar_tabla_lado(raiz / "b.csv", true);
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "No se pudo leer archivo: Error al procesar CSV: 'b.csv' no es texto delimitado, "
                                "parece un archivo ZIP, como un libro de Excel .xlsx o de LibreOffice .ods");
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_EQ(a.proyecto.tabla_base, antes);
}

// A document that fails to parse must leave the whole open state alone: tables, result, decisions,
// selection and document path.
TEST_F(CotraApp, DocumentoInvalidoConservaElDocumentoAbierto) {
    escribir_archivo(raiz / "malo.vctr", "{ no es json");
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    // Gives the failed open a decision it could lose; comparing the project alone would not show
    // whether the decisions were reset.
    a.decisiones[1] = DecisionConciliacion::Omitir;
    const cotra::ProyectoVctr antes = a.proyecto;
    const auto resultado = a.resultado;
    a.abrir_proyecto(raiz / "malo.vctr");
    esperar_trabajo(a);
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_FALSE(a.mensaje_estado.empty());
    EXPECT_EQ(a.proyecto, antes);
    EXPECT_EQ(a.resultado, resultado);
    EXPECT_EQ(a.decisiones[1], DecisionConciliacion::Omitir);
    EXPECT_EQ(a.fila_seleccionada, 0u);
    // The path of the failed file is not adopted. A later save writes in place to the known
    // document path, so adopting it would aim that save at malo.vctr.
    EXPECT_FALSE(a.ruta_proyecto);
}

// Round trip of a decision: window a takes it and saves, and window b reads it back from the file
// at the same row index.
TEST_F(CotraApp, DocumentoGuardadoSeReabreConSusDecisiones) {
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Decidir{DecisionConciliacion::UsarB, 2}});
    a.guardar_proyecto_en(raiz / "doc.vctr");
    // Checked with no esperar_trabajo in between, since saving finishes within the call.
    ASSERT_FALSE(a.estado_es_error) << a.mensaje_estado;
    EXPECT_FALSE(a.sin_guardar);
    AppComparador& b = crear(raiz / "DOC.VCTR");  // the extension's case does not matter
    esperar_trabajo(b);
    EXPECT_TRUE(b.estado_es_error);  // no such file: the upper-case name was read as a document
    // The same window that has just failed to open a document opens this one; the earlier error
    // must not block it.
    b.abrir_proyecto(raiz / "doc.vctr");
    esperar_trabajo(b);
    EXPECT_EQ(b.mensaje_estado, "Comparación cargada: doc.vctr");
    EXPECT_EQ(b.decisiones[2], DecisionConciliacion::UsarB);
    EXPECT_EQ(b.config->archivos_recientes.front(), (raiz / "doc.vctr").string());
}

TEST_F(CotraApp, PropuestaDeColumnaClave) {
    struct Caso {
        std::vector<std::string> base, comparada;
        std::optional<std::string> clave;
    };
    // Names are matched without regard to case or outer spaces, and the answer keeps Base A's
    // spelling: "ID " pairs with "id" and comes back with its space. Being in both tables is not
    // enough: Descripción and SKU are shared in the third case and nothing is proposed.
    const Caso casos[] = {
        {{"ID ", "x"}, {"y", "id"}, "ID "},
        {{"Cantidad", "SKU"}, {"SKU", "Cantidad"}, "Cantidad"},
        {{"Descripción", "SKU"}, {"Descripción", "SKU"}, std::nullopt},
        {{"CÓDIGO"}, {"CÓDIGO"}, "CÓDIGO"},
        {{"nombre"}, {"otra"}, std::nullopt},
        {{"folio_x"}, {"FOLIO_X"}, "folio_x"},
    };
    // The first Base A heading labels a failure, so each case needs at least one heading there.
    for (const Caso& c : casos) EXPECT_EQ(detectar_columna_clave(c.base, c.comparada), c.clave) << c.base[0];
}

// A key already chosen outlives a table change as long as both tables still have that column;
// otherwise a new one is proposed.
TEST_F(CotraApp, ClaveConservadaSiExisteEnAmbas) {
    AppComparador& a = crear();
    a.proyecto.opciones.columnas_clave = {"sku"};
    // Zero rows are enough, as the choice of key looks at the headings.
    a.proyecto.tabla_comparada = tabro::TablaDatos::con_filas_vacias("B", {"SKU", "id"}, 0, tabro::TipoColumna::Automatico, "$");
    // The table is handed over as already read, so no job runs and x.csv need not exist.
    a.aplicar_tabla_cargada(raiz / "x.csv",
                            tabro::TablaDatos::con_filas_vacias("A", {"SKU", "id"}, 0, tabro::TipoColumna::Automatico, "$"),
                            true);
    // The chosen "sku" matches the heading "SKU" and stays in its own spelling, although "id" is
    // also in both tables.
    EXPECT_EQ(a.proyecto.opciones.columnas_clave, std::vector<std::string>{"sku"});
    // The new Base A has no SKU column, so the old key cannot pair rows any more and the shared
    // "id" takes its place.
    a.aplicar_tabla_cargada(raiz / "y.csv",
                            tabro::TablaDatos::con_filas_vacias("A", {"id"}, 0, tabro::TipoColumna::Automatico, "$"), true);
    EXPECT_EQ(a.proyecto.opciones.columnas_clave, std::vector<std::string>{"id"});
}

TEST_F(CotraApp, IntercambiarDosVecesRestaura) {
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    // Set on one side only, so that the swap of the paths can be seen; two equal paths would hide
    // a path left behind.
    a.proyecto.ruta_base = "a.csv";
    const cotra::ProyectoVctr antes = a.proyecto;
    a.intercambiar_tablas();
    EXPECT_EQ(a.proyecto.tabla_base, antes.tabla_comparada);
    EXPECT_EQ(a.proyecto.ruta_comparada, antes.ruta_base);
    EXPECT_EQ(a.mensaje_estado, "Tablas Base A y Comparada B intercambiadas.");
    a.intercambiar_tablas();
    EXPECT_EQ(a.proyecto, antes);
    // The content is back where it was, yet the mark stays: it records that an edit took place,
    // not a difference from the earlier content.
    EXPECT_TRUE(a.sin_guardar);
}

TEST_F(CotraApp, AccionesDelMenuDeFila) {
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    // The first argument is the row to select and the second the menu action; with no row given,
    // the selection checked below comes from the action itself.
    a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Decidir{DecisionConciliacion::UsarB, 2}});
    // The status counts rows from 1, so index 2 reads as #3.
    EXPECT_EQ(a.mensaje_estado, "Conciliación de fila #3: Usar Comparada (B).");
    EXPECT_EQ(a.decisiones[2], DecisionConciliacion::UsarB);
    EXPECT_EQ(a.fila_seleccionada, 2u);
    EXPECT_TRUE(a.sin_guardar);

    a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Filtrar{FiltroFilas::SoloEnBase}});
    EXPECT_EQ(a.mensaje_estado, "Tabla filtrada por: Solo en Base (A)");
    // Filtering leaves the selection where the decision put it.
    EXPECT_EQ(a.fila_seleccionada, 2u);

    // A row past the decisions changes nothing and writes no status.
    a.mensaje_estado = "x";
    a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Decidir{DecisionConciliacion::Omitir, 999}});
    EXPECT_EQ(a.mensaje_estado, "x");
}

TEST_F(CotraApp, CopiarResumenDeFilaAlPortapapeles) {
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    // The row is looked up by its key, so the test does not depend on the order of the results.
    std::size_t i = 0;
    while (i < a.resultado.filas.size() && a.resultado.filas[i].clave != "00142") ++i;
    // The search stops at the size of the list when the key is missing, so this has to hold before
    // the row is indexed.
    ASSERT_LT(i, a.resultado.filas.size());
    const cotra::FilaComparada& fila = a.resultado.filas[i];
    // The copied line is key, state and changes, parted by tabs, so that it pastes into three
    // cells of a sheet.
    const std::string esperado = "00142\tModificada\t" + resumen_cambios_fila(a.resultado, fila);
    // The sign and the two decimals belong to the difference: 1595 - 1480 = 115 is written
    // +115.00.
    EXPECT_NE(esperado.find("CostoUnitario: 1480 -> 1595 (+115.00)"), std::string::npos) << esperado;
    // The ImGui clipboard needs a live context, which this harness provides; the earlier steps do
    // without one.
    velto::ArnesImGui arnes;
    arnes.cuadro([&] {
        std::optional<AccionMenuFila> accion;
        a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Copiar{resumen_fila_portapapeles(a.resultado, fila)}});
    });
    // Read in a later frame than the copy, so the text must outlive the frame that put it there.
    arnes.cuadro([&] { EXPECT_EQ(std::string(ImGui::GetClipboardText()), esperado); });
}

// A job started on old tables must not overwrite a newer comparison made inline while it ran.
TEST_F(CotraApp, ResultadoAtrasadoSeDescarta) {
    AppComparador& a = crear();
    a.proyecto.tabla_base = tabro::TablaDatos::con_filas_vacias("A", {"id"}, 900, tabro::TipoColumna::Automatico, "$");
    a.proyecto.tabla_comparada = tabro::TablaDatos::con_filas_vacias("B", {"id"}, 900, tabro::TipoColumna::Automatico, "$");
    a.ejecutar_comparacion();
    ASSERT_TRUE(a.trabajo);
    // While the job works, the user shrinks Base A; the inline comparison takes over.
    a.proyecto.tabla_base = tabro::TablaDatos::con_filas_vacias("A", {"id"}, 10, tabro::TipoColumna::Automatico, "$");
    a.ejecutar_comparacion();
    EXPECT_EQ(a.resultado.filas.size(), 900u);  // positional: max of both
    a.proyecto.tabla_comparada = tabro::TablaDatos::con_filas_vacias("B", {"id"}, 10, tabro::TipoColumna::Automatico, "$");
    a.ejecutar_comparacion();
    // Kept as a copy before the job is attended, to show that its late 900-row result leaves the
    // current one as it is.
    const auto en_linea = a.resultado;
    esperar_trabajo(a);
    EXPECT_EQ(a.resultado, en_linea);
    EXPECT_EQ(a.resultado.filas.size(), 10u);
    // The result on show carries the number of the latest request, which is how a late one can be
    // told apart.
    EXPECT_EQ(a.generacion_resultado, a.generacion);
}

TEST_F(CotraApp, DecisionesSiguenASusFilasYSeReinicianAlCambiarTabla) {
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    std::size_t i = 0;
    while (a.resultado.filas[i].clave != "00142") ++i;
    // The two source row indices identify the pair across comparisons, while i is just a position
    // in this result. They are held by value because the next comparison replaces the rows they
    // come from.
    const auto par = std::pair(a.resultado.filas[i].fila_base, a.resultado.filas[i].fila_comparada);
    a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Decidir{DecisionConciliacion::Omitir, i}});
    // Ignoring every column but the key makes the rows identical; the result order may
    // change, the decision stays with the same pair of rows.
    a.editar_columnas_ignoradas("Producto, Almacen, CostoUnitario, Stock, Estatus, UltimaRevision");
    std::size_t j = 0;
    while (std::pair(a.resultado.filas[j].fila_base, a.resultado.filas[j].fila_comparada) != par) ++j;
    EXPECT_EQ(a.decisiones[j], DecisionConciliacion::Omitir);

    escribir_csv(raiz / "nueva.csv", 3);
    a.cargar_tabla_lado(raiz / "nueva.csv", false);
    esperar_trabajo(a);
    // One decision was taken by hand, so one is counted; rows still at their default are not
    // reported as lost.
    EXPECT_NE(a.mensaje_estado.find("Se descartaron 1 decisión(es) de conciliación."), std::string::npos)
        << a.mensaje_estado;
    // After a table change each row is back at the default, UsarA.
    for (auto d : a.decisiones) EXPECT_EQ(d, DecisionConciliacion::UsarA);
}

// Reloading a table drops the decisions taken on its rows and says how many, also when the
// comparison runs as a job and its end rewrites the status line.
TEST_F(CotraApp, RecargarTablaDiceCuantasDecisionesDescarta) {
    struct Caso {
        std::size_t filas;
        bool en_trabajo;
    };
    // Ten rows a side are compared inline and a thousand a side as a job, so both ways of ending a
    // reload are covered.
    for (const Caso c : {Caso{10, false}, Caso{1000, true}}) {
        escribir_csv(raiz / "a.csv", c.filas);
        escribir_csv(raiz / "b.csv", c.filas, 1);
        AppComparador& a = crear(raiz / "a.csv", raiz / "b.csv");
        esperar_trabajo(a);
        ASSERT_EQ(a.resultado.filas.size(), c.filas);
        // Two decisions that differ from the default UsarA, on rows 1 and 3: these are the 2 in
        // the expected sentence.
        a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Decidir{DecisionConciliacion::UsarB, 1}});
        a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Decidir{DecisionConciliacion::Omitir, 3}});
        a.cargar_tabla_lado(raiz / "b.csv", false);
        esperar_trabajo(a);
        // Inline, the load's own message is the last one written. With a job, the end of the
        // comparison replaces it, so the count of dropped decisions has to be carried over to that
        // later message.
        const std::string esperado =
            c.en_trabajo ? "Comparación completada (" + std::to_string(c.filas) + " filas analizadas)."
                         : "Comparada B actualizada: b.csv (" + std::to_string(c.filas) + " filas).";
        EXPECT_EQ(a.mensaje_estado, esperado + " Se descartaron 2 decisión(es) de conciliación.") << c.filas;
        for (auto d : a.decisiones) EXPECT_EQ(d, DecisionConciliacion::UsarA);
        // Nothing left to drop: nothing said.
        a.cargar_tabla_lado(raiz / "b.csv", false);
        esperar_trabajo(a);
        EXPECT_EQ(a.mensaje_estado.find("descartaron"), std::string::npos) << a.mensaje_estado;
    }
}

// A missing file named alone on the command line reads as the suite says a file it cannot
// read, naming it as the sheet program does: the sentence of the shared file reading, for
// delimited text and for projects.
TEST_F(CotraApp, ArchivoQueNoExisteEnLaLineaDeOrdenes) {
    // One name for each reader, delimited text and project; both must end in the same sentence.
    for (const char* nombre : {"falta.csv", "falta.vtbr"}) {
        const fs::path ruta = raiz / nombre;
        AppComparador& a = crear(ruta);
        esperar_trabajo(a);
        // The same missing file is read directly to get the shared error. The first check ties the
        // window to that shared sentence and the second fixes its exact wording, so a change in
        // the shared text shows as well.
        const auto compartido = tabro::leer_archivo(ruta);
        ASSERT_FALSE(compartido);
        EXPECT_EQ(a.mensaje_estado, "No se pudo leer archivo: " + tabro::error_de_lectura(compartido.error(), ruta))
            << nombre;
        EXPECT_EQ(a.mensaje_estado, "No se pudo leer archivo: Error de entrada/salida: '" + ruta.string() +
                                        "': No existe el archivo o la carpeta (No such file or directory, os error 2)")
            << nombre;
        EXPECT_TRUE(a.estado_es_error);
    }
}

// A table named at start-up that cannot be read keeps its error on the status line; its
// side is empty with the reason and nothing is compared until that side is loaded.
TEST_F(CotraApp, TablaQueNoCargaAlArrancarConservaSuError) {
    struct Caso {
        bool falla_base;
        std::size_t filas;
    };
    // Either side can be the one that fails. With 2000 rows a side the final comparison is large
    // enough for a job, and with 5 it runs inline, so neither route may compare against the empty
    // side.
    for (const Caso c : {Caso{false, 2000}, Caso{true, 2000}, Caso{false, 5}}) {
        escribir_csv(raiz / "buena.csv", c.filas);
        const fs::path falta = raiz / "falta.csv";
        AppComparador& a = c.falla_base ? crear(falta, raiz / "buena.csv") : crear(raiz / "buena.csv", falta);
        esperar_trabajo(a);
        const std::string lado = c.falla_base ? "Error en Base A: " : "Error en Comparada B: ";
        EXPECT_TRUE(a.mensaje_estado.starts_with(lado)) << a.mensaje_estado;
        EXPECT_TRUE(a.estado_es_error);
        // A reference into the window, not a copy: after the second failed load it shows the new
        // reason, which is why the first one is copied before that load.
        const auto& error = c.falla_base ? a.error_carga_base : a.error_carga_comparada;
        ASSERT_TRUE(error);
        EXPECT_EQ(lado + *error, a.mensaje_estado);
        // The side that did load carries no error.
        EXPECT_FALSE(c.falla_base ? a.error_carga_comparada : a.error_carga_base);
        EXPECT_TRUE(a.resultado.filas.empty());
        // Compared with an empty side, the rows of the good table would all count as removed or
        // new; both counts at zero show that no such comparison ran.
        EXPECT_EQ(a.resultado.eliminadas + a.resultado.nuevas, 0u);
        // An option changed meanwhile compares nothing either.
        a.marcar_cambio_opciones();
        esperar_trabajo(a);
        EXPECT_TRUE(a.resultado.filas.empty());
        EXPECT_TRUE(a.mensaje_estado.starts_with(lado)) << a.mensaje_estado;
        // A second failed load on that side leaves it empty with the new reason.
        const std::string primer_error = *error;
        // A folder with a table's name exists but cannot be read as a file, so it gives another
        // reason than the missing one. The call also accepts the folder left by an earlier case.
        fs::create_directories(raiz / "carpeta.csv");
        a.cargar_tabla_lado(raiz / "carpeta.csv", c.falla_base);
        esperar_trabajo(a);
        ASSERT_TRUE(error);
        // A load on a single side opens with this general text, while the start-up load of two
        // tables names the side.
        EXPECT_EQ("No se pudo leer archivo: " + *error, a.mensaje_estado);
        EXPECT_NE(*error, primer_error);
        EXPECT_TRUE(a.resultado.filas.empty());
        // Loading the side clears the reason and compares.
        escribir_csv(falta, c.filas);
        a.cargar_tabla_lado(falta, c.falla_base);
        esperar_trabajo(a);
        EXPECT_FALSE(a.error_carga_base || a.error_carga_comparada);
        // Both files were written with the same arguments, so each row finds an identical partner.
        EXPECT_EQ(a.resultado.identicas, c.filas);
        // The cases share raiz, and the next one needs falta.csv to be missing again.
        fs::remove(falta);
    }
}

// The results view shows the notices of the pairing (repeated keys, unusable keys, no
// column in common), not the schema ones the side panel lists.
TEST_F(CotraApp, AvisosDelResultadoQueSeMuestran) {
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    ASSERT_FALSE(a.resultado.avisos.empty());  // a column only in Comparada B
    EXPECT_TRUE(avisos_visibles(a.resultado).empty());
    // Repeating the first two rows of Comparada B makes two keys occur twice, which is the 2 in
    // the notice.
    a.proyecto.tabla_comparada.filas.push_back(a.proyecto.tabla_comparada.filas[0]);
    a.proyecto.tabla_comparada.filas.push_back(a.proyecto.tabla_comparada.filas[1]);
    // Writing into the project directly starts nothing, so the comparison has to be asked for.
    a.ejecutar_comparacion();
    EXPECT_EQ(avisos_visibles(a.resultado),
              (std::vector<std::string_view>{
                  "Se detectaron 2 clave(s) repetida(s) en Comparada B; se emparejan por orden de ocurrencia."}));
    a.proyecto.tabla_comparada = tabro::TablaDatos::con_filas_vacias("B", {"Otra"}, 3, tabro::TipoColumna::Automatico, "$");
    a.proyecto.opciones.columnas_clave.clear();
    a.ejecutar_comparacion();
    EXPECT_EQ(avisos_visibles(a.resultado),
              (std::vector<std::string_view>{
                  "Base A y Comparada B no comparten ninguna columna; no hay filas que comparar."}));
    // With no shared column there is nothing in which rows could differ, yet they must not be
    // counted as identical.
    EXPECT_EQ(a.resultado.identicas, 0u);
}

// Opened with one table (a hand-off of the sheet), the window has nothing to pair yet: the
// notice about columns in common waits until both tables are there.
TEST_F(CotraApp, LaTablaDeUnaEntregaSolaNoAvisaDeColumnasEnComun) {
    tabro::ProyectoVtbr puente;
    puente.tabla = tabro::TablaDatos::con_filas_vacias("ventas.csv", {"Codigo", "Monto"}, 3,
                                                      tabro::TipoColumna::Automatico, "$");
    ASSERT_TRUE(puente.guardar(raiz / "puente.vtbr"));
    // A single table named at start-up goes to Base A, and Comparada B stays empty.
    AppComparador& a = crear(raiz / "puente.vtbr");
    esperar_trabajo(a);
    ASSERT_EQ(a.proyecto.tabla_base.encabezados.size(), 2u) << a.mensaje_estado;
    // googletest evaluates the streamed text only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(avisos_visibles(a.resultado).empty()) << avisos_visibles(a.resultado).front();
    // Otra matches neither Codigo nor Monto, so the notice is due as soon as this side is loaded.
    escribir_archivo(raiz / "otra.csv", "Otra\n1\n2\n");
    a.cargar_tabla_lado(raiz / "otra.csv", false);
    esperar_trabajo(a);
    EXPECT_EQ(avisos_visibles(a.resultado),
              (std::vector<std::string_view>{
                  "Base A y Comparada B no comparten ninguna columna; no hay filas que comparar."}));
}

// A worker that goes away without a final message must free the job slot and report an error;
// otherwise each later load would be refused as if a job were still running.
TEST_F(CotraApp, TrabajoSinMensajeFinalLiberaLaRanura) {
    AppComparador& a = crear();
    // The test keeps the sending end and plays the worker, which lets it choose when messages
    // arrive and when the channel closes.
    auto [emisor, receptor] = velto::crear_canal<velto::MensajeTrabajo<ResultadoTrabajo>>();
    velto::Trabajo<ResultadoTrabajo> t;
    t.receptor = std::move(receptor);
    t.estado.activo = true;
    a.trabajo = std::move(t);
    velto::enviar_progreso<ResultadoTrabajo>(emisor, "paso", 2.0f);
    // False means the job is still going: progress was taken in, but the slot stays occupied.
    EXPECT_FALSE(a.atender_trabajo());
    // The 2.0 sent is held to the upper limit of 1.0.
    EXPECT_EQ(a.trabajo->estado.progreso, 1.0f);
    // Closing with no result sent is what the next call must recognise as the end of the job.
    emisor.cerrar();
    EXPECT_TRUE(a.atender_trabajo());
    EXPECT_FALSE(a.trabajo);
    EXPECT_TRUE(a.estado_es_error);
    escribir_csv(raiz / "a.csv", 2);
    a.cargar_tabla_lado(raiz / "a.csv", true);  // the slot takes a new job
    EXPECT_TRUE(a.trabajo);
    esperar_trabajo(a);
}

TEST_F(CotraApp, EntregaATabroEscribeElPuenteYLanzaElPrograma) {
    const fs::path marca = raiz / "argumentos.txt";
    // The program to launch is a small shell script under the expected name, which writes its
    // first argument to argumentos.txt. Its printf adds no line break, so the file must equal the
    // bridge path exactly.
    const fs::path guion = raiz / "programas" / "velto_tabro";
    escribir_archivo(guion, "#!/bin/sh\nprintf '%s' \"$1\" > '" + marca.string() + "'\n");
    ::chmod(guion.c_str(), 0755);
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    a.enviar_diferencias_a_modulo("velto_tabro", "Velto Tabro");
    EXPECT_EQ(a.mensaje_estado, "Enviando diferencias hacia Velto Tabro...");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Resultado enviado a Velto Tabro.");
    EXPECT_FALSE(a.estado_es_error);
    const auto puente = velto::ruta_puente_sesion();
    ASSERT_TRUE(puente);
    // The bridge is read back as a project of the sheet program, the form its receiver has to
    // open.
    auto documento = tabro::ProyectoVtbr::desde_json(leer_archivo(*puente));
    ASSERT_TRUE(documento);
    ASSERT_TRUE(documento->tabla);
    EXPECT_EQ(documento->tabla->filas.size(), a.resultado.filas.size());
    // The launched program runs on its own, and the end of the job does not mean it has written
    // anything. The wait is at most 200 times 10 ms, about two seconds.
    for (int k = 0; k < 200 && !fs::exists(marca); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The shell creates the file for the redirection before printf fills it, so a file that exists
    // may still be empty.
    for (int k = 0; k < 200 && leer_archivo(marca).empty(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(leer_archivo(marca), puente->string());
}

TEST_F(CotraApp, ExportacionNombraElArchivoEscrito) {
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    a.exportar_conciliada(raiz / "conciliada.txt");
    esperar_trabajo(a);
    EXPECT_FALSE(a.estado_es_error) << a.mensaje_estado;
    // The name asked for ends in .txt, but a workbook is written as .xlsx; the status has to name
    // the file that is really on disk.
    const fs::path escrito = raiz / "conciliada.xlsx";
    EXPECT_TRUE(fs::exists(escrito));
    EXPECT_NE(a.mensaje_estado.find(escrito.string()), std::string::npos) << a.mensaje_estado;
}

TEST_F(CotraApp, ExportarHtmlMientrasCargaSeRechazaSinDialogo) {
    escribir_csv(raiz / "a.csv", 2);
    AppComparador& a = crear();
    a.cargar_tabla_lado(raiz / "a.csv", true);
    // The load still holds the job slot, so the request is turned down before the user is asked
    // for a file name that could not be used.
    a.pedir_dialogo(DialogoPendiente::ExportarHtml);
    EXPECT_EQ(a.mensaje_estado, "Espera a que termine la operación en curso.");
    EXPECT_TRUE(dialogos->peticiones.empty());
    // Lets the load finish before the test ends.
    esperar_trabajo(a);
}

TEST_F(CotraApp, TemaAlternadoSeGuardaEnLaConfiguracion) {
    AppComparador& a = crear();
    a.alternar_tema();
    EXPECT_EQ(a.config->tema, velto::TemaSuite::Claro);
    // Loaded anew from the file, so this sees what was written and not the window's own copy.
    EXPECT_EQ(velto::ConfigUsuario::cargar(ruta_config())->tema, velto::TemaSuite::Claro);
    a.alternar_tema();
    EXPECT_EQ(velto::ConfigUsuario::cargar(ruta_config())->tema, velto::TemaSuite::Oscuro);
}


TEST_F(CotraApp, DialogosDeGuardarYExportar) {
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    // A new document asks for a name; an opened or saved one is written in place.
    dialogos->respuestas.push_back(raiz / "auditoria.vctr");
    // A dialog takes two steps: pedir_dialogo posts the request, and atender_dialogos later picks
    // up the answer and acts on it.
    a.pedir_dialogo(DialogoPendiente::GuardarVctr);
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "Auditoria_VudivVelto.vctr");
    a.atender_dialogos();
    EXPECT_EQ(a.mensaje_estado, "Comparación guardada: auditoria.vctr");
    a.sin_guardar = true;
    a.pedir_dialogo(DialogoPendiente::GuardarVctr);
    // Still one request: the document now has a path, so the save happens inside pedir_dialogo,
    // with no answer to attend.
    EXPECT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_FALSE(a.sin_guardar);

    // The differences export leaves identical rows out only under "Solo diferencias".
    struct Caso {
        FiltroFilas filtro;
        std::size_t filas;
    };
    // Modificadas also narrows the view, yet the export writes the full row count; just
    // SoloDiferencias subtracts the identical rows.
    for (const Caso c : {Caso{FiltroFilas::SoloDiferencias, a.resultado.filas.size() - a.resultado.identicas},
                         Caso{FiltroFilas::Modificadas, a.resultado.filas.size()}}) {
        a.filtro_estado = c.filtro;
        // The answer is queued before the request that uses it, one for each export.
        dialogos->respuestas.push_back(raiz / "dif.CSV");
        a.pedir_dialogo(DialogoPendiente::ExportarDiferencias);
        a.atender_dialogos();
        esperar_trabajo(a);
        // The path appears as chosen, with its upper-case extension.
        EXPECT_EQ(a.mensaje_estado, "Diferencias exportadas (" + std::to_string(c.filas) + " filas): " +
                                        (raiz / "dif.CSV").string());
    }
    // A cancelled dialog changes nothing.
    a.mensaje_estado = "sin cambios";
    // No answer was queued for this request, which stands for a dialog the user cancelled.
    a.pedir_dialogo(DialogoPendiente::ExportarConciliada);
    a.atender_dialogos();
    EXPECT_EQ(a.mensaje_estado, "sin cambios");
    EXPECT_FALSE(a.trabajo);
}

}  // namespace
}  // namespace cotra_ui
