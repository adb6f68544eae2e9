// The .vrvl document: the text written, the reading rules and their messages, the version
// check, the repair of never-linked flows, the advanced blocks, saving and loading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "archivos_prueba.hpp"
#include "flujos_prueba.hpp"
#include "json_python.hpp"

namespace rivel {
namespace {

using B = OperacionAvanzadaRivel;
using P = PuertoSalida;
using E = PuertoEntrada;

// Reads a text that should be valid. A failure is recorded with the text and its message, and an
// empty flow is returned so the calling test can go on without touching a missing value.
FlujoVrvl leer(std::string_view texto) {
    auto r = FlujoVrvl::desde_json(texto);
    EXPECT_TRUE(r) << texto << "\n" << (r ? "" : r.error().mensaje());
    return r ? *r : FlujoVrvl{};
}

// Gives the message of a failed read, or the marker "(leído)" when the text was accepted. The
// marker matches none of the expected messages, so a document wrongly accepted fails the
// comparison and shows why.
std::string error_de(std::string_view texto) {
    auto r = FlujoVrvl::desde_json(texto);
    return r ? "(leído)" : r.error().mensaje();
}

std::string texto_de(const FlujoVrvl& f) {
    auto t = f.serializar();
    EXPECT_TRUE(t);
    return t ? *t : std::string();
}

TEST(Documento, EjemploByteAByte) {
    FlujoVrvl f = FlujoVrvl::nuevo();
    f.agregar_nodo_paso_txt("1. Limpieza", tabro::PasoReceta{tabro::PasoReceta::EliminarDuplicados{}}, std::nullopt);
    // Adding the node put it at (310, 40); the position is changed here to the one in the expected
    // text.
    f.nodos[0].pos_visual = {325, 40};
    // The whole text is compared, so the order of the fields, the two-space indent, the ".0" on
    // whole coordinates, the nulls written out and the missing final line break are all part of
    // the format. Renaming or moving a field breaks this test.
    const std::string esperado = R"({
  "version": 2,
  "nombre": "Nuevo flujo Velto",
  "descripcion": "",
  "ruta_datos_prueba": null,
  "nodos": [
    {
      "id": "n-1",
      "titulo": "1. Limpieza",
      "habilitado": true,
      "notas": "",
      "paso": "EliminarDuplicados",
      "pos_visual": [
        325.0,
        40.0
      ],
      "avanzada": null,
      "color_hex": null,
      "jerarquia": "",
      "numero_paso_manual": null
    }
  ],
  "conexiones": [
    {
      "origen_id": "__ENTRADA__",
      "puerto_origen": "Principal",
      "destino_id": "n-1",
      "puerto_destino": "Principal"
    }
  ],
  "auto_conectar_basico": true,
  "conexiones_inicializadas": true,
  "siguiente_secuencia": 2
})";
    EXPECT_EQ(texto_de(f), esperado);
    EXPECT_EQ(leer(esperado), f);
}

TEST(Documento, ValoresPorDefectoAlLeer) {
    // The version is the one field this document gives; everything else takes its default. A
    // missing counter reads as 1, so the first node added later would be n-1.
    const FlujoVrvl f = leer(R"({"version": 2})");
    EXPECT_EQ(f.nombre, "");
    EXPECT_EQ(f.descripcion, "");
    EXPECT_FALSE(f.ruta_datos_prueba);
    EXPECT_TRUE(f.nodos.empty());
    EXPECT_TRUE(f.auto_conectar_basico);
    EXPECT_TRUE(f.conexiones_inicializadas);
    EXPECT_EQ(f.siguiente_secuencia, 1U);

    // Fields may come in another order than the one written: here titulo precedes id and
    // destino_id precedes origen_id. Both ports are left out and read as Principal.
    const FlujoVrvl n = leer(R"({"version": 2, "nodos": [{"titulo": "T", "id": "a"}],
        "conexiones": [{"destino_id": "a", "origen_id": "__ENTRADA__"}], "conexiones_inicializadas": true})");
    ASSERT_EQ(n.nodos.size(), 1U);
    EXPECT_EQ(n.nodos[0], (NodoRivel{"a", "T", true, "", {}, {0, 0}, std::nullopt, std::nullopt, "", std::nullopt}));
    EXPECT_EQ(n.conexiones[0], (ConexionRivel{"__ENTRADA__", P::Principal, "a", E::Principal}));

    // Arrays of values in table order, missing values at the end taking their defaults.
    const FlujoVrvl a = leer(R"([1, "Arr", "d", "/x.csv", [["a", "T", false]], [["__ENTRADA__", "Principal", "a"]]])");
    // The outer array gives six of the nine values, the node three of its ten and the link three
    // of its four. The position in the array alone decides which field a value fills, so the order
    // of the fields matters for reading too.
    EXPECT_EQ(a.nombre, "Arr");
    EXPECT_EQ(a.ruta_datos_prueba, "/x.csv");
    EXPECT_FALSE(a.nodos[0].habilitado);
    EXPECT_EQ(a.conexiones.size(), 1U);
}

