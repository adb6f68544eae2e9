// The services' messages that a window shows as they come follow the process-wide language:
// each has its English twin, with the same values put in, and Spanish stays the start value.
#include "velto_servicios/actualizaciones.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/red.hpp"
#include "velto_servicios/telemetria.hpp"

#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velto {
namespace {

// The language for one test; Spanish again after it.
struct EnIngles {
    // The language is one process-wide setting, so this changes the messages of whatever function
    // is called while the object lives, with nothing passed to it.
    EnIngles() { fijar_idioma_global(true); }
    // Runs on leaving the scope by any path, an exception included. It sets Spanish outright
    // instead of putting back an earlier value, so an inner object nested in another would end the
    // outer one's English too.
    ~EnIngles() { fijar_idioma_global(false); }
};

// Folds a result into one string so that calls with different value types fit the same table: the
// error text on failure, the value itself when it is a string, and a fixed marker for other types.
template <class T>
std::string texto_de(const std::expected<T, std::string>& r) {
    if (!r) return r.error();
    // The test must be made at compile time: for a T that does not convert to a string, `return
    // *r` would not compile.
    if constexpr (std::is_same_v<T, std::string>) return *r;
    // No expected text in the table is a start of this marker, so a call that succeeds where an
    // error is due fails the comparison.
    return "(éxito)";
}

class MensajesIdioma : public prueba::PruebaConServidor {};

TEST_F(MensajesIdioma, CadaMensajeTieneSuGemeloIngles) {
    // Starts out empty, so "nada" and "falta" below it do not exist and the cases that read or
    // write there must fail.
    const std::filesystem::path carpeta = prueba::carpeta_nueva();
    const std::string sano = url("/red/sano");
    struct Caso {
        const char* nombre;
        // A callable and not a finished string, because the message has to be built anew under
        // each language.
        std::function<std::string()> mensaje;
        std::string espanol;  // the start of the message in each language (all of it, for most)
        std::string ingles;
    };
    const Caso casos[] = {
        {"conexión", [&] { return texto_de(probar_conexion_servidor(sano)); },
         "Conexión exitosa con servidor Velto LAN (HTTP 200 en ", "Connected to the Velto LAN server (HTTP 200 in "},
        {"estado", [&] { return texto_de(probar_conexion_servidor(url("/red/caido_sin_cuerpo"))); },
         "El servidor respondió con estado HTTP 503 ().", "The server answered with HTTP status 503 ()."},
        {"sin dirección", [] { return texto_de(probar_conexion_servidor("")); },
         "La URL del servidor debe iniciar con http:// o https://",
         "The server address must begin with http:// or https://"},
        {"conexión caída", [] { return texto_de(probar_conexion_servidor("http://127.0.0.1:1")); },
         "Error al conectar con 'http://127.0.0.1:1/api/salud': ",
         "Error connecting to 'http://127.0.0.1:1/api/salud': "},
        {"catálogo sin dirección", [] { return texto_de(consultar_catalogo_servidor("")); },
         "Configura una URL válida del servidor local (ej. http://192.168.1.50:8088).",
         "Set a valid address of the local server (e.g. http://192.168.1.50:8088)."},
        {"catálogo 404", [&] { return texto_de(consultar_catalogo_servidor(url("/red/s404"))); },
         "El servidor respondió código HTTP 404 al consultar /api/catalogo.",
         "The server answered HTTP code 404 to /api/catalogo."},
        {"catálogo ilegible", [&] { return texto_de(consultar_catalogo_servidor(url("/red/vacio"))); },
         "El servidor respondió JSON de catálogo inválido (EOF while parsing a value",
         "The server answered a catalogue of invalid JSON (EOF while parsing a value"},
        {"catálogo grande", [&] { return texto_de(consultar_catalogo_servidor(url("/red/grande"))); },
         "Error al conectar con '" + url("/red/grande") + "/api/catalogo': La respuesta supera el tamaño máximo de 64 MiB",
         "Error connecting to '" + url("/red/grande") + "/api/catalogo': The reply is larger than the limit of 64 MiB"},
        {"resumen sin dirección", [] { return texto_de(consultar_telemetria_red(" http:// ")); },
         "Configura primero la URL del servidor LAN en Configuración.", "Set the LAN server address in Settings first."},
        {"resumen 503", [&] { return texto_de(consultar_telemetria_red(url("/red/s503"))); },
         "El servidor devolvió HTTP 503 al consultar telemetría LAN.",
         "The server returned HTTP 503 to the LAN telemetry request."},
        {"resumen ilegible", [&] { return texto_de(consultar_telemetria_red(url("/red/equipo_sin_nombre"))); },
         "Respuesta de telemetría LAN con formato inválido: missing field `equipo`",
         "LAN telemetry reply of an invalid form: missing field `equipo`"},
        {"versión sin manifiesto", [&] { return verificar_actualizacion("2.1.0", (carpeta / "nada").string()).mensaje; },
         "No se pudo leer '" + (carpeta / "nada" / "version.json").string() + "': ",
         "'" + (carpeta / "nada" / "version.json").string() + "' could not be read: "},
        {"versión inaccesible", [] { return verificar_actualizacion("2.1.0", "http://127.0.0.1:1/velto").mensaje; },
         "No se pudo consultar 'http://127.0.0.1:1/velto/version.json': ",
         "'http://127.0.0.1:1/velto/version.json' could not be queried: "},
        {"programa que falta", [&] { return texto_de(lanzar_modulo_en(carpeta, "velto_no_existe_h5", std::nullopt)); },
         "No se pudo iniciar 'velto_no_existe_h5' (", "'velto_no_existe_h5' could not be started ("},
        {"nada que abrir", [] { return texto_de(abrir_ruta_o_url("  ")); }, "No hay ruta o URL configurada para abrir.",
         "No path or address is set to open."},
        {"exportar telemetría", [&] { return texto_de(exportar_telemetria_csv({}, carpeta / "falta" / "t.csv")); },
         "No se pudo exportar telemetría CSV en '" + (carpeta / "falta" / "t.csv").string() + "': ",
         "The telemetry CSV could not be exported to '" + (carpeta / "falta" / "t.csv").string() + "': "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Has to run before the switch below, while Spanish is still set.
        const std::string es = c.mensaje();
        EXPECT_TRUE(es.starts_with(c.espanol)) << es;
        // Lives until the end of this pass of the loop, so the next case starts in Spanish again.
        EnIngles ingles;
        // This repeats the whole operation, request included, so a new case must give the same
        // outcome when run twice.
        const std::string en = c.mensaje();
        EXPECT_TRUE(en.starts_with(c.ingles)) << en;
        // The two checks above would accept a row with the same text in both columns; this one
        // rejects a message that ignores the language.
        EXPECT_NE(en, es);
    }
}

}  // namespace
}  // namespace velto
