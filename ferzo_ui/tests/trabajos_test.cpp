// The window's jobs: start-up, the open-path routing by path and mode, the one-job rule and
// the refusals' order, the poll (progress and result in one frame, a worker gone without a
// result), what each result changes, and the profile's follow-up jobs.
#include <fmt/format.h>

#include <algorithm>
#include <functional>

#include "entorno_prueba.hpp"
#include "ferzo_ui/solicitudes.hpp"
#include "velto_servicios/config.hpp"

namespace ferzo_ui::prueba {
namespace {

namespace R = ResultadoTrabajoConector;
using ferzo::ModoTrabajoConector;

// Fixture for tests that call the window's methods directly, without drawing a frame. Its helpers
// read the job in progress and prepare the inputs the cases share; the tests then start a job,
// check what is visible at once, and wait for the result before checking the rest.
class FerzoTrabajos : public EntornoFerzo {
protected:
    // No job and a job with an empty title both give "", so a check against "" cannot tell them
    // apart. Where the difference matters, the tests also look at a.trabajo.
    std::string titulo(const AppConector& a) const { return a.trabajo ? a.trabajo->estado.titulo : std::string(); }
    std::string detalle(const AppConector& a) const { return a.trabajo ? a.trabajo->estado.mensaje : std::string(); }
    // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value. If serialising fails, the test is marked as failed and goes on with an
    // empty file.
    fs::path perfil_en(const std::string& archivo, const ferzo::PerfilVfrz& p) {
        auto texto = p.a_json();
        EXPECT_TRUE(texto);
        return escribir(archivo, texto.value_or(""));
    }
    // Two named columns and two rows. The "2 filas x 2 columnas" in the expected status texts
    // comes from here, so a change of size breaks those strings.
    static tabro::TablaDatos tabla_2x2(std::string nombre) {
        return ferzo::crear_tabla(std::move(nombre), {"A", "B"}, 2, tabro::TipoColumna::Automatico, "$");
    }
};

TEST_F(FerzoTrabajos, ArranqueSegunElPrimerArgumento) {
    fs::create_directories(raiz / "lote");
    const fs::path perfil = perfil_en("cierre.vfrz", {});
    struct Caso {
        std::optional<std::string> argumento;
        bool bienvenida;
        ModoTrabajoConector modo;
        std::string titulo;  // empty: no job
        std::string estado;
    };
    const std::vector<Caso> casos = {
        {std::nullopt, true, ModoTrabajoConector::ExtractorPdf, "", std::string(kEstadoInicial)},
        {(raiz / "lote").string(), false, ModoTrabajoConector::Carpetas, "Escaneando carpeta de trabajo",
         "Escaneando carpeta en segundo plano..."},
        {perfil.string(), false, ModoTrabajoConector::ExtractorPdf, "Abriendo perfil .vfrz",
         "Cargando perfil .vfrz en segundo plano..."},
        {(raiz / "x.pdf").string(), false, ModoTrabajoConector::ExtractorPdf, "Extrayendo documento PDF",
         "Extrayendo texto y tablas del PDF..."},
    };
    // The checks come before the wait. The title and starting text belong to a job still held in
    // its slot, and the result, applied by the poll, would replace the status. The test never
    // writes x.pdf, yet its job is expected to start: the argument's form picks the route, and a
    // file that cannot be read is left for the worker to report.
    for (const Caso& c : casos) {
        AppConector& a = crear(c.argumento);
        EXPECT_EQ(a.mostrar_bienvenida, c.bienvenida) << c.estado;
        EXPECT_EQ(a.perfil.modo, c.modo) << c.estado;
        EXPECT_EQ(titulo(a), c.titulo);
        EXPECT_EQ(a.estado, c.estado);
        // The engine check answers at once on Linux, without starting a process.
        EXPECT_FALSE(a.estado_motores_ocr.windows_ocr_disponible);
        EXPECT_FALSE(a.estado_motores_ocr.mensaje.empty());
        esperar_trabajo(a);
    }
}

TEST_F(FerzoTrabajos, ConfiguracionIlegibleDaLosValoresPorDefectoSinAviso) {
    escribir("appdata/config.json", "{ no es json");
    AppConector& a = crear();
    EXPECT_EQ(a.config->tema, velto::TemaSuite::Oscuro);
    EXPECT_EQ(a.estado, "Listo. Abre un PDF, imagen escaneada (OCR), archivo estructurado o carpeta.");
    // Nothing is written over the unreadable file by starting.
    EXPECT_EQ(leer_archivo(ruta_config()), "{ no es json");
}

// None of these files is written, so the route depends on the name and the current mode. An image
// goes to OCR from the modes tried here. A PDF keeps the OCR mode if that is the current one, so
// "x.pdf" there starts OCR, while "x.PDF" from the converter moves to the extractor. Letter case
// in the extension does not matter.
TEST_F(FerzoTrabajos, RutaSegunExtensionYModo) {
    struct Caso {
        const char* archivo;
        ModoTrabajoConector modo_antes;
        ModoTrabajoConector modo_despues;
        const char* titulo;
        // PDFs and images set the source path as the job starts. A CSV sets it when its result
        // arrives, and a profile is not a source file, so both expect false at this point.
        bool fija_ruta_archivo;
        bool bienvenida;  // a profile hides it only once it is read
    };
    const std::vector<Caso> casos = {
        {"scan.png", ModoTrabajoConector::Carpetas, ModoTrabajoConector::OcrEscaneo, "Reconocimiento óptico OCR", true,
         false},
        {"scan.PNG", ModoTrabajoConector::ExtractorPdf, ModoTrabajoConector::OcrEscaneo, "Reconocimiento óptico OCR",
         true, false},
        {"x.pdf", ModoTrabajoConector::OcrEscaneo, ModoTrabajoConector::OcrEscaneo, "Reconocimiento óptico OCR", true,
         false},
        {"x.PDF", ModoTrabajoConector::ConversorUniversal, ModoTrabajoConector::ExtractorPdf,
         "Extrayendo documento PDF", true, false},
        {"perfil.VFRZ", ModoTrabajoConector::Carpetas, ModoTrabajoConector::Carpetas, "Abriendo perfil .vfrz", false,
         true},
        {"datos.csv", ModoTrabajoConector::OcrEscaneo, ModoTrabajoConector::OcrEscaneo, "Convirtiendo archivo a tabla",
         false, false},
    };
    for (const Caso& c : casos) {
        AppConector& a = crear();
        a.perfil.modo = c.modo_antes;
        a.abrir_ruta(raiz / c.archivo);
        EXPECT_EQ(a.mostrar_bienvenida, c.bienvenida) << c.archivo;
        EXPECT_EQ(a.perfil.modo, c.modo_despues) << c.archivo;
        EXPECT_EQ(titulo(a), c.titulo) << c.archivo;
        // The overlay's detail is the bare file name in its own letter case, without the folder.
        EXPECT_EQ(detalle(a), c.archivo);
        EXPECT_EQ(a.ruta_archivo.has_value(), c.fija_ruta_archivo) << c.archivo;
        esperar_trabajo(a);
    }
}

TEST_F(FerzoTrabajos, ExtensionDesconocidaDejaModoYRutas) {
    AppConector& a = lista();
    // The mode and source path start with values that a successful conversion would overwrite with
    // ConversorUniversal and the new path, so a refusal that touches either one shows up below.
    a.perfil.modo = ModoTrabajoConector::Carpetas;
    a.perfil.ruta_origen = "antes.csv";
    const fs::path doc = escribir("carta.docx", "PK");
    a.abrir_ruta(doc);
    esperar_trabajo(a);
    EXPECT_EQ(a.estado, "Extensión '.docx' no soportada por el Conversor Universal.");
    EXPECT_EQ(a.perfil.modo, ModoTrabajoConector::Carpetas);
    EXPECT_EQ(a.perfil.ruta_origen, "antes.csv");
    EXPECT_FALSE(a.ruta_archivo);
    EXPECT_FALSE(a.tabla);
}

// Converting changes the state in two steps. The call itself sets the starting text; the mode,
// source path, table and recent list are checked after the result has been applied. The CSV has
// three lines but counts as 2 rows, because the first gives the column names.
TEST_F(FerzoTrabajos, ArchivoConvertidoPasaAlConversor) {
    AppConector& a = lista();
    const fs::path csv = escribir("ventas.csv", "Producto,Importe\nCable,12.5\nTubo,3\n");
    a.abrir_ruta(csv);
    EXPECT_EQ(a.estado, "Importando archivo en segundo plano...");
    esperar_trabajo(a);
    EXPECT_EQ(a.estado, "Archivo 'ventas.csv' cargado (2 filas, 2 columnas).");
    EXPECT_EQ(a.perfil.modo, ModoTrabajoConector::ConversorUniversal);
    EXPECT_EQ(a.perfil.ruta_origen, csv.string());
    EXPECT_EQ(a.ruta_archivo, csv);
    ASSERT_TRUE(a.tabla);
    EXPECT_EQ(a.config->archivos_recientes.front(), csv.string());
}

// What the converter left out of the table it gave stays on the status line beside the
// success: an archive's member that does not read, with its reason.
TEST_F(FerzoTrabajos, ArchivoConvertidoNombraLoQueOmitio) {
    AppConector& a = lista();
    const fs::path zip = raiz / "ventas.zip";
    // The archive is built by the system's Python, so the test needs /usr/bin/python3. In the raw
    // string the \n reaches Python as an escape, and the zip's path arrives as sys.argv[1]. The
    // member roto.json holds a lone "[", which is cut-off JSON.
    const auto hecho = ejecutar({"/usr/bin/python3", "-c", R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('ventas.csv', 'Producto,Importe\nCable,12.5\n')
    z.writestr('roto.json', '[')
)", zip.string()});
    // Stops here if the script failed and shows its output; going on would make a missing archive
    // look like a converter error.
    ASSERT_EQ(hecho.codigo, 0) << hecho.texto;
    a.abrir_ruta(zip);
    esperar_trabajo(a);
    // The CSV has one data row and two columns, but the table made from the archive counts 3
    // columns, one more than the member itself.
    EXPECT_EQ(a.estado, "Archivo 'ventas.zip' cargado (1 filas, 3 columnas). Se omitió 1 miembro del ZIP: 'roto.json' "
                        "no se pudo leer (JSON inválido en 'roto.json': EOF while parsing a list at line 1 column 1).");
    ASSERT_TRUE(a.tabla);
    // The table carries the name of the member that was read, while the status line names the
    // archive that was opened.
    EXPECT_EQ(a.tabla->nombre_archivo, "ventas.csv");
}

// The busy check has to come before a starter does anything else: before it opens a dialog, looks
// for a table or remembers a path. Each entry runs against a new window with a job already in its
// slot. A new starter belongs in this table.
TEST_F(FerzoTrabajos, CadaArrancadorEsperaAlTrabajoEnCursoAntesQueNada) {
    fs::create_directories(raiz / "lote");
    const std::vector<std::pair<const char*, std::function<void(AppConector&)>>> arrancadores = {
        {"pdf", [](AppConector& a) { a.extraer_pdf(); }},
        {"ocr", [](AppConector& a) { a.ejecutar_ocr(); }},
        {"escanear", [this](AppConector& a) { a.escanear_carpeta(raiz / "lote"); }},
        {"consolidar", [](AppConector& a) { a.iniciar_consolidacion(); }},
        {"renombrar", [](AppConector& a) { a.iniciar_renombrado(); }},
        {"ocr lote", [](AppConector& a) { a.iniciar_ocr_carpeta(); }},
        {"ocr lote en", [this](AppConector& a) { a.iniciar_ocr_carpeta_en(raiz / "lote"); }},
        // Without a table the busy answer still comes first.
        {"exportar", [](AppConector& a) { a.exportar_tabla(ferzo::FormatoSalidaConector::Csv); }},
        {"exportar en", [this](AppConector& a) { a.exportar_tabla_en(ferzo::FormatoSalidaConector::Csv, raiz / "x"); }},
        {"enviar", [](AppConector& a) { a.enviar_tabla_a_modulo("velto_tabro", "Velto Tabro"); }},
        {"archivo", [this](AppConector& a) { a.abrir_archivo(raiz / "x.csv"); }},
        {"perfil", [this](AppConector& a) { a.abrir_ruta(raiz / "p.vfrz"); }},
    };
    for (const auto& [nombre, arrancar] : arrancadores) {
        AppConector& a = lista();
        // Without a source file the PDF and OCR starters return silently, as the end of this test
        // shows. Setting one rules that out as the reason for what they do here.
        a.ruta_archivo = raiz / "x.pdf";
        // The sender has to stay in scope while the starter runs. Once it is destroyed, the job
        // counts as a worker gone without a result and the next poll frees the slot.
        EmisorFerzo emisor = trabajo_de_prueba(a);
        arrancar(a);
        EXPECT_EQ(a.estado, "Espera a que termine la operación en curso.") << nombre;
        EXPECT_EQ(titulo(a), "") << nombre;  // still the test's job
        EXPECT_TRUE(dialogos->peticiones.empty()) << nombre;
    }
    // A profile refused while a job runs is not remembered.
    EXPECT_TRUE(app->config->archivos_recientes.empty());

    AppConector& a = lista();
    // With the slot free, the missing table is the next reason to refuse. It is reported before a
    // file dialog opens or a job starts, and exporting and sending each have their own text.
    a.exportar_tabla(ferzo::FormatoSalidaConector::Json);
    EXPECT_EQ(a.estado, "Primero carga, extrae o consolida una tabla.");
    a.enviar_tabla_a_modulo("velto_tabro", "Velto Tabro");
    EXPECT_EQ(a.estado, "No hay tabla activa para enviar.");
    EXPECT_TRUE(dialogos->peticiones.empty());
    EXPECT_FALSE(a.trabajo);
    // Without a source file the PDF and OCR starters do nothing at all.
    a.estado = "sin cambios";
    a.extraer_pdf();
    a.ejecutar_ocr();
    EXPECT_EQ(a.estado, "sin cambios");
    EXPECT_FALSE(a.trabajo);
}

TEST_F(FerzoTrabajos, CarpetaSoltadaDuranteUnTrabajoCambiaModoYRechazaElEscaneo) {
    fs::create_directories(raiz / "lote");
    AppConector& a = crear();
    EmisorFerzo emisor = trabajo_de_prueba(a);
    // Opening a folder switches the mode and hides the welcome screen before it asks for the scan,
    // so both changes remain even though the scan is then refused.
    a.abrir_ruta(raiz / "lote");
    EXPECT_EQ(a.perfil.modo, ModoTrabajoConector::Carpetas);
    EXPECT_FALSE(a.mostrar_bienvenida);
    EXPECT_EQ(a.estado, "Espera a que termine la operación en curso.");
    EXPECT_EQ(titulo(a), "");
}

// The poll has to empty the queue in one call, and its return value tells whether the job ended:
// true after a result or a lost worker, false while the job is still running.
TEST_F(FerzoTrabajos, ProgresosYResultadoEnUnCuadro) {
    AppConector& a = lista();
    EmisorFerzo emisor = trabajo_de_prueba(a);
    // Three progress messages are queued ahead of the result, two of them outside 0 to 1. A poll
    // that took one message per call would still hold the job after the first call.
    for (float f : {0.2f, 1.7f, -0.3f}) velto::enviar_progreso<ResultadoTrabajo>(emisor, "paso", f);
    ferzo::ResultadoPdf pdf;
    pdf.tabla = tabla_2x2("x.pdf");
    pdf.texto_crudo = "A\tB";
    pdf.flujos = 2;
    velto::enviar_fin<ResultadoTrabajo>(emisor, R::PdfExtraido{std::move(pdf)});
    EXPECT_TRUE(a.atender_trabajo());
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.estado, "PDF extraído (2 flujo(s), 2 filas x 2 columnas).");
    ASSERT_TRUE(a.resultado_pdf);
    ASSERT_TRUE(a.tabla);

    // Progress alone only moves the overlay, clamped.
    EmisorFerzo otro = trabajo_de_prueba(a);
    velto::enviar_progreso<ResultadoTrabajo>(otro, "Leyendo...", 1.7f);
    EXPECT_FALSE(a.atender_trabajo());
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.mensaje, "Leyendo...");
    // The sent 1.7 is stored as 1.0. The fallback of -1 makes a missing progress value fail the
    // comparison.
    EXPECT_FLOAT_EQ(a.trabajo->estado.progreso.value_or(-1.0f), 1.0f);

