// JSON and JSON Lines into tables: the awkward shapes of real documents as one table of cases,
// the messages, and nesting far past the limit.
#include "velto_ferzo_core/conversor.hpp"

#include "registros.hpp"
#include "ver_tabla.hpp"

#include "archivos_prueba.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ferzo {
namespace {

using prueba::ver;
using Filas = std::vector<std::string>;

TEST(JsonATabla, FormasDelDocumento) {
    const std::pair<std::string_view, Filas> casos[] = {
        {R"([{"nombre": "Ana", "edad": 30}, {"nombre": "Luis", "edad": "41", "ciudad": "León"}])",
         {"edad|nombre|ciudad|", "N:30|T:Ana|V:|", "N:41|T:Luis|T:León|"}},
        {R"([{"a": {"x": 1, "y": 2}, "b": {}}])", {"a.x|a.y|b|", "N:1|N:2|T:{}|"}},
        {R"({"datos": [{"v": 1}, {"v": 2}, {"v": 3}], "errores": [{"e": 1}]})", {"v|", "N:1|", "N:2|", "N:3|"}},
        {R"({"datos": [{"v": 1}, {"v": 2}, {"v": 3}], "errores": [{"e": 1}, {"e": 2}, {"e": 3}]})",
         {"e|", "N:1|", "N:2|", "N:3|"}},
        {R"([[1, 2], [3, 4, 5, {"z": 1}], []])",
         {"Columna 1|Columna 2|Columna 3|Columna 4|", "N:1|N:2|V:|V:|", R"(N:3|N:4|N:5|T:{"z":1}|)", "V:|V:|V:|V:|"}},
        {R"([[]])", {"Columna 1|", "V:|"}},
        {R"([1, 2, {"b": true}])", {"Valor|b|", "N:1|V:|", "N:2|V:|", "V:|B:Verdadero|"}},
        {R"([[1, "a"], 5])", {"Valor|", "T:1, a|", "N:5|"}},
        {"42", {"Valor|", "N:42|"}},
        {R"("007")", {"Valor|", "T:007|"}},
        {R"(["123", 1.0, " 0.5 ", ""])", {"Valor|", "N:123|", "N:1|", "N:0.5|", "V:|"}},
        {R"({"o": {"l": [null, "x", 1.5, true, {"k": null}], "v": []}})", {"o.l|o.v|", R"(T:, x, 1.5, true, {"k":null}|T:|)"}},
        {R"({"a": [], "b": 1})", {"a|b|", "T:|N:1|"}},
        {R"({"a": [1, 2], "a": 5})", {"a|", "N:5|"}},
        {R"([{"a": {"x": 1}, "a-b": 2, "a.x": 3}])", {"a-b|a.x|", "N:2|N:3|"}},
        {"\xEF\xBB\xBF[{\"a\xF1o\": 1}]", {"año|", "N:1|"}},
        {R"({"x": {"y": [1, 2]}})", {"x.y|", "T:1, 2|"}},
    };
    for (const auto& [texto, esperado] : casos) {
        auto t = tabla_desde_json(texto, "doc");
        ASSERT_TRUE(t) << texto << " -> " << t.error();
        EXPECT_EQ(ver(*t), esperado) << texto;
        EXPECT_EQ(t->nombre_archivo, "doc");
        // The value tree gives the same table.
        if (!texto.starts_with("\xEF")) {
            tabro::json::Lector l(texto);
            tabro::json::ValorJson v;
            ASSERT_TRUE(l.leer(v));
            EXPECT_EQ(ver(tabla_desde_valor_json(v, "doc").value()), esperado);
        }
    }
}

TEST(JsonATabla, Mensajes) {
    const std::pair<std::string_view, std::string_view> casos[] = {
        {"[]", "El arreglo JSON está vacío."},
        {"{}", "Los registros no contienen campos o columnas."},
        {"[{}, {}]", "Los registros no contienen campos o columnas."},
        {"[1,]", "JSON inválido en 'doc': trailing comma at line 1 column 4"},
        {"[] x", "JSON inválido en 'doc': trailing characters at line 1 column 4"},
        {"", "JSON inválido en 'doc': EOF while parsing a value at line 1 column 0"},
        {"[[] x", "JSON inválido en 'doc': expected `,` or `]` at line 1 column 5"},
    };
    for (const auto& [texto, mensaje] : casos) {
        auto t = tabla_desde_json(texto, "doc");
        ASSERT_FALSE(t) << texto;
        EXPECT_EQ(t.error(), mensaje) << texto;
    }
}

TEST(JsonATabla, AnidamientoProfundo) {
    // 127 levels read; the 128th and 100,000 levels end in the reader's message.
    for (const std::size_t n : {std::size_t{127}, std::size_t{128}, std::size_t{100000}}) {
        const std::string texto = std::string(n, '[') + std::string(n, ']');
        auto t = tabla_desde_json(texto, "x");
        if (n == 127) {
            EXPECT_TRUE(t) << t.error();
        } else {
            ASSERT_FALSE(t);
            EXPECT_EQ(t.error(), "JSON inválido en 'x': recursion limit exceeded at line 1 column 128");
        }
        std::string objetos;
        for (std::size_t i = 0; i < n; ++i) objetos += "{\"a\":";
        EXPECT_FALSE(tabla_desde_json(objetos, "x"));
    }
    std::string lineas = "{\"a\": 1}\n";
    for (int i = 0; i < 200000; ++i) lineas += "[";
    auto t = tabla_desde_jsonl(lineas, "x");
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error(), "JSONL inválido en 'x' línea 2: recursion limit exceeded at line 1 column 128");
}

