// Exports, template saving, the hand-off and the job slot: names proposed, refusals,
// the package judged by real tools, and jobs that end without a result or with a fault.
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "entorno_prueba.hpp"
#include "velto_dossa_core/compilador.hpp"
#include "velto_dossa_core/exportes.hpp"
#include "velto_servicios/crash.hpp"
#include "dossa_ui/edicion.hpp"

namespace dossa_ui::prueba {
namespace {

// Runs exports, template saving, the hand-off to another program and the background job slot
// through the application state, with real files under the test's own folder. A command given a
// path starts at once, while one without a path records a request in the fake dialogs, `responder`
// supplies the answer and `atender_dialogos` delivers it. Long work sits in `trabajo` until
// `esperar_trabajo` has seen it through, so results are checked only after that call. The outcome
// is read from `mensaje_estado`, compared word for word, so a changed message has to be changed
// here too.
class DossaExportes : public EntornoDossa {
protected:
    // The demo with its template retitled by the user.
    AppReportes& demo_titulada(std::string titulo) {
        // The title is set after loading the demo, because the demo brings its own template and
        // would replace it. Marking the change makes the next export compile with the new title.
        AppReportes& a = crear();
        a.cargar_demo();
        a.plantilla.titulo = std::move(titulo);
        a.marcar_modificada();
        return a;
    }
};

// The title is trimmed at both ends, then each character that is unfit for a file name becomes one
// underscore. A title with nothing left falls back to a fixed name.
TEST(DossaNombreBase, TituloSeguroParaArchivos) {
    struct Caso {
        const char* titulo;
        const char* base;
    };
    // In "Informe Q1: Ventas" the colon and the space after it each give an underscore, hence the
    // double one, while hyphens are kept. The accented row shows that characters are counted and
    // not bytes: three letters, six bytes in UTF-8, three underscores.
    const Caso casos[] = {
        {"Informe Q1: Ventas", "Informe_Q1__Ventas"},
        {"  Cierre-2026  ", "Cierre-2026"},
        {"ÉÁÑ", "___"},
        {"   ", "reporte_velto"},
        {"", "reporte_velto"},
    };
    for (const Caso& c : casos) EXPECT_EQ(nombre_base_archivo(c.titulo), c.base) << c.titulo;
}

TEST_F(DossaExportes, DialogoProponeElNombreDelTitulo) {
    AppReportes& a = demo_titulada("Informe Q1: Ventas");
    // Prepares a cancelled answer, which is delivered only when the dialogs are attended to
    // further down.
    responder(std::nullopt);
    a.exportar_pdf();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Exportar Reporte PDF");
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "Informe_Q1__Ventas.pdf");
    // Cancelling changes nothing.
    const std::string antes = a.mensaje_estado;
    a.atender_dialogos();
    EXPECT_EQ(a.mensaje_estado, antes);
    EXPECT_FALSE(a.trabajo);
}

// A blank title leads to two different fallback names. The export uses the compiled report's
// title, which is filled in, and gives "Reporte_Velto"; saving the template uses its own blank
// title and gives "reporte_velto".
TEST_F(DossaExportes, TituloEnBlancoUsaElTituloCompiladoYLaPlantillaElSuyo) {
    AppReportes& a = demo_titulada("");
    a.exportar_pdf();
    // The export's dialog is still open, so this request is dropped, not queued; it has to be
    // repeated once the first is answered.
    a.guardar_plantilla(true);
    ASSERT_EQ(dialogos->peticiones.size(), 1u);  // one dialog at a time
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "Reporte_Velto.pdf");
    // Cancelling the first dialog is enough to let the next one open.
    responder(std::nullopt);
    a.atender_dialogos();
    a.guardar_plantilla(true);
    ASSERT_EQ(dialogos->peticiones.size(), 2u);
    EXPECT_EQ(dialogos->peticiones[1].nombre_propuesto, "reporte_velto.vdss");
}