TEST(Documento, Rechazos) {
    struct Caso {
        std::string_view texto;
        std::string_view mensaje;
    };
    // The texts are matched whole, position included. Columns count from 1 and point where reading
    // stopped: {"nombre": "x"} has 15 characters and the missing version is noticed at its closing
    // brace, column 15. A repeated key is reported at the end of its second name, column 24. The
    // version errors carry no position, and 0 is refused just as 3 is. A byte order mark is not
    // skipped, so it fails at column 1.
    const std::vector<Caso> casos{
        {R"({"nombre": "x"})", "Error al procesar JSON: missing field `version` at line 1 column 15"},
        {R"({"version": 3})", "Versión de formato incompatible: se encontró v3 y la máxima soportada es v2"},
        {R"({"version": 0})", "Versión de formato incompatible: se encontró v0 y la máxima soportada es v2"},
        {"\xEF\xBB\xBF{\"version\": 2}", "Error al procesar JSON: expected value at line 1 column 1"},
        {"{\"version\": 2} x", "Error al procesar JSON: trailing characters at line 1 column 16"},
        {R"({"version": 2, "version": 2})",
         "Error al procesar JSON: duplicate field `version` at line 1 column 24"},
        {R"({"version": 2, "nodos": [{"id": "a"}]})",
         "Error al procesar JSON: missing field `titulo` at line 1 column 36"},
        {R"({"version": 2, "conexiones": [{"origen_id": "a", "destino_id": "b", "puerto_origen": "principal"}]})",
         "Error al procesar JSON: unknown variant `principal`, expected one of `Principal`, `Verdadero`, `Falso`, "
         "`RamaA`, `RamaB`, `RamaOtros` at line 1 column 96"},
        {R"({"version": 2, "conexiones": [{"origen_id": "a", "destino_id": "b", "puerto_destino": "Rama A"}]})",
         "Error al procesar JSON: unknown variant `Rama A`, expected `Principal` or `Secundaria` at line 1 column 94"},
        {R"({"version": 2, "nodos": 5})", "Error al procesar JSON: invalid type: integer `5`, expected a sequence at line 1 column 25"},
        {R"({"version": 2, "nodos": [5]})",
         "Error al procesar JSON: invalid type: integer `5`, expected struct NodoRivel at line 1 column 26"},
        {R"({"version": 2, "nodos": [["a"]]})",
         "Error al procesar JSON: invalid length 1, expected struct NodoRivel with 10 elements at line 1 column 30"},
        {R"([])", "Error al procesar JSON: invalid length 0, expected struct FlujoVrvl with 9 elements at line 1 column 2"},
    };
    for (const Caso& c : casos) EXPECT_EQ(error_de(c.texto), c.mensaje) << c.texto;

    // Values of the wrong form: only the kind of failure matters.
    for (std::string_view texto : {
             R"({"version": 2.0})",
             R"({"version": -1})",
             R"({"version": 2, "siguiente_secuencia": -1})",
             R"({"version": 2, "nodos": [{"id": "a", "titulo": "t", "pos_visual": [1]}]})",
             R"({"version": 2, "nodos": [{"id": "a", "titulo": "t", "pos_visual": [1, 2, 3]}]})",
             R"({"version": 2, "nodos": [{"id": "a", "titulo": "t", "pos_visual": [1, null]}]})",
             R"({"version": 2, "nodos": [{"id": "a", "titulo": "t", "numero_paso_manual": 4294967296}]})",
             R"({"version": 2, "nombre": null})",
         }) {
        // The cases cover a fraction and a negative where a whole number is due, positions with
        // one, three or null coordinates, 4294967296, which is one more than 32 bits hold, and
        // null for a text. The prefix check also fails for a document that was read.
        EXPECT_TRUE(error_de(texto).starts_with("Error al procesar JSON: ")) << texto << " -> " << error_de(texto);
    }
}

