/*
 * Pins down how the user configuration is turned into text, read back, normalised, stored on disk
 * and merged between programs. The first tests work on strings alone through serializar and
 * desde_texto; the later ones write real files under a folder from carpeta_nueva and go through
 * cargar, guardar and the free functions built around them. Results are checked before they are
 * dereferenced in most places, since loading and saving report failure in the returned value. Two
 * outcomes for a bad file are kept apart: some calls return an error and leave it in place, others
 * move it aside and go on with the defaults.
 */
#include "velto_ui_common/config.hpp"

#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace velto {
namespace {

namespace fs = std::filesystem;
using prueba::VariableEntorno;

// The expected text comes from a data file, compared byte for byte, so a change to a default, the
// key order or the indentation has to be made there as well.
std::string por_defecto_esperado() {
    return prueba::leer_archivo(fs::path(VELTO_TEST_DATA) / "config" / "por_defecto.json");
}

TEST(Config, PorDefectoSeEscribeConElFormatoExacto) {
    auto texto = ConfigUsuario::por_defecto().serializar();
    ASSERT_TRUE(texto);
    EXPECT_EQ(*texto, por_defecto_esperado());
    EXPECT_EQ(prueba::lineas(*texto).size(), 33u);
    // The text ends at its closing brace. An editor that adds a final newline to por_defecto.json
    // makes the comparison above fail.
    EXPECT_NE(texto->back(), '\n');
}

TEST(Config, ValoresEscritos) {
    ConfigUsuario c;
    c.tema = TemaSuite::Claro;
    c.separador_por_defecto = SeparadorPorDefecto::PuntoYComa;
    c.archivos_recientes = {"C:\\datos\\ventas.csv", "/home/ana/año \"2026\".vtbr"};
    // 0.65f has no exact binary form; widened to double it is about 0.64999998. The text must
    // still say 0.65, and reading that back must give the same float for the final equality to
    // hold.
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
    // idioma is the last key, so its line has no comma and the closing brace follows directly.
    EXPECT_NE(texto->find("  \"idioma\": \"Ingles\"\n}"), std::string::npos);
    auto leida = ConfigUsuario::desde_texto(*texto);
    ASSERT_TRUE(leida);
    EXPECT_EQ(*leida, c);
}

// A missing key takes its default, so an object with no keys is a complete configuration. White
// space around the object is accepted.
TEST(Config, ObjetoVacioDaLosValoresPorDefecto) {
    auto c = ConfigUsuario::desde_texto(" {}\n");
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, ConfigUsuario::por_defecto());
    EXPECT_EQ(c->acciones_rapidas.size(), 7u);
    EXPECT_EQ(c->marvo_vista_inicial, "Aplicaciones");
}

// Values of the right type but out of range are corrected instead of rejected: zoom is held
// between 0.65 and 2.0, and max_recientes is at least 1.
TEST(Config, Normalizacion) {
    struct Caso {
        std::string texto;
        float zoom;
        std::uint64_t max;
        std::size_t recientes;
    };
    // 5 is cut to 2.0, but 1e39 gives 1.0: it exceeds the largest float, about 3.4e38, and such a
    // value falls back to the default instead of the nearest limit. The list is cut after the
    // whole object is read, so five entries followed by a limit of 3 leave three. Repeated entries
    // are kept on reading, hence 2 for the last case.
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
    // The size alone does not tell which entry survives the cut: it is the front one, the most
    // recent.
    auto r = ConfigUsuario::desde_texto(R"({"max_recientes": 0, "archivos_recientes": ["a", "b"]})");
    EXPECT_EQ(r->archivos_recientes, std::vector<std::string>{"a"});
}

TEST(Config, TextosQueSeRechazan) {
    struct Caso {
        std::string texto;
        tabro::ErrorTabla::Tipo tipo;
        std::string mensaje;  // empty: only the kind is checked
    };
    using T = tabro::ErrorTabla::Tipo;
    // Columns count from 1 and point at the last character read: in the tema case the closing
    // quote of "oscuro" is the 17th. Version 4294967296 is 2^32, one more than 32 bits hold, so it
    // fails as JSON before the version check that refuses 0 and 2.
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
            // Only the start is compared, which lets the "[1]" case leave out the column.
            EXPECT_TRUE(r.error().mensaje().starts_with(c.mensaje)) << r.error().mensaje();
        }
    }
}

