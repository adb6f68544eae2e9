// The "Programador y Reportes" tab and the batch tab's folders: the task list (numbering,
// deletion, selection), the editor's requests (take the open flow and data, crontab
// through its fake, run now as a job), the dialogs' answers and the small controls.
#include <imgui.h>
#include <imgui_internal.h>

#include <set>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "ui/vista_programador.hpp"
#include "velto_rivel_core/demo.hpp"
#include "velto_ui_common/arnes.hpp"

namespace rivel_ui::prueba {
namespace {

using Solicitudes = SolicitudesProgramador;

// Exercises the scheduler through the app's own actions and through request structs like those the
// editor fills in, with a fake crontab and a catalogue file on disk. An action changes the task
// list in memory, saves the catalogue and, where needed, rewrites the crontab; the tests compare
// these places with one another. Tasks are told apart by id, and the crontab tag derived from that
// id decides which line belongs to which task, so several tests turn on ids that collide.
class RivelProgramador : public EntornoRivel {
protected:
    AppFlujos& lista() {
        AppFlujos& a = crear();
        a.splash.activo = false;
        return a;
    }
    std::vector<std::string> ids(const AppFlujos& a) const {
        std::vector<std::string> r;
        for (const auto& t : a.catalogo_tareas.tareas) r.push_back(t.id);
        return r;
    }
    // Loads the catalogue file afresh instead of asking the app, so a change that was never saved
    // shows up as a difference from ids().
    std::vector<std::string> ids_en_disco() const {
        std::vector<std::string> r;
        for (const auto& t : rivel::CatalogoTareasRivel::cargar(ruta_catalogo()).tareas) r.push_back(t.id);
        return r;
    }
};

TEST_F(RivelProgramador, NuevaTareaNuncaRepiteLaLineaDeOtra) {
    AppFlujos& a = lista();
    a.nueva_tarea();
    a.nueva_tarea();
    EXPECT_EQ(ids(a), (std::vector<std::string>{"cierre_diario_vudiv_velto", "tarea_velto_2", "tarea_velto_3"}));
    EXPECT_EQ(a.catalogo_tareas.tareas.back().nombre, "Tarea Automatizada #3");
    // After deleting the second, three tasks again: the count gives 3, which is taken.
    a.seleccionar_tarea(1);
    a.eliminar_tarea();
    a.nueva_tarea();
    // Two tasks were left, so the first candidate was 3; it was taken and the search moved on to
    // 4. The visible name takes the same number as the id.
    EXPECT_EQ(ids(a), (std::vector<std::string>{"cierre_diario_vudiv_velto", "tarea_velto_3", "tarea_velto_4"}));
    EXPECT_EQ(a.tarea_seleccionada, 2U);
    EXPECT_EQ(a.catalogo_tareas.tareas.back().nombre, "Tarea Automatizada #4");
    // An id written otherwise that gives the same crontab tag is taken too.
    a.catalogo_tareas.tareas[0].id = "tarea velto 4";
    // With three tasks the search starts at 4, which is taken. A space and an underscore give the
    // same tag but a hyphen does not, so "tarea-velto-5" leaves 5 free. The next call starts at 5,
    // now taken, and ends at 6.
    a.catalogo_tareas.tareas[1].id = "tarea-velto-5";
    a.nueva_tarea();
    EXPECT_EQ(a.catalogo_tareas.tareas.back().id, "tarea_velto_5");
    a.nueva_tarea();
    EXPECT_EQ(a.catalogo_tareas.tareas.back().id, "tarea_velto_6");
    std::set<std::string> lineas;
    for (const auto& t : a.catalogo_tareas.tareas) lineas.insert(rivel::nombre_tarea_windows(t.id));
    // Five tasks but four tags: the renamed "tarea velto 4" shares its tag with "tarea_velto_4".
    // The ids handed out by the app add no further clash.
    EXPECT_EQ(lineas.size(), 4U);
    // Every change is on disk at once.
    EXPECT_EQ(ids_en_disco(), ids(a));
}

TEST_F(RivelProgramador, EliminarSeleccionaLaSiguienteYQuitaSuLineaDeCron) {
    AppFlujos& a = lista();
    a.eliminar_tarea();  // the last task is never deleted
    EXPECT_EQ(a.catalogo_tareas.tareas.size(), 1U);
    a.nueva_tarea();
    a.nueva_tarea();
    // The second task registered: deleting it takes its line away, another user's line stays.
    crontab.tabla = "0 1 * * * /usr/bin/copia\n";
    a.seleccionar_tarea(1);
    // Only the named request is set; the others keep their defaults, so one call runs one action.
    a.aplicar_solicitudes_programador({.registrar = true});
    ASSERT_NE(crontab.tabla->find("VeltoRivel_tarea_velto_2"), std::string::npos);
    // An answer about the deleted task would be wrong for the next one selected, so deletion has
    // to clear it.
    a.estado_windows = "algo";
    a.eliminar_tarea();
    // Compared whole, newline included: the other line must come back exactly as it was.
    EXPECT_EQ(*crontab.tabla, "0 1 * * * /usr/bin/copia\n");
    EXPECT_EQ(a.mensaje_estado, "Tarea 'VudivVelto\\VeltoRivel_tarea_velto_2' eliminada de cron.");
    EXPECT_FALSE(a.estado_windows);
    // The index stays at 1 and the task after the deleted one has moved into that place.
    EXPECT_EQ(a.tarea_seleccionada, 1U);
    EXPECT_EQ(a.catalogo_tareas.tareas[1].id, "tarea_velto_3");
    // Deleting the selected last one selects the new last; an index past the end is clamped.
    a.eliminar_tarea();
    EXPECT_EQ(a.tarea_seleccionada, 0U);
    a.tarea_seleccionada = 7;
    // Asking for the current task also repairs the stored index: 7 with a single task becomes 0,
    // as the next check shows.
    EXPECT_EQ(a.tarea_actual(), &a.catalogo_tareas.tareas[0]);
    EXPECT_EQ(a.tarea_seleccionada, 0U);
    // A line two tasks answer to (from an older catalogue) stays while one of them is left.
    a.catalogo_tareas.tareas.push_back(a.catalogo_tareas.tareas[0]);
    // The two copies have the same id and so the same tag; registering the selected one writes the
    // line that both answer to.
    a.aplicar_solicitudes_programador({.registrar = true});
    const std::string con_linea = *crontab.tabla;
    a.eliminar_tarea();
    // Had the deletion looked only at the deleted task's tag, the surviving copy would have lost
    // its schedule.
    EXPECT_EQ(*crontab.tabla, con_linea);
}

TEST_F(RivelProgramador, RegistrarConsultarYQuitarDeCron) {
    AppFlujos& a = lista();
    const std::string id = a.catalogo_tareas.tareas[0].id;
    const std::string linea = rivel::nombre_tarea_windows(id);
    struct Paso {
        Solicitudes solicitud;
        bool falla_crontab;
        std::optional<std::string> estado;  // "LINEA": the task's crontab line
        std::string mensaje;                // empty: the status line is not touched
    };
    // The steps run in order against one fake crontab, so each depends on the table the previous
    // ones left: asking finds nothing before registering and the line after it. The fourth step
    // fails while the line exists, which must clear the shown state without touching the status
    // message.
    const std::vector<Paso> pasos = {
        {{.consultar = true}, false, "No registrada aún en cron (crontab).", ""},
        {{.registrar = true}, false, "Tarea '" + linea + "' registrada en cron (crontab).", "same"},
        {{.consultar = true}, false, "LINEA", ""},
        {{.consultar = true}, true, std::nullopt, ""},
        {{.quitar = true}, false, "Tarea '" + linea + "' eliminada de cron.", "same"},
        {{.registrar = true}, true, "No se pudo ejecutar crontab: No such file or directory", "same"},
    };
    for (const Paso& p : pasos) {
        // Set on every pass, so a failure in one step does not carry over into the next.
        crontab.falla_al_iniciar = p.falla_crontab;
        // A marker in both fields tells an untouched value from one that was cleared or rewritten.
        a.mensaje_estado = "antes";
        a.estado_windows = "antes";
        a.aplicar_solicitudes_programador(p.solicitud);
        std::optional<std::string> esperado = p.estado;
        if (esperado == "LINEA") {
            esperado = crontab.tabla.value_or("");
            // The task's line is the only one in the table, so the table without its final newline
            // is the line as the app shows it.
            esperado->pop_back();
        }
        EXPECT_EQ(a.estado_windows, esperado);
        // Only whether the message is empty matters here: any text means that the status line must
        // repeat the state shown.
        EXPECT_EQ(a.mensaje_estado, p.mensaje.empty() ? std::string("antes") : *esperado);
    }
    // Every call went to the fake.
    EXPECT_FALSE(crontab.llamadas.empty());
}

TEST_F(RivelProgramador, UsarFlujoYDatosActuales) {
    struct Caso {
        bool con_rutas;
        std::string datos;
        std::optional<std::string> flujo;
    };
    // The first case's strings are placeholders, replaced below by paths under the test's folder.
    // The second has nothing open, so the task must keep the paths it already had.
    for (const Caso& c : {Caso{true, "", ""}, Caso{false, "previo.csv", "previo.vrvl"}}) {
        AppFlujos& a = lista();
        rivel::TareaProgramadaRivel& t = a.catalogo_tareas.tareas[0];
        // Both passes start from the same old paths: the first must overwrite them and the second
        // must preserve them.
        t.ruta_datos_entrada = "previo.csv";
        t.ruta_flujo_vrvl = "previo.vrvl";
        a.flujo.nombre = "Cierre";
        std::string datos = c.datos;
        std::optional<std::string> flujo = c.flujo;
        if (c.con_rutas) {
            a.ruta_datos = raiz / "ventas.csv";
            a.ruta_flujo = raiz / "cierre.vrvl";
            datos = (raiz / "ventas.csv").string();
            flujo = (raiz / "cierre.vrvl").string();
        }
        a.aplicar_solicitudes_programador({.usar_actual = true});
        EXPECT_EQ(a.mensaje_estado, "Flujo y origen actuales vinculados a la tarea seleccionada.");
        // Read back from disk, which also proves that linking saves the catalogue without a
        // separate step.
        const rivel::TareaProgramadaRivel guardada = rivel::CatalogoTareasRivel::cargar(ruta_catalogo()).tareas[0];
        EXPECT_EQ(guardada.nombre, "Tarea — Cierre");
        // Stored absolute: the relative leftovers are made absolute by the save.
        if (c.con_rutas) {
            EXPECT_EQ(guardada.ruta_datos_entrada, datos);
            EXPECT_EQ(guardada.ruta_flujo_vrvl, flujo);
        } else {
            // Only the ending is compared, because what the save puts in front of it depends on
            // the working directory.
            EXPECT_TRUE(guardada.ruta_datos_entrada.ends_with("previo.csv"));
            EXPECT_TRUE(guardada.ruta_flujo_vrvl->ends_with("previo.vrvl"));
        }
    }
}

TEST_F(RivelProgramador, EjecutarAhoraCorreComoTrabajoYGuardaLaBitacora) {
    AppFlujos& a = lista();
    a.tabla_entrada = rivel::tabla_demo_basica();
    a.flujo = rivel::flujo_demo_basico();
    rivel::TareaProgramadaRivel& t = a.catalogo_tareas.tareas[0];
    // With neither a data file nor a flow file named in the task, the run has to succeed on the
    // table and flow open in the app.
    t.ruta_datos_entrada.clear();
    t.ruta_flujo_vrvl.reset();
    t.vincular_dossa = false;
    t.generar_borrador_eml = false;
    t.carpeta_salida = (raiz / "reportes").string();
    a.aplicar_solicitudes_programador({.ejecutar = true});
    // Applying the request only starts the job. The result is read after waiting for it, since
    // before that there may be none.
    ASSERT_TRUE(a.trabajo);
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado_tarea);
    EXPECT_TRUE(a.resultado_tarea->exito) << a.resultado_tarea->mensaje;
    EXPECT_EQ(a.mensaje_estado, a.resultado_tarea->mensaje);
    ASSERT_TRUE(a.resultado_tarea->archivo_generado);
    EXPECT_TRUE(fs::exists(*a.resultado_tarea->archivo_generado));
    // The outcome has to reach the saved catalogue as well, so that the log survives closing the
    // app.
    const rivel::TareaProgramadaRivel guardada = rivel::CatalogoTareasRivel::cargar(ruta_catalogo()).tareas[0];
    EXPECT_TRUE(guardada.ultima_ejecucion);
    EXPECT_EQ(guardada.ultimo_resultado, a.resultado_tarea->mensaje);
    EXPECT_EQ(guardada.ultimo_archivo_generado, a.resultado_tarea->archivo_generado);
}

TEST_F(RivelProgramador, RespuestasDeLosDialogos) {
    struct Caso {
        // Each case names one dialog, the answer it receives and a reader for the single field
        // checked afterwards, which lets one dialog appear several times to check its different
        // effects.
        DialogoProgramador dialogo;
        std::optional<std::string> salida_lote_previa;
        std::optional<fs::path> respuesta;
        std::function<std::string(const AppFlujos&)> leer;
        std::string esperado;  // "R": the answer; "R/x": the answer joined with x
    };
    auto entrada = [](const AppFlujos& a) { return a.opciones_lote.carpeta_entrada.string(); };
    auto salida = [](const AppFlujos& a) { return a.opciones_lote.carpeta_salida.string(); };
    auto flujo = [](const AppFlujos& a) { return a.catalogo_tareas.tareas[0].ruta_flujo_vrvl.value_or("-"); };
    auto respaldo = [](const AppFlujos& a) { return a.catalogo_tareas.tareas[0].carpeta_respaldo.value_or("-"); };
    // Choosing the input folder also proposes an output folder inside it, "salida_velto", but only
    // while no output is set: "/otra" stays. A cancelled dialog leaves its field as it was. "DIR"
    // only marks that an answer is given; the real path is built in the loop.
    const std::vector<Caso> casos = {
        {DialogoProgramador::CarpetaEntradaLote, std::nullopt, "DIR", entrada, "R"},
        {DialogoProgramador::CarpetaEntradaLote, std::nullopt, "DIR", salida, "R/salida_velto"},
        {DialogoProgramador::CarpetaEntradaLote, "/otra", "DIR", salida, "/otra"},
        {DialogoProgramador::CarpetaEntradaLote, std::nullopt, std::nullopt, entrada, ""},
        {DialogoProgramador::CarpetaSalidaLote, "/otra", "DIR", salida, "R"},
        {DialogoProgramador::FlujoTarea, std::nullopt, "DIR", flujo, "R"},
        {DialogoProgramador::FlujoTarea, std::nullopt, std::nullopt, flujo, "-"},
        {DialogoProgramador::RespaldoTarea, std::nullopt, "DIR", respaldo, "R"},
    };
    for (const Caso& c : casos) {
        AppFlujos& a = lista();
        // Cleared on every pass, so the cancelled flow dialog is seen to leave "-" and not a path
        // stored by an earlier case.
        a.catalogo_tareas.tareas[0].ruta_flujo_vrvl.reset();
        if (c.salida_lote_previa) a.opciones_lote.carpeta_salida = *c.salida_lote_previa;
        const fs::path elegida = raiz / "elegida";
        // The answer has to be in place before the dialog is requested and attended.
        responder(c.respuesta ? std::optional<fs::path>(elegida) : std::nullopt);
        a.pedir_dialogo_programador(c.dialogo);
        a.atender_dialogos();
        std::string esperado = c.esperado;
        if (esperado == "R") esperado = elegida.string();
        // Dropping the two characters "R/" leaves the part to join: "R/salida_velto" becomes the
        // chosen folder followed by "salida_velto".
        if (esperado.starts_with("R/")) esperado = (elegida / esperado.substr(2)).string();
        EXPECT_EQ(c.leer(*app), esperado) << static_cast<int>(c.dialogo);
    }
    // The last case asked for the backup folder, so the last recorded request carries that
    // dialog's title.
    EXPECT_EQ(dialogos->peticiones.back().titulo, "Carpeta de respaldo adicional");
    EXPECT_EQ(rivel::CatalogoTareasRivel::cargar(ruta_catalogo()).tareas[0].carpeta_respaldo, (raiz / "elegida").string());
}

TEST_F(RivelProgramador, LoteSinCarpetaDeEntradaDiceSuError) {
    AppFlujos& a = lista();
    a.opciones_lote.carpeta_entrada.clear();
    // A missing folder does not stop the job from starting; the failure is found inside it.
    a.procesar_carpeta_en_segundo_plano();
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado_lote);
    // The error arrives as the message of a single file entry, so a view that lists files can show
    // it without a special case.
    ASSERT_EQ(a.resultado_lote->archivos.size(), 1U);
    EXPECT_EQ(a.resultado_lote->archivos[0].mensaje, "La carpeta de entrada no existe o no es un directorio válido.");
}