TEST(Documento, FlujoNuncaEnlazadoYVersionUno) {
    const std::string_view v1 = R"({"version": 1, "nodos": [{"id": "a", "titulo": "A"}, {"id": "b", "titulo": "B"},
        {"id": "c", "titulo": "C"}], "comentario": {"x": [1, 2]}})";
    // The document has nodes but neither links nor the flag, so reading it links the entry to a, a
    // to b and b to c.
    const FlujoVrvl f = leer(v1);
    EXPECT_EQ(f.conexiones, (std::vector<ConexionRivel>{{"__ENTRADA__", P::Principal, "a", E::Principal},
                                                        {"a", P::Principal, "b", E::Principal},
                                                        {"b", P::Principal, "c", E::Principal}}));
    // Saving keeps version 1 rather than raising it to 2. The flag is now written as true, so the
    // next read leaves the links alone, and the unknown field comentario, skipped when reading, is
    // lost.
    const std::string guardado = texto_de(f);
    EXPECT_TRUE(guardado.starts_with("{\n  \"version\": 1,"));
    EXPECT_NE(guardado.find("\"conexiones_inicializadas\": true"), std::string::npos);
    EXPECT_EQ(guardado.find("comentario"), std::string::npos);

    // With the flag set, a flow without links is taken as the user left it, and no chain is built.
    const FlujoVrvl sin_cadena = leer(R"({"version": 1, "conexiones_inicializadas": true,
        "nodos": [{"id": "a", "titulo": "A"}]})");
    EXPECT_TRUE(sin_cadena.conexiones.empty());
}

TEST(Documento, ContadorDeIdsPorEncimaDeLosUsados) {
    // A missing counter reads as 1; ids keep what the document says.
    FlujoVrvl f = leer(R"({"version": 2, "conexiones_inicializadas": true,
        "nodos": [{"id": "n-7", "titulo": "A"}, {"id": "n-x", "titulo": "B"}, {"id": "n-3", "titulo": "C"}]})");
    EXPECT_EQ(f.nodos[0].id, "n-7");
    // The counter goes one past the highest number used, 7 + 1 = 8; n-x has no number and does not
    // count. Without this, a counter of 1 would in time hand out n-3 and n-7 a second time.
    EXPECT_EQ(f.siguiente_secuencia, 8U);
    EXPECT_EQ(f.agregar_nodo_paso_txt("D", {}, std::nullopt), "n-8");
    // A counter already above the ids is kept: 20 wins over 7 + 1. Lowering it could reuse the id
    // of a deleted node.
    EXPECT_EQ(leer(R"({"version": 2, "siguiente_secuencia": 20, "nodos": [{"id": "n-7", "titulo": "A"}]})")
                  .siguiente_secuencia,
              20U);
}

TEST(Documento, PosicionesNoFinitasSeEscribenComoCero) {
    FlujoVrvl f = flujo_con({"a"});
    // JSON has no infinity or NaN. A null in their place would make the file unreadable, since a
    // null coordinate is refused, so zero is written and the flow read back differs from this one.
    f.nodos[0].pos_visual = {std::numeric_limits<float>::infinity(), std::nanf("")};
    const std::string texto = texto_de(f);
    EXPECT_NE(texto.find("\"pos_visual\": [\n        0.0,\n        0.0\n      ]"), std::string::npos) << texto;
    EXPECT_EQ(leer(texto).nodos[0].pos_visual, (PosicionVisual{0, 0}));
}

