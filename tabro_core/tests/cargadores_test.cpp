#include "tabro_core/cargadores.hpp"

#include "archivos_prueba.hpp"

#include "tabro_core/csv.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>
#include <string>

using namespace tabro;
using prueba::hostil;
using prueba::subida_de_memoria;

namespace {

ValorCelda num(double x) { return ValorCelda::numero(x); }
ValorCelda txt(std::string_view t) { return ValorCelda::texto(t); }
const ValorCelda kVacia = ValorCelda::vacia();

TablaDatos cargar(const prueba::CarpetaPrueba& carpeta, std::string_view nombre, std::string_view bytes,
                  SeparadorPorDefecto separador = SeparadorPorDefecto::Automatico) {
    auto t = cargar_tabla_csv(carpeta.escribir(nombre, bytes), separador);
    EXPECT_TRUE(t) << (t ? "" : t.error().mensaje());
    return t ? std::move(*t) : TablaDatos{};
}

}  // namespace

TEST(RutaLibroExcel, ExtensionSinMayusculas) {
    struct Caso {
        const char* ruta;
        bool libro;
    };
    const Caso casos[] = {
        {"a.xlsx", true}, {"A.XLSX", true}, {"b.Xlsm", true}, {"c.xls", true}, {"d.XLSB", true},
        {"e.ods", true},  {"f.CSV", false}, {"g.txt", false}, {"sin_extension", false}, {"h.vtbr", false},
        {"carpeta.xlsx/archivo", false},
    };
    for (const auto& c : casos) EXPECT_EQ(es_ruta_libro_excel(c.ruta), c.libro) << c.ruta;
}

TEST(CargarTablaCsv, TablaCompleta) {
    prueba::CarpetaPrueba carpeta;
    TablaDatos t = cargar(carpeta, "ventas.CSV", " Id ,Nombre,,Precio\n1,Ana,x,2.5\n2,\"Luis, el\"\n3,Eva,y,4,sobra\n");
    EXPECT_EQ(t.nombre_archivo, "ventas.CSV");
    EXPECT_EQ(t.encabezados, (std::vector<std::string>{"Id", "Nombre", "", "Precio"}));
    EXPECT_EQ(t.tipos_columnas, std::vector<TipoColumna>(4, TipoColumna::Automatico));
    EXPECT_EQ(t.simbolo_moneda, "$");
    ASSERT_EQ(t.filas.size(), 3u);
    EXPECT_EQ(t.filas[0], (Fila{num(1), txt("Ana"), txt("x"), num(2.5)}));
    EXPECT_EQ(t.filas[1], (Fila{num(2), txt("Luis, el"), kVacia, kVacia}));  // short record padded
    EXPECT_EQ(t.filas[2], (Fila{num(3), txt("Eva"), txt("y"), num(4)}));     // long record cut
    EXPECT_TRUE(t.formulas_columna.empty());
    EXPECT_TRUE(t.formulas_celda.empty());
}

TEST(CargarTablaCsv, SeparadorPorLaEleccion) {
    prueba::CarpetaPrueba carpeta;
    const std::string texto = "a;b;c\n1;2;3\n";
    TablaDatos automatico = cargar(carpeta, "pyc.csv", texto);
    EXPECT_EQ(automatico.encabezados, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(automatico.filas[0], (Fila{num(1), num(2), num(3)}));
    TablaDatos coma = cargar(carpeta, "pyc.csv", texto, SeparadorPorDefecto::Coma);
    EXPECT_EQ(coma.encabezados, (std::vector<std::string>{"a;b;c"}));
    EXPECT_EQ(coma.filas[0], (Fila{txt("1;2;3")}));
    TablaDatos tab = cargar(carpeta, "t.tsv", "a\tb\n1\t2\n", SeparadorPorDefecto::Tabulador);
    EXPECT_EQ(tab.encabezados, (std::vector<std::string>{"a", "b"}));
    TablaDatos pyc = cargar(carpeta, "x.txt", "a,b;c\n", SeparadorPorDefecto::PuntoYComa);
    EXPECT_EQ(pyc.encabezados, (std::vector<std::string>{"a,b", "c"}));
}

TEST(CargarTablaCsv, Codificaciones) {
    prueba::CarpetaPrueba carpeta;
    TablaDatos w1252 = cargar(carpeta, "w.csv", "A\xF1o;Se\xF1or\n2024;S\xED\n");
    EXPECT_EQ(w1252.encabezados, (std::vector<std::string>{"Año", "Señor"}));
    EXPECT_EQ(w1252.filas[0], (Fila{num(2024), txt("Sí")}));
    TablaDatos marca = cargar(carpeta, "m.csv", "\xEF\xBB\xBFId,Nombre\n1,Ana\n");
    EXPECT_EQ(marca.encabezados, (std::vector<std::string>{"Id", "Nombre"}));
    const char bytes_utf16[] = "\xFF\xFEI\0d\0;\0\xF1\0\n\0" "1\0;\0" "2\0";
    TablaDatos utf16 = cargar(carpeta, "u.csv", std::string(bytes_utf16, sizeof bytes_utf16 - 1));
    EXPECT_EQ(utf16.encabezados, (std::vector<std::string>{"Id", "ñ"}));
    EXPECT_EQ(utf16.filas[0], (Fila{num(1), num(2)}));
}

TEST(CargarTablaCsv, NumerosOTexto) {
    prueba::CarpetaPrueba carpeta;
    TablaDatos t = cargar(carpeta, "n.csv", "a;b;c;d;e;f;g\n007;0.5;1e3;1,5; -0 ;verdadero;0123\n");
    ASSERT_EQ(t.filas.size(), 1u);
    EXPECT_EQ(t.filas[0], (Fila{txt("007"), num(0.5), num(1000), txt("1,5"), num(0), txt("verdadero"), txt("0123")}));
    EXPECT_FALSE(std::signbit(t.filas[0][4].como_numero()));
}

// Plain decimals of every length, read as the C library reads them, to the last bit.
TEST(CargarTablaCsv, DecimalesComoStrtod) {
    prueba::Azar azar(0x5DEECE66DULL);
    std::string texto = "x\n";
    std::vector<std::string> campos;
    for (int i = 0; i < 20000; ++i) {
        const std::size_t digitos = 1 + azar(20);
        std::string c(1, static_cast<char>('1' + azar(9)));
        for (std::size_t d = 1; d < digitos; ++d) c += static_cast<char>('0' + azar(10));
        if (digitos > 1 && azar(4) != 0) c.insert(1 + azar(digitos - 1), ".");
        if (i % 97 == 0) c += ".";
        campos.push_back(c);
        texto += c + "\n";
    }
    const auto t = cargar_tabla_csv_bytes(texto, "d.csv", SeparadorPorDefecto::Coma);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->filas.size(), campos.size());
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const ValorCelda& v = t->filas[i][0];
        if (!v.es_numero()) continue;  // a long run of digits is a code, kept as text
        EXPECT_EQ(v.como_numero(), std::strtod(campos[i].c_str(), nullptr)) << campos[i];
    }
}

