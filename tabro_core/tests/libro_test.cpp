/*
 * Reads whole workbooks in xlsx, xlsb, xls and ods form and compares what comes out, cell by cell,
 * with what the fixtures hold. A path goes through abrir_libro to a Libro, leer_hoja turns a sheet
 * name into a RangoHoja, and some tests carry its cells on to a TablaDatos or a ValorCelda. Books
 * come from disk fixtures or are packed on the spot from records or XML text. Positions given to
 * RangoHoja::en count from the first used row and column of the range, not from the corner of the
 * sheet. The last tests drive the XML reader directly, with small handlers of their own.
 */
#include "tabro_core/libro.hpp"

#include "libro_interno.hpp"
#include "tabro_core/importacion.hpp"

#include "archivos_prueba.hpp"
#include "xlsb_prueba.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>

using namespace tabro;
using TipoCelda = CeldaLibro::Tipo;
using prueba::hostil;

namespace {

Libro abrir(const std::filesystem::path& ruta) {
    auto libro = abrir_libro(ruta);
    EXPECT_TRUE(libro) << ruta << ": " << (libro ? "" : libro.error());
    return std::move(*libro);
}

// A failed read is recorded as a test failure and gives an empty range, so the caller goes on to
// its other checks. An ASSERT cannot be used here, since it returns without a value. A test that
// expects a refusal has to call leer_hoja itself.
RangoHoja hoja(Libro& libro, std::string_view nombre) {
    auto rango = libro.leer_hoja(nombre);
    EXPECT_TRUE(rango) << (rango ? "" : rango.error());
    return rango ? std::move(*rango) : RangoHoja{};
}

using E = prueba::Xlsb;

// Builds the sheet records by hand; rows and columns are zero-based, and the second argument of
// celda is the style index. Content lies in rows 1, 2, 3 and 5 and columns 1 to 4, so the range
// must start at (1, 1) with width 4 and 5 rows. Row 4 is left out on purpose of the count: it must
// still appear, empty, as row 3 of the range.
std::string hoja_xlsb_ejemplo() {
    std::string h = E::registro(129, "") + E::registro(145, "");
    h += E::fila(1);
    h += E::registro(6, E::celda(1, 0) + E::texto(u"Nombre"));
    h += E::registro(7, E::celda(2, 0) + E::u32(0));                        // "Cantidad"
    h += E::registro(6, E::celda(3, 0) + E::texto(u"Fecha"));
    h += E::fila(2);
    h += E::registro(7, E::celda(1, 0) + E::u32(1));                        // "ñandú"
    // The two low bits of an RK value are flags: 2 marks an integer, 1 a division by 100. So (42
    // << 2) | 2 reads as the integer 42, while (1234 << 2) | 3 below sets both and reads as 1234 /
    // 100 = 12.34, a float.
    h += E::registro(2, E::celda(2, 0) + E::u32((42u << 2) | 2u));           // integer 42
    h += E::registro(5, E::celda(3, 1) + E::f64(45322.5));                  // custom date format
    h += E::fila(3);
    h += E::registro(4, E::celda(1, 0) + E::u8(1));
    h += E::registro(2, E::celda(2, 0) + E::u32((1234u << 2) | 3u));         // 12.34
    h += E::registro(3, E::celda(3, 0) + E::u8(0x2A));                      // #N/A
    h += E::registro(9, E::celda(4, 0) + E::f64(7.5) + E::u16(0) + E::u32(0));  // formula, cached 7.5
    h += E::fila(5);
    // With both flag bits clear, the RK value is the upper half of a double whose lower bits are
    // zero. 0x40DE2000 has exponent 14 and mantissa 1.8828125, and 1.8828125 * 16384 = 30848.
    h += E::registro(2, E::celda(1, 2) + E::u32(0x40DE2000u));              // 30848 as float RK, date 14
    h += E::registro(8, E::celda(2, 0) + E::texto(u"calc") + E::u16(0) + E::u32(0));
    h += E::registro(11, E::celda(3, 0) + E::u8(0x07));                     // #DIV/0!
    h += E::fila(9);
    // This cell lies outside the others in both directions. If a blank counted as used, the range
    // would grow from 5 rows by 4 columns to 9 by 9, and the size checks would fail.
    h += E::registro(1, E::celda(9, 0));                                    // blank: not used
    return h + E::registro(146, "") + E::registro(130, "");
}

// The shared package, but with the styles named by an absolute target and a date format
// that carries a time, so that the readers go through both.
std::map<std::string, std::string> paquete_xlsb(const std::string& hoja1, bool sistema_1904 = false) {
    auto partes = E::partes(hoja1, sistema_1904);
    // The leading slash makes the target start at the root of the package instead of the folder of
    // the workbook part. The date checks depend on it, because the cell styles are found through
    // this relationship.
    partes["xl/_rels/workbook.bin.rels"] = E::relaciones(2, "/xl/styles.bin");
    // Each doubled backslash leaves a single one in the format, where it makes the next character
    // literal. The reader has to step over these escapes and still see a date format: cells of
    // style 1 are expected as dates.
    partes["xl/styles.bin"] = E::estilos(u"yyyy\\-mm\\-dd\\ hh:mm");
    return partes;
}

}  // namespace