TEST_F(DossaExportes, SinDatosCadaExportacionLoDice) {
    AppReportes& a = crear();
    struct Caso {
        // A pointer to member lets one loop run the six commands, which share the same optional
        // path parameter.
        void (AppReportes::*orden)(std::optional<fs::path>);
        const char* texto;
    };
    const Caso casos[] = {
        {&AppReportes::exportar_pdf, "Carga datos antes de exportar a PDF."},
        {&AppReportes::exportar_html, "Carga datos antes de exportar a HTML."},
        {&AppReportes::exportar_excel, "Carga datos antes de exportar a Excel."},
        {&AppReportes::exportar_latex, "Carga datos antes de exportar a LaTeX (.tex)."},
        {&AppReportes::exportar_markdown, "Carga datos antes de exportar a Markdown."},
        {&AppReportes::exportar_paquete, "Carga datos antes de generar el paquete."},
    };
    for (const Caso& c : casos) {
        (a.*c.orden)(std::nullopt);
        EXPECT_EQ(a.mensaje_estado, c.texto);
    }
    // The commands were called without a path, so an empty list proves that the check for data
    // comes before the dialog.
    EXPECT_TRUE(dialogos->peticiones.empty());
}

// There is one slot for background work. A second export that needs it is refused with a message,
// and the running job is left untouched.
TEST_F(DossaExportes, SegundaExportacionDuranteUnTrabajoEspera) {
    AppReportes& a = crear();
    a.cargar_demo();
    a.exportar_pdf(raiz / "uno.pdf");
    EXPECT_EQ(a.mensaje_estado, "Generando PDF en segundo plano...");
    // Stops the test here if no job exists, since the next lines read through the optional.
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Exportando Reporte PDF");
    EXPECT_EQ(a.trabajo->estado.mensaje, "uno.pdf");
    a.exportar_html(raiz / "dos.html");
    EXPECT_EQ(a.mensaje_estado, "Espera a que termine la tarea en curso.");
    a.exportar_pdf();
    EXPECT_TRUE(dialogos->peticiones.empty());  // refused before any dialog
    ASSERT_TRUE(a.trabajo);
    // Markdown does not use the job slot.
    a.exportar_markdown(raiz / "resumen.md");
    // Written within the call, so its message can be checked while the PDF job still holds the
    // slot.
    EXPECT_EQ(a.mensaje_estado, "Markdown exportado en 'resumen.md'");
    EXPECT_TRUE(fs::exists(raiz / "resumen.md"));
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "PDF exportado en 'uno.pdf'");
    EXPECT_TRUE(fs::exists(raiz / "uno.pdf"));
    // The refused HTML export was dropped and not put off: even after the PDF is finished its file
    // does not appear.
    EXPECT_FALSE(fs::exists(raiz / "dos.html"));
}

TEST_F(DossaExportes, CtrlPConVistaAtrasadaCompilaAntes) {
    AppReportes& a = crear();
    a.cargar_demo();
    // Compiles with the old title first, so that the change below leaves an outdated compiled
    // report behind.
    a.recompilar_si_hace_falta();
    a.plantilla.titulo = "Título nuevo";
    a.marcar_modificada();
    a.exportar_pdf(raiz / "r.pdf");
    ASSERT_TRUE(a.reporte_compilado);
    // Checked before waiting for the job, which shows that the rebuild takes place inside the
    // export call and the job starts from the new content.
    EXPECT_EQ(a.reporte_compilado->titulo, "Título nuevo");
    // Lets the job finish writing before the test ends.
    esperar_trabajo(a);
}

