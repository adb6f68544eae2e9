/*
 * Exports in-memory tables to workbook bytes and checks them from three sides: read back through
 * the project's own reader, opened by openpyxl, and searched as raw sheet XML inside the zip. The
 * bytes go into a temporary test folder whenever a reader needs a path, and the sheet is then
 * looked up by the name derived from the table's file name. In the sheet, row 0 is the header, so
 * data row i comes back as row i + 1. The remaining cases cover the naming rule itself and inputs
 * the writer must refuse with an Excel error.
 */
#include "tabro_core/xlsx.hpp"

#include "tabro_core/libro.hpp"

#include "libro_interno.hpp"

#include "archivos_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "celdas_prueba.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tabro;

namespace {

using namespace prueba;

// Rows are uneven on purpose: four headers, one row of five cells and one of a single cell. The
// round-trip and openpyxl tests both hard-code what this table gives, so a change here means
// changing both.
TablaDatos tabla_ejemplo() {
    TablaDatos t;
    t.nombre_archivo = "C:\\datos\\Ventas [2024]?.csv";
    t.encabezados = {"Código", "Importe", "Activo", "Nota"};
    t.tipos_columnas = {TipoColumna::Texto, TipoColumna::Moneda, TipoColumna::Booleano, TipoColumna::Automatico};
    t.filas = Filas({
        Fila{X("007"), N(1234.5), ValorCelda::booleano(true), X("con, coma")},
        Fila{X("008"), N(std::numeric_limits<double>::quiet_NaN()), ValorCelda::booleano(false), ValorCelda::vacia()},
        Fila{ValorCelda::vacia(), N(-std::numeric_limits<double>::infinity()), ValorCelda::vacia(), X("más larga que el resto"), X("extra")},
        Fila{X("corta")},
    });
    return t;
}

// Runs a Python snippet over the book at `ruta` (bound to `wb`) and returns its output.
std::string con_openpyxl(const prueba::CarpetaPrueba& carpeta, const std::filesystem::path& ruta,
                         std::string_view codigo) {
    std::string script = "import openpyxl\nwb = openpyxl.load_workbook('" + ruta.string() + "')\n" + std::string(codigo);
    const prueba::Salida s = prueba::python(carpeta, script);
    // A failed script is recorded without stopping, because gtest's ASSERT macros cannot be used
    // in a function that returns a value.
    EXPECT_EQ(s.codigo, 0) << s.texto;
    return s.texto;
}

}  // namespace

TEST(NombreHojaXlsx, RaizLimpia) {
    struct Caso {
        std::string archivo;
        std::string hoja;
    };
    // The name is what follows the last slash of either kind, less its final extension, with
    // forbidden characters dropped and outer spaces trimmed. A lone leading dot does not start an
    // extension. When nothing usable is left, as with "[]?.csv" or invalid UTF-8, it falls back to
    // "Datos". The cut is at 31 characters, not bytes: thirty n's and "ñññ" keep one ñ, which
    // makes 32 bytes.
    const Caso casos[] = {
        {"C:\\datos\\Ventas [2024]?.csv", "Ventas 2024"},
        {"/home/ana/informe.final.xlsx", "informe.final"},
        {"", "Datos"},
        {"[]?.csv", "Datos"},
        {"  espacios  .csv", "espacios"},
        {".oculto", ".oculto"},
        {"..", ".."},
        {"sin_extension", "sin_extension"},
        {"carpeta/", "Datos"},
        {"\xFF\xFE.csv", "Datos"},
        {std::string(40, 'a') + ".csv", std::string(31, 'a')},
        {std::string(40, 'n') + "ñ.csv", std::string(31, 'n')},
        {std::string(30, 'n') + "ñññ.csv", std::string(30, 'n') + "ñ"},
        {"a:b*c/d.csv", "d"},
    };
    for (const auto& c : casos) EXPECT_EQ(nombre_hoja_xlsx(c.archivo), c.hoja) << c.archivo;
}

