// Text decoding and the table readers: a CSV corpus judged by Python's csv module, names,
// the cell rule, workbooks made by openpyxl and LibreOffice read alike from disk and from
// memory, and the table constructor.
#include "velto_ferzo_core/conversor.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"
#include "ver_tabla.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ferzo {
namespace {

using prueba::Lineas;
using prueba::ver;

std::filesystem::path libro_tabro(std::string_view nombre) {
    return std::filesystem::path(VELTO_SOURCE_DIR) / "tabro_core" / "tests" / "data" / "libros" / nombre;
}

// Python's csv module reads the file with the encoding and delimiter given and prints, as
// JSON, the headers and every non-blank record cut or padded to their width.
constexpr std::string_view kGuionCsv = R"(import csv, json, sys
with open(sys.argv[1], encoding=sys.argv[2], newline='') as f:
    filas = [r for r in csv.reader(f, delimiter=sys.argv[3]) if r]
if not filas:
    print(json.dumps([]))
else:
    n = len(filas[0])
    print(json.dumps([filas[0]] + [(r + [''] * n)[:n] for r in filas[1:]]))
)";

TEST(LectoresCsv, CorpusComoElModuloCsvDePython) {
    struct Caso {
        std::string nombre;
        std::string bytes;
        std::string codificacion;
        std::string delimitador;
    };
    const Caso casos[] = {
        {"comillas.csv", "a,\"b, c\",d\n1,\"dice \"\"hola\"\"\",\"x\ny\"\n", "utf-8", ","},
        {"crlf.csv", "a;b\r\n1;2\r\n\r\n3;4\r\n", "utf-8", ";"},
        {"cr.csv", "a,b\r1,2\r3,4", "utf-8", ","},
        {"irregular.csv", "a,b,c\n1\n1,2,3,4,5\n,,\n", "utf-8", ","},
        {"marca.csv", "\xEF\xBB\xBF" "nombre,valor\nx,1\n", "utf-8-sig", ","},
        {"win1252.csv", "A\xF1o;Descripci\xF3n\n2024;Caf\xE9 \x80\n", "cp1252", ";"},
        {"utf16.csv", std::string("\xFF\xFE" "a\0\t\0\xF1\0\n\0" "1\0\t\0" "2\0", 16), "utf-16", "\t"},
        {"blancos.csv", "\n\n  a  ,  b  \n 007 , 0123 \n1,5,0.5\n", "utf-8", ","},
    };
    const ::prueba::CarpetaPrueba carpeta;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto ruta = carpeta.escribir(c.nombre, c.bytes);
        auto tabla = tabla_desde_csv(ruta, SeparadorPorDefecto::Automatico);
        ASSERT_TRUE(tabla) << tabla.error().mensaje();
        const auto python =
            ::prueba::python(carpeta, kGuionCsv, {ruta.string(), c.codificacion, c.delimitador});
        ASSERT_EQ(python.codigo, 0) << python.texto;
        tabro::json::Lector l(python.texto);
        tabro::json::ValorJson v;
        ASSERT_TRUE(l.leer(v)) << python.texto;
        const auto& registros = std::get<tabro::json::ValorJson::Arreglo>(v.v);
        ASSERT_FALSE(registros.empty());
        const auto campo = [](const tabro::json::ValorJson& r, std::size_t j) {
            return std::get<std::string>(std::get<tabro::json::ValorJson::Arreglo>(r.v)[j].v);
        };
        ASSERT_EQ(tabla->encabezados.size(), std::get<tabro::json::ValorJson::Arreglo>(registros[0].v).size());
        for (std::size_t j = 0; j < tabla->encabezados.size(); ++j)
            EXPECT_EQ(tabla->encabezados[j], std::string(tabro::recortar(campo(registros[0], j))));
        ASSERT_EQ(tabla->filas.size(), registros.size() - 1);
        for (std::size_t i = 0; i < tabla->filas.size(); ++i)
            for (std::size_t j = 0; j < tabla->encabezados.size(); ++j)
                EXPECT_EQ(tabla->filas[i][j], tabro::parsear_numero_o_texto(campo(registros[i + 1], j))) << i << "," << j;
        EXPECT_EQ(tabla->nombre_archivo, c.nombre.substr(0, c.nombre.size() - 4));
    }
}

