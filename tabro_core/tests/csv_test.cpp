#include "tabro_core/csv.hpp"
#include "tabro_core/libro.hpp"

#include "archivos_prueba.hpp"

#include <gtest/gtest.h>

using namespace tabro;
using Registros = std::vector<std::vector<std::string>>;

TEST(DetectarSeparador, PrimeraLineaNoVacia) {
    struct Caso {
        std::string texto;
        char esperado;
    };
    const Caso casos[] = {
        {"a;b;c\n1,2,3", ';'},
        {"\n  \r\na;b\n", ';'},
        {"\"x;y\",z", ','},
        {"a\tb;c\td", '\t'},
        {"a;b,c", ','},
        {"", ','},
        {"   \n\t\n", ','},
        {"sin separadores", ','},
        {"a\tb\tc;d;e,f", ';'},  // tab ties with semicolon
        {"a;b\r\n", ';'},
        {"\"\"a;b", ';'},  // two quotes flip the flag twice
    };
    for (const auto& c : casos) EXPECT_EQ(detectar_separador(c.texto), c.esperado) << c.texto;
}

TEST(DetectarSeparador, PorLaEleccion) {
    EXPECT_EQ(delimitador_de(SeparadorPorDefecto::Automatico, "a;b"), ';');
    EXPECT_EQ(delimitador_de(SeparadorPorDefecto::Coma, "a;b"), ',');
    EXPECT_EQ(delimitador_de(SeparadorPorDefecto::PuntoYComa, "a,b"), ';');
    EXPECT_EQ(delimitador_de(SeparadorPorDefecto::Tabulador, "a,b"), '\t');
}

TEST(LectorCsv, Dialecto) {
    struct Caso {
        std::string texto;
        Registros esperado;
    };
    const Caso casos[] = {
        {"", {}},
        {"\n\r\n\n", {}},
        {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        {"a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
        {"a\n\n\nb\n", {{"a"}, {"b"}}},
        {"\"x,y\",z", {{"x,y", "z"}}},
        {"\"di \"\"hola\"\"\",2", {{"di \"hola\"", "2"}}},
        {"\"dos\r\nlineas\",x", {{"dos\r\nlineas", "x"}}},
        {"a\"b,c", {{"a\"b", "c"}}},
        {"\"ab\"cd\"e\",f", {{"abcd\"e\"", "f"}}},
        {"\"sin cerrar,x\ny", {{"sin cerrar,x\ny"}}},
        {",,", {{"", "", ""}}},
        {"\"\"", {{""}}},
        {"a,\"\"\n", {{"a", ""}}},
        {"  \n", {{"  "}}},
        {"1\n1,2,3\n", {{"1"}, {"1", "2", "3"}}},
    };
    for (const auto& c : casos) EXPECT_EQ(leer_registros_csv(c.texto, ','), c.esperado) << c.texto;
}

TEST(LectorCsv, OtrosDelimitadores) {
    EXPECT_EQ(leer_registros_csv("a;b,c\n", ';'), (Registros{{"a", "b,c"}}));
    EXPECT_EQ(leer_registros_csv("a\tb c\n", '\t'), (Registros{{"a", "b c"}}));
}

TEST(EscritorCsv, IdaYVuelta) {
    const Registros registros = {
        {"simple", "con,coma", "con \"comillas\""},
        {"dos\nlineas", "", "cr\r"},
        {""},
        {"ñandú", " blancos "},
    };
    std::string texto;
    for (const auto& r : registros) anexar_registro_csv(texto, r, ',', "\r\n");
    EXPECT_EQ(texto,
              "simple,\"con,coma\",\"con \"\"comillas\"\"\"\r\n\"dos\nlineas\",,\"cr\r\"\r\n\"\"\r\n"
              "ñandú, blancos \r\n");
    EXPECT_EQ(leer_registros_csv(texto, ','), registros);
    std::string con_punto_y_coma;
    anexar_registro_csv(con_punto_y_coma, std::vector<std::string>{"a;b", "c,d"}, ';');
    EXPECT_EQ(con_punto_y_coma, "\"a;b\";c,d\n");
}

// LibreOffice read the same file with every column as text (see data/libros/generar.py).
// It keeps a record's short tail as empty cells where we keep fewer fields, so rows are
// compared over LibreOffice's width.
TEST(LectorCsv, ComoLibreOffice) {
    auto texto = prueba::leer_bytes(prueba::dato("dificil.csv"));
    auto nuestros = leer_registros_csv(texto, ',');
    auto libro = abrir_libro(prueba::dato("dificil_libreoffice.xlsx"));
    ASSERT_TRUE(libro) << libro.error();
    auto rango = libro->leer_hoja(libro->nombres_hojas().at(0));
    ASSERT_TRUE(rango) << rango.error();
    ASSERT_EQ(rango->filas(), nuestros.size());
    for (std::size_t f = 0; f < nuestros.size(); ++f) {
        for (std::size_t c = 0; c < rango->ancho; ++c) {
            const CeldaLibro& celda = rango->en(f, c);
            std::string suyo = celda.tipo == CeldaLibro::Tipo::Texto ? celda.texto : "";
            std::string nuestro = c < nuestros[f].size() ? nuestros[f][c] : "";
            EXPECT_EQ(nuestro, suyo) << "fila " << f << " columna " << c;
        }
        EXPECT_LE(nuestros[f].size(), rango->ancho);
    }
}
