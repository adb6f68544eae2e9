#include "tabro_core/celda.hpp"
#include "tabro_core/texto_fijo.hpp"
#include "tabro_core/textos_en_lote.hpp"

#include "celdas_prueba.hpp"
#include "numeros_prueba.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tabro;
using T = TipoColumna;

using namespace prueba;

std::string describir(const ValorCelda& v) {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Vacia: return "Vacia";
        case ValorCelda::Tipo::Numero: return "Numero(" + v.a_texto() + ")";
        case ValorCelda::Tipo::Texto: return "Texto(" + std::string(v.como_texto()) + ")";
        case ValorCelda::Tipo::Booleano: return v.como_booleano() ? "Booleano(true)" : "Booleano(false)";
    }
    return "?";
}

TEST(ValorCelda, TextosCortosYLargosSeCopianYMueven) {
    const std::string largo(100, 'x');
    for (const std::string& t : {std::string(), std::string("corto"), std::string(6, 'c'), std::string(7, 'd'),
                                 std::string(14, 'a'), std::string(15, 'b'), largo}) {
        ValorCelda a = X(t);
        ValorCelda b = a;
        EXPECT_EQ(b.como_texto(), t);
        ValorCelda c = std::move(a);
        EXPECT_EQ(c.como_texto(), t);
        EXPECT_TRUE(a.es_vacia());  // NOLINT: moved-from cells are empty
        b = c;
        b = b;
        EXPECT_EQ(b.como_texto(), t);
        b = N(1);
        EXPECT_TRUE(b.es_numero());
        c = std::move(b);
        EXPECT_EQ(c.como_numero(), 1);
    }
    EXPECT_EQ(sizeof(ValorCelda), 8u);
}

