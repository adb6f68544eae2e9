// Project saving and opening, the suggested names and the exports of the active table.
#include <gtest/gtest.h>

#include <cstdlib>

#include "entorno_prueba.hpp"
#include "tabro_core/archivo.hpp"
#include "velto_servicios/lanzador.hpp"

namespace tabro_ui::prueba {
namespace {

// The tests drive a whole AppHoja and check its state, its status message and the files on disk.
// Saving, opening and exporting start a job, so esperar_trabajo has to run before the outcome is
// checked. File dialogs are simulated: each request is added to dialogos->peticiones, a test
// pushes the chosen path to dialogos->respuestas, and atender_dialogos delivers it; with no answer
// pushed the dialog counts as cancelled.
class Proyecto : public EntornoHoja {
protected:
    // ventas.csv with a few edits that must survive a round trip.
    AppHoja& con_ventas() {
        AppHoja& a = crear();
        a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
        esperar_trabajo(a);
        return a;
    }
};

TEST_F(Proyecto, GuardarYAbrirDevuelveLaSesion) {
    AppHoja& a = con_ventas();
    a.tabla_activa->establecer_celda(0, 0, "Teclado, inalámbrico");
    a.tabla_activa->establecer_formula_celda(1, 2, "=[Cantidad] * 2");
    a.filtro_texto = "a";
    a.solo_columna_activa = false;
    a.seleccion.columna_seleccionada = 2;
    a.pestana_activa = tabro::PestanaActiva::ReportesYExportacion;
    a.metricas_personalizadas = {{"Total", "=SUMA([Cantidad])"}};
    a.documento.recetas_vinculadas = {"limpieza.vrcp"};
    a.analisis_config.mostrar_percentiles = false;
    a.documento.cambios_sin_guardar = true;
    // A copy by value, because the session's own table is replaced twice before the comparison.
    const tabro::TablaDatos tabla = *a.tabla_activa;

    // A path typed without extension gets .vtbr and names the project after its stem. The
    // write runs as a job under the loading overlay; the state changes when it ends.
    ASSERT_TRUE(a.guardar_proyecto_en(raiz / "trabajo" / "mi_proyecto"));
    const fs::path ruta = raiz / "trabajo" / "mi_proyecto.vtbr";
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Guardando 'mi_proyecto.vtbr'");
    EXPECT_TRUE(a.trabajo->estado.activo);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Proyecto 'mi_proyecto.vtbr' guardado.");
    EXPECT_EQ(a.documento.ruta_proyecto, ruta);
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    EXPECT_EQ(a.config->archivos_recientes.front(), ruta.string());
    auto guardado = tabro::ProyectoVtbr::desde_json(leer_archivo(ruta));
    ASSERT_TRUE(guardado);
    EXPECT_EQ(guardado->nombre, "mi_proyecto");
    EXPECT_EQ(guardado->version, 1u);
    EXPECT_TRUE(json_valido_para_python(ruta));

    // Replaces the table in memory, so the one compared below has to come from the file.
    a.crear_documento_en_blanco();
    a.abrir_archivo(ruta);
    esperar_trabajo(a);
    // The heading line is not counted as a row: ventas.csv has Teclado, Ratón and Monitor below
    // its headings, which gives 3.
    EXPECT_EQ(a.mensaje_estado, "Proyecto 'mi_proyecto.vtbr' cargado (3 filas, 3 columnas).");
    EXPECT_EQ(*a.tabla_activa, tabla);
    EXPECT_EQ(a.filtro_texto, "a");
    EXPECT_FALSE(a.solo_columna_activa);
    EXPECT_EQ(a.seleccion.columna_seleccionada, 2u);
    EXPECT_EQ(a.pestana_activa, tabro::PestanaActiva::ReportesYExportacion);
    EXPECT_EQ(a.metricas_personalizadas.size(), 1u);
    EXPECT_EQ(a.documento.recetas_vinculadas, std::vector<std::string>{"limpieza.vrcp"});
    EXPECT_FALSE(a.analisis_config.mostrar_percentiles);
    // The project also keeps the path of the data file it was made from, apart from its own path.
    EXPECT_EQ(a.documento.ruta_datos_origen, (fs::path(VELTO_TEST_DATA) / "ventas.csv").string());
    EXPECT_EQ(a.documento.ruta_proyecto, ruta);
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
}

// A table handed over by another program arrives in the bridge document, which the next
// hand-off replaces: it is opened without a file of its own and is no recent file.
TEST_F(Proyecto, ElDocumentoPuenteNoEsElProyecto) {
    AppHoja& a = con_ventas();
    const auto puente = velto::ruta_puente_sesion();
    ASSERT_TRUE(puente);
    ASSERT_TRUE(a.guardar_proyecto_en(*puente));
    esperar_trabajo(a);
    a.crear_documento_en_blanco();
    const auto recientes = a.config->archivos_recientes;
    a.abrir_archivo(*puente);
    esperar_trabajo(a);
    ASSERT_TRUE(a.tabla_activa);
    EXPECT_EQ(a.tabla_activa->filas.size(), 3u);
    EXPECT_FALSE(a.documento.ruta_proyecto);
    // The inner condition is true for an empty list or for one headed by the bridge document. The
    // check therefore passes only when the list has entries, here from opening ventas.csv, and the
    // first is another file.
    EXPECT_FALSE(a.config->archivos_recientes.empty() ||
                 a.config->archivos_recientes.front() == puente->string());
    EXPECT_TRUE(velto::es_documento_puente(*puente));
    // The same file name in another folder is an ordinary project, so the name alone does not make
    // a bridge document.
    EXPECT_FALSE(velto::es_documento_puente(raiz / "velto_suite_puente.vtbr"));
}

TEST_F(Proyecto, SinTablaSeGuardaNullYSeAbreSinTabla) {
    AppHoja& a = crear();
    const fs::path ruta = raiz / "vacio.vtbr";
    ASSERT_TRUE(a.guardar_proyecto_en(ruta));
    esperar_trabajo(a);
    // The raw text is searched because the parsed project would show only that there is no table,
    // not how that was written.
    EXPECT_NE(leer_archivo(ruta).find("\"tabla\": null"), std::string::npos);
    a.abrir_archivo(ruta);
    esperar_trabajo(a);
    // Without a table the message leaves out the row and column counts.
    EXPECT_EQ(a.mensaje_estado, "Proyecto 'vacio.vtbr' cargado.");
    EXPECT_FALSE(a.tabla_activa);
}

TEST_F(Proyecto, GuardadoFallidoNoCambiaNada) {
    AppHoja& a = con_ventas();
    a.documento.cambios_sin_guardar = true;
    // A regular file stands where the project's folder should be, so the write cannot succeed.
    escribir_archivo(raiz / "archivo", "no soy una carpeta");
    const auto recientes = a.config->archivos_recientes;
    // True only means that the job was started. The failure is known when the job ends and is
    // reported through mensaje_estado.
    ASSERT_TRUE(a.guardar_proyecto_en(raiz / "archivo" / "p.vtbr"));
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al guardar proyecto .vtbr: Error de entrada/salida: "))
        << a.mensaje_estado;
    EXPECT_FALSE(a.documento.ruta_proyecto);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    // A path joins the recent files only after its write has succeeded, so the list is the same as
    // before.
    EXPECT_EQ(a.config->archivos_recientes, recientes);
}

TEST_F(Proyecto, NombreSugerido) {
    AppHoja& a = crear();
    // The name is taken from the project's path if there is one, else from the stem of the table's
    // file name, else it is "proyecto".
    EXPECT_EQ(a.nombre_proyecto_sugerido(), "proyecto.vtbr");
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(a);
    EXPECT_EQ(a.nombre_proyecto_sugerido(), "ventas.vtbr");
    // A name that only starts with a dot has no extension for std::filesystem, so the stem of
    // ".csv" is the whole ".csv" and the result is ".csv.vtbr".
    a.tabla_activa->nombre_archivo = ".csv";
    EXPECT_EQ(a.nombre_proyecto_sugerido(), ".csv.vtbr");
    // An empty name counts as no name and gives the default, not a bare ".vtbr".
    a.tabla_activa->nombre_archivo = "";
    EXPECT_EQ(a.nombre_proyecto_sugerido(), "proyecto.vtbr");
    // The project's path wins over the table's name.
    a.documento.ruta_proyecto = raiz / "informe.vtbr";
    EXPECT_EQ(a.nombre_proyecto_sugerido(), "informe.vtbr");
}

TEST_F(Proyecto, GuardarUsaLaRutaDelProyectoOElDialogo) {
    AppHoja& a = con_ventas();
    // The session has no project path yet, so this asks for one instead of starting a job.
    a.guardar_proyecto();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].tipo, velto::TipoDialogo::Guardar);
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "ventas.vtbr");
    ASSERT_EQ(dialogos->peticiones[0].filtros.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].filtros[0].nombre, "Proyecto Velto Tabro");
    a.atender_dialogos();  // cancelled
    EXPECT_FALSE(a.documento.ruta_proyecto);

    a.guardar_proyecto();
    dialogos->respuestas.push_back(raiz / "elegido.vtbr");
    a.atender_dialogos();
    esperar_trabajo(a);
    EXPECT_EQ(a.documento.ruta_proyecto, raiz / "elegido.vtbr");

    a.documento.cambios_sin_guardar = true;
    a.guardar_proyecto();
    esperar_trabajo(a);
    // The first two saves asked for a path, one dialog each. The third wrote straight to
    // elegido.vtbr, so the count stays at 2.
    EXPECT_EQ(dialogos->peticiones.size(), 2u);
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    EXPECT_EQ(a.mensaje_estado, "Proyecto 'elegido.vtbr' guardado.");
}