TEST(CargarTablaCsv, ArchivoVacioYLineasEnBlanco) {
    prueba::CarpetaPrueba carpeta;
    TablaDatos vacio = cargar(carpeta, "vacio.csv", "");
    EXPECT_TRUE(vacio.encabezados.empty());
    EXPECT_TRUE(vacio.filas.empty());
    TablaDatos blancos = cargar(carpeta, "b.csv", "\r\n\r\na,b\r\n\r\n1,2\r\n\r\n");
    EXPECT_EQ(blancos.encabezados, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(blancos.filas.size(), 1u);
}

TEST(CargarTablaCsv, ErrorDeLectura) {
    prueba::CarpetaPrueba carpeta;
    auto t = cargar_tabla_csv(carpeta / "no_existe.csv", SeparadorPorDefecto::Automatico);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().tipo, ErrorTabla::Tipo::Io);
    EXPECT_EQ(t.error().mensaje().rfind("Error de entrada/salida: ", 0), 0u) << t.error().mensaje();
}

TEST(CargarTablaCsv, DesdeBytes) {
    auto t = cargar_tabla_csv_bytes("x\n1\n", "pegado.csv", SeparadorPorDefecto::Automatico);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->nombre_archivo, "pegado.csv");
    EXPECT_EQ(t->filas[0], (Fila{num(1)}));
}

TEST(CargarTablaHojaExcel, PrimeraHojaONombrada) {
    prueba::CarpetaPrueba carpeta;
    auto ruta = carpeta.escribir("LIBRO.XLSX", prueba::leer_archivo(prueba::dato("openpyxl.xlsx")));
    auto hojas = listar_hojas_excel(ruta);
    ASSERT_TRUE(hojas);
    EXPECT_EQ(*hojas, (std::vector<std::string>{"Datos", "Otra"}));
    auto t = cargar_tabla_hoja_excel(ruta, std::nullopt);
    ASSERT_TRUE(t) << t.error().mensaje();
    EXPECT_EQ(t->nombre_archivo, "LIBRO.XLSX");
    EXPECT_EQ(t->encabezados,
              (std::vector<std::string>{"2024-01-31", "Precio", "2024", "Columna 4", "2024-01-31 08:30:00"}));
    ASSERT_EQ(t->filas.size(), 3u);
    EXPECT_EQ(t->filas[0], (Fila{txt("2024-01-31 08:30:15.250"), txt("0042"), num(3.5), ValorCelda::booleano(true), txt("#NA")}));
    EXPECT_EQ(t->filas[1], (Fila{txt("1900-01-01"), num(3.5), kVacia, ValorCelda::booleano(false), txt("#Div0")}));
    auto otra = cargar_tabla_hoja_excel(ruta, std::string("Otra"));
    ASSERT_TRUE(otra);
    EXPECT_EQ(otra->encabezados, (std::vector<std::string>{"solo"}));
    EXPECT_TRUE(otra->filas.empty());
}

