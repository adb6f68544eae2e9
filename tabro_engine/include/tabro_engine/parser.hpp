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
    bool booleano = false;                                      // Booleano
    double numero = 0.0;                                        // Numero
    // Texto: the literal; Columna: the trimmed name; Llamada: the upper-cased name.
    std::string texto;
    // Unaria: the operand; Binaria: the operands in written order (two or more); Llamada: the
    // arguments in written order.
    std::vector<ExpresionFormula> hijos;
    // Binaria: the operator between operand i and operand i + 1, all of one binding level. A
    // chain such as a - b + c is one node applied from left to right, exactly as the tree
    // (a - b) + c: a formula of a hundred thousand terms is one wide node walked in a loop,
    // not a tree as deep as the formula is long.
    std::vector<OperadorBinario> operadores;

    static ExpresionFormula de_numero(double x);
    static ExpresionFormula de_texto(std::string t);
    static ExpresionFormula de_booleano(bool b);
    static ExpresionFormula vacio();
    static ExpresionFormula columna(std::string nombre);
    static ExpresionFormula unaria(OperadorUnario op, ExpresionFormula operando);
    static ExpresionFormula binaria(OperadorBinario op, ExpresionFormula izquierda, ExpresionFormula derecha);
    static ExpresionFormula llamada(std::string nombre, std::vector<ExpresionFormula> argumentos);

    // Binaria: one more link at the end of the chain (`op` of the chain's binding level).
    void encadenar(OperadorBinario op, ExpresionFormula derecha);

    const ExpresionFormula& operando() const noexcept { return hijos[0]; }
    const std::string& nombre() const noexcept { return texto; }
    std::span<const ExpresionFormula> argumentos() const noexcept { return hijos; }

    friend bool operator==(const ExpresionFormula&, const ExpresionFormula&) = default;
};

// How tightly an infix operator binds: 1 for O (the loosest) to 6 for *, / and %.
int nivel_operador(OperadorBinario op) noexcept;

// Deepest nesting a formula may have: parentheses, calls and prefix operators, and the
// levels of binding a formula climbs within them (a chain of one level counts once,
// however long); deeper formulas are refused with a syntax error so that parsing,
// evaluating, copying and dropping a tree stay within the stack.
inline constexpr std::size_t kProfundidadMaximaFormula = 500;

// The only entry point: every failure is ErrorFormula::Sintaxis.
std::expected<ExpresionFormula, ErrorFormula> parsear_formula(std::string_view texto);

}  // namespace tabro
