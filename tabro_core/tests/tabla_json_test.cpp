// The table's JSON form: layout, number text, cells, formula maps and reading failures.
#include "tabro_core/tabla_json.hpp"

#include "json_python.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace json = tabro::json;
using tabro::Fila;
using tabro::TablaDatos;
using tabro::TipoColumna;
using tabro::ValorCelda;

namespace {

// The table behind the reference text. Its nine numbers, one to a row, take in neighbouring powers
// of ten (1e15 and 1e16, 0.00001 and 0.000001), the sum 0.1 + 0.2, which is not exactly 0.3, and
// negative zero. normalizar is not called, so the table holds just what is set here.
TablaDatos tabla_de_numeros() {
    TablaDatos t;
    t.nombre_archivo = "numeros.csv";
    t.encabezados = {"valor", "nota"};
    const double xs[] = {5.0, -2.5, 1e15, 1e16, 0.00001, 0.000001, 1.5e-7, 0.1 + 0.2, -0.0};
    for (double x : xs) t.filas.push_back(Fila{ValorCelda::numero(x), ValorCelda::vacia()});
    // JSON does not allow a raw quote, backslash, newline, tab or 0x01 inside a string, so this
    // one cell exercises escaping, while ñ is a letter of two bytes in UTF-8.
    t.filas.push_back(Fila{ValorCelda::texto("comilla \" barra \\ salto\ntab\t\x01 ñ"), ValorCelda::booleano(true)});
    // A row with no cells under two headers: it has to come back with size 0, not filled up to the
    // header's width.
    t.filas.push_back(Fila{});
    t.tipos_columnas = {TipoColumna::Numero, TipoColumna::Texto};
    t.formulas_columna = {{10, "=[valor]*2"}, {2, "=1"}};
    t.formulas_celda = {{"2:0", "=3"}, {"10:0", "=4"}};
    return t;
}

// Writing is held to the stored text byte by byte, then the same text is read back. A change in
// spacing, member order or number format fails the first check even if the reader would still
// accept it.
TEST(TablaJson, FormaEscritaIgualAlArchivoDeReferencia) {
    TablaDatos t = tabla_de_numeros();
    std::string texto = tabro::tabla_a_json(t);
    EXPECT_EQ(texto, ::prueba::leer_dato("tabla_numeros.json"));
    auto leida = tabro::tabla_desde_json(texto);
    ASSERT_TRUE(leida) << leida.error().texto();
    ASSERT_EQ(leida->filas.size(), t.filas.size());
    for (std::size_t i = 0; i < t.filas.size(); ++i) {
        ASSERT_EQ(leida->filas[i].size(), t.filas[i].size());
        for (std::size_t j = 0; j < t.filas[i].size(); ++j) {
            const ValorCelda& a = t.filas[i][j];
            const ValorCelda& b = leida->filas[i][j];
            ASSERT_EQ(a.tipo(), b.tipo());
            if (a.es_numero()) {
                // Compared as bits because -0.0 == 0.0 holds for doubles: a lost sign, or a last
                // digit dropped from 0.30000000000000004, shows here as a different pattern.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(a.como_numero()), std::bit_cast<std::uint64_t>(b.como_numero()));
            }
        }
    }
    // The loop above sees only cells and names the first kind that differs; this asks the table's
    // own equality.
    EXPECT_EQ(*leida, t);
    ::prueba::comprobar_con_python(texto);
}

// A formula is added and removed again, so the map has been used but is empty. Empty formula maps
// are left out of the text, and reading a text without those members gives empty maps.
TEST(TablaJson, TablaNuevaSinMiembrosDeFormulas) {
    TablaDatos t = TablaDatos::nueva();
    t.formulas_celda["0:0"] = "=1";
    t.formulas_celda.clear();
    EXPECT_EQ(tabro::tabla_a_json(t),
              "{\n  \"nombre_archivo\": \"\",\n  \"encabezados\": [],\n  \"filas\": [],\n  \"tipos_columnas\": [],\n"
              "  \"simbolo_moneda\": \"$\"\n}");
    auto r = tabro::tabla_desde_json(tabro::tabla_a_json(t));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->formulas_celda.empty());
    EXPECT_TRUE(r->formulas_columna.empty());
}

// A number that is not finite is written as null and reads back as a number that is not
// a number: the saved table opens again.
TEST(TablaJson, NumeroNoFinitoVuelveComoNumero) {
    TablaDatos t;
    t.nombre_archivo = "x";
    t.encabezados = {"a"};
    t.filas.push_back(Fila{ValorCelda::numero(std::numeric_limits<double>::infinity())});
    t.filas.push_back(Fila{ValorCelda::numero(std::nan(""))});
    std::string texto = tabro::tabla_a_json(t);
    EXPECT_NE(texto.find("\"Numero\": null"), std::string::npos);
    auto r = tabro::tabla_desde_json(texto);
    ASSERT_TRUE(r) << r.error().texto();
    ASSERT_EQ(r->filas.size(), 2u);
    EXPECT_TRUE(r->filas[0][0].es_numero());
    // The infinity is not recovered. Null stands for both values, so both rows come back as NaN,
    // still of the number kind. isnan is needed because NaN is not equal to itself.
    EXPECT_TRUE(std::isnan(r->filas[0][0].como_numero()));
    EXPECT_TRUE(std::isnan(r->filas[1][0].como_numero()));
    ::prueba::comprobar_con_python(texto);
}