TEST(GuardarTablaXlsx, IdaYVueltaConNuestroLector) {
    auto bytes = guardar_tabla_xlsx(tabla_ejemplo());
    ASSERT_TRUE(bytes) << bytes.error().mensaje();
    prueba::CarpetaPrueba carpeta;
    auto ruta = carpeta.escribir("export.xlsx", *bytes);
    auto libro = abrir_libro(ruta);
    ASSERT_TRUE(libro) << libro.error();
    EXPECT_EQ(libro->nombres_hojas(), (std::vector<std::string>{"Ventas 2024"}));
    auto r = libro->leer_hoja("Ventas 2024");
    ASSERT_TRUE(r) << r.error();
    // The width comes from the longest row, the one with "extra", not from the four headers.
    EXPECT_EQ(r->ancho, 5u);
    EXPECT_EQ(r->filas(), 5u);
    EXPECT_EQ(r->en(0, 0), CeldaLibro::de_texto("Código"));
    EXPECT_EQ(r->en(1, 0), CeldaLibro::de_texto("007"));  // a text cell, not the number 7
    EXPECT_EQ(r->en(1, 1), CeldaLibro::de_flotante(1234.5));
    EXPECT_EQ(r->en(1, 2), CeldaLibro::de_booleano(true));
    // Non-finite numbers go in as the text the cell shows.
    EXPECT_EQ(r->en(2, 1), CeldaLibro::de_texto("NaN"));
    // Sheet row 3 is the third data row, moved down one by the header.
    EXPECT_EQ(r->en(3, 1), CeldaLibro::de_texto("-inf"));
    EXPECT_EQ(r->en(2, 3).tipo, CeldaLibro::Tipo::Vacia);
    EXPECT_EQ(r->en(3, 4), CeldaLibro::de_texto("extra"));
    EXPECT_EQ(r->en(4, 0), CeldaLibro::de_texto("corta"));
}

TEST(GuardarTablaXlsx, AbreEnOpenpyxl) {
    if (!prueba::hay_openpyxl()) GTEST_SKIP() << "python3-openpyxl no está instalado";
    auto bytes = guardar_tabla_xlsx(tabla_ejemplo());
    ASSERT_TRUE(bytes);
    prueba::CarpetaPrueba carpeta;
    auto ruta = carpeta.escribir("export.xlsx", *bytes);
    std::string salida = con_openpyxl(carpeta, ruta, R"(
ws = wb.active
print(wb.sheetnames)
print([c.font.b for c in ws[1]])
for fila in ws.iter_rows(min_row=1, max_row=3):
    print([(c.data_type, c.value) for c in fila])
print(ws.column_dimensions['D'].width > ws.column_dimensions['C'].width)
)");
    // The fifth column has no header, so its first-row cell is empty and not bold. Column D must
    // be wider than C because its longest text is "más larga que el resto", while C holds only
    // booleans under a short header.
    EXPECT_EQ(salida,
              "['Ventas 2024']\n"
              "[True, True, True, True, False]\n"
              "[('s', 'Código'), ('s', 'Importe'), ('s', 'Activo'), ('s', 'Nota'), ('n', None)]\n"
              "[('s', '007'), ('n', 1234.5), ('b', True), ('s', 'con, coma'), ('n', None)]\n"
              "[('s', '008'), ('s', 'NaN'), ('b', False), ('n', None), ('n', None)]\n"
              "True\n");
}

TEST(GuardarTablaXlsx, ListaDeFilas) {
    TablaDatos t;
    t.nombre_archivo = "diez.csv";
    t.encabezados = {"n"};
    for (int i = 0; i < 10; ++i) t.filas.push_back(Fila{N(i)});
    // Rows are written in list order, repeats included, and an index past the end is skipped: {5,
    // 99, 5} over ten rows gives the header and row 5 twice, three rows in all.
    const std::vector<std::size_t> lista = {5, 99, 5};
    auto bytes = guardar_tabla_xlsx(t, lista);
    ASSERT_TRUE(bytes);
    prueba::CarpetaPrueba carpeta;
    auto libro = abrir_libro(carpeta.escribir("filas.xlsx", *bytes));
    ASSERT_TRUE(libro);
    auto r = libro->leer_hoja("diez");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->filas(), 3u);
    EXPECT_EQ(r->en(1, 0), CeldaLibro::de_flotante(5));
    EXPECT_EQ(r->en(2, 0), CeldaLibro::de_flotante(5));
}