TEST(FechaSerial, SistemasDeFechas) {
    struct Caso {
        double serial;
        bool s1904;
        std::string texto;
    };
    // An empty text means that the serial has no date. In the 1900 system serial 60 is a day that
    // never existed, so 59 and 61 are neighbouring days, February 28 and March 1. The 1904 system
    // follows the real calendar: -1460 is 1900-01-01, the earliest accepted day, and -1461 is
    // refused. Adding 1462 to reach the 1900 system works from March 1900 on (43860 + 1462 =
    // 45322) but not before: -1460 would become 2, not 1.
    const Caso casos[] = {
        {45322.0, false, "2024-01-31 00:00:00"},
        {45322.0 + 8.5 / 24, false, "2024-01-31 08:30:00"},
        {45322.0 + (8.5 * 3600 + 15.25) / 86400, false, "2024-01-31 08:30:15.250"},
        {1.0, false, "1900-01-01 00:00:00"},
        {59.0, false, "1900-02-28 00:00:00"},
        {61.0, false, "1900-03-01 00:00:00"},
        {0.5, false, "1899-12-31 12:00:00"},
        {0.0, true, "1904-01-01 00:00:00"},
        {43860.0, true, "2024-01-31 00:00:00"},
        {2958465.0, false, "9999-12-31 00:00:00"},
        {45322.9999999999, false, "2024-02-01 00:00:00"},  // rounds up to the next midnight
        {-1401.0, true, "1900-03-01 00:00:00"},            // the 1904 system counts back too
        {-1400.75, true, "1900-03-01 06:00:00"},
        {-1460.0, true, "1900-01-01 00:00:00"},
        {-1461.0, true, ""},
        {-1.0, false, ""},
        {3e6, false, ""},
        {std::numeric_limits<double>::quiet_NaN(), false, ""},
    };
    for (const auto& c : casos) EXPECT_EQ(texto_fecha_serial(c.serial, c.s1904), c.texto) << c.serial;
}

TEST(Libro, XlsxDeOpenpyxl) {
    Libro libro = abrir(prueba::dato("openpyxl.xlsx"));
    EXPECT_EQ(libro.formato(), FormatoLibro::Xlsx);
    EXPECT_EQ(libro.nombres_hojas(), (std::vector<std::string>{"Datos", "Otra"}));
    RangoHoja r = hoja(libro, "Datos");
    // The first used cell is B2, so r.en(0, 0) below is B2 and not A1.
    EXPECT_EQ(r.fila_inicial, 1u);
    EXPECT_EQ(r.columna_inicial, 1u);
    EXPECT_EQ(r.ancho, 5u);
    EXPECT_EQ(r.filas(), 4u);
    EXPECT_EQ(r.en(0, 0), CeldaLibro::de_fecha_hora(45322.0, false));
    EXPECT_EQ(r.en(0, 1), CeldaLibro::de_texto("  Precio "));
    // The xlsx reader gives whole numbers as floats too, unlike the xlsb reader, which gives an
    // integer cell for an integer RK. A check that compares formats must therefore look at the
    // value and not at the cell type.
    EXPECT_EQ(r.en(0, 2), CeldaLibro::de_flotante(2024));
    EXPECT_EQ(r.en(0, 3).tipo, TipoCelda::Vacia);
    EXPECT_EQ(r.en(0, 4).tipo, TipoCelda::FechaHora);
    // 08:30:15.250 is not an exact binary fraction of a day, so the text, which is rounded to
    // milliseconds, is compared in place of the raw serial.
    EXPECT_EQ(texto_fecha_serial(r.en(1, 0).numero, false), "2024-01-31 08:30:15.250");
    EXPECT_EQ(r.en(1, 1), CeldaLibro::de_texto("  0042 "));
    EXPECT_EQ(r.en(1, 3), CeldaLibro::de_booleano(true));
    EXPECT_EQ(r.en(1, 4), CeldaLibro::de_error(ErrorCeldaLibro::NA));
    EXPECT_EQ(texto_fecha_serial(r.en(2, 0).numero, false), "1900-01-01 00:00:00");
    EXPECT_EQ(r.en(2, 1), CeldaLibro::de_flotante(3.5));
    EXPECT_EQ(r.en(2, 3), CeldaLibro::de_booleano(false));
    EXPECT_EQ(r.en(2, 4), CeldaLibro::de_error(ErrorCeldaLibro::Div0));
    EXPECT_EQ(r.en(3, 0), CeldaLibro::de_texto("texto con  blancos"));
    EXPECT_EQ(r.en(3, 2), CeldaLibro::de_flotante(12345678901234.0));
    RangoHoja otra = hoja(libro, "Otra");
    EXPECT_EQ(otra.ancho, 1u);
    EXPECT_EQ(otra.en(0, 0), CeldaLibro::de_texto("solo"));
}

