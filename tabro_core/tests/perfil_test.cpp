// Column profile, selection figures, chart points, cross-tabs and text dates.
#include "tabro_core/perfil.hpp"

#include "perfil_interno.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include "celdas_prueba.hpp"
#include "ordenes_prueba.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>

namespace tabro {
namespace {

using namespace prueba;

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// One column "c" holding the given cells, one per row; an empty optional is a short row.
TablaDatos columna(std::vector<std::optional<ValorCelda>> celdas) {
    TablaDatos t;
    t.nombre_archivo = "t";
    // The column under test is index 1; column 0 is filler, so a row can exist and still lack the
    // cell being profiled.
    t.encabezados = {"a", "c"};
    std::vector<Fila> filas;
    for (auto& c : celdas) {
        if (c) {
            filas.push_back({X("-"), *c});
        } else {
            // The row ends before column 1. The profile counts such a row as empty, just like a
            // row with an empty cell.
            filas.push_back({X("-")});
        }
    }
    t.filas = Filas(std::move(filas));
    return t;
}

// Every row gets a number, so row i holds xs[i] and no cell is empty or missing.
TablaDatos numeros(const std::vector<double>& xs) {
    std::vector<std::optional<ValorCelda>> c;
    for (const double x : xs) c.emplace_back(N(x));
    return columna(c);
}

TEST(PerfilColumna, ConteosYFrecuentes) {
    // The number 3 and the text "3" share one entry with count 2, though they are counted apart as
    // one number and one text. With the boolean, counted under "Verdadero", and "x", that makes 3
    // distinct values. The two entries with count 1 are ordered by their bytes, so the capital V
    // comes before x.
    const auto p = calcular_perfil_columna(columna({N(3), X("3"), X("x"), V(), B(true)}), 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nombre, "c");
    EXPECT_EQ(p->tipo, TipoColumna::Automatico);
    EXPECT_EQ(p->total_filas, 5u);
    EXPECT_EQ(p->vacias, 1u);
    EXPECT_EQ(p->numericas, 1u);
    EXPECT_EQ(p->textos, 2u);
    EXPECT_EQ(p->verdaderos, 1u);
    EXPECT_EQ(p->falsos, 0u);
    EXPECT_EQ(p->valores_unicos, 3u);
    EXPECT_EQ(p->frecuentes, (std::vector<ValorFrecuente>{{"3", 2}, {"Verdadero", 1}, {"x", 1}}));

    // The table has columns 0 and 1 only. A column outside the headers gives no profile at all, as
    // opposed to a profile with zero counts.
    EXPECT_FALSE(calcular_perfil_columna(columna({}), 2));
}

TEST(PerfilColumna, FrecuentesPorConteoYTexto) {
    // "3" and " 3" differ; -0, 0 and the text "0" are one value; "10" sorts before "9".
    const auto p = calcular_perfil_columna(
        columna({N(9), N(10), X("3"), X(" 3"), N(-0.0), N(0), X("0"), B(false), std::nullopt, N(10),
                 X("0.50"), N(0.5), N(kNan), N(-kNan), X("NaN")}),
        1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->vacias, 1u);
    EXPECT_EQ(p->numericas, 8u);
    EXPECT_EQ(p->falsos, 1u);
    // 9, 10, 3, " 3", 0, Falso, "0.50", 0.5, NaN
    EXPECT_EQ(p->valores_unicos, 9u);
    // Only five entries are listed out of nine. "0" gathers -0, 0 and the text "0"; "NaN" gathers
    // both signs of NaN and the text "NaN". Six values have count 1, and the two that sort first
    // by bytes get in: " 3", because a space comes before any digit, and then "0.5", which is a
    // prefix of "0.50".
    EXPECT_EQ(p->frecuentes, (std::vector<ValorFrecuente>{
                                 {"0", 3}, {"NaN", 3}, {"10", 2}, {" 3", 1}, {"0.5", 1}}));
}

// The frequent numbers read with the digits a reader is shown (money and percentages by
// their column's format); numbers that show alike are one entry; texts stay as written.
TEST(PerfilColumna, FrecuentesComoSeMuestran) {
    const double sumado = 10791.8 + 1e-12;  // the sum of a formula: 10791.800000000001
    // Doubles near 10791.8 are about 1.8e-12 apart, so adding 1e-12 rounds up to the next one. If
    // the sum fell back to 10791.8, the cases below would no longer hold two different numbers
    // that show alike.
    ASSERT_NE(sumado, 10791.8);
    struct Caso {
        const char* nombre;
        std::vector<std::optional<ValorCelda>> celdas;
        TipoColumna tipo;
        std::vector<ValorFrecuente> esperados;
    };
    // In the second case 10791.8 and its neighbour count once each, merge into one entry with
    // count 2 and then tie with 7, so the text decides the order. The percentage case shows that
    // the cell value is already in percent: 0.125 reads "0.12%", not "12.5%".
    const Caso casos[] = {
        {"residuo de suma", {N(sumado), N(sumado), N(7)}, TipoColumna::Automatico, {{"10791.8", 2}, {"7", 1}}},
        {"dos números que se ven igual", {N(10791.8), N(sumado), N(7), N(7)}, TipoColumna::Numero,
         {{"10791.8", 2}, {"7", 2}}},
        {"moneda", {N(1234.5), N(1234.5), N(-3)}, TipoColumna::Moneda, {{"$1,234.50", 2}, {"-$3.00", 1}}},
        {"porcentaje", {N(0.125)}, TipoColumna::Porcentaje, {{"0.12%", 1}}},
        {"texto que parece número", {X("2.5"), X("2.5"), N(1)}, TipoColumna::Automatico, {{"2.5", 2}, {"1", 1}}},
        {"texto y número del mismo valor", {X("2.5"), N(2.5)}, TipoColumna::Automatico, {{"2.5", 2}}},
    };
    for (const Caso& c : casos) {
        TablaDatos t = columna(c.celdas);
        // Types go by column position: the first belongs to the filler column, the second to the
        // one being profiled.
        t.tipos_columnas = {TipoColumna::Texto, c.tipo};
        const auto p = calcular_perfil_columna(t, 1);
        ASSERT_TRUE(p) << c.nombre;
        EXPECT_EQ(p->frecuentes, c.esperados) << c.nombre;
    }
}

TEST(PerfilColumna, FigurasNumericas) {
    // The quartiles interpolate at position p * (n - 1) of the sorted values 1, 2, 3, 4. For q1
    // that is 0.25 * 3 = 0.75, giving 1 + 0.75 = 1.75; for q3 it is 2.25, giving 3 + 0.25 = 3.25.
    // The deviation divides by n and not by n - 1: the squares add up to 5, and 5 / 4 = 1.25.
    const auto p = calcular_perfil_columna(numeros({4, 1, 3, 2}), 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->suma, 10.0);
    EXPECT_EQ(p->promedio, 2.5);
    EXPECT_EQ(p->minimo, 1.0);
    EXPECT_EQ(p->maximo, 4.0);
    EXPECT_EQ(p->mediana, 2.5);
    EXPECT_EQ(p->q1, 1.75);
    EXPECT_EQ(p->q3, 3.25);
    EXPECT_DOUBLE_EQ(*p->desviacion_estandar, std::sqrt(1.25));
    ASSERT_EQ(p->histograma.size(), 10u);
    // Ten bins over 1 to 4 are 0.3 wide. The value 2 lies 1 / 0.3 = 3.33 widths from the start and
    // falls in bin 3, and 3 falls in bin 6. The value 4 would start an eleventh bin, so it is
    // counted in the last one.
    const std::size_t esperado[] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(p->histograma[i].conteo, esperado[i]) << i;
        EXPECT_NEAR(p->histograma[i].desde, 1 + 0.3 * static_cast<double>(i), 1e-12);
    }
    EXPECT_EQ(p->histograma.front().desde, 1.0);
    EXPECT_EQ(p->histograma.back().hasta, 4.0);
    EXPECT_FALSE(p->longitud_minima);
    EXPECT_FALSE(p->longitud_promedio);
    EXPECT_FALSE(p->fecha_minima);

