// The built-in functions of the formula language: one registration entry per function
// (its names, arity and implementation), grouped by family, and the dispatch that
// answers a call with already evaluated arguments.
#pragma once

#include "tabro_engine/errores.hpp"

#include "tabro_core/celda.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <span>
#include <string_view>

namespace tabro {

using ArgumentosFuncion = std::span<const ValorCelda>;

inline constexpr std::size_t kSinLimite = std::numeric_limits<std::size_t>::max();

struct FuncionIntegrada {
    // The Spanish name first, then its twins; unused places stay empty.
    std::array<std::string_view, 3> nombres;
    std::size_t minimo = 0;
    std::size_t maximo = kSinLimite;
    // Given when the argument count is outside minimo..maximo.
    std::string_view mensaje_aridad;
    ResultadoFormula (*implementacion)(ArgumentosFuncion argumentos) = nullptr;
};

// The families, one table each.
std::span<const FuncionIntegrada> funciones_numeros();
std::span<const FuncionIntegrada> funciones_logica();
std::span<const FuncionIntegrada> funciones_finanzas();
std::span<const FuncionIntegrada> funciones_texto();
std::span<const FuncionIntegrada> funciones_fechas();

// The entry that answers to a name (upper case, exact bytes), or null.
const FuncionIntegrada* buscar_funcion_incorporada(std::string_view nombre);

// Applies a built-in function; an unknown name gives FuncionDesconocida with the name.
ResultadoFormula aplicar_funcion_incorporada(std::string_view nombre, ArgumentosFuncion argumentos);

// A random integer in lo..hi (lo <= hi) from the clock and a process-wide counter.
std::int64_t entero_aleatorio_entre(std::int64_t lo, std::int64_t hi);
// The generator's mixing step, given the clock reading and the counter value.
std::uint64_t mezcla_aleatoria(std::uint64_t nanos, std::uint64_t contador) noexcept;
// lo plus z reduced to the width of lo..hi; the full 64-bit range takes z as it is.
std::int64_t entero_en_rango(std::uint64_t z, std::int64_t lo, std::int64_t hi) noexcept;

}  // namespace tabro
