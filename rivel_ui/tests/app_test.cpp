// The window state's start-up and its background jobs: the one-job rule, what each job's
// result installs, a worker ending without its result, outdated runs and the hand-off to
// another program through the bridge document.
#include <gtest/gtest.h>

#include "entorno_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "plataforma_prueba.hpp"
#include "tabro_core/xlsx.hpp"
#include "velto_servicios/trabajo.hpp"

namespace rivel_ui::prueba {
namespace {

// Each test starts from crear(), which makes the state the way the program does, with or without a
// document to open. A load or a run goes on in a background job, so its outcome can be checked
// only after esperar_trabajo.
class RivelApp : public EntornoRivel {
protected:
    // Reads the list back from the saved configuration, not from the state, so the tests see what
    // was really written. A configuration that does not load fails the test through EXPECT,
    // because ASSERT cannot be used in a function that returns a value, and gives an empty list.
    std::vector<std::string> recientes() {
        auto c = velto::ConfigUsuario::cargar(ruta_config());
        EXPECT_TRUE(c);
        return c ? c->archivos_recientes : std::vector<std::string>{};
    }
    // A state with the sales table as input and a flow of `pasos` steps.
    AppFlujos& con_datos(std::size_t pasos = 3) {
        AppFlujos& a = crear();
        // The fields are set directly, without opening documents, so no job is pending and the
        // first one a test starts finds the slot free.
        a.flujo = flujo_de("Ventas", pasos);
        a.tabla_entrada = ventas();
        return a;
    }
};

TEST_F(RivelApp, ArranqueSinDocumentoMuestraLaBienvenida) {
    AppFlujos& a = crear();
    EXPECT_TRUE(a.mostrar_bienvenida);
    EXPECT_EQ(a.mensaje_estado, "Listo. Abre datos, un proyecto .vtbr, una receta .vrcp o crea un flujo.");
    EXPECT_EQ(a.flujo.nombre, "Nuevo flujo Velto");
    // The script tab starts in step with the flow: its text is the one generated from the new,
    // unnamed flow.
    EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
    EXPECT_EQ(a.formula_laboratorio, "=SI([Cantidad] > 0, REDONDEAR([Cantidad] * [Precio], 2), 0)");
    EXPECT_EQ(a.columna_laboratorio, "ColumnaCalculada");
    EXPECT_EQ(a.alias_tabla_enlazada, "Catalogo");
    EXPECT_EQ(a.pestana, Pestana::Diagrama);
    EXPECT_FALSE(a.trabajo);
    // No catalogue file: the sample catalogue, and nothing written.
    EXPECT_EQ(a.catalogo_tareas, rivel::CatalogoTareasRivel::de_ejemplo());
    EXPECT_FALSE(fs::exists(ruta_catalogo()));
}

TEST_F(RivelApp, ArranqueConUnFlujoLoInstalaAntesDelPrimerCuadro) {
    const fs::path ruta = escribir_vrvl("cierre.vrvl", "Cierre Mensual", 3);
    AppFlujos& a = crear(ruta.string());
    EXPECT_FALSE(a.mostrar_bienvenida);
    EXPECT_FALSE(a.modificado);
    EXPECT_EQ(a.mensaje_estado, "Flujo 'Cierre Mensual' cargado (3 nodos).");
    EXPECT_EQ(a.ruta_flujo, ruta);
    // Nothing selected: the palette's next step goes to the end of the chain.
    EXPECT_FALSE(a.nodo_seleccionado);
    a.agregar_paso_paleta(0);
    ASSERT_EQ(a.flujo.nodos.size(), 4u);
    // Three nodes were loaded, so the new one is the fourth. It must have exactly one incoming
    // link, and that from index 2, the last node of the file.
    const auto entrantes = a.flujo.conexiones_entrantes(a.flujo.nodos.back().id);
    ASSERT_EQ(entrantes.size(), 1u);
    EXPECT_EQ(entrantes.front().conexion->origen_id, a.flujo.nodos[2].id);
    EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
    EXPECT_FALSE(a.trabajo);  // its test data is missing: nothing more is asked
    EXPECT_EQ(recientes(), std::vector<std::string>{ruta.string()});
}

TEST_F(RivelApp, ArranqueConDatosDejaElTrabajoEnMarcha) {
    const fs::path csv = escribir_csv("ventas.csv");
    AppFlujos& a = crear(csv.string());
    EXPECT_FALSE(a.mostrar_bienvenida);
    // Unlike a .vrvl flow, which is in place when crear() returns, a data file is still being read
    // at this point; the table can be checked only after the wait below.
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Cargando 'ventas.csv'");
    EXPECT_EQ(a.trabajo->estado.mensaje, "Leyendo registros CSV / TSV en segundo plano...");
    esperar_trabajo(*app);
    ASSERT_TRUE(a.tabla_entrada);
    EXPECT_EQ(a.tabla_entrada->filas.size(), 2u);
    EXPECT_EQ(a.mensaje_estado, "Datos 'ventas.csv' listos para probar el flujo.");
    // The flow remembers its test data without being marked modified.
    EXPECT_EQ(a.flujo.ruta_datos_prueba, std::optional<std::string>(csv.string()));
    EXPECT_FALSE(a.modificado);
    EXPECT_EQ(a.ruta_datos, csv);
    EXPECT_EQ(recientes(), std::vector<std::string>{csv.string()});
}

TEST_F(RivelApp, UnDocumentoQueNoAbreNoEntraEnRecientes) {
    // JSON cut off after the first key, so parsing fails. The failure still closes the welcome
    // screen and leaves the new, empty flow in place.
    escribir_archivo(raiz / "roto.vrvl", "{\"version\": ");
    AppFlujos& a = crear((raiz / "roto.vrvl").string());
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al abrir .vrvl: ")) << a.mensaje_estado;
    EXPECT_FALSE(a.mostrar_bienvenida);
    EXPECT_EQ(a.flujo.nombre, "Nuevo flujo Velto");
    // The missing file is noticed by the job and not by the call, so the error text is there only
    // after the wait.
    a.abrir_documento(raiz / "falta.csv");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al cargar datos: ")) << a.mensaje_estado;
    EXPECT_FALSE(a.tabla_entrada);
    // Neither failed opening may save the recent files. The configuration file is not even
    // created, which is stricter than checking for an empty list.
    EXPECT_FALSE(fs::exists(ruta_config()));
}

TEST_F(RivelApp, UnSoloTrabajoALaVez) {
    AppFlujos& a = con_datos();
    a.ejecutar_flujo_en_segundo_plano(std::nullopt);
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Ejecutando 'Ventas'");
    EXPECT_EQ(a.trabajo->estado.mensaje, "Procesando 4 filas a través de 3 pasos...");
    // The start time is kept because the title cannot tell the jobs apart: a second run of the
    // same flow would also be called "Ejecutando 'Ventas'". Only an unchanged start shows that the
    // first job was not replaced.
    const auto inicio = a.trabajo->estado.inicio;
    const std::string estado = a.mensaje_estado;
    // A second F5, a CSV file, a workbook, a project, a send: each ignored without a word.
    a.ejecutar_flujo_en_segundo_plano(1);
    a.abrir_documento(escribir_csv("otra.csv"));
    // Neither this workbook nor the project below exists. If either were tried, its error would
    // end up in the status, so the unchanged status also shows that they were not.
    a.abrir_documento(raiz / "libro.xlsx");
    a.abrir_documento(raiz / "p.vtbr");
    a.enviar_tabla_a_modulo("velto_tabro", "Velto Tabro");
    EXPECT_EQ(a.trabajo->estado.titulo, "Ejecutando 'Ventas'");
    EXPECT_EQ(a.trabajo->estado.inicio, inicio);
    EXPECT_EQ(a.mensaje_estado, estado);
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado);
    EXPECT_TRUE(a.resultado->exito);
    // The ignored second run asked to stop at node 1. An empty value here shows that the installed
    // result is that of the first, complete run.
    EXPECT_FALSE(a.ultima_ejecucion_hasta);
    // The elapsed time differs from run to run, so only the text before and after it is compared.
    EXPECT_TRUE(a.mensaje_estado.starts_with("Flujo ejecutado en ")) << a.mensaje_estado;
    EXPECT_TRUE(a.mensaje_estado.ends_with(" ms (4 -> 4 filas).")) << a.mensaje_estado;
    EXPECT_EQ(a.tabla_entrada->nombre_archivo, "ventas.csv");  // the second CSV never loaded
}

TEST_F(RivelApp, EjecutarSinDatosLoDice) {
    AppFlujos& a = crear();
    a.ejecutar_flujo_en_segundo_plano(std::nullopt);
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.mensaje_estado, "Carga datos de entrada (o usa Datos Demo) antes de ejecutar.");
}

