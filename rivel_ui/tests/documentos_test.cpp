// Opening documents by their kind, saving the flow, the exports, the recipe export and the
// script compilation that comes first on the script tab.
#include <gtest/gtest.h>

#include "entorno_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "rivel_ui/comandos_cromo.hpp"
#include "velto_rivel_core/demo.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_engine/receta.hpp"

namespace rivel_ui::prueba {
namespace {

// Drives an AppFlujos window without its interface and checks what the user would notice: the
// status line, the open flow and the files written under `raiz`. An action that needs a path
// records a request in `dialogos->peticiones`, and the answer queued beforehand with `responder`
// takes effect once `atender_dialogos` runs. Slow work sits in `a.trabajo`, so its outcome is
// checked after `esperar_trabajo`. The order is therefore answer, action, dialogs, job, then the
// checks. Status texts are compared word for word or by their opening words, so rewording one in
// the program means changing it here too.
class RivelDocumentos : public EntornoRivel {
protected:
    // Returns bare names, folders included, without descending into them. They are sorted because
    // directory_iterator gives no fixed order and the caller compares the whole list.
    std::vector<std::string> archivos_en(const fs::path& lugar) {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(lugar)) r.push_back(e.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    }
};

TEST_F(RivelDocumentos, NombreDeArchivoDelFlujo) {
    // In the first case the outer blanks are trimmed and then the space, the slash and the second
    // space each become one underscore, which gives three in a row. The accented letter takes two
    // bytes in UTF-8 but must yield a single underscore, so the replacement goes by character, not
    // by byte. A name with nothing left after trimming falls back to a fixed one, so a file name
    // is never empty.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"  Cierre / Mensual  ", "Cierre___Mensual"},
        {"Ventas 2024/Q1", "Ventas_2024_Q1"},
        {"Análisis", "An_lisis"},
        {"   ", "flujo_velto"},
        {"", "flujo_velto"},
        {"ok-1_b", "ok-1_b"},
    };
    for (const auto& [nombre, esperado] : casos) EXPECT_EQ(nombre_archivo_flujo(nombre), esperado) << nombre;
}

TEST_F(RivelDocumentos, CadaTipoDeArchivoVaASuLector) {
    AppFlujos& a = crear();
    // The extension's letter case does not matter.
    a.abrir_documento(escribir_vrvl("DEMO.VRVL", "Demo", 2));
    EXPECT_EQ(a.mensaje_estado, "Flujo 'Demo' cargado (2 nodos).");
    // This flow was written without a test data path, so opening it ends within the call and
    // leaves no background job.
    EXPECT_FALSE(a.trabajo);

    struct Caso {
        std::string archivo;
        std::string titulo;
        std::string detalle;
    };
    // The test creates none of these files: the reader is picked from the extension, and the texts
    // checked are those set when the job starts. A name without an extension goes the same way as
    // plain text data, and the `.ods` entry expects the same detail text as the Excel ones.
    const std::vector<Caso> casos = {
        {"ventas.txt", "Cargando 'ventas.txt'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"libro.ods", "Abriendo 'libro.ods'", "Leyendo hojas del libro Excel..."},
        {"LIBRO.XLSX", "Abriendo 'LIBRO.XLSX'", "Leyendo hojas del libro Excel..."},
        {"p.VTBR", "Abriendo 'p.VTBR'", "Leyendo proyecto .vtbr y tablas enlazadas..."},
        {"sin_extension", "Cargando 'sin_extension'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"libro.XLSB", "Abriendo 'libro.XLSB'", "Leyendo hojas del libro Excel..."},
        {"libro.xlsm", "Abriendo 'libro.xlsm'", "Leyendo hojas del libro Excel..."},
        {"libro.xls", "Abriendo 'libro.xls'", "Leyendo hojas del libro Excel..."},
        {"d.csv", "Cargando 'd.csv'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.TSV", "Cargando 'd.TSV'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.json", "Cargando 'd.json'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.jsonl", "Cargando 'd.jsonl'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.ndjson", "Cargando 'd.ndjson'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.xml", "Cargando 'd.xml'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.pdf", "Cargando 'd.pdf'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.zip", "Cargando 'd.zip'", "Leyendo registros CSV / TSV en segundo plano..."},
    };
    for (const Caso& c : casos) {
        a.abrir_documento(raiz / c.archivo);
        // An assertion that stops the test, since the next lines dereference the job.
        ASSERT_TRUE(a.trabajo) << c.archivo;
        EXPECT_EQ(a.trabajo->estado.titulo, c.titulo);
        EXPECT_EQ(a.trabajo->estado.mensaje, c.detalle);
        // Let the job end before the next case, so that the next document is opened with no job
        // still in progress.
        esperar_trabajo(a);
    }
}

TEST_F(RivelDocumentos, UnFlujoPideSusDatosDePruebaSoloSiHacenFalta) {
    const fs::path csv = escribir_csv("ventas.csv");
    const fs::path con_datos = escribir_vrvl("con.vrvl", "Con datos", 2, csv.string());
    // This path points at a file that is not there. The flow must still open, with its usual
    // message and no loading job.
    const fs::path sin_archivo = escribir_vrvl("sin.vrvl", "Sin archivo", 1, (raiz / "falta.csv").string());
    AppFlujos& a = crear();
    a.abrir_documento(sin_archivo);
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.mensaje_estado, "Flujo 'Sin archivo' cargado (1 nodos).");

    a.abrir_documento(con_datos);
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Cargando 'ventas.csv'");
    // Another flow while the data job runs: installed at once, its data not asked for.
    a.abrir_documento(sin_archivo);
    // No wait comes before this check: the flow is replaced while the table of the previous one is
    // still loading.
    EXPECT_EQ(a.flujo.nombre, "Sin archivo");
    EXPECT_EQ(a.mensaje_estado, "Flujo 'Sin archivo' cargado (1 nodos).");
    esperar_trabajo(a);
    // The table comes from the job started for `con_datos`, although another flow has been opened
    // since. It is also what makes the next opening skip the load.
    ASSERT_TRUE(a.tabla_entrada);
    // With an input table, a flow's own test data is not loaded again.
    a.abrir_documento(con_datos);
    EXPECT_FALSE(a.trabajo);
}

// The active steps go out as a recipe the sheet's reader takes back, disabled steps left out.
TEST_F(RivelDocumentos, LaRecetaExportadaSeLeeComoLaDeLaHoja) {
    tabro::RecetaVrcp receta;
    // Three different steps, so that the checks after the export can tell which one was dropped
    // and whether the order held.
    receta.pasos = {{tabro::PasoReceta::EliminarFilasVacias{}}, {tabro::PasoReceta::EliminarDuplicados{}},
                    {tabro::PasoReceta::FiltrarFormula{"=[Cantidad] > 0"}}};
    ASSERT_TRUE(receta.guardar(raiz / "entrada.vrcp"));
    AppFlujos& a = crear();
    a.abrir_documento(raiz / "entrada.vrcp");
    ASSERT_EQ(a.flujo.nodos.size(), 3u);
    // Switching off the middle step leaves two of three. In the exported recipe the original step
    // 2 must move up to index 1, with no gap or disabled entry where step 1 was.
    a.flujo.nodos[1].habilitado = false;
    // With the path passed in, the export writes at once and needs no dialog answer.
    a.exportar_receta_vrcp(raiz / "salida.vrcp");
    EXPECT_EQ(a.mensaje_estado, "Receta .vrcp exportada (2 pasos activos listos para Velto Tabro).");
    const auto leida = tabro::RecetaVrcp::desde_json(leer_archivo(raiz / "salida.vrcp"));
    ASSERT_TRUE(leida);
    ASSERT_EQ(leida->pasos.size(), 2u);
    EXPECT_EQ(leida->pasos[0], receta.pasos[0]);
    EXPECT_EQ(leida->pasos[1], receta.pasos[2]);
}

TEST_F(RivelDocumentos, UnaRecetaSeGuardaComoFlujoNuevoPreguntandoElNombre) {
    tabro::RecetaVrcp receta;
    receta.nombre = "  Cierre / Mensual  ";
    receta.pasos = {{tabro::PasoReceta::EliminarFilasVacias{}}, {tabro::PasoReceta::EliminarDuplicados{}}};
    ASSERT_TRUE(receta.guardar(raiz / "limpieza.vrcp"));
    AppFlujos& a = crear();
    // A path left from an earlier flow. Importing the recipe must clear it; otherwise a plain save
    // would write the imported steps over `anterior.vrvl`.
    a.ruta_flujo = raiz / "anterior.vrvl";
    a.abrir_documento(raiz / "limpieza.vrcp");
    EXPECT_EQ(a.mensaje_estado, "Receta .vrcp importada como diagrama (2 pasos).");
    EXPECT_FALSE(a.ruta_flujo);
    EXPECT_TRUE(a.modificado);
    EXPECT_FALSE(a.mostrar_bienvenida);

    // Ctrl+S asks for the file; a cancelled dialog changes nothing.
    responder(std::nullopt);
    a.guardar_flujo();
    a.atender_dialogos();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Guardar flujo visual Velto Rivel (.vrvl)");
    // The proposed name comes from the recipe's own name, cleaned as a file name, and not from
    // `limpieza.vrcp`.
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "Cierre___Mensual.vrvl");
    EXPECT_TRUE(a.modificado);
    EXPECT_FALSE(fs::exists(raiz / "Cierre___Mensual.vrvl"));

    responder(raiz / "Cierre___Mensual.vrvl");
    a.guardar_flujo();
    a.atender_dialogos();
    EXPECT_EQ(a.mensaje_estado, "Archivo .vrvl guardado correctamente.");
    // The chosen path becomes the flow's path, so later saves can go straight to it.
    EXPECT_EQ(a.ruta_flujo, raiz / "Cierre___Mensual.vrvl");
    EXPECT_FALSE(a.modificado);
    const auto leido = rivel::FlujoVrvl::cargar_archivo(raiz / "Cierre___Mensual.vrvl");
    ASSERT_TRUE(leido);
    // Compares the whole flow, so a field lost on writing or reading shows up here and not just a
    // wrong step count.
    EXPECT_EQ(*leido, a.flujo);
    auto c = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(c);
    // The newest entry comes first: the flow just saved, then the recipe it was imported from. The
    // cancelled save has left no entry.
    EXPECT_EQ(c->archivos_recientes,
              (std::vector<std::string>{(raiz / "Cierre___Mensual.vrvl").string(), (raiz / "limpieza.vrcp").string()}));

    // Valid JSON with the wrong shape, a number where the list of steps belongs. The failure must
    // therefore come from checking the recipe, not from parsing the text.
    escribir_archivo(raiz / "rota.vrcp", "{\"version\": 1, \"pasos\": 3}");
    a.abrir_documento(raiz / "rota.vrcp");
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al abrir .vrcp: ")) << a.mensaje_estado;
    // A failed opening must not touch the flow already open, or the next save could lose its
    // destination.
    EXPECT_EQ(a.ruta_flujo, raiz / "Cierre___Mensual.vrvl");
}

TEST_F(RivelDocumentos, GuardarEsAtomicoYUnFalloNoPierdeNada) {
    const fs::path ruta = escribir_vrvl("ventas.vrvl", "Ventas", 2);
    AppFlujos& a = crear(ruta.string());
    a.flujo.nombre = "Ventas 2";
    a.modificado = true;
    a.guardar_flujo();
    // The flow already has a path, so this save asks nothing, and its message differs from the one
    // shown after choosing a file in the dialog.
    EXPECT_EQ(a.mensaje_estado, "Flujo .vrvl guardado.");
    EXPECT_FALSE(a.modificado);
    // No temporary file is left beside it.
    EXPECT_EQ(archivos_en(raiz), (std::vector<std::string>{"appdata", "cache", "data", "programas", "runtime",
                                                           "ventas.vrvl"}));

    // A folder in the way: the error is the status and the flow stays modified.
    escribir_archivo(raiz / "bloqueo", "archivo");
    // `bloqueo` is a plain file used here as if it were a folder, so the path cannot be created.
    // This fails whatever the user's permissions are.
    a.ruta_flujo = raiz / "bloqueo" / "f.vrvl";
    a.modificado = true;
    a.guardar_flujo();
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al guardar .vrvl: ")) << a.mensaje_estado;
    EXPECT_TRUE(a.modificado);
    // The earlier save is read back from its own path, to show that the failed one left it whole.
    EXPECT_EQ(rivel::FlujoVrvl::cargar_archivo(ruta)->nombre, "Ventas 2");
}

TEST_F(RivelDocumentos, RecientesClaveAClave) {
    AppFlujos& a = crear();
    // Another program changes its own setting meanwhile: it stays.
    velto::ConfigUsuario otra;
    // Written after the window was created, so the window has to merge its recent file into what
    // is on disk now. Writing back a whole copy taken earlier would undo the theme and the limit
    // of 5.
    otra.tema = velto::TemaSuite::Claro;
    otra.max_recientes = 5;
    ASSERT_TRUE(otra.guardar(ruta_config()));
    a.abrir_documento(escribir_vrvl("a.vrvl", "A", 1));
    auto c = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->tema, velto::TemaSuite::Claro);
    EXPECT_EQ(c->max_recientes, 5u);
    EXPECT_EQ(c->archivos_recientes, std::vector<std::string>{(raiz / "a.vrvl").string()});

