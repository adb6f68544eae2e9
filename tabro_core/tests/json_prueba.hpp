// Test helper: JSON documents from other programs (Python's json module, the test HTTP
// server, the telemetry files) read with the suite's own reader, so that tests compare
// values and members rather than texts.
#pragma once

#include "tabro_core/json.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace prueba {

using tabro::json::ValorJson;

// The whole text as one value tree.
inline tabro::json::Resultado<ValorJson> leer_valor(std::string_view texto) {
    return tabro::json::leer_documento<ValorJson>(
        texto, [](tabro::json::Lector& l, ValorJson& v) { return l.leer(v); });
}

// The value written compactly, for failure messages.
inline std::string texto_compacto(const ValorJson& v) {
    tabro::json::OpcionesEscritor compacto;
    compacto.sangria = "";
    return tabro::json::escribir_documento([&v](tabro::json::Escritor& e) { e.valor(v); }, compacto);
}

// The text as a JSON object; a failure, and an empty object, when it is not one.
inline ValorJson::Objeto leer_objeto(std::string_view texto) {
    const auto r = leer_valor(texto);
    if (!r) {
        ADD_FAILURE() << r.error().texto() << "\n" << texto;
        return {};
    }
    const auto* o = std::get_if<ValorJson::Objeto>(&r->v);
    if (!o) {
        ADD_FAILURE() << "not an object: " << texto;
        return {};
    }
    return *o;
}

// A member of the kind T; nothing when it is missing or of another kind.
template <class T>
std::optional<T> miembro(const ValorJson::Objeto& o, std::string_view clave) {
    const auto i = o.find(clave);
    if (i == o.end()) return std::nullopt;
    if (const T* x = std::get_if<T>(&i->second.v)) return *x;
    return std::nullopt;
}

}  // namespace prueba
