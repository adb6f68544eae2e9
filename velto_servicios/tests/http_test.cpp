/*
 * Checks the HTTP client at two levels. The helpers that tidy addresses, methods, headers and
 * timeouts are run on fixed inputs without a server, while the Http fixture sends real requests to
 * a test server. Most of those fill a PeticionHttp, pass it to ejecutar_peticion_http and look at
 * either the reply or the error text. To see what really went over the wire they ask for /eco,
 * whose JSON answer leer_eco turns into an Eco. A status such as 404 is a reply; an error means
 * that no complete reply was obtained.
 */
#include "velto_servicios/http.hpp"

#include "plataforma_prueba.hpp"

#include "json_prueba.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using ::prueba::miembro;
using tabro::json::ValorJson;

// What the test server's /eco answers: the request as it arrived, in a JSON object.
struct Eco {
    ValorJson::Objeto miembros;

    std::optional<std::string> texto(std::string_view clave) const { return miembro<std::string>(miembros, clave); }
    std::optional<bool> booleano(std::string_view clave) const { return miembro<bool>(miembros, clave); }
    // Tells a member that came as null from one that did not come: a missing key gives false.
    bool nulo(std::string_view clave) const {
        const auto i = miembros.find(clave);
        return i != miembros.end() && i->second.es_nulo();
    }
    // The request header as the server got it; nothing when it did not arrive.
    std::optional<std::string> encabezado(std::string_view nombre) const {
        const auto encabezados = miembro<ValorJson::Objeto>(miembros, "encabezados");
        return encabezados ? miembro<std::string>(*encabezados, nombre) : std::nullopt;
    }
};

// The body read as /eco's object; a failure, and an empty object, when it is not one.
Eco leer_eco(const std::string& cuerpo) {
    // A bad body records a failure but does not stop the test, so the checks that follow run on
    // whatever was read.
    Eco eco{::prueba::leer_objeto(cuerpo)};
    // The headers object always comes, so that a header's absence means it was not sent.
    if (!eco.miembros.contains("encabezados")) ADD_FAILURE() << "no headers: " << cuerpo;
    return eco;
}

// Gives the tests that need the server their own suite name. The suites written with plain TEST do
// without it.
class Http : public prueba::PruebaConServidor {};

TEST(HttpDirecciones, EsUrlHttp) {
    struct Caso {
        std::string_view texto;
        bool esperado;
    };
    const Caso casos[] = {
        {"http://", false},        {"https://", false},         {"HTTP://servidor", true},
        {"  https://a/b  ", true}, {"ftp://servidor", false},   {"servidor/api", false},
        {"", false},               {"http:/servidor", false},   {"hTtPs://x", true},
    };
    for (const auto& c : casos) EXPECT_EQ(es_url_http(c.texto), c.esperado) << c.texto;
}

TEST(HttpDirecciones, NormalizarUrlServidor) {
    struct Caso {
        std::string_view texto;
        std::string_view esperado;
    };
    const Caso casos[] = {
        {"  http://srv:8080/  ", "http://srv:8080"},
        {"http://srv/base\\\\//", "http://srv/base"},
        {"http://srv/Version.JSON", "http://srv"},
        {"http://srv//version.json", "http://srv"},
        {"http://srv/version.json/", "http://srv"},
        {"///\\\\", ""},
        {"", ""},
        {"http://srv\\/version.json", "http://srv\\"},
    };
    for (const auto& c : casos) EXPECT_EQ(normalizar_url_servidor(c.texto), c.esperado) << c.texto;
}

TEST(HttpDirecciones, PeticionComoSeEnvia) {
    EXPECT_EQ(metodo_http_normalizado("  post "), "POST");
    EXPECT_EQ(metodo_http_normalizado("   "), "GET");
    EXPECT_EQ(metodo_http_normalizado(""), "GET");
    EXPECT_EQ(metodo_http_normalizado("pAtch"), "PATCH");
    // Names and values are trimmed and a blank name is dropped. " X-B " and "X-B" become one key
    // and the later value, 3, wins; "x-b" stays apart because the map's keys are case sensitive.
    auto e = encabezados_normalizados({{" X-B ", "1"}, {"  ", "nada"}, {"X-A", " 2 "}, {"X-B", "3"}, {"x-b", "4"}});
    EXPECT_EQ(e, (std::map<std::string, std::string>{{"X-A", "2"}, {"X-B", "3"}, {"x-b", "4"}}));
    // The wait is held between 2 and 120 seconds, so 0 does not mean waiting forever.
    EXPECT_EQ(tiempo_espera_acotado(0), 2u);
    EXPECT_EQ(tiempo_espera_acotado(1), 2u);
    EXPECT_EQ(tiempo_espera_acotado(30), 30u);
    EXPECT_EQ(tiempo_espera_acotado(500), 120u);
}