// A flow holding every block, colours, numbers and texts that need escaping.
FlujoVrvl flujo_completo() {
    FlujoVrvl f;
    f.nombre = "Ventas \"Q1\"\n\tñ";
    f.ruta_datos_prueba = "/datos/ventas.csv";
    // The blocks mix filled and empty texts, a flag set to true, backslashes, a non-ASCII
    // character and the largest 64-bit count, which would lose digits if it passed through a
    // double.
    const std::vector<B> bloques{
        B{B::CondicionalSi{"[a] > 1", "Alto", ""}},
        B{B::PuertaLogica{OperadorLogico::Not, "x", "", "Bandera"}},
        B{B::SelectorSwitch{"Zona", "N", "S", true}},
        B{B::BifurcarRama{"", ""}},
        B{B::UnirRamas{ModoUnirRamas::CruzarPorClave, "id"}},
        B{B::CicloBucle{ModoCiclo::IterarPorVudiv, std::numeric_limits<std::uint64_t>::max(), "g", "t", "=1", ""}},
        B{B::CompuertaValidacion{"SUMA([t]) > 0", true, "¡Alerta!"}},
        B{B::EtiquetarRama{"Origen", "\\A\\"}},
    };
    for (std::size_t i = 0; i < bloques.size(); ++i) {
        f.nodos.push_back(nodo_bloque("n-" + std::to_string(i + 1), bloques[i]));
    }
    f.nodos.push_back(nodo_paso("n-9", tabro::PasoReceta{tabro::PasoReceta::UnirTabla{"C", "a", "b",
                                                                                       tabro::TipoUnion::Interna,
                                                                                       true, "c_"}}));
    f.nodos.back().color_hex = "#A0b0C0";
    f.nodos.back().numero_paso_manual = 4294967295U;
    // 0.1 has no exact binary form and the other value is large, so the text must carry enough
    // digits to give back the same floats.
    f.nodos.back().pos_visual = {0.1F, -3.25e7F};
    f.nodos.back().notas = "línea 1\nlínea 2";
    f.nodos.back().jerarquia = "Fase 1 / Norte";
    // The chain comes first because rebuilding it replaces the links; an extra link made earlier
    // would be lost. The one added next is the case with a port other than the first at both ends.
    f.reconectar_en_cadena();
    enlazar(f, "n-1", "n-5", P::Falso, E::Secundaria);
    // Nodes pushed by hand do not move the counter. Reading raises it to 9 + 1 = 10, so it must be
    // 10 here too, or the flow read back would not equal this one.
    f.siguiente_secuencia = 10;
    return f;
}

TEST(Documento, IdaYVueltaYJsonTool) {
    const FlujoVrvl f = flujo_completo();
    const std::string texto = texto_de(f);
    EXPECT_EQ(leer(texto), f);
    // Writing what was read must give the same text again, so opening and saving a file changes no
    // byte of it.
    EXPECT_EQ(texto_de(leer(texto)), texto);
    EXPECT_FALSE(texto.ends_with('\n'));
    prueba::CarpetaPrueba carpeta;
    // Neither sub nor dir exists yet, so saving has to create the whole path of folders.
    const auto ruta = carpeta / "sub" / "dir" / "flujo.vrvl";
    ASSERT_TRUE(f.guardar_archivo(ruta));
    EXPECT_EQ(prueba::leer_archivo(ruta), texto);
    auto cargado = FlujoVrvl::cargar_archivo(ruta);
    ASSERT_TRUE(cargado);
    EXPECT_EQ(*cargado, f);
    prueba::comprobar_con_python(texto);
}