TEST(Libro, Sistema1904) {
    Libro libro = abrir(prueba::dato("fecha1904.xlsx"));
    RangoHoja r = hoja(libro, "Hoja");
    ASSERT_EQ(r.en(1, 0).tipo, TipoCelda::FechaHora);
    // The date system travels with each date cell, because the serial alone is ambiguous: 43860 is
    // 2024-01-31 here but 2020-01-30 in the 1900 system.
    EXPECT_TRUE(r.en(1, 0).sistema_1904);
    EXPECT_EQ(texto_fecha_serial(r.en(1, 0).numero, true), "2024-01-31 00:00:00");
    EXPECT_EQ(texto_fecha_serial(r.en(2, 0).numero, true), "2024-01-31 08:30:00");
}

// The same hand-written sheet saved by LibreOffice in three formats.
TEST(Libro, LibreOfficeEnTresFormatos) {
    for (const char* archivo : {"libreoffice.xlsx", "libreoffice.ods", "libreoffice.xls"}) {
        SCOPED_TRACE(archivo);
        Libro libro = abrir(prueba::dato(archivo));
        EXPECT_EQ(libro.nombres_hojas(), (std::vector<std::string>{"Hoja1", "Segunda", "Vacía"}));
        RangoHoja r = hoja(libro, "Hoja1");
        EXPECT_EQ(r.ancho, 7u);
        EXPECT_EQ(r.filas(), 4u);
        EXPECT_EQ(r.en(0, 1), CeldaLibro::de_texto("  Cantidad "));
        EXPECT_EQ(r.en(1, 0), CeldaLibro::de_texto("  Ana  "));
        // The same number may come as an integer cell from one format and as a float from another,
        // so both are brought to a double before the comparison.
        auto numero = [](const CeldaLibro& c) { return c.tipo == TipoCelda::Entero ? static_cast<double>(c.entero) : c.numero; };
        EXPECT_EQ(numero(r.en(1, 1)), 3.0);
        EXPECT_EQ(numero(r.en(1, 4)), 6.0);  // cached formula result
        EXPECT_EQ(numero(r.en(2, 4)), 5.0);
        EXPECT_EQ(numero(r.en(3, 1)), -7.0);
        EXPECT_EQ(r.en(1, 6), CeldaLibro::de_texto("0042"));
        EXPECT_EQ(r.en(2, 0), CeldaLibro::de_texto("dos  blancos"));
        // Dates are dates in every format, the ODS ones included.
        const CeldaLibro fecha = r.en(1, 2);
        const CeldaLibro fecha_hora = r.en(2, 2);
        ASSERT_EQ(fecha.tipo, TipoCelda::FechaHora);
        ASSERT_EQ(fecha_hora.tipo, TipoCelda::FechaHora);
        EXPECT_EQ(texto_fecha_serial(fecha.numero, false), "2024-01-31 00:00:00");
        EXPECT_EQ(texto_fecha_serial(fecha_hora.numero, false), "2024-01-31 08:30:00");
        RangoHoja segunda = hoja(libro, "Segunda");
        // The range starts at the first used cell, here C3, and the empty rows and columns before
        // it are not part of its size.
        EXPECT_EQ(segunda.fila_inicial, 2u);
        EXPECT_EQ(segunda.columna_inicial, 2u);
        EXPECT_EQ(segunda.ancho, 2u);
        EXPECT_EQ(segunda.filas(), 2u);
        EXPECT_EQ(segunda.en(0, 0), CeldaLibro::de_texto("X"));
        // A sheet without cells is a successful read that stores nothing. A failed read would also
        // give an empty range, but hoja would have recorded the failure.
        EXPECT_EQ(hoja(libro, "Vacía").celdas_guardadas(), 0u);
    }
}

