// The window's jobs, started by their commands and waited for as the frame does: opening
// form documents and tables (forms built from CSV, workbooks and sheet projects), importing
// responses, the exports read back by real tools, the hand-off, and the job slot's rules.
#include <fmt/format.h>

#include "entorno_prueba.hpp"
#include "tabro_core/cargadores.hpp"
#include "velto_planca_core/plantillas.hpp"

namespace planca_ui::prueba {
namespace {

// Exercises the background jobs from the command that starts them to the state they leave behind.
// A command fills the single slot a.trabajo with a title and a message, the worker reports through
// a channel, and atender_trabajo takes its messages until the result is installed or the worker
// ends. Most tests run this through esperar_trabajo and then check the status text and the
// document. Two of them hold the channel themselves, to control the messages or to read a worker's
// result without the application. A failed job must leave the document as it was.
class PlancaTrabajos : public EntornoPlanca {};

TEST_F(PlancaTrabajos, SinArgumentosMuestraBienvenidaYFormularioEnBlanco) {
    AppFormularios& a = crear();
    EXPECT_TRUE(a.mostrar_bienvenida);
    EXPECT_EQ(a.estado, "Listo. Crea un formulario en blanco, abre un .vplc o elige una plantilla.");
    EXPECT_EQ(a.proyecto.plantilla.nombre, "Formulario Nuevo — Vudiv Velto");
    // The first record is already filled with the form's defaults, so capture can start without
    // another step.
    EXPECT_EQ(a.registro_actual, a.proyecto.registro_por_defecto());
    EXPECT_FALSE(a.trabajo);
}

TEST_F(PlancaTrabajos, TablaCsvConstruyeFormularioSinGuardar) {
    // A path given at creation starts its job at once: the slot is taken before any frame or wait.
    AppFormularios& a = crear(dato_planca("solicitudes.csv").string());
    EXPECT_FALSE(a.mostrar_bienvenida);
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.estado, "Importando tabla base en segundo plano...");
    EXPECT_EQ(a.trabajo->estado.titulo, "Generando formulario desde tabla");
    EXPECT_EQ(a.trabajo->estado.mensaje, "solicitudes.csv");
    esperar_trabajo(a);
    ASSERT_FALSE(a.estado_es_error) << a.estado;
    EXPECT_EQ(a.estado, "Formulario generado desde tabla externa (4 registros).");
    const auto& campos = a.proyecto.plantilla.campos;
    ASSERT_EQ(campos.size(), 5u);
    // Field ids are not the raw headers: they are reduced to plain identifiers, and the field at
    // index 3 gets one made from its position.
    EXPECT_EQ(campos[1].id, "c_digo_postal");
    EXPECT_EQ(campos[3].id, "campo_3");
    EXPECT_EQ(campos[2].tipo, planca::TipoCampo::ListaOpciones);
    // Each distinct value is listed once, so the 4 rows give 3 options.
    EXPECT_EQ(campos[2].opciones, (std::vector<std::string>{"Norte", "Sur", "Este"}));
    // Both flags are decided column by column: the first field is required and refuses duplicates,
    // the second is neither required nor unique.
    EXPECT_TRUE(campos[0].obligatorio);
    EXPECT_FALSE(campos[0].permitir_duplicado);
    EXPECT_FALSE(campos[1].obligatorio);
    EXPECT_TRUE(campos[1].permitir_duplicado);
    EXPECT_TRUE(a.sin_guardar);
    // The form comes from a table and has no .vplc of its own, so it counts as unsaved, although
    // the table's path does enter the recent files.
    EXPECT_FALSE(a.ruta_actual);
    EXPECT_EQ(a.proyecto.plantilla.nombre, "solicitudes");
    EXPECT_EQ(a.proyecto.registros.filas.size(), 4u);
    EXPECT_EQ(a.config->archivos_recientes.front(), dato_planca("solicitudes.csv").string());
}

TEST_F(PlancaTrabajos, FormularioGuardadoSeVuelveAAbrir) {
    AppFormularios& a = lista();
    a.aplicar_plantilla(planca::plantilla_requisicion_compra());
    // A copy, to be compared with what a second application reads back from the file.
    const planca::PlantillaFormulario guardada = a.proyecto.plantilla;
    const fs::path ruta = raiz / "req.vplc";
    a.guardar_en(ruta);
    // Saving finishes within the call, so its outcome is checked without waiting for a job;
    // opening the file below does use one.
    ASSERT_FALSE(a.estado_es_error) << a.estado;
    EXPECT_EQ(a.estado, "Formulario guardado en req.vplc");
    EXPECT_FALSE(a.sin_guardar);
    const std::string texto = leer(ruta);
    // Searching backwards from position 0 can only match at the start, so this tests a prefix: the
    // version must be the first key.
    EXPECT_EQ(texto.rfind("{\n  \"version\"", 0), 0u);
    EXPECT_TRUE(json_valido_para_python(ruta));

    AppFormularios& b = crear(ruta.string());
    EXPECT_FALSE(b.mostrar_bienvenida);
    ASSERT_TRUE(b.trabajo);
    EXPECT_EQ(b.trabajo->estado.titulo, "Abriendo formulario .vplc");
    EXPECT_EQ(b.trabajo->estado.mensaje, "req.vplc");
    esperar_trabajo(b);
    EXPECT_EQ(b.estado, "Formulario cargado: req.vplc (0 registros).");
    EXPECT_EQ(b.ruta_actual, ruta);
    EXPECT_EQ(b.proyecto.plantilla, guardada);
    EXPECT_EQ(b.config->archivos_recientes.front(), ruta.string());
}

TEST_F(PlancaTrabajos, FallosDeAperturaDejanElDocumento) {
    struct Caso {
        const char* archivo;
        const char* contenido;  // nullptr: no file
        const char* prefijo;
    };
    // Each kind of failure has its own prefix: a missing .vplc and a malformed one are told apart,
    // while tables and sheet projects share a general one. "roto.VPLC" also shows that the
    // extension's case does not matter.
    const std::vector<Caso> casos = {
        {"falta.vplc", nullptr, "Error al leer archivo .vplc: "},
        {"roto.VPLC", "{\"version\": 1", "El archivo .vplc no tiene una estructura válida: "},
        {"sin_tabla.vtbr", "{\"version\": 1, \"nombre\": \"x\"}", "No se pudo abrir archivo: "},
        {"falta.csv", nullptr, "No se pudo abrir archivo: "},
    };
    for (const Caso& c : casos) {
        // Each case starts from a fresh form, so a status left by the previous one cannot satisfy
        // the checks.
        AppFormularios& a = lista();
        const fs::path ruta = c.contenido ? escribir(c.archivo, c.contenido) : raiz / c.archivo;
        const planca::ProyectoVplc antes = a.proyecto;
        abrir(a, ruta);
        EXPECT_TRUE(a.estado_es_error) << c.archivo;
        // Only the prefix is compared, because the rest is the detail of the particular failure.
        EXPECT_EQ(a.estado.rfind(c.prefijo, 0), 0u) << a.estado;
        EXPECT_EQ(a.proyecto, antes) << c.archivo;
    }
}

TEST_F(PlancaTrabajos, ProyectoVtbrSinTablaActiva) {
    // A project saved without adding a table is a readable file, so the error must name the absent
    // table and not a broken structure.
    tabro::ProyectoVtbr p;
    const fs::path ruta = raiz / "vacio.vtbr";
    ASSERT_TRUE(p.guardar(ruta).has_value());
    AppFormularios& a = lista();
    abrir(a, ruta);
    EXPECT_EQ(a.estado, "No se pudo abrir archivo: El proyecto .vtbr no contiene una tabla activa.");
}

TEST_F(PlancaTrabajos, RespuestasCsvImportadas) {
    struct Caso {
        const char* nombre;
        const char* texto;  // nullptr: no file
        const char* estado;
        bool error;
        std::size_t filas;
    };
    // In the second case B-2 has no concept and the file has no Importe column: both rows are
    // added, one is marked, and the status counts as an error although the import took place.
    const std::vector<Caso> casos = {
        {"validas.csv", "Folio,Concepto,Importe\nA-1,Papel,10\nA-2,Tinta,20\n",
         "CSV importado: 2 fila(s) válidas agregadas (3 columna(s)).", false, 2},
        // A row without its required concept still comes in, marked for review.
        {"con_errores.csv", "Folio,Concepto\nB-1,Papel\nB-2,\n",
         "CSV importado: 2 fila(s) en 2 columna(s) (1 con reglas por revisar).", true, 2},
    };
    for (const Caso& c : casos) {
        AppFormularios& a = lista();
        const fs::path ruta = escribir(c.nombre, c.texto);
        // Without a path the command asks for one, so the job exists only after the dialog's
        // answer is attended. The call with a path further down starts directly.
        a.importar_respuestas_csv();
        ASSERT_EQ(dialogos->peticiones.back().titulo, "Importar respuestas desde CSV al formulario actual");
        responder(ruta);
        a.atender_dialogos();
        a.atender_dialogos();
        ASSERT_TRUE(a.trabajo);
        EXPECT_EQ(a.trabajo->estado.titulo, "Importando respuestas CSV");
        EXPECT_EQ(a.trabajo->estado.mensaje, c.nombre);
        esperar_trabajo(a);
        EXPECT_EQ(a.estado, c.estado);
        EXPECT_EQ(a.estado_es_error, c.error);
        EXPECT_TRUE(a.sin_guardar);
        EXPECT_EQ(a.proyecto.registros.filas.size(), c.filas);
        // The audit holds only failing rows, so it has one entry for B-2 and none for the valid
        // file.
        EXPECT_EQ(a.auditoria.size(), c.error ? 1u : 0u);
    }
    AppFormularios& a = lista();
    const planca::ProyectoVplc antes = a.proyecto;
    a.importar_respuestas_csv(raiz / "falta.csv");
    esperar_trabajo(a);
    EXPECT_TRUE(a.estado_es_error);
    // The file cannot be read, so neither rows nor fields may have changed.
    EXPECT_EQ(a.proyecto, antes);
}

TEST_F(PlancaTrabajos, SegundoTrabajoRechazadoYProgresoAcotado) {
    AppFormularios& a = lista();
    // A job whose channel the test feeds.
    auto [emisor, receptor] = velto::crear_canal<velto::MensajeTrabajo<ResultadoTrabajo>>();
    velto::Trabajo<ResultadoTrabajo> t;
    // The slot gets the receiving end while the test keeps the sender, so the job stays in
    // progress until the test ends it.
    t.receptor = std::move(receptor);
    t.estado.activo = true;
    a.trabajo = std::move(t);
    const planca::ProyectoVplc antes = a.proyecto;
    // An export, an opening and a hand-off all meet the occupied slot. Besides the message, no
    // dialog may open and no file may appear.
    a.exportar_tabla(raiz / "x.xlsx");
    a.abrir_ruta(dato_planca("solicitudes.csv"));
    a.enviar_a_programa("velto_tabro", "Velto Tabro");
    EXPECT_EQ(a.estado, "Espera a que termine la operación en curso.");
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_TRUE(dialogos->peticiones.empty());
    EXPECT_FALSE(fs::exists(raiz / "x.xlsx"));

    // Progress is limited to the range from 0 to 1: 1.7 becomes 1, -0.2 becomes 0, and 0.4 stays
    // as it is.
    for (const auto& [fraccion, esperado] :
         std::vector<std::pair<float, float>>{{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}}) {
        velto::enviar_progreso<ResultadoTrabajo>(emisor, "paso", fraccion);
        // False means that the job goes on; true, as below, that it has ended and the slot is
        // free.
        EXPECT_FALSE(a.atender_trabajo());
        ASSERT_TRUE(a.trabajo->estado.progreso);
        EXPECT_FLOAT_EQ(*a.trabajo->estado.progreso, esperado);
    }
    // A worker that ends without a result frees the slot, and says so.
    { auto suelto = std::move(emisor); }
    // The sender was moved into a block and destroyed there, so the channel closes without a final
    // message.
    EXPECT_TRUE(a.atender_trabajo());
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.estado, "La operación en segundo plano terminó sin resultado.");
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_EQ(a.proyecto, antes);
    // The freed slot must accept a new job.
    a.exportar_tabla(raiz / "x.csv");
    esperar_trabajo(a);
    EXPECT_TRUE(fs::exists(raiz / "x.csv"));
}

