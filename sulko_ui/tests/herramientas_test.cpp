// Output of the workbench judged by real tools: Python's csv and json readers, openpyxl,
// sqlite3; and the connector against a small HTTP server on the loopback interface.
#include "entorno_prueba.hpp"

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <csignal>

namespace sulko_ui {
namespace {

using prueba::citar_shell;
using prueba::EntornoSulko;
using prueba::ejecutar_shell;
using prueba::escribir_archivo;
using prueba::esperar_trabajo;
using prueba::leer_archivo;

// A table whose rows are shorter and longer than its header, with text that needs quoting.
TablaDatos tabla_irregular() {
    TablaDatos t = TablaDatos::con_filas_vacias("ventas raras", {"id", "nombre", "nota"}, 0,
                                                tabro::TipoColumna::Automatico, "$");
    t.agregar_fila();
    t.establecer_celda(0, 0, "1");
    t.establecer_celda(0, 1, "O'Brien, \"Jr\"");
    t.establecer_celda(0, 2, "línea\nnueva");
    t.agregar_fila();
    t.establecer_celda(1, 0, "2");
    return t;
}

TEST_F(EntornoSulko, ExportacionesLeidasPorHerramientasReales) {
    AppSulko& a = crear();
    TablaDatos t = tabla_irregular();
    // A short row and a row longer than the header, as a workspace read from a file may hold.
    using V = ValorCelda;
    t.filas = {{V::numero(1), V::texto("O'Brien, \"Jr\""), V::texto("línea\nnueva")},
               {V::numero(2)},
               {V::numero(3), V::vacia(), V::vacia(), V::vacia(), V::texto("sobra")}};

    ASSERT_TRUE(exportar_tabla_csv(t, raiz / "t.csv"));
    const std::string py =
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
        "assert rows==[['id','nombre','nota'],['1','O\\'Brien, \"Jr\"','línea\\nnueva'],['2','',''],['3','','']],rows\n";
    escribir_archivo(raiz / "leer_csv.py", py);
    auto r = ejecutar_shell("/usr/bin/python3 " + citar_shell((raiz / "leer_csv.py").string()) + " " +
                      citar_shell((raiz / "t.csv").string()) + " 2>&1");
    EXPECT_EQ(r.codigo, 0) << r.texto;

    struct Caso {
        std::uint32_t formato;
        std::string archivo;
        std::string orden;
    };
    const Caso casos[] = {
        {1, "t.xlsx",
         "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
         "assert ws.max_row==4, ws.max_row\" "},
        {2, "t.json", "/usr/bin/python3 -m json.tool "},
        {3, "t.sql", "sqlite3 :memory: < "},
        {4, "t.vtbr", "/usr/bin/python3 -m json.tool "},
    };
    for (const Caso& c : casos) {
        a.exportar_tabla_en(t, c.formato, raiz / c.archivo);
        esperar_trabajo(a);
        EXPECT_EQ(a.mensaje_estado.find("Error"), std::string::npos) << a.mensaje_estado;
        auto s = ejecutar_shell(c.orden + citar_shell((raiz / c.archivo).string()) + " >/dev/null 2>&1; echo $?");
        EXPECT_EQ(s.texto, "0\n") << c.archivo;
    }
}

// A total of decimal amounts reaches the CSV file as the very double sqlite3 computes for
// it, in the shortest digits that read back as that double (here 19286.781000000003: the
// seven amounts' binary sum, which sqlite3 and the grid show rounded to fewer digits).
TEST_F(EntornoSulko, TotalDecimalEnElCsvComoEnSqlite) {
    if (!prueba::hay_programa("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    const std::string datos =
        "CREATE TABLE montos (x REAL);\n"
        "INSERT INTO montos (x) VALUES (3577.979), (2150.436), (2285.99), (1020.881), (193.047), (1368.057), "
        "(8690.391);\n";
    const std::string consulta = "SELECT SUM(x) AS total FROM montos;";
    // Quoted, sqlite3 writes a real with all the digits it holds.
    escribir_archivo(raiz / "montos.sql", datos + ".mode quote\n" + consulta + "\n");
    const auto sqlite = ejecutar_shell("sqlite3 :memory: < " + citar_shell((raiz / "montos.sql").string()));
    ASSERT_EQ(sqlite.codigo, 0) << sqlite.texto;

    AppSulko& a = crear();
    a.proyecto.script_sql = datos + consulta;
    a.ejecutar_sql();
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado && a.resultado->tabla_resultado) << a.mensaje_estado;
    a.exportar_tabla_en(*a.resultado->tabla_resultado, 0, raiz / "total.csv");
    esperar_trabajo(a);
    const std::string csv = leer_archivo(raiz / "total.csv");
    ASSERT_TRUE(csv.starts_with("total\n")) << csv;
    const std::string escrito = csv.substr(6, csv.find('\n', 6) - 6);
    EXPECT_EQ(std::stod(escrito), std::stod(sqlite.texto)) << escrito << " / " << sqlite.texto;
    EXPECT_EQ(escrito, "19286.781000000003");
}

TEST_F(EntornoSulko, ElDdlDelConstructorYElFiltroFuncionanEnSqlite) {
    AppSulko& a = crear();
    a.columnas_visuales = {{"ID", 2}, {"Precio [MXN]", 1}, {"Cliente", 0}, {"Activo", 5}};
    const std::string ddl = a.generar_ddl_visual();
    a.crear_tabla_visual(ddl);
    esperar_trabajo(a);
    const std::string script = ddl +
                               "\nINSERT INTO nueva_tabla_sql VALUES (1, 10.5, 'O''Brien', 1), (2, 3, 'Ana', 0), "
                               "(3, 10.5, 'O''Brien', 1);\n";
    // Our engine and sqlite3 give the same rows for the generated filter.
    a.proyecto.script_sql = script + "SELECT * FROM nueva_tabla_sql;";
    a.ejecutar_sql();
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado && a.resultado->tabla_resultado) << a.mensaje_estado;
    const TablaDatos& res = *a.resultado->tabla_resultado;
    const auto cond = a.condicion_where("Cliente", res.celda(0, 2), "O'Brien");
    ASSERT_TRUE(cond);
    a.aplicar_filtro_celda(*cond);
    const std::string filtro = a.proyecto.script_sql;
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado && a.resultado->tabla_resultado) << a.mensaje_estado;
    EXPECT_EQ(a.resultado->tabla_resultado->filas.size(), 2u);