// The small controls drawn alone in a window and clicked.
class RivelControlesTarea : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no ImGui state passes from one test to the
    // other.
    velto::ArnesImGui arnes{ImVec2(900.0f, 300.0f)};
};

TEST_F(RivelControlesTarea, RegistrarSoloSinFrecuenciaManual) {
    for (rivel::FrecuenciaTarea f : {rivel::FrecuenciaTarea::Manual, rivel::FrecuenciaTarea::Diaria}) {
        rivel::TareaProgramadaRivel t = rivel::TareaProgramadaRivel::nueva();
        t.frecuencia = f;
        bool registrar = false;
        // Made anew on each pass, because its callback refers to this pass's task and flag. Both
        // are declared before it and so outlive it.
        velto::prueba::Clicador clicador(arnes, [&] {
            velto::en_ventana_completa([&] { boton_registrar_windows(t, registrar); });
        });
        // The window exists for ImGui only once a frame has been drawn, and the id lookup below
        // needs it.
        clicador.cuadro();
        const ImGuiWindow* w = velto::prueba::ventana_llamada("##arnes");
        ASSERT_NE(w, nullptr);
        // Clicked in both cases: the greyed one does not answer.
        EXPECT_TRUE(clicador.pulsar("##arnes", velto::prueba::id_en(w, "Registrar en cron (crontab)")));
        EXPECT_EQ(registrar, f != rivel::FrecuenciaTarea::Manual);
    }
}

