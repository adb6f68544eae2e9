/*
 * Checks the telemetry log through its whole life: building one event as a JSON line, appending it
 * to a capped file, sending it to a LAN server, then reading, summing up, exporting and clearing
 * the log. Local tests work on fresh folders, or point the log at one through APPDATA, so the path
 * is resolved by the same code the programs use. Network tests share a fixture that owns a
 * loopback server and asks it afterwards what it received. Expected texts are compared byte for
 * byte in many places, so a change in field order, wording or line ends shows up here.
 */
#include "velto_servicios/plataforma.hpp"
#include "velto_servicios/telemetria.hpp"

#include "json_prueba.hpp"
#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

namespace velto {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using prueba::VariableEntorno;

// Sets only the text fields. The version and the two network flags keep the type's defaults, and
// expected texts below rely on those being "2.1.0", false and false.
EventoTelemetria evento_de_prueba(std::string detalle = "detalle") {
    EventoTelemetria e;
    e.timestamp_utc = "2026-03-05T07:08:09Z";
    e.equipo = "PC-01";
    e.modulo = "Velto Sulko";
    e.accion = "consulta";
    e.detalle = std::move(detalle);
    return e;
}

TEST(Telemetria, LineaJsonCompacta) {
    auto e = evento_de_prueba("con \"comillas\" y año\n");
    e.modo_red = true;
    auto j = evento_a_json(e);
    ASSERT_TRUE(j);
    EXPECT_EQ(*j,
              R"({"timestamp_utc":"2026-03-05T07:08:09Z","equipo":"PC-01","modulo":"Velto Sulko",)"
              R"("accion":"consulta","detalle":"con \"comillas\" y año\n","version_suite":"2.1.0",)"
              R"("modo_red":true,"sincronizado_red":false})");
}

TEST(Telemetria, FechaUtc) {
    struct Caso {
        long long segundos;
        std::string_view texto;
    };
    // The cases sit on calendar edges: the last second of a leap day, the day after February 29 in
    // 2000 (a century year that is leap), and the last day of 2100, which is not leap. The final
    // case lies 400 days before the epoch and must give the epoch itself, not a 1968 date.
    const Caso casos[] = {
        {1772694489, "2026-03-05T07:08:09Z"}, {1709251199, "2024-02-29T23:59:59Z"},
        {951868800, "2000-03-01T00:00:00Z"},  {0, "1970-01-01T00:00:00Z"},
        {4133937600, "2100-12-31T12:00:00Z"}, {-86400 * 400LL, "1970-01-01T00:00:00Z"},
    };
    for (const auto& c : casos) {
        const auto t = std::chrono::system_clock::time_point(std::chrono::seconds(c.segundos));
        EXPECT_EQ(fecha_utc_texto(t), c.texto) << c.segundos;
    }
    // Called without a time it gives the current one, so only the length can be checked:
    // "2026-03-05T07:08:09Z" has 20 characters, which leaves no room for fractions of a second.
    EXPECT_EQ(fecha_utc_texto().size(), 20u);
}

TEST(Telemetria, NombreDeEquipo) {
    {
        // A configured name wins over the environment, and both are trimmed. A name of blanks
        // alone counts as not configured, so the variable is used.
        VariableEntorno c("COMPUTERNAME", "  PC-CONTA  ");
        EXPECT_EQ(resolver_nombre_equipo("  Caja 3 "), "Caja 3");
        EXPECT_EQ(resolver_nombre_equipo("   "), "PC-CONTA");
    }
    {
        // A variable that is set but blank must not end the search with an empty name; the next
        // source, HOSTNAME, is tried.
        VariableEntorno c("COMPUTERNAME", "  ");
        VariableEntorno h("HOSTNAME", "servidor-h");
        EXPECT_EQ(resolver_nombre_equipo(""), "servidor-h");
    }
    {
        VariableEntorno c("COMPUTERNAME", std::nullopt);
        VariableEntorno h("HOSTNAME", std::nullopt);
        // Linux sets no such variable; the system's host name comes next.
        const std::string sistema = nombre_equipo_sistema();
        // The expected value follows the machine running the test: its own host name if there is
        // one, otherwise the fixed fallback.
        EXPECT_EQ(resolver_nombre_equipo(""), sistema.empty() ? "Equipo-Velto" : sistema);
    }
}

TEST(Telemetria, RutaDelRegistro) {
    {
        VariableEntorno a("APPDATA", "/datos");
        EXPECT_EQ(ruta_telemetria_local(), fs::path("/datos/VudivVelto/VeltoTabro/telemetria_local.jsonl"));
    }
}

