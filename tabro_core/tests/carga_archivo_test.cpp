/*
 * Checks how a table file's path and the caller's options decide its kind, its separator and its
 * reader, and what table or error comes back. The decisions are tested first on bare path strings,
 * with no file on disk. The loading tests then write small files or copies of fixtures into a
 * temporary folder and pass them through cargar_tabla_archivo, the call that joins those decisions
 * to the readers. Expected tables come from calling the matching reader directly or are written
 * out by hand. Small builders make the options, and each table of cases traces the file's name so
 * that a failure shows which row broke.
 */
#include "tabro_core/carga_archivo.hpp"

#include "archivos_prueba.hpp"
#include "xlsb_prueba.hpp"

#include "tabro_core/cargadores.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tabro;

namespace {

using TipoArchivo = TipoArchivoTabla;
using Resto = OpcionesCarga::Resto;

// VELTO_TEST_DATA has to be a string literal defined by the build, the root of the test data.
std::filesystem::path libro_fixture(std::string_view nombre) {
    return std::filesystem::path(VELTO_TEST_DATA) / "libros" / nombre;
}

// A binary workbook whose first sheet is "Datos": a header row and one row of data.
void escribir_xlsb(const std::filesystem::path& ruta) {
    using X = prueba::Xlsb;
    // The sheet is assembled in stream order: the opening records, each row followed by its cells,
    // then the closing ones. The first argument of celda is 0 and then 1 across a row. "007" is
    // written as a text cell and 1.5 as a number.
    std::string hoja = X::registro(129, "") + X::registro(145, "");
    hoja += X::fila(0) + X::registro(6, X::celda(0, 0) + X::texto(u"SKU")) + X::registro(6, X::celda(1, 0) + X::texto(u"Costo"));
    hoja += X::fila(1) + X::registro(6, X::celda(0, 0) + X::texto(u"007")) + X::registro(5, X::celda(1, 0) + X::f64(1.5));
    hoja += X::registro(146, "") + X::registro(130, "");
    X::empaquetar(ruta, X::partes(hoja));
}

// Names the table after the file without its last extension only: "ventas.2024.xlsm" gives
// "ventas.2024".
OpcionesCarga por_raiz() {
    OpcionesCarga o;
    o.nombre = OpcionesCarga::Nombre::Raiz;
    return o;
}

// Changes nothing but the sheet; with the options left at their defaults the first sheet is
// loaded.
OpcionesCarga de_hoja(std::string hoja) {
    OpcionesCarga o;
    o.hoja = std::move(hoja);
    return o;
}

// Of the kinds the SQL program reads, which are every kind the loader names.
OpcionesCarga con_tipos(bool libro, bool proyecto, bool json, Resto resto = Resto::Delimitado) {
    // All three flags are set each time, so a false one turns that kind off whatever the default
    // is. Delimited text has no flag because it cannot be turned off; `resto` settles what happens
    // to a kind that is off or to an unknown extension.
    OpcionesCarga o;
    o.programa = ProgramaDatos::Sulko;
    o.tipos.libro = libro;
    o.tipos.proyecto = proyecto;
    o.tipos.json = json;
    o.resto = resto;
    return o;
}

}  // namespace

