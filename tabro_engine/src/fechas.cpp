// Reading dates from cell texts and the calendar arithmetic of the date functions.
#include "tabro_engine/fechas.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace tabro {

namespace {

// Turns cell texts into calendar dates and does day, month and working-day arithmetic on them. A
// text is trimmed, cut before its time part, split at one separator, read as numbers or a month
// word and checked by validar, so a nonexistent date comes out as nothing. Arithmetic passes
// through a count of days in which 1970-01-01 is 0; dias_desde_civil and civil_desde_dias convert
// each way, and the weekday and working-day functions build on that count.
struct PalabraMes {
    std::string_view palabra;
    std::uint8_t mes;
};

constexpr PalabraMes kPalabrasMes[] = {
    {"ene", 1},        {"jan", 1},         {"enero", 1},     {"january", 1},
    {"feb", 2},        {"febrero", 2},     {"february", 2},  {"mar", 3},
    {"marzo", 3},      {"march", 3},       {"abr", 4},       {"apr", 4},
    {"abril", 4},      {"april", 4},       {"may", 5},       {"mayo", 5},
    {"jun", 6},        {"junio", 6},       {"june", 6},      {"jul", 7},
    {"julio", 7},      {"july", 7},        {"ago", 8},       {"aug", 8},
    {"agosto", 8},     {"august", 8},      {"sep", 9},       {"set", 9},
    {"sept", 9},       {"septiembre", 9},  {"september", 9}, {"oct", 10},
    {"octubre", 10},   {"october", 10},    {"nov", 11},      {"noviembre", 11},
    {"november", 11},  {"dic", 12},        {"dec", 12},      {"diciembre", 12},
    {"december", 12},
};

// Unsigned 8-bit decimal with an optional leading '+'.
std::optional<std::uint8_t> leer_u8(std::string_view s) {
    // from_chars accepts no leading '+', so it is dropped here; a second sign, as in "+-5", then
    // fails the digit test.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !es_digito_ascii(s.front())) return std::nullopt;
    // The wider type lets "300" be read and refused by the limit below instead of wrapping to 44
    // in the cast.
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size() || v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

// Signed 32-bit decimal with an optional sign.
std::optional<std::int32_t> leer_i32(std::string_view s) {
    bool negativo = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negativo = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !es_digito_ascii(s.front())) return std::nullopt;
    // 64 bits are needed because the sign is applied after reading: the digits of -2147483648 do
    // not fit a positive 32-bit value.
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    if (negativo) v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// The whole word has to match an entry of the table: "Oct" gives 10, "octu" gives nothing.
std::optional<std::uint8_t> mes_de_palabra(std::string_view parte) {
    const std::string palabra = a_minusculas(recortar(parte));
    for (const auto& p : kPalabrasMes)
        if (p.palabra == palabra) return p.mes;
    return std::nullopt;
}

std::optional<FechaCivil> validar(std::int32_t anio, std::uint8_t mes, std::uint8_t dia) {
    if (dia < 1 || dia > 31 || mes < 1 || mes > 12 || anio < -9999 || anio > 9999) return std::nullopt;
    // The month is already known to be 1..12 here. 29 February passes for 2024 and is refused for
    // 2023.
    if (dia > ultimo_dia_del_mes(anio, mes)) return std::nullopt;
    return FechaCivil{anio, mes, dia};
}

// Where the date part of a text ends: at the first blank, or at a 'T' that sits
// between two digits (2026-11-20T08:15). A 'T' elsewhere belongs to the text, so
// month words written in capitals (15-OCT-2024, 3-AGOSTO-2026) stay whole.
std::size_t fin_de_fecha(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ' ') return i;
        if (s[i] == 'T' && i > 0 && i + 1 < s.size() && es_digito_ascii(s[i - 1]) && es_digito_ascii(s[i + 1]))
            return i;
    }
    return s.size();
}

// Only a part written with exactly two characters gets a century: "24" becomes 2024 and "70"
// becomes 1970, while "024" stays year 24.
std::int32_t anio_de_dos_cifras(std::string_view parte, std::int32_t anio) {
    if (parte.size() != 2) return anio;
    return anio < 70 ? 2000 + anio : 1900 + anio;
}

constexpr std::int32_t kAnioMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kAnioMax = std::numeric_limits<std::int32_t>::max();

}  // namespace

bool es_anio_bisiesto(std::int64_t anio) noexcept {
    return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
}

std::uint8_t ultimo_dia_del_mes(std::int64_t anio, std::uint8_t mes) noexcept {
    static constexpr std::uint8_t kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index below; a month out of range answers 31.
    if (mes < 1 || mes > 12) return 31;
    if (mes == 2 && es_anio_bisiesto(anio)) return 29;
    return kDias[mes - 1];
}

std::optional<FechaCivil> fecha_desde_valor(const ValorCelda& valor) {
    if (!valor.es_texto()) return std::nullopt;
    return fecha_desde_texto(valor.como_texto());
}

