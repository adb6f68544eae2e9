// The date model: reading dates from texts, the calendar against Python's datetime and
// calendar modules, and the limits of the day and month arithmetic.
#include "tabro_engine/fechas.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "ordenes_prueba.hpp"

namespace tabro {
namespace {

// Checks the reading and arithmetic of dates from three sides. A list of texts, each paired with
// the date it must give or with nullopt when it must be refused, covers the reading. A Python
// script then prints dates with their expected day numbers, month sums and working days, and the
// test reads them line by line and repeats the sums. The last test pushes years, days and months
// to the ends of their integer types, where results must stop at the limit instead of wrapping.
struct Lectura {
    std::string_view texto;
    std::optional<FechaCivil> fecha;
};

// Numeric dates go year first or day first, never month first, so 11/20/2026 is refused for its
// month 20. Two-digit years up to 69 fall in the 2000s and 70 starts the 1900s. A time after a
// space or a capital T is dropped, but a small t is refused. Month words are accepted with the day
// first; 1234-nov-05 gives nothing. 1900 has no 29 February, being divisible by 100 but not by
// 400, while 2000 has one.
const Lectura kLecturas[] = {
    {"2026-11-20", FechaCivil{2026, 11, 20}},
    {"2026/11/20", FechaCivil{2026, 11, 20}},
    {"2026-1-5", FechaCivil{2026, 1, 5}},
    {"2026-11-20T08:15:00", FechaCivil{2026, 11, 20}},
    {"  2026-11-20 10:00  ", FechaCivil{2026, 11, 20}},
    {"20/11/2026", FechaCivil{2026, 11, 20}},
    {"20-11-26", FechaCivil{2026, 11, 20}},
    {"7-nov-26", FechaCivil{2026, 11, 7}},
    {"07/Noviembre/2026", FechaCivil{2026, 11, 7}},
    {"20-NOV-2026 10:00", FechaCivil{2026, 11, 20}},
    {"1-1-69", FechaCivil{2069, 1, 1}},
    {"1-1-70", FechaCivil{1970, 1, 1}},
    {"0999-01-05", FechaCivil{999, 1, 5}},
    // A minus sign makes "-" the separator, so a negative year never reads.
    {"-999/01/05", std::nullopt},
    {"+999/1/5", FechaCivil{999, 1, 5}},
    {"2024-02-29", FechaCivil{2024, 2, 29}},
    {"2000-02-29", FechaCivil{2000, 2, 29}},
    {"29-feb-2024", FechaCivil{2024, 2, 29}},
    {"5-\tSept\t-2025", FechaCivil{2025, 9, 5}},
    // Capital month words that hold a T are dates, not a date cut at the T.
    {"15-OCT-2024", FechaCivil{2024, 10, 15}},
    {"3-AGOSTO-2026", FechaCivil{2026, 8, 3}},
    {"1-SEPT-2025", FechaCivil{2025, 9, 1}},
    {"9-SET-25", FechaCivil{2025, 9, 9}},
    {"4-OCTUBRE-2026T10:00", FechaCivil{2026, 10, 4}},
    {"11/20/2026", std::nullopt},
    {"2026-02-30", std::nullopt},
    {"2023-02-29", std::nullopt},
    {"1900-02-29", std::nullopt},
    {"2026-13-01", std::nullopt},
    {"20.11.2026", std::nullopt},
    {"20 nov 2026", std::nullopt},
    {"2026-11", std::nullopt},
    {"2026-11-20-1", std::nullopt},
    {"1-1-10000", std::nullopt},
    {"0-1-2026", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"abc", std::nullopt},
    {"2026-11-20t08:15", std::nullopt},
    {"1234-nov-05", std::nullopt},
};

TEST(Fechas, LecturaDeTextos) {
    for (const auto& l : kLecturas) {
        const auto f = fecha_desde_valor(ValorCelda::texto(l.texto));
        EXPECT_EQ(f.has_value(), l.fecha.has_value()) << l.texto;
        // Compares the fields when both dates exist; a date on one side alone has already failed
        // in the check above.
        if (f && l.fecha) {
            EXPECT_EQ(f->anio, l.fecha->anio) << l.texto;
            EXPECT_EQ(f->mes, l.fecha->mes) << l.texto;
            EXPECT_EQ(f->dia, l.fecha->dia) << l.texto;
        }
    }
}

// The number 2026 is taken neither as a year nor as a day count.
TEST(Fechas, SoloUnTextoPuedeSerFecha) {
    EXPECT_FALSE(fecha_desde_valor(ValorCelda::numero(2026)));
    EXPECT_FALSE(fecha_desde_valor(ValorCelda::booleano(true)));
    EXPECT_FALSE(fecha_desde_valor(ValorCelda::vacia()));
}

// The year is padded with zeros to four characters and the sign counts as one of them, so -5
// becomes -005. Longer years are written in full.
TEST(Fechas, TextoDeUnaFecha) {
    EXPECT_EQ(texto_fecha({2026, 2, 28}), "2026-02-28");
    EXPECT_EQ(texto_fecha({999, 1, 5}), "0999-01-05");
    EXPECT_EQ(texto_fecha({-5, 1, 1}), "-005-01-01");
    EXPECT_EQ(texto_fecha({12345, 12, 31}), "12345-12-31");
}

TEST(Fechas, ComoPythonDatetime) {
    ::prueba::OpcionesOrden solo_salida;
    solo_salida.con_errores = false;
    const ::prueba::Salida python = ::prueba::ejecutar({::prueba::kPython, VELTO_TEST_DATA "/fechas_python.py"}, solo_salida);
    // Without the script's output there is nothing to compare, so the test ends here.
    ASSERT_EQ(python.codigo, 0) << "fechas_python.py falló";
    const std::string& salida = python.texto;

    // The fields are read as long long and narrowed here, because reading from a stream into an
    // 8-bit integer would take one character, not a number.
    auto fecha = [](long long y, long long m, long long d) {
        return FechaCivil{static_cast<std::int32_t>(y), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
    };
    std::istringstream lineas(salida);
    std::string tipo;
    int casos = 0;
    while (lineas >> tipo) {
        long long y, m, d;
        lineas >> y >> m >> d;
        const FechaCivil f = fecha(y, m, d);
        // D lines check the day number in both directions, from date to days and back, and then
        // the weekday.
        if (tipo == "D") {
            long long dias, semana;
            lineas >> dias >> semana;
            EXPECT_EQ(dias_desde_civil(f), dias) << y << "-" << m << "-" << d;
            EXPECT_EQ(civil_desde_dias(dias), f) << dias;
            EXPECT_EQ(dia_semana(dias), semana) << dias;
        } else if (tipo == "M") {
            long long k, y2, m2, d2, fin;
            // The line holds the months to add, the resulting date and the last day of that date's
            // month.
            lineas >> k >> y2 >> m2 >> d2 >> fin;
            EXPECT_EQ(sumar_meses(f, static_cast<std::int32_t>(k)), fecha(y2, m2, d2)) << texto_fecha(f) << " " << k;
            EXPECT_EQ(ultimo_dia_del_mes(y2, static_cast<std::uint8_t>(m2)), fin) << y2 << "-" << m2;
        } else {
            // Any letter other than D or M lands here and is read as a second date followed by the
            // count of working days between the two.
            long long y2, m2, d2, n;
            lineas >> y2 >> m2 >> d2 >> n;
            EXPECT_EQ(dias_laborables_entre(f, fecha(y2, m2, d2)), n)
                << texto_fecha(f) << " " << texto_fecha(fecha(y2, m2, d2));
        }
        ++casos;
    }
    // Empty or cut output would skip the loop and pass unnoticed; the minimum count prevents that.
    EXPECT_GT(casos, 1000);
}

TEST(Fechas, LimitesSaturan) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kAnioMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kAnioMin = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(civil_desde_dias(kMax), (FechaCivil{kAnioMax, 12, 31}));
    EXPECT_EQ(civil_desde_dias(kMin), (FechaCivil{kAnioMin, 1, 1}));
    EXPECT_EQ(civil_desde_dias(dias_desde_civil({kAnioMax, 12, 31})), (FechaCivil{kAnioMax, 12, 31}));
    // Past the last year the whole date is replaced by the limit, so the day becomes 31 and not
    // the 15 given.
    EXPECT_EQ(sumar_meses({kAnioMax, 12, 15}, std::numeric_limits<std::int32_t>::max()),
              (FechaCivil{kAnioMax, 12, 31}));
    EXPECT_EQ(sumar_meses({kAnioMin, 1, 15}, std::numeric_limits<std::int32_t>::min()),
              (FechaCivil{kAnioMin, 1, 1}));
    // Large but within range, so nothing is clamped: 9999 * 12 + 11 + 2147483647 is 2147603646
    // months, which is year 178966970 with 6 left over, July.
    EXPECT_EQ(sumar_meses({9999, 12, 31}, std::numeric_limits<std::int32_t>::max()), (FechaCivil{178966970, 7, 31}));
    // The span covers about 4.3 thousand million years, so the count of working days doesn't fit
    // in 32 bits; a wrapped total could turn negative.
    EXPECT_EQ(dias_laborables_entre({kAnioMin, 1, 1}, {kAnioMax, 12, 31}) > 0, true);
}

}  // namespace
}  // namespace tabro