// An unknown key may hold nested values, null included, and is skipped whole. It is not kept in
// the object, so loading and saving drops it.
TEST(Config, ClavesDesconocidasSeIgnoranYSePierdenAlGuardar) {
    auto r = ConfigUsuario::desde_texto(R"({"futuro": {"a": [1, {"b": null}]}, "tema": "Claro"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tema, TemaSuite::Claro);
    EXPECT_EQ(r->serializar()->find("futuro"), std::string::npos);
}

// An APPDATA that is set but empty still counts and gives a relative path; only when it is unset
// does the lookup move on to the home folder. XDG_CONFIG_HOME is unset too, so that the last case
// depends on HOME alone.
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
        VariableEntorno x("XDG_CONFIG_HOME", std::nullopt);
        VariableEntorno h("HOME", "/home/ana");
        EXPECT_EQ(ruta_config_usuario(), fs::path("/home/ana/.config/VudivVelto/VeltoTabro/config.json"));
    }
}

TEST(Config, CargarYGuardar) {
    const fs::path base = prueba::carpeta_nueva();
    const fs::path ruta = base / "VudivVelto" / "VeltoTabro" / "config.json";

    auto c = ConfigUsuario::cargar(ruta);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, ConfigUsuario::por_defecto());
    // Loading a missing file succeeds with the defaults and creates nothing, not even the folder;
    // guardar below makes the missing folders.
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
    const std::string orden = "/usr/bin/python3 -m json.tool '" + ruta.string() + "' > /dev/null 2>&1";
    // json.tool exits with 0 only for valid JSON, and the path is quoted for the shell. This needs
    // python3 at that exact place.
    EXPECT_EQ(std::system(orden.c_str()), 0);
}

TEST(Config, ErroresDeLectura) {
    const fs::path base = prueba::carpeta_nueva();
    fs::create_directories(base / "carpeta.json");
    auto r = ConfigUsuario::cargar(base / "carpeta.json");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, tabro::ErrorTabla::Tipo::Io);

    // Byte F1 followed by "o" is not valid UTF-8. That is reported as a reading error, Io, not as
    // a JSON one. The letter after the escape must not be a hex digit, or the compiler would take
    // it as part of the escape.
    prueba::escribir_archivo(base / "latin1.json", "{\"origen_actualizaciones\": \"a\xf1o\"}");
    r = ConfigUsuario::cargar(base / "latin1.json");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, tabro::ErrorTabla::Tipo::Io);
}

// The parent of the target is a regular file, so the folder cannot be made and saving has to fail.
TEST(Config, GuardarFallaSinTocarElArchivoAnterior) {
    const fs::path base = prueba::carpeta_nueva();
    prueba::escribir_archivo(base / "no_es_carpeta", "x");
    auto r = ConfigUsuario::por_defecto().guardar(base / "no_es_carpeta" / "config.json");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, tabro::ErrorTabla::Tipo::Io);
    EXPECT_EQ(prueba::leer_archivo(base / "no_es_carpeta"), "x");
}

// The damaged file is renamed, not copied, which frees its path: a later save cannot overwrite the
// user's data. The notice carries both the reason and the new name.
TEST(Config, ArchivoIlegibleSeApartaAntesDeUsarLosValoresPorDefecto) {
    const fs::path base = prueba::carpeta_nueva();
    const fs::path ruta = base / "config.json";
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

// The loaded copy is compared with the current one, and just the keys that differ are put over
// what the disk holds now. The second program still has the old idioma, but it equals its own
// base, so the Ingles saved by the first survives. The returned configuration is the merged one.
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
    auto r2 = guardar_cambios_config(ruta, sql_base, sql);
    ASSERT_TRUE(r2);
    auto disco = ConfigUsuario::cargar(ruta);
    ASSERT_TRUE(disco);
    EXPECT_EQ(disco->idioma, Idioma::Ingles);
    EXPECT_EQ(disco->tema, TemaSuite::Claro);
    EXPECT_EQ(*r2, *disco);

    // A key set back to its loaded value is not a change either.
    ConfigUsuario sin_cambio = *r2;
    EXPECT_TRUE(guardar_cambios_config(ruta, *r2, sin_cambio));
    EXPECT_EQ(ConfigUsuario::cargar(ruta)->idioma, Idioma::Ingles);
}

