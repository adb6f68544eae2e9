// The workbench's operations driven without drawing: opening paths, imports, SQL runs,
// templates, saved queries, schema requests, result actions, the builder and the jobs'
// workspace generation.
#include "entorno_prueba.hpp"
#include "sulko_ui/solicitudes.hpp"

#include <limits>

#include "velto_sulko_core/importar_archivo.hpp"

namespace sulko_ui {
namespace {

using prueba::EntornoSulko;
using prueba::escribir_archivo;
using prueba::esperar_trabajo;
using prueba::leer_archivo;

// Drives AppSulko through its public operations and checks the fields the views read: tables,
// script, status message, result and error. The fixture tests start from crear() and keep their
// files under `raiz`. Runs and imports go to a background job, so a test waits before it reads
// their outcome; esperar_uno serves where the state left by the first job matters before the next
// one ends. This helper builds the tables: values are stored through their text, and cells beyond
// the headers are dropped.
TablaDatos tabla(std::string nombre, std::vector<std::string> encabezados, std::vector<std::vector<ValorCelda>> filas) {
    TablaDatos t = TablaDatos::con_filas_vacias(std::move(nombre), std::move(encabezados), 0,
                                                tabro::TipoColumna::Automatico, "$");
    for (auto& f : filas) {
        const std::size_t i = t.agregar_fila();
        for (std::size_t c = 0; c < f.size() && c < t.columnas(); ++c)
            t.establecer_celda(i, c, f[c].es_texto() ? f[c].como_texto() : f[c].a_texto());
    }
    return t;
}

// There is no wait here, so the result of the starting script has to be present when crear()
// returns.
TEST_F(EntornoSulko, ArranqueSinDocumentoMuestraBienvenidaYEjecutaLaConsola) {
    AppSulko& a = crear();
    EXPECT_TRUE(a.mostrar_bienvenida);
    EXPECT_EQ(a.proyecto.nombre, "Espacio SQL Local");
    EXPECT_EQ(a.proyecto.script_sql, "-- Escribe tus comandos SQL (Ctrl+Enter para ejecutar)\nSHOW TABLES;\n");
    ASSERT_TRUE(a.resultado);
    EXPECT_TRUE(a.url_api.empty());
}

// The extension picks the path whatever its case: a workspace or a data file starts a job, a
// script is read on the spot.
TEST_F(EntornoSulko, AbrirRutaPorExtension) {
    AppSulko& a = crear();
    // .vslk: the workspace job, then the console run.
    sulko::ProyectoVslk p = sulko::ProyectoVslk::demo();
    ASSERT_TRUE(p.guardar_archivo(raiz / "demo.VSLK"));
    a.abrir_ruta(raiz / "demo.VSLK");
    esperar_trabajo(a);
    esperar_trabajo(a);
    EXPECT_EQ(a.proyecto.tablas, p.tablas);
    EXPECT_EQ(a.ruta_proyecto, raiz / "demo.VSLK");
    EXPECT_FALSE(a.mostrar_bienvenida);
    // Running the console after the opening must not count as an edit.
    EXPECT_FALSE(a.cambios_sin_guardar);

    // .sql in capitals: read at once into the console, no job.
    escribir_archivo(raiz / "consulta.SQL", "SELECT 1;");
    a.abrir_ruta(raiz / "consulta.SQL");
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.proyecto.script_sql, "SELECT 1;");
    EXPECT_TRUE(a.cambios_sin_guardar);
    EXPECT_EQ(a.mensaje_estado, "Script SQL cargado desde '" + (raiz / "consulta.SQL").string() + "'.");
    // A missing script leaves its reason in the status. No wait is needed, since scripts are read
    // without a job.
    a.abrir_ruta(raiz / "falta.sql");
    EXPECT_TRUE(a.mensaje_estado.starts_with("No se pudo leer .sql: ")) << a.mensaje_estado;