TEST(Libro, ErroresDeFormula) {
    for (const char* archivo : {"libreoffice.xlsx", "libreoffice.ods", "libreoffice.xls"}) {
        SCOPED_TRACE(archivo);
        Libro libro = abrir(prueba::dato(archivo));
        RangoHoja r = hoja(libro, "Hoja1");
        EXPECT_EQ(r.en(1, 5), CeldaLibro::de_error(ErrorCeldaLibro::Div0));
        EXPECT_EQ(r.en(2, 5), CeldaLibro::de_error(ErrorCeldaLibro::NA));
    }
}

TEST(Libro, OdsConRepeticionesEnormes) {
    Libro libro = abrir(prueba::dato("repetidas.ods"));
    EXPECT_EQ(libro.formato(), FormatoLibro::Ods);
    RangoHoja r = hoja(libro, "Repetidas");
    // The size is that of the cells with content. Were the repetition counts of the file taken
    // into the range, it would be far larger than 3 by 3.
    EXPECT_EQ(r.ancho, 3u);
    EXPECT_EQ(r.filas(), 3u);
    EXPECT_EQ(r.en(0, 2), CeldaLibro::de_texto("b"));
    EXPECT_EQ(r.en(2, 0), CeldaLibro::de_flotante(1));
}

TEST(Libro, Xlsb) {
    prueba::CarpetaPrueba carpeta;
    auto ruta = carpeta / "libro.xlsb";
    E::empaquetar(ruta, paquete_xlsb(hoja_xlsb_ejemplo()));
    Libro libro = abrir(ruta);
    EXPECT_EQ(libro.formato(), FormatoLibro::Xlsb);
    EXPECT_EQ(libro.nombres_hojas(), (std::vector<std::string>{"Datos", "Otra"}));
    RangoHoja r = hoja(libro, "Datos");
    EXPECT_EQ(r.fila_inicial, 1u);
    EXPECT_EQ(r.columna_inicial, 1u);
    EXPECT_EQ(r.ancho, 4u);
    EXPECT_EQ(r.filas(), 5u);
    EXPECT_EQ(r.en(0, 0), CeldaLibro::de_texto("Nombre"));
    EXPECT_EQ(r.en(0, 1), CeldaLibro::de_texto("Cantidad"));
    EXPECT_EQ(r.en(1, 0), CeldaLibro::de_texto("ñandú"));
    EXPECT_EQ(r.en(1, 1), CeldaLibro::de_entero(42));
    EXPECT_EQ(r.en(1, 2), CeldaLibro::de_fecha_hora(45322.5, false));
    EXPECT_EQ(r.en(2, 0), CeldaLibro::de_booleano(true));
    EXPECT_EQ(r.en(2, 1), CeldaLibro::de_flotante(12.34));
    EXPECT_EQ(r.en(2, 2), CeldaLibro::de_error(ErrorCeldaLibro::NA));
    EXPECT_EQ(r.en(2, 3), CeldaLibro::de_flotante(7.5));
    // Row 3 of the range is sheet row 4, for which no record was written. It has to read as empty
    // instead of letting the later rows move up.
    EXPECT_EQ(r.en(3, 0).tipo, TipoCelda::Vacia);
    EXPECT_EQ(r.en(4, 0), CeldaLibro::de_fecha_hora(30848.0, false));
    EXPECT_EQ(r.en(4, 1), CeldaLibro::de_texto("calc"));
    EXPECT_EQ(r.en(4, 2), CeldaLibro::de_error(ErrorCeldaLibro::Div0));
    EXPECT_TRUE(hoja(libro, "Otra").vacio());

    // The sheet is the same as before and only the workbook's date system changes, so the flag
    // checked below can come from nowhere but the workbook part.
    E::empaquetar(ruta, paquete_xlsb(hoja_xlsb_ejemplo(), true));
    Libro mac = abrir(ruta);
    EXPECT_TRUE(hoja(mac, "Datos").en(1, 2).sistema_1904);
}

TEST(Libro, XlsbConRegistrosCortados) {
    prueba::CarpetaPrueba carpeta;
    auto ruta = carpeta / "cortado.xlsb";
    const std::string completa = hoja_xlsb_ejemplo();
    // Starts with an empty sheet part and grows it 7 bytes at a time, so cuts fall both inside
    // records and between them. Either outcome of the read is accepted, but the book itself must
    // open each time: damage in a sheet part may only show when that sheet is read.
    for (std::size_t n = 0; n < completa.size(); n += 7) {
        E::empaquetar(ruta, paquete_xlsb(completa.substr(0, n)));
        auto libro = abrir_libro(ruta);
        ASSERT_TRUE(libro);
        (void)libro->leer_hoja("Datos");  // an error or a partial range, never a crash
    }
    // The record ends after the place and style of the cell, without the four bytes of the number.
    // The reader has to check the length of the record before it takes the value, and report the
    // shortage instead of returning a partial range.
    std::string malo = E::registro(129, "") + E::registro(2, E::celda(1, 0));  // RK without its value
    E::empaquetar(ruta, paquete_xlsb(malo));
    auto libro = abrir_libro(ruta);
    ASSERT_TRUE(libro);
    auto r = libro->leer_hoja("Datos");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "libro xlsb dañado: registro incompleto");
}

