// The comparison of a base table (Base A) with a compared table (Comparada B): columns
// matched by name, rows paired by key columns or by position, cells compared under the
// case, trimming and tolerance rules of the options. Pure: it may run on any thread.
#pragma once

#include "velto_cotra_core/modelo.hpp"

#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace cotra {

// Never fails; changes none of its inputs. Two tables with headers but no column in
// common give no rows, only a notice saying so.
ResultadoComparacion comparar_tablas(const tabro::TablaDatos& base, const tabro::TablaDatos& comparada,
                                     const OpcionesComparacion& opciones);

// Bytes of the key texts comparar_tablas builds for these tables: each row's key parts
// twice (matched and shown) and the separators between them. A key name listed many times,
// or many key columns over short rows, make them far larger than the tables.
std::size_t bytes_claves(const tabro::TablaDatos& base, const tabro::TablaDatos& comparada,
                         const OpcionesComparacion& opciones);

// A notice listing the columns present in one table only (the schema card shows those).
bool es_aviso_de_esquema(std::string_view aviso);
// The notices of a result shown beside its rows, in the window and in the audit page: all
// but the schema ones.
std::vector<std::string_view> avisos_visibles(const ResultadoComparacion& resultado);

// Two headers name the same column: equal once trimmed, A-Z and a-z taken as one letter.
bool mismo_nombre(std::string_view a, std::string_view b);
// A header as mismo_nombre compares it (trimmed, A-Z lower-cased): two headers name the same
// column exactly when these are equal, so names can be looked up in a map.
std::string nombre_comparable(std::string_view nombre);

// A text under the options: trimmed when `recortar`, then fully lower-cased when
// `ignorar_mayusculas`.
std::string normalizar_texto(std::string_view texto, bool ignorar_mayusculas, bool recortar);

struct ClaveFila {
    std::string normalizada;  // parts joined by U+001F; what rows are paired by
    std::string mostrada;     // trimmed parts joined by " | "
};

// The key of row `fila` of `tabla` over its key columns, in key order.
ClaveFila construir_clave(const tabro::TablaDatos& tabla, std::size_t fila, std::span<const std::size_t> columnas,
                          bool ignorar_mayusculas, bool recortar_espacios);

}  // namespace cotra