// The lines are valid JSON but not events, so the log's line cap has to work without understanding
// them. The number shows which lines a rotation dropped: with desde 0 and n 2 the text is {"n":0}
// and {"n":1}, each ended by a line feed.
std::string lineas_numeradas(std::size_t desde, std::size_t n) {
    std::string t;
    for (std::size_t i = desde; i < desde + n; ++i) t += "{\"n\":" + std::to_string(i) + "}\n";
    return t;
}

// The cap is 1500 lines. Starting from 1499, the first save fills the log and drops nothing; the
// second would make 1501, so the oldest line goes and {"n":1} becomes the first.
TEST(Telemetria, ElRegistroRotaAlLlegarAlTope) {
    const fs::path ruta = prueba::carpeta_nueva() / "sub" / "telemetria_local.jsonl";
    fs::create_directories(ruta.parent_path());
    prueba::escribir_archivo(ruta, lineas_numeradas(0, 1499));

    ASSERT_TRUE(guardar_evento_local(ruta, evento_de_prueba("uno")));
    auto l = prueba::lineas(prueba::leer_archivo(ruta));
    ASSERT_EQ(l.size(), 1500u);
    EXPECT_EQ(l.front(), "{\"n\":0}");

    ASSERT_TRUE(guardar_evento_local(ruta, evento_de_prueba("dos")));
    const std::string texto = prueba::leer_archivo(ruta);
    l = prueba::lineas(texto);
    ASSERT_EQ(l.size(), 1500u);
    EXPECT_EQ(l.front(), "{\"n\":1}");
    // The two saved events sit at the end in the order they were saved, so rotation removes from
    // the front and keeps the order of the rest.
    EXPECT_NE(l[1498].find("\"detalle\":\"uno\""), std::string::npos);
    EXPECT_NE(l[1499].find("\"detalle\":\"dos\""), std::string::npos);
    // The rewritten file must still end in a line feed, or the next appended event would be glued
    // to the last line.
    EXPECT_EQ(texto.back(), '\n');
}

TEST(Telemetria, LineasEnBlancoNoCuentanYSeVanAlRotar) {
    const fs::path ruta = prueba::carpeta_nueva() / "telemetria_local.jsonl";
    // Two blank lines, 1499 numbered ones and one more blank make 1502 physical lines, but only
    // 1499 count towards the cap.
    std::string inicial = "\n  \r\n" + lineas_numeradas(0, 1499) + "\t\n";
    prueba::escribir_archivo(ruta, inicial);
    ASSERT_TRUE(guardar_evento_local(ruta, evento_de_prueba()));
    EXPECT_EQ(prueba::lineas(prueba::leer_archivo(ruta)).size(), 1503u);  // appended, blanks kept

    // Now 1500 lines count, so this save rotates. The rewrite leaves out the three blank lines and
    // {"n":0}: 1498 numbered lines plus two events give 1500.
    ASSERT_TRUE(guardar_evento_local(ruta, evento_de_prueba()));
    auto l = prueba::lineas(prueba::leer_archivo(ruta));
    ASSERT_EQ(l.size(), 1500u);
    for (const auto& x : l) EXPECT_FALSE(x.empty());
    EXPECT_EQ(l.front(), "{\"n\":1}");
}

// Content that does not decode counts as no lines, so the cap is not applied although 1601 lines
// are present. The event is simply appended, giving 1602, and the earlier bytes stay exactly as
// they were instead of being rewritten.
TEST(Telemetria, RegistroQueNoEsUtf8CuentaComoVacio) {
    const fs::path ruta = prueba::carpeta_nueva() / "telemetria_local.jsonl";
    const std::string inicial = "\xff\xfe basura\n" + lineas_numeradas(0, 1600);
    prueba::escribir_archivo(ruta, inicial);
    ASSERT_TRUE(guardar_evento_local(ruta, evento_de_prueba()));
    const std::string texto = prueba::leer_archivo(ruta);
    EXPECT_EQ(texto.substr(0, inicial.size()), inicial);
    EXPECT_EQ(prueba::lineas(texto).size(), 1602u);
}

