// The installer wizard headless: the pages each command line opens, the checks before going
// on, a whole run on the worker, the finish that starts the control centre, and the title
// bar's language toggle, with every page drawn in both languages.
#include "colvo_ui/app.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "entorno_instalador.hpp"
#include "velto_servicios/instalacion.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/textos_dibujados.hpp"
#include "idioma_prueba.hpp"

namespace colvo::prueba {
namespace {

using P = PaginaAsistente;

// Drives the whole wizard without a real window: each test builds an app over the temporary
// folders of the base fixture, moves it page by page and reads its public state. Runs go through
// the app's own worker, so a test calls siguiente() until the run starts, then esperar(), and only
// then looks at the result. Folder pickers are replaced by fakes and the splash is off. Language
// is shared by the process, so it is put back after each test.
class Asistente : public EntornoColvo {
protected:
    // Each call replaces the app, so a reference from an earlier call dangles once this returns.
    // The new app is built before the old one is destroyed. It reads its language from config.json
    // while being built, so a test that needs a certain configuration must write the file first.
    AppInstalador& crear(std::vector<std::string> args, std::string_view nombre = "velto_colvo") {
        app = std::make_unique<AppInstalador>(leer_argumentos(args, nombre), entorno, raiz / "appdata" / "config.json");
        app->dialogos = std::make_unique<velto::DialogosFalsos>();
        app->splash.activo = false;
        return *app;
    }
    // Plays the part of the frame loop: atender_trabajo() is what takes in the worker's messages
    // and finally clears trabajo. It sleeps only when there was nothing to take, and gives up
    // after 60 seconds rather than hang. A failed assertion here leaves this helper only, and the
    // calling test goes on.
    void esperar(AppInstalador& a) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (a.trabajo && std::chrono::steady_clock::now() < limite) {
            if (!a.atender_trabajo()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(a.trabajo);
    }
    void TearDown() override {
        // The app goes first, while the folders and the environment it was given are still in
        // place; the base fixture is torn down last.
        app.reset();
        velto::fijar_idioma_global(false);
        EntornoColvo::TearDown();
    }
    std::unique_ptr<AppInstalador> app;
};

TEST_F(Asistente, CadaLineaDeOrdenesAbreSuAsistente) {
    const fs::path instalada = raiz / "home" / "Suite";
    ASSERT_TRUE(instalar(instalada, paquete, seleccion_completa(), entorno).exito);
    SeleccionInstalacion sin_rivel = seleccion_completa();
    // One program is removed after a full installation, so the modify cases below can tell the
    // installed choices from the defaults.
    sin_rivel.modulos[3] = false;
    ASSERT_TRUE(modificar(instalada, std::nullopt, sin_rivel, entorno).exito);

    struct Caso {
        std::vector<std::string> args;
        const char* nombre;
        ModoInstalador modo;
        std::vector<P> paginas;
        std::string carpeta;
        std::string origen;
    };
    const std::vector<P> asistente = {P::Carpeta, P::Componentes, P::Accesos, P::Progreso, P::Final};
    // The flags are accepted in Spanish and English, and an explicit mode wins over the program's
    // name: velto_uninstall with --modificar modifies, while with only --ruta it uninstalls.
    // Without an explicit source the package is proposed. An unknown flag leaves a single error
    // page and both folders empty.
    const Caso casos[] = {
        {{}, "velto_colvo", ModoInstalador::Instalar, asistente,
         (raiz / "home/.local/share/VudivVelto/SuiteVelto").string(), paquete.string()},
        {{"--modificar", "--ruta", instalada}, "velto_uninstall", ModoInstalador::Modificar, asistente,
         instalada.string(), paquete.string()},
        {{"--modify", "--path", instalada, "--source", "/otro"}, "velto_colvo", ModoInstalador::Modificar, asistente,
         instalada.string(), "/otro"},
        {{"--ruta", instalada}, "velto_uninstall", ModoInstalador::Desinstalar, {P::Confirmar, P::Progreso, P::Final},
         instalada.string(), paquete.string()},
        {{"--nada"}, "velto_colvo", ModoInstalador::Instalar, {P::Error}, "", ""},
    };
    // The installed copy started without flags installs from the package its installation
    // came from, not from its own folder.
    entorno.programa = instalada / "velto_colvo";
    EXPECT_EQ(crear({}).texto_origen, paquete.string());
    // Back to running from the package, which the rows without a source flag expect to see as
    // their origin.
    entorno.programa = paquete / "velto_colvo";
    for (const Caso& c : casos) {
        AppInstalador& a = crear(c.args, c.nombre);
        EXPECT_EQ(a.modo, c.modo);
        EXPECT_EQ(a.paginas(), c.paginas);
        EXPECT_EQ(a.pagina, c.paginas.front());
        EXPECT_EQ(a.texto_carpeta, c.carpeta);
        EXPECT_EQ(a.texto_origen, c.origen);
        // The choices start as what is installed: everything but the program taken out above, with
        // both extras on.
        if (c.modo == ModoInstalador::Modificar) {
            EXPECT_EQ(a.seleccion, (SeleccionInstalacion{sin_rivel.modulos, true, true}));
        }
    }
    // The app is still the one of the last row, so the unknown flag must stay at the end of the
    // table.
    ASSERT_TRUE(app->error_argumentos);
    EXPECT_EQ(*app->error_argumentos, (TextoDoble{"Argumento desconocido: '--nada'.", "Unknown argument: '--nada'."}));
}

TEST_F(Asistente, LaConfiguracionSoloSeLee) {
    struct Caso {
        const char* texto;
        velto::Idioma idioma;
    };
    // A valid file sets the language, and one that does not parse falls back to Spanish without
    // being repaired or replaced.
    const Caso casos[] = {
        {"{\"idioma\": \"Ingles\", \"tema\": \"Claro\"}", velto::Idioma::Ingles},
        {"{dañada", velto::Idioma::Espanol},
    };
    for (const Caso& c : casos) {
        escribir_archivo(raiz / "appdata" / "config.json", c.texto);
        AppInstalador& a = crear({});
        EXPECT_EQ(a.idioma, c.idioma) << c.texto;
        EXPECT_EQ(velto::idioma_global_ingles(), c.idioma == velto::Idioma::Ingles);
        // Destroyed before the file is read back, so a write made on closing would be caught as
        // well. The count of one entry then shows that no other file was left beside it.
        app.reset();
        EXPECT_EQ(leer_archivo(raiz / "appdata" / "config.json"), c.texto);
        EXPECT_EQ(std::distance(fs::directory_iterator(raiz / "appdata"), fs::directory_iterator()), 1);
    }
}

TEST_F(Asistente, CadaPaginaPideLoQueNecesitaAntesDeSeguir) {
    AppInstalador& a = crear({});
    struct Caso {
        std::string carpeta;
        std::string origen;
        const char* aviso;  // nullptr: goes on
    };
    // Empty and relative folders get the same notice, and a source of blanks counts as missing.
    // The home shorthand is accepted and expands, so "~/Suite" becomes home/Suite under the test
    // root. That row has to be last, because the checks after the loop go on from the page it
    // reaches.
    const Caso casos[] = {
        {"", paquete.string(), "ruta completa"},
        {"Suite", paquete.string(), "ruta completa"},
        {(raiz / "home/Suite").string(), "  ", "carpeta del paquete"},
        {"~/Suite", paquete.string(), nullptr},
    };
    for (const Caso& c : casos) {
        // Set again for each row, since a row that passes moves the wizard to the next page.
        a.pagina = P::Carpeta;
        a.texto_carpeta = c.carpeta;
        a.texto_origen = c.origen;
        const bool sigue = a.siguiente();
        EXPECT_EQ(sigue, c.aviso == nullptr) << c.carpeta;
        if (c.aviso) {
            ASSERT_TRUE(a.aviso);
            EXPECT_NE(a.aviso->es.find(c.aviso), std::string::npos) << *a.aviso;
        }
    }
    EXPECT_EQ(a.pagina, P::Componentes);
    EXPECT_EQ(a.carpeta_elegida(), raiz / "home/Suite");
    // With no program ticked the wizard stays where it is; a single one is enough to go on.
    a.seleccion.modulos.fill(false);
    EXPECT_FALSE(a.siguiente());
    a.seleccion.modulos[0] = true;
    EXPECT_TRUE(a.siguiente());
    EXPECT_EQ(a.pagina, P::Accesos);
    a.anterior();
    EXPECT_EQ(a.pagina, P::Componentes);
    // Modifying a folder that is no installation stops on the first page.
    AppInstalador& m = crear({"--modificar", "--ruta", (raiz / "home").string()});
    // The folder exists but holds no installation of its own, so being a real directory is not
    // enough to modify it.
    EXPECT_FALSE(m.siguiente());
    EXPECT_NE(m.aviso->es.find("no es una instalación reconocida"), std::string::npos);
    EXPECT_NE(m.aviso->en.find("is not a recognised Suite Velto installation: it is the root, the home folder"),
              std::string::npos)
        << *m.aviso;
}

TEST_F(Asistente, LaInstalacionCorreEnSegundoPlanoYAlFinalizarAbreVeltoMarvo) {
    AppInstalador& a = crear({"--origen", paquete.string()});
    // The space in the folder's name is carried through installing, starting the control centre
    // and uninstalling.
    a.texto_carpeta = (raiz / "home" / "Suite Velto").string();
    ASSERT_TRUE(a.siguiente());
    ASSERT_TRUE(a.siguiente());
    // The third step leaves the shortcuts page and starts the worker; the first two only change
    // page.
    ASSERT_TRUE(a.siguiente());
    EXPECT_EQ(a.pagina, P::Progreso);
    esperar(a);
    EXPECT_EQ(a.pagina, P::Final);
    ASSERT_TRUE(a.resultado);
    EXPECT_TRUE(a.resultado->exito) << a.resultado->texto;
    // Lines are taken in while the worker runs and the result brings the full log too. Both must
    // agree, and a program's line must appear exactly once, not once from each route.
    EXPECT_EQ(a.registro, a.resultado->registro);
    EXPECT_TRUE(std::ranges::count(a.registro, TextoDoble{"+ velto_cotra", "+ velto_cotra"}) == 1);
    ASSERT_TRUE(a.puede_iniciar_marvo());
    velto::ContextoVentana ventana;
    // Finishing does two things: it starts the control centre and asks the window to close. The
    // window here only collects its commands, so the request can be read back.
    a.finalizar(ventana);
    ASSERT_EQ(ventana.comandos.size(), 1u);
    EXPECT_EQ(ventana.comandos[0].tipo, velto::ComandoVentana::Tipo::Cerrar);
    // The stand-in control centre ran, without arguments.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The program runs as a separate process, so its output file is awaited for up to 20 seconds
    // instead of being expected at once.
    while (!fs::exists(raiz / "argumentos.txt") && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(leer_archivo(raiz / "argumentos.txt"), "\n");

    // The uninstaller of that installation, from the same window's code.
    AppInstalador& d = crear({}, "velto_uninstall");
    d.texto_carpeta = (raiz / "home" / "Suite Velto").string();
    // Uninstalling has one page before the run, so a single step starts it. The folder was typed
    // after the app was built, and it is the typed one that gets removed.
    ASSERT_TRUE(d.siguiente());
    esperar(d);
    EXPECT_TRUE(d.resultado->exito) << d.resultado->texto;
    EXPECT_FALSE(fs::exists(raiz / "home" / "Suite Velto"));
    EXPECT_FALSE(d.puede_iniciar_marvo());
}

// A run whose worker ends without its result ends on the final page as a failure, with the
// suite's one text for it in either language; the lines it logged stay.
TEST_F(Asistente, UnaEjecucionSinResultadoTerminaEnLaPaginaFinalFallida) {
    AppInstalador& a = crear({"--origen", paquete.string()});
    // The job is put together by hand with no thread behind it, so the test decides exactly when
    // the channel closes and that no result was sent.
    auto [emisor, receptor] = velto::crear_canal<velto::MensajeTrabajo<ResultadoInstalador>>();
    velto::Trabajo<ResultadoInstalador> t;
    t.receptor = std::move(receptor);
    a.trabajo = std::move(t);
    a.pagina = P::Progreso;
    // This is the log the worker shares with the app. The line is added before the channel closes,
    // and must still be moved to the visible log when the failure is handled.
    a.compartido->lineas.push_back(TextoDoble{"+ velto_cotra", "+ velto_cotra"});
    emisor.cerrar();
    EXPECT_TRUE(a.atender_trabajo());
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.pagina, P::Final);
    ASSERT_TRUE(a.resultado);
    EXPECT_FALSE(a.resultado->exito);
    const std::string texto = "La operación en segundo plano terminó sin resultado.";
    EXPECT_EQ(a.resultado->texto, (TextoDoble{texto, texto}));
    EXPECT_EQ(a.registro, (std::vector<TextoDoble>{{"+ velto_cotra", "+ velto_cotra"}}));
}

TEST_F(Asistente, LaDesinstalacionDiceAntesDeConfirmarPorQueUnaCarpetaNoSeRetira) {
    const fs::path instalada = raiz / "home" / "Suite";
    ASSERT_TRUE(instalar(instalada, paquete, seleccion_completa(), entorno).exito);
    struct Caso {
        std::vector<std::string> args;
        const char* nombre;
        fs::path programa;  // where the installer runs from
        fs::path carpeta;   // the folder it proposes
        const char* aviso;  // nullptr: it goes on and uninstalls
    };
    const fs::path por_defecto = raiz / "home/.local/share/VudivVelto/SuiteVelto";
    const Caso casos[] = {
        {{"--desinstalar", "--ruta", "/"}, "velto_colvo", paquete / "velto_colvo", "/", "es la raíz"},
        {{"--ruta", (raiz / "home").string()}, "velto_uninstall", instalada / "velto_uninstall", raiz / "home",
         "la carpeta personal"},
        // Started from the package, it proposes the default installation, not the package.
        {{"--uninstall"}, "velto_colvo", paquete / "velto_colvo", por_defecto, "no es una carpeta"},
        {{}, "velto_uninstall", instalada / "velto_uninstall", instalada, nullptr},
    };
    // The order of the rows matters: the last one really uninstalls the folder that the second
    // also runs from. The rows before it must leave that folder untouched.
    for (const Caso& c : casos) {
        entorno.programa = c.programa;
        AppInstalador& a = crear(c.args, c.nombre);
        EXPECT_EQ(a.carpeta_elegida(), c.carpeta);
        EXPECT_EQ(a.pagina, P::Confirmar);
        // The notice is there as soon as the app is built, before any step is asked. Trying to go
        // on then keeps the same page and starts no worker.
        EXPECT_EQ(a.aviso.has_value(), c.aviso != nullptr) << c.carpeta;
        if (c.aviso) {
            EXPECT_NE(a.aviso->es.find(c.aviso), std::string::npos) << *a.aviso;
            EXPECT_FALSE(a.siguiente());
            EXPECT_EQ(a.pagina, P::Confirmar);
            EXPECT_FALSE(a.trabajo);
            continue;
        }
        ASSERT_TRUE(a.siguiente());
        esperar(a);
        EXPECT_TRUE(a.resultado->exito) << a.resultado->texto;
    }
    EXPECT_FALSE(fs::exists(instalada));
}

TEST_F(Asistente, UnaEjecucionQueNoSeCompletoVuelveALasUltimasOpciones) {
    // A file that is not the suite's makes the folder unsuitable. The pages let it through, and it
    // is the run itself that fails.
    escribir_archivo(raiz / "home" / "Ocupada" / "tesis.docx", "x");
    AppInstalador& a = crear({"--origen", paquete.string()});
    a.texto_carpeta = (raiz / "home" / "Ocupada").string();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(a.siguiente());
    esperar(a);
    ASSERT_TRUE(a.resultado);
    EXPECT_FALSE(a.resultado->exito);
    EXPECT_FALSE(a.puede_iniciar_marvo());
    ASSERT_TRUE(a.puede_volver());
    // Going back from a failed run skips the progress page and lands on the last page with
    // options, Accesos. It also drops the old result and log, so the next run starts empty.
    a.anterior();
    EXPECT_EQ(a.pagina, P::Accesos);
    EXPECT_FALSE(a.resultado);
    EXPECT_TRUE(a.registro.empty());
    a.anterior();
    a.anterior();
    EXPECT_EQ(a.pagina, P::Carpeta);
    a.texto_carpeta = (raiz / "home" / "Suite").string();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(a.siguiente());
    esperar(a);
    EXPECT_TRUE(a.resultado->exito) << a.resultado->texto;
    // After a success there is no way back, unlike after the failure above.
    EXPECT_FALSE(a.puede_volver());
    EXPECT_TRUE(a.puede_iniciar_marvo());
    // The failed run left the user's file as it was.
    EXPECT_EQ(leer_archivo(raiz / "home" / "Ocupada" / "tesis.docx"), "x");

    // Modifying is mostly asked from the control centre, which is open: it is not started again.
    AppInstalador& m = crear({"--modify", "--path", (raiz / "home" / "Suite").string()});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m.siguiente());
    esperar(m);
    EXPECT_TRUE(m.resultado->exito) << m.resultado->texto;
    EXPECT_FALSE(m.puede_iniciar_marvo());
}

TEST_F(Asistente, LosDialogosDeCarpetaAbrenDondeEstaLaCarpetaEscrita) {
    AppInstalador& a = crear({});
    // The cast holds because crear() gives each app the fake dialogs.
    auto* falsos = static_cast<velto::DialogosFalsos*>(a.dialogos.get());
    struct Caso {
        std::string carpeta;
        std::string origen;
        std::optional<fs::path> inicial_carpeta;
        std::optional<fs::path> inicial_origen;
    };
    // The dialog opens at the nearest folder that exists: for home/Apps/Suite, with no Apps there,
    // that is home, and for docs/no_esta it is docs. A relative or blank text gives no starting
    // folder.
    const Caso casos[] = {
        {(raiz / "home" / "Apps" / "Suite").string(), paquete.string(), raiz / "home", paquete},
        {"~/Desktop", (paquete / "docs" / "no_esta").string(), raiz / "home" / "Desktop", paquete / "docs"},
        {"relativa", "   ", std::nullopt, std::nullopt},
    };
    for (const Caso& c : casos) {
        a.texto_carpeta = c.carpeta;
        a.texto_origen = c.origen;
        for (auto [cual, esperada] : {std::pair{DialogoColvo::Carpeta, c.inicial_carpeta},
                                      std::pair{DialogoColvo::Origen, c.inicial_origen}}) {
            a.pedir_dialogo(cual);
            ASSERT_FALSE(falsos->peticiones.empty());
            EXPECT_EQ(falsos->peticiones.back().carpeta_inicial, esperada) << c.carpeta << " " << c.origen;
            // An empty answer stands for a cancelled dialog. It is handled before the next
            // request, and the typed text must survive it, which the check after the loop
            // confirms.
            falsos->respuestas.push_back(std::nullopt);
            a.atender_dialogos();
        }
    }
    EXPECT_EQ(a.texto_carpeta, "relativa");
}

TEST_F(Asistente, ElBotonDeIdiomaCambiaLasEtiquetasDesdeElCuadroSiguiente) {
    AppInstalador& a = crear({"--origen", paquete.string()});
    velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    auto cuadro = [&] { a.actualizar(arnes.ventana); };
    arnes.cuadro(cuadro);
    EXPECT_EQ(a.idioma, velto::Idioma::Espanol);
    EXPECT_STREQ(a.t({"Siguiente", "Next"}), "Siguiente");
    // The point falls on the toggle only for this window width and title bar layout; moving either
    // means finding it again. The second click uses the same point and must bring Spanish back.
    arnes.clic(ImVec2(1143.0f, 22.0f), cuadro);
    EXPECT_EQ(a.idioma, velto::Idioma::Ingles);
    EXPECT_TRUE(velto::idioma_global_ingles());
    EXPECT_STREQ(a.t({"Siguiente", "Next"}), "Next");
    arnes.clic(ImVec2(1143.0f, 22.0f), cuadro);
    EXPECT_EQ(a.idioma, velto::Idioma::Espanol);
    EXPECT_FALSE(velto::idioma_global_ingles());
    // A frame without a click changes nothing.
    arnes.mover_raton(ImVec2(600.0f, 400.0f));
    arnes.cuadro(cuadro);
    EXPECT_EQ(a.idioma, velto::Idioma::Espanol);

    // Every page draws in both languages.
    a.resultado = ResultadoInstalador{false, {"No", "No"}, {{"! una línea", "! a line"}}, {}, {}, {}};
    a.registro = a.resultado->registro;
    for (velto::Idioma idioma : {velto::Idioma::Espanol, velto::Idioma::Ingles}) {
        a.idioma = idioma;
        for (P p : {P::Carpeta, P::Componentes, P::Accesos, P::Confirmar, P::Progreso, P::Final, P::Error}) {
            a.pagina = p;
            arnes.cuadro(cuadro);
        }
    }
    // Neither the toggle clicks nor drawing the pages may ask the window for anything, such as
    // closing.
    EXPECT_TRUE(arnes.ventana.comandos.empty());
}

// With English chosen no page is left in Spanish: each page of each mode drawn once in each
// language, its texts read back from the glyphs; none of the Spanish walk's own texts (data
// aside: folders, program names) comes back in English.
TEST_F(Asistente, EnInglesNingunaPaginaQuedaEnEspanol) {
    const fs::path instalada = raiz / "home" / "Suite";
    ASSERT_TRUE(instalar(instalada, paquete, seleccion_completa(), entorno).exito);
    struct Escena {
        const char* nombre;
        std::vector<std::string> args;
        P pagina;
        bool ejecutar = false;  // the run first, to its final page
    };
    const Escena escenas[] = {
        {"carpeta", {"--origen", paquete.string()}, P::Carpeta},
        {"actualización", {"--ruta", instalada.string(), "--origen", paquete.string()}, P::Carpeta},
        {"componentes", {"--origen", paquete.string()}, P::Componentes},
        {"accesos", {"--origen", paquete.string()}, P::Accesos},
        {"modificar", {"--modificar", "--ruta", instalada.string()}, P::Carpeta},
        {"confirmar", {"--desinstalar", "--ruta", (raiz / "home").string()}, P::Confirmar},
        {"final de una actualización", {"--ruta", instalada.string(), "--origen", paquete.string()}, P::Final, true},
        {"error", {"--nada"}, P::Error},
    };
    // Texts that are rightly the same in both languages: paths, flags, extensions and product
    // names. The program names and ids from the module table are added below. Anything else that
    // matches counts as untranslated.
    std::vector<std::string> datos = {raiz.string(), instalada.string(), paquete.string(), (raiz / "home").string(),
                                      carpeta_instalacion_por_defecto(entorno).string(), "Velto Colvo", "Suite Velto", "Velto Marvo", "velto_colvo",
                                      "velto_uninstall", "--modificar", "--desinstalar", "--ruta", "--origen", "--nada",
                                      "docs/", "ejemplos/", ".vtbr, .vrcp, .vdss, .vslk, .vrvl, .vdsh, .vplc, .vfrz",
                                      ".vctr", "EN", "ES", "Error"};
    for (const velto::ModuloSuite& m : velto::tabla_modulos()) {
        datos.emplace_back(m.nombre);
        datos.emplace_back(m.id);
    }
    const velto::prueba::ComparacionIdiomas comparacion(datos);
    for (const Escena& e : escenas) {
        SCOPED_TRACE(e.nombre);
        std::vector<std::string> textos[2];
        for (const bool ingles : {false, true}) {
            // Written before crear(), which reads it. The loop's flag is also the index of the
            // texts: 0 for Spanish, 1 for English.
            escribir_archivo(raiz / "appdata" / "config.json", ingles ? R"({"idioma": "Ingles"})" : "{}");
            AppInstalador& a = crear(e.args);
            // The two conditions add up: Componentes takes one step from the first page and
            // Accesos takes two.
            if (e.pagina == P::Componentes || e.pagina == P::Accesos) {
                ASSERT_TRUE(a.siguiente());
            }
            if (e.pagina == P::Accesos) {
                ASSERT_TRUE(a.siguiente());
            }
            if (e.ejecutar) {
                ASSERT_TRUE(a.siguiente());
                ASSERT_TRUE(a.siguiente());
                ASSERT_TRUE(a.siguiente());
                esperar(a);
            }
            // Without this a step that stopped early would compare the wrong page and could still
            // pass.
            ASSERT_EQ(a.pagina, e.pagina);
            velto::ArnesImGui arnes(ImVec2(1400.0f, 1400.0f));
            // ImGui lays out some things from the sizes of the frame before, so the texts are read
            // from the second frame.
            for (int i = 0; i < 2; ++i) arnes.cuadro([&] { a.actualizar(arnes.ventana); });
            textos[ingles] = velto::textos_dibujados(*arnes.datos_dibujo(), *velto::atlas_compartido());
        }
        const std::vector<std::string> quedan = comparacion.sin_traducir(textos[0], textos[1]);
        EXPECT_TRUE(quedan.empty()) << ::testing::PrintToString(quedan);
    }
}

// Over an installation the wizard says it will update it, starts from the installed choices
// and the run updates: the changed program is replaced, the old manual too. A program the
// package gives only as a link is not offered.
TEST_F(Asistente, SobreUnaInstalacionElAsistenteActualiza) {
    const fs::path carpeta = raiz / "home" / "Suite";
    SeleccionInstalacion sin_ejemplos = seleccion_completa();
    sin_ejemplos.ejemplos = false;
    // Written before installing, so the installed copy carries 2.0.0 as its version.
    escribir_archivo(paquete / "CHANGELOG.md", "# Cambios\n\n## [2.0.0] - Antes\n");
    ASSERT_TRUE(instalar(carpeta, paquete, sin_ejemplos, entorno).exito);
    const fs::path nuevo = raiz / "nuevo" / "Suite_Velto_Portable";
    // The same package again, with three files then changed; those three are the ones the update
    // must report as replaced. The newer changelog lists 2.1.0 above 2.0.0, and the first entry is
    // the version taken.
    crear_paquete(nuevo);
    escribir_ejecutable(nuevo / "velto_tabro", std::string(kGuion) + "# nuevo\n");
    escribir_archivo(nuevo / "docs" / "01_Manual.md", "# Manual nuevo\n");
    escribir_archivo(nuevo / "CHANGELOG.md", "# Cambios\n\n## [2.1.0] - Ahora\n\n## [2.0.0] - Antes\n");

    AppInstalador& a = crear({"--origen", nuevo.string()});
    a.texto_carpeta = (raiz / "home").string();
    // Assigning the text alone does not refresh what is known of the folder, so the check is
    // called by hand. Home is not taken for an installation although one lies inside it.
    a.revisar_carpeta();
    EXPECT_FALSE(a.actualiza());
    a.texto_carpeta = carpeta.string();
    a.revisar_carpeta();
    EXPECT_TRUE(a.actualiza());
    // The first page names the version installed and the package's, in each language.
    EXPECT_EQ(a.version_carpeta, "2.0.0");
    EXPECT_EQ(a.version_paquete, "2.1.0");
    for (const auto& [idioma, esperado] :
         {std::pair{velto::Idioma::Espanol, "Esta carpeta ya tiene Suite Velto 2.0.0 instalada: se actualizará a la "
                                            "versión 2.1.0"},
          std::pair{velto::Idioma::Ingles, "This folder already holds Suite Velto 2.0.0: it will be updated to version "
                                           "2.1.0"}}) {
        a.idioma = idioma;
        velto::ArnesImGui arnes(ImVec2(1600.0f, 900.0f));
        for (int i = 0; i < 2; ++i) arnes.cuadro([&] { a.actualizar(arnes.ventana); });
        // The drawn texts come back in pieces, so they are joined with spaces to find a sentence
        // that spans several.
        std::string dibujado;
        for (const std::string& t : velto::textos_dibujados(*arnes.datos_dibujo(), *velto::atlas_compartido()))
            dibujado += t + " ";
        EXPECT_NE(dibujado.find(esperado), std::string::npos) << dibujado;
    }
    a.idioma = velto::Idioma::Espanol;
    ASSERT_TRUE(a.siguiente());
    // Leaving the first page loads the installed choices, examples off. Doing it again for the
    // same folder must not load them over the user's changes.
    EXPECT_EQ(a.seleccion, sin_ejemplos);
    a.seleccion.ejemplos = true;  // an extra the user ticks is kept going back and forth
    a.anterior();
    ASSERT_TRUE(a.siguiente());
    EXPECT_TRUE(a.seleccion.ejemplos);
    ASSERT_TRUE(a.siguiente());
    ASSERT_TRUE(a.siguiente());
    esperar(a);
    ASSERT_TRUE(a.resultado);
    ASSERT_TRUE(a.resultado->exito) << a.resultado->texto;
    EXPECT_EQ(a.resultado->reemplazados, (std::vector<std::string>{"velto_tabro", "CHANGELOG.md", "docs/01_Manual.md"}));
    EXPECT_TRUE(a.resultado->texto.es.starts_with("Instalación actualizada a la versión 2.1.0 (antes 2.0.0): 3 "
                                                  "archivo(s) reemplazado(s), "))
        << a.resultado->texto;
    EXPECT_EQ(leer_archivo(carpeta / "velto_tabro"), leer_archivo(nuevo / "velto_tabro"));
    // The examples were not installed before, so this file is new and does not appear among the
    // replaced ones.
    EXPECT_TRUE(fs::is_regular_file(carpeta / "ejemplos" / "ventas.csv"));

    // A package whose velto_rivel is a link: not offered for a new installation.
    fs::remove(nuevo / "velto_rivel");
    fs::create_symlink(nuevo / "velto_tabro", nuevo / "velto_rivel");
    AppInstalador& b = crear({"--origen", nuevo.string()});
    b.texto_carpeta = (raiz / "home" / "Otra").string();
    ASSERT_TRUE(b.siguiente());
    EXPECT_FALSE(b.actualiza());
    // The link makes the program neither eligible nor ticked, and leaves it out of the count of
    // available ones, while its neighbours are unaffected.
    EXPECT_FALSE(b.programa_elegible(3));
    EXPECT_FALSE(b.seleccion.modulos[3]);
    EXPECT_TRUE(b.programa_elegible(1));
    ASSERT_TRUE(b.contenido_paquete);
    EXPECT_EQ(b.contenido_paquete->disponibles(), 8u);
    // The installation holds it: it may stay ticked (and stays as installed).
    AppInstalador& c = crear({"--origen", nuevo.string()});
    c.texto_carpeta = carpeta.string();
    ASSERT_TRUE(c.siguiente());
    EXPECT_TRUE(c.programa_elegible(3));
    EXPECT_TRUE(c.seleccion.modulos[3]);
    // A folder of no package stops on the first page, saying why.
    AppInstalador& d = crear({"--origen", (raiz / "home").string()});
    d.texto_carpeta = (raiz / "home" / "Otra").string();
    // Home holds an installation in a subfolder, yet programs are looked for only in the source
    // folder itself.
    EXPECT_FALSE(d.siguiente());
    ASSERT_TRUE(d.aviso);
    EXPECT_EQ(d.aviso->es, "No se encontraron programas de Suite Velto en la carpeta origen '" + (raiz / "home").string() + "'.");
}

}  // namespace
}  // namespace colvo::prueba