std::optional<FechaCivil> fecha_desde_texto(std::string_view texto) {
    std::string_view s = recortar(texto);
    if (s.empty()) return std::nullopt;
    // Cutting the time first keeps its characters out of the split. A blank inside the date also
    // cuts it, so "15 - 10 - 2024" is reduced to "15" and refused.
    s = recortar(s.substr(0, fin_de_fecha(s)));

    char separador = 0;
    if (s.find('-') != std::string_view::npos)
        separador = '-';
    else if (s.find('/') != std::string_view::npos)
        separador = '/';
    else
        return std::nullopt;

    std::vector<std::string_view> partes;
    // Empty parts are kept, so "1--2024" still has three parts and fails later because its middle
    // one is neither a number nor a month word.
    for (std::size_t inicio = 0;;) {
        const std::size_t fin = s.find(separador, inicio);
        partes.push_back(s.substr(inicio, fin == std::string_view::npos ? s.npos : fin - inicio));
        if (fin == std::string_view::npos) break;
        inicio = fin + 1;
    }
    if (partes.size() != 3) return std::nullopt;

    // A first part of four characters means year first. Once the three numbers are read, the
    // answer of validar is final: 2026-13-01 is not tried again with the day first.
    if (partes[0].size() == 4) {
        const auto anio = leer_i32(partes[0]);
        const auto mes = leer_u8(partes[1]);
        const auto dia = leer_u8(partes[2]);
        if (anio && mes && dia) return validar(*anio, *mes, *dia);
    }

    {
        const auto dia = leer_u8(partes[0]);
        const auto mes = mes_de_palabra(partes[1]);
        const auto anio = leer_i32(partes[2]);
        if (dia && mes && anio) return validar(anio_de_dos_cifras(partes[2], *anio), *mes, *dia);
    }

    // Numeric dates are day first: 03/04/2024 is 3 April.
    const auto dia = leer_u8(partes[0]);
    const auto mes = leer_u8(partes[1]);
    const auto anio = leer_i32(partes[2]);
    if (!dia || !mes || !anio) return std::nullopt;
    return validar(anio_de_dos_cifras(partes[2], *anio), *mes, *dia);
}

std::int64_t dias_desde_civil(FechaCivil fecha) noexcept {
    const std::int64_t m = fecha.mes;
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before.
    const std::int64_t y = std::int64_t{fecha.anio} - (m <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // falls in era -1 with yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March: that day gives 0 and 1 April gives (153 + 2) / 5 = 31.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + fecha.dia - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

FechaCivil civil_desde_dias(std::int64_t dias) noexcept {
    static const std::int64_t kMin = dias_desde_civil({kAnioMin, 1, 1});
    static const std::int64_t kMax = dias_desde_civil({kAnioMax, 12, 31});
    // The clamp keeps the resulting year within 32 bits, so the cast at the end loses nothing.
    const std::int64_t z = std::clamp(dias, kMin, kMax) + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. For the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the last term it would give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<std::int32_t>(y), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
}

FechaCivil sumar_meses(FechaCivil fecha, std::int32_t meses) noexcept {
    // Months are counted from year 0, in 64 bits so the sum cannot overflow.
    const std::int64_t t = std::int64_t{fecha.anio} * 12 + (fecha.mes - 1) + meses;
    std::int64_t anio = t / 12;
    std::int64_t mes0 = t % 12;
    // A negative remainder is moved into 0..11 by borrowing a year: t = -1 is December of year -1.
    if (mes0 < 0) {
        mes0 += 12;
        anio -= 1;
    }
    if (anio > kAnioMax) return {kAnioMax, 12, 31};
    if (anio < kAnioMin) return {kAnioMin, 1, 1};
    const auto mes = static_cast<std::uint8_t>(mes0 + 1);
    // The day shrinks to fit the new month: 2024-01-31 plus one month is 2024-02-29.
    const std::uint8_t dia = std::min(fecha.dia, ultimo_dia_del_mes(anio, mes));
    return {static_cast<std::int32_t>(anio), mes, dia};
}

int dia_semana(std::int64_t dias) noexcept {
    // Day 0 was a Thursday, hence the 3, and the result runs from 1 for Monday to 7 for Sunday.
    // Reducing before adding avoids overflow near the 64-bit limit.
    std::int64_t r = (dias % 7 + 3) % 7;
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

std::int64_t dias_laborables_entre(FechaCivil a, FechaCivil b) noexcept {
    const std::int64_t da = dias_desde_civil(a);
    const std::int64_t db = dias_desde_civil(b);
    const std::int64_t n = (db >= da ? db - da : da - db) + 1;
    const std::int64_t s = std::min(da, db);
    const std::int64_t semanas = n / 7;
    // Both ends count. A full week holds five working days wherever it starts, so only the
    // remaining days are tested: Monday to the next Monday is 8 days, 5 + 1 = 6.
    std::int64_t cuenta = 5 * semanas;
    for (std::int64_t k = 0; k < n % 7; ++k)
        if (dia_semana(s + 7 * semanas + k) <= 5) ++cuenta;
    return db < da ? -cuenta : cuenta;
}

std::string texto_fecha(FechaCivil fecha) {
    auto cifras = [](std::string& destino, std::int64_t v, std::size_t ancho) {
        char buf[24];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
        (void)ec;
        const auto n = static_cast<std::size_t>(p - buf);
        if (n < ancho) destino.append(ancho - n, '0');
        destino.append(buf, n);
    };
    std::string t;
    if (fecha.anio < 0) {
        t.push_back('-');
        // Widened before negating, since the lowest 32-bit year has no positive 32-bit
        // counterpart. Year -5 is written "-005".
        cifras(t, -std::int64_t{fecha.anio}, 3);
    } else {
        cifras(t, fecha.anio, 4);
    }
    t.push_back('-');
    cifras(t, fecha.mes, 2);
    t.push_back('-');
    cifras(t, fecha.dia, 2);
    return t;
}

}  // namespace tabro