TEST(Libro, SinHojas) {
    Libro libro = abrir(prueba::dato("sin_hojas.xlsx"));
    // A book without sheets opens normally with an empty list of names; it is not an error.
    EXPECT_TRUE(libro.nombres_hojas().empty());
}

TEST(Libro, ErroresConTexto) {
    prueba::CarpetaPrueba carpeta;
    auto no_existe = abrir_libro(carpeta / "no_existe.xlsx");
    ASSERT_FALSE(no_existe);
    EXPECT_NE(no_existe.error().find("no_existe.xlsx"), std::string::npos);
    // The name ends in .xlsx but the content is plain text, so the refusal shows that the format
    // is decided by the bytes and not by the extension.
    auto texto = abrir_libro(carpeta.escribir("texto.xlsx", "a,b\n1,2\n"));
    ASSERT_FALSE(texto);
    EXPECT_EQ(texto.error(), "el archivo no es un libro xlsx, xlsm, xlsb, xls ni ods");
    Libro libro = abrir(prueba::dato("openpyxl.xlsx"));
    auto falta = libro.leer_hoja("Nada");
    ASSERT_FALSE(falta);
    EXPECT_EQ(falta.error(), "la hoja 'Nada' no existe");
}

// Truncated and damaged copies of every fixture: an error or a result, never a crash.
TEST(Libro, ArchivosTruncadosYDanados) {
    prueba::CarpetaPrueba carpeta;
    for (const char* archivo : {"openpyxl.xlsx", "libreoffice.xlsx", "libreoffice.ods", "libreoffice.xls"}) {
        SCOPED_TRACE(archivo);
        const std::string bytes = prueba::leer_archivo(prueba::dato(archivo));
        ASSERT_FALSE(bytes.empty());
        auto probar = [&](const std::string& contenido) {
            // The copy is written under a name without extension, so the format can only be found
            // from its content. The book is local to this call and is closed before the next copy
            // is written.
            auto ruta = carpeta.escribir("prueba", contenido);
            auto libro = abrir_libro(ruta);
            if (!libro) {
                EXPECT_FALSE(libro.error().empty());
                return;
            }
            for (const auto& nombre : libro->nombres_hojas()) {
                auto r = libro->leer_hoja(nombre);
                if (!r) {
                    EXPECT_FALSE(r.error().empty());
                }
            }
        };
        prueba::truncar_y_danar(bytes, probar);
    }
}

// LibreOffice's xls copy of an openpyxl book: the xls string table runs over several
// records, with texts in one-byte and two-byte form.
TEST(Libro, XlsConTablaDeCadenasContinuada) {
    Libro xlsx = abrir(prueba::dato("muchos_textos.xlsx"));
    Libro xls = abrir(prueba::dato("muchos_textos.xls"));
    RangoHoja a = hoja(xlsx, "Textos");
    RangoHoja b = hoja(xls, "Textos");
    ASSERT_EQ(a.ancho, b.ancho);
    ASSERT_EQ(a.filas(), b.filas());
    ASSERT_EQ(a.filas(), 801u);
    auto numero = [](const CeldaLibro& c) { return c.tipo == TipoCelda::Entero ? static_cast<double>(c.entero) : c.numero; };
    for (std::size_t f = 0; f < a.filas(); ++f) {
        ASSERT_EQ(a.en(f, 1), b.en(f, 1)) << f;
        // Row 0 is left out of the number comparison and checked only by its text in column 1. In
        // the other 800 rows the number is compared by value, since xls may store it as an integer
        // cell where xlsx has a float.
        if (f > 0) {
            ASSERT_EQ(numero(a.en(f, 0)), numero(b.en(f, 0))) << f;
        }
    }
}

