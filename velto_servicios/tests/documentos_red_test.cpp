// The documents that come from outside the computer read strictly: required and defaulted
// fields, null refused, repeated keys, nesting, trailing text, the packages read straight
// into their records, a telemetry log line, and a package's download address.
#include "velto_servicios/documentos_red.hpp"
#include "velto_servicios/http.hpp"
#include "velto_servicios/telemetria.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {
namespace {

enum class Documento { Catalogo, Resumen, Manifiesto, Evento, SalidaHttp };

template <class T>
std::string error_de(const std::expected<T, std::string>& r) {
    return r ? std::string() : r.error();
}

// Reads the text as the document and gives "" on success, else the reader's message.
std::string leer(Documento d, std::string_view texto) {
    auto mensaje = [](const auto& r) { return r ? std::string() : r.error(); };
    switch (d) {
        case Documento::Catalogo:
            return mensaje(leer_estado_servidor_lan(texto));
        case Documento::Resumen:
            return mensaje(leer_resumen_telemetria_red(texto));
        case Documento::Manifiesto:
            return mensaje(leer_manifiesto_version(texto));
        case Documento::Evento:
            return mensaje(leer_evento_telemetria(texto));
        case Documento::SalidaHttp:
            return mensaje(leer_salida_wrapper_http(texto));
    }
    return "?";
}

std::string anidado(int niveles) { return std::string(niveles, '[') + std::string(niveles, ']'); }

std::string paquetes(int n, std::string_view ultimo) {
    std::string t = R"({"paquetes": [)";
    for (int i = 1; i < n; ++i) t += R"({"nombre": "p", "archivo": "p.zip"}, )";
    return t + std::string(ultimo) + "]}";
}

constexpr std::string_view kEvento =
    R"({"timestamp_utc": "2026-01-02T03:04:05Z", "equipo": "PC-1", "modulo": "Velto Marvo", "accion": "inicio_sesion")";

struct CasoDocumento {
    const char* nombre;
    Documento documento;
    std::string texto;
    std::string error;  // a part of the reader's message; empty when the text reads
};

TEST(DocumentosRed, ReglasDeLectura) {
    using enum Documento;
    const std::string u64_max = "18446744073709551615";
    const CasoDocumento casos[] = {
        // An empty object: every field of the server's documents has a default.
        {"catalogo vacío", Catalogo, "{}", ""},
        {"resumen vacío", Resumen, "{}", ""},
        {"manifiesto vacío", Manifiesto, "{}", "missing field `version` at line 1 column 2"},
        {"evento vacío", Evento, "{}", "missing field `timestamp_utc`"},
        {"evento sin acción", Evento, std::string(kEvento.substr(0, kEvento.rfind(','))) + "}",
         "missing field `accion`"},
        // No field accepts null, a defaulted one included.
        {"null en texto", Catalogo, R"({"nombre_servidor": null})", "invalid type: null, expected a string"},
        {"null en cuenta", Catalogo, R"({"total_paquetes": null})", "invalid type: null"},
        {"null en lista", Catalogo, R"({"paquetes": null})", "invalid type: null, expected a sequence"},
        {"null en bandera", Manifiesto, R"({"version": "1", "obligatorio": null})", "invalid type: null"},
        {"null en notas", Manifiesto, R"({"version": "1", "notas": null})", "invalid type: null"},
        {"null en versión", Manifiesto, R"({"version": null})", "invalid type: null, expected a string"},
        {"null en equipos", Resumen, R"({"equipos": null})", "invalid type: null"},
        {"null en detalle", Evento, std::string(kEvento) + R"(, "detalle": null})", "invalid type: null"},
        {"null en bandera del evento", Evento, std::string(kEvento) + R"(, "modo_red": null})", "invalid type: null"},
        // A key twice fails, even with the same value.
        {"clave repetida", Catalogo, R"({"nombre_servidor": "a", "nombre_servidor": "a"})",
         "duplicate field `nombre_servidor`"},
        {"clave repetida en paquete", Catalogo, paquetes(1, R"({"nombre": "a", "archivo": "b", "nombre": "a"})"),
         "duplicate field `nombre`"},
        {"clave repetida en evento", Evento, std::string(kEvento) + R"(, "equipo": "PC-1"})", "duplicate field `equipo`"},
        // Counts: unsigned 64-bit integers only.
        {"cuenta 1024.0", Catalogo, paquetes(1, R"({"nombre": "a", "archivo": "b", "tamano_bytes": 1024.0})"),
         "invalid type: floating point"},
        {"cuenta -1", Resumen, R"({"equipos": [{"equipo": "a", "eventos": -1}]})", "`-1`"},
        {"cuenta como texto", Catalogo, paquetes(1, R"({"nombre": "a", "archivo": "b", "tamano_bytes": "1024"})"),
         "invalid type: string \"1024\""},
        {"cuenta máxima", Catalogo, paquetes(1, R"({"nombre": "a", "archivo": "b", "tamano_bytes": )" + u64_max + "}"),
         ""},
        {"cuenta máxima más uno", Catalogo,
         paquetes(1, R"({"nombre": "a", "archivo": "b", "tamano_bytes": 18446744073709551616})"), "invalid type"},
        {"cuenta con exponente", Resumen, R"({"total_equipos": 1e3})", "invalid type: floating point"},
        // Texts are never numbers, flags never texts.
        {"versión como número", Manifiesto, R"({"version": 2.1})", "invalid type: floating point `2.1`, expected a string"},
        {"versión como entero", Manifiesto, R"({"version": 2})", "invalid type: integer `2`, expected a string"},
        {"obligatorio como texto", Manifiesto, R"({"version": "1", "obligatorio": "true"})",
         "invalid type: string \"true\", expected a boolean"},
        // notas: a list of texts in the manifest, one text in a package.
        {"notas lista en manifiesto", Manifiesto, R"({"version": "1", "notas": ["a", "b"]})", ""},
        {"notas texto en manifiesto", Manifiesto, R"({"version": "1", "notas": "a"})",
         "invalid type: string \"a\", expected a sequence"},
        {"notas texto en paquete", Catalogo, paquetes(1, R"({"nombre": "a", "archivo": "b", "notas": "a"})"), ""},
        {"notas lista en paquete", Catalogo, paquetes(1, R"({"nombre": "a", "archivo": "b", "notas": ["a"]})"),
         "invalid type: sequence, expected a string"},
        // Required fields inside lists; one bad element fails the whole document.
        {"paquete sin nombre ni archivo", Catalogo, paquetes(1, "{}"), "missing field `nombre`"},
        {"décimo paquete sin archivo", Catalogo, paquetes(10, R"({"nombre": "p"})"), "missing field `archivo`"},
        {"equipo sin nombre", Resumen, R"({"equipos": [{"equipo": "a"}, {"eventos": 3}]})", "missing field `equipo`"},
        // The module pairs: a string and a count, nothing else.
        {"par de texto y cero", Resumen, R"({"modulos_mas_usados": [["Velto Tabro", 0]]})", ""},
        {"par de un valor", Resumen, R"({"modulos_mas_usados": [["Velto Tabro"]]})", "invalid length 1"},
        {"par vacío", Resumen, R"({"modulos_mas_usados": [[]]})", "invalid length 0"},
        {"par de tres valores", Resumen, R"({"modulos_mas_usados": [["a", 1, 2]]})", "trailing characters"},
        {"par con cuenta de texto", Resumen, R"({"modulos_mas_usados": [["a", "1"]]})", "invalid type: string \"1\""},
        {"par como objeto", Resumen, R"({"modulos_mas_usados": [{"modulo": "a", "cuenta": 1}]})",
         "invalid type: map, expected a tuple of size 2"},
        // Keys are compared byte for byte: Version is no field and is skipped.
        {"clave con mayúscula", Manifiesto, R"({"Version": "2.1.0"})", "missing field `version`"},
        {"clave desconocida", Manifiesto, R"({"version": "1", "extra": {"a": [1, {"b": null}]}})", ""},
        // A value of no field is skipped whatever its depth (see ValoresOmitidosDeCualquierProfundidad).
        {"127 niveles", Manifiesto, R"({"version": "1", "x": )" + anidado(126) + "}", ""},
        {"128 niveles", Manifiesto, R"({"version": "1", "x": )" + anidado(127) + "}", ""},
        {"profundidad sin fin", Catalogo, R"({"x": )" + std::string(100000, '['), "EOF while parsing a value"},
        {"profundidad sin fin en lista", Catalogo, R"({"paquetes": )" + std::string(100000, '['),
         "invalid type: sequence"},
        // After the object only blanks.
        {"blancos al final", Manifiesto, "{\"version\": \"1\"}\n \t\r\n", ""},
        {"texto al final", Manifiesto, R"({"version": "1"} x)", "trailing characters at line 1 column 18"},
        {"segundo objeto", Catalogo, "{}{}", "trailing characters"},
        {"coma al final", Catalogo, "{},", "trailing characters"},
        {"marca de orden de bytes", Manifiesto, "\xEF\xBB\xBF{\"version\": \"1\"}", "expected value"},
        // The document is an object (or, as every record of the suite, the array of its values).
        {"texto en lugar de objeto", Catalogo, R"("x")", "invalid type: string \"x\""},
        {"null en lugar de objeto", Resumen, "null", "invalid type: null"},
        {"texto vacío", Catalogo, "", "EOF while parsing a value at line 1 column 0"},
        {"objeto sin cerrar", Catalogo, R"({"paquetes": [)", "EOF while parsing a list"},
        {"manifiesto como arreglo", Manifiesto, R"(["2.1.0", "2026-01-01"])", ""},
        {"manifiesto como arreglo vacío", Manifiesto, "[]", "invalid length 0"},
    };
    for (const CasoDocumento& c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::string mensaje = leer(c.documento, c.texto);
        if (c.error.empty()) {
            EXPECT_EQ(mensaje, "");
        } else {
            EXPECT_NE(mensaje.find(c.error), std::string::npos) << mensaje;
            EXPECT_NE(mensaje.find(" at line "), std::string::npos) << mensaje;
        }
    }
}

// The value of a key that belongs to no field is skipped whatever its depth, in every document
// and in the records inside one, and the rest reads; a skipped value that is not well-formed
// JSON still fails with its own message, at its place.
TEST(DocumentosRed, ValoresOmitidosDeCualquierProfundidad) {
    using enum Documento;
    struct Lugar {
        Documento documento;
        std::string antes;  // up to where the member "x" goes
        std::string despues;
    };
    const Lugar lugares[] = {
        {Catalogo, "{", "}"},
        {Catalogo, R"({"paquetes": [{"nombre": "a", "archivo": "b", )", "}]}"},
        {Resumen, "{", "}"},
        {Resumen, R"({"equipos": [{"equipo": "a", )", "}]}"},
        {Manifiesto, R"({"version": "1", )", "}"},
        {Evento, std::string(kEvento) + ", ", "}"},
        {SalidaHttp, R"({"codigo": 200, "cuerpo": "", )", "}"},
    };
    auto objetos = [](int niveles) {
        std::string t;
        for (int i = 0; i < niveles; ++i) t += R"({"a": [)";
        t += "null";
        for (int i = 0; i < niveles; ++i) t += "]}";
        return t;
    };
    const std::string hondo(300, '['), fin_hondo(300, ']');
    const std::pair<std::string, std::string> valores[] = {
        {anidado(130), ""},
        {objetos(65), ""},  // 130 levels, objects and arrays
        {anidado(100000), ""},
        {objetos(50000), ""},
        {hondo + "1, 2," + fin_hondo, "trailing comma"},
        {hondo + "tru" + fin_hondo, "expected ident"},
        {hondo + "{a: 1}" + fin_hondo, "key must be a string"},
        {hondo + "1 2" + fin_hondo, "expected `,` or `]`"},
        {hondo + "}" + fin_hondo, "expected value"},
        {hondo + R"({"a" 1})" + fin_hondo, "expected `:`"},
        {hondo + "\"sin cerrar" + fin_hondo, "EOF while parsing a string"},
    };
    for (const Lugar& l : lugares) {
        for (const auto& [valor, error] : valores) {
            const std::string texto = l.antes + R"("x": )" + valor + l.despues;
            SCOPED_TRACE(texto.substr(0, 120));
            const std::string mensaje = leer(l.documento, texto);
            if (error.empty()) {
                EXPECT_EQ(mensaje, "");
            } else {
                EXPECT_TRUE(mensaje.starts_with(error + " at line 1 column ")) << mensaje;
            }
        }
    }
}

// null in any field of any record fails the document with an invalid-type error, a
// defaulted field's included.
TEST(DocumentosRed, NullEnCadaCampo) {
    using enum Documento;
    struct Registro {
        Documento documento;
        std::string antes;  // the document up to the record's opening brace
        std::string despues;
        std::vector<const char*> claves;
    };
    const Registro registros[] = {
        {Catalogo, "", "", {"nombre_servidor", "version_suite_actual", "total_paquetes", "paquetes", "ultima_actualizacion"}},
        {Catalogo, R"({"paquetes": [)", "]}",
         {"id", "nombre", "version", "categoria", "archivo", "tamano_bytes", "sha256", "fecha_subida", "notas",
          "es_actualizacion_suite", "url_descarga"}},
        {Resumen, "", "", {"total_equipos", "total_eventos_red", "equipos", "modulos_mas_usados"}},
        {Resumen, R"({"equipos": [)", "]}", {"equipo", "version_suite", "ultimo_contacto", "ultimo_modulo", "eventos"}},
        {Manifiesto, "", "", {"version", "fecha_publicacion", "canal", "notas", "ruta_instalador", "obligatorio"}},
        {Evento, "", "",
         {"timestamp_utc", "equipo", "modulo", "accion", "detalle", "version_suite", "modo_red", "sincronizado_red"}},
    };
    for (const Registro& r : registros) {
        for (const char* clave : r.claves) {
            const std::string texto = r.antes + "{\"" + clave + "\": null}" + r.despues;
            SCOPED_TRACE(texto);
            EXPECT_NE(leer(r.documento, texto).find("invalid type: null"), std::string::npos) << leer(r.documento, texto);
        }
    }
}

TEST(DocumentosRed, ValoresLeidos) {
    auto catalogo = leer_estado_servidor_lan(R"({
        "nombre_servidor": "Servidor Central", "version_suite_actual": "2.1.1", "total_paquetes": 7,
        "paquetes": [
          {"nombre": "Solo lo requerido", "archivo": "a.zip"},
          {"id": "p2", "nombre": "Señal \u2713", "version": "1.0", "categoria": "Utilidades", "archivo": "b.zip",
           "tamano_bytes": 18446744073709551615, "sha256": "ab", "fecha_subida": "2026-01-01", "notas": "n",
           "es_actualizacion_suite": true, "url_descarga": "https://x/b.zip", "otra": [1, 2]}
        ],
        "ultima_actualizacion": "hoy"})");
    ASSERT_TRUE(catalogo) << catalogo.error();
    EXPECT_EQ(catalogo->nombre_servidor, "Servidor Central");
    EXPECT_EQ(catalogo->total_paquetes, 7u);  // as sent, not the list's length
    ASSERT_EQ(catalogo->paquetes.size(), 2u);
    PaqueteServidorLan requerido;
    requerido.nombre = "Solo lo requerido";
    requerido.archivo = "a.zip";
    EXPECT_EQ(catalogo->paquetes[0], requerido);
    const PaqueteServidorLan& p = catalogo->paquetes[1];
    EXPECT_EQ(p.nombre, "Señal ✓");
    EXPECT_EQ(p.tamano_bytes, 18446744073709551615u);
    EXPECT_TRUE(p.es_actualizacion_suite);
    EXPECT_EQ(p.url_descarga, "https://x/b.zip");
    EXPECT_EQ(catalogo->ultima_actualizacion, "hoy");

