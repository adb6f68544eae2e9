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
    const Caso casos[] = {
        {1772694489, "2026-03-05T07:08:09Z"}, {1709251199, "2024-02-29T23:59:59Z"},
        {951868800, "2000-03-01T00:00:00Z"},  {0, "1970-01-01T00:00:00Z"},
        {4133937600, "2100-12-31T12:00:00Z"}, {-86400 * 400LL, "1970-01-01T00:00:00Z"},
    };
    for (const auto& c : casos) {
        const auto t = std::chrono::system_clock::time_point(std::chrono::seconds(c.segundos));
        EXPECT_EQ(fecha_utc_texto(t), c.texto) << c.segundos;
    }
    EXPECT_EQ(fecha_utc_texto().size(), 20u);
}

TEST(Telemetria, NombreDeEquipo) {
    {
        VariableEntorno c("COMPUTERNAME", "  PC-CONTA  ");
        EXPECT_EQ(resolver_nombre_equipo("  Caja 3 "), "Caja 3");
        EXPECT_EQ(resolver_nombre_equipo("   "), "PC-CONTA");
    }
    {
        VariableEntorno c("COMPUTERNAME", "  ");
        VariableEntorno h("HOSTNAME", "servidor-h");
        EXPECT_EQ(resolver_nombre_equipo(""), "servidor-h");
    }
    {
        VariableEntorno c("COMPUTERNAME", std::nullopt);
        VariableEntorno h("HOSTNAME", std::nullopt);
        // Linux sets no such variable; the system's host name comes next.
        const std::string sistema = nombre_equipo_sistema();
        EXPECT_EQ(resolver_nombre_equipo(""), sistema.empty() ? "Equipo-Velto" : sistema);
    }
}

TEST(Telemetria, RutaDelRegistro) {
    {
        VariableEntorno a("APPDATA", "/datos");
        EXPECT_EQ(ruta_telemetria_local(), fs::path("/datos/VudivVelto/VeltoTabro/telemetria_local.jsonl"));
    }
}

std::string lineas_numeradas(std::size_t desde, std::size_t n) {
    std::string t;
    for (std::size_t i = desde; i < desde + n; ++i) t += "{\"n\":" + std::to_string(i) + "}\n";
    return t;
}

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
    EXPECT_NE(l[1498].find("\"detalle\":\"uno\""), std::string::npos);
    EXPECT_NE(l[1499].find("\"detalle\":\"dos\""), std::string::npos);
    EXPECT_EQ(texto.back(), '\n');
}

TEST(Telemetria, LineasEnBlancoNoCuentanYSeVanAlRotar) {
    const fs::path ruta = prueba::carpeta_nueva() / "telemetria_local.jsonl";
    std::string inicial = "\n  \r\n" + lineas_numeradas(0, 1499) + "\t\n";
    prueba::escribir_archivo(ruta, inicial);
    ASSERT_TRUE(guardar_evento_local(ruta, evento_de_prueba()));
    EXPECT_EQ(prueba::lineas(prueba::leer_archivo(ruta)).size(), 1503u);  // appended, blanks kept

    ASSERT_TRUE(guardar_evento_local(ruta, evento_de_prueba()));
    auto l = prueba::lineas(prueba::leer_archivo(ruta));
    ASSERT_EQ(l.size(), 1500u);
    for (const auto& x : l) EXPECT_FALSE(x.empty());
    EXPECT_EQ(l.front(), "{\"n\":1}");
}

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
    auto r = guardar_evento_local(base / "archivo" / "t.jsonl", evento_de_prueba());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("No se pudo preparar telemetría: ")) << r.error();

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

    const std::string texto = prueba::leer_archivo(base / "VudivVelto" / "VeltoTabro" / "telemetria_local.jsonl");
    EXPECT_EQ(texto, *evento_a_json(e) + "\n");

    config.funciones_red_activas = true;
    config.telemetria_red_activa = true;
    for (std::string servidor : {"", "   ", "ftp://servidor"}) {
        config.servidor_red_url = servidor;
        e = registrar_evento_telemetria("m", "a", "d", config);
        EXPECT_TRUE(e.modo_red);
        EXPECT_FALSE(e.sincronizado_red) << servidor;
    }
}

class TelemetriaRed : public testing::Test {
protected:
    void SetUp() override {
        if (!servidor_.listo()) GTEST_SKIP() << "no se pudo iniciar el servidor de pruebas";
    }
    std::string ultimo() {
        PeticionHttp p;
        p.url = servidor_.url("/ultimo");
        auto r = ejecutar_peticion_http(p);
        return r ? r->cuerpo : std::string();
    }
    void codigo(int c) {
        PeticionHttp p;
        p.url = servidor_.url("/codigo_telemetria?" + std::to_string(c));
        (void)ejecutar_peticion_http(p);
    }
    prueba::ServidorHttp servidor_;
};

TEST_F(TelemetriaRed, EnviarAlServidor) {
    const auto evento = evento_de_prueba("año");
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
    config.servidor_red_url = servidor_.url("/") + " ";
    auto e = registrar_evento_telemetria("Velto Sulko", "consulta_api_http", "marca-unica-h5", config);
    EXPECT_TRUE(e.modo_red);
    EXPECT_TRUE(e.sincronizado_red);
    bool llegado = false;
    for (int i = 0; i < 3000 && !llegado; ++i) {
        llegado = ultimo().find("marca-unica-h5") != std::string::npos;
        if (!llegado) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(llegado);
}

}  // namespace
}  // namespace velto