    const auto uno = calcular_perfil_columna(numeros({7}), 1);
    EXPECT_EQ(uno->q1, 7.0);
    EXPECT_EQ(uno->q3, 7.0);
    EXPECT_EQ(uno->desviacion_estandar, 0.0);

    const auto repetido = calcular_perfil_columna(numeros({5, 5, 5}), 1);
    // When all the values are equal there is no width to divide, so a single bin that starts and
    // ends at the value holds them all.
    EXPECT_EQ(repetido->histograma, (std::vector<TramoHistograma>{{5, 5, 3}}));
}

// Many numbers (the large-column sort) against a plain sort and a plain frequency map.
TEST(PerfilColumna, MuchosNumerosComoReferencia) {
    std::vector<double> xs;
    std::uint64_t semilla = 12345;
    for (int i = 0; i < 3000; ++i) {
        // A linear congruential step with a fixed start, so each run sees the same numbers. The
        // product is meant to overflow: unsigned arithmetic wraps modulo 2^64. The top 24 bits,
        // less 2^23, give a signed value between -8388608 and 8388607.
        semilla = semilla * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto r = static_cast<std::int64_t>(semilla >> 40) - (std::int64_t{1} << 23);
        // One number in seven is a whole number from -49 to 49, which makes repeats for the
        // frequency list. The others are multiples of 1/1024, which a double holds exactly.
        xs.push_back(i % 7 == 0 ? static_cast<double>(r % 50) : static_cast<double>(r) / 1024.0);
    }
    // Both zeros, a huge value, a tiny negative one and the smallest positive double, so the sort
    // has to handle the ends of the exponent range as well as ordinary numbers.
    xs.insert(xs.end(), {-0.0, 0.0, 1e300, -1e-300, 4.9e-324});
    const auto p = calcular_perfil_columna(numeros(xs), 1);
    ASSERT_TRUE(p);

    std::vector<double> orden = xs;
    // Plain < is a valid order here because no NaN was added.
    std::sort(orden.begin(), orden.end());
    const auto pct = [&](double f) {
        const double h = f * static_cast<double>(orden.size() - 1);
        const auto i = static_cast<std::size_t>(h);
        const std::size_t j = std::min(i + 1, orden.size() - 1);
        return orden[i] + (orden[j] - orden[i]) * (h - static_cast<double>(i));
    };
    EXPECT_EQ(p->q1, pct(0.25));
    EXPECT_EQ(p->mediana, pct(0.5));
    EXPECT_EQ(p->q3, pct(0.75));
    EXPECT_EQ(p->minimo, orden.front());
    EXPECT_EQ(p->maximo, orden.back());

    std::map<std::string, std::size_t> frec;
    // Counting by text puts -0 and 0 under one key, as the profile does. The map also keeps its
    // keys in byte order, which the stable sort below relies on: it compares counts only, so equal
    // counts stay ordered by text.
    for (const double x : xs) ++frec[ValorCelda::numero(x).a_texto()];
    EXPECT_EQ(p->valores_unicos, frec.size());
    std::vector<ValorFrecuente> todos;
    for (const auto& [t, n] : frec) todos.push_back({t, n});
    std::stable_sort(todos.begin(), todos.end(),
                     [](const ValorFrecuente& a, const ValorFrecuente& b) { return a.conteo > b.conteo; });
    todos.resize(5);
    EXPECT_EQ(p->frecuentes, todos);
}

TEST(PerfilColumna, TextoDeNumeroSinReservar) {
    // Large and tiny magnitudes, the largest and smallest doubles, a negative zero, a sum with a
    // rounding residue and an integer beyond 2^53, which is rounded when it is read into a double.
    std::vector<double> xs = {1,      -1,     0.5,       1e21,    1e22,    1.5e-7, 123456.789,
                              -0.001, 1e308,  -1.7976931348623157e308, 4.9e-324, 2.2250738585072014e-308,
                              100,    0.1 + 0.2, -0.0, 1.5, -1.5, 10, 0.25, 9.99, 123456.789, 9007199254740993.0, 1e-5, 12345678901234567890.0};
    std::uint64_t s = 99;
    for (int i = 0; i < 3000; ++i) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // Random bits taken as a double reach all exponents, from subnormals to the largest.
        // Patterns that are infinities or NaN are left out. The value added after it is always
        // finite and has at most about three decimals, closer to what a cell usually holds.
        double x = std::bit_cast<double>(s);
        if (std::isfinite(x)) xs.push_back(x);
        xs.push_back(static_cast<double>(s >> 20) / 1000.0);
    }
    detalle::BufferNumero buf;
    // Many of these are prefixes of one another or stop right after a sign or a point, where a
    // comparison that doesn't build the whole number text has to decide by length. Two of them
    // also equal the full text of numbers in the list.
    const std::string_view otros[] = {"", "-", "-1", "-1.5", "0", "0.", "0.5", "1", "1.", "1.5",
                                      "10", "100.25", "2", "9.99", "Verdadero", "123456.789"};
    for (const double x : xs) {
        const std::string texto = numero_texto_plano(x);
        // The same buffer serves all the numbers, so nothing from a longer earlier text may show
        // up in a shorter later one.
        ASSERT_EQ(detalle::texto_plano_en(x, buf), texto) << x;
        for (const std::string_view o : otros) {
            // The comparison may decline to answer, and that is accepted. When it does answer, it
            // must agree with comparing the complete texts byte by byte.
            if (const auto orden = detalle::comparar_texto_numero(x, o)) {
                ASSERT_EQ(*orden, texto.compare(o) <=> 0) << texto << " " << o;
            }
        }
    }
}

TEST(PerfilColumna, SinNumerosNiTextos) {
    // "añil " has 5 characters with its trailing space, though 6 bytes in UTF-8. The average is (2
    // + 5) / 2 = 3.5, so the empty cell doesn't count as a text of length 0.
    const auto p = calcular_perfil_columna(columna({X("ab"), X("añil "), V()}), 1);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->suma || p->promedio || p->minimo || p->maximo || p->mediana || p->q1 || p->q3 ||
                 p->desviacion_estandar);
    EXPECT_TRUE(p->histograma.empty());
    EXPECT_EQ(p->longitud_minima, 2u);
    EXPECT_EQ(p->longitud_maxima, 5u);  // characters, not bytes; not trimmed
    EXPECT_EQ(p->longitud_promedio, 3.5);
}

