// Script runner: each statement's effect, message and failure, and the run's outcome.
#include "arbol_sql.hpp"
#include "velto_sulko_core/importar_json.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace sulko {
namespace {

using namespace prueba;

struct CasoScript {
    const char* script;
    const char* mensajes;  // the run's messages joined by " / ", or "error: <text>"
    const char* tabla;     // "name: cells" of `tabla_comprobada` after the run ("" to skip)
    const char* tabla_comprobada = "t";
};

MapaTablas tablas_script() {
    MapaTablas m;
    m["t"] = tabla("t", {"a", "b"}, {{N(1), T("x")}, {N(2), T("y")}}, {TipoColumna::Automatico, TipoColumna::Texto});
    return m;
}

std::string ejecutar_script(MapaTablas& m, std::string_view script) {
    const auto r = ejecutar_script_sql(m, script);
    if (!r) return "error: " + r.error();
    std::string s;
    for (const auto& x : r->mensajes) s += (s.empty() ? "" : " / ") + x;
    return s;
}

std::string describir_tabla(const MapaTablas& m, const std::string& nombre) {
    const auto it = m.find(nombre);
    if (it == m.end()) return "(no existe)";
    return encabezados_de(it->second) + ": " + filas_de(it->second);
}

TEST(ScriptSql, Sentencias) {
    const CasoScript casos[] = {
        {"CREATE TABLE Ventas (a); CREATE TABLE VENTAS (b)", "error: La tabla 'Ventas' ya existe en el espacio SQL.", ""},
        {"CREATE TABLE IF NOT EXISTS T (z)", "Tabla 't' ya existe (omitida).", "a,b: n:1,t:x | n:2,t:y"},
        {"CREATE TABLE n (x TEXT, y)", "Tabla 'n' creada correctamente.", "x,y: ", "n"},
        {"CREATE TABLE c AS SELECT a * 10 AS d FROM t WHERE a > 1", "Tabla 'c' creada con 1 fila(s) desde SELECT.",
         "d: n:20", "c"},
        {"CREATE TABLE IF NOT EXISTS t AS SELECT 1 / 0", "Tabla 't' ya existe (omitida).", ""},
        {"DROP TABLE IF EXISTS nada", "Tabla 'nada' no existía (omitida).", ""},
        {"DROP TABLE T", "Tabla 't' eliminada.", "(no existe)"},
        {"DROP TABLE nada", "error: No existe la tabla 'nada'.", ""},
        {"ALTER TABLE t ADD COLUMN c MONEY", "Columna 'c' añadida a la tabla 't'.", "a,b,c: n:1,t:x,NULL | n:2,t:y,NULL"},
        {"ALTER TABLE t ADD A", "error: La columna 'A' ya existe en 't'.", "a,b: n:1,t:x | n:2,t:y"},
        {"ALTER TABLE t ADD \" a \"", "error: La columna 'a' ya existe en 't'.", "a,b: n:1,t:x | n:2,t:y"},
        {"ALTER TABLE t ADD \"  \"", "Columna 'Columna 3' añadida a la tabla 't'.", "a,b,Columna 3: n:1,t:x,NULL | n:2,t:y,NULL"},
        {"ALTER TABLE t ADD \" c \"", "Columna 'c' añadida a la tabla 't'.", "a,b,c: n:1,t:x,NULL | n:2,t:y,NULL"},
        {"ALTER TABLE nada ADD c", "error: No existe la tabla 'nada'.", ""},
        {"INSERT INTO t VALUES (3, 'z'), (4)",
         "error: Número de valores (1) no coincide con las columnas destino (2) en INSERT INTO 't'.",
         "a,b: n:1,t:x | n:2,t:y | n:3,t:z"},
        {"INSERT INTO T (b) VALUES ('12')", "1 fila(s) insertada(s) en 't'.", "a,b: n:1,t:x | n:2,t:y | NULL,t:12"},
        {"INSERT INTO t (a) VALUES ('12'), ('0042'), (NULL)", "3 fila(s) insertada(s) en 't'.",
         "a,b: n:1,t:x | n:2,t:y | n:12,NULL | t:0042,NULL | NULL,NULL"},
        {"INSERT INTO t (a, a) VALUES (1, 2)", "1 fila(s) insertada(s) en 't'.", "a,b: n:1,t:x | n:2,t:y | n:2,NULL"},
        {"INSERT INTO t (c) VALUES (1)", "error: La columna 'c' no existe en 't'.", ""},
        {"INSERT INTO t VALUES (a, 1)", "error: Columna 'a' no existe en ninguna tabla de la consulta.", "a,b: n:1,t:x | n:2,t:y"},
        {"INSERT INTO nada VALUES (1)", "error: No existe la tabla 'nada'.", ""},
        {"UPDATE t SET a = b, b = a", "2 fila(s) actualizada(s) en 't'.", "a,b: t:x,t:1 | t:y,t:2"},
        {"UPDATE t SET a = a * 10 WHERE t.b = 'y'", "1 fila(s) actualizada(s) en 't'.", "a,b: n:1,t:x | n:20,t:y"},
        {"UPDATE t SET a = 1 / (a - 2)", "error: División entre cero en expresión SQL.", "a,b: n:-1,t:x | n:2,t:y"},
        {"UPDATE t SET z = 1", "error: La columna 'z' no existe en 't'.", ""},
        {"DELETE FROM t", "2 fila(s) eliminada(s) de 't'.", "a,b: "},
        {"DELETE FROM t WHERE a = 2", "1 fila(s) eliminada(s) de 't'.", "a,b: n:1,t:x"},
        {"DELETE FROM t WHERE a = 1 OR zz = 1", "error: Columna 'zz' no existe en ninguna tabla de la consulta.",
         "a,b: n:1,t:x | n:2,t:y"},
        {"SHOW TABLES", "SHOW TABLES: 1 tabla(s) en el espacio local.", ""},
        {"DESCRIBE T", "DESCRIBE 't': 2 columna(s), 2 fila(s).", ""},
        {"SELECT 1; SELECT 'x", "error: Cadena SQL '...' sin cerrar desde la posición 17.", ""},
        {"SELECT a FROM t; CREATE TABLE u (x)", "SELECT devolvió 2 fila(s). / Tabla 'u' creada correctamente.", ""},
        {"INSERT INTO t VALUES (5, 'w'); SELECT nada; INSERT INTO t VALUES (6, 'v')",
         "error: Columna 'nada' no existe en ninguna tabla de la consulta.", "a,b: n:1,t:x | n:2,t:y | n:5,t:w"},
    };
    for (const auto& c : casos) {
        MapaTablas m = tablas_script();
        EXPECT_EQ(ejecutar_script(m, c.script), c.mensajes) << c.script;
        if (*c.tabla) {
            EXPECT_EQ(describir_tabla(m, c.tabla_comprobada), c.tabla) << c.script;
        }
    }
}

TEST(ScriptSql, Resultado) {
    MapaTablas m = tablas_script();
    const auto antes = std::chrono::steady_clock::now();
    auto r = ejecutar_script_sql(m, "DROP TABLE IF EXISTS nada; CREATE TABLE IF NOT EXISTS t (a)");
    const double afuera_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - antes).count();
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->espacio_modificado);
    EXPECT_FALSE(r->tabla_resultado.has_value());
    // The run is timed, in milliseconds: more than nothing, no more than the call took.
    EXPECT_GT(r->tiempo_ms, 0.0);
    EXPECT_LE(r->tiempo_ms, afuera_ms);

    r = ejecutar_script_sql(m, "SELECT a FROM t; CREATE TABLE u AS SELECT * FROM t; INSERT INTO u VALUES (1, 2), "
                               "(3, 4); UPDATE u SET a = 0; DELETE FROM u WHERE b = 'x'; SELECT * FROM u WHERE 0");
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_TRUE(r->espacio_modificado);
    EXPECT_EQ(r->filas_afectadas, 2u + 2u + 4u + 1u);
    EXPECT_EQ(r->tabla_resultado->nombre_archivo, "resultado_u");
    EXPECT_EQ(m.at("u").nombre_archivo, "u");
    EXPECT_EQ(m.at("u").tipos_columnas, (std::vector<TipoColumna>{TipoColumna::Automatico, TipoColumna::Texto}));
    EXPECT_EQ(filas_de(m.at("u")), "n:0,t:y | n:0,t:2 | n:0,t:4");

    r = ejecutar_script_sql(m, "SELECT 1; CREATE TABLE v (x)");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->tabla_resultado->nombre_archivo, "resultado_sql");
}