TEST_F(Proyecto, GuardarYContinuarSoloSiSeGuardo) {
    AppHoja& a = con_ventas();
    a.documento.cambios_sin_guardar = true;
    // With unsaved changes the action is not run but parked in accion_pendiente until the user has
    // decided.
    a.solicitar_accion_documento({AccionDocumento::NuevoDocumento{}});
    a.guardar_y_continuar();
    a.atender_dialogos();  // cancelled: the question stays
    EXPECT_TRUE(a.documento.accion_pendiente);
    EXPECT_FALSE(a.nuevo_documento.modal_nuevo_documento);

    a.guardar_y_continuar();
    dialogos->respuestas.push_back(raiz / "antes_de_nuevo.vtbr");
    a.atender_dialogos();
    EXPECT_TRUE(a.documento.accion_pendiente);  // until the save job has ended
    // The end of a successful save is what releases the parked action, which here opens the new
    // document window.
    esperar_trabajo(a);
    EXPECT_FALSE(a.documento.accion_pendiente);
    EXPECT_TRUE(a.nuevo_documento.modal_nuevo_documento);
    EXPECT_TRUE(fs::exists(raiz / "antes_de_nuevo.vtbr"));

    // With a known path and a failing write the action stays parked.
    a.nuevo_documento.modal_nuevo_documento = false;
    a.documento.cambios_sin_guardar = true;
    a.solicitar_accion_documento({AccionDocumento::NuevoDocumento{}});
    escribir_archivo(raiz / "bloqueo", "x");
    // The path is set directly, so the save skips the dialog. It then fails because "bloqueo" is a
    // file and cannot hold p.vtbr.
    a.documento.ruta_proyecto = raiz / "bloqueo" / "p.vtbr";
    a.guardar_y_continuar();
    esperar_trabajo(a);
    // Going on after a failed save would lose the changes, so the question has to stay open.
    EXPECT_TRUE(a.documento.accion_pendiente);
    EXPECT_FALSE(a.nuevo_documento.modal_nuevo_documento);
}