TEST_F(RivelControlesTarea, BorradorEmlOcultaYConservaLosTextos) {
    rivel::TareaProgramadaRivel t = rivel::TareaProgramadaRivel::nueva();
    t.generar_borrador_eml = true;
    t.correo_destino = "a@b.mx";
    t.correo_asunto.clear();
    bool modificado = false;
    velto::prueba::Clicador clicador(arnes, [&] {
        velto::en_ventana_completa([&] { opciones_borrador_eml(t, modificado); });
    });
    clicador.cuadro();
    const ImGuiWindow* w = velto::prueba::ventana_llamada("##arnes");
    // Ids are hashes of the labels within the window, so they stay valid while the field they name
    // is hidden.
    const ImGuiID casilla = velto::prueba::id_en(w, "Generar borrador listo .eml (Outlook / Thunderbird)");
    const ImGuiID para = velto::prueba::id_en(w, "##prog_correo_para");
    EXPECT_TRUE(clicador.buscar("##arnes", para));
    ASSERT_TRUE(clicador.pulsar("##arnes", casilla));
    EXPECT_FALSE(t.generar_borrador_eml);
    EXPECT_TRUE(modificado);
    // Unticking the box removes the recipient field from the panel but must not empty the value,
    // which is checked once it is ticked again.
    EXPECT_FALSE(clicador.buscar("##arnes", para));
    ASSERT_TRUE(clicador.pulsar("##arnes", casilla));
    EXPECT_EQ(t.correo_destino, "a@b.mx");
    // Typing in "Asunto:" marks the task changed at the first character.
    modificado = false;
    // The click gives the field focus; the character sent next goes to whichever input has it.
    ASSERT_TRUE(clicador.pulsar("##arnes", velto::prueba::id_en(w, "##prog_correo_asunto")));
    arnes.caracter('x');
    clicador.cuadro();
    // The subject was emptied at the start, so the typed character is its whole content.
    EXPECT_EQ(t.correo_asunto, "x");
    EXPECT_TRUE(modificado);
}

}  // namespace
}  // namespace rivel_ui::prueba