TEST(GuardarTablaXlsx, AnchosHastaCincoMilFilas) {
    TablaDatos t;
    t.encabezados = {"Una cabecera larga"};
    auto ajustada = [&](std::size_t filas) {
        t.filas.clear();
        for (std::size_t i = 0; i < filas; ++i) t.filas.push_back(Fila{N(1)});
        auto bytes = guardar_tabla_xlsx(t);
        EXPECT_TRUE(bytes);
        auto zip = PaqueteZip::abrir(*bytes);
        EXPECT_TRUE(zip);
        auto hoja = (*zip)->leer("xl/worksheets/sheet1.xml");
        EXPECT_TRUE(hoja);
        // The <cols> element carries the column widths, so its absence means none were set.
        return hoja->find("<cols>") != std::string::npos;
    };
    EXPECT_TRUE(ajustada(0));  // header only, still fitted
    EXPECT_TRUE(ajustada(5000));
    // The limit counts data rows without the header: 5000 are still fitted, one more turns fitting
    // off for the sheet.
    EXPECT_FALSE(ajustada(5001));
}

TEST(GuardarTablaXlsx, ErroresDelEscritor) {
    TablaDatos apostrofo;
    // The apostrophes survive the name clean-up, and Excel allows none at either end of a sheet
    // name.
    apostrofo.nombre_archivo = "'citado'.csv";
    apostrofo.encabezados = {"a"};
    auto r = guardar_tabla_xlsx(apostrofo);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, ErrorTabla::Tipo::Excel);
    EXPECT_FALSE(r.error().detalle.empty());

    TablaDatos ancha;
    // One column more than the 16384 a sheet can hold.
    ancha.encabezados.assign(16385, "c");
    auto e = guardar_tabla_xlsx(ancha);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().tipo, ErrorTabla::Tipo::Excel);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // message's prefix.
    EXPECT_EQ(e.error().mensaje().rfind("Error al procesar archivo Excel: ", 0), 0u) << e.error().mensaje();

    TablaDatos larga;
    larga.encabezados = {"a"};
    // Longer than the 32767 characters an Excel cell can hold.
    larga.filas.push_back(Fila{X(std::string(40000, 'x'))});
    auto l = guardar_tabla_xlsx(larga);
    ASSERT_FALSE(l);
    EXPECT_EQ(l.error().tipo, ErrorTabla::Tipo::Excel);
}

// A sheet large enough for the reader to parse it in pieces reads back cell for cell.
TEST(GuardarTablaXlsx, HojaGrandeDeIdaYVuelta) {
    TablaDatos t;
    t.nombre_archivo = "grande.csv";
    t.encabezados = {"n", "texto", "x"};
    for (int i = 0; i < 24000; ++i)
        t.filas.push_back(Fila{N(i), X("fila " + std::to_string(i) + " <&>"), i % 3 ? N(i * 0.5) : ValorCelda::vacia()});
    auto bytes = guardar_tabla_xlsx(t);
    ASSERT_TRUE(bytes);
    auto zip = PaqueteZip::abrir(*bytes);
    ASSERT_TRUE(zip);
    // Over 2 MiB of unpacked XML. If the rows ever shrank below that, the test would fail here
    // instead of passing without the large-sheet case.
    ASSERT_GT((*zip)->leer("xl/worksheets/sheet1.xml")->size(), std::size_t{2} << 20);
    prueba::CarpetaPrueba carpeta;
    auto libro = abrir_libro(carpeta.escribir("grande.xlsx", *bytes));
    ASSERT_TRUE(libro);
    auto r = libro->leer_hoja("grande");
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->filas(), 24001u);
    for (int i = 0; i < 24000; ++i) {
        const std::size_t f = static_cast<std::size_t>(i) + 1;
        ASSERT_EQ(r->en(f, 0), CeldaLibro::de_flotante(i)) << i;
        ASSERT_EQ(r->en(f, 1), CeldaLibro::de_texto("fila " + std::to_string(i) + " <&>")) << i;
        // Multiples of 3 were left empty: i = 3 reads back as Vacia, i = 4 as the number 2.
        ASSERT_EQ(r->en(f, 2).tipo, i % 3 ? CeldaLibro::Tipo::Flotante : CeldaLibro::Tipo::Vacia) << i;
    }
}