TEST(PerfilColumna, NumerosNoFinitos) {
    // A NaN never replaces a number and the next number replaces a NaN.
    const auto p = calcular_perfil_columna(numeros({kNan, 2, kNan, -1, kInf}), 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->minimo, -1.0);
    EXPECT_EQ(p->maximo, kInf);
    EXPECT_TRUE(std::isnan(*p->suma));
    ASSERT_EQ(p->histograma.size(), 10u);
    std::size_t total = 0;
    for (const auto& t : p->histograma) total += t.conteo;
    EXPECT_EQ(total, 5u);

    const auto solo_nan = calcular_perfil_columna(numeros({kNan, kNan}), 1);
    ASSERT_TRUE(solo_nan);
    ASSERT_EQ(solo_nan->histograma.size(), 10u);
    // With only NaN there is no usable range. The ten bins remain, unlike the single bin for equal
    // numbers, and all the values go to the first.
    EXPECT_EQ(solo_nan->histograma[0].conteo, 2u);
}

TEST(PerfilColumna, FechasEnTextos) {
    const auto p = calcular_perfil_columna(
        columna({X("15/03/2024"), X("2024-01-05"), X("05/01/2024"), X("otro"), X("15-OCT-2024")}), 1);
    ASSERT_TRUE(p);
    // "2024-01-05" and "05/01/2024" are the same day, and the one met first is kept. The profile
    // returns the cell's text as written, not a normalized date, and skips "otro" because it is no
    // date.
    EXPECT_EQ(p->fecha_minima, "2024-01-05");
    EXPECT_EQ(p->fecha_maxima, "15-OCT-2024");
}

TEST(Histograma, Casos) {
    // No numbers, or zero bins asked for, gives an empty histogram.
    EXPECT_TRUE(histograma_numeros({}, 0, 1, 10).empty());
    const double v[] = {0, 1};
    EXPECT_TRUE(histograma_numeros(v, 0, 1, 0).empty());
    // Below the minimum goes to bin 0, the maximum and beyond to the last bin.
    const double fuera[] = {-5, 0, 0.5, 1, 9};
    const auto h = histograma_numeros(fuera, 0, 1, 2);
    // Each bin includes its lower edge, so 0.5 belongs to the second one. Bin 0 gets -5 and 0; the
    // last bin gets 0.5, 1 and 9.
    EXPECT_EQ(h, (std::vector<TramoHistograma>{{0, 0.5, 2}, {0.5, 1, 3}}));
    // With an infinite range no bin position can be worked out by ordinary division. The check is
    // only that four bins come back and that no value is lost or counted twice.
    const double raros[] = {-kInf, kNan, 1, kInf};
    const auto r = histograma_numeros(raros, -kInf, kInf, 4);
    ASSERT_EQ(r.size(), 4u);
    std::size_t total = 0;
    for (const auto& t : r) total += t.conteo;
    EXPECT_EQ(total, 4u);
}

struct CasoFecha {
    const char* texto;
    std::optional<FechaTexto> fecha;
};