    // .csv and a name without extension both go to the import job.
    escribir_archivo(raiz / "clientes.csv", "id,nombre\n1,Ana\n2,Luis\n");
    a.abrir_ruta(raiz / "clientes.csv");
    EXPECT_EQ(a.mensaje_estado, "Importando archivo de datos en segundo plano...");
    esperar_trabajo(a);
    EXPECT_TRUE(a.proyecto.tablas.contains("clientes"));
    esperar_trabajo(a);
    escribir_archivo(raiz / "sin_extension", "a,b\n1,2\n");
    a.abrir_ruta(raiz / "sin_extension");
    EXPECT_EQ(a.mensaje_estado, "Importando archivo de datos en segundo plano...");
    prueba::esperar_uno(a);
    // Either outcome is accepted for the name without extension, an error naming the path or a new
    // table; what the test fixes is that the import was tried.
    EXPECT_TRUE(a.mensaje_estado.starts_with("No se pudo importar '" + (raiz / "sin_extension").string() + "': ") ||
                a.proyecto.tablas.contains("sin_extension"))
        << a.mensaje_estado;
    esperar_trabajo(a);
}

// With clientes and clientes_2 taken, the import lands in clientes_3, and the script written to
// the console has to name that table, not the file.
TEST_F(EntornoSulko, ImportarConNombreOcupadoTomaElSiguienteLibre) {
    AppSulko& a = crear();
    a.proyecto.tablas["clientes"] = tabla("clientes", {"x"}, {});
    a.proyecto.tablas["clientes_2"] = tabla("clientes_2", {"x"}, {});
    escribir_archivo(raiz / "clientes.csv", "id,nombre\n1,Ana\n2,Luis\n");
    a.abrir_ruta(raiz / "clientes.csv");
    // Waits for the import alone, so the job of the select that follows can still be seen further
    // down.
    prueba::esperar_uno(a);
    ASSERT_TRUE(a.proyecto.tablas.contains("clientes_3"));
    EXPECT_EQ(a.proyecto.tablas["clientes_3"].filas.size(), 2u);
    EXPECT_EQ(a.proyecto.script_sql, "SELECT * FROM clientes_3;");
    EXPECT_TRUE(a.cambios_sin_guardar);
    EXPECT_FALSE(a.mostrar_bienvenida);
    // The select of the new table runs at once.
    ASSERT_TRUE(a.trabajo);
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado && a.resultado->tabla_resultado);
    EXPECT_EQ(a.resultado->tabla_resultado->filas.size(), 2u);
    // The recent files hold the imported path.
    EXPECT_NE(leer_archivo(ruta_config()).find("clientes.csv"), std::string::npos);
}

// A workbook renamed .csv is refused with what it looks like; the table of that name stays.
TEST_F(EntornoSulko, ImportarArchivoQueNoEsTextoConservaLasTablas) {
    // A refused import must leave no trace except the message: same tables, no unsaved mark, and
    // no select started.
    AppSulko& a = crear();
    a.proyecto.tablas["clientes"] = tabla("clientes", {"x"}, {});
    const sulko::MapaTablas antes = a.proyecto.tablas;
    a.cambios_sin_guardar = false;
    // The length is given because the text holds zero bytes; without it the string would end after
    // five of the eight.
    escribir_archivo(raiz / "clientes.csv", std::string("PK\x03\x04\x14\0\x06\0", 8));
    a.abrir_ruta(raiz / "clientes.csv");
    prueba::esperar_uno(a);
    EXPECT_EQ(a.mensaje_estado, "No se pudo importar '" + (raiz / "clientes.csv").string() +
                                    "': Error al procesar CSV: 'clientes.csv' no es texto delimitado, parece un "
                                    "archivo ZIP, como un libro de Excel .xlsx o de LibreOffice .ods");
    EXPECT_EQ(a.proyecto.tablas, antes);
    EXPECT_FALSE(a.cambios_sin_guardar);
    EXPECT_FALSE(a.trabajo);
}

// The closing brace is missing, so the import fails. The text then goes to the JSON draft, the
// connector tab (1) comes to the front and the table name is taken from the file name, so the user
// can correct it there.
TEST_F(EntornoSulko, ImportarJsonFallidoDejaElTextoEnElEditor) {
    AppSulko& a = crear();
    escribir_archivo(raiz / "malo.json", "{\"a\": 1");
    a.abrir_ruta(raiz / "malo.json");
    esperar_trabajo(a);
    EXPECT_EQ(a.proyecto.borrador_json, "{\"a\": 1");
    EXPECT_EQ(a.pestana, 1);
    EXPECT_EQ(a.nombre_tabla_json, "malo");
    EXPECT_TRUE(a.mensaje_estado.starts_with("No se pudo importar '")) << a.mensaje_estado;
}