TEST_F(RivelApp, ResultadoDeEjecucionInstalado) {
    struct Caso {
        std::uint64_t us;
        bool exito;
        bool con_tabla;
        std::optional<std::size_t> hasta;
        std::string esperado;
    };
    // Durations come in microseconds and are shown in milliseconds with two decimals: 1234567
    // gives 1234.57 and 999 gives 1.00. In the second case there is no result table, and the count
    // of rows out reads 4, not 0. A failed run gets another text, without row counts.
    const std::vector<Caso> casos = {
        {1234567, true, true, std::nullopt, "Flujo ejecutado en 1234.57 ms (4 -> 2 filas)."},
        {0, true, false, 2, "Flujo ejecutado en 0.00 ms (4 -> 4 filas)."},
        {999, false, false, std::nullopt, "Ejecución detenida por error en 1.00 ms. Revisa la consola."},
    };
    for (const Caso& c : casos) {
        AppFlujos& a = con_datos();
        // The message is built by hand and installed directly, with no worker, so that the
        // duration and the outcome are exact.
        MensajeTrabajo::Ejecucion m;
        m.filas_entrada = 4;
        m.resultado.duracion_us = c.us;
        m.resultado.exito = c.exito;
        if (c.con_tabla) m.resultado.tabla_resultado = ::prueba::tabla_de_textos("r", {"a"}, {{"1"}, {"2"}});
        m.hasta = c.hasta;
        // The result carries the state's current generation, as a run of the flow now in place
        // would; the test of the replaced flow covers an outdated one.
        m.generacion = a.generacion;
        a.instalar_mensaje_trabajo(std::move(m));
        EXPECT_EQ(a.mensaje_estado, c.esperado);
        EXPECT_EQ(a.ultima_ejecucion_hasta, c.hasta);
        EXPECT_TRUE(a.resultado);
        // The error console opens for the failed case and stays closed for the two successful
        // ones.
        EXPECT_EQ(a.mostrar_consola_error, !c.exito);
    }
    EXPECT_EQ(texto_milisegundos(1234567), "1234.57");
    // 5 microseconds are 0.005 ms, half of the last decimal shown: it goes up to 0.01, not down to
    // 0.00.
    EXPECT_EQ(texto_milisegundos(5), "0.01");
}