TEST(DetectarFechaTexto, Casos) {
    // A first part of four characters is tried as the year, sign included: "+024" is year 24,
    // while the five characters of "+2024" don't fit. "0015-03-2024" would leave 2024 as the day,
    // so it reads day first. Years of two characters turn at 70: 69 is 2069 and 70 is 1970, but
    // "070" stays year 70. The day is held to 1 to 31 whatever the month, so "31-02-2024" is
    // accepted. Surrounding spaces and a time after the date are ignored.
    const CasoFecha casos[] = {
        {"2024-03-15", FechaTexto{2024, 3, 15}},
        {"2024/03/15T10:00", FechaTexto{2024, 3, 15}},
        {" 2024-03-15 10:00:00 ", FechaTexto{2024, 3, 15}},
        {"15/03/2024", FechaTexto{2024, 3, 15}},
        {"15-03-24", FechaTexto{2024, 3, 15}},
        {"15-03-69", FechaTexto{2069, 3, 15}},
        {"15-03-70", FechaTexto{1970, 3, 15}},
        {"15-03-070", FechaTexto{70, 3, 15}},
        {"15-mar-2024", FechaTexto{2024, 3, 15}},
        {"1-Sept-99", FechaTexto{1999, 9, 1}},
        {"15-OCT-2024", FechaTexto{2024, 10, 15}},
        {"3-AGO-2026", FechaTexto{2026, 8, 3}},
        {"3-AGOSTO-2026", std::nullopt},  // only the short month names
        {"1-TUE-2024", std::nullopt},
        {"31-02-2024", FechaTexto{2024, 2, 31}},
        {"+024-+3-+5", FechaTexto{24, 3, 5}},
        {"+2024-3-5", std::nullopt},
        {"+123/1/1", FechaTexto{123, 1, 1}},
        {"-123-1-1", std::nullopt},
        {"0015-03-2024", FechaTexto{2024, 3, 15}},
        {"1-1-+5", FechaTexto{2005, 1, 1}},
        {"1-1-+-5", std::nullopt},
        {"03/15/2024", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-00-10", std::nullopt},
        {"32/01/2024", std::nullopt},
        {"256/01/2024", std::nullopt},
        {"2024-03", std::nullopt},
        {"1-2-3-4", std::nullopt},
        {"2024.03.15", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"15--2024", std::nullopt},
        {"15-03-99999999999", std::nullopt},
    };
    for (const CasoFecha& c : casos) EXPECT_EQ(detectar_fecha_texto(c.texto), c.fecha) << c.texto;
}

TEST(ResumenSeleccion, Casos) {
    const TablaDatos t = columna({N(2), X("x"), V(), N(kInf), std::nullopt, N(-3)});
    // Cell (0, 1) is listed twice and counts twice. Row 9 and column 7 lie outside the table and
    // don't count, which leaves 7 cells out of 9. The infinity counts as a cell but not as a
    // number, so the numbers are 2, 2 and -3: sum 1, average 1/3. The two empties are the empty
    // cell and the short row.
    const std::pair<std::size_t, std::size_t> celdas[] = {{0, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                                                          {4, 1}, {5, 1}, {9, 1}, {0, 7}};
    const auto r = resumen_seleccion(t, celdas);
    EXPECT_EQ(r.celdas, 7u);
    EXPECT_EQ(r.vacias, 2u);
    EXPECT_EQ(r.numericas, 3u);
    EXPECT_EQ(r.suma, 1.0);
    EXPECT_EQ(r.promedio, 1.0 / 3);
    EXPECT_EQ(r.minimo, -3.0);
    EXPECT_EQ(r.maximo, 2.0);

    // A text cell and the filler of column 0: both count as cells, and without numbers the figures
    // are absent, not zero.
    const std::pair<std::size_t, std::size_t> sin_numeros[] = {{1, 1}, {2, 0}};
    const auto s = resumen_seleccion(t, sin_numeros);
    EXPECT_EQ(s.celdas, 2u);
    EXPECT_FALSE(s.suma || s.promedio || s.minimo || s.maximo);
}

TEST(ParesParaGrafica, Muestreo) {
    std::vector<double> ys;
    for (int i = 0; i < 10; ++i) ys.push_back(i * 10);
    const TablaDatos t = numeros(ys);
    struct Caso {
        std::size_t maximo;
        std::vector<double> y;
    };
    // Samples are spread evenly over the 10 points, with the first and last included: 4 samples
    // take indexes 0, 3, 6 and 9. With 3 the middle falls at 4.5 and index 4 is taken. A limit of
    // 1 keeps the first point, and 0 means no limit.
    const Caso casos[] = {
        {4, {0, 30, 60, 90}},
        {1, {0}},
        {2, {0, 90}},
        {0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {3, {0, 40, 90}},
    };
    for (const Caso& c : casos) {
        const auto r = pares_para_grafica(t, false, 0, 1, c.maximo);
        // The total tells how many points there were before thinning, so it doesn't change with
        // the limit.
        EXPECT_EQ(r.total, 10u);
        std::vector<double> y;
        for (const auto& [px, py] : r.puntos) {
            // Without an x column, x is the row number counted from 1. Row i holds i * 10, so y /
            // 10 + 1 must give x back even for thinned points.
            EXPECT_EQ(px, py / 10 + 1);
            y.push_back(py);
        }
        EXPECT_EQ(y, c.y) << c.maximo;
    }
}

TEST(ParesParaGrafica, ColumnaX) {
    TablaDatos t;
    t.encabezados = {"x", "y"};
    // Only the first and last rows have a finite number in both columns; the others have a text, a
    // NaN or no second cell.
    t.filas = Filas({{N(1), N(2)}, {X("a"), N(3)}, {N(5), X("b")}, {N(kNan), N(1)}, {N(7)}, {N(8), N(9)}});
    auto r = pares_para_grafica(t, true, 0, 1, 0);
    EXPECT_EQ(r.total, 2u);
    EXPECT_EQ(r.puntos, (std::vector<std::pair<double, double>>{{1, 2}, {8, 9}}));
    r = pares_para_grafica(t, false, 0, 1, 0);
    // With row numbers as x, only y has to be a number. Rows 3 and 5 drop out without renumbering
    // the rest, so the points keep x = 1, 2, 4 and 6.
    EXPECT_EQ(r.puntos, (std::vector<std::pair<double, double>>{{1, 2}, {2, 3}, {4, 1}, {6, 9}}));
    EXPECT_EQ(pares_para_grafica(t, true, 2, 1, 0).total, 0u);
    EXPECT_EQ(pares_para_grafica(t, false, 9, 2, 0).total, 0u);
    // The x column index is ignored when x is the row number, so 9 does no harm here. The two
    // checks before it show that a missing column that is really used gives no points.
    EXPECT_EQ(pares_para_grafica(t, false, 9, 1, 0).total, 4u);
}

TablaDatos ventas() {
    TablaDatos t;
    t.encabezados = {"Zona", "Importe"};
    // Three rows belong to the blank group: one with only spaces, one with an empty cell and one
    // with no cells. "n/d" and the infinity are values that must not enter the figures, and the
    // number 3 is a key that has to be shown as text.
    t.filas = Filas({{X("Norte"), N(10)},
                     {X("Sur"), N(5)},
                     {X("Norte"), X("n/d")},
                     {X("  "), N(2)},
                     {V(), N(1)},
                     {},
                     {X("Este"), N(5)},
                     {N(3), N(kInf)},
                     {X("Sur"), N(-1)}});
    return t;
}

TEST(CalcularCruce, Agregaciones) {
    using A = AgregacionCruceTabla;
    struct Caso {
        A agregacion;
        std::optional<std::size_t> valor;
        std::vector<FilaCruce> filas;
        double total;
    };
    // In each expected row the middle figure is the number of rows for a count, and the number of
    // finite values for the other aggregations. A count with a value column gives those finite
    // values as its result, so "3", whose only value is infinite, shows 1 row and 0. Groups go
    // from the largest result down, also for the minimum, with ties by text.
    const Caso casos[] = {
        {A::Conteo, std::nullopt,
         {{"(Vacío)", 3, 3}, {"Norte", 2, 2}, {"Sur", 2, 2}, {"3", 1, 1}, {"Este", 1, 1}}, 9},
        {A::Conteo, 1,
         {{"(Vacío)", 3, 2}, {"Sur", 2, 2}, {"Este", 1, 1}, {"Norte", 2, 1}, {"3", 1, 0}}, 6},
        {A::Suma, 1,
         {{"Norte", 1, 10}, {"Este", 1, 5}, {"Sur", 2, 4}, {"(Vacío)", 2, 3}, {"3", 0, 0}}, 22},
        {A::Promedio, 1,
         {{"Norte", 1, 10}, {"Este", 1, 5}, {"Sur", 2, 2}, {"(Vacío)", 2, 1.5}, {"3", 0, 0}},
         22.0 / 6},
        {A::Minimo, 1,
         {{"Norte", 1, 10}, {"Este", 1, 5}, {"(Vacío)", 2, 1}, {"3", 0, 0}, {"Sur", 2, -1}}, -1},
        {A::Maximo, 1,
         {{"Norte", 1, 10}, {"Este", 1, 5}, {"Sur", 2, 5}, {"(Vacío)", 2, 2}, {"3", 0, 0}}, 10},
    };
    for (const Caso& c : casos) {
        // The total is taken over the values, not over the group results: for the average it is 22
        // / 6, the six finite values together, and not the mean of five averages. For the minimum
        // it is -1.
        const auto r = calcular_cruce(ventas(), 0, c.valor, c.agregacion, std::nullopt);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->filas, c.filas) << nombre_visible(c.agregacion);
        EXPECT_DOUBLE_EQ(r->total, c.total) << nombre_visible(c.agregacion);
        EXPECT_EQ(r->columna_vudiv, "Zona");
        EXPECT_EQ(r->columna_valor, c.valor ? std::optional<std::string>("Importe") : std::nullopt);
        EXPECT_EQ(r->agregacion, c.agregacion);
    }
}

TEST(CalcularCruce, SinResultadoYFilasElegidas) {
    // A sum needs a value column, so leaving it out gives no result. The next two name a column
    // that the table doesn't have, first for the groups and then for the values.
    EXPECT_FALSE(calcular_cruce(ventas(), 0, std::nullopt, AgregacionCruceTabla::Suma, std::nullopt));
    EXPECT_FALSE(calcular_cruce(ventas(), 2, std::nullopt, AgregacionCruceTabla::Conteo, std::nullopt));
    EXPECT_FALSE(calcular_cruce(ventas(), 0, 2, AgregacionCruceTabla::Conteo, std::nullopt));

    // Row 1 is listed twice but used once, and row 99 doesn't exist and is dropped. That leaves
    // rows 0, 1 and 8: Norte with 10 and Sur with 5 - 1 = 4.
    const std::size_t filas[] = {8, 1, 1, 0, 99};
    const auto r = calcular_cruce(ventas(), 0, 1, AgregacionCruceTabla::Suma, filas);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->filas, (std::vector<FilaCruce>{{"Norte", 1, 10}, {"Sur", 2, 4}}));
    EXPECT_EQ(r->total, 14.0);

    // An empty selection is not the same as no selection: nullopt takes all the rows, while an
    // empty span takes none and still gives a valid result with total 0.
    const auto sin_filas =
        calcular_cruce(ventas(), 0, std::nullopt, AgregacionCruceTabla::Conteo, std::span<const std::size_t>{});
    ASSERT_TRUE(sin_filas);
    EXPECT_TRUE(sin_filas->filas.empty());
    EXPECT_EQ(sin_filas->total, 0.0);
}

// On random tables of every kind of cell (numbers with -0 and NaN beside their texts, blanks,
// empty and missing cells, short and long texts), against the plain rule: each row's key
// shown as text, the groups by first appearance, each one's numbers added in row order.
TEST(CalcularCruce, IgualQueUnaPasadaPorTextos) {
    // Several cells must land in the same group: the number 3 with the text "3", -0 with 0, and
    // the blank text with the empty cell.
    const std::vector<ValorCelda> claves = {X("Norte"), X("Sur"), N(3), X("3"), N(-0.0), N(0), X(" "), V(),
                                            N(std::nan("")), X("Mérida"), X("un texto bastante largo"), B(true)};
    const std::vector<ValorCelda> valores = {N(1.5), N(0.1), N(-2), N(kInf), N(std::nan("")), X("7"), V(), N(-0.0)};
    unsigned semilla = 12345;
    // Dividing by 65536 drops the low bits, which repeat with short cycles in a generator of this
    // kind. Without it, the remainder for a small n would follow a visible pattern.
    const auto al_azar = [&](std::size_t n) { return (semilla = semilla * 1103515245u + 12345u) / 65536u % n; };
    TablaDatos t;
    t.encabezados = {"Clave", "Valor"};
    std::vector<Fila> filas;
    for (std::size_t i = 0; i < 2000; ++i) {
        if (al_azar(10) == 0) {
            filas.push_back({});
            continue;
        }
        filas.push_back({claves[al_azar(claves.size())], valores[al_azar(valores.size())]});
    }
    t.filas = Filas(std::move(filas));
    std::vector<std::size_t> elegidas;
    // The index runs up to 2100 over 2000 rows and counts from the end. The selection therefore
    // arrives in descending order, and past 2000 it goes back to the last rows, where some may
    // repeat. That tests that the caller's order and duplicates don't matter.
    for (std::size_t i = 0; i < 2100; i += 1 + al_azar(3)) elegidas.push_back(t.filas.size() - 1 - i % t.filas.size());
    for (const auto agregacion : kAgregacionesCruce)
        for (const bool todas : {true, false}) {
            SCOPED_TRACE(std::string(nombre_visible(agregacion)) + (todas ? "" : ", filas elegidas"));
            std::vector<std::size_t> filas_vistas = elegidas;
            // Floating-point sums depend on the order of the additions, so the selected rows are
            // put in row order and used once each before the expected sums are computed and
            // compared bit by bit.
            std::sort(filas_vistas.begin(), filas_vistas.end());
            filas_vistas.erase(std::unique(filas_vistas.begin(), filas_vistas.end()), filas_vistas.end());
            if (todas) {
                filas_vistas.resize(t.filas.size());
                for (std::size_t i = 0; i < filas_vistas.size(); ++i) filas_vistas[i] = i;
            }
            std::vector<std::string> textos;
            std::vector<std::vector<double>> numeros;
            std::vector<std::size_t> cuentas;
            for (const std::size_t i : filas_vistas) {
                const VistaFila f = t.filas[i];
                const ValorCelda vacia;
                const ValorCelda& c = f.size() > 0 ? f[0] : vacia;
                // Texts are taken untouched, so their spaces remain part of the key. Trimming is
                // used only to decide whether the key is blank.
                std::string texto = c.es_texto() ? std::string(c.como_texto()) : c.es_vacia() ? "" : c.a_texto();
                if (recortar(texto).empty()) texto = "(Vacío)";
                // The index in these three parallel lists is the order of first appearance, and
                // the total below adds the group sums in that order.
                const std::size_t g = std::find(textos.begin(), textos.end(), texto) - textos.begin();
                if (g == textos.size()) {
                    textos.push_back(texto);
                    numeros.emplace_back();
                    cuentas.push_back(0);
                }
                ++cuentas[g];
                if (f.size() > 1 && f[1].es_numero() && std::isfinite(f[1].como_numero()))
                    numeros[g].push_back(f[1].como_numero());
            }
            std::vector<FilaCruce> esperadas;
            double suma_total = 0;
            for (std::size_t g = 0; g < textos.size(); ++g) {
                // Starting from 0 matters for the bit comparison: a group that holds only -0 sums
                // to 0, since 0 + -0 is 0.
                double suma = 0;
                for (const double x : numeros[g]) suma += x;
                // Adding the sums of the groups can round differently from adding all the values
                // row by row. The result's total is compared by bits, so it has to be added in
                // this same way.
                suma_total += suma;
                // The first of equal extremes, as a running minimum and maximum keep it (-0 and 0).
                const auto menor = std::min_element(numeros[g].begin(), numeros[g].end());
                const auto mayor = std::max_element(numeros[g].begin(), numeros[g].end());
                const bool hay = !numeros[g].empty();
                double valor = static_cast<double>(numeros[g].size());
                switch (agregacion) {
                    case AgregacionCruceTabla::Conteo: break;
                    case AgregacionCruceTabla::Suma: valor = suma; break;
                    case AgregacionCruceTabla::Promedio: valor = hay ? suma / static_cast<double>(numeros[g].size()) : 0; break;
                    case AgregacionCruceTabla::Minimo: valor = hay ? *menor : 0; break;
                    case AgregacionCruceTabla::Maximo: valor = hay ? *mayor : 0; break;
                }
                esperadas.push_back({textos[g], agregacion == AgregacionCruceTabla::Conteo ? cuentas[g] : numeros[g].size(), valor});
            }
            std::sort(esperadas.begin(), esperadas.end(), [](const FilaCruce& a, const FilaCruce& b) {
                // The key gives every double a place, so -0 and 0 compare as different values and
                // don't tie. Only equal keys fall back to the text, in ascending order, while the
                // values go in descending order.
                const auto ka = clave_orden_total(a.valor), kb = clave_orden_total(b.valor);
                return ka != kb ? ka > kb : a.vudiv < b.vudiv;
            });
            // The selection goes in as built, descending and perhaps with repeats; only the
            // expected side was sorted and cleared of duplicates.
            const auto r = calcular_cruce(t, 0, 1, agregacion,
                                          todas ? std::nullopt : std::optional<std::span<const std::size_t>>(elegidas));
            ASSERT_TRUE(r);
            ASSERT_EQ(r->filas.size(), esperadas.size());
            for (std::size_t k = 0; k < esperadas.size(); ++k) {
                EXPECT_EQ(r->filas[k].vudiv, esperadas[k].vudiv) << k;
                EXPECT_EQ(r->filas[k].conteo, esperadas[k].conteo) << k;
                // Comparing bits tells -0 from 0 and catches a difference of one rounding step,
                // which == would miss in the first case and a tolerance in the second.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(r->filas[k].valor), std::bit_cast<std::uint64_t>(esperadas[k].valor))
                    << k;
            }
            if (agregacion == AgregacionCruceTabla::Suma) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(r->total), std::bit_cast<std::uint64_t>(suma_total));
            }
        }
}

