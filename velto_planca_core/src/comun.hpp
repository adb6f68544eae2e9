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

// The field's text in a row whose column for it is already known (texto_desde_fila), written
// over `destino` (its room kept).
void texto_de_fila(const CampoFormulario& campo, std::optional<std::size_t> columna, tabro::VistaFila fila,
                   std::string& destino);

// The column of every field in field order (none for fields that own none or lack one).
std::vector<std::optional<std::size_t>> columnas_de_campos(const PlantillaFormulario& plantilla,
                                                           std::span<const std::string> encabezados);

}  // namespace planca::detalle