// Texts made while a batch is open share stretches of memory: they must outlive the batch,
// be copied and dropped on any thread, keep every kind and length apart, and give their
// stretch back with the last of them, whatever the order; with one lane, or with several,
// whose pages stay open in older stretches while another lane moves on to a new one.
TEST(ValorCelda, TextosDeUnLoteViajanYSuMemoriaVuelve) {
    for (const std::size_t carriles : {std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE(carriles);
        const std::size_t antes = tramos_de_textos_vivos();
        std::vector<ValorCelda> celdas;
        std::vector<std::string> esperados;
        {
            TextosEnLote lote;
            // Enough texts for several stretches, of every length around the limits.
            for (std::size_t i = 0; i < 30'000; ++i) {
                std::string t(i % 300, static_cast<char>('a' + i % 26));
                if (!t.empty()) t[0] = static_cast<char>('0' + i % 10);
                esperados.push_back(t);
                lote.carril(i % carriles);
                celdas.push_back(X(t));
            }
            celdas.push_back(N(-std::numeric_limits<double>::quiet_NaN()));
            celdas.push_back(B(true));
            celdas.push_back(V());
            EXPECT_GT(tramos_de_textos_vivos(), antes + 1);
        }
        for (std::size_t i = 0; i < esperados.size(); ++i) {
            ASSERT_TRUE(celdas[i].es_texto()) << i;
            ASSERT_EQ(celdas[i].como_texto(), esperados[i]) << i;
        }
        EXPECT_TRUE(celdas[esperados.size()].es_numero());
        EXPECT_TRUE(std::signbit(celdas[esperados.size()].como_numero()));
        EXPECT_TRUE(celdas[esperados.size() + 1].como_booleano());
        EXPECT_TRUE(celdas.back().es_vacia());

        // Copies made and dropped on other threads, the originals dropped here meanwhile.
        std::vector<ValorCelda> copias(celdas.size());
        {
            std::thread a([&] {
                for (std::size_t i = 0; i < celdas.size(); i += 2) copias[i] = celdas[i];
            });
            std::thread b([&] {
                for (std::size_t i = 1; i < celdas.size(); i += 2) copias[i] = celdas[i];
            });
            a.join();
            b.join();
        }
        celdas.clear();
        for (std::size_t i = 0; i < esperados.size(); ++i) ASSERT_EQ(copias[i].como_texto(), esperados[i]) << i;
        std::thread([&] { copias.erase(copias.begin(), copias.begin() + 20'000); }).join();
        EXPECT_GT(tramos_de_textos_vivos(), antes);
        copias.clear();
        EXPECT_EQ(tramos_de_textos_vivos(), antes);
    }

    // Without a batch, or past its end, texts take their own blocks.
    const std::size_t antes = tramos_de_textos_vivos();
    { const TextosEnLote vacio; }
    EXPECT_EQ(X(std::string(40, 'z')).como_texto(), std::string(40, 'z'));
    EXPECT_EQ(tramos_de_textos_vivos(), antes);
}

// A lane's texts lie one after another, whatever the other lanes take meanwhile: a column's
// texts, each sent to its column's lane, are read down the column from a few cache lines.
TEST(ValorCelda, LosTextosDeUnCarrilVanSeguidos) {
    TextosEnLote lote;
    std::vector<ValorCelda> columnas[2];
    for (std::size_t fila = 0; fila < 100; ++fila) {
        for (std::size_t c = 0; c < 2; ++c) {
            lote.carril(c);
            columnas[c].push_back(X(std::string(c == 0 ? 9 : 40, static_cast<char>('a' + fila % 26))));
        }
    }
    for (const auto& columna : columnas) {
        // Each right after the one before, its length byte between them, but where a page ends.
        std::size_t seguidos = 0;
        for (std::size_t fila = 1; fila < columna.size(); ++fila) {
            const std::string_view antes = columna[fila - 1].como_texto();
            seguidos += columna[fila].como_texto().data() == antes.data() + antes.size() + 1;
        }
        EXPECT_GE(seguidos, columna.size() - 3);
    }
}

// A text in a block of its own counts its holders in 32 bits: a copy made while the count
// has room shares the block, one made once the count has run out takes a block of its own
// with the same text, and every block goes with its last holder (the sanitizer's leak check
// sees to that). A text of a batch or inside the cell has no such count.
TEST(ValorCelda, CopiasDeUnTextoCuyaCuentaSeAgoto) {
    const TextosEnLote lote;  // too long for a batch: a block of its own all the same
    const std::string t(300, 'q');
    const ValorCelda original = X(t);
    ASSERT_EQ(usos_de_texto_propio(original), 1u);

    fijar_usos_de_texto_propio(original, 1000);  // as if 999 more held it
    const ValorCelda compartida = original;
    EXPECT_EQ(compartida.como_texto().data(), original.como_texto().data());
    EXPECT_EQ(usos_de_texto_propio(original), 1001u);

    fijar_usos_de_texto_propio(original, 0xFFFF'FFF0u);  // as if some four billion held it
    const ValorCelda copia = original;
    ValorCelda asignada = X("corta");
    asignada = original;
    for (const ValorCelda* c : {&copia, static_cast<const ValorCelda*>(&asignada)}) {
        EXPECT_NE(c->como_texto().data(), original.como_texto().data());
        EXPECT_EQ(c->como_texto(), t);
        EXPECT_EQ(usos_de_texto_propio(*c), 1u);
    }
    EXPECT_EQ(usos_de_texto_propio(original), 0xFFFF'FFF0u);  // the copies took nothing from it
    fijar_usos_de_texto_propio(original, 2);  // its real holders again: original and compartida

    EXPECT_EQ(usos_de_texto_propio(X("seis6!")), 0u);
    EXPECT_EQ(usos_de_texto_propio(X(std::string(40, 'z'))), 0u);  // in the batch
    EXPECT_EQ(usos_de_texto_propio(N(1)), 0u);
}

// Parts joined into one cell are the cell of their concatenation, inside the cell, in a
// batch or in a block of its own, with a batch open or not.
TEST(ValorCelda, TextoUnidoComoSuConcatenacion) {
    const std::size_t largos[] = {0, 3, 6, 7, 128, 250, 255, 256, 5000};
    for (const bool con_lote : {false, true}) {
        std::optional<TextosEnLote> lote;
        if (con_lote) lote.emplace();
        for (const std::size_t a : largos) {
            for (const std::size_t b : largos) {
                const std::string x(a, 'a'), y(b, 'b');
                const std::string_view partes[] = {x, "", y};
                const ValorCelda unido = ValorCelda::texto_unido(partes);
                const ValorCelda esperado = X(x + y);
                ASSERT_TRUE(unido.es_texto()) << a << " + " << b;
                EXPECT_EQ(unido, esperado) << a << " + " << b;
                EXPECT_EQ(usos_de_texto_propio(unido), usos_de_texto_propio(esperado)) << a << " + " << b;
            }
        }
    }
    EXPECT_EQ(ValorCelda::texto_unido({}), X(""));
}

// A record's one-word text reads and writes as a JSON string does, of every length (inside the
// word, in a batch, on the heap), and compares by its bytes.
TEST(TextoFijo, ComoUnTextoJson) {
    const TextosEnLote lote;
    for (const std::string& t : {std::string(), std::string("abc"), std::string("seis6!"), std::string("siete77"),
                                std::string("con \"comillas\", ñ y \\"), std::string(300, 'x')}) {
        SCOPED_TRACE(t);
        const TextoFijo f(t);
        EXPECT_EQ(f, t);
        EXPECT_EQ(f.size(), t.size());
        EXPECT_EQ(f.empty(), t.empty());
        const TextoFijo copia = f;
        EXPECT_EQ(copia, f);
        const std::string json = json::escribir_documento([&](json::Escritor& e) { json::Formato<TextoFijo>::escribir(e, f); });
        std::string esperado;
        json::anexar_cadena(esperado, t);
        EXPECT_EQ(json, esperado);
        auto leido = json::leer_documento<TextoFijo>(
            json, [](json::Lector& l, TextoFijo& v) { return json::Formato<TextoFijo>::leer(l, v); });
        ASSERT_TRUE(leido) << leido.error().texto();
        EXPECT_EQ(*leido, t);
    }
    EXPECT_FALSE(TextoFijo("a") == TextoFijo("b"));
    EXPECT_EQ(TextoFijo(), TextoFijo(""));
}

TEST(TipoColumna, Nombres) {
    const char* visibles[] = {"Automático", "Texto", "Número", "Moneda", "Porcentaje", "Fecha", "Booleano"};
    const char* variantes[] = {"Automatico", "Texto", "Numero", "Moneda", "Porcentaje", "Fecha", "Booleano"};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(nombre_visible(kTiposColumna[i]), visibles[i]);
        EXPECT_EQ(nombre_variante(kTiposColumna[i]), variantes[i]);
        TipoColumna t = T::Automatico;
        EXPECT_TRUE(tipo_columna_desde_variante(variantes[i], t));
        EXPECT_EQ(t, kTiposColumna[i]);
    }
    TipoColumna t = T::Texto;
    EXPECT_FALSE(tipo_columna_desde_variante("Número", t));
    EXPECT_FALSE(tipo_columna_desde_variante("texto", t));
}

TEST(Parsear, PorTipoDeColumna) {
    struct Caso {
        std::string texto;
        TipoColumna tipo;
        ValorCelda esperado;
    };
    const std::vector<Caso> casos = {
        {"  42 ", T::Automatico, N(42)},
        {"", T::Automatico, V()},
        {"   ", T::Moneda, V()},
        {" \t", T::Texto, V()},
        {"", T::Booleano, V()},
        {"007", T::Automatico, X("007")},
        {"007", T::Numero, N(7)},
        {"00", T::Automatico, X("00")},
        {"0,5", T::Automatico, X("0,5")},
        {"0", T::Automatico, N(0)},
        {"0.25", T::Automatico, N(0.25)},
        {"0.25", T::Numero, N(0.25)},
        {"-007", T::Automatico, N(-7)},
        {"1e3", T::Automatico, N(1000)},
        {"inf", T::Automatico, X("inf")},
        {"NaN", T::Automatico, X("NaN")},
        {"1e400", T::Automatico, X("1e400")},
        {"1,5", T::Automatico, X("1,5")},
        {"$5", T::Automatico, X("$5")},
        {"15%", T::Automatico, X("15%")},
        {"$1,234.50", T::Moneda, N(1234.5)},
        {"1 234,50", T::Moneda, N(1234.5)},
        {"MXN 1,000", T::Moneda, N(1000)},
        {"1.234,56", T::Moneda, N(1.23456)},
        {"£5", T::Moneda, X("£5")},
        {"Usd 5", T::Moneda, X("Usd 5")},
        {"5 usd", T::Moneda, N(5)},
        {"€ 12,3456", T::Moneda, N(12.3456)},
        {"1,234,567", T::Numero, N(1234567)},
        {"1,5", T::Numero, N(1.5)},
        {"1,234", T::Numero, N(1234)},
        {"-$1,234.50", T::Moneda, N(-1234.5)},
        {"inf", T::Numero, X("inf")},
        {"15%", T::Porcentaje, N(15)},
        {" abc ", T::Numero, X("abc")},
        {"SÍ", T::Booleano, B(true)},
        {"Verdadero", T::Booleano, B(true)},
        {"si", T::Booleano, B(true)},
        {"YES", T::Booleano, B(true)},
        {"1", T::Booleano, B(true)},
        {"v", T::Booleano, B(true)},
        {"F", T::Booleano, B(false)},
        {"No", T::Booleano, B(false)},
        {"0", T::Booleano, B(false)},
        {"falso", T::Booleano, B(false)},
        {"y", T::Booleano, X("y")},
        {"s", T::Booleano, X("s")},
        {" Quizás ", T::Booleano, X("Quizás")},
        {"  2024-01-05 ", T::Fecha, X("2024-01-05")},
        {" 007 ", T::Texto, X("007")},
        {"\xC2\xA0" "12" "\xE3\x80\x80", T::Automatico, N(12)},
    };
    for (const auto& c : casos) {
        ValorCelda v = parsear_valor_celda(c.texto, c.tipo);
        EXPECT_TRUE(v == c.esperado) << "'" << c.texto << "' " << nombre_variante(c.tipo) << " dio " << describir(v);
    }
    ValorCelda cero = parsear_valor_celda("-0", T::Automatico);
    ASSERT_TRUE(cero.es_numero());
    EXPECT_FALSE(std::signbit(cero.como_numero()));
    EXPECT_EQ(cero.texto_mostrado(), "0");
    EXPECT_FALSE(std::signbit(parsear_valor_celda("-0,0", T::Numero).como_numero()));
}

// Account numbers and identifiers longer than a double's 15 digits keep every digit, like
// the codes with a leading zero; a point or an exponent still makes a number.
TEST(Parsear, CodigosLargosDeDigitos) {
    struct Caso {
        std::string texto;
        ValorCelda esperado;
    };
    const std::vector<Caso> casos = {
        {"123456789012345678", X("123456789012345678")},
        {" 123456789012345678 ", X("123456789012345678")},
        {"012180001234567897", X("012180001234567897")},
        {"1234567890123456", X("1234567890123456")},
        {"-1234567890123456", X("-1234567890123456")},
        {"+99999999999999999999", X("+99999999999999999999")},
        {"123456789012345", N(123456789012345.0)},
        {"-123456789012345", N(-123456789012345.0)},
        {"1234567890123456.5", N(1234567890123456.5)},
        {"1e17", N(1e17)},
        {"12345678901234567e1", N(12345678901234567e1)},
    };
    for (const auto& c : casos) {
        ValorCelda v = parsear_numero_o_texto(c.texto);
        EXPECT_TRUE(v == c.esperado) << "'" << c.texto << "' dio " << describir(v);
        EXPECT_TRUE(parsear_valor_celda(c.texto, T::Automatico) == c.esperado) << c.texto;
    }
    // A Numero column still reads the digits as a number.
    EXPECT_TRUE(parsear_valor_celda("123456789012345678", T::Numero).es_numero());
}

TEST(Textos, PlanoYMostrado) {
    struct Caso {
        ValorCelda celda;
        const char* plano;
        const char* mostrado;
    };
    const std::vector<Caso> casos = {
        {V(), "", ""},
        {N(0.1), "0.1", "0.10"},
        {N(100), "100", "100"},
        {N(1e-7), "0.0000001", "0.00"},
        {N(1.5), "1.5", "1.50"},
        {N(3), "3", "3"},
        {N(2.5), "2.5", "2.50"},
        {N(0.125), "0.125", "0.12"},
        {N(-0.004), "-0.004", "-0.00"},
        {N(-0.0), "0", "0"},
        {N(1e21), "1000000000000000000000", "1000000000000000000000"},
        {N(kNaN), "NaN", "NaN"},
        {N(kInf), "inf", "inf"},
        {N(-kInf), "-inf", "-inf"},
        {X("  a "), "  a ", "  a "},
        {B(true), "Verdadero", "Verdadero"},
        {B(false), "Falso", "Falso"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(c.celda.a_texto(), c.plano) << c.plano;
        EXPECT_EQ(c.celda.texto_mostrado(), c.mostrado) << c.plano;
    }
}

TEST(Textos, PorTipoDeColumnaYMiles) {
    struct Caso {
        ValorCelda celda;
        TipoColumna tipo;
        const char* esperado;
    };
    const std::vector<Caso> casos = {
        {N(-1234.5), T::Moneda, "-$1,234.50"},
        {N(1000000), T::Moneda, "$1,000,000.00"},
        {N(-0.0), T::Moneda, "$0.00"},
        {N(0.5), T::Moneda, "$0.50"},
        {N(15), T::Porcentaje, "15.00%"},
        {N(0.15), T::Porcentaje, "0.15%"},
        {N(2.5), T::Numero, "2.50"},
        {N(7), T::Fecha, "7"},
        {B(true), T::Moneda, "Verdadero"},
        {X("abc"), T::Moneda, "abc"},
        {V(), T::Porcentaje, ""},
    };
    for (const auto& c : casos) EXPECT_EQ(formatear_celda_para_mostrar(c.celda, c.tipo, "$"), c.esperado);
    EXPECT_EQ(formatear_celda_para_mostrar(N(5), T::Moneda, "€ "), "€ 5.00");

    struct Miles {
        double x;
        unsigned decimales;
        const char* esperado;
    };
    const Miles miles[] = {
        {-1234567.891, 2, "-1,234,567.89"}, {999.5, 0, "1,000"}, {123, 2, "123.00"},   {1234, 0, "1,234"},
        {123456, 0, "123,456"},             {0, 2, "0.00"},      {-0.0, 2, "0.00"},    {kInf, 2, "inf"},
        {kNaN, 2, "NaN"},                   {-kInf, 2, "-inf"},  {1e21, 0, "1,000,000,000,000,000,000,000"},
    };
    for (const auto& m : miles) EXPECT_EQ(formatear_numero_miles(m.x, m.decimales), m.esperado) << m.esperado;
}

TEST(Contiene, FiltroDeFilas) {
    struct Caso {
        ValorCelda celda;
        const char* aguja;
        bool esperado;
    };
    const std::vector<Caso> casos = {
        {N(2.5), "2.5", true},    {N(2.5), "2.50", true},    {N(2.5), "2.6", false}, {N(kNaN), "nan", true},
        {X("Casa Grande"), "sa g", true}, {X("ÁRBOL"), "árbol", true}, {X("abc"), "d", false},
        {B(true), "verd", true},  {B(true), "tru", true},    {B(true), "fal", false}, {B(false), "als", true},
        {V(), "", false},         {V(), "a", false},
    };
    for (const auto& c : casos) EXPECT_EQ(c.celda.contiene_texto(c.aguja), c.esperado) << c.aguja;
}

TEST(Igualdad, YClaveDeDuplicados) {
    EXPECT_TRUE(N(0) == N(-0.0));
    EXPECT_FALSE(N(kNaN) == N(kNaN));
    EXPECT_FALSE(X("a") == X("A"));
    EXPECT_TRUE(X(std::string(40, 'z')) == X(std::string(40, 'z')));
    EXPECT_FALSE(N(1) == X("1"));
    EXPECT_TRUE(V() == V());
    EXPECT_FALSE(B(true) == B(false));

    EXPECT_TRUE(N(0).misma_clave(N(-0.0)));
    EXPECT_EQ(N(0).hash_clave(), N(-0.0).hash_clave());
    const double otro_nan = -std::numeric_limits<double>::signaling_NaN();
    EXPECT_TRUE(N(kNaN).misma_clave(N(otro_nan)));
    EXPECT_EQ(N(kNaN).hash_clave(), N(otro_nan).hash_clave());
    EXPECT_FALSE(X("a").misma_clave(X("A")));
    EXPECT_FALSE(V().misma_clave(X("")));
    EXPECT_FALSE(B(false).misma_clave(N(0)));
}

TEST(Orden, CeldasDeDistintosTipos) {
    std::vector<ValorCelda> celdas = {N(3), X("b"), B(true), X("A"), N(1)};
    std::stable_sort(celdas.begin(), celdas.end(),
                     [](const ValorCelda& a, const ValorCelda& b) { return a.comparar_para_ordenar(b) < 0; });
    std::vector<std::string> textos;
    for (const auto& c : celdas) textos.push_back(c.a_texto());
    EXPECT_EQ(textos, (std::vector<std::string>{"1", "3", "A", "b", "Verdadero"}));

    EXPECT_TRUE(N(-kInf).comparar_para_ordenar(N(-0.0)) < 0);
    EXPECT_TRUE(N(-0.0).comparar_para_ordenar(N(0)) < 0);
    EXPECT_TRUE(N(kInf).comparar_para_ordenar(N(kNaN)) < 0);
    EXPECT_TRUE(N(-kNaN).comparar_para_ordenar(N(-kInf)) < 0);
    EXPECT_TRUE(N(1e300).comparar_para_ordenar(X("")) < 0);
    EXPECT_TRUE(B(false).comparar_para_ordenar(B(true)) < 0);
    EXPECT_TRUE(V().comparar_para_ordenar(V()) == 0);
    EXPECT_TRUE(X(" a").comparar_para_ordenar(X("a")) < 0);  // equal trimmed, then the raw bytes
    EXPECT_TRUE(X("Abc").comparar_para_ordenar(X("abd")) < 0);
    EXPECT_TRUE(X("ábc").comparar_para_ordenar(X("ÁBD")) < 0);
}

// Every pair and triple of a set of awkward cells: the order must be a strict weak order
// (irreflexive, transitive, incomparability transitive), or std::sort may misbehave.
TEST(Orden, EsUnOrdenDebilEstricto) {
    const std::vector<ValorCelda> celdas = {
        N(kNaN), N(-kNaN), N(0), N(-0.0), N(1), N(-kInf), N(kInf), X("verdadero"), X("Verdadero"), X(" verdadero"),
        X("verdadero "), X("g"), X(" z"), X("falso"), X("Falso"), X(""), X("  "), X("FALSO"), B(true), B(false),
        V(), X("a"), X("A"), X("a\n"), X("ß"), X("SS"), X(std::string(20, 'q')), X(std::string(20, 'Q')),
    };
    auto menor = [](const ValorCelda& a, const ValorCelda& b) { return a.comparar_para_ordenar(b) < 0; };
    auto equiv = [&](const ValorCelda& a, const ValorCelda& b) { return !menor(a, b) && !menor(b, a); };
    for (const auto& a : celdas) {
        EXPECT_FALSE(menor(a, a)) << describir(a);
        for (const auto& b : celdas) {
            EXPECT_EQ(a.comparar_para_ordenar(b) < 0, b.comparar_para_ordenar(a) > 0) << describir(a) << describir(b);
            for (const auto& c : celdas) {
                if (menor(a, b) && menor(b, c)) {
                    EXPECT_TRUE(menor(a, c)) << describir(a) << describir(b) << describir(c);
                }
                if (equiv(a, b) && equiv(b, c)) {
                    EXPECT_TRUE(equiv(a, c)) << describir(a) << describir(b) << describir(c);
                }
            }
        }
    }
}

}  // namespace