TEST(Telemetria, FallosLocales) {
    const fs::path base = prueba::carpeta_nueva();
    prueba::escribir_archivo(base / "archivo", "x");
    // The parent of the log is a regular file here, so the failure comes while preparing the
    // folder, before any attempt to open the log.
    auto r = guardar_evento_local(base / "archivo" / "t.jsonl", evento_de_prueba());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("No se pudo preparar telemetría: ")) << r.error();

    // This time the parent is fine but the log's own path is a folder, so the failure moves on to
    // the opening step and carries its own message.
    fs::create_directories(base / "carpeta.jsonl");
    r = guardar_evento_local(base / "carpeta.jsonl", evento_de_prueba());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("No se pudo abrir bitácora de telemetría: ")) << r.error();
}

TEST(Telemetria, RegistrarSinRed) {
    const fs::path base = prueba::carpeta_nueva();
    VariableEntorno a("APPDATA", base.string());
    VariableEntorno c("COMPUTERNAME", "PC-7");

    ConfigUsuario config;
    auto e = registrar_evento_telemetria("  Velto Tabro ", " abrir\t", "  datos.csv  ", config);
    EXPECT_EQ(e.modulo, "Velto Tabro");
    EXPECT_EQ(e.accion, "abrir");
    EXPECT_EQ(e.detalle, "datos.csv");
    EXPECT_EQ(e.equipo, "PC-7");
    EXPECT_EQ(e.version_suite, "2.1.0");
    EXPECT_FALSE(e.modo_red);
    EXPECT_FALSE(e.sincronizado_red);

    // The event handed back is the one written: its JSON plus a line feed is the entire file.
    // Callers can therefore show the returned event without reading the log again.
    const std::string texto = prueba::leer_archivo(base / "VudivVelto" / "VeltoTabro" / "telemetria_local.jsonl");
    EXPECT_EQ(texto, *evento_a_json(e) + "\n");

    config.funciones_red_activas = true;
    config.telemetria_red_activa = true;
    // With both switches on, the event is marked as network mode even though the address is
    // unusable. Only the sent flag tells the difference, and it stays false for an empty, blank or
    // non-HTTP address.
    for (std::string servidor : {"", "   ", "ftp://servidor"}) {
        config.servidor_red_url = servidor;
        e = registrar_evento_telemetria("m", "a", "d", config);
        EXPECT_TRUE(e.modo_red);
        EXPECT_FALSE(e.sincronizado_red) << servidor;
    }
}

// googletest builds a new fixture for each test, so every test gets its own server object, and a
// status code set in one does not carry over to another.
class TelemetriaRed : public testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so the bodies can use the
        // server without checking it again.
        if (!servidor_.listo()) GTEST_SKIP() << "no se pudo iniciar el servidor de pruebas";
    }
    // Asks the server for its record of the last event it received, a JSON object with the content
    // type and the body. A failed request gives an empty string, which a polling caller treats as
    // "not there yet".
    std::string ultimo() {
        PeticionHttp p;
        p.url = servidor_.url("/ultimo");
        auto r = ejecutar_peticion_http(p);
        return r ? r->cuerpo : std::string();
    }
    // Tells the server which HTTP status to answer telemetry with from now on. The reply is
    // ignored: if the change did not take, the caller's next check on the error text fails.
    void codigo(int c) {
        PeticionHttp p;
        p.url = servidor_.url("/codigo_telemetria?" + std::to_string(c));
        (void)ejecutar_peticion_http(p);
    }
    prueba::ServidorHttp servidor_;
};

TEST_F(TelemetriaRed, EnviarAlServidor) {
    const auto evento = evento_de_prueba("año");
    // The address ends in /version.json, as a user may have configured it for updates; the event
    // must still reach the telemetry route.
    auto r = enviar_evento_telemetria_red(servidor_.url("/version.json"), evento);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, "Evento enviado correctamente al servidor LAN (HTTP 201).");
    const auto recibido = ::prueba::leer_objeto(ultimo());
    EXPECT_EQ(::prueba::miembro<std::string>(recibido, "content_type"), "application/json; charset=utf-8");
    EXPECT_EQ(::prueba::miembro<std::string>(recibido, "cuerpo"), *evento_a_json(evento));

    for (int c : {404, 500}) {
        codigo(c);
        r = enviar_evento_telemetria_red(servidor_.url(""), evento);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "El servidor LAN devolvió HTTP " + std::to_string(c) + " al recibir telemetría.");
    }
}