// A long flow goes to the file in pieces: the file holds the same text, and a compact text
// with more nodes than its length suggests reads them all.
TEST(Documento, FlujoLargoSeGuardaIgualYSeLeeEntero) {
    FlujoVrvl f;
    for (std::size_t i = 0; i < 3000; ++i) {
        f.agregar_nodo_paso_cadena("Paso " + std::to_string(i), {}, std::nullopt);
        // One node in five gets a block, 600 of the 3000, so long and short nodes are mixed in the
        // text.
        if (i % 5 == 0) f.nodos.back().avanzada = B{B::CondicionalSi{"[a] > 1", "Sí", "No"}};
    }
    const std::string texto = texto_de(f);
    // The text must pass 1048576 bytes for the long-file case to be tested. If the format ever
    // gets shorter, the test stops here instead of passing without having tried it.
    ASSERT_GT(texto.size(), std::size_t{1} << 20);
    prueba::CarpetaPrueba carpeta;
    const auto ruta = carpeta / "largo.vrvl";
    ASSERT_TRUE(f.guardar_archivo(ruta));
    EXPECT_EQ(prueba::leer_archivo(ruta), texto);
    auto cargado = FlujoVrvl::cargar_archivo(ruta);
    ASSERT_TRUE(cargado);
    EXPECT_EQ(*cargado, f);

    // Nodes are written as arrays of two values and links as arrays of three, about the shortest
    // form accepted. An estimate of the node count taken from the length of the text falls short
    // here and must not cut the list.
    std::string compacto = R"({"version":2,"nodos":[)";
    for (std::size_t i = 0; i < 5000; ++i) compacto += (i ? ",[\"n-" : "[\"n-") + std::to_string(i + 1) + "\",\"t\"]";
    compacto += R"(],"conexiones":[)";
    // Links run from n-1 to n-2 up to n-4999 to n-5000, which makes 4999. None leaves the entry,
    // and the flag set below keeps the reader from adding one.
    for (std::size_t i = 1; i < 5000; ++i)
        compacto += (i > 1 ? ",[\"n-" : "[\"n-") + std::to_string(i) + "\",\"Principal\",\"n-" + std::to_string(i + 1) + "\"]";
    compacto += R"(],"conexiones_inicializadas":true})";
    const FlujoVrvl leido = leer(compacto);
    EXPECT_EQ(leido.nodos.size(), 5000U);
    EXPECT_EQ(leido.conexiones.size(), 4999U);
    EXPECT_EQ(leido.siguiente_secuencia, 5001U);
}

TEST(Documento, ErroresDeArchivo) {
    prueba::CarpetaPrueba carpeta;
    auto faltante = FlujoVrvl::cargar_archivo(carpeta / "no.vrvl");
    ASSERT_FALSE(faltante);
    EXPECT_TRUE(faltante.error().mensaje().starts_with("Error de entrada/salida: "));
    // A lone F1 byte is ñ in Latin-1 but not valid UTF-8. It counts as a failure to read the file,
    // not as a fault of the JSON.
    const auto latin1 = carpeta.escribir("latin1.vrvl", "{\"version\": 2, \"nombre\": \"\xF1\"}");
    auto malo = FlujoVrvl::cargar_archivo(latin1);
    ASSERT_FALSE(malo);
    EXPECT_TRUE(malo.error().mensaje().starts_with("Error de entrada/salida: "));
    // Bytes that are not UTF-8 fail as such even after an earlier fault of the document.
    const auto ambos = carpeta.escribir("ambos.vrvl", "{\"version\": x, \"nombre\": \"\xF1\"}");
    malo = FlujoVrvl::cargar_archivo(ambos);
    ASSERT_FALSE(malo);
    EXPECT_TRUE(malo.error().mensaje().starts_with("Error de entrada/salida: ")) << malo.error().mensaje();
    // The same document with ñ as the two bytes C3 B1 is valid UTF-8, so now the syntax fault
    // shows: the x is character 13. The message is the one desde_json gives for the same text.
    const auto sintaxis = carpeta.escribir("sintaxis.vrvl", "{\"version\": x, \"nombre\": \"\xC3\xB1\"}");
    malo = FlujoVrvl::cargar_archivo(sintaxis);
    ASSERT_FALSE(malo);
    EXPECT_EQ(malo.error().mensaje(), error_de("{\"version\": x, \"nombre\": \"\xC3\xB1\"}"));
    EXPECT_TRUE(malo.error().mensaje().ends_with("expected value at line 1 column 13")) << malo.error().mensaje();
    // A folder cannot be created where a file stands: nothing is written.
    const auto archivo = carpeta.escribir("archivo", "x");
    EXPECT_FALSE(FlujoVrvl{}.guardar_archivo(archivo / "dentro" / "f.vrvl"));
    EXPECT_EQ(prueba::leer_archivo(archivo), "x");
}