// The package is checked in two ways: each file exists and has content, and outside readers can
// open the PDF, the HTML and the workbook. Those readers are optional, and a check is skipped
// where its program is not installed.
TEST_F(DossaExportes, PaqueteCompletoJuzgadoPorHerramientasReales) {
    AppReportes& a = demo_titulada("Informe Q1: Ventas");
    const fs::path carpeta_paquete = raiz / "paquete";
    fs::create_directories(carpeta_paquete);
    a.exportar_paquete(carpeta_paquete);
    EXPECT_EQ(a.mensaje_estado, "Generando paquete completo en segundo plano...");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.mensaje, "Informe_Q1__Ventas (PDF + HTML + Excel + MD)");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Paquete completo (PDF+HTML+Excel+MD) exportado en 'Informe_Q1__Ventas.pdf'");
    // The common path without an extension; each one is appended to it as text.
    const fs::path base = carpeta_paquete / "Informe_Q1__Ventas";
    for (const char* ext : {".pdf", ".html", ".xlsx", ".md"}) {
        EXPECT_GT(fs::file_size(fs::path(base.string() + ext)), 0u) << ext;
    }

    // The title and the KPI titles are in the PDF's text.
    ASSERT_TRUE(a.reporte_compilado);
    // The expected titles are collected from the compiled report instead of being written out, so
    // the check follows whatever KPIs the demo has.
    std::vector<std::string> kpis;
    for (const auto& s : a.reporte_compilado->secciones) {
        if (auto* k = std::get_if<dossa::compilada::Kpis>(&s.variante)) {
            for (const auto& v : k->valores) kpis.push_back(v.titulo);
        }
    }
    // An empty list would let the loop over the PDF text pass without checking anything.
    ASSERT_FALSE(kpis.empty());
    if (hay_programa("pdftotext")) {
        const fs::path texto = raiz / "pdf.txt";
        ASSERT_EQ(ejecutar_shell("pdftotext -layout " + base.string() + ".pdf " + texto.string()).codigo, 0);
        const std::string t = leer_archivo(texto);
        EXPECT_NE(t.find("Informe Q1: Ventas"), std::string::npos);
        for (const auto& k : kpis) EXPECT_NE(t.find(k), std::string::npos) << k;
    }
    if (hay_programa("xmllint")) {
        // The parser's messages are thrown away and only its exit code counts.
        EXPECT_EQ(ejecutar_shell("xmllint --html --noout " + base.string() + ".html 2>/dev/null").codigo, 0);
    }
    if (hay_programa("/usr/bin/python3")) {
        // Python also ends with a nonzero code when the import or the load fails, so this check
        // needs openpyxl installed for that interpreter, besides a workbook that opens.
        EXPECT_EQ(ejecutar_shell("/usr/bin/python3 -c \"import openpyxl,sys; wb=openpyxl.load_workbook(sys.argv[1]); "
                           "sys.exit(0 if len(wb.sheetnames) >= 1 else 1)\" " +
                           base.string() + ".xlsx").codigo,
                  0);
    }
}

// The package writes the PDF first, and a failure there ends the job, so none of the other three
// files may exist afterwards.
TEST_F(DossaExportes, PaqueteSeDetieneTrasUnFalloDelPdf) {
    AppReportes& a = demo_titulada("Informe");
    const fs::path carpeta_paquete = raiz / "paquete";
    // A folder where the PDF should go: the PDF cannot be written.
    fs::create_directories(carpeta_paquete / "Informe.pdf");
    a.exportar_paquete(carpeta_paquete);
    esperar_trabajo(a);
    // Only the start is compared, because the rest is the text of the underlying error.
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al exportar PDF del paquete: ")) << a.mensaje_estado;
    EXPECT_FALSE(fs::exists(carpeta_paquete / "Informe.html"));
    EXPECT_FALSE(fs::exists(carpeta_paquete / "Informe.xlsx"));
    EXPECT_FALSE(fs::exists(carpeta_paquete / "Informe.md"));
}

