#include "velto_cotra_core/carga.hpp"

#include "prueba_cotra.hpp"
#include "xlsb_prueba.hpp"

#include "tabro_core/proyecto.hpp"
#include "tabro_core/xlsx.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace cotra;
using prueba::n;
using prueba::t;
using prueba::v;

namespace {

std::string utf16le(std::string_view ascii) {
    std::string r;
    for (char c : ascii) {
        r += c;
        r += '\0';
    }
    return r;
}

std::vector<tabro::Fila> filas_de(const tabro::TablaDatos& d) {
    std::vector<tabro::Fila> r;
    for (std::size_t i = 0; i < d.filas.size(); ++i) {
        tabro::Fila f;
        for (const auto& c : d.filas[i]) f.push_back(c);
        r.push_back(std::move(f));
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
    const Caso casos[] = {
        {"DATOS.XLSX", T::Libro},      {"a.xls", T::Libro},         {"a.Ods", T::Libro},     {"a.xlsm", T::Libro},
        {"a.vtbr", T::Proyecto},       {"a.VTBR", T::Proyecto},     {"a.xlsb", T::Libro},    {"a.xla", T::Delimitado},
        {"a.xlam", T::Delimitado},     {".xlsx", T::Delimitado},    {"sin", T::Delimitado},  {"a.tsv", T::Delimitado},
        {"dir.xlsx/a.csv", T::Delimitado}, {"a.JSON", T::Delimitado},
    };
    for (const Caso& c : casos) EXPECT_EQ(tipo_archivo_tabla(c.ruta), c.tipo) << c.ruta;
}

TEST(CargaTabla, TextoDelimitado) {
    struct Caso {
        std::string nombre;
        std::string bytes;
        std::vector<std::string> encabezados;
        std::vector<tabro::Fila> filas;
    };
    const Caso casos[] = {
        {"w1252.csv", "A\xF1o,x\n2024,1\n", {"Año", "x"}, {{n(2024), n(1)}}},
        {"utf16.csv", "\xFF\xFE" + utf16le("a,b\r\n1,z\r\n"), {"a", "b"}, {{n(1), t("z")}}},
        {"bom.csv", "\xEF\xBB\xBFid,v\n1,2\n", {"id", "v"}, {{n(1), n(2)}}},
        {"mixto.csv", "a;b,c\n1,2\n", {"a;b", "c"}, {{n(1), n(2)}}},
        {"pyc.csv", "x;y;z;w;s\n1,5;007;0.50;-007;   \n", {"x", "y", "z", "w", "s"},
         {{t("1,5"), t("007"), n(0.5), n(-7), v()}}},
        {"desigual.csv", "a,b,c\n1\n1,2,3,4\n,,\n", {"a", "b", "c"},
         {{n(1), v(), v()}, {n(1), n(2), n(3)}, {v(), v(), v()}}},
        {"solo_encabezado.csv", " a ,,a\n", {"a", "", "a"}, {}},
        {"vacio.csv", "", {}, {}},
        {"lineas.csv", "\n\n", {}, {}},
        {"comillas.csv", "\nk,v\n\n\"1,5\",\"dos\nlineas\"\n", {"k", "v"}, {{t("1,5"), t("dos\nlineas")}}},
        {"datos.tsv", "a,b\n1,2\n", {"a", "b"}, {{n(1), n(2)}}},
        {"tab.csv", "a\tb\n1\t2\n", {"a", "b"}, {{n(1), n(2)}}},
        {".xlsx", "a\n1\n", {"a"}, {{n(1)}}},
    };
    prueba::Carpeta carpeta;
    for (const Caso& c : casos) {
        const auto ruta = carpeta.escribir(c.nombre, c.bytes);
        auto d = cargar_tabla_archivo(ruta);
        ASSERT_TRUE(d) << c.nombre << ": " << d.error();
        EXPECT_EQ(d->nombre_archivo, c.nombre);
        EXPECT_EQ(d->encabezados, c.encabezados) << c.nombre;
        EXPECT_EQ(filas_de(*d), c.filas) << c.nombre;
        EXPECT_EQ(d->tipos_columnas, std::vector<tabro::TipoColumna>(c.encabezados.size(), tabro::TipoColumna::Automatico));
        EXPECT_EQ(d->simbolo_moneda, "$");
    }
}

TEST(CargaTabla, Errores) {
    prueba::Carpeta carpeta;
    tabro::ProyectoVtbr dos;
    dos.version = 2;
    dos.tabla = prueba::tabla("t", {"a"}, {});
    tabro::ProyectoVtbr sin_tabla;
    struct Caso {
        std::string nombre;
        std::string bytes;
        std::string error;  // prefix of the message
    };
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
    EXPECT_EQ(cargar_tabla_archivo(carpeta / "sin.vtbr").error(), "El proyecto .vtbr no contiene una tabla activa.");
    for (const char* falta : {"falta.csv", "falta.vtbr"}) {
        auto d = cargar_tabla_archivo(carpeta / falta);
        ASSERT_FALSE(d);
        EXPECT_TRUE(d.error().starts_with("Error de entrada/salida: ")) << d.error();
    }
}

TEST(CargaTabla, ProyectoDaSuTablaPrincipal) {
    tabro::ProyectoVtbr p;
    p.tabla = prueba::tabla("principal.csv", {"a", "b"}, {{n(1), t("x")}});
    p.tabla->simbolo_moneda = " ";
    p.tablas_enlazadas.push_back({"otra", std::nullopt, prueba::tabla("otra", {"z"}, {{n(9)}})});
    prueba::Carpeta carpeta;
    auto d = cargar_tabla_archivo(carpeta.escribir("proyecto.VTBR", *p.serializar()));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->nombre_archivo, "principal.csv");
    EXPECT_EQ(d->encabezados, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d->tipos_columnas.size(), 2u);
    EXPECT_EQ(d->simbolo_moneda, "$");
}

TEST(CargaTabla, LibroTomaElNombreDelArchivo) {
    auto original = prueba::tabla("hoja_con_otro_nombre.csv", {"SKU", "Costo"}, {{t("007"), n(1.5)}, {t("b"), v()}});
    auto bytes = tabro::guardar_tabla_xlsx(original);
    ASSERT_TRUE(bytes) << bytes.error().mensaje();
    prueba::Carpeta carpeta;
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
    auto xlsx = cargar_tabla_archivo(libros / "libreoffice.xlsx");
    ASSERT_TRUE(xlsx) << xlsx.error();
    EXPECT_EQ(xlsx->encabezados,
              (std::vector<std::string>{"Nombre", "Cantidad", "Fecha", "Activo", "Doble", "Columna 6", "2024"}));
    ASSERT_EQ(xlsx->filas.size(), 3u);
    EXPECT_EQ(xlsx->celda(0, 0), t("Ana"));
    EXPECT_EQ(xlsx->celda(0, 2), t("2024-01-31"));
    EXPECT_EQ(xlsx->celda(0, 6), t("0042"));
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
    if (!prueba::hay_orden("soffice")) GTEST_SKIP() << "LibreOffice (soffice) no está instalado";
    prueba::Carpeta carpeta;
    const auto csv = carpeta.escribir("datos.csv", "SKU,Producto,Costo\nA1,Válvula,620\nB2,Sensor,78.5\n");
    auto esperada = cargar_tabla_archivo(csv);
    ASSERT_TRUE(esperada) << esperada.error();
    for (const char* formato : {"xlsx", "ods", "xls"}) {
        // The text import filter is told the file is UTF-8 (76), comma-separated (44) and
        // quoted with " (34); without it LibreOffice reads it in its own default charset.
        // A profile of its own, so that another LibreOffice running meanwhile does not take the call;
        // numbers read with the C locale's point whatever the machine's language.
        const auto r = prueba::ejecutar(carpeta, "LC_ALL=C.UTF-8 soffice -env:UserInstallation=file://" + carpeta.ruta().string() +
                                                     "/perfil --headless --infilter=CSV:44,34,76,1 --convert-to " +
                                                     std::string(formato) + " --outdir '" + carpeta.ruta().string() +
                                                     "' '" + csv.string() + "'");
        ASSERT_EQ(r.estado, 0) << r.texto;
        auto d = cargar_tabla_archivo(carpeta / ("datos." + std::string(formato)));
        ASSERT_TRUE(d) << formato << ": " << d.error();
        EXPECT_EQ(d->encabezados, esperada->encabezados) << formato;
        EXPECT_EQ(filas_de(*d), filas_de(*esperada)) << formato;
    }
}

// A binary workbook is one side like any other book (it once went to the delimited reader).
TEST(CargaTabla, LibroBinario) {
    using X = ::prueba::Xlsb;
    std::string hoja = X::registro(129, "") + X::registro(145, "");
    hoja += X::fila(0) + X::registro(6, X::celda(0, 0) + X::texto(u"SKU")) + X::registro(6, X::celda(1, 0) + X::texto(u"Costo"));
    hoja += X::fila(1) + X::registro(6, X::celda(0, 0) + X::texto(u"007")) + X::registro(5, X::celda(1, 0) + X::f64(1.5));
    hoja += X::registro(146, "") + X::registro(130, "");
    prueba::Carpeta carpeta;
    for (const char* nombre : {"libro.xlsb", "LIBRO.XLSB"}) {
        X::empaquetar(carpeta / nombre, X::partes(hoja));
        auto d = cargar_tabla_archivo(carpeta / nombre);
        ASSERT_TRUE(d) << nombre << ": " << d.error();
        EXPECT_EQ(d->nombre_archivo, nombre);
        EXPECT_EQ(d->encabezados, (std::vector<std::string>{"SKU", "Costo"}));
        EXPECT_EQ(filas_de(*d), (std::vector<tabro::Fila>{{t("007"), n(1.5)}}));
    }
}