// A failed run keeps the tables and clears the previous result, whose grid and messages
// would read as this run's; its error stands in the result panel until a run succeeds.
TEST_F(EntornoSulko, ErrorSqlConservaTablasYQuitaElResultadoAnterior) {
    // The example is run first so that there are tables to keep and a result to clear.
    AppSulko& a = crear();
    a.cargar_ejemplo();
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado && a.resultado->tabla_resultado);
    const sulko::MapaTablas antes = a.proyecto.tablas;
    a.cambios_sin_guardar = false;
    // Two valid statements come before the one that fails. Finding the tables equal to the earlier
    // copy shows that a script applies whole or not at all: neither `t` nor its row remains.
    a.proyecto.script_sql = "CREATE TABLE t (a TEXT); INSERT INTO t (a) VALUES ('x'); SELECT * FROM no_existe;";
    a.ejecutar_sql();
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error SQL: ")) << a.mensaje_estado;
    EXPECT_EQ(a.proyecto.tablas, antes);
    EXPECT_FALSE(a.cambios_sin_guardar);
    EXPECT_FALSE(a.resultado);
    ASSERT_TRUE(a.error_sql);
    EXPECT_EQ("Error SQL: " + *a.error_sql, a.mensaje_estado);
    a.proyecto.script_sql = "SELECT 1 AS uno;";
    a.ejecutar_sql();
    esperar_trabajo(a);
    EXPECT_FALSE(a.error_sql);
    ASSERT_TRUE(a.resultado && a.resultado->tabla_resultado);
    // An incomplete statement brings an error back, so that nuevo_espacio has one to clear.
    a.proyecto.script_sql = "SELECT";
    a.ejecutar_sql();
    esperar_trabajo(a);
    EXPECT_TRUE(a.error_sql);
    a.nuevo_espacio();
    EXPECT_FALSE(a.error_sql);
}

// A script saved with a byte order mark (as some editors write UTF-8) runs as written.
TEST_F(EntornoSulko, ScriptConMarcaDeOrdenDeBytesSeEjecuta) {
    // The mark is removed on loading, not on running: the script is compared before ejecutar_sql
    // is called.
    AppSulko& a = crear();
    a.nuevo_espacio();
    // A hex escape runs on while hex digits follow, and S is not one. A script beginning with a
    // letter from A to F, such as CREATE, would need the literal split after the mark.
    escribir_archivo(raiz / "bom.sql", "\xEF\xBB\xBFSELECT 'año' AS uno;\n");
    a.abrir_ruta(raiz / "bom.sql");
    EXPECT_EQ(a.proyecto.script_sql, "SELECT 'año' AS uno;\n");
    a.ejecutar_sql();
    esperar_trabajo(a);
    // The text after << is evaluated when the check fails, which is when error_sql holds a value
    // to read.
    EXPECT_FALSE(a.error_sql) << *a.error_sql;
    ASSERT_TRUE(a.resultado && a.resultado->tabla_resultado);
    EXPECT_EQ(a.resultado->tabla_resultado->celda(0, 0).a_texto(), "año");
}

// Result cells show numbers whole, as the exports write them; money and percentages keep
// their column's format.
TEST(ResultadoSql, TextoDeCeldas) {
    using tabro::TipoColumna;
    // Covers the edges of number text: 2.0 loses its decimals, negative zero loses its sign, and
    // 1e21 and 1.5e-7 are written without an exponent. An empty cell gives empty text here; the
    // "NULL" seen in the grid is added by the grid's own callback.
    const struct {
        ValorCelda valor;
        TipoColumna tipo;
        const char* texto;
    } casos[] = {
        {ValorCelda::numero(9759.9167), TipoColumna::Automatico, "9759.9167"},
        {ValorCelda::numero(123.504), TipoColumna::Automatico, "123.504"},
        {ValorCelda::numero(0.1), TipoColumna::Numero, "0.1"},
        {ValorCelda::numero(2.0), TipoColumna::Automatico, "2"},
        {ValorCelda::numero(-0.0), TipoColumna::Automatico, "0"},
        {ValorCelda::numero(1e21), TipoColumna::Automatico, "1000000000000000000000"},
        {ValorCelda::numero(1.5e-7), TipoColumna::Texto, "0.00000015"},
        {ValorCelda::numero(1234.5), TipoColumna::Moneda, "$1,234.50"},
        {ValorCelda::numero(15), TipoColumna::Porcentaje, "15.00%"},
        {ValorCelda::texto("007"), TipoColumna::Automatico, "007"},
        {ValorCelda::booleano(true), TipoColumna::Automatico, "Verdadero"},
        {ValorCelda::vacia(), TipoColumna::Automatico, ""},
    };
    for (const auto& c : casos) EXPECT_EQ(texto_celda_resultado(c.valor, c.tipo, "$"), c.texto) << c.texto;
}

