/*
 * Tests the suite's user configuration from text up to shared files. Text goes through desde_texto
 * into a ConfigUsuario and back out through serializar, while cargar and guardar do the same with
 * a file. On top of that, guardar_cambios_config writes the difference between a base and a
 * current value, and SesionConfig keeps such a pair for one program. The file tests work in new
 * folders, so they share no file, but some change environment variables or the working directory,
 * which belong to the whole process.
 */
#include "velto_servicios/config.hpp"

#include "ordenes_prueba.hpp"
#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velto {
namespace {

namespace fs = std::filesystem;
using prueba::VariableEntorno;

// Reads the reference text from the test data, so a change to a default value or to the key order
// needs that file updated as well.
std::string por_defecto_esperado() {
    return prueba::leer_archivo(fs::path(VELTO_TEST_DATA) / "config" / "por_defecto.json");
}

// The comparison is byte for byte, so indentation, key order and the missing final line break are
// part of the format.
TEST(Config, PorDefectoSeEscribeConElFormatoExacto) {
    auto texto = ConfigUsuario::por_defecto().serializar();
    ASSERT_TRUE(texto);
    EXPECT_EQ(*texto, por_defecto_esperado());
    EXPECT_EQ(prueba::lineas(*texto).size(), 33u);
    EXPECT_NE(texto->back(), '\n');
}

// Each value differs from what a plain default would show, and the pieces are searched with their
// indentation, comma and line break. The final desde_texto proves that nothing is lost on the way
// back.
TEST(Config, ValoresEscritos) {
    ConfigUsuario c;
    c.tema = TemaSuite::Claro;
    c.separador_por_defecto = SeparadorPorDefecto::PuntoYComa;
    c.archivos_recientes = {"C:\\datos\\ventas.csv", "/home/ana/año \"2026\".vtbr"};
    // 0.65f is really about 0.64999998; the text must still say 0.65, so the number has to be
    // written with float precision and not widened to double first.
    c.zoom_tabla = 0.65f;
    c.acciones_rapidas = {};
    c.funciones_recientes = {"SUMA"};
    c.idioma = Idioma::Ingles;
    auto texto = c.serializar();
    ASSERT_TRUE(texto);
    EXPECT_NE(texto->find("  \"tema\": \"Claro\",\n"), std::string::npos);
    EXPECT_NE(texto->find("  \"separador_por_defecto\": \"PuntoYComa\",\n"), std::string::npos);
    EXPECT_NE(texto->find("  \"archivos_recientes\": [\n    \"C:\\\\datos\\\\ventas.csv\",\n"
                          "    \"/home/ana/año \\\"2026\\\".vtbr\"\n  ],\n"),
              std::string::npos);
    EXPECT_NE(texto->find("  \"zoom_tabla\": 0.65,\n"), std::string::npos);
    EXPECT_NE(texto->find("  \"acciones_rapidas\": [],\n"), std::string::npos);
    EXPECT_NE(texto->find("  \"funciones_recientes\": [\n    \"SUMA\"\n  ],\n"), std::string::npos);
    // There is no comma after this value and the closing brace follows at once, which pins idioma
    // as the last key.
    EXPECT_NE(texto->find("  \"idioma\": \"Ingles\"\n}"), std::string::npos);
    auto leida = ConfigUsuario::desde_texto(*texto);
    ASSERT_TRUE(leida);
    EXPECT_EQ(*leida, c);
}

// Every key may be missing and takes its default, so an older file with fewer keys still loads.
// White space around the object is accepted.
TEST(Config, ObjetoVacioDaLosValoresPorDefecto) {
    auto c = ConfigUsuario::desde_texto(" {}\n");
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, ConfigUsuario::por_defecto());
    EXPECT_EQ(c->acciones_rapidas.size(), 7u);
    EXPECT_EQ(c->marvo_vista_inicial, "Aplicaciones");
}