TEST(JsonLinesATabla, LineasYMensajes) {
    const std::pair<std::string_view, Filas> casos[] = {
        {"{\"b\": 1, \"a\": 2}\r\n\n  [1, null, \"x\"]  \n{\"c\": {\"d\": 3}}", {"a|b|Valor|c.d|", "N:2|N:1|V:|V:|",
                                                                              "V:|V:|T:1, , x|V:|", "V:|V:|V:|N:3|"}},
        {"7", {"Valor|", "N:7|"}},
    };
    for (const auto& [texto, esperado] : casos) {
        auto t = tabla_desde_jsonl(texto, "l");
        ASSERT_TRUE(t) << t.error();
        EXPECT_EQ(ver(*t), esperado);
    }
    const std::pair<std::string_view, std::string_view> malos[] = {
        {"{\"a\": 1}\n\n{\"a\": 2}\n{\"a\": ", "JSONL inválido en 'l' línea 4: EOF while parsing a value at line 1 column 5"},
        {"\n \n\r\n", "No se encontraron registros tabulares en los datos."},
        {"{}\n{}", "Los registros no contienen campos o columnas."},
        {"1 2", "JSONL inválido en 'l' línea 1: trailing characters at line 1 column 3"},
    };
    for (const auto& [texto, mensaje] : malos) {
        auto t = tabla_desde_jsonl(texto, "l");
        ASSERT_FALSE(t) << texto;
        EXPECT_EQ(t.error(), mensaje);
    }
}