// The two balances average (9759.91666 + 9759.91674) / 2 = 9759.9167. Showing two decimals would
// give 9759.92 and hide what ROUND(..., 4) was asked for.
TEST_F(EntornoSulko, ResultadoRedondeadoMuestraSusDecimales) {
    AppSulko& a = crear();
    a.nuevo_espacio();
    a.proyecto.script_sql = "CREATE TABLE c (saldo REAL); INSERT INTO c (saldo) VALUES (9759.91666), (9759.91674);"
                            "SELECT ROUND(AVG(saldo), 4) AS media, 123.504 AS fijo FROM c;";
    a.ejecutar_sql();
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado && a.resultado->tabla_resultado) << a.mensaje_estado;
    const TablaDatos& t = *a.resultado->tabla_resultado;
    EXPECT_EQ(texto_celda_resultado(t.celda(0, 0), t.tipo_columna(0), t.simbolo_moneda), "9759.9167");
    EXPECT_EQ(texto_celda_resultado(t.celda(0, 1), t.tipo_columna(1), t.simbolo_moneda), "123.504");
}

// "Detener" ends a run that would not end by itself; the workspace stays as it was, with
// none of the statements that ran before the stop.
TEST_F(EntornoSulko, DetenerUnaEjecucionDejaElEspacioComoEstaba) {
    // Joining 200,000 rows with themselves makes 40,000,000,000 pairs to test, so the run is still
    // going when it is stopped.
    AppSulko& a = crear();
    a.nuevo_espacio();
    a.proyecto.tablas["grande"] =
        TablaDatos::con_filas_vacias("grande", {"x"}, 200'000, tabro::TipoColumna::Automatico, "$");
    const sulko::MapaTablas antes = a.proyecto.tablas;
    a.cambios_sin_guardar = false;
    a.proyecto.script_sql = "CREATE TABLE t (a); SELECT COUNT(*) FROM grande a JOIN grande b ON a.x IS NOT NULL;";
    a.ejecutar_sql();
    // The stop is valid for a job that declares itself stoppable, so this is checked first.
    ASSERT_TRUE(a.trabajo.estado_carga()->detenible);
    a.detener_trabajo();
    // No wait comes before this check: detener_trabajo itself has to leave no job behind.
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.mensaje_estado,
              "Ejecución detenida por el usuario. El espacio SQL queda como estaba antes de la consulta.");
    // The script creates `t` before the long SELECT, so equal tables show that the finished part
    // was dropped too.
    EXPECT_EQ(a.proyecto.tablas, antes);
    EXPECT_FALSE(a.cambios_sin_guardar);
}

// The second call comes before the wait, while the first job is still held: it has to be refused
// with a message, neither queued nor put in place of the first.
TEST_F(EntornoSulko, EjecucionQueCambiaTablasLasReemplazaYMarcaCambios) {
    AppSulko& a = crear();
    a.nuevo_espacio();
    a.proyecto.script_sql = "CREATE TABLE t (a TEXT); INSERT INTO t (a) VALUES ('x');";
    a.ejecutar_sql();
    EXPECT_EQ(a.mensaje_estado, "Ejecutando consulta SQL en segundo plano...");
    a.ejecutar_sql();
    EXPECT_EQ(a.mensaje_estado, "Espera a que termine la tarea en curso.");
    esperar_trabajo(a);
    ASSERT_TRUE(a.proyecto.tablas.contains("t"));
    EXPECT_TRUE(a.cambios_sin_guardar);
}

// The workspace is replaced while a job that creates a table is under way. When that job ends, its
// tables belong to the former workspace and must be dropped, or `tardia` would appear in the new
// one and mark it as changed.
TEST_F(EntornoSulko, UnaEjecucionQueTerminaTrasNuevoNoPisaElEspacio) {
    AppSulko& a = crear();
    a.cargar_ejemplo();
    esperar_trabajo(a);
    a.proyecto.script_sql = "CREATE TABLE tardia (a TEXT);";
    a.ejecutar_sql();
    a.nuevo_espacio();  // allowed while the job runs
    esperar_trabajo(a);
    EXPECT_TRUE(a.proyecto.tablas.empty());
    EXPECT_FALSE(a.cambios_sin_guardar);
}