TEST(HttpDirecciones, SalidaWrapper) {
    // As an object the members may come in any order, and one that is not known is skipped.
    auto s = leer_salida_wrapper_http(R"({"cuerpo":"año","codigo":404,"otro":[1]})");
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->codigo, 404);
    EXPECT_EQ(s->cuerpo, "año");
    // The same data is accepted as an array, read by position: the code first, then the body.
    s = leer_salida_wrapper_http(R"([200,"ok"])");
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->codigo, 200);
    // 70000 does not fit in 16 bits, whose largest value is 65535, so the output is refused rather
    // than cut down to 4464.
    EXPECT_FALSE(leer_salida_wrapper_http(R"({"codigo":70000,"cuerpo":""})"));
    auto falta = leer_salida_wrapper_http(R"({"codigo":200})");
    ASSERT_FALSE(falta);
    // Just the start is compared, as the rest of the message may tell where the reading stopped.
    EXPECT_TRUE(falta.error().starts_with("missing field `cuerpo`")) << falta.error();
}

TEST(HttpDirecciones, UrlQueNoEsHttp) {
    PeticionHttp p;
    p.url = "ftp://127.0.0.1/x";
    auto r = ejecutar_peticion_http(p);
    ASSERT_FALSE(r);
    // Refused before any connection is tried, hence without the "Error al conectar" prefix that
    // transfer failures carry.
    EXPECT_EQ(r.error(), "La URL debe iniciar con http:// o https://");
}

TEST_F(Http, EstadosSonRespuestas) {
    struct Caso {
        std::string_view ruta;
        std::uint16_t codigo;
        std::string_view cuerpo;
    };
    const Caso casos[] = {
        {"/ok", 200, "hola señor ✓"},
        {"/404", 404, "no encontrado"},
        {"/500", 500, "fallo interno"},
    };
    for (const auto& c : casos) {
        PeticionHttp p;
        // The blanks around the address have to be trimmed before it is used.
        p.url = "  " + url(c.ruta) + " ";
        auto r = ejecutar_peticion_http(p);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->codigo, c.codigo);
        EXPECT_EQ(r->cuerpo, c.cuerpo);
    }
}

// A body that is not UTF-8 comes repaired, each invalid sequence replaced by U+FFFD, unless
// the caller takes it as received to check it itself.
TEST_F(Http, CuerpoQueNoEsUtf8) {
    struct Caso {
        bool revisar_utf8;
        std::string_view cuerpo;
    };
    // The two bad bytes give two replacement characters, one each, not one for the pair. In the
    // second literal the blank after \xfe also ends the escape, which would otherwise take in any
    // hex digit that followed.
    const Caso casos[] = {
        {true, "{\"paquetes\": [{\"nombre\": \"\uFFFD\uFFFD sin archivo\"}]}"},
        {false, "{\"paquetes\": [{\"nombre\": \"\xff\xfe sin archivo\"}]}"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.revisar_utf8);
        PeticionHttp p;
        p.url = url("/red/malo_no_utf8/x");
        p.revisar_utf8 = c.revisar_utf8;
        auto r = ejecutar_peticion_http(p);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->cuerpo, c.cuerpo);
    }
}

TEST_F(Http, PostLlegaComoJsonUtf8) {
    PeticionHttp p;
    p.url = url("/eco");
    p.metodo = " post ";
    p.cuerpo = R"({"texto":"año €"})";
    // No content type is given, so the JSON one has to be added; the header with a blank name must
    // not be sent.
    p.encabezados = {{"X-Prueba", "si"}, {" ", "ignorado"}};
    auto r = ejecutar_peticion_http(p);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->codigo, 200);
    const Eco eco = leer_eco(r->cuerpo);
    EXPECT_EQ(eco.texto("metodo"), "POST"s);
    EXPECT_EQ(eco.texto("content_type"), "application/json; charset=utf-8"s);
    EXPECT_EQ(eco.booleano("utf8"), true);
    EXPECT_EQ(eco.texto("cuerpo"), R"({"texto":"año €"})"s);
    EXPECT_EQ(eco.encabezado("X-Prueba"), "si"s);
}

