// The date model of the formula language: how a cell is read as a calendar date,
// the proleptic Gregorian calendar as day counts from 1970-01-01, month arithmetic,
// weekdays between two dates and the text form of a date result.
#pragma once

#include "tabro_core/celda.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabro {

struct FechaCivil {
    std::int32_t anio = 1970;
    std::uint8_t mes = 1;
    std::uint8_t dia = 1;

    friend bool operator==(const FechaCivil&, const FechaCivil&) = default;
};

inline constexpr std::array<std::string_view, 12> NOMBRES_MESES = {
    "Enero", "Febrero", "Marzo",   "Abril",     "Mayo",      "Junio",
    "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre",
};

bool es_anio_bisiesto(std::int64_t anio) noexcept;
// Last day of a month (1..12) of a year.
std::uint8_t ultimo_dia_del_mes(std::int64_t anio, std::uint8_t mes) noexcept;

// A date read from a text cell (YYYY-MM-DD, DD/MM/YYYY, 7-nov-26, ...); none otherwise.
std::optional<FechaCivil> fecha_desde_valor(const ValorCelda& valor);
std::optional<FechaCivil> fecha_desde_texto(std::string_view texto);

// Days since 1970-01-01 (day 0), negative before it.
std::int64_t dias_desde_civil(FechaCivil fecha) noexcept;
// Inverse of dias_desde_civil. Counts beyond the years a FechaCivil can hold give the
// first or last day of that range.
FechaCivil civil_desde_dias(std::int64_t dias) noexcept;
// Adds whole months; the day drops to the new month's last day when it is larger.
FechaCivil sumar_meses(FechaCivil fecha, std::int32_t meses) noexcept;
// 1 Monday .. 7 Sunday.
int dia_semana(std::int64_t dias) noexcept;
// Monday-to-Friday days from a to b, both included; negative when b is before a.
std::int64_t dias_laborables_entre(FechaCivil a, FechaCivil b) noexcept;

// YYYY-MM-DD, the year padded to at least four characters (a minus sign among them).
std::string texto_fecha(FechaCivil fecha);

}  // namespace tabro
