// The network side of the window: the version check at start-up and on request, the
// connection test storing the normalised address, the heartbeat's outcome starting a
// summary only while the network is on, and what the manifest's installer and a package's
// "Descargar" may open.
#include <functional>

#include "entorno_prueba.hpp"
#include "velto_servicios/documentos_red.hpp"

namespace marvo_ui::prueba {
namespace {

using Tipo = velto::EstadoVerificacionVersion::Tipo;

// Adds one test HTTP server to the fixture, created before the first test of the suite and shared
// from then on. Tests that request something from it skip themselves when listo() is false; the
// others work from folders or hand-made results and run regardless.
class Red : public EntornoMarvo {
protected:
    static void SetUpTestSuite() { servidor_ = new ServidorHttp(); }
    static void TearDownTestSuite() {
        delete servidor_;
        servidor_ = nullptr;
    }
    static inline ServidorHttp* servidor_ = nullptr;
};

TEST_F(Red, VersionAlIniciar) {
    const fs::path publicada = raiz / "publicada";
    fs::create_directories(publicada);
    // The running version is 2.1.0, so 2.1.1 counts as new. The source here is a plain folder
    // holding version.json, which needs no server.
    escribir_archivo(publicada / "version.json", R"({"version": "2.1.1", "ruta_instalador": ""})");
    struct Caso {
        std::string origen;
        bool al_inicio;
        Tipo tipo;
    };
    // Blanks round the folder are trimmed, and a source made of blanks alone is no source. With
    // the start-up check turned off even a valid folder gives SinOrigen. A folder that does not
    // exist is an Error, not SinOrigen.
    const Caso casos[] = {
        {" " + publicada.string() + " ", true, Tipo::NuevaVersion},
        {"   ", true, Tipo::SinOrigen},
        {publicada.string(), false, Tipo::SinOrigen},
        {(raiz / "falta").string(), true, Tipo::Error},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origen);
        configurar([&](velto::ConfigUsuario& cfg) {
            cfg.origen_actualizaciones = c.origen;
            cfg.verificar_actualizaciones_al_inicio = c.al_inicio;
        });
        AppCentro& a = crear();
        esperar_red(a);
        EXPECT_EQ(a.estado_version.tipo, c.tipo) << a.estado_version.mensaje;
    }
}

TEST_F(Red, VerificarAhoraGuardaElOrigenRecortado) {
    const fs::path publicada = raiz / "publicada";
    fs::create_directories(publicada);
    // Older than the running 2.1.0, so the outcome is AlDia: a lower published version is not
    // offered as an update.
    escribir_archivo(publicada / "version.json", R"({"version": "2.0.9"})");
    AppCentro& a = crear();
    a.texto_origen_actualizaciones = "  " + publicada.string() + "\t";
    a.verificar_version();
    // These checks come before esperar_red: the waiting state, its text and the trimmed source on
    // disk must be in place as soon as verificar_version returns, not once the job ends.
    EXPECT_EQ(a.estado_version.tipo, Tipo::Verificando);
    EXPECT_EQ(a.estado, "Verificando versión de Suite Velto en segundo plano...");
    EXPECT_EQ(config_en_disco().origen_actualizaciones, publicada.string());
    esperar_red(a);
    EXPECT_EQ(a.estado_version.tipo, Tipo::AlDia);
    // A blank source abandons nothing but gives SinOrigen, and is stored blank.
    a.texto_origen_actualizaciones = "  ";
    a.verificar_version();
    EXPECT_EQ(a.estado_version.tipo, Tipo::SinOrigen);
    EXPECT_FALSE(a.trabajos_red.version);
    EXPECT_EQ(config_en_disco().origen_actualizaciones, "");
}

TEST_F(Red, PruebaDeConexionGuardaLaDireccionNormalizada) {
    if (!servidor_->listo()) GTEST_SKIP() << "no se pudo iniciar el servidor de pruebas";
    AppCentro& a = crear();
    const std::string base = servidor_->url("/red/sano");
    // Normalising must drop the blanks, the version.json at the end and both slashes before it,
    // which leaves base exactly. The stored address is checked before esperar_red, so storing it
    // does not wait for the server's answer.
    a.texto_servidor = "  " + base + "//version.json ";
    a.probar_conexion();
    EXPECT_EQ(a.config->servidor_red_url, base);
    EXPECT_EQ(config_en_disco().servidor_red_url, base);
    EXPECT_EQ(a.texto_servidor, base);
    EXPECT_EQ(a.estado, "Probando conexión con servidor Velto LAN...");
    esperar_red(a);
    ASSERT_TRUE(a.ultima_prueba);
    // There are two layers: the optional says that a connection test has finished, the expected
    // inside it whether it succeeded. The outer one is asserted first because the inner one is
    // reached through it.
    ASSERT_TRUE(a.ultima_prueba->has_value()) << a.ultima_prueba->error();
    EXPECT_TRUE(a.estado.starts_with("Conexión exitosa con servidor Velto LAN (HTTP 200")) << a.estado;
}

TEST_F(Red, ServidorComoOrigenDeActualizaciones) {
    if (!servidor_->listo()) GTEST_SKIP() << "no se pudo iniciar el servidor de pruebas";
    AppCentro& a = crear();
    const std::string base = servidor_->url("/red/manifiesto");
    // The slash at the end must not be doubled when version.json is added, so the source comes out
    // as base, one slash and the file name.
    a.texto_servidor = " " + base + "/ ";
    a.usar_servidor_como_origen();
    EXPECT_EQ(a.texto_origen_actualizaciones, base + "/version.json");
    EXPECT_EQ(config_en_disco().origen_actualizaciones, base + "/version.json");
    EXPECT_EQ(a.estado_version.tipo, Tipo::Verificando);
    esperar_red(a);
    ASSERT_EQ(a.estado_version.tipo, Tipo::NuevaVersion) << a.estado_version.mensaje;
    EXPECT_EQ(a.estado_version.manifiesto.version, "2.1.1");
    EXPECT_EQ(a.estado_version.version_actual, "2.1.0");
}

// The outcomes are handed to aplicar_sondeo directly, so no server takes part in the heartbeat. A
// failed heartbeat still leads to a summary; what prevents one is funciones_red_activas being off,
// even after a successful heartbeat.
TEST_F(Red, PulsoIniciaResumenSoloConRedActiva) {
    struct Caso {
        bool red_activa;
        velto::ResultadoMensajeRed pulso;
        bool resumen;
    };
    const Caso casos[] = {
        {true, std::string("Evento enviado correctamente al servidor LAN (HTTP 200)."), true},
        {true, std::unexpected(std::string("Error al conectar")), true},
        {false, std::string("Evento enviado correctamente al servidor LAN (HTTP 200)."), false},
    };
    for (const Caso& c : casos) {
        configurar([&](velto::ConfigUsuario& cfg) { cfg.funciones_red_activas = c.red_activa; });
        AppCentro& a = crear();
        velto::SondeoRed s;
        s.pulso = c.pulso;
        a.aplicar_sondeo(std::move(s));
        // The outcome is stored either way.
        ASSERT_TRUE(a.ultimo_pulso);
        EXPECT_EQ(*a.ultimo_pulso, c.pulso);
        EXPECT_EQ(static_cast<bool>(a.trabajos_red.resumen), c.resumen);
        // Lets a summary that was started finish before the next case creates its own app.
        esperar_red(a);
    }
}

TEST_F(Red, PulsoYCatalogoContraElServidor) {
    if (!servidor_->listo()) GTEST_SKIP() << "no se pudo iniciar el servidor de pruebas";
    struct Caso {
        std::string escenario;
        bool pulso_ok;
        bool resumen_ok;
        bool catalogo_ok;
    };
    const Caso casos[] = {
        // "sano" answers every path with a plain "ok": the heartbeat succeeds, the summary
        // and the catalogue are not JSON.
        {"/red/sano", true, false, false},
        // The catalogue's JSON reads as a summary too (its keys are unknown there, skipped).
        {"/red/catalogo", true, true, true},
        {"/red/s503", false, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escenario);
        configurar([&](velto::ConfigUsuario& cfg) {
            cfg.funciones_red_activas = true;
            cfg.servidor_red_url = servidor_->url(c.escenario) + "/";
        });
        AppCentro& a = crear();
        a.enviar_pulso();
        // Read between the two calls because the catalogue request has a waiting text of its own.
        EXPECT_EQ(a.estado, "Enviando pulso de telemetría al servidor LAN...");
        a.consultar_catalogo();
        // Has to cover a chain as well as the two jobs: the summary is not requested by this test,
        // it starts when the heartbeat's outcome is applied.
        esperar_red(a);
        ASSERT_TRUE(a.ultimo_pulso);
        EXPECT_EQ(a.ultimo_pulso->has_value(), c.pulso_ok);
        // The heartbeat's outcome started the summary, which came back too.
        ASSERT_TRUE(a.resumen_red);
        // With /red/s503 the three results are present but hold errors: a failure is stored, not
        // dropped.
        EXPECT_EQ(a.resumen_red->has_value(), c.resumen_ok);
        ASSERT_TRUE(a.catalogo_servidor);
        ASSERT_EQ(a.catalogo_servidor->has_value(), c.catalogo_ok);
        if (c.catalogo_ok) {
            EXPECT_EQ((*a.catalogo_servidor)->paquetes.size(), 1u);
        }
    }
}

// A job's outcome replaces its "in progress" status text, and leaves alone a status that
// a later action wrote.
TEST_F(Red, ElResultadoReemplazaElEstadoDeEspera) {
    velto::ResumenTelemetriaRed resumen;
    resumen.total_equipos = 3;
    velto::EstadoServidorLan catalogo;
    catalogo.paquetes.resize(2);
    velto::EstadoVerificacionVersion nueva;
    nueva.tipo = Tipo::NuevaVersion;
    nueva.version_actual = "2.1.0";
    nueva.manifiesto.version = "2.1.1";
    // Keeps 2.1.1 in its manifest, so the v2.1.0 expected below shows that the up-to-date text
    // takes its number from version_actual.
    velto::EstadoVerificacionVersion al_dia = nueva;
    al_dia.tipo = Tipo::AlDia;
    // A manifest that writes its version with a "v" of its own.
    velto::EstadoVerificacionVersion nueva_con_v = nueva;
    nueva_con_v.manifiesto.version = "v2.1.1";
    velto::EstadoVerificacionVersion error;
    error.tipo = Tipo::Error;
    error.mensaje = "No se pudo leer 'x'.";
    struct Caso {
        std::string antes;
        // Fills in the one result that arrives in this case. Some of these functions capture the
        // locals above by reference, so those must outlive the loop.
        std::function<void(velto::SondeoRed&)> llega;
        std::string despues;
    };
    // For an error the message itself becomes the status, with nothing put before it. The
    // catalogue and the new version each appear after their own waiting text and again after an
    // unrelated one, so the same result is seen both replacing the status and leaving it.
    const Caso casos[] = {
        {"Consultando telemetría de red en servidor LAN...", [&](velto::SondeoRed& s) { s.resumen = resumen; },
         "Telemetría de red actualizada: 3 equipos."},
        {"Consultando telemetría de red en servidor LAN...",
         [](velto::SondeoRed& s) { s.resumen = std::unexpected(std::string("Sin respuesta")); }, "Sin respuesta"},
        {"Consultando catálogo de software en servidor LAN...", [&](velto::SondeoRed& s) { s.catalogo = catalogo; },
         "Catálogo de software del servidor LAN actualizado: 2 elementos."},
        {"Verificando versión de Suite Velto en segundo plano...", [&](velto::SondeoRed& s) { s.version = nueva; },
         "Nueva versión de Suite Velto disponible: v2.1.1."},
        {"Verificando versión de Suite Velto en segundo plano...", [&](velto::SondeoRed& s) { s.version = nueva_con_v; },
         "Nueva versión de Suite Velto disponible: v2.1.1."},
        {"Verificando versión de Suite Velto en segundo plano...", [&](velto::SondeoRed& s) { s.version = al_dia; },
         "Suite Velto está al día (v2.1.0)."},
        {"Verificando versión de Suite Velto en segundo plano...", [&](velto::SondeoRed& s) { s.version = error; },
         "No se pudo leer 'x'."},
        // The user did something else meanwhile: that text stays.
        {"Plantilla 'a' eliminada.", [&](velto::SondeoRed& s) { s.catalogo = catalogo; }, "Plantilla 'a' eliminada."},
        {"Plantilla 'a' eliminada.", [&](velto::SondeoRed& s) { s.version = nueva; }, "Plantilla 'a' eliminada."},
    };
    AppCentro& a = crear();
    for (const Caso& c : casos) {
        // Takes the place of the call that would have started the job, so the cases need no
        // network. It also overwrites the text left by the previous case, as one app serves the
        // whole table.
        a.fijar_estado(c.antes);
        velto::SondeoRed s;
        c.llega(s);
        a.aplicar_sondeo(std::move(s));
        EXPECT_EQ(a.estado, c.despues) << c.antes;
    }
}

TEST_F(Red, SinRedNoSeIniciaNingunTrabajo) {
    // The network functions are not turned on here. Each call must return without creating its job
    // and without touching the status, so no waiting text is left with no result to replace it.
    AppCentro& a = crear();
    a.enviar_pulso();
    a.consultar_resumen_red();
    a.consultar_catalogo();
    EXPECT_FALSE(a.trabajos_red.pulso);
    EXPECT_FALSE(a.trabajos_red.resumen);
    EXPECT_FALSE(a.trabajos_red.catalogo);
    EXPECT_EQ(a.estado, kEstadoInicial);
}

TEST_F(Red, InstaladorDelManifiesto) {
    const fs::path instalador = raiz / "instalador";
    fs::create_directories(instalador);
    escribir_archivo(instalador / "velto_setup.sh", "#!/bin/sh\n");
    struct Caso {
        std::string ruta;
        std::optional<std::string> abierto;  // what xdg-open got; none: refused
    };
    // A web address is opened as it stands, minus its blanks. For a local installer the folder is
    // opened, not the file itself: instalador/velto_setup.sh gives instalador, and a folder gives
    // itself. The other schemes in the table, file among them, and a path whose folder does not
    // exist are refused.
    const Caso casos[] = {
        {" https://descargas.example/velto/2.1.1 ", "https://descargas.example/velto/2.1.1"},
        {(instalador / "velto_setup.sh").string(), instalador.string()},
        {instalador.string(), instalador.string()},
        {"ftp://servidor/velto_setup.sh", std::nullopt},
        {"file:///tmp/velto_setup.sh", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {(raiz / "no_existe" / "setup.sh").string(), std::nullopt},
    };
    AppCentro& a = crear();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruta);
        // The file holds what an earlier case opened. Left in place, it would break the check that
        // a refused case opens nothing.
        fs::remove(raiz / "xdg-open.txt");
        a.estado_version.tipo = Tipo::NuevaVersion;
        a.estado_version.manifiesto.ruta_instalador = c.ruta;
        // Cleared so that the refusal text of the previous case cannot pass for this one's.
        a.fijar_estado("");
        a.abrir_instalador_version();
        if (c.abierto) {
            EXPECT_EQ(argumentos_de(raiz / "xdg-open.txt"), std::vector<std::string>{"[" + *c.abierto + "]"});
        } else {
            EXPECT_TRUE(a.estado.starts_with("Ruta del instalador no admitida: ")) << a.estado;
            EXPECT_FALSE(fs::exists(raiz / "xdg-open.txt"));
        }
    }
}

