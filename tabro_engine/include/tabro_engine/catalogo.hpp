// The formula language's built-in help: a fixed table of one hundred functions with
// their arguments, an example and a call template, and the look-ups the formula
// dictionary and the editors' signature hints use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabro {

enum class CategoriaFuncion : std::uint8_t {
    Financieras,
    Logicas,
    Texto,
    FechaHora,
    Busqueda,
    Matematicas,
    Estadisticas,
};

inline constexpr CategoriaFuncion kCategoriasFuncion[] = {
    CategoriaFuncion::Financieras, CategoriaFuncion::Logicas,     CategoriaFuncion::Texto,
    CategoriaFuncion::FechaHora,   CategoriaFuncion::Busqueda,    CategoriaFuncion::Matematicas,
    CategoriaFuncion::Estadisticas,
};

// "Financieras", "Lógicas", ... as the dictionary shows them (and searches them).
std::string_view etiqueta_categoria(CategoriaFuncion categoria);

struct ArgumentoCatalogo {
    std::string_view nombre;
    std::string_view descripcion;
    bool opcional = false;
};

struct EntradaCatalogo {
    std::string_view nombre;  // Spanish, upper case, as the evaluator knows it
    std::string_view alias;   // English, upper case; equal to nombre when shared
    std::string_view descripcion;
    std::span<const ArgumentoCatalogo> argumentos;
    std::string_view ejemplo;
    std::string_view resultado_ejemplo;
    std::string_view plantilla;
    CategoriaFuncion categoria = CategoriaFuncion::Matematicas;

    // NOMBRE(arg1, [opcional]); the English name when asked and there is one.
    std::string firma(bool en_ingles) const;
};

extern const std::array<EntradaCatalogo, 100> CATALOGO_FUNCIONES;

inline constexpr std::size_t MAX_SUGERENCIAS = 6;

// By Spanish or English name, trimmed and in any case.
const EntradaCatalogo* buscar_funcion_catalogo(std::string_view nombre);

// Entries whose names, description or category label contain the text (any case), within
// one category or all of them (none), in catalogue order.
std::vector<const EntradaCatalogo*> filtrar_catalogo(std::string_view texto,
                                                     std::optional<CategoriaFuncion> categoria);

struct ContextoCursor {
    std::string palabra_actual;  // the identifier before the cursor, as typed
    std::vector<const EntradaCatalogo*> sugerencias;
    std::optional<std::string> funcion;  // innermost named call open at the cursor
    std::size_t indice_argumento = 0;
    const EntradaCatalogo* entrada = nullptr;
};

// The call and argument being typed at a cursor counted in characters, with name
// suggestions for the word being typed; none when there is neither.
std::optional<ContextoCursor> funcion_activa_en_cursor(std::string_view formula, std::size_t cursor);

}  // namespace tabro