// A workbook read from its file gives the pages of each part back as the part is read and
// takes them from the file again when a part is read once more: the strings and the cells,
// which lie across many pages, read the same as from the bytes in memory, twice over, packed
// or stored, with row numbers (cut into pieces) or without (read again whole).
TEST(Libro, PaginasDevueltasLeenLasMismasCeldas) {
    constexpr int kFilas = 9000;
    std::string cadenas = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"x\">";
    for (int i = 0; i < kFilas; ++i) cadenas += "<si><t>texto compartido número " + std::to_string(i) + "</t></si>";
    cadenas += "</sst>";
    auto hoja_xml = [&](bool con_numeros) {
        std::string h = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"x\"><sheetData>";
        for (int f = 0; f < kFilas; ++f) {
            const std::string n = std::to_string(f + 1);
            h += con_numeros ? "<row r=\"" + n + "\">" : std::string("<row>");
            // 7 and 9000 have no common factor, so each shared string is used exactly once and out
            // of order: row 1 takes string 7, row 8999 takes string 8993. A string taken from the
            // wrong place shows up as a different text. The cells carry no reference, so their
            // column follows from their order, and the .25 is exact in binary and can be compared
            // for equality.
            h += "<c t=\"s\"><v>" + std::to_string((f * 7) % kFilas) + "</v></c><c><v>" + n + ".25</v></c>";
            h += "<c t=\"inlineStr\"><is><t>en línea " + n + "</t></is></c></row>";
        }
        return h + "</sheetData></worksheet>";
    };
    struct Caso {
        const char* nombre;
        prueba::Xlsb::Zip forma;
        bool con_numeros;
    };
    const Caso casos[] = {
        {"deflado.xlsx", prueba::Xlsb::Zip::Deflado, true},
        {"almacenado.xlsx", prueba::Xlsb::Zip::Almacenado, true},
        {"sin_numeros.xlsx", prueba::Xlsb::Zip::Almacenado, false},
    };
    const prueba::CarpetaPrueba carpeta;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const std::filesystem::path ruta = carpeta / caso.nombre;
        prueba::Xlsb::empaquetar(
            ruta,
            {{"xl/workbook.xml", "<workbook xmlns=\"x\" xmlns:r=\"r\"><sheets><sheet name=\"Hoja\" r:id=\"rId1\"/></sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships xmlns=\"x\"><Relationship Id=\"rId1\" Type=\"t/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
              "<Relationship Id=\"rId2\" Type=\"t/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
             {"xl/sharedStrings.xml", cadenas},
             {"xl/worksheets/sheet1.xml", hoja_xml(caso.con_numeros)}},
            caso.forma);
        Libro desde_archivo = abrir(ruta);
        auto en_memoria = abrir_libro_bytes(prueba::leer_archivo(ruta));
        ASSERT_TRUE(en_memoria) << en_memoria.error();
        // The reading from memory is the reference for the reading from the file. It is first
        // checked against the generated values at the start, middle and end, since otherwise an
        // error common to both readings would pass unnoticed.
        const RangoHoja esperado = hoja(*en_memoria, "Hoja");
        ASSERT_EQ(esperado.filas(), static_cast<std::size_t>(kFilas));
        for (int f : {0, 1, kFilas / 2, kFilas - 1}) {
            EXPECT_EQ(esperado.en(f, 0), CeldaLibro::de_texto("texto compartido número " + std::to_string((f * 7) % kFilas)));
            EXPECT_EQ(esperado.en(f, 1), CeldaLibro::de_flotante(f + 1.25));
            EXPECT_EQ(esperado.en(f, 2), CeldaLibro::de_texto("en línea " + std::to_string(f + 1)));
        }
        // Both rounds use the same open Libro, because the second is the one that has to fetch
        // again what the first gave back. Opening the book anew in each round would not test that.
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            SCOPED_TRACE(vuelta);
            const RangoHoja leido = hoja(desde_archivo, "Hoja");
            ASSERT_EQ(leido.filas(), esperado.filas());
            ASSERT_EQ(leido.ancho, esperado.ancho);
            for (std::size_t f = 0; f < leido.filas(); ++f)
                for (std::size_t c = 0; c < leido.ancho; ++c) ASSERT_EQ(leido.en(f, c), esperado.en(f, c)) << f << "," << c;
        }
    }
}

// A part that inflates far beyond its packed size is refused before it is read.
TEST(LibroHostil, ParteQueSeInflaDemasiado) {
    // The book opens without trouble; the refusal belongs to leer_hoja and concerns only the part
    // being read.
    Libro libro = abrir(hostil("xlsx_hoja_inflada.xlsx"));
    auto r = libro.leer_hoja("Hoja");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("ocupa demasiado descomprimida"), std::string::npos) << r.error();
}

