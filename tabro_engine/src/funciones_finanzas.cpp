// Built-in finance functions: loan payment, future and present value, margins, tax and
// discounts. Rates are decimals (0.16, not 16).
#include "tabro_engine/funciones.hpp"
#include "tabro_engine/funciones_argumentos.hpp"

#include <cmath>

namespace tabro {

using namespace integradas;

namespace {

using Args = ArgumentosFuncion;

// Computes loan payments, present and future values, margins, tax and discounts from rates given
// as decimals. Required arguments are read in order and the first one that is not a number ends
// the call with its own message; optional ones fall back to a default instead. Divisors are then
// checked and the formula is applied. The payment and value functions return the opposite sign of
// the money they receive, so an amount received gives a payment below zero. Rates this close to
// zero take a formula that does not divide by them.
constexpr double kToleranciaCero = 1e-12;

// Reads the arguments of a function that needs every one of them as a number.
template <std::size_t N>
std::expected<std::array<double, N>, ErrorFormula> leer_numeros(
    Args a, const std::array<std::string_view, N>& mensajes) {
    // Requires at least N arguments, since a[i] is read without a size test; the minimum in each
    // table entry that leads here covers its N.
    std::array<double, N> x{};
    for (std::size_t i = 0; i < N; ++i) {
        auto n = leer_numero(a[i], mensajes[i]);
        if (!n) return std::unexpected(n.error());
        x[i] = *n;
    }
    return x;
}

ResultadoFormula pago(Args a) {
    auto x = leer_numeros<3>(a, {"La tasa en PAGO debe ser numérica.",
                                 "El número de períodos en PAGO debe ser numérico.",
                                 "El valor actual en PAGO debe ser numérico."});
    if (!x) return std::unexpected(x.error());
    const auto [tasa, nper, va] = *x;
    // With zero periods both formulas below would divide by zero.
    if (nper <= 0) return invalido("PAGO requiere num_periodos > 0.");
    // At rate zero the general formula becomes 0 / 0, so the value is split evenly: 1200 over 12
    // periods is -100.
    if (std::fabs(tasa) <= kToleranciaCero) return numero(-va / nper);
    // The rate is per period, not per year: 0.01, 12 periods and 1000 give about -88.85.
    return numero(-va * tasa / (1.0 - std::pow(1.0 + tasa, -nper)));
}

ResultadoFormula vf(Args a) {
    auto x = leer_numeros<3>(
        a, {"La tasa en VF debe ser numérica.", "nper en VF debe ser numérico.", "pago en VF debe ser numérico."});
    if (!x) return std::unexpected(x.error());
    const auto [tasa, nper, pago_] = *x;
    const double va = a.size() > 3 ? numero_o(a[3], 0.0) : 0.0;
    // Without interest the payments simply add up with the starting value.
    if (std::fabs(tasa) <= kToleranciaCero) return numero(-(pago_ * nper + va));
    const double g = std::pow(1.0 + tasa, nper);
    // g is the growth of one unit over all periods, and payments fall at the end of each. Rate
    // 0.1, 2 periods and payments of -100 give g = 1.21 and a result of 210.
    return numero(-(pago_ * (g - 1.0) / tasa + va * g));
}

ResultadoFormula va(Args a) {
    auto x = leer_numeros<3>(
        a, {"La tasa en VA debe ser numérica.", "nper en VA debe ser numérico.", "pago en VA debe ser numérico."});
    if (!x) return std::unexpected(x.error());
    const auto [tasa, nper, pago_] = *x;
    const double vf_ = a.size() > 3 ? numero_o(a[3], 0.0) : 0.0;
    if (std::fabs(tasa) <= kToleranciaCero) return numero(-(pago_ * nper + vf_));
    const double g = std::pow(1.0 + tasa, nper);
    // Dividing by g brings amounts back to the start: rate 0.1, 2 periods and payments of -100
    // give about 173.55.
    return numero(-(pago_ * (1.0 - 1.0 / g) / tasa + vf_ / g));
}

ResultadoFormula margen(Args a) {
    auto x = leer_numeros<2>(
        a, {"El precio de venta en MARGEN debe ser numérico.", "El costo en MARGEN debe ser numérico."});
    if (!x) return std::unexpected(x.error());
    const auto [venta, costo] = *x;
    if (venta == 0.0) return division_por_cero();
    // The profit is measured against the sale price: 125 sold at a cost of 100 is 0.2.
    return numero((venta - costo) / venta);
}

ResultadoFormula markup(Args a) {
    auto x = leer_numeros<2>(
        a, {"El precio de venta en MARKUP debe ser numérico.", "El costo en MARKUP debe ser numérico."});
    if (!x) return std::unexpected(x.error());
    const auto [venta, costo] = *x;
    if (costo == 0.0) return division_por_cero();
    // The same profit is measured against the cost: 125 and 100 give 0.25.
    return numero((venta - costo) / costo);
}

ResultadoFormula variacion_pct(Args a) {
    auto x = leer_numeros<2>(a, {"El valor actual en VARIACION_PCT debe ser numérico.",
                                 "El valor anterior en VARIACION_PCT debe ser numérico."});
    if (!x) return std::unexpected(x.error());
    const auto [actual, anterior] = *x;
    if (anterior == 0.0) return division_por_cero();
    // The absolute value keeps the sign of the change when the earlier value is negative: from -50
    // to -25 is +0.5, a rise.
    return numero((actual - anterior) / std::fabs(anterior));
}

ResultadoFormula iva(Args a) {
    auto monto = leer_numero(a[0], "El monto en IVA debe ser numérico.");
    if (!monto) return std::unexpected(monto.error());
    // The tax alone is returned, not the total: 100 at the default rate gives 16.
    const double tasa = a.size() > 1 ? numero_o(a[1], 0.16) : 0.16;
    return numero(*monto * tasa);
}

ResultadoFormula descuento(Args a) {
    auto x = leer_numeros<2>(
        a, {"El monto en DESCUENTO debe ser numérico.", "La tasa en DESCUENTO debe ser numérica."});
    if (!x) return std::unexpected(x.error());
    const auto [monto, tasa] = *x;
    return numero(monto * (1.0 - tasa));
}

ResultadoFormula precio_sin_iva(Args a) {
    auto total = leer_numero(a[0], "El monto total en PRECIO_SIN_IVA debe ser numérico.");
    if (!total) return std::unexpected(total.error());
    // The default divisor stays in place when the rate is absent or is not a number: 116 / 1.16
    // gives 100.
    double divisor = 1.16;
    if (a.size() > 1)
        if (auto tasa = valor_como_numero(a[1])) divisor = 1.0 + *tasa;
    // A rate of -1 makes the divisor zero.
    if (std::fabs(divisor) <= kToleranciaCero) return division_por_cero();
    return numero(*total / divisor);
}

constexpr FuncionRegistrada kFuncionesFinanzas[] = {
    {{"PAGO", "PMT"}, 3, 3, "PAGO requiere 3 argumentos: PAGO(tasa_periodo, num_periodos, valor_actual).", pago},
    {{"VF", "FV"}, 3, 4, "VF requiere 3 o 4 argumentos: VF(tasa, nper, pago, [va]).", vf},
    {{"VA", "PV"}, 3, 4, "VA requiere 3 o 4 argumentos: VA(tasa, nper, pago, [vf]).", va},
    {{"MARGEN", "MARGIN"}, 2, 2, "MARGEN requiere 2 argumentos: MARGEN(precio_venta, costo).", margen},
    {{"MARKUP", "SOBREPRECIO"}, 2, 2, "MARKUP requiere 2 argumentos: MARKUP(precio_venta, costo).", markup},
    {{"VARIACION_PCT", "PCT_CHANGE"}, 2, 2,
     "VARIACION_PCT requiere 2 argumentos: VARIACION_PCT(actual, anterior).", variacion_pct},
    {{"IVA", "TAX"}, 1, 2, "IVA requiere 1 o 2 argumentos: IVA(monto, [tasa_decimal]).", iva},
    {{"DESCUENTO", "DISCOUNT"}, 2, 2,
     "DESCUENTO requiere 2 argumentos: DESCUENTO(monto, tasa_descuento_decimal).", descuento},
    {{"PRECIO_SIN_IVA", "NET_FROM_GROSS"}, 1, 2,
     "PRECIO_SIN_IVA requiere 1 o 2 argumentos: PRECIO_SIN_IVA(total_con_iva, [tasa]).", precio_sin_iva},
};

}  // namespace

std::span<const FuncionRegistrada> funciones_finanzas() { return kFuncionesFinanzas; }

}  // namespace tabro