    // A configuration that did not read is kept aside before the first recent file is written.
    escribir_archivo(ruta_config(), "{\"version\": ");
    // `crear` replaces the window held by the fixture, so the reference `a` must not be used from
    // here on.
    AppFlujos& b = crear();
    b.abrir_documento(escribir_vrvl("b.vrvl", "B", 1));
    EXPECT_EQ(b.flujo.nombre, "B");
    bool apartado = false;
    for (const auto& e : fs::directory_iterator(ruta_config().parent_path())) {
        // The prefix ends in a dot, which leaves out `config.json` itself, and the rest of the
        // name is left open. The content must match the broken text exactly: a copy made after the
        // rewrite would not count.
        apartado |= e.path().filename().string().starts_with("config.json.") && leer_archivo(e.path()) == "{\"version\": ";
    }
    EXPECT_TRUE(apartado);
}

TEST_F(RivelDocumentos, ExportarLaTablaActual) {
    AppFlujos& a = crear();
    a.flujo = flujo_de("Análisis", 0);
    a.exportar_resultado_csv();
    EXPECT_EQ(a.mensaje_estado, "No hay tabla para exportar.");
    // With neither an input table nor a result, the export must stop before it asks for a path.
    EXPECT_TRUE(dialogos->peticiones.empty());

    // Before a run the input table is written, through the dialog and a job.
    a.tabla_entrada = ::prueba::tabla_de_textos("ventas.csv", {"Sucursal", "Nota"}, {{"Norte", "a,b"}, {"Sur", "x\"y"}});
    responder(raiz / "entrada.csv");
    a.exportar_resultado_csv();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Exportar resultado a CSV");
    // The accented letter is replaced here as it is for the flow's own file name, with
    // `resultado_` put in front.
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "resultado_An_lisis.csv");
    ASSERT_EQ(dialogos->peticiones[0].filtros.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].filtros[0].nombre, "Archivo CSV");
    a.atender_dialogos();
    ASSERT_TRUE(a.trabajo);
    EXPECT_TRUE(a.trabajo->estado.activo);  // the loading overlay shows
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Resultado exportado a CSV.");
    // Shows both quoting rules: `a,b` is quoted for its comma, and `x"y` is quoted with its inner
    // quote doubled. The plain values stay bare.
    EXPECT_EQ(leer_archivo(raiz / "entrada.csv"), "Sucursal,Nota\nNorte,\"a,b\"\nSur,\"x\"\"y\"\n");
    EXPECT_FALSE(a.modificado);

    // After a run the result table is written.
    a.flujo = flujo_de("Análisis", 1);
    // The step made by `flujo_de` filters on `Cantidad`, a column this table does not have, so it
    // is replaced by one on `Sucursal`. It keeps one of the two rows, which tells the result apart
    // from the input table.
    a.flujo.nodos[0].paso = {tabro::PasoReceta::FiltrarContiene{"Sucursal", "Norte"}};
    a.ejecutar_flujo_en_segundo_plano(std::nullopt);
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado && a.resultado->tabla_resultado);
    responder(raiz / "resultado.xlsx");
    a.exportar_resultado_excel();
    // The requests pile up over the test, so the latest is at the back; the first still belongs to
    // the CSV export.
    EXPECT_EQ(dialogos->peticiones.back().nombre_propuesto, "resultado_An_lisis.xlsx");
    EXPECT_EQ(dialogos->peticiones.back().titulo, "Exportar resultado a Excel");
    a.atender_dialogos();
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Resultado exportado a Excel (.xlsx).");
    auto leida = tabro::cargar_tabla_hoja_excel(raiz / "resultado.xlsx", std::nullopt);
    ASSERT_TRUE(leida) << leida.error().mensaje();
    EXPECT_EQ(leida->filas.size(), 1u);
    // A second reader, independent of the project's own, checks the workbook where it is
    // installed. Row 2 is the first data row because row 1 holds the headings.
    if (::prueba::hay_openpyxl()) {
        const auto s = ::prueba::ejecutar({::prueba::kPython, "-c",
                                           "import openpyxl, sys\n"
                                           "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                           "print([c.value for c in ws[2]])\n",
                                           (raiz / "resultado.xlsx").string()});
        EXPECT_EQ(s.texto, "['Norte', 'a,b']\n");
    }

    // A write that fails: its error, and nothing half-written.
    a.exportar_resultado_csv(raiz / "no" / "existe" / "r.csv");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al exportar CSV: ")) << a.mensaje_estado;
    // The missing parent folders must not be created as a side effect of the failed write.
    EXPECT_FALSE(fs::exists(raiz / "no"));
}

