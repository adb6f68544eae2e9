// The version check from folders, files and the loopback test server, the version
// comparison and the version.json template.
#include "velto_servicios/actualizaciones.hpp"

#include "velto_servicios/plataforma.hpp"

#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <filesystem>
#include <string>
#include <string_view>

namespace velto {
namespace {

namespace fs = std::filesystem;
using Tipo = EstadoVerificacionVersion::Tipo;

TEST(Versiones, Comparacion) {
    const auto menor = std::strong_ordering::less;
    const auto igual = std::strong_ordering::equal;
    const auto mayor = std::strong_ordering::greater;
    struct Caso {
        const char* a;
        const char* b;
        std::strong_ordering orden;
    };
    const Caso casos[] = {
        {"2.1.0", "v2.1", igual},
        {"2.1.0", "2.1.0+build7", igual},
        {"2.1.0", "2.1", igual},
        {" VV2.1.0 ", "2.1.0", igual},
        {"2. 1 .0", "2.1.0", igual},       // pieces are trimmed
        {"2.1.0.9", "2.1.0", igual},       // pieces after the third are ignored
        {"2.1.0-", "2.1.0", igual},        // an empty tag is no tag
        {"abc", "0.0.0", igual},           // what is not a number reads as 0
        {"2.x.1", "2.0.1", igual},
        {"18446744073709551616", "0", igual},  // beyond 64 bits reads as 0
        {"18446744073709551615", "18446744073709551614", mayor},
        {"+2.1", "0", igual},              // the core ends at the first "+"
        {"2.1.0+build-7", "2.1.0-7", igual},  // and the tag begins at the first "-"
        {"2.1.0-rc10", "2.1.0-rc9", menor},  // tags compare byte by byte
        {"2.1.0-beta", "2.1.0", menor},
        {"2.1.0", "2.1.0-rc1", mayor},
        {"2.1.0-rc.1+b", "2.1.0-rc.1", igual},
        {"1.0.0-z", "1.0.0-é", menor},       // UTF-8 bytes, unsigned
        {"2.10.0", "2.9.5", mayor},
        {"2.1.1", "2.1.0", mayor},
        {"3", "2.99.99", mayor},
        {"-1.2", "0.0.0", menor},            // the tag starts at the first "-"
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(comparar_versiones(c.a, c.b), c.orden);
        EXPECT_EQ(comparar_versiones(c.b, c.a), 0 <=> c.orden);
    }
    EXPECT_EQ(analizar_version(" v2.3.4-RC 1 +x9 "), (PartesVersion{2, 3, 4, "RC 1", true}));
    EXPECT_EQ(analizar_version(""), (PartesVersion{0, 0, 0, "", false}));
}

class Actualizaciones : public testing::Test {
protected:
    void SetUp() override { carpeta_ = prueba::carpeta_nueva(); }
    fs::path escribir(const fs::path& relativa, std::string_view texto) {
        const fs::path ruta = carpeta_ / relativa;
        fs::create_directories(ruta.parent_path());
        prueba::escribir_archivo(ruta, std::string(texto));
        return ruta;
    }
    fs::path carpeta_;
};

std::string describir(const EstadoVerificacionVersion& e) {
    return std::to_string(static_cast<int>(e.tipo)) + " " + e.mensaje + " " + e.manifiesto.version;
}

TEST_F(Actualizaciones, OrigenesDeArchivo) {
    const fs::path carpeta = escribir("publicado/version.json", R"({"version": "2.1.1", "notas": ["a"]})").parent_path();
    const fs::path otro = escribir("otro/manifiesto.json", R"({"version": "2.1.0-rc1"})");
    const fs::path sin_extension = escribir("otro/manifiesto", R"({"version": "3"})");
    const std::string leer = "No se pudo leer '";
    const std::string acceso = ". Comprueba tu acceso a la carpeta compartida o unidad.";
    const std::string invalido = "El archivo version.json no tiene formato válido (";
    const std::string sin_version = "El manifiesto version.json no especifica un número de versión.";
    struct Caso {
        std::string origen;
        Tipo tipo;
        std::string version_o_mensaje;  // the manifest's version, or the message (its start when it ends in "(")
    };
    const Caso casos[] = {
        {"   \t ", Tipo::SinOrigen, ""},
        {carpeta.string(), Tipo::NuevaVersion, "2.1.1"},
        {"  " + carpeta.string() + "/  ", Tipo::NuevaVersion, "2.1.1"},
        {otro.string(), Tipo::AlDia, "2.1.0-rc1"},  // a file named otherwise is read as it is
        {sin_extension.string(), Tipo::NuevaVersion, "3"},
        {(carpeta_ / "nada").string(), Tipo::Error,
         leer + (carpeta_ / "nada" / "version.json").string() + "': No existe el archivo o la carpeta (No such file or directory, os error 2)" + acceso},
        {(carpeta_ / "nada.JSON").string(), Tipo::Error,
         leer + (carpeta_ / "nada.JSON").string() + "': No existe el archivo o la carpeta (No such file or directory, os error 2)" + acceso},
        // Only http and https are addresses; other schemes are paths.
        {"ftp://servidor/velto", Tipo::Error,
         leer + "ftp://servidor/velto/version.json': No existe el archivo o la carpeta (No such file or directory, os error 2)" + acceso},
        {"file:///srv/version.json", Tipo::Error,
         leer + "file:///srv/version.json': No existe el archivo o la carpeta (No such file or directory, os error 2)" + acceso},
        {escribir("bom/version.json", "\xEF\xBB\xBF{\"version\": \"2.2\"}").string(), Tipo::Error, invalido},
        {escribir("cola/version.json", R"({"version": "2.2"} x)").string(), Tipo::Error,
         invalido + "trailing characters at line 1 column 20)."},
        {escribir("sinclave/version.json", R"({"Version": "2.2"})").string(), Tipo::Error,
         invalido + "missing field `version` at line 1 column 18)."},
        {escribir("numero/version.json", R"({"version": 2.2})").string(), Tipo::Error, invalido},
        {escribir("vacia/version.json", R"({"version": ""})").string(), Tipo::Error, sin_version},
        {escribir("blanca/version.json", R"({"version": "  \t"})").string(), Tipo::Error, sin_version},
        {escribir("latin1/version.json", "{\"version\": \"2.1\xE9\"}").string(), Tipo::Error,
         leer + (carpeta_ / "latin1" / "version.json").string() + "': stream did not contain valid UTF-8" + acceso},
        {escribir("abc/version.json", R"({"version": "abc"})").string(), Tipo::AlDia, "abc"},
        {escribir("igual/version.json", R"({"version": "2.1.0", "obligatorio": true})").string(), Tipo::AlDia,
         "2.1.0"},
        {escribir("vieja/version.json", R"({"version": "2.0.9"})").string(), Tipo::AlDia, "2.0.9"},
        {escribir("v22/version.json", R"({"version": "v2.2", "obligatorio": true})").string(), Tipo::NuevaVersion,
         "v2.2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origen);
        const EstadoVerificacionVersion e = verificar_actualizacion("2.1.0", c.origen);
        EXPECT_EQ(e.tipo, c.tipo) << describir(e);
        if (c.tipo == Tipo::Error) {
            if (c.version_o_mensaje.ends_with("(")) {
                EXPECT_TRUE(e.mensaje.starts_with(c.version_o_mensaje)) << e.mensaje;
            } else {
                EXPECT_EQ(e.mensaje, c.version_o_mensaje);
            }
        } else if (c.tipo != Tipo::SinOrigen) {
            EXPECT_EQ(e.manifiesto.version, c.version_o_mensaje);
            EXPECT_EQ(e.version_actual, "2.1.0");
        }
    }
    // The whole manifest comes with the result.
    const auto e = verificar_actualizacion("2.1.0", carpeta.string());
    EXPECT_EQ(e.manifiesto.notas, std::vector<std::string>{"a"});
}

// A file past the documents' cap, or a device without end, fails before it is held whole.
TEST_F(Actualizaciones, ArchivoDemasiadoGrande) {
    const fs::path ruta = carpeta_ / "grande.json";
    prueba::escribir_archivo(ruta, "");
    fs::resize_file(ruta, kLimiteDocumentoRed + 1);
    for (const fs::path& p : {ruta, fs::path("/dev/zero")}) {
        const auto e = verificar_actualizacion("2.1.0", p.string());
        EXPECT_EQ(e.mensaje, "No se pudo leer '" + p.string() +
                                 "': file is larger than 67108864 bytes. Comprueba tu acceso a la carpeta compartida o "
                                 "unidad.");
    }
}

class ActualizacionesHttp : public prueba::PruebaConServidor {};

TEST_F(ActualizacionesHttp, OrigenesDeDireccion) {
    std::string mayusculas = url("/red/manifiesto/carpeta//");
    mayusculas.replace(0, 4, "HtTp");
    struct Caso {
        std::string origen;
        Tipo tipo;
        std::string mensaje;  // for errors
    };
    const Caso casos[] = {
        // A folder address gets /version.json; a .json address (any case) is asked as it is.
        {url("/red/manifiesto"), Tipo::NuevaVersion, ""},
        {" " + url("/red/manifiesto/") + " ", Tipo::NuevaVersion, ""},
        {mayusculas, Tipo::NuevaVersion, ""},
        {url("/red/manifiesto/X/MANIFIESTO.JSON"), Tipo::NuevaVersion, ""},
        // A status outside 200-299: the status as the detail.
        {url("/red/s404/"), Tipo::Error, "No se pudo consultar '" + url("/red/s404/version.json") + "': HTTP 404"},
        {url("/red/s503/v.json"), Tipo::Error, "No se pudo consultar '" + url("/red/s503/v.json") + "': HTTP 503"},
        // An empty reply is a manifest that does not read, not a connection failure.
        {url("/red/vacio"), Tipo::Error,
         "El archivo version.json no tiene formato válido (EOF while parsing a value at line 1 column 0)."},
        {url("/red/grande"), Tipo::Error,
         "No se pudo consultar '" + url("/red/grande/version.json") +
             "': La respuesta supera el tamaño máximo de 64 MiB"},
        {"http://", Tipo::Error, "No se pudo consultar 'http:/version.json': La URL debe iniciar con http:// o https://"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origen);
        const EstadoVerificacionVersion e = verificar_actualizacion("2.1.0", c.origen);
        EXPECT_EQ(e.tipo, c.tipo) << describir(e);
        EXPECT_EQ(e.mensaje, c.mensaje);
        if (c.tipo == Tipo::NuevaVersion) {
            EXPECT_EQ(e.manifiesto.version, "2.1.1");
        }
    }
    // A server that is not there: the client's own line as the detail.
    const auto cerrado = verificar_actualizacion("2.1.0", "http://127.0.0.1:1/velto");
    EXPECT_TRUE(cerrado.mensaje.starts_with("No se pudo consultar 'http://127.0.0.1:1/velto/version.json': "))
        << cerrado.mensaje;
    EXPECT_GT(cerrado.mensaje.size(), std::string_view("No se pudo consultar 'http://127.0.0.1:1/velto/version.json': ").size());
}

// The address is data for the HTTP client: quotes of any kind reach the server as typed,
// and the messages quote the address as requested.
TEST_F(ActualizacionesHttp, ComillasEnLaDireccion) {
    for (std::string_view carpeta : {"/red/camino/it's", "/red/camino/d’Velto ‘x’", "/red/camino/a';exit;'"}) {
        SCOPED_TRACE(carpeta);
        const auto e = verificar_actualizacion("2.1.0", url(carpeta));
        ASSERT_EQ(e.tipo, Tipo::AlDia) << e.mensaje;
        EXPECT_EQ(e.manifiesto.canal, std::string(carpeta) + "/version.json");
    }
    const auto e = verificar_actualizacion("2.1.0", url("/red/s404/it's ’x’/"));
    EXPECT_EQ(e.mensaje, "No se pudo consultar '" + url("/red/s404/it's ’x’/version.json") + "': HTTP 404");
}

TEST_F(Actualizaciones, PlantillaDelManifiesto) {
    const std::string texto = guardar_plantilla_manifiesto(" 2.1.0\n", " \t\\\\servidor\\Velto Suite\\instalador  ");
    const std::string esperado = prueba::leer_archivo(fs::path(VELTO_TEST_DATA) / "actualizaciones/plantilla_version.json");
    EXPECT_EQ(texto, esperado);  // byte for byte: doubled backslashes, the em dash as UTF-8, no final line break

    // An empty installer location is an empty text.
    auto vacia = leer_manifiesto_version(guardar_plantilla_manifiesto("2.1.0", ""));
    ASSERT_TRUE(vacia);
    EXPECT_EQ(vacia->ruta_instalador, "");
    EXPECT_EQ(vacia->notas.size(), 3u);

    // Read back by the version check with the running version, it is up to date.
    const fs::path ruta = escribir("plantilla/version.json", texto);
    const auto e = verificar_actualizacion("2.1.0", ruta.parent_path().string());
    EXPECT_EQ(e.tipo, Tipo::AlDia) << e.mensaje;
    EXPECT_EQ(e.manifiesto.ruta_instalador, "\\\\servidor\\Velto Suite\\instalador");
    EXPECT_EQ(e.manifiesto.canal, "Estable \u2014 Vudiv Velto");

    // Python's JSON reader accepts it.
    PeticionProceso python;
    python.programa = "/usr/bin/python3";
    python.argumentos = {"-m", "json.tool", ruta.string()};
    auto salida = ejecutar_proceso(python);
    ASSERT_TRUE(salida) << salida.error();
    EXPECT_EQ(salida->codigo, 0) << salida->errores;
}

}  // namespace
}  // namespace velto
