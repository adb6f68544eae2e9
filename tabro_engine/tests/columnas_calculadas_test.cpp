// Computed columns (all rows or none) and the row-locality test.
#include "tabro_engine/columnas_calculadas.hpp"

#include "funciones_casos.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace tabro {
namespace {

using prueba::n;
using prueba::t;

TablaDatos base() {
    TablaDatos d;
    d.encabezados = {"A", "total", "Precio"};
    d.filas = Filas({{n(1), n(0), n(10)}, {n(-2), n(0), n(20)}, {n(3)}});
    d.normalizar();
    return d;
}

// Memory runs out while the column goes into the rows, past the first blocks: the user
// sees "memoria insuficiente" and the table is exactly as it was, headers and rows.
TEST(ColumnaCalculada, SinMemoriaALaMitadNoCambiaLaTabla) {
    TablaDatos d;
    d.encabezados = {"A", "B", "C"};
    for (int i = 0; i < 5000; ++i) d.filas.push_back(Fila{n(i), t("texto largo de la fila " + std::to_string(i)), n(2)});
    d.normalizar();
    const TablaDatos antes = d;
    const TablasEnlazadas enlaces;
    for (const char* nombre : {"Nueva", "B"}) {
        detalle::fallar_reserva_de_celdas(3);
        const auto r = agregar_columna_calculada(d, nombre, "[A] * [C]", TipoColumna::Numero, enlaces);
        detalle::fallar_reserva_de_celdas(0);
        ASSERT_FALSE(r) << nombre;
        EXPECT_NE(r.error().mensaje().find("memoria insuficiente"), std::string::npos) << r.error().mensaje();
        EXPECT_EQ(d.encabezados, antes.encabezados);
        EXPECT_EQ(d.tipos_columnas, antes.tipos_columnas);
        EXPECT_EQ(d.filas, antes.filas);
    }
    ASSERT_TRUE(agregar_columna_calculada(d, "Nueva", "[A] * [C]", TipoColumna::Numero, enlaces));
    EXPECT_EQ(d.celda(4999, 3), n(9998));
}

// A column that would take more memory than there is stops, naming itself, before the
// table changes: its cells count from the start, its long texts as they are computed.
TEST(ColumnaCalculada, MasGrandeQueLaMemoriaDisponible) {
    TablaDatos d;
    d.encabezados = {"X"};
    for (int i = 0; i < 64; ++i) d.filas.push_back(Fila{t(std::string(1000, 'x'))});
    d.normalizar();
    const TablaDatos antes = d;
    const TablasEnlazadas enlaces;
    const struct {
        std::string_view formula;
        std::size_t memoria;
        bool cabe;
    } casos[] = {
        {"1", 64 * 2 * 8 - 1, false},
        {"1", 64 * 2 * 8, true},
        {"[X] + [X]", 64 * 2 * 8 + 64 * 2000 - 1, false},
        {"[X] + [X]", 64 * 2 * 8 + 64 * 2000, true},
        {"'corto'", 64 * 2 * 8, true},
    };
    for (const auto& c : casos) {
        TablaDatos copia = d;
        const auto r = agregar_columna_calculada(copia, "Doble", c.formula, TipoColumna::Automatico, enlaces, c.memoria);
        EXPECT_EQ(r.has_value(), c.cabe) << c.formula << " " << c.memoria;
        if (r) continue;
        EXPECT_TRUE(r.error().mensaje().starts_with(
            "Operación inválida: la columna calculada 'Doble' necesitaría más de "))
            << r.error().mensaje();
        EXPECT_TRUE(r.error().mensaje().ends_with(" MB de memoria y solo hay 0 MB disponibles")) << r.error().mensaje();
        EXPECT_EQ(copia.encabezados, antes.encabezados);
        EXPECT_EQ(copia.filas, antes.filas);
    }
}

TEST(ColumnaCalculada, NuevaAlFinalYTiposAutomatico) {
    TablaDatos d = base();
    const TablasEnlazadas enlaces;
    auto r = agregar_columna_calculada(d, " Clase ", "SI([A] > 0, [A], 'n/d')", TipoColumna::Automatico, enlaces);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 3u);
    EXPECT_EQ(d.encabezados.back(), "Clase");
    EXPECT_EQ(d.celda(0, 3), n(1));
    EXPECT_EQ(d.celda(1, 3), t("n/d"));
    EXPECT_EQ(d.filas[2].size(), 4u);
    EXPECT_EQ(d.tipo_columna(3), TipoColumna::Automatico);
}

