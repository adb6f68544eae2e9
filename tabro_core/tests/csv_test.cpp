#include "tabro_core/csv.hpp"
#include "tabro_core/libro.hpp"

#include "tabro_core/texto.hpp"

#include "archivos_prueba.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
        {"\"\"a;b", ';'},  // an empty quoted field, then a;b
        // The reader's quoting rule: a quote opens a quoted field only at a field's start.
        {"Medida 5\";Nombre;Edad", ';'},
        {"a\"b,c\";d;e", ';'},
        {"\"a;b;c\",d", ','},
        {"\"a\"\";b;c\",d", ','},          // a doubled quote does not close the field
        {"\"x\ny;z;w\",v\n1,2", ','},     // a quoted field runs over the line end
        {"\"sin cerrar;a;b", ','},           // unclosed: one field to the end
        {"\"t\"\tx\ty;z", '\t'},           // after the closing quote, up to the delimiter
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

// Long fields are looked through many bytes at a time: every field length around those
// steps, ended by each kind of end (a delimiter, either line end, the text's end), reads
// whole, other delimiters and bytes past ASCII inside it included.
TEST(LectorCsv, CamposDeTodoLargo) {
    for (const char delimitador : {',', ';', '\t'}) {
        for (std::size_t largo = 0; largo <= 40; ++largo) {
            std::string campo;
            for (std::size_t k = 0; k < largo; ++k) campo += "ab,;\xC3\xB1x y"[k % 9];
            std::erase(campo, delimitador);
            for (const std::string_view fin : {"", "\n", "\r\n", "\r"}) {
                const std::string d(1, delimitador);
                const std::string texto = campo + d + "1" + d + campo + "\n" + campo + d + campo + std::string(fin);
                const Registros esperado{{campo, "1", campo}, {campo, campo}};
                EXPECT_EQ(leer_registros_csv(texto, delimitador), esperado)
                    << "delimitador " << int(delimitador) << ", largo " << largo << ", fin " << fin.size();
            }
        }
    }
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

// A field is quoted exactly when it holds a quote, a line break or the delimiter, wherever
// that byte lies and however long the field is (fields are looked at eight bytes at a time).
TEST(EscritorCsv, CitaSoloLoQueHaceFalta) {
    for (std::size_t largo = 0; largo <= 20; ++largo) {
        std::string limpio(largo, 'x');
        std::string texto;
        anexar_campo_csv(texto, limpio, ';');
        EXPECT_EQ(texto, limpio);
        for (std::size_t pos = 0; pos < largo; ++pos) {
            for (const char especial : {'"', '\r', '\n', ';', ','}) {
                std::string campo = limpio;
                campo[pos] = especial;
                texto.clear();
                anexar_campo_csv(texto, campo, ';');
                if (especial == ',') {
                    EXPECT_EQ(texto, campo);
                    continue;
                }
                EXPECT_EQ(texto.front(), '"') << largo << " " << pos << " " << int(especial);
                EXPECT_EQ(leer_registros_csv(texto, ';'), Registros{{campo}}) << largo << " " << pos;
            }
        }
    }
}

// LibreOffice read the same file with every column as text (see data/libros/generar.py).
// It keeps a record's short tail as empty cells where we keep fewer fields, so rows are
// compared over LibreOffice's width.
TEST(LectorCsv, ComoLibreOffice) {
    auto texto = prueba::leer_archivo(prueba::dato("dificil.csv"));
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

// The pieces of a division read, each on its own, exactly the records the serial reader
// finds, in order, and `registros` counts them, on texts made of quotes, delimiters and
// line ends in every order.
TEST(DivisionCsv, PiezasComoElLectorSerial) {
    prueba::Azar azar(0x2545F4914F6CDD1DULL);
    const char* trozos[] = {"a", "\"", ",", "\n", "\r", "\"\"", "\n\n", "b\"c", "\r\n", ";"};
    for (int caso = 0; caso < 3000; ++caso) {
        std::string texto;
        const std::size_t largo = 1 + azar(caso < 2000 ? 40 : 400);
        for (std::size_t i = 0; i < largo; ++i) texto += trozos[azar(std::size(trozos))];
        const char delimitador = azar(2) ? ',' : ';';
        LectorCsv serie(texto, delimitador);
        std::vector<std::string_view> campos;
        std::size_t desde = 0;
        if (azar(2) && serie.siguiente(campos)) desde = serie.posicion();
        const auto esperado = leer_registros_csv(texto.substr(desde), delimitador);
        for (std::size_t partes : {1u, 2u, 3u, 5u, 8u}) {
            const DivisionCsv division(texto, desde, delimitador, partes);
            const auto& cortes = division.cortes();
            ASSERT_EQ(cortes.size(), partes + 1);
            ASSERT_EQ(cortes.front(), desde);
            ASSERT_EQ(cortes.back(), texto.size());
            Registros juntos;
            std::size_t contados = 0;
            for (std::size_t k = 0; k < partes; ++k) {
                ASSERT_LE(cortes[k], cortes[k + 1]);
                auto pieza = leer_registros_csv(std::string_view(texto).substr(cortes[k], cortes[k + 1] - cortes[k]),
                                                delimitador);
                ASSERT_EQ(pieza.size(), division.registros(k))
                    << "caso " << caso << " pieza " << k << " de " << partes;
                contados += pieza.size();
                juntos.insert(juntos.end(), pieza.begin(), pieza.end());
            }
            ASSERT_EQ(contados, esperado.size());
            ASSERT_EQ(juntos, esperado) << "caso " << caso << " en " << partes << " piezas";
        }
    }
}

// Fields past the limit are read by the same rule but not kept; the count says how many
// the record had.
TEST(LectorCsv, LimiteDeCampos) {
    LectorCsv lector("a,\"b,\n\",c,d\n\"e\"\"f\",g\n", ',');
    lector.limitar_campos(1);
    std::vector<std::string_view> campos;
    ASSERT_TRUE(lector.siguiente(campos));
    EXPECT_EQ(campos, (std::vector<std::string_view>{"a"}));
    EXPECT_EQ(lector.campos_en_registro(), 4u);
    ASSERT_TRUE(lector.siguiente(campos));
    EXPECT_EQ(campos, (std::vector<std::string_view>{"e\"f"}));
    EXPECT_EQ(lector.campos_en_registro(), 2u);
    EXPECT_FALSE(lector.siguiente(campos));
}

// A text made only of quoted fields keeps the division to a few numbers per piece (it
// used to keep every quoted field: 16 bytes for each three bytes of text).
TEST(DivisionCsv, SinMemoriaPorCampo) {
    std::string texto = "a\n";
    for (int i = 0; i < 3000000; ++i) texto += i % 3 ? "\"\"," : "\"\n\"\n";
    std::size_t total = 0;
    const std::size_t subida = prueba::subida_de_memoria([&] {
        const DivisionCsv division(texto, 1, ',', 8);
        for (std::size_t k = 0; k < 8; ++k) total += division.registros(k);
    });
    EXPECT_LT(subida, std::size_t{8} << 20);
    EXPECT_EQ(total, leer_registros_csv(texto.substr(1), ',').size());
}

// A text read up to where its complete records end and then on from there reads the records
// of the whole text, whatever comes after the part seen; the delimiter guess over a start
// answers only what the whole text answers. Every start of texts made of quotes,
// delimiters and line ends in every order.
TEST(TextoQueSigue, CortesYSeparadorComoElTextoEntero) {
    struct Corte {
        std::string texto;
        std::size_t fin;
    };
    const Corte cortes[] = {
        {"a,b\nc", 4},
        {"a\r\nb\r\n", 6},
        {"\"a\nb\"\nc", 6},     // a line feed inside a quoted field is no cut
        {"\"a\nb", 0},          // unclosed: the field may go on
        {"x\"y\nz", 4},         // a quote inside an unquoted field is an ordinary character
        {"\"a\"\"\n\"\n", 7},   // a doubled quote does not close the field
        {"a\n\"q\"", 2},        // closed by the last byte, which a further quote would double
        {"sin fin de línea", 0},
    };
    for (const Corte& c : cortes) EXPECT_EQ(fin_de_registros_completos(c.texto, ','), c.fin) << c.texto;

    struct Guess {
        std::string inicio;
        std::optional<char> separador;
    };
    const Guess guesses[] = {
        {"a;b", std::nullopt},  // the line may go on
        {"a;b\n", ';'},
        {"\n  \r\n", std::nullopt},
        {"\"x\ny;z;w\",v\n", ','},
        {"\"x\ny;z", std::nullopt},
        {"a;\"b\nc\n", std::nullopt},  // the quoted field may close later, or never
    };
    for (const Guess& g : guesses) EXPECT_EQ(detectar_separador_en_inicio(g.inicio), g.separador) << g.inicio;

    prueba::Azar azar(0x51D2A3E5F1C38B27ULL);
    const char* trozos[] = {"a", "\"", ",", ";", "\t", "\n", "\r", "\"\"", "\n\n", " ", "\r\n", "b\"c"};
    for (int caso = 0; caso < 600; ++caso) {
        std::string texto;
        const std::size_t largo = 1 + azar(40);
        for (std::size_t i = 0; i < largo; ++i) texto += trozos[azar(std::size(trozos))];
        const char delimitador = azar(2) ? ',' : ';';
        const auto todos = leer_registros_csv(texto, delimitador);
        const char separador = detectar_separador(texto);
        for (std::size_t p = 0; p <= texto.size(); ++p) {
            const std::string_view inicio = std::string_view(texto).substr(0, p);
            const std::size_t fin = fin_de_registros_completos(inicio, delimitador);
            ASSERT_TRUE(fin == 0 || (fin <= p && texto[fin - 1] == '\n')) << texto << " @" << p;
            auto juntos = leer_registros_csv(std::string_view(texto).substr(0, fin), delimitador);
            const auto resto = leer_registros_csv(std::string_view(texto).substr(fin), delimitador);
            juntos.insert(juntos.end(), resto.begin(), resto.end());
            ASSERT_EQ(juntos, todos) << "caso " << caso << " cortado en " << fin;
            const auto visto = detectar_separador_en_inicio(inicio);
            if (visto) {
                ASSERT_EQ(*visto, separador) << "caso " << caso << " @" << p;
            }
        }
        // A start that ends in a line feed outside quotes after a quote-free first line settles it.
        if (texto.find('"') == std::string::npos && texto.find('\n') != std::string::npos &&
            !recortar(texto.substr(0, texto.find('\n'))).empty()) {
            EXPECT_TRUE(detectar_separador_en_inicio(texto)) << texto;
        }
    }
}