    auto resumen = leer_resumen_telemetria_red(R"({"total_equipos": 2, "total_eventos_red": 9,
        "equipos": [{"equipo": "PC-1", "eventos": 5, "ultimo_modulo": "Velto Tabro"}, {"equipo": "PC-2"}],
        "modulos_mas_usados": [["Velto Tabro", 5], ["Velto Marvo", 4]]})");
    ASSERT_TRUE(resumen) << resumen.error();
    EXPECT_EQ(resumen->total_eventos_red, 9u);
    ASSERT_EQ(resumen->equipos.size(), 2u);
    EXPECT_EQ(resumen->equipos[0].ultimo_modulo, "Velto Tabro");
    EquipoTelemetriaRed solo_nombre;
    solo_nombre.equipo = "PC-2";
    EXPECT_EQ(resumen->equipos[1], solo_nombre);
    // The server's order, not sorted.
    EXPECT_EQ(resumen->modulos_mas_usados,
              (std::vector<std::pair<std::string, std::uint64_t>>{{"Velto Tabro", 5}, {"Velto Marvo", 4}}));

    EXPECT_EQ(leer_resumen_telemetria_red("{}"), ResumenTelemetriaRed{});
    EXPECT_EQ(leer_estado_servidor_lan(" {}\n"), EstadoServidorLan{});

    auto manifiesto = leer_manifiesto_version(R"({"version": "2.2.0", "fecha_publicacion": "2026-12-01",
        "canal": "Estable", "notas": ["uno", "dos"], "ruta_instalador": "\\\\srv\\velto", "obligatorio": true})");
    ASSERT_TRUE(manifiesto) << manifiesto.error();
    EXPECT_EQ(*manifiesto, (ManifiestoVersion{"2.2.0", "2026-12-01", "Estable", {"uno", "dos"}, "\\\\srv\\velto", true}));
    // The array form: values in field order, missing trailing ones take their defaults.
    EXPECT_EQ(leer_manifiesto_version(R"(["2.1.0", "2026-01-01"])"),
              (ManifiestoVersion{"2.1.0", "2026-01-01", "", {}, "", false}));
}