TEST_F(RivelDocumentos, ElScriptConErroresNoGuardaNiEjecuta) {
    const fs::path ruta = escribir_vrvl("ventas.vrvl", "Ventas", 2, "/datos/ventas.csv");
    AppFlujos& a = crear(ruta.string());
    a.tabla_entrada = ventas();
    const std::string antes = leer_archivo(ruta);
    const rivel::FlujoVrvl flujo = a.flujo;
    a.pestana = Pestana::Script;
    // Two unknown commands around a valid one. Both must be reported, so compiling goes on after
    // the first error, and the valid line in between must not reach the flow.
    a.texto_script = "FOO\nLIMPIAR_VACIAS\nBAR baz\n";
    a.script_editado = true;
    // Runs both ways of saving through member pointers. The list compiles because the two methods
    // have the same signature.
    for (auto accion : {&AppFlujos::guardar_flujo, &AppFlujos::guardar_flujo_como}) {
        (a.*accion)();
        EXPECT_EQ(a.mensaje_estado, "El script tiene 2 error(es) de sintaxis.");
        EXPECT_EQ(a.mensajes_script.size(), 2u);
    }
    a.ejecutar_flujo_en_segundo_plano(std::nullopt);
    a.exportar_receta_vrcp();
    EXPECT_FALSE(a.trabajo);
    // The compilation comes before the dialog, so the user is not asked for a path that could not
    // be used.
    EXPECT_TRUE(dialogos->peticiones.empty());
    EXPECT_EQ(leer_archivo(ruta), antes);
    EXPECT_EQ(a.flujo, flujo);
    // The flag stays set so that the faulty text still counts as pending work to correct.
    EXPECT_TRUE(a.script_editado);

    // On another tab a pending edit is left alone.
    a.pestana = Pestana::Diagrama;
    a.guardar_flujo();
    EXPECT_EQ(a.mensaje_estado, "Flujo .vrvl guardado.");
}