// Out-of-range numbers are corrected on reading instead of making the file fail, in contrast to
// the wrong types and unknown variants that TextosQueSeRechazan covers.
TEST(Config, Normalizacion) {
    struct Caso {
        std::string texto;
        float zoom;
        std::uint64_t max;
        std::size_t recientes;
    };
    // Zoom is held between 0.65 and 2.0, so 5 gives 2.0 and 0.1 gives 0.65. 1e39 does not fit in a
    // float (the largest is about 3.4e38) and falls back to 1.0 instead of the nearest limit. A
    // max_recientes of 0 becomes 1, and the list is then cut to the limit whichever key comes
    // first in the text. Duplicates in the list are kept.
    const Caso casos[] = {
        {R"({"zoom_tabla": 5})", 2.0f, 8, 0},
        {R"({"zoom_tabla": 0.1})", 0.65f, 8, 0},
        {R"({"zoom_tabla": 1e39})", 1.0f, 8, 0},
        {R"({"zoom_tabla": -1e39})", 1.0f, 8, 0},
        {R"({"zoom_tabla": 1})", 1.0f, 8, 0},
        {R"({"zoom_tabla": 1.25})", 1.25f, 8, 0},
        {R"({"max_recientes": 0, "archivos_recientes": ["a", "b"]})", 1.0f, 1, 1},
        {R"({"archivos_recientes": ["a", "b", "c", "d", "e"], "max_recientes": 3})", 1.0f, 3, 3},
        {R"({"archivos_recientes": ["a", "a"], "max_recientes": 3})", 1.0f, 3, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        auto r = ConfigUsuario::desde_texto(c.texto);
        ASSERT_TRUE(r) << r.error().mensaje();
        EXPECT_EQ(r->zoom_tabla, c.zoom);
        EXPECT_EQ(r->max_recientes, c.max);
        EXPECT_EQ(r->archivos_recientes.size(), c.recientes);
    }
    // The cut drops entries from the end, so the front of the list, where the newest file stands,
    // survives.
    auto r = ConfigUsuario::desde_texto(R"({"max_recientes": 0, "archivos_recientes": ["a", "b"]})");
    EXPECT_EQ(r->archivos_recientes, std::vector<std::string>{"a"});
}

// Wrong content is refused as a whole, with no partly filled configuration. The kind separates
// text that cannot be read (Json) from a well-formed file of another format version
// (VersionIncompatible).
TEST(Config, TextosQueSeRechazan) {
    struct Caso {
        std::string texto;
        tabro::ErrorTabla::Tipo tipo;
        std::string mensaje;  // empty: only the kind is checked
    };
    using T = tabro::ErrorTabla::Tipo;
    // Columns count from 1 and point at the last character read: in the oscuro case the value's
    // closing quote is character 17. Version 0 is refused just like 2, but 4294967296 is 2^32, too
    // large for 32 bits, so it fails as Json before any version is compared. A repeated key is an
    // error too, not a case of the last one winning.
    const Caso casos[] = {
        {"", T::Json, "Error al procesar JSON: EOF while parsing a value at line 1 column 0"},
        {"\xEF\xBB\xBF{}", T::Json, ""},
        {"{} x", T::Json, "Error al procesar JSON: trailing characters at line 1 column 4"},
        {R"({"tema": "oscuro"})", T::Json,
         "Error al procesar JSON: unknown variant `oscuro`, expected `Oscuro` or `Claro` at line 1 column 17"},
        {R"({"version": 2})", T::VersionIncompatible,
         "Versión de formato incompatible: se encontró v2 y la máxima soportada es v1"},
        {R"({"version": 0})", T::VersionIncompatible,
         "Versión de formato incompatible: se encontró v0 y la máxima soportada es v1"},
        {R"({"zoom_tabla": null})", T::Json, ""},
        {R"({"version": 1, "version": 1})", T::Json, ""},
        {R"({"version": 4294967296})", T::Json, ""},
        {R"({"max_recientes": -1})", T::Json, ""},
        {R"({"acciones_rapidas": ["Volar"]})", T::Json, ""},
        {R"({"mostrar_barra_filtro": 1})", T::Json, ""},
        {"[1]", T::Json, "Error al procesar JSON: invalid type: sequence, expected struct ConfigUsuario at line 1"},
        {"\"x\"", T::Json, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        auto r = ConfigUsuario::desde_texto(c.texto);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().tipo, c.tipo);
        if (!c.mensaje.empty()) {
            // Comparing only the start lets a case leave out the end of the message, as the [1]
            // case does with its column.
            EXPECT_TRUE(r.error().mensaje().starts_with(c.mensaje)) << r.error().mensaje();
        }
    }
}

// Even nested unknown values must be skipped correctly for the known key after them to be read.
// ConfigUsuario keeps no copy of them, so serializar cannot write them back.
TEST(Config, ClavesDesconocidasSeIgnoranYSePierdenAlGuardar) {
    auto r = ConfigUsuario::desde_texto(R"({"futuro": {"a": [1, {"b": null}]}, "tema": "Claro"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tema, TemaSuite::Claro);
    EXPECT_EQ(r->serializar()->find("futuro"), std::string::npos);
}

// An APPDATA that is set but empty differs from one that is not set: empty gives a path relative
// to the working directory, and only a missing one leads on to the home folder.
TEST(Config, RutaDelArchivo) {
    {
        VariableEntorno a("APPDATA", "/datos/appdata");
        EXPECT_EQ(ruta_config_usuario(), fs::path("/datos/appdata/VudivVelto/VeltoTabro/config.json"));
    }
    {
        VariableEntorno a("APPDATA", "");
        EXPECT_EQ(ruta_config_usuario(), fs::path("VudivVelto/VeltoTabro/config.json"));
    }
    {
        VariableEntorno a("APPDATA", std::nullopt);
        // Cleared as well, so that the value of the machine running the tests cannot decide the
        // path.
        VariableEntorno x("XDG_CONFIG_HOME", std::nullopt);
        VariableEntorno h("HOME", "/home/ana");
        EXPECT_EQ(ruta_config_usuario(), fs::path("/home/ana/.config/VudivVelto/VeltoTabro/config.json"));
    }
}

// A missing file is no error: cargar gives the defaults and does not create the folder. Creating
// the missing folders is left to guardar.
TEST(Config, CargarYGuardar) {
    const fs::path base = prueba::carpeta_nueva();
    const fs::path ruta = base / "VudivVelto" / "VeltoTabro" / "config.json";

    auto c = ConfigUsuario::cargar(ruta);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, ConfigUsuario::por_defecto());
    EXPECT_FALSE(fs::exists(ruta.parent_path()));

    c->registrar_archivo_reciente("/datos/ñandú.csv");
    c->zoom_tabla = 1.5f;
    ASSERT_TRUE(c->guardar(ruta));
    auto otra = ConfigUsuario::cargar(ruta);
    ASSERT_TRUE(otra);
    EXPECT_EQ(*otra, *c);
    // Only the file itself is left in the folder.
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(ruta.parent_path())) ++n;
    EXPECT_EQ(n, 1u);

    // The file a real JSON tool reads.
    EXPECT_TRUE(::prueba::json_valido_para_python(ruta));
}