// A compact reply holds more packages than the list is sized for beforehand: every one is
// read, in order, and none keeps a member of the package before it.
TEST(DocumentosRed, CatalogoCompactoDeMuchosPaquetes) {
    constexpr int n = 5000;
    std::string t = R"({"paquetes":[)";
    for (int i = 0; i < n; ++i) {
        if (i) t += ',';
        t += R"({"nombre":"p)" + std::to_string(i) + R"(","archivo":"a")";
        if (i % 2 == 0) t += R"(,"notas":"n","tamano_bytes":)" + std::to_string(i);
        t += '}';
    }
    t += "]}";
    auto catalogo = leer_estado_servidor_lan(t);
    ASSERT_TRUE(catalogo) << catalogo.error();
    ASSERT_EQ(catalogo->paquetes.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        PaqueteServidorLan esperado;
        esperado.nombre = "p" + std::to_string(i);
        esperado.archivo = "a";
        if (i % 2 == 0) {
            esperado.notas = "n";
            esperado.tamano_bytes = static_cast<std::uint64_t>(i);
        }
        ASSERT_EQ(catalogo->paquetes[static_cast<std::size_t>(i)], esperado) << i;
    }
}

// A fault in a package written as the server writes its packages (members in the table's
// order, the form read straight into the record) gives the strict reader's message, at the
// same place.
TEST(DocumentosRed, FallosEnPaquetesDelServidor) {
    const std::string antes = "{\"paquetes\": [{\"id\": \"p1\", \"nombre\": \"Uno\", \"archivo\": \"a.zip\", "
                              "\"tamano_bytes\": 1},\n{\"id\": \"p2\", \"nombre\": \"Dos\", ";
    struct Caso {
        std::string resto;  // the second package from its third member on, and what follows
        std::string error;
    };
    const Caso casos[] = {
        {R"("archivo": "b.zip", "tamano_bytes": 01}]})", "invalid number at line 2 column 68"},
        {R"("archivo": "b.zip", "tamano_bytes": -1}]})", "invalid value: integer `-1`, expected u64 at line 2 column 68"},
        {R"("archivo": "b.zip", "tamano_bytes": 1e3}]})",
         "invalid type: floating point `1000.0`, expected u64 at line 2 column 69"},
        {R"("archivo": "b.zip", "tamano_bytes": 18446744073709551616}]})",
         "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 2 column 86"},
        {"\"archivo\": \"b\x01.zip\"}]}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 44"},
        {"\"archivo\": \"b\xC3(.zip\"}]}", "invalid unicode code point at line 2 column 44"},
        {R"("archivo": "b\q.zip"}]})", "invalid escape at line 2 column 45"},
        {R"("archivo": "b.zip", "es_actualizacion_suite": tru}]})", "expected ident at line 2 column 80"},
        {R"("archivo": "b.zip", "es_actualizacion_suite": truex}]})", "expected `,` or `}` at line 2 column 81"},
        {R"("archivo": "b.zip",}]})", "trailing comma at line 2 column 50"},
        {R"("archivo": "b.zip"},]})", "trailing comma at line 2 column 51"},
        {R"("archivo": "b.zip", "notas": null}]})", "invalid type: null, expected a string at line 2 column 63"},
        {R"("archivo": "b.zip", "nombre": "otra vez"}]})", "duplicate field `nombre` at line 2 column 58"},
        {R"("sha256": "x"}]})", "missing field `archivo` at line 2 column 44"},
        {R"("archivo": "b.zip"})", "EOF while parsing a list at line 2 column 49"},
        {R"("archivo": "b.zip", "tamano_bytes": 12)", "EOF while parsing an object at line 2 column 68"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resto);
        EXPECT_EQ(leer(Documento::Catalogo, antes + c.resto), c.error);
    }
}