namespace rivel_ui::prueba {
namespace {

// The editor's field sections drawn alone in a window.
class RivelEditorTarea : public EntornoRivel {
protected:
    // The base is set up first, then the app is created, because the drawing callback dereferences
    // it on every frame.
    void SetUp() override {
        EntornoRivel::SetUp();
        crear();
    }
    // The callback reaches the task, the requests and the counter through the fixture itself, so
    // the returned clicker stays usable for the whole test and sees changes the test makes
    // directly to the task.
    velto::prueba::Clicador clicador() {
        return velto::prueba::Clicador(
            arnes,
            [&] {
                velto::en_ventana_completa([&] {
                    // Emptied before each drawing; otherwise one change would be counted again on
                    // every later frame.
                    solicitudes = {};
                    secciones_editor_tarea(*app, tarea, solicitudes, paleta);
                    // A true flag adds one, so this counts the drawings that reported a change,
                    // not the edits made.
                    cambios += solicitudes.modificado;
                });
            },
            velto::prueba::Barrido{6.0f, 4.0f, 30.0f, 8.0f});
    }
    // The fields sit inside a section's grid, whose name is part of their id; without it the hash
    // would match no item.
    ImGuiID id_en_rejilla(const char* rejilla, const char* etiqueta) {
        return velto::prueba::id_en(velto::prueba::ventana_llamada("##arnes"), etiqueta, {rejilla});
    }
    // Sends text to the focused field and draws one frame so that the field takes it in. The cast
    // keeps bytes above 127 from turning negative where char is signed.
    void escribir(velto::prueba::Clicador& c, const std::string& texto) {
        for (char letra : texto) arnes.caracter(static_cast<unsigned char>(letra));
        c.cuadro();
    }