TEST_F(TelemetriaRed, RegistrarEnviaEnSegundoPlano) {
    const fs::path base = prueba::carpeta_nueva();
    VariableEntorno a("APPDATA", base.string());
    ConfigUsuario config;
    config.funciones_red_activas = true;
    config.telemetria_red_activa = true;
    // The trailing slash and blank must be cleaned off before the address is used.
    config.servidor_red_url = servidor_.url("/") + " ";
    auto e = registrar_evento_telemetria("Velto Sulko", "consulta_api_http", "marca-unica-h5", config);
    EXPECT_TRUE(e.modo_red);
    // The flag is already true when the call returns, while arrival is only polled for below. It
    // therefore tells that a send was handed over, not that the server has confirmed it.
    EXPECT_TRUE(e.sincronizado_red);
    bool llegado = false;
    // The send runs in the background, so the server is asked repeatedly, with up to 3000 pauses
    // of 20 ms, about a minute, and the loop ends as soon as the mark is seen.
    for (int i = 0; i < 3000 && !llegado; ++i) {
        llegado = ultimo().find("marca-unica-h5") != std::string::npos;
        if (!llegado) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(llegado);
}

// The control centre's side of the log: reading it back, the summary, the CSV export and
// clearing it.

std::string linea_evento(std::string_view modulo, std::string_view accion, std::string_view extra = "") {
    // The arguments are pasted in without escaping, so they must already be valid inside a JSON
    // string. The extra text lands just before the closing brace and has to begin with a comma.
    // The detail, version and flags are left out, which the reader must accept.
    return R"({"timestamp_utc":"2026-01-02T03:04:05Z","equipo":"PC","modulo":")" + std::string(modulo) +
           R"(","accion":")" + std::string(accion) + "\"" + std::string(extra) + "}";
}

TEST(TelemetriaLocal, LeerElRegistro) {
    struct Caso {
        std::string_view nombre;
        std::optional<std::string> contenido;  // none: no file
        std::vector<std::string> acciones;     // of the events read, in list order
    };
    // Events come back newest first. A line that is not an event, or is cut short, is passed over
    // and the rest still read; unknown keys do no harm. A missing detail is accepted but an
    // explicit null is not, which is why "c" is absent. One invalid byte, however, empties the
    // whole result, including the good line before it.
    const Caso casos[] = {
        {"sin archivo", std::nullopt, {}},
        {"cuatro lineas", linea_evento("Velto Tabro", "uno") + "\n\nsolo palabras sueltas\n" +
                              linea_evento("Velto Rivel", "dos"),
         {"dos", "uno"}},
        {"CRLF y blancos Unicode", linea_evento("A", "a") + "\r\n\u3000\t\r\n" + linea_evento("B", "b") + "\r\n",
         {"b", "a"}},
        {"claves de mas y a medias", linea_evento("A", "a", R"(,"otra":[1,{"x":null}])") + "\n" +
                                         R"({"timestamp_utc":"t","equipo":"e","modulo":"m")" + "\n" +
                                         linea_evento("C", "c", R"(,"detalle":null)") + "\n",
         {"a"}},
        {"no es UTF-8", linea_evento("A", "a") + "\n" + linea_evento("B", "b\xff") + "\n", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path ruta = prueba::carpeta_nueva() / "telemetria_local.jsonl";
        if (c.contenido) prueba::escribir_archivo(ruta, *c.contenido);
        std::vector<std::string> acciones;
        for (const auto& e : leer_eventos_telemetria(ruta)) acciones.push_back(e.accion);
        EXPECT_EQ(acciones, c.acciones);
    }
}

TEST(TelemetriaLocal, ElCentroLeeLoQueLosProgramasRegistran) {
    prueba::CarpetaUsuario usuario("telemetria_local");
    EXPECT_TRUE(leer_telemetria_local().empty());
    ConfigUsuario config;
    const auto primero = registrar_evento_telemetria("Velto Marvo", "inicio_sesion", "", config);
    const auto segundo = registrar_evento_telemetria("Velto Tabro", "lanzar_modulo", "con, coma", config);
    // Whole events are compared, so every field, including the empty detail and the one with a
    // comma, must survive being written and read back.
    EXPECT_EQ(leer_telemetria_local(), (std::vector<EventoTelemetria>{segundo, primero}));
    // Clearing removes the file; a second clear finds nothing and succeeds too.
    ASSERT_TRUE(limpiar_telemetria_local());
    EXPECT_FALSE(fs::exists(ruta_telemetria_local()));
    ASSERT_TRUE(limpiar_telemetria_local());
    EXPECT_TRUE(leer_telemetria_local().empty());
}

TEST(TelemetriaLocal, LimpiarLoQueNoSePuedeBorrar) {
    const fs::path ruta = prueba::carpeta_nueva() / "telemetria_local.jsonl";
    // Puts a file beneath the log's path, making that path a folder with content. Clearing must
    // report a failure and must not delete recursively.
    prueba::escribir_archivo(ruta / "dentro", "x");
    auto r = limpiar_telemetria(ruta);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("No se pudo limpiar la telemetría local: ")) << r.error();
    EXPECT_TRUE(fs::exists(ruta / "dentro"));
}