TEST(CargarTablaHojaExcel, Errores) {
    prueba::CarpetaPrueba carpeta;
    auto sin_hojas = cargar_tabla_hoja_excel(prueba::dato("sin_hojas.xlsx"), std::nullopt);
    ASSERT_FALSE(sin_hojas);
    EXPECT_EQ(sin_hojas.error(), ErrorTabla::excel("El libro Excel no contiene hojas."));
    EXPECT_EQ(sin_hojas.error().mensaje(), "Error al procesar archivo Excel: El libro Excel no contiene hojas.");
    auto lista = listar_hojas_excel(prueba::dato("sin_hojas.xlsx"));
    ASSERT_TRUE(lista);
    EXPECT_TRUE(lista->empty());

    auto falta = cargar_tabla_hoja_excel(prueba::dato("openpyxl.xlsx"), std::string("Nada"));
    ASSERT_FALSE(falta);
    EXPECT_EQ(falta.error(), ErrorTabla::excel("la hoja 'Nada' no existe"));

    auto texto = carpeta.escribir("falso.xlsx", "no es un libro");
    auto malo = listar_hojas_excel(texto);
    ASSERT_FALSE(malo);
    EXPECT_EQ(malo.error().tipo, ErrorTabla::Tipo::Excel);
    auto no_existe = cargar_tabla_hoja_excel(carpeta / "no_existe.xlsx", std::nullopt);
    ASSERT_FALSE(no_existe);
    EXPECT_EQ(no_existe.error().tipo, ErrorTabla::Tipo::Excel);
}

TEST(CargarTablaHojaExcel, OtrosFormatos) {
    for (const char* archivo : {"libreoffice.ods", "libreoffice.xls", "libreoffice.xlsx"}) {
        SCOPED_TRACE(archivo);
        auto t = cargar_tabla_hoja_excel(prueba::dato(archivo), std::nullopt);
        ASSERT_TRUE(t) << t.error().mensaje();
        EXPECT_EQ(t->encabezados,
                  (std::vector<std::string>{"Nombre", "Cantidad", "Fecha", "Activo", "Doble", "Columna 6", "2024"}));
        ASSERT_EQ(t->filas.size(), 3u);
        EXPECT_EQ(t->filas[0][0], txt("Ana"));
        EXPECT_EQ(t->filas[0][2], txt("2024-01-31"));
        EXPECT_EQ(t->filas[0][6], txt("0042"));
    }
}

// A text large enough to be read in pieces, with quoted line ends around every cut.
TEST(CargarTablaCsv, TextoGrandeEnTrozos) {
    std::string texto = "a,b,c\n";
    std::vector<std::vector<std::string>> esperado;
    for (std::size_t i = 0; texto.size() < (std::size_t{5} << 19); ++i) {
        std::string b = (i % 3 == 0) ? "\"linea\n" + std::to_string(i) + "\n\"" : std::to_string(i);
        std::string c = (i % 5 == 0) ? "x\"y" : "\"q,\"\"r\"\"\"";
        texto += "f" + std::to_string(i) + "," + b + "," + c + (i % 7 == 0 ? "\r\n\n" : "\n");
        esperado.push_back({"f" + std::to_string(i), (i % 3 == 0) ? "linea\n" + std::to_string(i) : "",
                            (i % 5 == 0) ? "x\"y" : "q,\"r\""});
    }
    auto t = cargar_tabla_csv_bytes(texto, "grande.csv", SeparadorPorDefecto::Coma);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->filas.size(), esperado.size());
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        const VistaFila f = t->filas[i];
        ASSERT_EQ(f[0], txt(esperado[i][0])) << i;
        const ValorCelda b = i % 3 == 0 ? txt(esperado[i][1]) : num(static_cast<double>(i));
        ASSERT_EQ(f[1], b) << i;
        ASSERT_EQ(f[2], txt(esperado[i][2])) << i;
    }
}

// A header wider than a sheet (16384 columns) is refused before any row is read; a header
// of exactly 16384 fields is a table.
TEST(CargarTablaCsv, ColumnasDeMas) {
    std::expected<TablaDatos, ErrorTabla> t;
    const std::size_t subida = subida_de_memoria(
        [&] { t = cargar_tabla_csv(hostil("csv_columnas_de_mas.csv"), SeparadorPorDefecto::Automatico); });
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error(), ErrorTabla::csv("el archivo tiene más de 16384 columnas, el máximo de una hoja"));
    EXPECT_LT(subida, std::size_t{64} << 20);

    std::string justo(16384 * 2 - 1, ',');
    for (std::size_t i = 0; i < justo.size(); i += 2) justo[i] = 'c';
    justo += "\n1\n";
    auto ancha = cargar_tabla_csv_bytes(justo, "ancha.csv", SeparadorPorDefecto::Coma);
    ASSERT_TRUE(ancha) << ancha.error().mensaje();
    EXPECT_EQ(ancha->columnas(), 16384u);
    ASSERT_EQ(ancha->filas.size(), 1u);
    EXPECT_EQ(ancha->filas[0].size(), 16384u);
}

