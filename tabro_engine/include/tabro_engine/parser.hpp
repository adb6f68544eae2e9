// The formula language's parser: the text of one formula into an expression tree
// (ExpresionFormula) or a syntax error. Names of columns and functions are only
// recorded here; the evaluator decides whether they exist.
#pragma once

#include "tabro_engine/errores.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabro {

enum class OperadorUnario : std::uint8_t { Negativo, No };

enum class OperadorBinario : std::uint8_t {
    Suma,
    Resta,
    Multiplicacion,
    Division,
    Modulo,
    Igual,
    Distinto,
    Menor,
    MenorIgual,
    Mayor,
    MayorIgual,
    Y,
    O,
};

// One node of a parsed formula; a node owns its children, so copying copies the subtree.
struct ExpresionFormula {
    enum class Tipo : std::uint8_t { Numero, Texto, Booleano, Vacio, Columna, Unaria, Binaria, Llamada };

    Tipo tipo = Tipo::Vacio;
    OperadorUnario operador_unario = OperadorUnario::Negativo;  // Unaria
    OperadorBinario operador_binario = OperadorBinario::Suma;   // Binaria
    bool booleano = false;                                      // Booleano
    double numero = 0.0;                                        // Numero
    // Texto: the literal; Columna: the trimmed name; Llamada: the upper-cased name.
    std::string texto;
    // Unaria: the operand; Binaria: left, right; Llamada: the arguments in written order.
    std::vector<ExpresionFormula> hijos;

    static ExpresionFormula de_numero(double x);
    static ExpresionFormula de_texto(std::string t);
    static ExpresionFormula de_booleano(bool b);
    static ExpresionFormula vacio();
    static ExpresionFormula columna(std::string nombre);
    static ExpresionFormula unaria(OperadorUnario op, ExpresionFormula operando);
    static ExpresionFormula binaria(OperadorBinario op, ExpresionFormula izquierda, ExpresionFormula derecha);
    static ExpresionFormula llamada(std::string nombre, std::vector<ExpresionFormula> argumentos);

    const ExpresionFormula& operando() const noexcept { return hijos[0]; }
    const ExpresionFormula& izquierda() const noexcept { return hijos[0]; }
    const ExpresionFormula& derecha() const noexcept { return hijos[1]; }
    const std::string& nombre() const noexcept { return texto; }
    std::span<const ExpresionFormula> argumentos() const noexcept { return hijos; }

    friend bool operator==(const ExpresionFormula&, const ExpresionFormula&) = default;
};

// Deepest nesting a formula may have (parentheses, calls, prefix operators and chains
// of infix operators all count); deeper formulas are refused with a syntax error so
// that parsing, evaluating, copying and dropping a tree stay within the stack.
inline constexpr std::size_t kProfundidadMaximaFormula = 500;

// The only entry point: every failure is ErrorFormula::Sintaxis.
std::expected<ExpresionFormula, ErrorFormula> parsear_formula(std::string_view texto);

}  // namespace tabro
