// The local-network server client against the loopback test server, and the background
// jobs that run it.
#include "velto_servicios/red.hpp"

#include "velto_servicios/crash.hpp"
#include "velto_servicios/plataforma.hpp"

#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

namespace velto {
namespace {

using namespace std::chrono_literals;

class Red : public prueba::PruebaConServidor {
protected:
    // The base address of a scenario of the test server.
    static std::string escenario(std::string_view nombre) { return url("/red/" + std::string(nombre)); }
};

std::string mensaje(const ResultadoMensajeRed& r) { return r ? *r : r.error(); }
template <class T>
std::string fallo(const std::expected<T, std::string>& r) {
    return r ? std::string("(éxito)") : r.error();
}

// Polls until every slot is empty, as the window does each frame; a minute at most.
SondeoRed esperar_todo(TrabajosRed& trabajos) {
    SondeoRed visto;
    for (int i = 0; i < 6000; ++i) {
        SondeoRed s = trabajos.sondear();
        if (s.prueba_conexion) visto.prueba_conexion = std::move(s.prueba_conexion);
        if (s.pulso) visto.pulso = std::move(s.pulso);
        if (s.resumen) visto.resumen = std::move(s.resumen);
        if (s.catalogo) visto.catalogo = std::move(s.catalogo);
        if (s.version) visto.version = std::move(s.version);
        if (!s.esperando) return visto;
        std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "los trabajos no terminaron";
    return visto;
}

TEST_F(Red, PruebaDeConexion) {
    const std::string ciento_veinte = [] {
        std::string t;
        for (int i = 0; i < 100; ++i) t += "ñ";
        return t + std::string(20, 'x');
    }();
    struct Caso {
        std::string servidor;
        std::string esperado;  // the whole message, or its start when `prefijo`
        bool exito;
        bool prefijo = false;
    };
    const Caso casos[] = {
        {escenario("sano"), "Conexión exitosa con servidor Velto LAN (HTTP 200 en ", true, true},
        // Trailing slashes, a final /version.json and blanks go before the path is joined.
        {"  " + escenario("sano") + "//version.JSON/ ", "Conexión exitosa con servidor Velto LAN (HTTP 200 en ", true,
         true},
        {escenario("s299"), "Conexión exitosa con servidor Velto LAN (HTTP 299 en ", true, true},
        // The first 120 characters (not bytes) of the body, nothing trimmed.
        {escenario("s503"), "El servidor respondió con estado HTTP 503 (" + ciento_veinte + ").", false},
        {escenario("s300"), "El servidor respondió con estado HTTP 300 (" + ciento_veinte + ").", false},
        {escenario("s404"), "El servidor respondió con estado HTTP 404 (" + ciento_veinte + ").", false},
        {escenario("caido_sin_cuerpo"), "El servidor respondió con estado HTTP 503 ().", false},
        {escenario("s199"), "Error al conectar con '" + escenario("s199") + "/api/salud': ", false, true},
        {"", "La URL del servidor debe iniciar con http:// o https://", false},
        {"http://", "La URL del servidor debe iniciar con http:// o https://", false},
        {"ftp://127.0.0.1", "La URL del servidor debe iniciar con http:// o https://", false},
        {"http://127.0.0.1:1", "Error al conectar con 'http://127.0.0.1:1/api/salud': ", false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.servidor);
        const auto r = probar_conexion_servidor(c.servidor);
        EXPECT_EQ(r.has_value(), c.exito) << mensaje(r);
        if (c.prefijo) {
            EXPECT_TRUE(mensaje(r).starts_with(c.esperado)) << mensaje(r);
        } else {
            EXPECT_EQ(mensaje(r), c.esperado);
        }
        if (c.exito) {
            EXPECT_TRUE(mensaje(r).ends_with(" ms).")) << mensaje(r);
        }
    }
    // The scheme in capitals is used as written.
    std::string mayusculas = escenario("vacio");
    mayusculas.replace(0, 4, "HTTP");
    EXPECT_TRUE(mensaje(probar_conexion_servidor(mayusculas)).starts_with("Conexión exitosa"));
}

TEST_F(Red, Catalogo) {
    auto catalogo = consultar_catalogo_servidor(escenario("catalogo") + "/");
    ASSERT_TRUE(catalogo) << catalogo.error();
    EXPECT_EQ(catalogo->nombre_servidor, "Servidor Velto");
    ASSERT_EQ(catalogo->paquetes.size(), 1u);
    EXPECT_EQ(catalogo->paquetes[0].notas, "Hoja de cálculo");
    EXPECT_EQ(direccion_descarga_paquete(escenario("catalogo"), catalogo->paquetes[0]),
              escenario("catalogo") + "/descargas/velto_tabro.zip");
    EXPECT_EQ(consultar_catalogo_servidor(escenario("objeto")), EstadoServidorLan{});
}

// A long catalogue (thousands of packages, over a megabyte) reads as its whole body does: in
// the server's form, with a last package in another form, one that fails, bytes that are not
// UTF-8, and with no length announced.
TEST_F(Red, CatalogoLargoComoSuCuerpo) {
    for (const char* nombre : {"catalogo_grande", "catalogo_grande_escape", "catalogo_grande_malo",
                               "catalogo_grande_no_utf8", "catalogo_grande_troceado"}) {
        SCOPED_TRACE(nombre);
        PeticionHttp peticion;
        peticion.url = escenario(nombre) + "/api/catalogo";
        const ResultadoHttp cuerpo = ejecutar_peticion_http(peticion);  // UTF-8 repaired
        ASSERT_TRUE(cuerpo) << cuerpo.error();
        ASSERT_GT(cuerpo->cuerpo.size(), std::size_t{1} << 20);
        const auto esperado = leer_estado_servidor_lan(cuerpo->cuerpo);
        const auto leido = consultar_catalogo_servidor(escenario(nombre));
        if (esperado) {
            EXPECT_EQ(leido, *esperado);
            EXPECT_EQ(esperado->paquetes.size(), 3000u);
        } else {
            EXPECT_EQ(fallo(leido), "El servidor respondió JSON de catálogo inválido (" + esperado.error() + ").");
            EXPECT_TRUE(esperado.error().starts_with("missing field `archivo` at line 3000 ")) << esperado.error();
        }
    }
}

// A body that is not UTF-8 reads as the client's repaired body (each invalid sequence
// replaced by U+FFFD), read or failing as that body does, at the same place.
TEST_F(Red, CuerposQueNoSonUtf8) {
    enum class Pedido { Catalogo, Resumen };
    using enum Pedido;
    struct Caso {
        Pedido pedido;
        const char* escenario;
        std::string esperado;  // a value read, or the start of the failure
    };
    const std::string kCatalogoInvalido = "El servidor respondió JSON de catálogo inválido (";
    const std::string kResumenInvalido = "Respuesta de telemetría LAN con formato inválido: ";
    const Caso casos[] = {
        {Catalogo, "catalogo_no_utf8", "Hoja de c\uFFFDlculo"},
        {Catalogo, "malo_no_utf8", kCatalogoInvalido + "missing field `archivo` at line 1 "},
        {Catalogo, "no_utf8_fuera", kCatalogoInvalido + "key must be a string at line 1 "},
        {Resumen, "resumen_no_utf8", "PC-\uFFFD"},
        {Resumen, "no_utf8_fuera", kResumenInvalido + "key must be a string at line 1 "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escenario);
        PeticionHttp peticion;
        peticion.url = escenario(c.escenario) + (c.pedido == Catalogo ? "/api/catalogo" : "/api/telemetria");
        const ResultadoHttp reparado = ejecutar_peticion_http(peticion);
        ASSERT_TRUE(reparado) << reparado.error();
        ASSERT_NE(reparado->cuerpo.find("\uFFFD"), std::string::npos);
        if (c.pedido == Catalogo) {
            const auto leido = consultar_catalogo_servidor(escenario(c.escenario));
            const auto de_reparado = leer_estado_servidor_lan(reparado->cuerpo);
            if (de_reparado) {
                EXPECT_EQ(leido, *de_reparado);
                ASSERT_TRUE(leido && leido->paquetes.size() == 1) << fallo(leido);
                EXPECT_EQ(leido->paquetes[0].notas, c.esperado);
            } else {
                EXPECT_EQ(fallo(leido), kCatalogoInvalido + de_reparado.error() + ").");
                EXPECT_TRUE(fallo(leido).starts_with(c.esperado)) << fallo(leido);
            }
        } else {
            const auto leido = consultar_telemetria_red(escenario(c.escenario));
            const auto de_reparado = leer_resumen_telemetria_red(reparado->cuerpo);
            if (de_reparado) {
                EXPECT_EQ(leido, *de_reparado);
                ASSERT_TRUE(leido && leido->equipos.size() == 1) << fallo(leido);
                EXPECT_EQ(leido->equipos[0].equipo, c.esperado);
            } else {
                EXPECT_EQ(fallo(leido), kResumenInvalido + de_reparado.error());
                EXPECT_TRUE(fallo(leido).starts_with(c.esperado)) << fallo(leido);
            }
        }
    }
}

TEST_F(Red, ResumenDeTelemetria) {
    // An empty object: zero counts and empty lists.
    auto vacio = consultar_telemetria_red(escenario("objeto"));
    ASSERT_TRUE(vacio) << vacio.error();
    EXPECT_EQ(*vacio, ResumenTelemetriaRed{});
}

TEST_F(Red, FallosDelCatalogoYDelResumen) {
    enum class Pedido { Catalogo, Resumen };
    using enum Pedido;
    struct Caso {
        Pedido pedido;
        std::string servidor;
        std::string esperado;  // the start of the failure
    };
    const Caso casos[] = {
        // A status outside 200-299: the body is not read.
        {Catalogo, escenario("s404"), "El servidor respondió código HTTP 404 al consultar /api/catalogo."},
        {Catalogo, escenario("s300"), "El servidor respondió código HTTP 300 al consultar /api/catalogo."},
        {Resumen, escenario("s503"), "El servidor devolvió HTTP 503 al consultar telemetría LAN."},
        {Resumen, escenario("s199"), "Error al conectar con '" + escenario("s199") + "/api/telemetria': "},
        // A body that does not read, with the reader's message and position.
        {Catalogo, escenario("vacio"),
         "El servidor respondió JSON de catálogo inválido (EOF while parsing a value at line 1 column 0)."},
        {Catalogo, escenario("malo"),
         "El servidor respondió JSON de catálogo inválido (missing field `archivo` at line 1 "},
        {Resumen, escenario("equipo_sin_nombre"),
         "Respuesta de telemetría LAN con formato inválido: missing field `equipo` at line 1 "},
        {Resumen, escenario("vacio"), "Respuesta de telemetría LAN con formato inválido: EOF while parsing a value"},
        // A body past the cap is not held whole.
        {Catalogo, escenario("grande"),
         "Error al conectar con '" + escenario("grande") + "/api/catalogo': La respuesta supera el tamaño máximo de 64 MiB"},
        // An address that is not http(s): each request has its own message, and sends nothing.
        {Catalogo, "", "Configura una URL válida del servidor local (ej. http://192.168.1.50:8088)."},
        {Catalogo, "http://", "Configura una URL válida del servidor local (ej. http://192.168.1.50:8088)."},
        {Resumen, "", "Configura primero la URL del servidor LAN en Configuración."},
        {Resumen, " http:// ", "Configura primero la URL del servidor LAN en Configuración."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.servidor);
        const std::string m = c.pedido == Catalogo ? fallo(consultar_catalogo_servidor(c.servidor))
                                                   : fallo(consultar_telemetria_red(c.servidor));
        EXPECT_TRUE(m.starts_with(c.esperado)) << m;
    }
}

// curl, run on the same addresses, receives the bodies our client hands to the readers.
TEST_F(Red, MismosCuerposQueCurl) {
    const auto curl = buscar_programa("curl");
    if (!curl) GTEST_SKIP() << "curl no está instalado";
    for (std::string_view ruta : {"/red/sano/api/salud", "/red/s503/api/salud", "/red/catalogo/api/catalogo",
                                  "/red/s404/api/catalogo", "/red/vacio/api/catalogo", "/red/objeto/api/telemetria",
                                  "/red/manifiesto/version.json", "/red/manifiesto/X/VERSION.JSON"}) {
        SCOPED_TRACE(ruta);
        PeticionProceso p;
        p.programa = *curl;
        p.argumentos = {"-s", "--noproxy", "*", url(ruta)};
        auto salida = ejecutar_proceso(p);
        ASSERT_TRUE(salida) << salida.error();
        PeticionHttp peticion;
        peticion.url = url(ruta);
        peticion.metodo = "GET";
        auto nuestra = ejecutar_peticion_http(peticion);
        ASSERT_TRUE(nuestra) << nuestra.error();
        EXPECT_EQ(nuestra->cuerpo, salida->salida);
    }
}

// The time-out of the health request ends a server that does not answer.
TEST_F(Red, ServidorQueNoResponde) {
    const auto r = probar_conexion_servidor(escenario("lento"));
    EXPECT_TRUE(fallo(r).starts_with("Error al conectar con '" + escenario("lento") + "/api/salud': ")) << fallo(r);
}

TEST_F(Red, TrabajosEntreganSuResultado) {
    TrabajosRed trabajos;
    EventoTelemetria pulso{"2026-01-02T03:04:05Z", "PC-1", "Velto Marvo", "pulso_manual",
                           "Pulso de conectividad desde Velto Marvo", "2.1.0", true, true};
    trabajos.pulso.reemplazar(iniciar_envio_pulso(url("/"), pulso));
    trabajos.resumen.reemplazar(iniciar_consulta_telemetria_red(escenario("objeto")));
    trabajos.catalogo.reemplazar(iniciar_consulta_catalogo(escenario("s404")));
    trabajos.version.reemplazar(iniciar_verificacion_version("2.1.0", escenario("manifiesto")));
    // Starting returns at once; the first poll finds the jobs out.
    const SondeoRed visto = esperar_todo(trabajos);
    ASSERT_TRUE(visto.pulso);
    EXPECT_EQ(mensaje(*visto.pulso), "Evento enviado correctamente al servidor LAN (HTTP 201).");
    ASSERT_TRUE(visto.resumen);
    EXPECT_EQ(*visto.resumen, ResumenTelemetriaRed{});
    ASSERT_TRUE(visto.catalogo);
    EXPECT_EQ(fallo(*visto.catalogo), "El servidor respondió código HTTP 404 al consultar /api/catalogo.");
    ASSERT_TRUE(visto.version);
    EXPECT_EQ(visto.version->tipo, EstadoVerificacionVersion::Tipo::NuevaVersion) << visto.version->mensaje;
    EXPECT_FALSE(visto.prueba_conexion);
    // Every slot is empty again.
    EXPECT_FALSE(trabajos.en_curso());
}

TEST_F(Red, SoloLlegaElResultadoDelUltimoTrabajo) {
    TrabajosRed trabajos;
    // The first answers a second later with 299, the second at once with 200.
    trabajos.prueba_conexion.reemplazar(iniciar_prueba_conexion(escenario("tardio")));
    trabajos.prueba_conexion.reemplazar(iniciar_prueba_conexion(escenario("sano")));
    const SondeoRed visto = esperar_todo(trabajos);
    ASSERT_TRUE(visto.prueba_conexion);
    EXPECT_TRUE(mensaje(*visto.prueba_conexion).starts_with("Conexión exitosa con servidor Velto LAN (HTTP 200 en "));
    // The first job runs to its end; its outcome reaches no slot.
    std::this_thread::sleep_for(1500ms);
    const SondeoRed despues = trabajos.sondear();
    EXPECT_FALSE(despues.prueba_conexion);
    EXPECT_FALSE(despues.esperando);
}

// A job that ends by a fault sends nothing: its slot empties, and its kind gets the failure
// with the slot's text, the version check its own.
TEST(RedTrabajos, TrabajoQueFallaSinResultado) {
    std::atomic<int> fallos = 0;
    GanchoFallo previo = tomar_gancho_fallo();
    fijar_gancho_fallo([&fallos](const InfoFallo&) { ++fallos; });
    auto fallar = [](auto&) { throw std::runtime_error("fallo interno del trabajo"); };

    TrabajosRed trabajos;
    trabajos.catalogo.reemplazar(fallar);
    trabajos.resumen.reemplazar(fallar);
    trabajos.prueba_conexion.reemplazar(fallar);
    trabajos.pulso.reemplazar(fallar);
    SondeoRed visto = esperar_todo(trabajos);
    const std::string sin_resultado = "La operación en segundo plano terminó sin resultado.";
    ASSERT_TRUE(visto.catalogo && visto.resumen && visto.prueba_conexion && visto.pulso);
    EXPECT_EQ(fallo(*visto.catalogo), sin_resultado);
    EXPECT_EQ(fallo(*visto.resumen), sin_resultado);
    EXPECT_EQ(fallo(*visto.prueba_conexion), sin_resultado);
    EXPECT_EQ(fallo(*visto.pulso), sin_resultado);
    EXPECT_FALSE(visto.version);
    EXPECT_FALSE(trabajos.en_curso());

    trabajos.version.reemplazar(fallar);
    visto = esperar_todo(trabajos);
    ASSERT_TRUE(visto.version);
    EXPECT_EQ(*visto.version, EstadoVerificacionVersion::error("La consulta de versión terminó inesperadamente."));
    EXPECT_FALSE(trabajos.version);

    fijar_gancho_fallo(std::move(previo));
    EXPECT_EQ(fallos, 5);  // each fault went to the crash-report hook
}

// An outcome sent after the slot let its receiving end go leaves no trace; at exit a
// running request is aborted and its worker joined.
TEST_F(Red, ResultadoSinReceptorYSalida) {
    std::atomic<int> fallos = 0;
    GanchoFallo previo = tomar_gancho_fallo();
    fijar_gancho_fallo([&fallos](const InfoFallo&) { ++fallos; });

    TrabajosRed trabajos;
    trabajos.version.reemplazar(iniciar_verificacion_version("2.1.0", escenario("tardio")));
    trabajos.version.soltar();  // a blank source abandons the check
    Trabajo<ResultadoCatalogoRed> lento = iniciar_consulta_catalogo(escenario("lento"));
    std::move(lento.hilo).soltar();

    detener_trabajos_del_proceso();  // as the program's exit does
    EXPECT_EQ(trabajos_del_proceso_pendientes(), 0u);
    const SondeoRed visto = trabajos.sondear();
    EXPECT_FALSE(visto.version || visto.esperando);
    // The request that would have waited 30 seconds for its server was aborted.
    auto abortado = lento.receptor.intentar_recibir();
    ASSERT_TRUE(abortado);
    auto* fin = std::get_if<FinTrabajo<ResultadoCatalogoRed>>(&*abortado);
    ASSERT_TRUE(fin);
    EXPECT_EQ(fallo(fin->resultado),
              "Error al conectar con '" + escenario("lento") + "/api/catalogo': Petición cancelada");

    fijar_gancho_fallo(std::move(previo));
    EXPECT_EQ(fallos, 0);
}

}  // namespace
}  // namespace velto