TEST_F(RivelDocumentos, CompilarElScript) {
    const fs::path ruta = escribir_vrvl("ventas.vrvl", "Ventas", 2, "/datos/ventas.csv");
    AppFlujos& a = crear(ruta.string());
    // An empty result stands in for an earlier run, so that the check below can see the
    // compilation discard it.
    a.resultado = rivel::ResultadoEjecucion{};
    // Three steps against the two nodes of the file, so a node count of 3 after saving proves that
    // the script was compiled before the write.
    a.texto_script = "LIMPIAR_VACIAS\nELIMINAR_DUPLICADOS\nFILTRAR_FORMULA [Cantidad] > 0\n";
    a.script_editado = true;
    a.pestana = Pestana::Script;
    const std::uint64_t generacion = a.generacion;
    a.guardar_flujo();
    EXPECT_EQ(a.mensaje_estado, "Flujo .vrvl guardado.");
    const auto leido = rivel::FlujoVrvl::cargar_archivo(ruta);
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->nodos.size(), 3u);
    // The test data of the open flow stays, whatever the script says.
    EXPECT_EQ(leido->ruta_datos_prueba, std::optional<std::string>("/datos/ventas.csv"));
    // The old result belongs to nodes that have been replaced, so it goes, and the higher
    // `generacion` marks the change of flow.
    EXPECT_FALSE(a.resultado);
    EXPECT_GT(a.generacion, generacion);
    EXPECT_FALSE(a.nodo_seleccionado);
    EXPECT_EQ(a.texto_script, "LIMPIAR_VACIAS\nELIMINAR_DUPLICADOS\nFILTRAR_FORMULA [Cantidad] > 0\n");

    // A script holding just a comment is valid: it gives an empty flow with no node to select, not
    // a syntax error.
    a.texto_script = "# nada\n";
    EXPECT_TRUE(a.compilar_script());
    EXPECT_EQ(a.mensaje_estado, "Script compilado correctamente (0 pasos generados).");
    EXPECT_FALSE(a.nodo_seleccionado);
    EXPECT_TRUE(a.modificado);
}