    // A worker gone without its result frees the slot and says so; the next job starts.
    { auto suelto = std::move(otro); }
    // The block above moves the sender into a local that dies at its closing brace, so this poll
    // finds the channel closed with nothing queued. It still returns true, because the job is
    // over.
    EXPECT_TRUE(a.atender_trabajo());
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.estado, "La operación en segundo plano terminó sin resultado.");
    // The table from the earlier extraction survives; a lost worker clears the slot and changes
    // the status, not the data already loaded.
    EXPECT_TRUE(a.tabla);
    a.escanear_carpeta(raiz);
    EXPECT_EQ(titulo(a), "Escaneando carpeta de trabajo");
    esperar_trabajo(a);
}

// Results are handed straight to aplicar_resultado with no worker behind them, which lets the test
// produce failures and odd values that would be hard to get from a real run.
TEST_F(FerzoTrabajos, TextosDeCadaResultado) {
    const fs::path lote_dir = raiz / "lote";
    struct Caso {
        const char* nombre;
        // A function that makes the result, not the result itself: the vector's initializer list
        // copies its cases, and this way a result never has to be copied.
        std::function<ResultadoTrabajo()> resultado;
        std::string estado;
    };
    // The three scores used with this helper pin down the rounding. 62.5 gives 62 and 63.5 gives
    // 64, so a tie goes to the even number; always rounding halves up would give 63 for the first,
    // and truncating would give 63 for the second. 99.49 stays at 99 and does not read as a
    // perfect score.
    auto ocr = [](float legibilidad) {
        ferzo::ResultadoOcr r;
        r.motor = "Tesseract OCR Local";
        r.texto = "A  B\n1  2";
        r.tabla = tabla_2x2("scan.png");
        r.paginas = 1;
        r.legibilidad = legibilidad;
        return ResultadoTrabajo{R::OcrArchivo{std::move(r)}};
    };
    const std::vector<Caso> casos = {
        {"ocr par", [&] { return ocr(62.5f); }, "OCR (Tesseract OCR Local) completado: 1 pág(s), calidad ~62%, 2 filas x 2 cols."},
        {"ocr impar", [&] { return ocr(63.5f); }, "OCR (Tesseract OCR Local) completado: 1 pág(s), calidad ~64%, 2 filas x 2 cols."},
        {"ocr casi", [&] { return ocr(99.49f); }, "OCR (Tesseract OCR Local) completado: 1 pág(s), calidad ~99%, 2 filas x 2 cols."},
        {"ocr error", [] { return ResultadoTrabajo{R::OcrArchivo{std::unexpected(std::string("sin motor"))}}; },
         "OCR: sin motor"},
        {"lote error", [] { return ResultadoTrabajo{R::OcrCarpeta{std::unexpected(std::string("vacía"))}}; },
         "OCR lote: vacía"},
        {"lote sin lecturas",
         [] {
             // A batch in which no image could be read is still a finished batch: it reports 0/3.
             // The "OCR lote: " prefix is for a batch that ended in an error instead of a result.
             ferzo::ResultadoOcrCarpeta lote;
             lote.total = 3;
             lote.correctos = 0;
             lote.errores = {"a.png: x", "b.png: x", "c.png: x"};
             return ResultadoTrabajo{R::OcrCarpeta{R::OcrCarpeta::Lote{resultado_ocr_de_carpeta(lote), 0, 3}}};
         },
         "OCR lote completado: 0/3 imágenes procesadas."},
        {"pdf error", [] { return ResultadoTrabajo{R::PdfExtraido{std::unexpected(std::string("roto"))}}; }, "roto"},
        {"escaneo",
         [&] { return ResultadoTrabajo{R::CarpetaEscaneada{lote_dir, ListadoCarpeta{lote_dir, {{}, {}}, {}, {}}}}; },
         fmt::format("Carpeta escaneada: 2 archivo(s) coincidente(s) en '{}'.", lote_dir.string())},
        {"consolidada",
         [] {
             // One file failed during this consolidation, but the expected text gives just the
             // size of the resulting table.
             return ResultadoTrabajo{
                 R::CarpetaConsolidada{ferzo::ResultadoConsolidacion{tabla_2x2("c.csv"), {"x.pdf: roto"}}}};
         },
         "Carpeta consolidada: 2 filas y 2 columnas listas para exportar o abrir en Velto Tabro."},
        {"exportada", [] { return ResultadoTrabajo{R::Exportacion{"Exportado correctamente a 'x'.", std::nullopt}}; },
         "Exportado correctamente a 'x'."},
        {"exportación fallida", [] { return ResultadoTrabajo{R::Exportacion{"no", std::string("disco lleno")}}; },
         "disco lleno"},
        {"enviado", [] { return ResultadoTrabajo{R::EnvioModulo{"Datos enviados a Rivel.", std::nullopt}}; },
         "Datos enviados a Rivel."},
        {"envío fallido",
         [] { return ResultadoTrabajo{R::EnvioModulo{"Datos enviados a Rivel.", std::string("no arranca")}}; },
         "No se pudo abrir módulo: no arranca"},
    };
    for (const Caso& c : casos) {
        AppConector& a = lista();
        a.resultado_pdf = ferzo::ResultadoPdf{};
        a.aplicar_resultado(c.resultado());
        EXPECT_EQ(a.estado, c.estado) << c.nombre;
    }

    // The folder batch as one OCR result.
    ferzo::ResultadoOcrCarpeta lote;
    // Legibility of a batch is the share of images read: 3 of 4 gives 75. The page count takes the
    // total, 4, not the 3 that succeeded.
    lote.total = 4;
    lote.correctos = 3;
    const ferzo::ResultadoOcr r = resultado_ocr_de_carpeta(lote);
    EXPECT_EQ(r.motor, "OCR Lote de Carpeta");
    EXPECT_EQ(r.paginas, 4u);
    EXPECT_FLOAT_EQ(r.legibilidad, 75.0f);
    EXPECT_EQ(r.aviso_fidelidad,
              "Aviso de fidelidad OCR: La precisión de los datos extraídos depende directamente de la resolución, "
              "iluminación, enfoque, inclinación y nitidez del archivo escaneado. Revisa folios, SKUs e importes antes "
              "de incorporarlos a reportes oficiales de Vudiv Velto S.A. de C.V.");
    // An empty batch has a total of 0, where the share would be 0/0. The expected value is 0, and
    // a NaN would fail this comparison.
    EXPECT_FLOAT_EQ(resultado_ocr_de_carpeta({}).legibilidad, 0.0f);
}

