// The one reading of the documents that come from outside the computer (the server's
// catalogue and telemetry summary, version.json, a telemetry log line, the HTTP child's
// reply): one JSON value by `leer`, then only blanks; a failure is the reader's message with
// its line and column.
#pragma once

#include "tabro_core/json.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace velto::detalle_red {

// A value of a key that belongs to no field is skipped whatever its depth (the skipping keeps a
// byte per open container, bounded by the text); what is read nests 127 levels at most.
template <class T, class Leer>
std::expected<T, std::string> leer_documento_red(std::string_view texto, Leer&& leer, T valor = T{}) {
    auto leido = tabro::json::leer_documento<T>(
        texto,
        [&leer](tabro::json::Lector& l, T& v) {
            l.saltar_sin_limite();
            return leer(l, v);
        },
        std::move(valor));
    if (!leido) return std::unexpected(leido.error().texto());
    return std::move(*leido);
}

}  // namespace velto::detalle_red