// 60 KB that padded to the header's width would take 1.8 GB: the estimate is made and
// the load refused before the rows are built.
TEST(CargarTablaCsv, RellenoQueNoCabe) {
    const std::string bytes = prueba::leer_archivo(hostil("csv_relleno_enorme.csv"));
    ASSERT_EQ(bytes.size(), 60000u);
    std::expected<TablaDatos, ErrorTabla> t;
    const std::size_t subida = subida_de_memoria(
        [&] { t = cargar_tabla_csv_bytes(bytes, "relleno.csv", SeparadorPorDefecto::Automatico, std::size_t{1} << 30); });
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().tipo, ErrorTabla::Tipo::Csv);
    EXPECT_EQ(t.error().detalle,
              "la tabla de 14000 filas y 16000 columnas necesitaría unos 1710 MB de memoria y solo hay 1024 MB "
              "disponibles");
    EXPECT_LT(subida, std::size_t{64} << 20);

    // The same rule with room to spare, and with none.
    EXPECT_TRUE(cargar_tabla_csv_bytes("a,b\n1,2\n", "x.csv", SeparadorPorDefecto::Coma, std::size_t{1} << 20));
    EXPECT_FALSE(cargar_tabla_csv_bytes("a,b\n1,2\n", "x.csv", SeparadorPorDefecto::Coma, 10));
    EXPECT_GT(memoria_disponible(), 0u);
}

// A small text whose rows are far shorter than its header is refused before its rows are
// padded; a wide table of that many cells with text in each still loads.
TEST(CargarTablaCsv, FilasCortasBajoUnEncabezadoAncho) {
    std::string bytes;
    for (int c = 0; c < 9000; ++c) bytes += c == 0 ? "c0" : ",c" + std::to_string(c);
    bytes += '\n';
    for (int f = 0; f < 4000; ++f) bytes += "x\n";
    const auto t = cargar_tabla_csv_bytes(bytes, "corto.csv", SeparadorPorDefecto::Coma);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().tipo, ErrorTabla::Tipo::Csv);
    EXPECT_EQ(t.error().detalle,
              "la tabla de 4000 filas y 9000 columnas tendría 36000000 celdas, casi todas vacías: demasiadas para un "
              "archivo de " + std::to_string(bytes.size() / 1024 + 1) + " KB");

    // Rows short by fewer empty cells than 64 per byte of the file load, padded.
    std::string corto = "a,b,c,d,e,f,g,h\n";
    for (int f = 0; f < 1000; ++f) corto += "1\n";
    const auto cargada = cargar_tabla_csv_bytes(corto, "corto.csv", SeparadorPorDefecto::Coma);
    ASSERT_TRUE(cargada) << cargada.error().mensaje();
    EXPECT_EQ(cargada->filas.size(), 1000u);
    EXPECT_EQ(cargada->filas[999].size(), 8u);
}

