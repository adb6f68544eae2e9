// Lookups into the project's linked tables: building the linked-tables context of one
// operation, its key-index cache, and the cached queries behind BUSCARX, BUSCARV,
// COINCIDIR, EXISTE_EN, CONTAR_EN, SUMA_EN and PROMEDIO_EN.
#pragma once

#include "tabro_engine/evaluador.hpp"
#include "tabro_engine/funciones.hpp"

#include "tabro_core/proyecto.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tabro {

// Whether argument `posicion` of a lookup called with `argumentos` arguments names a
// linked table or one of its columns (a column reference there is a name, not a read of
// the evaluated table).
bool nombra_tabla_enlazada(FuncionBusqueda funcion, std::size_t argumentos, std::size_t posicion);

// The name the programs' documents give the linked-tables context of one operation.
using ContextoTablas = TablasEnlazadas;

// The one rule by which aliases are the same: trimmed, full Unicode lower case. Linked
// tables are entered, found and told apart by it ("AÑO" and " año " are one alias).
std::string normalizar_alias(std::string_view alias);

// The context of one operation from the project's linked tables, in list order (blank
// aliases skipped, a later alias replaces an earlier one that normalises the same).
TablasEnlazadas crear_tablas_enlazadas(std::span<const TablaEnlazada> tablas);

// Whether a new alias would collide with one of the list (same normalised text); blank
// aliases count as taken, since they can never be reached.
bool alias_en_uso(std::span<const TablaEnlazada> tablas, std::string_view alias);

// The cached index of a linked table's key column, built on first use.
std::expected<const IndiceClave*, ErrorFormula> indice_clave_de(const TablasEnlazadas& enlaces,
                                                                std::string_view alias, std::size_t columna_clave);

// Sum and count of the numbers added, for PROMEDIO_EN.
struct SumaYCuenta {
    double suma = 0.0;
    std::size_t cuenta = 0;
};

// The cached queries; an error of indice_clave_de is their result.
std::expected<std::optional<ValorCelda>, ErrorFormula> buscar_en_enlazada(const TablasEnlazadas& enlaces,
                                                                          std::string_view alias,
                                                                          std::size_t columna_clave,
                                                                          const ValorCelda& valor,
                                                                          std::size_t columna_retorno);
std::expected<std::optional<ValorCelda>, ErrorFormula> buscar_en_primera_columna(const TablasEnlazadas& enlaces,
                                                                                 std::string_view alias,
                                                                                 const ValorCelda& valor,
                                                                                 std::size_t columna_retorno);
std::expected<std::optional<std::size_t>, ErrorFormula> posicion_en_enlazada(const TablasEnlazadas& enlaces,
                                                                             std::string_view alias,
                                                                             std::size_t columna_clave,
                                                                             const ValorCelda& valor);
std::expected<bool, ErrorFormula> existe_en_enlazada(const TablasEnlazadas& enlaces, std::string_view alias,
                                                     std::size_t columna_clave, const ValorCelda& valor);
std::expected<std::size_t, ErrorFormula> contar_en_enlazada(const TablasEnlazadas& enlaces, std::string_view alias,
                                                            std::size_t columna_clave, const ValorCelda& valor);
std::expected<double, ErrorFormula> suma_en_enlazada(const TablasEnlazadas& enlaces, std::string_view alias,
                                                     std::size_t columna_clave, const ValorCelda& valor,
                                                     std::size_t columna_suma);
std::expected<SumaYCuenta, ErrorFormula> promedio_en_enlazada(const TablasEnlazadas& enlaces, std::string_view alias,
                                                              std::size_t columna_clave, const ValorCelda& valor,
                                                              std::size_t columna_promedio);

// Whether a (upper-cased) name is one of the sixteen lookup names.
bool es_nombre_busqueda(std::string_view nombre);

}  // namespace tabro