// A line break goes in before the template when the script has text and does not already end in
// one. An empty script, or one of blanks alone, gets none.
TEST_F(EntornoSulko, PlantillasSeAnexanSinLineaVaciaDeMas) {
    struct Caso {
        std::string antes;
        std::size_t plantilla;
        std::string despues;
    };
    const std::string join = std::string(plantillas_sql()[1].texto);
    const std::string select = std::string(plantillas_sql()[0].texto);
    // The last case adds a template to itself: its text has no final line break, so one has to be
    // put between the copies.
    const Caso casos[] = {
        {"", 1, join},
        {"SELECT 1;", 0, "SELECT 1;\n" + select},
        {"SELECT 1;\n", 0, "SELECT 1;\n" + select},
        {"  \n ", 0, "  \n " + select},
        {select, 0, select + "\n" + select},
    };
    AppSulko& a = crear();
    for (const Caso& c : casos) {
        a.proyecto.script_sql = c.antes;
        a.cambios_sin_guardar = false;
        a.insertar_plantilla(plantillas_sql()[c.plantilla].texto);
        EXPECT_EQ(a.proyecto.script_sql, c.despues) << c.antes;
        EXPECT_TRUE(a.cambios_sin_guardar);
    }
    // The cases above take their expected text from the template itself and would pass with any
    // wording; this fixes the real one.
    EXPECT_EQ(join, "SELECT v.*, s.Sucursal\nFROM ventas AS v\nINNER JOIN sucursales AS s ON v.Sucursal_ID = s.ID;");
}

// A name of blanks saves nothing. Otherwise the name is trimmed, while the SQL is kept as typed: "
// uno " is listed as "uno".
TEST_F(EntornoSulko, ConsultasGuardadas) {
    AppSulko& a = crear();
    a.proyecto.script_sql = "SELECT 1;";
    a.nombre_consulta = "   ";
    a.guardar_consulta();
    EXPECT_TRUE(a.proyecto.consultas_guardadas.empty());
    for (const char* n : {"  uno ", "dos", "tres"}) {
        a.nombre_consulta = n;
        a.proyecto.script_sql = std::string("SELECT '") + n + "';";
        a.guardar_consulta();
    }
    ASSERT_EQ(a.proyecto.consultas_guardadas.size(), 3u);
    EXPECT_EQ(a.proyecto.consultas_guardadas[0].nombre, "uno");
    EXPECT_EQ(a.mensaje_estado, "Consulta agregada al panel izquierdo.");
    // The action's first member is the SQL to load and the second the index to remove. Removing 0
    // takes out "uno", so "dos" moves to the front.
    a.aplicar_accion_consulta({std::nullopt, 0});
    ASSERT_EQ(a.proyecto.consultas_guardadas.size(), 2u);
    EXPECT_EQ(a.proyecto.consultas_guardadas[0].nombre, "dos");
    // Two queries are left, so index 7 is out of range and has to be ignored.
    a.aplicar_accion_consulta({std::nullopt, 7});
    EXPECT_EQ(a.proyecto.consultas_guardadas.size(), 2u);
    a.pestana = 2;
    // Loading a query also brings the console tab to the front, here from the builder tab (2). The
    // closing wait lets the work it starts finish before the test ends.
    a.aplicar_accion_consulta({a.proyecto.consultas_guardadas[1].sql, std::nullopt});
    EXPECT_EQ(a.proyecto.script_sql, "SELECT 'tres';");
    EXPECT_EQ(a.pestana, 0);
    esperar_trabajo(a);
}

// The condition is built from the stored value, not from its display: a cell shown as "$1,234.50"
// compares with 1234.5, and one shown as "3.14" with 3.14159.
TEST_F(EntornoSulko, CondicionWhere) {
    struct Caso {
        std::string columna;
        ValorCelda valor;
        std::string mostrado;
        std::optional<std::string> condicion;
    };
    // The first four cases go through the quoting of names: double quotes first, brackets when the
    // name holds a double quote, backticks when it also holds a closing bracket, and no condition
    // when it holds all three. In text values a single quote is doubled.
    const Caso casos[] = {
        {"cliente", ValorCelda::texto("O'Brien"), "O'Brien", "\"cliente\" = 'O''Brien'"},
        {"a\"b", ValorCelda::texto("x"), "x", "[a\"b] = 'x'"},
        {"a\"b]", ValorCelda::texto("x"), "x", "`a\"b]` = 'x'"},
        {"a\"b]`", ValorCelda::texto("x"), "x", std::nullopt},
        {"Importe", ValorCelda::numero(1234.5), "$1,234.50", "\"Importe\" = 1234.5"},
        {"n", ValorCelda::numero(2.0), "2", "\"n\" = 2"},
        {"n", ValorCelda::numero(3.14159), "3.14", "\"n\" = 3.14159"},
        {"n", ValorCelda::numero(1e21), "", "\"n\" = 1000000000000000000000"},
        {"v", ValorCelda::vacia(), "", "\"v\" IS NULL"},
        {"b", ValorCelda::booleano(true), "Verdadero", "\"b\" = TRUE"},
        {"b", ValorCelda::booleano(false), "Falso", "\"b\" = FALSE"},
        // No literal of the dialect reads back as NaN or an infinity: no condition at all.
        {"n", ValorCelda::numero(std::numeric_limits<double>::quiet_NaN()), "NaN", std::nullopt},
        {"n", ValorCelda::numero(std::numeric_limits<double>::infinity()), "inf", std::nullopt},
        {"n", ValorCelda::numero(-std::numeric_limits<double>::infinity()), "-inf", std::nullopt},
    };
    AppSulko& a = crear();
    for (const Caso& c : casos) EXPECT_EQ(a.condicion_where(c.columna, c.valor, c.mostrado), c.condicion) << c.columna;
}