// A folder in the file's place and bytes that are not UTF-8 both count as Io, not Json: the text
// is refused before the JSON reader sees it. The byte F1 opens a four-byte UTF-8 sequence, which
// the letter after it cannot continue.
TEST(Config, ErroresDeLectura) {
    const fs::path base = prueba::carpeta_nueva();
    fs::create_directories(base / "carpeta.json");
    auto r = ConfigUsuario::cargar(base / "carpeta.json");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, tabro::ErrorTabla::Tipo::Io);

    prueba::escribir_archivo(base / "latin1.json", "{\"origen_actualizaciones\": \"a\xf1o\"}");
    r = ConfigUsuario::cargar(base / "latin1.json");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, tabro::ErrorTabla::Tipo::Io);
}

// A regular file stands where the folder should be, so the folder cannot be created. The failure
// must come back as a value and leave that file's content alone.
TEST(Config, GuardarFallaSinTocarElArchivoAnterior) {
    const fs::path base = prueba::carpeta_nueva();
    prueba::escribir_archivo(base / "no_es_carpeta", "x");
    auto r = ConfigUsuario::por_defecto().guardar(base / "no_es_carpeta" / "config.json");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, tabro::ErrorTabla::Tipo::Io);
    EXPECT_EQ(prueba::leer_archivo(base / "no_es_carpeta"), "x");
}

