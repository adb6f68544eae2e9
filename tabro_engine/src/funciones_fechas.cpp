// Built-in date functions. A date enters as a text and leaves as a YYYY-MM-DD text or a
// number; a date argument that cannot be read makes the result empty, never an error,
// so a column of mixed dates and other texts keeps evaluating.
#include "tabro_engine/fechas.hpp"
#include "tabro_engine/funciones.hpp"
#include "tabro_engine/funciones_argumentos.hpp"

#include <limits>

namespace tabro {

using namespace integradas;

namespace {

using Args = ArgumentosFuncion;

// Computes the date functions of formulas and lists them in a table with their names, argument
// limits and messages. Dates are read first through fecha_desde_valor, and the functions that
// shift a date read their number only afterwards, so an unreadable date gives an empty cell even
// when the number is bad too. Day shifts go through the day count and month shifts through
// sumar_meses. The dispatcher checks the argument count before the call, which is why a[0] and
// a[1] are used without a size test.
std::int64_t suma_saturada(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    // An overflow needs two operands of the same sign, so the sign of b alone tells which limit
    // was passed.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

ValorCelda texto_de(FechaCivil f) { return ValorCelda::texto(texto_fecha(f)); }

// The field reader is a template parameter, so each instance has the plain signature that the
// table stores.
template <double (*Campo)(FechaCivil)>
ResultadoFormula parte_de_fecha(Args a) {
    const auto f = fecha_desde_valor(a[0]);
    if (!f) return ValorCelda::vacia();
    return numero(Campo(*f));
}
double anio(FechaCivil f) { return f.anio; }
double mes(FechaCivil f) { return f.mes; }
double dia(FechaCivil f) { return f.dia; }
double semana(FechaCivil f) { return dia_semana(dias_desde_civil(f)); }

// Both dates are read before either result is decided.
template <double (*Entre)(FechaCivil, FechaCivil)>
ResultadoFormula entre_fechas(Args a) {
    const auto inicial = fecha_desde_valor(a[0]);
    const auto final_ = fecha_desde_valor(a[1]);
    if (!inicial || !final_) return ValorCelda::vacia();
    return numero(Entre(*inicial, *final_));
}
double dias_entre(FechaCivil a, FechaCivil b) {
    // Positive when b is the later date. The starting day is not counted: 1 March to 2 March is 1,
    // whereas laborables counts both ends.
    return static_cast<double>(dias_desde_civil(b) - dias_desde_civil(a));
}
double laborables(FechaCivil a, FechaCivil b) { return static_cast<double>(dias_laborables_entre(a, b)); }

ResultadoFormula sumar_dias(Args a) {
    const auto f = fecha_desde_valor(a[0]);
    if (!f) return ValorCelda::vacia();
    auto dias = leer_numero(a[1], "SUMAR_DIAS requiere un número de días.");
    if (!dias) return std::unexpected(dias.error());
    // The saturated sum and the clamp in civil_desde_dias make an enormous shift stop at the last
    // representable date instead of wrapping.
    return texto_de(civil_desde_dias(suma_saturada(dias_desde_civil(*f), entero(*dias))));
}

ResultadoFormula es_fecha(Args a) { return ValorCelda::booleano(fecha_desde_valor(a[0]).has_value()); }

template <bool kFinDeMes>
ResultadoFormula mover_meses(Args a, std::string_view mensaje) {
    const auto f = fecha_desde_valor(a[0]);
    if (!f) return ValorCelda::vacia();
    auto meses = leer_numero(a[1], mensaje);
    if (!meses) return std::unexpected(meses.error());
    FechaCivil r = sumar_meses(*f, entero32(*meses));
    // The day is replaced after the shift, using the new year and month. From 2024-01-15 with 1
    // month, FIN_MES gives 2024-02-29 and FECHA_MES gives 2024-02-15.
    if (kFinDeMes) r.dia = ultimo_dia_del_mes(r.anio, r.mes);
    return texto_de(r);
}
ResultadoFormula fin_mes(Args a) {
    return mover_meses<true>(a, "El desplazamiento en meses en FIN_MES debe ser numérico.");
}
ResultadoFormula fecha_mes(Args a) {
    return mover_meses<false>(a, "El desplazamiento en meses en FECHA_MES debe ser numérico.");
}

ResultadoFormula nombre_mes(Args a) {
    // A date is tried before a number. Its month has passed validar, so the index stays within
    // 0..11.
    if (const auto f = fecha_desde_valor(a[0])) return ValorCelda::texto(NOMBRES_MESES[f->mes - 1]);
    const auto n = valor_como_numero(a[0]);
    if (!n) return ValorCelda::vacia();
    const int m = entero32(*n);
    // A number outside 1..12 gives an empty cell, not an error; this test also protects the index,
    // where month 3 reads position 2.
    if (m < 1 || m > 12) return ValorCelda::vacia();
    return ValorCelda::texto(NOMBRES_MESES[static_cast<std::size_t>(m - 1)]);
}

// The two numbers in an entry are the least and most arguments it accepts, and all its names lead
// to the same implementation.
constexpr FuncionRegistrada kFuncionesFechas[] = {
    {{"ANIO", "AÑO", "YEAR"}, 1, 1, "ANIO requiere 1 argumento (fecha).", parte_de_fecha<anio>},
    {{"MES", "MONTH"}, 1, 1, "MES requiere 1 argumento (fecha).", parte_de_fecha<mes>},
    {{"DIA", "DAY"}, 1, 1, "DIA requiere 1 argumento (fecha).", parte_de_fecha<dia>},
    {{"DIA_SEMANA", "WEEKDAY"}, 1, 1,
     "DIA_SEMANA requiere 1 argumento (fecha). Devuelve 1=Lunes .. 7=Domingo.", parte_de_fecha<semana>},
    {{"DIAS_ENTRE", "DATEDIF"}, 2, 2,
     "DIAS_ENTRE requiere 2 argumentos: DIAS_ENTRE(fecha_inicial, fecha_final).", entre_fechas<dias_entre>},
    {{"SUMAR_DIAS", "DATEADD"}, 2, 2, "SUMAR_DIAS requiere 2 argumentos: SUMAR_DIAS(fecha, num_dias).",
     sumar_dias},
    {{"ES_FECHA", "ISDATE"}, 1, 1, "ES_FECHA requiere 1 argumento.", es_fecha},
    {{"FIN_MES", "EOMONTH"}, 2, 2, "FIN_MES requiere 2 argumentos: FIN_MES(fecha, meses).", fin_mes},
    {{"FECHA_MES", "EDATE"}, 2, 2, "FECHA_MES requiere 2 argumentos: FECHA_MES(fecha, meses).", fecha_mes},
    {{"DIAS_LAB", "NETWORKDAYS"}, 2, 2, "DIAS_LAB requiere 2 argumentos: DIAS_LAB(fecha_inicial, fecha_final).",
     entre_fechas<laborables>},
    {{"NOMBRE_MES", "MONTHNAME"}, 1, 1, "NOMBRE_MES requiere 1 argumento (fecha o número de mes 1..12).",
     nombre_mes},
};

}  // namespace

std::span<const FuncionRegistrada> funciones_fechas() { return kFuncionesFechas; }

}  // namespace tabro