EventoTelemetria evento(std::string modulo, std::string accion) {
    EventoTelemetria e = evento_de_prueba();
    e.modulo = std::move(modulo);
    e.accion = std::move(accion);
    return e;
}

TEST(TelemetriaLocal, Resumen) {
    const std::vector<EventoTelemetria> eventos = {
        evento("Velto Tabro", "inicio_sesion"), evento("Velto Dossa", "lanzar_modulo"),
        evento("Velto Marvo", "inicio_sesion"), evento("velto marvo", "inicio_sesion"),
        evento("Velto Tabro", "lanzar_modulo"), evento("Velto Dossa", "inicio_sesion"),
        evento("Velto Marvo", "inicio_sesion"), evento("Velto Marvo", "lanzar_modulo"),
        evento("Velto Sulko", "crash"),         evento("Velto Sulko", "Crash"),
        evento("Velto Cotra", "abrir"),         evento("Ábaco", "lanzar_modulo"),
        evento("Zeta", "lanzar_modulo"),
    };
    // Matching is exact and case-sensitive. Sessions count "inicio_sesion" from "Velto Marvo"
    // only, so the lower-case module is left out and 2 remain; "Crash" is not a failure, leaving
    // 1. The ranking counts session starts and module launches alone: "Velto Marvo" gets 2 + 1 =
    // 3, while "Velto Sulko" and "Velto Cotra" do not appear.
    const auto r = resumir_telemetria_local(eventos);
    EXPECT_EQ(r.total_eventos, 13u);
    EXPECT_EQ(r.sesiones_centro, 2u);
    EXPECT_EQ(r.fallos, 1u);
    using Par = std::pair<std::string, std::size_t>;
    // Ties in byte order: "Z" (0x5A) before "v" (0x76) before "Á" (0xC3 0x81).
    EXPECT_EQ(r.ranking, (std::vector<Par>{{"Velto Marvo", 3},
                                           {"Velto Dossa", 2},
                                           {"Velto Tabro", 2},
                                           {"Zeta", 1},
                                           {"velto marvo", 1},
                                           {"Ábaco", 1}}));
    const auto vacio = resumir_telemetria_local({});
    EXPECT_EQ(vacio.total_eventos + vacio.sesiones_centro + vacio.fallos, 0u);
    EXPECT_TRUE(vacio.ranking.empty());
}

TEST(TelemetriaLocal, CampoCsv) {
    struct Caso {
        std::string_view texto, campo;
    };
    // A comma, quote, line feed or carriage return makes the field quoted, with inner quotes
    // doubled. Semicolons, tabs and outer spaces do not, and they are kept as they are.
    const Caso casos[] = {
        {"", ""},
        {"simple", "simple"},
        {"a,b", "\"a,b\""},
        {"dijo \"hola\"", "\"dijo \"\"hola\"\"\""},
        {"línea 1\nlínea 2", "\"línea 1\nlínea 2\""},
        {"retorno\r", "\"retorno\r\""},
        {"punto;coma", "punto;coma"},
        {"\ttab y  espacios ", "\ttab y  espacios "},
        {"ñandú", "ñandú"},
    };
    for (const auto& c : casos) EXPECT_EQ(escapar_campo_csv(c.texto), c.campo) << c.texto;
}

// The byte order mark is a separate literal on purpose: a hex escape takes as many hex digits as
// follow, so joined to "FechaUTC" the last one would swallow the "Fec".
constexpr std::string_view kCabeceraCsv = "\xEF\xBB\xBF" "FechaUTC,Equipo,Modulo,Accion,Detalle,VersionSuite,ModoRed,EnviadoLAN\n";