// PDF and OCR results are held separately, and a failure clears its own kind. The table is shared
// by the different sources, so a failed attempt leaves the last good one on screen.
TEST_F(FerzoTrabajos, FallosBorranSoloSuResultado) {
    AppConector& a = con_tabla();
    a.resultado_pdf = ferzo::ResultadoPdf{};
    a.resultado_ocr = ferzo::ResultadoOcr{};
    a.aplicar_resultado(R::PdfExtraido{std::unexpected(std::string("x"))});
    EXPECT_FALSE(a.resultado_pdf);
    EXPECT_TRUE(a.resultado_ocr);
    EXPECT_TRUE(a.tabla);
    a.aplicar_resultado(R::OcrArchivo{std::unexpected(std::string("x"))});
    EXPECT_FALSE(a.resultado_ocr);
    EXPECT_TRUE(a.tabla);
}

TEST_F(FerzoTrabajos, RenombradoVuelveAEscanearTambienTrasUnFallo) {
    fs::create_directories(raiz / "lote");
    for (bool fallo : {false, true}) {
        AppConector& a = lista();
        a.carpeta = raiz / "lote";
        a.aplicar_resultado(R::RenombradoAplicado{fallo, "mensaje"});
        // Applying the rename starts the scan in the same call, so both outcomes first show the
        // scan's text. A failure message therefore has to be kept while the scan runs and put back
        // when the listing arrives.
        EXPECT_EQ(a.estado, "Escaneando carpeta en segundo plano...") << fallo;
        EXPECT_EQ(titulo(a), "Escaneando carpeta de trabajo");
        esperar_trabajo(a);
        // A failure stays on the status line; a success gives way to the listing's text.
        if (fallo) {
            EXPECT_EQ(a.estado, "mensaje");
        } else {
            EXPECT_TRUE(a.estado.starts_with("Carpeta escaneada: ")) << a.estado;
        }
    }
    // Without a working folder the message stays.
    AppConector& a = lista();
    a.aplicar_resultado(R::RenombradoAplicado{true, "Error renombrando 'a' -> 'b': x"});
    EXPECT_EQ(a.estado, "Error renombrando 'a' -> 'b': x");
    EXPECT_FALSE(a.trabajo);

    // The rename job over a proposal whose file is gone fails, then the folder is listed again.
    AppConector& b = lista();
    b.carpeta = raiz / "lote";
    // A proposal written by hand for a file that was never created in the folder. It counts as
    // applicable, so the job does start and the failure comes from the rename itself.
    b.propuestas_renombrado = {{raiz / "lote" / "Año 1.csv", "Año 1.csv", raiz / "lote" / "Ano_1.csv", "Ano_1.csv",
                                true, false}};
    b.iniciar_renombrado();
    EXPECT_EQ(detalle(b), "1 propuesta(s)");
    esperar_trabajo(b);
    EXPECT_TRUE(b.estado.starts_with("Error renombrando 'Año 1.csv' -> 'Ano_1.csv': ")) << b.estado;
}

