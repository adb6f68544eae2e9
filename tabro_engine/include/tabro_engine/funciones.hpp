// The function names of the formula language: one registry entry per function with its
// names, its kind (which part of the engine answers a call), its arity, whether it reads
// rows other than the evaluated one and its catalogue entry. The evaluator, the step
// debugger, the computed columns and the catalogue all ask this registry. Also the
// dispatch of the built-in functions, which answers a call with evaluated arguments.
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

struct EntradaCatalogo;

using ArgumentosFuncion = std::span<const ValorCelda>;

inline constexpr std::size_t kSinLimite = std::numeric_limits<std::size_t>::max();

// Which part of the engine answers a call of a name.
enum class ClaseFuncion : std::uint8_t {
    Incorporada,           // takes the evaluated argument values
    AgregadoColumna,       // a whole-column aggregate whatever its arguments (MEDIANA, CONTAR_SI)
    AgregadoOIncorporada,  // an aggregate with exactly one column reference, else a built-in (SUMA)
    Busqueda,              // a lookup, in a linked table or a column of the table
    FormaEspecial,         // evaluates its own arguments, lazily (SI, Y, SI_ERROR)
    Operador,              // NO / NOT: the parser makes them the prefix negation, never a call
};

// Whether a call reads rows other than the one being evaluated.
enum class LecturaFilas : std::uint8_t {
    SoloSuFila,               // only what its arguments read
    OtrasFilas,               // always
    OtrasFilasConUnaColumna,  // only with a single argument that is a column reference
};

// Which aggregate, lookup or special form an entry of that kind is.
enum class FuncionAgregado : std::uint8_t {
    Suma,
    Promedio,
    Producto,
    Min,
    Max,
    Mediana,
    Varianza,
    Desvest,
    Percentil,
    Contar,
    ContarBlancos,
    Unicos,
    ContarSi,
    SumaSi,
    PromedioSi,
    MinSi,
    MaxSi,
};
enum class FuncionBusqueda : std::uint8_t {
    Indice,
    Coincidir,
    BuscarX,
    BuscarV,
    ExisteEn,
    ContarEn,
    SumaEn,
    PromedioEn,
};
enum class FormaEspecial : std::uint8_t { Si, Y, O, FilaActual, Cambiar, SiError };

struct FuncionRegistrada {
    // The Spanish name first, then its twins; unused places stay empty.
    std::array<std::string_view, 3> nombres;
    // Argument counts accepted, and the message for any other count. An aggregate that
    // also has a built-in form carries the built-in's arity.
    std::size_t minimo = 0;
    std::size_t maximo = kSinLimite;
    std::string_view mensaje_aridad;
    // The built-in computation, for the kinds that have one.
    ResultadoFormula (*implementacion)(ArgumentosFuncion argumentos) = nullptr;
    ClaseFuncion clase = ClaseFuncion::Incorporada;
    LecturaFilas lectura = LecturaFilas::SoloSuFila;
    FuncionAgregado agregado{};
    FuncionBusqueda busqueda{};
    FormaEspecial forma{};
    // Set by the registry: the catalogue's entry, or null when the catalogue omits it.
    const EntradaCatalogo* catalogo = nullptr;

    std::string_view nombre() const { return nombres[0]; }
    bool es_agregado() const {
        return clase == ClaseFuncion::AgregadoColumna || clase == ClaseFuncion::AgregadoOIncorporada;
    }
    bool aridad_valida(std::size_t argumentos) const { return argumentos >= minimo && argumentos <= maximo; }
};

// The families, one table each, kept next to the code that computes them.
std::span<const FuncionRegistrada> funciones_numeros();
std::span<const FuncionRegistrada> funciones_logica();
std::span<const FuncionRegistrada> funciones_finanzas();
std::span<const FuncionRegistrada> funciones_texto();
std::span<const FuncionRegistrada> funciones_fechas();
std::span<const FuncionRegistrada> funciones_agregados();
std::span<const FuncionRegistrada> funciones_busqueda();
std::span<const FuncionRegistrada> formas_especiales();

// Every function of the language, each once, with its catalogue entry.
std::span<const FuncionRegistrada> registro_funciones();
// The entry a name designates (upper case, exact bytes), or null.
const FuncionRegistrada* buscar_funcion(std::string_view nombre);
// Whether a call of the name reads other rows. Some names count as reading other rows
// without being functions of the language (spreadsheet names such as COUNTA), so a
// formula that holds one is never taken for a row-local one.
LecturaFilas lectura_de_filas(std::string_view nombre);

// Applies a built-in function; an unknown name gives FuncionDesconocida with the name.
ResultadoFormula aplicar_funcion_incorporada(std::string_view nombre, ArgumentosFuncion argumentos);
// The same for a name whose registry entry (or null) is already known; an entry without
// a built-in computation counts as unknown.
ResultadoFormula aplicar_funcion_incorporada(const FuncionRegistrada* funcion, std::string_view nombre,
                                             ArgumentosFuncion argumentos);

// A random integer in lo..hi (lo <= hi) from the clock and a process-wide counter.
std::int64_t entero_aleatorio_entre(std::int64_t lo, std::int64_t hi);
// The generator's mixing step, given the clock reading and the counter value.
std::uint64_t mezcla_aleatoria(std::uint64_t nanos, std::uint64_t contador) noexcept;
// lo plus z reduced to the width of lo..hi; the full 64-bit range takes z as it is.
std::int64_t entero_en_rango(std::uint64_t z, std::int64_t lo, std::int64_t hi) noexcept;

}  // namespace tabro