// The script names advanced blocks only in comments: compiling it over a diagram that holds
// them keeps the diagram, its blocks and links, and says why.
TEST_F(RivelDocumentos, CompilarNoBorraLosBloquesAvanzados) {
    AppFlujos& a = crear();
    a.flujo = rivel::flujo_demo_ramas();
    const std::size_t nodos = a.flujo.nodos.size();
    // Counted from the demo itself, so the expected message follows if the demo gains or loses
    // advanced blocks. The assertion after it keeps the test from passing with none.
    const auto avanzados = std::ranges::count_if(a.flujo.nodos, [](const auto& n) { return n.avanzada.has_value(); });
    ASSERT_GT(avanzados, 0);
    a.modificado = false;
    // The text is generated from this very diagram, so the refusal comes from what the script
    // cannot express and not from a syntax error.
    a.regenerar_script();
    a.script_editado = true;
    a.pestana = Pestana::Script;
    EXPECT_FALSE(a.compilar_script());
    EXPECT_EQ(a.flujo.nodos.size(), nodos);
    // A freshly built demo serves as the reference, which relies on the function giving the same
    // links on each call.
    EXPECT_EQ(a.flujo.conexiones, rivel::flujo_demo_ramas().conexiones);
    EXPECT_FALSE(a.modificado);
    EXPECT_TRUE(a.script_editado);
    EXPECT_EQ(a.mensaje_estado, "El script no describe los " + std::to_string(avanzados) +
                                    " bloque(s) avanzado(s) del diagrama: compilarlo los borraría. Quítalos del "
                                    "diagrama antes de compilar o sigue editando el diagrama.");
    // Leaving the tab with the edited script keeps the diagram too.
    elegir_pestana(a, Pestana::Diagrama);
    EXPECT_EQ(a.flujo.nodos.size(), nodos);
}

