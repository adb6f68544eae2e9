// The reading rules every typed value of a form goes through: the lenient number reader and
// the date check. Record validation itself is ProyectoVplc::validar_registro (modelo.hpp).
#pragma once

#include <optional>
#include <string_view>

namespace planca {

// A number typed freely: blanks, '$' and ',' anywhere, the codes "MXN" and "USD" (capitals)
// are dropped, the point is the decimal separator; what remains must be a decimal number
// with an optional exponent. Nothing for anything else or a result that is not finite.
std::optional<double> parsear_numero_flexible(std::string_view texto);

// YYYY-MM-DD with ASCII digits only, year 1900 to 2100 and a day that exists.
bool es_fecha_valida(std::string_view texto);

}  // namespace planca