TEST_F(Proyecto, ExportarCsv) {
    AppHoja& a = con_ventas();
    a.tabla_activa->establecer_celda(0, 0, "Teclado, \"pro\"");
    a.tabla_activa->establecer_celda(1, 1, "0");
    // Replaces the price in the third row, 149 in ventas.csv, with a boolean to see how one is
    // written.
    a.tabla_activa->filas.mut(2)[2] = tabro::ValorCelda::booleano(true);
    a.exportar_csv(raiz / "todo.csv");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Exportando CSV 'todo.csv'");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Archivo CSV exportado correctamente.");
    // A field with a comma or quotes is enclosed in quotes and its inner quotes are doubled, so
    // Teclado, "pro" becomes "Teclado, ""pro""". The boolean comes out as the word Verdadero, and
    // decimals keep the point.
    EXPECT_EQ(leer_archivo(raiz / "todo.csv"),
              "Producto,Cantidad,Precio\n\"Teclado, \"\"pro\"\"\",2,19.5\nRatón,0,8.25\nMonitor,1,Verdadero\n");
    // The cells were changed directly on the table, which does not set the flag, and exporting
    // does not set it either.
    EXPECT_TRUE(a.documento.cambios_sin_guardar == false);

    a.filtro_texto = "n";
    // Assigning filtro_texto does not mark the list of visible rows as stale. Without this flag
    // actualizar_vistas_derivadas could keep the old list and the export would use it.
    a.filas_visibles_sucias = true;
    a.actualizar_vistas_derivadas();
    // Indices into the full table, counted from 0. Ratón and Monitor contain an "n"; the first
    // row, Teclado, "pro" with 2 and 19.5, does not.
    ASSERT_EQ(a.filas_visibles, (std::vector<std::size_t>{1, 2}));
    a.exportar_csv_filtrado(raiz / "filtrado.csv");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Exportadas 2 filas visibles a CSV correctamente.");
    EXPECT_EQ(leer_archivo(raiz / "filtrado.csv"), "Producto,Cantidad,Precio\nRatón,0,8.25\nMonitor,1,Verdadero\n");

    // A filter that matches no row is not an error: the file is written with the headings alone
    // and the message counts 0.
    a.filtro_texto = "zzz";
    a.filas_visibles_sucias = true;
    a.actualizar_vistas_derivadas();
    a.exportar_csv_filtrado(raiz / "nada.csv");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Exportadas 0 filas visibles a CSV correctamente.");
    EXPECT_EQ(leer_archivo(raiz / "nada.csv"), "Producto,Cantidad,Precio\n");

    // The CSV export does not create missing folders, so this ends in an input/output error.
    a.exportar_csv(raiz / "no_hay" / "carpeta" / "x.csv");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al exportar CSV: Error de entrada/salida: ")) << a.mensaje_estado;
}

