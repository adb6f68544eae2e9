// The headless task mode: which argument names the task, the unknown id, and a run whose
// outcome is stored back into the catalogue file.
#include <gtest/gtest.h>

#include <sstream>

#include "carpeta_prueba.hpp"
#include "rivel_ui/modo_tarea.hpp"
#include "velto_rivel_core/programador.hpp"

namespace rivel_ui {
namespace {

namespace fs = std::filesystem;

// An empty optional means that the arguments ask for no task. A flag with nothing after it still
// counts as a request, with an empty id, and a bad hex id is kept as written but marked invalid.
TEST(TareaPedida, LaPrimeraBanderaCuentaYLaSiguienteEsElId) {
    struct Caso {
        std::vector<std::string> argumentos;
        std::optional<std::string> id;
        bool valida = true;
    };
    // The quotes and the line break would be awkward on a command line. Encoding them here and
    // expecting the same text back checks both directions of the hex form.
    const std::string hex = rivel::codificar_id_hex("tarea 'rara'\n");
    const std::vector<Caso> casos = {
        {{"velto_rivel"}, std::nullopt},
        {{"velto_rivel", "flujo.vrvl"}, std::nullopt},
        // Written in capitals it is a document path, not the flag.
        {{"velto_rivel", "--EJECUTAR-TAREA", "t1"}, std::nullopt},
        {{"velto_rivel", "--ejecutar-tarea=t1"}, std::nullopt},
        {{"velto_rivel", "--ejecutar-tarea", "t1"}, "t1"},
        {{"velto_rivel", "doc.vrvl", "--ejecutar-tarea", "t1", "--ejecutar-tarea", "t2"}, "t1"},
        {{"velto_rivel", "--ejecutar-tarea"}, ""},
        {{"--ejecutar-tarea", "velto_rivel"}, "velto_rivel"},
        {{"velto_rivel", "--ejecutar-tarea-hex", hex}, "tarea 'rara'\n"},
        {{"velto_rivel", "--ejecutar-tarea-hex", "7a", "--ejecutar-tarea", "t2"}, "z"},
        {{"velto_rivel", "--ejecutar-tarea-hex", "zz"}, "zz", false},
        {{"velto_rivel", "--ejecutar-tarea-hex", "abc"}, "abc", false},
    };
    for (const Caso& c : casos) {
        const auto pedida = tarea_pedida(c.argumentos);
        // This has to be a fatal check: past it, both optionals are known to be filled or empty
        // together, so the two dereferences below cannot meet an empty one.
        ASSERT_EQ(pedida.has_value(), c.id.has_value()) << c.argumentos.back();
        if (!pedida) continue;
        EXPECT_EQ(pedida->id, *c.id);
        EXPECT_EQ(pedida->valida, c.valida) << c.argumentos.back();
    }
}

// Each test gets its own user folder, and the catalogue path points inside it. The file does not
// exist until a test saves or writes it, which is itself one of the cases.
class ModoTarea : public ::testing::Test {
protected:
    velto::prueba::CarpetaUsuario carpeta{"rivel_modo_tarea"};
    // Built from carpeta, so it must stay declared after it: members are initialised in
    // declaration order.
    fs::path catalogo = carpeta.raiz() / "appdata" / "tareas_rivel.json";