// A base table by its kind: a project's table, a workbook's first sheet (xlsx, xlsm, xls,
// ods), and delimited text for everything else, a binary workbook (.xlsb) included.
TEST_F(PlancaTrabajos, TablaExternaPorExtension) {
    struct Caso {
        const char* archivo;
        std::string esperado;  // the headers joined by "|", or the error
    };
    const std::string texto = "a|b";
    const std::string no_libro = "Error al procesar archivo Excel: el archivo no es un libro xlsx, xlsm, xlsb, xls ni ods";
    // All these files hold the same text, so the extension alone decides the outcome. Workbook
    // extensions reject it, the .vtbr fails as JSON at its first character, and the others, .json
    // and .xml included, read it as delimited text.
    const Caso casos[] = {
        {"d.csv", texto}, {"d.TSV", texto}, {"d.txt", texto}, {"d.json", texto}, {"d.xml", texto}, {"l.xlsb", texto},
        {"sin_extension", texto}, {"l.XLSX", no_libro}, {"l.xlsm", no_libro}, {"l.xls", no_libro}, {"l.Ods", no_libro},
        {"p.vtbr", "Error al procesar JSON: expected value at line 1 column 1"},
    };
    using Mensaje = velto::MensajeTrabajo<ResultadoTrabajo>;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.archivo);
        const fs::path ruta = escribir(c.archivo, "a,b\n1,2\n");
        auto [emisor, receptor] = velto::crear_canal<Mensaje>();
        // Runs the worker on the test's own thread. When it returns, its messages are already
        // queued, so the loop below can read until nothing is left without waiting.
        trabajo_leer_tabla_externa(ruta, emisor);
        emisor.cerrar();
        std::optional<ResultadoTrabajo> final;
        while (auto m = receptor.intentar_recibir()) {
            // Other messages, such as progress, are passed over; only the final one carries the
            // result.
            if (auto* fin = std::get_if<velto::FinTrabajo<ResultadoTrabajo>>(&*m)) final = std::move(fin->resultado);
        }
        ASSERT_TRUE(final);
        // The result must be of the external table kind, or std::get throws; a reading failure
        // travels inside it as the error text.
        const auto& tabla = std::get<ResultadoTrabajoFormulario::TablaExterna>(*final).resultado;
        std::string visto;
        if (!tabla) {
            visto = tabla.error();
        } else {
            // The separator is added only once there is text before it: "a" first, then "a|b".
            for (const std::string& e : tabla->encabezados) visto += (visto.empty() ? "" : "|") + e;
        }
        EXPECT_EQ(visto, c.esperado);
    }
}

}  // namespace
}  // namespace planca_ui::prueba