TEST_F(RivelApp, UnaEjecucionDeUnFlujoReemplazadoNoSeInstala) {
    // Written before the run starts, so that opening it is the only thing done while the job is
    // going on.
    const fs::path otro = escribir_vrvl("otro.vrvl", "Otro", 1);
    AppFlujos& a = con_datos();
    a.ejecutar_flujo_en_segundo_plano(std::nullopt);
    ASSERT_TRUE(a.trabajo);
    // A flow dropped on the window while the run goes on is installed at once.
    a.abrir_documento(otro);
    EXPECT_EQ(a.flujo.nombre, "Otro");
    // Opening the flow does not cancel the run. It goes on to its end, and its result is dropped
    // on arrival, because it belongs to a flow that is no longer there.
    esperar_trabajo(a);
    EXPECT_FALSE(a.resultado);
    EXPECT_EQ(a.mensaje_estado, kEjecucionDescartada);
}

TEST_F(RivelApp, UnTrabajoQueTerminaSinResultadoLiberaLaRanura) {
    AppFlujos& a = con_datos();
    // The test plays the worker: it keeps the sending end of the channel and gives the receiving
    // end to the job, so it decides when a message arrives and when the channel closes.
    auto [emisor, receptor] = velto::crear_canal<velto::MensajeTrabajo<ResultadoTrabajo>>();
    velto::Trabajo<ResultadoTrabajo> t;
    t.receptor = std::move(receptor);
    t.estado.activo = true;
    a.trabajo = std::move(t);
    velto::enviar_progreso<ResultadoTrabajo>(emisor, "Paso", std::nullopt);
    // atender_trabajo returns false while the job goes on, even if it took in a progress message,
    // and true once the slot has been freed. Progress sent without a fraction changes the text and
    // leaves the fraction empty.
    EXPECT_FALSE(a.atender_trabajo());
    EXPECT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.mensaje, "Paso");
    EXPECT_FALSE(a.trabajo->estado.progreso);
    // Closing the channel without having sent a result is how a worker that ended early looks to
    // the state. Without handling for it the slot would stay taken and block every later job.
    emisor.cerrar();
    EXPECT_TRUE(a.atender_trabajo());
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.mensaje_estado, "La operación en segundo plano terminó sin resultado.");
    // The slot takes the next job.
    a.ejecutar_flujo_en_segundo_plano(std::nullopt);
    EXPECT_TRUE(a.trabajo);
    esperar_trabajo(a);
}

