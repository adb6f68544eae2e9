// The table writers: element names and escapes, the exact layouts, numbers in JSON and CSV,
// ragged rows, and the files judged by Python's csv and json modules and by xmllint.
#include "velto_ferzo_core/conversor.hpp"

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ferzo {
namespace {

using tabro::Fila;

// Rows are appended straight to filas, with no padding or trimming to the heading count, so a test
// can hand the writers rows shorter or longer than the headings.
TablaDatos tabla(std::string nombre, std::vector<std::string> encabezados, std::vector<Fila> filas) {
    TablaDatos t = crear_tabla(std::move(nombre), std::move(encabezados), 0, TipoColumna::Automatico, "$");
    for (Fila& f : filas) t.filas.push_back(std::move(f));
    return t;
}
ValorCelda N(double x) { return ValorCelda::numero(x); }
ValorCelda T(std::string_view s) { return ValorCelda::texto(s); }
ValorCelda B(bool b) { return ValorCelda::booleano(b); }
// An explicit empty cell, unlike a cell that is absent because its row is short; the tests below
// use both and expect the same kind of output from them.
ValorCelda V() { return ValorCelda::vacia(); }

TEST(Escritores, NombresDeElementoYEscapes) {
    // Spaces, dots and tabs become underscores, while ñ, ¿ and ? are dropped, so "Año" gives "Ao".
    // A result that is empty or starts with a digit or hyphen gets the prefix "col_", since an XML
    // name can't start that way; a leading underscore is left alone.
    const std::pair<std::string_view, std::string_view> nombres[] = {
        {"Precio unitario", "Precio_unitario"}, {"Año", "Ao"}, {"2024", "col_2024"}, {"-x", "col_-x"},
        {"ñ¿?", "col_"}, {"Cliente", "Cliente"}, {"a.b\tc", "a_b_c"}, {"", "col_"}, {"_x-1", "_x-1"},
    };
    for (const auto& [encabezado, nombre] : nombres) EXPECT_EQ(nombre_elemento_xml(encabezado), nombre) << encabezado;
    // The final "&amp;" in the input becomes "&amp;amp;": escaping does not look for text that is
    // already escaped, so applying it twice changes the data.
    EXPECT_EQ(escapar_xml("a&b<c>\"d'&amp;"), "a&amp;b&lt;c&gt;&quot;d&apos;&amp;amp;");
}

TEST(Escritores, Xml) {
    // One full row, one with a single cell and one with a cell too many. Missing cells must come
    // out as empty elements, and "sobra", which has no heading, must not appear.
    const TablaDatos t = tabla("Ventas & más", {"Cliente", "Precio unitario", "Año"},
                               {{T("<a'"), N(3), B(true)}, {N(2.5)}, {V(), V(), V(), T("sobra")}});
    // The nombre attribute appears only where the element name differs from the heading, so
    // Cliente has none.
    EXPECT_EQ(texto_tabla_xml(t), R"(<?xml version="1.0" encoding="UTF-8"?>
<tabla nombre="Ventas &amp; más">
  <fila>
    <Cliente>&lt;a&apos;</Cliente>
    <Precio_unitario nombre="Precio unitario">3</Precio_unitario>
    <Ao nombre="Año">Verdadero</Ao>
  </fila>
  <fila>
    <Cliente>2.5</Cliente>
    <Precio_unitario nombre="Precio unitario"></Precio_unitario>
    <Ao nombre="Año"></Ao>
  </fila>
  <fila>
    <Cliente></Cliente>
    <Precio_unitario nombre="Precio unitario"></Precio_unitario>
    <Ao nombre="Año"></Ao>
  </fila>
</tabla>
)");
    const ::prueba::CarpetaPrueba carpeta;
    ASSERT_TRUE(exportar_tabla_xml(t, carpeta / "t.xml"));
    // The check with the outside parser runs only where xmllint is installed; the exact text above
    // is compared in any case.
    if (::prueba::hay_programa("xmllint")) {
        const auto r = ::prueba::ejecutar({"xmllint", "--noout", (carpeta / "t.xml").string()});
        EXPECT_EQ(r.codigo, 0) << r.texto;
    }
    // What the connector writes it reads back.
    auto leida = tabla_desde_xml(::prueba::leer_archivo(carpeta / "t.xml"), "t");
    ASSERT_TRUE(leida) << leida.error();
    // The original headings come back from the nombre attributes, "Año" rather than "Ao", and in
    // sorted order here, not in the order they were written.
    EXPECT_EQ(leida->encabezados, (std::vector<std::string>{"Año", "Cliente", "Precio unitario"}));
}

TEST(Escritores, JsonYJsonLines) {
    // "alfa" is there twice to fix the duplicate rule: the last column wins, so row one keeps 0.1
    // and loses the text. Keys come out in byte order, capitals before lower case. The numbers sit
    // around the switch to exponents: 1e20 is written out in full but 1e21 is not, and -0.00001
    // stays decimal while 1.5e-7 does not.
    const TablaDatos t = tabla("t", {"Zeta", "alfa", "Beta", "alfa"},
                               {{N(3), T("x\"\n"), B(false), N(0.1)},
                                {N(1e21), V(), N(1.5e-7)},
                                {N(1e20), N(std::numeric_limits<double>::infinity()), N(-0.00001), N(NAN)}});
    EXPECT_EQ(texto_tabla_json(t), R"([
  {
    "Beta": false,
    "Zeta": 3.0,
    "alfa": 0.1
  },
  {
    "Beta": 1.5e-7,
    "Zeta": 1e21,
    "alfa": null
  },
  {
    "Beta": -0.00001,
    "Zeta": 100000000000000000000.0,
    "alfa": "NaN"
  }
])");
    // There is no newline after the last object; the Python check below splits on newlines and
    // would fail to parse an empty last piece.
    EXPECT_EQ(texto_tabla_jsonl(t), "{\"Beta\":false,\"Zeta\":3.0,\"alfa\":0.1}\n"
                                    "{\"Beta\":1.5e-7,\"Zeta\":1e21,\"alfa\":null}\n"
                                    "{\"Beta\":-0.00001,\"Zeta\":100000000000000000000.0,\"alfa\":\"NaN\"}");
    const TablaDatos sin_filas = tabla("v", {"a"}, {});
    EXPECT_EQ(texto_tabla_json(sin_filas), "[]");
    EXPECT_EQ(texto_tabla_jsonl(sin_filas), "");
    // With no columns at all, a row still counts and gives an empty object.
    TablaDatos sin_columnas;
    sin_columnas.filas.push_back(Fila{});
    EXPECT_EQ(texto_tabla_json(sin_columnas), "[\n  {}\n]");

    // Python reads both files back to the same values.
    const ::prueba::CarpetaPrueba carpeta;
    ASSERT_TRUE(exportar_tabla_json(t, carpeta / "t.json"));
    ASSERT_TRUE(exportar_tabla_jsonl(t, carpeta / "t.jsonl"));
    const auto r = ::prueba::python(carpeta, R"(import json, sys
filas = json.load(open(sys.argv[1], encoding='utf-8'))
lineas = [json.loads(l) for l in open(sys.argv[2], encoding='utf-8').read().split('\n')]
assert filas == lineas, (filas, lineas)
assert filas[0] == {'Beta': False, 'Zeta': 3.0, 'alfa': 0.1}
assert filas[1] == {'Beta': 1.5e-7, 'Zeta': 1e21, 'alfa': None}
assert filas[2]['Zeta'] == 1e20 and filas[2]['alfa'] == 'NaN'
)", {(carpeta / "t.json").string(), (carpeta / "t.jsonl").string()});
    EXPECT_EQ(r.codigo, 0) << r.texto;
    // Infinity is checked on the cell itself because in the table above the second "alfa"
    // overwrites it. JSON has no literal for it, so it becomes a string.
    EXPECT_EQ(celda_a_json(N(std::numeric_limits<double>::infinity())).v, tabro::json::ValorJson{std::string("inf")}.v);
    EXPECT_TRUE(celda_a_json(V()).es_nulo());
}

TEST(Escritores, CsvConFilasIrregulares) {
    const ::prueba::CarpetaPrueba carpeta;
    const TablaDatos t = tabla("t", {"a", "b,c"}, {{N(3), B(true)}, {T("di \"x\""), B(false), T("sobra")}, {T("y")}});
    ASSERT_TRUE(exportar_tabla_csv(t, carpeta / "t.csv"));
    // The short row is padded to "y," and the extra cell is dropped, so each line has two fields.
    // Inner quotes are doubled, and a comma forces quotes around the heading.
    EXPECT_EQ(::prueba::leer_archivo(carpeta / "t.csv"),
              "a,\"b,c\"\n3,Verdadero\n\"di \"\"x\"\"\",Falso\ny,\n");
    const auto r = ::prueba::python(carpeta, R"(import csv, sys
filas = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline='')))
assert filas == [['a', 'b,c'], ['3', 'Verdadero'], ['di "x"', 'Falso'], ['y', '']], filas
)", {(carpeta / "t.csv").string()});
    EXPECT_EQ(r.codigo, 0) << r.texto;
    // A lone empty cell is written as a quoted empty string, because a blank line would be read by
    // Python's csv module as a row with no fields.
    ASSERT_TRUE(exportar_tabla_csv(tabla("u", {"solo"}, {{V()}}), carpeta / "u.csv"));
    EXPECT_EQ(::prueba::leer_archivo(carpeta / "u.csv"), "solo\n\"\"\n");
}