// A rename with a prefix, applied through the button: a handful of files at once, more after
// the question (which "Cancelar" answers without renaming). Afterwards the preview shows the
// folder as it is, nothing pending: the same prefix is not offered a second time until an
// option changes.
TEST_F(FerzoTrabajos, TrasRenombrarLaVistaPreviaMuestraLaCarpetaSinPendientes) {
    struct Caso {
        int archivos;
        bool pregunta;
    };
    // Five and six files sit on either side of the limit: five start the job at once, six raise
    // the question first.
    for (const Caso c : {Caso{5, false}, Caso{6, true}}) {
        const fs::path lote = raiz / ("lote" + std::to_string(c.archivos));
        for (int i = 0; i < c.archivos; ++i) escribir(lote.filename().string() + "/nota " + std::to_string(i) + ".csv", "x");
        AppConector& a = lista();
        a.perfil.modo = ModoTrabajoConector::Carpetas;
        a.carpetas_ver_renombrado = true;
        a.escanear_carpeta(lote);
        esperar_trabajo(a);
        // Setting the option does not change the proposals by itself; recalcular_renombrado has to
        // run before they are counted or applied.
        a.perfil.opciones_renombrado.prefijo = "P-";
        a.recalcular_renombrado();
        ASSERT_EQ(propuestas_aplicables(a.propuestas_renombrado), static_cast<std::size_t>(c.archivos));
        SolicitudesRenombrado aplicar;
        aplicar.aplicar = true;
        a.aplicar_solicitudes_renombrado(aplicar);
        // The question and the job exclude each other. While the answer is pending no job may have
        // started, and when there is no question the job must already be running.
        EXPECT_EQ(a.renombrado_por_confirmar, c.pregunta) << c.archivos;
        EXPECT_EQ(static_cast<bool>(a.trabajo), !c.pregunta);
        if (c.pregunta) {
            a.aplicar_solicitudes_pregunta_renombrado({false});
            EXPECT_FALSE(a.renombrado_por_confirmar);
            EXPECT_FALSE(a.trabajo);
            EXPECT_TRUE(fs::exists(lote / "nota 0.csv"));
            // Cancelling cleared the pending question, so the rename has to be requested again
            // before it can be accepted.
            a.aplicar_solicitudes_renombrado(aplicar);
            a.aplicar_solicitudes_pregunta_renombrado({true});
        }
        // The rename, then the scan it starts.
        esperar_trabajo(a);
        esperar_trabajo(a);
        for (int i = 0; i < c.archivos; ++i)
            EXPECT_TRUE(fs::exists(lote / ("P-nota_" + std::to_string(i) + ".csv"))) << i;
        ASSERT_EQ(a.propuestas_renombrado.size(), static_cast<std::size_t>(c.archivos));
        // The prefix is still set, so proposals worked out afresh would offer P- on top of P-.
        // After the rename each new name has to equal the current one, with nothing to change and
        // no conflict.
        for (const ferzo::PropuestaRenombrado& p : a.propuestas_renombrado) {
            EXPECT_TRUE(p.nombre_actual.starts_with("P-nota_")) << p.nombre_actual;
            EXPECT_EQ(p.nombre_nuevo, p.nombre_actual);
            EXPECT_FALSE(p.cambia || p.conflicto);
        }
        EXPECT_EQ(propuestas_aplicables(a.propuestas_renombrado), 0u);
        EXPECT_EQ(a.perfil.opciones_renombrado.prefijo, "P-");
        // Any change of the options previews them again.
        a.recalcular_renombrado();
        // Asking for the preview again ends that pause even with the same options: "P-nota_0.csv"
        // gets the prefix a second time and becomes "P-P-nota_0.csv".
        EXPECT_EQ(a.propuestas_renombrado.front().nombre_nuevo, "P-P-nota_0.csv");
    }
}