// The empty cells a reader adds beyond those its input holds: at most 64 per input byte,
// whatever the table's size; the cells the input holds do not count.
TEST(CeldasVacias, SesentaYCuatroPorByte) {
    const std::size_t sin_tope = std::numeric_limits<std::size_t>::max();
    const struct {
        std::size_t filas, columnas, presentes, bytes;
        bool cabe;
    } casos[] = {
        {100, 100, 0, 156, false},
        {100, 100, 0, 157, true},
        {100, 100, 16, 156, true},
        {1000, 1000, 1000000, 10, true},  // dense, whatever its size
        {5077, 5075, 5076, 80 * 1024, false},
        {20000, 16384, 0, 233 * 1024, false},
        {sin_tope, sin_tope, 0, 1000, false},
        {sin_tope, 1, sin_tope, 1000, true},
        {0, 16384, 0, 0, true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(!demasiadas_celdas_vacias(c.filas, c.columnas, c.presentes, c.bytes), c.cabe)
            << c.filas << "x" << c.columnas << " " << c.presentes << " " << c.bytes;
    EXPECT_EQ(demasiadas_celdas_vacias(5077, 5075, 5076, 80 * 1024).value_or(""),
              "la tabla de 5077 filas y 5075 columnas tendría 25765775 celdas, casi todas vacías: demasiadas para un "
              "archivo de 81 KB");
}

// A sheet's range is the rectangle around its cells: two far apart in a small book would
// make a table of millions of empty cells.
TEST(CargarTablaHojaExcel, CeldasDispersasSeRechazan) {
    const auto t = cargar_tabla_hoja_excel(hostil("xlsx_disperso.xlsx"), std::nullopt);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().tipo, ErrorTabla::Tipo::Excel);
    EXPECT_EQ(t.error().detalle,
              "la tabla de 2048 filas y 16384 columnas tendría 33554432 celdas, casi todas vacías: demasiadas para un "
              "archivo de 2 KB");
}

// The delimiter guess reads the header by the reader's rule: the quote of `Medida 5"`
// does not start its field, so it opens nothing and the two ';' separate three columns.
TEST(CargarTablaCsv, ComillaEnMedioDelEncabezado) {
    EXPECT_EQ(detectar_separador("Medida 5\";Nombre;Edad\n"), ';');
    auto t = cargar_tabla_csv(hostil("csv_comilla_en_encabezado.csv"), SeparadorPorDefecto::Automatico);
    ASSERT_TRUE(t) << t.error().mensaje();
    EXPECT_EQ(t->encabezados, (std::vector<std::string>{"Medida 5\"", "Nombre", "Edad"}));
    ASSERT_EQ(t->filas.size(), 2u);
    EXPECT_EQ(t->filas[0], (Fila{txt("5\""), txt("Ana"), num(30)}));
    EXPECT_EQ(t->filas[1], (Fila{txt("7 1/2\""), txt("Luis"), num(41)}));
}

// Codes of more than 15 digits stay texts, so saving writes them back digit for digit.
TEST(CargarTablaCsv, CodigosLargosSeConservan) {
    auto t = cargar_tabla_csv(hostil("csv_codigos_largos.csv"), SeparadorPorDefecto::Automatico);
    ASSERT_TRUE(t) << t.error().mensaje();
    const std::vector<ValorCelda> esperado = {
        txt("123456789012345678"), txt("012180001234567897"), txt("-1234567890123456"),
        txt("+99999999999999999999"), num(1234567890123456.5), num(123456789012345.0),
        num(-123456789012345.0), num(1e17),
    };
    ASSERT_EQ(t->filas.size(), esperado.size());
    for (std::size_t i = 0; i < esperado.size(); ++i) EXPECT_EQ(t->filas[i][0], esperado[i]) << i;

    prueba::CarpetaPrueba carpeta;
    ASSERT_TRUE(exportar_tabla_csv_hoja(*t, carpeta / "salida.csv"));
    const std::string escrito = prueba::leer_archivo(carpeta / "salida.csv");
    EXPECT_NE(escrito.find("\n123456789012345678,1\n"), std::string::npos) << escrito;
    EXPECT_EQ(escrito.find("123456789012345680"), std::string::npos);
}

// Every kind of cell, short rows and fields that need quotes, over several written pieces:
// the file reads back as the table it came from (a short row padded with empty cells).
TEST(CargarTablaCsv, ExportadaSeLeeIgual) {
    TablaDatos t;
    t.encabezados = {"texto", "numero", "logico", "nota"};
    const char* textos[] = {"simple", "con, coma", "con \"comillas\"", "dos\nlíneas", "ñandú", ""};
    for (int i = 0; i < 40000; ++i) {
        Fila f{ValorCelda::texto(std::string(textos[i % 6]) + (i % 6 == 5 ? "" : " " + std::to_string(i))),
               ValorCelda::numero(i * 0.25 - 100), ValorCelda::booleano(i % 3 == 0), ValorCelda()};
        if (i % 7 == 0) f[3] = ValorCelda::texto("nota larga número " + std::to_string(i));
        if (i % 11 == 0) f.resize(2);  // a short row
        t.filas.push_back(std::move(f));
    }
    prueba::CarpetaPrueba carpeta;
    ASSERT_TRUE(exportar_tabla_csv_hoja(t, carpeta / "salida.csv"));
    const auto leida = cargar_tabla_csv(carpeta / "salida.csv", SeparadorPorDefecto::Coma);
    ASSERT_TRUE(leida) << leida.error().mensaje();
    EXPECT_EQ(leida->encabezados, t.encabezados);
    ASSERT_EQ(leida->filas.size(), t.filas.size());
    for (std::size_t i = 0; i < t.filas.size(); ++i)
        for (std::size_t c = 0; c < 4; ++c)
            ASSERT_EQ(leida->celda(i, c).a_texto(), t.celda(i, c).a_texto()) << i << "," << c;

    // Listed rows in list order, one past the end skipped; a lone empty field is quoted.
    TablaDatos una;
    una.encabezados = {"x"};
    una.filas = Filas{{txt("a")}, {ValorCelda()}, {num(2.5)}};
    const std::size_t lista[] = {2, 7, 0, 1};
    ASSERT_TRUE(exportar_tabla_csv_hoja(una, carpeta / "una.csv", std::span<const std::size_t>(lista)));
    EXPECT_EQ(prueba::leer_archivo(carpeta / "una.csv"), "x\n2.5\na\n\"\"\n");
}

// Large texts are read in pieces; every piece boundary falls where the serial reader ends
// a record, whatever the quotes around it, and the table is the serial reader's.
TEST(CargarTablaCsv, PiezasComoElLectorSerial) {
    std::string texto = "a;b;c\n";
    prueba::Azar azar(0x9E3779B97F4A7C15ULL);
    const char* trozos[] = {"x", "\"", ";", "\n", "\r", "\"\"", "12", "\"q;\n\"", " ", "\r\n"};
    while (texto.size() < (std::size_t{3} << 20)) texto += trozos[azar(std::size(trozos))];
    auto t = cargar_tabla_csv_bytes(texto, "azar.csv", SeparadorPorDefecto::PuntoYComa);
    ASSERT_TRUE(t) << t.error().mensaje();
    const auto registros = leer_registros_csv(texto, ';');
    ASSERT_EQ(t->filas.size() + 1, registros.size());
    for (std::size_t i = 1; i < registros.size(); ++i) {
        const VistaFila f = t->filas[i - 1];
        ASSERT_EQ(f.size(), 3u);
        for (std::size_t j = 0; j < 3; ++j) {
            const ValorCelda e = j < registros[i].size() ? parsear_numero_o_texto(registros[i][j]) : kVacia;
            ASSERT_EQ(f[j], e) << "registro " << i << " campo " << j;
        }
    }
}

namespace {

// Bytes in memory that count how often they are read from the start again.
class FuenteContada final : public FuenteBytes {
public:
    FuenteContada(std::string_view bytes, std::size_t pieza) : dentro_(bytes, pieza) {}
    std::expected<bool, std::string> leer(std::string& destino) override { return dentro_.leer(destino); }
    std::expected<void, std::string> reiniciar() override {
        ++reinicios;
        return dentro_.reiniciar();
    }
    std::size_t reinicios = 0;

private:
    FuenteEnMemoria dentro_;
};

// The loader over bytes handed out in pieces of `pieza` bytes and read in windows of `ventana`.
std::expected<TablaDatos, ErrorTabla> por_piezas(std::string_view bytes, const CargaCsv& carga, std::size_t pieza,
                                                 std::size_t ventana, std::size_t* reinicios = nullptr) {
    FuenteContada fuente(bytes, pieza);
    auto t = detalle::cargar_tabla_csv_fuente(fuente, "x.csv", carga, ventana);
    if (reinicios) *reinicios += fuente.reinicios;
    return t;
}

// The same table, or the same error, as the bytes loaded whole. `reinicios` counts the
// times the pieces were read again.
void como_entero(std::string_view bytes, const CargaCsv& carga, std::size_t pieza, std::size_t ventana,
                 std::size_t* reinicios = nullptr) {
    const auto entero = cargar_tabla_csv_bytes(bytes, "x.csv", carga);
    const auto piezas = por_piezas(bytes, carga, pieza, ventana, reinicios);
    ASSERT_EQ(piezas.has_value(), entero.has_value()) << (entero ? piezas.error().mensaje() : entero.error().mensaje());
    if (!entero) {
        EXPECT_EQ(piezas.error(), entero.error());
        return;
    }
    EXPECT_EQ(piezas->nombre_archivo, entero->nombre_archivo);
    EXPECT_EQ(piezas->encabezados, entero->encabezados);
    EXPECT_EQ(piezas->tipos_columnas, entero->tipos_columnas);
    ASSERT_EQ(piezas->filas.size(), entero->filas.size());
    EXPECT_TRUE(piezas->filas == entero->filas);
}

// A text is read in windows only past the first 64 KiB, which are looked at whole to tell
// text from binary: these tails take a text past them, as one long last record.
const std::string& cola(std::size_t cual) {
    static const std::array<std::string, 2> colas = {
        "\n" + std::string(66000, 'z'),
        [] {
            std::string s = "\n\"";
            for (int i = 0; i < 22000; ++i) s += "zz\n";
            return s + "\"\n";
        }(),
    };
    return colas[cual % colas.size()];
}

std::string utf16le(std::string_view s) {
    std::string r = "\xFF\xFE";
    for (char c : s) r.append({c, '\0'});
    return r;
}

// Bytes in pieces of 4 KiB that fail at byte `hasta`, and may refuse to start again.
class FuenteRota final : public FuenteBytes {
public:
    FuenteRota(std::string bytes, std::size_t hasta, bool reinicia)
        : bytes_(std::move(bytes)), hasta_(hasta), reinicia_(reinicia) {}
    std::expected<bool, std::string> leer(std::string& destino) override {
        if (pos_ >= hasta_) return std::unexpected(std::string("se cortó el flujo"));
        if (pos_ == bytes_.size()) return false;
        const std::size_t n = std::min<std::size_t>(4096, bytes_.size() - pos_);
        destino.append(bytes_, pos_, n);
        pos_ += n;
        return true;
    }
    std::expected<void, std::string> reiniciar() override {
        if (!reinicia_) return std::unexpected(std::string("no se puede leer otra vez"));
        pos_ = 0;
        return {};
    }

private:
    std::string bytes_;
    std::size_t hasta_, pos_ = 0;
    bool reinicia_;
};

}  // namespace

// Texts read in windows of a few bytes, through pieces of a few more: the table, or the
// message, of the same bytes held whole. Quoted fields and line ends fall across every window
// boundary, and what the whole text decides (a text that is not UTF-8, binary bytes, too many
// columns, a table that does not fit) is decided the same. Each text is read as it is (most
// fit a first window) and with a tail that takes it past one.
TEST(CargarTablaCsvPorPiezas, ComoElTextoEntero) {
    const std::size_t mucha = std::size_t{1} << 40;
    std::string binario(70 * 1024, 'a');
    binario[69 * 1024] = '\0';  // within the first 64 KiB that are looked at
    binario.insert(0, "a,b\n");
    std::string ancho;  // a header of more than 64 KiB and 16384 columns
    for (int i = 0; i <= 16384; ++i) ancho += "ccc,";
    const struct {
        std::string bytes;
        SeparadorPorDefecto separador;
        std::size_t memoria;
    } casos[] = {
        {"", SeparadorPorDefecto::Automatico, mucha},
        {"\n\r\n\n", SeparadorPorDefecto::Automatico, mucha},
        {"\xEF\xBB\xBFId;Nombre\n1;Ana\n2;Eva", SeparadorPorDefecto::Automatico, mucha},
        {"\n\n\"a\nb;c\";d\n1;2\n\"x\"\"y\";\"p\nq\"\r\n3;4\r", SeparadorPorDefecto::Automatico, mucha},
        {"a\rb\r1\r2\r", SeparadorPorDefecto::Coma, mucha},  // CR alone ends records
        {"nombre;precio\nca\xF1" "a;1,5\ncaf\xE9;2\n", SeparadorPorDefecto::Automatico, mucha},  // windows-1252
        {utf16le("a,b\n1,2\n"), SeparadorPorDefecto::Automatico, mucha},
        {"a,b\n1,2\n3,\xC3", SeparadorPorDefecto::Coma, mucha},  // UTF-8 cut short at the very end
        {"%PDF-1.4\n1 0 obj\n", SeparadorPorDefecto::Automatico, mucha},
        {binario, SeparadorPorDefecto::Automatico, mucha},
        {ancho + "\n1\n", SeparadorPorDefecto::Coma, mucha},
        {ancho.substr(0, 16384 * 4 - 1) + "\n1,2\n", SeparadorPorDefecto::Automatico, mucha},  // exactly 16384
        {"a,b,c\n1\n2\n3\n4\n", SeparadorPorDefecto::Coma, 40},  // does not fit
        {"a\tb\n\"sin cerrar\t1\n2\n", SeparadorPorDefecto::Tabulador, mucha},
        {"  \n \t\nuno,dos\n1,2,3\n4\n", SeparadorPorDefecto::Automatico, mucha},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 60)));
        como_entero(c.bytes, {c.separador, c.memoria}, 1, 8);
        for (const auto& [k, ventana] : {std::pair{0, 1}, std::pair{0, 8}, std::pair{1, 64}})
            como_entero(c.bytes + cola(k), {c.separador, c.memoria}, 1000 + ventana, ventana);
    }
    {
        SCOPED_TRACE("relleno enorme");
        const std::string relleno = prueba::leer_archivo(hostil("csv_relleno_enorme.csv")) + cola(0);
        como_entero(relleno, {SeparadorPorDefecto::Automatico, std::size_t{1} << 30}, 4096, 1024);
    }

    // Random texts, each read in windows of a few dozen bytes (and most of them twice: the
    // UTF-8 ones, whose table is weighed in a first reading).
    prueba::Azar azar(0xC2B2AE3D27D4EB4FULL);
    std::size_t reinicios = 0;
    const char* trozos[] = {"x", "\"", ";", ",", "\n", "\r", "\"\"", "12", "\"q;\n\"", " ", "\r\n", "ñ", "\t", "0.5"};
    for (int caso = 0; caso < 100; ++caso) {
        std::string texto;
        const std::size_t largo = 1 + azar(120);
        for (std::size_t i = 0; i < largo; ++i) texto += trozos[azar(std::size(trozos))];
        texto += cola(azar(2));
        const SeparadorPorDefecto separador = azar.de({SeparadorPorDefecto::Automatico, SeparadorPorDefecto::Coma,
                                                       SeparadorPorDefecto::PuntoYComa});
        SCOPED_TRACE(testing::PrintToString(texto.substr(0, 400)));
        como_entero(texto, {separador, mucha}, 1 + azar(5000), 1 + azar(40), &reinicios);
    }
    EXPECT_GT(reinicios, 50u);

    // A text of several windows, each read in two pieces side by side (on two cores or more).
    std::string grande = "a;b;c\n";
    while (grande.size() < (std::size_t{9} << 19)) grande += trozos[azar(std::size(trozos))];
    como_entero(grande, {SeparadorPorDefecto::PuntoYComa, mucha}, std::size_t{1} << 16, std::size_t{2} << 20);
}

