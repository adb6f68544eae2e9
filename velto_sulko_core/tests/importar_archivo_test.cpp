// Import of table files by extension, safe SQL names and the clean-up after an import.
#include "velto_sulko_core/importar_archivo.hpp"

#include "arbol_sql.hpp"
#include "herramientas.hpp"
#include "tabro_core/proyecto.hpp"

#include <gtest/gtest.h>

namespace sulko {
namespace {

using namespace prueba;

// Follows a file from disk to a named table: first the making of a valid SQL name, then the import
// of delimited text, JSON, projects and workbooks, and last the cleaning of the table obtained.
// The import tests share a helper that writes name, table and error as one string, and each works
// in a temporary folder of its own. Real workbooks come from running Python and LibreOffice, so
// those tests depend on the tools installed.
TEST(SanearIdentificador, Casos) {
    // Each run of characters other than ASCII letters and digits becomes one underscore, so the
    // two bytes of "ñ" in "Año" give a single "_". Underscores at the ends go before the first
    // character is looked at: "__9__" is cut to "9" and only then gets its "t_". When nothing is
    // left, the name is "tabla_velto".
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"  __a--b__  ", "a_b"},
        {"Año fiscal", "A_o_fiscal"},
        {"", "tabla_velto"},
        {"ñ", "tabla_velto"},
        {" _-_ ", "tabla_velto"},
        {"2024-ventas", "t_2024_ventas"},
        {"Ventas 2024", "Ventas_2024"},
        {"ventas", "ventas"},
        {"MAYÚS y minús", "MAY_S_y_min_s"},
        {"a\tb\u00a0c", "a_b_c"},
        {"9", "t_9"},
        {"__9__", "t_9"},
    };
    for (const auto& c : casos) EXPECT_EQ(sanear_identificador(c.texto), c.esperado) << c.texto;
}

// Shows the SQL name first and the table's own name in brackets, because they can differ: "Año
// fiscal.csv" gives "A_o_fiscal [Año fiscal]". For JSON both are the SQL name, as "ñ.json" shows.
std::string importar_desde_archivo(const std::filesystem::path& ruta) {
    const auto r = importar_archivo_a_tabla(ruta);
    if (!r) return "error: " + r.error();
    return r->first + " [" + r->second.nombre_archivo + "] " + encabezados_de(r->second) + ": " + filas_de(r->second);
}