TEST_F(Red, DescargarSoloHttp) {
    struct Caso {
        std::string servidor;
        std::string url_descarga;
        std::optional<std::string> abierto;
    };
    // A package's own address comes first. When it is empty the address is built from the server,
    // the descargas folder and the file name, without doubling the slash that ends the server's
    // address. Here ftp, a bare path and, with no server set, an empty address are refused.
    const Caso casos[] = {
        {"", "https://espejo.example/velto.zip", "https://espejo.example/velto.zip"},
        {"http://lan:8080/", "", "http://lan:8080/descargas/velto_tabro.zip"},
        {"", "ftp://espejo.example/velto.zip", std::nullopt},
        {"", "/srv/velto.zip", std::nullopt},
        {"", "", std::nullopt},
    };
    AppCentro& a = crear();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.url_descarga);
        fs::remove(raiz / "xdg-open.txt");
        a.config->servidor_red_url = c.servidor;
        velto::PaqueteServidorLan p;
        p.nombre = "Velto Tabro";
        p.archivo = "velto_tabro.zip";
        p.url_descarga = c.url_descarga;
        a.fijar_estado("");
        marvo::SolicitudesServidorLan solicitudes;
        // direccion_descarga_paquete works out the address and aplicar_solicitudes_servidor_lan
        // opens or refuses it, so each case goes through both steps.
        solicitudes.descargar = velto::direccion_descarga_paquete(a.config->servidor_red_url, p);
        a.aplicar_solicitudes_servidor_lan(solicitudes);
        if (c.abierto) {
            EXPECT_EQ(argumentos_de(raiz / "xdg-open.txt"), std::vector<std::string>{"[" + *c.abierto + "]"});
        } else {
            EXPECT_TRUE(a.estado.starts_with("Dirección de descarga no admitida: ")) << a.estado;
            EXPECT_FALSE(fs::exists(raiz / "xdg-open.txt"));
        }
    }
}

}  // namespace
}  // namespace marvo_ui::prueba