TEST_F(Http, TipoDeContenidoPropioYCuerpoIgnoradoEnGet) {
    PeticionHttp p;
    p.url = url("/eco");
    p.metodo = "PUT";
    p.cuerpo = "a=1";
    // The caller's content type replaces the JSON default even when its name is written in another
    // case.
    p.encabezados = {{"content-TYPE", "text/plain"}};
    auto r = ejecutar_peticion_http(p);
    ASSERT_TRUE(r) << r.error();
    Eco eco = leer_eco(r->cuerpo);
    EXPECT_EQ(eco.texto("metodo"), "PUT"s);
    EXPECT_EQ(eco.texto("content_type"), "text/plain"s);
    EXPECT_EQ(eco.texto("cuerpo"), "a=1"s);

    // The same request is used again with its body "a=1" still set. An empty method means GET,
    // which sends neither the body nor a default content type. The headers are cleared because the
    // caller's own content type would otherwise still be there.
    p.metodo = "";
    p.encabezados.clear();
    r = ejecutar_peticion_http(p);
    ASSERT_TRUE(r) << r.error();
    eco = leer_eco(r->cuerpo);
    EXPECT_EQ(eco.texto("metodo"), "GET"s);
    EXPECT_EQ(eco.texto("cuerpo"), ""s);
    EXPECT_TRUE(eco.nulo("content_type")) << r->cuerpo;
}

// A loopback port that was free a moment ago: bound, read and closed again.
int puerto_cerrado() {
    // The port is left at 0 in the zeroed address, so the system picks a free one and getsockname
    // tells which. The socket never listens, so a later connection to that port finds nobody
    // there.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof dir;
    if (bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo) != 0) {
        close(s);
        return 9;
    }
    close(s);
    // The port comes in network byte order and has to be turned round before it goes into an
    // address as text.
    return ntohs(dir.sin_port);
}

TEST(HttpConexion, PuertoCerradoDaElMensajeDeConexion) {
    PeticionHttp p;
    p.url = "http://127.0.0.1:" + std::to_string(puerto_cerrado()) + "/ok";
    p.tiempo_espera = 2;
    auto r = ejecutar_peticion_http(p);
    ASSERT_FALSE(r);
    const std::string prefijo = "Error al conectar con '" + p.url + "': ";
    EXPECT_TRUE(r.error().starts_with(prefijo)) << r.error();
    // The first letter is left out so that the check holds for both "Connect" and "connect".
    EXPECT_NE(r.error().find("onnect"), std::string::npos) << r.error();
}

TEST_F(Http, TiempoAgotado) {
    PeticionHttp p;
    p.url = url("/lento");
    p.tiempo_espera = 0;  // raised to 2 seconds
    const auto inicio = std::chrono::steady_clock::now();
    auto r = ejecutar_peticion_http(p);
    const auto duracion = std::chrono::steady_clock::now() - inicio;
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Error al conectar con '" + url("/lento") + "': ")) << r.error();
    EXPECT_NE(r.error().find("imed out"), std::string::npos) << r.error();
    // The lower bound shows that 0 was raised and did not end the request at once; it sits a
    // little under 2 seconds to allow for timer rounding.
    EXPECT_GE(duracion, 1900ms);
    EXPECT_LT(duracion, 20s);  // well short of the server's 30 s, even on a loaded machine
}

// A body past the request's cap ends the transfer; one of exactly the cap is a reply.
TEST_F(Http, TopeDelCuerpo) {
    PeticionHttp p;
    p.url = url("/ok");
    auto entero = ejecutar_peticion_http(p);
    ASSERT_TRUE(entero) << entero.error();
    // The cap counts bytes, not characters: "hola señor ✓" is 12 characters but 15 bytes in UTF-8,
    // so 15 lets it through and 14 cuts it.
    p.limite_cuerpo = entero->cuerpo.size();
    // A failure would turn into an empty reply here and show up as a body that differs.
    EXPECT_EQ(ejecutar_peticion_http(p).value_or(RespuestaHttp{}).cuerpo, entero->cuerpo);
    p.limite_cuerpo -= 1;
    const auto cortada = ejecutar_peticion_http(p);
    ASSERT_FALSE(cortada);
    // The message gives the cap that was passed, not the size of the body.
    EXPECT_EQ(cortada.error(),
              "Error al conectar con '" + url("/ok") + "': La respuesta supera el tamaño máximo de " +
                  std::to_string(p.limite_cuerpo) + " bytes");
}

// A stop request aborts the transfer: the program's exit does not wait for a slow server.
TEST_F(Http, ParadaAbortaLaPeticion) {
    std::stop_source parada;
    PeticionHttp p;
    p.url = url("/lento");
    // Far longer than the 200 ms before the stop, so the timeout cannot be what ends the transfer.
    p.tiempo_espera = 60;
    // The thread uses parada by reference. It is declared after it and a jthread joins when
    // destroyed, so parada outlives it even if an ASSERT returns early.
    std::jthread detener([&parada] {
        std::this_thread::sleep_for(200ms);
        parada.request_stop();
    });
    // This variant takes the stop token and returns a failure with a kind and a message, where
    // ejecutar_peticion_http gives just text.
    const auto r = realizar_peticion_http(p, parada.get_token());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, FalloHttp::Tipo::Conexion);
    EXPECT_EQ(r.error().mensaje(), "Error al conectar con '" + url("/lento") + "': Petición cancelada");
}