// The kind by the suite's extension rule, and what a program that accepts every named kind,
// one that turns the rest into delimited text and one that refuses the rest make of it.
TEST(CargaArchivo, TipoPorExtension) {
    struct Caso {
        const char* ruta;
        std::optional<TipoArchivo> tipo;
    };
    // Only what follows the last dot of the file name counts, in any letter case:
    // "ventas.xlsx.csv" is delimited and "ventas.csv.xlsx" a workbook. A dot in a folder's name is
    // not an extension, and neither is the leading dot of a hidden file. The last row holds a byte
    // that is not valid UTF-8, which must give no kind rather than fail.
    const Caso casos[] = {
        {"a.csv", TipoArchivo::Delimitado},
        {"a.tsv", TipoArchivo::Delimitado},
        {"a.txt", TipoArchivo::Delimitado},
        {"Ventas.XLSX", TipoArchivo::Libro},
        {"a.xlsm", TipoArchivo::Libro},
        {"a.XLSB", TipoArchivo::Libro},
        {"a.xls", TipoArchivo::Libro},
        {"a.Ods", TipoArchivo::Libro},
        {"p.VTBR", TipoArchivo::Proyecto},
        {"d.json", TipoArchivo::Json},
        {"d.JSONL", TipoArchivo::Json},
        {"informe.2024.csv", TipoArchivo::Delimitado},
        {"ventas.xlsx.csv", TipoArchivo::Delimitado},
        {"ventas.csv.xlsx", TipoArchivo::Libro},
        {"/datos/carpeta.xlsx/sin_extension", std::nullopt},
        {"sin_extension", std::nullopt},
        {".xlsx", std::nullopt},  // a hidden name
        {"ventas.", std::nullopt},
        {"ventas.xlsxx", std::nullopt},
        {"ventas.dat", std::nullopt},
        {"ventas.c\xF3v", std::nullopt},
    };
    // The kinds and `resto` keep their defaults, so this also pins those: every named kind is
    // accepted under this program and the rest falls to delimited text. The strict copy differs in
    // `resto` alone.
    OpcionesCarga todos;
    todos.programa = ProgramaDatos::Sulko;
    OpcionesCarga estricto = todos;
    estricto.resto = Resto::Rechazar;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruta);
        EXPECT_EQ(tipo_por_extension(c.ruta), c.tipo);
        EXPECT_EQ(tipo_archivo_tabla(c.ruta, todos), c.tipo.value_or(TipoArchivo::Delimitado));
        const auto rechazado = tipo_archivo_tabla(c.ruta, estricto);
        if (c.tipo) {
            // Comparing a std::expected with a value is false when it holds an error, so this
            // needs no check before it.
            EXPECT_EQ(rechazado, *c.tipo);
        } else {
            // Has to stop the test here: calling error() on a std::expected that holds a value is
            // undefined.
            ASSERT_FALSE(rechazado);
            EXPECT_EQ(rechazado.error(), ErrorTabla::operacion_invalida("Cannot detect file format"));
        }
    }
}

// A kind the options leave out is read as delimited text, or refused.
TEST(CargaArchivo, TiposQueRechazanLasOpciones) {
    struct Caso {
        const char* ruta;
        OpcionesCarga opciones;
        std::optional<TipoArchivo> tipo;  // none: refused
    };
    // Most rows come in pairs that differ only in `resto`: with workbooks off, "Ventas.XLSX" is
    // delimited text by default and refused under Rechazar. "a.csv" passes with every flag off and
    // the strict rule on, since delimited text is accepted regardless.
    const Caso casos[] = {
        {"Ventas.XLSX", con_tipos(false, true, false), TipoArchivo::Delimitado},
        {"Ventas.XLSX", con_tipos(false, true, false, Resto::Rechazar), std::nullopt},
        {"p.vtbr", con_tipos(true, false, false), TipoArchivo::Delimitado},
        {"p.vtbr", con_tipos(true, false, false, Resto::Rechazar), std::nullopt},
        {"d.json", con_tipos(true, true, false), TipoArchivo::Delimitado},
        {"d.json", con_tipos(true, true, false, Resto::Rechazar), std::nullopt},
        {"d.json", con_tipos(true, true, true, Resto::Rechazar), TipoArchivo::Json},
        {"a.csv", con_tipos(false, false, false, Resto::Rechazar), TipoArchivo::Delimitado},
        {"a.xlsb", con_tipos(true, false, false, Resto::Rechazar), TipoArchivo::Libro},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruta);
        const auto tipo = tipo_archivo_tabla(c.ruta, c.opciones);
        if (c.tipo) {
            EXPECT_EQ(tipo, *c.tipo);
        } else {
            ASSERT_FALSE(tipo);
            EXPECT_EQ(tipo.error().mensaje(), "Operación inválida: Cannot detect file format");
        }
    }
}

TEST(CargaArchivo, SeparadorDeArchivo) {
    // The tab rule is an opt-in that beats the chosen separator for a .tsv in any letter case.
    // Until it is on, "a.TSV" gets the semicolon like any other file. The bare name "tsv" has no
    // dot, so it has no extension to match.
    OpcionesCarga o;
    o.separador = SeparadorPorDefecto::PuntoYComa;
    EXPECT_EQ(separador_de_archivo("a.TSV", o), SeparadorPorDefecto::PuntoYComa);
    o.tsv_con_tabulador = true;
    EXPECT_EQ(separador_de_archivo("a.TSV", o), SeparadorPorDefecto::Tabulador);
    EXPECT_EQ(separador_de_archivo("a.csv", o), SeparadorPorDefecto::PuntoYComa);
    EXPECT_EQ(separador_de_archivo("tsv", o), SeparadorPorDefecto::PuntoYComa);
}