// A template read from a file may ask for actions such as copying to a backup folder. These wait
// for the user's answer: refusing covers just the export at hand, while agreeing holds for later
// ones as well.
TEST_F(DossaExportes, AccionesDeSalidaDeUnaPlantillaLeidaEsperanConfirmacion) {
    AppReportes& a = crear();
    const fs::path respaldo = raiz / "respaldos";
    dossa::PlantillaVdss p = dossa::PlantillaVdss::por_defecto();
    p.titulo = "Informe";
    p.accion_salida.guardar_respaldo = true;
    p.accion_salida.carpeta_respaldo = respaldo.string();
    // The template is saved and opened again on purpose, since coming from a file is what makes
    // its actions wait.
    ASSERT_TRUE(dossa::guardar_plantilla_vdss(p, raiz / "con_respaldo.vdss"));
    a.abrir_ruta(raiz / "con_respaldo.vdss");
    // Exports need data, and opening a table afterwards keeps the template that was just read.
    a.abrir_ruta(escribir_csv("d.csv", "Zona,Importe\nNorte,10\n"));
    esperar_trabajo(a);
    fs::create_directories(raiz / "salida");

    // First export: nothing is copied until the user answers.
    a.exportar_markdown(raiz / "salida" / "uno.md");
    // The export itself is finished at this point; only the extra actions are held back.
    EXPECT_EQ(a.mensaje_estado, "Markdown exportado en 'uno.md' | acciones de salida pendientes de confirmación");
    ASSERT_TRUE(a.salida_pendiente);
    // The backup folder was not created beforehand, so its absence proves that no copy was made.
    EXPECT_FALSE(fs::exists(respaldo));
    a.confirmar_acciones_salida(false);
    EXPECT_EQ(a.mensaje_estado, "Markdown exportado sin acciones de salida.");
    EXPECT_FALSE(fs::exists(respaldo));

    a.exportar_paquete(raiz / "salida");
    esperar_trabajo(a);
    // The earlier refusal was not remembered as an answer, so this export asks again.
    ASSERT_TRUE(a.salida_pendiente);
    a.confirmar_acciones_salida(true);
    // The count in brackets is the number of copies made; text after it is not compared.
    EXPECT_TRUE(a.mensaje_estado.starts_with("Paquete completo (PDF+HTML+Excel+MD) exportado en 'Informe.pdf' | respaldo copiado (1)"))
        << a.mensaje_estado;
    EXPECT_TRUE(fs::exists(respaldo));
    // Once agreed, later exports run the actions at once.
    a.exportar_markdown(raiz / "salida" / "dos.md");
    EXPECT_FALSE(a.salida_pendiente);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Markdown exportado en 'dos.md' | respaldo copiado (1)")) << a.mensaje_estado;
}