TEST(ScriptSql, MostrarYDescribir) {
    MapaTablas vacio;
    auto r = ejecutar_script_sql(vacio, "SHOW TABLES");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->mensajes.front(), "SHOW TABLES: 0 tabla(s) en el espacio local.");
    EXPECT_EQ(r->tabla_resultado->nombre_archivo, "esquema_tablas");
    EXPECT_EQ(encabezados_de(*r->tabla_resultado), "Tabla,Filas,Columnas,Campos");
    EXPECT_EQ(r->tabla_resultado->filas.size(), 0u);

    MapaTablas m = tablas_script();
    m["Zeta"] = tabla("Zeta", {"p", "q", "r"}, {}, {TipoColumna::Fecha});
    for (int i = 0; i < 10; ++i) m["Zeta"].filas.push_back({N(i)});
    r = ejecutar_script_sql(m, "SHOW TABLES");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(filas_de(*r->tabla_resultado), "t:Zeta,n:10,n:3,t:p, q, r | t:t,n:2,n:2,t:a, b");
    r = ejecutar_script_sql(m, "DESCRIBE zeta");
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->mensajes.front(), "DESCRIBE 'Zeta': 3 columna(s), 10 fila(s).");
    EXPECT_EQ(r->tabla_resultado->nombre_archivo, "describe_Zeta");
    EXPECT_EQ(filas_de(*r->tabla_resultado), "n:1,t:p,t:Fecha | n:2,t:q,t:Automático | n:3,t:r,t:Automático");
}