    velto::ArnesImGui arnes{ImVec2(1280.0f, 900.0f)};
    velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    rivel::TareaProgramadaRivel tarea = rivel::TareaProgramadaRivel::nueva();
    SolicitudesProgramador solicitudes;
    int cambios = 0;
};

TEST_F(RivelEditorTarea, RutasDeDatosYDeFlujo) {
    tarea.ruta_datos_entrada.clear();
    tarea.ruta_flujo_vrvl.reset();
    auto c = clicador();
    c.cuadro();
    // The data path is kept exactly as typed.
    ASSERT_TRUE(c.pulsar("##arnes", id_en_rejilla("##prog_datos", "##prog_datos_ruta")));
    escribir(c, " a.csv ");
    EXPECT_EQ(tarea.ruta_datos_entrada, " a.csv ");
    // Only more than zero is required, as the number of frames that report a change is not fixed.
    EXPECT_GT(cambios, 0);
    // The flow path trimmed; blanks only store none.
    ASSERT_TRUE(c.pulsar("##arnes", id_en_rejilla("##prog_datos", "##prog_flujo_ruta")));
    escribir(c, " f.vrvl ");
    // The blanks around the name are dropped, unlike in the data path above, which keeps both of
    // its own.
    EXPECT_EQ(tarea.ruta_flujo_vrvl, std::optional<std::string>("f.vrvl"));
    const ImGuiID limpiar = id_en_rejilla("##prog_datos", "Limpiar##prog_flujo");
    ASSERT_TRUE(c.pulsar("##arnes", limpiar));
    EXPECT_FALSE(tarea.ruta_flujo_vrvl);
    // The clear button exists only while there is a flow path to clear.
    EXPECT_FALSE(c.buscar("##arnes", limpiar));
    ASSERT_TRUE(c.pulsar("##arnes", id_en_rejilla("##prog_datos", "##prog_flujo_ruta")));
    escribir(c, "   ");
    // Three blanks are trimmed to nothing and stored as no value, not as an empty path.
    EXPECT_FALSE(tarea.ruta_flujo_vrvl);
}

TEST_F(RivelEditorTarea, DiaSemanalDesconocidoNoCambiaSinElegir) {
    tarea.frecuencia = rivel::FrecuenciaTarea::Semanal;
    tarea.dia_semana = "mon";
    auto c = clicador();
    // Several frames without input: drawing alone must neither replace the stored "mon" nor report
    // a change.
    for (int i = 0; i < 3; ++i) c.cuadro();
    EXPECT_EQ(tarea.dia_semana, "mon");
    EXPECT_EQ(cambios, 0);
    // The report rows hide with the report off, keeping their values.
    tarea.vincular_dossa = false;
    tarea.titulo_reporte = "T";
    c.cuadro();
    EXPECT_FALSE(c.buscar("##arnes", id_en_rejilla("##prog_reporte", "##prog_titulo")));
    EXPECT_EQ(tarea.titulo_reporte, "T");
    tarea.vincular_dossa = true;
    // The test switched the rows back on itself, without a click, so the clicker is made to start
    // its search over on the new layout.
    c.olvidar();
    EXPECT_TRUE(c.buscar("##arnes", id_en_rejilla("##prog_reporte", "##prog_titulo")));
}

}  // namespace
}  // namespace rivel_ui::prueba