// A source that fails gives its message as an input error, in the first reading or when it
// cannot start the second; one that gives more records the second time is refused, not
// written past the table it counted.
TEST(CargarTablaCsvPorPiezas, FuenteQueFalla) {
    const CargaCsv carga{SeparadorPorDefecto::Coma, std::size_t{1} << 30};
    std::string texto = "a,b\n";
    for (int i = 0; i < 40000; ++i) texto += "1,2\n";
    FuenteRota cortada(texto, 100000, true);
    EXPECT_EQ(detalle::cargar_tabla_csv_fuente(cortada, "x.csv", carga, 4096).error(),
              ErrorTabla::io("se cortó el flujo"));
    FuenteRota sin_segunda(texto, SIZE_MAX, false);
    EXPECT_EQ(detalle::cargar_tabla_csv_fuente(sin_segunda, "x.csv", carga, 4096).error(),
              ErrorTabla::io("no se puede leer otra vez"));
    FuenteRota sana(texto, SIZE_MAX, true);
    const auto t = detalle::cargar_tabla_csv_fuente(sana, "x.csv", carga, 4096);
    ASSERT_TRUE(t) << t.error().mensaje();
    EXPECT_EQ(t->filas.size(), 40000u);

    // One more row each time it is read.
    class Creciente final : public FuenteBytes {
    public:
        std::expected<bool, std::string> leer(std::string& destino) override {
            if (dadas_ == 20 + lecturas_) return false;
            destino += dadas_++ == 0 ? "a,b\n" : std::string(4092, 'x') + ",\n";
            return true;
        }
        std::expected<void, std::string> reiniciar() override {
            ++lecturas_;
            dadas_ = 0;
            return {};
        }

    private:
        std::size_t lecturas_ = 0, dadas_ = 0;
    } creciente;
    EXPECT_EQ(detalle::cargar_tabla_csv_fuente(creciente, "x.csv", carga, 4096).error(),
              ErrorTabla::csv("recuento de registros inconsistente"));
}