// The block read from the text of `avanzada`.
std::string error_bloque(std::string_view avanzada) {
    // The block is wrapped in the smallest document that can hold it, so the table below lists
    // blocks alone.
    const std::string texto =
        std::string(R"({"version": 2, "nodos": [{"id": "a", "titulo": "t", "avanzada": )") + std::string(avanzada) + "}]}";
    const std::string e = error_de(texto);
    const std::string_view prefijo = "Error al procesar JSON: ";
    if (!e.starts_with(prefijo)) return e;
    // Drops the prefix and the trailing position, which depends on the wrapping document. The
    // search runs from the end, so the words " at line " inside a message would not cut it short.
    // A message without a prefix, such as "(leído)", has already been returned whole.
    return e.substr(prefijo.size(), e.rfind(" at line ") - prefijo.size());
}

// Returns the block of the single node in the document. On failure the result is empty and so
// differs from any expected block, and the message has already been recorded.
std::optional<B> bloque_de(std::string_view avanzada) {
    const std::string texto =
        std::string(R"({"version": 2, "nodos": [{"id": "a", "titulo": "t", "avanzada": )") + std::string(avanzada) + "}]}";
    auto r = FlujoVrvl::desde_json(texto);
    EXPECT_TRUE(r) << avanzada << " -> " << (r ? "" : r.error().mensaje());
    return r ? r->nodos[0].avanzada : std::nullopt;
}

TEST(Bloques, Lecturas) {
    struct Caso {
        std::string_view texto;
        B bloque;
    };
    // The name of the block is the single key, and its fields come as an object or as an array.
    // Fields may change order, nota is unknown and skipped, and texts missing at the end of an
    // array read as empty. A mode may also be an object whose key is its name and whose value is
    // null. Zero and the largest 64-bit value are both valid counts.
    const std::vector<Caso> casos{
        {R"({"BifurcarRama": {}})", B{B::BifurcarRama{}}},
        {R"({"CondicionalSi": {"formula_condicion": "x"}})", B{B::CondicionalSi{"x", "", ""}}},
        {R"({"PuertaLogica": {"condicion_b": "", "condicion_a": "a", "operador": "Not", "nota": {"n": [1]}}})",
         B{B::PuertaLogica{OperadorLogico::Not, "a", "", ""}}},
        {R"({"UnirRamas": ["CruzarPorClave"]})", B{B::UnirRamas{ModoUnirRamas::CruzarPorClave, ""}}},
        {R"({"UnirRamas": {"modo": {"AnexarFilas": null}}})", B{B::UnirRamas{ModoUnirRamas::AnexarFilas, ""}}},
        {R"({"CicloBucle": {"modo": "RepetirNVeces", "iteraciones": 0, "columna_objetivo": "c", "formula_iteracion": "f"}})",
         B{B::CicloBucle{ModoCiclo::RepetirNVeces, 0, "", "c", "f", ""}}},
        {R"({"CicloBucle": ["IterarPorVudiv", 18446744073709551615, "g", "c", "f"]})",
         B{B::CicloBucle{ModoCiclo::IterarPorVudiv, 18446744073709551615ULL, "g", "c", "f", ""}}},
    };
    for (const Caso& c : casos) EXPECT_EQ(bloque_de(c.texto), c.bloque) << c.texto;
}