// The damaged file is moved, not copied: its old name becomes free and its bytes stay intact under
// the new one. The notice has to carry both the reason and the new path, since that is how the
// user finds the file again.
TEST(Config, ArchivoIlegibleSeApartaAntesDeUsarLosValoresPorDefecto) {
    const fs::path base = prueba::carpeta_nueva();
    const fs::path ruta = base / "config.json";
    // This is well-formed JSON that fails only on the value of tema, so the list of recent files
    // is still worth keeping.
    const std::string danado = "{\"tema\": \"oscuro\", \"archivos_recientes\": [\"/importante.vtbr\"]}";
    prueba::escribir_archivo(ruta, danado);

    CargaConfig carga = cargar_config_o_apartar(ruta);
    EXPECT_EQ(carga.config, ConfigUsuario::por_defecto());
    EXPECT_NE(carga.aviso.find("unknown variant `oscuro`"), std::string::npos) << carga.aviso;
    EXPECT_FALSE(fs::exists(ruta));

    std::vector<fs::path> apartados;
    for (const auto& e : fs::directory_iterator(base)) apartados.push_back(e.path());
    ASSERT_EQ(apartados.size(), 1u);
    EXPECT_TRUE(apartados[0].filename().string().starts_with("config.json.danado-"));
    EXPECT_EQ(prueba::leer_archivo(apartados[0]), danado);
    EXPECT_NE(carga.aviso.find(apartados[0].string()), std::string::npos);

    // The next save creates a fresh file and leaves the kept one alone.
    ASSERT_TRUE(carga.config.guardar(ruta));
    EXPECT_EQ(prueba::leer_archivo(apartados[0]), danado);

    // A file that reads well or is missing is not moved.
    carga = cargar_config_o_apartar(ruta);
    EXPECT_TRUE(carga.aviso.empty());
    EXPECT_TRUE(fs::exists(ruta));
    carga = cargar_config_o_apartar(base / "falta.json");
    EXPECT_TRUE(carga.aviso.empty());
}

// The keys to write come from comparing the current value with its base; the rest is taken from
// the file as it is at that moment.
TEST(Config, GuardarCambiosEscribeSoloLasClavesCambiadas) {
    const fs::path base = prueba::carpeta_nueva();
    const fs::path ruta = base / "config.json";
    ASSERT_TRUE(ConfigUsuario::por_defecto().guardar(ruta));

    // Two programs load the same file; each changes one key and saves.
    ConfigUsuario hoja_base = *ConfigUsuario::cargar(ruta);
    ConfigUsuario sql_base = *ConfigUsuario::cargar(ruta);
    ConfigUsuario hoja = hoja_base;
    ConfigUsuario sql = sql_base;
    hoja.idioma = Idioma::Ingles;
    sql.tema = TemaSuite::Claro;

    auto r1 = guardar_cambios_config(ruta, hoja_base, hoja);
    ASSERT_TRUE(r1);
    // sql still holds the old idioma, but it equals sql_base and so does not count as a change.
    // Writing the whole struct here would undo the first program's Ingles.
    auto r2 = guardar_cambios_config(ruta, sql_base, sql);
    ASSERT_TRUE(r2);
    auto disco = ConfigUsuario::cargar(ruta);
    ASSERT_TRUE(disco);
    EXPECT_EQ(disco->idioma, Idioma::Ingles);
    EXPECT_EQ(disco->tema, TemaSuite::Claro);
    // The result is the merged configuration, which the caller needs as its next base.
    EXPECT_EQ(*r2, *disco);

    // A key set back to its loaded value is not a change either.
    ConfigUsuario sin_cambio = *r2;
    EXPECT_TRUE(guardar_cambios_config(ruta, *r2, sin_cambio));
    EXPECT_EQ(ConfigUsuario::cargar(ruta)->idioma, Idioma::Ingles);
}