TEST_F(Proyecto, ExportarExcelSoloFilasVisibles) {
    AppHoja& a = con_ventas();
    a.filtro_texto = "Monitor";
    a.filas_visibles_sucias = true;
    a.actualizar_vistas_derivadas();
    a.exportar_excel_filtrado(raiz / "filtrado.xlsx");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Exportando Excel 'filtrado.xlsx'");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Exportadas 1 filas visibles a Excel (.xlsx).");
    a.exportar_excel(raiz / "todo.xlsx");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Archivo Excel (.xlsx) exportado.");
    // Reading the workbooks back needs openpyxl. The skip comes after the checks on the jobs and
    // messages, so those run on every machine.
    if (!hay_openpyxl()) GTEST_SKIP() << "sin openpyxl";
    auto leer_libro = [&](const fs::path& ruta) {
        OpcionesOrden solo_salida;
        // Only standard output is compared with the expected text, so warnings on the error stream
        // must stay out of it.
        solo_salida.con_errores = false;
        const Salida python = ejecutar({kPython, "-c",
                                        "import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
                                        "print(ws.title, [[c.value for c in r] for r in ws.iter_rows()])",
                                        ruta.string()},
                                       solo_salida);
        EXPECT_EQ(python.codigo, 0);
        return python.texto;
    };
    // The sheet is named after the table's file without its extension. Numbers must be stored as
    // numeric cells: 149 is printed without quotes, while a text cell would show as '149'.
    EXPECT_EQ(leer_libro(raiz / "filtrado.xlsx"), "ventas [['Producto', 'Cantidad', 'Precio'], ['Monitor', 1, 149]]\n");
    EXPECT_EQ(leer_libro(raiz / "todo.xlsx"),
              "ventas [['Producto', 'Cantidad', 'Precio'], ['Teclado', 2, 19.5], ['Ratón', 5, 8.25], "
              "['Monitor', 1, 149]]\n");
}