    // Runs one task and returns the process exit code. The stream is emptied first, so the text
    // checked afterwards belongs to this run alone. By default the request is valid and does not
    // come from the scheduler.
    int correr(std::string id, bool valida = true, bool desde_programador = false) {
        salida.str("");
        return ejecutar_tarea_sin_ventana({std::move(id), valida, desde_programador}, catalogo, salida);
    }
    std::ostringstream salida;
};

TEST_F(ModoTarea, UnIdDesconocidoNoTocaElCatalogo) {
    // With no catalogue file the sample catalogue is looked in, and nothing is written.
    EXPECT_EQ(correr("nope"), 1);
    EXPECT_EQ(salida.str(), "No se encontró la tarea programada 'nope'.\n");
    EXPECT_FALSE(fs::exists(catalogo));

    // The second half repeats the check with a real file that holds one task, "diaria".
    rivel::CatalogoTareasRivel c;
    c.tareas.push_back(rivel::TareaProgramadaRivel::nueva());
    c.tareas.back().id = "diaria";
    ASSERT_TRUE(c.guardar(catalogo));
    // The raw bytes are kept rather than the parsed tasks, so even a rewrite with equal content
    // but another layout would be noticed.
    const std::string antes = velto::prueba::leer_archivo(catalogo);
    // The three ids miss for different reasons: an empty one, one that differs from "diaria" in
    // case alone, and one whose hex could not be decoded. All give exit code 1 and the same
    // message with the id as it was received.
    for (const auto& [id, valida] : std::vector<std::pair<std::string, bool>>{{"", true}, {"DIARIA", true}, {"zz", false}}) {
        EXPECT_EQ(correr(id, valida), 1);
        EXPECT_EQ(salida.str(), "No se encontró la tarea programada '" + id + "'.\n");
    }
    EXPECT_EQ(velto::prueba::leer_archivo(catalogo), antes);
}

TEST_F(ModoTarea, UnaEjecucionFallidaGuardaSuResultadoEnLaPrimeraTareaDelId) {
    rivel::CatalogoTareasRivel c;
    for (int i = 0; i < 3; ++i) {
        c.tareas.push_back(rivel::TareaProgramadaRivel::nueva());
        // Tasks 0 and 2 share the id "doble" with "otra" between them, so the test can tell the
        // first match from the last one and from the neighbour.
        c.tareas.back().id = i == 1 ? "otra" : "doble";
        // Switched off, it still runs when asked by name.
        c.tareas.back().activa = false;
        c.tareas.back().nombre = "Tarea " + std::to_string(i);
        // With no input path the run has no data and fails, which is the outcome this test needs
        // to see stored.
        c.tareas.back().ruta_datos_entrada = "";
        c.tareas.back().ultimo_archivo_generado = "/previo.xlsx";
    }
    ASSERT_TRUE(c.guardar(catalogo));

    EXPECT_EQ(correr("doble"), 1);
    const rivel::CatalogoTareasRivel leido = rivel::CatalogoTareasRivel::cargar(catalogo);
    ASSERT_EQ(leido.tareas.size(), 3u);
    const rivel::TareaProgramadaRivel& corrida = leido.tareas[0];
    // Both fields are dereferenced below, so the test must stop here if the run did not fill them
    // in.
    ASSERT_TRUE(corrida.ultimo_resultado);
    ASSERT_TRUE(corrida.ultima_ejecucion);
    EXPECT_TRUE(corrida.ultima_ejecucion->ends_with(" UTC")) << *corrida.ultima_ejecucion;
    // The message goes to the error stream and into the task; a failed run keeps the last file.
    EXPECT_EQ(salida.str(), *corrida.ultimo_resultado + "\n");
    EXPECT_EQ(corrida.ultimo_archivo_generado, std::optional<std::string>("/previo.xlsx"));
    EXPECT_FALSE(corrida.activa);
    // Only the first task of that id ran; the others are as they were.
    EXPECT_EQ(leido.tareas[1], c.tareas[1]);
    // Whole-task comparison with the catalogue in memory: task 2 has the same id as the one that
    // ran, and a result or a time written to it as well would make the two differ.
    EXPECT_EQ(leido.tareas[2], c.tareas[2]);
}

// Being switched off stops a scheduled run but not one asked for by hand. The difference travels
// in desde_programador, which the hex flag sets here and correr leaves false.
TEST_F(ModoTarea, CronNoCorreUnaTareaApagada) {
    rivel::CatalogoTareasRivel c;
    c.tareas.push_back(rivel::TareaProgramadaRivel::nueva());
    c.tareas.back().id = "apagada";
    c.tareas.back().activa = false;
    ASSERT_TRUE(c.guardar(catalogo));
    const std::string antes = velto::prueba::leer_archivo(catalogo);
    const auto pedida = tarea_pedida(std::vector<std::string>{"velto_rivel", "--ejecutar-tarea-hex",
                                                              rivel::codificar_id_hex("apagada")});
    ASSERT_TRUE(pedida && pedida->desde_programador);
    salida.str("");
    // A skipped task is not an error: the exit code is 0, nothing is printed and the file keeps
    // its bytes, so no result or time is recorded either.
    EXPECT_EQ(ejecutar_tarea_sin_ventana(*pedida, catalogo, salida), 0);
    EXPECT_EQ(salida.str(), "");
    EXPECT_EQ(velto::prueba::leer_archivo(catalogo), antes);
    // Switched on again, the same line runs it (and fails here for want of data).
    c.tareas.back().activa = true;
    ASSERT_TRUE(c.guardar(catalogo));
    // The request is the one parsed earlier. The switch is read from the catalogue at each run, so
    // saving the task as active is enough to change the outcome from 0 to 1.
    EXPECT_EQ(ejecutar_tarea_sin_ventana(*pedida, catalogo, salida), 1);
}

TEST_F(ModoTarea, UnCatalogoIlegibleNoSeSobrescribe) {
    // The JSON is cut off inside the task list, so it cannot be parsed. Storing the outcome at
    // this point would replace whatever the user could still recover from the file.
    velto::prueba::escribir_archivo(catalogo, "{\"version\": 1, \"tareas\": [");
    // The sample catalogue stands in; its task runs, and the user's file stays as it was.
    const std::string id = rivel::CatalogoTareasRivel::de_ejemplo().tareas.front().id;
    // The exit code alone would not prove that the sample task was found, as an unknown id gives 1
    // as well. The id is therefore taken from the sample catalogue itself.
    EXPECT_EQ(correr(id), 1);
    EXPECT_FALSE(salida.str().empty());
    EXPECT_EQ(velto::prueba::leer_archivo(catalogo), "{\"version\": 1, \"tareas\": [");
}

TEST_F(ModoTarea, UnaEjecucionCorrectaNoEscribeNadaYTerminaEnCero) {
    const fs::path datos = carpeta.raiz() / "data" / "ventas.csv";
    // Two data rows under a header. The stored message counts 2 rows, so the header is left out
    // and the row with quantity 0 is kept.
    velto::prueba::escribir_archivo(datos, "Sucursal,Cantidad\nNorte,5\nSur,0\n");
    rivel::CatalogoTareasRivel c;
    c.tareas.push_back(rivel::TareaProgramadaRivel::nueva());
    c.tareas.back().id = "t1";
    c.tareas.back().ruta_datos_entrada = datos.string();
    c.tareas.back().vincular_dossa = false;
    c.tareas.back().carpeta_salida = (carpeta.raiz() / "salida").string();
    c.tareas.back().nombre_base_salida = "Cierre diario";
    ASSERT_TRUE(c.guardar(catalogo));
    EXPECT_EQ(correr("t1"), 0);
    EXPECT_EQ(salida.str(), "");
    // Read back from disk, since the run works on the file and leaves the catalogue in this test's
    // memory as it was saved.
    const rivel::TareaProgramadaRivel t = rivel::CatalogoTareasRivel::cargar(catalogo).tareas.front();
    ASSERT_TRUE(t.ultimo_archivo_generado);
    EXPECT_TRUE(fs::exists(*t.ultimo_archivo_generado));
    // The space in "Cierre diario" becomes an underscore, and a further part follows the base
    // name. That part is not fixed here, so just the prefix is compared.
    EXPECT_TRUE(fs::path(*t.ultimo_archivo_generado).filename().string().starts_with("Cierre_diario_"));
    EXPECT_EQ(t.ultimo_resultado, std::optional<std::string>("Flujo ejecutado y exportado a Excel (2 filas)."));
}

}  // namespace
}  // namespace rivel_ui