// Opened by a relative path, a source is stored in the profile by its absolute path, so the
// profile opened from another working folder still reads it.
TEST_F(FerzoTrabajos, ElPerfilGuardaLaRutaDeOrigenAbsoluta) {
    escribir("entrada/datos.csv", "A,B\n1,2\n");
    fs::create_directories(raiz / "entrada" / "lote");
    const fs::path antes = fs::current_path();
    fs::current_path(raiz);
    // Read back from the system instead of reusing raiz: if the test folder is reached through a
    // symbolic link, the working directory comes back resolved and the two spellings differ.
    const fs::path trabajo = fs::current_path();
    AppConector& a = crear("entrada/datos.csv");
    esperar_trabajo(a);
    a.escanear_carpeta(fs::path("entrada/lote"));
    esperar_trabajo(a);
    // The working directory belongs to the whole process, so it is restored before the first check
    // in this body. It also means the profile is saved and reopened from a folder where the
    // relative paths would not lead to the source.
    fs::current_path(antes);
    EXPECT_EQ(a.perfil.ruta_origen, (trabajo / "entrada" / "datos.csv").string());
    EXPECT_EQ(a.perfil.ruta_carpeta, (trabajo / "entrada" / "lote").string());
    a.guardar_perfil_en(raiz / "perfil.vfrz");
    const std::string guardado = leer_archivo(raiz / "perfil.vfrz");
    EXPECT_NE(guardado.find("\"ruta_origen\": \"" + (trabajo / "entrada" / "datos.csv").string() + "\""), std::string::npos)
        << guardado;
    // Opened from elsewhere, the profile finds its source.
    AppConector& b = crear((raiz / "perfil.vfrz").string());
    // Two waits: the first for reading the profile, the second for converting the source file it
    // names.
    esperar_trabajo(b);
    esperar_trabajo(b);
    EXPECT_EQ(b.estado, "Archivo 'datos.csv' cargado (1 filas, 2 columnas).");
}