// Unlike cargar_config_o_apartar, this call neither moves nor replaces a file it cannot read: it
// returns the error and the bytes stay as they were.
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

TEST(Config, RegistrarRecienteEnDisco) {
    const fs::path base = prueba::carpeta_nueva();
    const fs::path ruta = base / "VudivVelto" / "VeltoTabro" / "config.json";
    CargaConfig r = registrar_reciente_en_config(ruta, " /datos/a.csv ");
    EXPECT_TRUE(r.aviso.empty()) << r.aviso;
    EXPECT_EQ(r.config.archivos_recientes, std::vector<std::string>{"/datos/a.csv"});
    r = registrar_reciente_en_config(ruta, "/datos/b.csv");
    EXPECT_EQ(r.config.archivos_recientes, (std::vector<std::string>{"/datos/b.csv", "/datos/a.csv"}));
    EXPECT_EQ(*ConfigUsuario::cargar(ruta), r.config);

    prueba::escribir_archivo(ruta, "{\"version\": 3}");
    r = registrar_reciente_en_config(ruta, "/datos/c.csv");
    EXPECT_NE(r.aviso.find("se encontró v3"), std::string::npos) << r.aviso;
    // The version 3 file was set aside, so the list starts again from the defaults and holds just
    // the new path.
    EXPECT_EQ(r.config.archivos_recientes, std::vector<std::string>{"/datos/c.csv"});
    std::size_t apartados = 0;
    for (const auto& e : fs::directory_iterator(ruta.parent_path()))
        if (e.path().filename().string().starts_with("config.json.danado-")) ++apartados;
    EXPECT_EQ(apartados, 1u);

    // A relative path is stored absolute (and without "." steps), so it reopens from any
    // working folder.
    const fs::path antes = fs::current_path();
    fs::current_path(base);
    // Read back after the change instead of using base, so that the expected path has the form the
    // system reports, for instance with symbolic links resolved.
    const fs::path trabajo = fs::current_path();
    r = registrar_reciente_en_config(ruta, " ./datos/d.csv ");
    // The working folder belongs to the whole process, so it is restored before the result is
    // checked.
    fs::current_path(antes);
    EXPECT_EQ(r.config.archivos_recientes.front(), (trabajo / "datos" / "d.csv").string());
}

TEST(Config, ArchivosRecientes) {
    ConfigUsuario c;
    c.registrar_archivo_reciente("  /a/uno.csv \t");
    EXPECT_EQ(c.archivos_recientes, std::vector<std::string>{"/a/uno.csv"});
    c.registrar_archivo_reciente("/a/dos.csv");
    c.registrar_archivo_reciente("/a/uno.csv");
    // The list was dos, uno; registering uno again moves it to the front instead of adding a
    // second copy. The comparison is case-sensitive, so UNO below is a new entry, and a blank path
    // is ignored.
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

    // A limit of 0 set in memory acts as 1 when registering, so the newest path is kept, yet the
    // field itself stays 0. desde_texto, by contrast, raises the field to 1.
    ConfigUsuario cero;
    cero.max_recientes = 0;
    cero.registrar_archivo_reciente("/a");
    cero.registrar_archivo_reciente("/b");
    EXPECT_EQ(cero.archivos_recientes, std::vector<std::string>{"/b"});
    EXPECT_EQ(cero.max_recientes, 0u);
}

}  // namespace
}  // namespace velto