TEST_F(RivelDocumentos, ExportarReceta) {
    AppFlujos& a = crear();
    a.flujo = flujo_de("Cierre diario", 3);
    // Leaves two active steps of three, the count expected in both the message and the file.
    a.flujo.nodos[1].habilitado = false;
    responder(raiz / "cierre.vrcp");
    a.exportar_receta_vrcp();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Exportar Receta compatible con Velto Tabro (.vrcp)");
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "Cierre_diario.vrcp");
    a.atender_dialogos();
    EXPECT_EQ(a.mensaje_estado, "Receta .vrcp exportada (2 pasos activos listos para Velto Tabro).");
    auto receta = tabro::RecetaVrcp::desde_json(leer_archivo(raiz / "cierre.vrcp"));
    ASSERT_TRUE(receta);
    EXPECT_EQ(receta->pasos.size(), 2u);
    // Exporting writes a copy in another format and must not mark the flow itself as changed.
    EXPECT_FALSE(a.modificado);

    // The recipe exported above is a file, so using it as a folder makes this write fail.
    a.exportar_receta_vrcp(raiz / "cierre.vrcp" / "dentro.vrcp");
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al exportar .vrcp: ")) << a.mensaje_estado;
}

TEST_F(RivelDocumentos, ElCatalogoDeTareasSeGuardaSinPerderLoAjeno) {
    AppFlujos& a = crear();
    a.catalogo_tareas.tareas.front().nombre = "Editada";
    a.guardar_catalogo_tareas();
    // A successful save says nothing: the status is still the one shown at start.
    EXPECT_EQ(a.mensaje_estado, "Listo. Abre datos, un proyecto .vtbr, una receta .vrcp o crea un flujo.");
    EXPECT_EQ(rivel::CatalogoTareasRivel::cargar(ruta_catalogo()).tareas.front().nombre, "Editada");

    // An unreadable file is kept aside before the window's catalogue replaces it.
    escribir_archivo(ruta_catalogo(), "{\"tareas\": [");
    a.guardar_catalogo_tareas();
    // Setting a file aside does have to be reported, so here the greeting must be gone.
    EXPECT_NE(a.mensaje_estado, "Listo. Abre datos, un proyecto .vtbr, una receta .vrcp o crea un flujo.");
    bool apartado = false;
    for (const auto& e : fs::directory_iterator(ruta_catalogo().parent_path())) {
        apartado |= e.path().filename().string().starts_with("tareas_rivel.json.") &&
                    leer_archivo(e.path()) == "{\"tareas\": [";
    }
    EXPECT_TRUE(apartado);
}

}  // namespace
}  // namespace rivel_ui::prueba