// ---- Comparison with Python's statistics module ----

TEST(PerfilColumna, IgualQuePythonStatistics) {
    if (!std::filesystem::exists(::prueba::kPython)) GTEST_SKIP() << "python3 no instalado";
    const std::vector<std::vector<double>> conjuntos = {
        {1, 2, 3, 4},
        {7},
        {2, 9},
        {3.5, -2.25, 10, 0.125, 7.75, 7.75, -8, 1e6, 42, 0.001, 13, 5.5, -0.5},
        {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1},
    };
    // One run of Python for every set: q1, median, q3, mean and population deviation per line.
    std::string listas;
    // Each number and each list is followed by a comma, which Python accepts at the end of a list,
    // so no special case is needed for the last item.
    for (const auto& xs : conjuntos) {
        listas += "[";
        for (const double x : xs) listas += ValorCelda::numero(x).a_texto() + ",";
        listas += "],";
    }
    // The inclusive method interpolates at p * (n - 1), the same rule as the profile's quartiles.
    // A set with one number takes its own branch and repeats the number for all three. Printing
    // with repr gives digits that read back as exactly the same double.
    const std::string guion = "import statistics as s\nfor d in [" + listas +
                              "]:\n q = s.quantiles(d, n=4, method='inclusive') if len(d) > 1 else [d[0]] * 3\n"
                              " print(*[repr(float(v)) for v in (q[0], s.median(d), q[2], s.fmean(d), s.pstdev(d))])";
    const ::prueba::Salida salida = ::prueba::ejecutar({::prueba::kPython, "-c", guion});
    ASSERT_EQ(salida.codigo, 0) << salida.texto;
    std::istringstream lectura(salida.texto);
    // The stream would otherwise take the global locale, where a decimal comma would stop it from
    // reading "2.5".
    lectura.imbue(std::locale::classic());
    for (const auto& xs : conjuntos) {
        double q1 = 0, med = 0, q3 = 0, media = 0, desv = 0;
        ASSERT_TRUE(lectura >> q1 >> med >> q3 >> media >> desv) << salida.texto;
        const auto p = calcular_perfil_columna(numeros(xs), 1);
        ASSERT_TRUE(p);
        // The tolerance is relative above 1 and absolute below it: 1e-9 for an expected 1000, but
        // never under 1e-12. Python's mean and deviation add up with less rounding than a plain
        // running sum, so the last digits may differ.
        const auto cerca = [](double a, double b) {
            return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
        };
        const std::string etiqueta = ValorCelda::numero(xs.front()).a_texto() + "... (" +
                                     std::to_string(xs.size()) + ")";
        EXPECT_PRED2(cerca, *p->q1, q1) << etiqueta;
        EXPECT_PRED2(cerca, *p->mediana, med) << etiqueta;
        EXPECT_PRED2(cerca, *p->q3, q3) << etiqueta;
        EXPECT_PRED2(cerca, *p->promedio, media) << etiqueta;
        EXPECT_PRED2(cerca, *p->desviacion_estandar, desv) << etiqueta;
    }
}


