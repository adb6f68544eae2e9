// Script runner: the run's outcome (time, rows affected, whether the workspace changed),
// SHOW TABLES and DESCRIBE, short rows, NULs in messages. Each statement's effect, message
// and failure are the data file tests/data/sql/script.casos.
#include "arbol_sql.hpp"
#include "velto_sulko_core/importar_json.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace sulko {
namespace {

using namespace prueba;

MapaTablas tablas_script() {
    MapaTablas m;
    m["t"] = tabla("t", {"a", "b"}, {{N(1), T("x")}, {N(2), T("y")}}, {TipoColumna::Automatico, TipoColumna::Texto});
    return m;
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

// A NUL quoted in a message of the JSON import is written \0, as the script runner's are
// (script.casos), so that the message is not cut where it is shown.
TEST(ScriptSql, NulEnMensajesSeMuestra) {
    const auto j = importar_json_a_tabla("{\"a\": [1]}", "t", std::string("$.x\0y", 6));
    ASSERT_FALSE(j.has_value());
    EXPECT_EQ(j.error().find('\0'), std::string::npos) << j.error();
    EXPECT_NE(j.error().find("x\\0y"), std::string::npos) << j.error();
}

}  // namespace
}  // namespace sulko