// The preview follows the listing: the scan's result brings its prepared preview, keystrokes
// build on it, and a listing put in its place (of the same length) is prepared again.
TEST_F(FerzoTrabajos, VistaPreviaSigueAlListado) {
    escribir("lote/a b.csv", "x");
    escribir("lote/ya_c.csv", "x");
    AppConector& a = lista();
    a.perfil.modo = ModoTrabajoConector::Carpetas;
    a.escanear_carpeta(raiz / "lote");
    esperar_trabajo(a);
    // Lists the proposed names in order, with a conflict marked in the text, so one comparison
    // covers names, order and conflicts.
    const auto nuevos = [&] {
        std::vector<std::string> r;
        for (const ferzo::PropuestaRenombrado& p : a.propuestas_renombrado)
            r.push_back(p.nombre_nuevo + (p.conflicto ? " conflicto" : ""));
        return r;
    };
    EXPECT_EQ(nuevos(), (std::vector<std::string>{"a_b.csv", "ya_c.csv"}));
    a.perfil.opciones_renombrado.prefijo = "y";
    a.recalcular_renombrado();
    // The prefix goes before the cleaned name: "a b.csv" is first turned into "a_b.csv" and then
    // into "ya_b.csv", while "ya_c.csv" becomes "yya_c.csv".
    EXPECT_EQ(nuevos(), (std::vector<std::string>{"ya_b.csv", "yya_c.csv"}));
    // The new listing has two entries, like the old one, so a preview that noticed a change by the
    // count alone would still show names made from the scanned files.
    a.archivos_carpeta = {{raiz / "lote" / "c.csv", "c.csv", "csv", 1}, {raiz / "lote" / "d.csv", "d.csv", "csv", 1}};
    a.recalcular_renombrado();
    EXPECT_EQ(nuevos(), (std::vector<std::string>{"yc.csv", "yd.csv"}));
    // "c.csv" under "ya_" aims at the listed file "ya_c.csv".
    a.perfil.opciones_renombrado.prefijo = "ya_";
    a.recalcular_renombrado();
    // ya_c.csv is not in the replaced listing, but it has been in the folder since the start of
    // the test, so that name is taken. Nothing is called ya_d.csv, so the second proposal has no
    // conflict.
    EXPECT_EQ(nuevos(), (std::vector<std::string>{"ya_c.csv conflicto", "ya_d.csv"}));
    ASSERT_EQ(a.propuestas_renombrado.size(), 2u);
    EXPECT_EQ(a.propuestas_renombrado[1].ruta_nueva, (raiz / "lote" / "ya_d.csv").native());
}