TEST_F(RivelApp, LibrosDeUnaHojaYDeVarias) {
    // One sheet, written by the suite's own writer: loaded at once.
    const fs::path uno = raiz / "uno.xlsx";
    tabro::TablaDatos t = ventas();
    // The table's name differs from the file's on purpose: the sheet is called 'Ventas' after it
    // while the file is uno.xlsx, so the status below shows which name comes from where.
    t.nombre_archivo = "Ventas.xlsx";
    auto bytes = tabro::guardar_tabla_xlsx(t);
    ASSERT_TRUE(bytes);
    escribir_archivo(uno, *bytes);
    AppFlujos& a = crear();
    a.abrir_documento(uno);
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo 'uno.xlsx'");
    EXPECT_EQ(a.trabajo->estado.mensaje, "Leyendo hojas del libro Excel...");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Datos 'uno.xlsx' (hoja 'Ventas') listos para probar el flujo.");
    EXPECT_EQ(a.hoja_actual, std::optional<std::string>("Ventas"));
    ASSERT_TRUE(a.tabla_entrada);
    EXPECT_EQ(a.tabla_entrada->filas.size(), 4u);
    EXPECT_FALSE(a.mostrar_selector_hoja);

    // Three sheets, written by openpyxl: the picker opens and the status stays.
    if (!::prueba::hay_openpyxl()) GTEST_SKIP() << "sin openpyxl";
    const fs::path tres = raiz / "tres.xlsx";
    // Each sheet gets a header and a single data row, so a loaded sheet has 1 row and cannot be
    // confused with the 4 rows of the table already in place.
    const auto s = ::prueba::ejecutar({::prueba::kPython, "-c",
                                       "import openpyxl, sys\n"
                                       "wb = openpyxl.Workbook()\n"
                                       "wb.active.title = 'Enero'\n"
                                       "for n in ['Febrero', 'Marzo']: wb.create_sheet(n)\n"
                                       "for ws in wb.worksheets: ws.append(['Sucursal', 'Cantidad']); ws.append(['Norte', 3])\n"
                                       "wb.save(sys.argv[1])\n",
                                       tres.string()});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::string antes = a.mensaje_estado;
    a.abrir_documento(tres);
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, antes);
    EXPECT_TRUE(a.mostrar_selector_hoja);
    EXPECT_EQ(a.libro_pendiente, tres);
    EXPECT_EQ(a.hojas_libro, (std::vector<std::string>{"Enero", "Febrero", "Marzo"}));
    EXPECT_EQ(a.tabla_entrada->filas.size(), 4u);  // nothing loaded yet
    // Naming the sheet, as a choice in the picker would, loads it without asking again. The list
    // of sheets survives the load, so another one can still be chosen.
    a.abrir_libro_excel(tres, "Marzo");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Datos 'tres.xlsx' (hoja 'Marzo') listos para probar el flujo.");
    EXPECT_EQ(a.tabla_entrada->filas.size(), 1u);
    EXPECT_EQ(a.hojas_libro.size(), 3u);
}

