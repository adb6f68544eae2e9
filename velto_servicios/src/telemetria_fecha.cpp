// The UTC date text of a count of seconds, worked out by hand into a fixed buffer: no
// allocation, no lock and no library call, so a signal handler may write it.
#include "telemetria_fecha.hpp"

namespace velto::detalle_fecha {

namespace {

void poner_numero(char*& p, long long v, int ancho) {
    char tmp[24];
    int k = 0;
    do {
        tmp[k++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && k < 20);
    while (k < ancho) tmp[k++] = '0';
    while (k > 0) *p++ = tmp[--k];
}

}  // namespace

std::size_t escribir_fecha_utc(long long segundos, char separador, char (&destino)[32]) noexcept {
    if (segundos < 0) segundos = 0;
    const long long resto = segundos % 86400;
    // Days to a calendar whose years start on 1 March, in eras of 146097 days.
    const long long dias = segundos / 86400 + 719468;
    const long long era = dias / 146097;
    const long long doe = dias - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long dia = doy - (153 * mp + 2) / 5 + 1;
    const long long mes = mp < 10 ? mp + 3 : mp - 9;
    const long long anio = yoe + era * 400 + (mes <= 2 ? 1 : 0);

    char* p = destino;
    poner_numero(p, anio, 4);
    *p++ = '-';
    poner_numero(p, mes, 2);
    *p++ = '-';
    poner_numero(p, dia, 2);
    *p++ = 'T';
    poner_numero(p, resto / 3600, 2);
    *p++ = separador;
    poner_numero(p, resto / 60 % 60, 2);
    *p++ = separador;
    poner_numero(p, resto % 60, 2);
    *p++ = 'Z';
    *p = '\0';
    return static_cast<std::size_t>(p - destino);
}

}  // namespace velto::detalle_fecha