TEST_F(FerzoTrabajos, PerfilAbiertoYSuOrigen) {
    const fs::path pdf = escribir("factura.pdf", "%PDF-1.4\n");
    fs::create_directories(raiz / "lote");
    struct Caso {
        std::optional<std::string> origen;
        std::optional<std::string> carpeta;
        std::string estado;
        std::string titulo;
    };
    // The source is opened when it exists and is a file. A missing path, or a folder in its place,
    // still loads the profile with the ordinary message, and so does a linked folder that does not
    // exist.
    const std::vector<Caso> casos = {
        {pdf.string(), std::nullopt, "Extrayendo texto y tablas del PDF...", "Extrayendo documento PDF"},
        {(raiz / "falta.pdf").string(), std::nullopt, "Perfil cargado: 'Cierre'.", ""},
        // A folder (as an OCR batch leaves it) is not a file to open.
        {(raiz / "lote").string(), std::nullopt, "Perfil cargado: 'Cierre'.", ""},
        {std::nullopt, (raiz / "lote").string(), "Perfil cargado: 'Cierre'.", ""},
        {std::nullopt, (raiz / "no_existe").string(), "Perfil cargado: 'Cierre'.", ""},
    };
    for (const Caso& c : casos) {
        ferzo::PerfilVfrz p;
        p.nombre = "Cierre";
        p.ruta_origen = c.origen;
        p.ruta_carpeta = c.carpeta;
        const fs::path ruta = perfil_en("cierre.vfrz", p);
        AppConector& a = crear(ruta.string());
        // A planted entry makes the two outcomes differ: the real folder "lote" is empty, so
        // listing it leaves no entries, while a folder that does not exist leaves this one in
        // place.
        a.archivos_carpeta = {ferzo::ArchivoCarpeta{raiz / "antes.csv", "antes.csv", "csv", 1}};
        // The profile's result starts the PDF job in the same poll.
        while (a.trabajo && titulo(a) == "Abriendo perfil .vfrz") a.atender_trabajo();
        EXPECT_EQ(a.estado, c.estado);
        EXPECT_EQ(titulo(a), c.titulo);
        // Loading changes nothing in the profile, not even a source or folder path that leads
        // nowhere.
        EXPECT_EQ(a.perfil, p);
        EXPECT_EQ(a.ruta_perfil, ruta);
        EXPECT_FALSE(a.mostrar_bienvenida);
        EXPECT_EQ(a.config->archivos_recientes.front(), ruta.string());
        // A linked folder that exists replaces the lists; one that does not leaves them.
        const bool listada = c.carpeta && fs::is_directory(*c.carpeta);
        EXPECT_EQ(a.archivos_carpeta.empty(), listada);
        EXPECT_EQ(a.carpeta.has_value(), listada);
        esperar_trabajo(a);
    }

    struct Fallo {
        const char* archivo;
        std::optional<std::string> contenido;
        std::string prefijo;
    };
    // Three ways to fail: no file, bytes that are not UTF-8, and cut-off JSON. The first two are
    // reported as errors opening the file, the third as an error reading the profile. The second
    // literal is split after \xf1 because the following "a" is a hex digit and would be taken into
    // the escape.
    const std::vector<Fallo> fallos = {
        {"falta.vfrz", std::nullopt, "Error abriendo archivo .vfrz: "},
        {"latin1.vfrz", std::string("{\"nombre\": \"Ca\xf1" "a\"}"), "Error abriendo archivo .vfrz: "},
        {"roto.vfrz", std::string("{\"version\": 1,"), "Error leyendo perfil .vfrz: "},
    };
    for (const Fallo& f : fallos) {
        const fs::path ruta = f.contenido ? escribir(f.archivo, *f.contenido) : raiz / f.archivo;
        AppConector& a = crear(ruta.string());
        esperar_trabajo(a);
        EXPECT_TRUE(a.estado.starts_with(f.prefijo)) << a.estado;
        // A profile that failed to load must not become the current one, or a later save would go
        // to that path without asking.
        EXPECT_FALSE(a.ruta_perfil);
        EXPECT_TRUE(std::ranges::find(a.config->archivos_recientes, ruta.string()) ==
                    a.config->archivos_recientes.end());
    }
}