// A text far longer than its table, read in pieces: the loader holds a window or two of it,
// never the whole text.
TEST(CargarTablaCsvPorPiezas, GuardaUnaVentanaNoElTexto) {
    // Each line is 100 blanks and a digit: one number cell for 102 bytes.
    constexpr std::size_t kPiezas = 128;  // 8 MiB of text
    class Larga final : public FuenteBytes {
    public:
        std::expected<bool, std::string> leer(std::string& destino) override {
            if (dadas_ == kPiezas) return false;
            if (dadas_++ == 0) destino += "v\n";
            for (int i = 0; i < 640; ++i) destino.append(100, ' ').append("1\n");
            return true;
        }
        std::expected<void, std::string> reiniciar() override {
            dadas_ = 0;
            return {};
        }
    private:
        std::size_t dadas_ = 0;
    } larga;
    std::expected<TablaDatos, ErrorTabla> t;
    const std::size_t subida = subida_de_memoria([&] {
        t = detalle::cargar_tabla_csv_fuente(larga, "x.csv", {SeparadorPorDefecto::Coma, std::size_t{1} << 30},
                                             std::size_t{256} << 10);
    });
    ASSERT_TRUE(t) << t.error().mensaje();
    ASSERT_EQ(t->filas.size(), 640 * kPiezas);
    EXPECT_EQ(t->filas[1000][0], num(1));
    EXPECT_LT(subida, std::size_t{4} << 20);
}