// JSON Lines in pieces of a few bytes read in windows of a few more: the table, or the
// message, of the same bytes held whole. Lines fall across every window boundary and run
// longer than a window; some are blank, end in CRLF, are not JSON, or are not UTF-8 (the
// whole text is then windows-1252, from its first line on).
TEST(JsonLinesATabla, PorPiezasComoEntero) {
    const std::string lineas[] = {
        "{\"a\": 1, \"b\": \"x\"}", "{\"b\": 2}", "{\"c\": {\"d\": [1, null, \"ñ\"]}}", "[1, 2]",
        "\"texto\"", "  ", "", "{\"a\": \"007\", \"é\": true}", "{\"a\": 1", "{\"caf\xE9\": 1}",
        "{\"z\": \"" + std::string(80, 'x') + "\"}",
    };
    ::prueba::Azar azar(0x9FB21C651E98DF25ULL);
    std::size_t tablas = 0, errores = 0, latinas = 0;
    for (int caso = 0; caso < 400; ++caso) {
        std::string texto = azar(8) == 0 ? "\xEF\xBB\xBF" : "";
        const std::size_t n = 1 + azar(12);
        for (std::size_t i = 0; i < n; ++i) {
            // Now and then a line that is not JSON, or not UTF-8.
            std::size_t k = azar(std::size(lineas));
            if ((k == 8 || k == 9) && azar(4) != 0) k = 0;
            texto += lineas[k];
            if (i + 1 < n || azar(2)) texto += azar(3) == 0 ? "\r\n" : "\n";
        }
        const auto entero = tabla_desde_jsonl(texto, "l");
        tabro::FuenteEnMemoria fuente(texto, 1 + azar(7));
        const auto piezas = tabla_desde_jsonl_fuente(fuente, "l", 1 + azar(30));
        SCOPED_TRACE(testing::PrintToString(texto));
        ASSERT_EQ(piezas.has_value(), entero.has_value()) << (entero ? piezas.error() : entero.error());
        if (entero) {
            EXPECT_EQ(ver(*piezas), ver(*entero));
            ++tablas;
            latinas += !tabro::utf8_valido(texto);
        } else {
            EXPECT_EQ(piezas.error(), entero.error());
            ++errores;
        }
    }
    EXPECT_GT(tablas, 100u);
    EXPECT_GT(errores, 20u);
    EXPECT_GT(latinas, 20u);

    class Cortada final : public tabro::FuenteBytes {
    public:
        std::expected<bool, std::string> leer(std::string& destino) override {
            if (dadas_++ == 3) return std::unexpected(std::string("se cortó el flujo"));
            destino += "{\"a\": 1}\n";
            return true;
        }
        std::expected<void, std::string> reiniciar() override { return {}; }

    private:
        int dadas_ = 0;
    } cortada;
    EXPECT_EQ(tabla_desde_jsonl_fuente(cortada, "l", 4).error(), "se cortó el flujo");
}

TEST(JsonATabla, TablaMayorQueSuOrigenSeRechaza) {
    // Each record brings a column of its own: 10,000 rows of 10,000 cells from 150 KB.
    std::string lineas;
    for (int i = 0; i < 10000; ++i) lineas += "{\"c" + std::to_string(i) + "\": 1}\n";
    auto t = tabla_desde_jsonl(lineas, "x");
    ASSERT_FALSE(t);
    EXPECT_TRUE(t.error().starts_with("No se puede construir la tabla: la tabla de 10000 filas y 10000 columnas")) << t.error();
    // One long inner array pads every short one.
    std::string largo = "[[";
    for (int i = 0; i < 20000; ++i) largo += "0,";
    largo += "0]";
    for (int i = 0; i < 20000; ++i) largo += ",[]";
    largo += "]";
    auto a = tabla_desde_json(largo, "x");
    ASSERT_FALSE(a);
    EXPECT_TRUE(a.error().starts_with("No se puede construir la tabla: ")) << a.error();
    // Far fewer cells than a sheet holds, but 25 thousand times more than the 24 KB they come
    // from: refused too. Records of one key each among a hundred stay a table.
    std::string dispersas, pocas;
    for (int i = 0; i < 2000; ++i) dispersas += "{\"c" + std::to_string(i) + "\": 1}\n";
    for (int i = 0; i < 2000; ++i) pocas += "{\"c" + std::to_string(i % 100) + "\": 1}\n";
    const auto d = tabla_desde_jsonl(dispersas, "x");
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error(), "No se puede construir la tabla: la tabla de 2000 filas y 2000 columnas tendría 4000000 "
                         "celdas, casi todas vacías: demasiadas para un archivo de " +
                             std::to_string(dispersas.size() / 1024 + 1) + " KB.");
    const auto p = tabla_desde_jsonl(pocas, "x");
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->columnas(), 100u);
}

// Records keep coming within the memory the builder started with: past it, the later ones
// are dropped at once (a reader stops there) and the table's message says why.
TEST(Registros, DentroDeLaMemoria) {
    detalle::ConstructorRegistros registros(std::size_t{1} << 20);
    std::vector<detalle::CampoPlano> campos;
    std::size_t tomados = 0;
    for (int i = 0; i < 200000 && !registros.agotado(); ++i, ++tomados) {
        campos.push_back({"a", ValorCelda::numero(i)});
        registros.agregar(campos);
    }
    EXPECT_LT(tomados, 200000U);
    const auto t = std::move(registros).terminar("x", 1000);
    ASSERT_FALSE(t);
    EXPECT_TRUE(t.error().starts_with("No se puede construir la tabla: la tabla de ")) << t.error();
    EXPECT_TRUE(t.error().ends_with(" y solo hay 1 MB disponibles.")) << t.error();
}