// Two cells at opposite corners of the full sheet width are kept as two cells, not as
// the rectangle between them.
TEST(LibroHostil, CeldasDispersas) {
    Libro libro = abrir(hostil("xlsx_disperso.xlsx"));
    RangoHoja r = hoja(libro, "Hoja");
    EXPECT_EQ(r.ancho, 16384u);
    EXPECT_EQ(r.filas(), 2048u);
    // The rectangle has 2048 * 16384 = 33,554,432 positions, but only two cells are stored. The
    // others, inside it or just past its last row and column, read as empty, so en needs no bounds
    // check by the caller.
    EXPECT_EQ(r.celdas_guardadas(), 2u);
    EXPECT_EQ(r.en(0, 0), CeldaLibro::de_texto("esquina"));
    EXPECT_EQ(r.en(2047, 16383), CeldaLibro::de_flotante(7));
    EXPECT_EQ(r.en(1000, 5000).tipo, TipoCelda::Vacia);
    EXPECT_EQ(r.en(0, 16383).tipo, TipoCelda::Vacia);
    EXPECT_EQ(r.en(2048, 0).tipo, TipoCelda::Vacia);
    EXPECT_EQ(r.en(0, 16384).tipo, TipoCelda::Vacia);
}

// A sheet large enough to be parsed in pieces, with "<row" inside comments and ">" in
// attribute values, reads whole and right; so does its copy whose rows and cells carry no
// numbers, which cannot be cut.
TEST(LibroHostil, TextoDeFilasEnComentarios) {
    for (const char* archivo : {"xlsx_comentarios.xlsx", "xlsx_filas_sin_numero.xlsx"}) {
        SCOPED_TRACE(archivo);
        Libro libro = abrir(hostil(archivo));
        RangoHoja r = hoja(libro, "Hoja");
        ASSERT_EQ(r.ancho, 2u);
        ASSERT_EQ(r.filas(), 3000u);
        // 3000 rows of two cells give exactly 6000. The exact count catches a "<row" in a comment
        // taken for a real row, and rows lost or doubled where two pieces meet.
        ASSERT_EQ(r.celdas_guardadas(), 6000u);
        for (std::size_t n = 1; n <= 3000; ++n) {
            ASSERT_EQ(r.en(n - 1, 0), CeldaLibro::de_flotante(static_cast<double>(n))) << n;
            ASSERT_EQ(r.en(n - 1, 1), CeldaLibro::de_texto("f" + std::to_string(n))) << n;
        }
    }
}

// A cell repeated over every column of 64 rows keeps its 64 Ki text once. Blanks trim to
// empty cells and the table is small; a text that stays would need tens of gigabytes and
// is refused by what its table would take.
TEST(LibroHostil, OdsCeldaRepetidaEnTodaLaHoja) {
    Libro blancos = abrir(hostil("ods_espacios_repetidos.ods"));
    RangoHoja r = hoja(blancos, "Hoja");
    EXPECT_EQ(r.ancho, 16384u);
    EXPECT_EQ(r.filas(), 64u);
    EXPECT_EQ(r.en(63, 16383), CeldaLibro::de_texto(std::string(65536, ' ')));
    // The range is moved into the table and must not be read afterwards. Its first row becomes the
    // headings, which leaves 63 of the 64 rows as data. A heading that is blank after trimming
    // gets a name from its position, counted from 1, so index 16383 is "Columna 16384".
    TablaDatos t = rango_excel_a_tabla(std::move(r), "blancos.ods");
    ASSERT_EQ(t.encabezados.size(), 16384u);
    EXPECT_EQ(t.encabezados[16383], "Columna 16384");
    ASSERT_EQ(t.filas.size(), 63u);
    EXPECT_TRUE(t.filas[62][16383].es_vacia());

    Libro texto = abrir(hostil("ods_texto_repetido.ods"));
    auto refusada = texto.leer_hoja("Hoja");
    ASSERT_FALSE(refusada);
    EXPECT_NE(refusada.error().find("demasiado grande"), std::string::npos) << refusada.error();
}