TEST_F(Proyecto, ExportarSinTablaNoHaceNada) {
    AppHoja& a = crear();
    const std::string estado = a.mensaje_estado;
    a.exportar_csv(raiz / "a.csv");
    a.exportar_csv_filtrado(raiz / "b.csv");
    a.exportar_excel(raiz / "c.xlsx");
    a.exportar_excel_filtrado(raiz / "d.xlsx");
    // No job was started, so the files can be checked at once, without waiting.
    EXPECT_FALSE(a.trabajo);
    // Without a table the request stops before any dialog is shown, and the status message is left
    // alone.
    a.pedir_exportacion(EtiquetaDialogo::ExportarCsv);
    EXPECT_EQ(a.mensaje_estado, estado);
    EXPECT_TRUE(dialogos->peticiones.empty());
    for (const char* n : {"a.csv", "b.csv", "c.xlsx", "d.xlsx"}) EXPECT_FALSE(fs::exists(raiz / n));
}

TEST_F(Proyecto, DialogosDeExportacionSugierenNombres) {
    AppHoja& a = con_ventas();
    // Here elegido is the path the user picks and escrito is the file that must then exist. A
    // missing extension is added, so "a" becomes "a.csv", but one that the user typed is kept, so
    // "b.txt" stays as it is even for CSV.
    struct Caso {
        EtiquetaDialogo etiqueta;
        const char* propuesto;
        const char* filtro;
        const char* elegido;
        const char* escrito;
    } casos[] = {
        {EtiquetaDialogo::ExportarCsv, "limpio_ventas.csv", "Archivos CSV", "a", "a.csv"},
        {EtiquetaDialogo::ExportarCsvFiltrado, "filtrado_ventas.csv", "Archivos CSV", "b.txt", "b.txt"},
        {EtiquetaDialogo::ExportarExcel, "limpio_ventas.xlsx", "Libro de Excel", "c", "c.xlsx"},
        {EtiquetaDialogo::ExportarExcelFiltrado, "filtrado_ventas.xlsx", "Libro de Excel", "d.xlsx", "d.xlsx"},
    };
    // The filtered exports write the rows in filas_visibles, so that list has to be current before
    // the loop.
    a.actualizar_vistas_derivadas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.propuesto);
        a.pedir_exportacion(c.etiqueta);
        // Stops the test here, since back() on an empty list is undefined behaviour.
        ASSERT_FALSE(dialogos->peticiones.empty());
        EXPECT_EQ(dialogos->peticiones.back().nombre_propuesto, c.propuesto);
        EXPECT_EQ(dialogos->peticiones.back().filtros.at(0).nombre, c.filtro);
        dialogos->respuestas.push_back(raiz / c.elegido);
        a.atender_dialogos();
        esperar_trabajo(a);
        EXPECT_TRUE(fs::exists(raiz / c.escrito));
    }
}