// The same values in a package in the table's order (read straight into the record, by the
// server's own layout when it has every member with ", " and ": " between them, by the general
// direct reading otherwise) and with its members the other way round (read by the strict
// reader alone).
TEST(DocumentosRed, PaqueteEnCualquierOrden) {
    const std::string largo(70, 'x');
    const std::vector<std::pair<std::string, std::string>> valores[] = {
        {{"nombre", R"("a")"}, {"archivo", R"("b")"}},
        {{"id", R"("")"}, {"nombre", "\"" + largo + "\""}, {"archivo", "\"" + largo + "ñ\""}, {"tamano_bytes", "0"}},
        {{"nombre", R"("Señal ✓ 𝄞, en la línea quince y más allá")"}, {"version", R"("2.1")"}, {"archivo", R"("z.zip")"},
         {"tamano_bytes", "18446744073709551615"}, {"es_actualizacion_suite", "true"}},
        {{"nombre", R"("con \"comillas\" y \u00f1")"}, {"archivo", R"("a\/b\\c\n")"}, {"notas", R"("\ud834\udd1e")"}},
        {{"id", R"("p")"}, {"nombre", R"("n")"}, {"categoria", R"("c")"}, {"archivo", R"("a")"}, {"sha256", R"("ab")"},
         {"fecha_subida", R"("2026-01-01")"}, {"notas", R"("n")"}, {"es_actualizacion_suite", "false"},
         {"url_descarga", R"("http://x/a.zip")"}},
        // Every member, each text of another length (in the word, in a batch, on the heap).
        {{"id", R"("p7")"}, {"nombre", R"("Paquete número siete")"}, {"version", R"("2.1.0")"},
         {"categoria", R"("Utilidades")"}, {"archivo", R"("p7.zip")"}, {"tamano_bytes", "4096"},
         {"sha256", "\"" + std::string(64, 'f') + "\""}, {"fecha_subida", R"("2026-01-01")"},
         {"notas", "\"" + std::string(300, 'n') + "\""}, {"es_actualizacion_suite", "true"}, {"url_descarga", R"("")"}},
    };
    for (const auto& miembros : valores) {
        std::string en_orden = "{\"paquetes\": [{";
        std::string como_servidor = "{\"paquetes\": [{";
        std::string al_reves = "{\"paquetes\": [{";
        for (std::size_t i = 0; i < miembros.size(); ++i) {
            const auto& [clave, valor] = miembros[i];
            const auto& [clave_r, valor_r] = miembros[miembros.size() - 1 - i];
            en_orden += (i ? ",\n\t " : "") + ("\"" + clave + "\" :" + valor);
            como_servidor += (i ? ", " : "") + ("\"" + clave + "\": " + valor);
            al_reves += (i ? ", " : "") + ("\"" + clave_r + "\": " + valor_r);
        }
        SCOPED_TRACE(en_orden);
        const auto a = leer_estado_servidor_lan(en_orden + "}]}");
        const auto b = leer_estado_servidor_lan(al_reves + "}]}");
        const auto c = leer_estado_servidor_lan(como_servidor + "}]}");
        ASSERT_TRUE(a && b && c) << error_de(a) << error_de(b) << error_de(c);
        EXPECT_EQ(*a, *b);
        EXPECT_EQ(*c, *b);
    }
}

TEST(DocumentosRed, LineaDeTelemetria) {
    // Every line the suite writes reads back as the same event.
    EventoTelemetria e{"2026-01-02T03:04:05Z", "PC \"1\"", "Velto Marvo", "pulso_manual", "línea\nnueva", "2.1.0",
                       true, false};
    auto linea = evento_a_json(e);
    ASSERT_TRUE(linea);
    EXPECT_EQ(leer_evento_telemetria(*linea), e);

    // Absent detalle and version_suite read as empty, absent flags as false; other keys are skipped.
    auto corto = leer_evento_telemetria(std::string(kEvento) + R"(, "otro": 1})");
    ASSERT_TRUE(corto) << corto.error();
    EXPECT_EQ(*corto, (EventoTelemetria{"2026-01-02T03:04:05Z", "PC-1", "Velto Marvo", "inicio_sesion", "", "", false,
                                        false}));
}

TEST(DocumentosRed, DireccionDeDescarga) {
    struct CasoDireccion {
        const char* servidor;
        const char* url_descarga;
        const char* archivo;
        const char* direccion;
    };
    const CasoDireccion casos[] = {
        // An http(s) address in any letter case is used as it is (trimmed).
        {"http://srv:8088", "HTTPS://Otro/paquete.zip", "a.zip", "HTTPS://Otro/paquete.zip"},
        {"", "  http://x/y.zip  ", "a.zip", "http://x/y.zip"},
        // A path goes under the server, its leading slashes dropped.
        {"http://srv:8088/", "/files/p.zip", "a.zip", "http://srv:8088/files/p.zip"},
        {"http://srv:8088/version.json", "//files/p.zip", "a.zip", "http://srv:8088/files/p.zip"},
        {"", "/files/p.zip", "a.zip", "/files/p.zip"},
        // No address: the server's downloads folder with the file name, its leading slash dropped.
        {"http://srv:8088", "", "/Tabro Setup.zip", "http://srv:8088/descargas/Tabro Setup.zip"},
        {" http://srv:8088// ", "   ", "b.zip", "http://srv:8088/descargas/b.zip"},
        {"", "", "a.zip", ""},
        // The file name itself is not trimmed.
        {"http://srv", "", " a.zip", "http://srv/descargas/ a.zip"},
        // A scheme that is not http(s) is a path.
        {"http://srv", "ftp://x/y", "a.zip", "http://srv/ftp://x/y"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.servidor) + " | " + c.url_descarga + " | " + c.archivo);
        PaqueteServidorLan p;
        p.url_descarga = c.url_descarga;
        p.archivo = c.archivo;
        EXPECT_EQ(direccion_descarga_paquete(c.servidor, p), c.direccion);
    }
}

}  // namespace
}  // namespace velto