// Forms the writer need not produce but the reader takes: members in another order, an unknown
// member with nested content, an empty cell as a bare name or as an object holding null, and whole
// numbers or exponents for a double.
TEST(TablaJson, LecturasAceptadas) {
    auto r = tabro::tabla_desde_json(R"({"filas": [[{"Vacia": null}, {"Numero": 7}, {"Numero": -0}, {"Numero": 1E2},
        {"Texto": "a\/b"}, {"Booleano": false}, "Vacia"]], "otro": {"x": [[{}]]}, "encabezados": ["a"],
        "nombre_archivo": "n", "simbolo_moneda": "", "formulas_columna": {"3": "=1", "3": "=2"},
        "formulas_celda": {"a": "=x", "a": "=y"}})");
    ASSERT_TRUE(r) << r.error().texto();
    const tabro::VistaFila f = r->filas[0];
    ASSERT_EQ(f.size(), 7u);
    EXPECT_TRUE(f[0].es_vacia());
    EXPECT_EQ(f[1].como_numero(), 7.0);
    // The integer text -0 must keep its sign, which a comparison with 0 could not show.
    EXPECT_TRUE(std::signbit(f[2].como_numero()));
    EXPECT_EQ(f[3].como_numero(), 100.0);
    EXPECT_EQ(f[4].como_texto(), "a/b");
    EXPECT_TRUE(f[5].es_booleano());
    EXPECT_TRUE(f[6].es_vacia());
    EXPECT_TRUE(r->tipos_columnas.empty());
    EXPECT_EQ(r->simbolo_moneda, "");
    // Inside the formula maps a repeated key is accepted and the last value wins: "3" ends as
    // "=2". A repeated member of the table itself is an error, as LecturasFallidas shows.
    EXPECT_EQ(r->formulas_columna.at(3), "=2");
    EXPECT_EQ(r->formulas_celda.at("a"), "=y");

    r = tabro::tabla_desde_json(R"({"nombre_archivo": "n", "encabezados": ["a", "b"], "filas": []})");
    ASSERT_TRUE(r);
    // Without the member the symbol takes its default. The types stay as read until normalizar
    // brings them to one per header, here two.
    EXPECT_EQ(r->simbolo_moneda, "$");
    r->normalizar();
    EXPECT_EQ(r->tipos_columnas.size(), 2u);

    // The table may also be an array, its values taken by position: name, headers, rows, types.
    // The first three are required, and what follows may be missing. A column type may be an
    // object holding null, like a cell without content.
    r = tabro::tabla_desde_json(R"(["n", ["a"], [], [{"Texto": null}]])");
    ASSERT_TRUE(r) << r.error().texto();
    EXPECT_EQ(r->tipos_columnas, std::vector<TipoColumna>{TipoColumna::Texto});
}