TEST(LectoresCsv, CeldasNombresYVacio) {
    const ::prueba::CarpetaPrueba carpeta;
    auto t = tabla_desde_csv(carpeta.escribir("ventas.2024.csv", "a,b,c,d,e,f,g,h\n007,0123,1,5,0,0.5,12.5,-3\n"),
                             SeparadorPorDefecto::Coma);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->nombre_archivo, "ventas.2024");
    EXPECT_EQ(ver(*t), (Lineas{"a|b|c|d|e|f|g|h|", "T:007|T:0123|N:1|N:5|N:0|N:0.5|N:12.5|N:-3|"}));
    auto coma_decimal = tabla_desde_csv_bytes("x;y\n1,5; \n", "m/x.csv", SeparadorPorDefecto::Automatico);
    ASSERT_TRUE(coma_decimal);
    EXPECT_EQ(coma_decimal->nombre_archivo, "m/x.csv");
    EXPECT_EQ(ver(*coma_decimal), (Lineas{"x|y|", "T:1,5|V:|"}));

    auto vacio = tabla_desde_csv(carpeta.escribir("vacio.csv", ""), SeparadorPorDefecto::Automatico);
    ASSERT_TRUE(vacio);
    EXPECT_TRUE(vacio->encabezados.empty());
    EXPECT_TRUE(vacio->filas.empty());

    auto sin_nombre = tabla_desde_csv(carpeta.escribir("\xFF\xFE.csv", "a\n1\n"), SeparadorPorDefecto::Automatico);
    ASSERT_TRUE(sin_nombre);
    EXPECT_EQ(sin_nombre->nombre_archivo, "Sin nombre");

    auto falta = tabla_desde_csv(carpeta / "no.csv", SeparadorPorDefecto::Automatico);
    ASSERT_FALSE(falta);
    EXPECT_EQ(falta.error().mensaje(), "Error de entrada/salida: No existe el archivo o la carpeta (No such file or directory, os error 2)");
}

TEST(Decodificar, SinMarcasUtf16YConMarcaUtf8) {
    const std::string utf16("\xFF\xFE" "a\0", 4);
    EXPECT_EQ(decodificar_texto(utf16), std::string("ÿþa\0", 6));
    EXPECT_EQ(ver(tabla_desde_csv_bytes(utf16 + std::string("\n\0" "1\0", 4), "u", SeparadorPorDefecto::Coma).value()),
              (Lineas{"a|", "N:1|"}));
    EXPECT_EQ(decodificar_texto("\xEF\xBB\xBF" "x\xE9"), "xé");
    EXPECT_EQ(decodificar_texto("ya es UTF-8 ñ"), "ya es UTF-8 ñ");
}

TEST(LectoresLibro, EnDiscoYEnMemoriaIgual) {
    for (const char* nombre : {"openpyxl.xlsx", "libreoffice.xlsx", "libreoffice.ods", "libreoffice.xls"}) {
        SCOPED_TRACE(nombre);
        auto en_disco = leer_tabla_archivo(libro_tabro(nombre));
        ASSERT_TRUE(en_disco) << en_disco.error().mensaje();
        EXPECT_EQ(en_disco->nombre_archivo, std::filesystem::path(nombre).stem().string());
        auto bytes = tabro::leer_archivo(libro_tabro(nombre));
        ASSERT_TRUE(bytes);
        auto en_memoria = tabla_desde_excel_bytes(*bytes, "libro");
        ASSERT_TRUE(en_memoria) << en_memoria.error().mensaje();
        en_memoria->nombre_archivo = en_disco->nombre_archivo;
        EXPECT_EQ(*en_memoria, *en_disco);
        EXPECT_FALSE(en_disco->encabezados.empty());
    }
    const auto sin_hojas = tabro::leer_archivo(libro_tabro("sin_hojas.xlsx"));
    ASSERT_TRUE(sin_hojas);
    EXPECT_EQ(tabla_desde_excel_bytes(*sin_hojas, "x").error().mensaje(),
              "Error al procesar archivo Excel: El libro Excel no contiene hojas.");
    EXPECT_EQ(leer_tabla_archivo(libro_tabro("sin_hojas.xlsx")).error().mensaje(),
              "Error al procesar archivo Excel: El libro Excel no contiene hojas.");
    EXPECT_EQ(tabla_desde_excel_bytes("no es un libro", "x").error().tipo, ErrorTabla::Tipo::Excel);
}

TEST(CrearTabla, Casos) {
    const TablaDatos vacia = crear_tabla("t", {}, 2, TipoColumna::Numero, "   ");
    EXPECT_EQ(vacia.encabezados, (std::vector<std::string>{"Columna 1"}));
    EXPECT_EQ(vacia.simbolo_moneda, "$");
    EXPECT_EQ(vacia.tipos_columnas, (std::vector<TipoColumna>{TipoColumna::Numero}));
    EXPECT_EQ(ver(vacia), (Lineas{"Columna 1|", "V:|", "V:|"}));
    const TablaDatos euros = crear_tabla("e", {"a", "b"}, 0, TipoColumna::Moneda, " € ");
    EXPECT_EQ(euros.simbolo_moneda, " € ");
    EXPECT_TRUE(euros.filas.empty());
    EXPECT_TRUE(euros.formulas_columna.empty() && euros.formulas_celda.empty());
}

}  // namespace
}  // namespace ferzo