TEST_F(RivelApp, ProyectoVtbrInstalaSuTablaYSusEnlazadas) {
    tabro::ProyectoVtbr p;
    p.nombre = "Proyecto";
    p.tabla = ventas();
    // Nothing creates this path. The project brings its own table, so the path is only carried
    // over to ruta_datos and need not exist.
    p.ruta_datos_origen = "/datos/ventas.csv";
    p.tablas_enlazadas.push_back({"Catalogo", std::nullopt, ::prueba::tabla_de_textos("c", {"k"}, {{"1"}})});
    ASSERT_TRUE(p.guardar(raiz / "p.vtbr"));
    AppFlujos& a = crear((raiz / "p.vtbr").string());
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.mensaje, "Leyendo proyecto .vtbr y tablas enlazadas...");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Proyecto .vtbr cargado (4 filas, 2 columnas, 1 tablas enlazadas).");
    EXPECT_EQ(a.ruta_proyecto, raiz / "p.vtbr");
    EXPECT_EQ(a.ruta_datos, fs::path("/datos/ventas.csv"));
    EXPECT_EQ(a.tablas_enlazadas.size(), 1u);
    ASSERT_TRUE(a.proyecto);
    EXPECT_EQ(a.proyecto->nombre, "Proyecto");

    // The same project saved again without its main table. Opening it must clear the input table
    // left by the first project, not keep showing it.
    p.tabla.reset();
    ASSERT_TRUE(p.guardar(raiz / "vacio.vtbr"));
    a.abrir_documento(raiz / "vacio.vtbr");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Proyecto .vtbr abierto (sin tabla cargada).");
    EXPECT_FALSE(a.tabla_entrada);

    // The bridge document another program handed over is no file of the user's.
    const auto puente = velto::ruta_puente_sesion();
    ASSERT_TRUE(puente);
    p.tabla = ventas();
    ASSERT_TRUE(p.guardar(*puente));
    a.abrir_documento(*puente);
    esperar_trabajo(a);
    // The previous project left no table, so these 4 rows can only come from the bridge document.
    EXPECT_EQ(a.tabla_entrada->filas.size(), 4u);
    // The latest opened comes first, and the bridge is absent although it was opened last.
    EXPECT_EQ(recientes(), (std::vector<std::string>{(raiz / "vacio.vtbr").string(), (raiz / "p.vtbr").string()}));

    escribir_archivo(raiz / "roto.vtbr", "[");
    a.abrir_documento(raiz / "roto.vtbr");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al abrir .vtbr: ")) << a.mensaje_estado;
    // A project that fails to open leaves the previous path alone. That path is the bridge's,
    // which is taken as the project's path even though it is kept out of the recent files.
    EXPECT_EQ(a.ruta_proyecto, *puente);
}

