/*
 * Exercises cargar_tabla_archivo from bytes on disk to the loaded table. The tests write files
 * into a temporary folder, or take stored workbooks, load them by path and compare the name,
 * headers, rows, column types or error text. The extension selects one of three routes, first
 * checked alone through tipo_archivo_tabla: delimited text, .vtbr project or workbook. A load
 * yields either a table or a message, so success is asserted before the table is dereferenced.
 */
#include "velto_cotra_core/carga.hpp"

#include "carpeta_temporal.hpp"
#include "celdas_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "tablas_prueba.hpp"
#include "xlsb_prueba.hpp"

#include "tabro_core/proyecto.hpp"
#include "tabro_core/xlsx.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace cotra;
using prueba::N;
using prueba::X;
using prueba::V;
using prueba::filas_de;

namespace {

// Puts a zero high byte after each input byte, which is UTF-16LE only while the input is ASCII:
// "a," becomes 61 00 2C 00. No byte order mark is added, so the caller prepends FF FE.
std::string utf16le(std::string_view ascii) {
    std::string r;
    for (char c : ascii) {
        r += c;
        // This must be a char: the string literal "\0" would be taken as an empty C string and
        // append nothing.
        r += '\0';
    }
    return r;
}

}  // namespace

TEST(CargaTabla, TipoPorExtension) {
    struct Caso {
        std::string ruta;
        TipoArchivoTabla tipo;
    };
    using T = TipoArchivoTabla;
    // Case is ignored and just the last path component counts, so dir.xlsx/a.csv is delimited. A
    // name that is nothing but ".xlsx" has no extension. Anything unrecognised, even .pdf or .zip,
    // falls to the delimited route instead of being refused.
    const Caso casos[] = {
        {"DATOS.XLSX", T::Libro},      {"a.xls", T::Libro},         {"a.Ods", T::Libro},     {"a.xlsm", T::Libro},
        {"a.vtbr", T::Proyecto},       {"a.VTBR", T::Proyecto},     {"a.xlsb", T::Libro},    {"a.xla", T::Delimitado},
        {"a.xlam", T::Delimitado},     {".xlsx", T::Delimitado},    {"sin", T::Delimitado},  {"a.tsv", T::Delimitado},
        {"dir.xlsx/a.csv", T::Delimitado}, {"a.JSON", T::Delimitado},
        {"a.txt", T::Delimitado},      {"a.jsonl", T::Delimitado},  {"a.ndjson", T::Delimitado}, {"a.XML", T::Delimitado},
        {"a.pdf", T::Delimitado},      {"a.zip", T::Delimitado},    {"a.CSV", T::Delimitado},
    };
    for (const Caso& c : casos) EXPECT_EQ(tipo_archivo_tabla(c.ruta), c.tipo) << c.ruta;
}

