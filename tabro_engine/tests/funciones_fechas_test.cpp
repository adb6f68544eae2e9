// Date functions: parts of a date, day and month arithmetic, workdays, month names.
#include "funciones_casos.hpp"

#include <gtest/gtest.h>

namespace tabro {
namespace {

using prueba::describir;
using prueba::evaluar;

// Each row pairs a formula with the text describir must give for it. ANIO gives an empty result
// for a number or an impossible day, and a bad date is met before a bad offset, so SUMAR_DIAS('x',
// 'y') is empty and no error. Two-digit years split at 70: 69 is 2069, 70 is 1970. Offsets drop
// their fraction, and huge ones are clamped: 10^12 months counts as 2147483647, which from January
// 2026 lands in August 178958996. DIAS_LAB counts weekdays with both ends included, so Monday
// 2026-11-02 to Sunday 2026-11-08 is 5, and -5 when reversed.
constexpr prueba::Caso kCasosFechas[] = {
    {"ANIO('2026-11-20')", "n:2026"},
    {"AÑO('2026-11-20')", "n:2026"},
    {"año('2026-11-20')", "n:2026"},
    {"MES('07-nov-26')", "n:11"},
    {"MONTH('15-OCT-2024')", "n:10"},
    {"DIA('20/11/2026')", "n:20"},
    {"ANIO('1-1-69')", "n:2069"},
    {"ANIO('1-1-70')", "n:1970"},
    {"ANIO('2026-02-30')", "vacia"},
    {"ANIO(2026)", "vacia"},
    {"YEAR()", "e:Argumentos inválidos: ANIO requiere 1 argumento (fecha)."},
    {"DIA_SEMANA('2026-11-20')", "n:5"},
    {"DIA_SEMANA('1970-01-01')", "n:4"},
    {"WEEKDAY('2026-11-22')", "n:7"},
    {"DIA_SEMANA(1, 2)",
     "e:Argumentos inválidos: DIA_SEMANA requiere 1 argumento (fecha). Devuelve 1=Lunes .. 7=Domingo."},
    {"DIAS_ENTRE('2026-11-01', '2026-11-15')", "n:14"},
    {"DIAS_ENTRE('2026-11-15', '2026-11-01')", "n:-14"},
    {"DIAS_ENTRE('x', '2026-11-01')", "vacia"},
    {"DATEDIF('2026-11-01', 5)", "vacia"},
    {"SUMAR_DIAS('2026-11-07', 30)", "t:2026-12-07"},
    {"SUMAR_DIAS('2026-11-07', -7)", "t:2026-10-31"},
    {"SUMAR_DIAS('2026-11-07', 1.9)", "t:2026-11-08"},
    {"SUMAR_DIAS('x', 'y')", "vacia"},
    {"SUMAR_DIAS('2026-11-07', 'y')", "e:Argumentos inválidos: SUMAR_DIAS requiere un número de días."},
    {"SUMAR_DIAS('2026-11-07', POTENCIA(10, 18))", "t:2147483647-12-31"},
    {"SUMAR_DIAS('2026-11-07', -POTENCIA(10, 300))", "t:-2147483648-01-01"},
    {"ES_FECHA('2026-11-20')", "b:true"},
    {"ISDATE('2026-11-31')", "b:false"},
    {"ES_FECHA(45000)", "b:false"},
    {"FIN_MES('2026-02-10', 0)", "t:2026-02-28"},
    {"FIN_MES('2024-01-31', 1)", "t:2024-02-29"},
    {"FIN_MES('2026-01-15', -1)", "t:2025-12-31"},
    {"EOMONTH('2026-01-15', 1.7)", "t:2026-02-28"},
    {"FIN_MES('2026-01-15', POTENCIA(10, 12))", "t:178958996-08-31"},
    {"FIN_MES('x', 'y')", "vacia"},
    {"FIN_MES('2026-01-15', 'y')",
     "e:Argumentos inválidos: El desplazamiento en meses en FIN_MES debe ser numérico."},
    {"FECHA_MES('2026-01-31', 1)", "t:2026-02-28"},
    {"FECHA_MES('2026-01-31', 13)", "t:2027-02-28"},
    {"FECHA_MES('2026-01-31', -2)", "t:2025-11-30"},
    {"EDATE('0001-01-15', -1)", "t:0000-12-15"},
    {"EDATE('0001-01-15', -13)", "t:-001-12-15"},
    {"FECHA_MES('2026-01-31')", "e:Argumentos inválidos: FECHA_MES requiere 2 argumentos: FECHA_MES(fecha, meses)."},
    {"DIAS_LAB('2026-11-02', '2026-11-08')", "n:5"},
    {"DIAS_LAB('2026-11-07', '2026-11-08')", "n:0"},
    {"DIAS_LAB('2026-11-08', '2026-11-02')", "n:-5"},
    {"NETWORKDAYS('2026-11-02', '2026-11-30')", "n:21"},
    {"DIAS_LAB('2026-11-02', 'x')", "vacia"},
    {"NOMBRE_MES('2026-11-22')", "t:Noviembre"},
    {"NOMBRE_MES(3)", "t:Marzo"},
    {"NOMBRE_MES('12')", "t:Diciembre"},
    {"NOMBRE_MES(1.9)", "t:Enero"},
    {"NOMBRE_MES(13)", "vacia"},
    {"NOMBRE_MES('abc')", "vacia"},
    {"MONTHNAME()",
     "e:Argumentos inválidos: NOMBRE_MES requiere 1 argumento (fecha o número de mes 1..12)."},
};

// Error rows are compared with the whole message, which carries the Spanish name even when the
// call uses an alias: YEAR() must complain about ANIO. Rewording a message therefore means
// changing its row too.
TEST(FuncionesFechas, CasosDeLaTabla) {
    // evaluar falls back to an empty table here, so rows are built from literals and function
    // calls, not columns. EXPECT lets the later rows run after a mismatch.
    for (const auto& c : kCasosFechas) EXPECT_EQ(describir(evaluar(c.formula)), c.esperado) << c.formula;
}

}  // namespace
}  // namespace tabro