    escribir_archivo(raiz / "s.sql", script + filtro + "\n");
    auto r = ejecutar_shell("sqlite3 :memory: < " + citar_shell((raiz / "s.sql").string()) + " 2>&1");
    EXPECT_EQ(r.codigo, 0) << r.texto;
    EXPECT_EQ(r.texto, "1|10.5|O'Brien|1\n3|10.5|O'Brien|1\n");
}

TEST(Conector, UrlSinCredencialesYCabecerasSensibles) {
    struct Caso {
        std::string url;
        std::string limpia;
        bool remota;
    };
    const Caso casos[] = {
        {"http://ana:secreta@10.0.0.5:8088/api?x=1", "http://10.0.0.5:8088/api?x=1", true},
        {"https://tok@ejemplo.com/a@b", "https://ejemplo.com/a@b", false},
        {"http://127.0.0.1:9/x", "http://127.0.0.1:9/x", false},
        {"http://localhost/x", "http://localhost/x", false},
        {"http://[::1]:80/", "http://[::1]:80/", false},
        {"HTTP://servidor.lan/", "HTTP://servidor.lan/", true},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(url_sin_credenciales(c.url), c.limpia) << c.url;
        EXPECT_EQ(es_http_plano_remoto(c.url), c.remota) << c.url;
    }
    for (const char* n : {"Authorization", " cookie ", "X-Api-Key", "X-Auth-Token"}) EXPECT_TRUE(es_cabecera_credencial(n)) << n;
    for (const char* n : {"Accept", "Content-Type"}) EXPECT_FALSE(es_cabecera_credencial(n)) << n;
    EXPECT_TRUE(json_demasiado_profundo(std::string(200, '[') + std::string(200, ']'), kMaxProfundidadJson));
    EXPECT_FALSE(json_demasiado_profundo("{\"a\": \"[[[[[[\"}", 2));
}

// A one-request-at-a-time HTTP server in Python on a free loopback port.
class ServidorPython {
public:
    explicit ServidorPython(const std::filesystem::path& carpeta) {
        const std::string script =
            "import http.server,sys,time\n"
            "class H(http.server.BaseHTTPRequestHandler):\n"
            "  def log_message(self,*a): pass\n"
            "  def do_GET(self):\n"
            "    if self.path.startswith('/lento'): time.sleep(5)\n"
            "    cod=404 if self.path.startswith('/falta') else 200\n"
            "    body=b'{\"datos\": [{\"a\": 1}, {\"a\": 2}]}' if cod==200 else b'{\"error\": \"no\"}'\n"
            "    self.send_response(cod); self.send_header('Content-Length', str(len(body))); self.end_headers()\n"
            "    self.wfile.write(body)\n"
            "s=http.server.ThreadingHTTPServer(('127.0.0.1',0),H)\n"
            "print(s.server_address[1], flush=True)\n"
            "s.serve_forever()\n";
        escribir_archivo(carpeta / "servidor.py", script);
        const std::string orden = "/usr/bin/python3 " + citar_shell((carpeta / "servidor.py").string()) +
                                  " > " + citar_shell((carpeta / "puerto").string()) + " 2>/dev/null & echo $!";
        pid = std::stoi(ejecutar_shell(orden).texto);
        for (int i = 0; i < 500 && puerto == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::string p = leer_archivo(carpeta / "puerto");
            if (!p.empty() && p.back() == '\n') puerto = std::stoi(p);
        }
    }
    ~ServidorPython() {
        if (pid > 0) kill(pid, SIGTERM);
    }
    int pid = 0;
    int puerto = 0;
};

int puerto_cerrado() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir);
    socklen_t n = sizeof dir;
    getsockname(s, reinterpret_cast<sockaddr*>(&dir), &n);
    close(s);  // nobody listens there any more
    return ntohs(dir.sin_port);
}

