// The lenient number reader and the date check.
#include "velto_planca_core/validador.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <cmath>
#include <string>

namespace planca {

namespace {

// Every occurrence of `quitar`, in one pass from the left.
void quitar_todas(std::string& texto, std::string_view quitar) {
    std::string r;
    r.reserve(texto.size());
    std::size_t i = 0;
    for (std::size_t p; (p = texto.find(quitar, i)) != std::string::npos; i = p + quitar.size()) r.append(texto, i, p - i);
    r.append(texto, i);
    texto = std::move(r);
}

// A piece of a date: ASCII digits only, so a sign or a blank never passes as part of it.
std::optional<unsigned> natural_de_digitos(std::string_view s) {
    unsigned n = 0;
    for (const char c : s) {
        if (!tabro::es_digito_ascii(c)) return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

}  // namespace

std::optional<double> parsear_numero_flexible(std::string_view texto) {
    std::string limpio;
    for (const char c : tabro::recortar(texto))
        if (c != ' ' && c != '$' && c != ',') limpio += c;
    quitar_todas(limpio, "MXN");
    quitar_todas(limpio, "USD");
    const std::string_view resto = tabro::recortar(limpio);
    if (resto.empty()) return std::nullopt;
    const auto x = tabro::leer_numero_decimal(resto);
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
}

bool es_fecha_valida(std::string_view texto) {
    const std::string_view t = tabro::recortar(texto);
    const std::size_t g1 = t.find('-');
    if (g1 == std::string_view::npos) return false;
    const std::size_t g2 = t.find('-', g1 + 1);
    if (g2 == std::string_view::npos || t.find('-', g2 + 1) != std::string_view::npos) return false;
    const std::string_view a = t.substr(0, g1), m = t.substr(g1 + 1, g2 - g1 - 1), d = t.substr(g2 + 1);
    if (a.size() != 4 || m.size() != 2 || d.size() != 2) return false;
    const auto anio = natural_de_digitos(a), mes = natural_de_digitos(m), dia = natural_de_digitos(d);
    if (!anio || !mes || !dia) return false;
    if (*anio < 1900 || *anio > 2100 || *mes < 1 || *mes > 12 || *dia < 1) return false;
    static constexpr unsigned kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bisiesto = (*anio % 4 == 0 && *anio % 100 != 0) || *anio % 400 == 0;
    const unsigned maximo = *mes == 2 && bisiesto ? 29 : kDias[*mes - 1];
    return *dia <= maximo;
}

}  // namespace planca