TEST(Registros, ColumnasPorPrimeraAparicion) {
    RegistroPlano a{{"z", ValorCelda::numero(1)}, {"b", ValorCelda::texto("x")}};
    RegistroPlano b{{"c", ValorCelda::numero(2)}, {"b", ValorCelda::vacia()}};
    auto t = tabla_desde_registros("r", {a, {}, b});
    ASSERT_TRUE(t);
    EXPECT_EQ(ver(*t), (Filas{"b|z|c|", "T:x|N:1|V:|", "V:|V:|V:|", "V:|V:|N:2|"}));
    EXPECT_EQ(tabla_desde_registros("r", {}).error(), "No se encontraron registros tabulares en los datos.");
    RegistroPlano plano;
    tabro::json::ValorJson::Objeto o;
    o["a"].v = tabro::json::ValorJson::Objeto{{"x", tabro::json::ValorJson{std::uint64_t{1}}}};
    aplanar_objeto_json("p", o, plano);
    ASSERT_EQ(plano.size(), 1U);
    EXPECT_EQ(plano.begin()->first, "p.a.x");
}

// Records of every density (a few names among dozens, most names of a few), names that
// first appear after many blocks of records, blocks of each kind in turn: the table the plain
// rule builds (columns by first appearance, each record's names in byte order), cell for cell.
TEST(Registros, ComoLaReglaSencilla) {
    ::prueba::Azar azar(0x7A4C3E1F9B2D6085ULL);
    for (int caso = 0; caso < 16; ++caso) {
        const std::size_t nombres = 1 + azar(caso % 2 ? 40 : 6);
        const std::size_t cuantos = 1 + azar(caso < 4 ? 50 : 3500);
        const std::size_t tramo = 1 + azar(2500);  // records of one density in a row
        std::vector<RegistroPlano> registros(cuantos);
        for (std::size_t i = 0; i < cuantos; ++i) {
            // The names in use grow with the records.
            const std::size_t en_uso = std::min(nombres, 1 + i * nombres / cuantos);
            // Three names in four of those in use, or one to three of them.
            const bool pocos = (i / tramo) % 2 == 1;
            const std::size_t campos = pocos ? 1 + azar(3) : en_uso;
            for (std::size_t k = 0; k < campos; ++k) {
                const std::size_t c = pocos ? azar(en_uso) : k;
                if (!pocos && azar(4) == 0) continue;
                const ValorCelda v = c % 4 == 0   ? ValorCelda::texto("t" + std::to_string(i))
                                     : c % 4 == 1 ? ValorCelda::booleano(i % 2 == 0)
                                     : c % 4 == 2 ? ValorCelda::vacia()
                                                  : ValorCelda::numero(static_cast<double>(i));
                registros[i].insert_or_assign("c" + std::to_string(c), v);
            }
        }
        std::vector<std::string> columnas;
        std::map<std::string, std::size_t> indice;
        for (const RegistroPlano& r : registros)
            for (const auto& [nombre, v] : r)
                if (indice.emplace(nombre, columnas.size()).second) columnas.push_back(nombre);
        const auto t = tabla_desde_registros("r", registros);
        SCOPED_TRACE("caso " + std::to_string(caso));
        ASSERT_TRUE(t) << t.error();
        ASSERT_EQ(t->encabezados, columnas);
        ASSERT_EQ(t->filas.size(), cuantos);
        for (std::size_t i = 0; i < cuantos; ++i) {
            const tabro::VistaFila fila = t->filas[i];
            ASSERT_EQ(fila.size(), columnas.size()) << i;
            std::vector<ValorCelda> esperada(columnas.size());
            for (const auto& [nombre, v] : registros[i]) esperada[indice.at(nombre)] = v;
            for (std::size_t j = 0; j < columnas.size(); ++j) ASSERT_EQ(fila[j], esperada[j]) << i << "," << j;
        }
    }
}

}  // namespace
}  // namespace ferzo