// A profile whose folder, with its sub-folders, holds two links in each folder to the next:
// the file at the end is listed once.
TEST_F(FerzoTrabajos, PerfilConCarpetaDeEnlacesRepetidos) {
    // Two links at each of 14 levels give 2^14, or 16384, different paths to the single file at
    // the end. A scan that followed every path would list it that many times, and each further
    // level doubles the work.
    constexpr int kNiveles = 14;
    escribir("real/x" + std::to_string(kNiveles) + "/fin.csv", "a\n1\n");
    for (int i = 0; i < kNiveles; ++i) {
        // Level 0 is the folder the profile names; the others lie under "real". A link may be
        // created before the folder it points to, which the next pass makes.
        const fs::path aqui = i == 0 ? raiz / "lista" : raiz / "real" / ("x" + std::to_string(i));
        fs::create_directories(aqui);
        for (const char* enlace : {"a", "b"})
            fs::create_directory_symlink(raiz / "real" / ("x" + std::to_string(i + 1)), aqui / enlace);
    }
    ferzo::PerfilVfrz p;
    p.ruta_carpeta = (raiz / "lista").string();
    p.incluir_subcarpetas = true;
    AppConector& a = crear(perfil_en("enlaces.vfrz", p).string());
    esperar_trabajo(a);
    ASSERT_EQ(a.archivos_carpeta.size(), 1U) << a.estado;
    EXPECT_EQ(a.archivos_carpeta[0].ruta.filename(), "fin.csv");
}

TEST_F(FerzoTrabajos, RutaDeTesseractDelPerfilSoloTrasConfirmarla) {
    ferzo::PerfilVfrz p;
    p.opciones_ocr.ruta_tesseract = "/tmp/otro_programa";
    AppConector& a = crear(perfil_en("p.vfrz", p).string());
    esperar_trabajo(a);
    EXPECT_EQ(a.perfil.opciones_ocr.ruta_tesseract, "/tmp/otro_programa");  // kept in the profile
    // The profile keeps the path as it was written, but the options handed to an OCR job leave it
    // blank until the user confirms it, so opening a profile does not by itself choose which
    // program is run.
    EXPECT_EQ(a.opciones_ocr_trabajo().ruta_tesseract, "");
    a.confirmar_ruta_tesseract();
    EXPECT_EQ(a.opciones_ocr_trabajo().ruta_tesseract, "/tmp/otro_programa");
    // Another path, from the next profile, is not confirmed by the first confirmation.
    a.perfil.opciones_ocr.ruta_tesseract = "/tmp/tercero";
    // The confirmation is tied to the path's text. A plain yes/no flag would still be set here and
    // would let the new path through.
    EXPECT_EQ(a.opciones_ocr_trabajo().ruta_tesseract, "");
}

TEST_F(FerzoTrabajos, DemostracionOcrSinTrabajo) {
    AppConector& a = crear();
    a.ruta_archivo = raiz / "x.png";
    // The demonstration is loaded directly, without taking the job slot, so a job in progress does
    // not block it.
    EmisorFerzo emisor = trabajo_de_prueba(a);  // never refused
    a.cargar_demo_ocr();
    EXPECT_EQ(a.estado, "Demostración OCR de ejemplo cargada en tabla.");
    EXPECT_EQ(a.perfil.modo, ModoTrabajoConector::OcrEscaneo);
    // The example table does not come from a file. With the path cleared, the PDF and OCR starters
    // have nothing to run on and do nothing.
    EXPECT_FALSE(a.ruta_archivo);
    EXPECT_FALSE(a.mostrar_bienvenida);
    ASSERT_TRUE(a.tabla);
    EXPECT_EQ(a.tabla->nombre_archivo, "Remision_Escaneada_VudivVelto.png");
    EXPECT_EQ(a.tabla->filas.size(), 4u);
    EXPECT_EQ(a.texto_ocr.substr(0, 7), "SKU    ");
}

TEST_F(FerzoTrabajos, PalabrasDelFiltroDeExtensiones) {
    // Commas and semicolons separate words, surrounding spaces are dropped and empty pieces are
    // skipped. The words keep their letter case and leading dot: ".CSV" comes back unchanged, so a
    // caller that compares extensions has to allow for both.
    const std::vector<std::pair<std::string, std::vector<std::string>>> casos = {
        {"csv, xlsx, json, xml, pdf", {"csv", "xlsx", "json", "xml", "pdf"}},
        {" .CSV;;xlsx ,, ", {".CSV", "xlsx"}},
        {"", {}},
        {" , ; ", {}},
    };
    for (const auto& [texto, palabras] : casos) EXPECT_EQ(palabras_extension(texto), palabras) << texto;
}

}  // namespace
}  // namespace ferzo_ui::prueba