TEST(TelemetriaLocal, ExportarCsv) {
    const fs::path carpeta = prueba::carpeta_nueva();
    ASSERT_TRUE(exportar_telemetria_csv({}, carpeta / "vacio.csv"));
    EXPECT_EQ(prueba::leer_archivo(carpeta / "vacio.csv"), kCabeceraCsv);

    // The two events cover both values of each flag column: the first gives "Offline,Si", the
    // second "Red,No". The cleared version must leave an empty column, not shift the ones after
    // it.
    EventoTelemetria a = evento_de_prueba("línea 1\nlínea 2, con \"comillas\"");
    a.sincronizado_red = true;
    EventoTelemetria b = evento_de_prueba("punto;coma");
    b.modo_red = true;
    b.version_suite.clear();
    const std::vector<EventoTelemetria> eventos = {a, b};
    const fs::path ruta = carpeta / "telemetria_velto_local.csv";
    // Old content must be replaced, not added to.
    prueba::escribir_archivo(ruta, "antes");
    ASSERT_TRUE(exportar_telemetria_csv(eventos, ruta));
    EXPECT_EQ(prueba::leer_archivo(ruta),
              std::string(kCabeceraCsv) +
                  "2026-03-05T07:08:09Z,PC-01,Velto Sulko,consulta,\"línea 1\nlínea 2, con \"\"comillas\"\"\",2.1.0,"
                  "Offline,Si\n"
                  "2026-03-05T07:08:09Z,PC-01,Velto Sulko,consulta,punto;coma,,Red,No\n");

    // The export does not create the folder it is given; it reports the system error with the path
    // and leaves nothing behind.
    const fs::path falta = carpeta / "no_existe" / "t.csv";
    auto r = exportar_telemetria_csv(eventos, falta);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "No se pudo exportar telemetría CSV en '" + falta.string() +
                             "': No existe el archivo o la carpeta (No such file or directory, os error 2)");
    EXPECT_FALSE(fs::exists(falta.parent_path()));
}

// Python's csv module and LibreOffice read the export as eight columns per row, the LF
// inside the quoted field kept.
TEST(TelemetriaLocal, ExportarCsvLoLeenPythonYLibreOffice) {
    const ::prueba::CarpetaPrueba carpeta("telemetria_csv");
    EventoTelemetria a = evento_de_prueba("línea 1\nlínea 2, con \"comillas\"");
    EventoTelemetria b = evento_de_prueba("punto;coma");
    b.modulo = "Velto, Año";
    const std::vector<EventoTelemetria> eventos = {a, b, evento_de_prueba("")};
    const fs::path ruta = carpeta / "telemetria.csv";
    ASSERT_TRUE(exportar_telemetria_csv(eventos, ruta));

    // In the raw literal the \n reaches Python as an escape, which Python itself turns into a line
    // feed. The script must not contain a closing parenthesis followed directly by a double quote,
    // as that would end the literal. Four rows are expected: the header and three events.
    const auto py = ::prueba::python(carpeta, R"(import csv, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    filas = list(csv.reader(f))
assert len(filas) == 4, filas
assert all(len(f) == 8 for f in filas), filas
assert filas[1][4] == 'línea 1\nlínea 2, con "comillas"', filas[1]
assert filas[2][2] == "Velto, Año" and filas[2][4] == "punto;coma", filas[2]
assert filas[3][4] == "" and filas[3][6:] == ["Offline", "No"], filas[3]
)", {ruta.string()});
    EXPECT_EQ(py.codigo, 0) << py.texto;

    // The skips come after the Python check, so that half still runs on a machine without
    // LibreOffice or openpyxl.
    if (!::prueba::hay_programa("soffice")) GTEST_SKIP() << "LibreOffice (soffice) no está instalado";
    if (!::prueba::hay_openpyxl()) GTEST_SKIP() << "openpyxl no está instalado";
    const fs::path salida = carpeta / "libreoffice";
    fs::create_directories(salida);
    const auto lo = ::prueba::convertir_con_libreoffice(ruta, "xlsx", salida, "CSV:44,34,76,1");
    // Stops the test here on failure, since the next step opens the workbook this conversion
    // writes.
    ASSERT_EQ(lo.codigo, 0) << lo.texto;
    const auto xl = ::prueba::python(carpeta, R"(import openpyxl, sys
hoja = openpyxl.load_workbook(sys.argv[1]).active
filas = [[c.value for c in fila] for fila in hoja.iter_rows()]
assert len(filas) == 4 and hoja.max_column == 8, filas
assert filas[0][0] == "FechaUTC" and filas[0][7] == "EnviadoLAN", filas[0]
assert filas[1][4] == 'línea 1\nlínea 2, con "comillas"', filas[1]
assert filas[2][2] == "Velto, Año", filas[2]
)", {(salida / "telemetria.xlsx").string()});
    EXPECT_EQ(xl.codigo, 0) << xl.texto;
}

}  // namespace
}  // namespace velto
