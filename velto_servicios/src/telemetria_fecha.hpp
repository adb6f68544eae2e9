// UTC date text from seconds since 1970, without allocating or locking, so the signal
// handler of the crash reports can use it too.
#pragma once

#include <cstddef>

namespace velto::detalle_fecha {

// "YYYY-MM-DDTHH:MM:SSZ" with `separador` between the time fields; negative seconds
// count as 0. Writes at most 32 bytes and a final '\0'; gives the length.
std::size_t escribir_fecha_utc(long long segundos, char separador, char (&destino)[32]) noexcept;

}  // namespace velto::detalle_fecha