// The same dates from an xlsx (serials with a date style) and from an ODS (date values)
// give the same cells; what is no plain date after 1900 stays as the ODS wrote it.
TEST(LibroFechas, XlsxYOdsDanLasMismasFechas) {
    const std::vector<std::string> esperadas = {"2024-01-31", "2024-01-31 08:30:00", "2024-01-31 08:30:15.250",
                                                "1900-01-01", "1900-02-28",          "1900-03-01"};
    Libro xlsx = abrir(hostil("xlsx_fechas.xlsx"));
    Libro ods = abrir(hostil("ods_fechas.ods"));
    RangoHoja a = hoja(xlsx, "Hoja");
    RangoHoja b = hoja(ods, "Hoja");
    for (std::size_t j = 0; j < esperadas.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(a.en(0, j).tipo, TipoCelda::FechaHora);
        EXPECT_EQ(b.en(0, j).tipo, TipoCelda::FechaHora);
        // The column index is also the index of the expected text. A time of midnight is dropped
        // in this conversion, so 45322 gives "2024-01-31", where texto_fecha_serial writes
        // "2024-01-31 00:00:00".
        EXPECT_EQ(celda_excel_a_valor(a.en(0, j)), ValorCelda::texto(esperadas[j]));
        EXPECT_EQ(celda_excel_a_valor(b.en(0, j)), ValorCelda::texto(esperadas[j]));
    }
    // A serial has no room for a UTC offset, and 1850 lies before the days it covers here. Turning
    // either value into a serial would lose or change the date, so the ISO text is kept in the
    // cell.
    EXPECT_EQ(b.en(0, 6), CeldaLibro::de_fecha_hora_iso("1850-05-01"));
    EXPECT_EQ(b.en(0, 7), CeldaLibro::de_fecha_hora_iso("2024-01-31T08:30:00+01:00"));
}

TEST(LibroFechas, SerialNegativoEnSistema1904) {
    Libro libro = abrir(hostil("xlsx_1904_negativo.xlsx"));
    RangoHoja r = hoja(libro, "Hoja");
    // The cell keeps the negative serial and its flag as they are; the date is worked out only on
    // conversion, as 1904-01-01 less 1401 days, which is 1900-03-01.
    EXPECT_EQ(r.en(0, 0), CeldaLibro::de_fecha_hora(-1401, true));
    EXPECT_EQ(celda_excel_a_valor(r.en(0, 0)), ValorCelda::texto("1900-03-01"));
    EXPECT_EQ(celda_excel_a_valor(r.en(0, 1)), ValorCelda::texto("1900-03-01 06:00:00"));
    EXPECT_EQ(celda_excel_a_valor(r.en(0, 2)), ValorCelda::texto("1904-01-01"));
}

// An exception from a handler comes back out of the parse as itself, never unwinding
// through the C parser.
TEST(LectorXml, ExcepcionDeUnManejador) {
    struct Lanza final : LectorXml {
        bool memoria = false;
        int vistos = 0;
        void inicio(std::string_view nombre, const char**) override {
            // Counts before it decides to throw, so the outer element and the first b make 2. The
            // two b elements left in the text would raise the count if the parser went on
            // delivering events after the exception.
            ++vistos;
            if (nombre != "b") return;
            if (memoria) throw std::bad_alloc();
            throw std::runtime_error("fallo del manejador");
        }
        void fin(std::string_view) override {}
    };
    Lanza lector;
    EXPECT_THROW((void)analizar_xml_texto("<a><b/><b/><b/></a>", lector), std::runtime_error);
    EXPECT_EQ(lector.vistos, 2);  // nothing ran after the throw
    Lanza sin_memoria;
    sin_memoria.memoria = true;
    // bad_alloc is tried apart from runtime_error because the two are unrelated below
    // std::exception. Both pass only if the original exception is thrown again with its own type,
    // not replaced by a general one.
    EXPECT_THROW((void)analizar_xml_texto("<a><b/></a>", sin_memoria), std::bad_alloc);
}

// A text much longer than what the parser is given at a time, its two-byte characters
// cut between two pieces, reaches the reader whole; so do tags cut the same way.
TEST(LectorXml, TextoMasLargoQueUnaRebanada) {
    struct Junta final : LectorXml {
        std::string texto_leido;
        int etiquetas = 0;
        void inicio(std::string_view, const char**) override { ++etiquetas; }
        void fin(std::string_view) override {}
        // One run of text may arrive in several calls, so a handler has to append; assigning would
        // keep only the last piece.
        void texto(std::string_view t) override { texto_leido.append(t); }
    };
    std::string largo = "x";  // odd, so that some cut falls inside a character
    for (int i = 0; i < 150'000; ++i) largo += "ñ";
    std::string etiquetas;
    // Each tag takes 25 bytes, 500,000 in all, so a cut at any offset that is not a multiple of 25
    // within this stretch splits a tag. The count below is one higher than the loop, for the outer
    // element.
    for (int i = 0; i < 20'000; ++i) etiquetas += "<celda_con_nombre_largo/>";
    Junta lector;
    ASSERT_TRUE(analizar_xml_texto("<a>" + largo + etiquetas + "</a>", lector));
    EXPECT_EQ(lector.texto_leido, largo);
    EXPECT_EQ(lector.etiquetas, 20'001);
}