namespace rivel_ui::prueba {
namespace {

class RivelBitacora : public EntornoRivel {};

TEST_F(RivelBitacora, AbreLoQueProdujoLaTarea) {
    AppFlujos& a = crear();
    rivel::TareaProgramadaRivel t = rivel::TareaProgramadaRivel::nueva();
    // The task and the result are filled in by hand and nothing is run: the buttons depend only on
    // these stored values, and the paths they open are recorded in a list.
    t.ultima_ejecucion = "2026-03-14 08:30:05 UTC";
    t.ultimo_archivo_generado = (raiz / "salida" / "reporte.pdf").string();
    a.resultado_tarea = rivel::ResultadoEjecucionTarea{};
    a.resultado_tarea->borrador_eml = (raiz / "salida" / "correo.eml").string();
    velto::ArnesImGui arnes(ImVec2(1000.0f, 300.0f));
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    velto::prueba::Clicador c(arnes, [&] {
        // A new request struct for each drawing, applied at once, so a click is acted on in its
        // own frame and not repeated in the next.
        SolicitudesProgramador s;
        velto::en_ventana_completa([&] { bitacora_tarea(a, t, s, paleta); });
        a.aplicar_solicitudes_programador(s);
    });
    c.cuadro();
    const ImGuiWindow* w = velto::prueba::ventana_llamada("##arnes");
    for (const char* boton : {"Abrir reporte generado", "Abrir carpeta de salida", "Abrir correo .eml"}) {
        ASSERT_TRUE(c.pulsar("##arnes", velto::prueba::id_en(w, boton))) << boton;
    }
    // The order follows the clicks. The middle entry is the folder that holds the report.
    EXPECT_EQ(abiertos, (std::vector<fs::path>{raiz / "salida" / "reporte.pdf", raiz / "salida",
                                               raiz / "salida" / "correo.eml"}));
    // A task that never ran offers nothing to open.
    t = rivel::TareaProgramadaRivel::nueva();
    // The mail path comes from the last result and not from the task, so both are reset to
    // represent a task that never ran.
    a.resultado_tarea.reset();
    c.olvidar();
    EXPECT_FALSE(c.buscar("##arnes", velto::prueba::id_en(w, "Abrir reporte generado")));
}

}  // namespace
}  // namespace rivel_ui::prueba