// A row shorter than the headers (a table from elsewhere) is padded, not lost.
TEST(ScriptSql, FilaCortaSeRellena) {
    MapaTablas m;
    m["t"] = tabla("t", {"a", "b", "c"}, {{N(1)}, {N(2), N(3), N(4)}});
    const auto r = ejecutar_script_sql(m, "UPDATE t SET c = 9 WHERE a = 1; SELECT * FROM t");
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(filas_de(m.at("t")), "n:1,NULL,n:9 | n:2,n:3,n:4");
}

// A NUL quoted in a message is written \0, so that the message is not cut where it is
// shown.
TEST(ScriptSql, NulEnMensajesSeMuestra) {
    MapaTablas m;
    const std::pair<std::string, std::string> kCasos[] = {
        {std::string("SELECT 1 \0 2", 12), "Carácter SQL inesperado '\\0' en posición 9."},
        {std::string("SELECT 'a\0b' + 1", 16), "Valor 'a\\0b' no es numérico."},
    };
    for (const auto& [script, mensaje] : kCasos) {
        const auto r = ejecutar_script_sql(m, script);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), mensaje);
    }
    const auto j = importar_json_a_tabla("{\"a\": [1]}", "t", std::string("$.x\0y", 6));
    ASSERT_FALSE(j.has_value());
    EXPECT_EQ(j.error().find('\0'), std::string::npos) << j.error();
    EXPECT_NE(j.error().find("x\\0y"), std::string::npos) << j.error();
}

}  // namespace
}  // namespace sulko