TEST_F(EntornoSulko, ConectorContraServidorLocal) {
    ServidorPython servidor(raiz);
    ASSERT_GT(servidor.puerto, 0);
    AppSulko& a = crear();
    a.config->funciones_red_activas = true;
    const std::string base = "http://127.0.0.1:" + std::to_string(servidor.puerto);

    a.url_api = base + "/api";
    a.consultar_api();
    EXPECT_EQ(a.mensaje_estado, "Consultando API (" + base + "/api)...");
    prueba::esperar_http(a);
    ASSERT_TRUE(a.respuesta_http);
    EXPECT_FALSE(a.respuesta_http->es_error) << a.respuesta_http->texto;
    EXPECT_TRUE(a.respuesta_http->texto.starts_with("HTTP 200 recibido en ")) << a.respuesta_http->texto;
    EXPECT_TRUE(a.respuesta_http->texto.ends_with(" ms (1 rutas detectadas).")) << a.respuesta_http->texto;
    ASSERT_TRUE(a.vista_previa_json);
    EXPECT_EQ(a.vista_previa_json->filas.size(), 2u);
    EXPECT_TRUE(a.cambios_sin_guardar);

    a.url_api = base + "/falta";
    a.consultar_api();
    prueba::esperar_http(a);
    ASSERT_TRUE(a.respuesta_http);
    EXPECT_TRUE(a.respuesta_http->es_error);
    EXPECT_TRUE(a.respuesta_http->texto.starts_with("HTTP 404 recibido en ")) << a.respuesta_http->texto;
    EXPECT_TRUE(a.respuesta_http->texto.ends_with("(0 rutas detectadas).")) << a.respuesta_http->texto;

    // A closed port and a time-out are errors; a password in the URL never reaches the texts.
    const std::string cerrado = "http://ana:secreta@127.0.0.1:" + std::to_string(puerto_cerrado()) + "/x";
    a.url_api = cerrado;
    a.consultar_api();
    EXPECT_EQ(a.mensaje_estado.find("secreta"), std::string::npos) << a.mensaje_estado;
    prueba::esperar_http(a);
    ASSERT_TRUE(a.respuesta_http);
    EXPECT_TRUE(a.respuesta_http->es_error);
    EXPECT_EQ(a.respuesta_http->texto.find("secreta"), std::string::npos) << a.respuesta_http->texto;
    EXPECT_EQ(a.mensaje_estado.find("secreta"), std::string::npos) << a.mensaje_estado;

    a.url_api = base + "/lento";
    a.timeout_segundos = 2;
    a.consultar_api();
    prueba::esperar_http(a);
    ASSERT_TRUE(a.respuesta_http);
    EXPECT_TRUE(a.respuesta_http->es_error) << a.respuesta_http->texto;
}

// A request whose worker ends without sending: the outcome line says so, the status line
// keeps its text, and the next request can start.
TEST_F(EntornoSulko, UnaPeticionSinResultadoLoDiceEnLaLineaDeResultado) {
    AppSulko& a = crear();
    a.mensaje_estado = "Listo.";
    auto [emisor, receptor] = velto::crear_canal<velto::MensajeTrabajo<velto::ResultadoHttp>>();
    velto::Trabajo<velto::ResultadoHttp> t;
    t.receptor = std::move(receptor);
    a.receptor_http.reemplazar(std::move(t));
    a.peticion_http_en_curso = true;
    a.atender_respuesta_http();
    EXPECT_TRUE(a.peticion_http_en_curso);
    EXPECT_FALSE(a.respuesta_http);
    emisor.cerrar();
    a.atender_respuesta_http();
    EXPECT_FALSE(a.receptor_http);
    EXPECT_FALSE(a.peticion_http_en_curso);
    ASSERT_TRUE(a.respuesta_http);
    EXPECT_TRUE(a.respuesta_http->es_error);
    EXPECT_EQ(a.respuesta_http->texto, "La petición HTTP finalizó de forma inesperada.");
    EXPECT_EQ(a.mensaje_estado, "Listo.");
}

TEST_F(EntornoSulko, CredencialPorHttpPlanoAOtroEquipoPreguntaAntes) {
    AppSulko& a = crear();
    a.config->funciones_red_activas = true;
    a.url_api = "http://192.0.2.1:8088/api/catalogo";
    a.cabecera_nombre = "Authorization";
    a.cabecera_valor = "Bearer x";
    a.consultar_api();
    EXPECT_TRUE(a.confirmar_credencial_http);
    EXPECT_FALSE(a.receptor_http);
    EXPECT_FALSE(a.peticion_http_en_curso);
}

}  // namespace
}  // namespace sulko_ui