namespace rivel_ui::prueba {
namespace {

class RivelListaTareas : public EntornoRivel {};

TEST_F(RivelListaTareas, TarjetaSeleccionaYEliminarSoloConDosOMas) {
    AppFlujos& a = crear();
    a.splash.activo = false;
    a.mostrar_bienvenida = false;
    // The whole app is drawn here, so the splash and welcome screens are off and this tab is
    // chosen before the first frame.
    a.pestana = Pestana::Programador;
    velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    velto::prueba::Clicador c(arnes, [&] { a.actualizar(arnes.ventana); }, velto::prueba::Barrido{6.0f, 4.0f, 30.0f, 8.0f});
    c.cuadro();
    const ImGuiWindow* panel = velto::prueba::ventana_llamada("##prog_panel_lista");
    ASSERT_NE(panel, nullptr);
    const ImGuiID eliminar = velto::prueba::id_en(panel, "Eliminar");
    // With a single task the delete button is absent, matching the app's refusal to delete the
    // last one.
    EXPECT_FALSE(c.buscar("##prog_panel_lista", eliminar));
    a.nueva_tarea();
    c.olvidar();
    EXPECT_TRUE(c.buscar("##prog_panel_lista", eliminar));
    // A click on the first card selects it and forgets the crontab answer shown.
    a.estado_windows = "No registrada aún en cron (crontab).";
    // Creating a task selected it. If the first were already selected, the click on its card would
    // prove nothing.
    ASSERT_EQ(a.tarea_seleccionada, 1U);
    c.cuadro();
    const ImGuiWindow* lista = velto::prueba::ventana_llamada("##prog_lista");
    ASSERT_NE(lista, nullptr);
    // The cards share one label and are told apart by their position, pushed as an id scope; 0 is
    // the first task.
    ASSERT_TRUE(c.pulsar("##prog_lista", velto::prueba::id_en(lista, "##tarea", {0})));
    EXPECT_EQ(a.tarea_seleccionada, 0U);
    EXPECT_FALSE(a.estado_windows);
}

}  // namespace
}  // namespace rivel_ui::prueba