// The filter rewrites the script as a select on the table that the script reads, whichever quotes
// surround its name.
TEST_F(EntornoSulko, FiltroBuscaLaTablaDelScript) {
    struct Caso {
        std::string script;
        std::string tabla;
    };
    // In the fifth case the first FROM is followed by a parenthesis and is passed over for the
    // next one. The name found need not exist: sucursales is not among the tables. The last two
    // scripts name no table and fall back to clientes, which was added second but comes first by
    // name.
    const Caso casos[] = {
        {"select * from ventas;", "ventas"},
        {"SELECT * FROM [ventas]", "ventas"},
        {"SELECT * FROM \"ventas\";", "ventas"},
        {"SELECT * FROM `ventas`", "ventas"},
        {"SELECT * FROM (SELECT 1) x JOIN y; SELECT * FROM sucursales;", "sucursales"},
        {"SELECT 1 FROM", "clientes"},
        {"SELECT 2", "clientes"},
    };
    AppSulko& a = crear();
    a.nuevo_espacio();
    a.proyecto.tablas["ventas"] = tabla("ventas", {"x"}, {});
    a.proyecto.tablas["clientes"] = tabla("clientes", {"x"}, {});
    for (const Caso& c : casos) {
        a.proyecto.script_sql = c.script;
        a.aplicar_filtro_celda("\"x\" = 1");
        EXPECT_EQ(a.proyecto.script_sql, "SELECT * FROM \"" + c.tabla + "\" WHERE \"x\" = 1 LIMIT 500;") << c.script;
        esperar_trabajo(a);
    }
    // With no table to fall back on, the condition is appended as SQL comments, and nothing is
    // run.
    a.proyecto.tablas.clear();
    a.proyecto.script_sql = "SELECT 2";
    a.aplicar_filtro_celda("\"x\" = 1");
    EXPECT_EQ(a.proyecto.script_sql, "SELECT 2\n-- Filtro sugerido:\n-- WHERE \"x\" = 1");
    EXPECT_EQ(a.mensaje_estado, "Condición agregada: WHERE \"x\" = 1");
    EXPECT_FALSE(a.trabajo);
}

// Saving copies the result into the workspace, while cleaning changes the result in memory; the
// two must not affect each other.
TEST_F(EntornoSulko, GuardarYLimpiarResultado) {
    AppSulko& a = crear();
    a.nuevo_espacio();
    a.proyecto.script_sql = "SELECT '  a  b ' AS t UNION ALL SELECT '  a  b ';";
    // The rows are chosen to give one of each kind when cleaned. The first becomes 'a b' (one
    // spacing fix), the blank one is removed as empty, and the first now equals the second, so one
    // duplicate goes and a single row remains.
    a.proyecto.script_sql = "CREATE TABLE r (t TEXT); INSERT INTO r (t) VALUES ('  a  b '), ('a b'), ('   '); SELECT * FROM r;";
    a.ejecutar_sql();
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado && a.resultado->tabla_resultado) << a.mensaje_estado;
    struct Caso {
        std::string nombre;
        std::string clave;
    };
    // Names become valid keys: the space turns into an underscore and the mark is dropped, a
    // leading digit gets the prefix t_, and a name with nothing usable becomes tabla_velto.
    for (const Caso& c : {Caso{"Ventas 2024!", "Ventas_2024"}, Caso{"2024", "t_2024"}, Caso{"!!!", "tabla_velto"}}) {
        a.nombre_tabla_resultado = c.nombre;
        a.guardar_resultado_como_tabla();
        EXPECT_TRUE(a.proyecto.tablas.contains(c.clave)) << c.nombre;
        EXPECT_EQ(a.mensaje_estado, "Resultado materializado como tabla '" + c.clave + "'.");
    }
    a.cambios_sin_guardar = false;
    a.limpiar_resultado();
    EXPECT_EQ(a.mensaje_estado, "Resultado limpiado (1 espacios, 1 vacías, 1 duplicados).");
    EXPECT_EQ(a.resultado->tabla_resultado->filas.size(), 1u);
    // Cleaning touches the result and not a workspace table, so there is nothing new to save.
    EXPECT_FALSE(a.cambios_sin_guardar);
    // The saved copy is independent of the cleaned result.
    EXPECT_EQ(a.proyecto.tablas["Ventas_2024"].filas.size(), 3u);
}