TEST(CargaTabla, TextoDelimitado) {
    struct Caso {
        std::string nombre;
        // Written to disk unchanged, so encodings are spelled as escapes. A hex escape swallows
        // any hex digits after it: "\xBFid" works because i is not one, while a header starting
        // with a to f would need a split literal.
        std::string bytes;
        std::vector<std::string> encabezados;
        std::vector<tabro::Fila> filas;
    };
    // In pyc.csv the semicolon separates, so "1,5" stays text; "007" stays text too, yet -007
    // becomes the number -7, and a cell of spaces is empty. In mixto.csv, with one of each
    // separator in the header, the comma wins. Rows take the header's width: in desigual.csv "1"
    // is padded with two empty cells, the 4 of "1,2,3,4" is dropped, and ",,” remains as an empty
    // row. Blank lines are skipped outside quotes, while a line break inside quotes is kept.
    const Caso casos[] = {
        {"w1252.csv", "A\xF1o,x\n2024,1\n", {"Año", "x"}, {{N(2024), N(1)}}},
        {"utf16.csv", "\xFF\xFE" + utf16le("a,b\r\n1,z\r\n"), {"a", "b"}, {{N(1), X("z")}}},
        {"bom.csv", "\xEF\xBB\xBFid,v\n1,2\n", {"id", "v"}, {{N(1), N(2)}}},
        {"mixto.csv", "a;b,c\n1,2\n", {"a;b", "c"}, {{N(1), N(2)}}},
        {"pyc.csv", "x;y;z;w;s\n1,5;007;0.50;-007;   \n", {"x", "y", "z", "w", "s"},
         {{X("1,5"), X("007"), N(0.5), N(-7), V()}}},
        {"desigual.csv", "a,b,c\n1\n1,2,3,4\n,,\n", {"a", "b", "c"},
         {{N(1), V(), V()}, {N(1), N(2), N(3)}, {V(), V(), V()}}},
        {"solo_encabezado.csv", " a ,,a\n", {"a", "", "a"}, {}},
        {"vacio.csv", "", {}, {}},
        {"lineas.csv", "\n\n", {}, {}},
        {"comillas.csv", "\nk,v\n\n\"1,5\",\"dos\nlineas\"\n", {"k", "v"}, {{X("1,5"), X("dos\nlineas")}}},
        {"datos.tsv", "a,b\n1,2\n", {"a", "b"}, {{N(1), N(2)}}},
        {"tab.csv", "a\tb\n1\t2\n", {"a", "b"}, {{N(1), N(2)}}},
        {".xlsx", "a\n1\n", {"a"}, {{N(1)}}},
    };
    prueba::CarpetaPrueba carpeta;
    for (const Caso& c : casos) {
        const auto ruta = carpeta.escribir(c.nombre, c.bytes);
        auto d = cargar_tabla_archivo(ruta);
        ASSERT_TRUE(d) << c.nombre << ": " << d.error();
        EXPECT_EQ(d->nombre_archivo, c.nombre);
        EXPECT_EQ(d->encabezados, c.encabezados) << c.nombre;
        EXPECT_EQ(filas_de(*d), c.filas) << c.nombre;
        // One automatic type per header, hence an empty list for a file with no headers.
        EXPECT_EQ(d->tipos_columnas, std::vector<tabro::TipoColumna>(c.encabezados.size(), tabro::TipoColumna::Automatico));
        EXPECT_EQ(d->simbolo_moneda, "$");
    }
}

TEST(CargaTabla, Errores) {
    prueba::CarpetaPrueba carpeta;
    // This project does have a table, so the version is the one thing that can make it fail;
    // sin_tabla is the reverse case.
    tabro::ProyectoVtbr dos;
    dos.version = 2;
    dos.tabla = prueba::tabla("t", {"a"}, {});
    tabro::ProyectoVtbr sin_tabla;
    struct Caso {
        std::string nombre;
        std::string bytes;
        std::string error;  // prefix of the message
    };
    // The workbook cases hold valid CSV text, which shows that the extension decides and there is
    // no fallback to the delimited reader. For the lower-case names just the prefix is pinned, as
    // the rest is the reader's own wording.
    const Caso casos[] = {
        {"x.XLSX", "a,b\n1,2\n", "Error al procesar archivo Excel: Cannot detect file format"},
        {"x.xlsx", "a,b\n1,2\n", "Error al procesar archivo Excel: "},
        {"x.XLSB", "a,b\n1,2\n", "Error al procesar archivo Excel: Cannot detect file format"},
        {"x.xlsb", "a,b\n1,2\n", "Error al procesar archivo Excel: "},
        {"v2.vtbr", *dos.serializar(), "Versión de formato incompatible: se encontró v2 y la máxima soportada es v1"},
        {"sin.vtbr", *sin_tabla.serializar(), "El proyecto .vtbr no contiene una tabla activa."},
        {"roto.vtbr", "{", "Error al procesar JSON: EOF while parsing"},
    };
    for (const Caso& c : casos) {
        auto d = cargar_tabla_archivo(carpeta.escribir(c.nombre, c.bytes));
        ASSERT_FALSE(d) << c.nombre;
        EXPECT_TRUE(d.error().starts_with(c.error)) << c.nombre << ": " << d.error();
    }
    // Reuses the file the loop wrote, this time comparing the whole message and not its beginning.
    EXPECT_EQ(cargar_tabla_archivo(carpeta / "sin.vtbr").error(), "El proyecto .vtbr no contiene una tabla activa.");
    // A missing file is named, whatever its kind: either side, or either argument of the
    // command line, may be the one that is missing.
    const std::string no_existe = "No existe el archivo o la carpeta (No such file or directory, os error 2)";
    // Upper-case FALTA.XLSX belongs to this group and reports the plain input/output error;
    // lower-case falta.xlsx, below, gets the workbook prefix instead.
    for (const char* falta : {"falta.csv", "falta.vtbr", "falta.txt", "FALTA.XLSX"}) {
        const auto ruta = carpeta / falta;
        auto d = cargar_tabla_archivo(ruta);
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error(), "Error de entrada/salida: '" + ruta.string() + "': " + no_existe) << falta;
    }
    // A workbook's reader names it itself.
    auto libro = cargar_tabla_archivo(carpeta / "falta.xlsx");
    ASSERT_FALSE(libro);
    EXPECT_TRUE(libro.error().starts_with("Error al procesar archivo Excel: ")) << libro.error();
    EXPECT_NE(libro.error().find((carpeta / "falta.xlsx").string()), std::string::npos) << libro.error();
}