// The profile as one plain walk over the rows: one ordered map of value texts to counts, the
// numbers copied and sorted, every figure taken as the walk meets it. What the profile gives
// must be exactly this, field by field.
namespace referencia {

// Needs a sorted list with at least one number: with none, size() - 1 would wrap around. The upper
// neighbour is held to the last index, so a single number is its own percentile.
double percentil(const std::vector<double>& v, double p) {
    const double h = p * static_cast<double>(v.size() - 1);
    const auto i = static_cast<std::size_t>(std::floor(h));
    const std::size_t j = std::min(i + 1, v.size() - 1);
    return v[i] + (v[j] - v[i]) * (h - static_cast<double>(i));
}

// -0 is 0 and every NaN is one NaN.
std::uint64_t bits_de_valor(double x) {
    if (std::isnan(x)) return std::bit_cast<std::uint64_t>(kNan);
    if (x == 0) return 0;
    return std::bit_cast<std::uint64_t>(x);
}

// The texts within a list are distinct, so no two entries tie completely. That makes the result of
// the unstable sorts below fully determined.
bool antes(const ValorFrecuente& a, const ValorFrecuente& b) {
    return a.conteo != b.conteo ? a.conteo > b.conteo : a.texto < b.texto;
}

PerfilColumna perfil(const TablaDatos& tabla, std::size_t columna) {
    PerfilColumna p;
    p.nombre = tabla.encabezados[columna];
    p.tipo = tabla.tipo_columna(columna);
    p.total_filas = tabla.filas.size();
    std::vector<double> numeros;
    double suma = 0, minimo = 0, maximo = 0;
    std::unordered_map<std::string, std::size_t> frecuencias;
    std::size_t long_min = 0, long_max = 0, long_suma = 0;
    std::optional<FechaTexto> fecha_min, fecha_max;
    for (const VistaFila fila : tabla.filas) {
        const ValorCelda c = columna < fila.size() ? fila[columna] : ValorCelda::vacia();
        if (c.es_vacia()) {
            ++p.vacias;
        } else if (c.es_numero()) {
            const double x = c.como_numero();
            if (numeros.empty()) {
                // The first number sets both ends even if it is NaN. After that a NaN is skipped,
                // and the first real number replaces a NaN kept from the start.
                minimo = maximo = x;
            } else if (!std::isnan(x)) {
                if (std::isnan(minimo) || x < minimo) minimo = x;
                if (std::isnan(maximo) || x > maximo) maximo = x;
            }
            numeros.push_back(x);
            suma += x;
        } else if (c.es_texto()) {
            const std::string s(c.como_texto());
            const std::size_t largo = contar_caracteres(s);
            // The count of texts is still the old one here and is raised only below, so 0 marks
            // the first text. Raising it earlier would leave the minimum stuck at its initial 0.
            long_min = p.textos == 0 ? largo : std::min(long_min, largo);
            long_max = p.textos == 0 ? largo : std::max(long_max, largo);
            long_suma += largo;
            ++p.textos;
            if (const auto d = detectar_fecha_texto(s)) {
                // The strict comparison keeps the first text among equal dates, and the text is
                // stored along with the date so that both always come from the same cell.
                if (!fecha_min || *d < *fecha_min) {
                    fecha_min = d;
                    p.fecha_minima = s;
                }
                if (!fecha_max || *d > *fecha_max) {
                    fecha_max = d;
                    p.fecha_maxima = s;
                }
            }
            ++frecuencias[s];
        } else {
            ++(c.como_booleano() ? p.verdaderos : p.falsos);
            // Booleans share the map with the texts, so a cell with the text "Verdadero" and a
            // true one add to the same entry, while the type counts stay separate.
            ++frecuencias[c.como_booleano() ? "Verdadero" : "Falso"];
        }
    }
    p.numericas = numeros.size();
    // A number counts with the text that is exactly its value text.
    std::map<std::uint64_t, std::string> texto_numerico;
    for (const auto& [texto, conteo] : frecuencias) {
        const auto d = leer_numero_decimal(texto);
        // The text must be exactly what the number would print, not merely readable as one: "1.5"
        // joins the number 1.5, but "01" and "1e3" remain texts of their own.
        if (d && ValorCelda::numero(*d).a_texto() == texto) texto_numerico.emplace(bits_de_valor(*d), texto);
    }
    // Plain < can't be used to sort here: with a NaN in the list it is not a valid ordering, and
    // std::sort would have undefined behaviour.
    std::sort(numeros.begin(), numeros.end(),
              [](double a, double b) { return clave_orden_total(a) < clave_orden_total(b); });
    // Each value (its first in that order, one quiet NaN for all) with its count.
    std::map<std::uint64_t, std::pair<double, std::size_t>> por_valor;
    for (const double x : numeros)
        ++por_valor.try_emplace(bits_de_valor(x), std::isnan(x) ? kNan : x, 0).first->second.second;
    std::vector<ValorFrecuente> entradas;
    for (const auto& [bits, valor] : por_valor) {
        if (const auto it = texto_numerico.find(bits); it != texto_numerico.end()) {
            // This key is already in the map, so only its count changes. The number of distinct
            // values below is then the texts plus the numbers without a matching text, with
            // nothing counted twice.
            frecuencias[it->second] += valor.second;
        } else {
            entradas.push_back({ValorCelda::numero(valor.first).a_texto(), valor.second});
        }
    }
    p.valores_unicos = frecuencias.size() + entradas.size();
    for (const auto& [texto, conteo] : frecuencias) entradas.push_back({texto, conteo});
    const std::size_t mejores = std::min(entradas.size(), kMaxFrecuentes);
    std::partial_sort(entradas.begin(), entradas.begin() + static_cast<std::ptrdiff_t>(mejores), entradas.end(), antes);
    entradas.resize(mejores);
    // The numbers among them shown as a reader sees them, those shown alike as one.
    bool cambio = false;
    for (ValorFrecuente& f : entradas) {
        const auto d = leer_numero_decimal(f.texto);
        // Only exact number texts go on, and the next check also wants that number among the
        // column's numeric cells. In a money column, a "2.5" that appears only as text therefore
        // stays "2.5" and gets no currency format.
        if (!d || ValorCelda::numero(*d).a_texto() != f.texto) continue;
        const bool presente = std::any_of(numeros.begin(), numeros.end(),
                                          [&](double x) { return std::isnan(*d) ? std::isnan(x) : x == *d; });
        if (!presente) continue;
        std::string mostrado = formatear_celda_visible(ValorCelda::numero(*d), p.tipo, tabla.simbolo_moneda);
        cambio = cambio || mostrado != f.texto;
        f.texto = std::move(mostrado);
    }
    if (cambio) {
        std::vector<ValorFrecuente> unidos;
        for (ValorFrecuente& f : entradas) {
            // Joining happens after the cut to the best entries, so the list can end up shorter,
            // and nothing below the cut moves up. The sort afterwards is needed because a joined
            // count may overtake others: 1 and 1 become 2.
            auto it = std::find_if(unidos.begin(), unidos.end(), [&](const ValorFrecuente& u) { return u.texto == f.texto; });
            if (it != unidos.end()) {
                it->conteo += f.conteo;
            } else {
                unidos.push_back(std::move(f));
            }
        }
        std::sort(unidos.begin(), unidos.end(), antes);
        entradas = std::move(unidos);
    }
    p.frecuentes = std::move(entradas);
    if (!numeros.empty()) {
        // The sum was added in row order, but the numbers are sorted by now, so the squares are
        // added in ascending order. Both orders affect the last bits, and the comparison is by
        // bits, so they are part of what the profile must match.
        const double n = static_cast<double>(numeros.size());
        p.suma = suma;
        p.promedio = suma / n;
        p.minimo = minimo;
        p.maximo = maximo;
        p.q1 = percentil(numeros, 0.25);
        p.mediana = percentil(numeros, 0.5);
        p.q3 = percentil(numeros, 0.75);
        double cuadrados = 0;
        for (const double x : numeros) cuadrados += (x - *p.promedio) * (x - *p.promedio);
        p.desviacion_estandar = std::sqrt(cuadrados / n);
        p.histograma = histograma_numeros(numeros, minimo, maximo, kTramosHistograma);
    }
    if (p.textos > 0) {
        p.longitud_minima = long_min;
        p.longitud_maxima = long_max;
        p.longitud_promedio = static_cast<double>(long_suma) / static_cast<double>(p.textos);
    }
    return p;
}

// Every field, floats by their bits (-0 is not 0), save that any NaN is any other: which NaN
// an addition keeps is the compiler's choice of operand order.
void esperar_iguales(const PerfilColumna& a, const PerfilColumna& b, const std::string& caso) {
    // An absent figure stays absent through the transform, so a missing value never equals a zero.
    // NaN is replaced by one fixed pattern before the bits are taken.
    const auto bits = [](std::optional<double> x) {
        return x.transform([](double v) { return std::bit_cast<std::uint64_t>(std::isnan(v) ? kNan : v); });
    };
    EXPECT_EQ(a.nombre, b.nombre) << caso;
    EXPECT_EQ(a.tipo, b.tipo) << caso;
    EXPECT_EQ(a.total_filas, b.total_filas) << caso;
    EXPECT_EQ(a.vacias, b.vacias) << caso;
    EXPECT_EQ(a.numericas, b.numericas) << caso;
    EXPECT_EQ(a.textos, b.textos) << caso;
    EXPECT_EQ(a.verdaderos, b.verdaderos) << caso;
    EXPECT_EQ(a.falsos, b.falsos) << caso;
    EXPECT_EQ(a.valores_unicos, b.valores_unicos) << caso;
    for (const auto& [x, y, nombre] : {std::tuple{a.suma, b.suma, "suma"}, {a.promedio, b.promedio, "promedio"},
                                       {a.minimo, b.minimo, "minimo"}, {a.maximo, b.maximo, "maximo"},
                                       {a.mediana, b.mediana, "mediana"}, {a.q1, b.q1, "q1"}, {a.q3, b.q3, "q3"},
                                       {a.desviacion_estandar, b.desviacion_estandar, "desviacion"},
                                       {a.longitud_promedio, b.longitud_promedio, "longitud_promedio"}})
        EXPECT_EQ(bits(x), bits(y)) << caso << " " << nombre;
    // Must stop here when the sizes differ, or the loop could read past the shorter list. It
    // leaves only this function, so the test goes on with its next case.
    ASSERT_EQ(a.histograma.size(), b.histograma.size()) << caso;
    for (std::size_t i = 0; i < a.histograma.size(); ++i) {
        EXPECT_EQ(bits(a.histograma[i].desde), bits(b.histograma[i].desde)) << caso << " tramo " << i;
        EXPECT_EQ(bits(a.histograma[i].hasta), bits(b.histograma[i].hasta)) << caso << " tramo " << i;
        EXPECT_EQ(a.histograma[i].conteo, b.histograma[i].conteo) << caso << " tramo " << i;
    }
    EXPECT_EQ(a.longitud_minima, b.longitud_minima) << caso;
    EXPECT_EQ(a.longitud_maxima, b.longitud_maxima) << caso;
    EXPECT_EQ(a.fecha_minima, b.fecha_minima) << caso;
    EXPECT_EQ(a.fecha_maxima, b.fecha_maxima) << caso;
    EXPECT_EQ(a.frecuentes, b.frecuentes) << caso;
}

}  // namespace referencia