// Several requests can arrive in one frame: both are applied, and the status keeps the message of
// the deletion, which comes last. Cleaning turns " a " into "a", a duplicate of the second row, so
// one row is left.
TEST_F(EntornoSulko, SolicitudesDelEsquema) {
    AppSulko& a = crear();
    a.nuevo_espacio();
    a.proyecto.tablas["ventas"] = tabla("ventas", {"x"}, {{ValorCelda::texto(" a ")}, {ValorCelda::texto("a")}});
    SolicitudesEsquema p;
    p.tabla_a_limpiar = "ventas";
    p.tabla_a_eliminar = "no_esta";
    a.aplicar_solicitudes_esquema(p);
    EXPECT_EQ(a.mensaje_estado, "Tabla 'no_esta' eliminada del espacio local.");
    EXPECT_EQ(a.proyecto.tablas["ventas"].filas.size(), 1u);
    EXPECT_TRUE(a.cambios_sin_guardar);
    // A second cleaning finds nothing to do and reports zeros.
    SolicitudesEsquema limpiar;
    limpiar.tabla_a_limpiar = "ventas";
    a.aplicar_solicitudes_esquema(limpiar);
    EXPECT_EQ(a.mensaje_estado, "Limpieza en 'ventas': 0 espacios, 0 vacías, 0 duplicados eliminados.");
}

// With network functions off, the refusal is shown as the HTTP answer, marked as an error. The
// status message stays as it was, and no receiver is created, so no request is pending.
TEST_F(EntornoSulko, ModoOfflineRechazaLaConsulta) {
    AppSulko& a = crear();
    a.mensaje_estado = "antes";
    a.consultar_api();
    ASSERT_TRUE(a.respuesta_http);
    EXPECT_TRUE(a.respuesta_http->es_error);
    EXPECT_EQ(a.respuesta_http->texto,
              "Activa Funciones de Red en Velto Marvo -> Configuración para usar consultas HTTP/API.");
    EXPECT_EQ(a.mensaje_estado, "antes");
    EXPECT_FALSE(a.receptor_http);
}

// Goes from the starting columns to the statement and the table it creates, then through the edges
// of naming, types and removal.
TEST_F(EntornoSulko, ConstructorVisual) {
    AppSulko& a = crear();
    EXPECT_EQ(a.generar_ddl_visual(),
              "CREATE TABLE IF NOT EXISTS nueva_tabla_sql (\n"
              "  [ID] TEXT,\n"
              "  [Concepto] TEXT,\n"
              "  [Importe] MONEDA,\n"
              "  [Fecha] FECHA\n"
              ");");
    // The table is checked before the wait, so the statement has to be applied within this call;
    // the job awaited afterwards brings the result with its four columns.
    a.crear_tabla_visual(a.generar_ddl_visual());
    ASSERT_TRUE(a.proyecto.tablas.contains("nueva_tabla_sql"));
    const TablaDatos& t = a.proyecto.tablas["nueva_tabla_sql"];
    EXPECT_EQ(t.encabezados, (std::vector<std::string>{"ID", "Concepto", "Importe", "Fecha"}));
    EXPECT_EQ(t.tipos_columnas, (std::vector<tabro::TipoColumna>{tabro::TipoColumna::Texto, tabro::TipoColumna::Texto,
                                                                 tabro::TipoColumna::Moneda,
                                                                 tabro::TipoColumna::Fecha}));
    EXPECT_EQ(a.mensaje_estado, "Tabla 'nueva_tabla_sql' creada en el esquema SQL.");
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado && a.resultado->tabla_resultado) << a.mensaje_estado;
    EXPECT_EQ(a.resultado->tabla_resultado->encabezados.size(), 4u);

    // Names: trimmed, never sanitised, and quoted whatever brackets they hold; blanks left out.
    a.nombre_tabla_visual = "Mi Tabla 1";
    // Type 9 is out of range and gives BOOLEAN, the last type, in agreement with the label the
    // combo shows. The table name gets underscores for its spaces, while column names keep theirs
    // inside the quotes.
    a.columnas_visuales = {{"  Precio unitario ", 1}, {"  ", 0}, {"Precio [MXN]", 3}, {"x", 9}};
    EXPECT_EQ(a.generar_ddl_visual(),
              "CREATE TABLE IF NOT EXISTS Mi_Tabla_1 (\n"
              "  [Precio unitario] REAL,\n"
              "  \"Precio [MXN]\" MONEDA,\n"
              "  [x] BOOLEAN\n"
              ");");
    // Four removals on four columns leave one: the last request is refused, since a table needs at
    // least one column.
    a.quitar_columna_visual(0);
    a.quitar_columna_visual(0);
    a.quitar_columna_visual(0);
    a.quitar_columna_visual(0);
    EXPECT_EQ(a.columnas_visuales.size(), 1u);
    // The new name counts from the columns present: one is left, so the next is Columna_2.
    a.agregar_columna_visual();
    EXPECT_EQ(a.columnas_visuales.back().nombre, "Columna_2");
}