TEST(CargaTabla, ProyectoDaSuTablaPrincipal) {
    tabro::ProyectoVtbr p;
    // The name stored inside the project wins over the file name proyecto.VTBR, and the linked
    // table pushed below must not replace this one.
    p.tabla = prueba::tabla("principal.csv", {"a", "b"}, {{N(1), X("x")}});
    // A blank symbol does not survive loading: it comes back as "$".
    p.tabla->simbolo_moneda = " ";
    p.tablas_enlazadas.push_back({"otra", std::nullopt, prueba::tabla("otra", {"z"}, {{N(9)}})});
    prueba::CarpetaPrueba carpeta;
    auto d = cargar_tabla_archivo(carpeta.escribir("proyecto.VTBR", *p.serializar()));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->nombre_archivo, "principal.csv");
    EXPECT_EQ(d->encabezados, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d->tipos_columnas.size(), 2u);
    EXPECT_EQ(d->simbolo_moneda, "$");
}

TEST(CargaTabla, LibroTomaElNombreDelArchivo) {
    // Unlike a project, a workbook takes the name of its file, so this stored name must not
    // reappear. The text "007" and the empty cell check that the round trip keeps both leading
    // zeros and gaps.
    auto original = prueba::tabla("hoja_con_otro_nombre.csv", {"SKU", "Costo"}, {{X("007"), N(1.5)}, {X("b"), V()}});
    auto bytes = tabro::guardar_tabla_xlsx(original);
    ASSERT_TRUE(bytes) << bytes.error().mensaje();
    prueba::CarpetaPrueba carpeta;
    for (const char* nombre : {"libro.xlsx", "LIBRO.XLSX"}) {
        auto d = cargar_tabla_archivo(carpeta.escribir(nombre, *bytes));
        ASSERT_TRUE(d) << nombre << ": " << d.error();
        EXPECT_EQ(d->nombre_archivo, nombre);
        EXPECT_EQ(d->encabezados, original.encabezados);
        EXPECT_EQ(filas_de(*d), filas_de(original));
    }
}