// Without a readable file there is nothing to merge into, so the call fails and does not fall back
// to the defaults. Moving the file aside is not done at this level.
TEST(Config, GuardarCambiosNoReemplazaUnArchivoIlegible) {
    const fs::path base = prueba::carpeta_nueva();
    const fs::path ruta = base / "config.json";
    const std::string danado = "{\"tema\": \"oscuro\"}";
    prueba::escribir_archivo(ruta, danado);
    ConfigUsuario actual;
    actual.tema = TemaSuite::Claro;
    auto r = guardar_cambios_config(ruta, ConfigUsuario::por_defecto(), actual);
    ASSERT_FALSE(r);
    EXPECT_EQ(prueba::leer_archivo(ruta), danado);
}

// Lists the files kept aside for this path. The prefix includes the file's own name and .danado-,
// so neither the configuration nor its .lock file is counted. The folder must exist, because the
// iterator throws otherwise.
std::vector<fs::path> apartados_de(const fs::path& ruta) {
    std::vector<fs::path> v;
    for (const auto& e : fs::directory_iterator(ruta.parent_path()))
        if (e.path().filename().string().starts_with(ruta.filename().string() + ".danado-")) v.push_back(e.path());
    return v;
}

// Two programs hold the same file; each changes something different and saves. Both
// changes reach the file, and the second program adopts the first one's.
TEST(SesionConfig, DosProgramasConservanLosCambiosDelOtro) {
    using Cambio = std::function<void(SesionConfig&)>;
    // The lambdas return void because ASSERT_TRUE needs that; a failed one ends only the lambda,
    // and the checks in the test still run.
    const Cambio tema_claro = [](SesionConfig& s) {
        s->tema = TemaSuite::Claro;
        ASSERT_TRUE(s.guardar());
    };
    const Cambio ingles = [](SesionConfig& s) {
        s->idioma = Idioma::Ingles;
        ASSERT_TRUE(s.guardar());
    };
    const Cambio reciente_a = [](SesionConfig& s) { EXPECT_EQ(s.registrar_reciente("/datos/a.csv"), ""); };
    const Cambio reciente_b = [](SesionConfig& s) { EXPECT_EQ(s.registrar_reciente("/datos/b.csv"), ""); };
    struct Caso {
        const char* nombre;
        Cambio primero;
        Cambio segundo;
        std::function<bool(const ConfigUsuario&)> vale;
    };
    // The order of the two writers matters for the recent files. In the last case sql loaded an
    // empty list and registers b, yet the file must read b, a: the new entry goes on top of the
    // list on disk, not of the list sql had loaded.
    const Caso casos[] = {
        {"tema e idioma", tema_claro, ingles,
         [](const ConfigUsuario& c) { return c.tema == TemaSuite::Claro && c.idioma == Idioma::Ingles; }},
        {"reciente y tema", reciente_a, tema_claro,
         [](const ConfigUsuario& c) {
             return c.tema == TemaSuite::Claro && c.archivos_recientes == std::vector<std::string>{"/datos/a.csv"};
         }},
        {"tema y reciente", tema_claro, reciente_a,
         [](const ConfigUsuario& c) {
             return c.tema == TemaSuite::Claro && c.archivos_recientes == std::vector<std::string>{"/datos/a.csv"};
         }},
        {"dos recientes", reciente_a, reciente_b,
         [](const ConfigUsuario& c) {
             return c.archivos_recientes == std::vector<std::string>{"/datos/b.csv", "/datos/a.csv"};
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path ruta = prueba::carpeta_nueva() / "VudivVelto" / "VeltoTabro" / "config.json";
        // Both sessions open before the file exists, so each starts from the defaults and neither
        // knows of the other's change.
        SesionConfig hoja(ruta);
        SesionConfig sql(ruta);
        c.primero(hoja);
        c.segundo(sql);
        auto disco = ConfigUsuario::cargar(ruta);
        ASSERT_TRUE(disco);
        EXPECT_TRUE(c.vale(*disco));
        // After a save, the session's value and its base both equal the file. A base left behind
        // would make adopted values look like changes of its own at the next save.
        EXPECT_EQ(*sql, *disco);
        EXPECT_EQ(sql.base(), *disco);

        // The first program's next save keeps the second's change, and a reload adopts it.
        ASSERT_TRUE(hoja.guardar());
        EXPECT_EQ(*ConfigUsuario::cargar(ruta), *disco);
        EXPECT_EQ(*hoja, *disco);
        sql->zoom_tabla = 1.5f;
        ASSERT_TRUE(sql.guardar());
        ASSERT_TRUE(hoja.recargar());
        EXPECT_FLOAT_EQ(hoja->zoom_tabla, 1.5f);
        EXPECT_EQ(hoja.base(), *hoja);
    }
}

// While another program holds the lock, a save waits, and then reads what that program
// wrote before setting its own key.
TEST(SesionConfig, GuardarEsperaAlCerrojoYLeeElArchivoDespues) {
    // The session loads before the other program writes, so Ingles can reach the final file only
    // if guardar reads it again once it has the lock.
    const fs::path ruta = prueba::carpeta_nueva() / "config.json";
    SesionConfig sesion(ruta);
    fs::path candado = ruta;
    candado += ".lock";
    const int fd = open(candado.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // An flock belongs to the open file description, so a lock taken through another open of the
    // same file has to wait even inside this process.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    sesion->tema = TemaSuite::Claro;
    std::expected<void, tabro::ErrorTabla> r;
    // r is written by this thread and may be read only after join.
    std::thread guardado([&] { r = sesion.guardar(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(ruta));
    ConfigUsuario otro;
    otro.idioma = Idioma::Ingles;
    // This plain guardar stands for the other program's write. It must not wait for the lock,
    // since this same thread holds it and would never get to release it.
    ASSERT_TRUE(otro.guardar(ruta));
    // Closing the only descriptor releases the lock and lets the waiting save go on.
    close(fd);
    guardado.join();

    ASSERT_TRUE(r);
    auto disco = ConfigUsuario::cargar(ruta);
    ASSERT_TRUE(disco);
    EXPECT_EQ(disco->tema, TemaSuite::Claro);
    EXPECT_EQ(disco->idioma, Idioma::Ingles);
}

// Programs may start in different folders, so a relative name in the shared list would mean a
// different file to each of them.
TEST(SesionConfig, RecienteSeGuardaComoRutaAbsolutaNormalizada) {
    const fs::path base = prueba::carpeta_nueva();
    const fs::path ruta = base / "config.json";
    const fs::path antes = fs::current_path();
    fs::current_path(base);
    // Read back from the system instead of reusing base, because the current folder comes with
    // symbolic links resolved and may be spelled differently.
    const fs::path trabajo = fs::current_path();
    struct Caso {
        const char* documento;
        fs::path guardado;
    };
    // None of these documents exists, so the paths are cleaned up by their text alone:
    // datos/../otra/./e.csv becomes otra/e.csv under the working folder. Spaces around the name
    // are dropped.
    const Caso casos[] = {
        {" ./datos/d.csv ", trabajo / "datos" / "d.csv"},
        {"b.csv", trabajo / "b.csv"},
        {"datos/../otra/./e.csv", trabajo / "otra" / "e.csv"},
        {"/datos//x/../ñandú.csv", "/datos/ñandú.csv"},
    };
    SesionConfig sesion(ruta);
    for (const Caso& c : casos) {
        EXPECT_EQ(sesion.registrar_reciente(c.documento), "");
        EXPECT_EQ(sesion->archivos_recientes.front(), c.guardado.string()) << c.documento;
        EXPECT_EQ(ConfigUsuario::cargar(ruta)->archivos_recientes.front(), c.guardado.string()) << c.documento;
    }
    // A blank name records nothing.
    EXPECT_EQ(sesion.registrar_reciente("  "), "");
    // The working directory belongs to the whole process, so it is put back for the tests that run
    // after this one.
    fs::current_path(antes);
    EXPECT_EQ(sesion->archivos_recientes.size(), std::size(casos));
}

// A file that does not load is left alone until the program writes; then it is kept aside
// first, never replaced by defaults.
TEST(SesionConfig, ArchivoIlegibleSeApartaYNoSeSobrescribe) {
    using Escritura = std::function<std::string(SesionConfig&)>;
    struct Caso {
        const char* nombre;
        std::string contenido;
        const char* error;
        Escritura escribir;
        bool avisa;  // the write tells where the file went
    };
    // guardar reports only success or failure, so the first case has no notice to look at.
    // registrar_reciente gives text for the status line, and there the new path must appear.
    const Caso casos[] = {
        {"JSON roto al guardar", "{\"idioma\": \"Ingles\", roto", "Error al procesar JSON", [](SesionConfig& s) {
             EXPECT_TRUE(s.guardar());
             return std::string();
         },
         false},
        {"otra versión al registrar", "{\"version\": 3}", "se encontró v3",
         [](SesionConfig& s) { return s.registrar_reciente("/datos/c.csv"); }, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path ruta = prueba::carpeta_nueva() / "config.json";
        prueba::escribir_archivo(ruta, c.contenido);
        {
            // This session ends without writing, which proves that neither loading nor destroying
            // it touches the file.
            SesionConfig sin_escribir(ruta);
            ASSERT_TRUE(sin_escribir.error_carga());
            EXPECT_NE(sin_escribir.error_carga()->mensaje().find(c.error), std::string::npos);
            EXPECT_EQ(*sin_escribir, ConfigUsuario::por_defecto());
        }
        EXPECT_EQ(prueba::leer_archivo(ruta), c.contenido);
        EXPECT_TRUE(apartados_de(ruta).empty());

        SesionConfig sesion(ruta);
        sesion->tema = TemaSuite::Claro;
        const std::string aviso = c.escribir(sesion);
        const std::vector<fs::path> apartados = apartados_de(ruta);
        ASSERT_EQ(apartados.size(), 1u);
        EXPECT_EQ(prueba::leer_archivo(apartados[0]), c.contenido);
        // Compares two truth values, so it also fails when a path turns up in a case that should
        // not mention one.
        EXPECT_EQ(aviso.find(apartados[0].string()) != std::string::npos, c.avisa) << aviso;
        auto disco = ConfigUsuario::cargar(ruta);
        ASSERT_TRUE(disco);
        EXPECT_EQ(disco->tema, TemaSuite::Claro);
        EXPECT_EQ(*disco, *sesion);

        // Later writes do not move the new file again.
        ASSERT_TRUE(sesion.guardar());
        EXPECT_EQ(apartados_de(ruta).size(), 1u);
    }
}

// Here the session loaded a good file and the trouble comes later. The change stays in memory, the
// file keeps its bytes, and each call reports the failure.
TEST(SesionConfig, GuardadoFallidoDejaElArchivoComoEstaba) {
    struct Caso {
        const char* nombre;
        std::string nombre_archivo;
        // Breaks the file (or its folder) after the session loaded it.
        std::function<void(const fs::path&)> estropear;
    };
    // The long name has 245 bytes. With .lock it reaches 250, still under the usual limit of 255
    // for a file name, so it is the longer temporary name that fails and not the lock.
    const Caso casos[] = {
        // Another program left the file unreadable: the session does not write it back.
        {"ilegible tras cargar", "config.json", [](const fs::path& r) { prueba::escribir_archivo(r, "{ roto"); }},
        // No temporary file fits beside a name this long: the atomic write fails.
        {"temporal imposible", std::string(240, 'c') + ".json", [](const fs::path&) {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path ruta = prueba::carpeta_nueva() / c.nombre_archivo;
        ConfigUsuario previa;
        previa.archivos_recientes = {"/previo.csv"};
        // Written with the test helper, because the configuration's own atomic save could not
        // create the file with the long name.
        prueba::escribir_archivo(ruta, *previa.serializar());
        SesionConfig sesion(ruta);
        ASSERT_EQ(*sesion, previa);
        c.estropear(ruta);
        // Taken after the damage, so in the first case the text to preserve is the broken one.
        const std::string antes = prueba::leer_archivo(ruta);

        sesion->tema = TemaSuite::Claro;
        EXPECT_FALSE(sesion.guardar());
        const std::string aviso = sesion.registrar_reciente("/nuevo.csv");
        EXPECT_TRUE(aviso.starts_with("No se pudo guardar la configuración: ")) << aviso;
        // A program's status line keeps what it said and tells the user after it.
        std::string estado = "Proyecto 'b.vtbr' guardado.";
        // This form appends the notice to the caller's text after a space instead of returning it.
        sesion.registrar_reciente(fs::path("/otro.csv"), estado);
        EXPECT_TRUE(estado.starts_with("Proyecto 'b.vtbr' guardado. No se pudo guardar la configuración: ")) << estado;
        EXPECT_EQ(prueba::leer_archivo(ruta), antes);
        EXPECT_TRUE(apartados_de(ruta).empty());
        // The window keeps what it asked for; the base stays what the file held.
        EXPECT_EQ(sesion->tema, TemaSuite::Claro);
        // Both failed registrations remain, newest first, ahead of the entry that was loaded.
        EXPECT_EQ(sesion->archivos_recientes,
                  (std::vector<std::string>{"/otro.csv", "/nuevo.csv", "/previo.csv"}));
        // If the base moved on after a failed save, tema would no longer count as changed and a
        // later save would leave it out.
        EXPECT_EQ(sesion.base(), previa);
    }
}

TEST(Config, ArchivosRecientes) {
    ConfigUsuario c;
    c.registrar_archivo_reciente("  /a/uno.csv \t");
    EXPECT_EQ(c.archivos_recientes, std::vector<std::string>{"/a/uno.csv"});
    c.registrar_archivo_reciente("/a/dos.csv");
    c.registrar_archivo_reciente("/a/uno.csv");
    EXPECT_EQ(c.archivos_recientes, (std::vector<std::string>{"/a/uno.csv", "/a/dos.csv"}));
    c.registrar_archivo_reciente("/a/UNO.csv");
    EXPECT_EQ(c.archivos_recientes.size(), 3u);
    c.registrar_archivo_reciente("   ");
    EXPECT_EQ(c.archivos_recientes.size(), 3u);

    ConfigUsuario uno;
    uno.max_recientes = 1;
    uno.archivos_recientes = {"/viejo"};
    uno.registrar_archivo_reciente("/nuevo");
    EXPECT_EQ(uno.archivos_recientes, std::vector<std::string>{"/nuevo"});

    ConfigUsuario cero;
    // A limit of 0 set in code works as 1 while registering, so the newest file is kept, but the
    // field itself stays 0. Only desde_texto turns it into 1.
    cero.max_recientes = 0;
    cero.registrar_archivo_reciente("/a");
    cero.registrar_archivo_reciente("/b");
    EXPECT_EQ(cero.archivos_recientes, std::vector<std::string>{"/b"});
    EXPECT_EQ(cero.max_recientes, 0u);
}

}  // namespace
}  // namespace velto