TEST_F(Proyecto, PestanaDeReportes) {
    AppHoja& a = crear();
    DatosPanelReportes d = a.datos_panel_reportes();
    EXPECT_FALSE(d.tabla);
    // With no table there is no file name to build on, and "datos" takes its place.
    EXPECT_EQ(d.nombre_excel_completo, "limpio_datos.xlsx");
    EXPECT_EQ(d.nombre_excel_visible, "filtrado_datos.xlsx");

    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(a);
    a.actualizar_vistas_derivadas();
    // Only the path is set and no such file is written; the panel shows just its last part.
    a.documento.ruta_proyecto = raiz / "informe.vtbr";
    a.documento.cambios_sin_guardar = true;
    d = a.datos_panel_reportes();
    ASSERT_TRUE(d.tabla);
    EXPECT_EQ(d.tabla->nombre, "ventas.csv");
    EXPECT_EQ(d.tabla->filas, 3u);
    EXPECT_EQ(d.tabla->columnas, 3u);
    EXPECT_EQ(d.filas_visibles, 3u);
    EXPECT_EQ(d.archivo_proyecto, "informe.vtbr");
    EXPECT_TRUE(d.cambios_pendientes);
    // The export names follow the table, ventas.csv, and not the project informe.vtbr.
    EXPECT_EQ(d.nombre_excel_completo, "limpio_ventas.xlsx");

    // Requests run in order: the exports, then the save, then opening a project, which
    // is parked while there are unsaved changes... and the save just cleared them. Each
    // write is a job; the next request waits for it.
    SolicitudesPanelReportes s;
    s.exportar_csv = raiz / "r.csv";
    s.exportar_excel_filtrado = raiz / "r.xlsx";
    s.guardar_proyecto_en = raiz / "r.vtbr";
    s.abrir_proyecto = true;
    a.aplicar_solicitudes_reportes(s);
    ASSERT_TRUE(a.trabajo);
    // Only the first export has started. The dialog for opening a project comes last, so it cannot
    // have been requested yet.
    EXPECT_TRUE(dialogos->peticiones.empty());
    // One wait covers the whole queue: both exports and the save have to be finished for the
    // checks that follow.
    esperar_trabajo(a);
    EXPECT_TRUE(fs::exists(raiz / "r.csv"));
    EXPECT_TRUE(fs::exists(raiz / "r.xlsx"));
    // The save moves the session from informe.vtbr to the path that was requested.
    EXPECT_EQ(a.documento.ruta_proyecto, raiz / "r.vtbr");
    EXPECT_FALSE(a.documento.accion_pendiente);
    ASSERT_FALSE(dialogos->peticiones.empty());
    EXPECT_EQ(dialogos->peticiones.back().filtros.at(0).nombre, "Proyecto Velto Tabro");
    // No answer was pushed, so this cancels the dialog and the session stays as it is for the next
    // part.
    a.atender_dialogos();

    a.documento.cambios_sin_guardar = true;
    SolicitudesPanelReportes abrir;
    abrir.abrir_proyecto = true;
    a.aplicar_solicitudes_reportes(abrir);
    // The same request as before, but now no save runs ahead of it to clear the changes, so
    // opening is parked.
    EXPECT_EQ(*a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::AbrirProyectoDialogo{}}));

    SolicitudesPanelReportes enviar;
    enviar.enviar_a_dossa = true;
    a.aplicar_solicitudes_reportes(enviar);
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo Velto Dossa");
    esperar_trabajo(a);
}

}  // namespace
}  // namespace tabro_ui::prueba