// Each text has to fail with its exact message and position, so rewording an error or reading one
// character further before giving up breaks a case here.
TEST(TablaJson, LecturasFallidas) {
    struct Caso {
        std::string texto;
        std::string mensaje;
    };
    // This opening is 43 characters long, which helps when working out a column: in the case with
    // the lone 5, `"filas": [[5` adds 12 more, giving column 55.
    const std::string base = R"({"nombre_archivo": "n", "encabezados": [], )";
    // Columns count from 1. A missing member is noticed only at the closing brace (32 in the first
    // case), a repeated one at the end of its second key (40), and a bad column key at its closing
    // quote. Such a key must be digits alone: a blank before them or a letter after them is
    // refused, and -1 has a message of its own.
    const Caso casos[] = {
        {R"({"encabezados": [], "filas": []})", "missing field `nombre_archivo` at line 1 column 32"},
        {R"({"nombre_archivo": "n", "filas": []})", "missing field `encabezados` at line 1 column 36"},
        {R"({"nombre_archivo": "n", "encabezados": []})", "missing field `filas` at line 1 column 42"},
        {R"({"nombre_archivo": "n", "nombre_archivo": "m"})", "duplicate field `nombre_archivo` at line 1 column 40"},
        {R"(["n", []])", "invalid length 2, expected struct TablaDatos with 7 elements at line 1 column 9"},
        {R"(["n", [], [], [], "$", {}, {}, 1])", "trailing characters at line 1 column 32"},
        {"5", "invalid type: integer `5`, expected struct TablaDatos at line 1 column 1"},
        {base + R"("filas": [["Numero"]]})", "invalid type: unit variant, expected newtype variant at line 1 column 62"},
        {base + R"("filas": [["Otro"]]})",
         "unknown variant `Otro`, expected one of `Vacia`, `Numero`, `Texto`, `Booleano` at line 1 column 60"},
        {base + R"("filas": [[{"Numero": "5"}]]})", "invalid type: string \"5\", expected f64 at line 1 column 68"},
        {base + R"("filas": [[{"Numero": true}]]})", "invalid type: boolean `true`, expected f64 at line 1 column 69"},
        {base + R"("filas": [[{"Numero": 1e999}]]})", "number out of range at line 1 column 70"},
        {base + R"("filas": [[{"Texto": "a", "Numero": 1}]]})", "expected value at line 1 column 67"},
        {base + R"("filas": [[5]]})", "expected value at line 1 column 55"},
        {base + R"("filas": [[{"Vacia": 0}]]})", "invalid type: integer `0`, expected unit at line 1 column 65"},
        {base + R"("filas": [{}]})", "invalid type: map, expected a sequence at line 1 column 53"},
        {base + R"("filas": [], "tipos_columnas": ["Fecha", "Numerico"]})",
         "unknown variant `Numerico`, expected one of `Automatico`, `Texto`, `Numero`, `Moneda`, `Porcentaje`, "
         "`Fecha`, `Booleano` at line 1 column 94"},
        {base + R"("filas": [], "tipos_columnas": [1]})", "expected value at line 1 column 76"},
        {base + R"("filas": [], "formulas_columna": {"x": "=1"}})",
         "invalid value: expected key to be a number in quotes at line 1 column 80"},
        {base + R"("filas": [], "formulas_columna": {" 1": "=1"}})",
         "invalid value: expected key to be a number in quotes at line 1 column 81"},
        {base + R"("filas": [], "formulas_columna": {"1x": "=1"}})",
         "invalid value: expected key to be a number in quotes at line 1 column 81"},
        {base + R"("filas": [], "formulas_columna": {"-1": "=1"}})",
         "invalid value: integer `-1`, expected usize at line 1 column 81"},
        {base + R"("filas": [], "formulas_celda": {"0:0": 1}})", "invalid type: integer `1`, expected a string at line 1 column 83"},
        {base + R"("filas": [], "simbolo_moneda": null})", "invalid type: null, expected a string at line 1 column 78"},
    };
    for (const auto& c : casos) {
        auto r = tabro::tabla_desde_json(c.texto);
        ASSERT_FALSE(r) << c.texto;
        EXPECT_EQ(r.error().texto(), c.mensaje) << c.texto;
    }
}

// Rows far shorter than the header stand for a table of empty cells many times larger than
// its text: refused where the table ends. Short rows within the rule, and the full rows the
// writer writes, read as they stand.
TEST(TablaJson, FilasCortasDesmedidas) {
    // Builds the text directly, since the test needs rows shorter than the header and control over
    // the size: headers c0, c1, ... and the same row text repeated, with a comma before all but
    // the first.
    const auto tabla = [](std::size_t columnas, std::size_t filas, std::string_view fila) {
        std::string s = R"({"nombre_archivo": "n", "encabezados": [)";
        for (std::size_t c = 0; c < columnas; ++c) s += (c ? ",\"c" : "\"c") + std::to_string(c) + "\"";
        s += R"(], "filas": [)";
        for (std::size_t f = 0; f < filas; ++f) (s += f ? "," : "") += fila;
        return s + "]}";
    };
    const std::string vacias = tabla(1000, 1000, "[]");
    auto r = tabro::tabla_desde_json(vacias);
    ASSERT_FALSE(r);
    // The document has 9943 bytes, so 9943 / 1024 + 1 gives 10 KB for a million cells. The column
    // equals the length of the text because the refusal comes at the last brace.
    EXPECT_EQ(r.error().texto(), "la tabla de 1000 filas y 1000 columnas tendría 1000000 celdas, casi todas vacías: "
                                 "demasiadas para un documento de " + std::to_string(vacias.size() / 1024 + 1) +
                                     " KB at line 1 column " + std::to_string(vacias.size()));
    // The same header with 300 short rows stands for 300000 cells and is still accepted.
    EXPECT_TRUE(tabro::tabla_desde_json(tabla(1000, 300, "[]")));
    TablaDatos llena;
    llena.nombre_archivo = "n";
    for (int c = 0; c < 300; ++c) llena.encabezados.push_back("c" + std::to_string(c));
    // Here the 90000 empty cells are really written out, so the text grows with the table and the
    // limit must not stop a saved table from opening again.
    for (int f = 0; f < 300; ++f) llena.filas.push_back(Fila(300));
    auto releida = tabro::tabla_desde_json(tabro::tabla_a_json(llena));
    ASSERT_TRUE(releida) << releida.error().texto();
    EXPECT_EQ(releida->filas, llena.filas);
}

TEST(TablaJson, TablaOpcional) {
    std::optional<TablaDatos> t = TablaDatos::nueva();
    // The value handed in already holds a table, so an empty result comes from reading null and
    // not from an empty start.
    auto r = json::leer_documento<std::optional<TablaDatos>>("null", tabro::deserializar_tabla_opcional, t);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->has_value());
    std::string s = json::escribir_documento([](json::Escritor& e) { tabro::serializar_tabla_opcional(std::nullopt, e); });
    EXPECT_EQ(s, "null");
}

}  // namespace