TEST(ColumnaCalculada, ReemplazaLeyendoLosValoresAnteriores) {
    TablaDatos d = base();
    const TablasEnlazadas enlaces;
    ASSERT_EQ(*agregar_columna_calculada(d, "Precio", "[Precio] * 2", TipoColumna::Numero, enlaces), 2u);
    EXPECT_EQ(d.celda(0, 2), n(20));
    EXPECT_EQ(d.celda(1, 2), n(40));
    EXPECT_TRUE(d.celda(2, 2).es_vacia());
    EXPECT_EQ(d.tipo_columna(2), TipoColumna::Numero);
    ASSERT_EQ(*agregar_columna_calculada(d, "  Total ", "[A] + 1", TipoColumna::Texto, enlaces), 1u);
    EXPECT_EQ(d.celda(0, 1), t("2"));
    EXPECT_EQ(d.encabezados[1], "total");
}

TEST(ColumnaCalculada, ErroresDejanLaTablaIntacta) {
    const TablasEnlazadas enlaces;
    struct Caso {
        std::string_view nombre, formula, mensaje;
    };
    const Caso casos[] = {
        {"  ", "1", "Argumentos inválidos: El nombre de la columna calculada no puede estar vacío."},
        {"X", "(1", ""},
        {"X", "10 / ([A] - 3)", "División por cero en fórmula"},
        {"X", "[ANTERIOR] + 1", "Columna no encontrada: '[ANTERIOR]'"},
    };
    for (const Caso& c : casos) {
        TablaDatos d = base();
        const TablaDatos antes = d;
        auto r = agregar_columna_calculada(d, c.nombre, c.formula, TipoColumna::Numero, enlaces);
        ASSERT_FALSE(r) << c.formula;
        if (!c.mensaje.empty()) {
            EXPECT_EQ(r.error().mensaje(), c.mensaje);
        }
        EXPECT_EQ(d, antes) << c.formula;
    }
}

TEST(ColumnaCalculada, TablaSinFilas) {
    TablaDatos d;
    d.encabezados = {"A"};
    d.normalizar();
    const TablasEnlazadas enlaces;
    ASSERT_EQ(*agregar_columna_calculada(d, "B", "[Falta] * 2", TipoColumna::Moneda, enlaces), 1u);
    EXPECT_EQ(d.tipo_columna(1), TipoColumna::Moneda);
}