// Each kind reaches its reader: the table is the one that reader gives, under the name the
// options ask for.
TEST(CargaArchivo, CargaPorTipo) {
    prueba::CarpetaPrueba carpeta;
    // Writes a fixture's bytes under another name and returns the new path, so one workbook can
    // serve several extensions and letter cases.
    const auto copiar = [&](std::string_view fixture, std::string_view nombre) {
        return carpeta.escribir(nombre, prueba::leer_archivo(libro_fixture(fixture)));
    };
    // Written ahead of the table because its row only names the path, while the other rows create
    // their files as they are built.
    escribir_xlsb(carpeta / "binario.XLSB");
    struct Caso {
        std::filesystem::path ruta;
        OpcionesCarga opciones;
        std::string nombre;
    };
    // "ventas.2024.xlsm" holds the bytes of an .xlsx and must open all the same. "proyecto.vtbr"
    // loads as delimited text only because its options turn projects off; the default options
    // refuse that extension, as the Errores test shows.
    const Caso casos[] = {
        {copiar("libreoffice.xlsx", "Ventas.XLSX"), {}, "Ventas.XLSX"},
        {copiar("libreoffice.xlsx", "ventas.2024.xlsm"), por_raiz(), "ventas.2024"},
        {copiar("libreoffice.xlsx", "hoja.xlsx"), de_hoja("Segunda"), "hoja.xlsx"},
        {copiar("libreoffice.xls", "viejo.xls"), {}, "viejo.xls"},
        {copiar("libreoffice.ods", "calc.ods"), {}, "calc.ods"},
        {carpeta / "binario.XLSB", {}, "binario.XLSB"},
        {carpeta.escribir("informe.2024.csv", "a;b\n1;x\n"), por_raiz(), "informe.2024"},
        {carpeta.escribir("sin_extension", "a,b\n1,2\n"), {}, "sin_extension"},
        {carpeta.escribir("proyecto.vtbr", "a,b\n1,2\n"), con_tipos(true, false, false), "proyecto.vtbr"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruta.filename().string());
        const auto tabla = cargar_tabla_archivo(c.ruta, c.opciones);
        ASSERT_TRUE(tabla) << tabla.error().mensaje();
        EXPECT_EQ(tabla->nombre_archivo, c.nombre);
        // The same file read without the loader in between. The direct reader gives its own table
        // name, so the expected one is put in its place; the name was checked just above, and the
        // full comparison then covers everything else.
        auto esperada = es_ruta_libro_excel(c.ruta) ? cargar_tabla_hoja_excel(c.ruta, c.opciones.hoja)
                                                   : cargar_tabla_csv(c.ruta, c.opciones.separador);
        ASSERT_TRUE(esperada);
        esperada->nombre_archivo = c.nombre;
        EXPECT_EQ(*tabla, *esperada);
        // Two empty tables would compare equal, so the match above counts only if something was
        // read.
        EXPECT_FALSE(tabla->encabezados.empty());
    }
    // The sheet option chose another table than the first sheet.
    EXPECT_NE(cargar_tabla_archivo(carpeta / "hoja.xlsx", {})->encabezados,
              cargar_tabla_archivo(carpeta / "hoja.xlsx", de_hoja("Segunda"))->encabezados);
    // The comparison in the loop sets one reading against another; this checks the binary workbook
    // against the headers that escribir_xlsb wrote.
    const auto binario = cargar_tabla_archivo(carpeta / "binario.XLSB", {});
    ASSERT_TRUE(binario);
    EXPECT_EQ(binario->encabezados, (std::vector<std::string>{"SKU", "Costo"}));
}

