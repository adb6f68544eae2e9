// Small helpers the text writers share.
#pragma once

#include "velto_dossa_core/compilador.hpp"

#include "tabro_core/texto.hpp"

#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dossa::detalle {

inline bool en_blanco(std::string_view t) { return tabro::recortar(t).empty(); }

inline std::string decimales(double v, int n) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, n);
    return std::string(buf, r.ptr);
}

// The divisor of a grouped table's shares: its total, or 1 when the total is (nearly) zero.
inline double divisor_total(double total) { return std::fabs(total) > 1e-12 ? total : 1.0; }

inline std::string texto_plano(std::span<const FragmentoTexto> fragmentos) {
    std::string r;
    for (const FragmentoTexto& f : fragmentos) r += f.texto;
    return r;
}

// The line that starts at `desde`, as partir_lineas cuts it, and where the next one starts.
struct LineaEn {
    std::string_view texto;
    std::size_t siguiente = 0;
};

inline LineaEn linea_en(std::string_view t, std::size_t desde) {
    const std::size_t j = t.find('\n', desde);
    if (j == std::string_view::npos) return {t.substr(desde), t.size()};
    std::string_view l = t.substr(desde, j - desde);
    if (l.ends_with('\r')) l.remove_suffix(1);
    return {l, j + 1};
}

// Lines at "\n", a "\r" before it dropped; a last line without "\n" counts, an empty
// piece after the last "\n" does not.
inline std::vector<std::string_view> partir_lineas(std::string_view t) {
    std::vector<std::string_view> lineas;
    for (std::size_t i = 0; i < t.size();) {
        const LineaEn l = linea_en(t, i);
        lineas.push_back(l.texto);
        i = l.siguiente;
    }
    return lineas;
}

}  // namespace dossa::detalle