// Blanks and non-ASCII letters of the path are sent percent-encoded, escapes as written.
TEST_F(Http, DireccionConEspaciosYAcentos) {
    PeticionHttp p;
    p.url = url("/eco?q=d’a b%20c&r=ñ'");
    auto r = ejecutar_peticion_http(p);
    ASSERT_TRUE(r) << r.error();
    // The curly apostrophe becomes its three UTF-8 bytes and ñ its two. The %20 already written
    // stays as it is instead of turning into %2520, and the plain ASCII apostrophe is not encoded.
    EXPECT_EQ(leer_eco(r->cuerpo).texto("ruta"), "/eco?q=d%E2%80%99a%20b%20c&r=%C3%B1'");
}

TEST_F(Http, RedireccionesEnElMismoServidorConservanEncabezados) {
    PeticionHttp p;
    p.url = url("/mismo_host");
    p.encabezados = {{"Authorization", "Bearer secreto"}};
    auto r = ejecutar_peticion_http(p);
    ASSERT_TRUE(r) << r.error();
    const Eco eco = leer_eco(r->cuerpo);
    // Reaching /eco proves that the redirect was followed, so the header checked next was sent on
    // the second request.
    EXPECT_EQ(eco.texto("ruta"), "/eco"s);
    EXPECT_EQ(eco.encabezado("Authorization"), "Bearer secreto"s);
}

TEST_F(Http, EncabezadosNoViajanAOtroServidor) {
    PeticionHttp p;
    p.url = url("/otro_host");
    p.metodo = "POST";
    p.cuerpo = "{}";
    p.encabezados = {{"Authorization", "Bearer secreto"}, {"X-Token", "t"}};
    auto r = ejecutar_peticion_http(p);
    ASSERT_TRUE(r) << r.error();
    const Eco eco = leer_eco(r->cuerpo);
    // The redirect ends at localhost, and a different host name is enough to count as another
    // server.
    EXPECT_TRUE(eco.texto("host").value_or("").starts_with("localhost")) << r->cuerpo;
    EXPECT_EQ(eco.texto("metodo"), "POST"s);  // 307 keeps the method and the body
    EXPECT_EQ(eco.texto("cuerpo"), "{}"s);
    EXPECT_EQ(eco.encabezado("Authorization"), std::nullopt);
    // Not just Authorization is held back: a header of the caller's own may carry a secret as
    // well.
    EXPECT_EQ(eco.encabezado("X-Token"), std::nullopt);
}

TEST_F(Http, CincoRedireccionesComoMaximo) {
    PeticionHttp p;
    // The number in the path is one less than the redirects it causes: 4 gives the five allowed, 5
    // gives one too many.
    p.url = url("/cadena/4");  // five redirects
    auto r = ejecutar_peticion_http(p);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->codigo, 200);

    p.url = url("/cadena/5");  // six
    r = ejecutar_peticion_http(p);
    ASSERT_FALSE(r);
    // The error names the address the caller asked for, not the one where the chain was cut.
    EXPECT_TRUE(r.error().starts_with("Error al conectar con '" + p.url + "': ")) << r.error();

    p.url = url("/a_ftp");
    r = ejecutar_peticion_http(p);
    ASSERT_FALSE(r);
}

TEST_F(Http, PeticionEnSegundoPlano) {
    PeticionHttp p;
    p.url = url("/ok");
    RanuraTrabajo<ResultadoHttp> ranura;
    ranura.reemplazar(iniciar_peticion_http(std::move(p)));
    // Two layers: the optional tells whether the result was delivered at all, and the value inside
    // tells whether the request succeeded.
    std::optional<ResultadoHttp> m;
    // esperar blocks until the work ends and calls one of the two functions: the first with the
    // result, which may itself be an HTTP failure, the second when the work gave no result.
    EXPECT_TRUE(ranura.esperar([&](ResultadoHttp r) { m = std::move(r); }, [](std::string_view) { ADD_FAILURE(); }));
    ASSERT_TRUE(m);
    ASSERT_TRUE(*m) << m->error();
    EXPECT_EQ((*m)->codigo, 200);
    // Once its result is delivered the slot is empty again.
    EXPECT_FALSE(ranura);
}

}  // namespace
}  // namespace velto
