// A table as lines of text for comparisons: the headers, then each row's cells as
// "kind:text" (N number, T text, V empty, B truth value).
#pragma once

#include "tabro_core/tabla.hpp"

#include <string>
#include <vector>

namespace ferzo::prueba {

inline std::vector<std::string> ver(const tabro::TablaDatos& t) {
    std::string cab;
    for (const auto& e : t.encabezados) cab += e + "|";
    std::vector<std::string> r{cab};
    for (const auto& fila : t.filas) {
        std::string s;
        for (const tabro::ValorCelda& c : fila) {
            s += c.es_numero() ? "N:" : c.es_texto() ? "T:" : c.es_booleano() ? "B:" : "V:";
            s += c.a_texto() + "|";
        }
        r.push_back(s);
    }
    return r;
}

using Lineas = std::vector<std::string>;

}  // namespace ferzo::prueba