// One book LibreOffice saved as xlsx, ods and xls (the workbook fixtures beside tabro_core's
// tests, made by its generar.py): each format loads to the same table, with the first
// sheet's cached values, dates as their text and a numeric header as its text.
TEST(CargaTabla, LibrosDeLibreOfficeDanLaMismaTabla) {
    const std::filesystem::path libros = std::filesystem::path(VELTO_SOURCE_DIR) / "tabro_core/tests/data/libros";
    // The xlsx result is checked against literal values first, then serves as the reference for
    // ods and xls.
    auto xlsx = cargar_tabla_archivo(libros / "libreoffice.xlsx");
    ASSERT_TRUE(xlsx) << xlsx.error();
    EXPECT_EQ(xlsx->encabezados,
              (std::vector<std::string>{"Nombre", "Cantidad", "Fecha", "Activo", "Doble", "Columna 6", "2024"}));
    ASSERT_EQ(xlsx->filas.size(), 3u);
    EXPECT_EQ(xlsx->celda(0, 0), X("Ana"));
    EXPECT_EQ(xlsx->celda(0, 2), X("2024-01-31"));
    EXPECT_EQ(xlsx->celda(0, 6), X("0042"));
    for (const char* formato : {"ods", "xls"}) {
        auto d = cargar_tabla_archivo(libros / ("libreoffice." + std::string(formato)));
        ASSERT_TRUE(d) << formato << ": " << d.error();
        EXPECT_EQ(d->encabezados, xlsx->encabezados) << formato;
        EXPECT_EQ(filas_de(*d), filas_de(*xlsx)) << formato;
    }
}

// The same from a CSV converted here, when LibreOffice is installed (also how such books
// are made again).
TEST(CargaTabla, LibrosRecienConvertidosPorLibreOffice) {
    if (!prueba::hay_programa("soffice")) GTEST_SKIP() << "LibreOffice (soffice) no está instalado";
    prueba::CarpetaPrueba carpeta;
    const auto csv = carpeta.escribir("datos.csv", "SKU,Producto,Costo\nA1,Válvula,620\nB2,Sensor,78.5\n");
    // The delimited reader supplies the expected table, so headers and rows must agree across both
    // routes.
    auto esperada = cargar_tabla_archivo(csv);
    ASSERT_TRUE(esperada) << esperada.error();
    for (const char* formato : {"xlsx", "ods", "xls"}) {
        // The text import filter is told the file is UTF-8 (76), comma-separated (44) and
        // quoted with " (34); without it LibreOffice reads it in its own default charset.
        const auto r = prueba::convertir_con_libreoffice(csv, formato, carpeta.ruta(), "CSV:44,34,76,1");
        ASSERT_EQ(r.codigo, 0) << r.texto;
        auto d = cargar_tabla_archivo(carpeta / ("datos." + std::string(formato)));
        ASSERT_TRUE(d) << formato << ": " << d.error();
        EXPECT_EQ(d->encabezados, esperada->encabezados) << formato;
        EXPECT_EQ(filas_de(*d), filas_de(*esperada)) << formato;
    }
}

// A binary workbook is one side like any other book (it once went to the delimited reader).
TEST(CargaTabla, LibroBinario) {
    using Xb = ::prueba::Xlsb;
    // Records 129 and 145 open the sheet and 146 and 130 close it in mirrored order, with the rows
    // between them.
    std::string hoja = Xb::registro(129, "") + Xb::registro(145, "");
    // Each row record comes before its cells, and the first argument of celda is the column.
    // Record 6 carries text and record 5 a 64-bit number, so "007" is stored as text and keeps its
    // zeros.
    hoja += Xb::fila(0) + Xb::registro(6, Xb::celda(0, 0) + Xb::texto(u"SKU")) + Xb::registro(6, Xb::celda(1, 0) + Xb::texto(u"Costo"));
    hoja += Xb::fila(1) + Xb::registro(6, Xb::celda(0, 0) + Xb::texto(u"007")) + Xb::registro(5, Xb::celda(1, 0) + Xb::f64(1.5));
    hoja += Xb::registro(146, "") + Xb::registro(130, "");
    prueba::CarpetaPrueba carpeta;
    for (const char* nombre : {"libro.xlsb", "LIBRO.XLSB"}) {
        Xb::empaquetar(carpeta / nombre, Xb::partes(hoja));
        auto d = cargar_tabla_archivo(carpeta / nombre);
        ASSERT_TRUE(d) << nombre << ": " << d.error();
        EXPECT_EQ(d->nombre_archivo, nombre);
        EXPECT_EQ(d->encabezados, (std::vector<std::string>{"SKU", "Costo"}));
        EXPECT_EQ(filas_de(*d), (std::vector<tabro::Fila>{{X("007"), N(1.5)}}));
    }
}
