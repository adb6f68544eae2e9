// JSON import and flattening, record paths, and the JSON export of a table.
#include "velto_sulko_core/importar_json.hpp"

#include "arbol_sql.hpp"
#include "herramientas.hpp"

#include <gtest/gtest.h>

namespace sulko {
namespace {

using namespace prueba;

// Checks how JSON text becomes a table, which record paths are offered for it, and how a table is
// written back as JSON. Most import tests go through one helper that turns the table or the error
// into a string and, on success, also checks the table's name and its column types. After a long
// list of small inputs come the limits on nesting and on table size. The export tests close the
// circle by reading the written text with Python and with the importer itself.
std::string importar_json(std::string_view texto, std::optional<std::string> ruta = std::nullopt) {
    const auto t = importar_json_a_tabla(texto, "t", ruta);
    if (!t) return "error: " + t.error();
    // These run on every successful import made through the helper. They have to be EXPECT checks:
    // the ASSERT macros return without a value, which a function giving a string does not allow.
    EXPECT_EQ(t->nombre_archivo, "t");
    EXPECT_EQ(t->tipos_columnas.size(), t->encabezados.size());
    for (auto tipo : t->tipos_columnas) EXPECT_EQ(tipo, TipoColumna::Automatico);
    return encabezados_de(*t) + ": " + filas_de(*t);
}

// The UTF-8 byte order mark. The cases below put it twice in a row and after blanks, and it must
// vanish along with the whitespace around it.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

TEST(ImportarJson, Casos) {
    const struct {
        // Without a path, an array of objects inside the root supplies the records:
        // {"a":{"b":[{"x":1}]},"c":[{"y":2}]} gives only x. The search goes eight keys deep; under
        // a ninth, the array is flattened into one text cell of a single row. Arrays of plain
        // values are not taken as records here: {"n":[1,2],"m":{"k":[3]}} stays one row.
        std::string texto;
        // No path leaves the choice to the importer, while "$" and "(JSONL)" take the root as it
        // stands: {} is an error without a path but one row with "$". Outer blanks and a leading
        // "$." do not matter, but case does. Steps go through object keys only, so "datos.0" does
        // not index the array. JSON Lines input ignores a path such as "otra".
        std::optional<std::string> ruta;
        // Strings that read as numbers become numbers ("42" gives n:42), but "0042" stays text and
        // a blank string is NULL. Numbers are held as doubles, so 18446744073709551615 comes out
        // as 18446744073709552000. An array in a field is joined with " | " into one text, which
        // looks like the row separator: in the long "x" case only the last " | " divides rows, and
        // the final "t:" is the empty array.
        std::string esperado;
    } casos[] = {
        {R"([{"a": 1}, {"b": "x"}])", {}, "a,b: n:1,NULL | NULL,t:x"},
        {std::string(kBom) + std::string(kBom) + "  \n" + R"([{"a": 1}])" + "\n ", {}, "a: n:1"},
        {"  " + std::string(kBom) + R"([{"a": 1}])", {}, "a: n:1"},
        {" \t\n ", {}, "error: El contenido JSON está vacío."},
        {std::string(kBom) + "  ", {}, "error: El contenido JSON está vacío."},
        {R"({"cliente": {"nombre": "N", "ciudad": "C"}})", {}, "cliente.ciudad,cliente.nombre: t:C,t:N"},
        {R"({"a": {"b": {"c": {}}, "d": [1]}})", {}, "a.b.c,a.d: NULL,t:1"},
        {R"([{"x": ["a", "b", 1, true, null, [2], {"k": 3.5}]}, {"x": []}])", {},
         R"(x: t:a | b | 1 | true | null | [2] | {"k":3.5} | t:)"},
        {R"([{"s": "0042", "n": "42", "b": "   ", "f": 1.5, "z": -0.0, "m": -7, "g": 18446744073709551615}])", {},
         "b,f,g,m,n,s,z: NULL,n:1.5,n:18446744073709552000,n:-7,n:42,t:0042,n:0"},
        {"7", {}, "Valor: n:7"},
        {R"([1, "a", {"k": true}, {}])", {}, "Valor,k: n:1,NULL | t:a,NULL | NULL,TRUE | NULL,NULL"},
        {"[{}]", {}, "Valor: NULL"},
        {"[]", {}, "error: El JSON no contiene registros importables."},
        {"{}", {}, "error: El JSON no contiene registros importables."},
        {"{}", std::string("$"), "Valor: NULL"},
        {R"({"datos": [{"a": 1}, {"a": 2}], "total": 2})", {}, "a: n:1 | n:2"},
        {R"({"datos": [{"a": 1}, {"a": 2}], "total": 2})", std::string("$.datos"), "a: n:1 | n:2"},
        {R"({"datos": [{"a": 1}, {"a": 2}], "total": 2})", std::string(" datos "), "a: n:1 | n:2"},
        {R"({"datos": [{"a": 1}], "total": 2})", std::string("total"), "Valor: n:2"},
        {R"({"datos": [{"a": 1}], "total": 2})", std::string("$"), "datos,total: t:{\"a\":1},n:2"},
        {R"({"datos": [{"a": 1}], "total": 2})", std::string("(JSONL)"), "datos,total: t:{\"a\":1},n:2"},
        {R"({"datos": [{"a": 1}]})", std::string(" $.datos.0 "), "error: No se encontró la ruta '$.datos.0' en el objeto JSON."},
        {R"({"datos": [{"a": 1}]})", std::string("datos.0"), "error: No se encontró la ruta 'datos.0' en el objeto JSON."},
        {R"({"datos": [{"a": 1}]})", std::string("Datos"), "error: No se encontró la ruta 'Datos' en el objeto JSON."},
        {R"({"n": [1, 2], "m": {"k": [3]}})", {}, "m.k,n: t:3,t:1 | 2"},
        {R"({"a": {"b": [{"x": 1}]}, "c": [{"y": 2}]})", {}, "x: n:1"},
        // Found automatically, an array under a key holding "." is taken as it stands.
        {R"({"a.b": [{"x": 1}]})", {}, "x: n:1"},
        {R"({"a": {"b": {"c": {"d": {"e": {"f": {"g": {"h": [{"x": 1}]}}}}}}}})", {}, "x: n:1"},
        {R"({"a": {"b": {"c": {"d": {"e": {"f": {"g": {"h": {"i": [{"x": 1}]}}}}}}}}})", {},
         "a.b.c.d.e.f.g.h.i: t:{\"x\":1}"},
        {"{\"a\": 1}\n{\"a\": 2, \"b\": true}\r\n\n{\"b\": null}", {}, "a,b: n:1,NULL | n:2,TRUE | NULL,NULL"},
        {"{\"a\": 1}\n{\"a\": 2}", std::string("otra"), "a: n:1 | n:2"},
        {"1\n\"x\"", {}, "Valor: n:1 | t:x"},
        // A root array followed by more lines: nothing of the first reading is kept.
        {"[1, 2]\n[3]", {}, "Valor: t:1 | 2 | t:3"},
        {R"({"a": 1} {"a": 2})", {}, "error: No se pudo interpretar el JSON: trailing characters at line 1 column 10"},
        {"{\"a\": 1}\n{\"a\": ", {}, "error: No se pudo interpretar el JSON: trailing characters at line 2 column 1"},
        {"{\"a\": 1}\n\n{\"a\": 2}\n  \n{\"a\": 3}\n{\"a\" 4}\n", {},
         "error: Error JSONL en línea 6: expected `:` at line 1 column 6"},
        {"{\"a\": 1}\n\n{\"a\": 2}\n{\"a\": 3}\n{\"a\" 4}", {},
         "error: Error JSONL en línea 5: expected `:` at line 1 column 6"},
        {"[1, 2", {}, "error: No se pudo interpretar el JSON: EOF while parsing a list at line 1 column 5"},
        {"[1, 2]]", {}, "error: No se pudo interpretar el JSON: trailing characters at line 1 column 7"},
        {"{\"a\": 1e999}", {}, "error: No se pudo interpretar el JSON: number out of range at line 1 column 11"},
    };
    for (const auto& c : casos) EXPECT_EQ(importar_json(c.texto, c.ruta), c.esperado) << c.texto;
}

TEST(ImportarJson, AnidamientoProfundoNoDesbordaLaPila) {
    // 127 levels are the deepest accepted and 128 the first refused. The last count is far beyond
    // what plain recursion could be expected to survive, so it shows that the limit stops the
    // descent early.
    for (std::size_t niveles : {127u, 128u, 100000u}) {
        const std::string texto = std::string(niveles, '[') + std::string(niveles, ']');
        const std::string r = importar_json(texto);
        if (niveles <= 127) {
            EXPECT_FALSE(r.starts_with("error: No se pudo")) << niveles << ": " << r;
        } else {
            // Column 128 is the bracket that opens one level too many, so the message is the same
            // for 128 levels and for 100000.
            EXPECT_EQ(r, "error: No se pudo interpretar el JSON: recursion limit exceeded at line 1 column 128") << niveles;
        }
        // Objects nested under "a" with 1 innermost, to show that they count towards the limit
        // just as arrays do.
        const std::string objetos = [&] {
            std::string s;
            for (std::size_t i = 0; i < niveles; ++i) s += "{\"a\":";
            s += "1";
            s += std::string(niveles, '}');
            return s;
        }();
        EXPECT_EQ(importar_json(objetos).starts_with("error: No se pudo interpretar el JSON: recursion limit exceeded"),
                  niveles > 127)
            << niveles;
        // Deep lines: the first broken line is reported.
        const std::string lineas = "{\"a\": 1}\n{\"a\": 2}\n\n{\"a\": 3}\n" + objetos;
        EXPECT_EQ(importar_json(lineas).starts_with("error: Error JSONL en línea 5: recursion limit exceeded"), niveles > 127);
        // Path detection keeps the same limit and returns an error instead of a list beyond it.
        EXPECT_EQ(detectar_rutas_json(texto).has_value(), niveles <= 127);
    }
}

// Small texts whose records, padded to every key seen, would make a table of gigabytes:
// refused, as the sheet's loader refuses a table, before any row is widened.
TEST(ImportarJson, TablasDesmedidasSeRechazan) {
    // One record of 16384 keys and 10000 empty ones: 10001 rows by 16384 columns make the
    // 163856384 cells expected below.
    std::string anchas = "[{";
    for (int i = 0; i < 16384; ++i) anchas += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    anchas += "}";
    for (int i = 0; i < 10000; ++i) anchas += ",{}";
    anchas += "]";
    // Each of the 9000 records has a key of its own, so 9000 rows by 9000 columns make 81000000
    // cells. The same records are tried as an array and as lines, since both ways of reading must
    // refuse them.
    std::string una_por_registro = "[", lineas;
    for (int i = 0; i < 9000; ++i) {
        const std::string r = "{\"c" + std::to_string(i) + "\":" + std::to_string(i) + "}";
        una_por_registro += (i ? "," : "") + r;
        lineas += r + "\n";
    }
    una_por_registro += "]";
    for (const auto& [texto, celdas] : {std::pair{anchas, "163856384 celdas"}, std::pair{una_por_registro, "81000000 celdas"},
                                        std::pair{lineas, "81000000 celdas"}}) {
        const std::string r = importar_json(texto);
        EXPECT_TRUE(r.starts_with("error: No se pudo importar el JSON: la tabla de ")) << r;
        EXPECT_NE(r.find(celdas), std::string::npos) << r;
    }
    // Fewer cells than a sheet holds, but mostly padding of a small text: 2,000 records of one
    // key each, 4 million cells from 24 KB.
    std::string dispersas;
    for (int i = 0; i < 2000; ++i) dispersas += "{\"c" + std::to_string(i) + "\":1}\n";
    // The size in the message is whole kilobytes plus one: the text has 22890 bytes, 22890 / 1024
    // is 22, and 23 KB is shown.
    EXPECT_EQ(importar_json(dispersas),
              "error: No se pudo importar el JSON: la tabla de 2000 filas y 2000 columnas tendría 4000000 celdas, "
              "casi todas vacías: demasiadas para un archivo de " + std::to_string(dispersas.size() / 1024 + 1) +
                  " KB.");
    // Records of few keys among a few columns still import, padded.
    EXPECT_EQ(importar_json(R"([{"a":1},{"b":2},{"a":3,"b":{"c":4}}])"), importar_json(R"([{"a":1,"b":null},{"b":2},{"b":{"c":4},"a":3}])"));
}

TEST(ImportarJson, ColumnasEnOrdenDeAparicion) {
    // The keys of the first record come out sorted, a before b, whatever their order in the text.
    // Cells follow the headers, so {"c": 3, "a": 4} is written 4, NULL, 3.
    const auto t = importar_json_a_tabla(R"([{"b": 1, "a": 2}, {"c": 3, "a": 4}])", "x", std::nullopt);
    ASSERT_TRUE(t);
    EXPECT_EQ(encabezados_de(*t), "a,b,c");
    EXPECT_EQ(filas_de(*t), "n:2,n:1,NULL | n:4,NULL,n:3");
    EXPECT_EQ(t->simbolo_moneda, "$");
}

TEST(ImportarJson, DetectarRutas) {
    // The order offered is not that of the text: "o.p", an array of objects, goes ahead of "n",
    // which holds plain numbers. Empty arrays are left out. "h" sits eight keys deep and is
    // listed, while "i.j" is at nine and is not. Empty text gives an empty list here, where the
    // import reports an error.
    const struct {
        std::string texto;
        std::string esperado;
    } casos[] = {
        {"", ""},
        {std::string(kBom) + "   ", ""},
        {R"({"datos": [{"a": 1}], "total": 5})", "datos"},
        {R"([{"a": 1}])", "$"},
        {"[1, 2]", "$"},
        {"[]", ""},
        {R"({"n": [1], "o": {"p": [{"x": 1}], "q": [[]]}, "e": []})", "o.p,n,o.q"},
        {R"({"a": {"b": {"c": {"d": {"e": {"f": {"g": {"h": [1], "i": {"j": [2]}}}}}}}}})", "a.b.c.d.e.f.g.h"},
        {"{\"a\": 1}\n{\"a\": 2}", "$ (JSONL)"},
        {"{\"a\": 1}", ""},
        {"{\"a\": ", "error: JSON inválido: EOF while parsing a value at line 1 column 5"},
    };
    for (const auto& c : casos) {
        const auto r = detectar_rutas_json(c.texto);
        std::string s;
        if (!r) {
            s = "error: " + r.error();
        } else {
            for (const auto& x : *r) s += (s.empty() ? "" : ",") + x;
        }
        EXPECT_EQ(s, c.esperado) << c.texto;
    }
}

TEST(ImportarJson, JsonYJsonLinesDanLaMismaTabla) {
    // The tables themselves are compared rather than their printed form, so both imports are given
    // the same name.
    const auto a = importar_json_a_tabla(R"([{"id": 1, "c": {"n": "A"}}, {"id": 2, "v": [1, "x"]}])", "t", std::nullopt);
    const auto b = importar_json_a_tabla("{\"id\": 1, \"c\": {\"n\": \"A\"}}\n{\"id\": 2, \"v\": [1, \"x\"]}\n", "t", std::nullopt);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
}

TEST(ImportarJson, ExportarTablaComoJson) {
    const double inf = std::numeric_limits<double>::infinity();
    // "b" appears twice, and the later column wins: the first row exports true, not 12. The second
    // row ends before that column, so its "b" is null even though the first "b" holds a number. A
    // row without cells still yields an object with every key.
    const TablaDatos t = tabla("t", {"b", "a", "b", "ñ \"q\""},
                               {{N(12), T("x"), B(true), V()}, {N(-inf), N(0.1)}, {}});
    const auto texto = tabla_a_json(t);
    ASSERT_TRUE(texto);
    EXPECT_EQ(*texto,
              "[\n  {\n    \"a\": \"x\",\n    \"b\": true,\n    \"ñ \\\"q\\\"\": null\n  },\n"
              "  {\n    \"a\": 0.1,\n    \"b\": null,\n    \"ñ \\\"q\\\"\": null\n  },\n"
              "  {\n    \"a\": null,\n    \"b\": null,\n    \"ñ \\\"q\\\"\": null\n  }\n]");
    const auto vacia = tabla_a_json(tabla("t", {"a"}, {}));
    ASSERT_TRUE(vacia);
    EXPECT_EQ(*vacia, "[]");

    // Python reads the same values.
    const TablaDatos u = tabla("t", {"n", "s", "b", "v", "i"}, {{N(12), T("O'Brien \\ ñ\n"), B(false), V(), N(inf)}, {N(2.5e-8), T("")}});
    const auto salida = tabla_a_json(u);
    ASSERT_TRUE(salida);
    CarpetaPrueba c;
    const auto ruta = c.escribir("t.json", *salida);
    const auto r = ejecutar({kPython, "-c", "import json,sys; print(repr(json.load(open(sys.argv[1], encoding='utf-8'))))",
                             ruta.string()});
    // 12.0 rather than 12 shows that whole numbers are written with a decimal part. JSON has no
    // infinity, so that cell travels as the text 'inf'. The second row is short and gets null for
    // what it lacks, while its empty text stays ''.
    EXPECT_EQ(r.texto,
              "[{'b': False, 'i': 'inf', 'n': 12.0, 's': \"O'Brien \\\\ ñ\\n\", 'v': None}, "
              "{'b': None, 'i': None, 'n': 2.5e-08, 's': '', 'v': None}]\n");
    // And imports back to the same cells.
    const auto vuelta = importar_json_a_tabla(*salida, "t", std::nullopt);
    ASSERT_TRUE(vuelta);
    // Columns are now in the export's sorted order: b, i, n, s, v. The importer's own rules apply
    // on the way back: the line feed after "ñ" is trimmed, the empty text becomes NULL, and
    // infinity remains the text "inf".
    EXPECT_EQ(filas_de(*vuelta), "FALSE,t:inf,n:12,t:O'Brien \\ ñ,NULL | NULL,NULL,n:0.000000025,NULL,NULL");
}

}  // namespace
}  // namespace sulko