TEST_F(RivelApp, EnvioAOtroProgramaPorElPuente) {
    const fs::path marca = raiz / "argumentos.txt";
    // The program made here writes its own path and the arguments it receives to `marca`, which is
    // how the test learns what was launched.
    velto::prueba::crear_programa(raiz / "programas", "velto_tabro", marca);
    AppFlujos& a = con_datos();
    a.ruta_datos = raiz / "ventas.csv";
    a.enviar_tabla_a_modulo("velto_tabro", "Velto Tabro");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo Velto Tabro");
    EXPECT_EQ(a.trabajo->estado.mensaje, "Enviando resultado del flujo hacia Velto Tabro...");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Velto Tabro abierto con el resultado actual.");
    const auto puente = velto::ruta_puente_sesion();
    ASSERT_TRUE(puente);
    // The bridge lies in the private per-user folder and is given as the only argument.
    EXPECT_EQ(puente->parent_path(), raiz / "cache" / "velto");
    auto documento = tabro::ProyectoVtbr::desde_json(leer_archivo(*puente));
    ASSERT_TRUE(documento);
    // No run was made, so the table sent is the input table with its 4 rows, and the document
    // takes the flow's name.
    EXPECT_EQ(documento->nombre, "Ventas");
    ASSERT_TRUE(documento->tabla);
    EXPECT_EQ(documento->tabla->filas.size(), 4u);
    EXPECT_EQ(documento->ruta_datos_origen, std::optional<std::string>((raiz / "ventas.csv").string()));
    // The launched program runs on its own and may write its file after the job has ended, hence a
    // wait and not a direct read.
    const auto argumentos = velto::prueba::esperar_archivo(marca);
    ASSERT_TRUE(argumentos);
    EXPECT_EQ(velto::prueba::lineas(*argumentos),
              (std::vector<std::string>{(raiz / "programas" / "velto_tabro").string(), "[" + puente->string() + "]"}));

    // A missing program: the bridge is still written and the launcher's text is the status.
    fs::remove(*puente);
    a.enviar_tabla_a_modulo("velto_nadie", "Velto Nadie");
    esperar_trabajo(a);
    // The earlier bridge was removed first, so its presence shows that this send wrote it anew
    // before the launch failed.
    EXPECT_TRUE(fs::exists(*puente));
    EXPECT_FALSE(a.mensaje_estado.starts_with("Error al preparar puente")) << a.mensaje_estado;
    EXPECT_NE(a.mensaje_estado, "Velto Nadie abierto con el resultado actual.");

    // A private folder that cannot be made: nothing is started.
    fs::remove_all(raiz / "cache" / "velto");
    // A plain file takes the folder's place, so the folder cannot be created, whatever permissions
    // the tests run with.
    escribir_archivo(raiz / "cache" / "velto", "no es carpeta");
    // The file left by the first send would make the final check fail even if nothing was started
    // now.
    fs::remove(marca);
    a.enviar_tabla_a_modulo("velto_tabro", "Velto Tabro");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al preparar puente hacia Velto Tabro: ")) << a.mensaje_estado;
    // An absence can be checked only after giving a program started by mistake the time to write
    // its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(marca));
}

TEST_F(RivelApp, LotePorCarpeta) {
    fs::create_directories(raiz / "entrada");
    escribir_csv("entrada/a.csv");
    escribir_csv("entrada/b.csv", "Sucursal,Cantidad\nEste,1\n");
    // The .md file must be left out: the batch counts 2 files, not 3.
    escribir_csv("entrada/notas.md", "# no");
    AppFlujos& a = con_datos(2);
    a.opciones_lote.carpeta_entrada = raiz / "entrada";
    // The output folder is not created here, so the batch has to make it. Each result is named
    // after its input: a.csv becomes procesado_a.csv.
    a.opciones_lote.carpeta_salida = raiz / "salida";
    a.procesar_carpeta_en_segundo_plano();
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Procesando carpeta por lotes");
    EXPECT_EQ(a.trabajo->estado.mensaje, "Ejecutando flujo sobre los archivos de la carpeta...");
    a.procesar_carpeta_en_segundo_plano();  // one job at a time
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Lote finalizado: 2 procesados (2 exitosos, 0 con error).");
    ASSERT_TRUE(a.resultado_lote);
    EXPECT_EQ(a.resultado_lote->archivos.size(), 2u);
    EXPECT_TRUE(fs::exists(raiz / "salida" / "procesado_a.csv"));

    // A script with errors on its tab runs no batch.
    a.pestana = Pestana::Script;
    // One invalid line gives the single error of the message. The call refuses before starting a
    // job, so the status can be checked without waiting.
    a.texto_script = "FOO\n";
    a.script_editado = true;
    a.procesar_carpeta_en_segundo_plano();
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.mensaje_estado, "El script tiene 1 error(es) de sintaxis.");
}

}  // namespace
}  // namespace rivel_ui::prueba