TEST(ImportarArchivo, TextosPorExtension) {
    CarpetaPrueba c;
    // The same two records as lines and as an array, so both forms must give one table. The second
    // record lacks "c", which leaves NULL under "c.n".
    const std::string jsonl = "{\"id\": 1, \"c\": {\"n\": \"A\"}}\n\n{\"id\": 2}\n";
    const std::string arreglo = R"([{"id": 1, "c": {"n": "A"}}, {"id": 2}])";
    // The extension alone chooses the workbook reader; plain text under such a name is refused
    // rather than read as delimited text.
    const std::string no_es_libro =
        "error: Error al procesar archivo Excel: el archivo no es un libro xlsx, xlsm, xlsb, xls ni ods";
    const struct {
        const char* nombre;
        std::string contenido;
        std::string esperado;
    } casos[] = {
        {"datos.jsonl", jsonl, "datos [datos] c.n,id: t:A,n:1 | NULL,n:2"},
        {"datos.json", jsonl, "datos [datos] c.n,id: t:A,n:1 | NULL,n:2"},
        {"arreglo.JSON", arreglo, "arreglo [arreglo] c.n,id: t:A,n:1 | NULL,n:2"},
        {"ñ.json", "[1]", "tabla_velto [tabla_velto] Valor: n:1"},
        {"vacio.json", " ", "error: El contenido JSON está vacío."},
        {"malo.jsonl", "{\"a\": 1}\n{\"a\": 2}\n\n{\"a\": 3}\n{\"a\" 4}", "error: Error JSONL en línea 5: expected `:` at line 1 column 6"},
        {"latin.json", "[\"\xF1\"]", "error: No se pudo leer '__RUTA__': stream did not contain valid UTF-8"},
        {"Año fiscal.csv", "a;b\n1;x\n", "A_o_fiscal [Año fiscal] a,b: n:1,t:x"},
        {"datos.dat", "a\tb\n1\t2\n", "datos [datos] a,b: n:1,n:2"},
        {"sin_extension", "a,b\n1,2\n", "sin_extension [sin_extension] a,b: n:1,n:2"},
        {".oculto", "a\n1\n", "oculto [.oculto] a: n:1"},
        // A kind that only the converter reads is delimited text here; a workbook's own
        // extension in any case goes to the workbook reader.
        {"l.ndjson", "a\tb\n1\t2\n", "l [l] a,b: n:1,n:2"},
        {"r.xml", "a\n1\n", "r [r] a: n:1"},
        {"doc.pdf", "a\n1\n", "doc [doc] a: n:1"},
        {"a.zip", "a\n1\n", "a [a] a: n:1"},
        {"t.TSV", "a;b\tc\n1;2\t3\n", "t [t] a,b\tc: n:1,t:2\t3"},
        {"n.txt", "a;b\n1;2\n", "n [n] a,b: n:1,n:2"},
        {"l.XLSB", "a\n1\n", no_es_libro},
        {"l.xlsm", "a\n1\n", no_es_libro},
        {"l.xls", "a\n1\n", no_es_libro},
        {"l.Ods", "a\n1\n", no_es_libro},
        {"l.xlsx", "a\n1\n", no_es_libro},
        {"binario.csv", std::string("a,b\n1,\0\n", 8),
         "error: Error al procesar CSV: 'binario.csv' no es texto delimitado, parece un archivo binario (tiene bytes "
         "nulos)"},
    };
    for (const auto& caso : casos) {
        const auto ruta = c.escribir(caso.nombre, caso.contenido);
        std::string esperado = caso.esperado;
        // The temporary folder's path is known only at run time, so the expected text carries a
        // mark of 8 characters that is replaced here.
        if (auto p = esperado.find("__RUTA__"); p != std::string::npos) esperado.replace(p, 8, ruta.string());
        EXPECT_EQ(importar_desde_archivo(ruta), esperado) << caso.nombre;
    }
    // A missing file is reported in different words by the delimited reader and the JSON one, and
    // only the start of each message is compared.
    EXPECT_TRUE(importar_desde_archivo(c / "falta.csv").starts_with("error: Error de entrada/salida: ")) << importar_desde_archivo(c / "falta.csv");
    EXPECT_TRUE(importar_desde_archivo(c / "falta.json").starts_with("error: No se pudo leer '")) << importar_desde_archivo(c / "falta.json");
}

TEST(ImportarArchivo, ProyectoVtbrDaSuTablaPrincipal) {
    CarpetaPrueba c;
    tabro::ProyectoVtbr p;
    p.tabla = tabla("principal", {"a"}, {{N(1)}});
    // The linked table is there to be ignored: neither "z" nor 9 may show up in the result. The
    // SQL name comes from the file, the bracketed one from the main table.
    p.tablas_enlazadas.push_back({"otra", std::nullopt, tabla("otra", {"z"}, {{N(9)}})});
    ASSERT_TRUE(p.guardar(c / "Mi proyecto.vtbr"));
    EXPECT_EQ(importar_desde_archivo(c / "Mi proyecto.vtbr"), "Mi_proyecto [principal] a: n:1");

    tabro::ProyectoVtbr vacio;
    ASSERT_TRUE(vacio.guardar(c / "vacio.vtbr"));
    EXPECT_EQ(importar_desde_archivo(c / "vacio.vtbr"), "error: El archivo .vtbr no contiene una tabla principal cargada.");
    // The object holds nothing but a version above the supported one, and the version is what gets
    // reported.
    c.escribir("roto.vtbr", "{\"version\": 3}");
    EXPECT_EQ(importar_desde_archivo(c / "roto.vtbr"), "error: Versión de formato incompatible: se encontró v3 y la máxima soportada es v1");
}