TEST(Bloques, Rechazos) {
    struct Caso {
        std::string_view texto;
        std::string_view mensaje;
    };
    // The length reported for an array is the place of the first required value that is missing,
    // not the number given. ["RepetirNVeces", 2] has two values, the third has a default, and the
    // fourth is required, hence "invalid length 3". Too many values, as in the three for
    // BifurcarRama, end in "trailing characters". An object with no key, or with a second one,
    // gives "expected value", since exactly one block is allowed.
    const std::vector<Caso> casos{
        {R"({"condicionalSi": {}})",
         "unknown variant `condicionalSi`, expected one of `CondicionalSi`, `PuertaLogica`, `SelectorSwitch`, "
         "`BifurcarRama`, `UnirRamas`, `CicloBucle`, `CompuertaValidacion`, `EtiquetarRama`"},
        {R"("UnirRamas")", "invalid type: unit variant, expected struct variant"},
        {R"({"EtiquetarRama": {"columna_etiqueta": "c"}})", "missing field `valor_etiqueta`"},
        {R"({"SelectorSwitch": {"caso_b": "x"}})", "missing field `columna`"},
        {R"({"CondicionalSi": {"formula_condicion": "x", "etiqueta_verdadero": "", "etiqueta_verdadero": ""}})",
         "duplicate field `etiqueta_verdadero`"},
        {R"({"CondicionalSi": []})",
         "invalid length 0, expected struct variant OperacionAvanzadaRivel::CondicionalSi with 3 elements"},
        {R"({"CicloBucle": ["RepetirNVeces", 2]})",
         "invalid length 3, expected struct variant OperacionAvanzadaRivel::CicloBucle with 6 elements"},
        {R"({"BifurcarRama": ["a", "b", "c"]})", "trailing characters"},
        {R"({"BifurcarRama": 5})",
         "invalid type: integer `5`, expected struct variant OperacionAvanzadaRivel::BifurcarRama"},
        {R"({"PuertaLogica": {"operador": "NAND", "condicion_a": "", "condicion_b": ""}})",
         "unknown variant `NAND`, expected one of `And`, `Or`, `Xor`, `Not`"},
        {R"({"UnirRamas": {"modo": "Cruzar"}})",
         "unknown variant `Cruzar`, expected one of `AnexarFilas`, `AnexarSinDuplicados`, `CruzarPorClave`"},
        {R"({"CicloBucle": {"modo": "Siempre"}})",
         "unknown variant `Siempre`, expected `RepetirNVeces` or `IterarPorVudiv`"},
        {R"({"BifurcarRama": {}, "UnirRamas": {}})", "expected value"},
        {R"({})", "expected value"},
        {R"({5: 1})", "key must be a string"},
        {R"(5)", "expected value"},
    };
    for (const Caso& c : casos) EXPECT_EQ(error_bloque(c.texto), c.mensaje) << c.texto;

    // A negative, a fraction, a number in quotes and 2 to the 64th, one above the largest count.
    // The exact message is left open; the values must just not be read.
    for (std::string_view iteraciones : {"-1", "2.5", "\"3\"", "18446744073709551616"}) {
        const std::string texto = std::string(R"({"CicloBucle": {"modo": "RepetirNVeces", "iteraciones": )") +
                                  std::string(iteraciones) + R"(, "columna_objetivo": "c", "formula_iteracion": "f"}})";
        EXPECT_NE(error_bloque(texto), "(leído)") << iteraciones;
    }
}

TEST(Bloques, EscrituraConTodosLosCampos) {
    FlujoVrvl f = flujo_con({"a"});
    f.nodos[0].avanzada = B{B::CompuertaValidacion{}};
    const std::string texto = texto_de(f);
    // Empty texts and a false flag are written too, in the order of the fields. The fragment
    // includes the indentation and the closing comma, so it also fixes how deep the block sits
    // inside its node.
    EXPECT_NE(texto.find(R"("avanzada": {
        "CompuertaValidacion": {
          "formula_agregada": "",
          "detener_si_falla": false,
          "mensaje_alerta": ""
        }
      },)"),
              std::string::npos)
        << texto;
}

}  // namespace
}  // namespace rivel