namespace tabro_ui::prueba {
namespace {

// A table read from a workbook suggests CSV names with the table's stem and ".csv", and
// the file written under that name holds CSV text.
TEST_F(Proyecto, ExportarCsvDeUnLibroSugiereCsv) {
    AppHoja& a = con_ventas();
    const fs::path libro = raiz / "libro.xlsx";
    // Exporting and reopening gives a session whose table was read from a workbook, which is the
    // case under test.
    a.exportar_excel(libro);
    esperar_trabajo(a);
    a.abrir_archivo(libro);
    esperar_trabajo(a);
    ASSERT_EQ(a.tabla_activa->nombre_archivo, "libro.xlsx");
    a.actualizar_vistas_derivadas();
    struct Caso {
        EtiquetaDialogo etiqueta;
        const char* propuesto;
    } casos[] = {
        {EtiquetaDialogo::ExportarCsv, "limpio_libro.csv"},
        {EtiquetaDialogo::ExportarCsvFiltrado, "filtrado_libro.csv"},
        {EtiquetaDialogo::ExportarExcel, "limpio_libro.xlsx"},
        {EtiquetaDialogo::ExportarExcelFiltrado, "filtrado_libro.xlsx"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.propuesto);
        a.pedir_exportacion(c.etiqueta);
        ASSERT_FALSE(dialogos->peticiones.empty());
        EXPECT_EQ(dialogos->peticiones.back().nombre_propuesto, c.propuesto);
        // The proposed name is accepted unchanged, so the file on disk carries exactly the
        // suggested extension.
        dialogos->respuestas.push_back(raiz / c.propuesto);
        a.atender_dialogos();
        esperar_trabajo(a);
    }
    // No filter is set, so the filtered export holds all three rows. The values also show that the
    // trip through the workbook kept 19.5 and 149 as they were.
    EXPECT_EQ(leer_archivo(raiz / "filtrado_libro.csv"),
              "Producto,Cantidad,Precio\nTeclado,2,19.5\nRatón,5,8.25\nMonitor,1,149\n");
}

// File dialogs open in the current document's folder: the project's, else the data file's.
TEST_F(Proyecto, LosDialogosEmpiezanEnLaCarpetaDelDocumento) {
    AppHoja& a = crear();
    // There are no unsaved changes, so the action is not parked and its dialog is requested at
    // once.
    a.solicitar_accion_documento({AccionDocumento::AbrirDialogo{}});
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    // With neither a project nor a data file there is no folder to propose.
    EXPECT_FALSE(dialogos->peticiones.back().carpeta_inicial);
    a.atender_dialogos();

    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(a);
    a.pedir_exportacion(EtiquetaDialogo::ExportarCsv);
    EXPECT_EQ(dialogos->peticiones.back().carpeta_inicial, fs::path(VELTO_TEST_DATA));
    a.atender_dialogos();

    ASSERT_TRUE(a.guardar_proyecto_en(raiz / "proyectos" / "p.vtbr"));
    esperar_trabajo(a);
    a.solicitar_accion_documento({AccionDocumento::AbrirProyectoDialogo{}});
    // The table still comes from ventas.csv, but once the project has a path its folder takes
    // precedence.
    EXPECT_EQ(dialogos->peticiones.back().carpeta_inicial, raiz / "proyectos");
    a.atender_dialogos();
}

// While the save job runs nothing else starts, and closing the program in the middle
// waits for the write: the project on disk is whole.
TEST_F(Proyecto, GuardarEsUnTrabajoQueSeTerminaAlCerrar) {
    AppHoja& a = con_ventas();
    a.documento.cambios_sin_guardar = true;
    const fs::path ruta = raiz / "cierre.vtbr";
    ASSERT_TRUE(a.guardar_proyecto_en(ruta));
    // Refused outright instead of queued: the call returns false and the running job is left as it
    // was.
    EXPECT_FALSE(a.guardar_proyecto_en(raiz / "otro.vtbr"));
    a.exportar_csv(raiz / "otro.csv");
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    // Still the title of the first job, so none of the three calls above replaced it.
    EXPECT_EQ(a.trabajo->estado.titulo, "Guardando 'cierre.vtbr'");
    EXPECT_EQ(a.trabajo->estado.mensaje, "Preparando el proyecto .vtbr...");
    // Destroys the program while the save job is still pending. From here on the reference a must
    // not be used, which is why the remaining checks read only the disk.
    app.reset();
    auto proyecto = tabro::ProyectoVtbr::desde_json(leer_archivo(ruta));
    ASSERT_TRUE(proyecto) << proyecto.error().mensaje();
    EXPECT_EQ(proyecto->tabla->filas.size(), 3u);
    // The refused requests were not kept for later either, so closing the program wrote neither of
    // these files.
    EXPECT_FALSE(fs::exists(raiz / "otro.vtbr"));
    EXPECT_FALSE(fs::exists(raiz / "otro.csv"));
}

}  // namespace
}  // namespace tabro_ui::prueba