// A number bound for a numeric column is stored as typed input would store its text, and a
// table large enough to be written in pieces side by side gets every row's own value.
TEST(ColumnaCalculada, NumerosComoLaEntradaTipadaEnTablaGrande) {
    const double valores[] = {0.1, 0.30000000000000004, -0.0, 1e300, -1e-300, 123456789.125, 5e-324, -7};
    const TipoColumna tipos[] = {TipoColumna::Numero, TipoColumna::Moneda, TipoColumna::Porcentaje,
                                 TipoColumna::Texto};
    TablaDatos d;
    d.encabezados = {"A", "B"};
    constexpr std::size_t kFilas = 40'000;
    for (std::size_t i = 0; i < kFilas; ++i) {
        if (i % 5 == 4) {
            d.filas.push_back({n(valores[i % std::size(valores)])});  // short row
        } else {
            d.filas.push_back({n(valores[i % std::size(valores)]), t("x")});
        }
    }
    d.normalizar();
    const TablasEnlazadas enlaces;
    for (const TipoColumna tipo : tipos) {
        TablaDatos copia = d;
        ASSERT_EQ(*agregar_columna_calculada(copia, "C", "[A] * 1", tipo, enlaces), 2u);
        ASSERT_EQ(copia.filas.size(), kFilas);
        for (std::size_t i = 0; i < kFilas; ++i) {
            const ValorCelda esperado = parsear_valor_celda(n(valores[i % std::size(valores)] * 1).a_texto(), tipo);
            const ValorCelda& hay = copia.celda(i, 2);
            ASSERT_EQ(copia.filas[i].size(), 3u) << i;
            const bool mismo_signo =
                !esperado.es_numero() || std::signbit(hay.como_numero()) == std::signbit(esperado.como_numero());
            ASSERT_TRUE(hay == esperado && mismo_signo)
                << nombre_variante(tipo) << " fila " << i << ": " << hay.a_texto() << " en vez de " << esperado.a_texto();
            ASSERT_EQ(copia.celda(i, 1), i % 5 == 4 ? ValorCelda::vacia() : t("x")) << i;
        }
    }

    // Two rows fail differently, far apart: the error reported is the earlier row's, as one
    // pass over the rows would give, and the table is untouched.
    d.filas.mut(30'000)[0] = n(3);
    d.filas.mut(10'000)[0] = t("texto");
    const auto arbol = parsear_formula("10 / ([A] * 1 - 3)");
    ASSERT_TRUE(arbol);
    EvaluacionEnFilas sola(*arbol, d, enlaces);
    const auto primera = sola.evaluar(10'000);
    ASSERT_FALSE(primera);
    ASSERT_NE(primera.error().mensaje(), sola.evaluar(30'000).error().mensaje());
    const TablaDatos antes = d;
    const auto r = agregar_columna_calculada(d, "C", "10 / ([A] * 1 - 3)", TipoColumna::Numero, enlaces);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje(), primera.error().mensaje());
    EXPECT_EQ(d, antes);
}

// A table the step may drop on failure gets the same column, whether each value goes into
// its cell as it comes (a formula of its own row rewriting a column) or afterwards (a new
// column, a row narrower than the header, a formula reading other rows); and the tables
// that share its blocks keep their cells.
TEST(ColumnaCalculada, DesechableDaLaMismaColumnaSinTocarSusCopias) {
    const auto construir = [](bool fila_corta) {
        TablaDatos d;
        d.encabezados = {"A", "X"};
        for (int i = 0; i < 40'000; ++i) {
            const std::string texto = (i % 3 == 0 ? " " : "") + std::string("texto de la fila ") + std::to_string(i);
            d.filas.push_back(Fila{n(i), t(texto)});
        }
        if (fila_corta) d.filas.ajustar_ancho(7, 1);
        d.normalizar();
        return d;
    };
    const struct {
        std::string_view nombre, formula;
        TipoColumna tipo;
    } casos[] = {
        {"X", "[X] + [X]", TipoColumna::Automatico},
        {"x", "[X] + '-' + [A]", TipoColumna::Texto},
        {"X", "' ' + [X] + ' '", TipoColumna::Texto},
        {"A", "[A] * 2", TipoColumna::Numero},
        {"X", "SI([A] > 5, [X], VACIO)", TipoColumna::Fecha},
        {"Nueva", "[X] + [A]", TipoColumna::Automatico},
        {"A", "[A] + SUMA([A])", TipoColumna::Numero},
    };
    const TablasEnlazadas enlaces;
    for (const bool fila_corta : {false, true}) {
        const TablaDatos original = construir(fila_corta);
        for (const auto& c : casos) {
            TablaDatos intacta = original;
            TablaDatos desechable = original;
            const auto esperado = agregar_columna_calculada(intacta, c.nombre, c.formula, c.tipo, enlaces);
            const auto r = agregar_columna_calculada(desechable, c.nombre, c.formula, c.tipo, enlaces, SIZE_MAX,
                                                     TablaSiFalla::Desechable);
            ASSERT_TRUE(esperado && r) << c.formula;
            EXPECT_EQ(*r, *esperado) << c.formula;
            EXPECT_EQ(desechable, intacta) << c.formula << (fila_corta ? ", con una fila corta" : "");
        }
        EXPECT_EQ(original, construir(fila_corta));
    }
}

// A column that cannot fit is refused at its first rows, from the texts of a sixty-fourth
// of them projected over all: before row 320, whose division by zero a count of the texts
// as they come would reach first. A table that may not be dropped is left as it was.
TEST(ColumnaCalculada, UnaColumnaQueNoCabeSeRechazaEnSusPrimerasFilas) {
    TablaDatos d;
    d.encabezados = {"X", "D"};
    for (int i = 0; i < 640; ++i) d.filas.push_back(Fila{t(std::string(1000, 'x')), n(i == 320 ? 0 : 1)});
    d.normalizar();
    const TablaDatos antes = d;
    const TablasEnlazadas enlaces;
    const std::size_t celdas = 640 * 2 * sizeof(ValorCelda);
    const std::size_t textos = 640 * 2001;
    for (const TablaSiFalla si_falla : {TablaSiFalla::Intacta, TablaSiFalla::Desechable}) {
        TablaDatos copia = d;
        const auto r = agregar_columna_calculada(copia, "X", "[X] + [X] + 1 / [D]", TipoColumna::Texto, enlaces,
                                                 celdas + textos * 6 / 10, si_falla);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().mensaje(),
                  "Operación inválida: la columna calculada 'X' necesitaría más de 1 MB de memoria y solo hay 0 MB "
                  "disponibles");
        if (si_falla == TablaSiFalla::Intacta) {
            EXPECT_EQ(copia, antes);
        }
    }
    EXPECT_EQ(d, antes);
    TablaDatos copia = d;
    const auto cabe = agregar_columna_calculada(copia, "X", "[X] + [X] + 1 / [D]", TipoColumna::Texto, enlaces,
                                                celdas + textos, TablaSiFalla::Desechable);
    ASSERT_FALSE(cabe);
    EXPECT_EQ(cabe.error().mensaje(), "División por cero en fórmula");
}

// First rows far longer than the rest, but small beside the memory left: the projection
// over all rows would not fit, the column does, and it is built.
TEST(ColumnaCalculada, PrimerasFilasLargasQueCabenNoSeRechazan) {
    TablaDatos d;
    d.encabezados = {"X"};
    for (int i = 0; i < 6400; ++i) d.filas.push_back(Fila{t(std::string(i < 100 ? 1000 : 30, 'x'))});
    d.normalizar();
    const std::size_t celdas = 6400 * 2 * sizeof(ValorCelda);
    // The first hundred rows project to 12.8 MB; the column takes 0.6 MB of 8 MB.
    const auto r = agregar_columna_calculada(d, "Y", "[X] + [X]", TipoColumna::Texto, {}, celdas + 8 * 1024 * 1024,
                                             TablaSiFalla::Desechable);
    ASSERT_TRUE(r) << r.error().mensaje();
    EXPECT_EQ(d.filas.back().size(), 2u);
}

TEST(LocalALaFila, Casos) {
    struct Caso {
        std::string_view formula;
        bool local;
    };
    const Caso casos[] = {
        {"[Precio] * 2", true},
        {"SUMA([A], [B])", true},
        {"SUMA([A])", false},
        {"SUMA([A] + 1)", true},
        {"[ANTERIOR] + 1", false},
        {"[prev]", false},
        {"SI([A] > 0, BUSCARV([A], 'T', 2), 0)", false},
        {"[A] / CONTAR([A])", false},
        {"MAYUS([A])", true},
        {"-[Prev]", false},
        {"UNIQUE([A])", false},
    };
    for (const Caso& c : casos) {
        const auto arbol = parsear_formula(c.formula);
        ASSERT_TRUE(arbol) << c.formula;
        EXPECT_EQ(es_local_a_la_fila(*arbol), c.local) << c.formula;
        EXPECT_EQ(depende_de_otras_filas(*arbol), !c.local) << c.formula;
    }
}

// A column formula that reads its own column, directly or through other columns' formulas,
// is refused with the chain of columns; reading the row above, or another column, is not.
TEST(ReferenciaCircular, Casos) {
    TablaDatos d;
    d.encabezados = {"A", "B", "Calc", "Precio", "Otra"};
    d.filas = Filas({{n(1), n(2), n(3), n(4), n(5)}});
    d.normalizar();
    d.formulas_columna = {{0, "=[B] + 1"}, {1, "=SUMA([Calc])"}, {3, "=[Precio] * 2"}, {4, "=1 +"}};
    struct Caso {
        std::string_view formula;
        std::size_t columna;
        std::optional<std::string> cadena;  // none: accepted
    };
    const Caso casos[] = {
        {"=[Calc] + 1", 2, "[Calc] -> [Calc]"},
        {"=[calc] * 2", 2, "[Calc] -> [Calc]"},
        {"=PROMEDIO([Calc])", 2, "[Calc] -> [Calc]"},
        {"=INDICE([Calc], 1)", 2, "[Calc] -> [Calc]"},
        {"=COINCIDIR(1, [Calc])", 2, "[Calc] -> [Calc]"},
        // Through A and B, whose formulas read B and the whole of Calc.
        {"=[A] + 1", 2, "[Calc] -> [A] -> [B] -> [Calc]"},
        {"=SI([Precio] > 0, [A], 0)", 2, "[Calc] -> [A] -> [B] -> [Calc]"},
        {"=[ANTERIOR] + 1", 2, std::nullopt},
        {"=[Precio] + [Otra]", 2, std::nullopt},
        // A formula of its own replaces the column's stored one: Precio's stored formula
        // reads Precio, but the new one does not.
        {"=[Otra] * 2", 3, std::nullopt},
        // The names of a linked table's columns are not reads of this table.
        {"=BUSCARX([A], 'T', [Calc], [Calc])", 2, "[Calc] -> [A] -> [B] -> [Calc]"},
        {"=BUSCARX([Otra], 'T', [Calc], [Calc], 0)", 2, std::nullopt},
        {"=BUSCARV([Otra], [T], [Calc])", 2, std::nullopt},
        {"=SUMA_EN([Otra], 'T', [Calc], [Calc])", 2, std::nullopt},
        {"=INDICE('T', [Calc], 1)", 2, std::nullopt},
        {"=COINCIDIR([Otra], 'T', [Calc])", 2, std::nullopt},
        {"=[Nadie]", 2, std::nullopt},
    };
    for (const Caso& c : casos) {
        const auto arbol = parsear_formula(c.formula);
        ASSERT_TRUE(arbol) << c.formula;
        const auto r = referencia_circular(*arbol, c.columna, d);
        if (!c.cadena) {
            EXPECT_FALSE(r) << c.formula << ": " << r->mensaje();
            continue;
        }
        ASSERT_TRUE(r) << c.formula;
        EXPECT_EQ(*r, ErrorFormula::referencia_circular(*c.cadena)) << c.formula;
    }
}

}  // namespace
}  // namespace tabro
