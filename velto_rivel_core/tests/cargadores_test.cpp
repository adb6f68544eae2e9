// The input loaders of unattended runs: table names, text encodings, separator modes,
// records of any length, and workbooks by their extension, judged against LibreOffice,
// openpyxl and Python's csv where those are installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "carpeta_temporal.hpp"
#include "celdas_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "tablas_prueba.hpp"
#include "velto_rivel_core/cargadores.hpp"

namespace rivel {
namespace {

namespace fs = std::filesystem;
using prueba::filas_de;
using prueba::N;
using prueba::V;
using prueba::X;
using tabro::ErrorTabla;

// The sample workbooks are only read from here. A test that needs one under another name copies
// its bytes into its own temporary folder and loads the copy.
const fs::path kLibros = fs::path(VELTO_SOURCE_DIR) / "tabro_core/tests/data/libros";

// Loads a delimited file for the tests that expect success. A failed load is recorded with EXPECT,
// since ASSERT cannot be used in a function that returns a value, and an empty table comes back so
// that the caller's comparisons can go on without touching an error result.
tabro::TablaDatos delimitada(const fs::path& ruta, std::uint8_t modo = kSeparadorAutomatico) {
    auto t = cargar_tabla_delimitada(ruta, modo);
    EXPECT_TRUE(t) << ruta << ": " << (t ? "" : t.error().mensaje());
    return t ? std::move(*t) : tabro::TablaDatos{};
}

// A text in UTF-8 turned into another encoding by iconv.
std::string con_iconv(const prueba::CarpetaPrueba& carpeta, std::string_view texto, std::string_view codificacion) {
    // Every call writes the same two file names, so a second conversion in the same folder
    // overwrites the first. That is harmless because the converted bytes are returned as a string
    // before the next call can start.
    const fs::path fuente = carpeta.escribir("fuente_utf8.txt", texto);
    const fs::path destino = carpeta / "convertido.bin";
    // A shell is needed for the redirection into the target file. Both paths are quoted for it,
    // but the encoding goes in as it stands, so callers must pass a plain name such as CP1252.
    const auto s = prueba::ejecutar_shell("iconv -f UTF-8 -t " + std::string(codificacion) + " " +
                                          prueba::citar_shell(fuente.string()) + " > " +
                                          prueba::citar_shell(destino.string()));
    EXPECT_EQ(s.codigo, 0) << s.texto;
    return prueba::leer_archivo(destino);
}

TEST(CargarTablaDelimitada, NombreDeLaTablaConExtension) {
    prueba::CarpetaPrueba carpeta;
    const tabro::TablaDatos t = delimitada(carpeta.escribir("ventas.csv", "a,b\n1,2\n"));
    EXPECT_EQ(t.nombre_archivo, "ventas.csv");
    // The parentheses build two elements of the same value, one type per column. Both columns stay
    // Automatico here although their cells hold 1 and 2.
    EXPECT_EQ(t.tipos_columnas, std::vector<tabro::TipoColumna>(2, tabro::TipoColumna::Automatico));
    EXPECT_EQ(t.simbolo_moneda, "$");
    EXPECT_TRUE(t.formulas_columna.empty());
    EXPECT_TRUE(t.formulas_celda.empty());
    // A name that is not text.
    EXPECT_EQ(delimitada(carpeta.escribir("ventas\xFF.csv", "a\n1\n")).nombre_archivo, "Sin nombre");

    // Workbooks take their name by the same rule as text files: the last part of the path, with
    // its extension.
    auto libro = cargar_tabla_libro(kLibros / "libreoffice.xlsx", std::nullopt);
    ASSERT_TRUE(libro) << libro.error().mensaje();
    EXPECT_EQ(libro->nombre_archivo, "libreoffice.xlsx");
}

// A spreadsheet program's windows-1252 file and a UTF-8 one with its byte-order mark give
// the same accented headers; so does UTF-16 with its mark.
TEST(CargarTablaDelimitada, Codificaciones) {
    if (!prueba::hay_programa("iconv")) GTEST_SKIP() << "iconv no está instalado";
    prueba::CarpetaPrueba carpeta;
    // The euro sign tells windows-1252 from Latin-1, which has no such character, so a loader that
    // mixed the two up would fail on the second line. The semicolons also have to be detected as
    // the separator in each encoding.
    const std::string texto = "Año;Descripción;Teléfono\n2024;Café €;5\n";
    struct Caso {
        const char* nombre;
        std::string bytes;
    };
    // The UTF-16 case gets its mark by hand, because iconv writes none when the byte order is part
    // of the encoding's name. The windows-1252 case has no mark at all, so there the loader has
    // only the bytes to go by.
    const std::vector<Caso> casos = {
        {"cp1252.csv", con_iconv(carpeta, texto, "CP1252")},
        {"bom.csv", "\xEF\xBB\xBF" + texto},
        {"utf16.csv", "\xFF\xFE" + con_iconv(carpeta, texto, "UTF-16LE")},
    };
    for (const Caso& c : casos) {
        // Guards the case itself: if the conversion had handed back the plain UTF-8 text, the load
        // would succeed and prove nothing about encodings.
        ASSERT_NE(c.bytes, texto) << c.nombre;
        const tabro::TablaDatos t = delimitada(carpeta.escribir(c.nombre, c.bytes));
        EXPECT_EQ(t.encabezados, (std::vector<std::string>{"Año", "Descripción", "Teléfono"})) << c.nombre;
        EXPECT_EQ(filas_de(t), (std::vector<tabro::Fila>{{N(2024), X("Café €"), N(5)}})) << c.nombre;
    }
}

TEST(CargarTablaDelimitada, ModosDeSeparador) {
    prueba::CarpetaPrueba carpeta;
    const fs::path comas = carpeta.escribir("comas.csv", "a,b;c\n1,2;3\n");
    const fs::path puntos = carpeta.escribir("puntos.csv", "a;b;c\n1;2;3\n");
    const fs::path tabs = carpeta.escribir("tabs.tsv", "a\tb\tc,d\n1\t2\t3,4\n");
    struct Caso {
        fs::path ruta;
        std::uint8_t modo;
        std::vector<std::string> encabezados;
    };
    // Mode 1 splits at commas, 2 at semicolons and 3 at tabs, whatever else the line holds:
    // "a,b;c" gives "a" and "b;c" under 1, but "a,b" and "c" under 2. Mode 0 detects the
    // separator, and for tabs.tsv the two tabs win over the single comma. The value 200 gives the
    // same headers for puntos.csv as 0 does.
    const std::vector<Caso> casos = {
        {comas, 1, {"a", "b;c"}},
        {comas, 2, {"a,b", "c"}},
        {comas, 3, {"a,b;c"}},  // one column per line
        {puntos, 0, {"a", "b", "c"}},
        {puntos, 200, {"a", "b", "c"}},
        {tabs, 3, {"a", "b", "c,d"}},
        {tabs, 0, {"a", "b", "c,d"}},
        {tabs, 1, {"a\tb\tc", "d"}},
    };
    // The mode is turned into an int for the message because a std::uint8_t would be printed as a
    // character.
    for (const Caso& c : casos)
        EXPECT_EQ(delimitada(c.ruta, c.modo).encabezados, c.encabezados) << c.ruta << " modo " << int(c.modo);
}

TEST(CargarTablaDelimitada, RegistrosCortosYLargosYCampos) {
    prueba::CarpetaPrueba carpeta;
    // The header fixes the width at three columns, and the records below it are shorter, longer,
    // blank or spread over two lines. Doubled quotes inside a quoted field stand for one quote,
    // and the comma between them is part of the field.
    const tabro::TablaDatos t = delimitada(carpeta.escribir(
        "r.csv", " x , ,\"z,\"\"q\"\"\"\n 12.5 ,,\" abc \"\n1\n\n1,2,3,4,5\n\"dos\nlíneas\",0042,-0\n"));
    EXPECT_EQ(t.encabezados, (std::vector<std::string>{"x", "", "z,\"q\""}));
    // The lone "1" is filled up with empty cells, the blank line gives no row, and "1,2,3,4,5"
    // loses its last two fields. Spaces are trimmed even inside quotes, as " abc " shows. "0042"
    // stays text, which keeps its leading zeros, while "-0" is read as a number.
    EXPECT_EQ(filas_de(t), (std::vector<tabro::Fila>{
                               {N(12.5), V(), X("abc")},
                               {N(1), V(), V()},
                               {N(1), N(2), N(3)},
                               {X("dos\nlíneas"), X("0042"), N(-0.0)},
                           }));
}

TEST(CargarTablaDelimitada, SoloEncabezadoOVacio) {
    prueba::CarpetaPrueba carpeta;
    // The line ends in CR LF, so this also checks that no carriage return is left on the last
    // header, "c".
    const tabro::TablaDatos solo = delimitada(carpeta.escribir("solo.csv", "a,b,c\r\n"));
    EXPECT_EQ(solo.encabezados, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(solo.filas.size(), 0u);
    // An empty file is a successful load of a table without columns, not an error; delimitada
    // would record a failure otherwise.
    const tabro::TablaDatos vacio = delimitada(carpeta.escribir("vacio.csv", ""));
    EXPECT_EQ(vacio.columnas(), 0u);
    EXPECT_EQ(vacio.filas.size(), 0u);
}

TEST(CargarTablaDelimitada, ArchivoQueNoSeLee) {
    prueba::CarpetaPrueba carpeta;
    // Two ways of not being readable: a path that does not exist, and one that exists but is a
    // folder. Both must end as an Io error and not as an empty table, which is what an empty file
    // gives.
    for (const fs::path& ruta : {carpeta / "no_existe.csv", carpeta.ruta()}) {
        auto t = cargar_tabla_delimitada(ruta, 0);
        ASSERT_FALSE(t) << ruta;
        EXPECT_EQ(t.error().tipo, ErrorTabla::Tipo::Io) << ruta;
        EXPECT_TRUE(t.error().mensaje().starts_with("Error de entrada/salida: ")) << t.error().mensaje();
    }
}

// The reader is told by the extension as written; under any other name every reader is
// tried, and a file none of them opens is one whose format cannot be detected.
TEST(CargarTablaLibro, PorExtension) {
    prueba::CarpetaPrueba carpeta;
    const std::string xlsx = prueba::leer_archivo(kLibros / "libreoffice.xlsx");
    auto minuscula = cargar_tabla_libro(carpeta.escribir("libro.xlsx", xlsx), std::nullopt);
    // The same bytes under an upper-case extension, which is not matched as written, so this copy
    // is opened by trying the readers. Headers and cells must not depend on which way was taken.
    auto mayuscula = cargar_tabla_libro(carpeta.escribir("LIBRO.XLSX", xlsx), std::nullopt);
    ASSERT_TRUE(minuscula && mayuscula);
    EXPECT_EQ(mayuscula->nombre_archivo, "LIBRO.XLSX");
    EXPECT_EQ(mayuscula->encabezados, minuscula->encabezados);
    EXPECT_EQ(filas_de(*mayuscula), filas_de(*minuscula));

    struct Caso {
        const char* nombre;
        std::string_view bytes;
        // True when the detail must be exactly the text for an undetected format, false when it
        // must be something else. The check below compares the two booleans, so a wrong text fails
        // in either direction.
        bool formato_desconocido;
    };
    // The same plain text fails in two ways: as texto.xlsx it goes to the reader its extension
    // names and fails with that reader's message, while as texto.XLSX all readers refuse it and
    // the format counts as unknown.
    const std::vector<Caso> casos = {
        {"texto.xlsx", "a,b\n1,2\n", false},  // the Office Open XML reader's own words
        {"texto.ods", "a,b\n1,2\n", false},
        {"texto.XLSX", "a,b\n1,2\n", true},
        {"texto.txt", "a,b\n1,2\n", true},
        {"sin_extension", "a,b\n1,2\n", true},
        {"roto.Xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 roto", true},
    };
    for (const Caso& c : casos) {
        auto t = cargar_tabla_libro(carpeta.escribir(c.nombre, c.bytes), std::nullopt);
        ASSERT_FALSE(t) << c.nombre;
        EXPECT_EQ(t.error().tipo, ErrorTabla::Tipo::Excel) << c.nombre;
        EXPECT_TRUE(t.error().mensaje().starts_with("Error al procesar archivo Excel: ")) << t.error().mensaje();
        EXPECT_EQ(t.error().detalle == "Cannot detect file format", c.formato_desconocido)
            << c.nombre << ": " << t.error().detalle;
    }
}

TEST(CargarTablaLibro, Hojas) {
    // The first sheet, though a later one holds more.
    auto primera = cargar_tabla_libro(kLibros / "openpyxl.xlsx", std::nullopt);
    ASSERT_TRUE(primera) << primera.error().mensaje();
    EXPECT_EQ(primera->filas.size(), 3u);
    auto otra = cargar_tabla_libro(kLibros / "openpyxl.xlsx", "Otra");
    ASSERT_TRUE(otra) << otra.error().mensaje();
    EXPECT_EQ(otra->encabezados, (std::vector<std::string>{"solo"}));

    // A missing sheet is an Excel error, but not one of format: the workbook was opened and only
    // the name was not found. The loader must not fall back to the first sheet here.
    auto falta = cargar_tabla_libro(kLibros / "openpyxl.xlsx", "No existe");
    ASSERT_FALSE(falta);
    EXPECT_EQ(falta.error().tipo, ErrorTabla::Tipo::Excel);
    EXPECT_NE(falta.error().detalle, "Cannot detect file format");

    prueba::CarpetaPrueba carpeta;
    const std::string sin_hojas = prueba::leer_archivo(kLibros / "sin_hojas.xlsx");
    // The first name goes straight to its reader, the second through the trial of every reader.
    // The whole error is compared, so the trial must not cover up a workbook without sheets with
    // the message for an undetected format.
    for (const char* nombre : {"sin_hojas.xlsx", "SIN_HOJAS.XLSX"}) {
        auto t = cargar_tabla_libro(carpeta.escribir(nombre, sin_hojas), std::nullopt);
        ASSERT_FALSE(t) << nombre;
        EXPECT_EQ(t.error(), ErrorTabla::excel("El libro Excel no contiene hojas.")) << nombre;
    }
}

// A CSV that LibreOffice turns into xlsx and ods loads as openpyxl and Python's csv read
// them: the same headers, and every cell with the text Python gives for it.
TEST(CargarTablaLibro, LibrosDeLibreOfficeComoLosLeePython) {
    if (!prueba::hay_programa("soffice")) GTEST_SKIP() << "LibreOffice (soffice) no está instalado";
    if (!prueba::hay_openpyxl()) GTEST_SKIP() << "python3-openpyxl no está instalado";
    prueba::CarpetaPrueba carpeta;
    const fs::path csv =
        carpeta.escribir("datos.csv", "SKU,Producto,Costo,Nota\nA1,Válvula,620,\nB2,Sensor ñ,78.5,frágil\n");
    // One row per line, cells between tabs: None as empty, whole floats without ".0".
    constexpr std::string_view kLeer = R"(
import csv, sys, openpyxl
def texto(v):
    if v is None: return ""
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    return str(v)
ruta = sys.argv[1]
if ruta.endswith(".xlsx"):
    filas = [[texto(c) for c in fila] for fila in openpyxl.load_workbook(ruta).active.iter_rows(values_only=True)]
else:
    filas = list(csv.reader(open(ruta, encoding="utf-8", newline="")))
for fila in filas: print("\t".join(fila))
)";
    // Python's reading of the CSV is taken once, before the loop, as the reference for both
    // formats.
    const auto python = prueba::python(carpeta, kLeer, {csv.string()});
    ASSERT_EQ(python.codigo, 0) << python.texto;
    for (const char* formato : {"xlsx", "ods"}) {
        // The import options are given outright, so that the reading of the CSV does not hang on
        // LibreOffice's defaults. The result lands in the same folder as the CSV, under its base
        // name and the new extension.
        const auto r = prueba::convertir_con_libreoffice(csv, formato, carpeta.ruta(), "CSV:44,34,76,1");
        ASSERT_EQ(r.codigo, 0) << r.texto;
        const fs::path libro = carpeta / ("datos." + std::string(formato));
        auto t = cargar_tabla_libro(libro, std::nullopt);
        ASSERT_TRUE(t) << formato << ": " << t.error().mensaje();
        std::string nuestro;
        // Writes a row just as the Python script prints it, tabs between cells and a newline at
        // the end, so the two outputs can be compared as whole strings.
        auto linea = [&nuestro](const std::vector<std::string>& campos) {
            for (std::size_t i = 0; i < campos.size(); ++i) nuestro += (i ? "\t" : "") + campos[i];
            nuestro += "\n";
        };
        // The loader keeps the headers apart from the rows, whereas Python lists them as the first
        // row, so they have to be written first.
        linea(t->encabezados);
        for (const tabro::Fila& f : filas_de(*t)) {
            std::vector<std::string> campos;
            for (const tabro::ValorCelda& c : f) campos.push_back(c.a_texto());
            linea(campos);
        }
        EXPECT_EQ(nuestro, python.texto) << formato << " frente a Python csv";
        // openpyxl does not read ods, and the script would take any file not ending in .xlsx for a
        // CSV. The ods workbook is therefore compared with the CSV alone.
        if (std::string_view(formato) == "xlsx") {
            const auto leido = prueba::python(carpeta, kLeer, {libro.string()});
            ASSERT_EQ(leido.codigo, 0) << leido.texto;
            EXPECT_EQ(nuestro, leido.texto) << "frente a openpyxl";
        }
    }
}

// The input of a run by its extension: a binary workbook is a workbook, a tsv is read with
// tabs only where the caller says so, a project gives its main table or the caller's text.
TEST(CargarTablaEntrada, PorExtension) {
    prueba::CarpetaPrueba carpeta;
    // One semicolon and one tab in each line, so the headers show which separator was used. With
    // the flag set only the tab splits, giving "a;b" and "c"; without it detection settles on the
    // semicolon. The upper-case extension still counts as a tsv.
    const fs::path tsv = carpeta.escribir("datos.TSV", "a;b\tc\n1;2\t3\n");
    auto con_tab = cargar_tabla_entrada(tsv, true, "sin tabla");
    auto detectado = cargar_tabla_entrada(tsv, false, "sin tabla");
    ASSERT_TRUE(con_tab && detectado);
    EXPECT_EQ(con_tab->encabezados, (std::vector<std::string>{"a;b", "c"}));
    EXPECT_EQ(detectado->encabezados, (std::vector<std::string>{"a", "b\tc"}));

    auto libro = cargar_tabla_entrada(carpeta.escribir("libro.XLSX", prueba::leer_archivo(kLibros / "libreoffice.xlsx")),
                                      false, "sin tabla");
    ASSERT_TRUE(libro) << libro.error();
    EXPECT_EQ(libro->filas.size(), 3u);

    const fs::path proyecto = carpeta.escribir("vacio.vtbr", R"({"version": 1, "nombre": "p"})");
    // A project that is read well but holds no table gives back the caller's text unchanged. A
    // project that is not valid JSON keeps its own error instead, as the next case shows.
    EXPECT_EQ(cargar_tabla_entrada(proyecto, false, "sin tabla"), std::unexpected(std::string("sin tabla")));
    auto roto = cargar_tabla_entrada(carpeta.escribir("roto.vtbr", "{"), false, "sin tabla");
    ASSERT_FALSE(roto);
    EXPECT_TRUE(roto.error().starts_with("Error al procesar JSON: ")) << roto.error();

    // Every other kind the suite names: a workbook's reader, or delimited text.
    struct Caso {
        const char* nombre;
        std::string esperado;  // the headers joined by "|", or the error
    };
    const std::string texto = "a|b\tc";
    const std::string no_libro = "Error al procesar archivo Excel: el archivo no es un libro xlsx, xlsm, xlsb, xls ni ods";
    const std::string sin_formato = "Error al procesar archivo Excel: Cannot detect file format";
    // Upper-case workbook extensions are still sent to the workbook loader, but there they match
    // no reader as written, hence the format error for a.XLSM and a.ODS. The lower-case a.xlsb and
    // a.xls get the other message. Names such as a.json, a.pdf or one without an extension are
    // read as delimited text.
    const Caso casos[] = {
        {"a.csv", texto}, {"a.txt", texto}, {"a.XLSM", sin_formato}, {"a.xlsb", no_libro}, {"a.xls", no_libro},
        {"a.ODS", sin_formato}, {"a.json", texto}, {"a.jsonl", texto}, {"a.ndjson", texto}, {"a.xml", texto},
        {"a.pdf", texto}, {"a.zip", texto}, {"a.dat", texto}, {"sin_extension", texto},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The tabs-only flag is set for every case, yet the text files still split at the
        // semicolon. Were the flag applied to them, the joined headers would read "a;b|c".
        auto t = cargar_tabla_entrada(carpeta.escribir(c.nombre, "a;b\tc\n1;2\t3\n"), true, "sin tabla");
        std::string visto;
        if (!t) {
            visto = t.error();
        } else {
            for (const std::string& e : t->encabezados) visto += (visto.empty() ? "" : "|") + e;
        }
        EXPECT_EQ(visto, c.esperado);
    }
}

}  // namespace
}  // namespace rivel