// Workbooks made by openpyxl, the way another program writes them.
TEST(ImportarArchivo, LibrosDeOpenpyxl) {
    CarpetaPrueba c;
    // The data starts at B2, so the empty first row and column must not reach the table. '0042' is
    // stored as a string and has to stay text, and D4 is never written, which gives NULL. Every
    // name gets the same contents, so the three results may differ only in their names.
    const auto guion = c.escribir("hacer.py", R"(import openpyxl, sys
for nombre in sys.argv[1:]:
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Primera'
    ws['B2'] = 'Producto'
    ws['C2'] = 'Cantidad'
    ws['D2'] = 'Activo'
    ws['B3'] = 'Tornillo'
    ws['C3'] = 12
    ws['D3'] = True
    ws['B4'] = '0042'
    ws['C4'] = 2.5
    otra = wb.create_sheet('Segunda')
    otra['A1'] = 'nada'
    wb.save(nombre)
)");
    const auto r = ejecutar({kPython, guion.string(), (c / "Ventas 2024.XLSX").string(), (c / "2024-ventas.xlsx").string(),
                             (c / "libro.xlsm").string()});
    ASSERT_EQ(r.codigo, 0) << r.texto;
    const std::string celdas = "Producto,Cantidad,Activo: t:Tornillo,n:12,TRUE | t:0042,n:2.5,NULL";
    EXPECT_EQ(importar_desde_archivo(c / "Ventas 2024.XLSX"), "Ventas_2024 [Ventas 2024] " + celdas);
    EXPECT_EQ(importar_desde_archivo(c / "2024-ventas.xlsx"), "t_2024_ventas [2024-ventas] " + celdas);
    EXPECT_EQ(importar_desde_archivo(c / "libro.xlsm"), "libro [libro] " + celdas);

    // Asking for a sheet by name reaches the second one, whose single cell becomes a header.
    auto hoja = cargar_tabla_archivo(c / "libro.xlsm", "Segunda");
    ASSERT_TRUE(hoja);
    EXPECT_EQ(encabezados_de(*hoja), "nada");

    // Begins with the signature of a zip archive, the container of xlsx, but no archive follows.
    c.escribir("roto.xlsx", "PK\x03\x04 no es un libro");
    const std::string roto = importar_desde_archivo(c / "roto.xlsx");
    EXPECT_TRUE(roto.starts_with("error: Error al procesar archivo Excel: ")) << roto;
    auto falta = cargar_tabla_archivo(c / "libro.xlsm", "Tercera");
    ASSERT_FALSE(falta);
    EXPECT_EQ(falta.error().tipo, tabro::ErrorTabla::Tipo::Excel);
}

TEST(ImportarArchivo, LibroOdsDeLibreOffice) {
    if (!hay_programa("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    CarpetaPrueba c;
    // The converter writes into the test's folder, where "hoja.ods" is then read.
    const auto r = convertir_con_libreoffice(c.escribir("hoja.csv", "a,b\n1,x\n"), "ods", c.ruta());
    ASSERT_EQ(r.codigo, 0) << r.texto;
    EXPECT_EQ(importar_desde_archivo(c / "hoja.ods"), "hoja [hoja] a,b: n:1,t:x");
}

TEST(DepurarTabla, Pasos) {
    // A function rather than a constant table, since cleaning changes the table in place and each
    // case needs it untouched.
    const auto base = [] {
        return tabla("t", {"a", "b"},
                     {{T("  a   b "), N(1)}, {T("   "), V()}, {T("a b"), N(1)}, {V(), V()}, {T("a b"), N(1)},
                      {T("x\t\ny"), B(true)}});
    };
    // The summary counts trimmed cells, empty rows removed and duplicates removed, in that order,
    // and the steps build on each other. Trimming changes three cells: "  a   b " to "a b", the
    // blank one to NULL, and "x\t\ny" to "x y". That leaves two empty rows, and then three equal
    // rows, of which two go. Without trimming only one row is empty and only one is a duplicate:
    // {0, 1, 1}.
    const struct {
        bool recortar, vacias, duplicadas;
        ResumenLimpiezaTabla resumen;
        const char* filas;
    } casos[] = {
        {false, false, false, {0, 0, 0}, "t:  a   b ,n:1 | t:   ,NULL | t:a b,n:1 | NULL,NULL | t:a b,n:1 | t:x\t\ny,TRUE"},
        {true, false, false, {3, 0, 0}, "t:a b,n:1 | NULL,NULL | t:a b,n:1 | NULL,NULL | t:a b,n:1 | t:x y,TRUE"},
        {true, true, false, {3, 2, 0}, "t:a b,n:1 | t:a b,n:1 | t:a b,n:1 | t:x y,TRUE"},
        {true, true, true, {3, 2, 2}, "t:a b,n:1 | t:x y,TRUE"},
        {false, true, true, {0, 1, 1}, "t:  a   b ,n:1 | t:   ,NULL | t:a b,n:1 | t:x\t\ny,TRUE"},
    };
    for (const auto& c : casos) {
        TablaDatos t = base();
        EXPECT_EQ(depurar_tabla(t, c.recortar, c.vacias, c.duplicadas), c.resumen) << c.filas;
        EXPECT_EQ(filas_de(t), c.filas);
    }
}

}  // namespace
}  // namespace sulko