// The window's copy still has the former language. Changing the theme must put that one key on top
// of what is on disk; writing the whole copy would undo the other program's change.
TEST_F(EntornoSulko, ElTemaSeGuardaSinDeshacerOtrasClaves) {
    AppSulko& a = crear();
    // Another program changes the language after this window loaded the file.
    velto::ConfigUsuario otra;
    otra.idioma = velto::Idioma::Ingles;
    ASSERT_TRUE(otra.guardar(ruta_config()));
    a.alternar_tema();
    auto disco = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(disco);
    EXPECT_EQ(disco->tema, velto::TemaSuite::Claro);
    EXPECT_EQ(disco->idioma, velto::Idioma::Ingles);
}

// A data file opened by a relative name is recorded absolute, so it reopens from the
// recent list whatever the working folder.
TEST_F(EntornoSulko, RecienteRelativoSeGuardaAbsoluto) {
    AppSulko& a = crear();
    escribir_archivo(raiz / "clientes.csv", "id,nombre\n1,Ana\n2,Luis\n");
    const std::filesystem::path antes = std::filesystem::current_path();
    std::filesystem::current_path(raiz);
    // Read back from the system instead of taken from `raiz`, as the system may report the same
    // folder under another path, for instance when a link is resolved.
    const std::filesystem::path trabajo = std::filesystem::current_path();
    a.abrir_ruta(std::filesystem::path("clientes.csv"));
    esperar_trabajo(a);
    // The working folder belongs to the whole process. It is restored before the assertions,
    // because a failed ASSERT leaves the test at once and later tests would start in the wrong
    // place.
    std::filesystem::current_path(antes);
    ASSERT_TRUE(a.proyecto.tablas.contains("clientes"));
    const std::vector<std::string> esperado{(trabajo / "clientes.csv").string()};
    // Checked in memory and again on disk, since the recent list has to survive a restart.
    EXPECT_EQ(a.config->archivos_recientes, esperado);
    EXPECT_EQ(velto::ConfigUsuario::cargar(ruta_config())->archivos_recientes, esperado);
}

// The broken file is written before crear(), so the application meets it on its first load.
// Changing the theme then forces a save, which is the moment the user's file could be lost.
TEST_F(EntornoSulko, ConfiguracionIlegibleNoSeSobrescribe) {
    prueba::escribir_archivo(ruta_config(), "{ roto");
    AppSulko& a = crear();
    a.alternar_tema();
    // The unreadable file was kept aside before anything was written.
    bool apartado = false;
    // The copy's name is known by its beginning alone, so the folder is searched; the content has
    // to match too, or an empty copy would pass.
    for (const auto& e : std::filesystem::directory_iterator(ruta_config().parent_path()))
        if (e.path().filename().string().starts_with("config.json.danado-")) apartado = leer_archivo(e.path()) == "{ roto";
    EXPECT_TRUE(apartado);
}

// A good file is taken over and reported, and the query address is rebuilt from the server's: its
// final slash and the added path must give a single slash.
TEST_F(EntornoSulko, RecargarConfiguracion) {
    AppSulko& a = crear();
    velto::ConfigUsuario c;
    c.funciones_red_activas = true;
    c.servidor_red_url = "http://192.168.1.20:8088/";
    ASSERT_TRUE(c.guardar(ruta_config()));
    a.recargar_configuracion();
    EXPECT_EQ(a.mensaje_estado, "Preferencias actualizadas: modo Velto Sulko+ (Red activa).");
    EXPECT_EQ(a.url_api, "http://192.168.1.20:8088/api/catalogo");
    // A file that cannot be read changes nothing: the preferences loaded before stay in force, and
    // the status is left alone.
    prueba::escribir_archivo(ruta_config(), "{ roto");
    a.mensaje_estado = "igual";
    a.recargar_configuracion();
    EXPECT_EQ(a.mensaje_estado, "igual");
    EXPECT_TRUE(a.config->funciones_red_activas);
}

}  // namespace
}  // namespace sulko_ui