// A logo picked with "Elegir logo..." goes into the HTML page; the logo path of a template
// read from a file is not read until the user picks it.
TEST_F(DossaExportes, LogoElegidoLlegaAlHtml) {
    // Follows one logo file through three exports: picked by the user, named by a template read
    // from disk, and picked again. The file and its path stay the same throughout, so only the way
    // the path was obtained can change the result.
    AppReportes& a = crear();
    // The eight-byte PNG signature followed by plain text. This is enough because the page is
    // expected to carry the file's bytes in base64, without decoding the image.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "pixeles";
    const fs::path logo = raiz / "logo.png";
    std::ofstream(logo, std::ios::binary) << png;
    const std::string data = "src=\"data:image/png;base64," + dossa::codificar_base64(png) + "\"";
    // Exports a page, waits for the job and returns the file's text; reading it before the job
    // ends could find no file or half of one.
    const auto pagina = [&](const char* nombre) {
        a.exportar_html(raiz / nombre);
        esperar_trabajo(a);
        std::ifstream f(raiz / nombre, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    a.cargar_demo();
    esperar_trabajo(a);
    ASSERT_TRUE(atender_dialogo_documento(a, kDialogoLogo, logo));
    EXPECT_NE(pagina("elegido.html").find(data), std::string::npos);

    dossa::PlantillaVdss p = a.plantilla;
    // The saved template carries the logo's path, which is how the path comes back from a file
    // below.
    ASSERT_TRUE(dossa::guardar_plantilla_vdss(p, raiz / "con_logo.vdss"));
    a.abrir_ruta(raiz / "con_logo.vdss");
    // The logo just chosen is an unsaved change.
    a.responder_reemplazo(velto::RespuestaCambiosSinGuardar::Descartar);
    // Reading a template clears this mark even though the user picked the very same file a moment
    // ago.
    ASSERT_FALSE(a.logo_confiable);
    // The search is for any embedded image, not just this logo, and the status message has to tell
    // the user what was left out.
    EXPECT_EQ(pagina("leido.html").find("data:image"), std::string::npos);
    EXPECT_TRUE(a.mensaje_estado.ends_with("| logo de la plantilla sin incluir: elígelo con \"Elegir logo...\""))
        << a.mensaje_estado;
    // Picking the file again through the dialog is what lets the next page include it.
    ASSERT_TRUE(atender_dialogo_documento(a, kDialogoLogo, logo));
    EXPECT_NE(pagina("confirmado.html").find(data), std::string::npos);
    EXPECT_TRUE(a.mensaje_estado.starts_with("HTML exportado en 'confirmado.html'")) << a.mensaje_estado;
}

// The argument false means a plain save: it asks for a path only while the template has none, and
// then keeps the one chosen.
TEST_F(DossaExportes, GuardarPlantillaPideRutaUnaVezYLuegoGuardaAhi) {
    AppReportes& a = crear();
    const fs::path ruta = raiz / "mia.vdss";
    a.guardar_plantilla(false);
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Guardar plantilla de reporte (.vdss)");
    responder(ruta);
    a.atender_dialogos();
    EXPECT_EQ(a.mensaje_estado, "Plantilla .vdss guardada.");
    EXPECT_EQ(a.ruta_plantilla, ruta);
    a.plantilla.titulo = "Cambio";
    a.marcar_modificada();
    a.guardar_plantilla(false);
    // Still one request, so the second save went to the remembered path without asking.
    EXPECT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_FALSE(a.plantilla_modificada);
    // Read back from disk, to show that the later title reached the file and not only the state.
    EXPECT_EQ(dossa::cargar_plantilla_vdss(ruta)->titulo, "Cambio");
}

TEST_F(DossaExportes, DemoNoSobrescribeLaPlantillaDelUsuario) {
    AppReportes& a = crear();
    const fs::path ruta = escribir_vdss("usuario.vdss", "Plantilla del usuario");
    // Keeps the file's exact bytes, so that any rewrite would show, even one with the same content
    // in another form.
    const std::string bytes = leer_archivo(ruta);
    a.abrir_ruta(ruta);
    a.cargar_demo();
    EXPECT_EQ(a.mensaje_estado, "Reporte demo ejecutivo generado (10 filas).");
    // The regenerated template has no path, so Ctrl+S asks instead of overwriting.
    EXPECT_FALSE(a.ruta_plantilla);
    a.guardar_plantilla(false);
    EXPECT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(leer_archivo(ruta), bytes);
}

// The hand-off writes the table as a project document at the session's bridge path and starts the
// other program with that path as its argument. The test checks both ends: what the program
// received and what the document holds.
TEST_F(DossaExportes, EntregaAOtroProgramaPorElDocumentoPuente) {
    AppReportes& a = crear();
    a.abrir_ruta(escribir_csv("ventas.csv", "Zona,Importe\nNorte,10\nSur,20\n"));
    esperar_trabajo(a);
    a.plantilla.titulo = "Ventas por zona";
    // A stand-in for the target program that records the document it was given.
    const fs::path registro = raiz / "argumento.txt";
    const fs::path programa = raiz / "programas" / "velto_tabro";
    // Written aside and renamed, so the test never reads it half-written.
    escribir_archivo(programa, "#!/bin/sh\nprintf '%s' \"$1\" > '" + registro.string() + ".tmp' && mv '" +
                                   registro.string() + ".tmp' '" + registro.string() + "'\n");
    // The script needs the execute permission before it can be launched.
    fs::permissions(programa, fs::perms::owner_all);
    a.enviar_a_modulo("velto_tabro", "Velto Tabro");
    EXPECT_EQ(a.mensaje_estado, "Transfiriendo datos hacia Velto Tabro...");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo Velto Tabro");
    // This waits for the launch and not for the launched program, which is why the record file is
    // polled for afterwards.
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Velto Tabro abierto con los datos actuales.");
    const auto puente = velto::ruta_puente_sesion();
    ASSERT_TRUE(puente);
    // The 30 seconds are only an upper limit; the loop ends as soon as the file appears, and a
    // timeout shows up in the comparison that follows.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(registro) && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The script prints its argument without a line break, so the file must equal the path
    // exactly.
    EXPECT_EQ(leer_archivo(registro), puente->string());
    auto documento = tabro::ProyectoVtbr::desde_json(leer_archivo(*puente));
    ASSERT_TRUE(documento);
    // The document takes its name from the template's title, while the source path still names the
    // CSV the data came from.
    EXPECT_EQ(documento->nombre, "Ventas por zona");
    EXPECT_EQ(documento->tabla, a.tabla);
    EXPECT_EQ(documento->ruta_datos_origen, (raiz / "ventas.csv").string());

    // A program that is not there: the launcher's text.
    a.enviar_a_modulo("velto_vanta", "Velto Vanta");
    esperar_trabajo(a);
    // The wording of the failure is not fixed here, only that it is some text and not the success
    // message.
    EXPECT_NE(a.mensaje_estado, "Velto Vanta abierto con los datos actuales.");
    EXPECT_FALSE(a.mensaje_estado.empty());
}

// The opposite direction of the hand-off: a document left at the bridge path is given as the
// start-up argument and loaded in the background.
TEST_F(DossaExportes, DocumentoPuenteDeLaHojaSeAbreEnElDisenador) {
    // The sheet program hands its table over as a project document at the bridge path.
    const auto puente = velto::ruta_puente_sesion();
    ASSERT_TRUE(puente);
    tabro::ProyectoVtbr documento;
    documento.nombre = "Hoja de ventas";
    documento.tabla = tabla_demo();
    ASSERT_TRUE(documento.guardar(*puente));
    AppReportes& a = crear(puente->string());
    EXPECT_EQ(a.mensaje_estado, "Cargando proyecto .vtbr en segundo plano...");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Proyecto .vtbr cargado en Velto Dossa.");
    EXPECT_EQ(a.tabla, documento.tabla);
}

// The test keeps the sending end of a hand-made job, so it decides when progress arrives and when
// the channel closes. A channel closed without a result has to end the job with a message and free
// the slot.
TEST_F(DossaExportes, TrabajoSinResultadoLoDice) {
    AppReportes& a = crear();
    a.cargar_demo();
    auto [emisor, receptor] = velto::crear_canal<MensajeTrabajo>();
    TrabajoFondo t;
    t.receptor = std::move(receptor);
    // The job is placed straight into the slot with no work behind it, so nothing but the test can
    // send messages.
    t.estado.activo = true;
    a.trabajo = std::move(t);
    a.mensaje_estado = "Generando PDF en segundo plano...";
    velto::enviar_progreso<ResultadoTrabajo>(emisor, "Paso uno", 0.2f);
    velto::enviar_progreso<ResultadoTrabajo>(emisor, "Paso dos", std::nullopt);
    // One call takes both waiting messages and returns false because the job is still going. The
    // last one wins: the text is "Paso dos", and its empty progress replaces the earlier 0.2.
    EXPECT_FALSE(a.atender_trabajo());
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.mensaje, "Paso dos");
    EXPECT_FALSE(a.trabajo->estado.progreso);
    // Closing without sending a result is how a job that ended early looks to the receiver; the
    // next call then returns true.
    emisor.cerrar();
    EXPECT_TRUE(a.atender_trabajo());
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.mensaje_estado, "La operación en segundo plano terminó sin resultado.");
    // The slot is free again.
    a.exportar_markdown(raiz / "r.md");
    // The HTML export needs the slot, so its own starting message, and not the request to wait,
    // proves that the slot is free.
    a.exportar_html(raiz / "r.html");
    EXPECT_EQ(a.mensaje_estado, "Generando HTML imprimible...");
    esperar_trabajo(a);
}