TEST(Escritores, FallosSinArchivoAMedias) {
    const ::prueba::CarpetaPrueba carpeta;
    const TablaDatos t = tabla("t", {"a"}, {{N(1)}});
    // The folder "no" is never created, so each export below fails on its path.
    const auto sin_carpeta = carpeta / "no" / "t";
    EXPECT_EQ(exportar_tabla_xml(t, sin_carpeta).error(),
              "Error escribiendo XML '" + sin_carpeta.string() + "': No existe el archivo o la carpeta (No such file or directory, os error 2)");
    EXPECT_EQ(exportar_tabla_json(t, sin_carpeta).error(),
              "Error escribiendo JSON '" + sin_carpeta.string() + "': No existe el archivo o la carpeta (No such file or directory, os error 2)");
    EXPECT_EQ(exportar_tabla_jsonl(t, sin_carpeta).error(),
              "Error escribiendo JSONL '" + sin_carpeta.string() + "': No existe el archivo o la carpeta (No such file or directory, os error 2)");
    // The CSV writer's error carries a type, so the kind is compared here rather than the message.
    EXPECT_EQ(exportar_tabla_csv(t, sin_carpeta).error().tipo, ErrorTabla::Tipo::Io);
    // A folder in the way: the write fails and the folder is left as it was.
    std::filesystem::create_directory(carpeta / "ocupado.json");
    EXPECT_FALSE(exportar_tabla_json(t, carpeta / "ocupado.json"));
    EXPECT_TRUE(std::filesystem::is_directory(carpeta / "ocupado.json"));
    // Exactly one entry, the folder itself, shows that none of the failed exports left a partial
    // or temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(carpeta.ruta()), {}), 1);
}

}  // namespace
}  // namespace ferzo