// The columns a caller will add fill a cell more in every row: the table is weighed with
// them, whole and read in pieces, and refused naming the width it would have.
TEST(CargarTablaCsvPorPiezas, ColumnasPorAnadirSePesan) {
    std::string texto = "a,b\n";
    for (int i = 0; i < 200000; ++i) texto += "1,2\n";
    constexpr std::size_t kMemoria = 4500000;  // 4.0 MB of table without the column, 5.6 MB with it
    for (const std::size_t por_anadir : {0, 1}) {
        SCOPED_TRACE(por_anadir);
        const CargaCsv carga{SeparadorPorDefecto::Coma, kMemoria, por_anadir};
        const auto entera = cargar_tabla_csv_bytes(texto, "x.csv", carga);
        const auto piezas = por_piezas(texto, carga, 4096, 4096);
        if (por_anadir == 0) {
            ASSERT_TRUE(entera) << entera.error().mensaje();
            EXPECT_EQ(entera->filas.size(), 200000u);
            ASSERT_TRUE(piezas) << piezas.error().mensaje();
            continue;
        }
        const ErrorTabla esperado = ErrorTabla::csv(
            "la tabla de 200000 filas y 3 columnas necesitaría unos 6 MB de memoria y solo hay 5 MB disponibles");
        ASSERT_FALSE(entera);
        EXPECT_EQ(entera.error(), esperado);
        ASSERT_FALSE(piezas);
        EXPECT_EQ(piezas.error(), esperado);
    }
}

// Room for the columns a caller will add: inserting one in front of every row of a narrow
// table moves no block of cells to a new array.
TEST(CargarTablaCsvPorPiezas, SitioParaColumnasPorAnadir) {
    std::string texto = "a,b\n";
    for (int i = 0; i < 3000; ++i) texto += std::to_string(i) + ",x\n";
    texto += cola(0);
    const auto comprobar = [](std::expected<TablaDatos, ErrorTabla> t, bool en_sitio) {
        ASSERT_TRUE(t) << t.error().mensaje();
        const auto inicios = [&] {
            return std::array<const ValorCelda*, 3>{&t->filas[0][0], &t->filas[1024][0], &t->filas[2048][0]};
        };
        const auto antes = inicios();
        t->filas.insertar_columna(0);
        EXPECT_EQ(inicios() == antes, en_sitio);
        EXPECT_EQ(t->filas[2999][1], num(2999));
        EXPECT_EQ(t->filas[2999][2], txt("x"));
    };
    for (const std::size_t por_anadir : {0, 1}) {
        SCOPED_TRACE(por_anadir);
        const CargaCsv carga{SeparadorPorDefecto::Coma, std::size_t{1} << 30, por_anadir};
        comprobar(cargar_tabla_csv_bytes(texto, "x.csv", carga), por_anadir == 1);
        comprobar(por_piezas(texto, carga, 4096, 512), por_anadir == 1);
    }
}