// The delimiter: the caller's choice, tabs for .tsv when asked.
TEST(CargaArchivo, DelimitadorPorOpciones) {
    prueba::CarpetaPrueba carpeta;
    // Every line holds both a comma and a tab, so the headers alone tell which one split it: a
    // comma gives "a" and "b\tc", a tab gives "a,b" and "c".
    const std::string bytes = "a,b\tc\n1,2\t3\n";
    struct Caso {
        const char* nombre;
        SeparadorPorDefecto separador;
        bool tsv_con_tabulador;
        std::vector<std::string> encabezados;
    };
    // "d.TSV" shows the tab rule overriding the comma, "d.csv" shows it leaving other extensions
    // alone, and "d.txt" gets tabs purely from the caller's choice.
    const Caso casos[] = {
        {"d.tsv", SeparadorPorDefecto::Coma, false, {"a", "b\tc"}},
        {"d.TSV", SeparadorPorDefecto::Coma, true, {"a,b", "c"}},
        {"d.csv", SeparadorPorDefecto::Coma, true, {"a", "b\tc"}},
        {"d.txt", SeparadorPorDefecto::Tabulador, false, {"a,b", "c"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        OpcionesCarga o;
        o.separador = c.separador;
        o.tsv_con_tabulador = c.tsv_con_tabulador;
        const auto tabla = cargar_tabla_archivo(carpeta.escribir(c.nombre, bytes), o);
        ASSERT_TRUE(tabla) << tabla.error().mensaje();
        EXPECT_EQ(tabla->encabezados, c.encabezados);
    }
}

// What the loader refuses, and the readers' own errors passed on unchanged.
TEST(CargaArchivo, Errores) {
    prueba::CarpetaPrueba carpeta;
    // The two names that begin with "falta" are left out on purpose. "d.dat" does exist, so its
    // refusal comes from its extension and not from a missing file.
    carpeta.escribir("roto.xlsx", "a,b\n1,2\n");
    carpeta.escribir("p.vtbr", "{}");
    carpeta.escribir("d.json", "[]");
    carpeta.escribir("d.dat", "a\n1\n");
    const OpcionesCarga estricto = con_tipos(true, true, true, Resto::Rechazar);
    struct Caso {
        const char* nombre;
        OpcionesCarga opciones;
        ErrorTabla::Tipo tipo;
        std::string mensaje;  // its beginning
    };
    // A missing file is reported by the reader its extension leads to, so "falta.xlsx" is an Excel
    // error and "falta.csv" an input/output one. Accepting a kind is not the same as loading it:
    // `estricto` accepts JSON, yet the loader still refuses "d.json".
    const Caso casos[] = {
        {"roto.xlsx", {}, ErrorTabla::Tipo::Excel, "Error al procesar archivo Excel: "},
        {"falta.xlsx", {}, ErrorTabla::Tipo::Excel, "Error al procesar archivo Excel: "},
        {"falta.csv", {}, ErrorTabla::Tipo::Io, "Error de entrada/salida: "},
        {"d.dat", estricto, ErrorTabla::Tipo::OperacionInvalida, "Operación inválida: Cannot detect file format"},
        // The program opens these itself.
        {"p.vtbr", {}, ErrorTabla::Tipo::OperacionInvalida, "Operación inválida: "},
        {"d.json", estricto, ErrorTabla::Tipo::OperacionInvalida, "Operación inválida: "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto tabla = cargar_tabla_archivo(carpeta / c.nombre, c.opciones);
        ASSERT_FALSE(tabla);
        EXPECT_EQ(tabla.error().tipo, c.tipo);
        EXPECT_TRUE(tabla.error().mensaje().starts_with(c.mensaje)) << tabla.error().mensaje();
    }
    // A sheet name the workbook lacks is an error; the loader does not fall back to the first
    // sheet.
    const auto hoja = cargar_tabla_archivo(libro_fixture("libreoffice.xlsx"), de_hoja("No existe"));
    ASSERT_FALSE(hoja);
    EXPECT_EQ(hoja.error().tipo, ErrorTabla::Tipo::Excel);
}

// Told to, the loader reports a workbook that no reader opens by its extension: the reader's
// words under a workbook's own extension as written, else an undetectable format.
TEST(CargaArchivo, LibroNoReconocidoPorExtension) {
    prueba::CarpetaPrueba carpeta;
    OpcionesCarga o;
    o.libro_no_reconocido = LibroNoReconocido::PorExtension;
    // Every file holds plain text that no workbook reader can open. `desconocido` says whether the
    // reader's words give way to the general message: they stay for a lowercase extension and are
    // replaced when it has capitals.
    const struct {
        const char* nombre;
        bool desconocido;
    } casos[] = {{"roto.xlsx", false}, {"roto.xlsb", false}, {"roto.XLSX", true}, {"roto.Ods", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto tabla = cargar_tabla_archivo(carpeta.escribir(c.nombre, "a,b\n1,2\n"), o);
        ASSERT_FALSE(tabla);
        EXPECT_EQ(tabla.error().tipo, ErrorTabla::Tipo::Excel);
        // Compares a bool with a bool, so a lowercase name fails the test if it gets the general
        // message, just as a capitalised one fails without it.
        EXPECT_EQ(tabla.error().detalle == "Cannot detect file format", c.desconocido) << tabla.error().detalle;
        // Left as it was, the reader speaks for itself.
        EXPECT_NE(cargar_tabla_archivo(carpeta / c.nombre, {}).error().detalle, "Cannot detect file format");
    }
    // A book that opens but has no sheets says so under any name.
    std::filesystem::copy_file(libro_fixture("sin_hojas.xlsx"), carpeta / "SIN.XLSX");
    // The capitals in the extension would bring the general message if the book did not open;
    // since it does open, its own error has to come through whole.
    EXPECT_EQ(cargar_tabla_archivo(carpeta / "SIN.XLSX", o).error(), ErrorTabla::excel("El libro Excel no contiene hojas."));
}

// A file that is not text, opened as delimited text, is refused with its name and what it
// looks like; text in every encoding the loader decodes still loads.
TEST(CargaArchivo, ArchivoQueNoEsTexto) {
    prueba::CarpetaPrueba carpeta;
    const std::string xlsx = prueba::leer_archivo(libro_fixture("libreoffice.xlsx"));
    const std::string xls = prueba::leer_archivo(libro_fixture("libreoffice.xls"));
    // Exactly 64 KiB of filler, used to put a zero byte on either side of that boundary.
    const std::string kb64(std::size_t{64} << 10, 'x');
    using namespace std::string_literals;
    // The last two members have defaults so that rows for refused files can leave them out.
    struct Caso {
        const char* nombre;
        std::string bytes;
        std::string parece;  // empty: the file loads
        std::vector<std::string> encabezados = {};
        std::size_t filas = 0;
    };
    // Literals with zero bytes need the s suffix, or they would end at the first zero; some are
    // split so that "\0" followed by a digit is not read as one octal escape. In "cerca.csv" 2 +
    // 65533 bytes come before the zero, which puts it at offset 65535, the last of the first 64
    // KiB. In "lejos.csv" it sits at offset 65540 and is kept. Byte order marks must not show in
    // the first header, and an empty file loads as a table without headers or rows.
    const Caso casos[] = {
        {"nulo.csv", "a,b\n1,\0x\n"s, "un archivo binario (tiene bytes nulos)"},
        {"ventas.csv", xlsx, "un archivo ZIP, como un libro de Excel .xlsx o de LibreOffice .ods"},
        {"ventas.txt", xls, "un documento de Office antiguo, como un libro de Excel .xls"},
        // A file without extension is delimited text to these options.
        {"descarga", xlsx, "un archivo ZIP, como un libro de Excel .xlsx o de LibreOffice .ods"},
        {"informe.csv", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< >>\nendobj\n", "un documento PDF"},
        {"logo.csv", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01"s, "una imagen PNG"},
        {"cerca.csv", "a\n" + kb64.substr(3) + "\0"s, "un archivo binario (tiene bytes nulos)"},
        {"utf8.csv", "\xEF\xBB\xBFId,Año\n1,2\n", "", {"Id", "Año"}, 1},
        {"utf16le.csv", "\xFF\xFEI\0d\0,\0\xF1\0\n\0" "1\0,\0" "2\0"s, "", {"Id", "ñ"}, 1},
        {"utf16be.csv", "\xFE\xFF\0I\0d\0,\0\xF1\0\n\0" "1\0,\0" "2"s, "", {"Id", "ñ"}, 1},
        {"latin1.csv", "A\xF1o;Se\xF1or\n2024;S\xED\n", "", {"Año", "Señor"}, 1},
        {"vacio.csv", "", "", {}, 0},
        // A zero byte past the first 64 KiB is kept as part of its field.
        {"lejos.csv", "a\n" + kb64 + "\n" + "z\0z\n"s, "", {"a"}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The default options name no separator, yet the comma files and the semicolon one in
        // Latin-1 all have to split properly.
        const auto tabla = cargar_tabla_archivo(carpeta.escribir(c.nombre, c.bytes), {});
        if (c.parece.empty()) {
            ASSERT_TRUE(tabla) << tabla.error().mensaje();
            EXPECT_EQ(tabla->encabezados, c.encabezados);
            EXPECT_EQ(tabla->filas.size(), c.filas);
            continue;
        }
        ASSERT_FALSE(tabla);
        EXPECT_EQ(tabla.error().tipo, ErrorTabla::Tipo::Csv);
        // The whole message is compared: it quotes the file's name without its folder, then says
        // what the bytes look like.
        EXPECT_EQ(tabla.error().mensaje(), "Error al procesar CSV: '" + std::string(c.nombre) +
                                               "' no es texto delimitado, parece " + c.parece);
    }
    // The file is still there from the loop. Its second data row must keep all three characters; a
    // field cut at the zero byte would hold just "z".
    const auto lejos = cargar_tabla_archivo(carpeta / "lejos.csv", {});
    ASSERT_TRUE(lejos);
    EXPECT_EQ(lejos->filas[1][0], ValorCelda::texto("z\0z"s));
}
