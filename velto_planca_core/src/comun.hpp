// Small rules shared by the form model's modules.
#pragma once

#include "velto_planca_core/modelo.hpp"

#include "tabro_core/texto.hpp"

#include <string_view>

namespace planca::detalle {

// A ticked box: "1", or "si", "sí" or "true" with ASCII letters in any case ("SÍ" is not,
// its capital is not ASCII).
inline bool es_texto_verdadero(std::string_view t) {
    return t == "1" || tabro::iguales_sin_mayusculas_ascii(t, "si") || tabro::iguales_sin_mayusculas_ascii(t, "sí") ||
           tabro::iguales_sin_mayusculas_ascii(t, "true");
}

// The record's text at a field's position; empty past its end.
inline std::string_view texto_en(const Registro& registro, std::size_t i) {
    return i < registro.size() ? std::string_view(registro[i]) : std::string_view();
}

// The first field whose trimmed columna_destino, or else whose trimmed id, equals the name
// (ASCII letters without case); the number of fields when none does.
inline std::size_t campo_por_nombre(const std::vector<CampoFormulario>& campos, std::string_view nombre) {
    for (std::size_t j = 0; j < campos.size(); ++j) {
        if (tabro::iguales_sin_mayusculas_ascii(tabro::recortar(campos[j].columna_destino), nombre) ||
            tabro::iguales_sin_mayusculas_ascii(tabro::recortar(campos[j].id), nombre))
            return j;
    }
    return campos.size();
}

}  // namespace planca::detalle