TEST_F(DossaExportes, ExcepcionEnUnTrabajoTerminaSoloEseTrabajo) {
    // Atomic because the job runs in the background and the hook may be called from its thread.
    std::atomic<int> fallos = 0;
    // The hook is shared by the whole process, so the previous one is kept and put back after the
    // job. The lambda holds a reference to a local variable and must not stay installed once the
    // test returns.
    velto::GanchoFallo previo = velto::tomar_gancho_fallo();
    velto::fijar_gancho_fallo([&fallos](const velto::InfoFallo& f) {
        if (f.mensaje == "disco lleno") ++fallos;
    });
    AppReportes& a = crear();
    // The exception must be caught around the job: it ends only that job, which then reports no
    // result like one whose channel closed early.
    a.iniciar_trabajo("Prueba", "fallo", [](EmisorDossa&) { throw std::runtime_error("disco lleno"); });
    esperar_trabajo(a);
    velto::fijar_gancho_fallo(std::move(previo));
    EXPECT_EQ(a.mensaje_estado, "La operación en segundo plano terminó sin resultado.");
    EXPECT_EQ(fallos, 1);  // the fault went to the crash-report hook
    // Loading the demo afterwards shows that the application still works after the fault.
    a.cargar_demo();
    EXPECT_TRUE(a.tabla);
}

}  // namespace
}  // namespace dossa_ui::prueba
