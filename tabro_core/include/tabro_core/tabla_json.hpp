// The JSON form of one table (TablaDatos), embedded as the value of a member by every
// suite document that holds a table: the sheet project, the bridge document, recipes and
// the other data programs' documents.
#pragma once

#include "tabro_core/celda.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/tabla.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tabro {

// Writes the table object at the writer's position and nesting level.
void serializar_tabla(const TablaDatos& tabla, json::Escritor& e);
// The same with both formula maps written even when empty ({}), for documents whose format
// lists all seven members (the form document).
void serializar_tabla_completa(const TablaDatos& tabla, json::Escritor& e);
// Reads one table value (object or array form). The table comes back as it stands in the
// text: the caller normalises it (TablaDatos::normalizar).
bool deserializar_tabla(json::Lector& l, TablaDatos& tabla);

// A member that may hold no table: null.
void serializar_tabla_opcional(const std::optional<TablaDatos>& tabla, json::Escritor& e);
bool deserializar_tabla_opcional(json::Lector& l, std::optional<TablaDatos>& tabla);

void serializar_celda(const ValorCelda& v, json::Escritor& e);
bool deserializar_celda(json::Lector& l, ValorCelda& v);
void serializar_tipo_columna(TipoColumna t, json::Escritor& e);
bool deserializar_tipo_columna(json::Lector& l, TipoColumna& t);

// The same under the names by which records that hold tables and column types find them
// (json::Formato).
inline void serializar(const TablaDatos& tabla, json::Escritor& e) { serializar_tabla(tabla, e); }
inline bool deserializar(json::Lector& l, TablaDatos& tabla) { return deserializar_tabla(l, tabla); }
inline void serializar(TipoColumna t, json::Escritor& e) { serializar_tipo_columna(t, e); }
inline bool deserializar(json::Lector& l, TipoColumna& t) { return deserializar_tipo_columna(l, t); }

// A table alone as a whole document (two-blank indent).
std::string tabla_a_json(const TablaDatos& tabla);
json::Resultado<TablaDatos> tabla_desde_json(std::string_view texto);

}  // namespace tabro
