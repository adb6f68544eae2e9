// JSON and JSON Lines into a table, and a table back into JSON. Nested objects become
// columns whose names join the keys with "."; arrays inside a record become one text cell
// joined by " | ". Members come in ascending byte order of their keys, and so do columns.
#pragma once

#include "tabro_core/tabla.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sulko {

// One table from the text (one document, or one JSON value per line). `ruta` selects the
// records inside a document ("datos", "$.data.ordenes"); without it a root array is taken,
// or the first array of objects found in a root object.
std::expected<tabro::TablaDatos, std::string> importar_json_a_tabla(std::string_view texto, std::string_view nombre_tabla,
                                                                    const std::optional<std::string>& ruta);

// Candidate record paths: arrays holding objects first, then the other non-empty arrays;
// "$" for a root array and "$ (JSONL)" for JSON Lines.
std::expected<std::vector<std::string>, std::string> detectar_rutas_json(std::string_view texto);

// An array of one object per row, members named by the headers in byte order.
std::expected<std::string, std::string> tabla_a_json(const tabro::TablaDatos& tabla);

}  // namespace sulko