// Random columns of every kind of cell against the plain walk: numbers (NaN, -0, infinities,
// repeated), texts that are or only look like numbers, "Verdadero" and "Falso" beside
// booleans, dates, empties and short rows. The large ones have enough rows, and of distinct
// values few or many, for the work to spread over threads.
TEST(PerfilColumna, IgualAUnRecorridoSencillo) {
    // The texts include spellings that look like numbers but aren't the printed form, such as
    // "01", "-0" and "1e3", the same day written in two ways, and both 10791.8 and its neighbour,
    // whose shown forms may merge.
    const std::vector<std::string> especiales = {
        "Verdadero", "Falso", "verdadero", "1", "1.5", "01", "0", "-0", "NaN", "nan", "inf", "-1", "1e3", "1000",
        " 3", "3", "", "  ", "2024-01-05", "15/03/2024", "05/01/2024", "1-Sept-99", "añil", "ab", "ñ",
        "10791.8", "10791.800000000001", "cliente-de-nombre-largo", "0.1", "-", "abcdefg"};
    const std::vector<double> numeros_fijos = {1, 1.5, 0, -0.0, kNan, -kNan, kInf, -kInf, 1000, 3, -1,
                                               10791.800000000001, 0.1, 1e300};
    struct Caso {
        std::size_t filas, distintos;
        unsigned vacias, numeros, textos, booleanos, cortas;  // weights of each kind
        TipoColumna tipo;
    };
    const Caso casos[] = {
        {70'000, 40, 1, 3, 6, 1, 1, TipoColumna::Automatico},      // few distinct values
        {70'000, 45'000, 1, 3, 6, 1, 1, TipoColumna::Automatico},  // many distinct values
        {66'000, 40'000, 0, 0, 1, 0, 0, TipoColumna::Texto},       // only texts
        {66'000, 6, 1, 0, 4, 4, 0, TipoColumna::Booleano},         // texts and booleans
        {10'000, 8'000, 0, 1, 0, 0, 0, TipoColumna::Moneda},       // only numbers
    };
    // The generator below only shifts and xors, so the state must not be zero or it would remain
    // zero. The fixed start makes a failing case come out the same on the next run.
    std::uint64_t s = 0x9E3779B97F4A7C15ULL;
    const auto azar = [&](std::uint64_t n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return n == 0 ? 0 : s % n;
    };
    const auto tabla_de = [&](const Caso& c) {
        TablaDatos t;
        t.encabezados = {"a", "c", "b"};
        t.tipos_columnas = {TipoColumna::Automatico, c.tipo, TipoColumna::Automatico};
        const unsigned pesos = c.vacias + c.numeros + c.textos + c.booleanos + c.cortas;
        std::vector<Fila> filas;
        filas.reserve(c.filas);
        for (std::size_t i = 0; i < c.filas; ++i) {
            // The draw walks through the weights, taking off each one it passes. With weights 1,
            // 3, 6, 1, 1 and a draw of 5: not below 1, leaves 4; not below 3, leaves 1; below 6,
            // so the cell is a text. A weight is taken off only when the draw is at least as
            // large, so the unsigned value can't wrap.
            std::uint64_t r = azar(pesos);
            const std::uint64_t v = azar(c.distintos);
            ValorCelda celda;
            if (r < c.vacias) {
                celda = V();
            } else if ((r -= c.vacias) < c.numeros) {
                // A third of the numbers come from the fixed list. The rest split between whole
                // numbers, which can match the digit-only texts made below and must merge with
                // them, and eighths, which a double holds exactly.
                celda = azar(3) == 0 ? N(numeros_fijos[azar(numeros_fijos.size())])
                        : azar(2) == 0 ? N(static_cast<double>(v))
                                       : N(static_cast<double>(v) / 8 - 100);
            } else if ((r -= c.numeros) < c.textos) {
                // Splits v into a date that always exists, since days go only up to 28. For v =
                // 400: 400 % 28 = 8 gives day 9, 400 / 28 = 14 gives month 3, and 400 / 336 = 1
                // gives year 2001. Neither day nor month is padded with zeros.
                const std::string dia = std::to_string(1 + v % 28), mes = std::to_string(1 + v / 28 % 12),
                                  anio = std::to_string(2000 + v / 336 % 40);
                switch (azar(6)) {
                    case 0: celda = X(especiales[azar(especiales.size())]); break;
                    case 1: celda = X(std::to_string(v)); break;
                    case 2: celda = X(azar(2) ? anio + "-" + mes + "-" + dia : dia + "/" + mes + "/" + anio); break;
                    default: celda = X((v % 2 ? "t" : "texto-") + std::to_string(v)); break;
                }
            } else if ((r -= c.textos) < c.booleanos) {
                celda = B(azar(2) == 0);
            } else {
                // The row stops before the profiled column, which must count it as empty.
                filas.push_back({X("-")});
                continue;
            }
            // One row in eight ends at the profiled column and the others go on, so rows differ in
            // length beyond the short ones.
            if (azar(8) == 0) {
                filas.push_back({X("-"), celda});
            } else {
                filas.push_back({X("-"), celda, N(1)});
            }
        }
        t.filas = Filas(std::move(filas));
        return t;
    };
    for (const Caso& c : casos) {
        const TablaDatos t = tabla_de(c);
        const auto p = calcular_perfil_columna(t, 1);
        ASSERT_TRUE(p);
        referencia::esperar_iguales(*p, referencia::perfil(t, 1),
                                    std::to_string(c.filas) + " filas, " + std::to_string(c.distintos) + " distintos");
    }
    // Small columns, where ties and merged entries decide the frequent list.
    for (std::size_t i = 0; i < 400; ++i) {
        // Values in a braced list are evaluated from left to right, so the draws come in a fixed
        // order and case i is the same on each run. The number of rows may be 0, which also tests
        // a table without rows.
        const Caso c{azar(60), 1 + azar(12), static_cast<unsigned>(azar(3)), static_cast<unsigned>(azar(4)),
                     static_cast<unsigned>(azar(4)), static_cast<unsigned>(azar(3)), static_cast<unsigned>(azar(2)),
                     kTiposColumna[azar(std::size(kTiposColumna))]};
        // With all the weights at 0 there is no kind of cell to choose, so the case is skipped.
        if (c.vacias + c.numeros + c.textos + c.booleanos + c.cortas == 0) continue;
        const TablaDatos t = tabla_de(c);
        const auto p = calcular_perfil_columna(t, 1);
        ASSERT_TRUE(p);
        referencia::esperar_iguales(*p, referencia::perfil(t, 1), "pequeña " + std::to_string(i));
    }
}

}  // namespace
}  // namespace tabro
